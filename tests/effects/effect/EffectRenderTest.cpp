// The sample effects played through the effect manager in the game's scene,
// found on screen by their pixels. Run under Xvfb.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreControllerManager.h>
#include <OGRE/OgreImage.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreParticleEmitter.h>
#include <OGRE/OgreParticleSystem.h>
#include <OGRE/OgreParticleSystemManager.h>
#include <OGRE/OgrePass.h>
#include <OGRE/OgreTechnique.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "effects/effect/EffectManager.h"
#include "effects/effect/Vy3DEffectObj.h"
#include "effects/objects/MeshFactory.h"
#include "effects/objects/VyMesh.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/DrawCallCounter.h"
#include "tests/support/RenderTestSupport.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

class EffectRenderTest : public RenderTest::OgreRenderTest {
protected:
    static constexpr uint32_t kFrameMs = 20;

    void SetUp() override
    {
        RenderTest::OgreRenderTest::SetUp();
        // The engine runs particle systems on its own clock, the time the
        // last frame took to draw: on a busy machine frames last longer and
        // particles emit more at a time, rise further and die sooner. Each
        // frame here is 20 ms of the engine's clock as it is of the game's.
        // Particles and the shatter's fragments draw from the C library's
        // random numbers, which start alike in every test (whatever ran
        // before it in the program). So a number of frames gives one
        // picture at any load.
        Ogre::ControllerManager::getSingleton().setFrameDelay(kFrameMs / 1000.0f);
        std::srand(1);
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
        VyLib::InstallMeshFactory(graphics);
        manager = std::make_unique<CEffectManager>();
    }
    void ReleaseEngineObjects() override
    {
        effects.clear();
        manager.reset();
        graphics.ReleaseMeshesAndCharacters();
    }

    // An effect from the cache at ground point (x, y), played on the game clock.
    EffectHandle Show(const char* name, int32_t x, int32_t y)
    {
        EffectHandle effect = manager->ShowEffect(std::string("../Effect/") + name + ".effect", true, 1.0f);
        effect->SetPosition(x, y, 0.0f);
        effects.push_back(effect);
        return effect;
    }

    // Frames of the game: the clock moves on, the manager steps, the engine draws.
    void Run(uint32_t ms)
    {
        for (uint32_t done = 0; done < ms; done += kFrameMs) {
            g_tick += kFrameMs;
            graphics.UpdateFrameTime(60, 10);
            manager->Update();
            ASSERT_TRUE(adapter->RenderOneFrame());
        }
    }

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

    CGraphicsManager graphics{&Tick};
    std::unique_ptr<CEffectManager> manager;
    std::vector<EffectHandle> effects;
};

const auto kWarm = [](int r, int g, int b) { return r > 200 && g > 150 && b < r - 30; };
const auto kFire = [](int r, int g, int b) { return r > 150 && g > 50 && b < g - 20; };
const auto kGreen = [](int r, int g, int b) { return g > 90 && g > r + 40 && g > b + 20; };
const auto kAnyLight = [](int r, int g, int b) { return r + g + b > 60; };

// The ground point (x, 0) shows at screen column 512 + x; the effects' core
// bone stands 40 units up, about 35 rows above row 384.
TEST_F(EffectRenderTest, SampleEffectsShowWhereTheyArePlacedAndEnd)
{
    Show("hit_spark", -300, 0);
    EffectHandle aura = Show("healing_aura", 250, 0);
    aura->Play(true, 1.0f, true);
    Run(100);
    const Ogre::Image shot = Screenshot("effects_playing.png");
    EXPECT_GT(Count(shot, 112, 250, 312, 450, kWarm), 400) << "the hit spark's flash";
    EXPECT_GT(Count(shot, 662, 250, 862, 450, kGreen), 400) << "the healing aura's ring";
    EXPECT_EQ(Count(shot, 400, 0, 624, 200, kAnyLight), 0) << "nothing else";
    const auto* ring = dynamic_cast<const VyLib::CVyBillboard*>(aura->FindElement("ring"));
    ASSERT_NE(ring, nullptr);
    const auto* motes = dynamic_cast<const VyLib::CVyParticle*>(aura->FindElement("motes"));
    ASSERT_NE(motes, nullptr);
    EXPECT_TRUE(motes->HasCenterForce());
    EXPECT_FLOAT_EQ(motes->GetCenterForceStrength(), 60.0f);

    // The hit is held by nobody but the cache: once played out it goes idle
    // and vanishes; the held, looping aura stays.
    effects.erase(effects.begin());
    Run(700);
    EXPECT_EQ(manager->GetCache().IdleCount(), 1u);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image later = Screenshot("effects_later.png");
    EXPECT_EQ(Count(later, 112, 250, 312, 450, kAnyLight), 0) << "the spark has gone";
    EXPECT_GT(Count(later, 662, 250, 862, 450, kGreen), 400) << "the aura plays on";
}

