// Character views drawn by the real engine: the model rendered into its own
// texture and that texture drawn through the 2-D display, with and without
// its black outline. Run under Xvfb; the screenshot is read by its pixels.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreEntity.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/VyOgreCharacter.h"
#include "tests/support/DrawCallCounter.h"
#include "tests/support/RenderTestSupport.h"

namespace {

// Keeps the views and the background as members, so that they outlive the test body and are let go
// in ReleaseEngineObjects, in a fixed order.
class CharacterRenderTest : public RenderTest::OgreRenderTest {
protected:
    void ReleaseEngineObjects() override
    {
        // The facade shares ownership of the views it handed out, so clearing this list does not
        // free those; the facade's own release has to follow.
        views.clear();
        graphics.ReleaseMeshesAndCharacters();
        background.reset();
    }

    // For the coming frame; the surface is made once.
    void DrawWhiteBackground()
    {
        if (!background) {
            // Three colour bytes and one alpha byte for each pixel, all 0xff: opaque white.
            std::vector<uint8_t> colour(64 * 64 * 3, 0xff);
            std::vector<uint8_t> alpha(64 * 64, 0xff);
            VyLib::CSurface* surface = nullptr;
            ASSERT_TRUE(display->CreateSurfaceFromPixels(surface, 64, 64, colour.data(), alpha.data(), "white",
                                                         VyLib::kSurfaceA8R8G8B8));
            background.reset(surface);
        }
        // Layer 0 lies beneath layer 2, where the tests draw their views. The factors 16 and 12
        // stretch the 64 by 64 surface to 1024 by 768.
        graphics.SetDrawLayer(0);
        display->DrawSurface(0, 0, background.get(), nullptr, 16, 12, 0xffffffff, -1);
    }

    // Counts the pixels that pass the test in a rectangle whose right and bottom edges are
    // excluded. Channels come as 0 to 1 and are cut down to whole numbers up to 255, so the tests
    // use thresholds with some margin rather than exact colours.
    static int Count(const Ogre::Image& image, int left, int top, int right, int bottom,
                     const std::function<bool(int, int, int)>& test)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const Ogre::ColourValue c = image.getColourAt(x, y, 0);
                if (test(int(c.r * 255), int(c.g * 255), int(c.b * 255))) ++n;
            }
        return n;
    }

    CGraphicsManager graphics;
    // The second owner of views taken from the facade, and the one that keeps directly created
    // views alive after the test's locals end.
    std::vector<std::shared_ptr<VyLib::CCharacter>> views;
    std::unique_ptr<VyLib::CSurface> background;
};

} // namespace

TEST_F(CharacterRenderTest, AnOutlinedViewShowsItsModelRimmedInBlackAndAPlainOneDoesNot)
{
    graphics.SetDisplay(display);
    std::shared_ptr<VyLib::CCharacter> outlined = graphics.GetCharacter("wolf", 1, 2, 256, 256);
    ASSERT_NE(outlined, nullptr);
    // The name alone decides: other outline values and another size still return the view made
    // first.
    EXPECT_EQ(graphics.GetCharacter("wolf", 0, 0, 64, 64), outlined) << "the facade keeps views by name";
    // Created through the display, because the facade would return the outlined view again for
    // "wolf".
    std::shared_ptr<VyLib::CCharacter> plain(display->CreateCharacter("wolf", 0, 0, 256, 256));
    ASSERT_NE(plain, nullptr);
    views = {outlined, plain};
    // The point of the texture that Draw places at the given position: half of the width of 256,
    // and 230 rows down.
    EXPECT_EQ(outlined->GetDrawOrigin(), VyLib::IntPos(128, 230));
    EXPECT_NE(static_cast<VyLib::CVyOgreCharacter*>(outlined.get())->GetOutlineEntity(), nullptr);
    EXPECT_EQ(static_cast<VyLib::CVyOgreCharacter*>(plain.get())->GetOutlineEntity(), nullptr);
    EXPECT_EQ(display->CreateCharacter("no-such-model", 1, 2, 256, 256), nullptr);

    // Both views get the same scale and turn, so that their pixel counts differ only by the
    // outline.
    for (auto& view : views) {
        view->SetScale(2.5f);
        view->Rotate(0, 0, 1, 0.6f);
    }
    DrawWhiteBackground();
    graphics.SetDrawLayer(2);
    outlined->Draw(300, 500, display);
    plain->Draw(700, 500, display);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("character_views.png");

    const auto black = [](int r, int g, int b) { return r < 30 && g < 30 && b < 30; };
    // Anything that is not nearly white counts as the model's shape, so the black rim is included.
    const auto model = [](int r, int g, int b) { return r < 235 || g < 235 || b < 235; };
    // The rectangle is the view's whole texture on the screen: 300 - 128 = 172 and 500 - 230 =
    // 270, plus 256 each way gives 428 and 526. The plain view, drawn at 700, starts at 572.
    const int outlinedBlack = Count(shot, 172, 270, 428, 526, black);
    const int plainBlack = Count(shot, 572, 270, 828, 526, black);
    const int outlinedShape = Count(shot, 172, 270, 428, 526, model);
    const int plainShape = Count(shot, 572, 270, 828, 526, model);
    EXPECT_GT(plainShape, 500) << "the model shows through its texture";
    // The plain view's count allows for dark pixels of the model itself; the rim must add more
    // than 150 to it.
    EXPECT_GT(outlinedBlack, plainBlack + 150) << "a black rim around the outlined model";
    EXPECT_GT(outlinedShape, plainShape) << "the rim lies outside the model's own shape";
    // The texture is transparent around the model: the background shows.
    EXPECT_TRUE(RenderTest::Near(RenderTest::Rgb(shot, 180, 280), 0xffffff));
}

