// The window's close button, end to end: the real program on an X server of
// the test's own is sent the window manager's close request at the title
// and in the middle of the load of a new game. Each time it ends within a
// few seconds, in order, with the player's settings and records written.
// Beside it, the one copy a data root: a copy on a root made of links to a
// held root's files runs, one on the held root itself is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <list>
#include <string>
#include <thread>

#include "platform/FolderLock.h"
#include "tests/game/flow/ProgramProcess.h"
#include "tests/support/LinkedDataRoot.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using FrontEndTest::Program;

// Menu buttons (160 by 40) from (452, 420) in steps of 52; difficulty buttons
// from (452, 360) in steps of 48.
constexpr int kButtonX = 532, kStartY = 440, kEasyY = 380;

class CloseRequestRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(server.pid, 0);
        ASSERT_FALSE(server.display.empty());
    }

    // A data root of its own for each run: the settings as the sample has
    // them (no option is written there yet) and no records.
    fs::path FreshRoot()
    {
        dirs.emplace_back();
        return TestSupport::MakeLinkedDataRoot(dirs.back());
    }

    // Sends the close request and waits for the end; the seconds it took,
    // or a negative number when the program did not end with status 0
    // within ten seconds.
    static double CloseAndWait(Program& program)
    {
        const Clock::time_point sent = Clock::now();
        if (program.SendCloseRequest() < 1) return -2.0;
        if (!program.WaitForExit(10)) return -1.0;
        return std::chrono::duration<double>(Clock::now() - sent).count();
    }

    // What an ended program leaves behind: the settings written back at exit
    // (the sample's file has no "UseParticle" before), the records, and the
    // log closed in order after the close request.
    static void ExpectPlayersFilesWritten(const fs::path& root, const std::string& log)
    {
        const std::string settings = TestSupport::ReadFileBytes((root / "GameCFG.vycfg").string());
        EXPECT_NE(settings.find("[INT]UseParticle = "), std::string::npos) << settings;
        EXPECT_NE(settings.find("[INT]ApplicationWidth = 1024"), std::string::npos) << settings;
        EXPECT_TRUE(fs::exists(root / "Save" / "eternal.dat")) << "the records";
        const size_t request = log.find("Window: close requested"),
                     closed = log.find("====ShutDown LogSystem====");
        ASSERT_NE(request, std::string::npos) << log;
        ASSERT_NE(closed, std::string::npos) << log;
        EXPECT_LT(request, closed);
    }

    RenderTest::OwnXServer server;
    std::list<TestSupport::ScratchDir> dirs;
};

} // namespace

TEST_F(CloseRequestRenderTest, AtTheTitleTheProgramEndsAtOnceWithThePlayersFilesWritten)
{
    // During the intro and over the main menu, a few times each: a close
    // that waited on the window's destruction came late now and then.
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path root = FreshRoot();
        Program program(root / "bin", server.display);
        ASSERT_TRUE(program.WaitForLog("First frame drawn")) << program.Log();
        ASSERT_TRUE(program.WaitForWindow());
        if (run % 2 == 1) {
            for (int i = 0; i < 40 && program.Log().find("Title: main menu") == std::string::npos; ++i)
                program.Click(900, 700);
            ASSERT_TRUE(program.WaitForLog("Title: main menu"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * run));
        const double seconds = CloseAndWait(program);
        EXPECT_GE(seconds, 0.0) << program.Log();
        EXPECT_LT(seconds, 3.0);
        const std::string log = program.Log();
        ExpectPlayersFilesWritten(root, log);
        // Nothing was drawn after the request: the loop ended before its next frame.
        EXPECT_EQ(log.find("Loading", log.find("Window: close requested")), std::string::npos);
    }
}

TEST_F(CloseRequestRenderTest, DuringTheLoadOfANewGameTheProgramEndsAtOnceWithThePlayersFilesWritten)
{
    const fs::path root = FreshRoot();
    Program program(root / "bin", server.display);
    ASSERT_TRUE(program.WaitForLog("First frame drawn")) << program.Log();
    ASSERT_TRUE(program.WaitForWindow());
    for (int i = 0; i < 40 && program.Log().find("Title: main menu") == std::string::npos; ++i)
        program.Click(900, 700);
    ASSERT_TRUE(program.WaitForLog("Title: main menu"));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    program.Click(kButtonX, kStartY);
    ASSERT_TRUE(program.WaitForLog("Title: difficulty choice"));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    program.Xdotool("mousemove " + std::to_string(kButtonX) + " " + std::to_string(kEasyY) + " click 1");
    // The loading screen's first report: the load has begun and holds the loop.
    ASSERT_TRUE(program.WaitForLog("Loading 1%", 20)) << program.Log();
    const double seconds = CloseAndWait(program);
    EXPECT_GE(seconds, 0.0) << program.Log();
    EXPECT_LT(seconds, 3.0);
    const std::string log = program.Log();
    ExpectPlayersFilesWritten(root, log);
    // The request was heard inside the load, before the game drew the village.
    const size_t request = log.find("Window: close requested");
    EXPECT_LT(log.find("Loading 1%"), request);
    EXPECT_EQ(log.find("LuaLog: entered the village", request), std::string::npos) << log;
}

// The play's run beside a player's game: the player's data root is held (as
// the game running on it holds it), the play's root is made of links to
// its files. The play's copy starts, runs to the title and ends in order;
// a copy started on the held root itself ends at once, before its log.
TEST_F(CloseRequestRenderTest, ACopyOnADataRootOfItsOwnRunsBesideTheGameOfTheRootItIsLinkedTo)
{
    const fs::path players = FreshRoot();
    const Sys::CFolderLock game(players.string());
    ASSERT_TRUE(game.IsHeld()) << game.Error();
    dirs.emplace_back();
    const fs::path play = TestSupport::LinkDataRoot(players, fs::path(dirs.back().Path()) / "root");

    Program program(play / "bin", server.display);
    ASSERT_TRUE(program.WaitForLog("First frame drawn")) << program.Log();
    ASSERT_TRUE(program.WaitForWindow());
    EXPECT_GE(CloseAndWait(program), 0.0) << program.Log();
    ExpectPlayersFilesWritten(play, program.Log());

    Program second(players / "bin", server.display);
    EXPECT_FALSE(second.WaitForExit(20)) << "refused: it ends with status 1";
    EXPECT_TRUE(fs::is_empty(players / "bin" / "log")) << "it ended before its log began";
}
