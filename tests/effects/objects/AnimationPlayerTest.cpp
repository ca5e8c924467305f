// Cross-fades, freezing, pausing and the clock of the mesh animation player,
// on animation states of the engine that need no entity.
#include <OGRE/OgreAnimationState.h>

#include <gtest/gtest.h>

#include "effects/objects/AnimationPlayer.h"

namespace {

using VyLib::CAnimationPlayer;

// Steps the mesh animation player over bare engine animation states and checks the weights and
// time positions that come out. The fixture holds three states of known length and one player; a
// test plays them by name at ticks it makes up, moves on with Update, and reads either the
// player's entry or the engine's own state. Ticks are milliseconds and each step works from the
// difference to the one before, while lengths and time positions are seconds.
class AnimationPlayer : public ::testing::Test {
protected:
    AnimationPlayer()
    {
        states.createAnimationState("stand", 0, 2.0f);
        states.createAnimationState("walk", 0, 1.0f);
        states.createAnimationState("attack", 0, 0.6f);
    }
    // Returns -1 for a name that has left the table, which no real weight can equal, so a
    // comparison fails plainly instead of reading through null.
    float Weight(const char* name) const
    {
        const CAnimationPlayer::Entry* e = player.Find(name);
        return e ? e->weight : -1.0f;
    }
    float Time(const char* name) { return states.getAnimationState(name)->getTimePosition(); }

