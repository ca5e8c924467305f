// Role effects of the 2-D effect manager: the colour flash and fade, the
// push with jitter, the stop, the shatter, the action, the sprite that
// follows a role, and what happens when a role goes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Random.h"
#include "tests/effects/screen/Effect2DTestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

using Effect2DTest::ColourCall;
using Effect2DTest::Row;
using Effect2DTest::World;

namespace {

// Any id except 0 would do, as role 0 is the hero and is treated differently by flashes.
constexpr int32_t kRole = 5;
constexpr float kQuarterTurn = 1.5707963f;

class Effect2DRoleEffectsTest : public ::testing::Test {
protected:
    Effect2DRoleEffectsTest()
    {
        // Both roles must exist in the host before an effect is attached, or nothing starts. Their
        // positions differ, so a mix-up between them would show.
        world.host.roles[kRole].position = VyLib::IntPos(400, 300);
        world.host.roles[kRole].height = 7;
        world.host.roles[0].position = VyLib::IntPos(100, 100);
        SpriteSource sprite;
        SpriteFrameSource frame;
        // One white 16 x 16 frame is enough for the mark of event 47, which refers to this file as
        // resource 9.
        frame.picture = Picture(16, 16, 0xffffffff);
        sprite.frames.push_back(frame);
        const std::string file = world.AddFile("Effect/mark.Sprite", WriteSpriteFile(sprite));
        world.Tables(
            // 30, 31: flashes in (255, 128, 0): in 100 ms, held 200, out 200.
            Row(30, 7, -1, "0,100,255,128,0,200", 500) + Row(31, 7, -1, "0,100,0,0,255,200", 500) +
                // 32: a flash that runs on for ever.
                Row(32, 7, -1, "0,100,255,255,255,200", 500, 1, -1) +
                // 40: a push of 20 px out in 100 ms and back in 200, no jitter; 41 with jitter 5 and 3.
                Row(40, 8, -1, "0,100,20,0,0", 300) + Row(41, 8, -1, "0,100,20,5,3", 300) +
                // 42: stops the flashes 500 ms later; 43 stops a kind no list holds.
                Row(42, 9, -1, "0,7", 0, 0, 0, {}, {}, 500) + Row(43, 9, -1, "0,12", 0) +
                // 44: shatter the first two parts.
                Row(44, 11, -1, "0,1,1,1,0,0", 0) +
                // 45: act 3 at 150 % every second for 3.5 s, turning at once first.
                Row(45, 18, -1, "0,3,1,150,-1,1", 1000, 1, 3500) +
                // 46: to red and a fifth transparent in 100 ms, held 100, back in 200.
                Row(46, 10, -1, "0,255,0,0,51,100,100", 400) +
                // 47: a mark 100 % of the way from base to head, following the role.
                Row(47, 17, 9, "0,100,1,0,0,0,0,0", 1000) + Row(48, 7, -1, "0,100,255,128,0,200", 500),
            "9 0 0 " + file + "\n");
    }
    // The host records the tints of all roles in one list. Filtering by role keeps the order of
    // the calls, which the tests on replacing and restoring depend on.
    std::vector<ColourCall> TintsOf(int32_t role) const
    {
        std::vector<ColourCall> out;
        for (const ColourCall& c : world.host.tints)
            if (c.role == role) out.push_back(c);
        return out;
    }
    size_t Count(CEffect2DManager::RoleList list) const { return world.manager->GetRoleElements(list).size(); }

    World world;
};

} // namespace

TEST_F(Effect2DRoleEffectsTest, AFlashFadesInHoldsFadesOutAndGivesTheColourBack)
{
    // Steps add up to 50, 150 and 350 ms. Red is 0.5 halfway through the 100 ms in, full while
    // held until 300 ms, and 0.75 after 50 of the 200 ms out.
    world.manager->AttachToRole(30, kRole, 0.0f);
    world.Step(50);
    world.Step(100);
    world.Step(200);
    const auto tints = TintsOf(kRole);
    ASSERT_EQ(tints.size(), 3u);
    EXPECT_FLOAT_EQ(tints[0].r, 0.5f) << "halfway in";
    EXPECT_FLOAT_EQ(tints[0].g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(tints[0].a, 3.0f) << "added to the mesh's colour";
    EXPECT_TRUE(tints[0].always);
    EXPECT_FLOAT_EQ(tints[1].r, 1.0f) << "held";
    EXPECT_FLOAT_EQ(tints[1].g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(tints[2].r, 0.75f) << "a quarter of the way out";
    // 501 ms is past the duration, yet the flash stays listed for one more update so that it can
    // give the colour back. Both steps together send a single tint, the white one.
    world.Step(151);
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 1u);
    world.Step(1);
    const auto after = TintsOf(kRole);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_FLOAT_EQ(after[3].r, 1.0f);
    EXPECT_FLOAT_EQ(after[3].g, 1.0f);
    EXPECT_FLOAT_EQ(after[3].a, 0.0f) << "white, modulated: untinted";
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 0u);
}

