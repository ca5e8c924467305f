// The generated models as the engine reads them back from the sample game's
// archive: skeletons with the named bones, every role animation, materials
// with one texture, and animations that move the bones they should.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/TestSupport.h"
#include "tools/datagen/ModelBuilder.h"

namespace {

// Keeps one Ogre and one scene for the whole suite, because Ogre's managers are singletons. Load
// adds an entity to that scene and BoneAt poses its skeleton without rendering. Entities are not
// removed between tests, so a test must not count on an empty scene. The shared state is static
// because gtest makes a new fixture object for each test.
class SampleModels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Must come first: the singletons used below exist only once Ogre is up.
        ogre = new ModelGen::HeadlessOgre();
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(TestSupport::SampleDataRoot() + "/ZOLTData.pak", "Zip", "SampleModels");
        // Parses the material scripts of the group, so the archive has to be added before this.
        // The material checks of the tests depend on it.
        groups.initialiseResourceGroup("SampleModels");
        scene = Ogre::Root::getSingleton().createSceneManager("DefaultSceneManager", "SampleModelsScene");
    }
    static void TearDownTestSuite()
    {
        // Ogre's root owns the scene manager, so scene is not deleted here and must not be used
        // afterwards.
        delete ogre;
        ogre = nullptr;
    }

    Ogre::Entity* Load(const std::string& model)
    {
        // Ogre refuses two entities of one name in a scene, and several tests load the same model.
        // The counter runs on across the tests: with all of them run in order, the first hero is
        // hero1 and the later one hero18.
        Ogre::Entity* entity = scene->createEntity(model + std::to_string(++count), model + ".mesh", "SampleModels");
        scene->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
        return entity;
    }

    // The bone's model-space position after `seconds` of the animation.
    static Ogre::Vector3 BoneAt(Ogre::Entity* entity, const std::string& animation, float seconds,
                                const std::string& bone)
    {
        // Ogre blends all enabled states, so one left on by an earlier call on the same entity
        // would distort the pose.
        for (auto& state : entity->getAllAnimationStates()->getAnimationStates()) state.second->setEnabled(false);
        Ogre::AnimationState* state = entity->getAnimationState(animation);
        state->setEnabled(true);
        // Has to precede the time: a looping state wraps the position at its length, so asking for
        // the very end would give the pose at 0. Without looping the time is clamped to the end.
        state->setLoop(false);
        state->setTimePosition(seconds);
        // The engine poses a skeleton once per rendered frame; without
        // frames the pose is applied here.
        entity->getSkeleton()->setAnimationState(*entity->getAllAnimationStates());
        // The animation sets each bone relative to its parent; this carries the transforms down
        // the skeleton to the model-space positions read next.
        entity->getSkeleton()->_updateTransforms();
        // Returned by value, so a position stays as it was when the next call poses the same
        // skeleton anew.
        return entity->getSkeleton()->getBone(bone)->_getDerivedPosition();
    }

    static ModelGen::HeadlessOgre* ogre;
    static Ogre::SceneManager* scene;
    static inline int count = 0;
};
ModelGen::HeadlessOgre* SampleModels::ogre = nullptr;
Ogre::SceneManager* SampleModels::scene = nullptr;

TEST_F(SampleModels, EveryRoleModelHasItsBonesAnimationsAndTexturedMaterial)
{
    // The bones are the ones that must be there; a skeleton may hold more.
    const struct {
        const char* model;
        const char* texture;
        std::vector<const char*> bones;
    } kModels[] = {
        {"hero", "hero.png", {"root", "head", "hand_r", "trail_a", "trail_b"}},
        {"wolf", "wolf.png", {"root", "head", "tail"}},
        {"bandit", "bandit.png", {"root", "head", "hand_r"}},
        {"healer", "healer.png", {"root", "head", "hand_r"}},
        {"ranger", "ranger.png", {"root", "head", "hand_r"}},
        {"elder", "elder.png", {"root", "head", "hand_r"}},
        {"trader", "trader.png", {"root", "head", "hand_r"}},
        {"smith", "smith.png", {"root", "head", "hand_r"}},
        {"archer", "archer.png", {"root", "head", "hand_l"}},
        {"caster", "caster.png", {"root", "head", "hand_r"}},
        {"alpha", "alpha.png", {"root", "head", "tail"}},
    };
    for (const auto& m : kModels) {
        SCOPED_TRACE(m.model);
        Ogre::Entity* entity = Load(m.model);
        // An entity without a skeleton returns a null one, so the test has to stop here rather
        // than go on to the bones.
        ASSERT_TRUE(entity->hasSkeleton());
        for (const char* bone : m.bones) EXPECT_TRUE(entity->getSkeleton()->hasBone(bone)) << bone;
        for (const std::string& name : ModelGen::RoleAnimationNames()) {
            // getAnimationState throws on an unknown name, hence the assertion before the length
            // is read.
            ASSERT_TRUE(entity->getAllAnimationStates()->hasAnimationState(name)) << name;
            EXPECT_GT(entity->getAnimationState(name)->getLength(), 0.0f) << name;
        }
        // Only sub-entity 0 is looked at below, so a second one would go unchecked.
        ASSERT_EQ(entity->getNumSubEntities(), 1u);
        Ogre::Pass* pass = entity->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
        ASSERT_EQ(pass->getNumTextureUnitStates(), 1u);
        EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), m.texture);
        EXPECT_GT(entity->getMesh()->getSubMesh(0)->indexData->indexCount, 0u);
    }
}

