/*
 * Feeds effect and fragment-set XML to the parsers and checks the records that come out. The good
 * texts leave attributes out on purpose, to show where a value is carried from the key before,
 * taken from the parent element or set to a default. The tests with a log of their own show the
 * two ways of failing: a damaged document is refused whole and leaves the output as it was, while
 * a bad attribute is logged with its row and column and the rest of the file is still read. The
 * last tests go through the file system, first with a loose file and then with the sample archive.
 */
#include "effects/effect/EffectFile.h"

#include <gtest/gtest.h>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// Holds one element of each type that is read (0, 1, 2 and 4), plus one of type 3 and one without
// a type, which are dropped. Keys omit attributes to exercise carrying, and the repeated billboard
// time of 200 tests replacement. Shortened pieces of this text also serve as damaged input further
// down.
const char* const kSpark = R"(<?xml version="1.0"?>
<EffectInfo>
  <Effect Name="spark" File="effect_plane" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="90"
          MaterialName="Effect/Spark" TimeLength="600" BindType="1" BoneName="Bip01 Head" ActionName="attack">
    <AlphaKeyframeMain>
      <AlphaKeyframeSub Time="0" ColorA="0" ScaleX="2000"/>
      <AlphaKeyframeSub Time="300"/>
      <AlphaKeyframeSub Time="600" ColorR="51"/>
    </AlphaKeyframeMain>
    <SubEffect Name="flash" Type="0" BoneName="root" NumOfMapSqrt="4" MaterialName="Effect/Flash"
               BillboardType="1" DirX="1000" UpY="-500" ColorR="255" ColorG="128" ColorA="255" SizeX="40" SizeY="20"
               TextureIndex="5">
      <Keyframe Time="0"/>
      <Keyframe Time="200" ColorA="0" SizeX="80"/>
      <Keyframe Time="200" ColorA="10"/>
    </SubEffect>
    <SubEffect Name="none" Type="3"/>
    <SubEffect Name="none either"/>
    <SubEffect Name="dust" Type="1" BoneName="root" MaterialName="Effect/Dust" Emitter="1" Influx="1" InfluxSpeed="70"
               Speed="9" SizeX="1" SizeY="1">
      <Keyframe Time="0"/>
      <Keyframe Time="500" Emitter="0"/>
      <Keyframe Time="700"/>
    </SubEffect>
    <SubEffect Name="slash" Type="2">
      <Keyframe Time="100" FadeTime="50" LastTime="300" MinLength="5" MaterialName="Trail/Blue" Bone0="a" Bone1="b"/>
      <Keyframe Time="200" MaterialName="Trail/Red" Bone0="c" Bone1="d"/>
    </SubEffect>
    <SubEffect Name="break" Type="4">
      <Keyframe Time="50" EndTime="900" FadeTime="300" FragNum="12" FadeAlpha="128" FadeColorR="255" FadeColorG="0"
                FadeColorB="10" Type="2" Speed="1.5" SpeedDirX="0" SpeedDirY="1" SpeedDirZ="0" Rand="20"
                AngleSpeed="3.25" StartForceTime="0" EndForceTime="400" ForceVal="-9.5" ForceDirX="0" ForceDirY="0"
                ForceDirZ="-1" Shape="0" PosX="1" PosY="2" PosZ="3"/>
    </SubEffect>
  </Effect>
</EffectInfo>
)";

