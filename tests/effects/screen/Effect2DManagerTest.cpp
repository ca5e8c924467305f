// Screen elements of the 2-D effect manager: starting events, the running
// list and its ids, the phase slots of full-screen images, ending, the
// drawing of sprites, the shake, the scene darkening, the scene-colour and
// bar transitions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/SpriteAnim.h"
#include "tests/effects/screen/Effect2DTestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

using Effect2DTest::Row;
using Effect2DTest::World;

namespace {

// A sprite file of `frames` frames of w x h, frameTime ms each.
std::string SpriteBytes(int frames, int32_t w, int32_t h, int32_t frameTime)
{
    // One pass through the sprite lasts frames x frameTime, so 2 frames of 100 ms play for 200 ms.
    // The tests on ending build on this length.
    SpriteSource sprite;
    sprite.frameTime = frameTime;
    for (int i = 0; i < frames; ++i) {
        SpriteFrameSource frame;
        frame.picture = Picture(w, h, 0xffffffff);
        sprite.frames.push_back(frame);
    }
    return WriteSpriteFile(sprite);
}

// Gives each test a world with one sprite of two 20 x 10 frames and a resource table that lists it
// under id 5. The rows below refer to it by that number.
class Effect2DManagerTest : public ::testing::Test {
protected:
    Effect2DManagerTest()
    {
        // The file has to exist first, because the name that AddFile returns goes into the
        // resource row.
        sprite = world.AddFile("Effect/dot.Sprite", SpriteBytes(2, 20, 10, 100));
        resources = "// id kind preload name\n5 0 0 " + sprite + "\n";
    }
    World world;
    std::string sprite;
    std::string resources;
};

} // namespace

TEST_F(Effect2DManagerTest, EveryStartedElementTakesTheNextIdFromZero)
{
    // The arguments of Row are, as these tests use them: event, kind, resource id, parameters,
    // duration, loop flag, loop time, start, end and delay. Event 1 has two rows here, so starting
    // it adds two elements and returns 2.
    world.Tables(Row(1, 0, 5, "0", 100) + Row(1, 1, 5, "0", 100) + Row(2, 5, -1, "0", 100), resources);
    EXPECT_EQ(world.manager->StartEvent(1), 2);
    EXPECT_EQ(world.manager->StartEvent(2), 1);
    EXPECT_EQ(world.manager->StartEvent(1), 2);
    std::vector<int32_t> ids;
    for (const auto& entry : world.manager->GetRunningElements()) ids.push_back(entry.first);
    // 2 + 1 + 2 elements share one run of ids across events, and a second start of event 1 does
    // not reuse the first one's.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(world.manager->StartEvent(99), 0) << "an event without rows starts nothing";
}

TEST_F(Effect2DManagerTest, AnEndPositionWithoutItsOwnOffsetIsRelativeToTheMovedStart)
{
    world.Tables(Row(1, 1, 5, "0", 1000, 0, 0, {10, 0}, {5, 5}), resources);
    const VyLib::IntPos offset(100, 100);
    world.manager->AddEffect(1, &offset);
    const Effect2DElement& e = world.manager->GetRunningElements().begin()->second;
    // The row's start (10, 0) plus the offset (100, 100). The end (5, 5) is then added to this
    // moved start, which gives (115, 105).
    EXPECT_EQ(e.start, VyLib::IntPos(110, 100));
    EXPECT_EQ(e.end, VyLib::IntPos(115, 105));
    const VyLib::IntPos endOffset(1, 2);
    world.manager->AddEffect(1, &offset, &endOffset);
    // With an end offset the start plays no part: (5, 5) + (1, 2) = (6, 7). The newest element has
    // the highest id and so stands last.
    EXPECT_EQ(world.manager->GetRunningElements().rbegin()->second.end, VyLib::IntPos(6, 7));
}

