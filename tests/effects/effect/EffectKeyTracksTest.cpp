#include "effects/effect/EffectKeyTracks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::map<uint32_t, AlphaKey> FadeTrack()
{
    AlphaKey a;   // time 0, all 1
    AlphaKey b;
    b.time = 1000;
    b.a = 0.0f;
    b.sx = 3.0f;
    return {{0, a}, {1000, b}};
}

TEST(EffectKeyTracksTest, AlphaTrackPlaysAtItsSpeedAndEndsOrLoops)
{
    const auto keys = FadeTrack();
    AlphaKey v;
    bool playing = true;
    uint32_t loopBase = 5000;
    // Speed 2: 250 ms after the start is key time 500.
    ASSERT_TRUE(AlphaTrackStep(keys, 5250, loopBase, 2.0f, false, playing, v));
    EXPECT_FLOAT_EQ(v.a, 0.5f);
    EXPECT_FLOAT_EQ(v.sx, 2.0f);
    EXPECT_TRUE(playing);
    ASSERT_TRUE(AlphaTrackStep(keys, 5500, loopBase, 2.0f, false, playing, v));
    EXPECT_TRUE(playing);   // exactly at the last key
    ASSERT_TRUE(AlphaTrackStep(keys, 5501, loopBase, 2.0f, false, playing, v));
    EXPECT_FALSE(playing);
    EXPECT_FLOAT_EQ(v.a, 0.0f);

    playing = true;
    loopBase = 0;
    ASSERT_TRUE(AlphaTrackStep(keys, 1200, loopBase, 1.0f, true, playing, v));
    EXPECT_EQ(loopBase, 1000u);
    EXPECT_FLOAT_EQ(v.a, 0.8f);
    EXPECT_TRUE(playing);
    // Many turns at once wrap in one step; a clock that wrapped past 2^32
    // plays on.
    loopBase = 0xFFFFFF00u;
    ASSERT_TRUE(AlphaTrackStep(keys, 0xFFFFFF00u + 7300, loopBase, 1.0f, true, playing, v));
    EXPECT_EQ(loopBase, 0xFFFFFF00u + 7000);
    EXPECT_FLOAT_EQ(v.a, 0.7f);

    std::map<uint32_t, AlphaKey> none;
    EXPECT_FALSE(AlphaTrackStep(none, 10, loopBase, 1.0f, true, playing, v));
}

TEST(EffectKeyTracksTest, AlphaTrackValuesAtKeysAndOutsideThem)
{
    auto keys = FadeTrack();
    AlphaKey mid;
    mid.time = 400;
    mid.r = 0.25f;
    keys[400] = mid;
    EXPECT_FLOAT_EQ(AlphaTrackAt(keys, 400).r, 0.25f);   // exactly the inner key
    EXPECT_FLOAT_EQ(AlphaTrackAt(keys, 700).r, 0.625f);
    EXPECT_FLOAT_EQ(AlphaTrackAt(keys, -50).a, 1.0f);    // before the first key
    AlphaKey single;
    single.time = 300;
    single.g = 0.5f;
    const std::map<uint32_t, AlphaKey> one{{300, single}};
    for (int64_t t : {0, 300, 9000}) EXPECT_FLOAT_EQ(AlphaTrackAt(one, t).g, 0.5f);
    // A looping track that ends at 0 shows its key and does not hang.
    uint32_t loopBase = 0;
    bool playing = true;
    AlphaKey v;
    const std::map<uint32_t, AlphaKey> atZero{{0, single}};
    EXPECT_TRUE(AlphaTrackStep(atZero, 123456, loopBase, 1.0f, true, playing, v));
    EXPECT_FLOAT_EQ(v.g, 0.5f);
}

TEST(EffectKeyTracksTest, BillboardTrackInterpolatesColourSizeAndCell)
{
    BillboardKey black;
    black.a = 1.0f;
    black.sizeX = 10;
    BillboardKey white;
    white.time = 1000;
    white.r = white.g = white.b = white.a = 1.0f;
    white.sizeX = 30;
    white.textureIndex = 3;
    const std::map<uint32_t, BillboardKey> keys{{0, black}, {1000, white}};
    const BillboardKey grey = BillboardTrackAt(keys, 500);
    EXPECT_FLOAT_EQ(grey.r, 0.5f);
    EXPECT_FLOAT_EQ(grey.sizeX, 20.0f);
    EXPECT_EQ(BillboardTrackAt(keys, 900).textureIndex, 2);   // 2.7 truncated
    EXPECT_FLOAT_EQ(BillboardTrackAt(keys, 1000).g, 1.0f);

    // Loops and ends of a keyed run.
    uint32_t t = 2300, start = 100;
    EXPECT_TRUE(WrapKeyedRun(1000, true, t, start));
    EXPECT_EQ(t, 300u);
    EXPECT_EQ(start, 2100u);
    t = 1000;
    EXPECT_TRUE(WrapKeyedRun(1000, false, t, start));
    t = 1001;
    EXPECT_FALSE(WrapKeyedRun(1000, false, t, start));
    t = 50;
    EXPECT_TRUE(WrapKeyedRun(0, true, t, start));
    EXPECT_EQ(t, 0u);
}