TEST(EffectFileTest, ReadsEveryElementWithItsCarriedValues)
{
    EffectFileData d;
    ASSERT_TRUE(ParseEffectText(kSpark, "spark.effect", d));
    EXPECT_EQ(d.name, "spark");
    EXPECT_EQ(d.meshFile, "effect_plane");
    EXPECT_FLOAT_EQ(d.rotateZ, 1.0f);
    EXPECT_FLOAT_EQ(d.rotateAngle, 90.0f);
    EXPECT_EQ(d.materialName, "Effect/Spark");
    EXPECT_EQ(d.timeLength, 600u);
    EXPECT_EQ(d.bindType, 1);
    EXPECT_EQ(d.boneName, "Bip01 Head");
    EXPECT_EQ(d.actionName, "attack");

    // The key track: the first key's missing colours are 255, later keys
    // carry the previous key's values (alpha 0 stays 0).
    ASSERT_EQ(d.alphaKeys.size(), 3u);
    // The keys are looked up by their time in milliseconds, not by position; at() throws if the
    // time is absent, which fails the test instead of adding an empty key.
    const AlphaKey& k0 = d.alphaKeys.at(0);
    EXPECT_FLOAT_EQ(k0.r, 1.0f);
    EXPECT_FLOAT_EQ(k0.a, 0.0f);
    // Scales are written in thousandths, so 2000 becomes 2.0; the ScaleY that is left out becomes
    // 1.
    EXPECT_FLOAT_EQ(k0.sx, 2.0f);
    EXPECT_FLOAT_EQ(k0.sy, 1.0f);
    // This key gives nothing but its time, so alpha 0 and scale 2 both come from the key at 0.
    EXPECT_FLOAT_EQ(d.alphaKeys.at(300).a, 0.0f);
    EXPECT_FLOAT_EQ(d.alphaKeys.at(300).sx, 2.0f);
    // 51 / 255 = 0.2.
    EXPECT_NEAR(d.alphaKeys.at(600).r, 0.2f, 1e-6);

    // Types 3 and a missing type after it make no element.
    ASSERT_EQ(d.subEffects.size(), 4u);
    const SubEffectData& flash = d.subEffects[0];
    EXPECT_EQ(flash.type, kSubEffectBillboard);
    EXPECT_EQ(flash.boneName, "root");
    EXPECT_EQ(flash.billboard.cellsPerSide, 4);
    EXPECT_EQ(flash.billboard.billboardType, 1);
    // Directions are in thousandths as well: 1000 becomes 1 and -500 becomes -0.5.
    EXPECT_FLOAT_EQ(flash.billboard.dir[0], 1.0f);
    EXPECT_FLOAT_EQ(flash.billboard.up[1], -0.5f);
    // ColorB is missing from the sub-effect and reads as 0, unlike a missing colour in the first
    // alpha key, which reads as 255.
    EXPECT_FLOAT_EQ(flash.billboard.colour[2], 0.0f);
    EXPECT_FLOAT_EQ(flash.billboard.sizeY, 20.0f);
    ASSERT_EQ(flash.billboardKeys.size(), 2u);
    // The first keyframe starts from the sub-effect's own values; a later
    // keyframe of the same time replaces the earlier and carries its values.
    EXPECT_FLOAT_EQ(flash.billboardKeys.at(0).g, 128 / 255.0f);
    EXPECT_EQ(flash.billboardKeys.at(0).textureIndex, 5);
    // Of the two keyframes at 200 the later one sets alpha 10. It gives no size, so the 80 of the
    // keyframe it replaces lives on in it.
    EXPECT_NEAR(flash.billboardKeys.at(200).a, 10 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(flash.billboardKeys.at(200).sizeX, 80.0f);

    const SubEffectData& dust = d.subEffects[1];
    // For a particle element the MaterialName attribute names the particle template.
    EXPECT_EQ(dust.particle.templateName, "Effect/Dust");
    EXPECT_TRUE(dust.particle.emitting);
    EXPECT_TRUE(dust.particle.influx);
    EXPECT_FLOAT_EQ(dust.particle.influxSpeed, 70.0f);
    EXPECT_TRUE(dust.particleKeys.at(0).emitting);
    EXPECT_FALSE(dust.particleKeys.at(500).emitting);
    // The key at 700 says nothing of the emitter and carries the "off" of the key at 500.
    EXPECT_FALSE(dust.particleKeys.at(700).emitting);

    const SubEffectData& slash = d.subEffects[2];
    // Trail keys are kept as a list in file order, each with its time as a field, so they are
    // reached by index and not by time.
    ASSERT_EQ(slash.trailKeys.size(), 2u);
    EXPECT_EQ(slash.trailKeys[1].time, 200u);
    // The second key gives just its time, material and bones; LastTime 300 and MinLength 5 come
    // from the first.
    EXPECT_EQ(slash.trailKeys[1].lastTime, 300u);
    EXPECT_FLOAT_EQ(slash.trailKeys[1].minLength, 5.0f);
    EXPECT_EQ(slash.trailKeys[1].materialName, "Trail/Red");
    EXPECT_EQ(slash.trailKeys[1].bone1, "d");

    const SubEffectData& brk = d.subEffects[3];
    ASSERT_EQ(brk.fragKeys.size(), 1u);
    const FragParam p = brk.fragKeys[0].ToFragParam();
    EXPECT_EQ(p.fragNum, 12);
    EXPECT_NEAR(p.fadeAlpha, 128 / 255.0f, 1e-6);   // 0..1 as in the fragment file
    EXPECT_FLOAT_EQ(p.fadeColorR, 1.0f);
    // The key itself keeps the 0 to 255 number from the file; the division by 255 happens in
    // ToFragParam.
    EXPECT_EQ(brk.fragKeys[0].fadeAlpha, 128);
    EXPECT_FLOAT_EQ(p.speed, 1.5f);
    EXPECT_FLOAT_EQ(p.angleSpeed, 3.25f);
    // An effect file writes its force as flat attributes of the keyframe, and the conversion turns
    // them into a single force field. Fragment files can list several.
    ASSERT_EQ(p.forceFields.size(), 1u);
    EXPECT_EQ(p.forceFields[0].endTime, 400);
    EXPECT_FLOAT_EQ(p.forceFields[0].value, -9.5f);
    EXPECT_EQ(p.forceFields[0].shape, 0);
    EXPECT_EQ(p.forceFields[0].position, Ogre::Vector3(1, 2, 3));
}

TEST(EffectFileTest, FragmentSetsKeepTheirPlaceAndDefaults)
{
    const char* text = R"(<Frags>
  <FragParam EndTime="1000" FadeTime="200" FragNum="30" FadeAlpha="255" FadeColorR="51" FadeColorG="0" FadeColorB="0">
    <InitState Type="2" Speed="4.5" SpeedDirX="0" SpeedDirY="0" SpeedDirZ="1" AngleSpeed="2" Rand="10"/>
    <ForceField StartTime="0" EndTime="500" ForceVal="2.5" ForceDirX="0" ForceDirY="-1" ForceDirZ="0"
                PosX="0" PosY="0" PosZ="0"/>
    <ForceField StartTime="500" EndTime="900" ForceVal="1" ForceDirX="1" ForceDirY="0" ForceDirZ="0" Shape="0"
                PosX="5" PosY="6" PosZ="7"/>
  </FragParam>
  <FragParam EndTime="400" FadeTime="100" FragNum="8" FadeAlpha="0" FadeColorR="0" FadeColorG="0" FadeColorB="0"/>
  <FragParam EndTime="700" FadeTime="100" FragNum="9" FadeAlpha="0" FadeColorR="0" FadeColorG="0" FadeColorB="0">
    <InitState SpeedDirX="1" SpeedDirY="0" SpeedDirZ="0" AngleSpeed="0" Rand="0"/>
  </FragParam>
</Frags>)";
    std::vector<FragParam> sets;
    ASSERT_TRUE(ParseFragText(text, "fragData.xml", sets));
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].type, 2);
    EXPECT_FLOAT_EQ(sets[0].speed, 4.5f);
    EXPECT_FLOAT_EQ(sets[0].fadeAlpha, 1.0f);
    // The same scaling as in effect files: 51 / 255 = 0.2, and 255 gives 1.
    EXPECT_NEAR(sets[0].fadeColorR, 0.2f, 1e-6);
    ASSERT_EQ(sets[0].forceFields.size(), 2u);
    EXPECT_EQ(sets[0].forceFields[0].shape, 2);   // missing: 2
    EXPECT_EQ(sets[0].forceFields[1].shape, 0);
    EXPECT_EQ(sets[0].forceFields[1].position, Ogre::Vector3(5, 6, 7));
    // A set without "InitState" keeps its number 1, so set 2 stays set 2.
    EXPECT_EQ(sets[1].fragNum, 8);
    EXPECT_EQ(sets[2].fragNum, 9);
    // The third set's InitState has no Type or Speed and gets 0 for both. Nothing is carried over
    // from the first set's type 2 and speed 4.5, since sets, unlike keys, are independent of each
    // other.
    EXPECT_EQ(sets[2].type, 0);
    EXPECT_FLOAT_EQ(sets[2].speed, 0.0f);
}

