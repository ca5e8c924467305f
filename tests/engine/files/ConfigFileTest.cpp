/*
 * Checks the settings reader and writer: single lines, whole texts, files on disk, the limits put
 * on a read, and what a save keeps. Text goes through the parser into raw entries, one per key,
 * and a build step turns those into typed values that the getters return and the setters change.
 * Saving writes the typed values, not the raw entries. Limits are set on the object before
 * loading, and the later tests compare three outcomes of each limited read: the entries kept, the
 * reason given for a key that is lacking, and the lines logged. Tests with relative paths or a log
 * first enter a scratch folder.
 */
#include "engine/files/ConfigFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/LogSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// One input line and the single entry it should give. When entry is false the line should give
// none, and the last three fields are not compared. The line-length test reuses the type with only
// its first three fields and reads entry there as "this line was read".
struct LineCase {
    const char* what;
    std::string line;
    bool entry;
    std::string key;
    std::string value;
    int32_t section;
};

const std::string kLongKey(250, 'k');

// A log of its own, in a folder of its own that is the working one while
// it lives.
class LogCapture {
public:
    // The members are initialized in the order they are declared, and that order matters: the
    // scratch folder exists first, then its log folder, then it becomes the working one, and only
    // then is the log constructed. Destruction runs backwards, so the log goes before the folder
    // it writes to.
    LogCapture() : m_folder(m_dir.Write("log/.keep", "")), m_cwd(m_dir.Path()), m_log(std::make_unique<CLogSystem>()) {}
    // The log's file name is relative to the scratch folder, so it is joined to that folder and
    // not to whatever is the working one at the time of the call.
    std::string Text() const { return TestSupport::ReadFileBytes(m_dir / m_log->GetFileName()); }

private:
    TestSupport::ScratchDir m_dir;
    std::string m_folder;
    TestSupport::WorkingDir m_cwd;
    std::unique_ptr<CLogSystem> m_log;
};

} // namespace

// The rules behind the table: the marker may stand anywhere in the line, the key ends at a blank,
// a tab or "=", and the value is cut at "//" and loses its trailing blanks. A "//" before the
// marker or inside the key leaves no entry, while one right where the value starts leaves a single
// "/" as the value.
TEST(ConfigFileTest, ParsesOneEntryLineInEverySpacing)
{
    const LineCase cases[] = {
        { "blanks and comment", "[INT] FullScreen = 1 // start in full screen", true, "FullScreen", "1",
          CConfigFile::SectionInt },
        { "no blanks", "[INT]FullScreen=1", true, "FullScreen", "1", CConfigFile::SectionInt },
        { "blanks only", "[STR]Name  Hero", true, "Name", "Hero", CConfigFile::SectionStr },
        { "tabs", "[INT]\tWidth\t=\t1024\t", true, "Width", "1024", CConfigFile::SectionInt },
        { "marker after a heading", "Screen: [INT] Height = 768", true, "Height", "768", CConfigFile::SectionInt },
        { "blanks kept inside the value", "[STR]Title = Two  words   // x", true, "Title", "Two  words",
          CConfigFile::SectionStr },
        { "trailing blanks dropped", "[STR]Title = end \t ", true, "Title", "end", CConfigFile::SectionStr },
        { "url cut before its //", "[STR]Site = http://example.org", true, "Site", "http:",
          CConfigFile::SectionStr },
        { "url cut and blanks before the cut removed", "[STR]Site = see  //x", true, "Site", "see",
          CConfigFile::SectionStr },
        { "leading = of a value lost", "[STR]Eq = =x", true, "Eq", "x", CConfigFile::SectionStr },
        { "value starting with // keeps one /", "[STR]Slash = //x", true, "Slash", "/", CConfigFile::SectionStr },
        { "no value", "[STR]Empty", true, "Empty", "", CConfigFile::SectionStr },
        { "int list", "[INTVEC]Sizes = 1,2,3", true, "Sizes", "1,2,3", CConfigFile::SectionIntVec },
        { "string list", "[STRVEC]Names = a,b,", true, "Names", "a,b,", CConfigFile::SectionStrVec },
        { "int list with blanks", "[INTVEC] Sizes 4 5", true, "Sizes", "4 5", CConfigFile::SectionIntVec },
        { "key cut to 199 characters", "[STR]" + kLongKey + " = v", true, kLongKey.substr(0, 199), "v",
          CConfigFile::SectionStr },
        { "commented-out entry", "// [INT] FullScreen = 1", false, "", "", 0 },
        { "comment at the value keeps one /", "[INT]Key // 5", true, "Key", "/", CConfigFile::SectionInt },
        { "comment inside the key", "[INT]Key// = 5", false, "", "", 0 },
        { "no marker", "FullScreen = 1", false, "", "", 0 },
        { "lower-case marker", "[int]FullScreen = 1", false, "", "", 0 },
        { "empty line", "", false, "", "", 0 },
        // [INT] and [STR] are looked for before the list markers anywhere in
        // the line, so a comment naming one takes the line over.
        { "earlier marker named in a comment", "[INTVEC]Sizes = 1,2 // was [STR]", false, "", "", 0 },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object per case keeps entries from adding up, so raw.begin() below can only be the
        // entry of this line. ParseLine fills the raw entries alone; no build is needed to look at
        // them.
        CConfigFile config;
        config.ParseLine(c.line);
        const auto& raw = config.GetRawEntries();
        if (!c.entry) {
            EXPECT_TRUE(raw.empty());
            continue;
        }
        ASSERT_EQ(raw.size(), 1u);
        EXPECT_EQ(raw.begin()->first, c.key);
        EXPECT_EQ(raw.begin()->second.value, c.value);
        EXPECT_EQ(raw.begin()->second.section, c.section);
    }
}

