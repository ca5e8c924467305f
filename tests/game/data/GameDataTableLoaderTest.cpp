// Row rules of every game-data table, the shop XML, the map spawn tables,
// the load order and the reports that name file, row and column.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/support/TestSupport.h"

// The text goes through std::string, so a report line or a whole file's contents can be searched
// alike, and on failure the full text is printed. EXPECT lets the test run on after a miss, so a
// caller that indexes into a report has to ASSERT its size first.
#define EXPECT_CONTAINS(text, part) EXPECT_NE(std::string(text).find(part), std::string::npos) << (text)

namespace {

using Loader = CGameDataTableLoader;

// Matches a substring in whichever line holds it, for tests that leave the order of the report
// lines open. Tests that do fix the order compare report[0], report[1] and so on with
// EXPECT_CONTAINS instead.
bool ReportHas(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Puts each report line on its own line, so that a failed count check prints what was actually
// reported and not just two differing numbers.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Twenty columns, counted from 0 in the reports: 0 is the role code, 1 the level, 2 str, 10 the
// money range 5,15 and 19 the skill list. The list names skill 1, so a test that reads this row
// without kOneSkill gets an additional report line about an unknown skill.
const char* const kFullRoleRow =
    "1 1 10 8 10 6 8 100 5 1 5,15 0 0 0,0,0 0,0,0 1200 0 0 300 1\n";
// Skill 1 at level 1, with no entries after its fixed columns. It is there so that role rows can
// name a known skill.
const char* const kOneSkill = "1 1 Slash 0 0,0,0,0,0 0 0 0 0 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n";

// Row numbers count physical lines. The header comment, the empty line and the line of blanks are
// rows 1 to 3, the good role is row 4, and the row with 1x is therefore reported as row 5 even
// though it is only the second data row.
TEST(RoleTable, CommentsAndBlankLinesAreSkippedAndRowsCountEveryLine)
{
    GameDataFromText data;
    data.Read(&Loader::ReadSkillTable, kOneSkill)
        .Read(&Loader::ReadRoleTable, std::string("// header\n\n   \t\n") + kFullRoleRow +
                                          "1 2 1x 8 10 6 8 100 5 1 5,15 0 0 0,0,0 0,0,0 1200 0 0 300 1\n");
    int level = 1;
    const RoleData* role = data.manager.FindRoleData(1, level);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->str, 10);
    EXPECT_EQ(role->moneyRange[1], 15);
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 1u) << Joined(report);
    EXPECT_CONTAINS(report[0], "<memory> row 5 column 2 (str)");
    level = 2;
    // The cell 1x is reported, yet its leading digits are kept: str becomes 1, not 0, and the row
    // is stored all the same.
    EXPECT_EQ(data.manager.FindRoleData(1, level)->str, 1);
}

// Declaration order matters here. The log folder must exist and the working directory must have
// moved before CLogSystem is constructed, and since locals are destroyed in reverse, the log goes
// first, then the old working directory returns, then the scratch directory goes.
TEST(LoadReport, EveryProblemIsAlsoWrittenToTheLog)
{
    TestSupport::ScratchDir dir;
    dir.Write("log/.keep", "");
    TestSupport::WorkingDir cwd(dir.Path());
    CLogSystem log;
    GameDataFromText data;
    data.Read(&Loader::ReadRoleTable, "1 1 x\n");
    // One row gives two problems: it has 3 columns of 20, and x is no number. Asserting the count
    // also keeps the loop below from passing on an empty report.
    ASSERT_EQ(data.Report().size(), 2u);
    // The file is read while log is still alive, so the lines must have reached the disk by now
    // and cannot wait for the log's destructor.
    const std::string written = TestSupport::ReadFileBytes(log.GetFileName());
    for (const std::string& line : data.Report()) EXPECT_CONTAINS(written, "[Log] : " + line);
}

// The comment marker cuts the line after 5 3, so the sevens behind it are never cells. Every
// column from 2 on keeps its default, which is not always zero: roleCol15 stays 1200 and blockTime
// 300. The loss is reported once, at the first absent column, and not once for each absent column.
TEST(RoleTable, ARowCutShortByACommentSetsOnlyItsKeyAndIsReported)
{
    GameDataFromText data;
    data.Read(&Loader::ReadRoleTable, "5 3 //note 7 7 7\n");
    int level = 3;
    const RoleData* role = data.manager.FindRoleData(5, level);
    ASSERT_NE(role, nullptr);
    // The lookup takes level as a variable, so the test also pins that finding the exact row
    // leaves the caller's value at 3.
    EXPECT_EQ(level, 3);
    EXPECT_EQ(role->str, 0);
    EXPECT_EQ(role->roleCol15, 1200);
    EXPECT_EQ(role->blockTime, 300);
    EXPECT_TRUE(role->skills.empty());
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 1u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 1 column 2 (str): short row: 2 columns of 20");
}

// Too few and too many numbers are treated differently. Column 10 holds only 7, so moneyRange
// becomes 7 and 0 without a report; column 14 holds 1,2,3,4 for three places, so the fourth is
// dropped and reported. The -1 in the skill column names no skill and adds no line.
TEST(RoleTable, FixedSizeListsKeepWhatACellLeavesOutAndReportExtraNumbers)
{
    GameDataFromText data;
    data.Read(&Loader::ReadRoleTable,
              "1 1 0 0 0 0 0 0 0 0 7 0 0 0,0,0 1,2,3,4 1200 0 0 300 -1\n");
    int level = 1;
    const RoleData* role = data.manager.FindRoleData(1, level);
    EXPECT_EQ(role->moneyRange[0], 7);
    EXPECT_EQ(role->moneyRange[1], 0);
    EXPECT_EQ(role->roleCol14[2], 3);
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 1u) << Joined(report);
    EXPECT_CONTAINS(report[0], "column 14 (roleCol14): 4 numbers where at most 3 fit");
}

