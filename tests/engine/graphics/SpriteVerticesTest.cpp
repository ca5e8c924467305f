// The sprite batcher's vertices: a rotated picture keeps its proportions in
// pixels on a viewport of any shape, the rotation starts at a thousandth of
// a radian, and runs of one texture and blend mode share one draw call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/Display.h"
#include "engine/graphics/SpriteVertices.h"

namespace {

struct Pixel {
    double x, y;
};

double Distance(const Pixel& a, const Pixel& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A size x size picture at (left, top) as the display hands it over for a
// rotated draw on a viewport of w x h.
SpriteRecord Picture(int32_t left, int32_t top, int32_t size, int32_t w, int32_t h, double angle, uint32_t texture = 1,
                     uint8_t blend = 0)
{
    VyLib::DrawState state;
    state.rotated = true;
    VyLib::SpriteQuad q;
    EXPECT_TRUE(VyLib::ComputeSpriteQuad(state, left, top, size, size, nullptr, 1, 1, 0xffffffff, w, h, 0, 0, q));
    return SpriteRecord{q.x1, q.y1, q.x2, q.y2, q.tx1, q.ty1, q.tx2, q.ty2, -1.0f, angle, 0xffffffff, blend, texture};
}

// The corners of the one sprite drawn, in pixels of a w x h viewport:
// top-left, top-right, bottom-left, bottom-right.
std::vector<Pixel> Corners(const SpriteRecord& sprite, int32_t w, int32_t h)
{
    std::vector<SpriteVertex> v(6);
    std::vector<SpriteBatch> batches;
    EXPECT_EQ(FillSpriteVertices({sprite}, v.data(), batches, w, h), 6u);
    auto pixel = [&](const SpriteVertex& p) { return Pixel{(p.x + 1.0) / 2 * w, (1.0 - p.y) / 2 * h}; };
    // The six vertices: (x1, y2), (x2, y1), (x1, y1), (x1, y2), (x2, y1), (x2, y2).
    return {pixel(v[2]), pixel(v[1]), pixel(v[0]), pixel(v[5])};
}

} // namespace

TEST(SpriteBatcher, RotatesFromAThousandthOfARadian)
{
    const std::vector<Pixel> upright = Corners(Picture(200, 100, 100, 1024, 768, 0.0), 1024, 768);
    for (double angle : {0.0009, -0.0009, 0.001, -0.001}) {
        const std::vector<Pixel> corners = Corners(Picture(200, 100, 100, 1024, 768, angle), 1024, 768);
        const bool rotated = std::fabs(angle) >= 0.001;
        // A thousandth of a radian moves a corner of this square by about a
        // tenth of a pixel.
        EXPECT_EQ(Distance(corners[0], upright[0]) > 0.05, rotated) << angle;
        EXPECT_EQ(Distance(corners[0], upright[0]) == 0.0, !rotated) << angle;
    }
}

TEST(SpriteBatcher, ARotatedSquareStaysSquareInPixelsOnViewportsOfAnyShape)
{
    struct Viewport {
        int32_t w, h;
    };
    const Viewport viewports[] = {{1024, 768}, {1920, 1080}, {960, 540}, {768, 1024}};
    const double quarter = 1.5707963267948966;
    for (const Viewport& vp : viewports) {
        for (double angle : {quarter, 0.5235987755982988}) {
            const std::vector<Pixel> c = Corners(Picture(300, 150, 100, vp.w, vp.h, angle), vp.w, vp.h);
            const std::string what = std::to_string(vp.w) + "x" + std::to_string(vp.h) + " at " + std::to_string(angle);
            EXPECT_NEAR(Distance(c[0], c[1]), 100.0, 0.01) << what;
            EXPECT_NEAR(Distance(c[0], c[2]), 100.0, 0.01) << what;
            EXPECT_NEAR(Distance(c[0], c[3]), 100.0 * std::sqrt(2.0), 0.01) << what;
            // Turned about its own centre, counter-clockwise on the screen.
            EXPECT_NEAR((c[0].x + c[3].x) / 2, 350.0, 0.01) << what;
            EXPECT_NEAR((c[0].y + c[3].y) / 2, 200.0, 0.01) << what;
            EXPECT_LT(c[1].y, c[0].y) << what;
        }
        // A quarter turn covers the same 100 x 100 pixels.
        const std::vector<Pixel> c = Corners(Picture(300, 150, 100, vp.w, vp.h, quarter), vp.w, vp.h);
        EXPECT_NEAR(c[0].x, 300.0, 0.01);
        EXPECT_NEAR(c[0].y, 250.0, 0.01);
        EXPECT_NEAR(c[3].x, 400.0, 0.01);
        EXPECT_NEAR(c[3].y, 150.0, 0.01);
    }
}

TEST(SpriteBatcher, RunsOfOneTextureAndBlendModeShareABatch)
{
    const uint32_t textures[] = {1, 1, 2, 2, 2, 1};
    const uint8_t blends[] = {0, 0, 0, 1, 1, 1};
    std::vector<SpriteRecord> sprites;
    for (int i = 0; i < 6; ++i) sprites.push_back(Picture(i * 10, 0, 8, 1024, 768, 0.0, textures[i], blends[i]));
    std::vector<SpriteVertex> vertices(36);
    std::vector<SpriteBatch> batches;
    EXPECT_EQ(FillSpriteVertices(sprites, vertices.data(), batches, 1024, 768), 36u);
    ASSERT_EQ(batches.size(), 4u);
    const SpriteBatch expected[] = {{1, 0, 12}, {2, 0, 6}, {2, 1, 12}, {1, 1, 6}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(batches[i].texture, expected[i].texture) << i;
        EXPECT_EQ(batches[i].blendMode, expected[i].blendMode) << i;
        EXPECT_EQ(batches[i].vertexCount, expected[i].vertexCount) << i;
    }
}

// Every value of an upright sprite reaches its six vertices unchanged but
// for the float rounding and the colour's byte order, in runs of any length,
// beside turned sprites and with or without merging.
TEST(SpriteBatcher, UprightSpritesWriteTheirCornersColourDepthAndTextureCoordinates)
{
    struct Case {
        const char* what;
        size_t count;
        size_t turnedEvery;   // 0: none turned
    };
    const Case cases[] = {{"one sprite", 1, 0}, {"a run of seven", 7, 0}, {"a long run", 300, 0},
                          {"a turned sprite every third", 30, 3}};
    for (const Case& c : cases) {
        std::vector<SpriteRecord> sprites;
        for (size_t i = 0; i < c.count; ++i) {
            const double x = -0.9 + 0.013 * static_cast<double>(i % 97), y = 0.7 - 0.011 * static_cast<double>(i % 53);
            const double angle = c.turnedEvery && i % c.turnedEvery == 1 ? 0.3 : 0.0;
            // Values that do not round to the same float as their neighbours,
            // a colour of four different bytes, textures in runs of five.
            sprites.push_back(SpriteRecord{x, y, x + 0.1234567891, y - 0.0987654321, 0.1 + 0.001 * i, 0.2, 0.7 / 3,
                                           0.9 - 0.001 * i, -0.5f + 0.001f * static_cast<float>(i), angle,
                                           0x80402010u + static_cast<uint32_t>(i), 0, static_cast<uint32_t>(1 + i / 5)});
        }
        for (const bool merge : {false, true}) {
            std::vector<SpriteVertex> v(c.count * 6);
            std::vector<SpriteBatch> batches;
            SpriteBatchWork work;
            ASSERT_EQ(FillSpriteVertices(sprites, v.data(), batches, 1024, 768, merge ? &work : nullptr), c.count * 6);
            // Side by side and overlapping in turns: the order is the list's
            // wherever the batches fall, so find each sprite by its colour.
            for (size_t i = 0; i < c.count; ++i) {
                const SpriteRecord& s = sprites[i];
                if (s.angle != 0.0) continue;
                const uint32_t abgr = (s.colour & 0xff00ff00u) | ((s.colour >> 16) & 0xffu) | ((s.colour & 0xffu) << 16);
                size_t at = 0;
                while (at < v.size() && v[at].colour != abgr) at += 6;
                ASSERT_LT(at, v.size()) << c.what << " sprite " << i;
                const float x1 = float(s.x1), y1 = float(s.y1), x2 = float(s.x2), y2 = float(s.y2);
                const float u1 = float(s.tx1), v1 = float(s.ty1), u2 = float(s.tx2), v2 = float(s.ty2);
                const SpriteVertex expected[6] = {{x1, y2, s.z, abgr, u1, v2}, {x2, y1, s.z, abgr, u2, v1},
                                                  {x1, y1, s.z, abgr, u1, v1}, {x1, y2, s.z, abgr, u1, v2},
                                                  {x2, y1, s.z, abgr, u2, v1}, {x2, y2, s.z, abgr, u2, v2}};
                for (size_t k = 0; k < 6; ++k) {
                    const SpriteVertex& got = v[at + k];
                    const std::string where = std::string(c.what) + (merge ? " merged" : "") + ", sprite " +
                                              std::to_string(i) + " vertex " + std::to_string(k);
                    EXPECT_EQ(got.x, expected[k].x) << where;
                    EXPECT_EQ(got.y, expected[k].y) << where;
                    EXPECT_EQ(got.z, expected[k].z) << where;
                    EXPECT_EQ(got.colour, expected[k].colour) << where;
                    EXPECT_EQ(got.u, expected[k].u) << where;
                    EXPECT_EQ(got.v, expected[k].v) << where;
                }
            }
        }
    }
}

namespace {

// The sprites in the order their vertices are drawn, each by the pixel
// column of its centre.
std::vector<int> Centres(const std::vector<SpriteVertex>& v, int32_t w)
{
    std::vector<int> centres;
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        double x = 0;
        for (size_t k = 0; k < 6; ++k) x += v[i + k].x;
        centres.push_back(static_cast<int>(std::lround((x / 6 + 1.0) / 2 * w)));
    }
    return centres;
}

struct Placed {
    int32_t left, top, size;
    uint32_t texture;
    uint8_t blend;
    double angle;
};

} // namespace

