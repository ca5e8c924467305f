// The sample game's combat roles in a running game: a new game starts in the
// village, where the hero and the two wolves carry their role-table rows
// completed by the sample formula script, and the elder's blessing (the
// village script's "DefaultBuff") raises the hero's attack, shows its state
// icon right over his head (not apart on the ground) from the first frames
// and ends after its 8 seconds of game time.
#include <gtest/gtest.h>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "gui/VyWindowManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

// The test reads the blessing's end time from the hero's own modifiers and paces itself by the
// game clock: it looks once just before that time and once just after. The two screenshots are
// measured at the same screen point, so the hero has to stand still throughout.
TEST(CombatRolesRenderTest, TheVillageRolesCarryTheirAttributesAndTheEldersBlessingEndsOnTime)
{
    // Locals are destroyed in reverse order, so the application goes first, while its data root,
    // display and X server still exist. Keep this order of declarations.
    RenderTest::OwnXServer server;
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.display.empty());
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    CZOLTApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    CGameWindow* game = nullptr;
    ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
    auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
    CMapManager* maps = GetMapManager();
    ASSERT_NE(maps, nullptr);
    // The new game may need some frames to reach the village. The limit of 50 turns a map that
    // never comes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
    ASSERT_EQ(maps->GetCurrentMapId(), 1);
    CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles->GetMainRole();
    ASSERT_NE(hero, nullptr);

    // The hero: row (0, 0) of the table (strength 10, inner 8, vitality 10,
    // speed 6, constitution 8), the formulas' values, the blessing's 12.
    const RoleData& a = hero->GetAttributes();
    EXPECT_EQ(hero->GetLevel(), 0);
    EXPECT_EQ(a.str, 10);
    // 60 + 100 + 32 = 192. The sums are written out term by term so that a failure shows which
    // part of the formula script to look at.
    EXPECT_EQ(a.maxHP, 60 + 10 * 10 + 8 * 4);
    EXPECT_EQ(hero->GetHP(), a.maxHP);
    EXPECT_EQ(a.maxMP, 20 + 8 * 6);
    EXPECT_EQ(a.attack, 10 * 2 + 12) << "blessed";
    EXPECT_EQ(a.defend, 10 + 4);
    EXPECT_EQ(a.attackSpeed, 100);
    EXPECT_EQ(a.moveSpeed, 160) << "the role list's move speed";
    EXPECT_EQ(a.skills, (std::vector<int32_t>{1, 2, 11, 12, 13, 14, 80, 86, 203, 204, 205}))
        << "slash, whirlwind, the three cuts, their combo, the heavy cut, the skill tree's passives";

    // The two wolves of the village: row (101, 1).
    std::vector<CCombatRole*> wolves;
    // The kind is tested before the cast, because static_cast checks nothing itself. The code 101
    // then keeps other enemies out of the count.
    for (const auto& entry : roles->GetRoles())
        if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == 101)
            wolves.push_back(static_cast<CCombatRole*>(entry.second));
    ASSERT_EQ(wolves.size(), 2u);
    for (CCombatRole* wolf : wolves) {
        const RoleData& w = wolf->GetAttributes();
        EXPECT_EQ(wolf->GetLevel(), 1);
        EXPECT_EQ(w.str, 6);
        // 60 + 50 + 16 + 8 = 134. The wolf's attack below is 12 + 1 = 13, with no blessing in it.
        EXPECT_EQ(w.maxHP, 60 + 5 * 10 + 4 * 4 + 8);
        EXPECT_EQ(wolf->GetHP(), w.maxHP);
        EXPECT_EQ(w.attack, 6 * 2 + 1);
        EXPECT_EQ(w.expValue, 20);
        EXPECT_EQ(w.dropItems[0], 4002) << "a pelt";
        EXPECT_EQ(w.dropItems[1], 4002) << "and a second";
        EXPECT_EQ(w.dropItems[2], 3002) << "a fang";
        EXPECT_TRUE(wolf->GetTimedModifiers().empty());
    }

    // The blessing: its end 8 s after it was given, its badge over his head.
    uint32_t end = 0;
    // The modifiers are keyed by the game time they end at. The whole modifier is compared, so
    // another one on the hero is not mistaken for the blessing; 0 stays as the sign that none
    // matched.
    for (const auto& entry : hero->GetTimedModifiers())
        if (*entry.second == CombatModifier{9, 3, 1, 0, 0}) end = entry.first;
    ASSERT_NE(end, 0u);
    CGameArea* area = game->GetGameArea();
    // The view must have settled on the hero before his map position is turned into screen
    // coordinates, or the badge would be looked for in the wrong place.
    area->GetCamera()->SetFollowRole(hero->GetId(), true);
    frames(5);
    auto* ogre = dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter());
    ASSERT_NE(ogre, nullptr);
    CZOLTMap* village = maps->GetCurrentMap();
    const int32_t headX = village->MapXToScreenX(hero->x);
    const int32_t headY = village->MapYToScreenY(hero->y) - hero->GetHeight();
    ogre->GetRenderWindow()->writeContentsToFile("combat_roles_blessed.png");
    const SessionTest::BadgeInk blessed =
        SessionTest::FindBadgeInk(RenderTest::LoadPng("combat_roles_blessed.png"), headX, headY);
    EXPECT_TRUE(SessionTest::BadgeOverHead(blessed, headX, headY))
        << "the blessing's badge over the hero, not on the ground beside him";

    CGraphicsManager* graphics = GetGraphicsManager();
    // Stops at the first frame less than or exactly 200 before the end: with an end of 9000, at
    // 8800 or a little later. A frame has to advance the clock by less than 200, or the check
    // below would already fall past the end.
    for (int i = 0; i < 2000 && static_cast<uint32_t>(graphics->GetGameTime()) + 200 < end; ++i) frames(1);
    EXPECT_EQ(a.attack, 32) << "still blessed just before the end";
    for (int i = 0; i < 200 && static_cast<uint32_t>(graphics->GetGameTime()) < end; ++i) frames(1);
    // One more frame after the clock has reached the end, so that the roles are updated at that
    // time whatever the order of work within a frame.
    frames(1);
    // The reference taken at the start still reads the hero's current attributes: 32 less the
    // blessing's 12 leaves 20.
    EXPECT_EQ(a.attack, 20) << "the blessing ended at game time " << end;
    EXPECT_TRUE(hero->GetTimedModifiers().empty());
    frames(2);
    ogre->GetRenderWindow()->writeContentsToFile("combat_roles_unblessed.png");
    // A share of the first count rather than zero, since some ground pixels may resemble the
    // badge. With 100 pixels before, at most 24 may remain.
    EXPECT_LT(SessionTest::FindBadgeInk(RenderTest::LoadPng("combat_roles_unblessed.png"), headX, headY).pixels,
              blessed.pixels / 4)
        << "the badge went with the blessing";
}

