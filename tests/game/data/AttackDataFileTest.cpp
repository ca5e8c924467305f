/*
 * Checks the reader and writer of the attack table, which turn XML text into records keyed by
 * attack code and back. The first tests work on literal documents that mostly pass through Read,
 * which expects the parse to succeed; tests of refused text call ReadAttackDataXml directly. Round
 * trips compare bytes in one direction and tables in the other, so a field that the reader and the
 * writer treat differently shows up as a mismatch. The SampleAttacks tests then load the sample
 * data through CAttackManager, with the data root set up before anything that reads from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "game/data/AttackDataFile.h"
#include "game/data/AttackManager.h"
#include "game/data/DataXmlFields.h"
#include "game/data/TableRowReader.h"
#include "game/flow/config/GameConfig.h"
#include "tests/support/TestSupport.h"

namespace {

// Parses under the fixed name "attack.xml", which is the name the report lines carry. A failed
// parse is recorded without ending the test, and the table is returned as it then stands, so
// callers use at() or ASSERT a size before they index.
AttackTable Read(const std::string& text, CLoadReport* report = nullptr)
{
    AttackTable table;
    std::string error;
    EXPECT_TRUE(ReadAttackDataXml(text, "attack.xml", table, report, &error)) << error;
    return table;
}

// One attack of every element kind, written as the writer writes it.
const char* const kCanonical =
    "<?xml version=\"1.0\" ?>\n"
    "<ZOLTAttackData>\n"
    "    <AttackData attackCode=\"6\" attackCenterX=\"10\" attackCenterY=\"-4\" minRange=\"0\" maxRange=\"420\" "
    "fastStart=\"0\" fastEnd=\"0\" fastInvalid=\"0\" weaknessStart=\"100\" weaknessEnd=\"300\">\n"
    "        <AttackArea workTime=\"350\" hurtTime=\"200\" movePos=\"-12\" areaPower=\"0\" sound=\"3021\" "
    "speed=\"-0.25\" slowHitSpeed=\"-1\" slowHitTime=\"0\" forceMoveTime=\"120\" forceMoveLength=\"30\" "
    "moveType=\"-1\" invincible=\"1\">\n"
    "            <SamplePoint xPos=\"40\" yPos=\"0\" power=\"100\" />\n"
    "            <EffectPoint xPos=\"20\" yPos=\"5\" FollowAttacker=\"1\" effectDir=\"-1\" "
    "effectFileName=\"../Effect/sword_glow.effect\" effectType=\"1\" effectHeight=\"40.5\" effectSpeed=\"1.5\" "
    "useGameTime=\"0\" />\n"
    "            <ScreenEffect id=\"7\" />\n"
    "            <SelfEffect id=\"8\" />\n"
    "            <TargetEffect effectFileName=\"../Effect/hit_spark.effect\" effectType=\"1\" effectHeight=\"30\" "
    "effectSpeed=\"1\" useGameTime=\"1\" pickWeaponDir=\"2\" />\n"
    "            <TargetRoleEffect id=\"9\" />\n"
    "            <ProjectPoint xPos=\"24\" yPos=\"0\" zPos=\"48\" barrage=\"1\" bullet=\"1\" count=\"1\" "
    "power=\"100\" bindEffect=\"\" />\n"
    "            <SwordTrail duration=\"200\" boneId=\"3\" minLength=\"0.1\" fade=\"80\" matName=\"SwordTrail/Glow\" />\n"
    "            <TargetSound id=\"3020\" />\n"
    "        </AttackArea>\n"
    "    </AttackData>\n"
    "</ZOLTAttackData>\n";

} // namespace

// Walks the record built from kCanonical one element kind at a time. The sizes are asserted rather
// than expected because the next lines index into those lists.
TEST(AttackDataFile, ReadsEveryElementKindIntoItsRecord)
{
    const AttackTable table = Read(kCanonical);
    ASSERT_EQ(table.size(), 1u);
    const AttackData& attack = table.at(6);
    EXPECT_EQ(attack.attackCenterY, -4);
    EXPECT_EQ(attack.maxRange, 420);
    EXPECT_EQ(attack.weaknessEnd, 300);
    ASSERT_EQ(attack.areas.size(), 1u);
    const AttackArea& area = attack.areas[0];
    EXPECT_EQ(area.workTime, 350);
    EXPECT_EQ(area.movePos, -12);
    // An explicit 0 must survive: the default for an absent areaPower is 100, so this tells "read
    // as 0" from "not read".
    EXPECT_EQ(area.areaPower, 0);
    EXPECT_FLOAT_EQ(area.speed, -0.25f);
    EXPECT_EQ(area.invincible, 1);
    ASSERT_EQ(area.samplePoints.size(), 1u);
    EXPECT_EQ(area.samplePoints[0].xPos, 40);
    ASSERT_EQ(area.effectPoints.size(), 1u);
    EXPECT_EQ(area.effectPoints[0].FollowAttacker, 1);
    EXPECT_EQ(area.effectPoints[0].effectDir, -1);
    EXPECT_EQ(area.effectPoints[0].effect.effectFileName, "../Effect/sword_glow.effect");
    EXPECT_FLOAT_EQ(area.effectPoints[0].effect.effectHeight, 40.5f);
    // The default here is 1, so the 0 proves that the attribute was read.
    EXPECT_EQ(area.effectPoints[0].effect.useGameTime, 0);
    // Elements that carry nothing but an id become plain integers in the area's list, not records
    // of their own.
    EXPECT_EQ(area.screenEffects, std::vector<int32_t>{7});
    EXPECT_EQ(area.selfEffects, std::vector<int32_t>{8});
    ASSERT_EQ(area.targetEffects.size(), 1u);
    EXPECT_EQ(area.targetEffects[0].pickWeaponDir, 2);
    EXPECT_EQ(area.targetRoleEffects, std::vector<int32_t>{9});
    ASSERT_EQ(area.projectPoints.size(), 1u);
    EXPECT_FLOAT_EQ(area.projectPoints[0].zPos, 48.0f);
    EXPECT_EQ(area.projectPoints[0].bullet, 1);
    ASSERT_EQ(area.swordTrails.size(), 1u);
    EXPECT_EQ(area.swordTrails[0].boneId, 3);
    EXPECT_FLOAT_EQ(area.swordTrails[0].minLength, 0.1f);
    EXPECT_EQ(area.swordTrails[0].matName, "SwordTrail/Glow");
    EXPECT_EQ(area.targetSounds, std::vector<int32_t>{3020});
}

// Byte equality pins the attribute order, the four-space indents, the short float forms such as
// 40.5 and -0.25, and the final newline. A new attribute in the writer has to be added to
// kCanonical as well.
TEST(AttackDataFile, AFileTheWriterMadeWritesBackToTheSameBytes)
{
    // Not const, because writing sorts the areas inside the table it is given.
    AttackTable table = Read(kCanonical);
    EXPECT_EQ(WriteAttackDataXml(table), kCanonical);
}

// Elements without attributes must still create their records: at(0) throws if one was dropped.
// Several defaults are not zero, such as power 100, count 1 and useGameTime 1, while -1 stands for
// sound, moveType, invincible, bullet and boneId.
TEST(AttackDataFile, AbsentAttributesKeepTheirDefaults)
{
    const AttackTable table = Read(R"(<ZOLTAttackData><AttackData attackCode="3"><AttackArea>
        <SamplePoint/><EffectPoint/><TargetEffect/><ProjectPoint/><SwordTrail/></AttackArea></AttackData>
        </ZOLTAttackData>)");
    const AttackArea& area = table.at(3).areas.at(0);
    EXPECT_EQ(area.areaPower, 100);
    EXPECT_EQ(area.sound, -1);
    EXPECT_EQ(area.slowHitSpeed, -1);
    EXPECT_EQ(area.moveType, -1);
    EXPECT_EQ(area.invincible, -1);
    EXPECT_EQ(area.samplePoints.at(0).power, 100);
    EXPECT_EQ(area.effectPoints.at(0).effect.effectType, 1);
    EXPECT_FLOAT_EQ(area.effectPoints.at(0).effect.effectSpeed, 1.0f);
    EXPECT_EQ(area.effectPoints.at(0).effect.useGameTime, 1);
    EXPECT_EQ(area.projectPoints.at(0).bullet, -1);
    EXPECT_EQ(area.projectPoints.at(0).count, 1);
    EXPECT_EQ(area.projectPoints.at(0).power, 100);
    EXPECT_EQ(area.swordTrails.at(0).boneId, -1);
    EXPECT_FLOAT_EQ(area.swordTrails.at(0).minLength, 1.0f);
}

// Shows how codes are handed out. The element before the first AttackData is passed over, and the
// root's name does not matter. The codes then run 0, 4, 4, 4 (carried over from the element
// before) and 9, which leaves three records. Replacing is whole, not a merge: the code 4 record
// that stays has maxRange 77 but neither the earlier minRange nor the earlier area.
TEST(AttackDataFile, AnElementWithoutACodeTakesThePreviousOneAndALaterRecordReplacesAnEarlier)
{
    const AttackTable table = Read(R"(<Anything>
        <Comment/>
        <AttackData minRange="5"/>
        <AttackData attackCode="4" minRange="1"><AttackArea workTime="10"/></AttackData>
        <AttackData attackCode="4" minRange="2"/>
        <AttackData maxRange="77"/>
        <Other attackCode="9"/>
    </Anything>)");
    // The first takes code 0; "Other" after the first AttackData is one more attack.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(0).minRange, 5);
    EXPECT_EQ(table.at(4).minRange, 0) << "the last element without a code replaced code 4 whole";
    EXPECT_EQ(table.at(4).maxRange, 77);
    EXPECT_TRUE(table.at(4).areas.empty());
    EXPECT_EQ(table.at(9).attackCode, 9);
}

// An absent id and an id of -1 are both skipped, so of the four ScreenEffect elements just 4 and 3
// remain. Elements of different kinds may be mixed: each list checked here keeps the document's
// order among its own kind, without sorting by value.
TEST(AttackDataFile, IdElementsWithoutAnIdAddNothingAndChildKindsKeepTheirOrder)
{
    const AttackTable table = Read(R"(<r><AttackData attackCode="1"><AttackArea>
        <ScreenEffect/><TargetSound id="5"/><ScreenEffect id="-1"/><SamplePoint xPos="2"/><ScreenEffect id="4"/>
        <SamplePoint xPos="1"/><ScreenEffect id="3"/><Unknown id="9"/>
    </AttackArea></AttackData></r>)");
    const AttackArea& area = table.at(1).areas.at(0);
    EXPECT_EQ(area.screenEffects, (std::vector<int32_t>{4, 3}));
    EXPECT_EQ(area.targetSounds, std::vector<int32_t>{5});
    ASSERT_EQ(area.samplePoints.size(), 2u);
    EXPECT_EQ(area.samplePoints[0].xPos, 2);
    EXPECT_EQ(area.samplePoints[1].xPos, 1);
}

// Covers the ways a number can be bad: no digits, too large for 32 bits, trailing letters, not a
// number, empty, and beyond the range of a float.
TEST(AttackDataFile, MalformedAttributesKeepTheirDefaultsAndAreReported)
{
    CLoadReport report;
    const AttackTable table = Read(R"(<r><AttackData attackCode="2" minRange="far" maxRange="99999999999">
        <AttackArea workTime="12ms" speed="nan" areaPower=""><EffectPoint effectHeight="1e39"/></AttackArea>
        </AttackData></r>)",
                                   &report);
    const AttackData& attack = table.at(2);
    EXPECT_EQ(attack.minRange, 0);
    EXPECT_EQ(attack.maxRange, 0);
    // The odd one out: the 12 is kept, yet the attribute still counts among the six reported
    // below.
    EXPECT_EQ(attack.areas.at(0).workTime, 12) << "a leading number is read";
    EXPECT_EQ(attack.areas.at(0).speed, 0.0f);
    EXPECT_EQ(attack.areas.at(0).areaPower, 100);
    EXPECT_EQ(attack.areas.at(0).effectPoints.at(0).effect.effectHeight, 0.0f);
    // One line for each bad attribute: minRange, maxRange, workTime, speed, areaPower and
    // effectHeight. The first line is about minRange, the first bad one in the document, and names
    // the row, the element and the attribute.
    ASSERT_EQ(report.Lines().size(), 6u);
    EXPECT_NE(report.Lines()[0].find("attack.xml row 1"), std::string::npos) << report.Lines()[0];
    EXPECT_NE(report.Lines()[0].find("AttackData minRange"), std::string::npos) << report.Lines()[0];
}

// The work times 300, 100, 300, -1000 come out as -1000, 100, 300, 300, so the sounds read 4, 2,
// 1, 3. Sounds 1 and 3 share a time and must not swap, which calls for a stable sort.
TEST(AttackDataFile, WritingSortsTheAreasByWorkTimeKeepingEqualTimesInOrder)
{
    AttackTable table = Read(R"(<r><AttackData attackCode="1">
        <AttackArea workTime="300" sound="1"/><AttackArea workTime="100" sound="2"/>
        <AttackArea workTime="300" sound="3"/><AttackArea workTime="-1000" sound="4"/>
    </AttackData></r>)");
    const std::string text = WriteAttackDataXml(table);
    std::vector<int32_t> sounds;
    for (const AttackArea& area : table.at(1).areas) sounds.push_back(area.sound);
    EXPECT_EQ(sounds, (std::vector<int32_t>{4, 2, 1, 3})) << "the table in memory is sorted too";
    const AttackTable back = Read(text);
    // Compares with the table after writing. The two agree because the sort happened in that table
    // too, not just in the text.
    EXPECT_EQ(back.at(1), table.at(1));
}

TEST(AttackDataFile, FloatsAreWrittenShortAndReadBackExactly)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0"}, {1.0f, "1"}, {0.1f, "0.1"}, {-2.5f, "-2.5"}, {1.0e-7f, "1e-07"},
                 {3.40282347e38f, "3.4028235e+38"}, {30.0f, "30"}, {1.0e20f, "1e+20"}, {1.17549435e-38f, "1.1754944e-38"}, {123456.789f, "123456.79"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDataFloat(c.value), c.text);
        AttackTable table;
        // Sets the key alone and not the record's attackCode; the record must still be found under
        // 1 after the round trip.
        table[1].areas.emplace_back();
        table[1].areas[0].speed = c.value;
        const AttackTable back = Read(WriteAttackDataXml(table));
        // Exact equality on purpose: EXPECT_FLOAT_EQ would let a value pass that is a few steps
        // off.
        EXPECT_EQ(back.at(1).areas.at(0).speed, c.value) << c.text;
    }
}

// A lone XML declaration without a root element is refused like broken text. The record put in
// beforehand shows that a refused read neither clears nor changes the caller's table, and the
// error text must be filled.
TEST(AttackDataFile, TextThatIsNoDocumentLeavesTheTableAlone)
{
    for (const char* text : {"", "not xml", "<unclosed>", "<?xml version=\"1.0\" ?>"}) {
        AttackTable table;
        table[1].minRange = 3;
        std::string error;
        EXPECT_FALSE(ReadAttackDataXml(text, "a.xml", table, nullptr, &error)) << text;
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table.at(1).minRange, 3);
    }
}

namespace {

// Members are built in the order of their declaration and destroyed in reverse, so the data root
// has to stay first: it is in place before the file system and the configuration are built, and it
// outlives both.
class SampleAttacks : public ::testing::Test {
protected:
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    CGameConfig config;
};

} // namespace

// Finds the file through the AttackDataXML setting, as a path to read raw, and compares those
// bytes with what the writer makes of the manager's table. The sample file must therefore stay in
// the writer's own form, its areas already sorted by work time; a hand edit with other spacing
// fails here.
TEST_F(SampleAttacks, TheAttackManagerReadsTheSampleFileAndItWritesBackByteForByte)
{
    std::string file;
    ASSERT_TRUE(config.GetResourceFile().GetStringTo("AttackDataXML", file));
    std::string bytes;
    ASSERT_TRUE(files.ReadWholeFile(file, bytes)) << file;
    CAttackManager attacks;
    // A copy, so the sort done by the writer does not reach the manager's table.
    AttackTable table = attacks.GetAttackTable();
    // The hero's swing, whirlwind and heal, the wolf's bite, the bandit's
    // knives, the archer's arrow and the caster's fireball.
    for (int32_t code : {1, 2, 3, 4, 5, 6, 7}) EXPECT_NE(attacks.FindAttackData(code), nullptr) << code;
    EXPECT_EQ(attacks.FindAttackData(99), nullptr);
    EXPECT_EQ(WriteAttackDataXml(table), bytes);
}

// Guards what the sample data is meant to show, so a change to the sample files can fail this
// without any change in code.
TEST_F(SampleAttacks, TheSamplesAttacksReachEveryKindOfEffectAndTheHeroHoldsHisWeaponInHisRightHand)
{
    CAttackManager attacks;
    const AttackData* slash = attacks.FindAttackData(1);
    const AttackData* whirl = attacks.FindAttackData(2);
    const AttackData* arrow = attacks.FindAttackData(6);
    ASSERT_TRUE(slash && whirl && arrow);
    // The order of the two conditions matters: areas[0] is looked at after the list is known to
    // hold something.
    ASSERT_FALSE(slash->areas.empty() || slash->areas[0].targetEffects.empty());
    EXPECT_EQ(slash->areas[0].targetEffects[0].pickWeaponDir, 1) << "the slash's spark turns with the blade";
    ASSERT_EQ(whirl->areas.size(), 3u);
    const AttackArea& counter = whirl->areas[0];
    EXPECT_LT(counter.areaPower, 0) << "the whirlwind opens with a counter ring";
    EXPECT_FALSE(counter.samplePoints.empty());
    const AttackArea& last = whirl->areas[2];
    EXPECT_GT(last.slowHitTime, 0);
    // The default of -1 stands for no slow hit, so 0 or more means that one is set.
    EXPECT_GE(last.slowHitSpeed, 0);
    EXPECT_NE(last.sound, -1);
    EXPECT_FALSE(last.selfEffects.empty());
    EXPECT_FALSE(last.screenEffects.empty());
    ASSERT_EQ(arrow->areas.size(), 1u);
    EXPECT_FALSE(arrow->areas[0].targetRoleEffects.empty()) << "the arrow's hit shakes the role it strikes";
    EXPECT_FALSE(arrow->areas[0].targetSounds.empty());
    config.LoadRoleParams("../Data/RoleParam.txt");
    const RoleParam* hero = config.GetRoleParam(0);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->attachBone, "hand_r");
    EXPECT_TRUE(hero->attachMesh.empty()) << "his weapon is a part of his model, not a mesh hung on it";
}

// Reads the saved file back with the reader itself and compares whole tables. A path whose folders
// do not exist must give false, not a silent loss.
TEST_F(SampleAttacks, SavingWritesTheTableToTheFileGiven)
{
    CAttackManager attacks;
    TestSupport::ScratchDir dir;
    const std::string path = dir / "attacks.xml";
    ASSERT_TRUE(attacks.SaveAttackData(path));
    AttackTable back;
    ASSERT_TRUE(ReadAttackDataXml(TestSupport::ReadFileBytes(path), path, back, nullptr));
    EXPECT_EQ(back, attacks.GetAttackTable());
    EXPECT_FALSE(attacks.SaveAttackData(dir / "no/such/folder/attacks.xml"));
}

// Texts the file could not hold again (a control character, a lead byte
// without its continuation) are reported and leave the field as it was;
// well-formed UTF-8 is read as it stands.
TEST(AttackDataFile, TextsThatWouldNotReadBackAreReportedAndKept)
{
    // The names are raw attribute bytes, so entities are still to be resolved: &#x17; becomes a
    // control character, and the \xF0 is followed by an ampersand where a continuation byte is
    // due. A hex escape in C++ runs on over every hex digit after it; \xFFGlow works because G is
    // not one.
    const struct {
        const char* matName;   // as the attribute's bytes
        const char* read;
    } cases[] = {
        {"Trail/Glow", "Trail/Glow"},
        {"Trail/\xE5\x85\x89", "Trail/\xE5\x85\x89"},
        {"Trail/&#x17;Glow", ""},
        {"Trail/\xF0&amp;Glow", ""},
        {"Trail/\xFFGlow", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matName);
        CLoadReport report;
        const AttackTable table = Read(std::string("<ZOLTAttackData><AttackData attackCode=\"1\"><AttackArea>"
                                                   "<SwordTrail matName=\"") +
                                           c.matName + "\" /></AttackArea></AttackData></ZOLTAttackData>",
                                       &report);
        // A refused text costs the field alone: the attack, its area and the trail record are all
        // still there.
        ASSERT_EQ(table.count(1), 1u);
        ASSERT_EQ(table.at(1).areas.size(), 1u);
        ASSERT_EQ(table.at(1).areas[0].swordTrails.size(), 1u);
        EXPECT_EQ(table.at(1).areas[0].swordTrails[0].matName, c.read);
        EXPECT_EQ(report.Lines().size(), std::string(c.read).empty() ? 1u : 0u);
    }
}