// No item table is read, so code 1001 is unknown, while the 0 beside it in the same cell is not
// reported and so counts as no item. In the skill cell, 1 is known from kOneSkill and only 66 is
// reported.
TEST(RoleTable, UnknownSkillsAndDropItemsAreReportedWhereTheyAreNamed)
{
    GameDataFromText data;
    data.Read(&Loader::ReadSkillTable, kOneSkill)
        .Read(&Loader::ReadRoleTable, "2 1 0 0 0 0 0 0 0 0 0,0 1001,0 5,0 0,0,0 0,0,0 1200 0 0 300 1,66\n");
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 2u) << Joined(report);
    EXPECT_TRUE(ReportHas(report, "row 1 column 11 (dropItems): unknown item code 1001")) << Joined(report);
    EXPECT_TRUE(ReportHas(report, "row 1 column 19 (skills): unknown skill code 66")) << Joined(report);
}

// Both rows have class 1 and the same effect cell 12,0,30,60,5, so neither of those decides where
// the cell goes. They differ in the part mesh, the scale, the last class value (2 against 0) and
// column 7 (4 against 0). The ring gets an effect row and no modifier; the herb gets a modifier.
TEST(ItemTable, EffectCellsGoToEffectRowsForEquipmentAndToModifiersOtherwise)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable,
              "10 Ring mesh 0.5 part 1 0,0,0,0,2 4 1 10 0 1 12,0,30,60,5\n"
              "20 Herb mesh 1.0 null 1 0,0,0,0,0 0 1 10 0 1 12,0,30,60,5\n");
    const ItemData* ring = data.manager.FindItemBase(10);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->effectRows.size(), 1u);
    EXPECT_EQ(ring->effectRows[0], (ItemEffectRow{12, 0, 30, 60, 5}));
    EXPECT_TRUE(ring->modifiers.empty());
    EXPECT_EQ(ring->baseCode, 10);
    EXPECT_FLOAT_EQ(ring->mapMeshScale, 0.5f);
    EXPECT_EQ(ring->classParams[4], 2);

    const ItemData* herb = data.manager.FindItemBase(20);
    ASSERT_EQ(herb->modifiers.size(), 1u);
    EXPECT_EQ(herb->modifiers[0], (CombatModifier{12, 0, 30, 60, 5}));
    EXPECT_EQ(herb->partMesh, "null"); // only the tables that say so read "null" as empty
    EXPECT_TRUE(data.Report().empty());
}

// Column 5 is the class and column 6 its five class values. How a value is read depends on the
// class: the draught's first value 60 is a use value and its projectile code stays -1, while the
// bow's first value 7 is its projectile code.
TEST(ItemTable, AnItemsUseComesFromItsClassItsClassValuesAndItsModifiers)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable,
              "30 Draught mesh 0.5 null 1 60,20,0,0,3000 0 1 10 0 1\n"
              "31 Might mesh 0.5 null 5 5000 0 1 10 0 1 1,2,12,0,0 1,7,5,0,0\n"
              "32 Bow mesh 1.0 bow 3 7,0,0,0,2 4 1 10 0 1 1,2,4,100,0\n"
              "33 Broken mesh 0.5 null 1 1,2,3,4,-50 0 1 10 0 1\n");
    const ItemData* draught = data.manager.FindItemBase(30);
    ASSERT_NE(draught, nullptr);
    EXPECT_EQ(draught->UseKind(), 1);
    EXPECT_EQ(draught->UseValue(0), 60);
    EXPECT_EQ(draught->UseValue(1), 20);
    EXPECT_EQ(draught->UseValue(4), 0) << "the fifth value is the cooldown, no use value";
    EXPECT_EQ(draught->UseCooldown(), 3000);
    EXPECT_EQ(draught->ProjectileCode(), -1);

    // The class cell of this row is the single number 5000. The four values it leaves out count as
    // 0, which is why the cooldown is 0, and both effect cells come back as buffs in file order.
    const ItemData* might = data.manager.FindItemBase(31);
    EXPECT_EQ(might->UseValue(0), 5000);
    EXPECT_EQ(might->UseCooldown(), 0);
    ASSERT_EQ(might->Buffs().size(), 2u);
    EXPECT_EQ(might->Buffs()[1], (CombatModifier{1, 7, 5, 0, 0}));

    const ItemData* bow = data.manager.FindItemBase(32);
    EXPECT_EQ(bow->ProjectileCode(), 7);
    EXPECT_EQ(bow->GetEquipSlot(), 1) << "its fifth value is its weapon slot";
    EXPECT_EQ(data.manager.FindItemBase(33)->UseCooldown(), 0) << "a negative cooldown is none";
    EXPECT_TRUE(data.Report().empty());
}

// Single-value columns and effect lists behave differently when a code repeats. The name and the
// price 10 are overwritten by Big_Herb and 25, but the effect 6,0,60 is added behind 6,0,30, so
// the herb ends with two modifiers.
TEST(ItemTable, ASecondRowOfACodeOverwritesItsColumnsAndAddsItsEffects)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable,
              "20 Herb mesh 1.0 none 1 0,0,0,0,0 0 1 10 0 1 6,0,30,0,0\n"
              "20 Big_Herb mesh 1.0 none 1 0,0,0,0,0 0 1 25 0 1 6,0,60,0,0\n");
    const ItemData* herb = data.manager.FindItemBase(20);
    EXPECT_EQ(herb->name, "Big_Herb");
    EXPECT_EQ(herb->price, 25);
    ASSERT_EQ(herb->modifiers.size(), 2u);
    EXPECT_EQ(herb->modifiers[1].param2, 60);
}