TEST_F(Effect2DManagerTest, ASecondFullScreenImageOfAPhaseReplacesTheFirst)
{
    // For kind 2 the fifth parameter is the phase, here 3 for both rows. They start in row order,
    // so the second one finds the slot taken.
    world.Tables(Row(1, 2, 5, "0,0,0,0,3", 100) + Row(1, 2, 5, "0,0,0,0,3", 100), resources);
    world.manager->StartEvent(1);
    const auto& running = world.manager->GetRunningElements();
    // A slot holds the id of its element, not a count. The 1 is the second image.
    EXPECT_EQ(world.manager->GetPhaseSlot(3), 1);
    EXPECT_EQ(running.at(0).state, kEffectEnding) << "the first goes to its end";
    EXPECT_EQ(running.at(1).state, kEffectRunning);
    const auto draws = world.DrawPhase(3);
    ASSERT_EQ(draws.size(), 1u) << "only the second shows";
    // Stretched over the 1024 x 768 screen from its second frame's size.
    EXPECT_FLOAT_EQ(draws[0].scaleX, 1024.0f / 20.0f);
    // Width and height are scaled separately, 51.2 and 76.8 times, so the picture's proportions
    // are not kept.
    EXPECT_FLOAT_EQ(draws[0].scaleY, 768.0f / 10.0f);
    EXPECT_TRUE(world.DrawPhase(2).empty()) << "drawn in its own phase only";
    // An element that is ending stays in the list until the next step, which removes it.
    world.Step(16);
    EXPECT_EQ(running.count(0), 0u);
}

TEST_F(Effect2DManagerTest, AFullScreenImageWithAPhaseOutsideTheSixSlotsTakesNoSlotAndShowsNowhere)
{
    // Valid phases run from 0 to 5, so 6 and -1 lie just outside on either side.
    world.Tables(Row(1, 2, 5, "0,0,0,0,6", 100) + Row(2, 2, 5, "0,0,0,0,-1", 100) + Row(3, 2, 5, "0,0,0,0,2", 100),
                 resources);
    // The valid image starts first and gets id 0. The other two then have an owner they could
    // wrongly push out.
    world.manager->StartEvent(3);
    world.manager->StartEvent(1);
    world.manager->StartEvent(2);
    // An empty slot reads -1, since 0 is a valid id.
    for (int32_t phase = 0; phase < CEffect2DManager::kPhaseCount; ++phase)
        EXPECT_EQ(world.manager->GetPhaseSlot(phase), phase == 2 ? 0 : -1) << "phase " << phase;
    EXPECT_EQ(world.manager->GetRunningElements().at(0).state, kEffectRunning) << "no slot's owner was ended";
    size_t drawn = 0;
    for (int32_t phase = 0; phase < CEffect2DManager::kPhaseCount; ++phase) drawn += world.DrawPhase(phase).size();
    // Summed over the phases, so an image that turned up in a wrong one would be counted too.
    EXPECT_EQ(drawn, 1u);
}

TEST_F(Effect2DManagerTest, AnEndedElementLeavesAtOnceWhileAnEndlessOneRuns)
{
    // An endless full-screen image (kind 2, p3 = 0) and a shake of 200 ms.
    world.Tables(Row(1, 2, 5, "0,0,0,0,1", 100) + Row(2, 3, -1, "4", 0, 0, 200) + Row(3, 1, 5, "0", 0), resources);
    world.manager->StartEvent(1);
    world.manager->StartEvent(2);
    world.manager->StartEvent(3);
    // Past the shake's 200 ms. The element goes although one with a lower id runs on, so removal
    // does not wait for the elements before it.
    world.Step(250);
    const auto& running = world.manager->GetRunningElements();
    EXPECT_EQ(running.count(1), 0u) << "the shake is over and gone";
    EXPECT_EQ(running.count(0), 1u);
    // The host is told the strength 4 at the start and 0 at the end. Without the 0 it would go on
    // shaking.
    EXPECT_EQ(world.host.shakes, (std::vector<int32_t>{4, 0}));
    // EndEffect takes the number of the event, not the id of an element: event 3 started the
    // element with id 2.
    world.manager->EndEffect(3);
    world.Step(16);
    std::vector<int32_t> ids;
    for (const auto& entry : running) ids.push_back(entry.first);
    EXPECT_EQ(ids, std::vector<int32_t>{0}) << "the endless one alone is left";
    world.manager->EndEffect(1);
    world.Step(16);
    EXPECT_TRUE(running.empty());
    EXPECT_EQ(world.manager->GetPhaseSlot(1), -1) << "the slot forgets a removed element";
}

TEST_F(Effect2DManagerTest, AShakeEndedByItsEventStopsTheShaking)
{
    // The shake has 5000 ms to run and the test steps 32, so the closing 0 must come from the
    // early end and not from its time running out.
    world.Tables(Row(2, 3, -1, "4", 0, 0, 5000), resources);
    world.manager->StartEvent(2);
    world.Step(16);
    world.manager->EndEffect(2);
    world.Step(16);
    EXPECT_EQ(world.host.shakes, (std::vector<int32_t>{4, 0}));
}

