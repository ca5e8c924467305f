// The surface's own pixel writers (line and fill) on a surface kept in
// memory, drawn as ASCII grids: '#' the line's colour, '.' the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Display.h"

namespace {

constexpr uint32_t kInk = 0xffff0000;
constexpr uint32_t kStale = 0x12345678;

// Rows are two pixels wider than the picture, as a texture's rows may be;
// every lock hands out stale pixels, as a discarding lock may.
class MemorySurface : public VyLib::CSurface {
public:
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
        std::fill(m_pixels.begin(), m_pixels.end(), kStale);
        return m_pixels.data();
    }
    void Unlock() override {}
    int32_t GetPitch() override { return (m_width + 2) * 4; }

    std::vector<std::string> Grid() const
    {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < m_height; ++y) {
            std::string row;
            for (int32_t x = 0; x < m_width; ++x) {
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
        MemorySurface surface(8, 5);
        surface.FillAndDrawLine(0, c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(c.grid, surface.Grid()) << c.what;
        // Background and line share one lock: nothing stale is left.
        EXPECT_EQ(1, surface.locks) << c.what;
    }
}

TEST(SurfaceLine, ClippingMovesTheEndsOntoTheEdges)
{
    int32_t x1 = -4, y1 = 0, x2 = 12, y2 = 4;
    ASSERT_TRUE(VyLib::ClipLineToSurface(8, 5, x1, y1, x2, y2));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 7, 3}), (std::vector<int32_t>{x1, y1, x2, y2}));
    int32_t a = 9, b = 0, c = 20, d = 4;
    EXPECT_FALSE(VyLib::ClipLineToSurface(8, 5, a, b, c, d));
    EXPECT_FALSE(VyLib::ClipLineToSurface(0, 5, x1, y1, x2, y2));
}

TEST(SurfaceLine, APlainLineWritesOnlyItsOwnPixels)
{
    MemorySurface surface(4, 2);
    surface.DrawLine(0, 0, 3, 1, kInk);
    EXPECT_EQ((std::vector<std::string>{"##??", "??##"}), surface.Grid());
    surface.DrawLine(2, 0, 2, 1, kInk);
    EXPECT_EQ(1, surface.locks);   // vertical: not even locked
}