// A damaged row is still stored. The effect 6,0,3 is filled up with zeros to 6,0,3,0,0 and
// reported, and the stone exists with scale 0 and price 0.
TEST(ItemTable, MalformedEffectsAndShortRowsAreReportedByColumn)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable,
              "20 Herb mesh 1.0 none 1 0,0,0,0,0 0 1 10 0 1 6,0,3\n"
              "21 Stone mesh one\n");
    const ItemData* herb = data.manager.FindItemBase(20);
    ASSERT_EQ(herb->modifiers.size(), 1u);
    EXPECT_EQ(herb->modifiers[0], (CombatModifier{6, 0, 3, 0, 0}));
    const ItemData* stone = data.manager.FindItemBase(21);
    ASSERT_NE(stone, nullptr);
    EXPECT_FLOAT_EQ(stone->mapMeshScale, 0.0f);
    EXPECT_EQ(stone->price, 0);
    const auto& report = data.Report();
    // Two of the three lines belong to row 2, and the short-row line comes before the one for the
    // bad cell. The short row is named by its first absent column, 4, so the bad cell in column 3
    // follows it in the report.
    ASSERT_EQ(report.size(), 3u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 1 column 12 (effect): effect \"6,0,3\" holds 3 numbers");
    EXPECT_CONTAINS(report[1], "row 2 column 4 (partMesh): short row: 4 columns of 12");
    EXPECT_CONTAINS(report[2], "row 2 column 3 (mapMeshScale): \"one\" is not a number");
}

// Brackets let a value hold spaces, as in the bone name, and empty brackets give an empty string.
// The texture scale is written in percent, so 150 becomes 1.5. The item table is read first
// because the tags fill an item that already exists; its name from that table stays as it was.
TEST(ItemEffectTable, TagsFillTheDisplayFieldsOfTheItemBase)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable, "10 Ring mesh 0.5 part 1 0,0,0,0,2 4 1 10 0 1\n")
        .Read(&Loader::ReadItemEffectTable,
              "// display data\n"
              "ID:10 ITEMEFFECT:glow BINDEFFECT:shine BONE1:[Bip01 L Hand] BONE2:[] TEXTURESCALE:[150] TEXTURE:[ring.png]\n"
              "a line without the tag is skipped\n");
    const ItemData* ring = data.manager.FindItemBase(10);
    EXPECT_EQ(ring->itemEffect, "glow");
    EXPECT_EQ(ring->bindEffect, "shine");
    EXPECT_EQ(ring->bone1, "Bip01 L Hand");
    EXPECT_EQ(ring->bone2, "");
    EXPECT_FLOAT_EQ(ring->textureScale, 1.5f);
    EXPECT_EQ(ring->texture, "ring.png");
    EXPECT_EQ(ring->name, "Ring");
    EXPECT_TRUE(data.Report().empty());
}

// An unknown code and a damaged line end differently. Code 77 has all its tags, so a default item
// with an empty name is made for it and reported; code 78 lacks BINDEFFECT, so the whole line is
// dropped and no item 78 appears.
TEST(ItemEffectTable, UnknownCodesMakeADefaultBaseAndMissingTagsSkipTheLine)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemEffectTable,
              "ID:77 ITEMEFFECT:a BINDEFFECT:b BONE1:[x] BONE2:[y] TEXTURESCALE:[100] TEXTURE:[t]\n"
              "ID:78 ITEMEFFECT:a BONE1:[x] BONE2:[y] TEXTURESCALE:[100] TEXTURE:[t]\n");
    const ItemData* made = data.manager.FindItemBase(77);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->itemEffect, "a");
    EXPECT_EQ(made->name, "");
    EXPECT_EQ(data.manager.FindItemBase(78), nullptr);
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 2u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 1 (ID): item code 77 has no row in the item table");
    EXPECT_CONTAINS(report[1], "row 2: tag \"BINDEFFECT:\" missing or out of order");
}

// Three items but one odds value: 40 belongs to item 1, and items 2 and 3 get 1 each. The short
// list is a permitted form, so nothing is reported. The item rows are there only to make the three
// codes known.
TEST(PublicDropTable, OddsArePaddedWithOneToTheNumberOfItems)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable,
              "1 A m 1 p 1 0 0 0 0 0 0\n2 B m 1 p 1 0 0 0 0 0 0\n3 C m 1 p 1 0 0 0 0 0 0\n")
        .Read(&Loader::ReadPublicDropTable, "4 1,2,3 40\n");
    const PublicDropItemData* drop = data.manager.FindPublicDropItemData(4);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->odds, (std::vector<int32_t>{40, 1, 1}));
    EXPECT_TRUE(data.Report().empty()) << Joined(data.Report());
}

// The value 9 is 8 + 1, so the flag is set and the 8 is taken out, leaving attack type 1. The
// value 5 is 4 + 1, has no 8 in it and stays 5 with the flag off.
TEST(SkillTable, TheAttackTypeBit8SetsTheFlagAndEntriesAreAppended)
{
    GameDataFromText data;
    data.Read(&Loader::ReadSkillTable,
              "1 1 Slash 0 0,0,0,0,0 0 0 0 0 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 9 -1 0 0 0 1,2,3 4,5,6,7,8,9,10\n"
              "2 1 Kick 0 0,0,0,0,0 0 0 0 0 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 5 -1 0 0 0\n");
    const SkillData* slash = data.manager.FindSkillData(1, 1);
    EXPECT_EQ(slash->attackType, 1);
    EXPECT_TRUE(slash->attackTypeFlag);
    // Each cell after the fixed columns becomes one entry of its own. The cell 1,2,3 is filled up
    // with zeros through values[6], and unlike a short item effect this brings no report line.
    ASSERT_EQ(slash->skillEntries.size(), 2u);
    EXPECT_EQ(slash->skillEntries[0].values[2], 3);
    EXPECT_EQ(slash->skillEntries[0].values[6], 0);
    EXPECT_EQ(slash->skillEntries[1].values[6], 10);
    const SkillData* kick = data.manager.FindSkillData(2, 1);
    EXPECT_EQ(kick->attackType, 5);
    EXPECT_FALSE(kick->attackTypeFlag);
    EXPECT_EQ(kick->skillCol13[0], -1);
    EXPECT_TRUE(data.Report().empty());
}

