/*
 * Tests the reader for tiled map files, which loads a tile into a main buffer while the caller
 * waits, or reads one tile ahead into a second buffer. Each test writes a file into a scratch
 * folder, opens it by its bare name and compares the buffers with the byte pattern the file was
 * made from. Refusals are checked through IsReady, the return values and the text in the log. A
 * read ahead goes through StartPrefetch, PollPrefetch and FinishPrefetch in that order.
 */
#include "game/map/MapFileReader.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/files/LogSystem.h"
#include "tests/game/map/MapFileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class MapFileReaderTest : public ::testing::Test {
protected:
    // The scratch folder becomes the working directory, so bare file names in the tests lead into
    // it. The log folder is put there before a test body runs.
    MapFileReaderTest() : m_cwd(m_dir.Path()) { m_dir.Write("log/.keep", ""); }

    std::string LogText() const { return TestSupport::ReadFileBytes(m_log.GetFileName()); }
    bool Logged(const std::string& text) const
    {
        return LogText().find("(File=MapFile, Line=") != std::string::npos &&
               LogText().find(text) != std::string::npos;
    }
    // The index counts tiles row by row, so it is y x tiles across + x. The expected byte depends
    // on the tile as well as the position, which exposes a read from the wrong tile.
    bool TileIs(const uint8_t* buffer, int32_t index, size_t bytes) const
    {
        for (size_t i = 0; i < bytes; ++i)
            if (buffer[i] != MapFileTest::TileByte(index, i)) return false;
        return true;
    }

    // The order matters: the folder must exist before it can become the working directory.
    // Destruction runs the other way, so the log goes first and the folder last.
    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd;
    CLogSystem m_log;
};

TEST_F(MapFileReaderTest, ReadsTheHeaderAndTilesBlockingAndAhead)
{
    // The grid is 3 x 2 tiles of 8 x 10 pixels, with three bytes a pixel: 8 x 10 x 3 = 240 bytes a
    // tile. Tile 1,1 has index 1 x 3 + 1 = 4 and starts four tiles behind the 24-byte header.
    m_dir.Write("m01.mapData", MapFileTest::StreamedFile(3, 2, 8, 10));
    CMapFileReader reader("m01.mapData");
    ASSERT_TRUE(reader.IsReady());
    EXPECT_TRUE(Logged("CreateFileSucceed"));
    EXPECT_TRUE(Logged("Read MapFileInfo Succeed"));
    EXPECT_EQ(3, reader.GetTilesX());
    EXPECT_EQ(2, reader.GetTilesY());
    EXPECT_EQ(24, reader.GetPixelWidth());
    EXPECT_EQ(20, reader.GetPixelHeight());
    EXPECT_EQ(240, reader.TileBytes());
    EXPECT_EQ(24 + 4 * 240, reader.TileOffset(1, 1));

    ASSERT_TRUE(reader.ReadTile(2, 1));
    EXPECT_TRUE(TileIs(reader.GetMainBuffer(), 5, 240));

    ASSERT_TRUE(reader.StartPrefetch(1, 0));
    EXPECT_EQ(1, reader.GetPendingTile());
    EXPECT_FALSE(reader.StartPrefetch(0, 0)) << "one read ahead at a time";
    // PollPrefetch also returns false when nothing is pending, so this loop can end only because a
    // read was started. The ASSERT on StartPrefetch guards it.
    while (!reader.PollPrefetch()) {}
    EXPECT_TRUE(TileIs(reader.GetPrefetchBuffer(), 1, 240));
    // Finishing frees the slot, so a second call has nothing to finish and the pending tile
    // returns to -1.
    EXPECT_TRUE(reader.FinishPrefetch());
    EXPECT_FALSE(reader.FinishPrefetch());
    EXPECT_EQ(-1, reader.GetPendingTile());
    EXPECT_FALSE(reader.PollPrefetch());
}

TEST_F(MapFileReaderTest, BlockingReadOfTheTileBeingReadAheadCancelsTheReadAhead)
{
    m_dir.Write("m01.mapData", MapFileTest::StreamedFile(4, 4, 64, 64));
    CMapFileReader reader("m01.mapData");
    ASSERT_TRUE(reader.StartPrefetch(3, 2));
    // The blocking read asks for the tile already on its way. It drops the read ahead and loads
    // the tile itself, index 2 x 4 + 3 = 11, into the main buffer.
    ASSERT_TRUE(reader.ReadTile(3, 2));
    EXPECT_TRUE(Logged("Main crush Sub"));
    EXPECT_EQ(-1, reader.GetPendingTile());
    EXPECT_TRUE(TileIs(reader.GetMainBuffer(), 11, 64 * 64 * 3));
    EXPECT_TRUE(reader.StartPrefetch(0, 0)) << "a new read ahead may start";
}

