/*
 * Uses items of nine use kinds on the hero and on his partner and checks the effect together with
 * what is left in the bag and the index. A use by code, by bag slot or on a partner either acts
 * and takes one item away, or refuses and leaves both the item and its target as they were. The
 * fixture adds its own items, a default buff set and a prescription to the hero's battlefield and
 * records his item events. Time moves only by clock.Step or Play, so cooldowns and buff lengths
 * can be met to the millisecond.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "game/data/GameDataManager.h"
#include "game/roles/RoleKinds.h"
#include "tests/game/roles/HeroBelongingsSupport.h"

namespace {

// itemCode name mapMesh mapMeshScale partMesh itemClass (the use kind)
// classParams (four use values, cooldown) equipKind iconId price textId grade buffs...
const char* const kUsableItems = "2101 Draught drop_bottle 0.5 null 1 50,20,0,0,3000 0 21 10 201 1\n"
                                 "2102 Elixir drop_bottle 0.5 null 2 50,100,0,0,0 0 21 10 201 1\n"
                                 "2103 Bow drop_bow 1.0 bow 3 7,0,0,0,0 4 11 120 101 1 1,2,4,100,0\n"
                                 "2104 War_Horn drop_horn 0.5 null 4 30,0,0,0,0 0 21 10 201 1\n"
                                 "2105 Might drop_bottle 0.5 null 5 5000,0,0,0,0 0 21 10 201 1 1,2,12,0,0\n"
                                 "2106 Blessing drop_bottle 0.5 null 6 3,1,0,0,0 0 21 10 201 1 1,7,5,0,0\n"
                                 "2107 Phoenix_Down drop_bottle 0.5 null 7 10,50,0,0,0 0 21 10 201 1\n"
                                 "2108 Recipe drop_letter 0.5 null 8 500,0,0,0,0 0 21 0 201 0\n"
                                 "2109 Ore drop_ore 0.7 null 9 1,1,1,0,0 6 31 8 301 1\n";

// code level duration name strength stateSprite modFlag effectName effectValue effect...
const char* const kBlessing = "3 1 8000 Blessing 10 3 0 null 0.0 1,2,12,0,0\n";
// code level name prescCol3 prescCol4 valueRange oddsRange refine need points
const char* const kRecipe = "500 0 Forge 1 0 80,120 50,100 0 1 4\n";

// These codes repeat the first column of kUsableItems, so a row renumbered there must be
// renumbered here too.
constexpr int32_t kDraught = 2101, kElixir = 2102, kBow = 2103, kHorn = 2104, kMight = 2105, kBlessingItem = 2106,
                  kPhoenixDown = 2107, kRecipeItem = 2108, kOre = 2109;
constexpr int32_t kHealer = 201;

class MainRoleItemsTest : public HeroTest::HeroField {
protected:
    // HeroField's constructor has already made the hero when this body runs, so the tables are
    // added to a battlefield in use. The hero is tested with a plain if because a fatal assertion
    // cannot stand in a constructor.
    MainRoleItemsTest()
    {
        data.Read(&CGameDataTableLoader::ReadItemTable, kUsableItems)
            .Read(&CGameDataTableLoader::ReadDefaultModTable, kBlessing)
            .Read(&CGameDataTableLoader::ReadPrescriptionTable, kRecipe);
        if (hero) AddEventHandler(hero->OnItemEvent, this, &MainRoleItemsTest::OnItem);
    }
    // The three values are copied out of the argument, so a test can read them after the event is
    // over.
    void OnItem(VyEventArg* arg) { events.push_back({arg->param, arg->param2, arg->param3}); }
    // The hero at 10 HP, 5 MP and no MOR.
    void Weaken()
    {
        // Low enough that a heal of 50 HP or 20 MP shows in full, and with MOR at 0 any gain of it
        // is visible.
        hero->SetHP(10);
        hero->SetMP(5);
        hero->SetMOR(0);
    }
    int32_t Attack() const { return hero->GetAttributes().attack; }

    struct ItemEvent {
        // For a use, count holds the change and not the rest: one draught used gives -1.
        int32_t code, id, count;
    };
    std::vector<ItemEvent> events;
};

TEST_F(MainRoleItemsTest, EachUseKindActsOnTheHeroOrLeavesTheItemInTheBag)
{
    ASSERT_NE(hero, nullptr);
    // Each case starts from a weakened hero; `before` is his record then.
    struct Case {
        int32_t code;
        bool used;
        std::function<bool(const CMainRole&, const RoleData&)> acted;
        const char* what;
    };
    // The expected numbers follow from classParams and Weaken: the Draught's 50 and 20 turn 10 HP
    // and 5 MP into 60 and 25. A refusing case has no effect to look for, so it checks that the HP
    // stayed at 10.
    const std::vector<Case> cases = {
        {kDraught, true, [](const CMainRole& h, const RoleData&) { return h.GetHP() == 60 && h.GetMP() == 25; },
         "kind 1: 50 HP and 20 MP through the formulas"},
        {kElixir, true,
         [](const CMainRole& h, const RoleData&) {
             // The Elixir's 50 and 100 are percentages of the maximum. All the MP on top of the 5
             // left would pass the maximum, so the result is the maximum itself.
             return h.GetHP() == 10 + h.GetMaxHP() / 2 && h.GetMP() == h.GetMaxMP();
         },
         "kind 2: half the maximum HP and all the MP"},
        {kHorn, true, [](const CMainRole& h, const RoleData&) { return h.GetMOR() > 0; }, "kind 4: MOR"},
        {kMight, true, [](const CMainRole& h, const RoleData& before) { return h.GetAttributes().attack == before.attack + 12; },
         "kind 5: its buff"},
        {kBlessingItem, true,
         [](const CMainRole& h, const RoleData& before) {
             // The item's 3 and 1 pick the set in kBlessing, code 3 at level 1, which brings the
             // 12 attack; the 5 dodge comes from the item's own buff.
             return h.GetAttributes().attack == before.attack + 12 && h.GetAttributes().dodge == before.dodge + 5;
         },
         "kind 6: the default set and the item's own buff"},
        {kRecipeItem, true, [](const CMainRole& h, const RoleData&) { return h.GetPrescriptionLevel(500) == 1; },
         "kind 8: the prescription learned"},
        {kBow, false, [](const CMainRole& h, const RoleData&) { return h.GetHP() == 10; }, "kind 3: a weapon"},
        {kPhoenixDown, false, [](const CMainRole& h, const RoleData&) { return h.GetHP() == 10; },
         "kind 7: for partners only"},
        {kOre, false, [](const CMainRole& h, const RoleData&) { return h.GetHP() == 10; }, "kind 9: a material"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Weaken();
        // Taken anew for each case, because the clock stands still and the buff of kMight is still
        // running when kBlessingItem is used. Its 12 attack is then part of this record and not
        // counted twice.
        const RoleData before = hero->GetAttributes();
        ASSERT_TRUE(hero->AddItem(c.code));
        EXPECT_EQ(hero->UseItemByCode(c.code), c.used);
        EXPECT_TRUE(c.acted(*hero, before));
        EXPECT_EQ(hero->GetRoleHasItemCount(c.code), c.used ? 0 : 1);
    }
}

TEST_F(MainRoleItemsTest, ASecondUseWaitsForTheBaseCodesCooldown)
{
    // The pair is the time at which the cooldown ends, 0 if none has begun, and its full length
    // from the item's fifth class parameter.
    EXPECT_EQ(hero->GetItemCooldown(kDraught), std::make_pair(0, 3000)) << "before the first use";
    EXPECT_EQ(hero->GetItemCooldown(999), std::make_pair(0, 0)) << "no such item";
    ASSERT_TRUE(hero->AddItem(kDraught));
    ASSERT_TRUE(hero->AddItem(kDraught));
    Weaken();
    ASSERT_TRUE(hero->UseItemByCode(kDraught));
    const int32_t usedAt = int32_t(Now());
    EXPECT_EQ(hero->GetItemCooldown(kDraught), std::make_pair(usedAt + 3000, 3000));
    clock.Step(2990);
    EXPECT_FALSE(hero->UseItemByCode(kDraught));
    EXPECT_EQ(hero->GetHP(), 60) << "the refused draught did nothing";
    EXPECT_EQ(hero->GetRoleHasItemCount(kDraught), 1);
    // These 10 ms make exactly 3000 since the first use, and the item can be used at that very
    // moment, not only after it.
    clock.Step(10);
    hero->SetHP(10);
    EXPECT_TRUE(hero->UseItemByCode(kDraught));
    EXPECT_EQ(hero->GetHP(), 60);
}

TEST_F(MainRoleItemsTest, AnItemsBuffRaisesTheAttackUntilItsTimeRunsOut)
{
    const int32_t attack = Attack();
    ASSERT_TRUE(hero->AddItem(kMight));
    ASSERT_TRUE(hero->UseItemByCode(kMight));
    EXPECT_EQ(Attack(), attack + 12);
    // The buff lasts 5000 ms. The checks stand at 4900 and 5100, so they do not depend on the
    // exact frame in which it ends.
    Play(4900);
    EXPECT_EQ(Attack(), attack + 12);
    Play(200);
    EXPECT_EQ(Attack(), attack);
}

TEST_F(MainRoleItemsTest, AStackShrinksWithEachUseAndItsSlotEmptiesAtZeroWhileARefusedUseKeepsEverything)
{
    ASSERT_TRUE(hero->AddItem(kDraught));
    ASSERT_TRUE(hero->AddItem(kDraught));
    ASSERT_EQ(hero->GetBagItemCount(0), 2);
    const int32_t newest = hero->GetItemIndex().at(kDraught).back();
    // Drops whatever was noted while the draughts were added, so that the one event counted below
    // is that of the use.
    events.clear();
    ASSERT_TRUE(hero->UseBagItem(0));
    EXPECT_EQ(hero->GetBagItemCount(0), 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, kDraught);
    EXPECT_EQ(events[0].id, newest) << "the newest held draught is used";
    EXPECT_EQ(events[0].count, -1);

    // Cooling down: nothing of the bag, the index or the revision changes.
    const std::vector<BagEntry> bag = hero->GetBag();
    const auto index = hero->GetItemIndex();
    const int32_t revision = hero->GetItemRefreshCount();
    EXPECT_FALSE(hero->UseBagItem(0));
    EXPECT_EQ(hero->GetItemRefreshCount(), revision);
    EXPECT_EQ(hero->GetItemIndex(), index);
    EXPECT_EQ(hero->GetBag().front().count, bag.front().count);
    EXPECT_EQ(events.size(), 1u);

    clock.Step(3000);
    // The last draught empties the slot and also takes its code out of the index, so no empty list
    // stays behind.
    ASSERT_TRUE(hero->UseBagItem(0));
    EXPECT_TRUE(hero->IsBagSlotEmpty(0));
    EXPECT_EQ(hero->GetItemIndex().count(kDraught), 0u);
    EXPECT_FALSE(hero->UseBagItem(0)) << "nothing left";
    EXPECT_FALSE(hero->UseItemByCode(kDraught));
}

// The score counts the items the hero uses, on himself or on his partner;
// a use that is refused (cooling down) is not one.
TEST_F(MainRoleItemsTest, EveryItemUsedIsToldToTheNameTitleScript)
{
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(hero->AddItem(kDraught));
    ASSERT_TRUE(hero->UseItemByCode(kDraught));
    EXPECT_FALSE(hero->UseItemByCode(kDraught)) << "cooling down";
    // No time has passed since the hero's own draught, which still cools down: a use on the
    // partner does not wait for that cooldown.
    ASSERT_TRUE(hero->UseItemOnPartner(kDraught, hero->GetCurrentPartner()));
    EXPECT_EQ(Heard(), "UseItem 2101\nUseItem 2101\n");
}

TEST_F(MainRoleItemsTest, AnItemTheIndexHoldsButTheBagLacksIsNotUsed)
{
    ASSERT_TRUE(hero->AddItem(kDraught));
    // TakeFromSlot takes the draught out of the bag slot but leaves its id in the index, which
    // brings about the mismatch this test needs.
    ASSERT_TRUE(hero->TakeFromSlot(0, 1));
    Weaken();
    EXPECT_FALSE(hero->UseItemByCode(kDraught));
    EXPECT_EQ(hero->GetHP(), 10);
    EXPECT_EQ(hero->GetItemCooldown(kDraught).first, 0) << "no cooldown started";
}

TEST_F(MainRoleItemsTest, APartnerIsHealedByAnItemAndOnlyAFallenOneByARevival)
{
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    CPartnerRole* partner = hero->GetCurrentPartner();
    ASSERT_NE(partner, nullptr);
    ASSERT_TRUE(hero->AddItem(kDraught));
    ASSERT_TRUE(hero->AddItem(kPhoenixDown));
    partner->SetHP(5);
    // A use without a partner must not cost the draught, as the next call needs the only one held.
    EXPECT_FALSE(hero->UseItemOnPartner(kDraught, nullptr));
    ASSERT_TRUE(hero->UseItemOnPartner(kDraught, partner));
    EXPECT_EQ(partner->GetHP(), 55);
    EXPECT_EQ(hero->FindPartnerRecord(kHealer)->HP, 55) << "the hero's record follows";
    EXPECT_EQ(hero->GetRoleHasItemCount(kDraught), 0);
    EXPECT_FALSE(hero->UseItemOnPartner(kPhoenixDown, partner)) << "it has not fallen";
    EXPECT_EQ(hero->GetRoleHasItemCount(kPhoenixDown), 1);
    EXPECT_FALSE(hero->UseItemOnPartner(kDraught, partner)) << "none left";
}

TEST_F(MainRoleItemsTest, AFallenPartnerComesBackWithARevivalItem)
{
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    // The partner has to fall and be withdrawn before its record reads as fallen; SpawnPartner
    // then brings it back into the field still fallen, as a target for the items.
    hero->GetCurrentPartner()->Die(int32_t(Now()), -1);
    hero->WithdrawPartner();
    ASSERT_EQ(hero->GetPartnerState(kHealer), kPartnerFallen);
    CPartnerRole* shown = hero->SpawnPartner(kHealer);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(hero->AddItem(kDraught));
    ASSERT_TRUE(hero->AddItem(kPhoenixDown));
    EXPECT_FALSE(hero->UseItemOnPartner(kDraught, shown)) << "a fallen partner takes only a revival";
    ASSERT_TRUE(hero->UseItemOnPartner(kPhoenixDown, shown));
    // The item's 10 and 50 are a fixed amount and a percentage, added to the 1 HP it fell with.
    // The sum is capped at the maximum, which matters for a partner with few HP.
    EXPECT_EQ(shown->GetHP(), std::min(shown->GetMaxHP(), 1 + 10 + shown->GetMaxHP() / 2)) << "it fell with 1 HP";
    EXPECT_EQ(hero->FindPartnerRecord(kHealer)->HP, shown->GetHP());
}

TEST_F(MainRoleItemsTest, TheHerosUpdateUsesHisClass8ItemsAtOnce)
{
    ASSERT_TRUE(hero->AddItem(kRecipeItem));
    EXPECT_EQ(hero->GetAutoUseItems().size(), 1u);
    // A single frame is enough: the item was listed for automatic use when it was added, and the
    // hero's update works through that list. The recipe asks for one step, so one use brings level
    // 1.
    Play(10);
    EXPECT_EQ(hero->GetPrescriptionLevel(500), 1);
    EXPECT_EQ(hero->GetRoleHasItemCount(kRecipeItem), 0);
    EXPECT_TRUE(hero->GetAutoUseItems().empty());
}

TEST_F(MainRoleItemsTest, AWieldedWeaponOfKind3ShootsItsProjectile)
{
    EXPECT_EQ(hero->GetProjectileCode(), -1);
    ASSERT_TRUE(hero->AddItem(kBow));
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    // The 7 is the bow's first class parameter. Its equipKind 4 puts it in slot 0, the slot
    // emptied below, after which there is no projectile again.
    EXPECT_EQ(hero->GetProjectileCode(), 7);
    ASSERT_TRUE(hero->PackEquip(0));
    EXPECT_EQ(hero->GetProjectileCode(), -1);
}

} // namespace
