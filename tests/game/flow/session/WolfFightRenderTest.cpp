// The running game on the sample data, driven by real X input: a new game
// starts in the village, xdotool clicks a grey wolf, and the hero walks up
// to it and swings until it dies, drops its fang and is swept (biting the
// hero back meanwhile), through the
// program's whole path (OIS, the game window, the game area's click step,
// the hero's engagement, the attack manager, the hit resolution through the
// sample's formula script). The hit codes and damage go to the test's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "game/data/Attack.h"
#include "game/data/GameDataManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "gui/VyWindowManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::OwnXServer;
using RenderTest::Xdotool;

// Pixels of the two shots that differ clearly inside the box.
int ChangedPixels(const Ogre::Image& a, const Ogre::Image& b, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int changed = 0;
    for (int32_t y = std::max(0, top); y <= bottom && y < static_cast<int32_t>(a.getHeight()); ++y)
        for (int32_t x = std::max(0, left); x <= right && x < static_cast<int32_t>(a.getWidth()); ++x) {
            const Ogre::ColourValue p = a.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
            const Ogre::ColourValue q = b.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.15f) ++changed;
        }
    return changed;
}

} // namespace

TEST(WolfFightRenderTest, AClickOnAVillageWolfFightsItUntilItDiesDropsItsFangAndIsSwept)
{
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::WorkingDir workingDir(TestSupport::SampleDataRoot() + "/bin");
    std::string log;
    CCombatRole::SetHitObserver([&log](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
        char line[160];
        std::snprintf(line, sizeof line, "%d -> %d (code %d) skill %d: code %d, HP %d\n", attack.attackerId,
                      target.GetRoleId(), target.GetCode(), attack.skill ? attack.skill->code : -1, hit.code,
                      hit.delta);
        log += line;
    });
    {
        CZOLTApplication application;
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        CGameWindow* game = nullptr;
        ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
        auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
        CMapManager* maps = GetMapManager();
        ASSERT_NE(maps, nullptr);
        for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
        ASSERT_EQ(maps->GetCurrentMapId(), 1) << "the new game starts in the village";
        CZOLTMap* village = maps->GetCurrentMap();
        CRoleManager* roles = GetRoleManager();
        CMainRole* hero = roles->GetMainRole();
        ASSERT_NE(hero, nullptr);
        CEnemyRole* wolf = nullptr;
        for (int i = 0; i < 50 && !wolf; ++i) {
            for (const auto& entry : roles->GetRoles())
                if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == 101)
                    wolf = static_cast<CEnemyRole*>(entry.second);
            if (!wolf) frames(1);
        }
        ASSERT_NE(wolf, nullptr) << "the village's wolves";
        EXPECT_EQ(GetGameStateController()->GetState(), CGameStateController::kBattle)
            << "the village's map script makes it a battle map";
        const VyLib::IntPos wolfAt = wolf->GetPosition();
        const VyLib::IntPos start = maps->GetCurrentWalkHelp()->FindStandPosition(
            *hero, VyLib::IntPos(wolfAt.x - 160, wolfAt.y), 40, false);
        hero->SetMapPosition(start);
        CGameArea* area = game->GetGameArea();
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        frames(5);
        ASSERT_FALSE(area->IsInputBlocked());
        const int32_t fangId = CGameDataManager::GetSingleton().GetNextItemId();

        // The pointer rests on the wolf's body, then clicks.
        const VyLib::IntRect* body = wolf->GetRect();
        const int32_t sx = village->MapXToScreenX((body->left + body->right) / 2);
        const int32_t sy = village->MapYToScreenY((body->top + body->bottom) / 2);
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_before.png");
        const std::string window = std::to_string(ogre->GetRenderWindowHandle());
        ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);
        ASSERT_EQ(Xdotool(server.display, "mousemove --window " + window + " " + std::to_string(sx) + " " +
                                              std::to_string(sy)),
                  0);
        frames(5);
        ASSERT_EQ(Xdotool(server.display, "click 1"), 0);
        for (int i = 0; i < 100 && hero->GetEngagedRole() == -1; ++i) frames(1);
        // Of two wolves standing close, the click takes the one in front.
        auto* engaged = dynamic_cast<CEnemyRole*>(roles->FindRole(hero->GetEngagedRole()));
        ASSERT_NE(engaged, nullptr) << "the click engaged a wolf";
        EXPECT_EQ(engaged->GetCode(), 101);
        wolf = engaged;
        const int32_t wolfId = wolf->GetRoleId();
        // The fang always drops, so the test does not hang on the dice.
        wolf->GetAttributes().dropOdds[0] = 10000;
        bool shotAHit = false;
        for (int i = 0; i < 3000 && !wolf->IsDead(); ++i) {
            frames(1);
            if (!shotAHit && wolf->GetHP() < wolf->GetMaxHP()) {
                ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_hit.png");
                shotAHit = true;
            }
        }
        std::printf("%s", log.c_str());
        const uint32_t now = static_cast<uint32_t>(GetGraphicsManager()->GetGameTime());
        ASSERT_TRUE(wolf->IsDead()) << log << " hero at " << hero->GetPosition().x << "," << hero->GetPosition().y
                                    << " wolf at " << wolf->GetPosition().x << "," << wolf->GetPosition().y
                                    << " engaged " << hero->GetEngagedRole() << " can use "
                                    << hero->CanUseSkill(hero->GetDefaultSkill(), now) << " skill "
                                    << hero->GetDefaultSkill() << " in reach " << hero->CanAttackRole(wolf, 1)
                                    << " playing " << GetGameStateController()->IsPlaying() << " attacking "
                                    << hero->IsAttacking(now) << " moving " << hero->IsMoving();
        EXPECT_NE(log.find("code 5"), std::string::npos);
        // The wolf bit back: a line of a hit on the hero that took HP.
        const std::string onHero = " -> " + std::to_string(hero->GetRoleId()) + " (code ";
        bool heroHurt = false;
        for (size_t at = log.find(onHero); at != std::string::npos && !heroHurt; at = log.find(onHero, at + 1)) {
            const size_t hp = log.find("HP -", at);
            heroHurt = hp != std::string::npos && hp < log.find('\n', at);
        }
        EXPECT_TRUE(heroHurt) << "the wolf bites back";
        EXPECT_FALSE(hero->IsDead());
        VyLib::IntPos fang;
        ASSERT_TRUE(village->GetDropItemPosition(fangId, fang)) << "the fang lies on the ground";
        const VyLib::IntPos diedAt = wolf->GetPosition();
        // The fang shows where it lies: the shot with it and the shot of the
        // same moment without it differ there.
        frames(3);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_dead.png");
        village->RemoveSceneItem(fangId);
        frames(1);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_without_fang.png");
        village->AddSceneItem(fangId, fang);
        const int32_t fx = village->MapXToScreenX(fang.x), fy = village->MapYToScreenY(fang.y);
        const int32_t wx = village->MapXToScreenX(diedAt.x), wy = village->MapYToScreenY(diedAt.y);
        for (int i = 0; i < 600 && roles->FindRole(wolfId); ++i) frames(1);
        EXPECT_EQ(roles->FindRole(wolfId), nullptr) << "swept after its death";
        frames(5);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_swept.png");
        EXPECT_EQ(village->MapXToScreenX(diedAt.x), wx) << "the view stood still";

        const Ogre::Image dead = RenderTest::LoadPng("wolf_fight_dead.png");
        const Ogre::Image without = RenderTest::LoadPng("wolf_fight_without_fang.png");
        EXPECT_GT(ChangedPixels(dead, without, fx - 25, fy - 25, fx + 25, fy + 10), 20)
            << "the fang at " << fx << "," << fy;
        // The swept wolf no longer lies where it died.
        const Ogre::Image swept = RenderTest::LoadPng("wolf_fight_swept.png");
        EXPECT_GT(ChangedPixels(dead, swept, wx - 30, wy - 40, wx + 30, wy + 10), 30) << "the wolf at " << wx << "," << wy;
    }
    CCombatRole::SetHitObserver(nullptr);
}
