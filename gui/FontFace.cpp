/*
 * Renders the characters of one font file at one pixel size through FreeType and stores them in a
 * grid of equal cells on square pages. LoadGlyph gives a character the next cell on first use and
 * writes its pixels to the page's memory copy; PageSurface uploads that copy when a glyph of a
 * changed page is drawn. Byte strings are converted into one reused UTF-16 buffer and then follow
 * the same path as wide text. The drawing adjustments and the set of page names in use are shared
 * by all fonts.
 */
#include "gui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/files/CodePage.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "platform/Path.h"
#include "platform/TextEncoding.h"

struct CFontFace::FreeTypeLibrary {
    FT_Library handle = nullptr;
};
struct CFontFace::FreeTypeFace {
    FT_Face handle = nullptr;
};

namespace {

const int32_t kNoAdjust[3] = {0, 0, 0};
// Entries 0 and 1 shift the drawing position in x and y, entry 2 is added to each advance. Only
// the pointer is kept, so the array passed to SetFontAdjust must outlive its use.
const int32_t* g_adjust = kNoAdjust;

// Page stems of the live fonts: two fonts of one file and size must not
// share page names (the surfaces are named resources).
std::set<std::string>& LiveStems()
{
    static std::set<std::string> stems;
    return stems;
}

// GBK pairs to UTF-16, built once from the platform's conversion so that
// texts convert without allocating. 0 marks a pair the conversion does not
// map to a single code unit.
const char16_t* GbkPairTable()
{
    // Indexed by lead byte times 256 plus trail byte: the pair B0 A1 is found at 0xB0A1. With
    // 65536 entries, no combination of two bytes can fall outside.
    static std::vector<char16_t> table;
    if (table.empty()) {
        table.assign(65536, 0);
        std::string pair(2, '\0');
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                pair[0] = static_cast<char>(lead);
                pair[1] = static_cast<char>(trail);
                const std::u16string wide = Sys::ToUtf16(pair, Sys::CodePage::Gbk);
                // A question mark is taken as the converter's replacement for a pair it cannot
                // map, so the entry stays 0.
                if (wide.size() == 1 && wide[0] != u'?') table[(lead << 8) | trail] = wide[0];
            }
        }
    }
    return table.data();
}

} // namespace

// The position shifts are read at every draw, but the advance entry is added when a glyph is first
// loaded, so a later change leaves loaded glyphs with their old advance.
void CFontFace::SetFontAdjust(const int32_t* adjust) { g_adjust = adjust ? adjust : kNoAdjust; }

// The constructor reports failure only through IsValid; this turns an unusable font into a null
// pointer.
std::unique_ptr<CFont> CFontFace::Create(const std::string& filePath, int32_t pixelSize)
{
    auto font = std::make_unique<CFontFace>(filePath, pixelSize);
    if (!font->IsValid()) return nullptr;
    return font;
}

