/*
 * Exercises the map manager on the sample data: changing maps, the connection table and its edits,
 * the draw of a destination, the map's particles and the view angle. A fake host supplies the map
 * rows, screen size, condition flags and particle option, and tests steer the manager by changing
 * these between calls. Paths are relative to the sample's data root, so that root and the archive
 * must be in place before a map or table is opened. Where particles matter, the graphics and
 * particle managers are created before the map change that loads them.
 */
#include "game/map/MapManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "effects/particles/ParticleManager.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "platform/Debugger.h"
#include "tests/effects/particles/ParticleTestSupport.h"
#include "tests/game/map/FakeMapHost.h"
#include "tests/support/TestSupport.h"

namespace {

// Swallows debug output during the particle tests, which put the previous sink back at their end.
void Quiet(const char*) {}

// The 30 degree angle has a sine of 0.5, the scale the first test expects of the village. Without
// a third argument the row names no particle script.
MapListRow Row(int32_t type, const char* name, const char* particles = "")
{
    MapListRow row;
    row.type = type;
    row.viewAngle = 30.0f;
    row.mapName = name;
    row.particleScript = particles;
    return row;
}

// The sample game's data root, its two maps and their connections.
class MapManagerTest : public ::testing::Test {
protected:
    MapManagerTest()
    {
        EXPECT_TRUE(files.AddArchive("../ZOLTData.pak"));
        host.screen = VyLib::IntPos(800, 600);
        host.mapList[1] = Row(1, "village");
        host.mapList[2] = Row(3, "forest", "../Particle/forestmote.txt");
        host.mapList[5] = Row(2, "forest");
    }

    // Declared first, so that it is in place before the archive is added by its relative path and
    // goes after everything that reads from it.
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    MapTest::FakeMapHost host;
    CMapManager manager;
};

} // namespace

TEST_F(MapManagerTest, ChangingByIdBuildsTheMapItsGridAndItsWalkHelp)
{
    // Constructing the fixture's manager was enough to make it the global one. Until a map is
    // opened the current id is -1 and there is no walk help.
    EXPECT_EQ(&manager, GetMapManager());
    EXPECT_EQ(-1, manager.GetCurrentMapId());
    EXPECT_EQ(nullptr, manager.GetCurrentWalkHelp());
    manager.AttachConnections();   // nothing to attach to yet

    ASSERT_TRUE(manager.ChangeMap(1));
    CZOLTMap* village = manager.GetCurrentMap();
    ASSERT_NE(nullptr, village);
    EXPECT_EQ(1, village->GetKind()) << "a streamed map";
    EXPECT_EQ(1, village->GetId());
    EXPECT_EQ(4096, village->GetPixelWidth());
    EXPECT_EQ(VyLib::IntRect(0, 0, 800, 600), village->GetViewRect());
    EXPECT_NEAR(0.5f, village->GetScaleValue(), 1e-6f);
    EXPECT_GT(village->GetGridWidth(), 0) << "the walk grid came with the picture";
    ASSERT_NE(nullptr, manager.GetCurrentWalkHelp());
    EXPECT_EQ(village, manager.GetCurrentWalkHelp()->GetMap());
    ASSERT_FALSE(host.markers.empty());
    EXPECT_EQ("../Effect/c1-jinchuquan.effect", host.markers.front()->GetFile());

    // The region marks this very map object. Had the second ChangeMap(1) rebuilt the village, the
    // region would be lost, even if the new map happened to land at the same address.
    village->AddEventRegion(VyLib::IntRect(0, 0, 10, 10), 3, 0);
    EXPECT_TRUE(manager.ChangeMap(1));
    EXPECT_EQ(village, manager.GetCurrentMap()) << "the current id changes nothing";
    EXPECT_EQ(0, village->GetRegionKind(3));

    ASSERT_TRUE(manager.RebuildWalkHelp());
    EXPECT_EQ(village, manager.GetCurrentWalkHelp()->GetMap());

    ASSERT_TRUE(manager.ChangeMap(2));
    EXPECT_EQ(3, manager.GetCurrentMap()->GetKind()) << "a whole map";
    EXPECT_EQ(1600, manager.GetCurrentMap()->GetPixelWidth());
    EXPECT_EQ(manager.GetCurrentMap(), manager.GetCurrentWalkHelp()->GetMap());

    // No map class for type 2, no row for 9: the old map is gone and none is current.
    for (int32_t id : {5, 9}) {
        // Each round opens the forest first, so that the failing change has a map to lose.
        ASSERT_TRUE(manager.ChangeMap(2));
        EXPECT_FALSE(manager.ChangeMap(id)) << id;
        EXPECT_EQ(nullptr, manager.GetCurrentMap());
        EXPECT_EQ(-1, manager.GetCurrentMapId());
        EXPECT_EQ(nullptr, manager.GetCurrentWalkHelp());
        EXPECT_FALSE(manager.RebuildWalkHelp());
    }
}