class EffectFileLogTest : public ::testing::Test {
protected:
    // The body runs after the members are made, so the log folder is written once the log object
    // exists, but before the test body logs anything.
    EffectFileLogTest() : logDir(scratch.Path()) { scratch.Write("log/.keep", ""); }

    std::string Log() const { return TestSupport::ReadFileBytes(log->GetFileName()); }

    // logDir is built from the path of scratch, so scratch has to be declared first; it is also
    // destroyed after it.
    TestSupport::ScratchDir scratch;
    TestSupport::WorkingDir logDir;
    std::unique_ptr<CLogSystem> log = std::make_unique<CLogSystem>();
};

TEST_F(EffectFileLogTest, DamagedFilesAreRefusedAndSayWhere)
{
    const std::string nested = std::string("<EffectInfo><Effect>") + std::string(20000, '<') + "a>";
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    } cases[] = {
        {"empty", "", "bad.effect"},
        {"not XML", "\x89PNG\r\n\x1a\n", "bad.effect row 0 column 0: Error document empty"},
        {"cut short", std::string(kSpark).substr(0, 400), "bad.effect row"},
        {"no effect element", "<EffectInfo><Other/></EffectInfo>", "no <EffectInfo> with an <Effect>"},
        {"nested too deeply", nested, "bad.effect: "},
    };
    for (const Case& c : cases) {
        EffectFileData d;
        // A marker value: it is still there after a refusal only if the parser leaves the output
        // alone until the whole document has been accepted.
        d.name = "untouched";
        EXPECT_FALSE(ParseEffectText(c.text, "bad.effect", d)) << c.what;
        EXPECT_EQ(d.name, "untouched") << c.what;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what;
    }
    std::vector<FragParam> sets;
    EXPECT_FALSE(ParseFragText(std::string(kSpark).substr(0, 300), "frag.xml", sets));
    // No sets from before the cut may be handed over.
    EXPECT_TRUE(sets.empty());
}

