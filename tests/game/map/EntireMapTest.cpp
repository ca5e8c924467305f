/*
 * Exercises a map that is loaded whole, and the parser of its file. The parser turns a header and
 * a table of offsets into a place and length for each tile, refuses grids outside its bounds and
 * counts damaged entries. Opening a map parses the file, checks the size each tile's JPEG header
 * claims and moves the loading bar row by row; after that the view centre picks the tiles to draw
 * and aims the camera. The files are built in memory by the helpers below, so each test can damage
 * one exact place.
 */
#include "game/map/EntireMap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "game/map/EntireMapFile.h"
#include "tests/game/map/FakeMapHost.h"
#include "tests/game/map/MapFileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A whole file of tilesX x tilesY tiles whose pictures are `pictureBytes` long.
std::string WholeFile(int32_t tilesX, int32_t tilesY, int32_t tileW, int32_t tileH, int32_t pictureBytes)
{
    std::string out = MapFileTest::Header(tilesX, tilesY, tileW, tileH, tilesX * tileW, tilesY * tileH);
    const int32_t count = tilesX * tilesY;
    // The pictures follow the 24-byte header and a table of four bytes a tile. For 2 x 2 tiles of
    // 10 bytes the offsets are 24 + 16 = 40, then 50, 60 and 70.
    for (int32_t i = 0; i < count; ++i) MapFileTest::PutInt32(out, 24 + 4 * count + i * pictureBytes);
    out.append(static_cast<size_t>(count * pictureBytes), '\x11');
    return out;
}

// The frame header of a baseline JPEG image of that size, and its end.
std::string JpegHeader(int32_t width, int32_t height)
{
    std::string out = "\xFF\xD8\xFF\xC0";
    // The length is given because the piece starts with a zero byte, at which a plain C string
    // would end.
    out += std::string("\x00\x11\x08", 3);
    // JPEG stores the height before the width, each with its high byte first: 300 becomes 0x01
    // 0x2C.
    out += static_cast<char>(height >> 8);
    out += static_cast<char>(height & 0xFF);
    out += static_cast<char>(width >> 8);
    out += static_cast<char>(width & 0xFF);
    out += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    out += "\xFF\xD9";
    return out;
}

TEST(EntireMapFileTest, OffsetTableGivesEachTileItsBytesAndRefusesDamagedEntries)
{
    std::string file = WholeFile(2, 2, 100, 100, 10);
    EntireMapLayout layout;
    std::string fault;
    int32_t damaged = 0;
    ASSERT_TRUE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), layout, fault, &damaged));
    ASSERT_EQ(4u, layout.tiles.size());
    EXPECT_EQ(40u, layout.tiles[0].offset);
    EXPECT_EQ(10u, layout.tiles[0].length);
    EXPECT_EQ(70u, layout.tiles[3].offset);
    EXPECT_EQ(10u, layout.tiles[3].length) << "the last tile runs to the end of the file";
    EXPECT_EQ(0, damaged);

    // Entry 1 points past the end: tiles 0 (ends there) and 1 are refused.
    std::string bad = file;
    // Byte 28 starts entry 1 (24 + 4 * 1), and 0x7f there moves the offset past the end of the
    // 80-byte file. A tile's length comes from the next tile's offset, so tile 0 is lost as well.
    bad[28] = '\x7f';
    ASSERT_TRUE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), layout, fault, &damaged));
    EXPECT_EQ(2, damaged);
    EXPECT_EQ(0u, layout.tiles[0].length);
    EXPECT_EQ(0u, layout.tiles[1].length);
    EXPECT_EQ(10u, layout.tiles[2].length);

    // In order: one byte short of the header, a table cut before its end at byte 40, a grid
    // without columns, and a grid whose 0x10000 * 0x10000 tiles would wrap to 0 in 32 bits.
    const std::string refused[] = {file.substr(0, 23), file.substr(0, 35),
                                   MapFileTest::Header(0, 2, 100, 100, 100, 100) + file.substr(24),
                                   MapFileTest::Header(0x10000, 0x10000, 1, 1, 1, 1) + file.substr(24)};
    for (const std::string& bytes : refused) {
        EXPECT_FALSE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout, fault));
        // The layout still held the tiles of the successful parse above, so a refusal has to clear
        // it.
        EXPECT_TRUE(layout.tiles.empty());
        EXPECT_FALSE(fault.empty());
    }
}

