/*
 * Feeds short tables to CTextTableReader and compares the rows that come out. Most cases go
 * through ReadAllRows, which opens a text from memory and reads it to its end, so an expected
 * value lists the rows in order. The last two cases open a path instead: they enter a scratch
 * working directory, from which the "../" paths start, and construct a CPackFileSystem before the
 * reader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::vector<std::string>> ReadAllRows(const std::string& text)
{
    CTextTableReader reader;
    reader.OpenFromString(text);
    std::vector<std::vector<std::string>> rows;
    while (reader.ReadRow()) rows.push_back(reader.GetColumns());
    return rows;
}

using Rows = std::vector<std::vector<std::string>>;

struct RowCase {
    const char* name;
    // A std::string rather than a char pointer, so that a case can hold a zero byte.
    std::string text;
    Rows rows;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the struct's bytes.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextTableRows : public testing::TestWithParam<RowCase> {};

TEST_P(TextTableRows, SplitsLinesIntoColumns)
{
    EXPECT_EQ(ReadAllRows(GetParam().text), GetParam().rows);
}

// A token that holds "//" is dropped whole, with all that follows it on the line: "12//note 3"
// leaves a row without columns, which still counts as a row. The zero-byte text is given its
// length, 7, because construction from the bare literal would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTableRows,
    testing::Values(
        RowCase{"BlanksAndTrailingComment", "101   Sword\t\t15   // a note\n", Rows{{"101", "Sword", "15"}}},
        RowCase{"CommentTokenTakesItsNumber", "7 abc//x 9\n", Rows{{"7"}}},
        RowCase{"GluedCommentDropsTheColumn", "12//note 3\n", Rows{{}}},
        RowCase{"CarriageReturnIsRemoved", "1 2\r\n3\r\n", Rows{{"1", "2"}, {"3"}}},
        RowCase{"EmptyLinesAreEmptyRows", "1\n\n2\n", Rows{{"1"}, {}, {"2"}}},
        RowCase{"LastLineWithoutLineFeed", "1\n2", Rows{{"1"}, {"2"}}},
        RowCase{"ZeroByteEndsTheText", std::string("1\n2\0\n3\n", 7), Rows{{"1"}, {"2"}}},
        RowCase{"GbkBytesStayBytes", "5 \xbf\xaa\xca\xbc\n", Rows{{"5", "\xbf\xaa\xca\xbc"}}}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(TextTableReader, LineOfEightHundredCharactersEndsTheTable)
{
    // 799 characters is the longest line that passes, here as the second of three rows. One more
    // ends the table: the row before stays, the long line and the "2" after it are lost.
    const std::string fits(799, 'x');
    EXPECT_EQ(ReadAllRows("1\n" + fits + "\n2\n").size(), 3u);

    const std::string tooLong(800, 'x');
    EXPECT_EQ(ReadAllRows("1\n" + tooLong + "\n2\n"), (Rows{{"1"}}));

    // The carriage return counts towards the limit.
    EXPECT_EQ(ReadAllRows("1\n" + fits + "\r\n2\n"), (Rows{{"1"}}));
}

TEST(TextTableReader, LineTooLongIsLoggedWithItsRow)
{
    TestSupport::ScratchDir dir;
    dir.Write("log/.keep", "");
    TestSupport::WorkingDir cwd(dir.Path());
    CLogSystem log;
    ReadAllRows("1\n2\n" + std::string(900, 'x') + "\n3\n");
    // The row number counts the refused line itself: "1" and "2" are rows 1 and 2. A text opened
    // from a string is logged under the name <memory>.
    EXPECT_NE(TestSupport::ReadFileBytes(log.GetFileName()).find("<memory> row 3: a line of 900 characters ends the table"),
              std::string::npos);
}

TEST(TextTableReader, GetColumnRefusesIndexesOutsideTheRow)
{
    CTextTableReader reader;
    reader.OpenFromString("a b\n");
    ASSERT_TRUE(reader.ReadRow());
    std::string out = "unchanged";
    EXPECT_FALSE(reader.GetColumn(-1, out));
    // Columns count from 0, so "a b" has 0 and 1, and 2 is the first index outside. A refused call
    // leaves the output string as it was.
    EXPECT_FALSE(reader.GetColumn(2, out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(reader.GetColumn(1, out));
    EXPECT_EQ(out, "b");
    EXPECT_EQ(reader.GetRowNumber(), 1);
}

TEST(TextTableReader, MissingFileIsNotOpenAndHasNoRows)
{
    TestSupport::ScratchDir dir;
    TestSupport::WorkingDir cwd(dir.Path());
    CPackFileSystem fs;
    CTextTableReader reader("../NoSuchTable.txt");
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.ReadRow());
}

TEST(TextTableReader, ReadsThroughThePackFileSystemAndClosesTheHandle)
{
    TestSupport::ScratchDir dir;
    dir.Write("data/Items.txt", "1 a\n2 b\n");
    dir.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(dir / "bin");
    CPackFileSystem fs;
    CTextTableReader reader("..\\Data\\items.TXT");
    ASSERT_TRUE(reader.IsOpen());
    // The handle is already closed while the reader is still in use, so the rows below come from
    // text the reader holds.
    EXPECT_EQ(fs.GetOpenHandleCount(), 0u);
    int rows = 0;
    while (reader.ReadRow()) ++rows;
    EXPECT_EQ(rows, 2);
}

} // namespace