// The glyph table has an entry for every char16_t value, so a character indexes it without a range
// check. Each failure returns early with m_face still null, which the destructor allows for.
CFontFace::CFontFace(const std::string& filePath, int32_t pixelSize)
    : m_library(new FreeTypeLibrary), m_face(nullptr), m_pixelSize(pixelSize), m_glyphs(65536),
      m_filePath(filePath)
{
    m_wide.reserve(kGbkBufferSize);
    if (FT_Init_FreeType(&m_library->handle) != 0) {
        LogLine("FreeType cannot start for the font %s", filePath.c_str());
        return;
    }
    FT_Face face = nullptr;
    // The font's name comes from the registry: on the disk it is read only
    // where the pack file system reads (inside the data root).
    CPackFileSystem* pack = GetPackFileSystem();
    std::string diskPath = filePath;
    if (pack && !pack->DiskPathOf(filePath, diskPath)) diskPath.clear();
    if (!diskPath.empty()) diskPath = Sys::ResolvePath(diskPath);
    if (diskPath.empty() || FT_New_Face(m_library->handle, diskPath.c_str(), 0, &face) != 0) {
        face = nullptr;
        // FreeType reads from this buffer for as long as the face is open, so the bytes are kept
        // in a member and not in a local.
        if (pack && pack->ReadWholeFile(filePath, m_fileBytes) &&
            FT_New_Memory_Face(m_library->handle, reinterpret_cast<const FT_Byte*>(m_fileBytes.data()),
                               static_cast<FT_Long>(m_fileBytes.size()), 0, &face) != 0)
            face = nullptr;
    }
    // A glyph cell must fit a page, so a size above the page's is refused
    // before FreeType renders anything at it.
    if (!face || pixelSize <= 0 || pixelSize > kPageSize ||
        FT_Set_Char_Size(face, FT_F26Dot6{pixelSize} * 64, FT_F26Dot6{pixelSize} * 64, 0, 0) != 0) {
        LogLine("Can't open the font %s at size %d", filePath.c_str(), pixelSize);
        if (face) FT_Done_Face(face);
        return;
    }

    // Cell size from the printable Latin range and a hundred ideographs.
    FT_Pos height = 0;
    FT_Pos width = 0;
    FT_Pos above = 0;
    FT_Pos below = 0;
    auto measure = [&](FT_ULong code, bool ideograph) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return;
        const FT_GlyphSlot slot = face->glyph;
        // FreeType metrics count 64 units to a pixel. The sum is the bitmap's rows plus its part
        // below the baseline: 12 rows with a bearing of 8 pixels give 12 * 128 - 512 = 1024 units,
        // or 16 pixels.
        height = std::max<FT_Pos>(height, static_cast<FT_Pos>(slot->bitmap.rows) * 128 - slot->metrics.horiBearingY);
        above = std::max<FT_Pos>(above, slot->metrics.horiBearingY >> 6);
        // The same 12-row glyph with a bearing of 8 reaches 8 pixels above the baseline and 4
        // below it.
        below = std::max<FT_Pos>(below, static_cast<FT_Pos>(slot->bitmap.rows) - (slot->metrics.horiBearingY >> 6));
        if (ideograph) width = std::max<FT_Pos>(width, slot->advance.x + slot->metrics.horiBearingX);
    };
    for (FT_ULong code = 33; code <= 166; ++code) measure(code, false);
    for (FT_ULong code = 0x50A3; code <= 0x5106; ++code) measure(code, true);
    m_cellHeight = static_cast<int32_t>(height >> 6);
    // The measured width starts from 0, so the cell is at least 2 wide and only the height needs a
    // test against zero before the divisions below.
    m_cellWidth = static_cast<int32_t>(width >> 6) + 2;
    m_ascent = static_cast<int32_t>(above);
    m_descent = static_cast<int32_t>(below);
    if (m_cellHeight <= 0 || m_cellHeight > kPageSize || m_cellWidth > kPageSize) {
        LogLine("The font %s at size %d has no usable glyph cells", filePath.c_str(), pixelSize);
        // The face does not belong to m_face yet, so the destructor would not release it.
        FT_Done_Face(face);
        return;
    }
    m_face = new FreeTypeFace;
    m_face->handle = face;
    // Partial cells at the right and bottom edges stay unused. If the page were 512 pixels wide,
    // cells of 18 by 20 would give 28 in a row and 28 * 25 = 700 on a page.
    m_glyphsPerRow = kPageSize / m_cellWidth;
    m_glyphsPerPage = m_glyphsPerRow * (kPageSize / m_cellHeight);

    m_pageStem = filePath + std::to_string(pixelSize);
    // A first font "a.ttf" at size 16 gets the stem "a.ttf16"; while it lives, the next ones get
    // "a.ttf16#2" and "a.ttf16#3".
    for (int serial = 2; LiveStems().count(m_pageStem); ++serial)
        m_pageStem = filePath + std::to_string(pixelSize) + "#" + std::to_string(serial);
    LiveStems().insert(m_pageStem);
    AddPage();
}

CFontFace::~CFontFace()
{
    CloseCodePageTables();
    // The stem is empty when the constructor gave up before registering one.
    if (!m_pageStem.empty()) LiveStems().erase(m_pageStem);
    m_pages.clear();
    // The face must go before the library, because FT_Done_FreeType also destroys the faces still
    // open in it.
    if (m_face) FT_Done_Face(m_face->handle);
    delete m_face;
    if (m_library->handle) FT_Done_FreeType(m_library->handle);
    delete m_library;
}

