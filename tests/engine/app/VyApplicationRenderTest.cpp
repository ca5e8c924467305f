// The application shell inside a host's window (as the layout editor runs
// it): no window of its own, the engine renders into the host's window and
// the host runs the frames; and the close request of a window of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "platform/MainWindow.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

TEST(VyApplicationRenderTest, RendersIntoAHostsWindowWithoutAWindowOfItsOwn)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    TestSupport::OwnDataRoot cwd;
    Sys::CMainWindow host;
    ASSERT_TRUE(RenderTest::CreateTestWindow(host, "host")) << host.GetError();
    host.Show();
    {
        CVyApplication application;
        application.SetWindowHandle(host.GetHandle());
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        EXPECT_EQ(application.GetMainWindow(), nullptr);
        EXPECT_EQ(application.GetMainWindowHandle(), host.GetHandle());
        EXPECT_EQ(application.GetRenderWidth(), RenderTest::kWidth);
        EXPECT_EQ(application.GetRenderHeight(), RenderTest::kHeight);
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        EXPECT_NE(ogre->GetRenderWindowHandle(), 0u);
        EXPECT_EQ(application.GetInputWindowHandle(), ogre->GetRenderWindowHandle())
            << "input from the engine's window inside the host's";
        for (int i = 0; i < 3; ++i) {
            application.Tick();
            application.RenderFrame();
        }
        EXPECT_EQ(application.GetFrameCount(), 3);
    }
    EXPECT_TRUE(host.IsOpen()) << "the host's window outlives the application";
}

namespace {

// Counts the frames that follow a close request; a loop that never ends on
// its own is ended after a hundred of them.
class ClosingApplication : public CVyApplication {
public:
    bool HandleMessage(const Sys::WindowMessage& message) override
    {
        if (message.type == Sys::WindowMessage::Close) closeSeen = true;
        return CVyApplication::HandleMessage(message);
    }
    void OnFrame() override
    {
        if (!closeSeen) return;
        if (++framesAfterClose >= 100) Quit();
    }
    bool closeSeen = false;
    int framesAfterClose = 0;
};

} // namespace

TEST(VyApplicationRenderTest, ACloseRequestEndsTheLoopBeforeAnotherFrameAndTheWindowStaysUntilTheEnd)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    setenv("ALSOFT_DRIVERS", "null", 0);
    TestSupport::OwnDataRoot cwd;
    ClosingApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    ASSERT_NE(application.GetMainWindow(), nullptr);
    for (int i = 0; i < 3; ++i) {
        application.Tick();
        application.RenderFrame();
    }
    const char* display = std::getenv("DISPLAY");
    ASSERT_EQ(RenderTest::SendCloseRequest(display ? display : "", application.GetMainWindowHandle()), 1);
    // The request is on its way to the window's connection; the loop reads it.
    application.Run();
    EXPECT_TRUE(application.closeSeen);
    EXPECT_EQ(application.framesAfterClose, 0);
    EXPECT_TRUE(application.IsQuitRequested());
    EXPECT_TRUE(application.GetMainWindow()->IsOpen()) << "the engine still draws into it until the program ends";
}
