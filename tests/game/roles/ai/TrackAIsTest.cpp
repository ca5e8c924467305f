/*
 * Checks when the tracking controllers chase, halt, go home or stay put, using a small AI list
 * written out below. The fixture builds its world from that list; a test then places enemies and
 * either binds a row to one with SetAI or has the factory build the controller on its own.
 * Simulated time runs for a set span, after which positions, movement or the controller's settings
 * are compared. The expected distances and rectangles follow from the rows, so a changed row needs
 * its tests worked out again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "game/roles/ai/AttackAIs.h"
#include "game/roles/ai/MoveAIs.h"
#include "game/roles/ai/TrackAIs.h"
#include "tests/game/roles/ai/AITestSupport.h"

namespace {

// Rows refer to each other by code: 60 moves by row 30 and attacks by row 50, and row 30 in turn
// names 10 for idling and 11 for being near. A -1 in such a place means no controller. Row 24
// stops after the chase distance and row 61 names itself, both on purpose.
const char* const kAIList = "// code description kind parameters\n"
                            "10 Home 1\n"
                            "11 Face 11 -1\n"
                            // chase, territory l t r b, re-path, idle, stop, near
                            "20 Always 41 0 -1 -1 -1 -1 0 -1 0 -1\n"
                            "21 Near 41 300 -1 -1 -1 -1 0 -1 0 -1\n"
                            "22 Ground 41 300 500 100 700 500 0 -1 0 -1\n"
                            "23 Halting 41 0 -1 -1 -1 -1 200 -1 60 -1\n"
                            "24 Short 41 300\n"
                            // chase, width, height, re-path, idle, stop, near
                            "30 Local 42 200 400 200 100 10 40 11\n"
                            "40 Straight 40 50 11\n"
                            "50 Bite 50 -1\n"
                            "60 Hunter 100 30 50\n"
                            "61 Loop 100 61 50\n";

class TrackAIs : public ::testing::Test {
protected:
    AITest::World w{kAIList};
};

TEST_F(TrackAIs, APathFindingTrackerChasesByItsDistanceAndItsTerritory)
{
    // Distances count from the role at (400, 300): (600, 300) is 200 away, while (750, 550) is
    // about 430 away and also outside row 22's rectangle of 500 to 700 by 100 to 500. (700, 450)
    // is about 335 away with x exactly on the right edge, so neither rule lets it be chased.
    struct Case {
        int32_t code;
        VyLib::IntPos target;
        bool chases;
    } cases[] = {
        {20, {750, 550}, true},    // no limits: always
        {21, {600, 300}, true},    // within 300
        {21, {750, 550}, false},
        {22, {750, 550}, false},   // outside both
        {22, {650, 450}, true},    // strictly inside the territory
        {22, {700, 450}, false},   // on its edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " at " << c.target.x << "," << c.target.y);
        CEnemyRole* role = w.Enemy(VyLib::IntPos(400, 300));
        CEnemyRole* target = w.Enemy(c.target, 102);
        role->SetAI(c.code);
        role->GetAI()->SetTarget(target);
        // These rows have no re-path interval, so the first move may wait up to 100 ms; 200 ms
        // leaves room for it.
        w.RunFor(200);
        EXPECT_EQ(role->IsMoving(), c.chases);
        EXPECT_EQ(role->GetApproachTarget(), c.chases ? target->GetId() : -1);
        // Both go before the next case, which places a new pair on the same map.
        w.roles.RemoveRole(role->GetId());
        w.roles.RemoveRole(target->GetId());
    }
}

TEST_F(TrackAIs, ClonesOfAPrototypeWithoutAnIntervalMakeTheirFirstMovesAtRandomBelow100Ms)
{
    // This first build is not measured; only the later ones in the loop are.
    ASSERT_NE(w.factory.CreateAI(20), nullptr);
    const uint32_t now = static_cast<uint32_t>(w.clock.Now());
    std::set<uint32_t> delays;
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<CRoleAIController> ai = w.factory.CreateAI(20);
        auto* track = dynamic_cast<CPathFindingTrackAI*>(ai.get());
        ASSERT_NE(track, nullptr);
        // The subtraction is unsigned, so a last move set before now would wrap to a huge number
        // and fail as well.
        EXPECT_LT(track->GetLastMove() - now, 100u);
        delays.insert(track->GetLastMove() - now);
    }
    EXPECT_GT(delays.size(), 1u);
}

TEST_F(TrackAIs, InsideTheStopDistanceATrackerWithoutANearControllerHalts)
{
    CEnemyRole* role = w.Enemy(VyLib::IntPos(200, 300));
    CEnemyRole* target = w.Enemy(VyLib::IntPos(600, 300), 102);
    role->SetAI(23);
    role->GetAI()->SetTarget(target);
    // Row 23 sets no chase limit, so 400 apart is fine. The loop ends on reaching 60, or after 300
    // frames (6 s) if the role never arrives.
    for (int i = 0; i < 300 && w.world.map->DistanceSquared(role->GetPosition(), target->GetPosition()) > 60 * 60; ++i)
        w.Frame(20);
    // Two re-path intervals of 200 ms pass here, time enough for a tracker that had not really
    // halted to set off again.
    w.RunFor(400);
    EXPECT_FALSE(role->IsMoving());
    EXPECT_LE(w.world.map->DistanceSquared(role->GetPosition(), target->GetPosition()), 60 * 60);
    // The lower bound shows that it stopped near the edge of the stop distance and did not run on
    // up to the target.
    EXPECT_GT(w.world.map->DistanceSquared(role->GetPosition(), target->GetPosition()), 30 * 30);
}

TEST_F(TrackAIs, ATravellingTerritoryIsCentredWhereTheRoleStarts)
{
    CEnemyRole* role = w.Enemy(VyLib::IntPos(400, 300));
    role->SetAI(30);
    auto* local = dynamic_cast<CLocalPathFindingTrackAI*>(role->GetAI());
    ASSERT_NE(local, nullptr);
    // Half of 400 by 200 on each side of (400, 300) gives 200 to 600 by 200 to 400.
    EXPECT_EQ(local->GetTerritory(), VyLib::IntRect(200, 200, 600, 400));
    EXPECT_EQ(local->GetCentre(), VyLib::IntPos(400, 300));
    // A width of zero switches the territory off, shown as all -1, but the centre is kept for the
    // next size.
    local->SetTerritorySize(0, 100);
    EXPECT_EQ(local->GetTerritory(), VyLib::IntRect(-1, -1, -1, -1));
    local->SetTerritorySize(100, 60);
    EXPECT_EQ(local->GetTerritory(), VyLib::IntRect(350, 270, 450, 330)) << "round the same centre again";
}

TEST_F(TrackAIs, AHunterOutOfReachGoesHomeAndComesBackForATargetOnItsGround)
{
    CEnemyRole* hunter = w.Enemy(VyLib::IntPos(400, 300));
    CEnemyRole* prey = w.Enemy(VyLib::IntPos(480, 300), 102);
    hunter->SetAI(60);
    hunter->SetAITarget(prey->GetId());
    w.RunFor(1500);
    // The margin of 45 lies just above row 30's stop distance of 40.
    EXPECT_LE(w.world.map->DistanceSquared(hunter->GetPosition(), prey->GetPosition()), 45 * 45) << "closed in";
    // The prey runs far off the hunter's ground: it trots home.
    prey->SetMapPosition(VyLib::IntPos(760, 560));
    // Moved by hand to about 179 from home, yet still on its ground. The prey is now about 269
    // away, past the chase distance of 200, so the walk back must come from the idle row.
    hunter->SetMapPosition(VyLib::IntPos(560, 380));
    w.RunFor(3000);
    EXPECT_LE(w.world.map->DistanceSquared(hunter->GetPosition(), VyLib::IntPos(400, 300)), 10 * 10);
    // Back on its ground, the prey is hunted again.
    prey->SetMapPosition(VyLib::IntPos(560, 320));
    w.RunFor(2000);
    EXPECT_LE(w.world.map->DistanceSquared(hunter->GetPosition(), prey->GetPosition()), 45 * 45);
}

TEST_F(TrackAIs, AStraightTrackerWalksAtItsTargetEveryFrameWithoutSteeringRoundOthers)
{
    CEnemyRole* role = w.Enemy(VyLib::IntPos(200, 300));
    CEnemyRole* target = w.Enemy(VyLib::IntPos(500, 300), 102);
    role->SetAI(40);
    role->GetAI()->SetTarget(target);
    w.Frame(20);
    EXPECT_TRUE(role->IsMoving());
    EXPECT_FALSE(role->AvoidsBlockers());
    target->SetMapPosition(VyLib::IntPos(500, 100));
    w.Frame(20);
    // One frame is enough for the new destination: this kind waits for no re-path interval.
    EXPECT_EQ(role->GetDestination(), VyLib::IntPos(500, 100));
}

TEST_F(TrackAIs, ARowThatNamesItselfBuildsItsOwnPlaceEmptyAndAShortRowBuildsWithDefaults)
{
    std::unique_ptr<CRoleAIController> loop = w.factory.CreateAI(61);
    auto* tracer = dynamic_cast<CTracerAI*>(loop.get());
    ASSERT_NE(tracer, nullptr);
    // The self-reference is left null instead of being built without end, while the attack place
    // beside it is still filled from row 50.
    EXPECT_EQ(tracer->GetMoveAI(), nullptr);
    EXPECT_NE(tracer->GetAttackAI(), nullptr);
    std::unique_ptr<CRoleAIController> shortRow = w.factory.CreateAI(24);
    auto* track = dynamic_cast<CPathFindingTrackAI*>(shortRow.get());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetTerritory(), VyLib::IntRect(-1, -1, -1, -1));
    EXPECT_EQ(track->GetIdleAI(), nullptr);
    EXPECT_EQ(track->GetNearAI(), nullptr);
    EXPECT_EQ(track->GetStopDistance(), 0);
}

TEST_F(TrackAIs, ATracerOnANonPlayerCharacterDoesNothing)
{
    // A non-player character drives its controller through the inner hooks.
    CNPCRole* npc = w.NPC(VyLib::IntPos(400, 300));
    CEnemyRole* target = w.Enemy(VyLib::IntPos(600, 300), 102);
    // The tracer is held here and not bound with SetAI, so the loop below has to call its hooks by
    // hand.
    std::unique_ptr<CRoleAIController> tracer = w.factory.CreateAI(60);
    ASSERT_NE(tracer, nullptr);
    tracer->SetTarget(target);
    tracer->OnStart(*npc);
    for (int i = 0; i < 25; ++i) {
        w.Frame(20);
        tracer->DoUpdate(*npc, w.clock.Now());
    }
    EXPECT_FALSE(npc->IsMoving());
    EXPECT_EQ(npc->GetPosition(), VyLib::IntPos(400, 300));
}

} // namespace
