// A block of tagged text in a rectangle: green "[g]", red "[r]", big-font
// "[big]" and link "[hr]" runs, "[br]" line breaks, wrapped at the
// rectangle's width, revealed character by character over real time,
// measured and cut into pages by height.
//
// Tags are parsed once per text; layout is redone at every draw and every
// measurement from the advances stored at parse time. Fonts are taken from
// the graphics facade by name each time; a name the facade does not know
// counts as a font of height 0 whose glyphs have no width and draw nothing.
// Not a window: when it draws, link runs under the mouse position last seen
// by the window manager's active screen take the hover colour (no manager
// or no screen: the mouse is nowhere). Plain value: copying a board copies
// its settings and text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

class CFont;

struct RichGlyph {
    bool visible = false;
    uint32_t colour = 0;
    bool big = false;
    char16_t code = 0;
    int32_t advance = 0;
    // On the first letter of a Latin word: the whole word's advance, so the
    // word wraps whole. Ideographs wrap one by one.
    int32_t wordAdvance = 0;
    VyLib::IntRect rect;
    bool link = false;
};

class CRichTextBoard {
public:
    static constexpr uint32_t kGreen = 0xff4db76b;
    static constexpr uint32_t kRed = 0xffff0000;
    static constexpr uint32_t kLink = 0xff001eff;
    static constexpr uint32_t kLinkHover = 0xff7585ff;
    static constexpr uint32_t kShadow = 0x99000000;

    CRichTextBoard() = default;
    virtual ~CRichTextBoard() = default;

    void SetRect(const VyLib::IntRect& rect) { m_rect = rect; }
    const VyLib::IntRect& GetRect() const { return m_rect; }
    void SetFonts(const std::string& bigFont, const std::string& normalFont);
    void SetLineHeight(int32_t height);
    int32_t GetLineHeight() const { return m_lineHeight; }
    void SetTextColor(uint32_t colour) { m_defaultColour = colour; }
    void SetShadow(bool shadow);
    void SetRevealInterval(uint32_t interval) { m_revealInterval = interval; }
    // GBK text (GB/BIG5 conversion when the code pages differ).
    void SetText(const std::string& text);
    void SetTextW(const std::u16string& text);
    void Clear();
    uint32_t StartReveal();
    bool IsRevealStarted() const { return m_revealStart != 0; }
    bool IsRevealDone() const;
    void FinishReveal();
    uint32_t GetRevealEndTime() const;
    int32_t GetTextHeight() const;
    VyLib::IntPos Measure() const;
    // The index at which to cut the text so that the first part holds the
    // lines that start within height pixels, laid out as Draw lays them out;
    // -1 when everything fits (trailing breaks and tags included). rest, when
    // given, takes where the next page starts: after the "[br]" that ends
    // the page, so that the next page does not open with an empty line.
    int32_t FindPageBreak(int32_t height, int32_t* rest = nullptr) const;
    void Draw();
    // The rectangles and link colours for a mouse at the given point.
    void UpdateGlyphRects(const VyLib::IntPos& mouse);

    const std::vector<RichGlyph>& GetGlyphs() const { return m_glyphs; }
    const std::u16string& GetText() const { return m_text; }

private:
    void ParseTags();
    void MeasureWords();
    bool WrapsBefore(const RichGlyph& glyph, int32_t x) const;
    bool IsLineBreak(size_t i) const;
    int32_t BigLineHeight() const;
    // Runs the line layout over the visible glyphs: place(i, x, y) for each
    // placed glyph, and lineEnd(i, lineBreak, nextTop) before each line ends,
    // at the "[br]" at i or before the glyph i that wraps, with the top of
    // the line that follows; either returns false to stop. Returns the
    // height of everything laid out, the last line included.
    template <class Place, class LineEnd>
    int32_t Layout(bool wrap, Place place, LineEnd lineEnd) const;

    uint32_t m_revealInterval = 0;
    std::string m_bigFont = "BaseTextType";
    std::string m_normalFont = "BaseSmallTextType";
    VyLib::IntRect m_rect;
    std::u16string m_text;
    uint32_t m_revealStart = 0;
    int32_t m_lineHeight = 26;
    std::vector<RichGlyph> m_glyphs;
    uint32_t m_defaultColour = 0xff583a37;
    uint32_t m_styleFlags = 0;
};
