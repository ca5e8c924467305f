/*
 * Builds walk grids from files, from sizes and from ASCII art, and checks their cell counts,
 * walkability, pixel conversion and saving. The file tests compose the bytes by hand, write them
 * into a scratch folder and load them with a picture size, which sets the size of the blocked grid
 * used when the file is refused or absent. Several tests put the grid into a map and build the
 * walk help over it, to see that extreme shapes and cell sizes also work for regions and routes.
 * The last test opens the sample maps from the archive.
 */
#include "game/map/WalkGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "tests/game/map/MapTestSupport.h"
#include "tests/support/TestSupport.h"
#include "game/map/ZOLTWalkHelpMap.h"

namespace {

// Lowest byte first: 258 becomes 2, 1, 0, 0. The cast to unsigned makes the shift of a negative
// value well defined, and -1 gives four bytes of 0xff.
std::string Int32Bytes(int32_t v)
{
    std::string s;
    for (int shift = 0; shift < 32; shift += 8)
        s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> shift) & 0xff));
    return s;
}

// A header of 16 bytes, then one byte per cell, row by row. Nothing is checked, so a test can pass
// a cell count that does not fit the header.
std::string WgmImage(int32_t w, int32_t h, int32_t cw, int32_t ch, const std::string& cells)
{
    return Int32Bytes(w) + Int32Bytes(h) + Int32Bytes(cw) + Int32Bytes(ch) + cells;
}

class WalkGridFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.Write("log/.keep", "");
        // Made here and not as a plain member, so that the log folder is there before the log
        // starts.
        m_log = std::make_unique<CLogSystem>();
    }

    std::string Write(const std::string& name, const std::string& bytes) { return m_dir.Write(name, bytes); }
    std::string LogText() const { return TestSupport::ReadFileBytes(m_dir / m_log->GetFileName()); }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd{m_dir.Path()};
    CPackFileSystem m_fs;
    std::unique_ptr<CLogSystem> m_log;
};

// The cell string is built with its length, 6, because it contains zero bytes that would end a
// plain literal.
TEST_F(WalkGridFileTest, LoadsHeaderAndCellsAndIgnoresTrailingBytes)
{
    // 3 x 2 cells of 8 x 6 pixels, a byte 2 among them and two extra bytes.
    const std::string path = Write("m.wgm", WgmImage(3, 2, 8, 6, std::string("\1\0\2\1\1\0", 6) + "xx"));
    // Were the file refused, the picture of 100 by 100 would give 10 by 10 cells, so the 3 by 2
    // below can only come from the header.
    CWalkGrid grid(path, 100, 100);
    EXPECT_EQ(3, grid.GetWidth());
    EXPECT_EQ(2, grid.GetHeight());
    EXPECT_EQ(VyLib::IntPos(8, 6), grid.GetCellSize());
    EXPECT_TRUE(grid.IsWalkable(0, 0));
    EXPECT_FALSE(grid.IsWalkable(1, 0));
    EXPECT_EQ(2, grid.GetCell(2, 0)) << "other bytes load unchanged";
    EXPECT_FALSE(grid.IsWalkable(2, 0)) << "only 1 is walkable";
    EXPECT_TRUE(grid.IsWalkable(1, 1));
    EXPECT_FALSE(grid.IsWalkable(2, 1));
}

