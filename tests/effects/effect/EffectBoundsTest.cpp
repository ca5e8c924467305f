// Hostile effect and fragment files, each one small file, played over the
// engine's scene without a window: what they would build is bounded, the
// frame goes on, and the log names the file that was cut.
#include <OGRE/Ogre.h>

#include <gtest/gtest.h>

#include <string>

#include "effects/effect/EffectManager.h"
#include "effects/effect/Vy3DEffectObj.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "tests/effects/objects/ObjectTestSupport.h"

namespace {

// A trail whose key has no "MinLength": it read 0, and every update added
// 1,000 points to the ribbon (updates of 40 to 215 ms).
const char* const kTrailWithoutSpacing = R"(<EffectInfo>
  <Effect Name="slash" File="effect_carrier" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="0"
          MaterialName="Effect/Carrier" TimeLength="5000" ActionName="">
    <SubEffect Name="slash" Type="2">
      <Keyframe Time="0" FadeTime="1000" LastTime="4000" MaterialName="SwordTrail/Glow" Bone0="root" Bone1="core"/>
    </SubEffect>
  </Effect>
</EffectInfo>)";

// A looping effect whose keys shatter a 6,000-triangle rock into 5,000
// fragments twice every 100 ms, each shatter flying for 100 s.
const char* const kShatterStorm = R"(<EffectInfo>
  <Effect Name="storm" File="storm_rock" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="0"
          MaterialName="Effect/Carrier" TimeLength="100" ActionName="">
    <SubEffect Name="break" Type="4">
      <Keyframe Time="20" EndTime="100000" FadeTime="300" FragNum="5000" FadeAlpha="0" FadeColorR="0" FadeColorG="0"
                FadeColorB="0" Type="0" Speed="1" SpeedDirX="0" SpeedDirY="0" SpeedDirZ="1" Rand="0" AngleSpeed="0"
                StartForceTime="0" EndForceTime="0" ForceVal="0" ForceDirX="0" ForceDirY="0" ForceDirZ="0" Shape="2"
                PosX="0" PosY="0" PosZ="0"/>
      <Keyframe Time="60" EndTime="100000" FadeTime="300" FragNum="5000" FadeAlpha="0" FadeColorR="0" FadeColorG="0"
                FadeColorB="0" Type="0" Speed="1" SpeedDirX="0" SpeedDirY="0" SpeedDirZ="1" Rand="0" AngleSpeed="0"
                StartForceTime="0" EndForceTime="0" ForceVal="0" ForceDirX="0" ForceDirY="0" ForceDirZ="0" Shape="2"
                PosX="0" PosY="0" PosZ="0"/>
    </SubEffect>
  </Effect>
</EffectInfo>)";

// The fragment file of a modder: a set of 100,000 fragments (9.8 s and
// 181 MB to build) and one of 5,000.
const char* const kHostileFragData = R"(<Frag>
  <FragParam EndTime="1000" FadeTime="300" FragNum="100000" FadeAlpha="0" FadeColorR="0" FadeColorG="0" FadeColorB="0">
    <InitState Type="0" Speed="50" SpeedDirX="0" SpeedDirY="0" SpeedDirZ="1" AngleSpeed="0" Rand="1"/>
  </FragParam>
  <FragParam EndTime="1000" FadeTime="300" FragNum="5000" FadeAlpha="0" FadeColorR="0" FadeColorG="0" FadeColorB="0">
    <InitState Type="0" Speed="50" SpeedDirX="0" SpeedDirY="0" SpeedDirZ="1" AngleSpeed="0" Rand="1"/>
  </FragParam>
</Frag>)";

