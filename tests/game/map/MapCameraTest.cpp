/*
 * Drives a CMapCamera over a real CZOLTMap, with a fake host that supplies the map, the role
 * positions and the zoom. A test gives the camera a role to follow, a point to move to or a zoom,
 * calls Update once per frame and reads the result back from the map's centre or the host.
 * Following advances per Update call, while free moves and zooms depend on game time, so those
 * tests call AdvanceGame before Update.
 */
#include "game/map/MapCamera.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "game/map/ZOLTMap.h"

namespace {

// The tick lives outside the fixture because the graphics manager takes a plain function as its
// clock. It is not reset between tests and just keeps growing.
uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

class FakeCameraHost : public CMapCameraHost {
public:
    CZOLTMap* GetCurrentMap() const override { return map; }
    bool FindRolePosition(int32_t roleId, VyLib::IntPos& position) const override
    {
        const auto found = roles.find(roleId);
        if (found == roles.end()) return false;
        position = found->second;
        return true;
    }
    bool GetZoom(float& value) const override
    {
        // The zoom is written even without a window; the return value tells whether it counts.
        value = zoom;
        return hasWindow;
    }
    void SetZoom(float value) override { zoom = value; }

    CZOLTMap* map = nullptr;
    std::map<int32_t, VyLib::IntPos> roles;
    float zoom = 1.0f;
    bool hasWindow = true;
};

class MapCameraTest : public ::testing::Test {
protected:
    MapCameraTest()
    {
        graphics.UpdateFrameTime(10, 1);   // the clock's first step starts from tick 0
        // The sizes come before the centre because the allowed centres follow from them. With an
        // 800 x 600 view over 4000 x 3000 pixels the centre can lie from 400 to 3600 across and
        // from 300 to 2700 down. Many expected values below are these limits.
        Resize(4000, 3000);
        host.map = &map;
        map.SetViewCentre(2000, 1500, true);
    }

    // An 800 x 600 view over a picture of the size.
    void Resize(int32_t width, int32_t height)
    {
        map.SetViewRect(VyLib::IntRect(0, 0, 800, 600));
        map.SetPictureSize(width, height);
    }
    void AdvanceGame(uint32_t ms)
    {
        // One frame at most 100 ms of game time (the capped step).
        while (ms > 0) {
            // Longer spans are cut into capped steps so that no time is lost: 250 ms runs as 100,
            // 100 and 50.
            const uint32_t step = ms > 100 ? 100 : ms;
            g_tick += step;
            graphics.UpdateFrameTime(10, 1);
            ms -= step;
        }
    }
    int32_t CentreX() const { return map.GetMapPoint().x; }

    CGraphicsManager graphics{Tick};
    CZOLTMap map;
    FakeCameraHost host;
    // The camera is built from the host, so the host has to be declared before it and is destroyed
    // after it.
    CMapCamera camera{host};
};

} // namespace

// Checks both ways a follow can end: the step shrinks to nothing just short of the role, or the
// centre is set exactly onto it.
TEST_F(MapCameraTest, FollowingClosesAQuarterPerFrameThenStopsShortOrSnaps)
{
    host.roles[1] = VyLib::IntPos(2100, 1500);
    camera.SetFollowRole(1, false);
    EXPECT_TRUE(camera.IsMoving());
    std::vector<int32_t> steps;
    for (int frame = 0; frame < 20 && !camera.IsReached(); ++frame) {
        const int32_t before = CentreX();
        camera.Update();
        steps.push_back(CentreX() - before);
    }
    // Each step is a quarter of the remaining distance, rounded down. From 100 pixels that is 25,
    // then 75 / 4 = 18, then 57 / 4 = 14, and so on until 3 / 4 = 0. The steps add up to 97, hence
    // 2097 below.
    const std::vector<int32_t> expected{25, 18, 14, 10, 8, 6, 4, 3, 3, 2, 1, 1, 1, 1, 0};
    EXPECT_EQ(expected, steps) << "3 pixels short the quarter step is 0 and the camera counts as arrived";
    EXPECT_EQ(2097, CentreX());
    EXPECT_FALSE(camera.IsMoving());

    // From the left the centre comes within 2 pixels and is snapped on.
    map.SetViewCentre(2000, 1500, true);
    host.roles[2] = VyLib::IntPos(1900, 1500);
    camera.SetFollowRole(2, false);
    // The frame limit ends the loop even if the camera fails to arrive, so a failure shows up in
    // the checks instead of a hang.
    for (int frame = 0; frame < 40 && !camera.IsReached(); ++frame) camera.Update();
    EXPECT_TRUE(camera.IsReached());
    EXPECT_EQ(VyLib::IntPos(1900, 1500), map.GetMapPoint());
}

