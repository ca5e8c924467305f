// What the in-game window tests share: the window framework's fixture with
// a plain screen standing in for the game window, interface positions from
// a table written into the scratch data root, and the sounds the windows
// played.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/windows/WindowSound.h"
#include "tests/gui/GuiTestSupport.h"

namespace WindowsTest {

class Fixture : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        GuiTest::Fixture::SetUp();
        SetWindowSoundListener([this](int32_t id) { sounds.push_back(id); });
        game = new CVyWindow;
        game->SetRect(0, 0, 1024, 768);
        game->SetAcceptFocus(true);
        ASSERT_TRUE(m_manager.AddScreen(8, game));
        m_manager.SetActiveScreen(8);
    }
    void TearDown() override { SetWindowSoundListener({}); }

    // "id\tx,y" rows.
    void LoadPositions(const std::string& rows)
    {
        m_dir.Write("UIPosition.txt", rows);
        ASSERT_TRUE(m_graphics.LoadUIPositions("..\\UIPosition.txt"));
    }
    // The frame after ms more of real time.
    void Step(uint32_t ms)
    {
        GuiTest::g_tick += ms;
        m_manager.Update(GuiTest::g_tick);
    }

    CVyWindow* game = nullptr;   // the active screen, owned by the window manager
    std::vector<int32_t> sounds;
};

// Records the param of every event it hears.
struct EventLog {
    std::vector<int32_t> params;
    void On(VyEventArg* arg) { params.push_back(arg ? arg->param : -100); }
};

} // namespace WindowsTest
