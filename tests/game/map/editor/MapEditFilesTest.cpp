// Where the map editor's files go: the disk file of a game path, whether an
// archive holds the same entry, and the safe writes of the grid and the
// connection table.
#include "game/map/editor/MapEditFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "game/map/MapConnectionTable.h"
#include "game/map/WalkGrid.h"
#include "tests/game/map/MapTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the editor's file functions in a scratch directory, with bin as the working directory so
// that game paths such as "village.wgm" and "../Data/MapConnect.txt" resolve inside it. Two tests
// also mount the sample archive, to tell its entries from files on disk. The saves are compared
// byte for byte with the serialised data, and a refused save must give a reason and leave the disk
// as it was.
class MapEditFilesTest : public ::testing::Test {
protected:
    static std::string Bin(const TestSupport::ScratchDir& dir)
    {
        dir.Write("bin/log/.keep", "");
        return dir / "bin";
    }

    TestSupport::ScratchDir m_dir;
    // Must stay below m_dir, since members are built in the order they are declared and Bin uses
    // it. The file system and the log come later, so they start with bin as the working directory.
    TestSupport::WorkingDir m_cwd{Bin(m_dir)};
    CPackFileSystem m_files;
    CLogSystem m_log;
};

} // namespace

TEST_F(MapEditFilesTest, AnArchiveEntryIsToldApartFromADiskFile)
{
    ASSERT_TRUE(m_files.AddArchive(TestSupport::SampleDataRoot() + "/ZOLTData.pak"));
    m_dir.Write("bin/loose.wgm", "x");
    EXPECT_TRUE(MapEditFiles::ArchiveHolds("village.wgm"));
    EXPECT_TRUE(MapEditFiles::ArchiveHolds("../Data/MapList.txt"));
    EXPECT_FALSE(MapEditFiles::ArchiveHolds("loose.wgm"));
    EXPECT_FALSE(MapEditFiles::ArchiveHolds("nowhere.wgm"));
}

TEST_F(MapEditFilesTest, AGridIsWrittenWholeUnderTheGamePathAndReadBackFromTheDiskAlone)
{
    ASSERT_TRUE(m_files.AddArchive(TestSupport::SampleDataRoot() + "/ZOLTData.pak"));
    auto grid = MapTest::GridFromArt({"..#.", "#..2", "...."}, 8, 6);
    std::string error;
    ASSERT_TRUE(MapEditFiles::SaveWalkGrid(*grid, "village.wgm", &error)) << error;
    std::string bytes;
    ASSERT_TRUE(grid->Serialize(0, 0, bytes));
    EXPECT_EQ(TestSupport::ReadFileBytes(m_dir / "bin/village.wgm"), bytes);
    // Starts without cells, so the sizes and the cell checked below can only come from the load.
    // Cell (3, 1) is the "2" that ends the second row of the art.
    CWalkGrid back(0, 0, 0, 0);
    ASSERT_TRUE(MapEditFiles::LoadSavedWalkGrid(back, "village.wgm")) << "the file, not the archive's entry";
    EXPECT_EQ(back.GetWidth(), 4);
    EXPECT_EQ(back.GetCellSize(), VyLib::IntPos(8, 6));
    EXPECT_EQ(back.GetCell(3, 1), 2);
    CWalkGrid empty(5, 5, 10, 10);
    EXPECT_FALSE(MapEditFiles::SaveWalkGrid(empty, "empty.wgm", &error));
    EXPECT_EQ(error, "the walk grid holds no cells");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "bin/empty.wgm"));
}

TEST_F(MapEditFilesTest, AConnectionWhoseLineIsTooLongToReadBackLeavesTheOldTableAlone)
{
    m_dir.Write("Data/MapConnect.txt", "old table");
    std::map<int32_t, MapConnection> table;
    MapConnection connection;
    connection.ownerMap = 1;
    // Twenty groups of twenty six-digit ids make 2400 digits on one line, before any separators.
    for (int32_t g = 0; g < 20; ++g) {
        DestinationGroup group;
        group.conditionFlag = 100 + g;
        for (int32_t d = 0; d < 20; ++d) group.destinations.push_back(100000 + d);
        connection.destinationGroups.push_back(group);
    }
    table[42] = connection;
    std::string error;
    EXPECT_FALSE(MapEditFiles::SaveConnectionTable(table, "../Data/MapConnect.txt", &error));
    EXPECT_NE(error.find("connection 42"), std::string::npos) << error;
    EXPECT_EQ(TestSupport::ReadFileBytes(m_dir / "Data/MapConnect.txt"), "old table");
    // One group with twenty destinations fits, so the same table now replaces the old file.
    table[42].destinationGroups.resize(1);
    ASSERT_TRUE(MapEditFiles::SaveConnectionTable(table, "../Data/MapConnect.txt", &error)) << error;
    EXPECT_EQ(TestSupport::ReadFileBytes(m_dir / "Data/MapConnect.txt"), FormatMapConnectionTable(table));
}