// A soul is built from several rows that share its code. Rows 1 and 2 fill slots 5 and 7, and
// neither erases the other's slot. Row 3 names slot 8, so its text and modifier are dropped, but
// its own columns still apply and the name becomes Old_Wolf.
TEST(SoulTable, OneRowPerSlotAndSlotsOutside0To7OnlySetTheSoulsOwnColumns)
{
    GameDataFromText data;
    data.Read(&Loader::ReadSoulTable,
              "1 Wolf 101 -1 5 0 0 0,0,0,0,0 5 Fang 1,6,5,0,0 1,7,1,0,0\n"
              "1 Wolf 101 -1 5 0 0 0,0,0,0,0 7 Sense\n"
              "1 Old_Wolf 101 -1 5 0 0 0,0,0,0,0 8 Lost 1,1,1,0,0\n"
              "2 Shade 102 -1 6 1 0 0,0,0,0,0\n");
    const SoulData* wolf = data.manager.FindSoulData(1);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->name, "Old_Wolf");
    EXPECT_EQ(wolf->slots[5].text, "Fang");
    EXPECT_EQ(wolf->slots[5].modifiers.size(), 2u);
    EXPECT_EQ(wolf->slots[7].text, "Sense");
    for (const SoulSlot& slot : wolf->slots) EXPECT_NE(slot.text, "Lost");
    // The last row ends after column 7 and names no slot at all. That is a complete row: the soul
    // is stored and the report below holds only the line for slot 8.
    EXPECT_NE(data.manager.FindSoulData(2), nullptr);
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 1u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 3 column 8 (slot): slot 8 is outside 0-7");
}

// The word null is emptied per column, not per table: in column 3 it gives an empty name, in
// column 7 it stays as the effect name. State sprite 30 is past the limit of 23, so it is reported
// and stored as -1, which lies within the range.
TEST(DefaultModTable, NullNamesAreEmptyAndStateSpritesAreChecked)
{
    GameDataFromText data;
    data.Read(&Loader::ReadDefaultModTable,
              "1 1 3000 null 5 3 0 null 0.5 0,0,5,0,0\n"
              "2 1 3000 Bad -5 30 0 cloud 1.0\n");
    const DefaultModData* first = data.manager.FindDefaultModData(1, 1);
    EXPECT_EQ(first->name, "");
    EXPECT_EQ(first->effectName, "null");
    EXPECT_FLOAT_EQ(first->effectValue, 0.5f);
    EXPECT_EQ(first->stateSprite, 3);
    ASSERT_EQ(first->modifiers.size(), 1u);
    EXPECT_EQ(data.manager.FindDefaultModData(2, 1)->stateSprite, -1);
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 1u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 2 column 5 (stateSprite): role-state sprite 30 is outside -1..23");
}

// Both rows have code 1, and the second must leave nothing of the first behind: the resource chest
// and the text shown are both cleared by null.
TEST(MapObjectTable, NullResourcesAreEmptyAndFlagsAreSetFreshEachRow)
{
    GameDataFromText data;
    data.Read(&Loader::ReadMapObjectTable,
              "1 chest 1 1,2,3,4 1.5 -1 1 1,0,0,0,0 1 1 open null shown\n"
              "1 null 1 1,2,3,4 1.5 -1 1 1,0,0,0,0 0 1 open null null\n");
    const MapObjectData* chest = data.manager.FindMapObjectData(1);
    EXPECT_EQ(chest->resourceName, "");
    // Columns 8 and 9 are 1 1 in the first row and 0 1 in the second, so only what column 9
    // contributes may remain, which is 2. Flags added on top of the earlier row's would give a
    // different number.
    EXPECT_EQ(chest->objFlags, 2);
    EXPECT_EQ(chest->objParams[3], 4);
    EXPECT_EQ(chest->objCol10, "open");
    EXPECT_EQ(chest->objCol12, "");
    EXPECT_TRUE(data.Report().empty());
}

// Column 7 is compared with 1 and not merely with zero, so 2 leaves refine off. The row keyed x y
// is not dropped: the code falls back to -1 and the second key to 0, it is found under that pair,
// and each bad key brings a report line of its own.
TEST(PrescriptionTable, RefineIsSetOnlyByOneAndUnreadableKeysTakeTheirDefaults)
{
    GameDataFromText data;
    data.Read(&Loader::ReadPrescriptionTable,
              "5 1 Forge 1 0 80,120 50,100 1 -1 0\n"
              "5 2 Forge 1 0 80,120 50,100 2 -1 0\n"
              "x y Odd 1 0 80,120 50,100 0 -1 0\n");
    EXPECT_TRUE(data.manager.FindPrescription(5, 1)->refine);
    EXPECT_FALSE(data.manager.FindPrescription(5, 2)->refine);
    EXPECT_EQ(data.manager.FindPrescription(5, 2)->valueRange[1], 120);
    EXPECT_NE(data.manager.FindPrescription(-1, 0), nullptr);
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 2u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 3 column 0 (code): \"x\" is not a whole number; read as -1");
}

// A first column of -1 marks a group row, whose code is then in column 1 and its odds in column 2.
// Any other value here is a component code, followed by an item code and the material pairs.
TEST(ItemComponentTable, GroupsAndComponentsAreToldApartByTheFirstColumn)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable, "5 A m 1 p 1 0 0 0 0 0 0\n6 B m 1 p 1 0 0 0 0 0 0\n9 C m 1 p 1 0 0 0 0 0 0\n")
        .Read(&Loader::ReadItemComponentTable,
              "-1 10 50 5,6\n"
              "30 9 6,2 5,4 6,1\n"
              "30 9 5,1 7\n");
    const ItemComponentGroup* group = data.manager.FindItemComponentGroup(10);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupCode, 10);
    EXPECT_EQ(group->odds, 50);
    const ItemComponentData* component = data.manager.FindItemComponentData(30);
    ASSERT_NE(component, nullptr);
    using Pair = std::pair<int32_t, int32_t>;
    // Materials of both rows for component 30 are gathered and sorted by item code, then by count.
    // Row 2 gives 6,2 5,4 6,1 and row 3 adds 5,1, so the list starts with 5,1. Item 5 stays listed
    // twice since pairs are not merged, and the lone 7 is left out and reported.
    EXPECT_EQ(component->materials, (std::vector<Pair>{{5, 1}, {5, 4}, {6, 1}, {6, 2}}));
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 1u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 3 column 3 (material): \"7\" is not an item code and a count");
}