TEST(SpriteBatcher, MergingJoinsTheLastBatchOfATextureThatNothingBetweenCovers)
{
    struct Case {
        const char* what;
        std::vector<Placed> sprites;
        std::vector<uint32_t> batchTextures;   // in drawing order
        std::vector<int> drawnCentres;         // the sprites in drawing order
    };
    const Case cases[] = {
        {"alternating pictures side by side: one call per texture",
         {{0, 0, 8, 1, 0, 0}, {10, 0, 8, 2, 0, 0}, {20, 0, 8, 1, 0, 0}, {30, 0, 8, 2, 0, 0}},
         {1, 2},
         {4, 24, 14, 34}},
        {"each over the one before: drawn as added",
         {{0, 0, 8, 1, 0, 0}, {4, 0, 8, 2, 0, 0}, {8, 0, 8, 1, 0, 0}, {12, 0, 8, 2, 0, 0}},
         {1, 2, 1, 2},
         {4, 8, 12, 16}},
        {"pictures that only touch do not cover each other",
         {{0, 0, 8, 1, 0, 0}, {8, 0, 8, 2, 0, 0}, {16, 0, 8, 1, 0, 0}},
         {1, 2},
         {4, 20, 12}},
        {"a blend mode of its own keeps a picture apart",
         {{0, 0, 8, 1, 0, 0}, {10, 0, 8, 2, 0, 0}, {20, 0, 8, 1, 1, 0}},
         {1, 2, 1},
         {4, 14, 24}},
        {"a turned picture covers its turned corners",
         // 8 x 8 at 0 turned by 45 degrees reaches past x = 9.
         {{0, 0, 8, 1, 0, 0}, {9, 0, 8, 2, 0, 0}, {0, 0, 8, 1, 0, 0.7853981633974483}},
         {1, 2, 1},
         {4, 13, 4}},
        {"a picture joins the nearest batch of its texture, not an earlier one",
         {{0, 0, 8, 1, 0, 0}, {0, 0, 8, 2, 0, 0}, {0, 0, 8, 1, 0, 0}, {50, 0, 8, 3, 0, 0}, {100, 0, 8, 1, 0, 0}},
         {1, 2, 1, 3},
         {4, 4, 4, 104, 54}},
        {"a later picture joins a batch before the first that took one (a HUD's frame, digits and icons)",
         {{0, 0, 8, 1, 0, 0}, {10, 0, 8, 2, 0, 0}, {20, 0, 8, 3, 0, 0}, {30, 0, 8, 2, 0, 0}, {40, 0, 8, 1, 0, 0}},
         {1, 2, 3},
         {4, 44, 14, 34, 24}},
    };
    for (const Case& c : cases) {
        std::vector<SpriteRecord> sprites;
        for (const Placed& p : c.sprites)
            sprites.push_back(Picture(p.left, p.top, p.size, 1024, 768, p.angle, p.texture, p.blend));
        std::vector<SpriteVertex> vertices(sprites.size() * 6);
        std::vector<SpriteBatch> batches;
        SpriteBatchWork work;
        EXPECT_EQ(FillSpriteVertices(sprites, vertices.data(), batches, 1024, 768, &work), sprites.size() * 6) << c.what;
        std::vector<uint32_t> textures;
        size_t counted = 0;
        for (const SpriteBatch& b : batches) {
            textures.push_back(b.texture);
            counted += b.vertexCount;
        }
        EXPECT_EQ(textures, c.batchTextures) << c.what;
        EXPECT_EQ(counted, sprites.size() * 6) << c.what;
        EXPECT_EQ(Centres(vertices, 1024), c.drawnCentres) << c.what;
    }
}

TEST(SpriteBatcher, MergingLooksBackThirtyTwoBatchesAtMost)
{
    for (const uint32_t between : {31u, 32u}) {
        std::vector<SpriteRecord> sprites;
        sprites.push_back(Picture(0, 0, 8, 1024, 768, 0.0, 1));
        for (uint32_t i = 0; i < between; ++i) sprites.push_back(Picture(10 + 10 * int32_t(i), 0, 8, 1024, 768, 0.0, 100 + i));
        sprites.push_back(Picture(0, 100, 8, 1024, 768, 0.0, 1));
        std::vector<SpriteVertex> vertices(sprites.size() * 6);
        std::vector<SpriteBatch> batches;
        SpriteBatchWork work;
        FillSpriteVertices(sprites, vertices.data(), batches, 1024, 768, &work);
        EXPECT_EQ(batches.size(), between == 31u ? 32u : 34u) << between;
    }
}
