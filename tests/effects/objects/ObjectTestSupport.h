// A headless engine scene for the 3-D object tests: the sample game's models
// from its archive in the main scene "ExampleSMInstance", no render system,
// and a graphics facade (clock from the test) whose mesh cache makes meshes.
#pragma once
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/objects/MeshFactory.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/ModelBuilder.h"

namespace ObjectTest {

inline uint32_t g_tick = 1000;
inline uint32_t Tick() { return g_tick; }

class HeadlessScene : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ogre = new ModelGen::HeadlessOgre();
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists("Sample")) {
            groups.addResourceLocation(TestSupport::SampleDataRoot() + "/ZOLTData.pak", "Zip", "Sample");
            groups.initialiseResourceGroup("Sample");
        }
        Ogre::Root::getSingleton().createSceneManager("DefaultSceneManager", "ExampleSMInstance");
    }
    static void TearDownTestSuite()
    {
        delete ogre;
        ogre = nullptr;
    }

    HeadlessScene()
    {
        g_tick = 1000;
        VyLib::InstallMeshFactory(graphics);
    }
    ~HeadlessScene() override { graphics.ReleaseMeshesAndCharacters(); }

    static Ogre::SceneManager* Scene() { return Ogre::Root::getSingleton().getSceneManager("ExampleSMInstance"); }
    // Poses the entity's skeleton as a rendered frame would.
    static void Pose(Ogre::Entity* entity)
    {
        entity->getSkeleton()->setAnimationState(*entity->getAllAnimationStates());
        entity->getSkeleton()->_updateTransforms();
    }

    CGraphicsManager graphics{Tick};
    static inline ModelGen::HeadlessOgre* ogre = nullptr;
};

} // namespace ObjectTest