// Here a bad key drops the row, unlike in the prescription table, where an unreadable key takes a
// default. Level -2 is therefore reported and only the entry for level 1 is stored.
TEST(EquipSkillTable, RowsWithANegativeCodeOrLevelAreSkipped)
{
    GameDataFromText data;
    data.Read(&Loader::ReadEquipSkillTable,
              "3 1 Edge 0 0 0,0,0,0,0 -1 0 0 0 0 1,6,3,0,0 1,7,3,0,0\n"
              "3 -2 Edge 0 0 0,0,0,0,0 -1 0 0 0 0\n");
    const EquipSkillData* edge = data.manager.FindEquipSkillData(3, 1);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->modifiers.size(), 2u);
    EXPECT_EQ(edge->eqCol6, -1);
    EXPECT_EQ(data.manager.GetEquipSkills().size(), 1u);
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 1u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 2 column 1 (level): code or level below 0");
}

// Number lists follow the rule of single columns: the later row's 4 and 9 replace the three-number
// lists. Item modifiers, in contrast, pile up over rows with one code.
TEST(AttackSetTable, ListsAreReplacedByALaterRow)
{
    GameDataFromText data;
    data.Read(&Loader::ReadAttackSetTable, "1 1,2,3 0,0,0\n1 4 9\n");
    const AttackSetData* set = data.manager.FindAttackSetData(1);
    EXPECT_EQ(set->attackCodes, (std::vector<int32_t>{4}));
    EXPECT_EQ(set->attackParams, (std::vector<int32_t>{9}));
}

// Shops ----------------------------------------------------------------------

const char* const kShopItems = "1 A m 1 p 1 0 0 0 0 0 0\n2 B m 1 p 1 0 0 0 0 0 0\n";

TEST(ShopXml, ShopsShelvesAndItemsComeFromTheElementsInOrder)
{
    GameDataFromText data;
    // The type-4 shelf below sells equipment skills 1 and 2.
    data.Read(&Loader::ReadItemTable, kShopItems)
        .Read(&Loader::ReadEquipSkillTable, "1 1 Keen 0 0 0,0,0,0,0 -1 0 51 50 0\n2 1 Hide 0 0 0,0,0,0,0 -1 0 52 60 0\n");
    // Three elements stand below the root but two shops result: Other is passed over in spite of
    // its shopCode, while both ShopData and Shop count. Inside the shelf the child's name matters
    // less, since Any also becomes an item.
    ASSERT_TRUE(data.loader.ReadShopXml(R"(<Root>
  <Other shopCode="99"/>
  <ShopData shopCode="7" shopLevel="1" shopBuyFactor="1.5">
    <ShopShelf itemType="4" randValMax="80"><ShopItem itemCode="1" itemCount="3"/><Any itemCode="2"/></ShopShelf>
    <ShopShelf/>
  </ShopData>
  <Shop shopLevel="2" shopSellFactor="0.25"/>
</Root>)", "shops.xml"));
    const ShopData* shop = data.manager.FindShopData(7, 1);
    ASSERT_NE(shop, nullptr);
    EXPECT_FLOAT_EQ(shop->buyFactor, 1.5f);
    // Attributes that are left out take defaults without a report: 0.5 for the sell factor, 0 and
    // 100 for a shelf's random range, 0 for an item count. The stock starts equal to the count,
    // here 3.
    EXPECT_FLOAT_EQ(shop->sellFactor, 0.5f);
    ASSERT_EQ(shop->shelves.size(), 2u);
    const ShopShelf& shelf = shop->shelves[0];
    EXPECT_EQ(shelf.itemType, 4);
    EXPECT_EQ(shelf.randValMin, 0);
    EXPECT_EQ(shelf.randValMax, 80);
    ASSERT_EQ(shelf.items.size(), 2u);
    EXPECT_EQ(shelf.items[0].stock, 3);
    EXPECT_EQ(shelf.items[0].itemCount, 3);
    EXPECT_EQ(shelf.items[1].itemCode, 2);
    EXPECT_EQ(shelf.items[1].itemCount, 0);
    EXPECT_EQ(shop->shelves[1].randValMax, 100);
    // An element without a code keeps the previous one.
    const ShopData* second = data.manager.FindShopData(7, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->sellFactor, 0.25f);
    EXPECT_EQ(data.manager.GetShops().size(), 2u);
    EXPECT_TRUE(data.Report().empty()) << Joined(data.Report());
}

// The second element has no code, keeps 7 from the one before and so has the same key, 7 and level
// 1. It replaces the whole shop and does not merge with it, so the shelf of the first is gone.
TEST(ShopXml, AShopWithTheSameKeyReplacesTheEarlierOne)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable, kShopItems);
    ASSERT_TRUE(data.loader.ReadShopXml(R"(<R>
<ShopData shopCode="7" shopLevel="1"><ShopShelf><ShopItem itemCode="1" itemCount="1"/></ShopShelf></ShopData>
<ShopData shopLevel="1"/>
</R>)", "shops.xml"));
    ASSERT_EQ(data.manager.GetShops().size(), 1u);
    EXPECT_TRUE(data.manager.FindShopData(7, 1)->shelves.empty());
}

// A bad attribute does not fail the read; only the document whose tags do not match returns false.
// Places in XML count columns from 1: after two blanks and the eleven characters of the ShopShelf
// tag, ShopItem begins at column 14. Table reports count columns from 0.
TEST(ShopXml, BadAttributesUnknownItemsAndBrokenDocumentsAreReportedWithTheirPlace)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable, kShopItems);
    ASSERT_TRUE(data.loader.ReadShopXml("<R>\n<ShopData shopCode=\"x7\">\n"
                                        "  <ShopShelf><ShopItem itemCode=\"55\" itemCount=\"2\"/></ShopShelf>\n"
                                        "</ShopData></R>",
                                        "shops.xml"));
    EXPECT_FALSE(data.loader.ReadShopXml("<R><ShopData></R>", "broken.xml"));
    const auto& report = data.Report();
    // Item 55 stands in the first document but is reported last, after the line for broken.xml.
    // Item codes are thus checked once the reading is over, and the place noted while reading is
    // still known by then.
    ASSERT_EQ(report.size(), 3u) << Joined(report);
    EXPECT_CONTAINS(report[0], "shops.xml row 2 column 1 (ShopData shopCode): \"x7\" is not a whole number");
    EXPECT_CONTAINS(report[1], "broken.xml row 1");
    EXPECT_CONTAINS(report[2], "shops.xml row 3 column 14 (ShopItem itemCode): unknown item code 55");
}

