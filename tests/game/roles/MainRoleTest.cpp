/*
 * Exercises how the hero walks after a click or towards a dropped item, on a small open map with
 * one block of wall. A click is converted from map to screen coordinates and given to the hero,
 * which sets a move target. Stepping the clock and updating the scene then carry the hero there
 * frame by frame. The tests check the target it chooses and where it ends up, and that arrival or
 * a forced stop clears the target.
 */
#include "game/roles/MainRole.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/files/PackFileSystem.h"
#include "game/map/MapCamera.h"
#include "game/roles/RoleManager.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The hero reports this position when it has no move target.
const VyLib::IntPos kNone(-1, -1);

// A 40 x 24 map (400 x 240 pixels) with a block of wall at cells 25-29, 5-9.
std::vector<std::string> BlockArt()
{
    // Cells are 10 pixels wide and high, so the wall covers x from 250 to 299 and y from 50 to 99.
    std::vector<std::string> art = MapTest::OpenArt(40, 24);
    for (int y = 5; y < 10; ++y)
        for (int x = 25; x < 30; ++x) art[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    return art;
}

// A camera over the current map that follows nobody.
class StillCameraHost : public CMapCameraHost {
public:
    // Returning false tells the camera that there is no role to follow.
    bool FindRolePosition(int32_t, VyLib::IntPos&) const override { return false; }
    bool GetZoom(float&) const override { return false; }
    void SetZoom(float) override {}
};

class MainRoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.Write("Data/Action/test.txt", "0 stand 1.0\n1 walk 1.0\n");
        root.Write("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        // Writing a file into bin gives the working directory set below a folder to enter.
        root.Write("bin/.keep", "");
        cwd = std::make_unique<TestSupport::WorkingDir>(root / "bin");
        files = std::make_unique<CPackFileSystem>();
        setup = std::make_unique<RoleTest::RoleSetup>();
        world = std::make_unique<RoleTest::MapWorld>(BlockArt());
        roles = std::make_unique<CRoleManager>();
        hero = roles->CreateMainRole(1, 1, -1);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the hero
        // without checking it again.
        ASSERT_NE(hero, nullptr);
        PlaceHero(VyLib::IntPos(105, 155));
    }
    void TearDown() override
    {
        // The roles go first, while the map world they move in still exists.
        roles.reset();
        world.reset();
    }
    // The hero stands at p, in the middle of the view.
    void PlaceHero(const VyLib::IntPos& p)
    {
        hero->SetMapPosition(p);
        world->map->SetViewCentre(p.x, p.y, false);
    }
    // Clicks the screen point over the map point.
    void ClickAt(const VyLib::IntPos& p, const CMapCamera* camera = nullptr)
    {
        // MoveToPoint takes screen coordinates, so the map point is converted with the current
        // view. That is why PlaceHero centres the view first.
        hero->MoveToPoint(world->map->MapXToScreenX(p.x), world->map->MapYToScreenY(p.y), 0, camera);
    }
    // Frames of 16 ms through the scene, as the game runs them.
    void Run(int32_t ms)
    {
        // Time passes in whole frames, so a length that is not a multiple of 16 is rounded up:
        // 3000 ms become 188 frames, or 3008 ms.
        for (int32_t t = 0; t < ms; t += 16) {
            clock.Step(16);
            world->scene.Update();
        }
    }
    // This is the sum of the distances on both axes, not the straight line.
    int32_t Off(const VyLib::IntPos& a, const VyLib::IntPos& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

    // Members are destroyed in reverse order, so the working directory is given up before the
    // scratch directory that contains it.
    TestSupport::ScratchDir root;
    std::unique_ptr<TestSupport::WorkingDir> cwd;
    std::unique_ptr<CPackFileSystem> files;
    RoleTest::Clock clock;
    std::unique_ptr<RoleTest::RoleSetup> setup;
    std::unique_ptr<RoleTest::MapWorld> world;
    std::unique_ptr<CRoleManager> roles;
    // The hero is borrowed from the role manager that created it and must not be used once roles
    // is reset.
    CMainRole* hero = nullptr;
};

TEST_F(MainRoleTest, AClickWalksTheHeroThereAndTheWalkEndsOnArrival)
{
    const VyLib::IntPos target(335, 195);
    ClickAt(target);
    EXPECT_EQ(hero->GetMoveTarget(), target);
    EXPECT_TRUE(hero->IsMoving());
    Run(3000);
    EXPECT_FALSE(hero->IsMoving());
    EXPECT_LE(Off(hero->GetPosition(), target), 2);
    EXPECT_EQ(hero->GetMoveTarget(), kNone);
    EXPECT_EQ(setup->models.front()->played.back(), "stand");
}

TEST_F(MainRoleTest, AClickOnAWallLeadsToFreeGroundNextToIt)
{
    // The point is the middle of the block, 25 pixels from its edges, so a limit of 60 leaves room
    // for free ground just outside.
    ClickAt(VyLib::IntPos(275, 75));   // inside the block
    const VyLib::IntPos goal = hero->GetMoveTarget();
    ASSERT_NE(goal, kNone);
    EXPECT_TRUE(world->help->CanStandAt(*hero, goal));
    EXPECT_LE(Off(goal, VyLib::IntPos(275, 75)), 60);
    Run(3000);
    EXPECT_LE(Off(hero->GetPosition(), goal), 2);
}

TEST_F(MainRoleTest, AClickCloserThan40IsA40PixelStepUnlessTheViewIsHeldOnBothAxes)
{
    struct Case {
        const char* what;
        VyLib::IntPos click, expected;
    };
    // The step keeps the direction of the click but is 40 pixels long. Down-left splits it over
    // both axes: 40 / 1.414 is about 28, so (105, 155) leads to (77, 183).
    const Case cases[] = {
        {"right", {115, 155}, {145, 155}},
        {"up", {105, 145}, {105, 115}},
        {"down-left", {95, 165}, {77, 183}},
    };
    for (const Case& c : cases) {
        PlaceHero(VyLib::IntPos(105, 155));
        ClickAt(c.click);
        EXPECT_EQ(hero->GetMoveTarget(), c.expected) << c.what;
        // Stopping clears the target, so the next case starts with a standing hero.
        hero->ForceStop(true);
    }

    // The whole map is smaller than the view: the camera can scroll nowhere,
    // and the hero keeps its place.
    StillCameraHost host;
    CMapCamera camera(host);
    ClickAt(VyLib::IntPos(115, 155), &camera);
    EXPECT_EQ(hero->GetMoveTarget(), hero->GetPosition());
    EXPECT_FALSE(hero->IsMoving());
}

TEST_F(MainRoleTest, AHeroHeldUpOnItsWayWalksOnUntilStoppedForGood)
{
    ClickAt(VyLib::IntPos(335, 195));
    // StopIfMoving interrupts the walk but keeps the target, so the hero sets off again within the
    // next ten frames. ForceStop(true) drops the target as well, and the hero then stays where it
    // is.
    Run(160);
    hero->StopIfMoving();   // held up
    Run(160);
    EXPECT_TRUE(hero->IsMoving()) << "the walk is asked for again";

    hero->ForceStop(true);
    EXPECT_FALSE(hero->IsMoving());
    EXPECT_EQ(hero->GetMoveTarget(), kNone);
    Run(500);
    EXPECT_FALSE(hero->IsMoving());
}

TEST_F(MainRoleTest, ApproachingADroppedItemStopsWithin80Pixels)
{
    const VyLib::IntPos item(335, 195);
    hero->ApproachRole(7, item);
    EXPECT_EQ(hero->GetApproachedItem(), 7);
    Run(3000);
    EXPECT_FALSE(hero->IsMoving());
    EXPECT_EQ(hero->GetApproachedItem(), -1);
    const VyLib::IntPos at = hero->GetPosition();
    // Squared distances are compared, so the limits are 6400 and 3600. The lower one shows that
    // the hero stops on coming into reach and does not walk up to the item.
    EXPECT_LE(world->map->DistanceSquared(at, item), 80 * 80);
    EXPECT_GT(world->map->DistanceSquared(at, item), 60 * 60) << "it stops at the edge of its reach";
}

} // namespace
