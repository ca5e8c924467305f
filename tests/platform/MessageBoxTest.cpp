/*
 * Checks how a message box gets its answer when no user is there to press a button. A request goes
 * to the installed sink, whose return value is the answer; without a sink, the button set decides.
 * The box is written to stderr as well, so the tests capture that stream, either to inspect it or
 * to keep it out of the test output. The sink is shared by the whole process, so a test that
 * installs one must put the previous one back.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using Sys::MessageBoxButtons;
using Sys::MessageBoxIcon;
using Sys::MessageBoxResult;

TEST(MessageBoxTest, UnattendedBoxAnswersItsDefaultButton)
{
    // The default is not simply the first button: AbortRetryIgnore answers Ignore, so an
    // unattended run carries on.
    const struct {
        MessageBoxButtons buttons;
        MessageBoxResult answer;
    } cases[] = {
        {MessageBoxButtons::Ok, MessageBoxResult::Ok},
        {MessageBoxButtons::OkCancel, MessageBoxResult::Ok},
        {MessageBoxButtons::YesNo, MessageBoxResult::Yes},
        {MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Ignore},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sys::DefaultMessageBoxResult(c.buttons), c.answer);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Sys::ShowMessageBox("text", "caption", c.buttons), c.answer);
        testing::internal::GetCapturedStderr();
    }
}

TEST(MessageBoxTest, InstalledSinkSeesTheRequestAndChoosesTheAnswer)
{
    // Retry differs from Ignore, the default for these buttons, so the answer can only have come
    // from the sink.
    TestSupport::RecordedMessageBoxes boxes(MessageBoxResult::Retry);
    testing::internal::CaptureStderr();
    const MessageBoxResult answer = Sys::ShowMessageBox("Can't Open Gui\\GBtable.dat", "LOGLOGASSERT()----error",
                                                        MessageBoxButtons::AbortRetryIgnore, MessageBoxIcon::Error);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(answer, MessageBoxResult::Retry);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const Sys::MessageBoxRequest& box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, "Can't Open Gui\\GBtable.dat");
    EXPECT_EQ(box.caption, "LOGLOGASSERT()----error");
    EXPECT_EQ(box.buttons, MessageBoxButtons::AbortRetryIgnore);
    EXPECT_EQ(box.icon, MessageBoxIcon::Error);
}

TEST(MessageBoxTest, EveryBoxIsWrittenToStderrEvenWithASinkInstalled)
{
    TestSupport::RecordedMessageBoxes boxes;
    testing::internal::CaptureStderr();
    Sys::ShowMessageBox("Sound device missing", "Sound device error!");
    Sys::ShowMessageBox("no caption given");
    const std::string written = testing::internal::GetCapturedStderr();

    EXPECT_NE(written.find("Sound device error!"), std::string::npos) << written;
    EXPECT_NE(written.find("Sound device missing"), std::string::npos) << written;
    // The box without a caption has to supply this word: the first box only contains "error" in
    // lower case, and the search is case-sensitive.
    EXPECT_NE(written.find("Error"), std::string::npos) << written;
    EXPECT_NE(written.find("no caption given"), std::string::npos) << written;
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST(MessageBoxTest, SwappingSinksReturnsThePreviousOneAndEmptyRestoresTheDefault)
{
    int firstCalls = 0;
    // Holds a reference to the local counter, so it must not stay installed after the test
    // returns.
    const Sys::MessageBoxSink first = [&firstCalls](const Sys::MessageBoxRequest&) {
        ++firstCalls;
        return MessageBoxResult::No;
    };
    const Sys::MessageBoxSink original = Sys::SetMessageBoxSink(first);
    EXPECT_FALSE(original) << "no sink is installed at start";

    const Sys::MessageBoxSink previous = Sys::SetMessageBoxSink(Sys::MessageBoxSink());
    ASSERT_TRUE(previous);
    testing::internal::CaptureStderr();
    // This direct call makes the count 1. The box shown next must answer Yes and leave the count
    // there.
    EXPECT_EQ(previous(Sys::MessageBoxRequest()), MessageBoxResult::No);
    EXPECT_EQ(Sys::ShowMessageBox("question", "", MessageBoxButtons::YesNo), MessageBoxResult::Yes);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(firstCalls, 1) << "the default answered, not the removed sink";

    Sys::SetMessageBoxSink(original);
}
