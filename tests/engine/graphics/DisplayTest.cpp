// The surface's own pixel writers (line and fill) on a surface kept in
// memory, drawn as ASCII grids: '#' the line's colour, '.' the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Display.h"

namespace {

// Checks the line drawing that a surface does on its own pixels, and the arithmetic that turns a
// draw into viewport coordinates. The line tests run on a surface whose pixels sit in a vector: a
// lock fills it with a stale value, the line code writes over that, and Grid turns the result into
// text in which leftovers show as '?'. The quad tests need no surface: they pass a DrawState to
// ComputeSpriteQuad and compare the corners, texture coordinates and colour that come back.
constexpr uint32_t kInk = 0xffff0000;
// Has to differ from both kInk and 0, or Grid could not tell an unwritten pixel from ink or
// background.
constexpr uint32_t kStale = 0x12345678;

// Rows are two pixels wider than the picture, as a texture's rows may be;
// every lock hands out stale pixels, as a discarding lock may.
class MemorySurface : public VyLib::CSurface {
public:
    // Create is called in the constructor's body, when m_pixels and locks already exist, so that
    // Init can fill them.
    MemorySurface(int32_t width, int32_t height) { Create(nullptr, width, height, VyLib::kSurfaceA8R8G8B8); }
    bool LoadPixels(VyLib::CDisplay*, int32_t, int32_t, const uint8_t*, const uint8_t*) override { return false; }
    bool Init(VyLib::CDisplay*, int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
        m_pixels.assign(static_cast<size_t>((width + 2) * height), 0);
        return true;
    }
    void* Lock() override
    {
        ++locks;
        // A second lock wipes what was written under the first, so filling and drawing under
        // separate locks would show up as '?'.
        std::fill(m_pixels.begin(), m_pixels.end(), kStale);
        return m_pixels.data();
    }
    void Unlock() override {}
    // In bytes, spare columns included: 40 for a surface 8 wide. Code that stepped by the width
    // instead would slip two pixels further with each row.
    int32_t GetPitch() override { return (m_width + 2) * 4; }

    std::vector<std::string> Grid() const
    {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < m_height; ++y) {
            std::string row;
            for (int32_t x = 0; x < m_width; ++x) {
                // Uses the same row length as Init and GetPitch; the three must change together.
                // On a surface 8 wide, pixel (3, 2) is at 2 * 10 + 3 = 23.
                const uint32_t p = m_pixels[static_cast<size_t>(y * (m_width + 2) + x)];
                row += p == kInk ? '#' : p == 0 ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    int locks = 0;
    std::vector<uint32_t> m_pixels;
};

struct LineCase {
    const char* what;
    int32_t x1, y1, x2, y2;
    std::vector<std::string> grid;
};

} // namespace

TEST(SurfaceLine, DrawsBresenhamLinesClippedToTheSurface)
{
    // Backwards must give the same pixels as forwards. The cut line rises 4 in 16, so it enters at
    // (0, 1). In the fourth case the picture is that of a line ending at (7, 4): 4 across and 3
    // down, so two pixels share row 3.
    const LineCase cases[] = {
        {"a shallow line, both ends included", 1, 1, 6, 3,
         {"........",
          ".##.....",
          "...##...",
          ".....##.",
          "........"}},
        {"the same line drawn backwards", 6, 3, 1, 1,
         {"........",
          ".##.....",
          "...##...",
          ".....##.",
          "........"}},
        {"cut where it leaves the surface, keeping its slope", -4, 0, 12, 4,
         {"........",
          "##......",
          "..####..",
          "......##",
          "........"}},
        {"an end on the row below the surface lands on the last row", 3, 1, 7, 5,
         {"........",
          "...#....",
          "....#...",
          ".....##.",
          ".......#"}},
        {"entirely above the surface", 0, -5, 7, -1,
         {"........", "........", "........", "........", "........"}},
        {"vertical: nothing", 3, 0, 3, 4,
         {"........", "........", "........", "........", "........"}},
    };
    for (const LineCase& c : cases) {
        // A new surface for each case, so that the lock count starts at 0.
        MemorySurface surface(8, 5);
        // The leading 0 is the background, which Grid shows as '.'. The fill is expected even when
        // no line is drawn.
        surface.FillAndDrawLine(0, c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(c.grid, surface.Grid()) << c.what;
        // Background and line share one lock: nothing stale is left.
        EXPECT_EQ(1, surface.locks) << c.what;
    }
}

TEST(SurfaceLine, ClippingMovesTheEndsOntoTheEdges)
{
    int32_t x1 = -4, y1 = 0, x2 = 12, y2 = 4;
    // The ends are passed by reference and moved in place. At x = 0 the line is at y = 4 * 4 / 16
    // = 1; at x = 7 it is at 2.75, and the end lands on row 3.
    ASSERT_TRUE(VyLib::ClipLineToSurface(8, 5, x1, y1, x2, y2));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 7, 3}), (std::vector<int32_t>{x1, y1, x2, y2}));
    int32_t a = 9, b = 0, c = 20, d = 4;
    EXPECT_FALSE(VyLib::ClipLineToSurface(8, 5, a, b, c, d));
    // The ends are by now inside the 8 by 5 area, so it is the width of 0 that refuses them.
    EXPECT_FALSE(VyLib::ClipLineToSurface(0, 5, x1, y1, x2, y2));
}

