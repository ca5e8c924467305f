// The engine adapter's shadows and its answer to an engine exception in a
// frame, in a window on the X display (run under Xvfb), with the sample data
// root's engine set-up.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/Ogre2dManager.h"
#include "engine/graphics/OgreDisplay.h"
#include "platform/MessageBox.h"
#include "tests/support/DrawCallCounter.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Throws the engine's exception at the start of the render queue groups of
// the frames it is armed for, in the middle of the scene's rendering.
class FailingQueue : public Ogre::RenderQueueListener {
public:
    void renderQueueStarted(Ogre::uint8, const Ogre::String&, bool&) override
    {
        if (framesToFail <= 0) return;
        --framesToFail;
        OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "injected failure", "FailingQueue");
    }
    int framesToFail = 0;
};

class OgreEngineAdapterRenderTest : public RenderTest::OgreRenderTest {
protected:
    void SetUp() override
    {
        m_previousSink = Sys::SetMessageBoxSink([this](const Sys::MessageBoxRequest& request) {
            boxes.push_back(request);
            return Sys::MessageBoxResult::Ok;
        });
        RenderTest::OgreRenderTest::SetUp();
    }
    void TearDown() override
    {
        RenderTest::OgreRenderTest::TearDown();
        Sys::SetMessageBoxSink(m_previousSink);
    }
    void ReleaseEngineObjects() override { surfaces.clear(); }

    // A white picture over the whole window on the 2-D background layer,
    // which receives no shadow: where the shadow plane darkens it, a shadow
    // fell.
    void DrawWhiteGround()
    {
        if (!white) {
            std::vector<uint8_t> colour(static_cast<size_t>(RenderTest::kWidth) * RenderTest::kHeight * 3, 0xff);
            VyLib::CSurface* surface = nullptr;
            ASSERT_TRUE(display->CreateSurfaceFromPixels(surface, RenderTest::kWidth, RenderTest::kHeight,
                                                         colour.data(), nullptr, "white ground",
                                                         VyLib::kSurfaceR8G8B8));
            surfaces.emplace_back(surface);
            white = surface;
        }
        graphics.SetDrawLayer(0);
        display->DrawSurface(0, 0, white, nullptr, 1, 1, 0xffffffff, -1);
    }

    // A white box standing on the ground at the centre of the view, under the
    // main light.
    void AddCaster()
    {
        Ogre::SceneManager* scene = adapter->GetSceneManager();
        Ogre::Entity* box = scene->createEntity("caster", Ogre::SceneManager::PT_CUBE);
        box->setCastShadows(true);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 60));
        node->setScale(1.2f, 1.2f, 1.2f);
        node->attachObject(box);
    }

    // Pixels of the last frame clearly darker than the white ground.
    int DarkPixels(const std::string& shotName)
    {
        const Ogre::Image shot = Screenshot(shotName);
        int dark = 0;
        for (int y = 0; y < RenderTest::kHeight; y += 2)
            for (int x = 0; x < RenderTest::kWidth; x += 2) dark += (RenderTest::Rgb(shot, x, y) & 0xff) < 0xc0;
        return dark;
    }

    CGraphicsManager graphics;
    std::vector<std::unique_ptr<VyLib::CSurface>> surfaces;
    VyLib::CSurface* white = nullptr;
    std::vector<Sys::MessageBoxRequest> boxes;

private:
    Sys::MessageBoxSink m_previousSink;
};

} // namespace

