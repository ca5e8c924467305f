// The hero walks onto the village's exit: the map manager draws the
// destination, the forest replaces the village, the camera jumps to the
// arrival and follows the hero, and the forest's tiles are found on screen
// where the view puts them. Run under Xvfb.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreDataStream.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/EntireMapFile.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "tests/game/map/FakeMapHost.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The one role id HeroCameraHost answers for; the test passes the same id to SetFollowRole.
constexpr int32_t kHero = 0;

// The camera follows the fake host's hero; the game window has no zoom.
class HeroCameraHost : public CMapCameraHost {
public:
    explicit HeroCameraHost(const MapTest::FakeMapHost& host) : m_host(host) {}
    bool FindRolePosition(int32_t roleId, VyLib::IntPos& position) const override
    {
        // For another role id the comparison stops the call, so `position` is left as it was and
        // the result is false.
        return roleId == kHero && m_host.GetHeroPosition(position);
    }
    bool GetZoom(float&) const override { return false; }
    void SetZoom(float) override {}

private:
    // A reference, so each later Place on the fake host is seen at once. The fake host must
    // outlive this object, which is why the fixture declares `host` before `cameraHost`.
    const MapTest::FakeMapHost& m_host;
};

MapListRow Row(int32_t type, const char* name)
{
    MapListRow row;
    row.type = type;
    row.viewAngle = 45.0f;
    row.mapName = name;
    return row;
}

class MapManagerRenderTest : public RenderTest::OgreRenderTest {
protected:
    MapManagerRenderTest() : OgreRenderTest("map change render test") {}

    void SetUp() override
    {
        graphics = std::make_unique<CGraphicsManager>();
        OgreRenderTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested here before the archives are touched.
        if (HasFatalFailure()) return;
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
        // Set before a map is opened, because the map takes its view rectangle from the host's
        // screen size.
        host.screen = VyLib::IntPos(RenderTest::kWidth, RenderTest::kHeight);
        host.mapList[1] = Row(1, "village");
        host.mapList[2] = Row(3, "forest");
        manager = std::make_unique<CMapManager>();
    }
    void ReleaseEngineObjects() override
    {
        // Reverse order of creation: the camera and the map manager go while the graphics manager
        // they worked with still exists.
        camera.reset();
        manager.reset();
        graphics.reset();
    }

    Ogre::Image Frame(const std::string& name)
    {
        // The camera moves the view first, so that the manager updates and draws with the hero's
        // present position and not that of the frame before. The test must have made `camera` by
        // now. The render result is checked with EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        camera->Update();
        manager->Update();
        manager->Render();
        EXPECT_TRUE(adapter->RenderOneFrame());
        return Screenshot(name);
    }

    TestSupport::RecordedMessageBoxes boxes;
    MapTest::FakeMapHost host;
    HeroCameraHost cameraHost{host};
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CMapManager> manager;
    std::unique_ptr<CMapCamera> camera;
};

