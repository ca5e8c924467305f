// The sample models drawn by the engine in the game's scene: each model
// shows, a tint adds its colour, a zero alpha hides the model. Run under
// Xvfb; screenshots are read back by their pixels.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreEntity.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "effects/objects/MeshFactory.h"
#include "effects/objects/ShatterEffect.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/DrawCallCounter.h"
#include "tests/support/RenderTestSupport.h"

namespace {

using VyLib::CVyMesh;

// Draws the sample models with a real render system and judges the result by counting pixels of a
// colour in rectangles of a screenshot. The fixture takes copies of models from the mesh cache,
// keeps them alive for the test and lets them go when the engine objects are released. A test
// places and animates models, renders a frame and only then takes the screenshot, since changes to
// a model show with the next frame. Where a colour must be missing, the count has to be 0; where
// it must show, it has to exceed a generous minimum.
class VyMeshRenderTest : public RenderTest::OgreRenderTest {
protected:
    void SetUp() override
    {
        // The base brings the engine up, so it comes before the mesh factory is installed.
        RenderTest::OgreRenderTest::SetUp();
        VyLib::InstallMeshFactory(graphics);
    }
    void ReleaseEngineObjects() override
    {
        // The list holds shared pointers, so it is emptied first; otherwise the models would
        // outlive the release of the cache.
        meshes.clear();
        graphics.ReleaseMeshesAndCharacters();
    }

    // A copy of the model from the cache, standing at ground point (x, y).
    std::shared_ptr<CVyMesh> Place(const char* model, int32_t x, int32_t y, float scale)
    {
        std::shared_ptr<CVyMesh> mesh = graphics.GetMesh(model, true);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and the caller has to check for null.
        EXPECT_NE(mesh, nullptr) << model;
        if (!mesh) return nullptr;
        mesh->SetPosition(x, y, 0);
        mesh->SetScale(scale);
        // Kept here as well, so a model stays in the scene even when the test drops its own
        // pointer.
        meshes.push_back(mesh);
        return mesh;
    }

    // Pixels in the screen rectangle that pass the test.
    static int Count(const Ogre::Image& image, int left, int top, int right, int bottom,
                     const std::function<bool(int, int, int)>& test)
    {
        // The right and bottom edges are not counted, so neighbouring rectangles can share an edge
        // without counting a pixel twice. The rectangle has to lie within the image.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const Ogre::ColourValue c = image.getColourAt(x, y, 0);
                if (test(int(c.r * 255), int(c.g * 255), int(c.b * 255))) ++n;
            }
        return n;
    }

    CGraphicsManager graphics;
    std::vector<std::shared_ptr<CVyMesh>> meshes;
};

// The ground point (x, 0) shows at screen column 512 + x; a model of height
// h stands up from screen row 384 to about 384 - 0.87 h.
TEST_F(VyMeshRenderTest, ATintAddsItsColourAndZeroAlphaHidesTheModel)
{
    // The three stand at columns 212, 512 and 812, far enough apart that a rectangle of 60 columns
    // to either side holds one model only.
    auto plain = Place("hero", -300, 0, 2.5f);
    auto tinted = Place("hero", 0, 0, 2.5f);
    auto hidden = Place("hero", 300, 0, 2.5f);
    ASSERT_TRUE(plain && tinted && hidden);
    tinted->SetTint(1.0f, 0.0f, 0.0f, 3);
    hidden->SetDiffuse(1, 1, 1, 0);
    for (auto& mesh : meshes) mesh->PlayAnimation("stand", true, 0, 1.0f, true);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("tinted_hero.png");

    // The two tests exclude each other, red below 100 against red above 220. A count of 0 for the
    // other colour therefore shows that the tint stays on its own model.
    const auto heroBlue = [](int r, int, int b) { return b > 150 && r < 100; };
    const auto addedRed = [](int r, int, int b) { return r > 220 && b > 150; };
    // Columns 512 + x +- 60, rows of the standing model.
    EXPECT_GT(Count(shot, 152, 150, 272, 390, heroBlue), 2000) << "the plain hero shows its blue";
    EXPECT_EQ(Count(shot, 152, 150, 272, 390, addedRed), 0);
    EXPECT_GT(Count(shot, 452, 150, 572, 390, addedRed), 2000) << "red is added to the tinted hero";
    EXPECT_EQ(Count(shot, 452, 150, 572, 390, heroBlue), 0);
    // Allows for a nearly black background instead of demanding exact zeros.
    EXPECT_EQ(Count(shot, 752, 150, 872, 390, [](int r, int g, int b) { return r + g + b > 30; }), 0)
        << "the hero with alpha 0 draws nothing";

    // Back to the plain texture: (1, 1, 1) with mode 0.
    tinted->SetTint(1, 1, 1, 0);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image plainAgain = Screenshot("untinted_hero.png");
    EXPECT_GT(Count(plainAgain, 452, 150, 572, 390, heroBlue), 2000);
    EXPECT_EQ(Count(plainAgain, 452, 150, 572, 390, addedRed), 0);
}