TEST_F(MapFileReaderTest, TilesOutsideTheGridAreRefused)
{
    m_dir.Write("m01.mapData", MapFileTest::StreamedFile(2, 2, 8, 8));
    CMapFileReader reader("m01.mapData");
    // The four positions lie one step beyond each side. Tile 2,0 would work out as index 0 x 2 + 2
    // = 2, which exists in a grid of four, so x and y must be checked separately and not just the
    // index.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        EXPECT_FALSE(reader.ReadTile(x, y));
        EXPECT_FALSE(reader.StartPrefetch(x, y));
        EXPECT_EQ(-1, reader.GetPendingTile());
    }
    EXPECT_TRUE(Logged("Main Read MapFile Error x = 2, y = 0, error code = "));
}

TEST_F(MapFileReaderTest, DamagedFilesAreRefusedAndEveryReadFails)
{
    const std::string good = MapFileTest::StreamedFile(2, 2, 8, 8);
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    // Most cases put another header in front of sound tile data. The overflow cases have products
    // that wrap in 32 bits: 0x10000 x 0x10000 is 2^32, which becomes 0 and would look like a tiny
    // tile. A picture 17 pixels wide is refused because two tiles of 8 cover 16.
    const Case cases[] = {
        {"short header", good.substr(0, 23), "Read MapFileInfo Size error"},
        {"empty", "", "Read MapFileInfo Size error"},
        {"no tiles", MapFileTest::Header(0, 2, 8, 8, 16, 16) + good.substr(24), "refused"},
        {"negative tile size", MapFileTest::Header(2, 2, -8, 8, 16, 16) + good.substr(24), "refused"},
        {"one byte short", good.substr(0, good.size() - 1), "refused"},
        {"tile count overflows", MapFileTest::Header(0x40000000, 0x40000000, 8, 8, 16, 16) + good.substr(24),
         "refused"},
        {"tile pixels overflow", MapFileTest::Header(1, 1, 0x70000000, 0x70000000, 16, 16) + good.substr(24),
         "refused"},
        {"tile bytes overflow", MapFileTest::Header(1, 1, 0x10000, 0x10000, 16, 16) + good.substr(24), "refused"},
        {"picture beyond the tiles", MapFileTest::Header(2, 2, 8, 8, 17, 16) + good.substr(24), "refused"},
        {"no picture", MapFileTest::Header(2, 2, 8, 8, 0, 16) + good.substr(24), "refused"},
        {"tiles below 8 pixels", MapFileTest::Header(4, 4, 4, 4, 16, 16) + good.substr(24), "refused: tiles of 4 x 4"},
        {"tiles above 512 x 512 pixels", MapFileTest::Header(1, 1, 1024, 512, 16, 16) + good.substr(24),
         "refused: tiles of 1024 x 512"},
        {"more than 65536 tiles", MapFileTest::Header(300, 300, 8, 8, 16, 16) + good.substr(24),
         "refused: 300 x 300 tiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_dir.Write("bad.mapData", c.bytes);
        CMapFileReader reader("bad.mapData");
        EXPECT_FALSE(reader.IsReady());
        // A refused file reports a size of 0, so the numbers from its bad header do not reach the
        // caller.
        EXPECT_EQ(0, reader.GetTilesX());
        EXPECT_EQ(0, reader.GetPixelWidth());
        EXPECT_FALSE(reader.ReadTile(0, 0));
        EXPECT_FALSE(reader.StartPrefetch(0, 0));
        EXPECT_FALSE(reader.PollPrefetch());
        EXPECT_TRUE(Logged(c.logged));
    }
    // A file whose tiles are fine but too small for the view it is read for.
    m_dir.Write("small.mapData", MapFileTest::StreamedFile(30, 30, 16, 16));
    EXPECT_TRUE(CMapFileReader("small.mapData", 100, 100).IsReady());
    // The same file passes for a small view and fails for a large one, since the limit is on tiles
    // per view. A view of 1024 x 768 spans 64 x 48 tiles of 16 pixels; two more each way make 66 x
    // 50 = 3300, far above 120.
    CMapFileReader tooSmall("small.mapData", 1024, 768);
    EXPECT_FALSE(tooSmall.IsReady());
    EXPECT_FALSE(tooSmall.ReadTile(0, 0));
    EXPECT_TRUE(Logged("refused: a view of 1024 x 768 pixels needs 3300 tiles of 16 x 16 (at most 120)"));

    CMapFileReader missing("none.mapData");
    EXPECT_FALSE(missing.IsReady());
    EXPECT_TRUE(Logged("CreateFileError"));
    EXPECT_FALSE(missing.ReadTile(0, 0));
}

} // namespace
