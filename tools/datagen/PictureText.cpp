/*
 * Draws a line of text into a picture by blending FreeType's anti-aliased glyph bitmaps over its
 * pixels. DrawLabel walks the text twice, first adding up advances to centre the line, then
 * rendering each glyph and passing its covered pixels through Blend. Both passes share one face,
 * opened on first use, so the pixel size is set again on every call.
 */
#include "tools/datagen/PictureText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <stdexcept>

const char* const kSystemFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

namespace {

struct Font {
    Font()
    {
        if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(library, kSystemFontFile, 0, &face) != 0)
            throw std::runtime_error(std::string("The label font cannot be read: ") + kSystemFontFile);
    }
    ~Font()
    {
        // The face goes first, because FT_Done_FreeType also destroys the library's remaining
        // faces.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Font& TheFont()
{
    static Font font;
    return font;
}

uint32_t Blend(uint32_t under, uint32_t rgb, uint32_t coverage)
{
    uint32_t out = under & 0xff000000u;
    // Alpha only ever rises: a clear pixel takes the coverage, an opaque one stays opaque.
    if (coverage > 0 && (out >> 24) < coverage) out = coverage << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (under >> shift) & 0xff, b = (rgb >> shift) & 0xff;
        // Under 24, colour 176, coverage 128: (24 * 127 + 176 * 128) / 255 = 100.
        out |= ((a * (255 - coverage) + b * coverage) / 255) << shift;
    }
    return out;
}

} // namespace

void DrawLabel(Picture& picture, const std::string& text, int32_t cx, int32_t cy, int32_t pixelSize, uint32_t rgb)
{
    FT_Face face = TheFont().face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    int32_t width = 0;
    for (char c : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT) == 0)
            width += static_cast<int32_t>(face->glyph->advance.x >> 6);
    }
    const int32_t ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    const int32_t descender = static_cast<int32_t>(face->size->metrics.descender >> 6);
    int32_t penX = cx - width / 2;
    // FreeType's descender is negative: with 17 and -4 the baseline lies 6 below cy, the line
    // spanning cy - 11 to cy + 10.
    const int32_t baseline = cy + (ascender + descender) / 2;
    for (char c : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            for (uint32_t column = 0; column < bitmap.width; ++column) {
                const uint32_t coverage = bitmap.buffer[row * static_cast<uint32_t>(bitmap.pitch) + column];
                if (coverage == 0) continue;
                const int32_t x = penX + glyph->bitmap_left + static_cast<int32_t>(column);
                const int32_t y = baseline - glyph->bitmap_top + static_cast<int32_t>(row);
                // Labels wider or taller than the picture are clipped here, pixel by pixel.
                if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
                picture.Set(x, y, Blend(picture.At(x, y), rgb, coverage));
            }
        }
        penX += static_cast<int32_t>(glyph->advance.x >> 6);
    }
}