TEST_F(VyMeshRenderTest, EverySampleModelDrawsAndAnimates)
{
    // The models stand 160 columns apart and are counted 75 to either side, so the rectangles keep
    // 10 columns between them and no model counts for its neighbour.
    const struct {
        const char* model;
        const char* animation;
        int32_t x;
        std::function<bool(int, int, int)> colour;
    } kModels[] = {
        {"hero", "walk", -400, [](int r, int, int b) { return b > 150 && r < 100; }},
        {"wolf", "run", -240, [](int r, int g, int b) { return r > 80 && r < 150 && abs(r - g) < 12 && abs(g - b) < 12; }},
        {"bandit", "attack", -80, [](int r, int g, int b) { return r > 100 && g < r - 30 && b < g; }},
        {"healer", "skill", 80, [](int r, int g, int b) { return g > 150 && r < 100 && b < g; }},
        {"elder", "hit", 240, [](int r, int g, int b) { return r > 120 && b > 150 && g < r; }},
        {"sword", "swing", 400, [](int r, int g, int b) { return r > 170 && g > 170 && b > 180; }},
    };
    for (const auto& m : kModels) {
        auto mesh = Place(m.model, m.x, 0, 2.0f);
        ASSERT_NE(mesh, nullptr);
        // Raised to 160, its origin shows near row 384 - 0.87 * 160 = 245, well inside the counted
        // rows 100 to 420.
        if (std::string(m.model) == "sword") mesh->SetPosition(m.x, 0, 160);
        mesh->PlayAnimation(m.animation, true, 0, 1.0f, true);
        // Moves 150 ms into the animation, so that a pose from the middle of the movement is drawn
        // and not the first one.
        mesh->Update(mesh->GetCurrentTime() + 150);
    }
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("sample_models.png");
    for (const auto& m : kModels) {
        const int centre = 512 + m.x;
        EXPECT_GT(Count(shot, centre - 75, 100, centre + 75, 420, m.colour), 300) << m.model;
    }
}

