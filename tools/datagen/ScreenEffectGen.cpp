/*
 * Draws the pictures of the 2-D screen effects in code, as named images for the caller's list and
 * as sprite files added straight to the pack. Text images go through one routine, which renders
 * the glyphs with FreeType into a coverage mask and colours that mask in a second pass. That
 * routine works on a single font face, opened on first use and kept afterwards, so the face's
 * pixel size is state that carries over between calls. The sprites need no font, being built from
 * filled circles and plain fills, so the two public functions can run in either order.
 */
#include "tools/datagen/ScreenEffectGen.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/datagen/PictureFileWriter.h"
#include "tools/datagen/PictureText.h"

namespace {

// One face of the system font for this generator's glyphs (CJK included).
class GlyphFace {
public:
    GlyphFace()
    {
        if (FT_Init_FreeType(&m_library) != 0) throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(m_library, kSystemFontFile, 0, &m_face) != 0)
            throw std::runtime_error(std::string("The glyph font cannot be read: ") + kSystemFontFile);
    }
    ~GlyphFace()
    {
        // The face goes before the library, because FT_Done_FreeType also destroys faces that are
        // still open and would leave m_face dangling.
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    // A copy would hold the same two handles and release them a second time.
    GlyphFace(const GlyphFace&) = delete;
    GlyphFace& operator=(const GlyphFace&) = delete;
    FT_Face Get() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

FT_Face Face()
{
    // Built on the first call. If the constructor throws, the static stays unbuilt and the next
    // call tries again.
    static GlyphFace face;
    return face.Get();
}

// The text (code points) as a picture of its own size: the glyphs in the
// fill colour over a dark outline `outline` pixels wide, on transparency.
Picture OutlinedText(const std::u32string& text, int32_t pixelSize, uint32_t fill, uint32_t outlineColour,
                     int32_t outline)
{
    FT_Face face = Face();
    // The face is shared, so the size must be set before advances or metrics are read; otherwise
    // those of the previous text would apply.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    int32_t width = 0;
    // Advances are 26.6 fixed point, so a shift by 6 gives whole pixels: 832 becomes 13. A
    // character that fails to load adds no width here and is skipped when drawing, which keeps
    // both passes in step.
    for (char32_t c : text)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += static_cast<int32_t>(face->glyph->advance.x >> 6);
    const int32_t ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    const int32_t descender = static_cast<int32_t>(face->size->metrics.descender >> 6);
    // The height comes from the font's metrics and not from the glyphs, so digits and signs of one
    // size share height and baseline. The descender is negative, hence subtracted: 24 and -6 with
    // an outline of 2 give 24 + 6 + 4 = 34.
    const int32_t w = width + 2 * outline, h = ascender - descender + 2 * outline;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h, 0);
    int32_t penX = outline;
    for (char32_t c : text) {
        // Each load overwrites the face's one glyph slot, so the bitmap has to be copied out
        // before the next character.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t column = 0; column < bitmap.width; ++column) {
                const int32_t x = penX + glyph->bitmap_left + static_cast<int32_t>(column);
                // bitmap_top counts upward from the baseline while y grows downward. With outline
                // 2, ascender 24 and bitmap_top 18 the glyph's first row lands on y = 8.
                const int32_t y = outline + ascender - glyph->bitmap_top + static_cast<int32_t>(row);
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                uint8_t& cell = coverage[static_cast<size_t>(y) * w + x];
                // The larger value wins where neighbouring glyphs overlap, so a faint edge cannot
                // erase a solid stroke. Rows lie pitch bytes apart, which may be more than the
                // width.
                cell = std::max(cell, bitmap.buffer[row * static_cast<uint32_t>(bitmap.pitch) + column]);
            }
        penX += static_cast<int32_t>(glyph->advance.x >> 6);
    }
    Picture p(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The strongest coverage in the square around the pixel, 5 by 5 for an outline of 2.
            // This widened mask becomes the alpha and so forms the outline.
            uint8_t near = 0;
            for (int32_t dy = -outline; dy <= outline; ++dy)
                for (int32_t dx = -outline; dx <= outline; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h) near = std::max(near, coverage[static_cast<size_t>(ny) * w + nx]);
                }
            const uint32_t a = coverage[static_cast<size_t>(y) * w + x];
            if (near == 0) continue;
            uint32_t out = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Coverage mixes the fill over the outline colour per channel: 32 under 255 at
                // coverage 128 gives (32 * 127 + 255 * 128) / 255 = 143. The alpha bytes of both
                // colours are ignored.
                const uint32_t under = (outlineColour >> shift) & 0xff, over = (fill >> shift) & 0xff;
                out |= ((under * (255 - a) + over * a) / 255) << shift;
            }
            p.Set(x, y, (out & 0x00ffffffu) | (static_cast<uint32_t>(std::max<uint32_t>(near, a)) << 24));
        }
    return p;
}

