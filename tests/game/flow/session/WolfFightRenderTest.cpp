// The running game on the sample data, driven by real X input: a new game
// starts in the village, where the wolves' pack closes in on the hero under
// their controllers; xdotool clicks a grey wolf again and again and
// presses F1 (the map script binds the hero's whirlwind there), and the
// hero walks up to it and cuts it with the left button's combo and the
// slot's skill until it dies (biting the hero back meanwhile), drops its
// pelt and leaves its spirit (whose notice is closed) and is swept; a click
// on the pelt picks it up; a click on the
// village elder walks the hero up to him and opens his dialog. All through the program's whole path (OIS, the
// game window, the game area's click step and keys, the hero's commands,
// the attack manager, the hit resolution through the sample's formula
// script, the dialog board). The hit codes and damage go to the test's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <thread>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "game/data/Attack.h"
#include "game/data/GameDataManager.h"
#include "game/windows/IconMessageBoxSubWindow.h"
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
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "script/DialogBoard.h"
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

uint32_t GameNow() { return static_cast<uint32_t>(GetGraphicsManager()->GetGameTime()); }

} // namespace

TEST(WolfFightRenderTest, ClicksAndASlotKeyKillAVillageWolfAClickPicksUpItsPeltAndAnotherTalksToTheElder)
{
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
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
        CGameArea* area = game->GetGameArea();
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);

        // The pack hunts: the hero stands 150 px off the wolves, on their
        // ground (on the side away from the elder, whose click would take
        // the fight's clicks), and both close in on him under their
        // controllers.
        std::vector<CEnemyRole*> pack;
        for (const auto& entry : roles->GetRoles())
            if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == 101)
                pack.push_back(static_cast<CEnemyRole*>(entry.second));
        ASSERT_EQ(pack.size(), 2u) << "the village's two wolves";
        ASSERT_NE(pack[0]->GetAI(), nullptr) << "the wolves' controller from the AI list";
        hero->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
            *hero, VyLib::IntPos(wolf->GetPosition().x + 150, wolf->GetPosition().y), 40, false));
        // The hero is the pack's prey, as for an enemy that has chosen nobody else.
        for (CEnemyRole* member : pack) member->SetAITarget(hero->GetId());
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("wolves_closing_before.png");
        std::vector<int64_t> packBefore;
        for (CEnemyRole* member : pack)
            packBefore.push_back(village->DistanceSquared(member->GetPosition(), hero->GetPosition()));
        auto packIsClose = [&] {
            for (CEnemyRole* member : pack)
                if (village->DistanceSquared(member->GetPosition(), hero->GetPosition()) > 90 * 90) return false;
            return true;
        };
        for (int i = 0; i < 400 && !packIsClose(); ++i) frames(1);
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("wolves_closing_in.png");
        const Ogre::Image far = RenderTest::LoadPng("wolves_closing_before.png");
        const Ogre::Image close = RenderTest::LoadPng("wolves_closing_in.png");
        std::string packLog;
        for (size_t i = 0; i < pack.size(); ++i) {
            const int64_t after = village->DistanceSquared(pack[i]->GetPosition(), hero->GetPosition());
            char line[120];
            std::snprintf(line, sizeof line, "wolf %d: %.0f px from the hero, then %.0f px\n", pack[i]->GetRoleId(),
                          std::sqrt(static_cast<double>(packBefore[i])), std::sqrt(static_cast<double>(after)));
            packLog += line;
            EXPECT_LE(after, 90 * 90) << "closed in";
            // The wolf now stands where the first shot showed open ground.
            const int32_t sx = village->MapXToScreenX(pack[i]->GetPosition().x);
            const int32_t sy = village->MapYToScreenY(pack[i]->GetPosition().y);
            EXPECT_GT(ChangedPixels(far, close, sx - 20, sy - 30, sx + 20, sy + 5), 30) << "wolf at " << sx << "," << sy;
        }
        std::printf("%s", packLog.c_str());
        RecordProperty("pack", packLog);

        // The fight starts where the pack caught the hero.
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        frames(5);
        ASSERT_FALSE(area->IsInputBlocked());
        const int32_t peltId = CGameDataManager::GetSingleton().GetNextItemId();

        const CGameArea::ShortcutSlot* f1 = area->GetShortcutSlot(59);
        ASSERT_NE(f1, nullptr);
        ASSERT_EQ(f1->kind, CGameArea::kSkillShortcut) << "the village's script binds the whirlwind on F1";
        ASSERT_EQ(f1->code, 2);

        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_before.png");
        const std::string window = std::to_string(ogre->GetRenderWindowHandle());
        ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);
        auto pointAt = [&](int32_t x, int32_t y) {
            return Xdotool(server.display,
                           "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
        };
        // The pointer rests on the wolf's body, then clicks.
        auto pointAtRole = [&](const CActionRole* role) {
            const VyLib::IntRect* body = role->GetRect();
            return pointAt(village->MapXToScreenX((body->left + body->right) / 2),
                           village->MapYToScreenY((body->top + body->bottom) / 2));
        };
        // The pack moves round the hero: a click that found only ground is
        // made again on the wolf where it stands now.
        for (int click = 0; click < 5 && hero->GetAttackTargetId() == -1 && !hero->IsAttacking(GameNow()); ++click) {
            ASSERT_EQ(pointAtRole(wolf), 0);
            frames(2);
            ASSERT_EQ(Xdotool(server.display, "click 1"), 0);
            for (int i = 0; i < 40 && hero->GetAttackTargetId() == -1 && !hero->IsAttacking(GameNow()); ++i)
                frames(1);
        }
        // Of two wolves standing close, the click takes the one in front.
        // Beside it, the hero swings at once: the swing names the wolf (a
        // swing that names nobody is at the wolf clicked).
        int32_t engagedId = hero->GetAttackTargetId();
        if (engagedId == -1 && hero->GetCurrentAttack()) engagedId = hero->GetCurrentAttack()->targetId;
        if (engagedId == -1 && hero->IsAttacking(GameNow())) engagedId = wolf->GetRoleId();
        auto* engaged = dynamic_cast<CEnemyRole*>(roles->FindRole(engagedId));
        ASSERT_NE(engaged, nullptr) << "the click made the hero go for a wolf";
        EXPECT_EQ(engaged->GetCode(), 101);
        wolf = engaged;
        const int32_t wolfId = wolf->GetRoleId();
        // The wolf's first drop, its pelt, always drops.
        ASSERT_EQ(wolf->GetAttributes().dropItems[0], 4002);
        ASSERT_EQ(wolf->GetAttributes().dropOdds[0], 10000);
        bool shotAHit = false;
        // Clicks in rhythm on the wolf, wherever it stands now.
        auto clickTheWolf = [&] {
            ASSERT_EQ(pointAtRole(wolf), 0);
            ASSERT_EQ(Xdotool(server.display, "click 1"), 0);
        };
        // A click as each cut begins chains the next one, as a player
        // keeps the rhythm by eye whatever the frame rate; between cuts a
        // click every twelve frames walks up to the wolf and starts one.
        // A bite that holds the hero as the next cut is due breaks the
        // chain, and the pack bites often: until a chained cut has hit, the
        // wolf is kept from falling, as a player keeps clicking.
        int32_t cutStart = -1;
        bool untilChained = false;
        auto fightFor = [&](int n, const std::function<bool()>& done) {
            for (int i = 0, idle = 0; i < n && !wolf->IsDead() && !done(); ++i) {
                if (untilChained && wolf->GetHP() < wolf->GetMaxHP() / 2 && log.find("skill 12:") == std::string::npos)
                    wolf->SetHP(wolf->GetMaxHP());
                frames(1);
                if (!shotAHit && wolf->GetHP() < wolf->GetMaxHP()) {
                    ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_hit.png");
                    shotAHit = true;
                }
                if (wolf->IsDead()) break;
                const std::shared_ptr<CAttack>& cut = hero->GetCurrentAttack();
                // A notice or tip that holds the game stops the clock in the
                // middle of a cut: it is clicked away as a player does.
                const CGameStateController* state = GetGameStateController();
                const bool held = state && (state->IsHalted() || state->IsClockStopped());
                if (!held && cut && hero->IsAttacking(GameNow())) {
                    if (cut->startTime != cutStart && !hero->IsComboQueued()) clickTheWolf();
                    cutStart = cut->startTime;
                    idle = 0;
                } else if (idle++ % 12 == 0) {
                    clickTheWolf();
                }
            }
        };
        fightFor(1000, [&] { return shotAHit; });
        // The whirlwind's key once the hero is free, then the clicks again.
        // The pack's bites keep him in hurt windows now and then: a press
        // that fell in one is pressed again.
        for (int press = 0; press < 5 && hero->GetCurrentSkill() != 2; ++press) {
            for (int i = 0; i < 300 && !hero->CanAct(GameNow()); ++i) frames(1);
            ASSERT_EQ(Xdotool(server.display, "key F1"), 0);
            for (int i = 0; i < 30 && area->GetLastKey() != 59; ++i) frames(1);
            for (int i = 0; i < 5 && hero->GetCurrentSkill() != 2; ++i) frames(1);
        }
        EXPECT_EQ(area->GetLastKey(), 59) << "F1 reached the game";
        EXPECT_EQ(hero->GetCurrentSkill(), 2) << "the hero whirls";
        frames(2);
        EXPECT_GT(area->GetShortcutSlot(59)->remaining, 0) << "the slot shows the whirlwind's cooldown";
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_whirlwind.png");
        frames(40);
        // The cuts that follow are shown on a whole wolf: hurt by the first
        // clicks and the whirlwind, it could fall to the combo's first cut
        // (a critical hit) before the second one came.
        if (!wolf->IsDead()) wolf->SetHP(wolf->GetMaxHP());
        untilChained = true;
        fightFor(3000, [] { return false; });
        std::printf("%s", log.c_str());
        const uint32_t now = static_cast<uint32_t>(GetGraphicsManager()->GetGameTime());
        ASSERT_TRUE(wolf->IsDead()) << log << " hero at " << hero->GetPosition().x << "," << hero->GetPosition().y
                                    << " wolf at " << wolf->GetPosition().x << "," << wolf->GetPosition().y
                                    << " target " << hero->GetAttackTargetId() << " can use "
                                    << hero->CanUseSkill(hero->GetDefaultSkill(), now) << " skill "
                                    << hero->GetDefaultSkill() << " in reach " << hero->CanAttackRole(wolf, 1)
                                    << " playing " << GetGameStateController()->IsPlaying() << " attacking "
                                    << hero->IsAttacking(now) << " moving " << hero->IsMoving();
        EXPECT_NE(log.find("code 5"), std::string::npos);
        // The wolf's spirit comes with a notice, which holds the game until
        // it is closed.
        SessionTest::CloseNotices(application, *game, 0);
        // The wolf bit back: a line of a hit on the hero that took HP.
        const std::string onHero = " -> " + std::to_string(hero->GetRoleId()) + " (code ";
        bool heroHurt = false;
        for (size_t at = log.find(onHero); at != std::string::npos && !heroHurt; at = log.find(onHero, at + 1)) {
            const size_t hp = log.find("HP -", at);
            heroHurt = hp != std::string::npos && hp < log.find('\n', at);
        }
        EXPECT_TRUE(heroHurt) << "the wolf bites back";
        EXPECT_FALSE(hero->IsDead());
        for (const char* cut : {"skill 11:", "skill 12:"})
            EXPECT_NE(log.find(cut), std::string::npos) << "clicks in rhythm chain the combo's cuts: " << cut;
        VyLib::IntPos pelt;
        ASSERT_TRUE(village->GetDropItemPosition(peltId, pelt)) << "the pelt lies on the ground";
        const VyLib::IntPos diedAt = wolf->GetPosition();
        // The pelt shows where it lies: the shot with it and the shot of the
        // same moment without it differ there.
        frames(3);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_dead.png");
        village->RemoveSceneItem(peltId);
        frames(1);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_without_pelt.png");
        village->AddSceneItem(peltId, pelt);
        const int32_t fx = village->MapXToScreenX(pelt.x), fy = village->MapYToScreenY(pelt.y);
        const int32_t wx = village->MapXToScreenX(diedAt.x), wy = village->MapYToScreenY(diedAt.y);
        for (int i = 0; i < 600 && roles->FindRole(wolfId); ++i) frames(1);
        EXPECT_EQ(roles->FindRole(wolfId), nullptr) << "swept after its death";
        frames(5);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_swept.png");
        EXPECT_EQ(village->MapXToScreenX(diedAt.x), wx) << "the view stood still";

        const Ogre::Image dead = RenderTest::LoadPng("wolf_fight_dead.png");
        const Ogre::Image without = RenderTest::LoadPng("wolf_fight_without_pelt.png");
        EXPECT_GT(ChangedPixels(dead, without, fx - 25, fy - 25, fx + 25, fy + 10), 20)
            << "the pelt at " << fx << "," << fy;
        // The swept wolf no longer lies where it died.
        const Ogre::Image swept = RenderTest::LoadPng("wolf_fight_swept.png");
        EXPECT_GT(ChangedPixels(dead, swept, wx - 30, wy - 40, wx + 30, wy + 10), 30) << "the wolf at " << wx << "," << wy;

        // A click on the pelt: the hero walks up to it and picks it up. The
        // other wolf, hurt by the whirlwind, keeps biting the hero beside the
        // pelt and would take the click: it is put to rest first.
        std::vector<int32_t> others;
        for (const auto& entry : roles->GetRoles())
            if (entry.second->GetRoleKind() == kRoleEnemy) others.push_back(entry.first);
        for (int32_t id : others) roles->RemoveRole(id);
        frames(3);
        ASSERT_EQ(pointAt(village->MapXToScreenX(pelt.x), village->MapYToScreenY(pelt.y) - 5), 0);
        frames(3);
        VyLib::IntPos still;
        for (int click = 0; click < 3 && village->GetDropItemPosition(peltId, still); ++click) {
            ASSERT_EQ(Xdotool(server.display, "click 1"), 0);
            for (int i = 0; i < 200 && village->GetDropItemPosition(peltId, still); ++i) frames(1);
        }
        EXPECT_FALSE(village->GetDropItemPosition(peltId, still)) << "the pelt left the ground";
        // The wolf left two; the second, beside the first, may be picked up
        // on the way.
        EXPECT_GE(hero->GetRoleHasItemCount(4002), 1) << "the pelt (4002) is in the hero's bag";
        frames(3);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_picked_up.png");

        // A click on the elder: the hero walks up to him and his dialog opens.
        CActionRole* elder = nullptr;
        for (const auto& entry : roles->GetRoles())
            if (entry.second->GetRoleKind() == kRoleNPC && entry.second->GetCode() == 301) elder = entry.second;
        ASSERT_NE(elder, nullptr) << "the village elder";
        const VyLib::IntPos elderAt = elder->GetPosition();
        hero->ForceStop(true);
        hero->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
            *hero, VyLib::IntPos(elderAt.x + 220, elderAt.y + 40), 40, false));
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        frames(10);
        CDialogBoard* board = GetDialogBoard();
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(board->IsDialogOver());
        ASSERT_EQ(pointAtRole(elder), 0);
        frames(5);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_elder_before.png");
        ASSERT_EQ(Xdotool(server.display, "click 1"), 0);
        for (int i = 0; i < 600 && board->IsDialogOver(); ++i) frames(1);
        ASSERT_FALSE(board->IsDialogOver()) << "the elder speaks; hero at " << hero->GetPosition().x << ","
                                            << hero->GetPosition().y << " elder at " << elderAt.x << "," << elderAt.y;
        const VyLib::IntPos heroAt = hero->GetPosition();
        EXPECT_LE(std::abs(heroAt.x - elderAt.x), 130) << "the hero walked up to him";
        for (int i = 0; i < 300 && !(board->IsBoxReady() && board->IsTextRevealed()); ++i) frames(1);
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("wolf_fight_elder_talks.png");
        const VyLib::IntRect portrait =
            board->GetCurrent().side == DialogEntry::kRight ? board->RightPortraitRect() : board->LeftPortraitRect();
        const Ogre::Image before = RenderTest::LoadPng("wolf_fight_elder_before.png");
        const Ogre::Image talks = RenderTest::LoadPng("wolf_fight_elder_talks.png");
        EXPECT_GT(ChangedPixels(before, talks, portrait.left, portrait.top, portrait.right, portrait.bottom),
                  portrait.Width() * portrait.Height() / 4)
            << "the elder's portrait at " << portrait.left << "," << portrait.top;
    }
    CCombatRole::SetHitObserver(nullptr);
}