// A view's texture is rendered in the frames that draw the view and in no
// other: a view its window does not show costs no draw calls, and the
// frame that draws it shows the model.
TEST_F(CharacterRenderTest, AViewIsRenderedIntoItsTextureOnlyInTheFramesThatDrawIt)
{
    graphics.SetDisplay(display);
    std::shared_ptr<VyLib::CCharacter> view(display->CreateCharacter("wolf", 0, 0, 256, 256));
    ASSERT_NE(view, nullptr);
    views = {view};
    auto* ogreView = static_cast<VyLib::CVyOgreCharacter*>(view.get());
    ASSERT_NE(ogreView->GetEntity(), nullptr);
    // Each sub-entity costs one draw call, and this view has no outline to add more, so this is
    // the cost of rendering the model once.
    const size_t parts = ogreView->GetEntity()->getNumSubEntities();
    ASSERT_GT(parts, 0u);
    const std::string texture = ogreView->GetRenderTargetName();
    view->SetScale(2.5f);
    view->Rotate(0, 0, 1, 0.6f);
    const auto model = [](int r, int g, int b) { return r < 235 || g < 235 || b < 235; };

    TestSupport::DrawCallCounter draws;
    // The first frame would show a rendering left over from creating the view, the second one that
    // recurs.
    for (int frame = 0; frame < 2; ++frame) {
        draws.Reset();
        // Drawn anew for each frame, since a draw request lasts for one frame only.
        DrawWhiteBackground();
        ASSERT_TRUE(adapter->RenderOneFrame());
        EXPECT_EQ(draws.DrawsIntoTexture(texture), 0u) << "not drawn: not rendered, frame " << frame;
        EXPECT_EQ(draws.DrawsIntoTextures(), 0u) << "nothing is rendered into a texture, frame " << frame;
    }
    const Ogre::Image hidden = Screenshot("character_view_hidden.png");
    EXPECT_EQ(Count(hidden, 172, 270, 428, 526, model), 0) << "only the background shows";

    draws.Reset();
    DrawWhiteBackground();
    graphics.SetDrawLayer(2);
    // This call, made before RenderOneFrame, is what causes the texture to be rendered in that
    // frame.
    view->Draw(300, 500, display);
    ASSERT_TRUE(adapter->RenderOneFrame());
    // Equality also rules out a second rendering within the frame, which would count twice the
    // parts.
    EXPECT_EQ(draws.DrawsIntoTexture(texture), parts) << "the model into its texture, once";
    EXPECT_GT(Count(Screenshot("character_view_drawn.png"), 172, 270, 428, 526, model), 500) << "the model shows";

    // Its window closed again: the texture keeps its last picture unrendered.
    draws.Reset();
    DrawWhiteBackground();
    ASSERT_TRUE(adapter->RenderOneFrame());
    EXPECT_EQ(draws.DrawsIntoTexture(texture), 0u) << "not drawn again: not rendered again";
    // The texture still holds the model, but without a Draw call none of it reaches the screen.
    EXPECT_EQ(Count(Screenshot("character_view_hidden_again.png"), 172, 270, 428, 526, model), 0);

    // Shown once more, it is rendered again.
    draws.Reset();
    DrawWhiteBackground();
    graphics.SetDrawLayer(2);
    view->Draw(300, 500, display);
    ASSERT_TRUE(adapter->RenderOneFrame());
    // The counter was reset before this frame, so these draws are a fresh rendering and not those
    // of the earlier one.
    EXPECT_EQ(draws.DrawsIntoTexture(texture), parts);
    EXPECT_GT(Count(Screenshot("character_view_drawn_again.png"), 172, 270, 428, 526, model), 500);
}
