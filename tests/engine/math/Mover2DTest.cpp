#include "engine/math/Mover2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

enum class Mode { Duration, Speed, MaxSpeed };

struct MoveCase {
    const char* name;
    int32_t type;
    Mode mode;
    int32_t value;   // duration (ms), speed or top speed
    int32_t accel;
    int32_t topSpeed;   // duration mode of types 1 and 2
    int32_t fromX, fromY, toX, toY;
    // The first update (ms after the start) that ends the move.
    uint32_t arrivalMin, arrivalMax;
};

void Configure(CMover2D& m, const MoveCase& c)
{
    m.SetMoveType(c.type);
    m.SetStart(c.fromX, c.fromY);
    m.SetEnd(c.toX, c.toY);
    m.SetAcceleration(c.accel);
    switch (c.mode) {
    case Mode::Duration:
        m.SetMaxSpeed(c.topSpeed);
        m.SetDuration(c.value);
        break;
    case Mode::Speed:
        m.SetSpeed(c.value);
        break;
    case Mode::MaxSpeed:
        m.SetMaxSpeed(c.value);
        break;
    }
}

class MoverProfile : public ::testing::TestWithParam<MoveCase> {};

// Steps the move a millisecond at a time: the point stays on the line,
// never goes back, and lands exactly on the end point at the arrival time.
TEST_P(MoverProfile, ArrivesOnTimeExactlyOnTheTarget)
{
    const MoveCase& c = GetParam();
    CMover2D m;
    Configure(m, c);
    const uint32_t start = 10000;
    ASSERT_EQ(start, m.Start(start));
    const double length = std::hypot(c.toX - c.fromX, c.toY - c.fromY);
    double covered = 0;
    uint32_t arrival = 0;
    for (uint32_t t = 0; t <= c.arrivalMax + 10; ++t) {
        m.Update(start + t);
        if (!m.IsMoving()) {
            arrival = t;
            break;
        }
        const double dx = m.GetX() - c.fromX, dy = m.GetY() - c.fromY;
        const double along = std::hypot(dx, dy);
        ASSERT_GE(along + 1e-3, covered) << "went back at " << t << " ms";
        ASSERT_LE(along, length + 1e-3) << "overshot at " << t << " ms";
        // On the line: the cross product with the direction is ~0.
        ASSERT_NEAR(0.0, (dx * (c.toY - c.fromY) - dy * (c.toX - c.fromX)) / std::max(length, 1.0), 0.01);
        covered = along;
    }
    EXPECT_GE(arrival, c.arrivalMin);
    EXPECT_LE(arrival, c.arrivalMax);
    EXPECT_EQ(static_cast<float>(c.toX), m.GetX());
    EXPECT_EQ(static_cast<float>(c.toY), m.GetY());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoverProfile,
    ::testing::Values(
        // 1000 ms count as slightly more than a second: S = 499, not 500.
        MoveCase{"UniformByDuration", 0, Mode::Duration, 1000, 0, 0, 0, 0, 300, 400, 1003, 1003},
        MoveCase{"UniformBySpeed", 0, Mode::Speed, 2000, 0, 0, 0, 0, 0, 100, 50, 50},
        MoveCase{"UniformBackwards", 0, Mode::Duration, 1000, 0, 0, 100, 100, 0, 0, 1003, 1003},
        MoveCase{"UniformOntoItsOwnStart", 0, Mode::Duration, 1000, 0, 0, 50, 50, 50, 50, 1, 1},
        // t1 = 3 s, d1 = 450; cruise at 300 covers the other 550 by 4.834 s.
        MoveCase{"AccelerateThenCruiseBySpeed", 1, Mode::MaxSpeed, 300, 100, 0, 0, 0, 1000, 0, 4834, 4834},
        // d1 = 450 would pass the end: the whole move accelerates.
        MoveCase{"AccelerateOnlyWhenTheRoadIsShort", 1, Mode::MaxSpeed, 300, 100, 0, 0, 0, 210, 0, 2050, 2050},
        // A = 399, t1 rounds to 0 whole seconds and becomes 1.
        MoveCase{"AccelerateThenCruiseByDuration", 1, Mode::Duration, 2000, 0, 200, 0, 0, 300, 0, 1503, 1503},
        // 2 s up, 3 s at 200, 2 s down: the braking curve peaks on the end.
        MoveCase{"AccelerateCruiseDecelerateBySpeed", 2, Mode::MaxSpeed, 200, 100, 0, 0, 0, 1000, 0, 7000, 7000},
        MoveCase{"AccelerateCruiseDecelerateByDuration", 2, Mode::Duration, 7000, 0, 200, 1000, 0, 0, 0, 7000, 7002},
        // A short road: half accelerating (to 141/s by 1.414 s), then the
        // braking curve, which starts from the top speed 400: the end comes
        // 0.258 s later.
        MoveCase{"AccelerateDecelerateWithoutCruise", 2, Mode::MaxSpeed, 400, 100, 0, 0, 0, 0, 200, 1673, 1673}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(Mover2D, UniformMoveIsWhereTheSpeedPutsIt)
{
    CMover2D m;
    Configure(m, MoveCase{"", 0, Mode::Duration, 1000, 0, 0, 0, 0, 300, 400, 0, 0});
    m.Start(1);
    EXPECT_EQ(499, m.GetSpeed());
    EXPECT_FLOAT_EQ(500.0f, m.GetDistance());
    m.Update(401);
    EXPECT_TRUE(m.IsMoving());
    EXPECT_NEAR(119.76, m.GetX(), 0.01);
    EXPECT_NEAR(159.68, m.GetY(), 0.01);
}

TEST(Mover2D, ABackwardMoveDecreasesBothCoordinates)
{
    CMover2D m;
    Configure(m, MoveCase{"", 0, Mode::Duration, 1000, 0, 0, 100, 100, 0, 0, 0, 0});
    m.Start(1);
    m.Update(501);
    EXPECT_NEAR(100 - 0.70710678 * 0.5 * 141, m.GetX(), 0.05);
    EXPECT_NEAR(m.GetX(), m.GetY(), 1e-4);
}

TEST(Mover2D, AZeroDurationOrSpeedPutsThePointOnTheEndAtOnce)
{
    for (Mode mode : {Mode::Duration, Mode::Speed}) {
        CMover2D m;
        Configure(m, MoveCase{"", 0, mode, 0, 0, 0, 10, 20, 30, 40, 0, 0});
        m.Start(100);
        EXPECT_FALSE(m.IsMoving());
        EXPECT_EQ(30.0f, m.GetX());
        EXPECT_EQ(40.0f, m.GetY());
        // Later updates leave it there.
        m.Update(5000);
        EXPECT_FALSE(m.IsMoving());
        EXPECT_EQ(30.0f, m.GetX());
    }
}

TEST(Mover2D, AMoveStartedForALaterTimeWaitsAtItsStart)
{
    CMover2D m;
    Configure(m, MoveCase{"", 0, Mode::Duration, 1000, 0, 0, 0, 0, 100, 0, 0, 0});
    m.Start(5000);
    m.Update(4000);
    EXPECT_FALSE(m.IsMoving());
    EXPECT_EQ(0.0f, m.GetX());
    m.Update(5000);
    EXPECT_TRUE(m.IsMoving());
    EXPECT_EQ(0.0f, m.GetX());
    m.Update(5500);
    EXPECT_NEAR(49.5, m.GetX(), 0.01);
}

TEST(Mover2D, AFinishedMoveStaysFinished)
{
    CMover2D m;
    Configure(m, MoveCase{"", 0, Mode::Duration, 100, 0, 0, 0, 0, 10, 0, 0, 0});
    m.Start(1000);
    m.Update(2000);
    ASSERT_FALSE(m.IsMoving());
    m.Update(3000);
    EXPECT_FALSE(m.IsMoving());
    EXPECT_EQ(10.0f, m.GetX());
}

TEST(Mover2D, JumpToEndStopsAndMakesTheEndTheNextStart)
{
    CMover2D m;
    Configure(m, MoveCase{"", 0, Mode::Duration, 1000, 0, 0, 0, 0, 100, 50, 0, 0});
    m.Start(1000);
    m.Update(1200);
    m.JumpToEnd();
    EXPECT_FALSE(m.IsMoving());
    EXPECT_EQ(100.0f, m.GetX());
    EXPECT_EQ(50.0f, m.GetY());
    m.SetEnd(100, 150);
    m.Start(3000);
    m.Update(3500);
    EXPECT_EQ(100.0f, m.GetX());
    EXPECT_NEAR(99.5, m.GetY(), 0.01);
}

} // namespace