struct DigitFamily {
    const char* name;
    int32_t size;
    uint32_t colour;
};

// The colours of the damage and healing numbers; each family is the digit
// images "Dmg<name>0" .. "Dmg<name>9" with "Dmg<name>Plus" and "Dmg<name>Minus".
const DigitFamily kFamilies[] = {
    {"White", 26, 0xffffffff},  {"Crit", 34, 0xffffd020}, {"Tech", 28, 0xffd080ff}, {"Red", 26, 0xffff4040},
    {"RedCrit", 34, 0xffff8030}, {"Green", 24, 0xff50ff60}, {"Blue", 24, 0xff50a0ff}, {"Gold", 30, 0xfff0c040},
};

} // namespace

void AddScreenEffectImages(std::vector<NamedPicture>& images)
{
    constexpr uint32_t kOutline = 0xff200808;
    for (const DigitFamily& family : kFamilies) {
        const std::string stem = std::string("Dmg") + family.name;
        for (char32_t d = U'0'; d <= U'9'; ++d)
            images.push_back({stem + static_cast<char>(d), OutlinedText(std::u32string(1, d), family.size, family.colour, kOutline, 2)});
        images.push_back({stem + "Plus", OutlinedText(U"+", family.size, family.colour, kOutline, 2)});
        images.push_back({stem + "Minus", OutlinedText(U"-", family.size, family.colour, kOutline, 2)});
    }
    // The combo counter's word after its gold digits.
    images.push_back({"WordCombo", OutlinedText(U" COMBO", 22, 0xfffff0d0, kOutline, 2)});
    // Status words over a role.
    static const struct {
        const char* name;
        const char32_t* text;
        uint32_t colour;
    } kWords[] = {
        {"WordMiss", U"MISS", 0xffc0c0c0},     {"WordBlock", U"BLOCK", 0xff60c0ff},
        {"WordKill", U"K.O.", 0xffff3030},     {"WordLevelUp", U"LEVEL UP", 0xfff0e040},
        {"WordSoul", U"SOUL +1", 0xffa0ffe0},  {"WordSkillUp", U"SKILL UP", 0xff80ff80},
    };
    for (const auto& word : kWords) images.push_back({word.name, OutlinedText(word.text, 24, word.colour, kOutline, 2)});
    // The wide-screen bars stretch it over the screen's top and bottom.
    images.push_back({"blackblock", Picture(8, 8, 0xff000000)});
}

void GenerateScreenEffectSprites(DataGenContext& context)
{
    // A kill's burst: a gold star that opens and thins over four frames.
    SpriteSource burst;
    burst.frameTime = 120;
    // Minus half the picture's size, which puts its centre on the sprite's origin.
    burst.offsetX = -40;
    burst.offsetY = -40;
    for (int frame = 0; frame < 4; ++frame) {
        SpriteFrameSource f;
        f.picture = Picture(80, 80, 0);
        // The rays grow through 16, 23, 30 and 37 pixels while the centre disc shrinks through 12,
        // 10, 8 and 6.
        const int32_t reach = 16 + frame * 7;
        for (int ray = 0; ray < 8; ++ray) {
            const double angle = ray * 3.14159265358979 / 4.0;
            for (int32_t s = 4; s <= reach; ++s)
                f.picture.FillCircle(40 + static_cast<int32_t>(std::lround(std::cos(angle) * s)),
                                     40 + static_cast<int32_t>(std::lround(std::sin(angle) * s)), 3, 0xfff0d020);
        }
        // Drawn after the rays so that it covers their inner ends.
        f.picture.FillCircle(40, 40, 12 - frame * 2, 0xfffff8c0);
        burst.frames.push_back(f);
    }
    context.AddPackEntry("Effect\\KillBurst.Sprite", WriteSpriteFile(burst));

    // The spark of an attack's effect point: a white-hot disc that shrinks.
    SpriteSource spark;
    spark.frameTime = 60;
    spark.offsetX = -24;
    spark.offsetY = -24;
    for (int frame = 0; frame < 3; ++frame) {
        SpriteFrameSource f;
        f.picture = Picture(48, 48, 0);
        f.picture.FillCircle(24, 24, 22 - frame * 6, 0xc0ffe080);
        // The white core goes on top of the translucent glow; the radii fall 22, 16, 10 outside
        // and 12, 9, 6 inside.
        f.picture.FillCircle(24, 24, 12 - frame * 3, 0xffffffff);
        spark.frames.push_back(f);
    }
    context.AddPackEntry("Effect\\HitSpark2D.Sprite", WriteSpriteFile(spark));

    // A full-screen flash's picture: stretched over the screen.
    SpriteSource white;
    // A single frame; the frame time and offsets keep the defaults of SpriteSource.
    SpriteFrameSource frame;
    frame.picture = Picture(16, 16, 0xffffffff);
    white.frames.push_back(frame);
    context.AddPackEntry("Effect\\WhiteScreen.Sprite", WriteSpriteFile(white));
}