// Without a fill the rest of the surface keeps its stale pixels, hence the '?'. The lock count
// runs on from the first line, so 1 after the second means that it took no lock.
TEST(SurfaceLine, APlainLineWritesOnlyItsOwnPixels)
{
    MemorySurface surface(4, 2);
    surface.DrawLine(0, 0, 3, 1, kInk);
    EXPECT_EQ((std::vector<std::string>{"##??", "??##"}), surface.Grid());
    surface.DrawLine(2, 0, 2, 1, kInk);
    EXPECT_EQ(1, surface.locks);   // vertical: not even locked
}

// ---- The screen arithmetic of a draw ------------------------------------------

namespace {

// Texel offsets of half a pixel, so that the offset terms show.
constexpr double kTexel = 0.5;
// One pixel is 1/512 of the viewport's -1 to 1 across a screen 1024 wide, and 1/384 down one 768
// high.
constexpr double kOx = kTexel / 512, kOy = kTexel / 384;

// DrawState holds its clip as a pointer, so the rectangles of the test must outlive the table.
struct QuadCase {
    const char* what;
    VyLib::DrawState state;
    int32_t x, y;
    uint32_t colour;
    bool drawn;
    VyLib::SpriteQuad expected;   // checked only when drawn
};

} // namespace

TEST(SpriteQuad, ColourClipAndPositionOfPlainAndRotatedDraws)
{
    const VyLib::IntRect clipFromZero(0, 0, 1024, 768);
    const VyLib::IntRect clipAway(500, 500, 600, 600);
    VyLib::DrawState half, green, greenRotated, clipped, away;
    half.alpha = 0.5f;
    green.globalColour = 0xff00ff00;
    greenRotated.globalColour = 0xff00ff00;
    greenRotated.rotated = true;
    clipped.clip = &clipFromZero;
    away.clip = &clipAway;
    // Screen y grows downwards and viewport y upwards, which is why the offset is subtracted here
    // and added for x.
    const double top = 1 - kOy, bottom = 1 - 10.0 / 384 - kOy;
    // Alpha 0xff halved is 127.5, cut to 0x7f. In the clipped case 10 of the 20 pixels lie left of
    // 0, so the quad is 10 wide and its texture starts at 10 / 20 = 0.5.
    const QuadCase cases[] = {
        {"display alpha 0.5 halves the alpha byte, truncated, and keeps the colour", half, 0, 0, 0xff204060, true,
         {-1 + kOx, top, -1 + 20.0 / 512 + kOx, bottom, 0, 0, 1, 1, 0x7f204060}},
        {"alpha 1.0 leaves the colour alone", VyLib::DrawState(), 0, 0, 0xff204060, true,
         {-1 + kOx, top, -1 + 20.0 / 512 + kOx, bottom, 0, 0, 1, 1, 0xff204060}},
        {"an opaque green global colour turns white green", green, 0, 0, 0xffffffff, true,
         {-1 + kOx, top, -1 + 20.0 / 512 + kOx, bottom, 0, 0, 1, 1, 0xff00ff00}},
        {"a rotated draw takes its colour as given", greenRotated, 0, 0, 0xffffffff, true,
         {-1 + kOx, top, -1 + 20.0 / 512 + kOx, bottom, 0, 0, 1, 1, 0xffffffff}},
        {"half outside the clip's left edge shows the right half", clipped, -10, 0, 0xffffffff, true,
         {-1 + kOx, top, -1 + 10.0 / 512 + kOx, bottom, 0.5, 0, 1, 1, 0xffffffff}},
        {"entirely outside the clip draws nothing", away, 0, 0, 0xffffffff, false, {}},
        {"the middle of the screen is the origin", VyLib::DrawState(), 512, 384, 0xffffffff, true,
         {kOx, -kOy, 20.0 / 512 + kOx, -10.0 / 384 - kOy, 0, 0, 1, 1, 0xffffffff}},
    };
    for (const QuadCase& c : cases) {
        VyLib::SpriteQuad quad;
        // The null source stands for the whole 20 by 10 texture, so unclipped cases expect texture
        // coordinates from 0 to 1.
        const bool drawn = VyLib::ComputeSpriteQuad(c.state, c.x, c.y, 20, 10, nullptr, 1.0f, 1.0f, c.colour, 1024,
                                                    768, kTexel, kTexel, quad);
        ASSERT_EQ(drawn, c.drawn) << c.what;
        if (!drawn) continue;
        const double got[] = {quad.x1, quad.y1, quad.x2, quad.y2, quad.tx1, quad.ty1, quad.tx2, quad.ty2};
        const double want[] = {c.expected.x1,  c.expected.y1,  c.expected.x2,  c.expected.y2,
                               c.expected.tx1, c.expected.ty1, c.expected.tx2, c.expected.ty2};
        // In a failure message, values 0 to 3 are the corners and 4 to 7 the texture coordinates.
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << c.what << ", value " << i;
        EXPECT_EQ(quad.colour, c.expected.colour) << c.what;
    }
}