TEST_F(Effect2DManagerTest, APictureElementEndsThreeSecondsAfterItsSpritePlayed)
{
    world.Tables(Row(1, 1, 5, "0", -1), resources);
    world.manager->StartEvent(1);
    // The sprite plays for 2 x 100 ms and the element stays another 3000. At exactly 3200 ms it is
    // still there; it has to be past that time to go.
    world.Step(200 + 3000);
    EXPECT_EQ(world.manager->GetRunningElements().size(), 1u);
    world.Step(2);
    EXPECT_TRUE(world.manager->GetRunningElements().empty());
}

TEST_F(Effect2DManagerTest, LoopingElementsEndAfterTheirLoopTimeAndALoopTimeOfMinusOneAtOnce)
{
    world.Tables(Row(1, 1, 5, "0", 100, 1, 500) + Row(2, 1, 5, "0", 100, 1, -1), resources);
    world.manager->StartEvent(1);
    world.manager->StartEvent(2);
    // Enough to remove the element with the loop time of -1. The other one has now run for 1 ms.
    world.Step(1);
    EXPECT_EQ(world.manager->GetRunningElements().size(), 1u);
    // Brings the total to 500 ms, the loop time itself, and the element still runs. The next
    // millisecond ends it.
    world.Step(499);
    EXPECT_EQ(world.manager->GetRunningElements().size(), 1u);
    world.Step(1);
    EXPECT_TRUE(world.manager->GetRunningElements().empty());
}

TEST_F(Effect2DManagerTest, ADelayedElementWaitsHiddenAndThenStarts)
{
    world.Tables(Row(1, 1, 5, "0", 100, 0, 0, {}, {}, 300), resources);
    world.manager->StartEvent(1);
    // Refers to the element in the manager's list, so the new state shows after the step without
    // fetching it again.
    const Effect2DElement& e = world.manager->GetRunningElements().at(0);
    EXPECT_EQ(e.state, kEffectWaiting);
    EXPECT_TRUE(world.DrawPhase(4).empty());
    // One millisecond past the delay of 300.
    world.Step(301);
    EXPECT_EQ(e.state, kEffectRunning);
    EXPECT_EQ(world.DrawPhase(4).size(), 1u);
}

TEST_F(Effect2DManagerTest, EffectsAreDoneAfterDurationAndDelayNeverTheLoopTime)
{
    // Both elements loop for 5000 ms. Event 1 decides the moment tested below with its duration of
    // 500 ms.
    world.Tables(Row(1, 1, 5, "0", 500, 1, 5000) + Row(2, 1, 5, "0", -1, 1, 5000, {}, {}, 100), resources);
    // With nothing started the effects count as done.
    EXPECT_TRUE(world.manager->AreEffectsDone());
    world.manager->StartEvent(1);
    world.manager->StartEvent(2);
    EXPECT_FALSE(world.manager->AreEffectsOver());
    world.Step(500);
    EXPECT_FALSE(world.manager->AreEffectsDone());
    // At 501 ms the 500 are passed. Both elements are still in the list, so being done says
    // nothing about whether elements are running.
    world.Step(1);
    EXPECT_TRUE(world.manager->AreEffectsDone()) << "the looping element runs on";
    EXPECT_EQ(world.manager->GetRunningElements().size(), 2u);
}

TEST_F(Effect2DManagerTest, ASpriteOnTheMapFadesAndScalesFromItsStartToItsEnd)
{
    // Kind 0 at map (300, 200), viewed from (100, 50): fade 200 ms, scale
    // 100 -> 200 %, alpha 255 -> 55.
    world.host.view = VyLib::IntPos(100, 50);
    world.Tables(Row(1, 0, 5, "200,100,200,255,55", 1000, 0, 0, {300, 200}, {300, 200}), resources);
    world.manager->StartEvent(1);
    auto draws = world.DrawPhase(3);
    ASSERT_EQ(draws.size(), 1u);
    // Map position less view position: 300 - 100 = 200 across, and 200 - 50 = 150 down on the next
    // line.
    EXPECT_EQ(draws[0].x, 200);
    EXPECT_EQ(draws[0].y, 150);
    EXPECT_FLOAT_EQ(draws[0].scaleX, 1.0f);
    EXPECT_EQ(draws[0].colour >> 24, 255u);
    // Half of the fade's 200 ms: the scale stands midway between 100 and 200 %, and the alpha at
    // 255 - 100 = 155.
    world.Step(100);
    draws = world.DrawPhase(3);
    EXPECT_FLOAT_EQ(draws[0].scaleX, 1.5f);
    EXPECT_EQ(draws[0].colour >> 24, 155u);
    // 600 ms in, the fade is long over but the duration of 1000 is not, so the end values are
    // held.
    world.Step(500);
    draws = world.DrawPhase(3);
    EXPECT_FLOAT_EQ(draws[0].scaleX, 2.0f);
    EXPECT_EQ(draws[0].colour >> 24, 55u);
    // Kind 0 is drawn in phase 3. The tests with kind 1 find their sprites in phase 4.
    EXPECT_TRUE(world.DrawPhase(4).empty());
}

