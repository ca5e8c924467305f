// The hero's model of four parts that follow his equipment, his weapon
// chosen by the skill he uses, the partner who never blocks his way, and
// his commands held back while a skill set performs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effects/objects/VyMultiMesh.h"
#include "game/roles/RoleKinds.h"
#include "tests/game/roles/HeroBelongingsSupport.h"

namespace {

// itemCode name mapMesh mapMeshScale partMesh itemClass classParams equipKind iconId price textId grade
const char* const kWornItems = "1101 Blade drop_sword 1.0 blade 1 0,0,0,0,0 4 11 120 101 1\n"
                               "1102 Bow drop_sword 1.0 bow 1 0,0,0,0,2 4 11 120 101 1\n"
                               "1103 Helm drop_helm 1.0 helm 1 0,0,0,0,0 10 11 120 101 1\n"
                               "1104 Greaves drop_boots 1.0 greaves 1 0,0,0,0,0 3 11 120 101 1\n"
                               "1105 Rags drop_armour 1.0 missing 1 0,0,0,0,0 1 11 120 101 1\n";

// A normal attack used with the second weapon (weapon kind 2), which the
// hero knows besides Slash.
const char* const kShoot =
    "21 1 Shoot 0 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 2 0 -1 0 0 0\n";
const char* const kShooter = "1 1 10 0 0 6 8 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1,21,31\n";
// A skill of case 99 (one that acts as it is used, without an action)
// whose levels past 7 no point buys (column 9 is -1): use brings them.
const char* const kDrill =
    "31 1 Drill 99 0,0,0,0,0 0 0 0 0 -1 -1 -1 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "31 7 Drill 99 0,0,0,0,0 0 0 0 0 -1 -1 -1 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "31 8 Drill 99 0,0,0,0,0 0 0 0 0 -1 -1 -1 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n";

class MainRoleModelTest : public HeroTest::HeroField {
protected:
    MainRoleModelTest()
    {
        data.Read(&CGameDataTableLoader::ReadItemTable, kWornItems).Read(&CGameDataTableLoader::ReadSkillTable, kShoot);
    }
    std::string Part(int32_t part) const { return hero->GetPartMeshName(part); }
};

TEST_F(MainRoleModelTest, EachPieceOfEquipmentShowsOnItsOwnPartOfTheHero)
{
    ASSERT_NE(hero->GetMesh(), nullptr);
    EXPECT_EQ(hero->GetModel(), hero->GetMesh()) << "the parts make the role's model";
    for (int32_t part = 0; part < CMainRole::kMeshPartCount; ++part) {
        EXPECT_EQ(Part(part), CMainRole::kDefaultPartMeshes[part]);
        EXPECT_NE(hero->GetMesh()->GetPart(part), nullptr) << part;
    }

    struct Case {
        int32_t slot, base, part;
        const char* shown;
    };
    const Case cases[] = {
        {0, 1101, 0, "blade"},
        {2, 1103, 3, "helm"},
        {4, 1104, 2, "greaves"},
        {3, 1105, 1, "kestavin-00"},   // its part mesh cannot be had
        {1, 1102, 0, "blade"},         // the second weapon waits in its slot
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(hero->ChangeEquip(c.slot, NewItem(c.base)));
        Play(10);
        EXPECT_EQ(Part(c.part), c.shown) << "slot " << c.slot;
        EXPECT_EQ(CMainRole::EquipSlotToPart(c.slot), c.part);
    }
    ASSERT_TRUE(hero->SwitchWeapon(1));
    Play(10);
    EXPECT_EQ(Part(0), "bow");

    // Taken off, a piece leaves its part's default; an id the game data does
    // not hold shows the default too.
    ASSERT_TRUE(hero->ChangeEquip(2, -1));
    ASSERT_TRUE(hero->ChangeEquip(4, 987654));
    Play(10);
    EXPECT_EQ(Part(3), "kestavin-t-00");
    EXPECT_EQ(Part(2), "kestavin-j-00");
}

// The equipment page holds the game still: no frame of the hero runs while
// the player dresses him, yet the hero and the page's preview (the same
// parts) change with each piece.
TEST_F(MainRoleModelTest, APieceWornWhileTheGameStandsStillShowsAtOnce)
{
    struct Step {
        const char* what;
        std::function<bool()> act;
        int32_t part;
        const char* shown;
    };
    ASSERT_TRUE(hero->AddItem(1103));
    const Step steps[] = {
        {"a blade put on", [&] { return hero->ChangeEquip(0, NewItem(1101)); }, 0, "blade"},
        {"a bow in the second hand", [&] { return hero->ChangeEquip(1, NewItem(1102)); }, 0, "blade"},
        {"the second weapon taken in hand", [&] { return hero->SwitchWeapon(1); }, 0, "bow"},
        {"the first again", [&] { return hero->SwitchWeapon(0); }, 0, "blade"},
        {"a helm from the bag", [&] { return hero->EquipFromBag(hero->FindBagSlot(hero->GetItemIndex().at(1103)[0]), -1); },
         3, "helm"},
        {"the helm taken off", [&] { return hero->PackEquip(2); }, 3, "kestavin-t-00"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(step.act()) << step.what;
        EXPECT_EQ(Part(step.part), step.shown) << step.what;
    }
}

TEST_F(MainRoleModelTest, ASkillOfTheSecondWeaponKindTakesTheSecondWeaponInHand)
{
    data.Read(&CGameDataTableLoader::ReadRoleTable, kShooter);
    hero->SetLevel(1, true);
    LearnSeenSkills();
    ASSERT_NE(hero->GetSkill(21), nullptr);
    ASSERT_TRUE(hero->ChangeEquip(0, NewItem(1101)));
    ASSERT_TRUE(hero->ChangeEquip(1, NewItem(1102)));
    CEnemyRole* wolf = Wolf(260, 200);
    ASSERT_NE(wolf, nullptr);

    hero->SetBindSkill(21);
    EXPECT_TRUE(hero->UseBoundSkill(wolf->GetId(), wolf->GetPosition()));
    EXPECT_EQ(hero->GetActiveWeapon(), 1);
    Play(10);
    EXPECT_EQ(Part(0), "bow");

    // Slash is of weapon kind 0: the first weapon comes to hand as it is
    // asked for, whether the stroke reaches the wolf or not.
    Play(3000);
    hero->SetBindSkill(1);
    hero->UseBoundSkill(wolf->GetId(), wolf->GetPosition());
    EXPECT_EQ(hero->GetActiveWeapon(), 0);
    Play(10);
    EXPECT_EQ(Part(0), "blade");
}

TEST_F(MainRoleModelTest, ASkillAtItsLastBoughtLevelGainsOneMoreAfterAHundredUses)
{
    data.Read(&CGameDataTableLoader::ReadRoleTable, kShooter).Read(&CGameDataTableLoader::ReadSkillTable, kDrill);
    hero->SetLevel(1, true);
    hero->AddSkillLevel(31, 7);
    ASSERT_EQ(hero->GetSkillLevel(31), 7);
    for (int use = 1; use <= 100; ++use) {
        ASSERT_TRUE(hero->UseSkill(31, -1, 240, 200, 1.0f, false)) << use;
        EXPECT_EQ(hero->GetSkillLevel(31), use == 100 ? 8 : 7) << use;
    }
}

TEST_F(MainRoleModelTest, ThePartnerNeverStandsInTheHerosWayButAWolfDoes)
{
    hero->AddPartner(201, 1);
    ASSERT_TRUE(hero->CallPartner(201));
    CPartnerRole* partner = hero->GetCurrentPartner();
    ASSERT_NE(partner, nullptr);
    const VyLib::IntPos spot(300, 200);
    partner->SetMapPosition(spot);
    EXPECT_FALSE(hero->TestStandSpace(spot, 0)) << "the partner alone";

    CEnemyRole* wolf = Wolf(spot.x, spot.y + 5);
    ASSERT_NE(wolf, nullptr);
    EXPECT_TRUE(hero->TestStandSpace(spot, 0)) << "the wolf next to the partner";
    ASSERT_EQ(hero->GetOverlapList().size(), 1u);
    EXPECT_EQ(hero->GetOverlapList().front(), static_cast<const CWalkRole*>(wolf));

    // Another role does not get the hero's leave to pass the partner.
    CEnemyRole* other = Wolf(100, 100);
    ASSERT_NE(other, nullptr);
    wolf->SetMapPosition(VyLib::IntPos(600, 600));
    EXPECT_TRUE(other->TestStandSpace(spot, 0));
}

TEST_F(MainRoleModelTest, WhileASkillSetPerformsTheHeroTakesNoCommand)
{
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 0, 1));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 1, 1));
    CEnemyRole* wolf = Wolf(260, 200);
    ASSERT_NE(wolf, nullptr);
    ASSERT_TRUE(hero->UseSkill(1000001, wolf->GetId(), 260, 200, 1.0f, false));
    ASSERT_TRUE(hero->IsSkillSetRunning()) << hero->GetSkillSetStep();

    const VyLib::IntPos far(380, 300);
    hero->MoveToPoint(world.map->MapXToScreenX(far.x), world.map->MapYToScreenY(far.y), 0);
    EXPECT_EQ(hero->GetMoveTarget(), VyLib::IntPos(-1, -1));
    EXPECT_FALSE(hero->AttackRole(wolf->GetId()));
    EXPECT_EQ(hero->GetAttackTargetId(), -1);
    hero->ApproachRole(77, far);
    EXPECT_EQ(hero->GetApproachedItem(), -1);
    EXPECT_FALSE(hero->AttackToward(world.map->MapXToScreenX(far.x), world.map->MapYToScreenY(far.y)));

    for (int i = 0; i < 1000 && hero->IsSkillSetRunning(); ++i) Play(10);
    ASSERT_FALSE(hero->IsSkillSetRunning());
    hero->MoveToPoint(world.map->MapXToScreenX(far.x), world.map->MapYToScreenY(far.y), 0);
    EXPECT_NE(hero->GetMoveTarget(), VyLib::IntPos(-1, -1)) << "once the set is over, clicks walk again";
}

} // namespace