TEST(SpriteQuad, TheDisplayScaleMovesAndStretchesPlainDrawsOnlyAndMirrorSwapsTheTexture)
{
    VyLib::DrawState scaled;
    scaled.scaleX = 2.0f;
    scaled.scaleY = 0.5f;
    scaled.mirror = true;
    const VyLib::IntRect source(5, 0, 15, 10);
    VyLib::SpriteQuad quad;
    // The texture is 20 by 10 and the source 10 by 10, so the quad is 10 * 2 = 20 wide and 10 *
    // 0.5 = 5 high. Texel offsets of 0 keep the expected terms short.
    ASSERT_TRUE(VyLib::ComputeSpriteQuad(scaled, 100, 100, 20, 10, &source, 1.0f, 1.0f, 0xffffffff, 1024, 768, 0,
                                         0, quad));
    // At (200, 50) on a viewport centred at (1024, 192): the display scale
    // moves the centre too.
    EXPECT_NEAR(quad.x1, (200.0 - 1024) / 512, 1e-9);
    EXPECT_NEAR(quad.x2, (220.0 - 1024) / 512, 1e-9);
    EXPECT_NEAR(quad.y1, -(50.0 - 192) / 384, 1e-9);
    EXPECT_NEAR(quad.y2, -(55.0 - 192) / 384, 1e-9);
    // The source spans 5 / 20 = 0.25 to 15 / 20 = 0.75; the mirror swaps the two and leaves the
    // corners alone.
    EXPECT_NEAR(quad.tx1, 0.75, 1e-9);
    EXPECT_NEAR(quad.tx2, 0.25, 1e-9);
}
