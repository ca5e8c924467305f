// Effect instances and the effect manager without an engine: instances keep
// their key tracks and timing, the cache hands out, clones and recycles
// real instances, shatter sets are read once.
#include "effects/effect/EffectManager.h"

#include <gtest/gtest.h>

#include "effects/effect/Vy3DEffectObj.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/TestSupport.h"

namespace {

// Time source for the fixture's graphics manager, which calls it through a function pointer. It
// stands still until a test moves it on, so elapsed times are exact and no test has to wait.
uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// The effect's own alpha falls from 1 (the first key names no ColorA) to 0 over 1000 ms, while the
// billboard's rises from 0 to 255. Because the two run in opposite directions, their end values
// tell the effect's track from the element's. The two SubEffects are the two elements the cache
// test counts.
const char* const kFade = R"(<EffectInfo>
  <Effect Name="fade" File="" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="0" MaterialName="M" TimeLength="1000"
          ActionName="">
    <AlphaKeyframeMain>
      <AlphaKeyframeSub Time="0"/>
      <AlphaKeyframeSub Time="1000" ColorA="0"/>
    </AlphaKeyframeMain>
    <SubEffect Name="flash" Type="0" MaterialName="M">
      <Keyframe Time="0" ColorA="0"/>
      <Keyframe Time="1000" ColorA="255"/>
    </SubEffect>
    <SubEffect Name="break" Type="4">
      <Keyframe Time="100" EndTime="900" FadeTime="300" FragNum="12" FadeAlpha="0" FadeColorR="0" FadeColorG="0"
                FadeColorB="0" Type="0" Speed="1" SpeedDirX="0" SpeedDirY="0" SpeedDirZ="1" Rand="0" AngleSpeed="0"
                StartForceTime="0" EndForceTime="0" ForceVal="0" ForceDirX="0" ForceDirY="0" ForceDirZ="0" Shape="2"
                PosX="0" PosY="0" PosZ="0"/>
    </SubEffect>
  </Effect>
</EffectInfo>)";

class EffectManagerTest : public ::testing::Test {
protected:
    EffectManagerTest()
    {
        // The tick is shared by the whole program and keeps the value the previous test left, so
        // it goes back to 1000 before the first frame time is taken.
        g_tick = 1000;
        graphics.UpdateFrameTime(60, 10);   // the clocks start from here
        fade = scratch.Write("Effect/fade.effect", kFade);
    }

    // Moves both clocks on (the game clock in steps the frame cap allows).
    void Advance(uint32_t ms)
    {
        // Advance(250) becomes steps of 100, 100 and 50, with a frame update after each. One jump
        // of 250 could be cut short by the frame cap, and the game clock would then lag behind the
        // tick.
        while (ms > 0) {
            const uint32_t step = std::min<uint32_t>(ms, 100);
            g_tick += step;
            graphics.UpdateFrameTime(60, 10);
            ms -= step;
        }
    }
    uint32_t Game() const { return static_cast<uint32_t>(graphics.GetGameTime()); }

    // Members are destroyed in reverse order: the manager goes while the graphics manager still
    // exists, and the scratch directory outlives them both.
    TestSupport::ScratchDir scratch;
    CPackFileSystem files;
    CGraphicsManager graphics{&Tick};
    CEffectManager manager;
    std::string fade;
};

TEST_F(EffectManagerTest, KeyTrackFollowsTheInstancesClockAndSpeed)
{
    VyLib::CVyMultiEffect effect;
    ASSERT_TRUE(effect.Load(fade));
    // The arguments are loop, speed and whether to follow the game clock. At speed 2, 250 ms reach
    // key time 500, halfway down the fade, hence alpha 0.5.
    effect.Play(false, 2.0f, true);
    Advance(250);
    effect.Update(Game());
    EXPECT_FLOAT_EQ(effect.GetShownValues().a, 0.5f);
    EXPECT_FALSE(effect.IsFinished());   // 1000 ms at speed 2 end 500 ms after Play
    // Now 500 ms have passed, key time exactly 1000. The last key still counts as playing; the end
    // comes with the next millisecond, at key time 1002, and the last key's alpha of 0 stays
    // shown.
    Advance(250);
    effect.Update(Game());
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_FALSE(effect.IsFinished());
    Advance(1);
    effect.Update(Game());
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_FLOAT_EQ(effect.GetShownValues().a, 0.0f);
    EXPECT_TRUE(effect.IsFinished());
    // The billboard element ran on the same clock.
    const auto* flash = dynamic_cast<VyLib::CVyBillboard*>(effect.FindElement("flash"));
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(flash->GetShown().a, 1.0f);

    // Stop brings the first key's values back.
    effect.Stop(-1);
    EXPECT_FLOAT_EQ(effect.GetShownValues().a, 1.0f);

    // Looping at speed 1: 1200 ms shows 200 ms, the track's base moved on.
    effect.Play(true, 1.0f, false);
    // Read after Play, so that it is the base of this run and not of the one before.
    const uint32_t base = effect.GetLoopBase();
    Advance(1200);
    // This run follows the real clock, so Update must be given real time. 1200 ms wrap once,
    // leaving 200 ms into the fade: 1 - 0.2 = 0.8.
    effect.Update(graphics.GetRealTime());
    EXPECT_EQ(effect.GetLoopBase(), base + 1000);
    EXPECT_FLOAT_EQ(effect.GetShownValues().a, 0.8f);
    EXPECT_FALSE(effect.IsFinished());
}

