// The application shell with a fake engine adapter and a fake window
// system, in a host's window: start-up, the tick and frame order, the
// frame counter, display-mode changes and their listeners, and the
// program's own mouse moves. No X server is needed.
#include <OGRE/OgreException.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/EngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/app/WindowSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/TestSupport.h"

namespace {

using Calls = std::vector<std::string>;

// Stands in for the engine and writes each call that matters as a line of text into a log shared
// with FakeWindows and Shell. One shared log is what lets a test compare the order of calls across
// all three.
class FakeEngine : public CEngineAdapter {
public:
    explicit FakeEngine(Calls& calls) : m_calls(calls) {}
    bool Setup(Sys::NativeWindow parentWindow) override
    {
        parent = parentWindow;
        // The shell takes its render size from the viewport, so these two numbers come back as
        // "screen 800x600" and "input 800x600" in the start-up log.
        m_viewportWidth = 800;
        m_viewportHeight = 600;
        m_calls.push_back("setup");
        return setupResult;
    }
    bool OnWindowMessage(const Sys::WindowMessage&) override { return false; }
    void SaveScreenshot(const char*) override {}
    bool RenderOneFrame() override
    {
        m_calls.push_back("engine render");
        return true;
    }
    void Resize(int32_t width, int32_t height) override
    {
        m_calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnDisplayModeChanged() override { m_calls.push_back("mode changed"); }
    void SetAmbientLight(int32_t, int32_t, int32_t) override {}
    void OnEngineException(const std::string& description) override
    {
        // Ogre's full description goes on with " in ", the throwing function and the source
        // position. Cutting there leaves the exception type and message, such as
        // "InvalidParametersException: update failed". Without an " in ", find gives npos and
        // substr keeps the whole text.
        m_calls.push_back("engine exception: " + description.substr(0, description.find(" in ")));
    }

    Sys::NativeWindow parent = 0;
    bool setupResult = true;

private:
    Calls& m_calls;
};

// Stands in for the screens and their input. The two fail flags make Update or Render throw an
// Ogre exception, which the shell has to catch for the frames to go on.
class FakeWindows : public CWindowSystem {
public:
    explicit FakeWindows(Calls& calls) : m_calls(calls) {}
    bool InitInput(Sys::NativeWindow window, int32_t width, int32_t height) override
    {
        inputWindow = window;
        m_calls.push_back("input " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    void Update(uint32_t realTime) override
    {
        lastTime = realTime;
        m_calls.push_back("windows update");
        // The call is logged before the throw, so a failed update still leaves its "windows
        // update" entry.
        if (failUpdate) OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "update failed", "FakeWindows");
    }
    void Render() override
    {
        m_calls.push_back("windows render");
        if (failRender) OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "drawing failed", "FakeWindows");
    }
    void SetScreenSize(int32_t width, int32_t height) override
    {
        m_calls.push_back("screen " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnChar(int32_t) override {}
    void SendMouseMove(int32_t x, int32_t y) override
    {
        m_calls.push_back("mouse " + std::to_string(x) + "," + std::to_string(y));
    }

    Sys::NativeWindow inputWindow = 0;
    uint32_t lastTime = 0;
    bool failUpdate = false;
    bool failRender = false;

private:
    Calls& m_calls;
};

// The shell under test with both fakes installed. The base class owns the fakes; Shell keeps plain
// pointers to them so that a test can set their flags and read what they were given.
class Shell : public CVyApplication {
public:
    explicit Shell(Calls& calls) : m_calls(calls)
    {
        auto engine = std::make_unique<FakeEngine>(calls);
        // The plain pointer has to be taken before the move, which leaves the local unique_ptr
        // null.
        this->engine = engine.get();
        SetEngineAdapter(std::move(engine));
        auto windows = std::make_unique<FakeWindows>(calls);
        this->windows = windows.get();
        m_windowManager = std::move(windows);
    }
    void Init() override { m_calls.push_back("init"); }
    void OnFrame() override { m_calls.push_back("on frame"); }
    // Writes the base class's counter directly, so the wrap can be tested without running up to it
    // tick by tick.
    void SetFrameCount(int32_t count) { m_frameCount = count; }

    // Both pointers are borrowed and hold only while the base class keeps the objects installed in
    // the constructor.
    FakeEngine* engine = nullptr;
    FakeWindows* windows = nullptr;

private:
    Calls& m_calls;
};

class ShellTest : public ::testing::Test {
protected:
    // Start in a host's window, the host running the loop.
    void StartHosted(Sys::NativeWindow host, Sys::NativeWindow input = 0)
    {
        // The window handles and the no-loop flag must be set before Start, which reads them. With
        // the loop on, Start would not come back to the test.
        shell.SetWindowHandle(host);
        if (input != 0) shell.SetInputWindow(input);
        shell.SetNoLoop(true);
        ASSERT_TRUE(shell.Start(true)) << shell.GetStartError();
        // Drops the start-up entries, so each test compares only the calls it causes itself.
        calls.clear();
    }

    // Declared before cwd, so the directory exists when it is entered and is left again before it
    // is removed.
    TestSupport::ScratchDir scratch;
    TestSupport::WorkingDir cwd{scratch.Path()};
    // Must stay above shell: the shell and its fakes hold references to this log, and members are
    // destroyed in reverse order.
    Calls calls;
    Shell shell{calls};
};

TEST_F(ShellTest, AHostsWindowTakesThePlaceOfTheMainWindowAndOfTheInputWindowUnlessNamed)
{
    shell.SetWindowHandle(0x1234);
    shell.SetNoLoop(true);
    EXPECT_TRUE(shell.IsWindowSupplied());
    ASSERT_TRUE(shell.Start(true)) << shell.GetStartError();
    EXPECT_EQ(shell.GetMainWindow(), nullptr) << "no window of our own";
    EXPECT_EQ(shell.engine->parent, 0x1234u);
    EXPECT_EQ(shell.windows->inputWindow, 0x1234u);
    EXPECT_EQ(shell.GetRenderWidth(), 800);
    EXPECT_EQ(shell.GetRenderHeight(), 600);
    EXPECT_EQ(calls, (Calls{"setup", "screen 800x600", "input 800x600", "screen 800x600", "init"}))
        << "no loop: Start returns after Init";

    // Here the input window is named before the host's window, which shows that SetWindowHandle
    // does not replace an input window already chosen.
    Calls other;
    Shell separate(other);
    separate.SetInputWindow(0x99);
    separate.SetWindowHandle(0x1234);
    separate.SetNoLoop(true);
    ASSERT_TRUE(separate.Start(true));
    EXPECT_TRUE(separate.HasSeparateInputWindow());
    EXPECT_EQ(separate.engine->parent, 0x1234u);
    EXPECT_EQ(separate.windows->inputWindow, 0x99u);

    Calls failed;
    Shell noEngine(failed);
    noEngine.engine->setupResult = false;
    // SetNoLoop is not called here, so the return of Start itself shows that a failed engine
    // set-up never reaches the loop.
    noEngine.SetWindowHandle(0x1234);
    EXPECT_FALSE(noEngine.Start(true));
    EXPECT_EQ(failed, (Calls{"setup"})) << "no input, no Init, no loop";

    shell.SetWindowHandle(0);
    EXPECT_FALSE(shell.IsWindowSupplied());
}

TEST_F(ShellTest, TicksCountFramesWrappingAfterAHundredMillionAndRunTheWindowsBeforeTheGamesHook)
{
    StartHosted(0x1234);
    // One tick short of the limit. The next three ticks give kFrameCounterWrap, 0 and 1, so the
    // limit itself is still a valid count and the wrap comes one tick after it.
    shell.SetFrameCount(CVyApplication::kFrameCounterWrap - 1);
    const int32_t expected[] = {CVyApplication::kFrameCounterWrap, 0, 1};
    uint32_t before = 0;
    for (int32_t count : expected) {
        // Read before each tick, so after the loop it holds a lower bound for the time passed to
        // the last update.
        before = GetGraphicsManager()->GetRealTime();
        shell.Tick();
        EXPECT_EQ(shell.GetFrameCount(), count);
    }
    EXPECT_EQ(calls, (Calls{"windows update", "on frame", "windows update", "on frame", "windows update", "on frame"}));
    // The windows were given the real time of the last tick (the clock runs
    // on: a slow run reads a later millisecond afterwards).
    EXPECT_GE(shell.windows->lastTime, before);
    EXPECT_LE(shell.windows->lastTime, GetGraphicsManager()->GetRealTime());
}

// A manager stepped by the tick, as the effect manager is.
class FakeFrameManager : public CAppFrameManager {
public:
    explicit FakeFrameManager(Calls& calls) : m_calls(calls) {}
    ~FakeFrameManager() override { m_calls.push_back("effects deleted"); }
    void Update() override { m_calls.push_back("effects update"); }

private:
    Calls& m_calls;
};

TEST_F(ShellTest, TheEffectManagerStepsAfterTheWindowsAndGoesWithTheShell)
{
    Calls own;
    {
        // The inner scope destroys the shell while the log is still alive, so the manager's
        // destructor can write its entry and the test can read it.
        Shell withEffects(own);
        withEffects.SetEffectManager(std::make_unique<FakeFrameManager>(own));
        withEffects.SetWindowHandle(0x1234);
        withEffects.SetNoLoop(true);
        ASSERT_TRUE(withEffects.Start(true));
        own.clear();
        withEffects.Tick();
        EXPECT_EQ(own, (Calls{"windows update", "effects update", "on frame"}));
        // Cleared just before the scope ends, so what remains afterwards comes from the shell's
        // destruction alone.
        own.clear();
    }
    EXPECT_EQ(own, (Calls{"effects deleted"}));
}

TEST_F(ShellTest, AFrameDrawsTheWindowsThenTheEngineOrTheEngineAlone)
{
    StartHosted(0x1234);
    struct Case {
        bool engineOnly;
        Calls calls;
    } const cases[] = {
        {false, {"windows render", "engine render"}},
        {true, {"engine render"}},
        {false, {"windows render", "engine render"}},
    };
    // The third case repeats the first to show that the engine-only flag can be taken back and
    // leaves nothing behind.
    for (const Case& c : cases) {
        calls.clear();
        shell.SetEngineOnlyFrame(c.engineOnly);
        shell.RenderFrame();
        EXPECT_EQ(calls, c.calls) << c.engineOnly;
    }
}

TEST_F(ShellTest, DisplayModeChangesResizeTheEngineAndTellTheListenersAndAnUnchangedModeDoesNothing)
{
    // The steps run in order on one shell, each starting from the mode the last one left. The
    // first expects no call for 1024x768 in a window, so that is the mode the shell starts with.
    StartHosted(0x1234);
    int heard = 0;
    shell.AddDisplayModeListener([&] { ++heard; });
    struct Step {
        const char* what;
        int32_t width, height;
        bool fullScreen;
        bool altEnter;
        Calls calls;
        int heard;
    } const steps[] = {
        {"unchanged", 1024, 768, false, false, {}, 0},
        {"new size", 1280, 768, false, false, {"resize 1280x768", "mode changed"}, 1},
        {"Alt+Enter to full screen", 0, 0, true, true, {"resize 1280x768", "mode changed"}, 1},
        {"unchanged in full screen", 1280, 768, true, false, {}, 0},
        {"Alt+Enter back", 0, 0, false, true, {"resize 1280x768", "mode changed"}, 1},
    };
    for (const Step& step : steps) {
        calls.clear();
        heard = 0;
        // Alt+Enter carries no size, so the zeros in its rows are not used. It flips full screen
        // and keeps the configured size, which is why 1280 is expected below.
        if (step.altEnter) {
            Sys::WindowMessage altEnter;
            altEnter.type = Sys::WindowMessage::AltEnter;
            shell.HandleMessage(altEnter);
        } else {
            shell.SetDisplayMode(step.width, step.height, step.fullScreen);
        }
        EXPECT_EQ(calls, step.calls) << step.what;
        EXPECT_EQ(heard, step.heard) << step.what;
        EXPECT_EQ(shell.IsFullScreen(), step.fullScreen) << step.what;
        EXPECT_EQ(shell.GetConfiguredWidth(), step.altEnter ? 1280 : step.width) << step.what;
    }
}

TEST_F(ShellTest, AListenerRemovedWhileTheListFiresIsNotCalled)
{
    StartHosted(0x1234);
    std::vector<int> heard;
    // Captured by reference, because the first listener is added before the second one's id is
    // known. It is filled in before any mode change can run the listener.
    int32_t second = 0;
    const int32_t first = shell.AddDisplayModeListener([&] {
        heard.push_back(1);
        shell.RemoveDisplayModeListener(second);   // a window that deletes another
    });
    second = shell.AddDisplayModeListener([&] { heard.push_back(2); });
    shell.AddDisplayModeListener([&] { heard.push_back(3); });
    // Differs from the starting 1024x768, as it must, since an unchanged mode calls no listener.
    // The third listener is still reached although the list lost an entry while it was being
    // walked.
    shell.SetDisplayMode(800, 600, false);
    EXPECT_EQ(heard, (std::vector<int>{1, 3}));
    shell.RemoveDisplayModeListener(first);
    heard.clear();
    // The second listener is still gone in this later round, so with the first removed as well
    // only the third is left.
    shell.SetDisplayMode(640, 480, false);
    EXPECT_EQ(heard, (std::vector<int>{3}));
}

TEST_F(ShellTest, TheProgramsMouseMovesReachTheActiveScreen)
{
    StartHosted(0x1234);
    // A free function that is given no shell: the move still has to arrive at this shell's window
    // system.
    SetMousePosition(120, 45);
    EXPECT_EQ(calls, (Calls{"mouse 120,45"}));
}

} // namespace

TEST_F(ShellTest, AnEngineExceptionInAnUpdateOrADrawingIsReportedAndTheFramesGoOn)
{
    StartHosted(0x1234);
    // An option change in a screen's update, a picture in a window's drawing.
    shell.windows->failUpdate = true;
    // The exception leaves the window update before the game's hook, so this tick logs no "on
    // frame". The second Tick below runs whole again.
    shell.Tick();
    shell.windows->failUpdate = false;
    shell.windows->failRender = true;
    shell.RenderFrame();
    shell.windows->failRender = false;
    shell.Tick();
    shell.RenderFrame();
    // The failed tick skips the rest of its update; the failed drawing
    // still lets the engine render.
    EXPECT_EQ(calls, (Calls{"windows update", "engine exception: InvalidParametersException: update failed",
                            "windows render", "engine exception: RenderingAPIException: drawing failed",
                            "engine render", "windows update", "on frame", "windows render", "engine render"}));
}

TEST_F(ShellTest, ACloseRequestEndsTheLoopAndKeepsTheWindowForTheOrderlyEnd)
{
    StartHosted(0x1234);
    Sys::WindowMessage close;
    close.type = Sys::WindowMessage::Close;
    EXPECT_FALSE(shell.IsQuitRequested());
    EXPECT_FALSE(shell.HandleMessage(close)) << "no default processing: the window is not destroyed now";
    EXPECT_TRUE(shell.IsQuitRequested());
    // Quitting is remembered by the shell, so a later pump reports it even though no new message
    // has arrived.
    EXPECT_FALSE(shell.PumpMessages()) << "a load learns that the program ends";
    Sys::WindowMessage destroyed;
    destroyed.type = Sys::WindowMessage::Destroy;
    // Close answers false and Destroy answers true, so only the second is passed on to default
    // processing.
    EXPECT_TRUE(shell.HandleMessage(destroyed));
}