// Elements are kept by role id, those of one role in the order they were attached, so the first
// entry is the older flash. The first update marks it as ending, the second removes it.
TEST_F(Effect2DRoleEffectsTest, TheNewerOfTwoFlashesOnARoleReplacesTheOlder)
{
    world.manager->AttachToRole(30, kRole, 0.0f);
    world.manager->AttachToRole(31, kRole, 0.0f);
    world.Step(50);
    const auto& flashes = world.manager->GetRoleElements(CEffect2DManager::kFlashList);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(flashes.begin()->second.state, kEffectEnding);
    world.host.tints.clear();
    world.Step(16);
    const auto tints = TintsOf(kRole);
    // The order of these two tints matters. If the older flash restored white after the newer had
    // set its colour, the role would lose its tint for that frame. The newer is 66 ms into its 100
    // ms, hence a blue of 0.66.
    ASSERT_EQ(tints.size(), 2u);
    EXPECT_FLOAT_EQ(tints[0].a, 0.0f) << "the older puts the colour back";
    EXPECT_NEAR(tints[1].b, 0.66f, 1e-5f) << "the newer goes on";
    EXPECT_EQ(flashes.size(), 1u);
}

TEST_F(Effect2DRoleEffectsTest, FlashesOnDifferentRolesRunSideBySide)
{
    world.manager->AttachToRole(30, kRole, 0.0f);
    world.manager->AttachToRole(31, 0, 0.0f);
    world.Step(50);
    for (const auto& entry : world.manager->GetRoleElements(CEffect2DManager::kFlashList))
        EXPECT_EQ(entry.second.state, kEffectRunning);
}

TEST_F(Effect2DRoleEffectsTest, AFlashSparesTheHeroWhileHisStateFlagIsSetUnlessItIsARageFlash)
{
    world.host.heroStateFlag = true;
    // Event 48 has the same parameters as 30, so what lets 30 and 31 through is the event id and
    // not the colour. Role 0 is the hero, and the refused flash is never added to the list.
    world.manager->AttachToRole(48, 0, 0.0f);
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 0u);
    world.manager->AttachToRole(30, 0, 0.0f);
    world.manager->AttachToRole(31, 0, 0.0f);
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 2u);
    world.manager->AttachToRole(48, kRole, 0.0f);
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 3u) << "other roles flash";
}

TEST_F(Effect2DRoleEffectsTest, EndRoleFlashEndsOnlyThatRolesFlashes)
{
    // Event 32 loops without end, so a flash that disappears here can only have been ended by the
    // call.
    world.manager->AttachToRole(32, kRole, 0.0f);
    world.manager->AttachToRole(32, 0, 0.0f);
    world.Step(16);
    world.manager->EndRoleFlash(kRole);
    world.Step(16);
    const auto& flashes = world.manager->GetRoleElements(CEffect2DManager::kFlashList);
    ASSERT_EQ(flashes.size(), 1u);
    // The key of an element is its role, so the one left belongs to role 0.
    EXPECT_EQ(flashes.begin()->first, 0);
}

TEST_F(Effect2DRoleEffectsTest, AColourFadeGoesToItsColourHoldsAndComesBack)
{
    // The scale runs from white towards (255, 0, 0) with an alpha of 51 / 255 = 0.2. Halfway there
    // green is 0.5 and alpha 1 - 0.8 / 2 = 0.6. At 300 ms, 100 of the 200 ms back have passed,
    // which gives the same values again.
    world.manager->AttachToRole(46, kRole, 0.0f);
    world.Step(50);
    world.Step(100);
    world.Step(150);
    const auto& scales = world.host.scales;
    ASSERT_EQ(scales.size(), 3u);
    EXPECT_NEAR(scales[0].r, 1.0f, 1e-5f);
    EXPECT_NEAR(scales[0].g, 0.5f, 1e-5f);
    EXPECT_NEAR(scales[0].a, 0.6f, 1e-5f);
    EXPECT_NEAR(scales[1].g, 0.0f, 1e-5f);
    EXPECT_NEAR(scales[1].a, 0.2f, 1e-5f);
    EXPECT_NEAR(scales[2].g, 0.5f, 1e-5f);
    EXPECT_NEAR(scales[2].a, 0.6f, 1e-5f);
    world.Step(101);
    // The update after the end sets the full scale of 1 again. Without it the role would keep the
    // colour of the last frame.
    world.Step(1);
    EXPECT_FLOAT_EQ(world.host.scales.back().a, 1.0f);
    EXPECT_FLOAT_EQ(world.host.scales.back().g, 1.0f);
}

