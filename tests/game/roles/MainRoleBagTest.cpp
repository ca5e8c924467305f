/*
 * Drives a live hero through his bag, worn equipment, money, experience and souls, and checks what
 * a call returns as well as what he holds afterwards. An item enters by AddItem or PlaceInBag,
 * goes to an equipment slot by EquipFromBag and comes back by PackEquip; attack and item counts
 * are read around these moves to show that nothing doubles or vanishes. Google Test builds a new
 * fixture for each test, so bag, money and the text from Heard start afresh.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/roles/HeroBelongingsSupport.h"

namespace {

using HeroTest::HeroField;

class MainRoleBagTest : public HeroField {};

TEST_F(MainRoleBagTest, TenThousandAndFivePotionsFillTheFirstSlotTo9999AndTheSecondWithSix)
{
    ASSERT_NE(hero, nullptr);
    for (int i = 0; i < 10005; ++i) ASSERT_TRUE(hero->AddItem(2001)) << i;
    // One slot holds 9999 potions at most, so the 10000th no longer fits and the last 10005 - 9999
    // = 6 lie in slot 1. The count by code below adds up both slots.
    EXPECT_EQ(hero->GetBagItemCount(0), 9999);
    EXPECT_EQ(hero->GetBagItemCount(1), 6);
    EXPECT_TRUE(hero->IsPlainSlot(0));
    EXPECT_TRUE(hero->IsBagSlotEmpty(2));
    EXPECT_EQ(hero->GetRoleHasItemCount(2001), 10005);
    EXPECT_EQ(hero->GetBagSize(), 200);
}

TEST_F(MainRoleBagTest, ANewItemGoesToTheFrontAndTheEarlierOnesMoveUp)
{
    ASSERT_TRUE(hero->AddItem(2001));
    ASSERT_TRUE(hero->AddItem(1001));
    ASSERT_TRUE(hero->AddItem(2001));
    // The first potion lay in slot 0 until the sword pushed it to slot 1. The second potion joins
    // that stack instead of taking a new front slot, so the sword stays first.
    EXPECT_EQ(hero->GetBag()[0].baseCode, 1001);
    EXPECT_EQ(hero->GetBag()[1].baseCode, 2001);
    EXPECT_EQ(hero->GetBagItemCount(1), 2) << "the second potion stacks on the first";
    EXPECT_NE(hero->GetBag()[0].itemId, -1) << "equipment keeps its instance";
}

TEST_F(MainRoleBagTest, RemovingTakesFromTheEndOfTheBagFirst)
{
    ASSERT_TRUE(hero->PlaceInBag(2001, -1, 4, 2));
    ASSERT_TRUE(hero->PlaceInBag(2001, -1, 9, 2));
    const int32_t revision = hero->GetItemRefreshCount();
    // Slot 9 gives its 2 and is emptied, then slot 4 gives 1 and keeps 1. The refresh count rises
    // once for the whole removal, not once for each slot touched.
    ASSERT_TRUE(hero->RemoveFromBag(2001, -1, 3));
    EXPECT_EQ(hero->GetBagItemCount(9), 0);
    EXPECT_EQ(hero->GetBagItemCount(4), 1);
    EXPECT_EQ(hero->GetItemRefreshCount(), revision + 1);
    // More than is held: nothing changes.
    EXPECT_FALSE(hero->RemoveFromBag(2001, -1, 2));
    EXPECT_EQ(hero->GetBagItemCount(4), 1);
}

TEST_F(MainRoleBagTest, AFullBagGrowsByAHundredSlots)
{
    for (int32_t slot = 0; slot < 200; ++slot) ASSERT_TRUE(hero->PlaceInBag(1001, NewItem(1001), slot, 1));
    ASSERT_TRUE(hero->AddItem(1005));
    EXPECT_EQ(hero->GetBagSize(), 300);
    EXPECT_EQ(hero->GetBag()[0].baseCode, 1005);
    // The charm takes slot 0 and pushes the swords up by one, so the sword from slot 199 now lies
    // in slot 200, the first of the added hundred.
    EXPECT_EQ(hero->GetBag()[200].baseCode, 1001);
}

TEST_F(MainRoleBagTest, EquippingTheSwordRaisesTheAttackAndTheOldPieceTakesTheFreedSlot)
{
    const int32_t attack = hero->GetAttributes().attack;
    ASSERT_TRUE(hero->AddItem(1001));
    const int32_t sword = hero->GetBag()[0].itemId;
    // With -1 the hero finds the place himself: the sword's equipKind 1 leads to slot 3. The bag
    // slot it leaves stays empty, and a worn piece no longer counts as held.
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    EXPECT_EQ(hero->GetEquip(3), sword);
    EXPECT_EQ(hero->GetAttributes().attack, attack + 12);
    EXPECT_TRUE(hero->IsBagSlotEmpty(0));
    EXPECT_EQ(hero->GetRoleHasItemCount(1001), 0);

    ASSERT_TRUE(hero->AddItem(1001));
    const int32_t second = hero->GetBag()[0].itemId;
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    EXPECT_EQ(hero->GetEquip(3), second);
    EXPECT_EQ(hero->GetBag()[0].itemId, sword) << "the worn sword goes where the new one lay";
    // The first sword's bonus must go when the second one's comes, or the attack would show 24
    // more instead of 12.
    EXPECT_EQ(hero->GetAttributes().attack, attack + 12);

    ASSERT_TRUE(hero->PackEquip(3));
    EXPECT_EQ(hero->GetEquip(3), -1);
    EXPECT_EQ(hero->GetAttributes().attack, attack);
    EXPECT_EQ(hero->GetRoleHasItemCount(1001), 2);
}

// The score counts the equipment the hero wears: the name-title script
// hears each piece put on, never a refused one.
TEST_F(MainRoleBagTest, EveryPiecePutOnIsToldToTheNameTitleScript)
{
    ASSERT_TRUE(hero->AddItem(1001));
    ASSERT_TRUE(hero->AddItem(1005));
    // The charm was added last and lies in slot 0, with the sword pushed to slot 1. The sword is
    // therefore put on first, and the refused try in between must leave no line in the script's
    // text.
    ASSERT_TRUE(hero->EquipFromBag(1, -1));
    EXPECT_FALSE(hero->EquipFromBag(0, 4)) << "a charm is no boot";
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    EXPECT_EQ(Heard(), "EquipItem 1001\nEquipItem 1005\n");
}

TEST_F(MainRoleBagTest, TheTwinSlotsFillFiveThenSixThenReplaceFive)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(hero->AddItem(1005));
    // A copy, because the ids are compared after the charms have left the bag. Emptied slots do
    // not close up, so the indexes 0, 1 and 2 keep meaning the same charms.
    const std::vector<BagEntry> bag = hero->GetBag();
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    EXPECT_EQ(hero->GetEquip(5), bag[0].itemId);
    ASSERT_TRUE(hero->EquipFromBag(1, -1));
    EXPECT_EQ(hero->GetEquip(6), bag[1].itemId);
    ASSERT_TRUE(hero->EquipFromBag(2, -1));
    EXPECT_EQ(hero->GetEquip(5), bag[2].itemId);
    EXPECT_EQ(hero->GetBag()[2].itemId, bag[0].itemId);
    EXPECT_FALSE(hero->EquipFromBag(2, 4)) << "a charm is no boot";
}

TEST_F(MainRoleBagTest, UnequippingAPieceTheBagRefusesKeepsItWorn)
{
    // An instance whose base the tables lack: no bag slot takes it.
    ItemData odd = *data.manager.FindItemBase(1001);
    odd.baseCode = 7777;
    const int32_t id = data.manager.AddItemInstance(odd);
    // ChangeEquip wears an instance by its id without passing through the bag, which would not
    // have taken this piece.
    ASSERT_TRUE(hero->ChangeEquip(3, id));
    EXPECT_FALSE(hero->PackEquip(3));
    EXPECT_EQ(hero->GetEquip(3), id);
    EXPECT_NE(data.manager.FindItem(id), nullptr) << "the piece is not destroyed";
}

TEST_F(MainRoleBagTest, SlotsAndIndexesOutsideTheirRangeAreRefused)
{
    ASSERT_TRUE(hero->AddItem(1001));
    const int32_t sword = hero->GetBag()[0].itemId;
    // The calls run in order on the same hero while the array is filled; the loop only reports the
    // stored answers. A result is true when the call refused, be it by false, -1 or a null
    // pointer.
    struct Case {
        const char* what;
        bool result;
    } cases[] = {
        {"GetEquip(7)", hero->GetEquip(7) == -1},
        {"GetEquip(-1)", hero->GetEquip(-1) == -1},
        {"ChangeEquip(7)", !hero->ChangeEquip(7, sword)},
        {"ChangeEquip(-2)", !hero->ChangeEquip(-2, sword)},
        {"PackEquip(9)", !hero->PackEquip(9)},
        {"SwitchWeapon(2)", !hero->SwitchWeapon(2)},
        {"EquipFromBag(-1)", !hero->EquipFromBag(-1, -1)},
        {"EquipFromBag(500)", !hero->EquipFromBag(500, -1)},
        {"AddPoint(1, 5)", !hero->AddPoint(1, 5)},
        {"AddPoint(1, -1)", !hero->AddPoint(1, -1)},
        {"ResetAbilityPoint(5)", !hero->ResetAbilityPoint(5)},
        {"ResetAbilityPoint(-2)", !hero->ResetAbilityPoint(-2)},
        {"SwapBagSlots(-1, 0)", !hero->SwapBagSlots(-1, 0)},
        {"SwapBagSlots(0, 200)", !hero->SwapBagSlots(0, 200)},
        {"TakeFromSlot(200)", !hero->TakeFromSlot(200, 1)},
        {"PlaceInBag(200)", !hero->PlaceInBag(2001, -1, 200, 1)},
        {"RemoveBagItem(-5)", hero->RemoveBagItem(-5) == -1},
        {"GetBagItem(-1)", hero->GetBagItem(-1) == nullptr},
        {"ChangeEquipSkill(2)", !hero->ChangeEquipSkill(2, -1)},
        {"GetEquipSkill(3)", hero->GetEquipSkill(3) == -1},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.result) << c.what;
    // A refused call must not have moved anything on its way: the sword still lies in front and
    // slot 3 is bare.
    EXPECT_EQ(hero->GetBag()[0].itemId, sword);
    EXPECT_EQ(hero->GetEquip(3), -1);
}

TEST_F(MainRoleBagTest, MoneyGainsPassTheBonusRollsAndLossesDoNot)
{
    // The rolls have a single outcome here: a gain of 100 takes 10 and 5 more and becomes 115.
    auto& bonuses = hero->GetModifierStores().bonuses;
    bonuses.emplace(0, BonusEntry{10, 10, 100});
    bonuses.emplace(2, BonusEntry{5, 5, 100});
    EXPECT_EQ(hero->ChangeMoney(100), 115);
    EXPECT_EQ(hero->GetMoney(), 115);
    // A loss skips the bonuses, which leaves 115 - 50 = 65. The script hears the gain with its
    // bonuses, 115 and not 100.
    EXPECT_EQ(hero->ChangeMoney(-50), -50);
    EXPECT_EQ(hero->GetMoney(), 65);
    EXPECT_EQ(Heard(), "ChangeMoney 115\nChangeMoney -50\n");
}

TEST_F(MainRoleBagTest, APercentChangeOfMoneyTellsTheScriptTheChangeNotTheTotal)
{
    hero->ChangeMoney(200);
    EXPECT_EQ(hero->ChangeMoneyByPercent(-25), -50);
    EXPECT_EQ(hero->GetMoney(), 150);
    EXPECT_EQ(Heard(), "ChangeMoney 200\nChangeMoney -50\n");
}

TEST_F(MainRoleBagTest, ExactlyTheLevelUpExperienceGivesOneLevelWithItsPoints)
{
    std::vector<std::pair<int32_t, int32_t>> levels;
    struct Listener {
        std::vector<std::pair<int32_t, int32_t>>* seen;
        void On(VyEventArg* arg) { seen->emplace_back(arg->param, arg->param2); }
    } listener{&levels};
    AddEventHandler(hero->OnLevelUpEvent, &listener, &Listener::On);
    ASSERT_EQ(hero->GetLevelUpEXP(), 100);
    EXPECT_EQ(hero->AddExp(100), 100);
    EXPECT_EQ(hero->GetLevel(), 2);
    EXPECT_EQ(hero->GetEXP(), 0);
    EXPECT_EQ(hero->GetAbilityPoint(), 5);
    EXPECT_EQ(hero->GetSkillPoint(), 1);
    EXPECT_EQ(hero->GetHP(), hero->GetMaxHP()) << "a level-up heals";
    EXPECT_EQ(levels, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    // 250 more and then some: one more level to the last, the rest kept.
    hero->AddExp(300);
    // Level 2 asks for 250, so 300 pays for it and leaves 50. The row of level 3 has -1 as its
    // need, which is why the next 1000 raise him no further.
    EXPECT_EQ(hero->GetLevel(), 3);
    EXPECT_EQ(hero->GetEXP(), 50);
    EXPECT_EQ(hero->GetLevelUpEXP(), -1);
    hero->AddExp(1000);
    EXPECT_EQ(hero->GetLevel(), 3) << "the last level stops the climb";
    EXPECT_EQ(levels.size(), 2u);
    // The listener lives on this function's stack while the hero belongs to the fixture and
    // outlives it, so it has to come off the event here.
    RemoveEventHandler(hero->OnLevelUpEvent, &listener, &Listener::On);
}

TEST_F(MainRoleBagTest, SpentAbilityPointsComeBackAndTheirResetUnequips)
{
    ASSERT_TRUE(hero->AddItem(1001));
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    ASSERT_TRUE(hero->ResetAbilityPoint(-1));
    EXPECT_NE(hero->GetEquip(3), -1) << "nothing spent: the equipment stays on";
    const int32_t attack = hero->GetAttributes().attack;
    ASSERT_TRUE(hero->AddPoint(3, 0));
    // Three points in ability 0 give 6 attack, 2 a point, measured with the sword already on. The
    // reset hands these 3 back, and because something was spent this time the sword returns to the
    // bag.
    EXPECT_EQ(hero->GetAttributes().attack, attack + 6);
    ASSERT_TRUE(hero->ResetAbilityPoint(-1));
    EXPECT_EQ(hero->GetAbilityPoint(), 3);
    EXPECT_EQ(hero->GetEquip(3), -1);
    EXPECT_EQ(hero->GetRoleHasItemCount(1001), 1);
}

TEST_F(MainRoleBagTest, AKilledWolfGivesItsExperienceMoneyAndTheKillEvent)
{
    CEnemyRole* wolf = Wolf(260, 200);
    ASSERT_NE(wolf, nullptr);
    int32_t killed = -1;
    struct Listener {
        int32_t* code;
        void On(VyEventArg* arg) { *code = arg->param; }
    } listener{&killed};
    AddEventHandler(hero->OnKillEnemyEvent, &listener, &Listener::On);
    // The kill is reported by hand, the wolf's id first and the hero's second, so no fight comes
    // before the rewards.
    hero->OnKillEnemy(wolf->GetRoleId(), hero->GetRoleId());
    EXPECT_EQ(hero->GetEXP(), 20);
    EXPECT_EQ(hero->GetSkillPoint(), 1);
    // The money is rolled, so only its bounds can be checked; the experience is exact because the
    // EXP formula returns the value it is given.
    EXPECT_GE(hero->GetMoney(), 5);
    EXPECT_LE(hero->GetMoney(), 15);
    EXPECT_EQ(killed, 101);
    RemoveEventHandler(hero->OnKillEnemyEvent, &listener, &Listener::On);
}

TEST_F(MainRoleBagTest, LosingAndTakingOutItemsKeepsTheIndexInStep)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(hero->AddItem(2001));
    // Copied, since the calls below shorten the list in the index. The ids stand in order of
    // arrival, and both ways of taking a potion out begin with the newest.
    const std::vector<int32_t> ids = hero->GetItemIndex().at(2001);
    EXPECT_EQ(hero->LoseItem(2001), ids[2]);
    EXPECT_EQ(hero->RemoveBagItem(0), ids[1]);
    EXPECT_EQ(hero->GetBagItemCount(0), 1);
    EXPECT_EQ(hero->LoseItem(2001), ids[0]);
    EXPECT_EQ(hero->GetItemIndex().count(2001), 0u);
    EXPECT_EQ(hero->LoseItem(2001), -1);
}

TEST_F(MainRoleBagTest, StackedItemsArriveInOneFlushWithTheirSummary)
{
    hero->PushStackItem(2001, 3);
    hero->PushStackCalculatedItem(NewItem(1001));
    int32_t total = 0;
    struct Listener {
        int32_t* total;
        void On(VyEventArg* arg) { *total = arg->param; }
    } listener{&total};
    // The listener comes after the two pushes, so the 4 it hears, 3 potions and 1 sword, belongs
    // to the flush alone.
    AddEventHandler(hero->OnGatherEvent, &listener, &Listener::On);
    hero->AddStackItem(true);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(hero->GetRoleHasItemCount(2001), 3);
    EXPECT_EQ(hero->GetRoleHasItemCount(1001), 1);
    RemoveEventHandler(hero->OnGatherEvent, &listener, &Listener::On);
}

TEST_F(MainRoleBagTest, APrescriptionNeedingThreeStepsIsLearnedOnTheThird)
{
    // code level name prescCol3 prescCol4 valueRange oddsRange refine prescCol8 prescCol9
    data.Read(&CGameDataTableLoader::ReadPrescriptionTable, "500 0 Forge 1 0 80,120 50,100 0 3 2\n"
                                                             "500 1 Forge 1 0 80,120 50,100 0 -1 0\n");
    int32_t events = 0;
    struct Listener {
        int32_t* count;
        void On(VyEventArg*) { ++*count; }
    } listener{&events};
    AddEventHandler(hero->OnPrescriptionEvent, &listener, &Listener::On);
    hero->LearnPrescription(500);
    hero->LearnPrescription(500);
    // The row of level 0 asks for 3 steps, so two of them change no level and raise no event. The
    // total of 6 at the end fits three steps of 2, the last column of that row.
    EXPECT_EQ(hero->GetPrescriptionLevel(500), 0);
    hero->LearnPrescription(500);
    EXPECT_EQ(hero->GetPrescriptionLevel(500), 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(hero->GetPrescriptionTotal(), 6);
    RemoveEventHandler(hero->OnPrescriptionEvent, &listener, &Listener::On);
}

TEST_F(MainRoleBagTest, ASoulOfTheLevelKindGivesExactlyOneLevelAndIsUsedUp)
{
    // soulCode name roleCode soulCol3 textId soulType soulCol6 soulParams slot slotText effect...
    data.Read(&CGameDataTableLoader::ReadSoulTable, "1 Spirit 101 -1 601 0 2 0,0,0,0,0 5 Edge 1,6,5,0,0\n"
                                                     "2 Shade 102 -1 602 1 0 0,0,0,0,0 6 Skin 1,7,6,0,0\n");
    EXPECT_FALSE(hero->AddSoul(3, 1)) << "no such soul";
    ASSERT_TRUE(hero->AddSoul(1, 2));
    ASSERT_TRUE(hero->AddSoul(2, 1));
    EXPECT_EQ(hero->GetOwnedRecordSet().at(1), 2);
    // These 30 are put in first to show that they do not carry over: after the soul the hero
    // stands at level 2 with 0 experience, not 30.
    hero->AddExp(30);
    ASSERT_TRUE(hero->UseConsumable(1));
    EXPECT_EQ(hero->GetLevel(), 2);
    EXPECT_EQ(hero->GetEXP(), 0);
    EXPECT_EQ(hero->GetOwnedRecordSet().at(1), 1);
    EXPECT_FALSE(hero->UseConsumable(2)) << "a soul of use kind 0 is kept";
    EXPECT_EQ(hero->GetOwnedRecordSet().at(2), 1);
}

} // namespace
