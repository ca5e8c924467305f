/*
 * Checks the helpers for directions, angles, random numbers, clamping, interpolation and flag
 * lookup. The direction tests share one set of eight codes and check the conversions against each
 * other, so a change to the numbering shows up in several of them. Most tests run a table of
 * cases, with SCOPED_TRACE naming the failing row. Two pieces of state outlive a call: the random
 * generator, which is seeded before numbers are drawn, and the installed flag reader, which a test
 * must set before reading flags and clear afterwards.
 */
#include "engine/math/GameMath.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "platform/Random.h"

using VyLib::IntPos;

namespace {

// The codes run counter-clockwise on the screen from down, an eighth of a turn apart, with y
// growing downwards. Odd codes are the diagonals.
constexpr int kDown = 0;
constexpr int kDownRight = 1;
constexpr int kRight = 2;
constexpr int kUpRight = 3;
constexpr int kUp = 4;
constexpr int kUpLeft = 5;
constexpr int kLeft = 6;
constexpr int kDownLeft = 7;
// Lies outside 0..7, so it cannot be mistaken for a side. It is the answer for a point inside the
// square and for keys that cancel out.
constexpr int kNone = -1;

} // namespace

// For these codes the angle is (code - 2) * pi / 4: right, 2, gives 0, and up-left, 5, gives 3 *
// pi / 4. Up is positive although y shrinks upwards on the screen.
TEST(DirectionTest, AnglesPutRightAtZeroAndUpAtHalfPi)
{
    EXPECT_FLOAT_EQ(DirectionToAngle(kRight), 0.0f);
    EXPECT_FLOAT_EQ(DirectionToAngle(kUp), kPi / 2);
    EXPECT_FLOAT_EQ(DirectionToAngle(kDown), -kPi / 2);
    EXPECT_FLOAT_EQ(DirectionToAngle(kLeft), kPi);
    EXPECT_FLOAT_EQ(DirectionToAngle(kUpLeft), 3 * kPiOver4);
}

TEST(DirectionTest, EveryCodeIsTheSectorAroundItsOwnAngle)
{
    for (int code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        const float centre = DirectionToAngle(code);
        EXPECT_EQ(AngleToDirection(centre), code);
        // A sector is pi / 4 wide, so it reaches about 0.3927 to each side of its centre. An
        // offset of 0.38 stays just inside, and a boundary shifted by little more than a hundredth
        // of a radian fails here.
        EXPECT_EQ(AngleToDirection(centre - 0.38f), code);
        EXPECT_EQ(AngleToDirection(centre + 0.38f), code);
        // Whole turns in either direction must drop out before the sector is chosen.
        EXPECT_EQ(AngleToDirection(centre + kTwoPi), code);
        EXPECT_EQ(AngleToDirection(centre - 2 * kTwoPi), code);
    }
}

TEST(DirectionTest, AngleToDirectionHandlesTheEndsOfTheCircle)
{
    // Both ends of the circle are the same direction, so the left sector has to join up across the
    // jump from pi to -pi.
    EXPECT_EQ(AngleToDirection(-kPi), kLeft);
    EXPECT_EQ(AngleToDirection(kPi), kLeft);
    EXPECT_EQ(AngleToDirection(3 * kPi / 4), kUpLeft);
    EXPECT_EQ(AngleToDirection(-3 * kPi / 4), kDownLeft);
    // These magnitudes do not fit a 32-bit integer. Floats this large lie further apart than a
    // whole turn, so no particular direction is meaningful and only the range of the code is
    // checked.
    for (float huge : { 1.0e30f, -1.0e30f, 3.0e9f, -3.0e9f }) {
        SCOPED_TRACE(huge);
        EXPECT_GE(AngleToDirection(huge), 0);
        EXPECT_LE(AngleToDirection(huge), 7);
    }
}

// NaN and both infinities must yield the valid code 0 rather than kNone, so a caller using the
// result as a direction still gets one of the eight.
TEST(DirectionTest, AngleWithoutAValueFacesDown)
{
    EXPECT_EQ(AngleToDirection(std::numeric_limits<float>::quiet_NaN()), kDown);
    EXPECT_EQ(AngleToDirection(std::numeric_limits<float>::infinity()), kDown);
    EXPECT_EQ(AngleToDirection(-std::numeric_limits<float>::infinity()), kDown);
}

