// The tests of a running game without a display share this: the front-end
// fixture's data root, clock and managers, the script host, roles whose
// models are made in memory, and a game window made the active screen and
// loaded; the game goes at the end before anything it calls.
#pragma once
#include <memory>
#include <string>

#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/roles/RoleModel.h"
#include "script/LuaScriptManager.h"
#include "tests/game/flow/FrontEndTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"

namespace FrontEndTest {

class GameWindowFixture : public Fixture {
protected:
    using Fixture::Fixture;
    void SetUp() override
    {
        Fixture::SetUp();
        CGameArea::ResetMinuteTick();
        SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
    }
    void TearDown() override
    {
        if (m_manager.FindScreen(CGameWindow::kScreenId)) {
            m_manager.SetActiveScreen(0);
            m_manager.QueueScreenDestroy(CGameWindow::kScreenId);
            m_manager.Update(g_tick);
        }
        SetRoleModelLoader(nullptr);
        Fixture::TearDown();
    }
    // A game window made the active screen, its data loaded.
    CGameWindow* OpenLoaded()
    {
        auto* window = new CGameWindow;
        if (!m_manager.AddScreen(CGameWindow::kScreenId, window)) return nullptr;
        m_manager.SetActiveScreen(CGameWindow::kScreenId);
        window->LoadStep();
        return window;
    }

    CLuaScriptManager m_scripts;
};

} // namespace FrontEndTest
