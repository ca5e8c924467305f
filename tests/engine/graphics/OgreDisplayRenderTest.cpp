// Draws through the real engine into a window on the X display and checks
// the screenshot's pixels. Run under Xvfb.
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/Ogre2dManager.h"
#include "engine/graphics/OgreDisplay.h"
#include "engine/app/OgreEngineAdapter.h"
#include "platform/Path.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class OgreDisplayRenderTest : public RenderTest::OgreRenderTest {
protected:
    void ReleaseEngineObjects() override { surfaces.clear(); }

    // An opaque-alpha surface of one colour (ARGB).
    VyLib::CSurface* Solid(const char* name, int32_t w, int32_t h, uint32_t argb)
    {
        return Painted(name, w, h, [argb](int32_t, int32_t) { return argb; });
    }

    // A surface whose pixel (x, y) is paint(x, y) (ARGB).
    template <typename Paint>
    VyLib::CSurface* Painted(const char* name, int32_t w, int32_t h, Paint paint)
    {
        std::vector<uint8_t> colour(static_cast<size_t>(w) * h * 3);
        std::vector<uint8_t> alpha(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t argb = paint(x, y);
                const size_t i = static_cast<size_t>(y) * w + x;
                colour[i * 3 + 0] = static_cast<uint8_t>(argb);         // blue
                colour[i * 3 + 1] = static_cast<uint8_t>(argb >> 8);    // green
                colour[i * 3 + 2] = static_cast<uint8_t>(argb >> 16);   // red
                alpha[i] = static_cast<uint8_t>(argb >> 24);
            }
        VyLib::CSurface* surface = nullptr;
        EXPECT_TRUE(display->CreateSurfaceFromPixels(surface, w, h, colour.data(), alpha.data(), name,
                                                     VyLib::kSurfaceA8R8G8B8));
        surfaces.emplace_back(surface);
        return surface;
    }

    static Ogre::ColourValue At(const Ogre::Image& image, int x, int y) { return image.getColourAt(x, y, 0); }

    CGraphicsManager graphics;
    std::vector<std::unique_ptr<VyLib::CSurface>> surfaces;
};

} // namespace

TEST_F(OgreDisplayRenderTest, DrawsLayersInOrderWithAlphaAndClip)
{
    VyLib::CSurface* red = Solid("red", 64, 64, 0xffff0000);
    VyLib::CSurface* green = Solid("green", 64, 64, 0xff00ff00);
    VyLib::CSurface* blue = Solid("blue", 64, 64, 0xff0000ff);
    VyLib::CSurface* white = Solid("white", 100, 50, 0xffffffff);

    // Layer 6 is drawn last although it is added first.
    graphics.SetDrawLayer(6);
    display->DrawSurface(132, 132, green, nullptr, 1, 1, 0xffffffff, -1);
    graphics.SetDrawLayer(0);
    display->DrawSurface(100, 100, red, nullptr, 1, 1, 0xffffffff, -1);

    graphics.SetDrawLayer(2);
    graphics.PushAlpha(0.5f);
    display->DrawSurface(300, 100, blue, nullptr, 1, 1, 0xffffffff, 0.0f);
    graphics.PopAlpha();

    graphics.SetDrawLayer(4);
    {
        // The display keeps its own copy of the clip rectangle.
        VyLib::IntRect clip(500, 0, 550, 768);
        graphics.SetClipRect(&clip);
    }
    display->DrawSurface(500, 100, white, nullptr, 1, 1, 0xffffffff, -1);
    graphics.SetClipRect(nullptr);

    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("layers.png");
    ASSERT_EQ(shot.getWidth(), 1024u);
    ASSERT_EQ(shot.getHeight(), 768u);

    const Ogre::ColourValue onlyRed = At(shot, 110, 110);
    EXPECT_NEAR(onlyRed.r, 1.0, 0.02);
    EXPECT_NEAR(onlyRed.g, 0.0, 0.02);

    const Ogre::ColourValue overlap = At(shot, 150, 150);   // layer 6 over layer 0
    EXPECT_NEAR(overlap.r, 0.0, 0.02);
    EXPECT_NEAR(overlap.g, 1.0, 0.02);

    const Ogre::ColourValue halfBlue = At(shot, 330, 130);  // half alpha over black
    EXPECT_NEAR(halfBlue.b, 0.5, 0.03);
    EXPECT_NEAR(halfBlue.r, 0.0, 0.02);

    const Ogre::ColourValue kept = At(shot, 520, 120);
    EXPECT_NEAR(kept.r, 1.0, 0.02);
    EXPECT_NEAR(kept.b, 1.0, 0.02);
    const Ogre::ColourValue clipped = At(shot, 580, 120);   // the clipped right half
    EXPECT_NEAR(clipped.r, 0.0, 0.02);
    EXPECT_NEAR(clipped.g, 0.0, 0.02);
    EXPECT_NEAR(clipped.b, 0.0, 0.02);

    const Ogre::ColourValue background = At(shot, 900, 700);
    EXPECT_NEAR(background.r + background.g + background.b, 0.0, 0.02);
}

