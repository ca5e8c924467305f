// The boxes a posed model covers, on the sample's models in a headless
// scene: every part of the wolf (its head and tail reaching past its body)
// wherever it stands, however it is scaled and turned, and nothing beside
// or above it; the pose of the moment (the head lunging in the attack);
// what hangs on its bones; the parts of a multi-mesh; nothing while hidden.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/objects/VyMesh.h"
#include "effects/objects/VyMultiMesh.h"
#include "tests/effects/objects/ObjectTestSupport.h"

namespace {

using Ogre::Vector3;
using VyLib::CVyMesh;
using VyLib::CVyMultiMesh;

// Points of the wolf at rest, in its own space (it looks along -y).
const Vector3 kHeadTip(0, -39, 34);
const Vector3 kTailEnd(0, 35, 32);
const Vector3 kBody(0, 0, 28);
const Vector3 kAboveHead(0, -32, 52);
const Vector3 kBesideBody(45, 0, 28);
const Vector3 kBeforeHead(0, -46, 32);   // where the head lunges in the attack
const Vector3 kWellBeforeHead(0, -54, 34);

class DrawnBoxes : public ObjectTest::HeadlessScene {
protected:
    static std::vector<Ogre::AxisAlignedBox> Boxes(const VyLib::CVy3DObj& model)
    {
        std::vector<Ogre::AxisAlignedBox> boxes;
        model.GetDrawnBoxes(boxes);
        return boxes;
    }
    // The world point of a point of the model's own space.
    static Vector3 World(const VyLib::CVy3DObj& model, const Vector3& p)
    {
        return model.GetSceneNode()->_getFullTransform() * p;
    }
    static bool Covers(const VyLib::CVy3DObj& model, const Vector3& p)
    {
        const Vector3 w = World(model, p);
        for (const Ogre::AxisAlignedBox& box : Boxes(model))
            if (box.contains(w)) return true;
        return false;
    }
};

TEST_F(DrawnBoxes, CoverEveryPartOfTheWolfWhereverItStandsAndNothingBesideIt)
{
    struct Placement {
        const char* what;
        Vector3 at;
        float scale, turn;
    };
    const Placement placements[] = {
        {"at the origin", {0, 0, 0}, 1.0f, 0.0f},
        {"moved and doubled", {300, -120, 0}, 2.0f, 0.0f},
        {"turned a quarter, raised", {-50, 80, 10}, 1.0f, Ogre::Math::HALF_PI},
        {"halved, turned three eighths", {20, 20, 0}, 0.5f, 0.75f * Ogre::Math::PI},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.what);
        CVyMesh wolf;
        ASSERT_TRUE(wolf.Load("wolf"));
        wolf.SetPosition(int32_t(p.at.x), int32_t(p.at.y), p.at.z);
        wolf.SetScale(p.scale);
        wolf.Rotate(0, 0, 1, p.turn, true);
        EXPECT_TRUE(Covers(wolf, kHeadTip)) << "the head";
        EXPECT_TRUE(Covers(wolf, kTailEnd)) << "the tail";
        EXPECT_TRUE(Covers(wolf, kBody)) << "the body";
        EXPECT_FALSE(Covers(wolf, kAboveHead));
        EXPECT_FALSE(Covers(wolf, kBesideBody));
        EXPECT_FALSE(Covers(wolf, kWellBeforeHead));
    }
}

TEST_F(DrawnBoxes, FollowThePoseOfTheMoment)
{
    CVyMesh wolf;
    ASSERT_TRUE(wolf.Load("wolf"));
    Ogre::Entity* entity = wolf.GetEntity();
    Ogre::AnimationState* attack = entity->getAnimationState("attack");
    attack->setEnabled(true);
    attack->setLoop(false);
    attack->setTimePosition(0.0f);
    Pose(entity);
    EXPECT_FALSE(Covers(wolf, kBeforeHead)) << "the head at rest";
    // A fifth of a second into the attack the head lunges forward.
    attack->setTimePosition(0.2f);
    Pose(entity);
    EXPECT_TRUE(Covers(wolf, kBeforeHead)) << "the head lunging";
    EXPECT_TRUE(Covers(wolf, kTailEnd));
}

TEST_F(DrawnBoxes, TakeInWhatHangsOnTheBonesAndNothingWhileHidden)
{
    CVyMesh wolf;
    ASSERT_TRUE(wolf.Load("wolf"));
    wolf.SetPosition(100, 50, 0);
    // Well below the head, where a blade hung on it reaches.
    const Vector3 underHead(0, -26, -20);
    EXPECT_FALSE(Covers(wolf, underHead));
    auto sword = std::make_shared<CVyMesh>();
    ASSERT_TRUE(sword->Load("sword"));
    wolf.AttachObject("head", sword);
    EXPECT_TRUE(Covers(wolf, underHead)) << "the blade hung on the head";

    wolf.SetVisible(false);
    EXPECT_TRUE(Boxes(wolf).empty());
    wolf.SetVisible(true);
    EXPECT_FALSE(Boxes(wolf).empty());
}

TEST_F(DrawnBoxes, OfAMultiMeshAreThoseOfItsParts)
{
    CVyMultiMesh hero;
    ASSERT_TRUE(hero.SetPart("kestavin-j-00", 0));
    ASSERT_TRUE(hero.SetPart("kestavin-t-00", 1));
    hero.SetPosition(40, 40, 0);
    const Vector3 head(0, 0, 90), leg(-7, 0, 20), chest(0, 0, 62);
    EXPECT_TRUE(Covers(hero, head));
    EXPECT_TRUE(Covers(hero, leg));
    EXPECT_FALSE(Covers(hero, chest)) << "no body part is worn";
    ASSERT_TRUE(hero.RemovePart(1));
    EXPECT_FALSE(Covers(hero, head));
    EXPECT_TRUE(Covers(hero, leg));
}

} // namespace