TEST_F(VyMeshRenderTest, ASwingLeavesAGlowingTrailBehindTheBlade)
{
    auto sword = Place("sword", 0, 0, 3.0f);
    ASSERT_NE(sword, nullptr);
    sword->SetPosition(0, 0, 300);
    sword->PlayAnimation("swing", true, 0, 1.0f, true);
    VyLib::CVySwordTrailSet trails(sword);
    trails.DefineTrail(0, "trail_a", "trail_b");
    // The loop runs on the trail set's own clock, in twenty steps of 20 ms.
    const uint32_t start = trails.GetCurrentTime();
    trails.StartTrail(0, 2000, 400, "SwordTrail/Glow", 5.0f);
    for (uint32_t t = start + 20; t <= start + 400; t += 20) {
        // The order matters: the sword's animation moves on, the frame poses the bones, and only
        // then does the trail take its points from them. Updating the trail before the frame would
        // record the pose of the step before.
        sword->Update(t);
        ASSERT_TRUE(adapter->RenderOneFrame());   // poses the skeleton
        trails.Update(t);
    }
    ASSERT_EQ(trails.GetTrails().size(), 1u);
    EXPECT_GT(trails.GetTrails().front()->GetPoints().size(), 10u);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("sword_trail.png");

    // The glow is cyan (red three quarters of green); the blade is silver.
    const auto glow = [](int r, int g, int b) { return g > 60 && r * 100 < g * 88 && abs(b - g) < 25; };
    // Counted on both sides of the sword's column, 512, because a swing that covered one side only
    // could still reach the total.
    const int left = Count(shot, 312, 100, 512, 500, glow);
    const int right = Count(shot, 512, 100, 712, 500, glow);
    EXPECT_GT(left + right, 3000) << "the trail covers the swept arc";
    EXPECT_GT(left, 500);
    EXPECT_GT(right, 500);
    EXPECT_EQ(Count(shot, 0, 0, 1024, 90, glow), 0);
    trails.Clear();
}

TEST_F(VyMeshRenderTest, AShatteredModelFliesApartAsFragmentsOfItsOwnLook)
{
    auto hero = Place("hero", 0, 0, 2.5f);
    ASSERT_NE(hero, nullptr);
    hero->PlayAnimation("stand", true, 0, 1.0f, true);
    ASSERT_TRUE(adapter->RenderOneFrame());   // poses the model the fragments are cut from
    FragParam burst;
    burst.type = 2;
    burst.speed = 600;
    burst.speedDir = Ogre::Vector3(1, 0, 0);
    burst.rand = 60;
    burst.fragNum = 9;
    // The fade begins at 5000 - 100 = 4900 ms, long after the half second of flight, so the pieces
    // are counted in their full colour.
    burst.endTime = 5000;
    burst.fadeTime = 100;
    FragForceField push;
    push.shape = 2;
    push.direction = Ogre::Vector3(1, 0, 0);
    push.endTime = 5000;
    burst.forceFields.push_back(push);
    auto shatter = std::make_unique<CShatterEffect>(hero.get(), burst, 1.0f);
    // Hidden only after the fragments have been cut, so any blue still to be seen belongs to them.
    hero->SetVisible(false);
    // The first update only gives the burst its speed; the flight begins with the updates in the
    // loop.
    shatter->Update();
    graphics.SetTimeScale(10000);
    // Half a second of flight on the game clock.
    for (int frame = 0; frame < 4; ++frame) {
        while (graphics.GetGameTime() < 1 + 125 * (frame + 1)) graphics.UpdateFrameTime(60, 10);
        // Updated once every 125 ms of game time, so the half second is covered in four steps.
        shatter->Update();
    }
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("shattered_hero.png");
    const auto blue = [](int r, int, int b) { return b > 150 && r < 100; };
    EXPECT_EQ(Count(shot, 452, 150, 572, 390, blue), 0) << "nothing stands where the hero stood";
    EXPECT_GT(Count(shot, 572, 100, 1024, 450, blue), 1500) << "its pieces flew to the right";
    shatter.reset();
}

