/*
 * Checks how a font puts glyphs into cells on 512 x 512 pages, and how text is measured, wrapped
 * and drawn from those pages. Loading a glyph writes its picture into a page kept by the font, and
 * drawing copies a changed page to a display surface before it draws from the cells. A recording
 * display takes the draws, and the tests work back from their positions to pen positions and
 * lines. Most expected values come from the font's own measurements, so they hold whatever the
 * exact widths are.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/files/PackFileSystem.h"
#include "gui/FontFace.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

// The sample game's font, as the program finds it from bin/.
const char* const kFontFile = "..\\Gui\\wqy-microhei.ttc";

class FontFaceTest : public ::testing::Test {
protected:
    // Declared before the pack file system, so it is in place when that one is constructed and is
    // still there when it is destroyed.
    TestSupport::OwnDataRoot workingDir;
    CPackFileSystem packFileSystem;
};

TEST_F(FontFaceTest, MeasuresCellsThatHoldTheIdeographs)
{
    CFontFace font(kFontFile, 16);
    ASSERT_TRUE(font.IsValid());
    EXPECT_GE(font.GetCellHeight(), 16);
    EXPECT_GE(font.GetCellWidth(), 16);
    // Only whole cells count: a cell 17 wide would give 512 / 17 = 30 in a row, with the rest of
    // the page width unused.
    EXPECT_EQ(font.GetGlyphsPerRow(), 512 / font.GetCellWidth());
    EXPECT_EQ(font.GetGlyphsPerPage(), font.GetGlyphsPerRow() * (512 / font.GetCellHeight()));
    // The first page exists before any glyph is loaded.
    EXPECT_EQ(font.GetPageCount(), 1u);
}

TEST_F(FontFaceTest, MissingFontFileGivesNoFont)
{
    // Create reports a font that cannot be used by returning null, here for a missing file and
    // below for sizes out of range.
    EXPECT_EQ(CFontFace::Create("..\\Gui\\NoSuchFont.ttf", 16), nullptr);
    EXPECT_EQ(CFontFace::Create(kFontFile, 0), nullptr);
    // Sizes whose glyphs cannot fit a page, up to ones that overflow 26.6 units.
    EXPECT_EQ(CFontFace::Create(kFontFile, 513), nullptr);
    // The 26.6 format has 64 units to a pixel, and 40000000 * 64 = 2560000000 is more than a
    // signed 32-bit number can hold.
    EXPECT_EQ(CFontFace::Create(kFontFile, 40000000), nullptr);
}

TEST_F(FontFaceTest, GlyphsFillTheCellsInOrderAndOpenNewPagesWhenFull)
{
    // A large size keeps the number of cells low, so the page fills quickly. Cells of 40 x 40, for
    // example, would give 12 x 12 = 144.
    CFontFace font(kFontFile, 40);
    ASSERT_TRUE(font.IsValid());
    ASSERT_TRUE(font.LoadGlyph(u'A'));
    const FontGlyph& first = font.GetGlyph(u'A');
    EXPECT_EQ(first.page, 0);
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.top, 0);
    EXPECT_GT(first.right, first.left);
    EXPECT_GT(first.advance, 0);

    ASSERT_TRUE(font.LoadGlyph(u'B'));
    EXPECT_EQ(font.GetGlyph(u'B').left, font.GetCellWidth());

    // Loading again takes no new cell.
    font.LoadGlyph(u'A');
    // Still two glyphs, so the next new one gets the third cell.
    EXPECT_EQ(font.GetGlyphCount(), 2);

    const int32_t perPage = font.GetGlyphsPerPage();
    // U+4E00 begins a long run of ideographs. When the loop ends, code is one past the last glyph
    // loaded, so the load after it needs a cell the full page does not have.
    char16_t code = 0x4E00;
    while (font.GetGlyphCount() < perPage) ASSERT_TRUE(font.LoadGlyph(code++));
    EXPECT_EQ(font.GetPageCount(), 1u);
    ASSERT_TRUE(font.LoadGlyph(code));
    EXPECT_EQ(font.GetPageCount(), 2u);
    // The new page starts over at its top left cell.
    EXPECT_EQ(font.GetGlyph(code).page, 1);
    EXPECT_EQ(font.GetGlyph(code).left, 0);
    EXPECT_EQ(font.GetGlyph(code).top, 0);
    EXPECT_EQ(font.GetPageName(1), font.GetPageName(0) + "-1");
}

TEST_F(FontFaceTest, TwoFontsOfOneFileAndSizeNameTheirPagesApart)
{
    CFontFace a(kFontFile, 16);
    CFontFace b(kFontFile, 16);
    EXPECT_NE(a.GetPageName(0), b.GetPageName(0));
}

TEST_F(FontFaceTest, FaintCoverageBecomesTransparent)
{
    // The page is filled with a marker value, so a pixel that was written can be told from one
    // left alone.
    std::vector<uint32_t> page(512 * 512, 0x12345678);
    // 49 and 50 lie on the two sides of the limit. Anything below 50 gets alpha 0, while 50 is
    // kept as it is, 0x32. The colour part is white either way.
    const uint8_t coverage[4] = {0, 49, 50, 255};
    CFontFace::WriteGreyBitmap(page.data(), 10, 20, 14, 21, coverage, 4, 4, 1);
    EXPECT_EQ(page[20 * 512 + 10], 0x00ffffffu);
    EXPECT_EQ(page[20 * 512 + 11], 0x00ffffffu);
    EXPECT_EQ(page[20 * 512 + 12], 0x32ffffffu);
    EXPECT_EQ(page[20 * 512 + 13], 0xffffffffu);
    EXPECT_EQ(page[20 * 512 + 14], 0x12345678u) << "nothing outside the cell";

    // 0xA0 is 1010 0000 in binary. The bits are read from the highest down, so the three pixels
    // are set, clear, set. A clear bit writes plain 0, unlike faint coverage, which keeps the
    // white colour part.
    const uint8_t bits[1] = {0xA0};
    CFontFace::WriteMonoBitmap(page.data(), 0, 0, 3, 1, bits, 1, 3, 1);
    EXPECT_EQ(page[0], 0xffffffffu);
    EXPECT_EQ(page[1], 0u);
    EXPECT_EQ(page[2], 0xffffffffu);
}

TEST_F(FontFaceTest, WrapsAtTheMaximumWidthOnlyWhenOneIsGiven)
{
    CFontFace font(kFontFile, 20);
    TestSupport::RecordingDisplay display;
    const std::u16string text = u"\u4e00\u4e01\u4e02";
    font.LoadGlyph(text[0]);
    const int32_t advance = font.GetGlyph(text[0]).advance;
    // The pen positions below are multiples of one advance, so they would mean nothing if the
    // three characters differed in width.
    ASSERT_EQ(font.GetTextWidthW(text), 3 * advance) << "the test wants ideographs of one width";

    // The pen position each glyph was drawn from.
    auto pen = [&](size_t i) {
        // This undoes what drawing adds to the pen: the bearing across, and the cell height and
        // top offset down.
        const FontGlyph& g = font.GetGlyph(text[i]);
        return VyLib::IntPos(display.draws[i].x - g.bearingX, display.draws[i].y - font.GetCellHeight() - g.topOffset);
    };
    // The first use of each character wraps as its later uses do.
    for (int pass = 0; pass < 2; ++pass) {
        display.draws.clear();
        // The width is two and a half advances. Two glyphs fit, and the third would end at 3
        // advances, so it starts a new line at x = 100, one cell height lower.
        font.DrawTextW(&display, text, 100, 50, 0xffffffff, 2 * advance + advance / 2, 0.0f);
        ASSERT_EQ(display.draws.size(), 3u);
        EXPECT_EQ(pen(0), VyLib::IntPos(100, 50));
        EXPECT_EQ(pen(1), VyLib::IntPos(100 + advance, 50));
        EXPECT_EQ(pen(2), VyLib::IntPos(100, 50 + font.GetCellHeight()));
    }
    display.draws.clear();
    // A maximum width of 0 turns wrapping off, and the third glyph stays on the line at 100 + 2 *
    // advance.
    font.DrawTextW(&display, text, 100, 50, 0xffffffff, 0, 0.0f);
    ASSERT_EQ(display.draws.size(), 3u);
    EXPECT_EQ(pen(2), VyLib::IntPos(100 + 2 * advance, 50));
}

// The lines Latin text is drawn on, with its blanks: `gbk` is drawn, `shown`
// is the same text as it reads on screen (the table's blanks as spaces).
std::vector<std::string> DrawnLines(CFontFace& font, const std::string& gbk, const std::string& shown, int32_t maxWidth)
{
    TestSupport::RecordingDisplay display;
    font.DrawText(&display, gbk.c_str(), 0, 0, 0xffffffff, maxWidth, 0.0f);
    std::vector<std::string> lines(1);
    // Index of the next recorded draw. It runs behind the position in the text, since blanks are
    // in the text but leave no draw.
    size_t drawn = 0;
    int32_t lastTop = 0;
    for (const char c : shown) {
        // A blank has no picture: it goes with the line it follows.
        if (c == ' ') {
            lines.back() += c;
            continue;
        }
        // With fewer draws than characters the rest of the text is left out, so the comparison in
        // the calling test fails without reading past the end.
        if (drawn >= display.draws.size()) break;
        // Taking off the glyph's own offset leaves a height that is the same for all glyphs of a
        // line, tall or low, so a change means a new line.
        const int32_t top = display.draws[drawn].y - font.GetGlyph(char16_t(c)).topOffset;
        // The count goes up on every drawn character, because the left side of the && is always
        // evaluated. The first glyph never opens a line, as one is already there.
        if (drawn++ > 0 && top != lastTop) lines.emplace_back();
        lastTop = top;
        lines.back() += c;
    }
    return lines;
}

// Latin text wraps between words: a word that does not fit the rest of its
// line starts the next one whole, a blank that reaches the width ends its
// line, and only a word wider than a whole line breaks inside it.
TEST_F(FontFaceTest, LatinTextWrapsBetweenWordsAndBreaksOnlyAWordWiderThanALine)
{
    CFontFace font(kFontFile, 14);
    ASSERT_TRUE(font.IsValid());
    // The widths are put together from measured words, so the cases do not depend on how many
    // pixels the font gives a letter.
    const int32_t word = font.GetTextWidthW(u"game");
    const int32_t blank = font.GetTextWidthW(u" ");
    // In the row with \xa1\xa1 the literal is split, since the "c" of "cannot" is a hex digit and
    // would be taken into the escape.
    const struct {
        const char* gbk;
        const char* shown;
        int32_t width;
        std::vector<std::string> expected;
    } cases[] = {
        {"the game cannot", "the game cannot", 2 * word + blank, {"the game ", "cannot"}},
        {"game cannot", "game cannot", 2 * word + blank, {"game ", "cannot"}},
        {"game\xa1\xa1" "cannot", "game cannot", 2 * word + blank, {"game ", "cannot"}},   // the table's blank
        {"game game", "game game", word, {"game ", "game"}},   // the blank at the width ends the line
        {"game game", "game game", 0, {"game game"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawnLines(font, c.gbk, c.shown, c.width), c.expected) << c.gbk << " in " << c.width;
    // A word wider than a line fills each line it needs.
    const std::vector<std::string> cut = DrawnLines(font, "a unbreakableword", "a unbreakableword", 2 * word);
    // One line for "a " and at least two for the long word, which moves to a line of its own
    // before it is broken.
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut[0], "a ");
    std::string rejoined;
    for (size_t i = 1; i < cut.size(); ++i) {
        // Each piece has to fit, and the pieces joined must give the word back, so no letter is
        // lost or drawn twice at a break.
        EXPECT_LE(font.GetTextWidth(cut[i].c_str()), 2 * word) << cut[i];
        rejoined += cut[i];
    }
    EXPECT_EQ(rejoined, "unbreakableword");
}

// The box that refuses a save of a version the game does not know (350
// pixels of text) breaks its lines between words at every size the game
// draws, the table's blanks included.
TEST_F(FontFaceTest, TheRefusalOfAnUnknownVersionBreaksItsLinesBetweenWords)
{
    const std::string shown =
        "This save cannot be loaded: it was saved in version -1234, which the game cannot read.";
    std::string gbk;
    // Each space becomes the two-byte blank, while the other characters stay single bytes. The
    // text in shown keeps its spaces, which is the form DrawnLines compares against.
    for (const char c : shown) gbk += c == ' ' ? std::string("\xa1\xa1") : std::string(1, c);
    for (int32_t size : {12, 14, 18}) {
        CFontFace font(kFontFile, size);
        ASSERT_TRUE(font.IsValid());
        const std::vector<std::string> lines = DrawnLines(font, gbk, shown, 350);
        EXPECT_GE(lines.size(), 2u) << size << ": the text is wider than the box";
        std::string rejoined;
        for (size_t i = 0; i < lines.size(); ++i) {
            // A line that ends in a blank was broken between words. The last line is left out
            // because the text ends with a full stop.
            if (i + 1 < lines.size()) EXPECT_EQ(lines[i].back(), ' ') << size << ": \"" << lines[i] << "\"";
            rejoined += lines[i];
        }
        EXPECT_EQ(rejoined, shown) << size;
    }
}

TEST_F(FontFaceTest, GbkAndUtf16FormsAgree)
{
    CFontFace font(kFontFile, 16);
    const std::string gbk = "\xBF\xAA\xCA\xBC\xD7\xB0\xD4\xD8 Go";   // 开始装载 Go
    EXPECT_EQ(font.GetTextWidth(gbk.c_str()), font.GetTextWidthW(u"\u5f00\u59cb\u88c5\u8f7d Go"));
    EXPECT_EQ(font.GetTextWidth("New\xa1\xa1game"), font.GetTextWidthW(u"New game"))
        << "the table's blank between Latin words draws as a space";
    EXPECT_EQ(font.GetTextWidth(""), 0);
    EXPECT_EQ(font.GetTextWidthW(u""), 0);
}

TEST_F(FontFaceTest, GlyphsDrawFromTheirCellsAndPagesGoUpOnlyWhenChanged)
{
    CFontFace font(kFontFile, 16);
    TestSupport::RecordingDisplay display;
    // Four bytes make two characters, so two draws are expected, both from the one page surface
    // created.
    font.DrawText(&display, "\xBF\xAA\xCA\xBC", 10, 20, 0xff00ff00, 0, -1.0f);
    ASSERT_EQ(display.draws.size(), 2u);
    ASSERT_EQ(display.created.size(), 1u);
    TestSupport::MemorySurface* page = display.created[0];
    EXPECT_EQ(page->name, font.GetPageName(0));
    EXPECT_EQ(page->locks, 1) << "one upload for the whole line";
    const FontGlyph& glyph = font.GetGlyph(u'\u5f00');
    EXPECT_EQ(display.draws[0].source, VyLib::IntRect(glyph.left, glyph.top, glyph.right, glyph.bottom));
    EXPECT_EQ(display.draws[0].x, 10 + glyph.bearingX);
    EXPECT_EQ(display.draws[0].y, 20 + font.GetCellHeight() + glyph.topOffset);
    EXPECT_EQ(display.draws[0].colour, 0xff00ff00u);
    // The surface must match the font's own copy over the whole page and not just in the two cells
    // used.
    EXPECT_EQ(page->pixels, std::vector<uint32_t>(font.GetPagePixels(0), font.GetPagePixels(0) + 512 * 512));

    font.DrawText(&display, "\xBF\xAA\xCA\xBC", 10, 20, 0xff00ff00, 0, -1.0f);
    EXPECT_EQ(page->locks, 1) << "cached glyphs need no upload";
    // "A" was not loaded before, so it changes the page and causes the second upload. The two
    // lines drawn earlier needed one between them.
    font.DrawText(&display, "A", 10, 20, 0xff00ff00, 0, -1.0f);
    EXPECT_EQ(page->locks, 2);
}

TEST_F(FontFaceTest, FontAdjustmentMovesGlyphsAndWidensNewOnes)
{
    CFontFace font(kFontFile, 16);
    TestSupport::RecordingDisplay display;
    // "A" is loaded before the adjustment is set and "B" after it, which separates what is applied
    // on loading from what is applied on drawing.
    font.LoadGlyph(u'A');
    const int32_t plain = font.GetGlyph(u'A').advance;
    // The first number moves a glyph to the right when it is drawn, and the third is added to the
    // advance when it is loaded.
    const int32_t adjust[3] = {3, 4, 2};
    CFontFace::SetFontAdjust(adjust);
    font.LoadGlyph(u'B');
    const int32_t drawnAdvance = font.DrawGlyph(&display, u'A', 0, 0, 0xffffffff, 0.0f);
    // The adjustment belongs to the class and reaches every font. It has to be reset before the
    // reference font loads its "B", and so that it does not carry over into other tests.
    CFontFace::SetFontAdjust(nullptr);
    EXPECT_EQ(drawnAdvance, plain) << "an advance is fixed when the glyph is loaded";
    CFontFace reference(kFontFile, 16);
    reference.LoadGlyph(u'B');
    // Both fonts have the same file and size, so the difference of 2 can only come from the
    // adjustment.
    EXPECT_EQ(font.GetGlyph(u'B').advance, reference.GetGlyph(u'B').advance + 2);
    ASSERT_EQ(display.draws.size(), 1u);
    // The old "A" is still moved by 3, although its advance did not change.
    EXPECT_EQ(display.draws[0].x, 3 + font.GetGlyph(u'A').bearingX);
}

// The interface's texts are English: at each of the game's three sizes the
// font has every printable ASCII character, inked inside its own cell.
TEST_F(FontFaceTest, DrawsEveryPrintableAsciiCharacterAtTheGameSizes)
{
    for (int32_t size : {12, 14, 18}) {
        CFontFace font(kFontFile, size);
        ASSERT_TRUE(font.IsValid()) << size;
        // The space is checked apart from the others: it needs an advance to move the pen, but it
        // has no ink to look for.
        ASSERT_TRUE(font.LoadGlyph(u' '));
        EXPECT_GT(font.GetGlyph(u' ').advance, 0) << size;
        for (char16_t code = u'!'; code <= u'~'; ++code) {
            ASSERT_TRUE(font.LoadGlyph(code));
            const FontGlyph& glyph = font.GetGlyph(code);
            const char shown = static_cast<char>(code);
            EXPECT_GT(glyph.advance, 0) << size << " '" << shown << "'";
            EXPECT_GT(glyph.right, glyph.left) << size << " '" << shown << "'";
            EXPECT_GT(glyph.bottom, glyph.top) << size << " '" << shown << "'";
            // The comparison is strict: a glyph as wide or as high as its cell counts as cut,
            // since it may have lost its edge.
            EXPECT_LT(glyph.right - glyph.left, font.GetCellWidth()) << size << " '" << shown << "' is cut";
            EXPECT_LT(glyph.bottom - glyph.top, font.GetCellHeight()) << size << " '" << shown << "' is cut";
            const uint32_t* page = font.GetPagePixels(static_cast<size_t>(glyph.page));
            // Counts the pixels inside the glyph's rectangle whose alpha, the top byte, is not 0.
            // A rectangle of the right size with nothing in it would pass the checks above but
            // fail this one.
            int32_t ink = 0;
            for (int32_t y = glyph.top; y < glyph.bottom; ++y)
                for (int32_t x = glyph.left; x < glyph.right; ++x)
                    ink += page[static_cast<size_t>(y) * CFontFace::kPageSize + static_cast<size_t>(x)] >> 24 != 0;
            EXPECT_GT(ink, 0) << size << " '" << shown << "'";
        }
    }
}

} // namespace
