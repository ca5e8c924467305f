// The program's start-up, frames and shutdown on the sample data root, under
// Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/particles/ParticleManager.h"
#include "engine/app/EngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "game/flow/ZOLTApplication.h"
#include "gui/EventHandler.h"
#include "platform/MainWindow.h"
#include "platform/Path.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads four bytes, most significant first, as PNG stores its numbers: 00 00 04 00 gives 4 << 8 =
// 1024. Each byte passes through uint8_t because a signed char of 0x80 or more would fill the
// higher bits with ones. The caller makes sure that at + 3 lies within the string.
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
    TestSupport::WorkingDir workingDir(TestSupport::SampleDataRoot() + "/bin");
    // A picture left by an earlier run would otherwise pass for this one's.
    std::remove("screenshot_1.png");

    std::string logFile;
    {
        CZOLTApplication application;
        ASSERT_EQ(GetVyApplication(), &application);
        EXPECT_NE(GetParticleManager(), nullptr);
        // Lets Start return, so the test can drive the frames by hand.
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        EXPECT_EQ(application.GetRenderWidth(), 1024);
        EXPECT_EQ(application.GetRenderHeight(), 768);
        for (int i = 0; i < 3; ++i) {
            application.Tick();
            application.RenderFrame();
        }
        EXPECT_EQ(application.GetFrameCount(), 3);
        VyKeyEventArg printScreen;
        printScreen.key = CZOLTApplication::kPrintScreenKey;
        application.OnKeyPressed(&printScreen);
        // Fetched while the log system still exists; the file is read after shutdown, once its
        // last line is written.
        logFile = GetLogSystem()->GetFileName();
    }
    EXPECT_EQ(GetVyApplication(), nullptr);
    EXPECT_EQ(GetLogSystem(), nullptr);
    EXPECT_EQ(GetParticleManager(), nullptr);

    const std::string png = TestSupport::ReadFileBytes("screenshot_1.png");
    // Signature (8), chunk length (4) and type (4) put the width at byte 16 and the height at 20,
    // so 24 bytes must be there before they are read.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian32(png, 16), 1024u);
    EXPECT_EQ(BigEndian32(png, 20), 768u);
    std::remove("screenshot_1.png");

    const std::string log = TestSupport::ReadFileBytes(logFile);
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(log.rfind("====Start LogSystem====", 0), 0u) << log;
    EXPECT_NE(log.find("====ShutDown LogSystem===="), std::string::npos) << log;
    // A missing "Initialised" gives npos, the largest value, so this fails then too.
    EXPECT_LT(log.find("Initialised"), log.find("====ShutDown LogSystem===="));
}

TEST(ZOLTApplicationTest, ChoosesTheLaterOf1024And1280By768FromTheDisplayModes)
{
    struct Case {
        std::vector<Sys::DisplayMode> modes;
        int32_t width, height;
    };
    // The last match in the list wins, not the larger: in the second case 1280 comes first and
    // 1024 replaces it.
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