TEST_F(MapManagerTest, TheSampleConnectionsAttachToTheirMapsAndRoundTripByteForByte)
{
    ASSERT_TRUE(manager.LoadConnectionTable("../Data/MapConnect.txt"));
    ASSERT_TRUE(manager.ChangeMap(1));
    // A copy and not a reference: the next ChangeMap replaces the village, and the set's size is
    // needed once more at the end.
    const std::set<int32_t> onVillage = manager.GetCurrentMap()->GetConnections();
    ASSERT_FALSE(onVillage.empty());
    for (int32_t id : onVillage) {
        const MapConnection* connection = manager.GetConnection(id);
        ASSERT_NE(nullptr, connection);
        EXPECT_EQ(1, connection->ownerMap);
        if (!connection->HasTrigger()) continue;   // a new game's start leads nowhere
        // The pick is the id of another connection, not of a map; the map to go to is that
        // connection's owner.
        const int32_t destination = manager.PickDestination(*connection);
        ASSERT_NE(nullptr, manager.GetConnection(destination));
        EXPECT_EQ(2, manager.GetConnection(destination)->ownerMap) << "the village leads to the forest";
    }
    ASSERT_TRUE(manager.ChangeMap(2));
    for (int32_t id : manager.GetCurrentMap()->GetConnections()) EXPECT_EQ(2, manager.GetConnection(id)->ownerMap);

    std::string original;
    ASSERT_TRUE(files.ReadWholeFile("../Data/MapConnect.txt", original));
    TestSupport::ScratchDir scratch;
    ASSERT_TRUE(manager.SaveConnectionTable(scratch / "MapConnect.txt"));
    EXPECT_EQ(original, TestSupport::ReadFileBytes(scratch / "MapConnect.txt"));

    EXPECT_FALSE(manager.LoadConnectionTable(scratch / "missing.txt"));
    // The two maps' attachments add up to the whole table. That shows both that the failed load
    // dropped nothing and that every sample connection belongs to one of these maps.
    EXPECT_EQ(onVillage.size() + manager.GetCurrentMap()->GetConnections().size(), manager.GetConnections().size())
        << "a table that cannot be read keeps the old one";
}

