#include <gtest/gtest.h>

#include <cmath>

#include "engine/files/PackFileSystem.h"
#include "engine/math/GameMath.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kHalfTurn = 3.14159265f;

// A 40 x 24 map with a wall across the middle (x = 20, rows 0 to 17): the
// way from left to right goes round its lower end.
std::vector<std::string> WallArt()
{
    std::vector<std::string> art = MapTest::OpenArt(40, 24);
    for (int y = 0; y < 18; ++y) art[static_cast<size_t>(y)][20] = '#';
    return art;
}

struct WalkRoot {
    WalkRoot()
    {
        dir.Write("Data/Action/test.txt", "0 stand 1.0\n1 walk 1.0\n");
        dir.Write("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        dir.Write("bin/.keep", "");
    }
    TestSupport::ScratchDir dir;
};

class ActionRoleTest : public ::testing::Test {
protected:

    // Runs frames of 16 ms until the role stops or the time runs out;
    // checks every frame that it stands on open ground.
    int32_t WalkFrames(CActionRole& role, int32_t limitMs, const std::function<void()>& eachFrame = {})
    {
        int32_t elapsed = 0;
        while (role.IsMoving() && elapsed < limitMs) {
            clock.Step(16);
            elapsed += 16;
            world->scene.Update();
            const VyLib::IntPos p = role.CSceneObj::GetPosition();
            EXPECT_TRUE(world->map->IsWalkablePixel(p.x, p.y)) << p.x << "," << p.y;
            if (eachFrame) eachFrame();
        }
        return elapsed;
    }

    WalkRoot root;
    TestSupport::WorkingDir cwd{root.dir / "bin"};
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    std::unique_ptr<RoleTest::MapWorld> world = std::make_unique<RoleTest::MapWorld>(WallArt());
    CRoleManager roles;
};

TEST_F(ActionRoleTest, AHalfTurnAtTwelveRadiansASecondTakesAbout262Ms)
{
    CNPCRole* elder = roles.CreateNPC(301, -1);
    const float start = elder->GetFacing();
    elder->TurnTo(start + kHalfTurn, false, 1200);
    EXPECT_TRUE(elder->IsTurning());
    int32_t elapsed = 0;
    while (elder->IsTurning() && elapsed < 1000) {
        clock.Step(16);
        elapsed += 16;
        elder->Update(clock.Now());
    }
    EXPECT_GT(elapsed, 256);
    EXPECT_LE(elapsed, 272);
    EXPECT_TRUE(AnglesEqual(elder->GetFacing(), start + kHalfTurn));
    EXPECT_NEAR(setup.models.back()->turned, kHalfTurn, 1e-4f);

    // A turn to the current facing ends at once; an immediate one too.
    elder->TurnTo(0.0f, false, 1200);
    clock.Step(16);
    elder->Update(clock.Now());
    elder->TurnTo(elder->GetFacing() + 0.00005f, false, 1200);
    EXPECT_FALSE(elder->IsTurning());
    elder->TurnTo(1.0f, true, 1200);
    EXPECT_FALSE(elder->IsTurning());
    EXPECT_FLOAT_EQ(elder->GetFacing(), 1.0f);
}

TEST_F(ActionRoleTest, ARoleWalksRoundAWallToItsTargetAndStops)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    wolf->SetMapPosition(MapTest::Centre(5, 5));
    RoleTest::FakeModel& model = *setup.models.back();
    ASSERT_TRUE(wolf->MoveTo(MapTest::Centre(34, 5).x, MapTest::Centre(34, 5).y, true));
    EXPECT_TRUE(wolf->IsMoving());
    EXPECT_EQ(model.played.back(), "walk");
    EXPECT_FLOAT_EQ(model.lastSpeed, 1.0f);   // 200 / 200
    bool wentRound = false;
    const int32_t elapsed = WalkFrames(*wolf, 20000, [&] { wentRound |= wolf->y > 175; });
    EXPECT_FALSE(wolf->IsMoving());
    EXPECT_TRUE(wentRound);
    EXPECT_LE(std::abs(wolf->x - MapTest::Centre(34, 5).x), 3);
    EXPECT_LE(std::abs(wolf->y - MapTest::Centre(34, 5).y), 3);
    EXPECT_EQ(model.played.back(), "stand");
    EXPECT_TRUE(wolf->GetPath().empty());
    // Two legs of about 195 pixels round the wall's end at 200 pixels a second.
    EXPECT_GT(elapsed, 1900);
    EXPECT_LT(elapsed, 2600);
}

