/*
 * Turns tagged text into one glyph record per character, then walks those records to draw,
 * measure, page and hit-test them. Setting a text parses it at once and fixes each glyph's colour,
 * font choice and advance, so fonts and default colour have to be set before the text; the
 * rectangle and line height are read afresh by each walk. The wrapped walks share Layout and
 * differ only in their callbacks, so drawing, height and page cuts agree on where lines end. A new
 * text resets the reveal, which is therefore started after it.
 */
#include "gui/RichTextBoard.h"

#include <algorithm>

#include "engine/files/CodePage.h"
#include "engine/text/Font.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/VyWindow.h"
#include "gui/VyWindowManager.h"

namespace {

CFont* FontNamed(const std::string& name)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->FindFont(name) : nullptr;
}

int32_t HeightOf(const std::string& name)
{
    CFont* font = FontNamed(name);
    return font ? font->GetCellHeight() : 0;
}

// Marks one kind of run; see ParseTags.
void MarkRuns(const std::u16string& text, const std::u16string& open, const std::u16string& close,
              bool closeFromOpen, std::vector<bool>& hidden, std::vector<bool>& marked)
{
    // A closer is normally sought from the same point as the opener, so a stray one is hidden and
    // marks nothing: in "[/g]a[g]b[/g]" the first turn finds the opener at 5 and the closer at 0,
    // the second pairs 5 with 9. With closeFromOpen the search starts at the opener, so a closer
    // before it stays visible text. An opener without a closer is hidden but marks nothing.
    size_t p = 0;
    for (;;) {
        const size_t o = text.find(open, p);
        if (o != std::u16string::npos) std::fill_n(hidden.begin() + o, open.size(), true);
        size_t c = std::u16string::npos;
        if (!closeFromOpen)
            c = text.find(close, p);
        else if (o != std::u16string::npos)
            c = text.find(close, o);
        if (c == std::u16string::npos) return;
        std::fill_n(hidden.begin() + c, close.size(), true);
        if (o != std::u16string::npos && o < c) std::fill(marked.begin() + o, marked.begin() + c, true);
        p = c + 1;
    }
}

// The mouse as the active screen last saw it; far off-screen without one.
VyLib::IntPos ActiveScreenMouse()
{
    const CVyWindowManager* manager = GetWindowManager();
    const CVyWindow* screen = manager ? manager->GetActiveScreen() : nullptr;
    return screen ? screen->GetMousePos() : VyLib::IntPos(-100000, -100000);
}

} // namespace

void CRichTextBoard::SetFonts(const std::string& bigFont, const std::string& normalFont)
{
    m_bigFont = bigFont;
    m_normalFont = normalFont;
    // Only ever raises the line height, so a larger value set earlier survives a switch to a
    // smaller font.
    m_lineHeight = std::max(m_lineHeight, HeightOf(m_normalFont));
}

void CRichTextBoard::SetLineHeight(int32_t height) { m_lineHeight = std::max(height, HeightOf(m_normalFont)); }

void CRichTextBoard::SetShadow(bool shadow)
{
    m_styleFlags = shadow ? (m_styleFlags | 1u) : (m_styleFlags & ~1u);
}

void CRichTextBoard::SetText(const std::string& text)
{
    m_revealStart = 0;
    m_text = GbkToWide(text, true);
    ParseTags();
}

void CRichTextBoard::SetTextW(const std::u16string& text)
{
    m_revealStart = 0;
    m_text = text;
    ParseTags();
}

void CRichTextBoard::Clear()
{
    m_glyphs.clear();
    m_revealStart = 0;
}

uint32_t CRichTextBoard::StartReveal()
{
    m_revealStart = CurrentRealTime();
    return m_revealStart;
}

bool CRichTextBoard::IsRevealDone() const
{
    // A start of 0 means not started, and the interval test also guards the division. Tag
    // characters count here although Draw skips them: "[g]ab[/g]" at 50 ms has 9 records and is
    // done at 450 ms, while both letters are drawn from 50 ms on.
    if (m_revealStart == 0 || m_revealInterval == 0) return true;
    return (CurrentRealTime() - m_revealStart) / m_revealInterval >= m_glyphs.size();
}

void CRichTextBoard::FinishReveal()
{
    // Moves the start back by the whole duration, so the elapsed time covers every record. The
    // result may wrap below zero; the unsigned subtraction from the clock undoes that.
    m_revealStart -= static_cast<uint32_t>(m_glyphs.size()) * m_revealInterval;
}

uint32_t CRichTextBoard::GetRevealEndTime() const
{
    return m_revealStart + static_cast<uint32_t>(m_glyphs.size()) * m_revealInterval;
}