// m_host records the loading steps and the camera target. The maps are not handed it, so it has to
// be alive before a test opens one.
class EntireMapTest : public ::testing::Test {
protected:
    EntireMapTest() : m_cwd(m_dir.Path()) { m_dir.Write("log/.keep", ""); }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd;
    CLogSystem m_log;
    CPackFileSystem m_files;
    MapTest::FakeMapHost m_host;
};

TEST_F(EntireMapTest, ListsTheTilesCoveringTheViewAndAimsTheCamera)
{
    m_dir.Write("m01.mapData", WholeFile(3, 2, 100, 100, 10));
    CEntireMap map;
    map.SetViewRect(VyLib::IntRect(0, 0, 200, 100));
    map.Open("m01", false);
    EXPECT_EQ(3, map.GetKind());
    EXPECT_EQ("m01.mapData0-0.jpeg", map.TileImageName(0, 0));
    EXPECT_EQ(300, map.GetPixelWidth());
    // The loading bar runs from 0.1 to 0.6 over the rows.
    ASSERT_EQ(2u, m_host.loading.size());
    // The bar stands at 0.1 + 0.5 * rows done / rows: one row of two gives 0.35, both give 0.6.
    EXPECT_FLOAT_EQ(0.35f, m_host.loading[0].first);
    EXPECT_FLOAT_EQ(0.6f, m_host.loading[1].first);
    EXPECT_EQ("Loading objects", m_host.loading[1].second);
    // The view spans x from 100 to 300 and y from 0 to 100. Its far edges count, so columns 1..3
    // and rows 0..1 make six entries, and column 3 lies at 300 - 100 = 200.
    map.SetViewCentre(200, 50, true);
    // The right view edge lies on the last column's right border: one
    // column beyond the grid is listed (and draws nothing).
    ASSERT_EQ(6u, map.GetDrawList().size());
    EXPECT_EQ(3, map.GetDrawList().back().tileX);
    EXPECT_EQ(1, map.GetDrawList().back().tileY);
    EXPECT_EQ(200, map.GetDrawList().back().offsetX);
    EXPECT_EQ(VyLib::IntPos(200, 50), m_host.cameraTarget);
    map.Render();
}

// A whole map of 1 by 1,000,000 tiles (a 4 MB file) would redraw the
// loading screen once a row for hours: the file is refused before any row.
TEST_F(EntireMapTest, AMapOfAMillionRowsIsRefusedBeforeTheLoadingScreenMoves)
{
    m_dir.Write("rows.mapData", WholeFile(1, 1000000, 8, 8, 1));
    CEntireMap map;
    map.SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
    map.Open("rows", false);
    EXPECT_TRUE(m_host.loading.empty());
    EXPECT_EQ(0, map.GetTilesY());
    EXPECT_NE(TestSupport::ReadFileBytes(m_log.GetFileName()).find("rows.mapData: map file refused: 1 x 1000000 tiles"),
              std::string::npos);
}

TEST(EntireMapFileTest, TileGridsOutsideTheBoundsAreRefused)
{
    struct Case {
        const char* what;
        std::string header;
    };
    // Each header breaks one bound and keeps to the others: 33 * 32 = 1,056 tiles, for example,
    // are too many although 264 x 256 pixels are few.
    const Case cases[] = {
        {"one-pixel tiles", MapFileTest::Header(32, 32, 1, 1, 32, 32)},
        {"more than 1024 tiles", MapFileTest::Header(33, 32, 8, 8, 264, 256)},
        {"more than 8192 x 8192 pixels", MapFileTest::Header(32, 32, 512, 512, 16384, 16384)},
        {"picture larger than the tiles", MapFileTest::Header(2, 2, 100, 100, 201, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The zeros are long enough to hold the offset table (at most 4 * 1,056 bytes here), so a
        // refusal comes from the header and not from a short file.
        const std::string bytes = c.header + std::string(64 * 1024, '\0');
        EntireMapLayout layout;
        std::string fault;
        EXPECT_FALSE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout, fault));
        EXPECT_FALSE(fault.empty());
    }
    // Exactly on the bounds: 32 * 32 = 1,024 tiles and 32 * 256 = 8,192 pixels a side are still
    // accepted.
    const std::string fine = MapFileTest::Header(32, 32, 256, 256, 8192, 8192) + std::string(64 * 1024, '\0');
    EntireMapLayout layout;
    std::string fault;
    EXPECT_TRUE(ParseEntireMapFile(reinterpret_cast<const uint8_t*>(fine.data()), fine.size(), layout, fault)) << fault;
}

