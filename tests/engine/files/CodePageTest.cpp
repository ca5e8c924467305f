/*
 * Checks the conversions between GB, BIG5 and UTF-16 text and the test for a file on disk. Tests
 * that touch files build a scratch folder first and then make it, or a folder inside it, the
 * working one, because the code under test resolves relative paths from there. Tables and flags
 * outlive a single conversion, so the fixture closes the tables and clears both flags after each
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files/CodePage.h"
#include "engine/files/PackFileSystem.h"
#include "platform/ZipArchive.h"
#include "tests/support/TestSupport.h"

namespace {

// Restores the process-wide flags after a test changes them.
class CodePageTest : public testing::Test {
protected:
    void TearDown() override
    {
        CloseCodePageTables();
        SetCodePageFlags(false, false);
    }
};

// Each entry takes two bytes. A GB row has 190 columns from lead 0x81 and trail 0x40, with one
// column taken off from 0x80 up: 0xA1 0xA1 is row 32, column 0x61 - 1 = 96. BIG5 rows start at
// lead 0xA1, and trail 0xA1 follows 0x7E directly as column 63. Pairs outside a layout give -1.
TEST_F(CodePageTest, TableOffsetsFollowTheTableLayouts)
{
    struct Case {
        unsigned char lead, trail;
        long gb, big5;
    } cases[] = {
        {0x81, 0x40, 0, -1},
        {0x81, 0x7F, 2 * 63, -1},
        {0x81, 0x80, 2 * 63, -1},          // 0x7F and 0x80 share a column
        {0x81, 0xFE, 2 * 189, -1},
        {0xA1, 0x40, 2 * (32 * 190), 0},
        {0xA1, 0x7E, 2 * (32 * 190 + 62), 2 * 62},
        {0xA1, 0xA1, 2 * (32 * 190 + 96), 2 * 63},
        {0xFE, 0xFE, kGbTableSize - 2, kBig5TableSize - 2},
        {0x80, 0x50, -1, -1},
        {0xB0, 0x3F, -1, -1},
        {0xB0, 0x90, 2 * ((0xB0 - 0x81) * 190 + 0x4F), -1},   // not a BIG5 trail byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GbTableOffset(c.lead, c.trail), c.gb) << std::hex << int(c.lead) << " " << int(c.trail);
        EXPECT_EQ(Big5TableOffset(c.lead, c.trail), c.big5) << std::hex << int(c.lead) << " " << int(c.trail);
    }
}

TEST_F(CodePageTest, GbToBig5ConvertsPairsThroughTheTableAndLeavesSingleBytes)
{
    TestSupport::ScratchDir dir;
    std::string gb(kGbTableSize, '\0');
    const long offset = GbTableOffset(0xBF, 0xAA);
    gb[offset] = static_cast<char>(0xB6);
    gb[offset + 1] = static_cast<char>(0x7D);
    dir.Write("Gui/GBtable.dat", gb);
    dir.Write("Gui/BIG5table.dat", std::string(kBig5TableSize, '\0'));
    dir.Write("bin/.keep", "");
    // The tables lie in Gui beside bin, so they are found only by going one level up from the
    // working folder.
    TestSupport::WorkingDir cwd(dir / "bin");

    // The literal is split before "b" because a hex escape takes every hex digit that follows it.
    std::string text = "a\xbf\xaa" "b\xca\xbc";
    GbToBig5(text);
    // The mapped pair changes; the unmapped pair (a zero entry) stays.
    EXPECT_EQ(text, "a\xb6\x7d" "b\xca\xbc");

    // A lead byte with no trail byte after it forms no pair and is kept.
    std::string lone = "x\xbf";
    EXPECT_EQ(GbToBig5(lone), "x\xbf");
}

TEST_F(CodePageTest, MissingTablesAreReportedAndTextIsKept)
{
    TestSupport::ScratchDir dir;
    TestSupport::WorkingDir cwd(dir.Path());
    TestSupport::RecordedMessageBoxes boxes;
    std::string text = "\xbf\xaa";
    EXPECT_EQ(GbToBig5(text), "\xbf\xaa");
    // One conversion tries both tables, BIG5 first, and reports each failure in a box of its own.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Can't Open Gui\\BIG5table.dat");
    EXPECT_EQ(boxes.Boxes()[1].text, "Can't Open Gui\\GBtable.dat");
}

TEST_F(CodePageTest, GbkToWideConvertsWithoutTablesWhenFlagsAgree)
{
    TestSupport::ScratchDir dir;
    TestSupport::WorkingDir cwd(dir.Path());
    TestSupport::RecordedMessageBoxes boxes;
    SetCodePageFlags(false, false);
    EXPECT_EQ(GbkToWide("\xbf\xaa\xca\xbc\xd7\xb0\xd4\xd8", true), u"开始装载");
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(WideToGbk(u"开始装载"), "\xbf\xaa\xca\xbc\xd7\xb0\xd4\xd8");
}

TEST_F(CodePageTest, AnIdeographicSpaceBesideLatinTextReadsAsASpace)
{
    SetCodePageFlags(false, false);
    const struct {
        const char* gbk;
        std::u16string wide;
    } cases[] = {
        {"New\xa1\xa1game", u"New game"},
        {"\xa1\xa1" "Attack+10", u" Attack+10"},
        {"crit,\xa1\xa1", u"crit, "},
        {"a\xa1\xa1\xa1\xa1" "b", u"a  b"},
        // Between ideographs, or alone, it keeps its width.
        {"\xbf\xaa\xa1\xa1\xca\xbc", u"\u5f00\u3000\u59cb"},
        {"\xa1\xa1", u"\u3000"},
        {"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(GbkToWide(c.gbk, true), c.wide) << c.gbk;
}

TEST_F(CodePageTest, GbkToWideConvertsAtMost999Bytes)
{
    // The limit counts source bytes; with one-byte letters it equals the count of characters.
    EXPECT_EQ(GbkToWide(std::string(1500, 'a'), false).size(), 999u);
}

TEST_F(CodePageTest, DiskFileExistsIgnoresArchives)
{
    TestSupport::ScratchDir dir;
    CZipWriter pack;
    pack.AddEntry("Data\\Inside.txt", "x");
    pack.Save(dir / "data.pak");
    dir.Write("Data/Outside.txt", "y");
    dir.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(dir / "bin");
    CPackFileSystem fs;
    ASSERT_TRUE(fs.AddArchive("../data.pak"));
    EXPECT_TRUE(fs.FileExists("../Data/Inside.txt"));
    EXPECT_FALSE(DiskFileExists("../Data/Inside.txt"));
    EXPECT_TRUE(DiskFileExists("..\\data\\outside.txt"));
}

} // namespace