// Code 1 exists both as an item and as an equipment skill, so it cannot show which table is asked.
// Code 9 exists in neither, and the wording of its line shows that a shelf of type 4 is checked
// against equipment skills.
TEST(ShopXml, AShelfOfEquipmentSkillsNamesSkillsNotItems)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemTable, kShopItems)
        .Read(&Loader::ReadEquipSkillTable, "1 1 Keen 0 0 0,0,0,0,0 -1 0 51 50 0 1,6,3,0,0\n");
    ASSERT_TRUE(data.loader.ReadShopXml("<R>\n<ShopData shopCode=\"2\">\n"
                                        "  <ShopShelf itemType=\"4\"><ShopItem itemCode=\"1\"/><ShopItem itemCode=\"9\"/>"
                                        "</ShopShelf>\n</ShopData></R>",
                                        "shops.xml"));
    const auto& report = data.Report();
    ASSERT_EQ(report.size(), 1u) << Joined(report);
    EXPECT_CONTAINS(report[0], "unknown equipment skill code 9");
}

// Map spawn tables -----------------------------------------------------------

// Every index entry names a row of its table by id and points at that very
// record, on the record's map; every row is listed once.
template <typename Record>
void ExpectIndexMatchesTable(const char* what, const std::map<int32_t, Record>& table,
                             const CGameDataManager::MapIndex<Record>& index)
{
    // A wrong count does not end the helper, so the loop can still name the row that is at fault.
    // In each entry the key is the map id, and the value pairs the row id with a pointer to the
    // record.
    EXPECT_EQ(index.size(), table.size()) << what;
    for (const auto& entry : index) {
        auto row = table.find(entry.second.first);
        // A failed ASSERT returns from this helper only, and the calling test goes on. GoogleTest
        // allows ASSERT just in functions that return void, so the helper has to stay one.
        ASSERT_NE(row, table.end()) << what << " row " << entry.second.first;
        // Compared before it is read through: a stale pointer is never followed.
        ASSERT_EQ(entry.second.second, &row->second) << what << " row " << entry.second.first;
        EXPECT_EQ(entry.first, row->second.mapId) << what << " row " << entry.second.first;
    }
}

// Pairs each spawn table with the index built from it. Tests call it after a reload, when pointers
// into a replaced table would show up as mismatches.
void ExpectIndexesMatchTables(CGameDataManager& manager)
{
    ExpectIndexMatchesTable("enemies", manager.GetMapEnemies(), manager.GetMapAutoEnemyTable());
    ExpectIndexMatchesTable("objects", manager.GetMapAutoObjs(), manager.GetMapAutoObjTable());
    ExpectIndexMatchesTable("characters", manager.GetMapNPCs(), manager.GetMapAutoNPCTable());
    ExpectIndexMatchesTable("lairs", manager.GetMapLairs(), manager.GetMapAutoBornPosTable());
}


// Role 101 without skills or drop items. Enemy and lair rows name it so that their role code is
// known and the tests can expect an empty report.
const char* const kSpawnRoles =
    "101 1 0 0 0 0 0 0 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 -1\n";

// The same cell 7,3 is used twice to show the difference: as a flag range it is sorted to 3 and 7,
// as a position it stays x 7, y 3. The level cell 9,2 is sorted to 2 and 9. The remaining number
// starts as a copy of the count, 4 in the first row and 0 in the second.
TEST(MapSpawnTables, PairsAreSortedWhereTheTablesSayAndCountsAreCopied)
{
    GameDataFromText data;
    data.Read(&Loader::ReadRoleTable, kSpawnRoles)
        .Read(&Loader::ReadMapEnemyTable,
              "1 2 5 7,3 7,3 101 4 9,2 -1 1 6\n"
              "2 2 -1 0,0 0,0 101 0 1,1 0 0 0\n");
    const MapEnemyData* enemy = data.manager.FindMapEnemyData(1);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->mapId, 2);
    EXPECT_EQ(enemy->flagIndex, 5);
    EXPECT_EQ(enemy->flagMin, 3);
    EXPECT_EQ(enemy->flagMax, 7);
    EXPECT_EQ(enemy->posX, 7);
    EXPECT_EQ(enemy->posY, 3);
    EXPECT_EQ(enemy->levelMin, 2);
    EXPECT_EQ(enemy->levelMax, 9);
    EXPECT_EQ(enemy->spreadRadius, -1);
    EXPECT_EQ(enemy->count, 4);
    EXPECT_EQ(enemy->remaining, 4);
    EXPECT_EQ(enemy->enemyCol9, 1);
    EXPECT_EQ(enemy->aiCode, 6);
    EXPECT_EQ(data.manager.FindMapEnemyData(2)->remaining, 0);
    EXPECT_TRUE(data.Report().empty()) << Joined(data.Report());
}

