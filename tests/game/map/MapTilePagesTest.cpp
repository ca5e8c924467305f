/*
 * Adds small tiles of known bytes to shared page surfaces and compares the stored pixels and
 * source rectangles with values worked out by hand. The base fixture puts a recording display
 * under a graphics manager. The pages are not handed this manager, yet the tests look their images
 * up in it by name and set. The derived fixture writes a streamed map file into a scratch folder,
 * lets the map load and draw its tiles, and pairs the recorded draws with the map's draw list.
 * Both fixtures can switch off partial surface writes, which makes the pages refuse tiles and the
 * map fall back to one surface per tile.
 */
#include "game/map/MapTilePages.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/DymaticLoadMap.h"
#include "tests/game/map/MapFileTestSupport.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

uint32_t NoTick() { return 0; }

// 0xAARRGGBB of a tile byte triple (blue, green, red).
uint32_t Opaque(const uint8_t* c) { return 0xff000000u | (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0]; }

class MapTilePagesTest : public ::testing::Test {
protected:
    // The display is declared before the manager, so it exists when the manager is given its
    // address.
    MapTilePagesTest() { graphics.SetDisplay(&display); }
    ~MapTilePagesTest() override
    {
        // The manager lets go of the display while both are still alive; the members are destroyed
        // after this body has run, the manager first.
        graphics.SetDisplay(nullptr);
    }
    const ImageRecord* Image(const std::string& name) const { return graphics.FindImage(name, "tiles"); }
    uint32_t PagePixel(const ImageRecord* image, int32_t x, int32_t y) const
    {
        // The cast holds as long as the recording display makes its surfaces as MemorySurface.
        // Pixels are stored row by row, so (x, y) is at y * width + x.
        const auto* page = static_cast<const TestSupport::MemorySurface*>(image->surface.get());
        return page->pixels[static_cast<size_t>(y) * page->GetWidth() + x];
    }

    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics{NoTick};
};