// The map connection's marker hangs its rings and light on a carrier mesh
// whose keys keep it wholly transparent: the carrier takes no draw call of
// the frame, the three elements on its bone take theirs and show.
TEST_F(EffectRenderTest, AWhollyFadedCarrierTakesNoDrawCallAndItsElementsShow)
{
    EffectHandle marker = Show("c1-jinchuquan", 0, 0);
    marker->Play(true, 1.0f, true);
    Run(100);
    TestSupport::DrawCallCounter draws;
    ASSERT_TRUE(adapter->RenderOneFrame());
    EXPECT_EQ(draws.Draws(), 3u) << "the ring, the inner ring and the light, not the carrier";
    const auto kCyan = [](int r, int g, int b) { return b > 120 && g > 100 && r < g - 30; };
    EXPECT_GT(Count(Screenshot("marker.png"), 412, 250, 612, 450, kCyan), 400) << "the marker shows";
}

TEST_F(EffectRenderTest, AnExplosionShattersItsRockIntoFragments)
{
    EffectHandle blast = Show("explosion", 0, 0);
    Run(60);
    EXPECT_EQ(manager->GetShatterCount(), 1u);
    EXPECT_GT(manager->GetLiveFragmentCount(), 0) << "the rock has enough faces for its fragments";
    Run(300);
    const Ogre::Image shot = Screenshot("explosion.png");
    EXPECT_GT(Count(shot, 312, 150, 712, 500, kFire), 800) << "the fireball";
    EXPECT_EQ(Count(shot, 0, 0, 300, 768, kFire), 0) << "nothing far from it";
    Run(1400);
    EXPECT_EQ(manager->GetShatterCount(), 0u) << "the shatter ended and was deleted";
}

TEST_F(EffectRenderTest, ASwordGlowLeavesTrailsAcrossItsSwing)
{
    EffectHandle glow = Show("sword_glow", 0, 0);
    Run(440);
    const Ogre::Image shot = Screenshot("sword_glow.png");
    // The trail's glow is cyan (red under nine tenths of green).
    const auto trail = [](int r, int g, int b) { return g > 60 && r * 100 < g * 88 && abs(b - g) < 25; };
    const int left = Count(shot, 312, 150, 512, 450, trail);
    const int right = Count(shot, 512, 150, 712, 450, trail);
    EXPECT_GT(left + right, 1500) << "the trail covers the swept arc";
    EXPECT_GT(left, 150) << "behind the blade, which swings to the right";
    EXPECT_EQ(Count(shot, 0, 0, 1024, 100, trail), 0);
}

TEST_F(EffectRenderTest, AnEffectHungOnARolesBoneFollowsItAndOutlivesIt)
{
    auto hero = graphics.GetMesh("hero", true);
    ASSERT_NE(hero, nullptr);
    hero->SetPosition(-200, 0, 0);
    hero->SetScale(2.0f);
    hero->PlayAnimation("stand", true, 0, 1.0f, true);
    EffectHandle glow = manager->CreateEffectOnBone(hero.get(), "../Effect/hit_spark.effect", 1.0f, "trail_b");
    Run(60);
    const Ogre::Image shot = Screenshot("effect_on_bone.png");
    EXPECT_GT(Count(shot, 250, 250, 450, 450, kWarm), 100) << "the effect shows at the hero's hand";
    EXPECT_EQ(Count(shot, 500, 0, 1024, 768, kWarm), 0);
    // The hero goes first; the effect is detached, stepped and dropped safely.
    hero.reset();
    graphics.ReleaseMeshesAndCharacters();
    glow->Update(glow->GetCurrentTime() + 20);
    glow->Init(false);
    glow->Detach();
    glow.reset();
    ASSERT_TRUE(adapter->RenderOneFrame());
}