TEST_F(MapManagerTest, EditingConnectionsKeepsTheMapsAttachmentsAndDestinationsInStep)
{
    ASSERT_TRUE(manager.ChangeMap(2));
    // Connection 10 lies on the open map 2 and leads to 11 and 12; those lie on map 1 and lead
    // back to 10. Only 10 may therefore appear in the current map's set.
    MapConnection a;
    a.ownerMap = 2;
    a.trigger = VyLib::IntRect(0, 0, 10, 10);
    a.destinationGroups.resize(1);
    a.destinationGroups[0].conditionFlag = 7;
    a.destinationGroups[0].destinations = {11, 12};
    MapConnection b = a;
    b.ownerMap = 1;
    b.destinationGroups[0].destinations = {10};
    manager.SetConnection(10, a);
    manager.SetConnection(11, b);
    manager.SetConnection(12, b);
    EXPECT_EQ(std::set<int32_t>{10}, manager.GetCurrentMap()->GetConnections());

    // Renumbering has to change three places: the table's key, the open map's attachment and the
    // destination lists of other connections. Without the last, 11 would still lead to an id that
    // no longer exists.
    manager.RenumberConnection(10, 20);
    EXPECT_EQ(nullptr, manager.GetConnection(10));
    EXPECT_EQ(std::set<int32_t>{20}, manager.GetCurrentMap()->GetConnections());
    EXPECT_TRUE(CMapManager::ConnectionLeadsTo(*manager.GetConnection(11), 20));
    EXPECT_FALSE(CMapManager::ConnectionLeadsTo(*manager.GetConnection(11), 10));
    manager.RenumberConnection(20, 11);   // taken: nothing changes
    EXPECT_NE(nullptr, manager.GetConnection(20));
    EXPECT_TRUE(CMapManager::HasConditionFlag(*manager.GetConnection(20), 7));
    EXPECT_FALSE(CMapManager::HasConditionFlag(*manager.GetConnection(20), -1));

    // Connection 11 moves from map 1 to the open map 2 and must join its set at once. Map 9 has no
    // row in the host's list, so 12 keeps its owner.
    manager.SetConnectionOwner(11, 2);
    manager.SetConnectionOwner(12, 9);   // no such map: nothing changes
    EXPECT_EQ((std::set<int32_t>{11, 20}), manager.GetCurrentMap()->GetConnections());
    EXPECT_EQ(1, manager.GetConnection(12)->ownerMap);

    manager.RemoveConnection(20);
    // Removing an id that is not in the table does nothing.
    manager.RemoveConnection(99);
    EXPECT_EQ(std::set<int32_t>{11}, manager.GetCurrentMap()->GetConnections());

    // A record set again under its id with another owner leaves this map,
    // and removing it leaves nothing behind.
    manager.SetConnection(11, b);
    EXPECT_EQ(std::set<int32_t>{}, manager.GetCurrentMap()->GetConnections());
    manager.SetConnection(11, a);
    // Replacing a record by an equal one has to leave it attached, and the single removal below
    // has to clear it.
    manager.SetConnection(11, a);
    EXPECT_EQ(std::set<int32_t>{11}, manager.GetCurrentMap()->GetConnections());
    manager.RemoveConnection(11);
    EXPECT_EQ(std::set<int32_t>{}, manager.GetCurrentMap()->GetConnections());
}

TEST_F(MapManagerTest, DestinationsAreDrawnFromTheOpenGroupsWithEqualOdds)
{
    // The first group is open only while flag 5 is from 1 to 3; the second sets no condition and
    // stays open.
    MapConnection c;
    c.destinationGroups.resize(2);
    c.destinationGroups[0].conditionFlag = 5;
    c.destinationGroups[0].lowValue = 1;
    c.destinationGroups[0].highValue = 3;
    c.destinationGroups[0].destinations = {7, 8};
    c.destinationGroups[1].destinations = {9};

    std::srand(12345);
    const int draws = 30000;
    // With flag 5 at 2 both groups are open and their destinations form one pool, so 7, 8 and 9
    // each come up a third of the time. Choosing a group first would give 9 a half and the others
    // a quarter each.
    host.flags[5] = 2;
    std::map<int32_t, int> counts;
    for (int i = 0; i < draws; ++i) ++counts[manager.PickDestination(c)];
    ASSERT_EQ(3u, counts.size());
    // With 30000 draws the standard deviation of each share is about 0.0027, so 0.015 leaves more
    // than five of them as margin.
    for (int32_t id : {7, 8, 9}) EXPECT_NEAR(1.0 / 3, counts[id] / double(draws), 0.015) << id;

    // 4 is above the first group's high value of 3, which closes it and leaves 9 as the only
    // choice.
    host.flags[5] = 4;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(9, manager.PickDestination(c));

    c.destinationGroups[1].conditionFlag = 1000;   // outside 0..999: no condition
    // The first group is still closed by the flag's value 4, so the open but empty second group is
    // all there is to draw from.
    c.destinationGroups[1].destinations.clear();
    EXPECT_EQ(-1, manager.PickDestination(c)) << "the open group lists nothing";
    EXPECT_EQ(-1, manager.PickDestination(MapConnection()));
}