// 20,000 billboards of 64 x 64 atlas cells took 1.3 GB.
std::string BillboardFlood()
{
    // The two opening elements take rows 1 and 2 and each billboard a row of its own, so billboard
    // i stands on row 3 + i. The test computes the logged row from this, so the line breaks
    // matter. Index 4095 is the last of the 64 x 64 cells.
    std::string text = "<EffectInfo>\n<Effect Name=\"flood\" File=\"effect_carrier\" RotateX=\"0\" RotateY=\"0\" "
                       "RotateZ=\"1\" RotateAngle=\"0\" MaterialName=\"Effect/Carrier\" ActionName=\"\">\n";
    for (int i = 0; i < 20000; ++i)
        text += "<SubEffect Name=\"b" + std::to_string(i) +
                "\" Type=\"0\" BoneName=\"core\" NumOfMapSqrt=\"64\" MaterialName=\"Effect/Spark\" "
                "TextureIndex=\"4095\"/>\n";
    return text + "</Effect>\n</EffectInfo>\n";
}

class EffectBoundsTest : public ObjectTest::HeadlessScene {
protected:
    // Clears the effects while the log, the file system and the scene are still there to be used.
    ~EffectBoundsTest() override { manager.Clear(); }

    // One frame of the given length: the tick moves first, then the frame time, and the manager's
    // update comes last so that it runs at the new time.
    void Frame(uint32_t ms)
    {
        ObjectTest::g_tick += ms;
        graphics.UpdateFrameTime(60, 10);
        manager.Update();
    }
    // Reads the whole log file again at each call, so a search covers everything logged since the
    // test began.
    std::string Log() const { return TestSupport::ReadFileBytes(log.GetFileName()); }

    // The data root's working folder, with the log's folder in it.
    static std::string BinFolder(const TestSupport::ScratchDir& dir)
    {
        dir.Write("bin/log/.keep", "");
        return dir / "bin";
    }

    // The order of these members matters: cwd is built from a folder inside scratch, and the log
    // is made once the working folder is set. Destruction runs the other way, with the scratch
    // folder going last.
    TestSupport::ScratchDir scratch;
    TestSupport::WorkingDir cwd{BinFolder(scratch)};
    CLogSystem log;
    CPackFileSystem files;
    CEffectManager manager;
};

TEST_F(EffectBoundsTest, ATrailKeyWithoutASpacingAddsOnePointAFrame)
{
    const std::string path = scratch.Write("Effect/slash.effect", kTrailWithoutSpacing);
    EffectHandle effect = manager.ShowEffect(path, true, 1.0f);
    effect->SetPosition(0, 0, 0);
    auto* slash = dynamic_cast<VyLib::CVyTrailEffect*>(effect->FindElement("slash"));
    ASSERT_NE(slash, nullptr);
    // Twenty frames of 16 ms make 320 ms, well inside the key's FadeTime of 1000, and the effect
    // moves 15 units in each. One point a frame gives at most 20, where filling the path at a
    // spacing of 0 would give thousands.
    for (int frame = 1; frame <= 20; ++frame) {
        effect->SetPosition(15 * frame, 0, 0);
        Frame(16);
    }
    ASSERT_EQ(slash->GetTrailSet().GetTrails().size(), 1u);
    EXPECT_LE(slash->GetTrailSet().GetTrails().front()->GetPoints().size(), 20u);
    // The place is that of the keyframe element: fifth row of the text, after six spaces.
    EXPECT_NE(Log().find(path + " row 5 column 7: a trail without a positive \"MinLength\""), std::string::npos)
        << Log();
}

TEST_F(EffectBoundsTest, AFragmentSetOfAHundredThousandBuildsABoundedShatter)
{
    // The manager already exists at this point, so the file has to be in place before the first
    // shatter asks for a set. Data lies beside bin, where "..\Data" leads from the working folder.
    scratch.Write("Data/fragData.xml", kHostileFragData);
    ModelGen::BuildMesh(ModelGen::ManyBoxModel("rock_6000", 6000));
    VyLib::CVyMesh rock;
    ASSERT_TRUE(rock.Load("rock_6000"));
    // Set 0 asks for more fragments than the rock has triangles, set 1 for fewer. The exact count
    // expected below leaves room for the second shatter alone, so the first must add none.
    manager.ShatterMesh(&rock, 0);
    manager.ShatterMesh(&rock, 1);
    EXPECT_LE(manager.GetLiveFragmentCount(), CShatterEffect::kMostFragments);
    EXPECT_EQ(manager.GetLiveFragmentCount(), CShatterEffect::kMostFragments)
        << "100,000 of 6,000 triangles would all be empty; 5,000 are cut to the most one shatter makes";
    EXPECT_NE(Log().find("Shatter of mesh rock_6000.mesh (..\\Data\\fragData.xml): 5000 fragments"), std::string::npos)
        << Log();
}