struct IntListCase {
    const char* value;
    std::vector<int32_t> expected;
};

// Comma, blank and tab each end a token, and two in a row enclose an empty one that counts as 0:
// "1, 2" gives 1, 0, 2. A separator at the very end adds nothing. A token is read up to its first
// non-digit, so "9z" is 9 and "x" is 0, and numbers out of range stop at the limits of int32_t.
TEST(ConfigFileTest, SplitsIntListsAtEverySingleSeparator)
{
    const IntListCase cases[] = {
        { "1,2,3", { 1, 2, 3 } },
        { "1, 2", { 1, 0, 2 } },
        { "1 2", { 1, 2 } },
        { "1\t2", { 1, 2 } },
        { "1,2,", { 1, 2 } },
        { ",7", { 0, 7 } },
        { "x,-8,9z", { 0, -8, 9 } },
        { "99999999999,-99999999999", { INT_MAX, INT_MIN } },
    };
    for (const IntListCase& c : cases) {
        SCOPED_TRACE(c.value);
        CConfigFile config;
        // Passing true builds the typed values right after parsing; GetIntVector would find
        // nothing without it.
        config.LoadFromString(std::string("[INTVEC]List = ") + c.value + "\n", true);
        std::vector<int32_t> values;
        ASSERT_TRUE(config.GetIntVector("List", values));
        EXPECT_EQ(values, c.expected);
    }
}

