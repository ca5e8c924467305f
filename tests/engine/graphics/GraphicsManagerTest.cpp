/*
 * Drives CGraphicsManager with hand-set clocks and checks its frame timing, draw-state stacks and
 * interface position table, plus the free function ModulateColor. Time comes from plain tick
 * functions that return globals, so a test moves time by assigning the global and then calling
 * UpdateFrameTime. Draw state is read back from the manager and, for alpha and scale, from a
 * recording display attached to it. The position tests run inside a scratch directory and read the
 * log file to see what the loader reported.
 */
#include "engine/graphics/GraphicsManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

// Shared by the tests in this file and not reset between them, so a test whose result depends on
// time must set it before its first UpdateFrameTime.
uint32_t g_tick = 0;
uint32_t FakeTick() { return g_tick; }

// Steps the clock once per real-time step and records the game deltas.
struct ClockCase {
    const char* name;
    // 10000 is normal speed: 5000 halves game time, 20000 doubles it and 0 stops it.
    int32_t timeScale;
    // Milliseconds added to the tick before each step. The test loop indexes gameDeltas by this
    // list's size, so both lists need the same length.
    std::vector<uint32_t> realSteps;
    std::vector<int32_t> gameDeltas;
};

class GraphicsManagerClockTest : public ::testing::TestWithParam<ClockCase> {};

} // namespace

TEST_P(GraphicsManagerClockTest, AdvancesTheGameClockByTheScaledCappedRealTime)
{
    const ClockCase& c = GetParam();
    g_tick = 1000;
    CGraphicsManager graphics(FakeTick);
    graphics.UpdateFrameTime(60, 10);   // the first step starts from tick 0 and is capped
    // Set only after the priming step, so that step does not run at the case's scale and leaves no
    // scaled remainder behind.
    graphics.SetTimeScale(c.timeScale);
    int32_t expectedGameTime = graphics.GetGameTime();
    for (size_t i = 0; i < c.realSteps.size(); ++i) {
        g_tick += c.realSteps[i];
        EXPECT_EQ(graphics.UpdateFrameTime(60, 10), c.gameDeltas[i]) << "step " << i;
        // The real delta is neither capped nor scaled: in the stall case it reads 2000 while the
        // game advances by 160, and it still reads 500 while the game is paused.
        EXPECT_EQ(graphics.GetRealFrameDelta(), static_cast<int32_t>(c.realSteps[i]));
        expectedGameTime += c.gameDeltas[i];
        EXPECT_EQ(graphics.GetGameTime(), expectedGameTime);
    }
}