TEST_F(MapManagerTest, TheMapsParticleScriptFollowsTheMapAndTheOption)
{
    Sys::DebugOutputSink previous = Sys::SetDebugOutputSink(Quiet);
    CGraphicsManager graphics;
    CParticleManager particles;
    host.particles = true;
    // The map's script is loaded under the fixed name "mapParticle". Leaving the forest must
    // remove that entry, or its motes would go on over the village.
    ASSERT_TRUE(manager.ChangeMap(2));
    EXPECT_NE(nullptr, particles.FindNamedEntry("mapParticle"));
    ASSERT_TRUE(manager.ChangeMap(1));
    EXPECT_EQ(nullptr, particles.FindNamedEntry("mapParticle")) << "the village has none";

    // With the option off, neither opening the forest nor a frame loads the script. Update looks
    // at the option again, so turning it on takes effect without a map change.
    host.particles = false;
    ASSERT_TRUE(manager.ChangeMap(2));
    manager.Update();
    EXPECT_EQ(nullptr, particles.FindNamedEntry("mapParticle"));
    host.particles = true;
    manager.Update();
    EXPECT_NE(nullptr, particles.FindNamedEntry("mapParticle")) << "switching the option on loads it";
    Sys::SetDebugOutputSink(previous);
}

// A game ends (its map manager goes) and the title looks for its own
// particles under the same name: the last map's go with the game, and an
// effect the map manager did not load stays.
TEST_F(MapManagerTest, AnEndingMapManagerTakesItsMapsParticlesAndLeavesOthers)
{
    Sys::DebugOutputSink previous = Sys::SetDebugOutputSink(Quiet);
    CGraphicsManager graphics;
    CParticleManager particles;
    host.particles = true;
    // The title's leaves use the same entry name as the map's particles, so the name alone cannot
    // tell whose they are. In the last case the forest's motes are loaded and removed, then the
    // leaves take the name; the ending manager must not remove them on account of the forest
    // visited earlier.
    const struct {
        const char* name;
        std::vector<int32_t> maps;   // visited in this order
        bool titleAfter;             // the title's leaves loaded after the last map
        bool staysAfterEnd;
    } cases[] = {
        {"the forest's motes", {2}, false, false},
        {"the forest's motes after a visit to the village", {1, 2}, false, false},
        {"the title's leaves beside the village", {1}, true, true},
        {"the title's leaves after the forest was left", {2, 1}, true, true},
    };
    for (const auto& c : cases) {
        // Clears what the case before left: the third case ends with the leaves still loaded, and
        // they would otherwise be present when the fourth begins.
        particles.RemoveEmitter("mapParticle");
        {
            // A second manager beside the fixture's. Its destruction at the closing brace is the
            // end of the game, and the check after the brace sees what it left.
            CMapManager game;
            for (int32_t map : c.maps) ASSERT_TRUE(game.ChangeMap(map)) << c.name;
            if (c.titleAfter) ASSERT_NE(nullptr, particles.LoadScript("../Particle/titleautumn.txt", "mapParticle", 0));
            // Runs after the title's leaves were loaded, so a frame, too, must leave an entry
            // alone that the manager did not load.
            game.Update();
            ASSERT_NE(nullptr, particles.FindNamedEntry("mapParticle")) << c.name;
        }
        EXPECT_EQ(c.staysAfterEnd, particles.FindNamedEntry("mapParticle") != nullptr) << c.name;
    }
    Sys::SetDebugOutputSink(previous);
}

