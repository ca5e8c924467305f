/*
 * Puts a hero's partner through levelling, death, equipment, revival, fights and idling, and
 * checks what reaches the hero, the scripts and the partner's controller. A test usually has the
 * hero call a partner first, then acts on that partner. The results are read from the partner
 * itself, from the hero's bag and partner record, from the lines the script wrote and from the
 * controller's log. Items are known by an id from NewItem, while the bag is addressed by slot, so
 * tests keep both numbers when a piece changes hands.
 */
#include <gtest/gtest.h>

#include "game/data/Attack.h"
#include "tests/game/roles/RoleKindsSupport.h"

namespace {

// These are record codes for NewItem, which returns a separate id for each item made. Two charms
// share the code 1005 but not the id.
constexpr int32_t kCharm = 1005;
constexpr int32_t kCursedCharm = 1006;
constexpr int32_t kSword = 1001;

class PartnerRoleTest : public RoleKindsTest::KindsField {
protected:
    // The hero's partner of that code, called into the field.
    CPartnerRole* Called(int32_t code)
    {
        // The hero must own the partner before it can be called. A helper that returns a value
        // can't use ASSERT, so callers test the pointer themselves.
        hero->AddPartner(code, 1);
        EXPECT_TRUE(hero->CallPartner(code));
        return hero->GetCurrentPartner();
    }
    // A new item of the code in the hero's bag; its bag slot.
    int32_t Carried(int32_t code)
    {
        const int32_t id = NewItem(code);
        // With -1 the bag chooses the slot, so it has to be looked up afterwards.
        EXPECT_TRUE(hero->PutItemInBag(-1, id));
        return hero->FindBagSlot(id);
    }
    // The text may match part of a line. "PartnerLevelUp" counts the calls for any level, while an
    // ending newline ties the match to the full line, so that 3 is not found in 30.
    int32_t HeardCount(const std::string& line)
    {
        const std::string heard = Heard();
        int32_t count = 0;
        for (size_t at = heard.find(line); at != std::string::npos; at = heard.find(line, at + 1)) ++count;
        return count;
    }
};

TEST_F(PartnerRoleTest, ExperienceForTwoLevelsGainsBothAndTellsTheScriptOnceOfTheLast)
{
    // The partner of code 1 needs 100 to reach level 2 and 250 more for 3.
    CPartnerRole* partner = Called(1);
    ASSERT_NE(partner, nullptr);
    std::vector<int32_t> levels;
    struct Listener {
        std::vector<int32_t>* levels;
        void OnLevel(VyEventArg* arg) { levels->push_back(arg->param2); }
    } listener{&levels};
    // The handler notes the event's second parameter, the new level. One entry of 3 shows that
    // level 2 was passed without an event of its own.
    AddEventHandler(partner->OnLevelUpEvent, &listener, &Listener::OnLevel);
    // Its level-3 row adds a calm (14) that halves the whirl's (2) cooldown,
    // a passive that the level-up's rebuild takes up.
    data.Read(&CGameDataTableLoader::ReadSkillTable,
              "14 1 Calm 100 0,0,0,0,0 0 3 0 0 0 -1 -1 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0 6,2,1,0,50\n")
        .Read(&CGameDataTableLoader::ReadRoleTable,
              "1 3 14 0 0 6 8 -1 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1,2,5,8,9,14\n");
    EXPECT_EQ(partner->GetSkillCooldown(2).second, 4000);
    // Of the 360 points, 100 pay for level 2 and 250 for level 3, which leaves the 10 checked
    // below.
    partner->AddEXP(360);
    EXPECT_EQ(partner->GetLevel(), 3);
    EXPECT_EQ(partner->GetEXP(), 10);
    EXPECT_EQ(partner->GetSkillCooldown(2).second, 2000);
    EXPECT_EQ(HeardCount("PartnerLevelUp"), 1);
    EXPECT_EQ(HeardCount("PartnerLevelUp 1 3\n"), 1);
    EXPECT_EQ(levels, std::vector<int32_t>{3});
    partner->AddEXP(100000);
    EXPECT_EQ(partner->GetLevel(), 3) << "the table's last level has no next";
}

TEST_F(PartnerRoleTest, ALevelThatNeedsNoExperienceStopsAtTheTablesLastLevel)
{
    data.Read(&CGameDataTableLoader::ReadRoleTable,
              "102 1 5 0 0 6 7 0 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 5\n"
              "102 2 5 0 0 6 7 0 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 5\n");
    CPartnerRole* partner = roles.CreatePartner(102, 1, -1);
    ASSERT_NE(partner, nullptr);
    // Taking away a requirement of zero never uses up the points, so a loop that watched just the
    // experience would not end. The missing row for level 3 has to stop it.
    partner->AddEXP(1);
    EXPECT_EQ(partner->GetLevel(), 2);
}

// The partner is made from the same record as the wolf, whose drop is certain. Empty lists on the
// map and with the hero therefore come from its being a partner, not from chance.
TEST_F(PartnerRoleTest, AFallenPartnerTellsTheScriptAndDropsNothing)
{
    // The wolf's row drops a fang every time.
    CPartnerRole* partner = Called(101);
    ASSERT_NE(partner, nullptr);
    CEnemyRole* wolf = Wolf(240, 200);
    partner->Die(int32_t(Now()), wolf->GetId());
    EXPECT_EQ(HeardCount("PartnerDead 101\n"), 1);
    EXPECT_TRUE(world.map->GetDropItems().empty());
    EXPECT_TRUE(hero->GetGatheredDrops().empty());
}

TEST_F(PartnerRoleTest, EquippingFromTheHerosBagTakesTheTwinSlotsOnly)
{
    CPartnerRole* partner = Called(201);
    ASSERT_NE(partner, nullptr);
    const int32_t first = Carried(kCharm);
    const int32_t firstId = hero->GetBag()[size_t(first)].itemId;
    EXPECT_FALSE(partner->EquipFromMainBag(first, 4)) << "a charm does not go to slot 4";
    EXPECT_TRUE(partner->EquipFromMainBag(first, 6));
    EXPECT_EQ(partner->GetEquip(6), firstId);
    EXPECT_TRUE(hero->IsBagSlotEmpty(first));
    EXPECT_EQ(hero->FindPartnerRecord(201)->equip6, firstId) << "the hero's record follows";

    const int32_t second = Carried(kCharm);
    const int32_t secondId = hero->GetBag()[size_t(second)].itemId;
    // With -1 the partner chooses the slot. Slot 6 is taken by the first charm, so this one goes
    // to 5.
    EXPECT_TRUE(partner->EquipFromMainBag(second, -1));
    EXPECT_EQ(partner->GetEquip(5), secondId);
    const int32_t third = Carried(kCharm);
    const int32_t thirdId = hero->GetBag()[size_t(third)].itemId;
    // Slot 6 is full, so the pieces change places: the third charm is worn and the first lands in
    // the bag slot the third came from.
    EXPECT_TRUE(partner->EquipFromMainBag(third, 6));
    EXPECT_EQ(partner->GetEquip(6), thirdId);
    EXPECT_EQ(hero->GetBag()[size_t(third)].itemId, firstId) << "the piece taken off fills the same bag slot";

    EXPECT_FALSE(partner->EquipFromMainBag(Carried(kSword), -1)) << "a weapon is not a partner's";
    EXPECT_FALSE(partner->EquipFromMainBag(hero->GetBagSize() + 3, -1));

    EXPECT_TRUE(partner->Unequip(5));
    EXPECT_EQ(partner->GetEquip(5), -1);
    EXPECT_NE(hero->FindBagSlot(secondId), -1) << "back in the bag";
    EXPECT_EQ(hero->FindPartnerRecord(201)->equip5, -1);
    EXPECT_TRUE(partner->Unequip(5)) << "an empty slot has nothing to give";

    // With the bag full, a piece the partner wears stays worn: nothing is lost.
    while (hero->AddItem(kSword)) {}
    EXPECT_FALSE(partner->Unequip(6));
    EXPECT_EQ(partner->GetEquip(6), thirdId);
    EXPECT_EQ(hero->FindPartnerRecord(201)->equip6, thirdId);
    EXPECT_EQ(hero->FindBagSlot(thirdId), -1);
}

TEST_F(PartnerRoleTest, APreviewShowsWhatWearingGivesAndLeavesThePartnerAsItWas)
{
    CPartnerRole* partner = Called(201);
    ASSERT_NE(partner, nullptr);
    const int32_t charm = NewItem(kCharm);
    // The hit points are lowered first, so a preview that really wore the charm and refilled them
    // would be noticed.
    partner->SetHP(partner->GetHP() - 7);
    const int32_t hp = partner->GetHP();
    const RoleData before = partner->GetAttributes();
    RoleData preview;
    // The result is the slot the charm would take, and -1 where it can't be worn. The attributes
    // come back through the second argument.
    EXPECT_EQ(partner->PreviewEquip(charm, preview), 5);
    EXPECT_EQ(partner->GetHP(), hp);
    EXPECT_EQ(partner->GetEquip(5), -1);
    EXPECT_EQ(partner->GetAttributes().critical, before.critical);
    EXPECT_EQ(preview.critical, before.critical + 2) << "the charm adds 2 to the critical value";
    partner->SetEquip(5, charm);
    EXPECT_EQ(partner->GetAttributes().critical, preview.critical);
    EXPECT_EQ(partner->GetEquipModifiers().count(1), 1u) << "the charm's kind 1 effect is a type 1 modifier";
    EXPECT_EQ(partner->PreviewEquip(charm, preview), -1) << "worn already";
    EXPECT_EQ(partner->PreviewEquip(12345, preview), -1);
}

TEST_F(PartnerRoleTest, ARevivedPartnerLosesTheEquipmentMarkedForRevival)
{
    CPartnerRole* partner = Called(201);
    ASSERT_NE(partner, nullptr);
    const int32_t cursed = NewItem(kCursedCharm);
    const int32_t charm = NewItem(kCharm);
    partner->SetEquip(5, cursed);
    partner->SetEquip(6, charm);
    // Revival does more than empty the slot: the marked item is removed from the item manager too,
    // so its id finds nothing afterwards.
    partner->Revive();
    EXPECT_EQ(partner->GetEquip(5), -1);
    EXPECT_EQ(data.manager.FindItem(cursed), nullptr);
    EXPECT_EQ(partner->GetEquip(6), charm);
}

TEST_F(PartnerRoleTest, ThePartnersControllerHearsOfTheHitsOnTheHeroUnlessPaused)
{
    CPartnerRole* partner = Called(201);
    ASSERT_NE(partner, nullptr);
    partner->SetAI(kNoting);
    CEnemyRole* wolf = Wolf(240, 200);
    CAttack bite(nullptr, wolf->GetSkill(3), wolf->GetRoleId(), -1, Now(), 0.0f, 1.0f, 1.0f, wolf->GetPosition());
    // The damage is taken as the difference in hit points, so the expected line holds whatever the
    // hero's defence makes of the attack.
    const int32_t full = hero->GetHP();
    hero->TakeAttack(bite, 100, 0);
    const std::string heard = std::to_string(hero->GetId()) + " hit by " + std::to_string(wolf->GetId()) + " for " +
                              std::to_string(full - hero->GetHP());
    EXPECT_EQ(std::count(log.begin(), log.end(), heard), 1);
    hero->HidePartner(true);
    // The second hit must add no line, so the total of "hit by" lines stays at 1.
    hero->TakeAttack(bite, 100, 0);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.find("hit by") != s.npos; }),
              1);
}

