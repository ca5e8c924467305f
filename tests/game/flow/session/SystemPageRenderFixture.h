// The render tests of saving through the system page share this: the
// village started still in a running program, with the page frame, the
// system page, its save list and the save manager at hand.
#pragma once
#include <gtest/gtest.h>

#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "tests/game/flow/session/VillagePlay.h"

namespace SessionTest {

class SystemPageRenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(play.StartStill());
        frame = play.game->GetMainMenuPage();
        system = play.game->GetSystemWindow();
        list = GetGameConfig()->GetSaveLoadWindow();
        saves = GetSaveManager();
        ASSERT_TRUE(frame && system && list && saves);
    }

    VillagePlay play;
    CMainMenuSubWindow* frame = nullptr;
    CGameSystemWindow* system = nullptr;
    CSaveLoadVyWindow* list = nullptr;
    CSaveManager* saves = nullptr;
};

} // namespace SessionTest
