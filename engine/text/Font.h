// The font as the graphics facade and the rich text see it: draws and
// measures UTF-16 or GBK text at one pixel size, glyph by glyph, through a
// display. The facade owns its fonts; the interface library's font face is
// the implementation, made through the factory the program registers with
// the facade (the engine layer does not link the interface library).
// Drawing and measuring a line allocates nothing once its glyphs are cached.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace VyLib {
class CDisplay;
}

class CFont {
public:
    virtual ~CFont() = default;

    // Draws one glyph with the pen at the line's top-left (x, y); returns the
    // glyph's advance (also when nothing could be drawn or the display is null).
    virtual int32_t DrawGlyph(VyLib::CDisplay* display, char16_t code, int32_t x, int32_t y, uint32_t colour,
                              float depth) = 0;
    // Wraps at maxWidth when it is above 0. Code unit 0 ends nothing and is
    // never drawn.
    virtual void DrawTextW(VyLib::CDisplay* display, const char16_t* text, size_t length, int32_t x, int32_t y,
                           uint32_t colour, int32_t maxWidth, float depth) = 0;
    virtual void DrawText(VyLib::CDisplay* display, const char* text, int32_t x, int32_t y, uint32_t colour,
                          int32_t maxWidth, float depth) = 0;
    virtual int32_t GetTextWidthW(const char16_t* text, size_t length) = 0;
    virtual int32_t GetTextWidth(const char* text) = 0;
    // The height of a line.
    virtual int32_t GetCellHeight() const = 0;
    // How far the glyphs reach above and below the baseline, which lies one
    // cell height below the line's top. Without better knowledge the glyphs
    // fill the cell.
    virtual int32_t GetAscent() const { return GetCellHeight(); }
    virtual int32_t GetDescent() const { return 0; }

    void DrawTextW(VyLib::CDisplay* display, const std::u16string& text, int32_t x, int32_t y, uint32_t colour,
                   int32_t maxWidth, float depth)
    {
        DrawTextW(display, text.data(), text.size(), x, y, colour, maxWidth, depth);
    }
    int32_t GetTextWidthW(const std::u16string& text) { return GetTextWidthW(text.data(), text.size()); }
};

// Makes a font from a font file and a pixel size; null when the file cannot
// be used.
using FontFactory = std::unique_ptr<CFont> (*)(const std::string& file, int32_t pixelSize);