// Column 7 of a lair is its limit. The first lair has 0 there, which means no limit, so it may
// create from the start. The second has 3, which is copied to remaining, and it may no longer
// create once that reaches 0.
TEST(MapSpawnTables, LairsAndAutomaticObjectsKnowWhenTheyMayCreate)
{
    GameDataFromText data;
    data.Read(&Loader::ReadRoleTable, kSpawnRoles)
        .Read(&Loader::ReadMapObjectTable, "1 chest 1 0,0,0,0 1.0 -1 0 0,0,0,0,0 0 0 a null null\n")
        .Read(&Loader::ReadMapLairTable,
              "1 3 -1 0,0 10,20 101 3,1 0 2 1 500 50 -1 0 1\n"
              "2 3 -1 0,0 10,20 101 1,1 3 2 1 500 50 100 0 0\n")
        .Read(&Loader::ReadMapAutoObjTable, "1 3 -1 0,0 5,5 1 2 4 8 3 -1 1,2,3,4,5\n");
    MapEnemyLairData* unlimited = data.manager.FindMapEnemyLairData(1);
    EXPECT_EQ(unlimited->levelMin, 1);
    EXPECT_EQ(unlimited->levelMax, 3);
    EXPECT_EQ(unlimited->radius, -1);
    EXPECT_EQ(unlimited->lairCol14, 1);
    EXPECT_TRUE(unlimited->MayCreate());
    MapEnemyLairData* limited = data.manager.FindMapEnemyLairData(2);
    EXPECT_EQ(limited->remaining, 3);
    limited->remaining = 0;
    EXPECT_FALSE(limited->MayCreate());

    MapAutoObjData* object = data.manager.FindMapAutoObjData(1);
    EXPECT_EQ(object->created, 0);
    EXPECT_EQ(object->autoCol7Copy, 4);
    EXPECT_EQ(object->autoCol8, 8);
    EXPECT_EQ(object->objectParam, 3);
    EXPECT_EQ(object->autoParams[4], 5);
    EXPECT_TRUE(object->MayCreate());
    // Automatic objects count upwards, not down as lairs do. The limit is 2 in column 6, so
    // creation is allowed at 0 and refused when created reaches 2. The pointer leads to the
    // manager's own record, so the change is made in the table itself.
    object->created = 2;
    EXPECT_FALSE(object->MayCreate());
    EXPECT_TRUE(data.Report().empty()) << Joined(data.Report());
}

// The file names row 40 before row 9, both on map 12, and the index must still give 9 first, so
// its order comes from the row ids and not from the file. Row 15 is on map 13 and must not appear
// in the range.
TEST(MapSpawnTables, PerMapIndexesListRowsInAscendingRowId)
{
    GameDataFromText data;
    data.Read(&Loader::ReadMapNPCTable,
              "40 12 -1 0,0 0,0 301 2 0 0\n"
              "9 12 -1 0,0 0,0 302 -1 1 0\n"
              "15 13 -1 0,0 0,0 303 0 0 0\n");
    auto& index = data.manager.GetMapAutoNPCTable();
    auto range = index.equal_range(12);
    std::vector<int32_t> ids;
    for (auto it = range.first; it != range.second; ++it) {
        ids.push_back(it->second.first);
        EXPECT_EQ(it->second.second, data.manager.FindMapNPCData(it->second.first));
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 40}));
    EXPECT_EQ(index.count(13), 1u);
    EXPECT_EQ(data.manager.FindMapNPCData(9)->hidden, 1);
    EXPECT_EQ(data.manager.FindMapNPCData(9)->facing, -1);
}

// A spawn table is replaced as a whole, also when the rows have different ids: row 1 is gone after
// the second read. Both rows are on map 1, so an entry left over in the index would be caught by
// the comparison below.
TEST(MapSpawnTables, AReadReplacesTheTableAndItsIndex)
{
    GameDataFromText data;
    data.Read(&Loader::ReadMapNPCTable, "1 1 -1 0,0 0,0 301 0 0 0\n")
        .Read(&Loader::ReadMapNPCTable, "2 1 -1 0,0 0,0 301 0 0 0\n");
    EXPECT_EQ(data.manager.FindMapNPCData(1), nullptr);
    EXPECT_NE(data.manager.FindMapNPCData(2), nullptr);
    ExpectIndexesMatchTables(data.manager);
}

// Bad values are replaced and the row is kept. The single 4 is paired with 0 and sorted to 0 and
// 4, and facings 9 and 12 both become -1.
TEST(MapSpawnTables, BadPairsFacingsAndUnknownCodesAreReported)
{
    GameDataFromText data;
    data.Read(&Loader::ReadMapNPCTable, "1 1 -1 4 0,0 301 9 0 0\n")
        .Read(&Loader::ReadMapAutoObjTable, "1 1 -1 0,0 5,5 8 0 0 0 12 -1 0,0,0,0,0\n")
        .Read(&Loader::ReadMapEnemyTable, "1 1 -1 0,0 0,0 555 1 1,1 0 0\n");
    const MapNPCData* npc = data.manager.FindMapNPCData(1);
    EXPECT_EQ(npc->flagMin, 0);
    EXPECT_EQ(npc->flagMax, 4);
    EXPECT_EQ(npc->facing, -1);
    EXPECT_EQ(data.manager.FindMapAutoObjData(1)->objectParam, -1);
    const auto& report = data.Report();
    // The first four lines come in the order of the reads, as each row is taken apart. The two
    // unknown codes follow at the end, the object before the role, because codes are looked up
    // after all the tables have been read.
    ASSERT_EQ(report.size(), 6u) << Joined(report);
    EXPECT_CONTAINS(report[0], "row 1 column 3 (flagRange): \"4\" holds 1 numbers where two belong");
    EXPECT_CONTAINS(report[1], "row 1 column 6 (facing): facing 9 is outside -1..7");
    EXPECT_CONTAINS(report[2], "row 1 column 9 (objectParam): facing 12 is outside -1..7");
    EXPECT_CONTAINS(report[3], "row 1 column 10 (aiCode): short row: 10 columns of 11");
    EXPECT_CONTAINS(report[4], "row 1 column 5 (objectCode): unknown map object code 8");
    EXPECT_CONTAINS(report[5], "row 1 column 5 (roleCode): unknown role code 555");
}

// Loading through the registry -------------------------------------------------

