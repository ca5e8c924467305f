// The "CenterForce" affector at work: an effect file's particle element with
// "Influx" pulls its particles to the system's centre (or, with a negative
// speed, drives them away), run by the engine's own particle system over
// the scene without a window.
#include <OGRE/Ogre.h>
#include <OGRE/OgreControllerManager.h>
#include <OGRE/OgreParticle.h>
#include <OGRE/OgreParticleEmitter.h>
#include <OGRE/OgreParticleSystem.h>
#include <OGRE/OgreParticleSystemManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/effect/Vy3DEffectObj.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/VyMesh.h"
#include "engine/files/PackFileSystem.h"
#include "tests/effects/objects/ObjectTestSupport.h"

namespace {

constexpr float kOffset = 100.0f;

class CenterForceAffector : public ObjectTest::HeadlessScene {
protected:
    static void SetUpTestSuite()
    {
        HeadlessScene::SetUpTestSuite();
        Ogre::Root::getSingleton().loadPlugin(std::string(ZOLT_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
        // Root::initialise, which needs a render system, would register the
        // billboard renderer the systems are made with.
        Ogre::ParticleSystemManager::getSingleton()._initialise();
        // Systems hung in the scene register a frame-time controller.
        if (!Ogre::ControllerManager::getSingletonPtr()) controllers = new Ogre::ControllerManager();
        // Particles born still, beside the system's centre, living long.
        Ogre::ParticleSystem* still = Ogre::ParticleSystemManager::getSingleton().createTemplate(
            "Test/StillSparks", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        still->setParticleQuota(500);
        Ogre::ParticleEmitter* emitter = still->addEmitter("Point");
        emitter->setPosition(Ogre::Vector3(kOffset, 0, 0));
        emitter->setParticleVelocity(0);
        emitter->setTimeToLive(10);
        emitter->setEmissionRate(120);
    }

    static void TearDownTestSuite()
    {
        HeadlessScene::TearDownTestSuite();
        delete controllers;
        controllers = nullptr;
    }

    // The distances of the element's particles from its system's centre
    // after a second of frames.
    std::vector<float> DistancesAfterASecond(const std::string& influx)
    {
        char text[1024];
        std::snprintf(text, sizeof text, R"(<EffectInfo>
  <Effect Name="pull" File="effect_carrier" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="0"
          MaterialName="Effect/Carrier" TimeLength="1000" ActionName="">
    <SubEffect Name="sparks" Type="1" BoneName="core" MaterialName="Test/StillSparks" Emitter="1" %s/>
  </Effect>
</EffectInfo>)",
                      influx.c_str());
        VyLib::CVyMultiEffect effect;
        EXPECT_TRUE(effect.Load(scratch.Write("pull.effect", text)));
        effect.AttachToOwnNode();
        effect.SetPosition(300, 200, 0);
        Pose(effect.GetMesh()->GetEntity());
        auto* sparks = dynamic_cast<VyLib::CVyParticle*>(effect.FindElement("sparks"));
        Ogre::ParticleSystem* system = sparks ? sparks->GetParticleSystem() : nullptr;
        EXPECT_NE(system, nullptr);
        std::vector<float> distances;
        if (!system) return distances;
        for (int frame = 0; frame < 60; ++frame) system->_update(1.0f / 60.0f);
        const Ogre::Vector3 centre = system->getParentNode()->_getDerivedPosition();
        for (size_t i = 0; i < system->getNumParticles(); ++i)
            distances.push_back(system->getParticle(i)->mPosition.distance(centre));
        return distances;
    }

    TestSupport::ScratchDir scratch;
    CPackFileSystem files;
    static inline Ogre::ControllerManager* controllers = nullptr;
};

TEST_F(CenterForceAffector, PullsParticlesToTheCentreAndAPushDrivesThemAway)
{
    const std::vector<float> alone = DistancesAfterASecond("");
    ASSERT_GT(alone.size(), 50u);
    // Without the affector every particle stays where it was born.
    const float born = alone.front();
    EXPECT_GT(born, 10.0f);
    for (float d : alone) EXPECT_NEAR(d, born, 0.01f);

    const std::vector<float> pulled = DistancesAfterASecond(R"(Influx="1" InfluxSpeed="60")");
    ASSERT_GT(pulled.size(), 50u);
    EXPECT_LE(*std::max_element(pulled.begin(), pulled.end()), born + 0.01f);
    // The oldest has been pulled about a second: 60 / 2 units.
    EXPECT_NEAR(*std::min_element(pulled.begin(), pulled.end()), born - 30.0f, 3.0f);

    const std::vector<float> pushed = DistancesAfterASecond(R"(Influx="1" InfluxSpeed="-60")");
    ASSERT_GT(pushed.size(), 50u);
    EXPECT_GE(*std::min_element(pushed.begin(), pushed.end()), born - 0.01f);
    EXPECT_NEAR(*std::max_element(pushed.begin(), pushed.end()), born + 30.0f, 3.0f);
}

} // namespace