// Lines with no marker are skipped, carriage returns do not end up in values, and the last line
// counts even without a line feed. Backslashes in a value are plain characters, not escapes.
TEST(ConfigFileTest, BuildsTypedValuesFromAWholeFile)
{
    CConfigFile config;
    EXPECT_TRUE(config.LoadFromString("Settings of the game\r\n"
                                      "\r\n"
                                      "[INT]FullScreen = 1\r\n"
                                      "[INT] Volume = 80abc // percent\r\n"
                                      "[INT] Broken = loud\r\n"
                                      "[STR]Font = ..\\Gui\\font.ttf\r\n"
                                      "[INTVEC]Sizes = 800,600\r\n"
                                      "[STRVEC]Names = a,b\r\n"
                                      "[INT]Last = 7",
                                      true));
    EXPECT_TRUE(config.IsBuilt());

    int32_t value = -1;
    EXPECT_TRUE(config.GetInt("FullScreen", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(config.GetInt("Volume", value));
    EXPECT_EQ(value, 80);
    // A key whose value holds no number is still present: the getter returns true and gives 0.
    // Callers cannot tell this from a written 0 by the result alone.
    EXPECT_TRUE(config.GetInt("Broken", value));
    EXPECT_EQ(value, 0);
    ASSERT_NE(config.GetIntPtr("Last"), nullptr);
    EXPECT_EQ(*config.GetIntPtr("Last"), 7);
    ASSERT_NE(config.GetString("Font"), nullptr);
    EXPECT_EQ(*config.GetString("Font"), "..\\Gui\\font.ttf");
    std::vector<int32_t> sizes;
    EXPECT_TRUE(config.GetIntVector("Sizes", sizes));
    EXPECT_EQ(sizes, (std::vector<int32_t>{ 800, 600 }));
}

// Parsing and building are separate steps. Until Build runs, entries exist only in raw form and
// the typed getters act as if the key were absent.
TEST(ConfigFileTest, KeepsEntriesUnbuiltUntilAsked)
{
    CConfigFile config;
    config.LoadFromString("[INT]A = 1\n", false);
    EXPECT_FALSE(config.IsBuilt());
    EXPECT_EQ(config.GetIntPtr("A"), nullptr);
    EXPECT_EQ(config.GetRawEntries().size(), 1u);
    config.Build();
    EXPECT_TRUE(config.IsBuilt());
    ASSERT_NE(config.GetIntPtr("A"), nullptr);
}

// A caller may put its default in the variable, call the getter and ignore the result, because a
// failed lookup leaves the variable alone. Lookup fails for a key of another section and for a key
// in different case, as "number" against "Number" shows.
TEST(ConfigFileTest, ReportsMissingKeysWithoutTouchingTheOutValue)
{
    CConfigFile config;
    config.LoadFromString("[INT]Number = 5\n[STR]Text = t\n", true);

    int32_t number = 42;
    std::string text = "unchanged";
    std::vector<int32_t> list{ 9 };
    EXPECT_FALSE(config.GetInt("Text", number));
    EXPECT_FALSE(config.GetInt("number", number));
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(config.GetStringTo("Number", text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(config.GetString("Missing"), nullptr);
    EXPECT_FALSE(config.GetIntVector("Number", list));
    EXPECT_EQ(list, std::vector<int32_t>{ 9 });
}

// Raw entries are keyed by name alone, without the section. The [STR] line therefore replaces the
// [INT] one before the build, and Mode never becomes a number.
TEST(ConfigFileTest, KeepsOnlyTheLastLineOfAKeyAcrossSections)
{
    CConfigFile config;
    config.LoadFromString("[INT]Mode = 3\n[STR]Mode = fast\n", true);
    EXPECT_EQ(config.GetIntPtr("Mode"), nullptr);
    ASSERT_NE(config.GetString("Mode"), nullptr);
    EXPECT_EQ(*config.GetString("Mode"), "fast");
}

TEST(ConfigFileTest, StopsReadingAtALineOf800Characters)
{
    // The prefix "[STR]A " takes 7 of the 799 characters, which leaves 792 for the value; adding
    // one "y" reaches 800.
    const std::string longest(799 - 7, 'x');  // with "[STR]A " the line holds 799 characters
    const LineCase cases[] = {
        { "799 characters are read", "[STR]A " + longest, true, "", "", 0 },
        { "800 characters end the file", "[STR]A " + longest + "y", false, "", "", 0 },
        { "the line end's carriage return is not counted", "[STR]A " + longest + "\r", true, "", "", 0 },
        { "800 characters and a carriage return end the file", "[STR]A " + longest + "y\r", false, "", "", 0 },
        { "900 characters end the file", "[STR]A " + std::string(893, 'x'), false, "", "", 0 },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        CConfigFile config;
        // Stopping early is not a failed load: the result is true in all five cases. Only the
        // entry after the long line and StoppedAtLine tell the two outcomes apart.
        EXPECT_TRUE(config.LoadFromString("[INT]Before = 1\n" + c.line + "\n[INT]After = 2\n", true));
        EXPECT_NE(config.GetIntPtr("Before"), nullptr);
        EXPECT_EQ(config.GetIntPtr("After") != nullptr, c.entry);
        EXPECT_EQ(config.GetString("A") != nullptr, c.entry);
        // Lines are counted from 1, and 0 means that the whole text was read.
        EXPECT_EQ(config.StoppedAtLine(), c.entry ? 0 : 2);
        // The same line last in the text, with no line feed after it.
        CConfigFile last;
        // The limit must hold for an unterminated last line too, where the end of the text and not
        // a line feed closes the line.
        EXPECT_TRUE(last.LoadFromString("[INT]Before = 1\n" + c.line, true));
        EXPECT_EQ(last.GetString("A") != nullptr, c.entry);
    }
}

// The setters return true when they add a key and false when they replace a value. They change the
// typed values only, so the raw entries go on showing what was read.
TEST(ConfigFileTest, SetReportsWhetherTheKeyWasNew)
{
    CConfigFile config;
    config.LoadFromString("[INT]Volume = 80\n", true);
    EXPECT_FALSE(config.SetInt("Volume", 60));
    EXPECT_TRUE(config.SetInt("Brightness", 5));
    EXPECT_TRUE(config.SetString("Name", "Hero"));
    EXPECT_FALSE(config.SetString("Name", "Heroine"));
    EXPECT_EQ(*config.GetIntPtr("Volume"), 60);
    EXPECT_EQ(*config.GetString("Name"), "Heroine");
    // The raw entries stay as they were read.
    EXPECT_EQ(config.GetRawEntries().at("Volume").value, "80");
    EXPECT_EQ(config.GetRawEntries().count("Brightness"), 0u);
}

// Sections come out as STR, INT, STRVEC, INTVEC, whatever their order in the input. Within a
// section "Z" precedes "a" because bytes are compared. String lists end each item with a comma,
// integer lists put commas between items only, and an empty list still gets its line. Comments are
// not carried over.
TEST(ConfigFileTest, WritesSectionsInFixedOrderAndKeysInByteOrder)
{
    CConfigFile config;
    config.LoadFromString("// settings\n"
                          "[INTVEC]Sizes = 1 2\n"
                          "[INT]b = 2\n"
                          "[STRVEC]Names = a,b\n"
                          "[INTVEC]Empty =\n"
                          "[INT]Z = 26\n"
                          "[STR]Title = The game\n"
                          "[STRVEC]Gaps = ,x\n",
                          true);
    // A key added after the read is sorted in among the others instead of being appended.
    config.SetInt("a", 1);

    std::string text;
    EXPECT_TRUE(config.SaveToString(text));
    EXPECT_EQ(text, "[STR]Title = The game\n"
                    "[INT]Z = 26\n"
                    "[INT]a = 1\n"
                    "[INT]b = 2\n"
                    "[STRVEC]Gaps = ,x,\n"
                    "[STRVEC]Names = a,b,\n"
                    "[INTVEC]Empty = \n"
                    "[INTVEC]Sizes = 1,2\n");
}

// Writing must reach a fixed point: text written, read and written again is identical. The comma
// after the last string item is what could break this, since reading it as the start of another
// item would make the list grow with every save.
TEST(ConfigFileTest, ReadsBackWhatItWrote)
{
    CConfigFile config;
    config.LoadFromString("[STRVEC]Names = a,b\n[STRVEC]Gaps = ,x\n[INTVEC]Sizes = -1,0,2\n[STR]Title = A  B\n",
                          true);
    std::string text;
    config.SaveToString(text);

    CConfigFile again;
    again.LoadFromString(text, true);
    std::string rewritten;
    again.SaveToString(rewritten);
    EXPECT_EQ(rewritten, text);
    EXPECT_EQ(again.GetRawEntries().at("Names").value, "a,b,");
    std::vector<int32_t> sizes;
    EXPECT_TRUE(again.GetIntVector("Sizes", sizes));
    EXPECT_EQ(sizes, (std::vector<int32_t>{ -1, 0, 2 }));
}

// The stream entry point must parse and build just as the string one does.
TEST(ConfigFileTest, ParsesAStreamLikeAString)
{
    std::istringstream in("[INT]A = 1\n[STR]B = two\n");
    CConfigFile config;
    EXPECT_TRUE(config.ParseStream(in, true));
    EXPECT_EQ(*config.GetIntPtr("A"), 1);
    EXPECT_EQ(*config.GetString("B"), "two");
}

// textLength is how many characters of text may be read, and maxCount how many numbers may be
// stored; either can end the list early.
struct NumberListCase {
    const char* text;
    int textLength;
    int maxCount;
    std::vector<int32_t> expected;
};

// Unlike the [INTVEC] lists above, a blank does not separate here: "1 2,3" gives 1 and 3, because
// the first token is read only up to its blank. Blanks before a number are skipped. With a length
// of 4, "12,34" is seen as "12,3".
TEST(NumberListTest, SplitsAtCommasOnly)
{
    const NumberListCase cases[] = {
        { "1,2,3", 5, 10, { 1, 2, 3 } },
        { "1,,3", 4, 10, { 1, 0, 3 } },
        { "1,2,", 4, 10, { 1, 2 } },
        { ",5", 2, 10, { 0, 5 } },
        { "1 2,3", 5, 10, { 1, 3 } },
        { " -4 , +6", 8, 10, { -4, 6 } },
        { "1,2,3", 5, 2, { 1, 2 } },
        { "12,34", 4, 10, { 12, 3 } },
        { "", 0, 10, {} },
    };
    for (const NumberListCase& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t out[12];
        // The fill value marks untouched slots. The array has 12 slots and no case allows more
        // than 10 numbers, so out[count] is always a valid slot, and finding -77 there shows that
        // nothing was written past the result.
        std::fill(std::begin(out), std::end(out), -77);
        const int count = ParseIntList(c.text, out, c.textLength, c.maxCount);
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::vector<int32_t>(out, out + count), c.expected);
        EXPECT_EQ(out[count], -77);
        // SplitIntList takes no limits, so the two functions can be compared only where neither
        // limit cuts the list short.
        if (c.textLength == static_cast<int>(std::string(c.text).size()) && c.maxCount == 10) {
            EXPECT_EQ(SplitIntList(c.text), c.expected);
        }
    }
}

// A null text, a null output or room for no numbers gives 0, and the output is not written to.
TEST(NumberListTest, RefusesMissingBuffers)
{
    int32_t out[2] = { -77, -77 };
    EXPECT_EQ(ParseIntList(nullptr, out, 5, 2), 0);
    EXPECT_EQ(ParseIntList("1,2", nullptr, 3, 2), 0);
    EXPECT_EQ(ParseIntList("1,2", out, 3, 0), 0);
    EXPECT_EQ(out[0], -77);
}

// The path uses a backslash and climbs out of the working folder, for loading and saving alike.
// The saved file holds entries only, with [STR] first and plain line feeds, so the comments and
// carriage returns of the original are gone.
TEST(ConfigFileFilesTest, LoadsADiskFileAndSavesItBackNextToTheProgramFolder)
{
    TestSupport::ScratchDir dir;
    dir.Write("GameCFG.vycfg", "// only the two entries below matter\r\n"
                               "[INT]FullScreen = 1 // 0 windowed\r\n"
                               "[STR]Language = gbk\r\n");
    dir.Write("bin/keep", "");
    TestSupport::WorkingDir inBin(dir / "bin");

    CConfigFile config;
    ASSERT_TRUE(config.Load("..\\GameCFG.vycfg", true));
    EXPECT_EQ(*config.GetIntPtr("FullScreen"), 1);
    EXPECT_EQ(*config.GetString("Language"), "gbk");

    config.SetInt("FullScreen", 0);
    EXPECT_TRUE(config.Save("..\\GameCFG.vycfg"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir / "GameCFG.vycfg"), "[STR]Language = gbk\n[INT]FullScreen = 0\n");
}

// A file that opens but yields no entries loads successfully; false is kept for files that cannot
// be read.
TEST(ConfigFileFilesTest, LoadsAFileOfCommentsAsEmpty)
{
    TestSupport::ScratchDir dir;
    const std::string path = dir.Write("comments.vycfg", "// nothing here\n// [INT]Old = 1\n");
    CConfigFile config;
    EXPECT_TRUE(config.Load(path, true));
    EXPECT_TRUE(config.GetRawEntries().empty());
}

TEST(ConfigFileFilesTest, ReportsFilesThatCannotBeOpenedOrWritten)
{
    TestSupport::ScratchDir dir;
    CConfigFile config;
    EXPECT_FALSE(config.Load(dir / "missing.vycfg", true));
    EXPECT_TRUE(config.GetRawEntries().empty());
    EXPECT_EQ(config.GetIntPtr("FullScreen"), nullptr);

    // The failed load leaves the object usable, so a value can be set and the save fails only for
    // lack of the folder.
    config.SetInt("FullScreen", 1);
    EXPECT_FALSE(config.Save(dir / "no-such-folder/GameCFG.vycfg"));
}

// The longest line the reader takes, 799 characters with one blank between
// key and value, written back: it must read back, and so must what follows.
TEST(ConfigFileFilesTest, ALineOfTheLongestReadableLengthIsWrittenSoThatItReadsBack)
{
    const std::string head = "[STR]Note ";
    // The head takes 10 characters and the value 789. Written in the usual form with " = " the
    // line would have 12 + 789 = 801 characters and stop the next read, so the writer has to use a
    // shorter separator here.
    const std::string value(799 - head.size(), 'v');
    CConfigFile first;
    first.LoadFromString(head + value + "\n[INT]FontType0 = 12\n", true);
    ASSERT_NE(first.GetString("Note"), nullptr);
    ASSERT_EQ(*first.GetString("Note"), value);

    std::string written;
    first.SaveToString(written);
    std::istringstream lines(written);
    // Each written line is measured, since one of 800 characters would hide every line after it
    // from the next read.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 799u) << line.substr(0, 20);
    CConfigFile second;
    second.LoadFromString(written, true);
    ASSERT_NE(second.GetString("Note"), nullptr);
    EXPECT_EQ(*second.GetString("Note"), value);
    int32_t size = 0;
    EXPECT_TRUE(second.GetInt("FontType0", size)) << "the line after it is read";
    EXPECT_EQ(size, 12);
}

// Entries that no line reads back as themselves are left out; every other
// entry is written and reads back.
TEST(ConfigFileFilesTest, EntriesThatCannotReadBackAreLeftOutAndTheRestIsWritten)
{
    // The input line has 16 + 700 = 716 characters and is read. Its 699 commas give 699 numbers, a
    // 1 followed by zeros, which need 699 + 698 = 1397 characters when written out. A list can
    // thus be readable and still have no writable form.
    std::string growing = "1";
    while (growing.size() < 700) growing += ",";  // each empty token is written as 0
    CConfigFile config;
    config.LoadFromString("[INTVEC]Grows = " + growing + "\n[INT]FontType1 = 14\n", true);
    // Each of these would come back as something else: a line feed splits the value, "//" cuts it,
    // an inner [INT] takes the line over, and 900 characters stop the read. Kept sorts among them
    // and shows that leaving one entry out does not end the writing.
    config.SetString("Break", "two\nlines");
    config.SetString("Comment", "a//b");
    config.SetString("Marker", "holds [INT]Width = 1");
    config.SetString("TooLong", std::string(900, 'x'));
    config.SetString("Kept", "plain text");
    std::string written;
    config.SaveToString(written);

    CConfigFile back;
    back.LoadFromString(written, true);
    // Width was never set. It is checked because the Marker value, if written, would read back as
    // an [INT] entry of that name.
    for (const char* key : {"Break", "Comment", "Marker", "TooLong", "Width"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(back.GetString(key), nullptr);
        EXPECT_EQ(back.GetIntPtr(key), nullptr);
    }
    std::vector<int32_t> numbers;
    EXPECT_FALSE(back.GetIntVector("Grows", numbers));
    ASSERT_NE(back.GetString("Kept"), nullptr);
    EXPECT_EQ(*back.GetString("Kept"), "plain text");
    int32_t size = 0;
    EXPECT_TRUE(back.GetInt("FontType1", size));
    EXPECT_EQ(size, 14);
}

// Past its key bound a read drops the new keys it was not told to keep, and
// says so once; keys already read may still change, and the kept ones
// enter wherever they stand.
TEST(ConfigFileFilesTest, ARunOfKeysPastTheKeyBoundDropsAllButTheKeptOnes)
{
    TestSupport::ScratchDir dir;
    std::string text = "[INT]Early = 1\n";
    // Early takes the first of the ten places and Junk0 to Junk8 the other nine, so Junk9 is the
    // first key dropped.
    for (int i = 0; i < 500; ++i) text += "[INT]Junk" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    text += "[INT]Early = 2\n[STR]Wanted = yes\n[INT]Zed = 7\n";
    const std::string path = dir.Write("many.vycfg", text);
    LogCapture log;
    CConfigFile config;
    CConfigFile::ReadBounds bounds;
    bounds.mostKeys = 10;
    bounds.keptKeys = {"Wanted", "Zed"};
    // The bounds take effect while lines are parsed, so they must be set before Load.
    config.SetReadBounds(bounds);
    ASSERT_TRUE(config.Load(path, true));
    // Ten keys within the bound plus the two kept ones, which enter although the bound is already
    // reached.
    EXPECT_EQ(config.GetRawEntries().size(), 12u);
    EXPECT_TRUE(config.DroppedKeys());
    int32_t value = 0;
    EXPECT_TRUE(config.GetInt("Early", value));
    EXPECT_EQ(value, 2) << "a key already read is read again";
    EXPECT_TRUE(config.GetInt("Junk8", value));
    EXPECT_FALSE(config.GetInt("Junk9", value));
    EXPECT_FALSE(config.GetInt("Junk499", value));
    ASSERT_NE(config.GetString("Wanted"), nullptr);
    EXPECT_TRUE(config.GetInt("Zed", value));
    EXPECT_EQ(value, 7);
    const std::string said = "many.vycfg holds more than 10 keys";
    const std::string lines = log.Text();
    ASSERT_NE(lines.find(said), std::string::npos) << lines;
    // The first and the last match being at the same place proves a single message, although 490
    // keys were dropped.
    EXPECT_EQ(lines.find(said), lines.rfind(said)) << "said once";
    // What is written back is what was kept.
    std::string written;
    config.SaveToString(written);
    // One line feed per entry, so the dropped keys did not come back through the writer.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 12);

    // A read that asks for named keys alone takes them and says nothing.
    LogCapture quiet;
    CConfigFile named;
    // With a bound of 0 every key is past it and only the kept ones enter. This is the form of a
    // lookup for named keys, where dropping the rest is the purpose and not worth a message.
    bounds.mostKeys = 0;
    named.SetReadBounds(bounds);
    ASSERT_TRUE(named.Load(path, true));
    EXPECT_EQ(named.GetRawEntries().size(), 2u);
    EXPECT_NE(named.GetString("Wanted"), nullptr);
    EXPECT_EQ(quiet.Text().find("holds more than"), std::string::npos) << quiet.Text();
}

// Past the byte bound the reading goes on to the end of the file: the kept
// keys are taken wherever they stand, a key already held takes the value
// of its last line, and only new keys the program does not read are
// dropped (said once). A line the bound cuts counts as past it.
TEST(ConfigFileFilesTest, PastTheByteBoundOnlyKeptKeysAndKeysAlreadyHeldAreRead)
{
    TestSupport::ScratchDir dir;
    const std::string first = "[INT]First = 1\n";       // 15 bytes
    const std::string cut = "[INT]Volume = 100\n";      // cut after "= 1"
    std::string past = "[INT]Last = 3\n[INT]First = 4\n";
    // Thousands of lines put the Wanted entry far behind the bound, so it is found only if reading
    // really goes on to the end.
    for (int i = 0; i < 2000; ++i) past += "// a comment line of the player's\n[INT]Junk" + std::to_string(i) + " = 1\n";
    past += "[STR]Wanted = at the end\n";
    const std::string path = dir.Write("big.vycfg", first + cut + past);
    // The bounds are 30, 15, 14 and 0 bytes. At 30 the text within the bound ends in "[INT]Volume
    // = 1", at 15 exactly First fits, at 14 only its line feed lies outside, and at 0 everything
    // does.
    for (const size_t bound : {first.size() + cut.size() - 3, first.size(), first.size() - 1, size_t(0)}) {
        SCOPED_TRACE(bound);
        LogCapture log;
        CConfigFile config;
        CConfigFile::ReadBounds bounds;
        bounds.mostBytes = bound;
        bounds.keptKeys = {"Last", "Wanted"};
        config.SetReadBounds(bounds);
        ASSERT_TRUE(config.Load(path, true));
        EXPECT_TRUE(config.CutAtSize());
        EXPECT_FALSE(config.Refused());
        int32_t value = 0;
        // A line counts as within the bound only with its line feed, so 14 bytes are not enough
        // for First.
        EXPECT_EQ(config.GetInt("First", value), bound >= first.size());
        if (bound >= first.size()) {
            EXPECT_EQ(value, 4) << "a key already held takes its last value";
        }
        // Even at 30 bytes Volume must be absent: taking the part within the bound would turn 100
        // into 1 without any sign of it.
        EXPECT_FALSE(config.GetInt("Volume", value));
        EXPECT_FALSE(config.GetInt("Junk0", value));
        EXPECT_TRUE(config.GetInt("Last", value));
        EXPECT_EQ(value, 3);
        ASSERT_NE(config.GetString("Wanted"), nullptr);
        EXPECT_EQ(*config.GetString("Wanted"), "at the end");
        // First, Last and Wanted when First fits, otherwise only the two kept keys.
        EXPECT_EQ(config.GetRawEntries().size(), bound >= first.size() ? 3u : 2u) << "nothing else is kept";
        const std::string said = "big.vycfg is larger than " + std::to_string(bound) +
                                 " bytes; the keys past them that the program does not read are dropped";
        const std::string lines = log.Text();
        ASSERT_NE(lines.find(said), std::string::npos) << lines;
        EXPECT_EQ(lines.find(said), lines.rfind(said)) << "said once";
        EXPECT_EQ(config.WhyMissing("Volume"), path + " is larger than " + std::to_string(bound) +
                                                   " bytes, and the keys past them are not read");
        EXPECT_EQ(config.WhyMissing("Wanted"), "") << "a kept key is never dropped";
    }
    CConfigFile whole;
    CConfigFile::ReadBounds exact;
    // The comparison is strict: a file of just as many bytes as the bound drops nothing, and
    // WhyMissing then has no reason to give, even for a key the file does not hold.
    exact.mostBytes = first.size() + cut.size() + past.size();
    whole.SetReadBounds(exact);
    ASSERT_TRUE(whole.Load(path, true));
    EXPECT_FALSE(whole.CutAtSize()) << "a file of exactly the bound is whole";
    int32_t value = 0;
    EXPECT_TRUE(whole.GetInt("Junk1999", value));
    EXPECT_EQ(whole.WhyMissing("Other"), "");
}

// How a read fell short, as a box tells it for a key it lacks: the file
// larger than the most a read scans (not read at all, the object left as
// it was), a line too long to read, a bound that dropped keys not kept. A
// read that asks for kept keys alone logs none of it.
TEST(ConfigFileFilesTest, AKeyALimitedReadLacksIsToldWhy)
{
    TestSupport::ScratchDir dir;
    const std::string keys = "[INT]A = 1\n[INT]B = 2\n[INT]C = 3\n";   // 33 bytes
    // One file, the three limits on reading it, and the results. The expected reasons omit the
    // path, which the checks put in front. A null logged means that the log must not name the file
    // at all, and entries is the number of raw entries after the read.
    struct Case {
        const char* name;
        std::string text;
        size_t mostScanned, mostKeys, mostBytes;
        std::string why;   // of the key "C", not kept; "K" is kept
        std::string whyKept;
        const char* logged;
        size_t entries;
    };
    const std::string longLine = "[STR]Long = " + std::string(800, 'x') + "\n";
    // The limits differ in reach. A file over mostScanned bytes gives nothing, so even the kept
    // key K is lacking for that reason, and a line too long also hides K when it stands behind it.
    // The key and byte bounds spare K: with 2 keys, or with 22 bytes, which is two lines of 11, A
    // and B are held, C is dropped and K still enters, making 3 entries.
    const Case cases[] = {
        {"whole", keys, 33, 10, 100, "", "", nullptr, 3},
        {"larger than the most scanned", keys, 32, 10, 100, "is larger than 32 bytes and is not read",
         "is larger than 32 bytes and is not read", "is larger than 32 bytes; it is not read", 0},
        {"a line too long", "[INT]A = 1\n" + longLine + "[INT]C = 3\n[INT]K = 4\n", 4096, 10, 4096,
         "is read only up to its line 2, which has 800 or more characters",
         "is read only up to its line 2, which has 800 or more characters", "line 2 has 800 or more characters", 1},
        {"the key bound", keys + "[INT]K = 4\n", 4096, 2, 4096, "holds more than 2 keys, and the keys past them are not read",
         "", "holds more than 2 keys; the keys past them that the program does not read are dropped", 3},
        {"the byte bound", keys + "[INT]K = 4\n", 4096, 10, 22,
         "is larger than 22 bytes, and the keys past them are not read", "",
         "is larger than 22 bytes; the keys past them that the program does not read are dropped", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("limited.vycfg", c.text);
        // The second pass sets the key bound to 0, which makes the read a lookup for K alone; it
        // must stay silent whichever limit it meets.
        for (const bool lookup : {false, true}) {
            LogCapture log;
            CConfigFile config;
            CConfigFile::ReadBounds bounds;
            bounds.mostScannedBytes = c.mostScanned;
            bounds.mostKeys = lookup ? 0 : c.mostKeys;
            bounds.mostBytes = c.mostBytes;
            bounds.keptKeys = {"K"};
            config.SetReadBounds(bounds);
            // Load returns true even when the file is larger than the scan limit, so callers have
            // to ask Refused to notice it.
            ASSERT_TRUE(config.Load(path, true));
            if (lookup) {
                EXPECT_EQ(log.Text().find("limited.vycfg"), std::string::npos) << log.Text();
                continue;
            }
            EXPECT_EQ(config.GetRawEntries().size(), c.entries);
            EXPECT_EQ(config.WhyMissing("C"), c.why.empty() ? "" : path + " " + c.why);
            EXPECT_EQ(config.WhyMissing("K"), c.whyKept.empty() ? "" : path + " " + c.whyKept);
            // Only the case over the scan limit has no entries, so the count doubles as the
            // expected answer here.
            EXPECT_EQ(config.Refused(), c.entries == 0);
            const std::string lines = log.Text();
            if (c.logged) {
                ASSERT_NE(lines.find(c.logged), std::string::npos) << lines;
                EXPECT_EQ(lines.find(c.logged), lines.rfind(c.logged)) << "said once";
            } else {
                EXPECT_EQ(lines.find("limited.vycfg"), std::string::npos) << lines;
            }
        }
    }
    // A registry that keeps no key says so of every key past its bound.
    LogCapture log;
    CConfigFile registry;
    CConfigFile::ReadBounds bounds;
    bounds.mostKeys = 2;
    // No keptKeys are given, so the message ends without the words about keys the program does not
    // read.
    registry.SetReadBounds(bounds);
    ASSERT_TRUE(registry.Load(dir.Write("registry.vycfg", keys), true));
    EXPECT_NE(log.Text().find("registry.vycfg holds more than 2 keys; the keys past them are dropped"),
              std::string::npos)
        << log.Text();
}

// A read that stopped at a line too long to read keeps that line and every
// line after it as they stood: the entries are written first (changed and
// new values included), then those lines byte for byte, so that the next
// read stops there again and takes the entries' values. Written again, the
// file stays the same.
TEST(ConfigFileFilesTest, TheLinesFromALineTooLongToReadAreWrittenBackAsTheyStood)
{
    const std::string longLine = "[STR]Long = " + std::string(800, 'x');
    struct Case {
        const char* name;
        std::string read;      // the lines the reader takes
        std::string unread;    // from the line too long to read on
        std::string entries;   // what is written before them, A set to 5 and New to 9
    };
    // Each unread part holds "[INT]A = 7" or ends at the long line itself. That 7 must neither be
    // read now nor win over the 5 written above it. The last case counts 12 + 788 = 800 characters
    // before its carriage return.
    const Case cases[] = {
        {"in the middle", "[INT]A = 1\n// a note\n[INT]B = 2\n", longLine + "\n[INT]A = 7\n// after\n[STR]C = c\n",
         "[INT]A = 5\n[INT]B = 2\n[INT]New = 9\n"},
        {"carriage returns before the line feeds", "[INT]A = 1\r\n[STR]B = b\r\n",
         longLine + "\r\n[INT]A = 7\r\n[STR]C = c", "[STR]B = b\n[INT]A = 5\n[INT]New = 9\n"},
        {"the first line", "", longLine + "\n[INT]A = 7\n", "[INT]A = 5\n[INT]New = 9\n"},
        {"the last line, without a line feed", "[INT]B = 2\n", longLine, "[INT]A = 5\n[INT]B = 2\n[INT]New = 9\n"},
        {"800 characters and a carriage return", "[INT]A = 1\r\n",
         "[STR]Long = " + std::string(788, 'x') + "\r\n[INT]A = 7\r\n", "[INT]A = 5\n[INT]New = 9\n"},
    };
    TestSupport::ScratchDir dir;
    for (const Case& c : cases) {
        // The unread lines must survive both ways of loading, from a file and from a text held in
        // memory.
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? ", a file" : ", a text"));
            const std::string path = dir.Write("stopped.vycfg", c.read + c.unread);
            CConfigFile config;
            ASSERT_TRUE(fromFile ? config.Load(path, true) : config.LoadFromString(c.read + c.unread, true));
            EXPECT_GT(config.StoppedAtLine(), 0);
            EXPECT_EQ(config.GetString("C"), nullptr);
            config.SetInt("A", 5);
            config.SetInt("New", 9);
            std::string written;
            if (fromFile) {
                ASSERT_TRUE(config.Save(path));
                written = TestSupport::ReadFileBytes(path);
                std::string same;
                // The save has just replaced the file, and the unread lines now start at another
                // place in it. Asking for the text again must still give the same bytes.
                ASSERT_TRUE(config.SaveToString(same));
                EXPECT_EQ(same, written);
            } else {
                ASSERT_TRUE(config.SaveToString(written));
            }
            EXPECT_EQ(written, c.entries + c.unread);

            // The next read stops at the same line and takes the new values;
            // written again, nothing changes.
            const std::string again = dir.Write("again.vycfg", written);
            CConfigFile next;
            ASSERT_TRUE(next.Load(again, true));
            // The entries are written one to a line with nothing before them, so the long line now
            // stands right after the last of them, and the next read must stop at that number.
            const int entryLines = static_cast<int>(std::count(c.entries.begin(), c.entries.end(), '\n'));
            EXPECT_EQ(next.StoppedAtLine(), entryLines + 1);
            int32_t value = 0;
            EXPECT_TRUE(next.GetInt("A", value));
            EXPECT_EQ(value, 5);
            EXPECT_TRUE(next.GetInt("New", value));
            EXPECT_EQ(value, 9);
            EXPECT_EQ(next.GetString("C"), nullptr);
            // Saving what was just read gives the same bytes, so repeated saves neither double the
            // unread lines nor shift them.
            ASSERT_TRUE(next.Save(again));
            EXPECT_EQ(TestSupport::ReadFileBytes(again), written);
        }
    }
}

// The lines kept as they stood are read again when the file is written: if
// they changed since the read (or are gone), the write is abandoned, says
// why, and the file stays as it is.
TEST(ConfigFileFilesTest, AWriteIsAbandonedWhenTheLinesKeptAsTheyStoodHaveChanged)
{
    // The long line is the second one, so everything from there on has to be fetched from the file
    // again at save time.
    const std::string read = "[INT]A = 1\n";
    const std::string unread = "[STR]Long = " + std::string(800, 'x') + "\n[INT]B = 2\n";
    struct Case {
        const char* name;
        std::string now;   // the file when it is written; empty: a folder
        const char* why;
    };
    // The changed byte keeps the length the same, so comparing sizes would not find it. The grown
    // file still holds all the old lines unchanged, yet the save is refused, because the added
    // line would otherwise be lost.
    const Case cases[] = {
        {"a byte changed", read + unread.substr(0, unread.size() - 2) + "3\n", "has changed since it was read"},
        {"cut short", read + unread.substr(0, 400), "has changed since it was read"},
        {"grown", read + unread + "[INT]C = 3\n", "has changed since it was read"},
        {"a folder now", "", "cannot be read again (it is a folder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScratchDir dir;
        const std::string path = dir.Write("changed.vycfg", read + unread);
        CConfigFile config;
        ASSERT_TRUE(config.Load(path, true));
        ASSERT_EQ(config.StoppedAtLine(), 2);
        if (c.now.empty()) {
            std::filesystem::remove(path);
            // The folder gets a child so that the check below can tell that the failed save
            // neither removed nor replaced it.
            std::filesystem::create_directories(path + "/kept");
        } else {
            dir.Write("changed.vycfg", c.now);
        }
        config.SetInt("A", 5);
        std::string error;
        EXPECT_FALSE(config.Save(path, &error));
        // The message names the path, the cause and the first line that would have been lost.
        EXPECT_NE(error.find(path + " " + c.why + ": its lines from line 2 on"), std::string::npos) << error;
        std::string text = "untouched";
        EXPECT_FALSE(config.SaveToString(text));
        // The output string is assigned only on success, so a caller never holds half a text.
        EXPECT_EQ(text, "untouched");
        if (c.now.empty())
            EXPECT_TRUE(std::filesystem::is_directory(path + "/kept"));
        else
            EXPECT_EQ(TestSupport::ReadFileBytes(path), c.now);
        // The scratch folder must hold the one path and nothing else, whichever step the save gave
        // up at.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
    }
}

// A path that names no file to read (a folder, a pipe without a writer, a
// missing file), or a file larger than the most a read scans: the read
// says why, naming the path, at once (a pipe never blocks it) and once in
// the log; a read that asks for kept keys alone logs nothing of it.
TEST(ConfigFileFilesTest, AFileThatCannotBeReadIsToldWithItsCause)
{
    TestSupport::ScratchDir dir;
    const std::string folder = dir / "folder.vycfg";
    std::filesystem::create_directories(folder + "/inside");
    const std::string pipe = dir / "pipe.vycfg";
    // Nobody opens the other end. A plain blocking open for reading would wait for a writer
    // forever and hang the test, so the kind of file has to be found out without waiting.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string large = dir.Write("large.vycfg", "[INT]A = 1\n");
    // One byte over the limit is enough, and growing the file this way leaves a hole instead of
    // filling the disk.
    std::filesystem::resize_file(large, CConfigFile::kMostScannedBytes + 1);   // sparse: nothing to write
    struct Case {
        std::string path;
        // What Load returns. The large file counts as opened although none of it is read; the
        // folder, the pipe and the absent file do not.
        bool opens;
        std::string why;
    };
    const Case cases[] = {
        {folder, false, folder + " cannot be read: it is a folder"},
        {pipe, false, pipe + " cannot be read: it is a pipe (FIFO), not a regular file"},
        {dir / "missing.vycfg", false, dir / "missing.vycfg" + " cannot be read: No such file or directory"},
        {large, true, large + " is larger than " + std::to_string(CConfigFile::kMostScannedBytes) + " bytes and is not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const bool lookup : {false, true}) {
            LogCapture log;
            CConfigFile config;
            CConfigFile::ReadBounds bounds;
            // The other bounds keep their defaults, so the size limit met by the large file is the
            // built-in one.
            if (lookup) bounds.mostKeys = 0;
            config.SetReadBounds(bounds);
            EXPECT_EQ(config.Load(c.path, true), c.opens);
            EXPECT_TRUE(config.GetRawEntries().empty());
            // The reason is kept for the lookup as well, so a caller that logs nothing can still
            // tell why its key is lacking.
            EXPECT_EQ(config.WhyMissing("A"), c.why);
            const std::string lines = log.Text();
            // Searching for the last part of the path alone catches a message however the log
            // writes the folder in front of it.
            const std::string name = c.path.substr(c.path.rfind('/') + 1);
            if (lookup) {
                EXPECT_EQ(lines.find(name), std::string::npos) << lines;
                continue;
            }
            const size_t first = lines.find(name);
            ASSERT_NE(first, std::string::npos) << lines;
            EXPECT_EQ(first, lines.rfind(name)) << "said once: " << lines;
        }
    }
}
