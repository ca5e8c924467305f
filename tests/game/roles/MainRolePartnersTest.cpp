/*
 * Exercises the hero's partners through the hero's own calls. Adding a partner gives the hero a
 * record, calling it puts a role into the field, and withdrawing it writes HP and experience back
 * to the record and starts a cooldown. An ordinary call is refused without a record, during a
 * cooldown, or while the partner is fallen or locked, so the tests build up these states in order.
 * Play moves game time, and the partner's role lives in the shared role manager, where it can also
 * be removed without the hero being told.
 */
#include <gtest/gtest.h>

#include "tests/game/roles/HeroBelongingsSupport.h"

namespace {

constexpr int32_t kHealer = 201;
constexpr int32_t kWolf = 101;

class MainRolePartnersTest : public HeroTest::HeroField {
protected:
    // A result of -1 means the hero has no record of the partner at all. That differs from
    // kPartnerNotOwned, the state of a record left behind by a removal.
    int32_t State(int32_t code) const { return hero->GetPartnerState(code); }
};

TEST_F(MainRolePartnersTest, APartnerGoesFromAddedToCalledToWithdrawnWithACooldown)
{
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(State(kHealer), -1);
    EXPECT_FALSE(hero->CallPartner(kHealer)) << "no record";
    hero->AddPartner(kHealer, 1);
    EXPECT_EQ(State(kHealer), kPartnerAvailable);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    EXPECT_EQ(State(kHealer), kPartnerInField);
    CPartnerRole* partner = hero->GetCurrentPartner();
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(hero->GetPartnerCode(), kHealer);
    EXPECT_NE(roles.FindRole(partner->GetRoleId()), nullptr);
    EXPECT_TRUE(hero->CallPartner(kHealer)) << "already in the field";

    partner->SetHP(30);
    hero->WithdrawPartner();
    EXPECT_EQ(hero->GetCurrentPartner(), nullptr);
    EXPECT_EQ(State(kHealer), kPartnerAvailable);
    EXPECT_EQ(hero->FindPartnerRecord(kHealer)->HP, 30);
    // The pair holds the end time and the full length in milliseconds. No time is played after the
    // withdrawal, so the end is exactly now plus 30000.
    EXPECT_EQ(hero->GetPartnerCooldown(kHealer), std::make_pair(int32_t(Now()) + 30000, 30000));
    EXPECT_FALSE(hero->CallPartner(kHealer)) << "cooling down";
    hero->ClearPartnerCoolDown(kHealer);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    EXPECT_EQ(hero->GetCurrentPartner()->GetHP(), 30) << "it comes back as it left";
}

TEST_F(MainRolePartnersTest, CallingTheFirstCallableTakesTheOneNotCoolingDown)
{
    hero->AddPartner(kWolf, 1);
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kWolf));
    hero->WithdrawPartner();
    // Passing -1 asks for whichever partner can be called. The wolf was added first but has just
    // been withdrawn, so the healer is taken.
    ASSERT_TRUE(hero->CallPartner(-1));
    EXPECT_EQ(hero->GetPartnerCode(), kHealer);
    // Calling a second partner withdraws the first, which starts cooling down.
    hero->ClearPartnerCoolDown(kWolf);
    ASSERT_TRUE(hero->CallPartner(kWolf));
    EXPECT_EQ(State(kHealer), kPartnerAvailable);
    EXPECT_GT(hero->FindPartnerRecord(kHealer)->cooldownEnd, int32_t(Now()));
}

TEST_F(MainRolePartnersTest, AFallenPartnerMustBeRaisedAndComesBackWithOneHP)
{
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    hero->GetCurrentPartner()->Die(Now(), -1);
    // 1990 ms falls just short of the 2000 ms delay, and the next 30 ms bring the total to 2020,
    // so the two checks bracket the withdrawal.
    Play(1990);
    EXPECT_NE(hero->GetCurrentPartner(), nullptr);
    Play(30);
    EXPECT_EQ(hero->GetCurrentPartner(), nullptr) << "withdrawn 2000 ms after its death";
    EXPECT_EQ(State(kHealer), kPartnerFallen);
    EXPECT_EQ(hero->FindPartnerRecord(kHealer)->HP, 1);
    // With the cooldown out of the way, the refusal below is due to the fallen state.
    hero->ClearPartnerCoolDown(kHealer);
    EXPECT_FALSE(hero->CallPartner(kHealer));
    hero->RaisePartner(kHealer);
    EXPECT_EQ(State(kHealer), kPartnerAvailable);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    EXPECT_EQ(hero->GetCurrentPartner()->GetHP(), 1);
}