void CRichTextBoard::ParseTags()
{
    const size_t n = m_text.size();
    std::vector<bool> hidden(n), green(n), red(n), big(n), link(n);
    // Four independent passes over the unchanged text, so runs of different
    // kinds may overlap or nest freely.
    MarkRuns(m_text, u"[g]", u"[/g]", false, hidden, green);
    MarkRuns(m_text, u"[r]", u"[/r]", false, hidden, red);
    MarkRuns(m_text, u"[big]", u"[/big]", true, hidden, big);
    MarkRuns(m_text, u"[hr]", u"[/hr]", false, hidden, link);

    CFont* bigFont = FontNamed(m_bigFont);
    CFont* normalFont = FontNamed(m_normalFont);
    // Records stay index for index with m_text, so the indices of FindPageBreak fit the text. Tag
    // characters keep the default record, invisible and with code 0.
    m_glyphs.assign(n, RichGlyph());
    for (size_t i = 0; i < n; ++i) {
        if (hidden[i]) continue;
        RichGlyph& glyph = m_glyphs[i];
        glyph.visible = true;
        glyph.code = m_text[i];
        // Green wins where green and red runs overlap; link runs are recoloured later by
        // UpdateGlyphRects.
        glyph.colour = green[i] ? kGreen : red[i] ? kRed : m_defaultColour;
        glyph.big = big[i];
        glyph.link = link[i];
        CFont* font = glyph.big ? bigFont : normalFont;
        glyph.advance = font ? font->GetTextWidthW(&glyph.code, 1) : 0;
    }
    MeasureWords();
}

// A blank that reaches the width ends its line where it stands, so the next
// line starts with the next word.
bool CRichTextBoard::WrapsBefore(const RichGlyph& glyph, int32_t x) const
{
    if (glyph.code == u' ') return false;
    // A glyph has to end strictly inside the width. At width 100 and x 70, the 10-wide first
    // letter of a 40-wide word would fit, but 70 + 40 passes the width, so the word moves down
    // whole. The x > 0 test keeps a word wider than the rectangle from wrapping again at a line
    // start; it breaks between letters instead.
    return x + glyph.advance >= m_rect.Width() || (x > 0 && x + glyph.wordAdvance >= m_rect.Width());
}

void CRichTextBoard::MeasureWords()
{
    // Letters are codes 0x21 to 0x7f, punctuation included. The sum goes on the first one alone:
    // "ab[g]c[/g]" with advances of 8 puts 24 on the a and leaves b and c at 0, so those wrap by
    // their own advance.
    const auto letter = [&](size_t i) { return m_glyphs[i].code > u' ' && m_glyphs[i].code < 0x80; };
    for (size_t i = 0; i < m_glyphs.size();) {
        if (IsLineBreak(i)) {
            i += 4;
            continue;
        }
        if (!m_glyphs[i].visible || !letter(i)) {
            ++i;
            continue;
        }
        // Hidden tags inside a word do not end it.
        size_t end = i;
        int32_t width = 0;
        while (end < m_glyphs.size() && (!m_glyphs[end].visible || (letter(end) && !IsLineBreak(end)))) {
            if (m_glyphs[end].visible) width += m_glyphs[end].advance;
            ++end;
        }
        m_glyphs[i].wordAdvance = width;
        i = end;
    }
}

bool CRichTextBoard::IsLineBreak(size_t i) const
{
    return m_glyphs[i].visible && m_glyphs[i].code == u'[' && i + 3 < m_glyphs.size() &&
           m_glyphs[i + 1].code == u'b' && m_glyphs[i + 2].code == u'r' && m_glyphs[i + 3].code == u']';
}

int32_t CRichTextBoard::BigLineHeight() const
{
    // Keeps the spacing the normal font has: line height 26, normal font 16 and big font 24 give
    // 34.
    return m_lineHeight - HeightOf(m_normalFont) + HeightOf(m_bigFont);
}

template <class Place, class LineEnd>
int32_t CRichTextBoard::Layout(bool wrap, Place place, LineEnd lineEnd) const
{
    const int32_t bigLine = BigLineHeight();
    int32_t x = 0;
    int32_t y = 0;
    bool hasBig = false;
    auto endLine = [&]() {
        y += hasBig ? bigLine : m_lineHeight;
        x = 0;
        hasBig = false;
    };
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const RichGlyph& glyph = m_glyphs[i];
        if (!glyph.visible) continue;
        // Tested before wrapping, or the bracket could wrap first and the break would then end an
        // empty line.
        if (IsLineBreak(i)) {
            if (!lineEnd(i, true, y + (hasBig ? bigLine : m_lineHeight))) break;
            endLine();
            i += 3;
            continue;
        }
        // Asked once per glyph, so one wider than the rectangle is still placed on the new line
        // and the walk moves on.
        if (wrap && WrapsBefore(glyph, x)) {
            if (!lineEnd(i, false, y + (hasBig ? bigLine : m_lineHeight))) break;
            endLine();
        }
        if (!place(i, x, y)) break;
        x += glyph.advance;
        hasBig = hasBig || glyph.big;
    }
    return y + (hasBig ? bigLine : m_lineHeight);
}

int32_t CRichTextBoard::GetTextHeight() const
{
    return Layout(true, [](size_t, int32_t, int32_t) { return true; }, [](size_t, bool, int32_t) { return true; });
}

