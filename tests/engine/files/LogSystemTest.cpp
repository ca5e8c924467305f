/*
 * Runs the log system on real files in a scratch folder that is also the working directory,
 * because the log's name is relative to it. While a CLogSystem lives, GetLogSystem returns it, and
 * LogLine and the message box call reach its file without being handed the object. Where the
 * closing line matters, a test keeps the file name outside the object's scope and reads the file
 * once the destructor has run. The assertion tests need no CLogSystem, since LogAssert reports to
 * AssertLog.txt and a message box.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files/LogSystem.h"
#include "platform/SysTime.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::ReadFileBytes;

// The order of the members matters: m_cwd is built from m_dir's path, so m_dir must come first,
// and destruction in reverse order ends m_cwd before the folder it points to.
class LogSystemTest : public testing::Test {
protected:
    // Writing a placeholder makes log/ exist beforehand. The tests of a missing folder use plain
    // TEST for that reason.
    void SetUp() override { m_dir.Write("log/.keep", ""); }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd{m_dir.Path()};
};

TEST_F(LogSystemTest, WritesEveryEntryBetweenTheStartAndShutdownLines)
{
    // Declared outside the block because the log object, and its GetFileName, are gone when the
    // whole file is compared.
    std::string name;
    {
        CLogSystem log;
        EXPECT_EQ(GetLogSystem(), &log);
        name = log.GetFileName();
        // The start tick is part of the name: a tick of 5000 gives log/log5000.txt.
        EXPECT_EQ(name, "log/log" + std::to_string(static_cast<int>(log.GetStartTick())) + ".txt");
        log.Log("plain");
        log.LogId("with id", 7);
        log.LogFileLine("text", 12, "Map.cpp");
        // The id comes before the line number in the arguments: 3 lands in "Log id(3)" and 40 in
        // "Line=40".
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
    // Read while the log is still alive, so the file has no shutdown line yet: the start line,
    // three cut entries and "next" make the 5 lines expected below.
    const std::string text = ReadFileBytes(log.GetFileName());
    size_t lines = 0;
    // Only lines that end in a newline are counted, and the length leaves the newline out, so a
    // line may hold at most 4095 bytes before it.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        EXPECT_LT(end - start, 4096u) << "line " << lines;
    EXPECT_EQ(lines, 5u);
    EXPECT_NE(text.find("\n[Log] : next\n"), std::string::npos);
}

TEST_F(LogSystemTest, MessageBoxesAreLogged)
{
    TestSupport::RecordedMessageBoxes boxes;
    CLogSystem log;
    // The call takes the text first and the caption second, while the log entry puts the caption
    // in front.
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
    // The tick is read after the first log is gone, so waiting for it to change gives the second
    // log a later tick and hence another name.
    const uint32_t start = Sys::GetTickCount();
    while (Sys::GetTickCount() == start) Sys::Sleep(1);
    CLogSystem second;
    EXPECT_NE(second.GetFileName(), first);
    // rfind with position 0 can match only at the very start, which makes it a "starts with" test.
    EXPECT_EQ(ReadFileBytes(second.GetFileName()).rfind("====Start LogSystem====\n", 0), 0u);
}

TEST(LogSystemWithoutFolder, MakesTheLogFolderAndWritesTheRunsLog)
{
    // A fresh data root's bin/ has no log/ yet.
    TestSupport::ScratchDir dir;
    TestSupport::WorkingDir cwd(dir.Path());
    std::string name;
    {
        CLogSystem log;
        name = log.GetFileName();
        log.Log("first run");
    }
    EXPECT_EQ(ReadFileBytes(name), "====Start LogSystem====\n[Log] : first run\n====ShutDown LogSystem====\n");
}

TEST(LogSystemWithoutFolder, DropsEntriesSilentlyWhenTheFolderCannotBeMade)
{
    TestSupport::ScratchDir dir;
    // A regular file takes the name log, so no folder of that name can be created beside it.
    dir.Write("log", "a file where the folder would be");
    TestSupport::WorkingDir cwd(dir.Path());
    CLogSystem log;
    log.Log("nowhere to go");
    EXPECT_FALSE(TestSupport::PathExistsForTest(log.GetFileName()));
}

TEST_F(LogSystemTest, AssertionIsAppendedAndIgnoreGoesOn)
{
    // The answer Ignore lets LogAssert return, so the second assertion is reached and appended to
    // the same report.
    TestSupport::RecordedMessageBoxes boxes(Sys::MessageBoxResult::Ignore);
    LogAssert("Role.cpp", 12, "hp > 0", "dead role updated");
    LogAssert("Map.cpp", 3, "map", nullptr);
    const std::string report = ReadFileBytes("AssertLog.txt");
    EXPECT_NE(report.find("\thp > 0\tdead role updated\nfilename:Role.cpp\tline:12\n"), std::string::npos);
    // With a null message the tab and the text after the expression are left out.
    EXPECT_NE(report.find("\tmap\nfilename:Map.cpp\tline:3\n"), std::string::npos);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "LOGLOGASSERT()----error");
    EXPECT_EQ(boxes.Boxes()[0].buttons, Sys::MessageBoxButtons::AbortRetryIgnore);
}

TEST_F(LogSystemTest, AbortedAssertionEndsTheProgramWithAFailureStatus)
{
    // EXPECT_EXIT runs the block in a child process, so the exit does not end the test run. The
    // empty pattern accepts whatever the child prints.
    EXPECT_EXIT(
        {
            TestSupport::RecordedMessageBoxes boxes(Sys::MessageBoxResult::Abort);
            LogAssert("Main.cpp", 1, "false", "stop");
        },
        testing::ExitedWithCode(3), "");
}

} // namespace

TEST_F(LogSystemTest, TheFileIsUtf8TheGamesGbkTextsConvertedAndUtf8KeptAsItIs)
{
    std::string name;
    {
        CLogSystem log;
        name = log.GetFileName();
        // The four two-byte GBK characters must come out as four three-byte UTF-8 ones, and the
        // doubled percent sign as one.
        LogLine("Loading 1%%: %s", "\xBF\xAA\xCA\xBC\xD7\xB0\xD4\xD8");   // GBK: start loading
        log.Log("\xE8\xBD\xAC\xE8\xBD\xBD");                              // UTF-8 already
        log.LogId("plain ASCII", 2);
        log.Log("\xB5\xD8\xCD\xBC x");                                      // GBK: map
        // The bytes A1 A1 are GBK's full-width space. Between Latin letters it becomes an ordinary
        // space, but ToLogText below keeps it as E3 80 80 between two ideographs.
        LogLine("the hero picks up %s", "Wolf\xA1\xA1Pelt");                  // a name of the item table
    }
    const std::string text = ReadFileBytes(name);
    EXPECT_NE(text.find("[Log] : Loading 1%: \xE5\xBC\x80\xE5\xA7\x8B\xE8\xA3\x85\xE8\xBD\xBD\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[Log] : \xE8\xBD\xAC\xE8\xBD\xBD\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Log id(2)] : plain ASCII\n"), std::string::npos);
    EXPECT_NE(text.find("[Log] : \xE5\x9C\xB0\xE5\x9B\xBE x\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Log] : the hero picks up Wolf Pelt\n"), std::string::npos) << "a plain space, as drawn";
    EXPECT_EQ(ToLogText("\xBF\xAA\xA1\xA1\xCA\xBC"), "\xE5\xBC\x80\xE3\x80\x80\xE5\xA7\x8B")
        << "between ideographs it stays";
    EXPECT_EQ(ToLogText(""), "");
    // A byte that is neither (a lone lead byte at the end) cannot break the
    // file's encoding: it becomes a replacement.
    const std::string odd = ToLogText("end \x81");
    EXPECT_EQ(odd.rfind("end ", 0), 0u);
    EXPECT_EQ(odd.find('\x81'), std::string::npos);
}
