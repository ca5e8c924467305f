/*
 * Fires barrages through the bullet manager in a small test world and checks which roles are hit,
 * when bullets end and what the manager holds afterwards. The World supplies roles, a clock and a
 * resolver that records hits instead of applying them. Most flights are stepped with Frame, which
 * advances the clock by 16 ms, updates the scene objects and then runs the manager's own step. At
 * 1000 px/s a bullet covers 16 px a frame, so positions are checked against bounds. A pointer
 * taken from GetBullets is good only until the bullet is removed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/files/ConfigFile.h"
#include "game/data/bullets/EffectBullet.h"
#include "tests/game/data/bullets/BulletTestSupport.h"

using BulletTest::Hit;
using BulletTest::World;

namespace {

// Compares addresses only and never reads the object.
bool InScene(const CSceneObjManager& scene, const CSceneObj* object)
{
    const auto& registered = scene.GetRegistered();
    return std::find(registered.begin(), registered.end(), object) != registered.end();
}

} // namespace

TEST(BulletManager, ABulletHitsTheFirstRoleInItsPathAndNoOther)
{
    World w;
    CMainRole* hero = w.Hero(100, 300);
    CEnemyRole* first = w.Enemy(400, 300);
    CEnemyRole* second = w.Enemy(600, 300);
    ASSERT_TRUE(hero && first && second);
    // Power 80 and hurt time 250 differ from Fire's defaults of 100 and 0, so the recorded hit
    // proves that the launch's own values reach the resolver.
    ASSERT_TRUE(w.Fire(1, 1, 1, {130, 300}, {900, 300}, w.AttackOf(hero), 80, 250));
    ASSERT_EQ(w.bullets.GetBullets().size(), 1u);
    const CBaseBullet* bullet = w.bullets.GetBullets().front().get();
    EXPECT_EQ(bullet->GetCamp(), 1) << "the hero's side";
    EXPECT_TRUE(InScene(w.world.scene, bullet));

    // The position is read before the frame because the frame may delete the bullet, and front()
    // on an empty list is undefined. A hundred frames are 1600 ms, enough to fly from 130 past
    // both enemies if nothing stopped the bullet.
    int32_t lastX = 0;
    for (int i = 0; i < 100 && !w.bullets.GetBullets().empty(); ++i) {
        lastX = w.bullets.GetBullets().front()->x;
        w.Frame();
    }
    EXPECT_TRUE(w.bullets.GetBullets().empty()) << "it ended with its hit";
    EXPECT_EQ(w.hits, (std::vector<Hit>{{first->GetId(), 80, 250}}));
    EXPECT_LT(lastX, second->x - 40) << "it never reached the second role";
    // The three left are the hero and the two enemies, which the scene registers as well.
    EXPECT_TRUE(w.world.scene.GetRegistered().size() == 3u) << "the bullet left the scene";
}

TEST(BulletManager, AFallenRoleNoLongerStopsABullet)
{
    World w;
    CMainRole* hero = w.Hero(100, 300);
    CEnemyRole* fallen = w.Enemy(400, 300);
    CEnemyRole* standing = w.Enemy(600, 300);
    ASSERT_TRUE(hero && fallen && standing);
    // The body stays visible and in the bullet's path, so only its being dead can let the bullet
    // through.
    fallen->Die(w.clock.Now(), hero->GetId());
    ASSERT_TRUE(fallen->IsDead());
    ASSERT_TRUE(fallen->visible) << "the body still shows";
    ASSERT_TRUE(w.Fire(1, 1, 1, {130, 300}, {900, 300}, w.AttackOf(hero)));
    w.RunOut();
    EXPECT_EQ(w.hits, (std::vector<Hit>{{standing->GetId(), 100, 0}}));
}

TEST(BulletManager, ALoadedObjectOfTheRoleLayerStopsABulletHarmlesslyAndAnUnloadedOneNot)
{
    // Each case gets a fresh World, so hits and stored effects of one cannot count for the other.
    for (bool load : {true, false}) {
        SCOPED_TRACE(load ? "loaded" : "not loaded");
        World w;
        CMainRole* hero = w.Hero(100, 300);
        CEnemyRole* enemy = w.Enemy(700, 300);
        ASSERT_TRUE(hero && enemy);
        // A chest in the bullet's way.
        RoleTest::RecordingObj chest(nullptr, "chest", 400, 300, kSceneObjMapObject);
        // The flight line y = 300 crosses this box, and steps of 16 px cannot jump its width of
        // 40. The enemy at 700 is 280 px beyond the box, far outside the 60 px splash of bullet 5,
        // so stopping here must leave it unhurt.
        chest.rect = VyLib::IntRect(380, 280, 420, 320);
        if (load) ASSERT_TRUE(chest.ChangeResource("chest"));
        chest.SetVisible(true);
        w.world.scene.AddObject(&chest);
        ASSERT_TRUE(w.Fire(1, 5, 1, {130, 300}, {900, 300}, w.AttackOf(hero)));
        int32_t lastX = 0;
        for (int i = 0; i < 100 && !w.bullets.GetBullets().empty(); ++i) {
            lastX = w.bullets.GetBullets().front()->x;
            w.Frame();
        }
        // The scene was given the address of a local object, so the chest has to leave its lists
        // before the round ends and destroys it.
        w.world.scene.RemoveObject(&chest);
        if (load) {
            EXPECT_TRUE(w.hits.empty()) << "a chest takes no hit";
            EXPECT_LT(lastX, 420) << "the chest stopped it";
            EXPECT_EQ(w.effects.GetCache().StoredCount(), 1u) << "a spark where it stopped";
        } else {
            EXPECT_EQ(w.hits, (std::vector<Hit>{{enemy->GetId(), 100, 0}})) << "it flew on to the enemy";
        }
    }
}

TEST(BulletManager, ItsOwnSidePassesItAndANonPlayerCharacterStopsItHarmlessly)
{
    World w;
    CMainRole* hero = w.Hero(100, 300);
    CPartnerRole* partner = w.roles.CreatePartner(201, 1, -1);
    CAllyRole* ally = w.roles.CreateAlly(101, 1, -1);
    CNPCRole* elder = w.roles.CreateNPC(301, -1);
    // The enemy behind the elder is the control: a bullet that passed the elder would fly on and
    // record a hit at 800.
    CEnemyRole* enemy = w.Enemy(800, 300);
    ASSERT_TRUE(hero && partner && ally && elder && enemy);
    partner->SetMapPosition({300, 300});
    ally->SetMapPosition({400, 300});
    elder->SetMapPosition({600, 300});
    ASSERT_TRUE(w.Fire(1, 5, 1, {130, 300}, {900, 300}, w.AttackOf(hero)));
    int32_t lastX = 0;
    for (int i = 0; i < 100 && !w.bullets.GetBullets().empty(); ++i) {
        lastX = w.bullets.GetBullets().front()->x;
        w.Frame();
    }
    EXPECT_TRUE(w.bullets.GetBullets().empty());
    EXPECT_TRUE(w.hits.empty()) << "neither the friends nor the elder are handed a hit";
    EXPECT_GT(lastX, 450) << "it flew through the partner and the ally";
    EXPECT_LT(lastX, 700) << "the elder stopped it";
    EXPECT_EQ(w.effects.GetCache().StoredCount(), 1u) << "a spark where it stopped";
}

TEST(BulletManager, ADirectHitTakesTheRolesWithinTheSplashAlongInTheSameStep)
{
    World w;
    CMainRole* hero = w.Hero(100, 100);
    CEnemyRole* target = w.Enemy(500, 300);
    // The roles' boxes reach 100 px above their feet: these stand clear of
    // the flight line, the near ones within 60 px of the target.
    CEnemyRole* near1 = w.Enemy(470, 255);
    CEnemyRole* near2 = w.Enemy(505, 250);
    // The target is sqrt(30 * 30 + 45 * 45), about 54 px, from the first near role and about 50 px
    // from the second, both inside the splash of 60. This one is 140 px away, and its box from 340
    // to 440 stays below the flight line.
    CEnemyRole* far = w.Enemy(500, 440);
    ASSERT_TRUE(hero && target && near1 && near2 && far);
    ASSERT_TRUE(w.Fire(1, 5, 1, {130, 300}, {900, 300}, w.AttackOf(hero)));
    const size_t hitsBefore = w.hits.size();
    w.RunOut();
    ASSERT_EQ(w.hits.size(), hitsBefore + 3);
    EXPECT_EQ(w.hits[0].role, target->GetId()) << "the direct hit first";
    // The order among the splashed roles is left open, so their ids are sorted before comparing.
    // The expected list relies on the near role created first having the smaller id.
    std::vector<int32_t> splashed = {w.hits[1].role, w.hits[2].role};
    std::sort(splashed.begin(), splashed.end());
    EXPECT_EQ(splashed, (std::vector<int32_t>{near1->GetId(), near2->GetId()}));
    EXPECT_EQ(w.effects.GetCache().StoredCount(), 1u) << "one spark for the three hits of one step";
}

TEST(BulletManager, RolesWithinTheSplashAloneAreNotHit)
{
    World w;
    CMainRole* hero = w.Hero(100, 100);
    // The feet are 50 px from the flight line, inside the 60 px splash of bullet 2, but the box
    // ends at y = 250 and the bullet, with half size 5 at y = 300, never touches it. Splash needs
    // a direct hit to set it off.
    CEnemyRole* beside = w.Enemy(500, 250);
    ASSERT_TRUE(hero && beside);
    ASSERT_TRUE(w.Fire(4, 2, 1, {130, 300}, {900, 300}, w.AttackOf(hero)));
    // Eighty frames are 1280 ms, which puts the bullet near 130 + 1280 = 1410. Reaching the aimed
    // point at 900 does not end a flight.
    for (int i = 0; i < 80; ++i) w.Frame();
    EXPECT_TRUE(w.hits.empty());
    ASSERT_EQ(w.bullets.GetBullets().size(), 1u) << "an unlimited bullet that met nobody flies on";
    EXPECT_GT(w.bullets.GetBullets().front()->x, 900);
}

TEST(BulletManager, ABulletWithoutAnAttackStopsOnAFoeButHandsNoHitOn)
{
    World w;
    CEnemyRole* enemy = w.Enemy(400, 300);
    ASSERT_TRUE(enemy);
    // No attack is passed, so there is no attacker to take a side from and the camp reads -1.
    ASSERT_TRUE(w.Fire(1, 1, 1, {130, 300}, {900, 300}));
    EXPECT_EQ(w.bullets.GetBullets().front()->GetCamp(), -1);
    w.RunOut();
    EXPECT_TRUE(w.bullets.GetBullets().empty());
    EXPECT_TRUE(w.hits.empty());
}

TEST(BulletManager, AnEffectBulletWithAHitPlayWaitsStoppedUntilItsReplayEnds)
{
    World w;
    CMainRole* hero = w.Hero(100, 100);
    CEnemyRole* enemy = w.Enemy(400, 300);
    ASSERT_TRUE(hero && enemy);
    ASSERT_TRUE(w.Fire(1, 3, 1, {130, 300}, {900, 300}, w.AttackOf(hero)));
    while (w.hits.empty()) w.Frame();
    ASSERT_EQ(w.bullets.GetBullets().size(), 1u) << "it waits for its replay";
    const auto* bullet = dynamic_cast<const CEffectBullet*>(w.bullets.GetBullets().front().get());
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->IsStopped());
    const int32_t stoppedAt = bullet->x;
    // The loop above stops right after the frame that hit, so the clock still shows the time of
    // the hit.
    const int32_t hitTime = w.clock.Now();
    // The limit of 1000 ms keeps a bullet that never ends from hanging the test.
    while (!w.bullets.GetBullets().empty() && w.clock.Now() < hitTime + 1000) {
        EXPECT_EQ(w.bullets.GetBullets().front()->x, stoppedAt) << "a bullet that hit moves no more";
        w.Frame();
    }
    EXPECT_TRUE(w.bullets.GetBullets().empty());
    // The replay of the 400 ms effect at speed 1.
    EXPECT_GE(w.clock.Now(), hitTime + 400);
    // The replay's 400 ms are exactly 25 frames of 16 ms. The bound of 420 leaves room for one
    // frame more, at 416.
    EXPECT_LE(w.clock.Now(), hitTime + 420);
    // The bullet stands at the enemy for the whole replay and must not hit it again.
    EXPECT_EQ(w.hits.size(), 1u);
}

TEST(BulletManager, AnEffectBulletWithoutAHitPlayEndsInTheStepOfItsFirstHit)
{
    World w;
    CMainRole* hero = w.Hero(100, 100);
    ASSERT_NE(w.Enemy(400, 300), nullptr);
    ASSERT_TRUE(w.Fire(1, 4, 1, {130, 300}, {900, 300}, w.AttackOf(hero)));
    while (w.hits.empty() && !w.bullets.GetBullets().empty()) w.Frame();
    // No frame runs between the hit and these checks, so the bullet must already be gone when the
    // frame that hit returns.
    EXPECT_EQ(w.hits.size(), 1u);
    EXPECT_TRUE(w.bullets.GetBullets().empty());
}

TEST(BulletManager, AMapChangeRemovesEveryBulletAndKeepsThePrototypesAndTheGamesEndBoth)
{
    World w;
    ASSERT_TRUE(w.Fire(2, 1, 5, {130, 300}, {900, 300}));
    ASSERT_TRUE(w.Fire(1, 3, 1, {130, 200}, {900, 200}));
    // The row gives five bullets and the second launch one. Prototypes are counted by bullet code,
    // here 1 and 3, and with no roles in this world the scene holds nothing but the bullets.
    EXPECT_EQ(w.bullets.GetBullets().size(), 6u);
    EXPECT_EQ(w.bullets.GetPrototypeCount(), 2u);
    EXPECT_EQ(w.world.scene.GetRegistered().size(), 6u);
    w.bullets.RemoveAllBullets();
    EXPECT_TRUE(w.bullets.GetBullets().empty());
    EXPECT_TRUE(w.world.scene.GetRegistered().empty());
    EXPECT_EQ(w.bullets.GetPrototypeCount(), 2u);

    ASSERT_TRUE(w.Fire(1, 1, 1, {130, 300}, {900, 300}));
    // Unlike RemoveAllBullets, Clear drops the prototypes too.
    w.bullets.Clear();
    EXPECT_TRUE(w.bullets.GetBullets().empty());
    EXPECT_EQ(w.bullets.GetPrototypeCount(), 0u);
    EXPECT_TRUE(w.world.scene.GetRegistered().empty()) << "no deleted bullet stays in the scene's lists";
}

TEST(BulletManager, UnknownCodesSpheresAndOverlargeCountsFireNothing)
{
    World w;
    struct Case {
        int32_t barrage, bullet, count;
        bool result;
    } cases[] = {
        {1, 1, 0, true},      // nothing to fire
        {9, 1, 1, false},     // unknown barrage
        {1, 9, 1, false},     // unknown bullet
        {1, 6, 1, false},     // a type that makes no bullet
        {3, 1, 1, true},      // a sphere of one bullet is the shot point
        {3, 1, 2, false},     // a sphere of more builds no lineup
        {1, 1, CBulletManager::kMostBulletsPerLaunch + 1, false},
    };
    // No frame runs, so the bullets of accepted launches stay and the total goes 0, 0, 0, 0, 1, 1,
    // 1. A refused launch must add nothing, not even a part of its count.
    size_t expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(w.Fire(c.barrage, c.bullet, c.count, {130, 300}, {900, 300}), c.result)
            << c.barrage << " " << c.bullet << " " << c.count;
        if (c.result) expected += static_cast<size_t>(std::max(0, c.count));
        EXPECT_EQ(w.bullets.GetBullets().size(), expected);
    }
    EXPECT_EQ(w.bullets.CreateBullet(9), nullptr);
}

// Launches of a thousand bullets, one after the other: no more than the
// most bullets at once fly, the launch that meets the limit is cut to what
// is left, and a bullet made on its own waits for room too.
TEST(BulletManager, NoMoreThanTheMostBulletsAtOnceFly)
{
    World w;
    // A launch that is cut short for lack of room still returns true, so the result does not tell
    // how many bullets were made.
    for (int launch = 0; launch < 3; ++launch)
        EXPECT_TRUE(w.Fire(1, 1, CBulletManager::kMostBulletsPerLaunch, {130, 300}, {900, 300})) << launch;
    EXPECT_EQ(w.bullets.GetBullets().size(), CBulletManager::kMostBulletsAlive);
    EXPECT_EQ(w.bullets.GetPrototypeCount(), 1u);
    EXPECT_EQ(w.bullets.CreateBullet(1), nullptr) << "no room";
    w.bullets.RemoveAllBullets();
    // Removing the bullets frees their room at once, without a frame in between.
    EXPECT_NE(w.bullets.CreateBullet(1), nullptr) << "room again";
}

TEST(BulletManager, ABulletWhoseFirstTrajectoryIsUnknownEndsAtTheNextStep)
{
    World w;
    BulletTables tables = BulletTest::Tables();
    // The test tables hold trajectories 1 and 2 only, so code 77 cannot be found.
    tables.barrages[1].phases = {{0, 77}};
    w.bullets.SetTables(tables);
    // The launch itself still succeeds. The failure shows in the bullet's state, which must be
    // read before the next frame deletes it.
    ASSERT_TRUE(w.Fire(1, 1, 1, {130, 300}, {900, 300}));
    const CBaseBullet* bullet = w.bullets.GetBullets().front().get();
    EXPECT_EQ(bullet->GetEndTime(), 0u);
    EXPECT_EQ(bullet->GetPhaseIndex(), -1);
    EXPECT_EQ(bullet->GetMotion(), nullptr);
    w.Frame();
    EXPECT_TRUE(w.bullets.GetBullets().empty());
}

TEST(BulletManager, ABulletThatHitsNothingEndsWithItsLifeTime)
{
    World w;
    ASSERT_TRUE(w.Fire(1, 1, 1, {130, 100}, {900, 100}));
    const int32_t launched = w.clock.Now();
    while (!w.bullets.GetBullets().empty()) w.Frame();
    EXPECT_GE(w.clock.Now(), launched + 2000);
    // The life time of 2000 ms is exactly 125 frames of 16 ms. The window is less than one frame
    // wide, so ending a frame late would fail.
    EXPECT_LT(w.clock.Now(), launched + 2000 + 16);
}

TEST(BulletManager, LoadingTheTablesAgainStartsThemAfresh)
{
    World w;
    // This bullet is in flight so that the load has something to remove.
    ASSERT_TRUE(w.Fire(1, 1, 1, {130, 100}, {900, 100}));
    CConfigFile registry;
    w.root.dir.Write("Data/traj.txt", "1 100 0 0 0 0 0 1 0 0 0 0 0 0\n");
    w.root.dir.Write("Data/bullet.txt", "1 1 dart 1 5 0 0,0,0\n");
    w.root.dir.Write("Data/barrage.xml", "<r><BarrageData barrageCode=\"1\"><BulletPhase trajectory=\"1\"/></BarrageData></r>");
    registry.SetString("TrajectoryDataFile", "../Data/traj.txt");
    // The paths start from the working directory, which the World sets to bin inside its data
    // root.
    registry.SetString("BulletDataFile", "../Data/bullet.txt");
    registry.SetString("BarrageDataXML", "../Data/barrage.xml");
    ASSERT_TRUE(w.bullets.LoadData(registry));
    ASSERT_TRUE(w.bullets.LoadData(registry));
    EXPECT_TRUE(w.bullets.GetBullets().empty()) << "no bullet keeps pointing into the old tables";
    ASSERT_NE(w.bullets.FindBarrageData(1), nullptr);
    EXPECT_EQ(w.bullets.FindBarrageData(1)->phases.size(), 1u) << "a second load appends no phases";
    // Code 2 was in the tables the World set and is not in the file, so finding it would mean old
    // entries had survived.
    EXPECT_EQ(w.bullets.FindBulletData(2), nullptr);

    registry.SetString("BulletDataFile", "../Data/missing.txt");
    // A failed load does not bring the former tables back. Trajectories are read first, then
    // bullets, then barrages, and reading stops at the file that is missing.
    EXPECT_FALSE(w.bullets.LoadData(registry));
    EXPECT_NE(w.bullets.FindTrajectoryData(1), nullptr) << "the table before the missing one is read";
    EXPECT_EQ(w.bullets.FindBarrageData(1), nullptr) << "the file after it is not";
}