// Two tiles of 2 by 2 pixels, their bytes counting up from 0 and from 100.
std::vector<uint8_t> Tile(uint8_t first)
{
    // Four pixels of three bytes. Tile(100) ends with the bytes 109, 110, 111, which Opaque turns
    // into 0xff6f6e6d for pixel (1, 1).
    std::vector<uint8_t> bytes(12);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

TEST_F(MapTilePagesTest, TilesShareAPageEachInsideABorderOfItsOwnEdgePixels)
{
    CMapTilePages pages("m", 2, 2, 5);   // room for 5: a page of 3 by 3 slots of 4 by 4 pixels
    // Three is the smallest side whose square holds 5 tiles, and the whole square is made
    // available, so 9 slots and not 5.
    EXPECT_EQ(9, pages.GetSlotsPerPage());
    const std::vector<uint8_t> a = Tile(0), b = Tile(100);
    ASSERT_TRUE(pages.Add(a.data(), "a", "tiles"));
    ASSERT_TRUE(pages.Add(b.data(), "b", "tiles"));
    EXPECT_EQ(1u, pages.GetPageCount());
    const ImageRecord* ia = Image("a");
    const ImageRecord* ib = Image("b");
    ASSERT_TRUE(ia && ib);
    EXPECT_EQ(ia->surface, ib->surface) << "one page";
    // Three slots of 2 + 2 border pixels make 12.
    EXPECT_EQ(12, ia->surface->GetWidth());
    // The source rectangle leaves the border out. Slot 0 starts at x = 0 and its tile at 1; slot 1
    // starts at 4 and its tile at 5.
    EXPECT_EQ(VyLib::IntRect(1, 1, 3, 3), ia->source);
    EXPECT_EQ(VyLib::IntRect(5, 1, 7, 3), ib->source);
    // Tile b framed: each border pixel repeats the tile's nearest pixel.
    const int nearest[4] = {0, 0, 1, 1};
    // The loop walks the whole 4 by 4 slot of tile b, which starts at page x = 4. The table maps a
    // slot coordinate to a tile coordinate: slot pixel (3, 0) lies in the border and must repeat
    // tile pixel (1, 0), the bytes 103 to 105.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Opaque(&b[(nearest[y] * 2 + nearest[x]) * 3]), PagePixel(ib, 4 + x, y)) << x << "," << y;
}

TEST_F(MapTilePagesTest, AFreedSlotTakesTheNextTileAndAFullPageAddsAnother)
{
    CMapTilePages pages("m", 2, 2, 4);   // 2 by 2 slots a page
    const std::vector<uint8_t> a = Tile(0), b = Tile(100);
    for (const char* name : {"t0", "t1", "t2", "t3"}) ASSERT_TRUE(pages.Add(a.data(), name, "tiles"));
    EXPECT_EQ(1u, pages.GetPageCount());
    // Taken as a copy, because the record it comes from goes away with the image on the next line.
    const VyLib::IntRect freed = Image("t2")->source;
    ASSERT_TRUE(graphics.RemoveImage("t2", "tiles"));
    // Removing the image and releasing the slot are two separate calls. Release answers true just
    // for a name that holds a slot, so a second call or an unknown name gives false.
    EXPECT_TRUE(pages.Release("t2"));
    EXPECT_FALSE(pages.Release("t2")) << "released already";
    EXPECT_FALSE(pages.Release("never"));

    // Three of the four slots are in use, so this tile must fill the hole that t2 left and not
    // open a page.
    ASSERT_TRUE(pages.Add(b.data(), "new", "tiles"));
    EXPECT_EQ(1u, pages.GetPageCount());
    EXPECT_EQ(freed, Image("new")->source);
    EXPECT_EQ(Opaque(&b[0]), PagePixel(Image("new"), freed.left, freed.top)) << "the new tile's pixels in the slot";
    // The first page is full again, so this tile opens the second one. The five tiles counted
    // below are t0, t1, t3, new and fifth.
    ASSERT_TRUE(pages.Add(b.data(), "fifth", "tiles"));
    EXPECT_EQ(2u, pages.GetPageCount());
    EXPECT_NE(Image("fifth")->surface, Image("t0")->surface);
    EXPECT_EQ(5u, pages.GetTileCount());
}

TEST_F(MapTilePagesTest, TilesNoPageCanTakeAreRefused)
{
    const std::vector<uint8_t> a = Tile(0);
    // With a border pixel on both sides this tile is kMaxPageSide + 1 wide, one too many. The data
    // holds just 12 bytes, so the refusal has to come before pixels are read.
    EXPECT_FALSE(CMapTilePages("m", CMapTilePages::kMaxPageSide - 1, 2, 4).Add(a.data(), "wide", "tiles"));
    EXPECT_FALSE(CMapTilePages("m", 2, 2, 0).Add(a.data(), "none wanted", "tiles"));
    display.partialLoads = false;
    CMapTilePages pages("m", 2, 2, 4);
    EXPECT_FALSE(pages.Add(a.data(), "whole surfaces only", "tiles"));
    // A refused tile must leave nothing behind, neither an image under its name nor a slot in the
    // count.
    EXPECT_EQ(nullptr, Image("whole surfaces only"));
    EXPECT_EQ(0u, pages.GetTileCount());
}

// The streamed map's tiles of a view, drawn from a shared page or, on a
// display that cannot write part of a surface, each from its own.
class StreamedMapPagesTest : public MapTilePagesTest {
protected:
    // m_dir has to be declared before m_cwd, which takes its path. Destruction runs the other way
    // round, so the log goes first and the folder last.
    StreamedMapPagesTest() : m_cwd(m_dir.Path())
    {
        m_dir.Write("log/.keep", "");
        // 20 by 15 tiles of 8 by 8 pixels; the 20 columns return below wherever a tile index is
        // split or put together.
        m_dir.Write("m01.mapData", MapFileTest::StreamedFile(20, 15, 8, 8));
    }
    std::unique_ptr<CDymaticLoadMap> Open()
    {
        auto map = std::make_unique<CDymaticLoadMap>();
        map->SetViewRect(VyLib::IntRect(0, 0, 40, 32));
        map->Open("m01", false);
        return map;
    }
    // Every drawn tile is its own; on a page, its corners show its pixels
    // from the file.
    void ExpectTilesDrawn(const CDymaticLoadMap& map, bool onPages)
    {
        // Fatal on a mismatch, because the loop pairs draw i with draw list entry i and would
        // otherwise read past the shorter list.
        ASSERT_EQ(map.GetDrawList().size(), display.draws.size());
        for (size_t i = 0; i < display.draws.size(); ++i) {
            const TestSupport::SurfaceDraw& draw = display.draws[i];
            const CDymaticLoadMap::TileSlot& slot = map.GetDrawList()[i];
            const int32_t index = slot.tileX + slot.tileY * 20;
            const auto* surface = static_cast<const TestSupport::MemorySurface*>(draw.surface);
            ASSERT_EQ(8, draw.source.Width());
            // A step of 7 visits 0 and 7, which gives the four corners. A wrong slot offset or row
            // length shows up there.
            for (int32_t y = 0; y < 8; y += 7)
                for (int32_t x = 0; x < 8; x += 7) {
                    // The offset counts bytes within the tile: corner (7, 7) is pixel 63 and
                    // starts at byte 189.
                    const uint8_t c[3] = {MapFileTest::TileByte(index, (y * 8 + x) * 3),
                                          MapFileTest::TileByte(index, (y * 8 + x) * 3 + 1),
                                          MapFileTest::TileByte(index, (y * 8 + x) * 3 + 2)};
                    if (!onPages) continue;   // a surface of its own keeps no pixels here
                    EXPECT_EQ(Opaque(c), surface->pixels[static_cast<size_t>(draw.source.top + y) *
                                                             surface->GetWidth() + draw.source.left + x])
                        << "tile " << index;
                }
        }
    }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd;
    CLogSystem m_log;
};

TEST_F(StreamedMapPagesTest, AViewsTilesAreDrawnFromOnePageAndAnEvictedTilesSlotIsTakenAgain)
{
    std::unique_ptr<CDymaticLoadMap> map = Open();
    map->SetViewCentre(0, 0, true);
    map->Render();
    std::set<VyLib::CSurface*> surfaces;
    for (const TestSupport::SurfaceDraw& draw : display.draws) surfaces.insert(draw.surface);
    EXPECT_EQ(1u, surfaces.size()) << "the 30 tiles of a view on one page of 6 by 6 slots";
    ExpectTilesDrawn(*map, true);

    // Past the cache's limit each load evicts a tile and takes its slot.
    for (int32_t i = 100; i < 260; ++i) map->LoadTile(i % 20, i / 20, true);
    // The loop asks for 160 tiles, more than the 151 the cache keeps, so evictions are certain.
    ASSERT_EQ(151u, map->GetTileCache().size());
    EXPECT_EQ(151u, map->GetTilePages()->GetTileCount());
    // 151 tiles need 5 pages of 36. The 30 tiles of the view and these 160 would need 6 if evicted
    // slots were not taken again.
    EXPECT_EQ(5u, map->GetTilePages()->GetPageCount()) << "pages of 36";
    EXPECT_EQ(151u, graphics.GetImageNames(CDymaticLoadMap::kImageSet).size());
    map->SetViewCentre(90, 90, true);
    // Draws of the first view must go, since the check compares the recorded draws with the
    // current draw list one by one.
    display.draws.clear();
    map->Render();
    ExpectTilesDrawn(*map, true);

    EXPECT_EQ(5u, graphics.GetSurfaceCount());
    // The map is destroyed here, before the fixture's manager, so that the manager can still be
    // asked what is left.
    map.reset();
    EXPECT_EQ(0u, graphics.GetSurfaceCount()) << "the pages go with the map";
    EXPECT_TRUE(graphics.GetImageNames(CDymaticLoadMap::kImageSet).empty());
}

TEST_F(StreamedMapPagesTest, ADisplayThatCannotWritePartOfASurfaceGivesEachTileItsOwn)
{
    display.partialLoads = false;
    std::unique_ptr<CDymaticLoadMap> map = Open();
    map->SetViewCentre(0, 0, true);
    map->Render();
    std::set<VyLib::CSurface*> surfaces;
    for (const TestSupport::SurfaceDraw& draw : display.draws) {
        surfaces.insert(draw.surface);
        // A surface of its own has no border, so the source starts at (0, 0) and not at (1, 1) as
        // on a page.
        EXPECT_EQ(VyLib::IntRect(0, 0, 8, 8), draw.source);
    }
    EXPECT_EQ(30u, surfaces.size());
    ExpectTilesDrawn(*map, false);
    // The last tile of the file lies outside the first view, so the cache grows from 30 to 31.
    map->LoadTile(19, 14, true);
    EXPECT_EQ(31u, map->GetTileCache().size());
}

} // namespace