TEST_F(ActionRoleTest, NoWalkStartsForANearPointOrWhenTheFirstStepIsBlocked)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    wolf->SetMapPosition(MapTest::Centre(5, 5));
    RoleTest::FakeModel& model = *setup.models.back();
    EXPECT_FALSE(wolf->MoveTo(wolf->x + 1, wolf->y, true));
    EXPECT_FALSE(wolf->IsMoving());
    EXPECT_EQ(model.played, (std::vector<std::string>{"stand"}));
    // No way into the wall's far side at all from a walled pocket.
    EXPECT_FALSE(wolf->MoveTo(-50, -50, true));

    CEnemyRole* other = roles.CreateEnemy(101, 1, -1);
    other->SetMapPosition(wolf->CSceneObj::GetPosition().Offset(20, 0));
    wolf->SetAvoidBlockers(false);
    EXPECT_FALSE(wolf->MoveTo(MapTest::Centre(15, 5).x, MapTest::Centre(15, 5).y, true));
    EXPECT_FALSE(wolf->IsMoving());
    EXPECT_TRUE(wolf->GetPath().empty());
}

TEST_F(ActionRoleTest, WalkingRolesGoRoundARoleInTheWay)
{
    world = std::make_unique<RoleTest::MapWorld>(MapTest::OpenArt(40, 24));
    CEnemyRole* walker = roles.CreateEnemy(102, 2, -1);
    CEnemyRole* stander = roles.CreateEnemy(102, 2, -1);
    walker->SetMapPosition(MapTest::Centre(4, 12));
    stander->SetMapPosition(MapTest::Centre(20, 12));
    const VyLib::IntPos target = MapTest::Centre(36, 12);
    ASSERT_TRUE(walker->MoveTo(target.x, target.y, true));
    int32_t closest = 1000;
    WalkFrames(*walker, 20000, [&] {
        const int32_t dx = std::abs(walker->x / 10 - stander->x / 10);
        const int32_t dy = std::abs(walker->y / 10 - stander->y / 10);
        closest = std::min(closest, std::max(dx, dy));
    });
    // Footprints of one cell each keep them two cells apart at least.
    EXPECT_GT(closest, 2);
    EXPECT_FALSE(walker->IsMoving());
    EXPECT_LE(std::abs(walker->x - target.x), 3);
    EXPECT_LE(std::abs(walker->y - target.y), 3);
}

TEST_F(ActionRoleTest, OnMap600RolesCoverHalfTheWay)
{
    auto walkFor = [&](int32_t mapId) {
        world->Adopt(WallArt(), mapId);
        CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
        wolf->SetMapPosition(MapTest::Centre(2, 20));
        EXPECT_TRUE(wolf->MoveTo(MapTest::Centre(38, 20).x, MapTest::Centre(38, 20).y, true));
        for (int i = 0; i < 31; ++i) {
            clock.Step(16);
            wolf->Update(clock.Now());
        }
        const int32_t covered = wolf->x - MapTest::Centre(2, 20).x;
        roles.RemoveRole(wolf->GetId());
        return covered;
    };
    const int32_t normal = walkFor(1);
    const int32_t halved = walkFor(600);
    EXPECT_NEAR(normal, 100, 4);   // 496 ms at 200 pixels a second
    EXPECT_NEAR(halved, normal / 2, 2);
}

TEST_F(ActionRoleTest, StoppingDropsThePathAndReturnsToAFreePlace)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    wolf->SetMapPosition(MapTest::Centre(5, 20));
    ASSERT_TRUE(wolf->MoveTo(MapTest::Centre(30, 20).x, MapTest::Centre(30, 20).y, true));
    clock.Step(16);
    wolf->Update(clock.Now());
    EXPECT_FALSE(wolf->GetPath().empty());
    EXPECT_TRUE(wolf->StopIfMoving());
    EXPECT_FALSE(wolf->StopIfMoving());
    EXPECT_TRUE(wolf->GetPath().empty());
    EXPECT_EQ(wolf->GetDestination(), VyLib::IntPos(-1, -1));
    EXPECT_EQ(setup.models.back()->played.back(), "stand");

    // Set down inside the wall with a path: giving the path up puts the
    // role back where it last stood.
    const VyLib::IntPos free = wolf->CSceneObj::GetPosition();
    ASSERT_TRUE(wolf->MoveTo(MapTest::Centre(30, 20).x, MapTest::Centre(30, 20).y, true));
    wolf->SetMapPosition(MapTest::Centre(20, 5));
    wolf->StopMove();
    EXPECT_TRUE(world->map->IsWalkablePixel(wolf->x, wolf->y));
    EXPECT_EQ(wolf->CSceneObj::GetPosition(), free);
}

