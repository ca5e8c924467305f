// Shatters of the sample hero in a headless scene: fragments cut from its
// triangles, the initial burst, force fields, the speed factor, the fade and
// the end, on the game clock.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/objects/ShatterEffect.h"
#include "effects/objects/VyMesh.h"
#include "engine/files/LogSystem.h"
#include "tests/effects/objects/ObjectTestSupport.h"

namespace {

// Breaks the sample hero into fragments and follows them on a clock the test moves by hand. A
// shatter cuts its fragments when it is constructed; its first Update only gives them their
// velocity, and later ones move them, apply force fields, fade the material and finally mark the
// effect finished. Time reaches it through the graphics facade, so a test must call Advance
// between updates for anything to move. The shatter is given a pointer to the fixture's hero,
// which outlives the shatters local to a test.
class ShatterEffect : public ObjectTest::HeadlessScene {
protected:
    ShatterEffect()
    {
        // A fixed seed makes the random directions and speeds the same in each run.
        std::srand(7);
        EXPECT_TRUE(hero.Load("hero"));
        graphics.UpdateFrameTime(1, 1000000);   // steps of any length
    }
    // Moves the game clock on by ms.
    void Advance(uint32_t ms)
    {
        ObjectTest::g_tick += ms;
        graphics.UpdateFrameTime(1, 1000000);
    }
    // The fade takes up the last 400 of the 1000 ms, so it starts at 600. The direction is
    // deliberately not of unit length: a type 2 burst still has to come out at exactly the given
    // speed.
    static FragParam Burst(int32_t type, float speed, int32_t rand, int32_t fragNum = 6)
    {
        FragParam p;
        p.type = type;
        p.speed = speed;
        p.rand = rand;
        p.speedDir = Ogre::Vector3(2, 0, 0);
        p.fragNum = fragNum;
        p.endTime = 1000;
        p.fadeTime = 400;
        return p;
    }
    static Ogre::Pass* Pass0(const CShatterEffect& s)
    {
        return Ogre::MaterialManager::getSingleton().getByName(s.GetMaterialName())->getTechnique(0)->getPass(0);
    }