// A tall legal map redraws the bar a bounded number of times; a tile whose
// picture claims more pixels than its tile (or is no JPEG image) is left
// out without being decoded.
TEST_F(EntireMapTest, RedrawsAreBoundedAndOversizedTilePicturesAreLeftOut)
{
    // One column of 1,024 rows is the tallest grid the tile limit allows.
    const int32_t rows = 1024;
    std::string file = MapFileTest::Header(1, rows, 8, 8, 8, 8 * rows);
    std::vector<std::string> pictures(static_cast<size_t>(rows), JpegHeader(8, 8));
    // The claimed 400 million pixels are only in the header, with no image data behind it, so the
    // size must be judged before decoding.
    pictures[3] = JpegHeader(20000, 20000);
    pictures[4] = "not a picture";
    // A running offset is needed because the pictures differ in length: the headers take 23 bytes
    // and the text in row 4 takes 13, so row 4 starts at 4,120 + 4 * 23 = 4,212 and row 5 at
    // 4,225.
    int32_t offset = 24 + 4 * rows;
    for (const std::string& picture : pictures) {
        MapFileTest::PutInt32(file, offset);
        offset += static_cast<int32_t>(picture.size());
    }
    for (const std::string& picture : pictures) file += picture;
    m_dir.Write("tall.mapData", file);
    CEntireMap map;
    map.SetViewRect(VyLib::IntRect(0, 0, 200, 100));
    map.Open("tall", false);
    ASSERT_EQ(static_cast<size_t>(rows), m_host.loading.size());
    size_t redraws = 0;
    // Each row reports a step, but only a step that carries the text counts as a redraw.
    for (const auto& step : m_host.loading) redraws += step.second == "Loading objects";
    EXPECT_EQ(static_cast<size_t>(CEntireMap::kMaxLoadingRedraws), redraws);
    EXPECT_EQ("Loading objects", m_host.loading.back().second) << "the last row is shown";
    EXPECT_FLOAT_EQ(0.6f, m_host.loading.back().first);
    EXPECT_NE(TestSupport::ReadFileBytes(m_log.GetFileName())
                  .find("tall.mapData: 2 tile pictures are no JPEG image within their 8 x 8 tile"),
              std::string::npos);
}

TEST(JpegSizeTest, TheFrameHeaderGivesThePictureSize)
{
    int32_t width = 0, height = 0;
    const std::string jpeg = JpegHeader(400, 300);
    ASSERT_TRUE(ReadJpegSize(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), width, height));
    EXPECT_EQ(400, width);
    EXPECT_EQ(300, height);
    // An application segment before the frame header is stepped over.
    const std::string withApp = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8) + jpeg.substr(2);
    ASSERT_TRUE(ReadJpegSize(reinterpret_cast<const uint8_t*>(withApp.data()), withApp.size(), width, height));
    EXPECT_EQ(400, width);
    // A start marker alone, a frame header cut in the middle of the width, and a file that does
    // not start as a JPEG image.
    for (const std::string& bad : {std::string("\xFF\xD8"), jpeg.substr(0, 10), std::string("\x89PNG....")})
        EXPECT_FALSE(ReadJpegSize(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), width, height));
}

TEST_F(EntireMapTest, UnreadableFilesLeaveTheMapWithoutTiles)
{
    // 30 bytes hold the header and only 6 of the 24 bytes of the offset table.
    m_dir.Write("bad.mapData", WholeFile(3, 2, 100, 100, 10).substr(0, 30));
    for (const char* name : {"bad", "none"}) {
        CEntireMap map;
        map.SetViewRect(VyLib::IntRect(0, 0, 200, 100));
        map.Open(name, false);
        map.SetViewCentre(0, 0, true);
        EXPECT_EQ(0, map.GetTilesX());
        EXPECT_TRUE(map.GetDrawList().empty());
    }
    EXPECT_NE(TestSupport::ReadFileBytes(m_log.GetFileName()).find("bad.mapData: map file refused"),
              std::string::npos);
}

} // namespace