    // Declared before the player, so it is destroyed after it: the states outlive the player that
    // was given their address.
    Ogre::AnimationStateSet states;
    CAnimationPlayer player;
};

TEST_F(AnimationPlayer, CrossFadeWeightsFollowElapsedTimeAndTheOutgoingSpeed)
{
    struct Case {
        float oldSpeed;
        int32_t blend;
        uint32_t at;
        float stand;   // -1: gone from the table
        float walk;
    };
    // A fade-out runs at the outgoing animation's own speed: 50 ms of a 200 ms blend at speed 2
    // takes 50 * 2 / 200 = 0.5 from "stand", while "walk" has gained only 0.25. The sign of the
    // blend time or of the old speed makes no difference, and a blend of 0 is complete at once,
    // even with no time elapsed.
    const Case kCases[] = {
        {1.0f, 200, 1050, 0.75f, 0.25f}, {1.0f, 200, 1100, 0.5f, 0.5f}, {1.0f, 200, 1200, -1, 1.0f},
        {2.0f, 200, 1050, 0.5f, 0.25f},  {2.0f, 200, 1100, -1, 0.5f},   {1.0f, -200, 1100, 0.5f, 0.5f},
        {-1.0f, 200, 1100, 0.5f, 0.5f},  {1.0f, 0, 1000, -1, 1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "old speed " << c.oldSpeed << " blend " << c.blend << " at " << c.at);
        CAnimationPlayer p;
        p.Play(&states, "stand", true, 0, c.oldSpeed, 1000);
        p.Play(&states, "walk", true, c.blend, 1.0f, 1000);
        p.Update(c.at, 1.0f);
        const CAnimationPlayer::Entry* stand = p.Find("stand");
        if (c.stand < 0) {
            EXPECT_EQ(stand, nullptr);
            EXPECT_FALSE(states.getAnimationState("stand")->getEnabled());
        } else {
            ASSERT_NE(stand, nullptr);
            EXPECT_FLOAT_EQ(stand->weight, c.stand);
            EXPECT_FLOAT_EQ(states.getAnimationState("stand")->getWeight(), c.stand);
        }
        ASSERT_NE(p.Find("walk"), nullptr);
        EXPECT_FLOAT_EQ(p.Find("walk")->weight, c.walk);
        p.Clear();
    }
}

TEST_F(AnimationPlayer, AnAnimationFadingOutFadesBackInFromItsWeight)
{
    player.Play(&states, "stand", true, 0, 1.0f, 1000);
    player.Play(&states, "walk", true, 200, 1.0f, 1000);
    player.Update(1100, 1.0f);
    // Played again at weight 0.5, it keeps that weight and climbs from there: 50 ms later it has
    // 0.5 + 50 / 200 = 0.75. Starting again from 0 would make the pose jump.
    player.Play(&states, "stand", true, 200, 1.0f, 1100);
    EXPECT_FLOAT_EQ(Weight("stand"), 0.5f);
    player.Update(1150, 1.0f);
    EXPECT_FLOAT_EQ(Weight("stand"), 0.75f);
    EXPECT_FLOAT_EQ(Weight("walk"), 0.25f);
    // The fade-in ends at exactly 1 once it passes it.
    player.Update(1300, 1.0f);
    EXPECT_FLOAT_EQ(Weight("stand"), 1.0f);
    EXPECT_FALSE(player.Find("stand")->fadingIn);
    EXPECT_EQ(player.Find("walk"), nullptr);
}

TEST_F(AnimationPlayer, FreezingHoldsBothPosesUntilTheNewOneHasFadedIn)
{
    player.Play(&states, "stand", true, 0, 1.0f, 1000);
    player.Update(1500, 1.0f);
    EXPECT_FLOAT_EQ(Time("stand"), 0.5f);
    player.Play(&states, "walk", true, 200, 1.0f, 1500);
    player.Freeze(true);
    player.Update(1600, 1.0f);
    EXPECT_FLOAT_EQ(Time("stand"), 0.5f);
    EXPECT_FLOAT_EQ(Time("walk"), 0.0f);
    EXPECT_FLOAT_EQ(Weight("walk"), 0.5f);
    // 201 ms exceed the 200 ms blend, so this step ends the freeze. It adds no time itself: the
    // next 100 ms bring "walk" to 0.1 and not to 0.201.
    player.Update(1701, 1.0f);   // the fade-in completes: time runs again
    EXPECT_FALSE(player.IsFrozen());
    EXPECT_EQ(player.Find("stand"), nullptr);
    player.Update(1801, 1.0f);
    EXPECT_FLOAT_EQ(Time("walk"), 0.1f);
}

TEST_F(AnimationPlayer, APauseIsNeverFedToTheNextStep)
{
    player.Play(&states, "stand", true, 0, 1.0f, 1000);
    player.Update(1100, 1.0f);
    player.Pause(true, 1100);
    EXPECT_EQ(player.CurrentTime(4000), 1100u);
    // A step during the pause must add nothing. The expected 0.2 s is the 100 ms before the pause
    // plus the 100 ms from 6100 to 6200.
    player.Update(3000, 1.0f);
    player.Pause(false, 6100);
    player.Update(6200, 1.0f);
    EXPECT_FLOAT_EQ(Time("stand"), 0.2f);
}

TEST_F(AnimationPlayer, ElapsedTimeAcrossTheTickWrapIsTheSmallDifference)
{
    player.Play(&states, "stand", true, 0, 1.0f, 0xFFFFFF00u);
    // Unsigned subtraction carries over the wrap: 0x100 - 0xFFFFFF00 = 0x200, which is 512 ms.
    player.Update(0x100u, 1.0f);
    EXPECT_EQ(player.GetElapsed(), 0x200u);
    EXPECT_NEAR(Time("stand"), 0.512f, 1e-4f);
}

TEST_F(AnimationPlayer, DoneMeansEveryAnimationReachedItsEnd)
{
    EXPECT_TRUE(player.IsDone());
    player.Play(&states, "stand", true, 0, 1.0f, 0);
    player.Update(5000, 1.0f);
    EXPECT_FALSE(player.IsDone()) << "a looping animation is never done";
    // The blend of 0 removes the looping "stand"; while that stayed in the table, the player could
    // not be done. "attack" lasts 0.6 s, so 300 ms is too early and 700 ms is past its end.
    player.Play(&states, "attack", false, 0, 1.0f, 5000);
    player.Update(5300, 1.0f);
    EXPECT_FALSE(player.IsDone());
    player.Update(5700, 1.0f);
    EXPECT_TRUE(player.IsDone());
}

TEST_F(AnimationPlayer, AnUnknownNameChangesNothingAndStoppingFadesEverythingOut)
{
    player.Play(&states, "stand", true, 0, 1.0f, 100);
    player.Play(&states, "fly", true, 0, 1.0f, 200);
    ASSERT_EQ(player.GetTable().size(), 1u);
    EXPECT_FLOAT_EQ(Weight("stand"), 1.0f);
    player.Stop(100);
    // Half the weight is left because the 100 ms fade counts from tick 200, the time of the
    // refused Play: 50 of 100 ms have passed. The refused call thus still moves the player's
    // clock.
    player.Update(250, 1.0f);
    EXPECT_FLOAT_EQ(Weight("stand"), 0.5f);
    player.Update(300, 1.0f);
    EXPECT_TRUE(player.GetTable().empty());
    player.Play(&states, "stand", true, 0, 1.0f, 300);
    player.Stop(0);
    player.Update(300, 1.0f);
    EXPECT_TRUE(player.GetTable().empty());
}

} // namespace