    VyLib::CVyMesh hero;
};

// Every fragment gets triangles / fragments, rounded down, and the remainder is dropped: 108 / 5
// gives 21 each and leaves out 3. At 109 the share would be 0, so the list of the sub-mesh exists
// but stays empty.
TEST_F(ShatterEffect, FragmentsShareTheTrianglesEvenlyAndDropTheRest)
{
    // The hero has 108 triangles in one sub-mesh. More fragments than
    // triangles would all be empty: none are made.
    const struct {
        int32_t fragNum;
        size_t fragments;
        size_t triangles;
    } kCases[] = {{6, 6, 18}, {5, 5, 21}, {108, 108, 1}, {109, 0, 0}, {100000, 0, 0}, {0, 0, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fragNum);
        CShatterEffect shatter(&hero, Burst(0, 100, 1, c.fragNum), 1.0f, 1000);
        ASSERT_EQ(shatter.GetFragments().size(), 1u);
        const auto& fragments = shatter.GetFragments()[0];
        ASSERT_EQ(fragments.size(), c.fragments);
        EXPECT_EQ(shatter.GetFragmentCount(), int32_t(c.fragments));
        for (const auto& f : fragments) {
            EXPECT_EQ(f.triangles, c.triangles);
            if (c.triangles) {
                // Fragments do not share vertices between triangles; each triangle brings three of
                // its own.
                EXPECT_EQ(f.mesh->getSections()[0]->getRenderOperation()->vertexData->vertexCount, c.triangles * 3);
            }
        }
    }
    // The fragments stand where the model stood.
    hero.SetPosition(40, 50, 0);
    CShatterEffect placed(&hero, Burst(0, 100, 1), 1.0f);
    EXPECT_EQ(placed.GetParentNode()->getPosition(), Ogre::Vector3(40, 50, 0));
    // The box is in the model's own space, where the mesh bounds are too. The place in the world
    // comes from the parent node alone, so the two compare directly although the hero has moved.
    const Ogre::AxisAlignedBox box = placed.GetFragments()[0][0].mesh->getBoundingBox();
    EXPECT_TRUE(hero.GetEntity()->getMesh()->getBounds().contains(box));
}

// A set of 100,000 fragments took 9.8 s and 181 MB to build, a million 99 s
// and 1.65 GB: each fragment is an engine object of its own.
TEST_F(ShatterEffect, ALargeFragmentCountIsCutIntoFewerLargerFragmentsAndTheCutIsLogged)
{
    TestSupport::ScratchDir scratch;
    scratch.Write("log/.keep", "");
    // The log is created inside the scratch directory, so the working directory has to change
    // first. The locals go in reverse order: the log, the working directory, then the scratch
    // directory.
    TestSupport::WorkingDir cwd(scratch.Path());
    CLogSystem log;
    ModelGen::BuildMesh(ModelGen::ManyBoxModel("many_boxes", 6000));
    VyLib::CVyMesh boxes;
    ASSERT_TRUE(boxes.Load("many_boxes"));
    FragParam params = Burst(0, 100, 1, 100000);
    params.source = "../Data/fragData.xml";
    // The caller's limit can lower the ceiling of 256 but not raise it: 10 gives ten fragments of
    // 600 triangles, while 100000 still gives 256 of 6000 / 256 = 23. The 5000 asked for is below
    // the 6000 triangles, so the request itself is valid.
    const struct {
        int32_t most;
        size_t fragments;
        size_t triangles;
    } kCases[] = {{CShatterEffect::kMostFragments, 256, 6000 / 256}, {10, 10, 600}, {100000, 256, 6000 / 256}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.most);
        params.fragNum = 5000;
        CShatterEffect shatter(&boxes, params, 1.0f, c.most);
        ASSERT_EQ(shatter.GetFragments().size(), 1u);
        ASSERT_EQ(shatter.GetFragments()[0].size(), c.fragments);
        EXPECT_EQ(shatter.GetFragments()[0].back().triangles, c.triangles);
    }
    params.fragNum = 100000;
    // The request is compared with the triangle count before it is cut. The other way round,
    // 100000 would first become 256 and produce fragments after all.
    CShatterEffect tooMany(&boxes, params, 1.0f);
    EXPECT_EQ(tooMany.GetFragmentCount(), 0) << "more fragments than triangles: all would be empty";
    // Read while the log object is still alive, so the message has to be in the file by now and
    // not only when the log closes.
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    EXPECT_NE(text.find("Shatter of mesh many_boxes.mesh (../Data/fragData.xml): 5000 fragments of sub-mesh 0 are cut to "
                        "256"),
              std::string::npos)
        << text;
}

TEST_F(ShatterEffect, TheBurstGivesEachFragmentItsShareOfTheSpeed)
{
    CShatterEffect even(&hero, Burst(0, 100, 1), 1.0f);
    CShatterEffect spread(&hero, Burst(0, 100, 50), 1.0f);
    CShatterEffect along(&hero, Burst(2, 100, 1), 1.0f);
    // Time passes before the first update on purpose: at speed 100, 30 ms would be 3 units, yet
    // the fragments have to be still at zero.
    Advance(30);
    even.Update();
    spread.Update();
    along.Update();
    for (const auto& f : even.GetFragments()[0]) {
        EXPECT_NEAR(f.velocity.length(), 100.0f, 1e-3f);
        EXPECT_EQ(f.innerNode->getPosition(), Ogre::Vector3::ZERO) << "the first step never moves a fragment";
    }
    for (const auto& f : spread.GetFragments()[0]) {
        // A spread of 50 takes between 0 and 49 off the speed, which leaves 51 to 100; a spread of
        // 1 takes nothing.
        EXPECT_GE(f.velocity.length(), 51.0f - 1e-3f);
        EXPECT_LE(f.velocity.length(), 100.0f + 1e-3f);
    }
    for (const auto& f : along.GetFragments()[0]) EXPECT_EQ(f.velocity, Ogre::Vector3(100, 0, 0));
}