TEST_F(SampleModels, TheHerosPartsShareOneSkeletonAndTheSwordRunsAlongItsTrailBones)
{
    for (const char* part : {"wuqi00", "kestavin-00", "kestavin-j-00", "kestavin-t-00", "sword_iron"}) {
        SCOPED_TRACE(part);
        Ogre::Entity* entity = Load(part);
        // Ogre lets entities share a skeleton instance only if their meshes use the same skeleton,
        // so each part has to name this one.
        EXPECT_EQ(entity->getMesh()->getSkeletonName(), "kestavin.skeleton");
        for (const char* bone : {"head", "hand_r", "trail_a", "trail_b", "Bip01 R Hand"})
            EXPECT_TRUE(entity->getSkeleton()->hasBone(bone)) << bone;
        for (const std::string& name : ModelGen::RoleAnimationNames())
            EXPECT_TRUE(entity->getAllAnimationStates()->hasAnimationState(name)) << name;
        Ogre::Pass* pass = entity->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
        // The skeleton is common but the texture is the part's own: sword_iron wears
        // sword_iron.png.
        EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), std::string(part) + ".png");
    }
    // The wielded blade stands up from the hand, and its trail bones with it.
    Ogre::Entity* sword = Load("sword_iron");
    const Ogre::Vector3 hilt = BoneAt(sword, "stand", 0, "trail_a");
    const Ogre::Vector3 tip = BoneAt(sword, "stand", 0, "trail_b");
    // Height is z in these models. With the hilt at 30, for example, the tip would have to be
    // above 70.
    EXPECT_GT(tip.z, hilt.z + 40);
}

TEST_F(SampleModels, AnimationsMoveTheBonesTheyName)
{
    Ogre::Entity* hero = Load("hero");
    // The standing pose is the base for the attack's height: from a hand at z 60, say, the raised
    // hand must pass 90.
    const Ogre::Vector3 rest = BoneAt(hero, "stand", 0, "hand_r");
    // The attack raises the right hand above the shoulder at 0.2 s.
    EXPECT_GT(BoneAt(hero, "attack", 0.2f, "hand_r").z, rest.z + 30);
    // Walking swings the arms, and the weapon bones with the right one.
    EXPECT_GT((BoneAt(hero, "walk", 0.0f, "trail_b") - BoneAt(hero, "walk", 0.5f, "trail_b")).length(), 0.0f);
    // Dying lays the head down near the ground.
    EXPECT_LT(BoneAt(hero, "die", 1.0f, "head").z, 20.0f);

    Ogre::Entity* sword = Load("sword");
    // BoneAt would throw on a missing bone or animation; these assertions give a plain failure
    // first.
    ASSERT_TRUE(sword->getSkeleton()->hasBone("trail_a"));
    ASSERT_TRUE(sword->getSkeleton()->hasBone("trail_b"));
    ASSERT_TRUE(sword->getAllAnimationStates()->hasAnimationState("swing"));
    const Ogre::Vector3 tipStart = BoneAt(sword, "swing", 0.0f, "trail_b");
    const Ogre::Vector3 tipEnd = BoneAt(sword, "swing", 0.5f, "trail_b");
    // The product is negative only if the two x values have opposite signs, as -50 and 50 do, so
    // either direction of the sweep passes, while an end at x = 0 fails.
    EXPECT_LT(tipStart.x * tipEnd.x, 0.0f) << "the tip sweeps from one side to the other";
    // Halfway between the two times the tip must hang below the model's origin, at a z from -70.5
    // to -69.5.
    EXPECT_NEAR(BoneAt(sword, "swing", 0.25f, "trail_b").z, -70.0f, 0.5f);
}

TEST_F(SampleModels, TheTintAndTrailTexturesAreThere)
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const char* name : {"roleColor_white.jpg", "swordtrail.png"}) {
        // openResource throws if the file is missing, so this is asserted first. Here the group
        // comes before the name, in openResource and the material manager after it.
        ASSERT_TRUE(groups.resourceExists("SampleModels", name)) << name;
        Ogre::DataStreamPtr stream = groups.openResource(name, "SampleModels");
        // A PNG signature alone takes 8 bytes, so the file must hold more than that.
        EXPECT_GT(stream->size(), 8u);
    }
    // A material is no file of its own but an entry of a parsed script, so the material manager is
    // asked instead of the group.
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("SwordTrail/Glow", "SampleModels"));
}

} // namespace
