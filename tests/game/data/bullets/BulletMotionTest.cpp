/*
 * Flies a single mesh bullet without the bullet manager and checks its path against values worked
 * out by hand. A Flight ties the bullet to its own barrage and trajectories; Launch then fixes
 * start, aim and start time, and Update is called with absolute times in milliseconds, so the
 * steps can be as fine or coarse as a test needs. Trajectories are given relative to the shot: x
 * points at the aim, y across it and z up. A World must exist first, because it provides the map
 * and the mesh loader.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/data/bullets/BulletTestSupport.h"

using BulletTest::World;

namespace {

// A mesh bullet of code 1 flying barrage `barrage` with the trajectories given.
struct Flight {
    // Fills in the data before handing it to the bullet. The bullet is given addresses of this
    // object's own members, so a Flight must stay where it was built and not be copied. The World
    // is taken only to make sure that one exists.
    explicit Flight(World& w, BarrageData b, TrajectoryTable t) : barrage(std::move(b)), trajectories(std::move(t))
    {
        data.code = 1;
        data.type = BulletData::kMeshBullet;
        data.name = "dart";
        data.halfSize = 4;
        bullet.SetBulletCode(1, &data, &trajectories);
        bullet.SetBarrage(&barrage);
        (void)w;
    }
    // Members are destroyed in reverse order, so the bullet, declared last, goes before the tables
    // it was pointed to.
    BarrageData barrage;
    TrajectoryTable trajectories;
    BulletData data;
    CMeshBullet bullet;
};

TrajectoryData Trajectory(int32_t code, Ogre::Vector3 velocity, Ogre::Vector3 acceleration = Ogre::Vector3::ZERO,
                          int32_t flags = 0)
{
    TrajectoryData t;
    t.code = code;
    for (int i = 0; i < 3; ++i) {
        t.velocity[i] = velocity[i];
        t.acceleration[i] = acceleration[i];
    }
    t.flags = flags;
    return t;
}

// Each phase is a start time in milliseconds after the launch and a trajectory code, where -1
// keeps the current motion.
BarrageData Phases(std::vector<BulletPhase> phases)
{
    BarrageData b;
    b.phases = std::move(phases);
    return b;
}

} // namespace

TEST(BulletMotion, PhasesChangeAtTheirExactTimes)
{
    World w;
    Flight f(w, Phases({{0, 1}, {300, 2}, {500, -1}}),
             {{1, Trajectory(1, {1000, 0, 0})}, {2, Trajectory(2, {0, 500, 0})}});
    const Ogre::Vector3 start(100, 100, 20);
    f.bullet.Launch(start, Ogre::Vector3(900, 100, 20), 1000, 5000);
    ASSERT_EQ(f.bullet.GetPhaseIndex(), 0);

    // The launch was at 1000, so this is 299 ms into the flight, one before the second phase: 299
    // px at 1000 px/s.
    f.bullet.Update(1299);
    EXPECT_EQ(f.bullet.GetPhaseIndex(), 0);
    EXPECT_EQ(f.bullet.x, 100 + 299);
    f.bullet.Update(1300);
    EXPECT_EQ(f.bullet.GetPhaseIndex(), 1) << "the second phase starts at 300 ms";
    EXPECT_EQ(f.bullet.x, 400) << "after the step with the first phase's velocity";
    ASSERT_NE(f.bullet.GetMotion(), nullptr);
    EXPECT_NEAR(f.bullet.GetMotion()->velocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(f.bullet.GetMotion()->velocity.y, 500.0f, 1e-3f);

    f.bullet.Update(1499);
    EXPECT_EQ(f.bullet.GetPhaseIndex(), 1);
    // The second phase ran for 200 ms at 500 px/s, which adds 100 to y = 100 and leaves x at 400.
    f.bullet.Update(1500);
    EXPECT_EQ(f.bullet.GetPhaseIndex(), 2);
    EXPECT_NEAR(f.bullet.GetMotion()->velocity.y, 500.0f, 1e-3f) << "trajectory -1 keeps the motion";
    EXPECT_EQ(f.bullet.x, 400);
    EXPECT_EQ(f.bullet.y, 200);
    EXPECT_FLOAT_EQ(f.bullet.GetHeight(), 20.0f);
}

TEST(BulletMotion, AFirstPhaseAt300msKeepsTheBulletAtItsStartUntilThen)
{
    World w;
    Flight f(w, Phases({{300, 1}}), {{1, Trajectory(1, {1000, 0, 0})}});
    f.bullet.Launch(Ogre::Vector3(50, 60, 0), Ogre::Vector3(500, 60, 0), 0, 2000);
    for (int32_t t = 16; t < 300; t += 16) {
        f.bullet.Update(t);
        ASSERT_EQ(f.bullet.x, 50) << t;
        ASSERT_EQ(f.bullet.GetMotion(), nullptr);
    }
    // The motion starts exactly here, so the bullet has not moved yet. The next 100 ms at 1000
    // px/s take it from 50 to 150.
    f.bullet.Update(300);
    ASSERT_NE(f.bullet.GetMotion(), nullptr);
    EXPECT_EQ(f.bullet.x, 50);
    f.bullet.Update(400);
    EXPECT_EQ(f.bullet.x, 150);
}

TEST(BulletMotion, AHeldSpeedLetsTheAccelerationTurnTheVelocityOnly)
{
    World w;
    Flight f(w, Phases({{0, 1}}),
             {{1, Trajectory(1, {300, 0, 0}, {0, 600, 0}, TrajectoryData::kHoldSpeed)}});
    f.bullet.Launch(Ogre::Vector3(0, 0, 0), Ogre::Vector3(100, 0, 0), 0, 0);
    // The held speed is the length of the launch velocity. Without it, one second of acceleration
    // at 600 would raise the speed far above 300.
    EXPECT_FLOAT_EQ(f.bullet.GetMotion()->maxSpeed, 300.0f);
    for (int32_t t = 20; t <= 1000; t += 20) {
        f.bullet.Update(t);
        EXPECT_NEAR(f.bullet.GetMotion()->velocity.length(), 300.0f, 0.01f) << t;
    }
    EXPECT_GT(f.bullet.GetMotion()->velocity.y, 250.0f) << "turned toward the acceleration";
}

TEST(BulletMotion, AFollowingAccelerationTurnsWithTheVelocity)
{
    World w;
    Flight f(w, Phases({{0, 1}}),
             {{1, Trajectory(1, {300, 0, 0}, {0, 300, 0},
                             TrajectoryData::kHoldSpeed | TrajectoryData::kAccelerationFollowsVelocity)}});
    f.bullet.Launch(Ogre::Vector3(500, 300, 0), Ogre::Vector3(600, 300, 0), 0, 0);
    // Always at right angles to the velocity: a circle of radius 300 around (500, 600).
    for (int32_t t = 5; t <= 3000; t += 5) f.bullet.Update(t);
    // The radius is speed squared over acceleration, 300 * 300 / 300 = 300, and the centre lies
    // that far across from the start at (500, 300). Three seconds turn the velocity by about 3
    // radians, nearly half the circle; the 6 px allow for the error of finite steps.
    const BulletMotion& m = *f.bullet.GetMotion();
    EXPECT_NEAR(m.velocity.dotProduct(m.acceleration), 0.0f, 1.0f);
    EXPECT_NEAR((m.position - Ogre::Vector3(500, 600, 0)).length(), 300.0f, 6.0f);
}

TEST(BulletMotion, KeepingTheVelocityChangesOnlyTheAcceleration)
{
    World w;
    Flight f(w, Phases({{0, 1}, {100, 2}}),
             {{1, Trajectory(1, {0, 400, 0})}, {2, Trajectory(2, {900, 900, 900}, {50, 0, 0}, TrajectoryData::kKeepVelocity)}});
    f.bullet.Launch(Ogre::Vector3(0, 0, 0), Ogre::Vector3(100, 0, 0), 0, 0);
    // This one update flies the first phase to (0, 40) and then starts the second. The velocity of
    // 900 in trajectory 2 must be ignored.
    f.bullet.Update(100);
    const BulletMotion& m = *f.bullet.GetMotion();
    EXPECT_NEAR(m.velocity.y, 400.0f, 1e-3f);
    EXPECT_NEAR(m.velocity.x, 0.0f, 1e-3f);
    // The acceleration turned toward the aim from where the bullet is, as a
    // new phase's would be.
    const Ogre::Vector3 toAim = (Ogre::Vector3(100, 0, 0) - m.position).normalisedCopy();
    // The way from (0, 40) to the aim is (100, -40), so the acceleration is about (46.4, -18.6). A
    // length of 50 together with a dot product of 50 proves that it points exactly at the aim.
    EXPECT_NEAR(m.acceleration.length(), 50.0f, 1e-3f);
    EXPECT_NEAR(m.acceleration.dotProduct(toAim), 50.0f, 1e-3f);
}

TEST(BulletMotion, PictureDistancesAcrossShrinkWithTheMapsViewAngle)
{
    World w;
    ASSERT_TRUE(w.world.map->SetViewAngle(30.0f));
    Flight f(w, Phases({{0, 1}}), {{1, Trajectory(1, {100, 0, 0})}});
    // Aimed straight down the picture: the ground distance of a picture
    // distance d is d / sin 30.
    f.bullet.Launch(Ogre::Vector3(100.5f, 100.5f, 0), Ogre::Vector3(100.5f, 300.5f, 0), 0, 0);
    // One second covers 100 px of ground, and 100 * sin 30 = 50 px of picture, so y goes from
    // 100.5 to 150.5. The half pixels keep small float errors from tipping the whole-number
    // result.
    f.bullet.Update(1000);
    EXPECT_EQ(f.bullet.x, 100);
    EXPECT_EQ(f.bullet.y, 150) << "100 px of ground are 50 px of picture";
}

TEST(BulletMotion, TheAccelerationDecaysAndTheSpinTurnsTheBullet)
{
    World w;
    TrajectoryData t = Trajectory(1, {0, 0, 0}, {100, 0, 0});
    t.decay = 0.5f;
    t.spinAxis[2] = 1.0f;
    t.spinSpeed = 90;
    Flight f(w, Phases({{0, 1}}), {{1, t}});
    f.bullet.Launch(Ogre::Vector3(0, 0, 0), Ogre::Vector3(100, 0, 0), 0, 0);
    ASSERT_EQ(w.meshes.size(), 1u);
    // The turn is measured from here, so whatever Launch does to the mesh's direction does not
    // count as spin.
    const float turnedAtLaunch = w.meshes[0]->turned;
    // Over one second a decay of 0.5 halves the acceleration from 100 to 50, and 90 degrees of
    // spin make a quarter turn, pi / 2.
    f.bullet.Update(1000);
    EXPECT_NEAR(f.bullet.GetMotion()->acceleration.x, 50.0f, 1e-3f);
    EXPECT_NEAR(w.meshes[0]->turned - turnedAtLaunch, 3.1415927f / 2.0f, 1e-4f);
}

TEST(BulletMotion, ALaterPhaseWithAnUnknownTrajectoryKeepsTheCurrentMotion)
{
    World w;
    Flight f(w, Phases({{0, 1}, {100, 55}}), {{1, Trajectory(1, {1000, 0, 0})}});
    f.bullet.Launch(Ogre::Vector3(0, 0, 0), Ogre::Vector3(100, 0, 0), 0, 1000);
    // The phase index moves on although code 55 is unknown, while the velocity stays at 1000 px/s
    // and gives x = 200 at 200 ms. Only an unknown first trajectory leaves a bullet without
    // motion.
    f.bullet.Update(100);
    EXPECT_EQ(f.bullet.GetPhaseIndex(), 1);
    f.bullet.Update(200);
    EXPECT_EQ(f.bullet.x, 200);
}

TEST(BulletMotion, AFlightThatGrowsWithoutEndStaysWithinTheMapsNumbers)
{
    World w;
    TrajectoryData t = Trajectory(1, {100, 0, 0}, {1000, 0, 1000});
    t.decay = 1000.0f;
    Flight f(w, Phases({{0, 1}}), {{1, t}});
    f.bullet.Launch(Ogre::Vector3(0, 0, 0), Ogre::Vector3(100, 0, 0), 0, 0);
    // A decay of 1000 multiplies the acceleration a thousandfold each second. Unbounded, it would
    // pass the largest float, about 3.4e38, within a dozen or so of these 60 steps.
    for (int32_t time = 1000; time <= 60000; time += 1000) f.bullet.Update(time);
    // Converting a float beyond the int32_t range is undefined in C++, so the position has to be
    // limited before it becomes a map coordinate.
    EXPECT_EQ(f.bullet.x, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(std::isfinite(f.bullet.GetHeight()));
}
