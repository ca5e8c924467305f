/*
 * Tests how the rich text board lays out, colours, reveals and pages its text. The board draws
 * through fixed-width fonts that write each glyph to g_draws, and the tests read positions and
 * colours from there. Time comes from g_now, which a test moves by hand to step the reveal. The
 * usual order is to set the text, draw, then check the recorded glyphs, as Drawn empties the
 * record before each drawing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "gui/RichTextBoard.h"

namespace {

// Normal glyphs are 10 wide in a 20-pixel cell, big ones 16 wide in a
// 30-pixel cell; draws are recorded.
struct GlyphDraw {
    char16_t code;
    int32_t x, y;
    uint32_t colour;
};
// Shared by all FixedFont objects, since they are made inside the factory and the tests hold no
// pointer to them.
std::vector<GlyphDraw> g_draws;
// The graphics manager's clock, in milliseconds; it moves only when a test changes it.
uint32_t g_now = 1000;

class FixedFont : public CFont {
public:
    FixedFont(int32_t advance, int32_t height) : m_advance(advance), m_height(height) {}
    int32_t DrawGlyph(VyLib::CDisplay*, char16_t code, int32_t x, int32_t y, uint32_t colour, float) override
    {
        g_draws.push_back({code, x, y, colour});
        return m_advance;
    }
    // Whole-string drawing records nothing, so text shows up in the tests only if the board draws
    // it glyph by glyph.
    void DrawTextW(VyLib::CDisplay*, const char16_t*, size_t, int32_t, int32_t, uint32_t, int32_t, float) override {}
    void DrawText(VyLib::CDisplay*, const char*, int32_t, int32_t, uint32_t, int32_t, float) override {}
    int32_t GetTextWidthW(const char16_t*, size_t length) override { return m_advance * static_cast<int32_t>(length); }
    int32_t GetTextWidth(const char*) override { return 0; }
    int32_t GetCellHeight() const override { return m_height; }

private:
    int32_t m_advance, m_height;
};

// The size is ignored, and each file name except "big" gives the normal font.
std::unique_ptr<CFont> MakeFont(const std::string& file, int32_t)
{
    return file == "big" ? std::make_unique<FixedFont>(16, 30) : std::make_unique<FixedFont>(10, 20);
}

class RichTextBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_draws.clear();
        g_now = 1000;
        // The factory has to be set before the fonts are loaded, or LoadFont would not make
        // FixedFonts. The board uses these two names without being told them: "BaseTextType" for
        // [big] text and "BaseSmallTextType" for the rest.
        graphics.SetFontFactory(MakeFont);
        graphics.LoadFont("BaseTextType", "big", 18);
        graphics.LoadFont("BaseSmallTextType", "small", 12);
        board.SetRect(VyLib::IntRect(100, 50, 200, 300));   // 100 wide: 9 normal glyphs a line
    }

    // Visible text and colours as drawn.
    std::u16string Drawn()
    {
        // Without this the glyphs of an earlier drawing would be counted again.
        g_draws.clear();
        board.Draw();
        std::u16string text;
        for (const GlyphDraw& d : g_draws) text += d.code;
        return text;
    }

    CGraphicsManager graphics{[]() { return g_now; }};
    CRichTextBoard board;
};

TEST_F(RichTextBoardTest, TagsColourTheirRunsAndHideThemselves)
{
    const uint32_t plain = 0xff583a37;
    struct Case {
        std::u16string text;
        std::u16string shown;
        std::vector<uint32_t> colours;
    };
    const uint32_t g = CRichTextBoard::kGreen, r = CRichTextBoard::kRed;
    // Closing tags without an opening one differ: a lone [/big] stays as seven visible characters,
    // while a lone [/g] is hidden and colours nothing. In the nested case the first [/g] ends the
    // run, so the inner [g] is shown in green.
    const Case cases[] = {
        {u"[g]a[/g]b[r]c[/r]", u"abc", {g, plain, r}},
        {u"[g][r]x[/r][/g]", u"x", {g}},                       // green wins over red
        {u"[g]a[g]b[/g]", u"a[g]b", {g, g, g, g, g}},          // a nested opening tag stays text
        {u"[g]ab", u"ab", {plain, plain}},                     // unclosed: hidden, marks nothing
        {u"[/big]x", u"[/big]x", std::vector<uint32_t>(7, plain)},
        {u"[/g]x", u"x", {plain}},
        {u"[big]A[/big]b", u"Ab", {plain, plain}},
    };
    for (const Case& c : cases) {
        board.SetTextW(c.text);
        EXPECT_EQ(Drawn(), c.shown);
        std::vector<uint32_t> colours;
        for (const GlyphDraw& d : g_draws) colours.push_back(d.colour);
        EXPECT_EQ(colours, c.colours);
    }
}

TEST_F(RichTextBoardTest, WrapsAtTheWidthAndBreaksAtBrTags)
{
    board.SetTextW(u"abcdefghijkl");
    Drawn();
    ASSERT_EQ(g_draws.size(), 12u);
    EXPECT_EQ(g_draws[8].y, 50);
    EXPECT_EQ(g_draws[9].x, 100) << "x + advance reaching the width starts a new line";
    // A line of normal glyphs is 26 high, the 20-pixel cell plus 6, so two lines make 52.
    EXPECT_EQ(g_draws[9].y, 50 + 26);
    EXPECT_EQ(board.GetTextHeight(), 52);

    board.SetTextW(u"a[br]b");
    EXPECT_EQ(Drawn(), u"ab");
    EXPECT_EQ(g_draws[1].x, 100);
    EXPECT_EQ(g_draws[1].y, 76);
    // The width is that of the widest line, here a single glyph of 10.
    EXPECT_EQ(board.Measure(), VyLib::IntPos(10, 52));
}

TEST_F(RichTextBoardTest, LatinWordsWrapWholeAndIdeographsOneByOne)
{
    // 9 glyphs a line: "abc defgh" fits, so "ij" wraps whole; a green word
    // keeps its tags inside; a word longer than a line still wraps letters.
    const struct {
        std::u16string text;
        size_t firstOfLineTwo;   // index among the drawn glyphs
    } cases[] = {
        {u"abc defgh ij", 10},
        {u"abcdef [g]ghij[/g]kl", 7},
        {u"abcdef ghijklmnopqrstu", 7},
        {u"\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00 ab", 8},
        {u"\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00", 9},
    };
    // The glyph before the wrapped word must still be on line one, even a space. In "abc defgh ij"
    // the nine glyphs end at 90 and the space at index 9 would reach the width of 100, yet it
    // stays there and 'i' at index 10 opens line two.
    for (const auto& c : cases) {
        board.SetTextW(c.text);
        Drawn();
        ASSERT_GT(g_draws.size(), c.firstOfLineTwo) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(g_draws[c.firstOfLineTwo].x, 100) << c.firstOfLineTwo;
        EXPECT_EQ(g_draws[c.firstOfLineTwo].y, 76) << c.firstOfLineTwo;
        EXPECT_EQ(g_draws[c.firstOfLineTwo - 1].y, 50) << c.firstOfLineTwo;
    }
    board.SetTextW(u"abcdef ghij");
    // The second line starts at 26, within 30, so there is no break, although the text is 52 high.
    EXPECT_EQ(board.FindPageBreak(30), -1) << "two lines fit in 30 pixels after the first";
    EXPECT_EQ(board.GetTextHeight(), 52);
}

TEST_F(RichTextBoardTest, LineWithABigCharacterIsTaller)
{
    board.SetTextW(u"a[big]B[/big][br]c");
    Drawn();
    ASSERT_EQ(g_draws.size(), 3u);
    EXPECT_EQ(g_draws[1].code, u'B');
    // The 6 pixels of spacing stay and the taller cell replaces the normal one: the first line is
    // 26 - 20 + 30 = 36 high, so 'c' is drawn at 86.
    EXPECT_EQ(g_draws[2].y, 50 + 26 - 20 + 30);
    EXPECT_EQ(board.GetTextHeight(), 36 + 26);
}

TEST_F(RichTextBoardTest, EmptyBoardIsOneLineHigh)
{
    // Without text the height is still one normal line, while the measured width is 0.
    EXPECT_EQ(board.GetTextHeight(), 26);
    EXPECT_EQ(board.Measure(), VyLib::IntPos(0, 26));
    EXPECT_EQ(board.FindPageBreak(100), -1);
}

TEST_F(RichTextBoardTest, RevealShowsOneMoreCharacterEachInterval)
{
    board.SetRevealInterval(50);
    board.SetTextW(u"abcdef");
    // The first character shows at once, and each full interval adds one: after 100 ms at 50 ms
    // each, 1 + 2 = 3.
    board.StartReveal();
    EXPECT_EQ(Drawn(), u"a");
    g_now += 100;
    EXPECT_EQ(Drawn(), u"abc");
    EXPECT_FALSE(board.IsRevealDone());
    board.FinishReveal();
    EXPECT_TRUE(board.IsRevealDone());
    EXPECT_EQ(Drawn(), u"abcdef");
    // New text drops the reveal, so "xy" shows in full until StartReveal is called again.
    board.SetTextW(u"xy");
    EXPECT_FALSE(board.IsRevealStarted());
    EXPECT_EQ(Drawn(), u"xy");
}

TEST_F(RichTextBoardTest, LineBreakCountsOnceInTheRevealAndFourTimesTowardItsEnd)
{
    board.SetRevealInterval(10);
    board.SetTextW(u"a[br]bc");
    const uint32_t start = board.StartReveal();
    g_now += 10;
    EXPECT_EQ(Drawn(), u"a") << "the break is the second revealed character";
    g_now += 10;
    EXPECT_EQ(Drawn(), u"ab");
    // Three letters count one interval each and the break four, 7 in all. The last letter is due
    // after 30 ms, but the reveal is done only at 70.
    EXPECT_EQ(board.GetRevealEndTime(), start + 7 * 10);
    g_now = start + 69;
    EXPECT_FALSE(board.IsRevealDone());
    g_now = start + 70;
    EXPECT_TRUE(board.IsRevealDone());
}

TEST_F(RichTextBoardTest, PageBreakCutsAfterTheLinesThatFit)
{
    // Three lines of 26 pixels: 9 + 9 + 2 characters.
    board.SetTextW(u"abcdefghijklmnopqrst");
    EXPECT_EQ(board.FindPageBreak(100), -1);
    // Lines start at 0, 26 and 52. The third is past 30, so the cut is at 18, its first character.
    EXPECT_EQ(board.FindPageBreak(30), 18 - 1 + 1) << "cut where the third line starts";
    board.SetTextW(u"ab[br]cd[br]ef");
    int32_t rest = -1;
    // Positions count the tags' own characters: the second [br] takes indices 8 to 11. The page
    // ends before it and the next begins at 12, so neither page holds the break.
    EXPECT_EQ(board.FindPageBreak(30, &rest), 8) << "the break that ends the line past the height";
    EXPECT_EQ(rest, 12) << "the next page starts after that break";
}

TEST_F(RichTextBoardTest, HoveringALinkLightsTheWholeRun)
{
    board.SetTextW(u"x[hr]link[/hr]y");
    // The 'i' covers 120 to 130, as 'x' and 'l' take 10 pixels each from 100.
    board.UpdateGlyphRects(VyLib::IntPos(125, 60));   // over the 'i'
    std::vector<uint32_t> colours;
    for (const RichGlyph& g : board.GetGlyphs())
        if (g.visible) colours.push_back(g.colour);
    const uint32_t plain = 0xff583a37, hover = CRichTextBoard::kLinkHover;
    EXPECT_EQ(colours, (std::vector<uint32_t>{plain, hover, hover, hover, hover, plain}));
    board.UpdateGlyphRects(VyLib::IntPos(0, 0));
    colours.clear();
    // Just four glyphs carry the link mark, so the hidden characters of the tags do not count as
    // part of it.
    for (const RichGlyph& g : board.GetGlyphs())
        if (g.link) colours.push_back(g.colour);
    EXPECT_EQ(colours, std::vector<uint32_t>(4, CRichTextBoard::kLink));
}

TEST_F(RichTextBoardTest, ShadowIsDrawnFirstTwoPixelsDownAndRight)
{
    board.SetShadow(true);
    board.SetTextW(u"a");
    Drawn();
    // One character gives two draws, so Drawn would return each letter twice with the shadow on.
    ASSERT_EQ(g_draws.size(), 2u);
    EXPECT_EQ(g_draws[0].x, 102);
    EXPECT_EQ(g_draws[0].y, 52);
    EXPECT_EQ(g_draws[0].colour, CRichTextBoard::kShadow);
    EXPECT_EQ(g_draws[1].x, 100);
}

TEST_F(RichTextBoardTest, UnknownFontsDrawNothingAndNeverCrash)
{
    // Neither name was loaded, so the board has no font for big or normal text.
    board.SetFonts("NoBig", "NoNormal");
    board.SetTextW(u"[big]a[/big]b[br]c");
    EXPECT_EQ(Drawn(), u"");
    // The [br] starts at index 13 and still ends the page, so lines are laid out even when no
    // glyph can be drawn.
    EXPECT_EQ(board.FindPageBreak(10), 13);
}

} // namespace
