// The hero's belongings pages in the running sample game, under Xvfb and
// through real X input: the items key opens the page with the equipment
// window, the equipment-skill book and the inventory; the iron sword
// dragged from its bag cell onto the weapon slot is worn and the attack
// value on the page rises; a click on the first add-point button spends an
// ability point on strength, which the page shows. The hero's preview on
// the page is rendered into its texture only while the page is open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "effects/objects/VyMultiMesh.h"
#include "engine/app/OgreEngineAdapter.h"
#include "game/data/GameDataManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/belongings/GameEquipSkillWindow.h"
#include "game/windows/belongings/GameEquipWindow.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/session/VillagePlay.h"
#include "tests/support/DrawCallCounter.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t kSword = 1001;

VyLib::IntPos Centre(const VyLib::IntRect& r) { return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

} // namespace

TEST(BelongingsRenderTest, TheItemsKeyOpensThePageWhereTheSwordIsDraggedOntoTheWeaponAndAPointIsSpent)
{
    SessionTest::VillagePlay play;
    ASSERT_TRUE(play.Start());
    CGameWindow* game = play.game;
    CMainRole* hero = play.hero;
    CRoleManager* roles = play.roles;
    // The wolves keep still; the page's clock pause would hold them anyway.
    for (int i = 0; i < 20; ++i) play.Frames(1);
    for (const auto& entry : roles->GetRoles())
        if (entry.second->GetRoleKind() == kRoleEnemy) static_cast<CEnemyRole*>(entry.second)->SetAIPaused(true);
    GetGameStateController()->SetState(1);

    // The iron sword in the bag, two ability points to spend.
    const int32_t sword = CGameDataManager::GetSingleton().CreateItem(kSword, UniformRoll(), UniformRoll());
    ASSERT_TRUE(hero->PutItemInBag(-1, sword));
    const int32_t slot = hero->FindBagSlot(sword);
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, CGameItemWindow::kVisibleCells);
    hero->AddAbilityPoint(2 - hero->GetAbilityPoint());
    const int32_t points = hero->GetAbilityPoint();
    ASSERT_GT(points, 0);
    play.Frames(5);

    ASSERT_TRUE(play.Focus());
    play.Move(VyLib::IntPos(500, 740));
    const Ogre::Image village = play.Shot("belongings_village.png");
    // The hero's preview on the equipment page is rendered into its texture
    // only while the page shows it.
    ASSERT_NE(hero->GetPreviewMesh(), nullptr);
    const std::string preview = hero->GetPreviewMesh()->GetRenderTargetName();
    TestSupport::DrawCallCounter draws;
    play.Frames(5);
    EXPECT_EQ(draws.DrawsIntoTexture(preview), 0u) << "the page is closed: its preview is not rendered";

    // The items key (E) opens the items page.
    ASSERT_EQ(play.Xdo("key e"), 0);
    CGameItemWindow* items = game->GetItemWindow();
    CGameEquipWindow* equip = game->GetEquipWindow();
    CGameEquipSkillWindow* book = game->GetEquipSkillWindow();
    ASSERT_TRUE(items && equip && book);
    for (int i = 0; i < 60 && !items->IsVisible(); ++i) play.Frames(1);
    play.Frames(40);
    ASSERT_EQ(game->GetMainMenuPage()->GetCurrentPage(), 2);
    EXPECT_TRUE(items->IsVisible());
    EXPECT_TRUE(equip->IsVisible());
    EXPECT_TRUE(book->IsVisible());
    draws.Reset();
    play.Frames(5);
    EXPECT_GE(draws.DrawsIntoTexture(preview), 5u) << "the page shows its preview: rendered in each frame";
    const Ogre::Image page = play.Shot("belongings_page.png");
    const VyLib::IntRect itemsAt = items->GetAbsRect(), equipAt = equip->GetAbsRect(), bookAt = book->GetAbsRect();
    EXPECT_GT(SessionTest::ChangedPixels(village, page, itemsAt), itemsAt.Width() * itemsAt.Height() / 2) << "the inventory";
    EXPECT_GT(SessionTest::ChangedPixels(village, page, equipAt), equipAt.Width() * equipAt.Height() / 2) << "the equipment page";
    EXPECT_GT(SessionTest::ChangedPixels(village, page, bookAt), bookAt.Width() * bookAt.Height() / 2) << "the book";

    // The sword's cell (the grid from 12,50 in 48-pixel cells) onto the weapon slot.
    const VyLib::IntPos cell(itemsAt.left + 12 + slot % 8 * 48 + 24, itemsAt.top + 50 + slot / 8 * 48 + 24);
    const VyLib::IntRect weaponRect = equip->SlotRect(0).Offset(equipAt.left, equipAt.top);
    const VyLib::IntPos weapon = Centre(weaponRect);
    ASSERT_EQ(items->SlotAt(cell.x, cell.y), slot);
    ASSERT_EQ(equip->SlotAt(weapon.x, weapon.y), 0);
    const int32_t attackBefore = hero->GetAttributes().attack;
    play.Drag(cell, weapon);
    EXPECT_EQ(hero->GetEquip(0), sword) << "worn";
    EXPECT_TRUE(hero->IsBagSlotEmpty(slot));
    EXPECT_GE(hero->GetAttributes().attack, attackBefore + 12);
    play.Move(VyLib::IntPos(500, 740));
    const Ogre::Image worn = play.Shot("belongings_sword_worn.png");
    // The attack value (style 38 at 262,378 of the page) and the weapon slot changed.
    const VyLib::IntRect attackText(equipAt.left + 262, equipAt.top + 376, equipAt.left + 322, equipAt.top + 396);
    EXPECT_GT(SessionTest::ChangedPixels(page, worn, attackText), 10) << "the attack value";
    EXPECT_GT(SessionTest::ChangedPixels(page, worn, weaponRect), 200) << "the sword in the weapon slot";
    EXPECT_GT(SessionTest::ChangedPixels(page, worn, VyLib::IntRect(cell.x - 16, cell.y - 16, cell.x + 16, cell.y + 16)), 200)
        << "the sword left its cell";

    // The first add-point button: strength.
    CButtonSubWindow* addStrength = equip->GetAddPointButton(0);
    ASSERT_NE(addStrength, nullptr);
    ASSERT_TRUE(addStrength->IsVisible());
    const int32_t strength = hero->GetAttributes().str;
    play.Move(Centre(addStrength->GetAbsRect()));
    ASSERT_EQ(play.Xdo("click 1"), 0);
    play.Frames(5);
    EXPECT_EQ(hero->GetAbilityPoint(), points - 1);
    EXPECT_EQ(hero->GetAttributes().str, strength + 1);
    play.Move(VyLib::IntPos(500, 740));
    const Ogre::Image spent = play.Shot("belongings_point_spent.png");
    const VyLib::IntRect strengthText(equipAt.left + 70, equipAt.top + 332, equipAt.left + 100, equipAt.top + 352);
    EXPECT_GT(SessionTest::ChangedPixels(worn, spent, strengthText), 5) << "the strength value";

    // Escape closes the page: the preview is no longer rendered.
    ASSERT_EQ(play.Xdo("key Escape"), 0);
    for (int i = 0; i < 120 && equip->IsVisible(); ++i) play.Frames(1);
    ASSERT_FALSE(equip->IsVisible());
    play.Frames(3);
    draws.Reset();
    play.Frames(5);
    EXPECT_EQ(draws.DrawsIntoTexture(preview), 0u) << "the page is closed again";
}