TEST_F(MapCameraTest, ARoleBeyondTheClampZoneCountsAsReachedAtTheEdge)
{
    // The role stands at 50, but the centre cannot go below 400. The camera has to count as
    // arrived at the limit, or it would stay in motion for as long as the role stands there.
    host.roles[1] = VyLib::IntPos(50, 1500);
    camera.SetFollowRole(1, false);
    for (int frame = 0; frame < 60 && camera.IsMoving(); ++frame) camera.Update();
    EXPECT_FALSE(camera.IsMoving());
    EXPECT_EQ(400, CentreX()) << "held at half the view's width";
}

TEST_F(MapCameraTest, FollowingNeedsARoleAndSnapJumpsAtOnce)
{
    camera.SetFollowRole(9, true);
    EXPECT_EQ(-1, camera.GetFollowRoleId()) << "no such role: nothing changes";

    host.roles[4] = VyLib::IntPos(1000, 700);
    camera.SetFollowRole(4, true);
    EXPECT_EQ(VyLib::IntPos(1000, 700), map.GetMapPoint());
    EXPECT_FALSE(camera.IsMoving());

    // A role that disappears leaves the view where it is.
    host.roles.clear();
    // The follow id stays at 4 after the role is gone; the lookup fails and the update leaves the
    // centre alone.
    camera.Update();
    EXPECT_EQ(VyLib::IntPos(1000, 700), map.GetMapPoint());
    EXPECT_EQ(4, camera.GetFollowRoleId());
}

TEST_F(MapCameraTest, NoCurrentMapMeansNoUpdate)
{
    host.roles[1] = VyLib::IntPos(2100, 1500);
    camera.SetFollowRole(1, false);
    // The map is taken from the host after the follow has begun, so Update meets a null map with a
    // role still to follow. CentreX reads the fixture's own map, which is still there.
    host.map = nullptr;
    camera.Update();
    EXPECT_EQ(2000, CentreX());
}

TEST_F(MapCameraTest, ImmediateMoveCentresClampedAndStopsFollowing)
{
    host.roles[1] = VyLib::IntPos(2100, 1500);
    camera.SetFollowRole(1, true);
    camera.MoveTo(500, 300, true);
    EXPECT_EQ(-1, camera.GetFollowRoleId());
    EXPECT_EQ(VyLib::IntPos(500, 300), map.GetMapPoint());
    // Both coordinates are out of range and are clamped separately: 10 rises to 400, half the
    // view's width, and 5000 drops to 3000 - 300 = 2700.
    camera.MoveTo(10, 5000, true);
    EXPECT_EQ(VyLib::IntPos(400, 2700), map.GetMapPoint());
    camera.Update();
    EXPECT_EQ(VyLib::IntPos(400, 2700), map.GetMapPoint()) << "the view stays pinned to the mover's point";
}

TEST_F(MapCameraTest, FreeMovesTakeTheirSpeedOrTheirFixedTime)
{
    struct Case {
        int32_t moveTimeMs;   // -1: the default speed of 2000 pixels a second
        uint32_t expectedMs;
    };
    // The move covers 1000 pixels, which takes 500 ms at 2000 pixels a second. With a fixed time
    // of 3000 ms the distance no longer matters.
    for (const Case& c : {Case{-1, 500}, Case{3000, 3000}}) {
        // A new camera per case keeps the move time of one case from reaching the next.
        CMapCamera fresh(host);
        if (c.moveTimeMs >= 0) fresh.SetMoveTime(0, c.moveTimeMs);
        // The immediate move sets the starting point for the timed one that follows.
        fresh.MoveTo(1000, 1500, true);
        fresh.MoveTo(2000, 1500, false);
        uint32_t elapsed = 0;
        while (fresh.IsMoving() && elapsed < 10000) {
            AdvanceGame(10);
            elapsed += 10;
            fresh.Update();
        }
        // The mover counts 1000 ms as slightly more than a second, so the
        // end comes in the frame after the nominal time.
        EXPECT_NEAR(c.expectedMs, elapsed, 10) << c.moveTimeMs;
        EXPECT_EQ(VyLib::IntPos(2000, 1500), map.GetMapPoint());
    }
}

// Following moves the view but not the mover's own point, and a free move starts from that point.
// The follow brings the view to about 3000,2000 while the mover stays at 1000,1000. After 10 ms at
// 2000 pixels a second the centre is therefore near 1020, far from where the view just was.
TEST_F(MapCameraTest, ANewFreeMoveStartsWhereTheLastMoveLeftOffNotAtTheView)
{
    camera.MoveTo(1000, 1000, true);
    host.roles[1] = VyLib::IntPos(3000, 2000);
    camera.SetFollowRole(1, false);
    for (int frame = 0; frame < 60; ++frame) camera.Update();
    camera.MoveTo(1200, 1000, false);
    AdvanceGame(10);
    camera.Update();
    EXPECT_NEAR(1020, CentreX(), 1);
}

