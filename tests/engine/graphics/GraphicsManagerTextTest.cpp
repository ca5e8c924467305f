/*
 * Checks how CGraphicsManager positions, measures, styles and formats text without rendering
 * anything. A fake factory hands the manager fonts that append their draws to one global list, and
 * the tests read font, text, position and colour back from it. SetUp empties that list and
 * registers three fonts before each test; tests of styled text then call LoadTables to fill the
 * string and style tables from literals. Some tests clear the list between steps so that index 0
 * is again the first draw of the step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "tests/support/TestSupport.h"

namespace {

// Every character is 10 pixels wide (16 in the big font); draws are recorded.
struct DrawCall {
    std::string font;
    std::string text;
    int32_t x, y;
    uint32_t colour;
    int32_t maxWidth;
};
std::vector<DrawCall> g_draws;
int g_fontsMade = 0;

class FakeFont : public CFont {
public:
    // The width is taken from m_name because the parameter has already been moved from. This
    // relies on m_name being declared before m_width, since members are initialised in declaration
    // order.
    explicit FakeFont(std::string name) : m_name(std::move(name)), m_width(m_name == "big" ? 16 : 10) {}
    int32_t DrawGlyph(VyLib::CDisplay*, char16_t, int32_t, int32_t, uint32_t, float) override { return 10; }
    void DrawTextW(VyLib::CDisplay*, const char16_t* text, size_t length, int32_t x, int32_t y, uint32_t colour,
                   int32_t maxWidth, float) override
    {
        // Narrows each UTF-16 unit to one char, so only ASCII text is recorded as it was drawn.
        g_draws.push_back({m_name, std::string(text, text + length), x, y, colour, maxWidth});
    }
    void DrawText(VyLib::CDisplay*, const char* text, int32_t x, int32_t y, uint32_t colour, int32_t maxWidth,
                  float) override
    {
        g_draws.push_back({m_name, text, x, y, colour, maxWidth});
    }
    int32_t GetTextWidthW(const char16_t*, size_t length) override { return m_width * static_cast<int32_t>(length); }
    int32_t GetTextWidth(const char* text) override { return m_width * static_cast<int32_t>(std::strlen(text)); }
    int32_t GetCellHeight() const override { return 12; }

private:
    std::string m_name;
    int32_t m_width;
};

// Stands in for the real font loader and ignores the size. The name "missing" plays a file that
// cannot be loaded; the counter rises only for fonts really made, so a test can tell whether
// LoadFont reached the factory.
std::unique_ptr<CFont> MakeFake(const std::string& file, int32_t)
{
    if (file == "missing") return nullptr;
    ++g_fontsMade;
    return std::make_unique<FakeFont>(file);
}

class GraphicsManagerTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_draws.clear();
        g_fontsMade = 0;
        // The factory has to be in place before the first LoadFont, or the fonts would not be the
        // recording ones.
        graphics.SetFontFactory(MakeFake);
        ASSERT_TRUE(graphics.LoadFont("Small", "small", 12));
        ASSERT_TRUE(graphics.LoadFont("Normal", "normal", 14));
        ASSERT_TRUE(graphics.LoadFont("Big", "big", 18));
        // Slots refer to fonts by name, so the fonts are loaded first: an unknown name leaves
        // things as they are. Slot 0 gets the only font with 16-pixel characters, which makes its
        // use visible in measured widths.
        graphics.SetFontSlot(0, "Big");
        graphics.SetFontSlot(1, "Normal");
        graphics.SetFontSlot(2, "Small");
        graphics.SetFont("Normal");
    }

    void LoadTables(const char* strings, const char* styles)
    {
        // The facade creates its table on the first load; a missing file
        // still creates it.
        graphics.LoadStrings("../NoSuchFile.txt");
        CTextTableReader s;
        s.OpenFromString(strings);
        graphics.GetTextTable()->ReadStrings(s);
        CTextTableReader t;
        t.OpenFromString(styles);
        graphics.GetTextTable()->ReadStyles(t);
        // Leaves the record empty, so the indexes a test uses count only what it draws after
        // loading.
        g_draws.clear();
    }

    // gtest builds a new fixture object for each test, so fonts, slots and tables do not carry
    // over; only the globals above need resetting.
    CGraphicsManager graphics;
};

TEST_F(GraphicsManagerTextTest, AlignmentPlacesTheTextAroundThePosition)
{
    struct Case {
        int32_t alignment;
        int32_t maxWidth;
        int32_t expectedX;   // text "abc...": 11 characters, 110 pixels
    };
    // Alignment 1 subtracts half the width and 2 the whole width, after a non-zero maximum has
    // capped it: 500 - 110 / 2 = 445, 500 - 60 / 2 = 470, 500 - 110 = 390, 500 - 60 = 440. A
    // maximum of 0 means no limit.
    const Case cases[] = {{0, 0, 500}, {1, 0, 445}, {1, 60, 470}, {2, 0, 390}, {2, 60, 440}};
    for (const Case& c : cases) {
        g_draws.clear();
        graphics.DrawText(500, 7, "abcdefghijk", 0xff00ff00, c.maxWidth, c.alignment);
        ASSERT_EQ(g_draws.size(), 1u);
        EXPECT_EQ(g_draws[0].x, c.expectedX) << "alignment " << c.alignment << " width " << c.maxWidth;
        EXPECT_EQ(g_draws[0].maxWidth, c.maxWidth);
        EXPECT_EQ(g_draws[0].colour, 0xff00ff00u);
    }
}

TEST_F(GraphicsManagerTextTest, UnknownAlignmentDrawsNothing)
{
    graphics.DrawText(0, 0, "abc", 0xffffffff, 0, 3);
    graphics.DrawTextW(0, 0, u"abc", 0xffffffff, 0, -1);
    EXPECT_TRUE(g_draws.empty());
}

TEST_F(GraphicsManagerTextTest, CentringHalvesTowardZero)
{
    // 101 pixels cannot come from 10-pixel characters: measure the rule on
    // an odd width through the maximum width instead.
    graphics.DrawText(100, 0, "abcdefghijk", 0xffffffff, 101, 1);
    // The 110-pixel text is capped at 101, and 101 / 2 gives 50; rounding up would place it at 49.
    EXPECT_EQ(g_draws.at(0).x, 100 - 50);
}

TEST_F(GraphicsManagerTextTest, LoadingAnExistingNameKeepsTheFirstFontAndTheCurrentFont)
{
    graphics.SetFont("Small");
    EXPECT_TRUE(graphics.LoadFont("Big", "other", 30));
    // Still the three fonts of SetUp: the known name returned true without asking the factory for
    // "other".
    EXPECT_EQ(g_fontsMade, 3);
    graphics.DrawText(0, 0, "a", 0, 0, 0);
    EXPECT_EQ(g_draws.at(0).font, "small");
}

TEST_F(GraphicsManagerTextTest, UnknownFontNamesChangeNothing)
{
    EXPECT_FALSE(graphics.LoadFont("Bad", "missing", 12));
    graphics.SetFont("NoSuchFont");
    // Neither call may disturb the font chosen in SetUp, which the draw below must still use.
    graphics.SetFontSlot(5, "NoSuchFont");
    EXPECT_EQ(graphics.GetFont("NoSuchFont"), nullptr);
    graphics.DrawText(0, 0, "a", 0, 0, 0);
    EXPECT_EQ(g_draws.at(0).font, "normal");
}

TEST_F(GraphicsManagerTextTest, MeasuresInTheCurrentFont)
{
    EXPECT_EQ(graphics.MeasureText("abcd"), 40);
    EXPECT_EQ(graphics.MeasureTextW(u"ab"), 20);
    EXPECT_EQ(graphics.MeasureText(""), 0);
}

// Columns are the id, the text with its format codes, and the name by which a style refers to the
// string.
const char* const kStrings =
    "1 Start StartText\n"
    "2 Lv%d:%s LevelText\n"
    "3 Gold:%d GoldText\n";
// After the string's name come the x,y offset, the red,green,blue colour, the font slot and
// alignment, and the shadow distance. Style 12 leaves all of these out and so shows the defaults.
const char* const kStyles =
    "10 StartText 5,6 255,0,0 0 0 2\n"   // big font, shadow 2
    "11 LevelText 0,0 0,0,255 2 2\n"     // small font, right-aligned, no shadow
    "12 StartText\n";

TEST_F(GraphicsManagerTextTest, AStyledTextIsMeasuredInItsStylesFontWhateverFontIsCurrent)
{
    LoadTables(kStrings, kStyles);
    EXPECT_EQ(graphics.MeasureStyledText(10, "abcd"), 64) << "the big font of style 10";
    EXPECT_EQ(graphics.MeasureStyledText(11, "abcd"), 40) << "the small font of style 11";
    EXPECT_EQ(graphics.MeasureStyledText(99, "abcd"), 40) << "an unknown style: the current font";
    EXPECT_EQ(graphics.MeasureText("abcd"), 40) << "measuring selects no font";
}

TEST_F(GraphicsManagerTextTest, StyledTextDrawsTheShadowFirstThenTheText)
{
    LoadTables(kStrings, kStyles);
    // The style's offset 5,6 moves the text to 105,206, and the shadow lies 2 further both ways at
    // 107,208. The shadow is translucent black whatever the style's colour.
    graphics.DrawStyledText(10, 100, 200);
    ASSERT_EQ(g_draws.size(), 2u);
    EXPECT_EQ(g_draws[0].font, "big");
    EXPECT_EQ(g_draws[0].text, "Start");
    EXPECT_EQ(g_draws[0].x, 107);
    EXPECT_EQ(g_draws[0].y, 208);
    EXPECT_EQ(g_draws[0].colour, 0x99000000u);
    EXPECT_EQ(g_draws[1].x, 105);
    EXPECT_EQ(g_draws[1].y, 206);
    EXPECT_EQ(g_draws[1].colour, 0xffff0000u);
    // The style's font stays current.
    g_draws.clear();
    graphics.DrawText(0, 0, "a", 0, 0, 0);
    EXPECT_EQ(g_draws.at(0).font, "big");
}

TEST_F(GraphicsManagerTextTest, StyledColourVariants)
{
    LoadTables(kStrings, kStyles);
    // kStyleColour asks for the style's own colour; another value replaces it for the text but not
    // for the shadow. Each call records two draws, shadow first.
    graphics.DrawStyledTextColored(CGraphicsManager::kStyleColour, 10, 0, 0);
    graphics.DrawStyledTextColored(0xffffffff, 10, 0, 0);
    ASSERT_EQ(g_draws.size(), 4u);
    EXPECT_EQ(g_draws[0].colour, 0x99000000u);
    EXPECT_EQ(g_draws[1].colour, 0xffff0000u);
    EXPECT_EQ(g_draws[2].colour, 0x99000000u);
    EXPECT_EQ(g_draws[3].colour, 0xffffffffu);
}

TEST_F(GraphicsManagerTextTest, StyledTextAtIgnoresTheOffsetButKeepsTheShadowDistance)
{
    LoadTables(kStrings, kStyles);
    graphics.DrawStyledTextAt(10, 100, 200);
    ASSERT_EQ(g_draws.size(), 2u);
    EXPECT_EQ(g_draws[0].x, 102);
    EXPECT_EQ(g_draws[0].y, 202);
    EXPECT_EQ(g_draws[1].x, 100);
}

TEST_F(GraphicsManagerTextTest, FormatsValuesIntoTheStyleText)
{
    LoadTables(kStrings, kStyles);
    graphics.DrawStyledText(11, 300, 0, 12, "Hero");
    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_EQ(g_draws[0].text, "Lv12:Hero");
    EXPECT_EQ(g_draws[0].font, "small");
    // "Lv12:Hero" is 9 characters, 90 pixels, and the style is right-aligned.
    EXPECT_EQ(g_draws[0].x, 300 - 90);
    EXPECT_EQ(g_draws[0].colour, 0xff0000ffu);
    g_draws.clear();
    // Draws string 3 in the look of style 12, so the StartText named by that style is not used.
    graphics.DrawStringStyled(3, 12, 0, 0, 500);
    EXPECT_EQ(g_draws.at(0).text, "Gold:500");
    EXPECT_EQ(g_draws.at(0).font, "normal") << "font slot 1 by default";
}

TEST_F(GraphicsManagerTextTest, BadFormatsAndUnknownStylesNeverReadMissingArguments)
{
    LoadTables(kStrings, kStyles);
    graphics.DrawStyledText(11, 0, 0);                 // "Lv%d:%s" with nothing
    graphics.DrawStyledText(11, 0, 0, "Hero", 12);     // kinds swapped
    graphics.DrawStyledText(99, 0, 0, 1);              // unknown style
    // Arguments that do not fit the format leave the raw text to be drawn, while an unknown style
    // draws nothing: two draws from three calls.
    ASSERT_EQ(g_draws.size(), 2u);
    EXPECT_EQ(g_draws[0].text, "Lv%d:%s");
    EXPECT_EQ(g_draws[1].text, "Lv%d:%s");
}

TEST_F(GraphicsManagerTextTest, StyledTextIsCutAtNinetyNineBytes)
{
    LoadTables("1 %s Long\n", "20 Long\n");
    graphics.DrawStyledText(20, 0, 0, std::string(300, 'x'));
    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_EQ(g_draws[0].text.size(), 99u);
}

} // namespace

TEST_F(GraphicsManagerTextTest, AStyleTheTablesLackIsLoggedOnceHoweverOftenItIsDrawn)
{
    // The order matters: the scratch directory with its log folder exists and is current before
    // the log system starts, so the log file lands there. Destruction runs the other way round.
    TestSupport::ScratchDir dir;
    dir.Write("log/.keep", "");
    TestSupport::WorkingDir cwd(dir.Path());
    CLogSystem log;
    LoadTables(kStrings, kStyles);
    // A hovered role's name, drawn every frame for a second.
    for (int frame = 0; frame < 50; ++frame) {
        // The tables hold styles 10 to 12 only; 3 is the id of a string, not of a style. Style 3
        // is asked for a hundred times through two different methods.
        graphics.DrawStyledText(3, 100, 100);
        graphics.DrawNumberStyled(4, 12, "Num", 0, 0);
        graphics.DrawImageTextStyled(3, "12", 0, 0);
    }
    EXPECT_TRUE(g_draws.empty());
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    // The newline in the searched line keeps style 3 from matching a longer number such as 30.
    auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Unknown text style 3\n"), 1u) << text;
    EXPECT_EQ(count("Unknown text style 4\n"), 1u) << text;
}
