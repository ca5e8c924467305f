// The running game on the sample data places a map's spawn-table rows
// through the combat director when the map is entered, and takes them away
// again on the next map change.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/map/MapManager.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleModel.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(GameAreaDirector, EnteringTheVillagePlacesItsCharactersAndEnemiesFromTheSpawnTables)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    CGameConfig config;
    std::string mapList, roleParams;
    ASSERT_TRUE(config.GetResourceFile().GetStringTo("MapListFile", mapList));
    ASSERT_TRUE(config.GetResourceFile().GetStringTo("RoleParamListFile", roleParams));
    config.LoadMapList(mapList);
    config.LoadRoleParams(roleParams);
    SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
    scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
    {
        CGameArea area;
        ASSERT_NE(GetEventFlagManager(), nullptr);
        CCombatDirector* director = CCombatDirector::GetSingletonPtr();
        ASSERT_NE(director, nullptr);
        EXPECT_EQ(area.LoadData(), 100);
        area.RequestMapChange(1);
        area.UpdateSession();
        area.SetMapReady();
        area.UpdateSession();
        ASSERT_EQ(GetMapManager()->GetCurrentMapId(), 1);
        // The village's map script makes it a battle map: the director runs.
        EXPECT_EQ(director->GetState(), CCombatDirector::kRunning);

        // The elder of the village's character row, at its place and facing.
        const CRoleManager* roles = GetRoleManager();
        const CNPCRole* elder = nullptr;
        int32_t wolves = 0;
        std::vector<int32_t> villagers;
        for (const auto& entry : roles->GetRoles()) {
            if (auto* npc = dynamic_cast<const CNPCRole*>(entry.second)) {
                villagers.push_back(npc->GetCode());
                if (npc->GetCode() == 301) elder = npc;
            }
            if (auto* enemy = dynamic_cast<const CEnemyRole*>(entry.second)) {
                EXPECT_EQ(enemy->GetCode(), 101);
                EXPECT_EQ(enemy->GetDirectorSlot(), 4);
                ++wolves;
            }
        }
        ASSERT_NE(elder, nullptr);
        EXPECT_EQ(elder->GetCode(), 301);
        EXPECT_EQ(elder->GetAutoNPCId(), 1);
        EXPECT_EQ(elder->GetPosition(), VyLib::IntPos(420, 680));
        EXPECT_TRUE(elder->visible);
        EXPECT_EQ(wolves, 2) << "the village's pair of wolves";
        std::sort(villagers.begin(), villagers.end());
        EXPECT_EQ(villagers, (std::vector<int32_t>{301, 302, 303})) << "the elder, the trader and the smith";
        EXPECT_EQ(scripts.GetIntVariable(1, "g_villagers"), 3) << "the map script counts them through the command object";

        // A wolf that dies leaves one for the next visit (the row is not refilled).
        for (const auto& entry : roles->GetRoles())
            if (auto* enemy = dynamic_cast<CEnemyRole*>(entry.second)) {
                enemy->Die(0, -1);
                break;
            }
        // A temporary flag does not survive the next map change.
        GetEventFlagManager()->SetFlagDirect(850, 3);
        area.RequestMapChange(2);
        area.SetMapReady();
        area.UpdateSession();
        ASSERT_EQ(GetMapManager()->GetCurrentMapId(), 2);
        EXPECT_EQ(GetEventFlagManager()->GetEventFlagValue(850), 0);
        for (const auto& entry : roles->GetRoles())
            EXPECT_NE(entry.second->GetCode(), 301) << "the village's characters went with it";
        EXPECT_FALSE(director->GetBornPositions().empty()) << "the forest's lairs";
        // Battle lets the born positions run.
        GetGameStateController()->SetState(1);
        EXPECT_EQ(director->GetState(), CCombatDirector::kRunning);

        area.RequestMapChange(1);
        area.SetMapReady();
        area.UpdateSession();
        int32_t wolvesLeft = 0;
        for (const auto& entry : roles->GetRoles()) wolvesLeft += entry.second->GetRoleKind() == kRoleEnemy ? 1 : 0;
        EXPECT_EQ(wolvesLeft, 1);
        EXPECT_TRUE(director->GetBornPositions().empty()) << "the forest's lairs stayed behind";
    }
    SetRoleModelLoader(nullptr);
    EXPECT_EQ(GetEventFlagManager(), nullptr) << "the flags go with the game";
    ASSERT_NE(CCombatDirector::GetSingletonPtr(), nullptr) << "the director serves the next game";
    EXPECT_TRUE(CCombatDirector::GetSingletonPtr()->GetBornPositions().empty());
    delete CCombatDirector::GetSingletonPtr();   // as the application does at exit
}

} // namespace
