// What the window framework's tests share: a scratch data root with its log,
// the pack file system, a graphics facade on a test clock and a display that
// records draws, a window manager with a factory of plain screens, and
// helpers that feed it OIS events.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "gui/VyWindow.h"
#include "gui/VyWindowFactory.h"
#include "gui/VyWindowManager.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace GuiTest {

using RecordingDisplay = TestSupport::RecordingDisplay;

inline uint32_t g_tick = 1000;
inline uint32_t Tick() { return g_tick; }

// Screens by id: ids below 100 are plain windows, others none.
class PlainFactory : public CVyWindowFactory {
public:
    CVyWindow* CreateWindow(int32_t id) override
    {
        ++created;
        if (id >= 100) return nullptr;
        auto* w = new CVyWindow;
        w->SetProperty("WndName", "Screen" + std::to_string(id));
        return w;
    }
    int created = 0;
};

// Records which handler ran, in order.
struct Recorder {
    std::vector<std::string> calls;
    bool clearFlag = false;

    void Note(const std::string& what) { calls.push_back(what); }
};

class Fixture : public testing::Test {
protected:
    static std::string WorkingFolder(const TestSupport::ScratchDir& dir)
    {
        dir.Write("bin/log/.keep", "");
        return dir / "bin";
    }

    void SetUp() override
    {
        g_tick = 1000;
        m_graphics.SetDisplay(&m_display);
        m_manager.SetScreenSize(1024, 768);
    }

    // A w x h image of the "Default" set (or the given one).
    void AddImage(const std::string& name, int32_t w, int32_t h, const std::string& set = "Default")
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3, 0x80);
        ASSERT_TRUE(m_graphics.AddImageFromPixels(pixels.data(), nullptr, w, h, name, set));
    }

    void Move(int32_t x, int32_t y, int32_t wheel = 0, int buttons = 0)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        state.Z.rel = wheel;
        state.buttons = buttons;
        m_manager.mouseMoved(OIS::MouseEvent(nullptr, state));
    }
    void Press(int32_t x, int32_t y, OIS::MouseButtonID button = OIS::MB_Left)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        m_manager.mousePressed(OIS::MouseEvent(nullptr, state), button);
    }
    void Release(int32_t x, int32_t y, OIS::MouseButtonID button = OIS::MB_Left)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        m_manager.mouseReleased(OIS::MouseEvent(nullptr, state), button);
    }
    void Click(int32_t x, int32_t y)
    {
        Press(x, y);
        Release(x, y);
    }
    std::string Log() const { return TestSupport::ReadFileBytes(m_log.GetFileName()); }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd{WorkingFolder(m_dir)};
    CPackFileSystem m_files;
    CLogSystem m_log;
    RecordingDisplay m_display;
    CGraphicsManager m_graphics{Tick};
    PlainFactory m_factory;
    CVyWindowManager m_manager{&m_factory};
};

} // namespace GuiTest