TEST(EffectKeyTracksTest, AtlasCellsAreRowsOfColumnsAndStayInside)
{
    const CellRect c = AtlasCell(4, 5);
    EXPECT_FLOAT_EQ(c.left, 0.25f);
    EXPECT_FLOAT_EQ(c.right, 0.5f);
    EXPECT_FLOAT_EQ(c.top, 0.25f);
    EXPECT_FLOAT_EQ(c.bottom, 0.5f);
    const CellRect whole = AtlasCell(0, 7);   // no cells read: one cell
    EXPECT_FLOAT_EQ(whole.right, 1.0f);
    EXPECT_FLOAT_EQ(whole.bottom, 1.0f);
    EXPECT_FLOAT_EQ(AtlasCell(2, 99).left, 0.5f);   // last cell
    EXPECT_FLOAT_EQ(AtlasCell(2, 99).top, 0.5f);
}

TEST(EffectKeyTracksTest, ParticleKeysSwitchTheEmitters)
{
    const std::map<uint32_t, ParticleKey> keys{{100, {100, false}}, {200, {200, true}}, {500, {500, false}}};
    EXPECT_FALSE(ParticleTrackAt(keys, 0));   // the first key's flag before it
    EXPECT_TRUE(ParticleTrackAt(keys, 499));
    EXPECT_FALSE(ParticleTrackAt(keys, 500));
    EXPECT_FALSE(ParticleTrackAt(keys, 9000));
}

TEST(EffectKeyTracksTest, ScaledTimesStayWithinTheClock)
{
    // Negative speeds and overflowing products must not reach a float to
    // unsigned conversion.
    const struct {
        double ms;
        uint32_t clock;
    } kCases[] = {{12.9, 12u}, {0.0, 0u}, {-0.5, 0u}, {-1.0e12, 0u}, {std::nan(""), 0u}, {1.0e12, UINT32_MAX}};
    for (const auto& c : kCases) EXPECT_EQ(ClampToClock(c.ms), c.clock) << c.ms;
    EXPECT_EQ(ScaledElapsed(1500, 1000, 2.0f), 1000u);
    EXPECT_EQ(ScaledElapsed(1500, 1000, -2.0f), 0u);
    EXPECT_EQ(ScaledElapsed(10, UINT32_MAX - 9, 1.0f), 20u) << "a wrapped clock";
}

TEST(EffectKeyTracksTest, TrailKeysFireOnTheirScaledTimes)
{
    TimedKeyRun run;
    const std::vector<uint32_t> times{0, 200};
    EXPECT_TRUE(StepTrailKeys(run, times, 1000, 50).empty());   // not started
    run.Start(1000, false, 2.0f);
    EXPECT_TRUE(StepTrailKeys(run, times, 1000, 1000).empty());
    EXPECT_EQ(StepTrailKeys(run, times, 1000, 1001), (std::vector<size_t>{0}));
    EXPECT_TRUE(StepTrailKeys(run, times, 1000, 1100).empty());   // 200 / 2 = 100 is not before 100
    EXPECT_EQ(StepTrailKeys(run, times, 1000, 1101), (std::vector<size_t>{1}));
    EXPECT_TRUE(StepTrailKeys(run, times, 1000, 1900).empty());
}

TEST(EffectKeyTracksTest, ShatterKeysFireOncePerRunAndTheWrapStepFiresNothing)
{
    TimedKeyRun run;
    const std::vector<uint32_t> times{0, 300};
    run.Start(0, true, 1.0f);
    EXPECT_EQ(StepShatterKeys(run, times, 1000, 100), (std::vector<size_t>{0}));
    EXPECT_TRUE(StepShatterKeys(run, times, 1000, 200).empty());
    EXPECT_EQ(StepShatterKeys(run, times, 1000, 400), (std::vector<size_t>{1}));
    EXPECT_TRUE(StepShatterKeys(run, times, 1000, 1000).empty());
    // The wrap: nothing fires, lastFired is the absolute time 1100.
    EXPECT_TRUE(StepShatterKeys(run, times, 1000, 1100).empty());
    EXPECT_EQ(run.startTime, 1000u);
    EXPECT_EQ(run.lastFired, 1100u);
    // So the key at 0 fires only in the first run; the key at 300 fires
    // in every run.
    EXPECT_TRUE(StepShatterKeys(run, times, 1000, 1200).empty());
    EXPECT_EQ(StepShatterKeys(run, times, 1000, 1350), (std::vector<size_t>{1}));

    // At speed 2 each key fires once.
    TimedKeyRun fast;
    fast.Start(0, false, 2.0f);
    std::vector<size_t> all;
    const std::vector<uint32_t> many{0, 150, 250, 390};
    for (uint32_t now = 0; now <= 400; now += 50)
        for (size_t i : StepShatterKeys(fast, many, 1000, now)) all.push_back(i);
    EXPECT_EQ(all, (std::vector<size_t>{0, 1, 2, 3}));

    // A looping run without a length does not hang: its keys fire once.
    TimedKeyRun endless;
    endless.Start(0, true, 1.0f);
    EXPECT_EQ(StepShatterKeys(endless, times, 0, 500).size(), 2u);
}

} // namespace
