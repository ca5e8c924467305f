/*
 * Checks the integer point and rectangle helpers, mainly where they treat edges differently and
 * where coordinates reach the limits of 32 bits. Containment, overlap and distance each run a
 * table of cases, with the row's label or values traced on failure. The rectangle tests share one
 * convention: width is right minus left, so two rectangles that only touch have no area in common.
 */
#include "engine/math/IntGeometry.h"

#include <climits>
#include <map>

#include <gtest/gtest.h>

using VyLib::IntPos;
using VyLib::IntRect;

TEST(IntRectTest, IsBuiltFromLeftTopRightBottom)
{
    // Four different values, so that a swapped pair of edges cannot go unnoticed.
    const IntRect rect(1, 2, 3, 4);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    EXPECT_EQ(rect.Width(), 2);
    EXPECT_EQ(rect.Height(), 2);
}

// The flags hold the expected answers of three rules: contains includes all four edges, halfOpen
// leaves out the right and bottom ones, and strict leaves out all four.
struct ContainmentCase {
    const char* where;
    int32_t x;
    int32_t y;
    bool contains;
    bool halfOpen;
    bool strict;
};

TEST(IntRectTest, TellsTheThreeKindsOfContainmentApart)
{
    const IntRect rect(10, 20, 30, 40);
    const ContainmentCase cases[] = {
        { "inside", 15, 25, true, true, true },
        { "left-top corner", 10, 20, true, true, false },
        { "right-bottom corner", 30, 40, true, false, false },
        { "right-top corner", 30, 20, true, false, false },
        { "left-bottom corner", 10, 40, true, false, false },
        { "on the left edge", 10, 25, true, true, false },
        { "on the right edge", 30, 25, true, false, false },
        { "just inside the right-bottom corner", 29, 39, true, true, true },
        { "left of it", 9, 25, false, false, false },
        { "below it", 15, 41, false, false, false },
    };
    for (const ContainmentCase& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(rect.Contains(IntPos(c.x, c.y)), c.contains);
        EXPECT_EQ(PointInRect(c.x, c.y, rect), c.halfOpen);
        // The same rectangle given as loose numbers must agree with PointInRect on each point.
        EXPECT_EQ(PointInBounds(c.x, c.y, 10, 20, 30, 40), c.halfOpen);
        EXPECT_EQ(rect.ContainsStrict(c.x, c.y), c.strict);
    }
}

TEST(IntRectTest, OffsetMovesEveryEdge)
{
    EXPECT_EQ(IntRect(1, 2, 3, 4).Offset(10, -10), IntRect(11, -8, 13, -6));
    EXPECT_EQ(IntRect(1, 2, 3, 4).OffsetBy(10, -10), IntRect(11, -8, 13, -6));
    // Only the bottom edge differs, so a comparison that skipped it would fail here.
    EXPECT_TRUE(IntRect(1, 2, 3, 4).NotEquals(IntRect(1, 2, 3, 5)));
}

struct IntersectCase {
    const char* what;
    IntRect a;
    IntRect b;
    bool intersects;
    // What the output rectangle holds after the call, which without an overlap is the value it
    // held before.
    IntRect expected;
};

TEST(IntersectRectTest, GivesTheOverlapOnlyWhenRectanglesShareArea)
{
    // No overlap in the table equals this rectangle, so any write to the output on a failed
    // intersection is noticed.
    const IntRect untouched(-7, -7, -7, -7);
    const IntersectCase cases[] = {
        { "overlapping", IntRect(0, 0, 10, 10), IntRect(5, 6, 20, 20), true, IntRect(5, 6, 10, 10) },
        { "one inside the other", IntRect(0, 0, 100, 100), IntRect(10, 20, 30, 40), true, IntRect(10, 20, 30, 40) },
        { "sharing the vertical edge", IntRect(0, 0, 10, 10), IntRect(10, 0, 20, 10), false, untouched },
        { "sharing the horizontal edge", IntRect(0, 0, 10, 10), IntRect(0, 10, 10, 20), false, untouched },
        { "touching at a corner", IntRect(0, 0, 10, 10), IntRect(10, 10, 20, 20), false, untouched },
        { "apart", IntRect(0, 0, 10, 10), IntRect(50, 50, 60, 60), false, untouched },
        { "overlapping by one pixel", IntRect(0, 0, 10, 10), IntRect(9, 9, 20, 20), true, IntRect(9, 9, 10, 10) },
    };
    for (const IntersectCase& c : cases) {
        SCOPED_TRACE(c.what);
        IntRect out = untouched;
        EXPECT_EQ(IntersectRect(c.a, c.b, out), c.intersects);
        EXPECT_EQ(out, c.expected);
        // The arguments are exchanged with a fresh output, since the result must not depend on
        // their order.
        IntRect swapped = untouched;
        EXPECT_EQ(IntersectRect(c.b, c.a, swapped), c.intersects);
        EXPECT_EQ(swapped, c.expected);
    }
}