TEST_F(ShatterEffect, APointFieldPullsFragmentsBackAndTheSpeedFactorHalvesTheWindows)
{
    FragParam p = Burst(2, 100, 1);
    FragForceField pull;
    pull.shape = 0;
    pull.value = -300;
    pull.startTime = 0;
    pull.endTime = 800;
    p.forceFields.push_back(pull);
    CShatterEffect shatter(&hero, p, 1.0f);
    shatter.Update();   // the burst
    Advance(100);
    // At the centre there is no direction to pull in, so the burst alone moves the fragment: 100 *
    // 0.1 s = 10.
    shatter.Update();   // at the field's centre: moves on with the burst
    const CShatterEffect::Fragment& f = shatter.GetFragments()[0][0];
    EXPECT_NEAR(f.innerNode->getPosition().x, 10.0f, 1e-3f);
    Advance(100);
    // From x = 10 the field points back with its full 300: the velocity becomes 100 - 300 = -200,
    // and 10 - 200 * 0.1 = -10. The value acts as a change of speed that is not scaled by the
    // length of the step.
    shatter.Update();   // pulled back past the centre
    EXPECT_NEAR(f.innerNode->getPosition().x, -10.0f, 1e-3f);

    CShatterEffect quick(&hero, Burst(0, 100, 1), 2.0f);
    quick.Update();
    Advance(300);
    quick.Update();
    EXPECT_FALSE(quick.IsFinished());
    // 601 ms at speed 2 count as 1202, past the end time of 1000; the 300 ms before counted as
    // 600.
    Advance(301);
    quick.Update();
    EXPECT_TRUE(quick.IsFinished()) << "an end time of 1000 ms at speed 2 ends after 500 ms";
}

TEST_F(ShatterEffect, TheFadeTakesOpacityAndAddsTheFadeColour)
{
    FragParam p = Burst(0, 100, 1);
    p.fadeColorR = 1.0f;
    CShatterEffect shatter(&hero, p, 1.0f);
    // The second texture unit carries the added fade colour, and the first keeps the model's look.
    ASSERT_EQ(Pass0(shatter)->getNumTextureUnitStates(), 2u);
    EXPECT_FLOAT_EQ(Pass0(shatter)->getDiffuse().a, 1.0f);
    shatter.Update();
    // (800 - 600) / 400 = 0.5, which sets both the remaining opacity and the share of the fade
    // colour that is added.
    Advance(800);   // half way through the fade
    shatter.Update();
    EXPECT_FLOAT_EQ(Pass0(shatter)->getDiffuse().a, 0.5f);
    const Ogre::LayerBlendModeEx& blend = Pass0(shatter)->getTextureUnitState(1)->getColourBlendMode();
    EXPECT_EQ(blend.operation, Ogre::LBX_ADD);
    EXPECT_EQ(blend.colourArg1, Ogre::ColourValue(0.5f, 0, 0, 1));
    EXPECT_FALSE(shatter.IsFinished());
    Advance(201);
    shatter.Update();
    EXPECT_TRUE(shatter.IsFinished());
    EXPECT_EQ(Pass0(shatter)->getDiffuse().a, 0.5f) << "the last step only ends it";
}

TEST_F(ShatterEffect, GoingAwayTakesItsFragmentsAndMaterial)
{
    // The names are copied out of the inner block because they are looked up after the shatter is
    // gone.
    std::string material, fragment;
    {
        CShatterEffect shatter(&hero, Burst(0, 100, 1), 1.0f);
        material = shatter.GetMaterialName();
        fragment = shatter.GetFragments()[0][0].mesh->getName();
        EXPECT_EQ(material.rfind("fragMatNameCounter", 0), 0u);
        EXPECT_EQ(fragment.rfind("fragMaunalMeshCounter", 0), 0u);
    }
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(
        material, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME));
    EXPECT_FALSE(Scene()->hasManualObject(fragment));
    // A shatter without a model is allowed: it has no fragments, and updating it does nothing.
    CShatterEffect nothing(nullptr, Burst(0, 100, 1), 1.0f);
    nothing.Update();
    EXPECT_TRUE(nothing.GetFragments().empty());
}

} // namespace