// The first page bears the bare stem, later ones add "-1", "-2" and so on. Growing the vector can
// move the pages, so a reference to a page must not be held across this call.
void CFontFace::AddPage()
{
    Page page;
    page.name = m_pages.empty() ? m_pageStem : m_pageStem + "-" + std::to_string(m_pages.size());
    page.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
    m_pages.push_back(std::move(page));
}

// Stores white with the coverage as alpha, leaving the colour to the tint given at drawing. Rows
// must point at the top row; pitch is in bytes and may be negative.
void CFontFace::WriteGreyBitmap(uint32_t* page, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const uint8_t* rows, int32_t pitch, int32_t width, int32_t height)
{
    const int32_t w = std::min(width, right - left);
    const int32_t h = std::min(height, bottom - top);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = rows + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t* dst = page + static_cast<size_t>(top + y) * kPageSize + left;
        for (int32_t x = 0; x < w; ++x) {
            // Faint coverage is dropped: 49 becomes fully transparent, while 50 is kept as alpha
            // 50.
            const uint32_t alpha = src[x] < 50 ? 0u : src[x];
            dst[x] = alpha << 24 | 0x00ffffffu;
        }
    }
}

void CFontFace::WriteMonoBitmap(uint32_t* page, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const uint8_t* rows, int32_t pitch, int32_t width, int32_t height)
{
    const int32_t w = std::min(width, right - left);
    const int32_t h = std::min(height, bottom - top);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = rows + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t* dst = page + static_cast<size_t>(top + y) * kPageSize + left;
        // Eight pixels share a byte, the leftmost in the highest bit: x = 10 tests mask 0x20 of
        // byte 1.
        for (int32_t x = 0; x < w; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 0xffffffffu : 0u;
    }
}

bool CFontFace::LoadGlyph(char16_t code)
{
    if (m_loaded[code]) return true;
    if (!IsValid()) return false;
    // Cells are handed out by a running count and never given back. With 700 cells on a page, the
    // 701st glyph finds 1 * 700 < 701 and opens the second page.
    const int32_t n = ++m_glyphCount;
    if (static_cast<int64_t>(m_pages.size()) * m_glyphsPerPage < n) AddPage();
    FontGlyph& glyph = m_glyphs[code];
    glyph.page = static_cast<int32_t>(m_pages.size()) - 1;
    // Set before FreeType is asked, so a character that fails to render is not tried again at
    // every draw.
    m_loaded[code] = true;

    // A FreeType error leaves whatever the slot holds (usually nothing).
    FT_Face face = m_face->handle;
    FT_Load_Char(face, code, FT_LOAD_RENDER);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The cell's index within its page. With 28 cells of 18 by 20 in a row, index 30 is column 2
    // of row 1, at left 36 and top 20.
    const int32_t s = (n - 1) % m_glyphsPerPage;
    glyph.left = (s % m_glyphsPerRow) * m_cellWidth;
    glyph.top = (s / m_glyphsPerRow) * m_cellHeight;
    // Clipped to the cell, so an oversized glyph never spills into its
    // neighbours.
    glyph.right = glyph.left + std::min<int32_t>(static_cast<int32_t>(bitmap.width), m_cellWidth);
    glyph.bottom = glyph.top + std::min<int32_t>(static_cast<int32_t>(bitmap.rows), m_cellHeight);
    glyph.bearingX = static_cast<int32_t>(slot->metrics.horiBearingX >> 6);
    // Negating before the shift rounds a fractional bearing upwards on the screen: 8.5 pixels is
    // 544 units, and -544 >> 6 gives -9.
    glyph.topOffset = static_cast<int32_t>((-slot->metrics.horiBearingY) >> 6);
    glyph.advance = g_adjust[2] + static_cast<int32_t>(slot->advance.x >> 6);

    if (bitmap.buffer && bitmap.width > 0 && bitmap.rows > 0) {
        Page& page = m_pages[glyph.page];
        const uint8_t* rows = bitmap.buffer;
        // With a negative pitch the top row lies last in memory. For pitch -16 and 10 rows the
        // pointer moves 144 bytes forward, and the writers then step back 16 bytes a row.
        if (bitmap.pitch < 0) rows -= static_cast<ptrdiff_t>(bitmap.pitch) * (bitmap.rows - 1);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
            WriteGreyBitmap(page.pixels.data(), glyph.left, glyph.top, glyph.right, glyph.bottom, rows, bitmap.pitch,
                            static_cast<int32_t>(bitmap.width), static_cast<int32_t>(bitmap.rows));
        else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
            WriteMonoBitmap(page.pixels.data(), glyph.left, glyph.top, glyph.right, glyph.bottom, rows, bitmap.pitch,
                            static_cast<int32_t>(bitmap.width), static_cast<int32_t>(bitmap.rows));
        // A glyph without pixels, such as a blank, does not reach this line and causes no upload.
        page.dirty = true;
    }
    return true;
}

