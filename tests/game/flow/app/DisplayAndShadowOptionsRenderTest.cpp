// The options window's display and shadow buttons in the running program,
// on an X server of the test's own whose desktop (1280 by 1024) is larger
// than the game's screen: the buttons are clicked as the player clicks them,
// the frames run as the program's loop runs them, and what the program
// writes at exit is read back; then the program starts again with it.
#include <OGRE/OgreSceneManager.h>

#include <gtest/gtest.h>

#include <ois/OISMouse.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/OgreEngineAdapter.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/VyWindowManager.h"
#include "platform/MessageBox.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The application started as the program starts it, driven frame by frame
// as its loop drives it, the mouse given to the window manager as OIS
// reports it. Message boxes are recorded instead of shown.
class RunningProgram {
public:
    RunningProgram()
    {
        m_previousSink = Sys::SetMessageBoxSink([this](const Sys::MessageBoxRequest& request) {
            boxes.push_back(request);
            return Sys::MessageBoxResult::Ok;
        });
        application.SetNoLoop(true);
        started = application.Start(false);
        Sys::SetMessageBoxSink([this](const Sys::MessageBoxRequest& request) {
            boxes.push_back(request);
            return Sys::MessageBoxResult::Ok;
        });
    }
    ~RunningProgram() { Sys::SetMessageBoxSink(m_previousSink); }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (Sys::CMainWindow* window = application.GetMainWindow(); window && window->HasPendingMessages())
                window->DispatchMessages();
            application.Tick();
            application.RenderFrame();
        }
    }
    CVyWindowManager& Windows() { return *application.GetWindowManager(); }
    CTitleVyWindow* Title()
    {
        return dynamic_cast<CTitleVyWindow*>(Windows().FindScreen(CZOLTWindowFactory::kTitle));
    }
    COptionWindow* Options() { return GetGameConfig()->GetOptionWindow(); }
    void Click(int32_t x, int32_t y)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        Windows().mouseMoved(OIS::MouseEvent(nullptr, state));
        Windows().mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        Windows().mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    }
    // Clicks the middle of a window's child where it is drawn.
    void ClickChild(CVyWindow* parent, const char* name)
    {
        const CVyWindow* child = parent ? parent->FindChild(name) : nullptr;
        ASSERT_NE(child, nullptr) << name;
        const VyLib::IntRect r = child->GetAbsRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    int32_t ButtonState(const char* name)
    {
        auto* button = dynamic_cast<CButtonSubWindow*>(Options()->FindChild(name));
        return button ? button->GetState() : -99;
    }
    // From the intro to the menu, then the options opened over it.
    void OpenOptions()
    {
        Frames(2);
        Title()->SetState(CTitleVyWindow::kMenu);
        Frames(15);
        ClickChild(Title(), "OptionGame");
        Frames(15);
    }
    COgreEngineAdapter* Engine() { return dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter()); }

    std::vector<Sys::MessageBoxRequest> boxes;
    CZOLTApplication application;
    bool started = false;

private:
    Sys::MessageBoxSink m_previousSink;
};

std::string Boxes(const std::vector<Sys::MessageBoxRequest>& boxes)
{
    std::string text;
    for (const auto& box : boxes) text += box.caption + ": " + box.text + "\n";
    return text;
}

} // namespace

TEST(DisplayAndShadowOptionsRenderTest, FullScreenThenWindowedKeepsTheGameSizeAndShadowsOnSurviveARestart)
{
    RenderTest::OwnXServer server("1280x1024x24");
    ASSERT_FALSE(server.display.empty());
    RenderTest::UseDisplay useDisplay(server.display);
    setenv("ALSOFT_DRIVERS", "null", 0);
    TestSupport::ScratchDir dir;
    const fs::path root = TestSupport::MakeLinkedDataRoot(dir);
    TestSupport::WorkingDir workingDir(root / "bin");
    {
        RunningProgram program;
        ASSERT_TRUE(program.started) << program.application.GetStartError();
        program.OpenOptions();
        ASSERT_TRUE(program.Options()->IsVisible());
        EXPECT_EQ(program.ButtonState("WindowedBtn"), 3);
        EXPECT_EQ(program.ButtonState("FullScreenBtn"), 0);
        EXPECT_EQ(program.ButtonState("ShadowCloseBtn"), 3);

        // Shadows on: the engine's shadow technique, and frames without an
        // engine exception.
        program.ClickChild(program.Options(), "ShadowOpenBtn");
        program.Frames(10);
        EXPECT_TRUE(program.boxes.empty()) << Boxes(program.boxes);
        ASSERT_NE(program.Engine(), nullptr);
        EXPECT_TRUE(program.Engine()->IsShadowsEnabled());
        EXPECT_EQ(program.Engine()->GetSceneManager()->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
        EXPECT_EQ(program.ButtonState("ShadowOpenBtn"), 3);

        // Full screen covers the desktop; windowed comes back to the game's size.
        program.ClickChild(program.Options(), "FullScreenBtn");
        program.Frames(20);
        EXPECT_TRUE(program.application.IsFullScreen());
        EXPECT_EQ(program.application.GetRenderWidth(), 1280);
        EXPECT_EQ(program.application.GetRenderHeight(), 1024);
        EXPECT_EQ(program.ButtonState("FullScreenBtn"), 3);
        program.ClickChild(program.Options(), "WindowedBtn");
        program.Frames(20);
        EXPECT_FALSE(program.application.IsFullScreen());
        EXPECT_EQ(program.application.GetConfiguredWidth(), 1024);
        EXPECT_EQ(program.application.GetConfiguredHeight(), 768);
        EXPECT_EQ(program.application.GetRenderWidth(), 1024);
        EXPECT_EQ(program.application.GetRenderHeight(), 768);
        int32_t width = 0, height = 0;
        program.application.GetMainWindow()->GetClientSize(width, height);
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 768);
        EXPECT_TRUE(program.boxes.empty()) << Boxes(program.boxes);
    }
    const std::string settings = TestSupport::ReadFileBytes((root / "GameCFG.vycfg").string());
    EXPECT_NE(settings.find("[INT]ApplicationWidth = 1024"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[INT]ApplicationHeight = 768"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[INT]FullScreen = 0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[INT]Shadow = 1"), std::string::npos) << settings;

    // The next start opens at the game's size with shadows on, and runs.
    {
        RunningProgram program;
        ASSERT_TRUE(program.started) << program.application.GetStartError();
        program.Frames(10);
        EXPECT_EQ(program.application.GetRenderWidth(), 1024);
        EXPECT_EQ(program.application.GetRenderHeight(), 768);
        ASSERT_NE(program.Engine(), nullptr);
        EXPECT_FALSE(program.Engine()->IsShadowsEnabled()) << "off while the warning movie plays";
        program.Title()->SetState(CTitleVyWindow::kMenu);
        program.Frames(20);
        EXPECT_TRUE(program.Engine()->IsShadowsEnabled());
        EXPECT_TRUE(program.boxes.empty()) << Boxes(program.boxes);
    }
}