TEST_F(ActionRoleTest, ARoleLeftStandingInAWallWithoutAPathStillWalksWhenToldTo)
{
    // Knocked into the wall while standing still: no route starts there, so
    // the order takes it back to open ground first and on to the target.
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    wolf->SetMapPosition(MapTest::Centre(5, 20));
    wolf->SetMapPosition(MapTest::Centre(20, 5));
    ASSERT_FALSE(world->map->IsWalkablePixel(wolf->x, wolf->y));
    ASSERT_TRUE(wolf->GetPath().empty());
    const VyLib::IntPos target = MapTest::Centre(30, 20);
    ASSERT_TRUE(wolf->MoveTo(target.x, target.y, true));
    EXPECT_TRUE(world->map->IsWalkablePixel(wolf->x, wolf->y));
    WalkFrames(*wolf, 20000);
    EXPECT_LE(std::abs(wolf->x - target.x), 3);
    EXPECT_LE(std::abs(wolf->y - target.y), 3);
}

// ---- a map seen under 30 degrees: vertical picture distances are half the
// ground distances

// A character that walks by direction as the caller of WalkDirection does:
// a new direction starts the walk, the same one prolongs it.
class DirectionWalker : public CNPCRole {
public:
    void Walk(int32_t direction)
    {
        if (WalkDirection(direction)) StartMoving();
    }
};

class ThirtyDegreeRoleTest : public ActionRoleTest {
protected:
    ThirtyDegreeRoleTest()
    {
        world = std::make_unique<RoleTest::MapWorld>(SideWallArt());
        world->map->SetViewAngle(30.0f);
    }
    // A 40 x 24 open map with a wall down column 30.
    static std::vector<std::string> SideWallArt()
    {
        std::vector<std::string> art = MapTest::OpenArt(40, 24);
        for (auto& row : art) row[30] = '#';
        return art;
    }
    DirectionWalker& NewWalker(VyLib::IntPos at)
    {
        auto* walker = new DirectionWalker;
        EXPECT_TRUE(roles.InitRole(walker, 301, -1));
        walker->SetMapPosition(at);
        return *walker;
    }
    // Keeps walking in the direction for `ms`, then lets the walk run out.
    void HoldDirection(DirectionWalker& walker, int32_t direction, int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 16) {
            walker.Walk(direction);
            clock.Step(16);
            world->scene.Update();
        }
        for (int i = 0; i < 10 && walker.IsMoving(); ++i) {
            clock.Step(16);
            world->scene.Update();
        }
    }
};