TEST_F(MapCameraTest, MoveSpeedKindsSetTheMoversProfile)
{
    struct Case {
        int32_t kind, value, accel, maxOrSpeed;
    };
    CMover2D reference;
    // An accel of -1 selects the check of the plain speed, as for kind 0. Kinds 1 and 2 expect an
    // acceleration of half the value in whole numbers, so 801 gives 400.
    for (const Case& c : {Case{0, 700, -1, 700}, Case{1, 801, 400, 801}, Case{2, 800, 400, 800}}) {
        camera.SetMoveTime(c.kind, 3000);
        camera.SetMoveSpeed(c.kind, c.value);
        if (c.accel >= 0) {
            EXPECT_EQ(c.accel, camera.GetMover().GetAcceleration()) << c.kind;
        } else {
            EXPECT_EQ(c.maxOrSpeed, camera.GetMover().GetSpeed());
        }
    }
    // Accelerate, cruise and brake: 800 pixels a second reached at 400 per second squared.
    camera.MoveTo(400, 1500, true);
    camera.MoveTo(3600, 1500, false);
    const auto run = [this](int ms) {
        for (int t = 0; t < ms; t += 10) {
            AdvanceGame(10);
            camera.Update();
        }
    };
    run(1000);
    EXPECT_NEAR(400 + 200, CentreX(), 2) << "400 / 2 x 1 s x 1 s";
    run(2000);
    EXPECT_NEAR(400 + 800 + 800, CentreX(), 2) << "top speed after 2 s, then 800 pixels in the third";
}

TEST_F(MapCameraTest, ZoomAnimatesOnTheGameClockAndSkipsTheCurrentValue)
{
    // The first argument is the duration in milliseconds, the second the zoom in percent.
    camera.SetZoom(500, 100);
    EXPECT_FALSE(camera.IsZooming()) << "already at 1.0";

    camera.SetZoom(1000, 150);
    ASSERT_TRUE(camera.IsZooming());
    // The clock runs for 500 ms but Update is called once, so the value must come from the time
    // elapsed and not from the number of updates. Half of the way from 1.0 to 1.5 is 1.25.
    AdvanceGame(500);
    camera.Update();
    EXPECT_FLOAT_EQ(1.25f, host.zoom);
    AdvanceGame(500);
    camera.Update();
    EXPECT_FLOAT_EQ(1.5f, host.zoom);
    AdvanceGame(10);
    camera.Update();
    EXPECT_FALSE(camera.IsZooming());
    EXPECT_FLOAT_EQ(1.5f, host.zoom);

    camera.SetZoom(0, 50);
    camera.Update();
    EXPECT_FLOAT_EQ(0.5f, host.zoom) << "no span: the target at once";
    EXPECT_FALSE(camera.IsZooming());
}

TEST_F(MapCameraTest, ScrollDirectionsAreClampedAtTheEdges)
{
    struct Case {
        VyLib::IntPos centre;
        int32_t direction, expected;
    };
    // Directions run from 0 to 7 around the circle: 0 raises y, 2 raises x, 4 lowers y and 6
    // lowers x, with the diagonals between them. A diagonal blocked on one axis becomes the
    // straight direction that is left, so 3 at the right edge turns into 4. It becomes -1 when
    // both axes are blocked, and so does a number outside 0 to 7.
    const Case cases[] = {
        {{2000, 1500}, 3, 3},  {{3600, 1500}, 3, 4},  {{3600, 300}, 3, -1}, {{3600, 1500}, 2, -1},
        {{2000, 2700}, 1, 2},  {{3600, 2700}, 1, -1}, {{3600, 2700}, 0, -1}, {{400, 1500}, 5, 4},
        {{400, 1500}, 7, 0},   {{400, 300}, 5, -1},   {{400, 2700}, 7, -1},  {{2000, 300}, 4, -1},
        {{2000, 300}, 3, 2},   {{2000, 300}, 5, 6},   {{2000, 1500}, 8, -1}, {{2000, 1500}, -1, -1},
    };
    for (const Case& c : cases) {
        map.SetViewCentre(c.centre.x, c.centre.y, true);
        EXPECT_EQ(c.expected, camera.ClampScrollDirection(c.direction))
            << "centre " << c.centre.x << "," << c.centre.y << " direction " << c.direction;
    }
}

TEST_F(MapCameraTest, AMapSmallerThanTheScreenStaysCentredWhateverTheCamera)
{
    // The 500 x 400 picture is smaller than the view on both axes, so the centre is fixed at half
    // the picture, 250,200. Neither the role nor the free move can shift it, and no scroll
    // direction remains.
    Resize(500, 400);
    host.roles[1] = VyLib::IntPos(20, 380);
    camera.SetFollowRole(1, true);
    EXPECT_EQ(VyLib::IntPos(250, 200), map.GetMapPoint());
    camera.MoveTo(0, 0, false);
    for (int frame = 0; frame < 10; ++frame) {
        AdvanceGame(100);
        camera.Update();
        EXPECT_EQ(VyLib::IntPos(250, 200), map.GetMapPoint());
    }
    for (int32_t d = 0; d < 8; ++d) EXPECT_EQ(-1, camera.ClampScrollDirection(d)) << d;
}