TEST_F(EffectBoundsTest, ShattersStartedFasterThanTheyEndShareABoundedNumberOfFragments)
{
    // The effect file names this mesh as its carrier, so it has to be built before the effect is
    // loaded.
    ModelGen::BuildMesh(ModelGen::ManyBoxModel("storm_rock", 6000));
    const std::string path = scratch.Write("Effect/storm.effect", kShatterStorm);
    EffectHandle effect = manager.ShowEffect(path, false, 1.0f);
    effect->Play(true, 1.0f, true);
    // 100 frames of 20 ms are 2000 ms, or 20 rounds of the 100 ms effect with two shatter keys
    // each. About 40 shatters are asked for, and none can end, as each flies for 100,000 ms. The
    // limit is checked in every frame because a brief overshoot would not show at the end.
    for (int frame = 0; frame < 100; ++frame) {
        Frame(20);
        ASSERT_LE(manager.GetLiveFragmentCount(), CEffectManager::kMostLiveFragments);
    }
    EXPECT_EQ(manager.GetLiveFragmentCount(), CEffectManager::kMostLiveFragments);
    // Every shatter is cut to the same largest size, so the number alive is the overall limit
    // divided by that size.
    EXPECT_EQ(manager.GetShatterCount(), size_t(CEffectManager::kMostLiveFragments / CShatterEffect::kMostFragments));
    const std::string text = Log();
    // The first line reports shatters turned down because the limit is reached, the second the cut
    // in fragment number. Both causes recur through the run, so a message without a guard would
    // fill the log.
    for (const std::string& line : {"Shatter (" + path + "): 1024 fragments are flying already",
                                   "Shatter of mesh storm_rock.mesh (" + path + "): 5000 fragments"}) {
        const size_t first = text.find(line);
        ASSERT_NE(first, std::string::npos) << line << "\n" << text;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once: " << line;
    }
}

TEST_F(EffectBoundsTest, TwentyThousandAtlasBillboardsMakeABoundedEffect)
{
    const std::string path = scratch.Write("Effect/flood.effect", BillboardFlood());
    VyLib::CVyMultiEffect effect;
    ASSERT_TRUE(effect.Load(path));
    EXPECT_EQ(effect.GetElements().size(), kMostSubEffects);
    // With 256 as the limit, b0 to b255 are kept on rows 3 to 258, and b256 on row 259 is the
    // first left out. The message is written for that one and stands for the rest.
    EXPECT_NE(Log().find(path + " row " + std::to_string(3 + kMostSubEffects) +
                         " column 1: more than 256 sub-effects in one effect; this one and the rest are left out"),
              std::string::npos)
        << Log().substr(0, 2000);
    const auto* last = dynamic_cast<const VyLib::CVyBillboard*>(effect.FindElement("b255"));
    ASSERT_NE(last, nullptr);
    // The last cell of the 64 x 64 atlas, without a table of all 4,096.
    EXPECT_TRUE(last->GetBillboardSet()->getTextureCoords().size() <= 1u);
    // 4095 = 63 * 64 + 63, so the cell is in row 63 and column 63: its left edge is 63/64 and its
    // bottom edge 64/64.
    EXPECT_FLOAT_EQ(last->GetCellShown().left, 63.0f / 64.0f);
    EXPECT_FLOAT_EQ(last->GetCellShown().bottom, 1.0f);
    // Copying goes through Clone and not the parser, so the limit is checked on the copy too.
    std::unique_ptr<VyLib::CVyMultiEffect> copy(effect.Clone());
    EXPECT_EQ(copy->GetElements().size(), kMostSubEffects);
}

} // namespace
