// The title screen's particle script "../Particle/titleautumn.txt" from the
// sample archive, loaded by the particle manager, pre-run, updated and drawn
// through the graphics facade into a real window: leaves show where the
// live particles are and nowhere else. Run under Xvfb.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/particles/ParticleManager.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "platform/Random.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

class ParticleRenderTest : public RenderTest::OgreRenderTest {
protected:
    ParticleRenderTest() : OgreRenderTest("particle render test") {}

    void SetUp() override
    {
        g_tick = 0;
        Sys::SeedRandom(1);
        graphics = std::make_unique<CGraphicsManager>(Tick);
        OgreRenderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(graphics->GetDisplay(), adapter->GetDisplay());
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
        manager = std::make_unique<CParticleManager>();
    }

    // The emitters release their frame images before the facade goes, and
    // the facade before the engine that holds the textures.
    void ReleaseEngineObjects() override
    {
        manager.reset();
        graphics.reset();
    }

    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CParticleManager> manager;
};

} // namespace

TEST_F(ParticleRenderTest, TitleAutumnLeavesDrawWhereTheLiveParticlesAre)
{
    VyParticleEmitter* emitter = manager->LoadScript("../Particle/titleautumn.txt", "mapParticle", 0);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetMessage(), "0 error(s), you're good to go!");
    ASSERT_EQ(emitter->GetSequences().size(), 1u);
    const CParticleEventSequence& leaves = *emitter->GetSequences()[0];
    EXPECT_TRUE(leaves.framesLoaded);
    ASSERT_NE(graphics->FindImage(leaves.frameNames[0]), nullptr) << leaves.frameNames[0];

    // A few frames of the title screen after the pre-run.
    for (int i = 0; i < 10; ++i) {
        g_tick += 16;
        graphics->UpdateFrameTime(60, 10);
        manager->Update();
    }
    graphics->SetDrawLayer(3);
    manager->RenderGroup(VyLib::IntPos(0, 0), 0);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("titleautumn.png");
    ASSERT_EQ(shot.getWidth(), 1024u);

    // Leaf centres well inside the screen and mostly opaque show autumn
    // colours: red over green over blue.
    std::vector<Ogre::Vector2> centres;
    int checked = 0;
    for (int32_t i = 0; i < leaves.pool->GetCapacity(); ++i) {
        if (!leaves.pool->IsAlive(i)) continue;
        const CParticle& p = *leaves.pool->GetAt(i);
        const Ogre::Vector2 centre(std::trunc(p.position.x) + std::trunc(p.size.x) / 2,
                                   std::trunc(p.position.y) + std::trunc(p.size.y) / 2);
        centres.push_back(centre);
        if (centre.x < 2 || centre.y < 2 || centre.x > 1021 || centre.y > 765 || p.colour.a < 0.9f) continue;
        const Ogre::ColourValue c = shot.getColourAt(static_cast<size_t>(centre.x), static_cast<size_t>(centre.y), 0);
        EXPECT_GT(c.r, 0.25f) << "leaf centre at " << centre;
        EXPECT_GE(c.r + 0.02f, c.g) << "leaf centre at " << centre;
        EXPECT_GE(c.g + 0.02f, c.b) << "leaf centre at " << centre;
        ++checked;
    }
    EXPECT_GE(checked, 30) << "the pre-run fills the screen with leaves";

    // Far from every leaf the screen stays black.
    int empty = 0;
    for (int y = 10; y < 768; y += 37) {
        for (int x = 10; x < 1024; x += 41) {
            bool far = true;
            for (const Ogre::Vector2& centre : centres)
                if (std::fabs(centre.x - x) < 40 && std::fabs(centre.y - y) < 40) far = false;
            if (!far) continue;
            const Ogre::ColourValue c = shot.getColourAt(static_cast<size_t>(x), static_cast<size_t>(y), 0);
            EXPECT_LT(c.r + c.g + c.b, 0.05f) << "no leaf near (" << x << ", " << y << ")";
            ++empty;
        }
    }
    EXPECT_GT(empty, 20);
}

// The forest map's motes blend additively (D3DBLEND_ONE): on black they
// show their own green-yellow, brighter where they overlap, and the
// display's blend flag is back to normal after them.
TEST_F(ParticleRenderTest, ForestMotesDrawAdditivelyWhereTheLiveParticlesAre)
{
    VyParticleEmitter* emitter = manager->LoadScript("../Particle/forestmote.txt", "mapParticle", 0);
    ASSERT_NE(emitter, nullptr);
    const CParticleEventSequence& motes = *emitter->GetSequences()[0];
    EXPECT_EQ(motes.sourceBlendMode, 2);
    display->SetDrawFlag(0);
    manager->RenderGroup(VyLib::IntPos(0, 0), 0);
    EXPECT_EQ(display->GetDrawFlag(), 0);
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("forestmote.png");

    int checked = 0;
    for (int32_t i = 0; i < motes.pool->GetCapacity(); ++i) {
        if (!motes.pool->IsAlive(i)) continue;
        const CParticle& p = *motes.pool->GetAt(i);
        const int x = static_cast<int>(std::trunc(p.position.x)) + 6, y = static_cast<int>(std::trunc(p.position.y)) + 6;
        if (x < 0 || y < 0 || x >= 1024 || y >= 768 || p.colour.g < 0.6f) continue;
        const Ogre::ColourValue c = shot.getColourAt(static_cast<size_t>(x), static_cast<size_t>(y), 0);
        EXPECT_GT(c.g, 0.4f) << "mote centre at " << x << ", " << y;
        // The glow's edge adds nothing to the black below it.
        const Ogre::ColourValue corner = shot.getColourAt(static_cast<size_t>(x - 6), static_cast<size_t>(y - 6), 0);
        EXPECT_LT(corner.g, 0.1f) << "mote corner at " << x - 6 << ", " << y - 6;
        EXPECT_GE(c.g + 0.02f, c.r) << "mote centre at " << x << ", " << y;
        EXPECT_GT(c.r, c.b) << "mote centre at " << x << ", " << y;
        ++checked;
    }
    EXPECT_GE(checked, 10);
}