// Creates the page's surface on first use and returns null when creation or locking fails; the
// next draw of a glyph on the page then tries again.
VyLib::CSurface* CFontFace::PageSurface(VyLib::CDisplay* display, Page& page)
{
    if (!page.surface) {
        // Through the facade's surface cache when it draws on this display.
        CGraphicsManager* graphics = GetGraphicsManager();
        if (graphics && graphics->GetDisplay() == display) {
            page.surface = graphics->CreateSurface(page.name, kPageSize, kPageSize, VyLib::kSurfaceA8R8G8B8);
        } else {
            VyLib::CSurface* made = nullptr;
            if (display->CreateSurface(made, kPageSize, kPageSize, page.name.c_str(), VyLib::kSurfaceA8R8G8B8))
                page.surface.reset(made);
        }
        if (!page.surface) return nullptr;
        // A new surface holds none of the pixels collected in memory, so it needs an upload even
        // if the page had not changed.
        page.dirty = true;
    }
    if (page.dirty) {
        // The lock discards the old contents: the whole page goes up.
        auto* bytes = static_cast<uint8_t*>(page.surface->Lock());
        if (!bytes) return nullptr;
        // Rows are copied one by one because the surface's pitch may be larger than a row of
        // pixels.
        const int32_t pitch = page.surface->GetPitch();
        for (int32_t y = 0; y < kPageSize; ++y)
            std::memcpy(bytes + static_cast<ptrdiff_t>(y) * pitch, page.pixels.data() + static_cast<size_t>(y) * kPageSize,
                        kPageSize * sizeof(uint32_t));
        page.surface->Unlock();
        page.dirty = false;
    }
    return page.surface.get();
}

// Returns the advance even when nothing is drawn, with a null display or a glyph without pixels,
// so the caller's layout stays the same.
int32_t CFontFace::DrawGlyph(VyLib::CDisplay* display, char16_t code, int32_t x, int32_t y, uint32_t colour,
                             float depth)
{
    if (!LoadGlyph(code)) return 0;
    const FontGlyph& glyph = m_glyphs[code];
    if (display && glyph.right > glyph.left && glyph.bottom > glyph.top) {
        if (VyLib::CSurface* surface = PageSurface(display, m_pages[glyph.page])) {
            const VyLib::IntRect source(glyph.left, glyph.top, glyph.right, glyph.bottom);
            // The baseline lies at y + m_cellHeight. Without adjustment, y 100, a cell height of
            // 20 and a top offset of -12 put the bitmap's top at 108.
            display->DrawSurface(x + g_adjust[0] + glyph.bearingX, y + g_adjust[1] + m_cellHeight + glyph.topOffset,
                                 surface, &source, 1.0f, 1.0f, colour, depth);
        }
    }
    return glyph.advance;
}

