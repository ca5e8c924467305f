// The minimap, the partner pages and the soul pages in the running sample
// game, under Xvfb and through real X input: the expand button opens the
// village's picture with the hero's green diamond where he stands, and M
// folds and opens it; the key
// P opens the partners, whose fight button calls the ranger into the field;
// the key I opens the souls, where the worn iron sword and the wolf's
// spirit are dragged into the binding window and bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "game/windows/partners/PartnerProfileWindow.h"
#include "game/windows/minimap/GameMiniMap.h"
#include "game/windows/partners/PartnerListWindow.h"
#include "game/windows/souls/GameSoulBindingWindow.h"
#include "game/windows/souls/GameSoulListWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/session/VillagePlay.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {


constexpr int32_t kRanger = 6000;
constexpr int32_t kSword = 1001, kRing = 1003, kCharm = 1005, kPotion = 2001;
constexpr int32_t kWolfSpirit = 1;
const VyLib::IntPos away(500, 420);

// Pixels around the point whose colour passes the test.
template <class Test>
int CountAround(const Ogre::Image& image, const VyLib::IntPos& at, int32_t r, Test test)
{
    int count = 0;
    for (int32_t y = at.y - r; y <= at.y + r; ++y)
        for (int32_t x = at.x - r; x <= at.x + r; ++x)
            if (x >= 0 && y >= 0 && x < int32_t(image.getWidth()) && y < int32_t(image.getHeight()))
                count += test(image.getColourAt(uint32_t(x), uint32_t(y), 0)) ? 1 : 0;
    return count;
}

// The hero's minimap diamond (0x20e040) and the ranger's head hood (0x30a050).
bool HeroGreen(const Ogre::ColourValue& c) { return c.g > 0.75f && c.r < 0.3f && c.b < 0.4f; }
bool WithdrawBrown(const Ogre::ColourValue& c) { return c.r > 0.45f && c.r < 0.7f && c.g > 0.25f && c.g < 0.4f && c.b < 0.2f; }


VyLib::IntPos CentreOf(const VyLib::IntRect& r) { return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

} // namespace

