// The program's start-up, frames and shutdown on the sample data root, under
// Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "effects/particles/ParticleManager.h"
#include "engine/app/EngineAdapter.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/app/ZOLTApplication.h"
#include "gui/EventHandler.h"
#include "platform/MainWindow.h"
#include "platform/Path.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

uint32_t BigEndian32(const std::string& bytes, size_t at)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

} // namespace

TEST(ZOLTApplicationRenderTest, StartsRendersSavesAScreenshotAndShutsDownInOrder)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    setenv("ZOLT_MESSAGEBOX", "stderr", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // A root of its own: no records, no screenshot yet.
    TestSupport::OwnDataRoot workingDir;

    std::string logFile;
    {
        CZOLTApplication application;
        ASSERT_EQ(GetVyApplication(), &application);
        EXPECT_NE(GetParticleManager(), nullptr);
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        EXPECT_EQ(application.GetRenderWidth(), 1024);
        EXPECT_EQ(application.GetRenderHeight(), 768);
        ASSERT_NE(application.GetMainWindow(), nullptr);
        EXPECT_EQ(application.GetMainWindow()->GetTitle(), "ZOLT") << "the window names the game";
        // The audio manager exists with the sample game's sound list; the
        // ticks step its fades.
        ASSERT_NE(GetAudioManager(), nullptr);
        EXPECT_TRUE(GetAudioManager()->IsCached(3000));
        ASSERT_NE(GetAudioManager()->PlaySound(35, true, 600, 1.0f), nullptr);
        // The game's music switch starts the title music on the next tick.
        ASSERT_NE(GetGameConfig(), nullptr);
        GetGameConfig()->ChangeMusic(34, 0, 300);
        for (int i = 0; i < 3; ++i) {
            application.Tick();
            application.RenderFrame();
        }
        EXPECT_EQ(application.GetFrameCount(), 3);
        ASSERT_NE(GetGameConfig()->GetCurrentMusic(), nullptr);
        EXPECT_EQ(GetGameConfig()->GetCurrentMusic()->id, 34);
        VyKeyEventArg printScreen;
        printScreen.key = CZOLTApplication::kPrintScreenKey;
        application.OnKeyPressed(&printScreen);
        logFile = GetLogSystem()->GetFileName();
    }
    EXPECT_EQ(GetVyApplication(), nullptr);
    EXPECT_EQ(GetLogSystem(), nullptr);
    EXPECT_EQ(GetAudioManager(), nullptr);
    EXPECT_EQ(GetParticleManager(), nullptr);
    // The records and the settings are written back at exit.
    EXPECT_EQ(TestSupport::ReadFileBytes("../Save/eternal.dat").size(), 6804u);
    EXPECT_NE(TestSupport::ReadFileBytes("../GameCFG.vycfg").find("[INT]UseParticle = 1"), std::string::npos);

    const std::string png = TestSupport::ReadFileBytes("screenshot_1.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian32(png, 16), 1024u);
    EXPECT_EQ(BigEndian32(png, 20), 768u);

    const std::string log = TestSupport::ReadFileBytes(logFile);
    EXPECT_EQ(log.rfind("====Start LogSystem====", 0), 0u) << log;
    EXPECT_NE(log.find("====ShutDown LogSystem===="), std::string::npos) << log;
    // The script host starts after the window and the engine, before Init
    // ends, and stops before the log closes.
    const size_t window = log.find("Main window"), started = log.find("Script manager started"),
                 initialised = log.find("Initialised"), stopped = log.find("Script manager stopped"),
                 closed = log.find("====ShutDown LogSystem====");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(stopped, std::string::npos) << log;
    EXPECT_LT(window, started);
    EXPECT_LT(started, initialised);
    EXPECT_LT(initialised, stopped);
    EXPECT_LT(stopped, closed);
}

TEST(ZOLTApplicationTest, ChoosesTheLaterOf1024And1280By768FromTheDisplayModes)
{
    struct Case {
        std::vector<Sys::DisplayMode> modes;
        int32_t width, height;
    };
    const Case cases[] = {
        {{{1024, 768}, {1280, 768}}, 1280, 768},
        {{{1280, 768}, {800, 600}, {1024, 768}}, 1024, 768},
        {{{800, 600}, {1920, 1080}}, 640, 480},   // neither: unchanged
    };
    for (const Case& c : cases) {
        int32_t width = 640, height = 480;
        CZOLTApplication::ChooseSizeFromModes(c.modes, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// A screen size past any screen (0 wide, 1 high: a camera's near clip of
// 0): the player is told in a box which sizes the setting takes, and the
// window opens at a size from the display, whose frames the engine draws.
TEST(ZOLTApplicationRenderTest, AScreenSizePastAnyScreenIsRefusedInABoxAndTheWindowOpensAtAUsableSize)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    setenv("ZOLT_MESSAGEBOX", "stderr", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    for (const char* size : {"[INT]ApplicationWidth = 0\n[INT]ApplicationHeight = 768\n",
                             "[INT]ApplicationWidth = 1024\n[INT]ApplicationHeight = 1\n"}) {
        SCOPED_TRACE(size);
        TestSupport::OwnDataRoot workingDir;
        std::ofstream("../GameCFG.vycfg", std::ios::app) << size;
        TestSupport::RecordedMessageBoxes boxes;
        CZOLTApplication application;
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find("; it must lie between"), std::string::npos) << boxes.Boxes()[0].text;
        EXPECT_GE(application.GetRenderWidth(), 640);
        EXPECT_GE(application.GetRenderHeight(), 480);
        for (int i = 0; i < 2; ++i) {
            application.Tick();
            application.RenderFrame();
        }
        EXPECT_EQ(boxes.Boxes().size(), 1u) << "no engine exception";
    }
}

TEST(ZOLTApplicationRenderTest, AMissingArchiveListIsNamedWhenTheFontKeyIsMissing)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    setenv("ZOLT_MESSAGEBOX", "stderr", 1);
    // The sample data root without its archive list: the registry, packed
    // in the archive, is not found.
    TestSupport::ScratchDir dir;
    const std::filesystem::path root = TestSupport::MakeLinkedDataRoot(dir);
    std::filesystem::remove(root / "GameData.dat");
    TestSupport::WorkingDir workingDir((root / "bin").string());
    std::string thrown;
    {
        CZOLTApplication application;
        application.SetNoLoop(true);
        try {
            application.Start(false);
        } catch (const char* text) {
            thrown = text;
        }
    }
    EXPECT_EQ(thrown.rfind("The resource key FontFile is missing", 0), 0u) << thrown;
    EXPECT_NE(thrown.find("../GameData.dat: No such file or directory"), std::string::npos) << thrown;
}