// A hidden scene draws none of its objects, the 2-D still drawn; shown
// again, an object hidden on its own before stays hidden, and one made while
// the scene was hidden shows.
TEST_F(OgreEngineAdapterRenderTest, AHiddenSceneShownAgainKeepsWhatWasHiddenBefore)
{
    Ogre::SceneManager* scene = adapter->GetSceneManager();
    Ogre::Entity* hidden = scene->createEntity("hidden", Ogre::SceneManager::PT_CUBE);
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(200, 0, 60))->attachObject(hidden);
    hidden->setVisible(false);
    AddCaster();
    Ogre2dManager* sprites = adapter->GetSpriteBatcher();
    TestSupport::DrawCallCounter draws;
    auto sceneDraws = [&] {
        sprites->ResetBatchCount();
        DrawWhiteGround();
        draws.Reset();
        EXPECT_TRUE(adapter->RenderOneFrame());
        EXPECT_GT(sprites->GetBatchCount(), 0u) << "the 2-D is drawn either way";
        return static_cast<int64_t>(draws.Draws()) - static_cast<int64_t>(sprites->GetBatchCount());
    };
    sceneDraws();   // the objects' first frame
    EXPECT_EQ(sceneDraws(), 1) << "the box";
    adapter->HideScene();
    Ogre::Entity* made = scene->createEntity("made", Ogre::SceneManager::PT_CUBE);
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-200, 0, 60))->attachObject(made);
    EXPECT_EQ(sceneDraws(), 0) << "nothing of the scene";
    adapter->ShowScene();
    EXPECT_EQ(sceneDraws(), 2) << "the box and the one made meanwhile, not the one hidden before";
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(OgreEngineAdapterRenderTest, ShadowsSwitchedOnFallOnTheGroundFromTheEnginesOwnPrograms)
{
    AddCaster();
    DrawWhiteGround();
    ASSERT_TRUE(adapter->RenderOneFrame());
    EXPECT_EQ(DarkPixels("shadows_off.png"), 0) << "a white box on white ground";

    adapter->SetShadowsEnabled(true);
    for (int frame = 0; frame < 3; ++frame) {
        DrawWhiteGround();
        ASSERT_TRUE(adapter->RenderOneFrame()) << (boxes.empty() ? std::string() : boxes.front().text);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(adapter->IsShadowsEnabled());
    EXPECT_EQ(adapter->GetSceneManager()->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
    EXPECT_GT(DarkPixels("shadows_on.png"), 200) << "the box's shadow on the ground";

    adapter->SetShadowsEnabled(false);
    DrawWhiteGround();
    ASSERT_TRUE(adapter->RenderOneFrame());
    EXPECT_EQ(DarkPixels("shadows_off_again.png"), 0);
}

TEST_F(OgreEngineAdapterRenderTest, AnEngineExceptionInAFrameIsShownOnceAndTheFramesGoOnWithoutShadows)
{
    AddCaster();
    adapter->SetShadowsEnabled(true);
    FailingQueue failing;
    adapter->GetSceneManager()->addRenderQueueListener(&failing);
    failing.framesToFail = 2;
    for (int frame = 0; frame < 2; ++frame) {
        DrawWhiteGround();
        EXPECT_FALSE(adapter->RenderOneFrame()) << "the frame is lost";
    }
    ASSERT_EQ(boxes.size(), 1u) << "the same fault is shown once";
    EXPECT_EQ(boxes[0].caption, "An exception has occured!");
    EXPECT_NE(boxes[0].text.find("injected failure"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(adapter->IsShadowsEnabled()) << "the program runs on without them";

    // The next frames render whole: the white ground, no sprite left over
    // from the lost frames, no shadow.
    for (int frame = 0; frame < 2; ++frame) {
        DrawWhiteGround();
        EXPECT_TRUE(adapter->RenderOneFrame());
    }
    EXPECT_EQ(DarkPixels("after_exception.png"), 0);
    adapter->GetSceneManager()->removeRenderQueueListener(&failing);

    // Switched on again by the player, they work.
    adapter->SetShadowsEnabled(true);
    DrawWhiteGround();
    EXPECT_TRUE(adapter->RenderOneFrame());
    EXPECT_TRUE(adapter->IsShadowsEnabled());
    EXPECT_EQ(boxes.size(), 1u);
}

// The shadow plane's own pass is fully transparent: with shadows on and the
// plane shown, a frame draws the plane only in the receiver pass that lays
// the shadows on it, never in the scene's own render. Counted on every
// render target, the shadow texture's included.
TEST_F(OgreEngineAdapterRenderTest, TheShadowPlaneTakesADrawCallOnlyToReceiveShadows)
{
    adapter->SetShadowsEnabled(true);
    adapter->SetLightAndPlaneVisible(true);
    Ogre2dManager* sprites = adapter->GetSpriteBatcher();
    TestSupport::DrawCallCounter draws;
    // The frame's draw calls other than the sprite batches, and those into
    // the shadow texture.
    int64_t intoShadows = 0;
    auto sceneDraws = [&] {
        sprites->ResetBatchCount();
        DrawWhiteGround();
        // Every target there is now: the shadow textures are made in the
        // first frame with shadows, and counted from the next on.
        draws.Reset();
        EXPECT_TRUE(adapter->RenderOneFrame());
        intoShadows = static_cast<int64_t>(draws.DrawsIntoTextures());
        return static_cast<int64_t>(draws.Draws()) - static_cast<int64_t>(sprites->GetBatchCount());
    };
    EXPECT_EQ(sceneDraws(), 0) << "nothing casts a shadow: the plane is not drawn";
    EXPECT_EQ(DarkPixels("plane_only.png"), 0);
    AddCaster();
    EXPECT_EQ(sceneDraws(), 3) << "the box into the shadow texture and onto the window, and the plane once to "
                                  "receive its shadow";
    EXPECT_EQ(intoShadows, 1) << "the box into the shadow texture";
    EXPECT_GT(DarkPixels("plane_and_caster.png"), 200) << "the box's shadow on the ground";
}
