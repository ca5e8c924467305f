// Effect instances over the engine's scene without a window: the sample
// carrier meshes, binding to another object's bone or node and the owner
// going away first, hiding, and a material copy per instance.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include "effects/effect/EffectManager.h"
#include "effects/effect/Vy3DEffectObj.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/files/PackFileSystem.h"
#include "tests/effects/objects/ObjectTestSupport.h"

namespace {

// The tests below count on these values: two elements named "flash" and "slash", a quarter turn
// about Z, cell 5 of an atlas with 4 cells per side, and a trail key at time 0.
const char* const kGlow = R"(<EffectInfo>
  <Effect Name="glow" File="effect_carrier" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="90"
          MaterialName="Effect/Carrier" TimeLength="400" ActionName="">
    <SubEffect Name="flash" Type="0" BoneName="core" NumOfMapSqrt="4" MaterialName="Effect/Spark" ColorR="255"
               ColorG="255" ColorB="255" ColorA="255" SizeX="50" SizeY="50" TextureIndex="5">
      <Keyframe Time="0"/><Keyframe Time="400" ColorA="0"/>
    </SubEffect>
    <SubEffect Name="slash" Type="2">
      <Keyframe Time="0" FadeTime="100" LastTime="300" MinLength="4" MaterialName="SwordTrail/Glow" Bone0="root"
                Bone1="core"/>
    </SubEffect>
  </Effect>
</EffectInfo>)";

class EffectBindingTest : public ObjectTest::HeadlessScene {
protected:
    EffectBindingTest() { path = scratch.Write("glow.effect", kGlow); }
    // Runs before the members are destroyed, so the manager lets go of its effects while the file
    // system and the base class's scene still exist.
    ~EffectBindingTest() override { manager.Clear(); }

    // OGRE counts an entity as attached when it has a parent node, be it a scene node or a bone's
    // tag point, so one check serves both kinds of binding.
    static bool Attached(const EffectHandle& effect) { return effect->GetMesh()->GetEntity()->isAttached(); }

    TestSupport::ScratchDir scratch;
    CPackFileSystem files;
    CEffectManager manager;
    std::string path;
};

TEST_F(EffectBindingTest, LoadedEffectsHangNowhereUntilPlacedAndCarryTheirElements)
{
    EffectHandle effect = std::make_shared<VyLib::CVyMultiEffect>();
    ASSERT_TRUE(effect->Load(path));
    ASSERT_NE(effect->GetMesh(), nullptr);
    EXPECT_FALSE(Attached(effect));
    EXPECT_TRUE(effect->GetOrientation().equals(
        Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z), Ogre::Degree(0.5f)));
    auto* flash = dynamic_cast<VyLib::CVyBillboard*>(effect->FindElement("flash"));
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(flash->GetBillboardSet(), nullptr);
    EXPECT_TRUE(flash->GetBillboardSet()->isAttached()) << "hung on the carrier's bone";
    // Cell 5 of a 4 x 4 atlas: second row, second column.
    const Ogre::FloatRect cell = flash->GetCellShown();
    // 5 / 4 = 1 gives the row and 5 % 4 = 1 the column, and a cell is a quarter of the atlas wide,
    // so both axes run from 0.25 to 0.5.
    EXPECT_FLOAT_EQ(cell.left, 0.25f);
    EXPECT_FLOAT_EQ(cell.top, 0.25f);
    EXPECT_FLOAT_EQ(cell.right, 0.5f);
    EXPECT_FLOAT_EQ(cell.bottom, 0.5f);
    effect->AttachToOwnNode();
    EXPECT_EQ(effect->GetMesh()->GetEntity()->getParentSceneNode(), effect->GetMesh()->GetSceneNode());

    // Hiding one on its own node moves it far off.
    effect->SetPosition(10, 20, 0);
    effect->Init(false);
    EXPECT_EQ(effect->GetMesh()->GetSceneNode()->getPosition(), Ogre::Vector3(-10000, -10000, 0));
    EXPECT_FALSE(flash->GetBillboardSet()->getVisible());

    // Each instance colours a material copy of its own.
    std::unique_ptr<VyLib::CVyMultiEffect> clone(effect->Clone());
    EXPECT_NE(clone->GetMaterialCopyName(), effect->GetMaterialCopyName());
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(clone->GetMaterialCopyName().rfind("matName_mat", 0), 0u);
    EXPECT_EQ(clone->GetElements().size(), 2u);
    EXPECT_NE(clone->GetMesh(), effect->GetMesh());
}