struct AngleBetweenCase {
    IntPos p2;
    float expected;
};

// The angle comes from p1.x - p2.x and p2.y - p1.y, so the two axes are subtracted in opposite
// orders. For p2 = (90, 110) both differences are 10, which gives pi / 4, and a second point to
// the left gives 0.
TEST(AngleBetweenPointsTest, TakesTheXDifferenceFromTheFirstPoint)
{
    const IntPos p1(100, 100);
    const AngleBetweenCase cases[] = {
        { IntPos(90, 100), 0.0f },
        { IntPos(110, 100), kPi },
        { IntPos(100, 110), kPi / 2 },
        { IntPos(100, 90), -kPi / 2 },
        { IntPos(90, 110), kPiOver4 },
    };
    for (const AngleBetweenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p2.x << "," << c.p2.y);
        EXPECT_FLOAT_EQ(AngleBetweenPoints(p1, c.p2), c.expected);
    }
    // The x difference is 4294967295, too large for an int. Wrapped to 32 bits it would be -1 and
    // the angle would come out as pi instead of 0.
    EXPECT_FLOAT_EQ(AngleBetweenPoints(IntPos(INT_MAX, 0), IntPos(INT_MIN, 0)), 0.0f);
}

// The result is the first angle minus the second, less whole turns: 3 * pi / 2 - 0 becomes -pi /
// 2. Swapping the arguments flips the sign.
TEST(AngleDifferenceTest, BringsTheDifferenceIntoOneHalfTurnEitherWay)
{
    EXPECT_NEAR(AngleDifference(3 * kPi / 2, 0.0f), -kPi / 2, 1e-6);
    EXPECT_NEAR(AngleDifference(0.0f, 3 * kPi / 2), kPi / 2, 1e-6);
    EXPECT_NEAR(AngleDifference(kPiOver4, -kPiOver4), kPi / 2, 1e-6);
    EXPECT_NEAR(AngleDifference(5 * kTwoPi + 0.5f, 0.0f), 0.5f, 1e-5);
    EXPECT_NEAR(AngleDifference(-5 * kTwoPi - 0.5f, 0.0f), -0.5f, 1e-5);
}

// Taking one turn at a time off 1e30 would never end, because the float does not change when 2 *
// pi is subtracted. The bound also rules out NaN for the finite input, while infinity has no
// remainder and must give NaN.
TEST(AngleDifferenceTest, EndsForHugeAndInfiniteAngles)
{
    const float huge = AngleDifference(1.0e30f, 0.0f);
    EXPECT_LE(std::fabs(huge), kPi);
    EXPECT_TRUE(std::isnan(AngleDifference(std::numeric_limits<float>::infinity(), 0.0f)));
}

TEST(AnglesEqualTest, IgnoresWholeTurnsButNotRealDifferences)
{
    EXPECT_TRUE(AnglesEqual(0.0f, kTwoPi));
    EXPECT_TRUE(AnglesEqual(kPi, -kPi));
    // The tolerance lies between these two cases: 0.00005 counts as equal, 0.001 does not.
    EXPECT_TRUE(AnglesEqual(1.0f, 1.00005f));
    EXPECT_FALSE(AnglesEqual(1.0f, 1.001f));
}

struct PointDirectionCase {
    IntPos point;
    int expected;
};

TEST(DirectionOfPointTest, NamesTheSideOrCornerBeyondTheSquare)
{
    // The square around (100, 100) with half-size 10 spans 90..110 both ways.
    //
    //    5 | 4 | 3
    //   ---+---+---
    //    6 |-1 | 2
    //   ---+---+---
    //    7 | 0 | 1
    const IntPos centre(100, 100);
    // The edges belong to the square: 90 and 110 still give kNone, 89 and 111 are outside. The
    // last case is beyond the right edge but exactly on the bottom one, so it is right and not
    // down-right.
    const PointDirectionCase cases[] = {
        { IntPos(100, 100), kNone },   { IntPos(90, 90), kNone },       { IntPos(110, 110), kNone },
        { IntPos(89, 100), kLeft },    { IntPos(111, 100), kRight },    { IntPos(100, 89), kUp },
        { IntPos(100, 111), kDown },   { IntPos(89, 89), kUpLeft },     { IntPos(111, 89), kUpRight },
        { IntPos(89, 111), kDownLeft }, { IntPos(111, 111), kDownRight }, { IntPos(111, 110), kRight },
    };
    for (const PointDirectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(DirectionOfPoint(c.point, centre, 10), c.expected);
    }
    // The left edge is INT_MAX - INT_MAX = 0 and the bottom edge INT_MIN + INT_MAX = -1, so the
    // point is left of and below the square. The other two edges do not fit an int and need wider
    // arithmetic.
    EXPECT_EQ(DirectionOfPoint(IntPos(INT_MIN, INT_MAX), IntPos(INT_MAX, INT_MIN), INT_MAX), kDownLeft);
}

