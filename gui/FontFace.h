// One interface font: a FreeType face at one pixel size whose glyphs are
// rasterised the first time they are needed into 512 x 512 glyph pages cut
// into equal cells, and kept for the font's life.
//
// The pages live in memory (so measuring and the cache work without a
// window); each is mirrored into a display surface the first time a glyph
// of it is drawn, and uploaded again only after new glyphs were written to
// it. Drawing a glyph is then one sprite of its cell. Texts arrive as UTF-16
// or as GBK byte strings (the first 999 bytes are used). After warm-up,
// drawing and measuring allocate nothing. Main thread only.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/Font.h"

namespace VyLib {
class CSurface;
}

struct FontGlyph {
    int32_t page = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t bearingX = 0;    // pen to the bitmap's left edge
    int32_t topOffset = 0;   // baseline to the bitmap's top edge, negative above
    int32_t advance = 0;     // extra spacing of the font adjustment included
};

class CFontFace : public CFont {
public:
    static constexpr int32_t kPageSize = 512;
    static constexpr size_t kGbkBufferSize = 1000;

    // The path is a data path ("..\Gui\x.ttf"); the file is read from the
    // disk, or from the pack file system when the disk has none.
    CFontFace(const std::string& filePath, int32_t pixelSize);
    ~CFontFace() override;
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    // The factory the program registers with the graphics facade: null when
    // the font file cannot be opened or measured.
    static std::unique_ptr<CFont> Create(const std::string& filePath, int32_t pixelSize);
    // The application's three adjustment values (x offset, y offset, extra
    // advance), read at every draw and glyph load; null means all zero.
    static void SetFontAdjust(const int32_t* adjust);

    bool IsValid() const { return m_face != nullptr && m_glyphsPerPage > 0; }

    bool LoadGlyph(char16_t code);
    int32_t DrawGlyph(VyLib::CDisplay* display, char16_t code, int32_t x, int32_t y, uint32_t colour,
                      float depth) override;
    using CFont::DrawTextW;
    using CFont::GetTextWidthW;
    void DrawTextW(VyLib::CDisplay* display, const char16_t* text, size_t length, int32_t x, int32_t y,
                   uint32_t colour, int32_t maxWidth, float depth) override;
    void DrawText(VyLib::CDisplay* display, const char* text, int32_t x, int32_t y, uint32_t colour,
                  int32_t maxWidth, float depth) override;
    int32_t GetTextWidthW(const char16_t* text, size_t length) override;
    int32_t GetTextWidth(const char* text) override;
    int32_t GetCellHeight() const override { return m_cellHeight; }
    // Over the glyphs measured for the cell (Latin and a hundred ideographs).
    int32_t GetAscent() const override { return m_ascent; }
    int32_t GetDescent() const override { return m_descent; }

    int32_t GetCellWidth() const { return m_cellWidth; }
    int32_t GetPixelSize() const { return m_pixelSize; }
    int32_t GetGlyphsPerPage() const { return m_glyphsPerPage; }
    int32_t GetGlyphsPerRow() const { return m_glyphsPerRow; }
    int32_t GetGlyphCount() const { return m_glyphCount; }
    size_t GetPageCount() const { return m_pages.size(); }
    const std::string& GetPageName(size_t page) const { return m_pages[page].name; }
    // The page's pixels, A8R8G8B8, kPageSize a row.
    const uint32_t* GetPagePixels(size_t page) const { return m_pages[page].pixels.data(); }
    bool IsLoaded(char16_t code) const { return m_loaded[code]; }
    const FontGlyph& GetGlyph(char16_t code) const { return m_glyphs[code]; }

    // Writes an 8-bit coverage bitmap into a page at (left, top), clipped to
    // the cell: white with the coverage as alpha, below 50 transparent.
    static void WriteGreyBitmap(uint32_t* page, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const uint8_t* rows, int32_t pitch, int32_t width, int32_t height);
    static void WriteMonoBitmap(uint32_t* page, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const uint8_t* rows, int32_t pitch, int32_t width, int32_t height);

private:
    struct Page {
        std::string name;
        std::vector<uint32_t> pixels;
        std::shared_ptr<VyLib::CSurface> surface;
        bool dirty = true;
    };
    void AddPage();
    VyLib::CSurface* PageSurface(VyLib::CDisplay* display, Page& page);
    // The text as UTF-16 in m_wide (no allocation for valid GBK once warm).
    void ConvertGbk(const char* text);

    struct FreeTypeLibrary;
    struct FreeTypeFace;
    FreeTypeLibrary* m_library = nullptr;
    FreeTypeFace* m_face = nullptr;
    int32_t m_pixelSize = 0;
    int32_t m_cellHeight = 0;
    int32_t m_cellWidth = 0;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    std::vector<Page> m_pages;
    int32_t m_glyphsPerPage = 0;
    int32_t m_glyphsPerRow = 0;
    std::bitset<65536> m_loaded;
    std::vector<FontGlyph> m_glyphs;
    int32_t m_glyphCount = 0;
    std::string m_filePath;
    std::string m_pageStem;      // the file path and size, made unique per live font
    std::string m_fileBytes;     // the font file when read from the pack
    std::u16string m_wide;
};
