// Drives a whole application in the test's own process: frames at a steady
// pace, pointer moves and clicks handed to the window manager, screenshots
// kept beside the test under a prefix.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include "engine/app/EngineAdapter.h"
#include "game/flow/app/ZOLTApplication.h"
#include "gui/VyWindowManager.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

class ApplicationDriver {
public:
    // Shots are copied into `testFolder` as `prefix` + their name.
    ApplicationDriver(CZOLTApplication& application, std::string testFolder, std::string prefix)
        : m_application(application), m_testFolder(std::move(testFolder)), m_prefix(std::move(prefix))
    {
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            m_application.Tick();
            m_application.RenderFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Frames until the condition holds, for at most `seconds`.
    template <class F>
    bool FramesUntil(F done, int seconds = 20)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frames(1);
        }
        return true;
    }
    void FramesFor(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) Frames(1);
    }
    void Move(int32_t x, int32_t y)
    {
        const OIS::MouseState state = MouseAt(x, y);
        m_application.GetWindowManager()->mouseMoved(OIS::MouseEvent(nullptr, state));
    }
    void Click(int32_t x, int32_t y)
    {
        CVyWindowManager* windows = m_application.GetWindowManager();
        // The event only refers to the state.
        const OIS::MouseState state = MouseAt(x, y);
        windows->mouseMoved(OIS::MouseEvent(nullptr, state));
        windows->mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        Frames(1);
        windows->mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        Frames(1);
    }
    // A key pressed and released, then a frame.
    void Key(OIS::KeyCode key)
    {
        CVyWindowManager* windows = m_application.GetWindowManager();
        windows->keyPressed(OIS::KeyEvent(nullptr, key, 0));
        windows->keyReleased(OIS::KeyEvent(nullptr, key, 0));
        Frames(1);
    }
    // A new game opens with the sample's intro story: Escape skips it once
    // it plays.
    void SkipIntroStory()
    {
        Frames(2);
        Key(OIS::KC_ESCAPE);
        Frames(1);
    }
    void ClickIn(const VyLib::IntRect& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    Ogre::Image Shot(const std::string& name)
    {
        m_application.GetEngineAdapter()->SaveScreenshot(name.c_str());
        std::error_code ignored;
        // Kept beside the test for a look.
        std::filesystem::copy_file(name, std::filesystem::path(m_testFolder) / (m_prefix + name),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        return RenderTest::LoadPng(name);
    }

private:
    static OIS::MouseState MouseAt(int32_t x, int32_t y)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        return state;
    }

    CZOLTApplication& m_application;
    std::string m_testFolder;
    std::string m_prefix;
};

// The whole program in the test's process, on a data root of links of its
// own (its bin/ the working folder), started up to its title; `started`
// says whether it got there (GetStartError says why not). Message boxes go
// to stderr and sound to the null driver. The members are made in the order
// they stand.
struct StartedApplication {
    explicit StartedApplication(const std::string& shotPrefix)
        : testFolder(QuietEnvironment()),
          root(TestSupport::MakeLinkedDataRoot(dir)),
          workingDir((root / "bin").string()),
          driver(application, testFolder, shotPrefix)
    {
        application.SetNoLoop(true);
        started = application.Start(false);
    }

    static std::string QuietEnvironment()
    {
        setenv("ZOLT_MESSAGEBOX", "stderr", 1);
        setenv("ALSOFT_DRIVERS", "null", 0);
        return std::filesystem::current_path().string();
    }

    std::string testFolder;
    TestSupport::ScratchDir dir;
    std::filesystem::path root;
    TestSupport::WorkingDir workingDir;
    CZOLTApplication application;
    ApplicationDriver driver;
    bool started = false;
};