TEST_F(MapManagerTest, TheMapsParticlesScrollWithTheMapUnlessFixedToTheScreen)
{
    ParticleTest::DrawRecorder display;
    CGraphicsManager graphics;
    graphics.SetDisplay(&display);
    CParticleManager particles;
    host.particles = true;
    ASSERT_TRUE(manager.ChangeMap(2));
    // The view is 800 by 600, so centring it on (900, 650) puts its corner at (900 - 400, 650 -
    // 300) = (500, 350), well inside the map and different on both axes.
    manager.GetCurrentMap()->SetViewCentre(900, 650, true);
    const VyLib::IntRect visible = manager.GetCurrentMap()->GetVisibleRect();
    ASSERT_EQ(500, visible.left);
    ASSERT_EQ(350, visible.top);

    // Renders once and keeps the draws whose surface name contains "mote". No Update runs between
    // the two calls, so the particles do not move and only the offset can differ.
    const auto motes = [&] {
        display.particleDraws.clear();
        manager.Render();
        std::vector<ParticleTest::Draw> out;
        for (const auto& draw : display.particleDraws)
            if (draw.surface.find("mote") != std::string::npos) out.push_back(draw);
        return out;
    };
    const std::vector<ParticleTest::Draw> scrolled = motes();
    // Changed in the host's row while the map is open; the next Render already follows it.
    host.mapList[2].screenFixedParticles = true;
    const std::vector<ParticleTest::Draw> fixed = motes();
    // Without motes the loop below would compare nothing and pass.
    ASSERT_FALSE(scrolled.empty()) << "the forest's motes are drawn";
    ASSERT_EQ(fixed.size(), scrolled.size());
    for (size_t i = 0; i < fixed.size(); ++i) {
        // A mote drawn at x 620 when fixed to the screen appears at 620 - 500 = 120 when it
        // scrolls with the map.
        EXPECT_EQ(fixed[i].x - visible.left, scrolled[i].x);
        EXPECT_EQ(fixed[i].y - visible.top, scrolled[i].y);
    }
}

namespace {

// A map-list row naming a particle script that cannot be read: the map
// opens without particles, the log says why once, and the frames go on.
TEST_F(MapManagerTest, AMissingParticleScriptIsLoggedOnceAndTheMapRunsWithout)
{
    // Created before the map is opened, so that the failed load has a log to be written to.
    CLogSystem log;
    CGraphicsManager graphics;
    CParticleManager particles;
    host.particles = true;
    host.mapList[2] = Row(3, "forest", "../Particle/nosuchscript.txt");
    ASSERT_TRUE(manager.ChangeMap(2));
    EXPECT_EQ(nullptr, particles.FindNamedEntry("mapParticle"));
    // The option is on and no particles are loaded, the very state in which Update loads the
    // script after the option is switched on. A manager that tried again each frame would repeat
    // the log line.
    for (int frame = 0; frame < 3; ++frame) manager.Update();
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    const std::string line = "particle script ../Particle/nosuchscript.txt: Cannot open file for input!";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once";
}

} // namespace