TEST_F(OgreDisplayRenderTest, OneDrawCallPerRunOfOneTextureAndLayersEmptyAfterTheFrame)
{
    VyLib::CSurface* a = Solid("a", 8, 8, 0xffff0000);
    VyLib::CSurface* b = Solid("b", 8, 8, 0xff00ff00);
    Ogre2dManager* batcher = adapter->GetSpriteBatcher();
    // Ten sprites side by side alternating between two textures: ten draw
    // calls when only runs share one, two when sprites that do not cover
    // each other join the draw call of their texture. Layers 3 and 5 are
    // one list: the first of the ten continues layer 3's run.
    for (const bool merge : {false, true}) {
        batcher->SetMergeBatches(merge);
        graphics.SetDrawLayer(3);
        for (int i = 0; i < 200; ++i) display->DrawSurface(i * 4, 10, a, nullptr, 1, 1, 0xffffffff, -1);
        graphics.SetDrawLayer(5);
        for (int i = 0; i < 10; ++i) display->DrawSurface(i * 10, 40, i % 2 ? b : a, nullptr, 1, 1, 0xffffffff, -1);
        graphics.SetDrawLayer(7);   // no such layer: dropped
        display->DrawSurface(0, 0, a, nullptr, 1, 1, 0xffffffff, -1);

        batcher->ResetBatchCount();
        ASSERT_TRUE(adapter->RenderOneFrame());
        EXPECT_EQ(batcher->GetBatchCount(), merge ? 2u : 10u) << merge;
        // Room for the largest list, layers 3 and 5 together.
        EXPECT_EQ(batcher->GetBufferVertexCount(), 1260u);
        for (int layer = 0; layer < Ogre2dManager::kLayerCount; ++layer) EXPECT_TRUE(batcher->GetLayer(layer).empty());
    }
}

// Overlapping pictures of two textures interleaved with ones apart: merging
// saves draw calls and leaves every pixel as drawing in order does.
TEST_F(OgreDisplayRenderTest, MergedDrawCallsDrawTheSamePicture)
{
    VyLib::CSurface* red = Solid("red", 40, 40, 0xffff0000);
    VyLib::CSurface* half = Solid("half green", 40, 40, 0x8000ff00);
    Ogre2dManager* batcher = adapter->GetSpriteBatcher();
    auto draw = [&] {
        graphics.SetDrawLayer(4);
        for (int i = 0; i < 8; ++i) {
            // A red square, a half-green one over its corner, and further
            // right a pair apart from everything else.
            display->DrawSurface(20 + i * 100, 100, red, nullptr, 1, 1, 0xffffffff, -1);
            display->DrawSurface(40 + i * 100, 120, half, nullptr, 1, 1, 0xffffffff, -1);
            display->DrawSurface(20 + i * 100, 300, half, nullptr, 1, 1, 0xffffffff, -1);
            display->DrawSurface(20 + i * 100, 400, red, nullptr, 1, 1, 0xffffffff, -1);
        }
    };
    batcher->SetMergeBatches(false);
    draw();
    batcher->ResetBatchCount();
    ASSERT_TRUE(adapter->RenderOneFrame());
    // Runs: red, the two half-green, the lower red with the next red, ...
    EXPECT_EQ(batcher->GetBatchCount(), 17u);
    const Ogre::Image inOrder = Screenshot("in_order.png");
    batcher->SetMergeBatches(true);
    draw();
    batcher->ResetBatchCount();
    ASSERT_TRUE(adapter->RenderOneFrame());
    // Each red square is covered by its own half-green one, which the next
    // red square does not lie under: one call per texture.
    EXPECT_EQ(batcher->GetBatchCount(), 2u);
    const Ogre::Image merged = Screenshot("merged.png");
    int differing = 0;
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 840; x += 2) differing += RenderTest::Rgb(inOrder, x, y) != RenderTest::Rgb(merged, x, y);
    EXPECT_EQ(differing, 0);
    // The half-green square lies over the red one where they overlap.
    EXPECT_TRUE(RenderTest::Near(RenderTest::Rgb(merged, 50, 130), 0x7f8000, 8)) << std::hex << RenderTest::Rgb(merged, 50, 130);
}

