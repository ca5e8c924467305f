/*
 * Checks the controllers that move or turn a role: fleeing, random walks, going home, facing a
 * target and stepping out of a crowd. Most are bound through the AI list below, and a few are
 * built directly to pin down their parameters. A controller takes its decision in DoUpdate, so
 * some tests call that once and read the destination, while others run frames and look at where
 * the role ended up. What a controller remembers from its start, such as its home or the centre of
 * its area, is fixed by where the role stands when SetAI is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/math/GameMath.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/ai/MoveAIs.h"
#include "tests/game/roles/ai/AITestSupport.h"

namespace {

// A row is a code, a name, a kind and that kind's parameters. For kind 2 these are the relative
// flag, the four edges of the area, the wait flag and the two wait lengths. Row 15 stops after the
// first of them on purpose.
const char* const kAIList = "// code description kind parameters\n"
                            "10 Home 1\n"
                            "11 Flee 10 150\n"
                            "12 Face 11 -1\n"
                            "13 Wander 2 1 -100 -50 100 50 1 500 200\n"
                            "14 Restless 2 0 -1 -1 -1 -1 0 -30 -10\n"
                            "15 ShortWander 2 1\n";

class MoveAIs : public ::testing::Test {
protected:
    AITest::World w{kAIList};
};

// The role stands at x 400 and row 11 flees at 150: a target at 250 is exactly 150 away and counts
// as too near, while one at 249 is 151 away and does not.
TEST_F(MoveAIs, AFleeingRoleRunsFromATargetAtOrInsideItsDistanceAndStaysPutFartherAway)
{
    struct Case {
        int32_t targetX;
        bool flees;
    } cases[] = {{250, true}, {300, true}, {249, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetX);
        CEnemyRole* role = w.Enemy(VyLib::IntPos(400, 300));
        CEnemyRole* target = w.Enemy(VyLib::IntPos(c.targetX, 300), 102);
        role->SetAI(11);
        role->GetAI()->SetTarget(target);
        // Called directly, so the decision is read before a frame has moved the role.
        role->GetAI()->DoUpdate(*role, w.clock.Now());
        auto* flee = dynamic_cast<CFleeAI*>(role->GetAI());
        ASSERT_NE(flee, nullptr);
        EXPECT_EQ(role->IsMoving(), c.flees);
        if (c.flees) {
            // Straight away from the target, 20 px farther on the horizontal.
            EXPECT_EQ(flee->GetDestination(), VyLib::IntPos(c.targetX + 170, 300));
            w.RunFor(2000);
            EXPECT_GT(w.world.map->DistanceSquared(role->GetPosition(), target->GetPosition()), 150 * 150);
        }
        // Both leave before the next case, which puts its roles on the same row.
        w.roles.RemoveRole(role->GetId());
        w.roles.RemoveRole(target->GetId());
    }
}

// In the first case the straight goal is 200 - 210 = -10, and in the second 120 - 170 = -50, both
// off the map. Left of the target there is still room at 200 - 190 = 10, so that search ends at
// 200 - 95 = 105. 120 - 150 = -30 leaves none, and the check accepts any x up to 799.
TEST_F(MoveAIs, AFleeingRoleCornerOnTheLeftSearchesOnlyLeftOfTheTargetWhenTheMapAllows)
{
    // The straight way out lies off the map, so the random box decides.
    struct Case {
        int32_t fleeDistance;
        int32_t targetX;
        int32_t maxX;   // the box's right edge
    } cases[] = {{190, 200, 200 - 95}, {150, 120, 799}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fleeDistance);
        int found = 0;
        // A random search may find nothing for a given seed and leaves the destination at (-1,
        // -1). Thirty seeds are tried, and at least one has to succeed or the limits would never
        // be tested.
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            Sys::SeedRandom(seed);
            CEnemyRole* role = w.Enemy(VyLib::IntPos(15, 300));
            CEnemyRole* target = w.Enemy(VyLib::IntPos(c.targetX, 300), 102);
            CFleeAI flee(c.fleeDistance);
            flee.SetTarget(target);
            flee.DoUpdate(*role, w.clock.Now());
            const VyLib::IntPos to = flee.GetDestination();
            if (to != VyLib::IntPos(-1, -1)) {
                ++found;
                EXPECT_LE(to.x, c.maxX);
                EXPECT_GT(w.world.map->DistanceSquared(to, target->GetPosition()),
                          int64_t(c.fleeDistance) * c.fleeDistance);
            }
            w.roles.RemoveRole(role->GetId());
            w.roles.RemoveRole(target->GetId());
        }
        EXPECT_GT(found, 0);
    }
}

TEST_F(MoveAIs, ARandomWalkWaitsBetweenItsWaitsInEitherOrderAndNotAtAllWhenBothAreNegative)
{
    CEnemyRole* role = w.Enemy(VyLib::IntPos(400, 300));
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Sys::SeedRandom(seed);
        // The longer wait is given first, and the result must still lie between 200 and 500.
        CRandomWalkAI walk(true, VyLib::IntRect(-100, -50, 100, 50), true, 500, 200);
        walk.DoUpdate(*role, 1000);
        EXPECT_GE(walk.GetWaitLength(), 200u);
        EXPECT_LE(walk.GetWaitLength(), 500u);
    }
    // Row 14 has waits of -30 and -10 and no area.
    role->SetAI(14);
    role->GetAI()->DoUpdate(*role, w.clock.Now());
    EXPECT_TRUE(role->IsMoving()) << "no wait: off at once, anywhere on the map";
}

TEST_F(MoveAIs, ARelativeRandomWalkWandersInsideItsAreaRoundWhereItStarted)
{
    CEnemyRole* role = w.Enemy(VyLib::IntPos(400, 300));
    role->SetAI(13);
    auto* walk = dynamic_cast<CRandomWalkAI*>(role->GetAI());
    ASSERT_NE(walk, nullptr);
    // The edges are offsets from the role's place at SetAI: 400 - 100, 300 - 50, 400 + 100 and 300
    // + 50.
    EXPECT_EQ(walk->GetArea(), VyLib::IntRect(300, 250, 500, 350));
    int walks = 0;
    for (int i = 0; i < 600; ++i) {
        // Sampled before the frame, so that only the change from standing to moving counts as a
        // new walk. The 600 frames cover 12 seconds.
        const bool moving = role->IsMoving();
        w.Frame(20);
        if (!moving && role->IsMoving()) {
            ++walks;
            const VyLib::IntPos to = role->GetDestination();
            // The goal may lie 10 px outside the area and the role 15 px, which leaves room for
            // small corrections on the way.
            EXPECT_TRUE(VyLib::IntRect(290, 240, 510, 360).Contains(to)) << to.x << "," << to.y;
        }
        EXPECT_TRUE(VyLib::IntRect(285, 235, 515, 365).Contains(role->GetPosition()));
    }
    EXPECT_GE(walks, 3);
}

TEST_F(MoveAIs, AShortRowReadsTheMissingParametersAsNotGiven)
{
    CEnemyRole* role = w.Enemy(VyLib::IntPos(400, 300));
    role->SetAI(15);
    auto* walk = dynamic_cast<CRandomWalkAI*>(role->GetAI());
    ASSERT_NE(walk, nullptr);
    // The missing edges stay -1 even though the row is relative. Had they been shifted by the
    // start, they would read 399 and 299.
    EXPECT_EQ(walk->GetArea(), VyLib::IntRect(-1, -1, -1, -1)) << "no area: the whole map";
    w.RunFor(100);
    EXPECT_TRUE(role->IsMoving()) << "no wait";
}

TEST_F(MoveAIs, GoingHomeWalksBackToWhereTheControllerStarted)
{
    CEnemyRole* role = w.Enemy(VyLib::IntPos(200, 200));
    role->SetAI(10);
    // Put about 360 px away after the controller has started, so the way back leads to (200, 200)
    // and not to where the role stands now.
    role->SetMapPosition(VyLib::IntPos(500, 400));
    w.RunFor(4000);
    EXPECT_LE(w.world.map->DistanceSquared(role->GetPosition(), VyLib::IntPos(200, 200)), 10 * 10);
    EXPECT_FALSE(role->IsMoving());
}

TEST_F(MoveAIs, AFacingControllerTurnsTheRoleTowardItsTarget)
{
    CNPCRole* npc = w.NPC(VyLib::IntPos(400, 300));
    CEnemyRole* visitor = w.Enemy(VyLib::IntPos(400, 200));
    npc->SetAI(12);
    npc->GetAI()->SetTarget(visitor);
    w.RunFor(2000);
    EXPECT_NEAR(AngleDifference(npc->GetFacing(), kPi / 2), 0.0f, 0.05f) << "up the screen";
    // Built with 0, this one completes the turn within a single Update, with no frames run.
    CFacingAI atOnce(0);
    CEnemyRole* fighter = w.Enemy(VyLib::IntPos(400, 300), 102);
    atOnce.SetTarget(visitor);
    atOnce.Update(*fighter, w.clock.Now());
    EXPECT_NEAR(AngleDifference(fighter->GetFacing(), kPi / 2), 0.0f, 0.01f);
}

TEST_F(MoveAIs, TheAvoidCrashControllerWalksARoleOutOfOthersAndLeavesOnceItStandsFree)
{
    CEnemyRole* bound = w.Enemy(VyLib::IntPos(400, 300), 102);
    // On exactly the same spot as the first, so the two overlap from the start.
    CEnemyRole* other = w.Enemy(VyLib::IntPos(400, 300), 102);
    bound->SetAI(10);
    // The temporary controller goes on top of the bound one, which is kept and takes over again
    // when the temporary one is done.
    bound->PushTempAI(0);
    ASSERT_NE(dynamic_cast<CAvoidCrashAI*>(bound->GetAI()), nullptr);
    EXPECT_EQ(bound->blockLevel, 2) << "passes through the others on its way out";
    // Stops as soon as the temporary controller has left, and gives up after 400 frames, or 8
    // seconds, so a stuck role fails the next check instead of hanging.
    for (int i = 0; i < 400 && dynamic_cast<CAvoidCrashAI*>(bound->GetAI()); ++i) w.Frame(20);
    EXPECT_NE(dynamic_cast<CGoHomeAI*>(bound->GetAI()), nullptr) << "the bound controller is back";
    EXPECT_EQ(bound->blockLevel, 1);
    // False means that nothing blocks the place where the role has come to stand.
    EXPECT_FALSE(bound->TestStandSpace(bound->GetPosition(), 0));

    // A role standing free keeps its controller.
    w.roles.RemoveRole(other->GetId());
    bound->PushTempAI(0);
    EXPECT_NE(dynamic_cast<CGoHomeAI*>(bound->GetAI()), nullptr);
}

} // namespace
