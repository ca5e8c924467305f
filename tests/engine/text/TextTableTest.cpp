/*
 * Checks how CTextTable turns rows of text into strings and text styles. The fixture loads a small
 * string table before each test; the style tests then parse a row through Style and compare the
 * fields. Strings have to be read first, because a style row refers to its string by name and
 * stringId is the id found for that name.
 */
#include <gtest/gtest.h>

#include "engine/text/TextTable.h"
#include "engine/files/TextTableReader.h"

namespace {

class TextTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTextTableReader strings;
        strings.OpenFromString(
            "// id  text        name\n"
            "1      Start       StartText\n"
            "2      Lv%d:%s     LevelText\n"
            "3      Unnamed\n"
            "x      Broken      BrokenText\n");
        table.ReadStrings(strings);
    }

    const TextStyle& Style(int32_t id, const char* rows)
    {
        CTextTableReader reader;
        reader.OpenFromString(rows);
        table.ReadStyles(reader);
        const TextStyle* style = table.GetStyle(id);
        EXPECT_NE(style, nullptr);
        // EXPECT_NE doesn't end the test, so a missing style still needs something to return;
        // being static, it outlives the call that hands out a reference to it.
        static const TextStyle kNone;
        return style ? *style : kNone;
    }

    CTextTable table;
};

TEST_F(TextTableTest, StoresStringsByIdAndName)
{
    EXPECT_EQ(table.GetString(1), "Start");
    EXPECT_EQ(table.GetString(2), "Lv%d:%s");
    EXPECT_EQ(table.FindStringId("LevelText"), 2);
    EXPECT_EQ(table.GetString(3), "Unnamed");
    EXPECT_EQ(table.FindStringId("BrokenText"), -1) << "a row with a bad id is skipped, not read as id 0";
}

TEST_F(TextTableTest, UnknownStringIdGivesAnEmptyText)
{
    EXPECT_EQ(table.GetString(999), "");
}

TEST_F(TextTableTest, StyleRowWithOnlyANameTakesTheDefaults)
{
    const TextStyle& s = Style(10, "10 StartText\n");
    EXPECT_EQ(s.stringId, 1);
    EXPECT_EQ(s.offsetX, 0);
    EXPECT_EQ(s.offsetY, 0);
    EXPECT_EQ(s.colour, 0xff000000u);
    EXPECT_EQ(s.alignment, 0);
    EXPECT_EQ(s.fontSlot, 1);
    EXPECT_EQ(s.shadow, 0);
    EXPECT_EQ(s.maxWidth, 0);
}

TEST_F(TextTableTest, StyleRowReadsEveryColumn)
{
    // After id and name come the x,y offset, the red,green,blue colour, alignment, font slot,
    // shadow and maximum width.
    const TextStyle& s = Style(11, "11 LevelText 3,-4 255,0,0 1 2 2 300\n");
    EXPECT_EQ(s.stringId, 2);
    EXPECT_EQ(s.offsetX, 3);
    EXPECT_EQ(s.offsetY, -4);
    EXPECT_EQ(s.colour, 0xffff0000u);
    EXPECT_EQ(s.alignment, 1);
    EXPECT_EQ(s.fontSlot, 2);
    EXPECT_EQ(s.shadow, 2);
    EXPECT_EQ(s.maxWidth, 300);
    EXPECT_EQ(table.GetStyleString(11), "Lv%d:%s");
}

TEST_F(TextTableTest, StyleRowWithFourColumnsKeepsItsColour)
{
    const TextStyle& s = Style(12, "12 StartText 0,0 16,32,48\n");
    // 16, 32 and 48 are 0x10, 0x20 and 0x30, packed below a full alpha byte.
    EXPECT_EQ(s.colour, 0xff102030u);
    EXPECT_EQ(s.fontSlot, 1);
}

TEST_F(TextTableTest, MalformedCellsLeaveTheirFieldsAsTheyWere)
{
    const TextStyle& s = Style(13, "13 StartText 5 300,0,0 x\n");
    EXPECT_EQ(s.offsetX, 0);
    // A bad colour cell gives 0, unlike a missing one, which gives opaque black.
    EXPECT_EQ(s.colour, 0u) << "an out-of-range colour is not stored";
    EXPECT_EQ(s.alignment, 0);
    // A name that matches no string still yields a stored style, with stringId 0.
    const TextStyle& unnamed = Style(14, "14 NoSuchName\n");
    EXPECT_EQ(unnamed.stringId, 0);
}

TEST_F(TextTableTest, UnknownStyleIsNullAndItsStringIsEmpty)
{
    EXPECT_EQ(table.GetStyle(77), nullptr);
    EXPECT_EQ(table.GetStyleString(77), "");
}

TEST_F(TextTableTest, MissingFileFailsAndKeepsTheTable)
{
    EXPECT_FALSE(table.LoadStrings("../NoSuchStrings.txt"));
    EXPECT_FALSE(table.LoadStyles("../NoSuchStyles.txt"));
    EXPECT_EQ(table.GetString(1), "Start");
}

} // namespace