// A HUD drawn on layers 3, 4 and 5: its pictures share the draw calls of
// their textures across the layers, and what a later layer draws stays over
// what an earlier one drew.
TEST_F(OgreDisplayRenderTest, LayersThreeToFiveShareDrawCallsAndKeepTheirOrder)
{
    VyLib::CSurface* red = Solid("red", 40, 40, 0xffff0000);
    VyLib::CSurface* half = Solid("half green", 40, 40, 0x8000ff00);
    Ogre2dManager* batcher = adapter->GetSpriteBatcher();
    batcher->SetMergeBatches(true);
    graphics.SetDrawLayer(3);
    display->DrawSurface(20, 100, red, nullptr, 1, 1, 0xffffffff, -1);
    graphics.SetDrawLayer(4);
    display->DrawSurface(40, 120, half, nullptr, 1, 1, 0xffffffff, -1);   // over layer 3's red
    display->DrawSurface(200, 100, red, nullptr, 1, 1, 0xffffffff, -1);
    graphics.SetDrawLayer(5);
    display->DrawSurface(220, 120, half, nullptr, 1, 1, 0xffffffff, -1);  // over layer 4's red
    display->DrawSurface(400, 100, red, nullptr, 1, 1, 0xffffffff, -1);
    display->DrawSurface(20, 300, half, nullptr, 1, 1, 0xffffffff, -1);
    graphics.SetDrawLayer(3);
    display->DrawSurface(20, 300, red, nullptr, 1, 1, 0xffffffff, -1);    // under layer 5's green
    batcher->ResetBatchCount();
    ASSERT_TRUE(adapter->RenderOneFrame());
    // Every red square, then every half-green one over them: two calls
    // where one list per layer took five.
    EXPECT_EQ(batcher->GetBatchCount(), 2u);
    const Ogre::Image shot = Screenshot("layers_joined.png");
    for (const int x : {50, 230})
        EXPECT_TRUE(RenderTest::Near(RenderTest::Rgb(shot, x, 130), 0x7f8000, 8)) << x << " " << std::hex
                                                                                << RenderTest::Rgb(shot, x, 130);
    EXPECT_TRUE(RenderTest::Near(RenderTest::Rgb(shot, 30, 310), 0x7f8000, 8)) << std::hex << RenderTest::Rgb(shot, 30, 310);
    EXPECT_TRUE(RenderTest::Near(RenderTest::Rgb(shot, 410, 110), 0xff0000, 8)) << std::hex << RenderTest::Rgb(shot, 410, 110);
}

TEST_F(OgreDisplayRenderTest, NumbersScreenshotsFromOneInEachRun)
{
    ASSERT_TRUE(adapter->RenderOneFrame());
    TestSupport::WorkingDir inScratch(scratch.Path());
    adapter->SaveScreenshot(nullptr);
    adapter->SaveScreenshot(nullptr);
    EXPECT_TRUE(Sys::PathExists(scratch / "screenshot_1.png"));
    EXPECT_TRUE(Sys::PathExists(scratch / "screenshot_2.png"));
    EXPECT_EQ(adapter->GetDebugText(), "Saved: screenshot_2.png");
}

TEST_F(OgreDisplayRenderTest, CapturesAScaledThumbnailInMemory)
{
    VyLib::CSurface* red = Solid("cover", 1024, 768, 0xffff0000);
    graphics.SetDrawLayer(0);
    display->DrawSurface(0, 0, red, nullptr, 1, 1, 0xffffffff, -1);
    ASSERT_TRUE(adapter->RenderOneFrame());
    std::vector<uint32_t> thumbnail(100 * 100, 0);
    adapter->CaptureImage(thumbnail.data(), 100, 100);
    EXPECT_EQ(thumbnail[50 * 100 + 50] & 0x00ffffffu, 0x00ff0000u);
    EXPECT_FALSE(Sys::PathExists("temp.jpg"));
}