TEST_F(Effect2DManagerTest, AnElementWithoutAPictureRunsAndDrawsNothing)
{
    // Id 77 is not in the resource table and -1 names no resource. Both elements are still started
    // and counted.
    world.Tables(Row(1, 1, 77, "0", 100) + Row(2, 1, -1, "0", 100), resources);
    world.manager->StartEvent(1);
    world.manager->StartEvent(2);
    EXPECT_EQ(world.manager->GetRunningElements().size(), 2u);
    EXPECT_TRUE(world.DrawPhase(4).empty());
}

TEST_F(Effect2DManagerTest, PlayEventEffectShowsTheGivenSpriteTurned)
{
    world.Tables(Row(4, 1, -1, "0", 100), resources);
    // The sprite comes with the call, because the row names none. The element's resource id
    // therefore stays at -1.
    world.manager->PlayEventEffect(4, sprite, 0, nullptr, nullptr, false, 30.0);
    const Effect2DElement& e = world.manager->GetRunningElements().at(0);
    EXPECT_EQ(e.resourceId, -1);
    EXPECT_DOUBLE_EQ(e.rotation, 30.0);
    const auto draws = world.DrawPhase(4);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0].rotated);
}

TEST_F(Effect2DManagerTest, TheSceneDarkeningFollowsItsAlpha)
{
    // The parameters are the length in ms, the start alpha and the end alpha.
    world.Tables(Row(1, 22, 5, "400,1,201", -1) + Row(2, 22, 5, "0,0,0", -1), resources);
    world.manager->StartEvent(1);
    world.Step(200);
    world.DrawPhase(4);
    // Halfway from 1 to 201 the alpha is 101, and the scale is what is left of 255: 154. After the
    // 400 ms it stays at 255 - 201 = 54.
    EXPECT_EQ(world.host.colourScale, (std::vector<int32_t>{154, 154, 154}));
    world.Step(300);
    world.DrawPhase(4);
    EXPECT_EQ(world.host.colourScale, (std::vector<int32_t>{54, 54, 54}));
    world.manager->StartEvent(2);
    world.DrawPhase(4);
    // A special case: by the subtraction above an alpha of 0 would give 255, which is no darkening
    // at all.
    EXPECT_EQ(world.host.colourScale, (std::vector<int32_t>{0, 0, 0})) << "a start alpha of 0 is black";
}

TEST_F(Effect2DManagerTest, AZeroLengthSceneColourReachesItsTargetAtOnce)
{
    world.Tables("", resources);
    world.host.baseColour = {200, 200, 200};
    world.manager->SetRenderColor(0, 255, 0, 40);
    // No time passes in this step, yet the colour must be there. A length of 0 cannot be used as a
    // divisor for the progress.
    world.Step(0);
    EXPECT_EQ(world.host.baseColour, (std::vector<int32_t>{255, 0, 40}));
    world.manager->SetScreenColour(1000, 55, 200, 40);
    world.Step(500);
    // Halfway from the reached colour (255, 0, 40) to (55, 200, 40). One channel falls while
    // another rises, and the equal one stays.
    EXPECT_EQ(world.host.baseColour, (std::vector<int32_t>{155, 100, 40}));
    world.Step(501);
    EXPECT_EQ(world.host.baseColour, (std::vector<int32_t>{55, 200, 40}));
    EXPECT_FALSE(world.manager->GetColourTransition().active);
}

