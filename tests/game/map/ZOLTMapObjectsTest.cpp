/*
 * Tests how CZOLTMap puts map objects and dropped items into a scene held by a fake host. The
 * tests act on the map and then compare the ids it returns and the event regions it keeps with
 * host.scene, which must gain and lose entries in step with the map. The object and item data are
 * loaded in the fixture's constructor, before a test body runs.
 */
#include "game/map/ZOLTMap.h"

#include <gtest/gtest.h>

#include "engine/files/PackFileSystem.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "tests/game/map/FakeMapHost.h"
#include "tests/support/TestSupport.h"

namespace {

// The sample game's data: map object 1 (a chest, no save point), 3 (a
// statue with a save point of 200 x 160) and item 1001 (a sword).
class ZOLTMapObjectsTest : public ::testing::Test {
protected:
    ZOLTMapObjectsTest() { EXPECT_TRUE(data.LoadAll()); }

    MapTest::FakeSceneObject* Object(int32_t id) const
    {
        // The cast is unchecked and relies on FakeMapHost filling the scene with FakeSceneObject.
        // A removed id gives null, so callers must ask for an id that exists.
        return static_cast<MapTest::FakeSceneObject*>(map->GetMapObject(id));
    }

    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    CGameConfig config;
    CGameDataManager data;
    MapTest::FakeMapHost host;
    // Declared last and so destroyed first: the map takes its objects out of host.scene as it
    // goes, so host must outlive it.
    std::unique_ptr<CZOLTMap> map = std::make_unique<CZOLTMap>();
};

TEST_F(ZOLTMapObjectsTest, ObjectsTakeIdsSavePointsAndLocksAndGoWhenFinished)
{
    EXPECT_EQ(-1, map->AddMapObject(999, VyLib::IntPos(1, 1), -1)) << "no object data";
    EXPECT_EQ(0, map->AddMapObject(1, VyLib::IntPos(100, 100), -1));
    EXPECT_EQ("Chest", Object(0)->model);
    EXPECT_TRUE(map->GetRegions().empty()) << "the chest makes no save point";
    EXPECT_EQ(7, map->AddMapObject(3, VyLib::IntPos(500, 400), 7));
    EXPECT_EQ(8, map->AddMapObject(1, VyLib::IntPos(10, 10), -1)) << "automatic ids continue after the highest";
    ASSERT_EQ(1u, map->GetRegions().count(-2));
    // The save point is centred on the statue: 500 - 100 and 400 - 80 give the top left, 500 + 100
    // and 400 + 80 the bottom right.
    EXPECT_EQ(VyLib::IntRect(400, 320, 600, 480), map->GetRegions().at(-2).rect);
    EXPECT_EQ(1, map->GetRegions().at(-2).kind);
    EXPECT_EQ(3u, host.scene.size());

    // Replacing id 7 removes the old object from the scene first.
    MapTest::FakeSceneObject* old = Object(7);
    EXPECT_EQ(7, map->AddMapObject(1, VyLib::IntPos(0, 0), 7));
    EXPECT_EQ(3u, host.scene.size());
    EXPECT_EQ(host.scene.end(), std::find(host.scene.begin(), host.scene.end(), old));

    // Locks: 1 <-> 4, other states untouched.
    Object(8)->state = 0;
    // Id 7 was replaced above, so all three objects now come from data 1 and the lock addresses
    // each of them.
    map->SetLockOfObjectsWithData(1, true);
    EXPECT_EQ(4, Object(0)->state);
    EXPECT_EQ(4, Object(7)->state);
    EXPECT_EQ(0, Object(8)->state);
    map->SetMapObjectLocked(7, false);
    EXPECT_EQ(1, Object(7)->state);
    // No object has id 42; the call must simply be tolerated.
    map->SetMapObjectLocked(42, true);

    // A finished object goes at the next update, even while halted.
    host.halted = true;
    Object(0)->state = 3;
    map->Update();
    EXPECT_EQ(nullptr, map->GetMapObject(0));
    EXPECT_EQ(2u, host.scene.size());
    map->RemoveMapObject(8);
    map->RemoveMapObject(8);
    EXPECT_EQ(1u, host.scene.size());
    // Object 7 is still in the scene here, so emptying it is left to the map's destructor.
    map.reset();
    EXPECT_TRUE(host.scene.empty()) << "the map takes its objects out of the scene";
}

TEST_F(ZOLTMapObjectsTest, AnObjectTheSceneCannotMakeTakesNoIdAndLeavesNoSavePoint)
{
    host.makeObjects = false;
    EXPECT_EQ(-1, map->AddMapObject(3, VyLib::IntPos(500, 400), -1));
    EXPECT_TRUE(map->GetMapObjects().empty());
    EXPECT_TRUE(map->GetRegions().empty()) << "no save point without its statue";
    EXPECT_TRUE(host.scene.empty());
    host.makeObjects = true;
    EXPECT_EQ(0, map->AddMapObject(3, VyLib::IntPos(500, 400), -1)) << "the first id is still free";
}

TEST_F(ZOLTMapObjectsTest, DroppedItemsAreNewInstancesShownOnTheGround)
{
    // Takes an item data id but returns the id of the new instance, which the lookups and the
    // removal below expect.
    const int32_t id = map->AddDropItem(1001, VyLib::IntPos(30, 40));
    ASSERT_GE(id, 0);
    ASSERT_NE(nullptr, data.FindItem(id));
    EXPECT_TRUE(map->HasDropItem(id));
    ASSERT_EQ(1u, host.scene.size());
    EXPECT_EQ("drop_sword", static_cast<MapTest::FakeSceneObject*>(host.scene[0])->model);
    EXPECT_EQ(-1, map->AddDropItem(4242, VyLib::IntPos()));
    map->AddSceneItem(12345, VyLib::IntPos()) ;
    EXPECT_EQ(1u, host.scene.size()) << "an unknown item instance shows nothing";
    map->RemoveSceneItem(id);
    EXPECT_FALSE(map->HasDropItem(id));
    EXPECT_TRUE(host.scene.empty());

    map->SetViewRect(VyLib::IntRect(0, 0, 100, 100));
    map->SetViewCentre(70, 80, false);
    EXPECT_EQ(VyLib::IntPos(70, 80), host.visibleSetCentre);
}

} // namespace