TEST_F(Effect2DRoleEffectsTest, APushWithoutJitterMovesTheDrawingOutAndBackAcrossItsAngle)
{
    // A quarter turn points up, which is negative y. Of 20 px, 10 are reached after 50 ms and all
    // after 100; at 200 ms half of the way back is done, so it is 10 again.
    world.manager->AttachToRole(40, kRole, kQuarterTurn);
    world.Step(50);
    EXPECT_EQ(world.host.offsets.back(), VyLib::IntPos(0, -10));
    world.Step(50);
    EXPECT_EQ(world.host.offsets.back(), VyLib::IntPos(0, -20));
    world.Step(100);
    EXPECT_EQ(world.host.offsets.back(), VyLib::IntPos(0, -10));
    world.Step(101);
    // A last offset of (0, 0) is written before the push is removed, so the drawing doesn't stay
    // displaced. The push works through this offset and leaves the role's height alone.
    world.Step(1);
    EXPECT_EQ(world.host.offsets.back(), VyLib::IntPos(0, 0));
    EXPECT_EQ(world.host.roles[kRole].height, 7) << "the height is kept";
    EXPECT_EQ(Count(CEffect2DManager::kPushList), 0u);
}

TEST_F(Effect2DRoleEffectsTest, APushJittersAcrossItsDirectionWithinItsLimit)
{
    // A fixed seed makes the shaking the same in every run, so the check that it moved at all
    // can't fail by chance.
    Sys::SeedRandom(11);
    world.manager->AttachToRole(41, kRole, kQuarterTurn);
    bool moved = false;
    // Nine steps of 10 ms stay inside the 100 ms of the outward move.
    for (int i = 0; i < 9; ++i) {
        world.Step(10);
        const VyLib::IntPos at = world.host.offsets.back();
        EXPECT_LE(std::abs(at.x), 4) << "a quarter turn pushes along y and shakes along x";
        moved = moved || at.x != 0;
    }
    EXPECT_TRUE(moved);
}

TEST_F(Effect2DRoleEffectsTest, ADelayedStopEndsTheNamedEffectsWhenItsTimeComes)
{
    world.manager->AttachToRole(32, kRole, 0.0f);
    world.manager->AttachToRole(42, kRole, 0.0f);
    EXPECT_EQ(world.manager->GetPendingStops().size(), 1u);
    // Row 42 names kind 7, the flashes, and waits 500 ms in the pending stops. At 499 ms the flash
    // still runs; one more takes the stop off the list, and the update after that removes the
    // flash.
    world.Step(499);
    EXPECT_EQ(world.manager->GetRoleElements(CEffect2DManager::kFlashList).begin()->second.state, kEffectRunning);
    world.Step(1);
    EXPECT_TRUE(world.manager->GetPendingStops().empty());
    world.Step(1);
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 0u);
    world.manager->AttachToRole(32, kRole, 0.0f);
    // Event 43 has no delay but names kind 12, so the flash on the same role has to survive it.
    world.manager->AttachToRole(43, kRole, 0.0f);
    world.Step(16);
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 1u) << "a stop of another kind ends nothing";
}

TEST_F(Effect2DRoleEffectsTest, AShatterActsOnceWhetherFragmentsAreOnOrOff)
{
    world.manager->AttachToRole(44, kRole, 0.0f);
    EXPECT_EQ(Count(CEffect2DManager::kShatterList), 1u);
    // One update is enough for the element to go, with fragments off here and on below.
    world.Step(16);
    EXPECT_EQ(Count(CEffect2DManager::kShatterList), 0u);
    world.host.fragments = true;
    world.manager->AttachToRole(44, kRole, 0.0f);
    world.Step(16);
    EXPECT_EQ(Count(CEffect2DManager::kShatterList), 0u) << "a role without a model has nothing to break";
}

