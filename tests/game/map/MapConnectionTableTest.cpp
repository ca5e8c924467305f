/*
 * Tests the text table of map connections in both directions: rows parsed into records, a record
 * formatted as a line, and whole tables written to disk and read again. Reading gives a list of id
 * and record pairs in file order, while writing takes a map, so a written table is sorted by id.
 * The file tests work in a scratch folder and compare raw bytes, which makes spacing and comment
 * lines part of what is checked.
 */
#include "game/map/MapConnectionTable.h"

#include <gtest/gtest.h>

#include <unistd.h>


#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "tests/support/TestSupport.h"

namespace {

// Feeds a string through the row reader that the table is read with, so the parsing tests need no
// file.
MapConnectionRows Parse(const std::string& text)
{
    CTextTableReader reader;
    reader.OpenFromString(text);
    return ReadMapConnectionRows(reader);
}

} // namespace

TEST(MapConnectionTableTest, ARowReadsIntoItsRecordAndWritesBackAlignedAsTheEditorWritesIt)
{
    // The columns are the id, the owner map, the arrival point and the trigger rectangle. After
    // them come groups of three columns: condition flag, value range and destinations.
    const MapConnectionRows rows = Parse("12 3 100,200 10,20,110,220 5 3,1 7,8\n");
    ASSERT_EQ(1u, rows.size());
    const MapConnection& c = rows[0].second;
    EXPECT_EQ(12, rows[0].first);
    EXPECT_EQ(3, c.ownerMap);
    EXPECT_EQ(VyLib::IntPos(100, 200), c.arrival);
    EXPECT_EQ(VyLib::IntRect(10, 20, 110, 220), c.trigger);
    ASSERT_EQ(1u, c.destinationGroups.size());
    EXPECT_EQ(5, c.destinationGroups[0].conditionFlag);
    EXPECT_EQ(1, c.destinationGroups[0].lowValue) << "a range given high first is turned round";
    EXPECT_EQ(3, c.destinationGroups[0].highValue);
    EXPECT_EQ((std::vector<int32_t>{7, 8}), c.destinationGroups[0].destinations);

    EXPECT_EQ("    12           3       100,200    10,20,110,220       5     1,3       7,8\n",
              FormatMapConnectionLine(rows[0].first, c));

    // Numbers wider than their fields stay apart from the column before.
    const MapConnectionRows wide = Parse("1234567 -2000000000 -1000000000,1 -100000,0,0,0 -1234567 0,0 -1234567\n");
    // The id has seven digits where the padded line above gives it six places. It is written in
    // full with one blank behind it, so the line still splits into the same columns when read
    // back.
    EXPECT_EQ("1234567 -2000000000 -1000000000,1 -100000,0,0,0 -1234567     0,0 -1234567\n",
              FormatMapConnectionLine(wide[0].first, wide[0].second));
}

TEST(MapConnectionTableTest, GroupsEndAtAMissingColumnOrARangeWithoutTwoNumbers)
{
    struct Case {
        const char* row;
        size_t groups;
    };
    // A group needs its three columns complete, and its range must hold exactly two numbers.
    // Reading stops at the first group that fails, and the groups before it are kept.
    const Case cases[] = {
        {"1 2 0,0 0,0,9,9 5 1", 0},                       // sixth column holds a single number
        {"1 2 0,0 0,0,9,9 5 1,2,3 4", 0},                 // three numbers are not a range
        {"1 2 0,0 0,0,9,9 5 1,2 4 -1 0,0", 1},            // the second group lacks its destinations
        {"1 2 0,0 0,0,9,9 5 1,2 4 -1 0,0 6,6,6", 2},
        {"1 2 0,0 0,0,9,9 5 1,2 4 // -1 0,0 6", 1},       // a comment ends the row
    };
    // The at(0) call throws if the row is missing, so a broken group must not cost the row its
    // record.
    for (const Case& c : cases) EXPECT_EQ(c.groups, Parse(c.row).at(0).second.destinationGroups.size()) << c.row;
}