TEST(PartnerWindowsRenderTest, TheMinimapShowsTheHeroThePartnerIsCalledFromItsPageAndASoulIsBound)
{
    SessionTest::VillagePlay play;
    ASSERT_TRUE(play.Start());
    CGameWindow* game = play.game;
    CMainRole* hero = play.hero;
    CMapManager* maps = GetMapManager();
    play.PauseEnemies();
    GetGameStateController()->SetState(1);
    game->GetGameArea()->GetCamera()->SetFollowRole(hero->GetId(), true);
    play.Frames(5);
    ASSERT_TRUE(play.Focus());
    play.Move(away);

    // The minimap: collapsed, only its bar; the expand button opens the
    // village's picture with the hero's diamond where he stands.
    CGameMiniMap* minimap = game->GetMiniMap();
    ASSERT_NE(minimap, nullptr);
    EXPECT_NE(minimap->GetBoundMap(), nullptr) << "the village's picture is loaded";
    const Ogre::Image collapsed = play.Shot("partnerwin_minimap_collapsed.png");
    play.Click(CentreOf(minimap->GetExpandButton()->GetAbsRect()));
    ASSERT_TRUE(minimap->IsExpanded());
    play.Move(away);
    const Ogre::Image expanded = play.Shot("partnerwin_minimap_expanded.png");
    const VyLib::IntRect area = minimap->GetMapArea();
    EXPECT_GT(SessionTest::ChangedPixels(collapsed, expanded, area), area.Width() * area.Height() / 2) << "the picture shows";
    const VyLib::IntPos heroIcon = minimap->MapToMiniMap(hero->GetPosition());
    ASSERT_TRUE(PointInRect(heroIcon.x, heroIcon.y, area)) << heroIcon.x << "," << heroIcon.y;
    EXPECT_GT(CountAround(expanded, heroIcon, 4, HeroGreen), 20) << "the hero's diamond at " << heroIcon.x << ","
                                                                 << heroIcon.y;
    // The hero walks off; his diamond follows.
    const VyLib::IntPos before = hero->GetPosition();
    hero->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
        *hero, VyLib::IntPos(before.x + 300, before.y + 120), 60, false));
    play.Frames(10);
    const Ogre::Image walked = play.Shot("partnerwin_minimap_walked.png");
    const VyLib::IntPos walkedIcon = minimap->MapToMiniMap(hero->GetPosition());
    EXPECT_GT(CountAround(walked, walkedIcon, 4, HeroGreen), 20) << "at " << walkedIcon.x << "," << walkedIcon.y;

    // M folds it away and opens it again.
    play.Key("m");
    EXPECT_FALSE(minimap->IsExpanded()) << "M folds the minimap";
    play.Key("m");
    EXPECT_TRUE(minimap->IsExpanded());

    // The partners' page: the key P (the menu's partner button unlocks with
    // the first partner), the fight button calls the ranger.
    hero->AddPartner(kRanger, 1);
    play.Frames(5);
    play.Key("p");
    CPartnerListWindow* list = game->GetPartnerListWindow();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsVisible()) << "the partners' page is open";
    ASSERT_EQ(list->GetCodes(), std::vector<int32_t>{kRanger});
    EXPECT_EQ(list->GetSelected(), 0);
    play.Shot("partnerwin_partner_list.png");
    play.Click(CentreOf(list->GetFightButton()->GetAbsRect()));
    EXPECT_EQ(hero->GetPartnerCode(), kRanger) << "called from the window";
    EXPECT_EQ(hero->GetPartnerState(kRanger), 6);
    EXPECT_EQ(list->GetSelectedPartner(), hero->GetCurrentPartner()->GetId());
    play.Move(away);
    const Ogre::Image called = play.Shot("partnerwin_partner_called.png");
    EXPECT_GT(CountAround(called, CentreOf(list->GetFightButton()->GetAbsRect()), 10, WithdrawBrown), 100)
        << "the button now withdraws";
    play.Key("Escape");
    EXPECT_FALSE(list->IsVisible());

    // The souls' page: the iron sword worn, a wolf's spirit owned; both
    // dragged into the binding window and bound.
    CGameDataManager& data = CGameDataManager::GetSingleton();
    const int32_t sword = data.CreateItem(kSword, UniformRoll(), UniformRoll());
    ASSERT_TRUE(hero->GainItem(sword));
    ASSERT_TRUE(hero->EquipFromBag(hero->FindBagSlot(sword), -1));
    const int32_t swordSlot = data.FindItem(sword)->GetEquipSlot();
    ASSERT_EQ(hero->GetEquip(swordSlot), sword);
    ASSERT_TRUE(hero->AddSoul(kWolfSpirit, 1));
    // The gains are announced one notice at a time; each holds the keys.
    play.CloseNotices();
    play.Key("i");
    CGameSoulListWindow* souls = game->GetSoulListWindow();
    CGameSoulBindingWindow* binding = game->GetSoulBindingWindow();
    ASSERT_TRUE(souls->IsVisible() && binding->IsVisible()) << "the souls' page is open";
    play.Shot("partnerwin_souls_open.png");
    play.Drag(binding->HeroCellCentre(swordSlot), binding->ItemSlotCentre(CGameSoulBindingWindow::kBindItem));
    EXPECT_EQ(binding->GetSlot(CGameSoulBindingWindow::kBindItem), sword) << "the sword taken off into the window";
    EXPECT_EQ(hero->GetEquip(swordSlot), -1);
    play.Drag(souls->CellCentre(0), binding->SoulSlotCentre(0));
    EXPECT_EQ(binding->GetSlot(CGameSoulBindingWindow::kBindSoul), kWolfSpirit);
    EXPECT_EQ(hero->GetOwnedRecordSet().count(kWolfSpirit), 0u) << "the spirit left the list";
    play.Move(away);
    const Ogre::Image ready = play.Shot("partnerwin_soul_ready.png");
    play.Click(CentreOf(binding->GetBindButton()->GetAbsRect()));
    EXPECT_EQ(data.FindItem(sword)->soulCode, kWolfSpirit) << "bound";
    EXPECT_EQ(binding->GetSlot(CGameSoulBindingWindow::kBindResult), sword);
    play.Move(away);
    const Ogre::Image bound = play.Shot("partnerwin_soul_bound.png");
    const VyLib::IntPos soulSlot = binding->SoulSlotCentre(0);
    EXPECT_GT(SessionTest::ChangedPixels(ready, bound, VyLib::IntRect(soulSlot.x - 16, soulSlot.y - 16, soulSlot.x + 16, soulSlot.y + 16)),
              200)
        << "the spirit's wisp left its slot";
    play.Key("Escape");
    EXPECT_NE(hero->FindBagSlot(sword), -1) << "closing the page gives the bound sword back";
}