TEST_F(Effect2DManagerTest, BarsZoomOnAWideDisplayAndAreDrawnOnA1024WideOne)
{
    world.Tables("", resources);
    world.host.configured = VyLib::IntPos(1280, 768);
    world.manager->SetWidthScreen(1000, 10, 10);
    world.Step(1001);
    ASSERT_FALSE(world.host.zoomLimits.empty());
    // Bars of 10 % at the top and the bottom leave 0.8 of the height, and 1 / 0.8 = 1.25.
    EXPECT_FLOAT_EQ(world.host.zoomLimits.back(), 1.25f);
    EXPECT_TRUE(world.DrawPhase(0).empty());

    // The picture the bars are drawn with, stretched from its 8 x 8 pixels.
    world.AddImage("blackblock", 8, 8);
    world.host.configured = VyLib::IntPos(1024, 768);
    world.Step(16);
    EXPECT_FLOAT_EQ(world.host.zoomLimits.back(), 1.0f);
    const auto draws = world.DrawPhase(0);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].y, 0);
    // 10 % of 768 is 76.8, cut to 76 whole pixels. The scale times the picture's height of 8 gives
    // the height drawn.
    EXPECT_FLOAT_EQ(draws[0].scaleY * 8.0f, 76.0f);
    EXPECT_EQ(draws[1].y, 768 - 76);
    EXPECT_EQ(world.DrawPhase(5).size(), 2u) << "in every phase";
}

TEST_F(Effect2DManagerTest, BarsOverTheWholeScreenKeepTheZoomBoundFinite)
{
    world.Tables("", resources);
    world.host.configured = VyLib::IntPos(1280, 768);
    // 60 + 40 % cover everything, so the share left over is 0 and the zoom would be a division by
    // zero. It is held at 100 instead.
    world.manager->SetScreenBars(0, 60, 40);
    world.Step(1);
    ASSERT_FALSE(world.host.zoomLimits.empty());
    EXPECT_TRUE(std::isfinite(world.host.zoomLimits.back()));
    EXPECT_FLOAT_EQ(world.host.zoomLimits.back(), 100.0f);
    // 150 % would leave a negative share and so a negative zoom. The same bound of 100 applies.
    world.manager->SetScreenBars(0, 80, 70);
    world.Step(1);
    EXPECT_FLOAT_EQ(world.host.zoomLimits.back(), 100.0f) << "bars past the whole screen too";
}

TEST_F(Effect2DManagerTest, ABarTransitionStartsFromTheLastCompletedTarget)
{
    world.Tables("", resources);
    world.host.configured = VyLib::IntPos(1280, 768);
    world.manager->SetWidthScreen(100, 20, 0);
    // Steps past the end of the first transition, so that 20 % counts as reached and the next one
    // starts from there.
    world.Step(101);
    world.manager->SetWidthScreen(100, 0, 0);
    world.Step(50);
    // Shares of the height: halfway from 0.2 to 0 is 0.1.
    EXPECT_NEAR(world.manager->GetBarTransition().current[0], 0.1f, 1e-4f);
}

TEST_F(Effect2DManagerTest, StartingAnEffectLeavesTheFramesClocksAlone)
{
    world.Tables(Row(1, 1, 5, "0", -1), resources);
    world.Step(16);
    // Moves the clock on in the middle of a frame. A StartEvent that read it afresh into the
    // frame's times would change the two values saved below.
    Effect2DTest::Tick() += 5;
    const int32_t delta = world.graphics.GetFrameDelta();
    const int32_t game = world.graphics.GetGameTime();
    world.manager->StartEvent(1);
    EXPECT_EQ(world.graphics.GetFrameDelta(), delta) << "what the rest of the frame reads of its length";
    EXPECT_EQ(world.graphics.GetGameTime(), game);
    // The element starts at the frame's game time, without the 5 ms that have passed since.
    EXPECT_EQ(world.manager->GetRunningElements().at(0).startTime, static_cast<uint32_t>(game));
}

TEST_F(Effect2DManagerTest, PositionsFarOffTheScreenAreHeldAtTheFarthestPixel)
{
    // Both coordinates lie at the edge of an int32_t, so adding the offsets of 12 and -12 in that
    // type would overflow.
    world.Tables(Row(1, 1, 5, "0", 100, 0, 0, {2147483647, -2147483647}, {0, 0}), resources);
    const VyLib::IntPos offset(12, -12);
    world.manager->AddEffect(1, &offset, nullptr, 100.0f);
    const Effect2DElement& e = world.manager->GetRunningElements().at(0);
    EXPECT_EQ(e.start, VyLib::IntPos(kEffect2DFarthestPixel, -kEffect2DFarthestPixel));
    // The end is (0, 0) relative to the start, so it lands on the same held position.
    EXPECT_EQ(e.end, e.start) << "the end, moved by the start, is held too";
    // Still handed to the display, since being far off the screen does not drop the draw.
    EXPECT_EQ(world.DrawPhase(4).size(), 1u);
}