TEST(MapConnectionTableTest, ShortRowsKeepTheDefaultsAndLongListsStopAtTwenty)
{
    // Row 7 has nothing but its id and keeps the defaults. In row 8 the arrival "5" fills x and
    // leaves y at -1, and the trigger "1,2" leaves its last two numbers at -1. Row 9 lists 22
    // destinations, of which 20 are kept.
    const MapConnectionRows rows = Parse("\n   \n7\n8 4 5 1,2\n9 1 1,1 1,1,1,1 -1 0,0 "
                                         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22\n");
    ASSERT_EQ(3u, rows.size()) << "rows without columns are skipped";
    EXPECT_EQ(-1, rows[0].second.ownerMap);
    EXPECT_FALSE(rows[0].second.HasTrigger());
    EXPECT_EQ(VyLib::IntPos(5, -1), rows[1].second.arrival);
    EXPECT_EQ(VyLib::IntRect(1, 2, -1, -1), rows[1].second.trigger);
    EXPECT_EQ(20u, rows[2].second.destinationGroups.at(0).destinations.size());
}

TEST(MapConnectionTableTest, AWrittenTableReadsBackAndWritesOutByteForByte)
{
    std::map<int32_t, MapConnection> table;
    MapConnection a;
    a.ownerMap = 1;
    a.arrival = VyLib::IntPos(3900, 1500);
    a.trigger = VyLib::IntRect(4000, 1400, 4096, 1600);
    DestinationGroup open;
    open.destinations = {20};
    DestinationGroup guarded;
    guarded.conditionFlag = 12;
    guarded.lowValue = -3;
    guarded.highValue = 2147483647;
    guarded.destinations = {20, 21, 20};
    DestinationGroup empty;
    empty.conditionFlag = 9;
    // The group without destinations stands between two complete ones, so leaving it out must not
    // disturb the one after it.
    a.destinationGroups = {open, empty, guarded};
    table[10] = a;
    MapConnection b;
    b.ownerMap = 2;
    b.arrival = VyLib::IntPos(120, 1000);
    // This is the lowest 32-bit number, written as a subtraction because 2147483648 does not fit
    // an int literal. It sorts before 10, which is why the record with the groups is found at
    // index 1 further down.
    table[-2147483647 - 1] = b;
    table[20] = b;

    TestSupport::ScratchDir scratch;
    CPackFileSystem files;
    const std::string path = scratch / "MapConnect.txt";
    ASSERT_TRUE(WriteMapConnectionTable(path, table));
    const std::string first = TestSupport::ReadFileBytes(path);
    EXPECT_EQ(0u, first.find("//Map connection table\n//\n//\n//"))
        << "the title, then two empty comment lines";
    EXPECT_NE(std::string::npos, first.find("... \n" + std::string(112, '/') + "\n")) << "the column line keeps its blank";

    MapConnectionRows rows;
    ASSERT_TRUE(ReadMapConnectionTable(path, rows));
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(2u, rows[1].second.destinationGroups.size()) << "the group without destinations is not written";
    // The second write starts from the rows just read, so a value lost or changed on the way in
    // would show up as a difference between the two files.
    std::map<int32_t, MapConnection> again(rows.begin(), rows.end());
    ASSERT_TRUE(WriteMapConnectionTable(path, again));
    EXPECT_EQ(first, TestSupport::ReadFileBytes(path));

    EXPECT_FALSE(ReadMapConnectionTable(scratch / "none.txt", rows));
    EXPECT_FALSE(WriteMapConnectionTable(scratch / "no/such/folder/x.txt", table));

    // A connection whose line the reader would cut off is refused before
    // the file is touched.
    DestinationGroup wide;
    // Every number takes 11 characters, so one group's destinations fill 20 x 11 + 19 commas =
    // 239. Five such groups make the line longer than 1195 characters.
    wide.destinations.assign(20, -2147483647);
    table[10].destinationGroups.assign(5, wide);
    EXPECT_FALSE(WriteMapConnectionTable(path, table));
    // The earlier table must survive the refused write byte for byte.
    EXPECT_EQ(first, TestSupport::ReadFileBytes(path));
}

// The table is written safely: a link standing under its name, or under the
// name a temporary file once had, is never written through.
TEST(MapConnectionTableTest, WritingTheTableNeverWritesThroughALink)
{
    std::map<int32_t, MapConnection> table;
    table[1].ownerMap = 1;
    TestSupport::ScratchDir scratch;
    CPackFileSystem files;
    const std::string victim = scratch.Write("victim.txt", "someone else's file");
    const std::string path = scratch / "MapConnect.txt";
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    // The second link occupies the path with ".tmp" behind it, so a writer that opened that name
    // directly would overwrite the victim.
    ASSERT_EQ(symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_TRUE(WriteMapConnectionTable(path, table));
    EXPECT_EQ(TestSupport::ReadFileBytes(victim), "someone else's file");
    MapConnectionRows rows;
    // Reading the table back shows that the row arrived under its own name, which the unchanged
    // victim alone would not prove.
    ASSERT_TRUE(ReadMapConnectionTable(path, rows));
    EXPECT_EQ(rows.size(), 1u);
}
