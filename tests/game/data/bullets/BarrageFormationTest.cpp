/*
 * Checks the geometry of bullet barrages in two stages: BuildLineup places the bullets around the
 * shot point, and EmissionAim gives a bullet its aim from its start, the shot point and the
 * target. The formation numbers come from a text parameter, while lineup and emission share one
 * mode number. The early tests call these functions directly with small hand-checked figures. The
 * last one fires a whole barrage through the bullet world, where the lineup is also turned into
 * the direction of the throw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/data/bullets/BarrageFormation.h"
#include "platform/Random.h"
#include "tests/game/data/bullets/BulletTestSupport.h"

namespace {

BarrageData Barrage(int32_t lineup, const char* param, int32_t emission = kEmitFocus)
{
    BarrageData b;
    b.param = param;
    // The emission takes the values below 16 and the lineup the multiples of 16, so an emission of
    // 16 or more would change the lineup.
    b.mode = emission + 16 * lineup;
    return b;
}

void ExpectNear(const Ogre::Vector3& a, const Ogre::Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

} // namespace

TEST(BarrageFormation, ARowOfFiveAlternatesToBothSides)
{
    std::vector<Ogre::Vector3> offsets;
    ASSERT_TRUE(BuildLineup(Barrage(kLineRow, "20,0,1,0"), 5, offsets));
    // The text gives spacing 20 along the y axis. Odd indices go to the plus side and even ones to
    // the minus side, so bullet 3 stands two steps out, at 40.
    const float across[] = {0, 20, -20, 40, -40};
    ASSERT_EQ(offsets.size(), 5u);
    for (size_t i = 0; i < 5; ++i) ExpectNear(offsets[i], Ogre::Vector3(0, across[i], 0), "row");
}

TEST(BarrageFormation, AnArrowGrowsTwoWings)
{
    std::vector<Ogre::Vector3> offsets;
    // The spacing 10 is followed by the directions of the two wings.
    BarrageData b = Barrage(kLineArrow, "10,-1,1,0,-1,-1,0");
    b.shotPosX = 5;
    ASSERT_TRUE(BuildLineup(b, 5, offsets));
    // The wing directions have length √2 and are normalised, so a step of 10 moves about 7.07 on
    // each axis.
    const float h = 10.0f / std::sqrt(2.0f);
    ExpectNear(offsets[0], Ogre::Vector3(5, 0, 0), "tip");
    ExpectNear(offsets[1], Ogre::Vector3(5 - h, h, 0), "first of wing a");
    ExpectNear(offsets[2], Ogre::Vector3(5 - h, -h, 0), "first of wing b");
    ExpectNear(offsets[3], Ogre::Vector3(5 - 2 * h, 2 * h, 0), "second of wing a");
    ExpectNear(offsets[4], Ogre::Vector3(5 - 2 * h, -2 * h, 0), "second of wing b");
}

TEST(BarrageFormation, ACircleOfFourStandsAQuarterTurnApart)
{
    std::vector<Ogre::Vector3> offsets;
    ASSERT_TRUE(BuildLineup(Barrage(kLineCircle, "50,0,0,1"), 4, offsets));
    ASSERT_EQ(offsets.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(offsets[i].length(), 50.0f, 1e-3f);
        // The index wraps round so that the last bullet is also checked against the first. The
        // tolerance is wider because the products are of the order of 50 * 50.
        EXPECT_NEAR(offsets[i].dotProduct(offsets[(i + 1) % 4]), 0.0f, 1e-2f) << i;
        EXPECT_NEAR(offsets[i].z, 0.0f, 1e-4f);
    }
    // Right angles between neighbours would also hold if bullets 0 and 2 stood on the same spot,
    // which this excludes.
    ExpectNear(offsets[2], -offsets[0], "opposite");
}

TEST(BarrageFormation, AClusterWithoutAShotOffsetStartsEveryBulletAtTheShotPoint)
{
    std::vector<Ogre::Vector3> offsets;
    ASSERT_TRUE(BuildLineup(Barrage(kLineCluster, "30"), 12, offsets));
    for (const Ogre::Vector3& o : offsets) ExpectNear(o, Ogre::Vector3::ZERO, "zero vector, no perpendicular");

    BarrageData b = Barrage(kLineCluster, "30");
    // The grid lies across the shot offset, so a height alone is enough to give it a plane.
    b.shotHeight = 10.0f;
    ASSERT_TRUE(BuildLineup(b, 10, offsets));
    ExpectNear(offsets[4], Ogre::Vector3(0, 0, 10), "the grid's centre");
    // Bullets 0 to 8 form a 3 by 3 grid around index 4. Bullet 0 is a corner, one step of 30 away
    // on both axes.
    EXPECT_NEAR((offsets[0] - offsets[4]).length(), 30.0f * std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR((offsets[9] - offsets[4]).length(), 60.0f * std::sqrt(2.0f), 1e-3f) << "the second layer is twice as wide";
}

TEST(BarrageFormation, OneBulletAlwaysStandsOnTheShotOffsetAndASphereBuildsNoneForMore)
{
    std::vector<Ogre::Vector3> offsets;
    // Runs over the lineup numbers 0 to 4 and an unknown one, because a single bullet does not
    // depend on the formation.
    for (int32_t lineup : {0, 1, 2, 3, 4, 9}) {
        BarrageData b = Barrage(lineup, "20,0,1,0");
        b.shotPosX = 7;
        b.shotPosY = -3;
        b.shotHeight = 2.0f;
        ASSERT_TRUE(BuildLineup(b, 1, offsets)) << lineup;
        // The vector is shared by the passes, so a size of 1 shows that its contents are replaced
        // and not added to.
        ASSERT_EQ(offsets.size(), 1u);
        ExpectNear(offsets[0], Ogre::Vector3(7, -3, 2), "one bullet");
    }
    EXPECT_FALSE(BuildLineup(Barrage(kLineSphere, ""), 2, offsets));
    EXPECT_FALSE(BuildLineup(Barrage(9, ""), 3, offsets));
    // Zero bullets is a success with an empty list, unlike the lineups that cannot be built.
    EXPECT_TRUE(BuildLineup(Barrage(kLineRow, ""), 0, offsets));
    EXPECT_TRUE(offsets.empty());
}

TEST(BarrageFormation, FormationNumbersTheTextLacksAreZero)
{
    // An unreadable entry becomes 0 but keeps its place, so the 2 stays third.
    EXPECT_EQ(ParseFormationNumbers("3.5,x,2", 4), (std::vector<float>{3.5f, 0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(ParseFormationNumbers("", 2), (std::vector<float>{0.0f, 0.0f}));
    // Values that are not finite, or too large for a float as 1e99 is, also become 0.
    EXPECT_EQ(ParseFormationNumbers("inf,1e99,nan,4", 4), (std::vector<float>{0.0f, 0.0f, 0.0f, 4.0f}));
}

TEST(BarrageFormation, EachEmissionAimsAsItsName)
{
    const Ogre::Vector3 shot(100, 100, 10), target(400, 500, 30), start(100, 120, 10);
    ExpectNear(EmissionAim(kEmitFocus, start, shot, target), target, "focus");
    ExpectNear(EmissionAim(7, start, shot, target), target, "beyond random");
    // The start lies 20 beside the shot point on y, and the target is shifted by the same amount:
    // 500 + 20 = 520.
    ExpectNear(EmissionAim(kEmitParallel, start, shot, target), Ogre::Vector3(400, 520, 30), "parallel");
    // The start lies along +y from the shot point, so the aim goes that way by the length of (300,
    // 400, 20), about 500.4, and keeps the height 10.
    ExpectNear(EmissionAim(kEmitBurst, start, shot, target), Ogre::Vector3(100, 100 + (target - shot).length(), 10),
               "burst: outward at the target's distance");
    // Straight above the shot point there is no direction on the ground, so the aim keeps the shot
    // point's x and y and takes the target's height.
    const Ogre::Vector3 up(100, 100, 50);
    ExpectNear(EmissionAim(kEmitRadiate, up, shot, target), Ogre::Vector3(100, 100, 30), "radiate: no ground offset");
}

TEST(BarrageFormation, ARandomAimLiesOnTheGroundWithinItsRangeOfTheShotPoint)
{
    Sys::SeedRandom(7);
    const Ogre::Vector3 shot(0, 0, 5), target(10, 10, 44);
    for (int i = 0; i < 500; ++i) {
        const Ogre::Vector3 aim = EmissionAim(kEmitRandom, shot, shot, target);
        // The shot point is at the ground origin, so this length is the distance from it. The
        // limits are 71 and 3071 with a little room for rounding.
        const float r = Ogre::Vector2(aim.x, aim.y).length();
        ASSERT_GE(r, 70.99f);
        ASSERT_LE(r, 3071.01f);
        ASSERT_EQ(aim.z, 44.0f);
    }
}

TEST(BarrageFormation, AFanOfFiveLeavesAcrossTheThrowAndSpreadsOut)
{
    BulletTest::World w;
    BulletTables tables = BulletTest::Tables();
    BarrageData& fan = tables.barrages[2];
    fan.shotPosX = 24;
    fan.param = "14,0,1,0";
    fan.mode = kEmitBurst + 16 * kLineRow;
    // The tables are handed over once the barrage is complete.
    w.bullets.SetTables(tables);
    // Thrown straight up the picture from (300, 300).
    ASSERT_TRUE(w.bullets.FireBarrage(2, 1, 5, {300, 300}, 30.0f, {300, 0}, w.clock.Now(), nullptr, 100, 0, 0, ""));
    ASSERT_EQ(w.bullets.GetBullets().size(), 5u);
    std::vector<int32_t> xs;
    for (const auto& bullet : w.bullets.GetBullets()) {
        const Ogre::Vector3& start = bullet->GetStartPoint();
        // The throw runs towards smaller y, so the forward offset of 24 puts the row at 276.
        EXPECT_NEAR(start.y, 300 - 24, 1e-3f) << "the row stands across the throw";
        EXPECT_FLOAT_EQ(start.z, 30.0f);
        // The turn leaves small float errors, which rounding removes before the exact comparison
        // below.
        xs.push_back(static_cast<int32_t>(std::lround(start.x)));
        const Ogre::Vector3 out = bullet->GetAimPoint() - Ogre::Vector3(300, 300, 30);
        EXPECT_NEAR(out.length(), 300.0f, 1e-2f) << "each at the target's distance";
        // Compares the slopes from the hand to the start and to the aim: a start at x = 314 gives
        // 14 / -24, about -0.583, for both.
        EXPECT_NEAR(out.x / out.y, (start.x - 300) / (start.y - 300), 1e-4f) << "away from the hand";
    }
    // Across the throw the row reads 0, +14, -14, +28, -28 on the barrage's
    // y axis, which the turn puts on the map's x.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<int32_t>{272, 286, 300, 314, 328}));
}