TEST(OffsetInDirectionTest, MovesTowardsTheSideItsCodeNames)
{
    const IntPos start(50, 50);
    for (int code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        const IntPos moved = OffsetInDirection(start, code, 7);
        // With a half-size of 0 the square is the start point alone, so any step leaves it and the
        // code must come back unchanged.
        EXPECT_EQ(DirectionOfPoint(moved, start, 0), code);
        const bool bothMoved = moved.x != start.x && moved.y != start.y;
        EXPECT_EQ(bothMoved, IsDiagonalDirection(code));
        EXPECT_LE(std::abs(moved.x - start.x), 7);
        EXPECT_LE(std::abs(moved.y - start.y), 7);
    }
    EXPECT_EQ(OffsetInDirection(start, kDown, 7), IntPos(50, 57));
    // Codes outside 0..7, on either side, leave the point where it was.
    EXPECT_EQ(OffsetInDirection(start, kNone, 7), start);
    EXPECT_EQ(OffsetInDirection(start, 8, 7), start);
}

struct KeysCase {
    const char* keys;
    bool up, down, left, right;
    int expected;
};

// Each axis is settled by itself: a pressed pair counts as no key on that axis, and the other axis
// still decides. Up, down and left together therefore give left.
TEST(DirectionFromKeysTest, OppositeKeysCancel)
{
    const KeysCase cases[] = {
        { "none", false, false, false, false, kNone },
        { "up", true, false, false, false, kUp },
        { "down", false, true, false, false, kDown },
        { "left", false, false, true, false, kLeft },
        { "right", false, false, false, true, kRight },
        { "up left", true, false, true, false, kUpLeft },
        { "up right", true, false, false, true, kUpRight },
        { "down left", false, true, true, false, kDownLeft },
        { "down right", false, true, false, true, kDownRight },
        { "up down", true, true, false, false, kNone },
        { "left right", false, false, true, true, kNone },
        { "up down left", true, true, true, false, kLeft },
        { "up left right", true, false, true, true, kUp },
        { "down left right", false, true, true, true, kDown },
        { "all four", true, true, true, true, kNone },
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(DirectionFromKeys(c.up, c.down, c.left, c.right), c.expected);
    }
}

TEST(RandomIntTest, StaysWithinTheBoundsInEitherOrderAndReachesBothEnds)
{
    Sys::SeedRandom(12345);
    EXPECT_EQ(RandomInt(5, 5), 5);
    // Collects the values drawn, to show that both bounds are included. With five possible values
    // and 2000 draws from a fixed seed, the outcome is repeatable.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = RandomInt(7, 3);
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 7);
        seen.insert(value);
        const int negative = RandomInt(-2, -4);
        ASSERT_GE(negative, -4);
        ASSERT_LE(negative, -2);
    }
    EXPECT_EQ(seen, (std::set<int>{ 3, 4, 5, 6, 7 }));
}

// The draw is added to the lower bound and never exceeds Sys::kRandMax, so the upper part of a
// wide range is out of reach. The span from INT_MIN to INT_MAX does not fit an int either.
TEST(RandomIntTest, ReachesOnlyThe32768LowestValuesOfAWideRange)
{
    Sys::SeedRandom(7);
    for (int i = 0; i < 1000; ++i) {
        const int wide = RandomInt(1000, 1000000);
        ASSERT_GE(wide, 1000);
        ASSERT_LE(wide, 1000 + Sys::kRandMax);
        const int extreme = RandomInt(INT_MAX, INT_MIN);
        ASSERT_GE(extreme, INT_MIN);
        ASSERT_LE(extreme, INT_MIN + Sys::kRandMax);
    }
}