struct DistanceCase {
    IntPos a;
    IntPos b;
    int32_t r;
    bool within;
};

// Squares are compared, so (3, 4) is within 5 because 9 + 16 = 25, and a radius of -5 acts like 5.
// From INT_MIN to INT_MAX the difference is 4294967295, which wrapped to 32 bits would be -1 and
// seem close. Its square exceeds a signed 64-bit integer. The last case is exactly INT_MAX apart
// and still counts as within.
TEST(WithinDistanceTest, IncludesTheCircleEdgeAndNeverOverflows)
{
    const DistanceCase cases[] = {
        { IntPos(0, 0), IntPos(3, 4), 5, true },
        { IntPos(0, 0), IntPos(3, 4), 4, false },
        { IntPos(10, 10), IntPos(7, 6), 5, true },
        { IntPos(5, 5), IntPos(5, 5), 0, true },
        { IntPos(0, 0), IntPos(3, 4), -5, true },
        { IntPos(0, 0), IntPos(4, 4), 5, false },
        { IntPos(INT_MIN, 0), IntPos(INT_MAX, 0), INT_MAX, false },
        { IntPos(INT_MIN, INT_MIN), IntPos(INT_MAX, INT_MAX), INT_MAX, false },
        { IntPos(0, INT_MIN), IntPos(0, INT_MAX), INT_MIN, false },
        { IntPos(-1, 0), IntPos(INT_MAX - 1, 0), INT_MAX, true },
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << ") to (" << c.b.x << "," << c.b.y
                                        << ") within " << c.r);
        EXPECT_EQ(WithinDistance(c.a, c.b, c.r), c.within);
    }
}

TEST(IntPosTest, OrdersMapKeysByXThenY)
{
    std::map<IntPos, int, IntPosOrder> keyed;
    keyed[IntPos(2, 0)] = 3;
    keyed[IntPos(1, 5)] = 2;
    keyed[IntPos(1, -5)] = 1;
    // Writes to the existing key (1, 5), so the map keeps three entries and the value 2 is
    // replaced by 20.
    keyed[IntPos(1, 5)] = 20;

    ASSERT_EQ(keyed.size(), 3u);
    auto it = keyed.begin();
    EXPECT_EQ(it->first, IntPos(1, -5));
    EXPECT_EQ((++it)->first, IntPos(1, 5));
    EXPECT_EQ(it->second, 20);
    EXPECT_EQ((++it)->first, IntPos(2, 0));
    // A point must not sort before itself. std::map needs this strict ordering to recognise equal
    // keys.
    EXPECT_FALSE(IntPosLess(IntPos(1, 1), IntPos(1, 1)));
}

TEST(IntPosTest, AddsAndComparesComponentwise)
{
    const IntPos sum = IntPosAdd(IntPos(1, -2), IntPos(10, 20));
    EXPECT_TRUE(IntPosEqual(sum, 11, 18));
    // The same two numbers exchanged must not match, which shows that x and y are compared
    // separately.
    EXPECT_FALSE(IntPosEqual(sum, 18, 11));
    // A default-constructed point is (0, 0).
    EXPECT_EQ(IntPos(3, 4).Offset(-3, -4), IntPos());
}