// Fractions of a millisecond carry over to the next step. At 15000, 17 ms is worth 25.5, giving 25
// with 0.5 kept, then 25.5 + 0.5 = 26. The cap applies to real time before scaling, so 5000 ms at
// double speed gives 160 * 2 = 320. GoogleTest needs the names to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Steps, GraphicsManagerClockTest,
    ::testing::Values(ClockCase{"NormalSpeed", 10000, {16, 17, 16}, {16, 17, 16}},
                      ClockCase{"FasterCarriesTheRemainder", 15000, {17, 17}, {25, 26}},
                      ClockCase{"HalfSpeedLosesNothing", 5000, {17, 17, 17, 17}, {8, 9, 8, 9}},
                      ClockCase{"AStallIsCappedAt160", 10000, {2000, 16}, {160, 16}},
                      ClockCase{"CapScalesWithSpeed", 20000, {5000}, {320}},
                      ClockCase{"PausedGameStandsStill", 0, {16, 500}, {0, 0}}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(GraphicsManagerTest, FirstStepAfterStartIsCapped)
{
    g_tick = 5000000;
    CGraphicsManager graphics(FakeTick);
    // The game clock starts at 1, not 0, hence 161 after one capped step.
    EXPECT_EQ(graphics.GetGameTime(), 1);
    EXPECT_EQ(graphics.UpdateFrameTime(60, 10), 160);
    EXPECT_EQ(graphics.GetGameTime(), 161);
}

TEST(GraphicsManagerTest, StepAfterMoreThanTwoBillionMillisecondsIsCappedNotNegative)
{
    g_tick = 0x90000000u;   // reads as a negative step from tick 0
    CGraphicsManager graphics(FakeTick);
    EXPECT_EQ(graphics.UpdateFrameTime(60, 10), 160);
}

TEST(GraphicsManagerTest, RealClockNeverRunsBackWhenTheTickWraps)
{
    g_tick = 0xfffffff0u;
    CGraphicsManager graphics(FakeTick);
    graphics.UpdateFrameTime(60, 10);
    EXPECT_EQ(graphics.GetRealTime(), 0xfffffff0u);
    // No UpdateFrameTime runs from here on: GetRealTime reads the tick itself, holds its last
    // value for a reading 240 ms behind, and moves on again at 0xfffffff8.
    g_tick = 0xffffff00u;   // an earlier reading than the last step
    EXPECT_EQ(graphics.GetRealTime(), 0xfffffff0u);
    g_tick = 0xfffffff8u;
    EXPECT_EQ(graphics.GetRealTime(), 0xfffffff8u);
}

TEST(GraphicsManagerTest, RealClockFollowsTheTickAcrossTheWrap)
{
    g_tick = 0xfffffff0u;
    CGraphicsManager graphics(FakeTick);
    graphics.UpdateFrameTime(60, 10);
    // 16 ms reach the wrap and 16 more follow it; unsigned subtraction gives 0x10 - 0xfffffff0 =
    // 32.
    g_tick = 0x10;   // 32 ms later, past the wrap
    EXPECT_EQ(graphics.UpdateFrameTime(60, 10), 32);
    EXPECT_EQ(graphics.GetRealFrameDelta(), 32);
}

uint32_t g_otherTick = 0;
uint32_t OtherTick() { return g_otherTick; }

TEST(GraphicsManagerTest, AnotherTickSourceDrivesBothClocksFromItsNextReading)
{
    g_tick = 1000;
    CGraphicsManager graphics(FakeTick);
    graphics.UpdateFrameTime(60, 10);
    const int32_t gameTime = graphics.GetGameTime();
    g_otherTick = 1000;
    // Both sources read 1000 at the switch, so the next step is 1016 - 1000 = 16. If the old
    // source still counted, its 9000 would show up as a capped step of 160.
    graphics.SetTickSource(OtherTick);
    g_tick = 9000;   // the old source no longer counts
    g_otherTick = 1016;
    EXPECT_EQ(graphics.UpdateFrameTime(60, 10), 16);
    EXPECT_EQ(graphics.GetRealTime(), 1016u);
    g_otherTick = 1033;
    EXPECT_EQ(graphics.UpdateFrameTime(60, 10), 17);
    EXPECT_EQ(graphics.GetGameTime(), gameTime + 33);
}

TEST(GraphicsManagerTest, PushedColourReplacesAndPopsBack)
{
    CGraphicsManager graphics(FakeTick);
    graphics.PushColor(0xff666666);
    graphics.PushColor(0xffffffff);
    // Multiplying the two colours would give 0xff666666, so white on top shows that a push
    // replaces the colour below it.
    EXPECT_EQ(graphics.GetCurrentColor(), 0xffffffffu);
    graphics.PopColor();
    EXPECT_EQ(graphics.GetCurrentColor(), 0xff666666u);
    graphics.PopColor();
    EXPECT_EQ(graphics.GetCurrentColor(), 0xffffffffu);
    graphics.PopColor();   // empty: stays neutral
    EXPECT_EQ(graphics.GetCurrentColor(), 0xffffffffu);
}

TEST(GraphicsManagerTest, AlphaFactorsMultiplyAndScalesReplaceOnTheDisplayAndPopBackToNeutral)
{
    enum Op { PushAlpha, PopAlpha, PushScale, PopScale };
    struct Step {
        Op op;
        // PushAlpha uses only a, PushScale uses both as x and y, and the pops use neither.
        float a, b;
        float alpha, scaleX, scaleY;   // the display's afterwards
    };
    // One continuous sequence on a single manager, so a row's expected values depend on the rows
    // before it. Alpha and scale are interleaved to show that popping one leaves the other alone.
    const Step steps[] = {
        {PushAlpha, 0.5f, 0, 0.5f, 1, 1},
        {PushScale, 2.0f, 3.0f, 0.5f, 2, 3},
        {PushAlpha, 0.5f, 0, 0.25f, 2, 3},
        {PushScale, 0.5f, 0.25f, 0.25f, 0.5f, 0.25f},   // the inner pair, not a product
        {PopScale, 0, 0, 0.25f, 2, 3},
        {PopAlpha, 0, 0, 0.5f, 2, 3},
        {PopAlpha, 0, 0, 1, 2, 3},
        {PopAlpha, 0, 0, 1, 2, 3},                      // empty: stays neutral
        {PopScale, 0, 0, 1, 1, 1},
        {PopScale, 0, 0, 1, 1, 1},
    };
    CGraphicsManager graphics(FakeTick);
    TestSupport::RecordingDisplay display;
    graphics.SetDisplay(&display);
    int index = 0;
    for (const Step& step : steps) {
        switch (step.op) {
        case PushAlpha: graphics.PushAlpha(step.a); break;
        case PopAlpha: graphics.PopAlpha(); break;
        case PushScale: graphics.PushScale(step.a, step.b); break;
        case PopScale: graphics.PopScale(); break;
        }
        EXPECT_FLOAT_EQ(display.GetDrawValue(), step.alpha) << "step " << index;
        EXPECT_FLOAT_EQ(display.GetScaleX(), step.scaleX) << "step " << index;
        EXPECT_FLOAT_EQ(display.GetScaleY(), step.scaleY) << "step " << index;
        EXPECT_FLOAT_EQ(graphics.GetScale().first, step.scaleX) << "step " << index;
        EXPECT_FLOAT_EQ(graphics.GetScale().second, step.scaleY) << "step " << index;
        ++index;
    }
}

// White leaves a colour unchanged, and 0x80 * 0x80 / 255 = 64.25 truncates to 0x40. In the last
// pair each channel meets a zero, so any spill between neighbouring channels would show.
TEST(GraphicsManagerTest, ModulatesColoursChannelByChannelTruncating)
{
    EXPECT_EQ(ModulateColor(0xffffffff, 0x12345678), 0x12345678u);
    EXPECT_EQ(ModulateColor(0x80808080, 0x80808080), 0x40404040u);
    EXPECT_EQ(ModulateColor(0xff00ff00, 0x00ff00ff), 0u);
}

TEST(GraphicsManagerTest, InterfacePositionsKeepTheirValueWhenARowIsBrokenOrOutOfRange)
{
    TestSupport::ScratchDir dir;
    // Puts a file into bin/log so that the folder exists before the log system is constructed. The
    // working directory is then bin, which makes "..\\" lead to the table in the scratch root.
    dir.Write("bin/log/.keep", "");
    dir.Write("UIPosition.txt",
              "1 10,20\n"
              "2 -5,7\n"
              "3 2147483647,-2147483648\n"
              "1 30,40\n"
              "2 4294967306,9\n"           // x would wrap to 10
              "3 5,99999999999\n"
              "4294967297 1,1\n"           // the id would wrap to 1
              "x 1,1\n"
              "5 12\n"
              "6 1,2x\n"
              "7\n");
    TestSupport::WorkingDir cwd(dir / "bin");
    CPackFileSystem files;
    CLogSystem log;
    CGraphicsManager graphics(FakeTick);
    // Broken rows do not fail the load; they are skipped and logged.
    ASSERT_TRUE(graphics.LoadUIPositions("..\\UIPosition.txt"));

    EXPECT_EQ(graphics.GetUIPosition(1), VyLib::IntPos(30, 40)) << "a later row replaces an earlier one";
    EXPECT_EQ(graphics.GetUIPosition(2), VyLib::IntPos(-5, 7));
    EXPECT_EQ(graphics.GetUIPosition(3),
              VyLib::IntPos(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()));
    // Ids 5, 6 and 7 appear only in broken rows and 10 in none, and an id without a position
    // yields (0, 0).
    for (int32_t id : {5, 6, 7, 10}) EXPECT_EQ(graphics.GetUIPosition(id), VyLib::IntPos(0, 0)) << id;

    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    // Rows count from 1; column 1 is the id and column 2 the pair. Row 11 has no second column and
    // is reported as column 2.
    for (const char* line : {"row 5 column 2", "4294967306,9", "row 6 column 2", "row 7 column 1", "4294967297",
                             "row 8 column 1", "row 9 column 2", "row 10 column 2", "row 11 column 2"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // Row 4 repeats id 1 with valid values, which is an ordinary replacement and must not be
    // logged.
    EXPECT_EQ(text.find("row 4 "), std::string::npos) << text;
}

// Unlike a broken row, a table that cannot be found makes the load return false, and the log names
// the file.
TEST(GraphicsManagerTest, MissingInterfacePositionTableIsLogged)
{
    TestSupport::ScratchDir dir;
    dir.Write("bin/log/.keep", "");
    TestSupport::WorkingDir cwd(dir / "bin");
    CPackFileSystem files;
    CLogSystem log;
    CGraphicsManager graphics(FakeTick);
    EXPECT_FALSE(graphics.LoadUIPositions("..\\NoSuchTable.txt"));
    EXPECT_NE(TestSupport::ReadFileBytes(log.GetFileName()).find("NoSuchTable.txt"), std::string::npos);
}