TEST_F(MainRolePartnersTest, LockingWithdrawsAndUnlockingFreesAgain)
{
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    hero->LockPartner(kHealer);
    EXPECT_EQ(hero->GetCurrentPartner(), nullptr);
    EXPECT_EQ(State(kHealer), kPartnerLocked);
    // Clearing the cooldown leaves the lock as the reason for the refusal that follows.
    hero->ClearPartnerCoolDown(kHealer);
    EXPECT_FALSE(hero->CallPartner(kHealer));
    hero->UnlockPartner(kHealer);
    EXPECT_EQ(State(kHealer), kPartnerAvailable);
    EXPECT_TRUE(hero->CallPartner(kHealer));
}

TEST_F(MainRolePartnersTest, AForcedCallRaisesAFallenPartnerAtFullHealthAndHoldsItInTheField)
{
    hero->AddPartner(kHealer, 1);
    hero->AddPartner(kWolf, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    hero->GetCurrentPartner()->Die(Now(), -1);
    hero->WithdrawFallenPartner(kHealer);
    hero->LockPartner(kHealer);
    EXPECT_EQ(State(kHealer), kPartnerFallenLocked);
    ASSERT_TRUE(hero->ForceCallPartner(kHealer));
    EXPECT_EQ(State(kHealer), kPartnerForced);
    EXPECT_EQ(hero->GetLockedPartner(), kHealer);
    CPartnerRole* partner = hero->GetCurrentPartner();
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->GetHP(), partner->GetMaxHP());
    hero->WithdrawPartner();
    EXPECT_EQ(hero->GetCurrentPartner(), partner) << "a locked partner stays";
    EXPECT_FALSE(hero->CallPartner(kWolf)) << "another is locked out";
    // Unlocking a forced partner leaves it in the field under the ordinary kPartnerInField state,
    // whereas the partner unlocked outside the field in the test above went back to available.
    hero->UnlockPartner(kHealer);
    EXPECT_EQ(State(kHealer), kPartnerInField);
    EXPECT_EQ(hero->GetLockedPartner(), -1);
}

TEST_F(MainRolePartnersTest, RemovingAPartnerGivesItsTwoItemsBackToTheBag)
{
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    const int32_t a = NewItem(1005), b = NewItem(1005);
    hero->GetCurrentPartner()->SetEquip(5, a);
    hero->GetCurrentPartner()->SetEquip(6, b);
    hero->RemovePartner(kHealer);
    EXPECT_EQ(State(kHealer), kPartnerNotOwned);
    EXPECT_EQ(hero->GetCurrentPartner(), nullptr);
    EXPECT_NE(hero->FindBagSlot(a), -1);
    EXPECT_NE(hero->FindBagSlot(b), -1);
    // The record outlives the removal: it is marked as not owned, its equipment field is emptied
    // and CountPartners leaves it out. Adding the partner again takes the new level, 3.
    EXPECT_EQ(hero->FindPartnerRecord(kHealer)->equip5, -1);
    EXPECT_EQ(hero->CountPartners(), 0);
    hero->AddPartner(kHealer, 3);
    EXPECT_EQ(hero->GetPartnerLevel(kHealer), 3);
}

TEST_F(MainRolePartnersTest, ACalledPartnerIsMovedByItsControllerAloneNotByTheHero)
{
    // This table's healer row names no controller (the sample's names its script).
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    CPartnerRole* partner = hero->GetCurrentPartner();
    ASSERT_EQ(partner->GetAI(), nullptr);
    const VyLib::IntPos placed = partner->GetPosition();
    hero->SetMapPosition(VyLib::IntPos(450, 250));
    Play(3000);
    EXPECT_EQ(partner->GetPosition(), placed);
}

TEST_F(MainRolePartnersTest, TheHerosKillRewardSharesExperienceWithThePartner)
{
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    hero->AddExp(40);
    // The partner gets half of the hero's 40. The withdrawal then stores those 20 in the record,
    // so they are not lost with the role.
    EXPECT_EQ(hero->GetCurrentPartner()->GetEXP(), 20);
    hero->WithdrawPartner();
    EXPECT_EQ(hero->FindPartnerRecord(kHealer)->exp, 20);
}

TEST_F(MainRolePartnersTest, APartnerRemovedBehindTheHerosBackLeavesItsRecordAvailable)
{
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    roles.RemoveRole(hero->GetCurrentPartner()->GetRoleId());
    // One short stretch of play lets the hero notice that the role is gone.
    Play(20);
    EXPECT_EQ(hero->GetCurrentPartner(), nullptr);
    EXPECT_EQ(State(kHealer), kPartnerAvailable);
    // The call succeeds at once without clearing a cooldown, so losing the role this way does not
    // start one as a withdrawal does.
    EXPECT_TRUE(hero->CallPartner(kHealer));
}

} // namespace