VyLib::IntPos CRichTextBoard::Measure() const
{
    int32_t widest = 0;
    const int32_t height = Layout(
        false,
        [&](size_t i, int32_t x, int32_t) {
            widest = std::max(widest, x + m_glyphs[i].advance);
            return true;
        },
        [](size_t, bool, int32_t) { return true; });
    return VyLib::IntPos(widest, height);
}

int32_t CRichTextBoard::FindPageBreak(int32_t height, int32_t* rest) const
{
    // The walk that draws the text: a page ends with the last line that
    // starts within the height.
    size_t placedEnd = 0;
    size_t cut = 0;
    size_t next = 0;
    bool over = false;
    Layout(
        true,
        [&](size_t i, int32_t, int32_t) {
            placedEnd = i + 1;
            return true;
        },
        [&](size_t i, bool lineBreak, int32_t nextTop) {
            // With lines of 26 and a height of 60 the next tops are 26, 52 and 78. The 78 stops
            // the walk, so the page holds three lines and the last one runs past the height.
            if (nextTop <= height) return true;
            // A break that ends the page is the page's, and the next page
            // starts after it; on a wrap, tags between the last character and
            // the wrapped one go with the character they mark.
            cut = lineBreak ? i : placedEnd;
            next = lineBreak ? i + 4 : placedEnd;
            over = true;
            return false;
        });
    if (!over) return -1;
    // Only tags and breaks after the cut draw nothing: the text ends here.
    size_t i = next;
    while (i < m_glyphs.size() && (!m_glyphs[i].visible || IsLineBreak(i))) i += m_glyphs[i].visible ? 4 : 1;
    if (i >= m_glyphs.size()) return -1;
    if (rest) *rest = static_cast<int32_t>(next);
    return static_cast<int32_t>(cut);
}

void CRichTextBoard::UpdateGlyphRects(const VyLib::IntPos& mouse)
{
    // Clears the hover colour of the previous call before the walk looks for a new hit.
    for (RichGlyph& glyph : m_glyphs)
        if (glyph.link) glyph.colour = kLink;
    CFont* bigFont = FontNamed(m_bigFont);
    CFont* normalFont = FontNamed(m_normalFont);
    const int32_t bigLine = BigLineHeight();
    int32_t hovered = -1;
    // Glyph rectangles carry the width of the single character in its font,
    // which is its advance; the layout is the same walk as drawing.
    Layout(
        true,
        [&](size_t i, int32_t x, int32_t y) {
            RichGlyph& glyph = m_glyphs[i];
            CFont* font = glyph.big ? bigFont : normalFont;
            const int32_t w = font ? font->GetTextWidthW(&glyph.code, 1) : 0;
            const int32_t h = glyph.big ? bigLine : m_lineHeight;
            glyph.rect = VyLib::IntRect(m_rect.left + x, m_rect.top + y, m_rect.left + x + w, m_rect.top + y + h);
            if (glyph.link && glyph.rect.ContainsStrict(mouse.x, mouse.y)) hovered = static_cast<int32_t>(i);
            return true;
        },
        [](size_t, bool, int32_t) { return true; });
    if (hovered < 0) return;
    // Spreads by index, not by line, so a wrapped link lights up on both lines. Tag characters
    // carry no link flag, which keeps two neighbouring links apart.
    for (int32_t i = hovered; i >= 0 && m_glyphs[i].link; --i) m_glyphs[i].colour = kLinkHover;
    for (size_t i = static_cast<size_t>(hovered); i < m_glyphs.size() && m_glyphs[i].link; ++i)
        m_glyphs[i].colour = kLinkHover;
}

void CRichTextBoard::Draw()
{
    // Comes first because it sets the link colours that the walk below draws with.
    UpdateGlyphRects(ActiveScreenMouse());
    const size_t count = (m_revealStart != 0 && m_revealInterval != 0)
                             ? (CurrentRealTime() - m_revealStart) / m_revealInterval
                             : m_glyphs.size();
    CGraphicsManager* graphics = GetGraphicsManager();
    VyLib::CDisplay* display = graphics ? graphics->GetDisplay() : nullptr;
    CFont* bigFont = FontNamed(m_bigFont);
    CFont* normalFont = FontNamed(m_normalFont);
    const bool shadow = (m_styleFlags & 1u) != 0;
    size_t shown = 0;
    Layout(
        true,
        [&](size_t i, int32_t x, int32_t y) {
            // Stops only once shown has passed count, so a running reveal shows count + 1 steps:
            // 120 ms at 50 ms each gives count 2 and three characters.
            if (shown > count) return false;
            ++shown;
            const RichGlyph& glyph = m_glyphs[i];
            CFont* font = glyph.big ? bigFont : normalFont;
            if (!font) return true;
            const int32_t left = m_rect.left + x;
            const int32_t top = m_rect.top + y;
            if (shadow) font->DrawGlyph(display, glyph.code, left + 2, top + 2, kShadow, -1.0f);
            font->DrawGlyph(display, glyph.code, left, top, glyph.colour, -1.0f);
            return true;
        },
        [&](size_t, bool lineBreak, int32_t) {
            if (!lineBreak) return true;
            // A break takes a reveal step like a character; a wrap takes none.
            if (shown > count) return false;
            ++shown;
            return true;
        });
}