namespace {

// Pixels of the block sprite's steel-blue ring within 80 px of a screen point.
int BlockRingPixels(const Ogre::Image& shot, int32_t cx, int32_t cy)
{
    int count = 0;
    // The area is a square of 161 by 161 pixels, so its corners lie up to about 113 px from the
    // centre. Points off the screenshot are skipped, as they have no pixel to read.
    for (int32_t y = cy - 80; y <= cy + 80; ++y)
        for (int32_t x = cx - 80; x <= cx + 80; ++x) {
            if (x < 0 || y < 0 || x >= RenderTest::kWidth || y >= RenderTest::kHeight) continue;
            const Ogre::ColourValue c = shot.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
            // Strong blue with little red and middling green: (0.4, 0.6, 0.9) counts, while white
            // fails on red and pure cyan on green.
            if (c.b > 0.75f && c.r < 0.55f && c.g > 0.45f && c.g < 0.8f) ++count;
        }
    return count;
}

} // namespace

// The ring is judged by comparing three shots round one screen point: before the freeze, during it
// and after the click. The click comes while the freeze still has time left, so that the click and
// not the clock is what ends it.
TEST(CombatRolesRenderTest, ABlockedWolfShowsTheBlockRingUntilAKnockAwayClickEndsItsFreeze)
{
    RenderTest::OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    CZOLTApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    CGameWindow* game = nullptr;
    ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
    auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
    CMapManager* maps = GetMapManager();
    for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
    ASSERT_EQ(maps->GetCurrentMapId(), 1);
    CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles->GetMainRole();
    CCombatRole* wolf = nullptr;
    // The loop does not stop at a match, so the last enemy listed is taken; either wolf serves.
    for (const auto& entry : roles->GetRoles())
        if (entry.second->GetRoleKind() == kRoleEnemy) wolf = static_cast<CCombatRole*>(entry.second);
    ASSERT_NE(wolf, nullptr);
    // The test makes the bite: the wolf's own controller would start its
    // own bites and refuse the test's.
    wolf->SetAIPaused(true);
    // The hero stands by the wolf, which bites at him (turning first).
    const VyLib::IntPos at = wolf->GetPosition();
    hero->SetMapPosition(VyLib::IntPos(at.x - 40, at.y));
    // The camera follows the wolf, not the hero, because the ring is counted round the wolf. The
    // centre is worked out once, after the view has settled, and used for every shot.
    game->GetGameArea()->GetCamera()->SetFollowRole(wolf->GetId(), true);
    frames(5);
    auto* ogre = dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter());
    ASSERT_NE(ogre, nullptr);
    CZOLTMap* village = maps->GetCurrentMap();
    const VyLib::IntRect* body = wolf->GetRect();
    const int32_t cx = village->MapXToScreenX((body->left + body->right) / 2);
    const int32_t cy = village->MapYToScreenY((body->top + body->bottom) / 2);
    ogre->GetRenderWindow()->writeContentsToFile("block_before.png");
    // Village pixels that happen to pass the colour test are counted here, and the later counts
    // are measured against this number.
    const int before = BlockRingPixels(RenderTest::LoadPng("block_before.png"), cx, cy);

    bool biting = false;
    // The skill is refused while the wolf is not ready, so it is tried again frame by frame. No
    // frame runs after the accepted call, and the freeze below catches the bite at its very start.
    for (int i = 0; i < 60 && !biting; ++i) {
        biting = wolf->UseSkill(wolf->GetDefaultSkill(), hero->GetRoleId(), -1, -1, 1.0f, false);
        if (!biting) frames(1);
    }
    ASSERT_TRUE(biting);
    CGraphicsManager* graphics = GetGraphicsManager();
    const uint32_t start = static_cast<uint32_t>(graphics->GetGameTime());
    wolf->StartBlockFreeze(3000);
    ASSERT_TRUE(wolf->IsFrozen(start));
    frames(10);
    ogre->GetRenderWindow()->writeContentsToFile("block_frozen.png");
    const int frozen = BlockRingPixels(RenderTest::LoadPng("block_frozen.png"), cx, cy);
    // With 40 such pixels before, the frozen wolf must show more than 540, and fewer than 140 once
    // the ring is gone.
    EXPECT_GT(frozen, before + 500) << "the ring round the frozen wolf at " << cx << "," << cy;

    // The call does more than test the point: when it accepts the click it also ends the freeze.
    // This early one is refused and must leave the freeze running.
    EXPECT_FALSE(wolf->HitTestKnockAway(cx, cy)) << "too early for a knock-away";
    // At 2300 of the 3000 about 700 is left, enough for the click and the three frames after it to
    // fall within the freeze.
    for (int i = 0; i < 2000 && static_cast<uint32_t>(graphics->GetGameTime()) < start + 2300; ++i) frames(1);
    ASSERT_TRUE(wolf->IsFrozen(static_cast<uint32_t>(graphics->GetGameTime())));
    EXPECT_TRUE(wolf->HitTestKnockAway(cx + 10, cy - 10));
    frames(3);
    EXPECT_FALSE(wolf->IsFreezePaused()) << "its animation runs again";
    ogre->GetRenderWindow()->writeContentsToFile("block_knocked_away.png");
    EXPECT_LT(BlockRingPixels(RenderTest::LoadPng("block_knocked_away.png"), cx, cy), before + 100)
        << "the ring went with the freeze";
}