// The partners' page takes the bag's items for the partner it shows: a
// potion double-clicked in the bag heals him, a trinket dragged onto his
// slot is worn (and one under the pointer shows what it would change), and
// dragged back onto the bag it comes home.
TEST(PartnerWindowsRenderTest, ThePartnersPageGivesHimAPotionAndATrinketFromTheBag)
{
    SessionTest::VillagePlay play;
    ASSERT_TRUE(play.Start());
    CGameWindow* game = play.game;
    CMainRole* hero = play.hero;
    play.PauseEnemies();
    GetGameStateController()->SetState(1);
    ASSERT_TRUE(play.Focus());
    CGameDataManager& data = CGameDataManager::GetSingleton();
    hero->AddPartner(kRanger, 1);
    ASSERT_TRUE(hero->CallPartner(kRanger));
    CPartnerRole* ranger = hero->GetCurrentPartner();
    ASSERT_NE(ranger, nullptr);
    ranger->SetHP(ranger->GetMaxHP() / 2);
    const int32_t hurt = ranger->GetHP();
    const int32_t charm = data.CreateItem(kCharm, UniformRoll(), UniformRoll());
    const int32_t ring = data.CreateItem(kRing, UniformRoll(), UniformRoll());
    ASSERT_TRUE(hero->GainItem(charm));
    ASSERT_TRUE(hero->GainItem(ring));
    // A frame of play unlocks the partners' button (the first partner has
    // come) and shows the notices of new pictures, which are closed.
    play.Frames(5);
    play.CloseNotices();

    play.Key("p");
    CGameItemWindow* bag = game->GetItemWindow();
    CPartnerProfileWindow* profile = game->GetPartnerProfileWindow();
    ASSERT_TRUE(bag->IsVisible() && profile->IsVisible()) << "the partners' page shows the bag";
    play.Frames(20);
    const auto cellOf = [&](int32_t slot) {
        const std::vector<int32_t>& shown = bag->GetShownSlots();
        const auto at = std::find(shown.begin(), shown.end(), slot);
        EXPECT_NE(at, shown.end()) << "bag slot " << slot << " is shown";
        const VyLib::IntPos p = bag->GetGrid().GetCellPos(int32_t(at - shown.begin()));
        return VyLib::IntPos(bag->GetAbsRect().left + p.x + bag->GetGrid().GetCellWidth() / 2,
                             bag->GetAbsRect().top + p.y + bag->GetGrid().GetCellHeight() / 2);
    };
    const auto slotCentre = [&](int32_t slot) {
        for (int32_t y = profile->GetAbsRect().top; y < profile->GetAbsRect().bottom; y += 2)
            for (int32_t x = profile->GetAbsRect().left; x < profile->GetAbsRect().right; x += 2)
                if (profile->SlotAt(x, y) == slot && profile->SlotAt(x + 20, y + 20) == slot)
                    return VyLib::IntPos(x + 20, y + 20);
        return VyLib::IntPos(-1, -1);
    };

    // A potion double-clicked in the bag goes to the ranger, not the hero.
    const int32_t potions = hero->GetRoleHasItemCount(kPotion);
    ASSERT_GT(potions, 0);
    int32_t potionSlot = -1;
    for (int32_t i = 0; i < hero->GetBagSize() && potionSlot == -1; ++i)
        if (hero->GetBagItemCount(i) > 0 && hero->GetBag()[size_t(i)].baseCode == kPotion) potionSlot = i;
    play.Move(cellOf(potionSlot));
    EXPECT_EQ(play.Xdo("click --repeat 2 --delay 80 1"), 0);
    play.Frames(5);
    EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), potions - 1) << "a potion used";
    EXPECT_GT(ranger->GetHP(), hurt) << "on the ranger";

    // The ring under the pointer: the profile shows what it would change.
    play.Move(cellOf(hero->FindBagSlot(ring)));
    play.Frames(3);
    EXPECT_EQ(profile->GetPreviewItem(), ring);

    // The charm dragged onto his first slot is his; dragged back onto an
    // empty cell of the bag, it is the hero's again.
    play.Drag(cellOf(hero->FindBagSlot(charm)), slotCentre(5));
    EXPECT_EQ(ranger->GetEquip(5), charm) << "the ranger wears the charm";
    EXPECT_EQ(hero->FindBagSlot(charm), -1);
    const int32_t empty = int32_t(bag->GetShownSlots().size()) - 1;
    play.Drag(slotCentre(5), cellOf(bag->GetShownSlots()[size_t(empty)]));
    EXPECT_EQ(ranger->GetEquip(5), -1);
    EXPECT_NE(hero->FindBagSlot(charm), -1) << "the charm is back in the bag";
}