class LoadFromFiles : public ::testing::Test {
protected:
    // Gives every registry key a path and an empty file, so a test writes or removes only the
    // files it is about. GoogleTest builds a new fixture for each test, so no table or file
    // carries over.
    void SetUp() override
    {
        const char* const keys[][2] = {
            {"RoleDataFile", "role.txt"},          {"ItemDataFile", "item.txt"},
            {"ItemEffectFile", "effect.txt"},      {"PublicDropItemFile", "drop.txt"},
            {"SkillDataFile", "skill.txt"},        {"AttackSetDataFile", "attack.txt"},
            {"ShopDataXML", "shop.xml"},           {"PrescriptionDataFile", "presc.txt"},
            {"ItemComponentFile", "comp.txt"},     {"SoulDataFile", "soul.txt"},
            {"DefaultModDataFile", "mod.txt"},     {"MapObjectDataFile", "obj.txt"},
            {"EquipSkillDataFile", "eqskill.txt"}, {"MapEnemyDataFile", "enemy.txt"},
            {"MapAutoObjDataFile", "auto.txt"},    {"MapNPCDataFile", "npc.txt"},
            {"MapEnemyLairFile", "lair.txt"},
        };
        for (const auto& key : keys) {
            registry.SetString(key[0], dir / key[1]);
            dir.Write(key[1], "");
        }
        // Has to come after the loop, which has just written shop.xml empty. An empty text table
        // is valid, but an XML document needs a root element.
        dir.Write("shop.xml", "<Shops/>");
    }
    // Members are built in this order and destroyed in reverse, so the directory with the table
    // files outlives the file system, the registry and the manager.
    TestSupport::ScratchDir dir;
    CPackFileSystem files;
    CConfigFile registry;
    CGameDataManager manager;
};

TEST_F(LoadFromFiles, EmptyTablesLoadWithoutAReport)
{
    EXPECT_TRUE(manager.LoadAll(registry));
    EXPECT_TRUE(manager.GetLoadReport().empty()) << Joined(manager.GetLoadReport());
}

// The attack set file lies between the other two in the load order. Item 5 was read before it and
// stays, character row 1 would have been read after it and is absent, and the single report line
// shows that the load stops at the first missing file.
TEST_F(LoadFromFiles, AMissingFileStopsTheLoadAndKeepsWhatWasRead)
{
    dir.Write("item.txt", "5 Herb m 1 p 1 0 0 0 0 0 0\n");
    dir.Write("npc.txt", "1 1 -1 0,0 0,0 301 0 0 0\n");
    std::remove((dir / "attack.txt").c_str());
    EXPECT_FALSE(manager.LoadAll(registry));
    EXPECT_NE(manager.FindItemBase(5), nullptr);
    EXPECT_EQ(manager.FindMapNPCData(1), nullptr);
    ASSERT_EQ(manager.GetLoadReport().size(), 1u);
    EXPECT_CONTAINS(manager.GetLoadReport()[0], "attack.txt\" (registry key \"AttackSetDataFile\")");
}

// Only the role key is set, and the one line names the item key, so the role table is loaded first
// and the item table directly after it. The keys missing after that are not reached.
TEST_F(LoadFromFiles, AnAbsentKeyStopsTheLoadAsAMissingFileDoes)
{
    CConfigFile partial;
    partial.SetString("RoleDataFile", dir / "role.txt");
    EXPECT_FALSE(manager.LoadAll(partial));
    ASSERT_EQ(manager.GetLoadReport().size(), 1u);
    EXPECT_CONTAINS(manager.GetLoadReport()[0], "no key \"ItemDataFile\"");
}

// Spawn tables are swapped in together or not at all. Because the indexes hold pointers into the
// tables, replacing some tables before a later file fails could leave an index pointing at records
// that are gone.
TEST_F(LoadFromFiles, AMissingSpawnFileKeepsEveryEarlierTableAndIndexWhole)
{
    dir.Write("role.txt", kSpawnRoles);
    dir.Write("obj.txt", "1 chest 1 0,0,0,0 1.0 -1 0 0,0,0,0,0 0 0 a null null\n");
    dir.Write("enemy.txt", "1 4 -1 0,0 0,0 101 2 1,1 0 0 0\n3 5 -1 0,0 0,0 101 1 1,1 0 0 0\n");
    dir.Write("auto.txt", "1 4 -1 0,0 5,5 1 2 4 8 3 -1 1,2,3,4,5\n");
    dir.Write("npc.txt", "1 4 -1 0,0 0,0 301 0 0 0\n");
    dir.Write("lair.txt", "1 4 -1 0,0 10,20 101 1,1 3 2 1 500 50 100 0 0\n");
    ASSERT_TRUE(manager.LoadAll(registry)) << Joined(manager.GetLoadReport());
    ExpectIndexesMatchTables(manager);
    EXPECT_EQ(manager.GetMapAutoEnemyTable().count(4), 1u);

    // A repeat load whose first three files changed and whose last is gone.
    dir.Write("enemy.txt", "2 4 -1 0,0 0,0 101 2 1,1 0 0 0\n");
    dir.Write("auto.txt", "");
    dir.Write("npc.txt", "2 6 -1 0,0 0,0 301 0 0 0\n");
    std::remove((dir / "lair.txt").c_str());
    // The lair file is the last of the four, so the three changed files have been read by the time
    // the load fails. The old state must still show: enemy 3 is present and enemy 2 is not, the
    // object from the now empty file is still there, and the character index knows map 4 but not
    // map 6.
    EXPECT_FALSE(manager.LoadMapData(registry));
    ExpectIndexesMatchTables(manager);
    EXPECT_NE(manager.FindMapEnemyData(3), nullptr);
    EXPECT_EQ(manager.FindMapEnemyData(2), nullptr);
    EXPECT_NE(manager.FindMapAutoObjData(1), nullptr);
    EXPECT_EQ(manager.GetMapAutoNPCTable().count(4), 1u);
    EXPECT_EQ(manager.GetMapAutoNPCTable().count(6), 0u);

    // Once every file reads again, everything is replaced at once.
    dir.Write("lair.txt", "");
    // An empty lair file is enough for success, since only a missing file stops the load. The
    // three changes written earlier take effect now, and the empty files clear the automatic
    // objects and the lairs.
    EXPECT_TRUE(manager.LoadMapData(registry));
    ExpectIndexesMatchTables(manager);
    EXPECT_EQ(manager.FindMapEnemyData(3), nullptr);
    EXPECT_NE(manager.FindMapEnemyData(2), nullptr);
    EXPECT_TRUE(manager.GetMapAutoObjs().empty());
    EXPECT_EQ(manager.GetMapAutoNPCTable().count(6), 1u);
    EXPECT_TRUE(manager.GetMapAutoBornPosTable().empty());
}

} // namespace