namespace {

// The map list read as the game reads it, its rows handed to the map
// manager as the game area hands them.
class ConfigMapHost : public MapTest::FakeMapHost {
public:
    bool GetMapListRow(int32_t mapId, MapListRow& row) const override
    {
        const MapInfo* info = config.GetMapInfo(mapId);
        // An id missing from the list gives false and leaves the row untouched.
        if (!info) return false;
        // Only these three fields are copied; the others, the particle script among them, keep
        // what the caller's row held.
        row.type = info->type;
        row.viewAngle = info->viewAngle;
        row.mapName = info->mapName;
        return true;
    }
    // Its lookups are not const.
    mutable CGameConfig config;
};

// A map-list row whose view angle has no clearly positive sine (0, 180, or
// none at all) would make every vertical ground distance enormous and no
// role could walk: such a row is refused with a log line naming it and the
// map is seen from straight above.
TEST(MapListViewAngleTest, AnglesWithoutAClearlyPositiveSineFallBackToNinetyWithALogLine)
{
    TestSupport::ScratchDir dir;
    // Row 12 ends after its type, so it has neither angle nor map name, and row 15 has a word
    // where the number belongs. Both must still open, with the angle taken as 90.
    dir.Write("MapList.txt",
              "// id name type angle map\n"
              "10 Flat 1 0 village\n"
              "11 Upside 1 180 village\n"
              "12 Unsaid 1\n"
              "13 Straight 1 90 village\n"
              "14 Slanted 1 30 village\n"
              "15 Word 1 steep village\n");
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    CLogSystem log;
    ConfigMapHost host;
    // The list is written outside the sample's data root, which the game
    // data confines reads to: this test reads from both.
    files.SetDataRoot(std::string());
    host.config.LoadMapList(dir / "MapList.txt");
    host.screen = VyLib::IntPos(800, 600);
    CMapManager manager;
    struct Case {
        int32_t mapId;
        float scale;              // sine of the angle the map takes
        int64_t upHundred;        // ground distance squared of 100 picture pixels straight up
        bool logged;
    };
    // The vertical part of a distance is divided by the sine of the angle: at 30 degrees 100
    // picture pixels are 100 / 0.5 = 200 on the ground, squared 40000. At 90 degrees they stay
    // 100, squared 10000.
    const Case cases[] = {
        {10, 1.0f, 10000, true}, {11, 1.0f, 10000, true}, {12, 1.0f, 10000, true},
        {13, 1.0f, 10000, false}, {14, 0.5f, 40000, false}, {15, 1.0f, 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapId);
        ASSERT_TRUE(manager.ChangeMap(c.mapId));
        const CZOLTMap* map = manager.GetCurrentMap();
        EXPECT_NEAR(c.scale, map->GetScaleValue(), 1e-6f);
        EXPECT_EQ(c.upHundred, map->DistanceSquared(VyLib::IntPos(500, 600), VyLib::IntPos(500, 500)));
        const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
        // The log grows from case to case, so the text looked for includes the map id; a line
        // written for row 10 cannot count for row 13.
        const std::string row = "Map list row of map " + std::to_string(c.mapId) + " (";
        EXPECT_EQ(c.logged, text.find(row) != std::string::npos) << text;
    }
}

TEST(MapDistanceTest, SquaredDistancesOfFarPointsDoNotOverflow)
{
    CZOLTMap map;
    const VyLib::IntPos a(-2000000000, -2000000000), b(2000000000, 2000000000);
    // Each difference is 4000000000, already too large for 32 bits. Its square, 1.6e19, is above
    // the 64-bit maximum of about 9.2e18, so one axis alone is enough to overflow.
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), map.DistanceSquared(a, b)) << "saturates";
    // The sum is 7200000000, beyond 32 bits, so the products must be formed in 64 bits. No angle
    // has been set yet, and both axes count alike.
    EXPECT_EQ(int64_t{60000} * 60000 * 2, map.DistanceSquared(VyLib::IntPos(0, 0), VyLib::IntPos(60000, 60000)));
    map.SetViewAngle(30.0f);
    // At 30 degrees the vertical 60000 becomes 120000, whose square is four times 60000 squared;
    // with the horizontal part that makes five. The small relative tolerance allows for rounding
    // in the sine.
    EXPECT_NEAR(5.0 * 60000 * 60000, static_cast<double>(map.DistanceSquared(VyLib::IntPos(0, 0), VyLib::IntPos(60000, 60000))),
                1e-6 * 5.0 * 60000 * 60000);
}

} // namespace