// The percentages are measured from the first argument towards the second: 10 to 20 percent of
// 100..200 is 110..120, but of 200..100 it is 190 down to 180. Half of 9 is 4.5 and is cut to 4.
TEST(RandomIntTest, PercentRangeTakesTheShareOfTheSpanFromTheFirstBound)
{
    Sys::SeedRandom(99);
    for (int i = 0; i < 500; ++i) {
        const int value = RandomIntInPercentRange(100, 200, 10, 20);
        ASSERT_GE(value, 110);
        ASSERT_LE(value, 120);
        const int reversed = RandomIntInPercentRange(200, 100, 10, 20);
        ASSERT_GE(reversed, 180);
        ASSERT_LE(reversed, 190);
        const int truncated = RandomIntInPercentRange(0, 9, 50, 50);
        ASSERT_EQ(truncated, 4);
        const int extreme = RandomIntInPercentRange(INT_MIN, INT_MAX, 100, 100);
        ASSERT_EQ(extreme, INT_MAX);
    }
}

struct ClampCase {
    int lo, value, hi, expected;
};

// The order matters only for crossed bounds. With lo 10, value 5 and hi 0, testing the upper bound
// first gives 0, while testing the lower one first would give 10.
TEST(ClampTest, TestsTheUpperBoundFirst)
{
    const ClampCase cases[] = {
        { 0, 5, 10, 5 },   { 0, -1, 10, 0 }, { 0, 11, 10, 10 }, { 0, 0, 10, 0 }, { 0, 10, 10, 10 },
        // Crossed bounds: above hi gives hi, everything else lo.
        { 10, 20, 0, 0 },  { 10, 5, 0, 0 },  { 10, 0, 0, 10 }, { 10, -5, 0, 10 },
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " " << c.value << " " << c.hi);
        EXPECT_EQ(Clamp(c.lo, c.value, c.hi), c.expected);
    }
}

struct LerpCase {
    int a, b;
    float t;
    int expected;
};

TEST(LerpIntTest, TruncatesTowardsZeroAndHoldsTheEnds)
{
    const LerpCase cases[] = {
        { 0, 10, 0.5f, 5 },     { 10, 0, 0.25f, 7 },   { -10, 0, 0.25f, -7 },  { 0, -10, 0.25f, -2 },
        { 0, 10, 0.7f, 7 },     { 3, 9, -0.5f, 3 },    { 3, 9, 1.5f, 9 },      { 3, 9, 1.0f, 9 },
        { 3, 9, 0.0f, 3 },      { 0, INT_MAX, 1.0f, INT_MAX }, { INT_MAX, INT_MIN, 1.0f, INT_MIN },
    };
    for (const LerpCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
        EXPECT_EQ(LerpInt(c.a, c.b, c.t), c.expected);
    }
    EXPECT_EQ(LerpInt(3, 9, std::numeric_limits<float>::quiet_NaN()), 3);
}

namespace {

// Doubles the number so that a value that went through the reader differs from the flag number
// itself.
int FlagTimesTwo(int flag)
{
    return flag * 2;
}

} // namespace

// Flags are numbered 0..999. Any other number n stands for the constant -n - 1, so -11 means 10
// and INT_MIN maps to INT_MAX without the overflow that negating it first would cause. With no
// reader installed a flag reads as 0.
TEST(FlagValueOrConstantTest, MapsNumbersOutsideTheFlagRangeToTheirComplement)
{
    SetFlagValueReader(nullptr);
    EXPECT_EQ(FlagValueOrConstant(-1), 0);
    EXPECT_EQ(FlagValueOrConstant(-11), 10);
    EXPECT_EQ(FlagValueOrConstant(1000), -1001);
    EXPECT_EQ(FlagValueOrConstant(INT_MIN), INT_MAX);
    EXPECT_EQ(FlagValueOrConstant(999), 0);
}

TEST(FlagValueOrConstantTest, ReadsFlagsThroughTheInstalledReader)
{
    SetFlagValueReader(&FlagTimesTwo);
    EXPECT_EQ(FlagValueOrConstant(0), 0);
    EXPECT_EQ(FlagValueOrConstant(999), 1998);
    // 1000 must bypass the reader, which would have returned 2000.
    EXPECT_EQ(FlagValueOrConstant(1000), -1001);
    // The reader stays installed until it is replaced, so it is removed here to keep it from
    // reaching other tests.
    SetFlagValueReader(nullptr);
    EXPECT_EQ(FlagValueOrConstant(999), 0);
}
