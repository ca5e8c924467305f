// The sample game's two maps opened from the generated data root and drawn
// through the graphics facade into a real window: the village (a streamed
// map of raw tiles) and the forest (a whole map of JPEG tiles). Probes
// spread over the screen find each tile where it belongs by comparing the
// screenshot with the map file's own pixels, and check that the picture
// shows open ground exactly where the walk grid lets roles walk. Run under
// Xvfb.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreDataStream.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/Ogre2dManager.h"
#include "game/map/DymaticLoadMap.h"
#include "game/map/EntireMap.h"
#include "game/map/EntireMapFile.h"
#include "game/map/MapFileReader.h"
#include "game/map/MapTilePages.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The picture's open ground is green above this, anything blocked below it.
constexpr double kGroundGreen = 132.0 / 255.0;

class MapRenderTest : public RenderTest::OgreRenderTest {
protected:
    MapRenderTest() : OgreRenderTest("map render test") {}

    void SetUp() override
    {
        graphics = std::make_unique<CGraphicsManager>();
        OgreRenderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
    }
    void ReleaseEngineObjects() override
    {
        map.reset();
        graphics.reset();
    }

    Ogre::Image Draw(const std::string& name)
    {
        map->Render();
        EXPECT_TRUE(adapter->RenderOneFrame());
        return Screenshot(name);
    }

    // Probes every 37 pixels; `expected` gives the colour at a map pixel.
    template <class Expected>
    void ExpectPicture(const Ogre::Image& shot, Expected expected, double tolerance, std::set<int>& tilesSeen,
                       int32_t tileWidth, int32_t tileHeight, int32_t tilesX)
    {
        int misses = 0, probes = 0;
        for (int sy = 5; sy < RenderTest::kHeight; sy += 37) {
            for (int sx = 3; sx < RenderTest::kWidth; sx += 37) {
                const VyLib::IntPos m = map->ScreenToMap(sx, sy);
                const Ogre::ColourValue want = expected(m.x, m.y);
                const Ogre::ColourValue got = shot.getColourAt(static_cast<size_t>(sx), static_cast<size_t>(sy), 0);
                ++probes;
                const bool same = std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                                  std::abs(got.b - want.b) <= tolerance;
                if (!same && ++misses <= 5)
                    ADD_FAILURE() << "screen (" << sx << ", " << sy << ") map (" << m.x << ", " << m.y << "): got "
                                  << got.r * 255 << "," << got.g * 255 << "," << got.b * 255 << " want "
                                  << want.r * 255 << "," << want.g * 255 << "," << want.b * 255;
                // The picture shows ground exactly where roles may walk.
                EXPECT_EQ(map->IsWalkablePixel(m.x, m.y), got.g > kGroundGreen)
                    << "screen (" << sx << ", " << sy << ") map (" << m.x << ", " << m.y << ")";
                tilesSeen.insert(m.x / tileWidth + m.y / tileHeight * tilesX);
            }
        }
        EXPECT_EQ(0, misses) << "of " << probes << " probes";
    }

    TestSupport::RecordedMessageBoxes boxes;
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CZOLTMap> map;
};