TEST_F(WalkGridFileTest, RefusesMalformedFilesWithALogLineAndKeepsAllBlockedDefault)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Among them: five cell bytes where 3 x 2 needs six, a cell count far beyond 32 bits, and 8
    // cells of 2^28 pixels, whose edge at 2^31 no longer fits an int.
    const Case cases[] = {
        {"empty.wgm", ""},
        {"header-only.wgm", WgmImage(1, 1, 10, 10, "")},
        {"zero-width.wgm", WgmImage(0, 2, 10, 10, "\1\1")},
        {"negative-height.wgm", WgmImage(2, -1, 10, 10, "\1\1")},
        {"zero-cell.wgm", WgmImage(1, 1, 0, 10, "\1")},
        {"short-cells.wgm", WgmImage(3, 2, 10, 10, "\1\1\1\1\1")},
        {"overflowing.wgm", WgmImage(0x7fffffff, 0x7fffffff, 10, 10, "\1\1\1\1")},
        // Past the size limits although every cell byte is there.
        {"too-wide.wgm", WgmImage(CWalkGrid::kMaxSide + 1, 1, 10, 10, std::string(CWalkGrid::kMaxSide + 1, '\1'))},
        {"huge-cells.wgm", WgmImage(8, 8, 1 << 28, 1 << 28, std::string(64, '\1'))},
        {"tall-cells.wgm", WgmImage(2, 2, 10, CWalkGrid::kMaxCellSize + 1, std::string(4, '\1'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        // The picture size decides the grid after a refusal: 45 / 10 = 4 and 38 / 10 = 3, the rest
        // being dropped.
        CWalkGrid grid(path, 45, 38);
        EXPECT_EQ(4, grid.GetWidth());
        EXPECT_EQ(3, grid.GetHeight());
        EXPECT_EQ(VyLib::IntPos(10, 10), grid.GetCellSize());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_FALSE(grid.IsWalkable(x, y));
        // The log keeps the lines of earlier cases, so the file names must stay distinct for this
        // search to prove anything.
        EXPECT_NE(std::string::npos, LogText().find(c.name)) << "the log line names the file";
    }
}

// A strip one cell wide and 16384 long is a small file; the walk help over
// it only visits the quadtree squares that reach into the grid.
TEST_F(WalkGridFileTest, LongNarrowStripLoadsAndBuildsItsWalkHelpQuickly)
{
    struct Case {
        int32_t width, height;
        int regions;
    };
    // The outer ring of cells belongs to no region, so a strip one cell wide has none, while four
    // cells leave the columns 1 and 2.
    for (const Case& c : {Case{1, 16384, 0}, Case{16384, 1, 0}, Case{4, 16384, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::string path = Write("strip.wgm", WgmImage(c.width, c.height, 10, 10,
                                                              std::string(static_cast<size_t>(c.width * c.height), '\1')));
        auto map = std::make_unique<CZOLTMap>();
        map->SetPictureSize(c.width * 10, c.height * 10);
        // A picture of 0 by 0 would give no cells after a refusal, so the width check below proves
        // that the file was loaded.
        map->SetWalkGrid(std::make_unique<CWalkGrid>(path, 0, 0));
        ASSERT_EQ(c.width, map->GetGridWidth());
        CZOLTWalkHelpMap help(map.get());
        EXPECT_EQ(c.regions, help.GetRegionCount());
        if (c.regions == 1) {
            // Region rectangles include their last cell, unlike the pixel rectangles of CellRect:
            // columns 1 to 2, rows 1 to height - 2.
            EXPECT_EQ(VyLib::IntRect(1, 1, 2, c.height - 2), help.GetRegion(0).rect);
            MapTest::TestRole role(MapTest::Centre(1, 3));
            WaypointList list;
            EXPECT_TRUE(help.FindRegionPath(&role, MapTest::Centre(2, 16000), list, VyLib::IntRect(-1, -1, -1, -1), false));
        }
    }
}

TEST_F(WalkGridFileTest, MissingFileGivesBlockedGridOfTenPixelCells)
{
    // 95 / 10 = 9 columns; the last 5 pixels belong to no cell.
    CWalkGrid grid("nowhere.wgm", 95, 20);
    EXPECT_EQ(9, grid.GetWidth());
    EXPECT_EQ(2, grid.GetHeight());
    EXPECT_FALSE(grid.IsWalkable(0, 0));
    EXPECT_NE(std::string::npos, LogText().find("nowhere.wgm"));
}

TEST_F(WalkGridFileTest, SavedGridLoadsBackTheSame)
{
    auto grid = MapTest::GridFromArt({
        "..#.",
        "#..2",
        "....",
    }, 12, 7);
    // Zero for both sizes saves the grid whole. Cells of 12 by 7 would reveal an exchange of width
    // and height.
    ASSERT_TRUE(grid->Save(m_dir / "out.wgm", 0, 0));
    EXPECT_EQ(16u + 12u, TestSupport::ReadFileBytes(m_dir / "out.wgm").size());
    CWalkGrid back(m_dir / "out.wgm", 0, 0);
    ASSERT_EQ(4, back.GetWidth());
    ASSERT_EQ(3, back.GetHeight());
    EXPECT_EQ(VyLib::IntPos(12, 7), back.GetCellSize());
    // Compares the bytes themselves, since IsWalkable could not tell the stored 2 from a 0.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(grid->GetCell(x, y), back.GetCell(x, y)) << x << "," << y;
}

TEST_F(WalkGridFileTest, ClampedSaveKeepsTheTopLeftCells)
{
    auto grid = MapTest::GridFromArt({
        ".#..",
        "#...",
        "....",
    });
    // 25 by 20 pixels hold 2 by 2 whole cells. The rows ".#" and "#." become 1, 0 and 0, 1, with
    // the clamped size in the header.
    ASSERT_TRUE(grid->Save(m_dir / "clamped.wgm", 25, 20));
    EXPECT_EQ(WgmImage(2, 2, 10, 10, std::string("\1\0\0\1", 4)), TestSupport::ReadFileBytes(m_dir / "clamped.wgm"));
}

TEST_F(WalkGridFileTest, GridWithoutCellsCannotBeSaved)
{
    // 5 / 10 = 0 in both directions, and a grid without cells must make Save return false.
    CWalkGrid grid(5, 5, 10, 10);
    EXPECT_EQ(0, grid.GetWidth());
    EXPECT_FALSE(grid.Save(m_dir / "none.wgm", 0, 0));
}

TEST(WalkGridTest, NarrowPictureHoldsNoCells)
{
    // One empty direction is enough to leave no cells, although 100 pixels of height would hold
    // ten rows. CellRect answers with four times -1 for a cell outside the grid.
    CWalkGrid grid(9, 100, 10, 10);
    EXPECT_EQ(0, grid.GetWidth());
    EXPECT_FALSE(grid.IsWalkable(0, 0));
    EXPECT_EQ(VyLib::IntRect(-1, -1, -1, -1), grid.CellRect(0, 0));
}

TEST(WalkGridTest, BlankGridIsWalkableAndZeroCellSizeBecomesTen)
{
    // A grid made from sizes starts walkable, whereas the one standing in for a bad file starts
    // blocked.
    CWalkGrid grid(40, 30, 0, 0);
    EXPECT_EQ(VyLib::IntPos(10, 10), grid.GetCellSize());
    EXPECT_EQ(4, grid.GetWidth());
    EXPECT_EQ(3, grid.GetHeight());
    EXPECT_TRUE(grid.IsWalkable(3, 2));
    EXPECT_FALSE(grid.IsWalkable(4, 2));
    EXPECT_FALSE(grid.IsWalkable(-1, 0));
}

TEST(WalkGridTest, PixelToCellTruncatesTowardZero)
{
    CWalkGrid grid(100, 100, 10, 10);
    // A pixel just left of the picture also gives cell 0, so the result alone does not show that a
    // pixel lies inside.
    EXPECT_EQ(0, grid.PixelXToCell(-5));
    EXPECT_EQ(0, grid.PixelXToCell(9));
    EXPECT_EQ(1, grid.PixelXToCell(10));
    EXPECT_EQ(-1, grid.PixelYToCell(-15));
}

TEST(WalkGridTest, CellRectCoversTheCellsPixels)
{
    CWalkGrid grid(100, 100, 10, 20);
    // Cell (3, 2) starts at 3 * 10 and 2 * 20; right and bottom are the first pixels past it.
    // Column 10 is one past the last.
    EXPECT_EQ(VyLib::IntRect(30, 40, 40, 60), grid.CellRect(3, 2));
    EXPECT_EQ(VyLib::IntRect(-1, -1, -1, -1), grid.CellRect(10, 0));
}

// Cells of 2^28 pixels on a picture of the largest int: 7 x 7 cells whose
// right and bottom edges come close to the int limit, and the centre of a
// cell sums two such edges.
TEST(WalkGridTest, CentresOfVeryLargeCellsDoNotOverflow)
{
    const int32_t cell = 1 << 28;
    auto map = std::make_unique<CZOLTMap>();
    map->SetPictureSize(0x7fffffff, 0x7fffffff);
    map->SetWalkGrid(std::make_unique<CWalkGrid>(0x7fffffff, 0x7fffffff, cell, cell));
    ASSERT_EQ(7, map->GetGridWidth());
    // The far edge, 7 * 2^28 = 1879048192, still fits an int.
    EXPECT_EQ(VyLib::IntRect(6 * cell, 6 * cell, 7 * cell, 7 * cell), map->GetCellRect(6, 6));
    CZOLTWalkHelpMap help(map.get());
    // The edges of cell 5 are 5 * 2^28 and 6 * 2^28. Their sum, 11 * 2^28, is past the int limit,
    // so adding them in 32 bits before halving would fail.
    const VyLib::IntPos centre = help.CellCentre(VyLib::IntPos(5, 5));
    EXPECT_EQ(VyLib::IntPos(5 * cell + cell / 2, 5 * cell + cell / 2), centre);
    EXPECT_EQ(VyLib::IntPos(5, 5), help.PixelToCell(centre));

    // With a cell of the way taken the route turns a corner at a cell centre.
    help.SetCellsBlocked(VyLib::IntRect(3, 3, 3, 3), true);
    // The way from (1, 1) to (5, 5) is a diagonal through the cell just blocked, (3, 3), so the
    // straight walk is not possible.
    MapTest::TestRole role(help.CellCentre(VyLib::IntPos(1, 1)));
    WaypointList list;
    EXPECT_TRUE(help.FindRegionPath(&role, centre, list, VyLib::IntRect(-1, -1, -1, -1), false));
    ASSERT_FALSE(list.empty());
    // The route must end exactly on the target pixel. A corner whose centre had overflowed would
    // fall outside the grid in the loop below.
    EXPECT_EQ(centre, list.back());
    for (const VyLib::IntPos& p : list)
        EXPECT_TRUE(help.IsInside(help.PixelToCell(p)));
}

TEST(WalkGridTest, GridPastTheLimitsHoldsNoCells)
{
    // One column more than kMaxSide leaves the grid empty; it is not cut down to the limit.
    CWalkGrid grid(10 * (CWalkGrid::kMaxSide + 1), 10, 10, 10);
    EXPECT_EQ(0, grid.GetWidth());
    EXPECT_FALSE(grid.IsWalkable(0, 0));
}

TEST(WalkGridTest, CopyOwnsItsOwnCells)
{
    CWalkGrid grid(30, 30, 10, 10);
    CWalkGrid copy(grid);
    // Changed after the copy was made: with shared cells the copy would turn blocked too.
    grid.SetCell(1, 1, 0);
    EXPECT_TRUE(copy.IsWalkable(1, 1));
    EXPECT_FALSE(grid.IsWalkable(1, 1));
}

} // namespace

namespace {

TEST(WalkGridSampleDataTest, SampleMapsHaveWalkGridsInTheArchive)
{
    // Has to come before the archive is added, whose path is relative.
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem fs;
    ASSERT_TRUE(fs.AddArchive("../ZOLTData.pak"));
    for (const char* name : {"village", "forest"}) {
        SCOPED_TRACE(name);
        CZOLTMap map;
        map.SetPictureSize(4000, 4000);
        map.Open(name, true);
        EXPECT_GT(map.GetGridWidth(), 100);
        EXPECT_EQ(VyLib::IntPos(10, 10), map.GetWalkCellSize());
        EXPECT_FALSE(map.IsWalkableCell(0, 0)) << "the border is blocked";
        CZOLTWalkHelpMap help(&map);
        // A grid of this size with all cells blocked would pass the checks above; more than one
        // region shows that there is ground to walk on.
        EXPECT_GT(help.GetRegionCount(), 1);
    }
}

} // namespace
