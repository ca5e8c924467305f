// Draws a styled Chinese line through the real engine under Xvfb and checks
// where its ink and its shadow land on the screenshot.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/OgreDisplay.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/PackFileSystem.h"
#include "gui/FontFace.h"
#include "tests/support/RenderTestSupport.h"

namespace {

// Fixture that ties a graphics manager to the display its base class sets up, and owns the one
// surface the test draws.
class TextRenderTest : public RenderTest::OgreRenderTest {
protected:
    TextRenderTest() : OgreRenderTest("text render test") {}

    void SetUp() override
    {
        OgreRenderTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a half-built engine.
        if (HasFatalFailure()) return;
        graphics->SetDisplay(display);
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
    }

    // Fonts and surfaces go before the engine that holds their textures.
    void ReleaseEngineObjects() override
    {
        graphics.reset();
        background.reset();
    }

    std::unique_ptr<CGraphicsManager> graphics = std::make_unique<CGraphicsManager>();
    std::unique_ptr<VyLib::CSurface> background;
};

} // namespace

TEST_F(TextRenderTest, StyledLoadingLineInksItsBoxWithItsShadowAndNothingElse)
{
    // A grey field, so that the black shadow shows.
    const int32_t fieldW = 600, fieldH = 200, fieldX = 212, fieldY = 250;
    // Three colour bytes per pixel, 600 * 200 * 3 = 360000 in all, with alpha in a separate
    // one-byte plane. The cast comes first so that the whole product is computed as size_t.
    std::vector<uint8_t> colour(static_cast<size_t>(fieldW) * fieldH * 3, 0x80);
    std::vector<uint8_t> alpha(static_cast<size_t>(fieldW) * fieldH, 0xff);
    VyLib::CSurface* field = nullptr;
    ASSERT_TRUE(display->CreateSurfaceFromPixels(field, fieldW, fieldH, colour.data(), alpha.data(), "grey",
                                                 VyLib::kSurfaceA8R8G8B8));
    // The surface comes back as a raw pointer; from here the fixture owns it, and it must outlive
    // the frame rendered below.
    background.reset(field);
    graphics->SetDrawLayer(0);
    display->DrawSurface(fieldX, fieldY, field, nullptr, 1, 1, 0xffffffff, -1);
    graphics->SetDrawLayer(3);

    graphics->SetFontFactory(CFontFace::Create);
    ASSERT_TRUE(graphics->LoadFont("BaseBigTextType", "..\\Gui\\wqy-microhei.ttc", 32));
    graphics->SetFontSlot(0, "BaseBigTextType");
    ASSERT_TRUE(graphics->LoadStrings("..\\Data\\Gui\\StringContent.txt"));
    ASSERT_TRUE(graphics->LoadTextStyles("..\\Data\\Gui\\StringDescribe.txt"));
    const TextStyle* style = graphics->GetTextTable()->GetStyle(99);
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(graphics->GetTextTable()->GetStyleString(99), "Loading...");
    // The box below rests on these two values: alignment 1 centres the line on x, and shadow 2
    // adds two pixels to the right and bottom.
    ASSERT_EQ(style->alignment, 1);
    ASSERT_EQ(style->shadow, 2);

    const int32_t x = 512, y = 320;
    graphics->DrawStyledText(99, x, y);
    CFont* font = graphics->GetFont("BaseBigTextType");
    const int32_t width = font->GetTextWidth("Loading...");
    // With a width of 101, left is 512 - 50 = 462 and right is 462 + 101 + 2 = 565. The bottom has
    // 8 more pixels of slack.
    const int32_t left = x - width / 2, top = y, right = left + width + 2, bottom = y + font->GetCellHeight() + 2 + 8;

    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("text.png");
    // The loops use screen coordinates as image coordinates, which needs an unscaled shot.
    ASSERT_EQ(shot.getWidth(), 1024u);

    int text = 0, shadow = 0, strayInk = 0;
    for (int py = fieldY; py < fieldY + fieldH; ++py) {
        for (int px = fieldX; px < fieldX + fieldW; ++px) {
            const Ogre::ColourValue c = shot.getColourAt(px, py, 0);
            // 0x80 reads back as 128 / 255, about 0.502, so the tolerance allows roughly seven
            // levels either way.
            const bool grey = std::abs(c.r - 0.5f) < 0.03f && std::abs(c.g - 0.5f) < 0.03f && std::abs(c.b - 0.5f) < 0.03f;
            const bool inside = px >= left && px < right && py >= top && py < bottom;
            if (!inside) {
                strayInk += grey ? 0 : 1;
                continue;
            }
            // The style's colour is 255, 240, 200; the shadow darkens the grey.
            if (c.r > 0.9f && c.g > 0.85f && c.b > 0.7f) ++text;
            // Black must cover more than about 40% of a grey pixel to bring it under 0.3, so faint
            // shadow edges are not counted.
            if (c.r < 0.3f && c.g < 0.3f && c.b < 0.3f) ++shadow;
        }
    }
    // Both minimums scale with the measured width: at 100 pixels, more than 200 of text and 50 of
    // shadow.
    EXPECT_GT(text, width * 2) << "the line's ink inside its box";
    EXPECT_GT(shadow, width / 2) << "the shadow inside the box";
    // Only the grey field is scanned, so ink landing beyond it would not be counted here.
    EXPECT_EQ(strayInk, 0) << "box " << left << "," << top << " - " << right << "," << bottom;
}