TEST_F(MapRenderTest, VillageStreamedMapDrawsItsTilesWhereTheyBelong)
{
    auto* village = new CDymaticLoadMap();
    map.reset(village);
    map->SetViewRect(VyLib::IntRect(0, 0, RenderTest::kWidth, RenderTest::kHeight));
    map->Open("village", true);
    ASSERT_EQ(4096, map->GetPixelWidth());
    ASSERT_EQ(3072, map->GetPixelHeight());
    ASSERT_GT(map->GetGridWidth(), 400);
    // A view that starts inside a tile: 5 by 4 tiles, cut at every edge.
    map->SetViewCentre(1700, 1300, true);
    EXPECT_EQ(20u, village->GetDrawList().size());
    Ogre2dManager* batcher = adapter->GetSpriteBatcher();
    batcher->ResetBatchCount();
    const Ogre::Image shot = Draw("village.png");
    EXPECT_EQ(1u, batcher->GetBatchCount()) << "the view's tiles share a page";

    // The expected pixels come from the map file itself (blue, green, red).
    CMapFileReader reader("village.mapData");
    ASSERT_TRUE(reader.IsReady());
    std::map<int, std::string> tiles;
    auto expected = [&](int32_t x, int32_t y) {
        const int tx = x / reader.GetTileWidth(), ty = y / reader.GetTileHeight();
        std::string& tile = tiles[tx + ty * reader.GetTilesX()];
        if (tile.empty()) {
            EXPECT_TRUE(reader.ReadTile(tx, ty));
            tile.assign(reinterpret_cast<const char*>(reader.GetMainBuffer()), static_cast<size_t>(reader.TileBytes()));
        }
        const size_t at = (static_cast<size_t>(y % reader.GetTileHeight()) * reader.GetTileWidth() +
                           static_cast<size_t>(x % reader.GetTileWidth())) * 3;
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(tile[at + i]) / 255.0f; };
        return Ogre::ColourValue(byte(2), byte(1), byte(0));
    };
    std::set<int> seen;
    ExpectPicture(shot, expected, 2.5 / 255.0, seen, 256, 256, 16);
    EXPECT_EQ(20u, seen.size()) << "every tile of the view is found on screen";

    // A walk over the whole map loads more tiles than are kept: the pages'
    // slots are taken again by later tiles, each still where it belongs.
    for (int32_t y = 0; y < 3072; y += 512)
        for (int32_t x = 0; x < 4096; x += 512) map->SetViewCentre(x, y, true);
    // 192 tiles seen, at most 151 kept: tiles were evicted and their slots taken.
    ASSERT_EQ(village->GetTileCache().size(), CDymaticLoadMap::kCacheLimit + 1);
    EXPECT_GT(village->GetTilePages()->GetPageCount(), 1u);
    map->SetViewCentre(2300, 1700, true);
    seen.clear();
    ExpectPicture(Draw("village_again.png"), expected, 2.5 / 255.0, seen, 256, 256, 16);
    EXPECT_EQ(20u, seen.size());
}

TEST_F(MapRenderTest, ForestWholeMapDrawsItsJpegTilesWhereTheyBelong)
{
    auto* forest = new CEntireMap();
    map.reset(forest);
    map->SetViewRect(VyLib::IntRect(0, 0, RenderTest::kWidth, RenderTest::kHeight));
    map->Open("forest", true);
    ASSERT_EQ(4, forest->GetTilesX());
    ASSERT_EQ(1600, map->GetPixelWidth());
    map->SetViewCentre(900, 650, true);
    const Ogre::Image shot = Draw("forest.png");

    // The expected pixels: the file's JPEG tiles decoded on their own.
    std::string bytes;
    ASSERT_TRUE(packFileSystem.ReadWholeFile("forest.mapData", bytes));
    EntireMapLayout layout;
    std::string fault;
    ASSERT_TRUE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout, fault));
    std::map<int, Ogre::Image> tiles;
    auto expected = [&](int32_t x, int32_t y) {
        const int index = x / 400 + y / 300 * 4;
        Ogre::Image& tile = tiles[index];
        if (tile.getWidth() == 0) {
            const EntireMapLayout::Tile& t = layout.tiles[static_cast<size_t>(index)];
            Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[t.offset], t.length, false, true));
            tile.load(stream, "jpeg");
        }
        return tile.getColourAt(static_cast<size_t>(x % 400), static_cast<size_t>(y % 300), 0);
    };
    std::set<int> seen;
    ExpectPicture(shot, expected, 2.5 / 255.0, seen, 400, 300, 4);
    size_t inGrid = 0;
    for (const auto& slot : forest->GetDrawList()) inGrid += slot.tileX < 4 && slot.tileY < 4;
    EXPECT_EQ(16u, inGrid);
    EXPECT_EQ(inGrid, seen.size()) << "every tile of the view is found on screen";
}

} // namespace
