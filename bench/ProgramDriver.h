// The game's application on a data root of its own linked to the sample's
// (what it writes, settings, saves, records and log, stays there and goes
// with the driver), built and started as the program does and driven frame
// by frame as the program's loop drives it, with the mouse given to the
// window manager as OIS reports it: the running program for the benchmarks
// that need an X server (run with DISPLAY set and ALSOFT_DRIVERS=null).
#pragma once

#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/DataRoots.h"
#include "bench/DisplayConnection.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "gui/VyWindowManager.h"
#include "platform/MainWindow.h"

namespace BenchSupport {

class ProgramDriver {
public:
    // A front end that never gets as far within this many frames is stuck.
    static constexpr int kFrameLimit = 2000;

    // The data root stays for the next program a benchmark starts on it
    // (a save made by one, loaded by the next).
    explicit ProgramDriver(std::shared_ptr<OwnDataRoot> root = nullptr)
        : m_root(root ? std::move(root) : std::make_shared<OwnDataRoot>(true))
    {
    }
    ~ProgramDriver()
    {
        m_application.reset();
        m_folder.reset();
    }
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    // Empty when it started; otherwise why not.
    std::string Start()
    {
        // A failure must end the run with a line on stderr, not wait on a dialog.
        setenv("ZOLT_MESSAGEBOX", "stderr", 0);
        // The program runs from the data root's bin/ folder.
        if (!m_root->IsMade()) return "no data root of the benchmark's own";
        m_folder = std::make_unique<WorkingFolder>(m_root->Bin());
        if (!m_folder->ok) return "no data root of the benchmark's own";
        HoldDisplay();
        m_application = std::make_unique<CZOLTApplication>();
        m_application->SetNoLoop(true);
        if (!m_application->Start(false)) return "the application did not start (no display?): " + m_application->GetStartError();
        return std::string();
    }

    // From now on the program's clocks (game and real time) advance by a
    // sixtieth of a second each frame, 16 or 17 ms in a fixed pattern, from
    // the real time they stand at, however long a frame takes: every run
    // then does the same work frame by frame.
    void UseFixedFrameClock()
    {
        CGraphicsManager* graphics = GetGraphicsManager();
        if (!graphics) return;
        s_fixedStart = graphics->GetRealTime();
        s_fixedTick = s_fixedStart;
        m_fixedFrames = 0;
        m_fixedClock = true;
        graphics->SetTickSource(&FixedTick);
    }

    // One pass of the program's loop: the window messages that wait, the
    // tick, then the frame (without the loop's 1 ms rest).
    void Frame() { RunFramesUntil([] { return true; }); }

    // Runs frames up to and including the first after whose tick `ready`
    // holds (that frame is drawn too); their number, or 0 when none came
    // within kFrameLimit.
    template <class Ready>
    int RunFramesUntil(Ready&& ready)
    {
        for (int i = 1; i <= kFrameLimit; ++i) {
            if (Sys::CMainWindow* window = m_application->GetMainWindow(); window && window->HasPendingMessages())
                window->DispatchMessages();
            if (m_fixedClock) {
                ++m_fixedFrames;
                s_fixedTick = s_fixedStart + static_cast<uint32_t>(m_fixedFrames * 1000 / 60);
            }
            m_application->Tick();
            const bool done = ready();
            m_application->RenderFrame();
            if (done) return i;
        }
        return 0;
    }

    const std::shared_ptr<OwnDataRoot>& DataRoot() const { return m_root; }
    CVyWindowManager& Windows() const { return *m_application->GetWindowManager(); }
    CZOLTApplication& Application() const { return *m_application; }
    CTitleVyWindow* Title() const
    {
        return dynamic_cast<CTitleVyWindow*>(Windows().FindScreen(CZOLTWindowFactory::kTitle));
    }

    // The mouse moves to (x, y), as OIS reports it to the window manager.
    void MoveMouse(int32_t x, int32_t y) { Windows().mouseMoved(OIS::MouseEvent(nullptr, MouseAt(x, y))); }
    // A key pressed and released, as OIS reports it to the window manager.
    void Key(OIS::KeyCode key)
    {
        Windows().keyPressed(OIS::KeyEvent(nullptr, key, 0));
        Windows().keyReleased(OIS::KeyEvent(nullptr, key, 0));
    }
    // Escape skips the intro story of a new game, as a player may; the
    // frame after it runs the village.
    void SkipIntroStory()
    {
        Frame();
        Key(OIS::KC_ESCAPE);
        Frame();
    }
    void Click(int32_t x, int32_t y, OIS::MouseButtonID button = OIS::MB_Left)
    {
        Press(x, y, button);
        Release(x, y, button);
    }
    // A button held down over frames (a charge, a drag) and let go.
    void Press(int32_t x, int32_t y, OIS::MouseButtonID button = OIS::MB_Left)
    {
        const OIS::MouseState state = MouseAt(x, y);
        Windows().mouseMoved(OIS::MouseEvent(nullptr, state));
        Windows().mousePressed(OIS::MouseEvent(nullptr, state), button);
    }
    void Release(int32_t x, int32_t y, OIS::MouseButtonID button = OIS::MB_Left)
    {
        const OIS::MouseState state = MouseAt(x, y);
        Windows().mouseMoved(OIS::MouseEvent(nullptr, state));
        Windows().mouseReleased(OIS::MouseEvent(nullptr, state), button);
    }

    // Clicks the intro away, then waits for the main menu's buttons to
    // have faded in. False when the menu never came.
    bool ToMainMenu()
    {
        for (int i = 0; i < kFrameLimit; ++i) {
            CTitleVyWindow* title = Title();
            if (!title) return false;
            if (title->GetState() == CTitleVyWindow::kMenu) return WaitForButton("StartGame");
            // A click stops the movie that plays; the next opens the menu.
            Click(500, 300);
            Frame();
        }
        return false;
    }

    // Clicks "Start" and waits for the difficulty buttons.
    bool ToDifficultyChoice() { return ClickButton("StartGame") && WaitForButton("NormalBtn"); }

    // Clicks a button of the title where it is drawn.
    bool ClickButton(const char* name)
    {
        CTitleVyWindow* title = Title();
        const CVyWindow* button = title ? title->FindChild(name) : nullptr;
        if (!button) return false;
        const VyLib::IntRect r = button->GetAbsRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return true;
    }

private:
    // The clock a plain function reads: one running program at a time.
    static inline uint32_t s_fixedStart = 0;
    static inline uint32_t s_fixedTick = 0;
    static uint32_t FixedTick() { return s_fixedTick; }

    static OIS::MouseState MouseAt(int32_t x, int32_t y)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        return state;
    }

    // Frames until the button is shown and has faded in whole.
    bool WaitForButton(const char* name)
    {
        for (int i = 0; i < kFrameLimit; ++i) {
            CTitleVyWindow* title = Title();
            const CVyWindow* button = title ? title->FindChild(name) : nullptr;
            if (button && button->IsVisible() && button->GetAlpha() == 255) return true;
            Frame();
        }
        return false;
    }

    std::shared_ptr<OwnDataRoot> m_root;
    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<CZOLTApplication> m_application;
    bool m_fixedClock = false;
    int64_t m_fixedFrames = 0;
};

} // namespace BenchSupport