TEST_F(EffectBindingTest, OwnersThatGoFirstLeaveNoDanglingBinding)
{
    // Pass 0 binds to a bone, pass 1 puts the effect's entity on the hero's scene node, and pass 2
    // hangs the effect's own node below the hero's node.
    for (int bind = 0; bind < 3; ++bind) {
        auto hero = std::make_shared<VyLib::CVyMesh>();
        ASSERT_TRUE(hero->Load("hero"));
        hero->SetPosition(100, 0, 0);
        EffectHandle effect;
        if (bind == 0) {
            effect = manager.CreateEffectOnBone(hero.get(), path, 1.0f, "hand_r");
            EXPECT_EQ(effect->GetBindType(), 1);
            EXPECT_TRUE(Attached(effect));
            // Hiding one bound to a bone leaves its place alone.
            effect->Init(false);
            EXPECT_TRUE(Attached(effect));
            effect->Init(true);
        } else if (bind == 1) {
            effect = manager.CreateEffect(hero.get(), path, 1.0f);
            EXPECT_EQ(effect->GetBindType(), 2);
            EXPECT_EQ(effect->GetMesh()->GetEntity()->getParentSceneNode(), hero->GetSceneNode());
        } else {
            effect = manager.ShowEffect(path, true, 1.0f);
            effect->AttachTo(hero.get());
            EXPECT_EQ(effect->GetMesh()->GetSceneNode()->getParentSceneNode(), hero->GetSceneNode());
        }
        hero.reset();   // the role and its mesh go first
        // In the first two passes the entity sat directly on the hero's bone or node and has to be
        // loose now. In the third it still sits on its own node, and that node has lost its
        // parent.
        if (bind < 2)
            EXPECT_FALSE(Attached(effect)) << bind;
        else
            EXPECT_EQ(effect->GetMesh()->GetSceneNode()->getParent(), nullptr) << "its own node, orphaned";
        ObjectTest::g_tick += 50;
        graphics.UpdateFrameTime(60, 10);
        // Without its owner the effect must stand an update, a hide and a detach before it is
        // placed again; a leftover pointer to the hero's bone or node would be followed here.
        effect->Update(effect->GetCurrentTime());
        manager.Update();
        effect->Init(false);
        effect->Detach();
        effect->AttachToOwnNode();
        EXPECT_TRUE(Attached(effect));
        Ogre::SceneNode* own = effect->GetMesh()->GetSceneNode();
        EXPECT_EQ(own->getParent(), own->getCreator()->getRootSceneNode())
            << bind << ": placed on its own node again, the effect is back in the scene";
        // The handle is dropped and the manager updated before the next hero is made, so no pass
        // starts with the previous effect still held.
        effect.reset();
        manager.Update();
    }
}

// Both handles stay held, so the second request can't be met by handing back the first instance. A
// copied trail that kept the first effect as its owner would follow the wrong mesh.
TEST_F(EffectBindingTest, AClonesTrailsFollowTheClonesMesh)
{
    EffectHandle first = manager.ShowEffect(path, true, 1.0f);
    EffectHandle second = manager.ShowEffect(path, true, 1.0f);
    auto* trail = dynamic_cast<VyLib::CVyTrailEffect*>(second->FindElement("slash"));
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetOwner(), second.get());
    ObjectTest::g_tick += 50;
    graphics.UpdateFrameTime(60, 10);
    manager.Update();
    ASSERT_EQ(trail->GetTrailSet().GetTrails().size(), 1u);
    auto* firstTrail = dynamic_cast<VyLib::CVyTrailEffect*>(first->FindElement("slash"));
    ASSERT_EQ(firstTrail->GetTrailSet().GetTrails().size(), 1u);
}

} // namespace