TEST_F(VyMeshRenderTest, AFlatObjectIsDrawnAsAPictureWithItsFeetAtItsPosition)
{
    auto flat = std::make_shared<CVyMesh>();
    // Switched on before loading, so the model is created in a scene of its own and not in the
    // main one.
    flat->EnterRenderToTextureMode();
    ASSERT_TRUE(flat->Load("hero"));
    meshes.push_back(flat);
    EXPECT_NE(flat->GetSceneManager(), VyLib::CVy3DObj::FindMainScene());
    EXPECT_EQ(flat->GetDrawOriginX(), 128);
    EXPECT_EQ(flat->GetDrawOriginY(), 230);
    ASSERT_NE(flat->GetSurface(), nullptr);
    flat->SetScale(2.0f);
    flat->PlayAnimation("stand", true, 0, 1.0f, true);
    // For a flat object the position is a screen pixel. The picture's top left corner lands at 300
    // - 128 = 172 and 700 - 230 = 470, which is why the count below starts at row 470.
    flat->SetPosition(300, 700, 0);   // draws the picture for this frame
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("flat_hero.png");

    const auto blue = [](int r, int, int b) { return b > 150 && r < 100; };
    EXPECT_GT(Count(shot, 236, 470, 364, 700, blue), 2000) << "the hero stands above its position";
    EXPECT_GT(Count(shot, 236, 690, 364, 700, blue), 0) << "its feet reach the position";
    // Starts three rows below the feet, which leaves room for soft edges.
    EXPECT_EQ(Count(shot, 0, 703, 1024, 768, blue), 0);
    EXPECT_EQ(Count(shot, 400, 0, 1024, 768, blue), 0);

    // A new size makes the texture again.
    flat->SetRenderTextureSize(512, 512);
    // The origin keeps its place in proportion to the texture: at 512 it is 460, twice the 230
    // from before.
    EXPECT_EQ(flat->GetDrawOriginY(), 460);
    ASSERT_NE(flat->GetSurface(), nullptr);
}

// A flat object's texture is rendered in the frames that draw its picture
// and in no other: a hidden window's preview costs no draw calls, and the
// frame that draws it shows the model.
TEST_F(VyMeshRenderTest, AFlatObjectsTextureIsRenderedOnlyInTheFramesThatDrawIt)
{
    auto flat = std::make_shared<CVyMesh>();
    flat->EnterRenderToTextureMode();
    ASSERT_TRUE(flat->Load("hero"));
    meshes.push_back(flat);
    flat->SetScale(2.0f);
    flat->PlayAnimation("stand", true, 0, 1.0f, true);
    const size_t parts = flat->GetEntity()->getNumSubEntities();
    // With no parts the draw counts below would match at 0 and prove nothing.
    ASSERT_GT(parts, 0u);
    const auto blue = [](int r, int, int b) { return b > 150 && r < 100; };

    TestSupport::DrawCallCounter draws;
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(adapter->RenderOneFrame());
        // The counter is not reset between the two frames, so the second check covers both.
        EXPECT_EQ(draws.Draws(), 0u) << "nothing drawn: neither the window nor the texture";
    }
    flat->SetPosition(300, 700, 0);   // draws the picture for this frame
    ASSERT_TRUE(adapter->RenderOneFrame());
    EXPECT_EQ(draws.DrawsIntoTextures(), parts) << "the model into its texture";
    // One draw for each part into the texture, and one more for the finished picture on the
    // window.
    EXPECT_EQ(draws.Draws(), parts + 1) << "and the picture on the window";
    EXPECT_GT(Count(Screenshot("flat_hero_drawn.png"), 236, 470, 364, 700, blue), 2000);

    draws.Reset();
    ASSERT_TRUE(adapter->RenderOneFrame());
    EXPECT_EQ(draws.Draws(), 0u) << "not drawn again: not rendered again";
    // The position is the same as before, yet the call still has to request the picture for the
    // coming frame.
    flat->SetPosition(300, 700, 0);
    // Reset after the request and before the frame, so the draws counted next are those made while
    // the frame renders and not during SetPosition.
    draws.Reset();
    ASSERT_TRUE(adapter->RenderOneFrame());
    EXPECT_EQ(draws.DrawsIntoTextures(), parts);
    EXPECT_GT(Count(Screenshot("flat_hero_drawn_again.png"), 236, 470, 364, 700, blue), 2000);
}

} // namespace