TEST_F(MapManagerRenderTest, WalkingThroughTheVillageExitShowsTheForestAroundTheArrival)
{
    ASSERT_TRUE(manager->LoadConnectionTable("../Data/MapConnect.txt"));
    ASSERT_TRUE(manager->ChangeMap(1));
    camera = std::make_unique<CMapCamera>(cameraHost);
    host.Place(2000, 1500);
    camera->SetFollowRole(kHero, true);
    Frame("village.png");

    // The hero steps onto the village's exit (the one connection with a
    // trigger area; the other is where a new game starts).
    int32_t exit = -1;
    for (int32_t id : manager->GetCurrentMap()->GetConnections())
        if (manager->GetConnection(id)->HasTrigger()) exit = id;
    ASSERT_NE(exit, -1);
    const VyLib::IntRect trigger = manager->GetConnection(exit)->trigger;
    // The middle of the trigger area, so the hero stands on the exit whether or not its edges
    // count as inside.
    host.Place((trigger.left + trigger.right) / 2, (trigger.top + trigger.bottom) / 2);
    // Drawn for the manager's Update inside Frame, which reports the passage to the host; the
    // picture is not compared.
    Frame("village-exit.png");
    ASSERT_EQ(1u, host.passages.size()) << "the exit starts a passage";
    EXPECT_EQ(exit, host.passages[0].second);

    // The passage, as the game area makes it.
    const MapConnection* destination = manager->GetConnection(host.passages[0].first);
    ASSERT_NE(nullptr, destination);
    ASSERT_TRUE(manager->ChangeMap(destination->ownerMap));
    CZOLTMap* forest = manager->GetCurrentMap();
    ASSERT_EQ(3, forest->GetKind());
    // The hero is moved before the camera follows him again; otherwise the camera would go after
    // his village coordinates on the forest map.
    host.Place(destination->arrival.x, destination->arrival.y);
    camera->MoveTo(destination->arrival.x, destination->arrival.y, true);
    camera->SetFollowRole(kHero, true);
    const Ogre::Image shot = Frame("forest-arrival.png");

    const VyLib::IntPos arrivalOnScreen = forest->MapToScreen(destination->arrival.x, destination->arrival.y);
    EXPECT_TRUE(VyLib::IntRect(0, 0, RenderTest::kWidth - 1, RenderTest::kHeight - 1).Contains(arrivalOnScreen));

    // The forest's own pixels, from its JPEG tiles decoded on their own.
    std::string bytes;
    ASSERT_TRUE(packFileSystem.ReadWholeFile("forest.mapData", bytes));
    EntireMapLayout layout;
    std::string fault;
    ASSERT_TRUE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout, fault));
    std::map<int, Ogre::Image> tiles;
    int misses = 0, probes = 0;
    for (int sy = 5; sy < RenderTest::kHeight; sy += 41) {
        for (int sx = 3; sx < RenderTest::kWidth; sx += 41) {
            const VyLib::IntPos m = forest->ScreenToMap(sx, sy);
            // Near the map's border the view may show what lies outside it; such points have no
            // tile to compare with.
            if (m.x < 0 || m.y < 0 || m.x >= forest->GetPixelWidth() || m.y >= forest->GetPixelHeight()) continue;
            // Tiles are numbered row by row. With 400 by 300 tiles, four to a row, map pixel (900,
            // 650) lies in tile 2 + 2 * 4 = 10, at (100, 50) inside it.
            const int index = m.x / layout.header.tileWidth + m.y / layout.header.tileHeight * layout.header.tilesX;
            Ogre::Image& tile = tiles[index];
            // A tile seen for the first time is an empty image of width 0 and is decoded once;
            // later probes reuse it.
            if (tile.getWidth() == 0) {
                const EntireMapLayout::Tile& t = layout.tiles[static_cast<size_t>(index)];
                // The stream reads straight from `bytes` and does not free it, so `bytes` must
                // stay unchanged while tiles are decoded.
                Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[t.offset], t.length, false, true));
                tile.load(stream, "jpeg");
            }
            const Ogre::ColourValue want = tile.getColourAt(static_cast<size_t>(m.x % layout.header.tileWidth),
                                                            static_cast<size_t>(m.y % layout.header.tileHeight), 0);
            const Ogre::ColourValue got = shot.getColourAt(static_cast<size_t>(sx), static_cast<size_t>(sy), 0);
            ++probes;
            // Two colour levels of 255 apart still pass, three count as a miss.
            const double tolerance = 2.5 / 255.0;
            // Every differing probe raises `misses`, but only the first five are reported one by
            // one.
            if ((std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                 std::abs(got.b - want.b) > tolerance) &&
                ++misses <= 5)
                ADD_FAILURE() << "screen (" << sx << ", " << sy << ") map (" << m.x << ", " << m.y << ")";
        }
    }
    // Guards against an empty success: if nearly all points fell outside the map, no misses would
    // prove nothing.
    EXPECT_GT(probes, 300);
    EXPECT_EQ(0, misses) << "of " << probes << " probes";
}

} // namespace
