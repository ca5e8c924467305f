#include <gtest/gtest.h>

#include <string>

#include "engine/files/LogSystem.h"
#include "platform/SysTime.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::ReadFileBytes;

class LogSystemTest : public testing::Test {
protected:
    void SetUp() override { m_dir.Write("log/.keep", ""); }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd{m_dir.Path()};
};

TEST_F(LogSystemTest, WritesEveryEntryBetweenTheStartAndShutdownLines)
{
    std::string name;
    {
        CLogSystem log;
        EXPECT_EQ(GetLogSystem(), &log);
        name = log.GetFileName();
        EXPECT_EQ(name, "log/log" + std::to_string(static_cast<int>(log.GetStartTick())) + ".txt");
        log.Log("plain");
        log.LogId("with id", 7);
        log.LogFileLine("text", 12, "Map.cpp");
        log.LogIdFileLine("both", 3, 40, "Role.cpp");
        LogLine("formatted %d %s", 5, "ok");
        // Each entry reaches the file at once.
        EXPECT_NE(ReadFileBytes(name).find("[Log] : plain\n"), std::string::npos);
    }
    EXPECT_EQ(GetLogSystem(), nullptr);
    EXPECT_EQ(ReadFileBytes(name),
              "====Start LogSystem====\n"
              "[Log] : plain\n"
              "[Log id(7)] : with id\n"
              "[Log](File=Map.cpp, Line=12) : text\n"
              "[Log id(3)] (File=Role.cpp, Line=40) : both\n"
              "[Log] : formatted 5 ok\n"
              "====ShutDown LogSystem====\n");
}

TEST_F(LogSystemTest, AnEntryTooLongForALineIsCutAndStillEndsItsLine)
{
    CLogSystem log;
    const std::string longText(6000, 'x');
    log.Log(longText.c_str());
    log.LogFileLine(longText.c_str(), 7, "Long.cpp");
    LogLine("%s", longText.c_str());
    log.Log("next");
    const std::string text = ReadFileBytes(log.GetFileName());
    size_t lines = 0;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        EXPECT_LT(end - start, 4096u) << "line " << lines;
    EXPECT_EQ(lines, 5u);
    EXPECT_NE(text.find("\n[Log] : next\n"), std::string::npos);
}

TEST_F(LogSystemTest, MessageBoxesAreLogged)
{
    TestSupport::RecordedMessageBoxes boxes;
    CLogSystem log;
    Sys::ShowMessageBox("Can't create sound device", "Sound device error!");
    EXPECT_NE(ReadFileBytes(log.GetFileName()).find("[Log] : MessageBox Sound device error!: Can't create sound device\n"),
              std::string::npos);
}

TEST_F(LogSystemTest, RunsStartedAtDifferentTicksWriteDifferentFiles)
{
    std::string first;
    {
        CLogSystem log;
        first = log.GetFileName();
    }
    const uint32_t start = Sys::GetTickCount();
    while (Sys::GetTickCount() == start) Sys::Sleep(1);
    CLogSystem second;
    EXPECT_NE(second.GetFileName(), first);
    EXPECT_EQ(ReadFileBytes(second.GetFileName()).rfind("====Start LogSystem====\n", 0), 0u);
}

TEST(LogSystemWithoutFolder, DropsEntriesSilently)
{
    TestSupport::ScratchDir dir;
    TestSupport::WorkingDir cwd(dir.Path());
    CLogSystem log;
    log.Log("nowhere to go");
    EXPECT_FALSE(TestSupport::PathExistsForTest(log.GetFileName()));
}

TEST_F(LogSystemTest, AssertionIsAppendedAndIgnoreGoesOn)
{
    TestSupport::RecordedMessageBoxes boxes(Sys::MessageBoxResult::Ignore);
    LogAssert("Role.cpp", 12, "hp > 0", "dead role updated");
    LogAssert("Map.cpp", 3, "map", nullptr);
    const std::string report = ReadFileBytes("AssertLog.txt");
    EXPECT_NE(report.find("\thp > 0\tdead role updated\nfilename:Role.cpp\tline:12\n"), std::string::npos);
    EXPECT_NE(report.find("\tmap\nfilename:Map.cpp\tline:3\n"), std::string::npos);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "LOGLOGASSERT()----error");
    EXPECT_EQ(boxes.Boxes()[0].buttons, Sys::MessageBoxButtons::AbortRetryIgnore);
}

TEST_F(LogSystemTest, AbortedAssertionEndsTheProgramWithAFailureStatus)
{
    EXPECT_EXIT(
        {
            TestSupport::RecordedMessageBoxes boxes(Sys::MessageBoxResult::Abort);
            LogAssert("Main.cpp", 1, "false", "stop");
        },
        testing::ExitedWithCode(3), "");
}

} // namespace