// Five billboards of 120 x 40 (a key's "SizeY" is the width, "SizeX" the
// height), one of each type, over the game's camera, which looks down at the
// ground at 30 degrees with one unit a pixel: an upright length shows at
// cos 30 of itself, a length along the ground's depth at sin 30.
TEST_F(EffectRenderTest, EachBillboardTypeFacesAsItShould)
{
    Ogre::MaterialPtr solid = Ogre::MaterialManager::getSingleton().create(
        "Test/SolidBillboard", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::Pass* pass = solid->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setDepthCheckEnabled(false);
    const struct {
        int type;
        const char* direction;   // DirX, DirY, DirZ in thousandths
        const char* up;          // UpX, UpY, UpZ
        int32_t x;
        int width, height;
        const char* why;
    } kTypes[] = {
        {0, "0 0 0", "0 0 0", -400, 120, 40, "faces the camera"},
        {1, "0 0 0", "0 0 0", -200, 120, 35, "stands along the world's up and turns to the camera about it"},
        {2, "1000 0 0", "0 0 0", 0, 40, 120, "its height runs along its own direction, the ground's x"},
        {3, "0 0 1000", "0 1000 0", 200, 120, 20, "lies on the ground, facing the common direction up"},
        {4, "0 -1000 0", "0 0 1000", 400, 120, 35, "faces its own direction, upright by the common up"},
    };
    for (const auto& t : kTypes) {
        int dx = 0, dy = 0, dz = 0, ux = 0, uy = 0, uz = 0;
        std::sscanf(t.direction, "%d %d %d", &dx, &dy, &dz);
        std::sscanf(t.up, "%d %d %d", &ux, &uy, &uz);
        char text[1024];
        std::snprintf(text, sizeof text, R"(<EffectInfo>
  <Effect Name="type%d" File="effect_carrier" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="0"
          MaterialName="Effect/Carrier" TimeLength="0" ActionName="">
    <SubEffect Name="quad" Type="0" BoneName="core" NumOfMapSqrt="1" MaterialName="Test/SolidBillboard"
               BillboardType="%d" DirX="%d" DirY="%d" DirZ="%d" UpX="%d" UpY="%d" UpZ="%d" ColorR="255" ColorG="40"
               ColorB="40" ColorA="255" SizeX="100" SizeY="100" TextureIndex="0">
      <Keyframe Time="0" SizeX="40" SizeY="120"/>
    </SubEffect>
  </Effect>
</EffectInfo>)",
                      t.type, t.type, dx, dy, dz, ux, uy, uz);
        const std::string path = scratch.Write("type" + std::to_string(t.type) + ".effect", text);
        EffectHandle effect = manager->ShowEffect(path, true, 1.0f);
        effect->SetPosition(t.x, 0, 0.0f);
        effects.push_back(effect);
    }
    Run(60);
    const Ogre::Image shot = Screenshot("billboard_types.png");
    const auto red = [](int r, int g, int b) { return r > 200 && g < 90 && b < 90; };
    for (const auto& t : kTypes) {
        SCOPED_TRACE(t.why);
        int left = 1024, right = -1, top = 768, bottom = -1;
        for (int y = 150; y < 550; ++y)
            for (int x = 512 + t.x - 95; x < 512 + t.x + 95; ++x) {
                const Ogre::ColourValue c = shot.getColourAt(x, y, 0);
                if (!red(int(c.r * 255), int(c.g * 255), int(c.b * 255))) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        ASSERT_GE(right, left) << "type " << t.type << " shows";
        EXPECT_NEAR(right - left + 1, t.width, 3) << "type " << t.type;
        EXPECT_NEAR(bottom - top + 1, t.height, 3) << "type " << t.type;
        EXPECT_NEAR((left + right) / 2, 512 + t.x, 3) << "centred over its place";
    }
}

// Two elements of an effect on one bone, a billboard and a particle system
// at one depth, overlap: the one later in the file draws over the earlier
// one, in either order, in the instance read from the file and in its clone
// (a second instance while the first plays). Both blend by alpha, so the one
// drawn last shows.
TEST_F(EffectRenderTest, ElementsAtOnePlaceDrawInTheOrderOfTheFile)
{
    Ogre::MaterialPtr layer = Ogre::MaterialManager::getSingleton().create(
        "Test/Layer", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::Pass* pass = layer->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setDepthWriteEnabled(false);
    pass->setCullingMode(Ogre::CULL_NONE);
    // Still green squares of 100 x 100 where the system stands.
    Ogre::ParticleSystem* squares = Ogre::ParticleSystemManager::getSingleton().createTemplate(
        "Test/LayerSquares", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    squares->setMaterialName("Test/Layer");
    squares->setDefaultDimensions(100, 100);
    Ogre::ParticleEmitter* emitter = squares->addEmitter("Point");
    emitter->setAngle(Ogre::Degree(0));
    emitter->setParticleVelocity(0);
    emitter->setEmissionRate(200);
    emitter->setTimeToLive(100);
    emitter->setColour(Ogre::ColourValue(0, 1, 0, 1));

    const char* const kBillboard =
        R"(<SubEffect Name="square" Type="0" BoneName="core" NumOfMapSqrt="1" MaterialName="Test/Layer"
               BillboardType="0" ColorR="0" ColorG="0" ColorB="255" ColorA="255" SizeX="100" SizeY="100"
               TextureIndex="0"><Keyframe Time="0"/></SubEffect>)";
    const char* const kParticles =
        R"(<SubEffect Name="squares" Type="1" BoneName="core" MaterialName="Test/LayerSquares" Emitter="1"
               Influx="0" InfluxSpeed="0" Speed="0" SizeX="0" SizeY="0"><Keyframe Time="0" Emitter="1"/></SubEffect>)";
    const auto blue = [](int r, int g, int b) { return b > 200 && r < 60 && g < 60; };
    const auto green = [](int r, int g, int b) { return g > 200 && r < 60 && b < 60; };
    const struct {
        const char* first;
        const char* second;
        int32_t x;   // the instance from the file; its clone 200 to the right
        std::function<bool(int, int, int)> shows;
        const char* why;
    } kOrders[] = {
        {kBillboard, kParticles, -300, green, "the particles, after the billboard, draw over it"},
        {kParticles, kBillboard, 100, blue, "the billboard, after the particles, draws over them"},
    };
    for (const auto& order : kOrders) {
        const std::string text =
            std::string(R"(<EffectInfo>
  <Effect Name="layers" File="effect_carrier" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="0"
          MaterialName="Effect/Carrier" TimeLength="2000" ActionName="">
)") + order.first + "\n" + order.second + "\n  </Effect>\n</EffectInfo>\n";
        const std::string path = scratch.Write("layers" + std::to_string(order.x) + ".effect", text);
        for (int32_t x : {order.x, order.x + 200}) {
            EffectHandle effect = manager->ShowEffect(path, true, 1.0f);
            effect->SetPosition(x, 0, 0.0f);
            effects.push_back(effect);
        }
    }
    Run(100);
    const Ogre::Image shot = Screenshot("layers.png");
    for (const auto& order : kOrders) {
        SCOPED_TRACE(order.why);
        // The middle of the two squares, round the bone 35 rows above 384.
        for (int32_t x : {order.x, order.x + 200}) {
            const int left = 512 + x - 30, top = 349 - 30;
            EXPECT_EQ(Count(shot, left, top, left + 60, top + 60, order.shows), 60 * 60)
                << (x == order.x ? "read from the file" : "its clone");
        }
    }
}

} // namespace