TEST_F(ThirtyDegreeRoleTest, WalkingByDirectionCoversEqualGroundDistancesAndStopsWhenNoLongerAsked)
{
    struct Case {
        int32_t direction;
        float dx, dy;   // picture pixels in 480 ms at 100 pixels a second on the ground
    };
    const Case cases[] = {
        {2, 48.0f, 0.0f},      // right: as on the ground
        {0, 0.0f, 24.0f},      // down: half the ground distance in the picture
        {1, 21.5f, 21.5f},     // down-right: 45 degrees in the picture, steeper on the ground
        {6, -48.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        DirectionWalker& walker = NewWalker(MapTest::Centre(15, 8));
        const VyLib::IntPos from = walker.CSceneObj::GetPosition();
        HoldDirection(walker, c.direction, 480);
        EXPECT_FALSE(walker.IsMoving()) << "the walk ends 35 ms after the last call";
        EXPECT_EQ(setup.models.back()->played.back(), "stand");
        const VyLib::IntPos at = walker.CSceneObj::GetPosition();
        // Up to two frames more than asked for: the last call lasts 35 ms.
        EXPECT_NEAR(static_cast<float>(at.x - from.x), c.dx * 1.07f, std::abs(c.dx) * 0.08f + 1.5f);
        EXPECT_NEAR(static_cast<float>(at.y - from.y), c.dy * 1.07f, std::abs(c.dy) * 0.08f + 1.5f);
        EXPECT_TRUE(AnglesEqual(walker.GetFacing(), DirectionToAngle(c.direction)))
            << "the role faces the screen direction";
        roles.RemoveRole(walker.GetId());
    }
}

TEST_F(ThirtyDegreeRoleTest, AWalkByDirectionStopsInFrontOfAWall)
{
    DirectionWalker& walker = NewWalker(MapTest::Centre(26, 8));
    HoldDirection(walker, 2, 2000);
    EXPECT_FALSE(walker.IsMoving());
    EXPECT_LT(walker.x, 300);
    EXPECT_GE(walker.x, 280);
    EXPECT_TRUE(world->map->IsWalkablePixel(walker.x, walker.y));
}

TEST_F(ThirtyDegreeRoleTest, AHiddenRoleStandsStillWithItsModelHiddenAndPausedUntilShown)
{
    DirectionWalker& walker = NewWalker(MapTest::Centre(10, 8));
    RoleTest::FakeModel& model = *setup.models.back();
    walker.SetVisible(false);
    EXPECT_FALSE(model.visible);
    EXPECT_TRUE(model.paused);
    EXPECT_FALSE(walker.updatesEnabled);
    const VyLib::IntPos before = walker.CSceneObj::GetPosition();
    HoldDirection(walker, 2, 320);
    EXPECT_EQ(before, walker.CSceneObj::GetPosition()) << "no update while hidden";
    walker.SetRenderColour(1, 1, 1, 1);
    EXPECT_FALSE(model.visible) << "a colour does not show a hidden role";

    walker.SetVisible(true);
    EXPECT_TRUE(model.visible);
    EXPECT_FALSE(model.paused);
    EXPECT_TRUE(walker.updatesEnabled);
    walker.StopMove();
    HoldDirection(walker, 2, 320);
    EXPECT_GT(walker.x, before.x + 20);
    walker.SetRenderColour(1, 1, 1, 0.005f);
    EXPECT_FALSE(model.visible) << "a transparent role hides its model";
    EXPECT_TRUE(walker.visible);
    walker.SetRenderColour(1, 1, 1, 0.5f);
    EXPECT_TRUE(model.visible);
}

TEST_F(ThirtyDegreeRoleTest, ARememberedTintWinsOverPassingHighlightsUntilCleared)
{
    DirectionWalker& walker = NewWalker(MapTest::Centre(10, 8));
    RoleTest::FakeModel& model = *setup.models.back();
    auto tint = [&model] { return std::vector<float>(model.tint, model.tint + 4); };
    walker.SetColour(0.7f, 0.7f, 0.7f, 1.0f, false);
    EXPECT_EQ(tint(), (std::vector<float>{0.7f, 0.7f, 0.7f, 1.0f})) << "a highlight on an untinted role";
    walker.SetColour(1.0f, 0.2f, 0.2f, 1.0f, true);
    walker.SetColour(0.7f, 0.7f, 0.7f, 1.0f, false);
    walker.SetColour(1.0f, 1.0f, 1.0f, 0.0f, false);
    EXPECT_EQ(tint(), (std::vector<float>{1.0f, 0.2f, 0.2f, 1.0f})) << "highlights pass the remembered tint by";
    walker.SetColour(0.2f, 0.2f, 1.0f, 1.0f, true);
    EXPECT_EQ(tint(), (std::vector<float>{0.2f, 0.2f, 1.0f, 1.0f})) << "a remembered tint replaces another";
    walker.SetColour(1.0f, 1.0f, 1.0f, 0.0f, true);
    walker.SetColour(0.7f, 0.7f, 0.7f, 1.0f, false);
    EXPECT_EQ(tint(), (std::vector<float>{0.7f, 0.7f, 0.7f, 1.0f})) << "cleared: highlights show again";
}

TEST_F(ThirtyDegreeRoleTest, FootAndBodyShapesAreHalvedVerticallyAndFollowTheFacing)
{
    // Foot ellipse 20 x 10, body 30 x 30, 100 high, footprint 4 cells.
    CNPCRole* elder = roles.CreateNPC(106, -1);
    ASSERT_NE(elder, nullptr);
    elder->SetMapPosition(VyLib::IntPos(200, 100));
    EXPECT_EQ(VyLib::IntPos(4, 2), elder->footprint) << "rows of cells halve too";
    // Facing down (direction 0) the foot ellipse stands 10 wide and 20 deep
    // on the ground: 10 deep in the picture.
    EXPECT_EQ(VyLib::IntRect(195, 95, 205, 105), elder->rect);
    EXPECT_EQ(VyLib::IntRect(185, -7, 215, 108), *elder->GetRect()) << "body 30 x 15 in the picture, 100 high";
    elder->TurnTo(DirectionToAngle(2), true, 1200);
    EXPECT_EQ(VyLib::IntRect(190, 98, 210, 103), elder->rect) << "turned right: 20 wide, 5 deep";
    elder->TurnTo(DirectionToAngle(1), true, 1200);
    // 45 degrees: the extents meet at the ellipse's diagonal, scaled to keep its area.
    const float w = std::max(std::abs(20.0f * std::cos(DirectionToAngle(1))), std::abs(10.0f * std::sin(DirectionToAngle(1))));
    const float h = std::max(std::abs(20.0f * std::sin(DirectionToAngle(1))), std::abs(10.0f * std::cos(DirectionToAngle(1))));
    const float k = std::sqrt(200.0f / (w * h));
    EXPECT_EQ(static_cast<int32_t>(w * k), elder->rect.Width());
    EXPECT_EQ(static_cast<int32_t>(h * k * 0.5f), elder->rect.Height());
}

} // namespace