TEST_F(Effect2DRoleEffectsTest, ALoopingActionPlaysOncePerCycleUntilItsLoopTime)
{
    world.manager->AttachToRole(45, kRole, kQuarterTurn);
    // 4500 ms is well past the loop time of 3500. Cycles of 1000 ms begin at 0, 1000, 2000 and
    // 3000, and a fifth would begin too late.
    for (int i = 0; i < 45; ++i) world.Step(100);
    int plays = 0, turns = 0;
    for (const std::string& line : world.host.log) {
        // rfind with position 0 matches only at the start of the line, so text after the prefix is
        // ignored. The 150 of the row arrives as a speed of 1.5.
        plays += line.rfind("action 5 3 1 1.500000 0 1", 0) == 0;
        turns += line.rfind("turn 5 1.570796 1 1200", 0) == 0;
    }
    EXPECT_EQ(plays, 4) << "cycles 0 to 3";
    EXPECT_EQ(turns, 4);
    EXPECT_EQ(Count(CEffect2DManager::kActionList), 0u);
}

TEST_F(Effect2DRoleEffectsTest, ARoleThatGoesEndsItsEffectsWithoutTouchingAnything)
{
    world.manager->AttachToRole(32, kRole, 0.0f);
    world.manager->AttachToRole(40, kRole, 0.0f);
    world.Step(16);
    // The role is taken away while both effects run. The records are cleared after that, so they
    // hold only what the next update does: it must drop the effects without restoring a colour or
    // offset on a role that isn't there.
    world.host.roles.erase(kRole);
    world.host.tints.clear();
    world.host.offsets.clear();
    world.Step(16);
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 0u);
    EXPECT_EQ(Count(CEffect2DManager::kPushList), 0u);
    EXPECT_TRUE(world.host.tints.empty());
    EXPECT_TRUE(world.host.offsets.empty());
}

TEST_F(Effect2DRoleEffectsTest, AnEventOrRoleThatDoesNotExistStartsNothing)
{
    world.manager->AttachToRole(99, kRole, 0.0f);
    world.manager->AttachToRole(30, 77, 0.0f);
    // Every role list is checked, so an element put in the wrong list is noticed too.
    for (int list = 0; list < CEffect2DManager::kRoleListCount; ++list)
        EXPECT_TRUE(world.manager->GetRoleElements(static_cast<CEffect2DManager::RoleList>(list)).empty());
}

TEST_F(Effect2DRoleEffectsTest, AMarkFollowsItsRoleAtTheHeightBetweenBaseAndHead)
{
    world.manager->AttachToRole(47, kRole, 0.0f);
    // Unlike the flashes and pushes, the mark is kept among the running elements.
    ASSERT_EQ(world.manager->GetRunningElements().size(), 1u);
    auto draws = world.DrawPhase(3);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].x, 400);
    EXPECT_EQ(draws[0].y, 300 - static_cast<int32_t>(120 * 0.8660249710f)) << "lifted by the head height";
    // No Step comes between the move and the drawing, so the mark has to take the role's position
    // when it is drawn.
    world.host.roles[kRole].position = VyLib::IntPos(450, 320);
    draws = world.DrawPhase(3);
    EXPECT_EQ(draws[0].x, 450);
    world.host.roles.erase(kRole);
    draws = world.DrawPhase(3);
    EXPECT_EQ(draws[0].x, 450) << "it stays where the role was last";
    // Parameter 2 was 1 in the row and is cleared once the role can't be found. The mark then
    // keeps its last position.
    EXPECT_EQ(world.manager->GetRunningElements().begin()->second.p[2], 0);
}

TEST_F(Effect2DRoleEffectsTest, LoopingRoleEffectsOfNoDurationStayAtTheirStart)
{
    // With a duration of 0 the elapsed time can't be divided into cycles, so this case needs its
    // own handling. The loop time of 300 ms still ends both effects.
    world.Tables(Row(70, 7, -1, "0,0,255,0,0,0", 0, 1, 300) + Row(71, 18, -1, "0,3,0,100,0,0", 0, 1, 300), "");
    world.manager->AttachToRole(70, kRole, 0.0f);
    world.manager->AttachToRole(71, kRole, 0.0f);
    for (int i = 0; i < 5; ++i) world.Step(50);
    // Five steps make 250 ms. Flashes are recorded as tints, so the one line in the log is the
    // action's.
    EXPECT_EQ(world.host.log.size(), 1u) << "one play: a cycle of no length never comes round";
    world.Step(100);
    world.Step(1);
    EXPECT_EQ(Count(CEffect2DManager::kFlashList), 0u);
    EXPECT_EQ(Count(CEffect2DManager::kActionList), 0u);
}