TEST_F(PartnerRoleTest, AnIdlePartnerTakesItsStandByActionAtMostEveryTenSeconds)
{
    CPartnerRole* partner = Called(201);
    ASSERT_NE(partner, nullptr);
    auto* model = dynamic_cast<RoleTest::FakeModel*>(partner->GetModel());
    ASSERT_NE(model, nullptr);
    Play(4010);
    EXPECT_EQ(partner->GetCurrentAction(), 6) << "the script's interval is 4 s";
    model->done = true;
    Play(20);
    EXPECT_EQ(partner->GetCurrentAction(), 0) << "the action played out";
    // If this stayed true, the next action would end as soon as it began and the last check could
    // miss it.
    model->done = false;
    // About 9.8 s have passed since the first action, well beyond the script's 4 s, so it is the
    // longer wait of 10 s that holds the partner back. The next 300 ms take it over that limit.
    Play(9800);
    EXPECT_EQ(partner->GetCurrentAction(), 0) << "a partner waits at least 10 s";
    Play(300);
    EXPECT_EQ(partner->GetCurrentAction(), 6);
}

TEST_F(PartnerRoleTest, TheHeroNeverStandsInThePartnersWay)
{
    CPartnerRole* partner = Called(201);
    ASSERT_NE(partner, nullptr);
    // The wolf starts far away, so the first check meets nobody but the hero. True means that
    // somebody is in the way.
    CEnemyRole* wolf = Wolf(400, 400);
    const VyLib::IntPos at = hero->GetPosition();
    EXPECT_FALSE(partner->TestStandSpace(at, 0));
    EXPECT_TRUE(wolf->TestStandSpace(at, 0));
    wolf->SetMapPosition(VyLib::IntPos(at.x + 5, at.y));
    EXPECT_TRUE(partner->TestStandSpace(at, 0)) << "others still do";
}

} // namespace