TEST_F(OgreDisplayRenderTest, ThumbnailKeepsTheFramesLayoutAndShowsTheMeanOfWhatItShrinks)
{
    // Quarters: red, green above; blue, then one-pixel black and white
    // stripes below.
    const int32_t halfW = RenderTest::kWidth / 2, halfH = RenderTest::kHeight / 2;
    graphics.SetDrawLayer(0);
    display->DrawSurface(0, 0, Solid("red", halfW, halfH, 0xffff0000), nullptr, 1, 1, 0xffffffff, -1);
    display->DrawSurface(halfW, 0, Solid("green", halfW, halfH, 0xff00ff00), nullptr, 1, 1, 0xffffffff, -1);
    display->DrawSurface(0, halfH, Solid("blue", halfW, halfH, 0xff0000ff), nullptr, 1, 1, 0xffffffff, -1);
    VyLib::CSurface* stripes =
        Painted("stripes", halfW, halfH, [](int32_t x, int32_t) { return x % 2 ? 0xffffffffu : 0xff000000u; });
    display->DrawSurface(halfW, halfH, stripes, nullptr, 1, 1, 0xffffffff, -1);
    ASSERT_TRUE(adapter->RenderOneFrame());
    std::vector<uint32_t> thumbnail(100 * 100, 0);
    adapter->CaptureImage(thumbnail.data(), 100, 100);
    auto at = [&](int x, int y) { return thumbnail[static_cast<size_t>(y * 100 + x)] & 0x00ffffffu; };
    // Every cell of each plain quarter, the edges included.
    for (const int y : {0, 25, 49})
        for (const int x : {0, 25, 49}) {
            EXPECT_EQ(at(x, y), 0xff0000u) << x << "," << y;
            EXPECT_EQ(at(x + 50, y), 0x00ff00u) << x + 50 << "," << y;
            EXPECT_EQ(at(x, y + 50), 0x0000ffu) << x << "," << y + 50;
            // Ten or eleven columns under a cell: grey, never a stripe's own colour.
            EXPECT_TRUE(RenderTest::Near(at(x + 50, y + 50), 0x808080, 12)) << std::hex << at(x + 50, y + 50);
        }
    EXPECT_EQ(thumbnail[0] >> 24, 0xffu);
}

namespace {

// The red run through (x, y) along one axis of the screenshot, in pixels.
int RedRun(const Ogre::Image& shot, int x, int y, bool horizontal)
{
    auto red = [&](int px, int py) {
        const Ogre::ColourValue c = shot.getColourAt(static_cast<size_t>(px), static_cast<size_t>(py), 0);
        return c.r > 0.5f && c.g < 0.5f;
    };
    const int limit = static_cast<int>(horizontal ? shot.getWidth() : shot.getHeight());
    int from = horizontal ? x : y, to = from;
    while (from > 0 && (horizontal ? red(from - 1, y) : red(x, from - 1))) --from;
    while (to + 1 < limit && (horizontal ? red(to + 1, y) : red(x, to + 1))) ++to;
    return red(x, y) ? to - from + 1 : 0;
}

} // namespace

TEST_F(OgreDisplayRenderTest, ARotatedSquareStaysSquareAfterTheWindowChangesItsProportions)
{
    VyLib::CSurface* red = Solid("square", 100, 100, 0xffff0000);
    // 16:9 where the adapter was set up for 4:3.
    window.MoveResize(0, 0, 960, 540);
    Sys::WindowMessage size;
    size.type = Sys::WindowMessage::Size;
    size.width = 960;
    size.height = 540;
    adapter->OnWindowMessage(size);

    graphics.SetDrawLayer(3);
    display->DrawRotated(1.5707963267948966, 300, 150, red, nullptr, 1, 1, 0xffffffff, -1);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("rotated-square.png");
    ASSERT_EQ(shot.getWidth(), 960u);
    ASSERT_EQ(shot.getHeight(), 540u);
    EXPECT_NEAR(RedRun(shot, 350, 200, true), 100, 2);
    EXPECT_NEAR(RedRun(shot, 350, 200, false), 100, 2);
}