TEST_F(EffectFileLogTest, BadValuesAreLoggedWithTheirPlaceAndTheCarriedValueStays)
{
    const char* text = "<EffectInfo>\n"
                       "<Effect Name=\"x\" File=\"m\" RotateX=\"0\" RotateY=\"0\" RotateZ=\"1\" RotateAngle=\"inf\"\n"
                       "        MaterialName=\"M\" TimeLength=\"-5\" BindType=\"7\" ActionName=\"\">\n"
                       "  <AlphaKeyframeMain>\n"
                       "    <AlphaKeyframeSub Time=\"0\" ColorR=\"100\"/>\n"
                       "    <AlphaKeyframeSub Time=\"ten\" ColorR=\"300\"/>\n"
                       "  </AlphaKeyframeMain>\n"
                       "  <SubEffect Name=\"b\" Type=\"0\" MaterialName=\"M\" NumOfMapSqrt=\"100000\" TextureIndex=\"-3\"/>\n"
                       "  <SubEffect Type=\"2\"><Keyframe Time=\"5\"/></SubEffect>\n"
                       "</Effect></EffectInfo>\n";
    EffectFileData d;
    // Bad attributes do not fail the parse; the return value reports damage to the document alone.
    ASSERT_TRUE(ParseEffectText(text, "x.effect", d));
    // A snapshot for all the searches below; the local name hides the fixture's log member from
    // here on.
    const std::string log = Log();
    // Row and column are those of the element's opening bracket, not of the attribute. TimeLength
    // stands on row 3 of the text but is reported at row 2 column 1, where <Effect> begins. The
    // nested <Keyframe> is at column 23, after two spaces and the 20 characters of its
    // <SubEffect>.
    for (const char* line : {
             "x.effect row 2 column 1: attribute \"RotateAngle\" of <Effect> is out of range: \"inf\"",
             "x.effect row 2 column 1: attribute \"TimeLength\" of <Effect> is out of range: \"-5\"",
             "x.effect row 2 column 1: attribute \"BindType\" of <Effect> is out of range: \"7\"",
             "x.effect row 6 column 5: attribute \"Time\" of <AlphaKeyframeSub> is not a whole number: \"ten\"",
             "x.effect row 6 column 5: attribute \"ColorR\" of <AlphaKeyframeSub> is out of range: \"300\"",
             "x.effect row 8 column 3: attribute \"NumOfMapSqrt\" of <SubEffect> is out of range: \"100000\"",
             "x.effect row 8 column 3: attribute \"TextureIndex\" of <SubEffect> is out of range: \"-3\"",
             "x.effect row 9 column 3: <SubEffect> has no attribute \"Name\"",
             "x.effect row 9 column 23: <Keyframe> has no attribute \"Bone0\"",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // There is no earlier value to carry for these three, so the refused ones leave 0. "inf"
    // counts as out of range although it can be read as a number.
    EXPECT_FLOAT_EQ(d.rotateAngle, 0.0f);
    EXPECT_EQ(d.timeLength, 0u);
    EXPECT_EQ(d.bindType, 0);
    // The refused key keeps the carried time and colour: it replaces key 0.
    ASSERT_EQ(d.alphaKeys.size(), 1u);
    // "ten" leaves the time at the carried 0, and 300 leaves the red at the carried 100, so the
    // second key lands on the first one's place with the same colour.
    EXPECT_NEAR(d.alphaKeys.at(0).r, 100 / 255.0f, 1e-6);
    // The trail element without a name and its key without a bone are logged but still kept.
    ASSERT_EQ(d.subEffects.size(), 2u);
    // 100000 and -3 are replaced by 0 and not cut to the nearest allowed value.
    EXPECT_EQ(d.subEffects[0].billboard.cellsPerSide, 0);
    EXPECT_EQ(d.subEffects[0].billboard.textureIndex, 0);
}

TEST(EffectFileTest, ReadsThroughThePackFileSystemAndCountsParses)
{
    TestSupport::ScratchDir scratch;
    CPackFileSystem files;
    const std::string path = scratch.Write("Effect/spark.effect", kSpark);
    // The count runs on across the whole program, so only its growth within this test means
    // anything.
    const uint64_t before = GetEffectParseCount();
    EffectFileData d;
    EXPECT_TRUE(ReadEffectFile(path, d));
    EXPECT_EQ(d.subEffects.size(), 4u);
    EXPECT_FALSE(ReadEffectFile(scratch / "Effect/missing.effect", d));
    // The missing file is turned down before any parsing, so the two reads add one to the count.
    EXPECT_EQ(GetEffectParseCount(), before + 1);
}

TEST_F(EffectFileLogTest, SampleEffectsAndFragmentSetsReadCleanlyFromTheArchive)
{
    // Moves to the sample data's root, from which the "../" paths below are resolved; it has to
    // come before the archive list is registered.
    TestSupport::OwnDataRoot cwd;
    TestSupport::RecordedMessageBoxes boxes;
    CPackFileSystem fs;
    ASSERT_EQ(RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"), 1);
    for (const char* name : {"hit_spark", "sword_glow", "explosion", "healing_aura", "c1-jinchuquan"}) {
        EffectFileData d;
        ASSERT_TRUE(ReadEffectFile(std::string("../Effect/") + name + ".effect", d)) << name;
        // The samples keep the rule that the Name inside the file equals the file's own name.
        EXPECT_EQ(d.name, name);
        EXPECT_FALSE(d.subEffects.empty()) << name;
    }
    std::vector<FragParam> sets;
    ASSERT_TRUE(ReadFragFile("..\\Data\\fragData.xml", sets));
    EXPECT_EQ(sets.size(), 2u);
    // Complaints about an attribute contain "row", as the tests above show, so a log without that
    // word means no sample value was refused.
    EXPECT_EQ(Log().find("row"), std::string::npos) << Log();
}

} // namespace
