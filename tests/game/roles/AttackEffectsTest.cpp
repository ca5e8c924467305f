// The 3-D effects an attack's area starts, in the engine's scene without a
// window: how an effect point's effect is turned toward the attack's
// direction, by the rotation its effect file lays out.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include <string>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "engine/files/PackFileSystem.h"
#include "game/data/AttackDataFile.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataRecords.h"
#include "tests/effects/objects/ObjectTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"

namespace {

// An effect on the sample's carrier mesh, laid out by the file a quarter
// turn about the given axis.
std::string Effect(const char* axis)
{
    return std::string(R"(<EffectInfo><Effect Name="turned" File="effect_carrier" )") + axis +
           R"( RotateAngle="90" MaterialName="Effect/Carrier" TimeLength="400" ActionName=""/></EffectInfo>)";
}

class AttackEffectsTest : public ObjectTest::HeadlessScene {
protected:
    AttackEffectsTest() { graphics.UpdateFrameTime(60, 10); }
    ~AttackEffectsTest() override { effects.Clear(); }

    // The effect the attack's one area starts at once, for an attack turned
    // to `direction`.
    EffectHandle Fire(const std::string& effectFile, float direction)
    {
        std::string error;
        attacks.GetAttackTable().clear();
        EXPECT_TRUE(ReadAttackDataXml(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
            <AttackArea workTime="0" areaPower="0">
              <EffectPoint effectType="1" effectFileName=")" + effectFile + R"(" />
            </AttackArea></AttackData></ZOLTAttackData>)",
                                      "attacks.xml", attacks.GetAttackTable(), nullptr, &error))
            << error;
        skill.skillCol10 = 1;
        auto attack = attacks.CreateAttack(-1, -1, MapTest::Centre(10, 10), direction, &skill, 1.0f, 1.0f, 1.0f,
                                           false);
        EXPECT_NE(attack, nullptr);
        ObjectTest::g_tick += 16;
        graphics.UpdateFrameTime(1000, 1000000);
        attacks.Update();
        const auto& active = effects.GetCache().GetActive();
        return active.empty() ? EffectHandle() : active.back().second;
    }

    TestSupport::ScratchDir scratch;
    CPackFileSystem files;
    CEffectManager effects;
    RoleTest::MapWorld world{MapTest::OpenArt(20, 20)};
    CAttackManager attacks;
    SkillData skill;
};

TEST_F(AttackEffectsTest, AnEffectLaidOutAboutAPositiveXAxisTurnsInWorldSpaceAQuarterTurnFurther)
{
    struct Case {
        const char* attributes;
        Ogre::Vector3 axis;
        bool world;
    } const cases[] = {{R"(RotateX="0" RotateY="1" RotateZ="0")", Ogre::Vector3::UNIT_Y, false},
                       {R"(RotateX="-1" RotateY="0" RotateZ="0")", Ogre::Vector3::NEGATIVE_UNIT_X, false},
                       {R"(RotateX="1" RotateY="0" RotateZ="0")", Ogre::Vector3::UNIT_X, true}};
    const float direction = 0.5f;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string file = scratch.Write("turned" + std::to_string(++index) + ".effect", Effect(c.attributes));
        const EffectHandle effect = Fire(file, direction);
        ASSERT_TRUE(effect && effect->GetMesh());
        const Ogre::Quaternion laidOut(Ogre::Degree(90), c.axis);
        const Ogre::Quaternion expected =
            c.world ? Ogre::Quaternion(Ogre::Radian(direction + 1.57f), Ogre::Vector3::UNIT_Z) * laidOut
                    : laidOut * Ogre::Quaternion(Ogre::Radian(direction), Ogre::Vector3::UNIT_Z);
        const Ogre::Quaternion got = effect->GetOrientation();
        EXPECT_TRUE(got.equals(expected, Ogre::Radian(1e-3f))) << got << " against " << expected;
        effects.Clear();
    }
}

} // namespace