void CFontFace::DrawTextW(VyLib::CDisplay* display, const char16_t* text, size_t length, int32_t x, int32_t y,
                          uint32_t colour, int32_t maxWidth, float depth)
{
    // Every glyph first, so that a page touched by new glyphs goes up once.
    for (size_t i = 0; i < length; ++i)
        if (text[i] != 0) LoadGlyph(text[i]);
    // A Latin word wraps whole when a blank before it on its line lets it:
    // it starts the next line instead of breaking where the width runs
    // out. Ideographs, and a word wider than a whole line, wrap one
    // character at a time.
    const auto latin = [](char16_t c) { return c > u' ' && c < 0x80; };
    int32_t dx = 0;
    int32_t dy = 0;
    for (size_t i = 0; i < length; ++i) {
        const char16_t code = text[i];
        if (code == 0) continue;
        if (maxWidth > 0) {
            // At dx 96 an advance of 8 reaches 104 and wraps under a maxWidth of 100. A maxWidth
            // of 0 or less turns wrapping off.
            bool wrap = dx + m_glyphs[code].advance > maxWidth;
            // A blank that reaches the width ends its line where it stands.
            if (wrap && code == u' ') {
                dy += m_cellHeight;
                dx = 0;
                continue;
            }
            // Looks ahead only at the first letter of a word that does not start its line; at dx 0
            // a new line would give the word no more room.
            if (!wrap && dx > 0 && latin(code) && (i == 0 || !latin(text[i - 1]))) {
                int32_t word = 0;
                // Reads advances of characters not drawn yet, which is valid because the loop at
                // the top has loaded them all. At dx 60, a word of 50 makes 110 and moves down
                // whole under a maxWidth of 100.
                for (size_t j = i; j < length && latin(text[j]); ++j) word += m_glyphs[text[j]].advance;
                wrap = dx + word > maxWidth;
            }
            if (wrap) {
                dy += m_cellHeight;
                dx = 0;
            }
        }
        dx += DrawGlyph(display, code, x + dx, y + dy, colour, depth);
    }
}

// Leaves the result in m_wide, where the next conversion overwrites it. The text must not be null,
// which both callers check, and bytes past kGbkBufferSize - 1 are ignored.
void CFontFace::ConvertGbk(const char* text)
{
    m_wide.clear();
    const size_t length = strnlen(text, kGbkBufferSize - 1);
    // True only when neither code page is Big5, since the pair table holds GBK.
    if (TextCodePageIsBig5() == SystemCodePageIsBig5() && !SystemCodePageIsBig5()) {
        const char16_t* pairs = GbkPairTable();
        bool plain = true;
        for (size_t i = 0; i < length && plain; ++i) {
            const auto lead = static_cast<unsigned char>(text[i]);
            if (lead < 0x80) {
                m_wide.push_back(lead);
            } else if (i + 1 < length) {
                // "A" followed by B0 A1 gives two units, one from the byte itself and one from
                // entry 0xB0A1. An entry of 0 stops the loop, and the full conversion replaces
                // what was collected.
                const char16_t unit = pairs[(lead << 8) | static_cast<unsigned char>(text[i + 1])];
                if (unit == 0) plain = false;
                m_wide.push_back(unit);
                ++i;
            } else {
                // A lead byte at the very end has no trail byte to look up, so the whole text goes
                // to the full conversion.
                plain = false;
            }
        }
        if (plain) {
            NarrowLatinBlanks(m_wide);
            return;
        }
    }
    // Another code page, or bytes the table does not know: the full
    // conversion, with its own replacement rules.
    m_wide = GbkToWide(std::string(text, length), true);
}

void CFontFace::DrawText(VyLib::CDisplay* display, const char* text, int32_t x, int32_t y, uint32_t colour,
                         int32_t maxWidth, float depth)
{
    if (!text) return;
    ConvertGbk(text);
    DrawTextW(display, m_wide.data(), m_wide.size(), x, y, colour, maxWidth, depth);
}

// Adds up the advances as one unwrapped line. Measuring loads the glyphs too, so it can fill cells
// and add pages without a display.
int32_t CFontFace::GetTextWidthW(const char16_t* text, size_t length)
{
    int32_t width = 0;
    for (size_t i = 0; i < length; ++i) {
        LoadGlyph(text[i]);
        width += m_glyphs[text[i]].advance;
    }
    return width;
}

int32_t CFontFace::GetTextWidth(const char* text)
{
    if (!text) return 0;
    ConvertGbk(text);
    return GetTextWidthW(m_wide.data(), m_wide.size());
}