TEST_F(EffectManagerTest, EmptyAndUnreadableEffectsStillPlayAsEmptyInstances)
{
    VyLib::CVyMultiEffect empty;
    EXPECT_TRUE(empty.Load(""));
    VyLib::CVyMultiEffect broken;
    // The text breaks off inside the Effect tag, so parsing fails and Load returns false, yet the
    // object must stay usable.
    scratch.Write("Effect/broken.effect", "<EffectInfo><Effect");
    EXPECT_FALSE(broken.Load(scratch / "Effect/broken.effect"));
    for (VyLib::CVyMultiEffect* e : {&empty, &broken}) {
        EXPECT_TRUE(e->GetElements().empty());
        e->Play(false, 1.0f, true);
        // One millisecond takes the clock past a length of 0; an effect standing exactly at its
        // length is not yet finished.
        Advance(1);
        e->Update(Game());
        e->Init(false);
        e->Stop(0);
        EXPECT_TRUE(e->IsFinished());   // length 0
    }
    // The cache keeps such an instance like any other.
    auto handle = manager.ShowEffect(scratch / "Effect/missing.effect", true, 1.0f);
    // A file that cannot be found still gives a handle, not null.
    ASSERT_NE(handle, nullptr);
}

TEST_F(EffectManagerTest, CacheClonesInsteadOfParsingAndRecyclesDroppedEffects)
{
    // The count runs on across loads made elsewhere in the program, so the test compares
    // differences from this value.
    const uint64_t parsed = GetEffectParseCount();
    auto first = manager.ShowEffect(fade, true, 1.0f);
    // The first handle is still held and playing, so its instance cannot be reused; the cache has
    // to clone it, which adds nothing to the parse count.
    auto second = manager.ShowEffect(fade, true, 1.0f);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetEffectParseCount(), parsed + 1);
    // The clone carries the content: elements, track and length.
    EXPECT_EQ(second->GetElements().size(), 2u);
    EXPECT_EQ(second->GetTimeLength(), 1000u);
    EXPECT_TRUE(second->UsesGameClock());

    // The raw pointer stays usable after the reset because the cache keeps the instance. It serves
    // to recognise the same object later.
    VyLib::CVyMultiEffect* recycled = second.get();
    second.reset();
    Advance(500);
    manager.Update();   // still playing
    EXPECT_EQ(manager.GetCache().IdleCount(), 0u);
    // 500 + 501 = 1001 ms, just past the length of 1000.
    Advance(501);
    manager.Update();
    // Both instances have played out, but the first is still held by its handle, so one goes idle.
    EXPECT_EQ(manager.GetCache().IdleCount(), 1u);
    EXPECT_FALSE(recycled->IsVisible());
    // The idle instance comes back instead of a new clone: shown again, and switched from the game
    // clock to the real one.
    auto again = manager.ShowRealTimeEffect(fade, 1.0f);
    EXPECT_EQ(again.get(), recycled);
    EXPECT_TRUE(again->IsVisible());
    EXPECT_FALSE(again->UsesGameClock());
    EXPECT_EQ(GetEffectParseCount(), parsed + 1);

    // Idle instances expire three minutes after they were made.
    again.reset();
    first.reset();
    // 1100 ms let the reused instance finish too. About 2.1 seconds after they were made, both are
    // idle but still stored.
    Advance(1100);
    manager.Update();
    EXPECT_EQ(manager.GetCache().StoredCount(), 2u);
    Advance(180000);
    manager.Update();
    EXPECT_EQ(manager.GetCache().StoredCount(), 0u);
    // With the cache empty there is nothing left to clone, so the file is parsed a second time.
    manager.ShowEffect(fade, false, 1.0f);
    EXPECT_EQ(GetEffectParseCount(), parsed + 2);
}

TEST_F(EffectManagerTest, FragmentSetsAreReadOnceAndBadNumbersStartNothing)
{
    // Writing a file creates the bin directory, which becomes the working directory. The Data
    // directory then lies beside it, one level up.
    scratch.Write("bin/.keep", "");
    TestSupport::WorkingDir bin(scratch.Path() + "/bin");
    scratch.Write("Data/fragData.xml",
                  "<F><FragParam EndTime=\"1\" FadeTime=\"1\" FragNum=\"2\" FadeAlpha=\"0\" FadeColorR=\"0\" "
                  "FadeColorG=\"0\" FadeColorB=\"0\"><InitState SpeedDirX=\"0\" SpeedDirY=\"0\" SpeedDirZ=\"0\" "
                  "AngleSpeed=\"0\" Rand=\"0\"/></FragParam></F>");
    // Even a call with no mesh and a number outside the list reads the sets, so one set is present
    // afterwards.
    manager.ShatterMesh(nullptr, 5);
    EXPECT_EQ(manager.GetFragParams().size(), 1u);
    // The file now holds two sets. The count staying at 1 shows that later calls do not read it
    // again.
    scratch.Write("Data/fragData.xml", "<F><FragParam/><FragParam/></F>");
    manager.ShatterMesh(nullptr, -1);
    manager.ShatterMesh(nullptr, 0);   // no target: nothing to break
    EXPECT_EQ(manager.GetFragParams().size(), 1u);
    EXPECT_EQ(manager.GetShatterCount(), 0u);
}

TEST_F(EffectManagerTest, PreloadHoldsOneInstanceUntilReleased)
{
    EXPECT_TRUE(manager.PreloadEffect(fade));
    // Preloading an effect that is already held is refused, so one release is enough to let it go.
    EXPECT_FALSE(manager.PreloadEffect(fade));
    // 500000 ms is well beyond the three minutes after which idle instances expire; the preload's
    // hold keeps this one stored.
    Advance(500000);
    manager.Update();
    EXPECT_EQ(manager.GetCache().StoredCount(), 1u);
    EXPECT_TRUE(manager.ReleasePreloadedEffect(fade));
    EXPECT_FALSE(manager.ReleasePreloadedEffect(fade));
    EXPECT_TRUE(manager.PreloadEffect(fade));
}

} // namespace
