// Lookups of the game-data manager: level fallbacks, item and soul queries,
// the whole sample game loaded through the resource registry, and the
// role-state sprites made through the graphics facade against a display
// that keeps surfaces in memory and records draws.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

using Loader = CGameDataTableLoader;

// Role 7 at levels 3 and 5; skill 9 at levels 1 and 4; prescriptions 20
// (level 0 only) and 21 (level -1 only); equipment skill 30 at level 2.
const char* const kRoles =
    "7 3 30 0 0 0 0 0 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1\n"
    "7 5 50 0 0 0 0 0 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1\n";
// No row stands at level 0 or below, so a downward search from 0 has nothing to find, although
// level 1 lies just above.
const char* const kSkills =
    "9 1 Low 0 0,0,0,0,0 0 0 0 0 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "9 4 High 0 0,0,0,0,0 0 0 0 0 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n";
// The row at level -1 is there to show where the downward search stops: it can be asked for by its
// exact level but not reached from above.
const char* const kPrescriptions =
    "20 0 AtZero 0 0 0,0 0,0 0 -1 0\n"
    "21 -1 AtMinusOne 0 0 0,0 0,0 0 -1 0\n";
const char* const kEquipSkills = "30 2 Edge 0 0 0,0,0,0,0 -1 0 0 0 0\n";

// Read returns the object it is called on, so the tables are chained. They are parsed from the
// strings above, which keeps these tests independent of the sample game's files.
class LevelFallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.Read(&Loader::ReadRoleTable, kRoles)
            .Read(&Loader::ReadSkillTable, kSkills)
            .Read(&Loader::ReadPrescriptionTable, kPrescriptions)
            .Read(&Loader::ReadEquipSkillTable, kEquipSkills);
    }
    GameDataFromText data;
};

// The level is passed by reference and is both question and answer: the caller learns from it
// which row was used.
TEST_F(LevelFallback, RoleDataSearchesDownThenUpAndWritesTheLevelBack)
{
    struct Case {
        int asked;
        int found; // -1: nothing
        int written;
    };
    // The very large and very small levels guard the arithmetic. Stepping one level at a time from
    // two billion would take far too long, and stepping past either end of the integer range would
    // overflow.
    const Case cases[] = {
        {3, 3, 3},    // exact
        {4, 3, 3},    // between two rows: the lower one
        {1, 3, 3},    // below the first: down to -1, then up from 0
        {-5, 3, 3},   // below zero: straight up
        {120, 5, 5},  // above the last
        {2000000000, 5, 5},
        {INT32_MAX, 5, 5},
        {INT32_MIN, 3, 3},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because the call overwrites it.
        int level = c.asked;
        const RoleData* role = data.manager.FindRoleData(7, level);
        ASSERT_NE(role, nullptr) << "asked " << c.asked;
        EXPECT_EQ(level, c.written) << "asked " << c.asked;
        // The str column is ten times the row's level, 30 at level 3 and 50 at level 5, so it
        // identifies the row independently of the level written back.
        EXPECT_EQ(role->str, c.found * 10) << "asked " << c.asked;
    }
    // For an unknown code both searches fail. The result is null, but the level is still
    // overwritten: it ends at 99 and not at the 4 that was asked for.
    int level = 4;
    EXPECT_EQ(data.manager.FindRoleData(8, level), nullptr);
    EXPECT_EQ(level, 99);
}

// Unlike roles, skills have no upward search: level 0 finds nothing even though a row exists at
// level 1. The level found is reported through a separate argument, so the one asked for stays
// unchanged.
TEST_F(LevelFallback, SkillDataSearchesOnlyDownward)
{
    struct Case {
        int asked;
        const char* name; // null: nothing
        int foundLevel;
    };
    const Case cases[] = {
        {1, "Low", 1}, {3, "Low", 1}, {4, "High", 4}, {40, "High", 4}, {0, nullptr, -1}, {-3, nullptr, -1},
        {2000000000, "High", 4}, {INT32_MAX, "High", 4}, {INT32_MIN, nullptr, -1},
    };
    for (const Case& c : cases) {
        // 77 is a value no case expects, so reading -1 afterwards proves that a miss writes the
        // argument too.
        int foundLevel = 77;
        const SkillData* skill = data.manager.FindSkillDataLevel(9, c.asked, foundLevel);
        EXPECT_EQ(foundLevel, c.foundLevel) << "asked " << c.asked;
        // The shorter lookup must return the very same row, or null in the same cases.
        EXPECT_EQ(data.manager.FindSkillData(9, c.asked), skill);
        if (!c.name) {
            EXPECT_EQ(skill, nullptr) << "asked " << c.asked;
            // The remaining checks dereference the skill, so cases that expect nothing end here.
            continue;
        }
        ASSERT_NE(skill, nullptr) << "asked " << c.asked;
        EXPECT_EQ(skill->name, c.name);
        EXPECT_EQ(skill->code, 9);
    }
}

// Both tables search downward and end at 0. Prescription 20 is reached from 7 at level 0;
// prescription 21 is missed from 0 and 5, though its exact level -1 works. Equipment skill 30
// exists at level 2, so 9 finds it and 1 does not.
TEST_F(LevelFallback, PrescriptionsAndEquipmentSkillsStopAtLevelZero)
{
    EXPECT_NE(data.manager.FindPrescription(20, 0), nullptr);
    EXPECT_NE(data.manager.FindPrescription(20, 7), nullptr);
    EXPECT_EQ(data.manager.FindPrescription(21, 0), nullptr);
    EXPECT_EQ(data.manager.FindPrescription(21, 5), nullptr);
    EXPECT_NE(data.manager.FindPrescription(21, -1), nullptr);
    EXPECT_NE(data.manager.FindEquipSkillData(30, 9), nullptr);
    EXPECT_EQ(data.manager.FindEquipSkillData(30, 1), nullptr);
    EXPECT_NE(data.manager.FindPrescription(20, 2000000000), nullptr);
    EXPECT_EQ(data.manager.FindPrescription(21, 2000000000), nullptr);
}

// The manager registers in its constructor and withdraws in its destructor, hence the inner scope.
// The first check also requires that no earlier test has left a manager behind.
TEST(GameDataManager, RegistersItselfForItsLifetime)
{
    EXPECT_EQ(CGameDataManager::GetSingletonPtr(), nullptr);
    {
        CGameDataManager manager;
        EXPECT_EQ(CGameDataManager::GetSingletonPtr(), &manager);
        EXPECT_EQ(&CGameDataManager::GetSingleton(), &manager);
        EXPECT_NE(manager.GetItemInfoBoard(), nullptr);
    }
    EXPECT_EQ(CGameDataManager::GetSingletonPtr(), nullptr);
}

// For code 4 the row of level 2 comes first in the text, yet the name is that of level 0, so the
// level decides and not the file order. A level of -1 counts as well.
TEST(GameDataManager, DefaultModNameIsThatOfTheLowestLevel)
{
    GameDataFromText data;
    data.Read(&Loader::ReadDefaultModTable,
              "4 2 1000 Second 1 -1 0 null 0\n"
              "4 0 1000 Zeroth 1 -1 0 null 0\n"
              "5 -1 1000 MinusOne 1 -1 0 null 0\n");
    ASSERT_NE(data.manager.FindDefaultModName(4), nullptr);
    EXPECT_EQ(*data.manager.FindDefaultModName(4), "Zeroth");
    EXPECT_EQ(*data.manager.FindDefaultModName(5), "MinusOne");
    EXPECT_EQ(data.manager.FindDefaultModName(6), nullptr);
    // The data lookup has no fallback: level 1 gives null although levels 0 and 2 exist.
    EXPECT_EQ(data.manager.FindDefaultModData(4, 1), nullptr);
    EXPECT_NE(data.manager.FindDefaultModData(4, 2), nullptr);
}

// The key is the second column of a row, here 901, and not the 12 in front of it.
TEST(GameDataManager, ComponentMaterialsAreFoundByTheProductCode)
{
    GameDataFromText data;
    data.Read(&Loader::ReadItemComponentTable, "11 900 5,1\n12 901 7,2 6,3\n");
    const auto* materials = data.manager.FindComponentMaterials(901);
    ASSERT_NE(materials, nullptr);
    ASSERT_EQ(materials->size(), 2u);
    // The text lists 7,2 before 6,3, but 6,3 comes out first, so callers cannot rely on the order
    // of the file.
    EXPECT_EQ((*materials)[0], std::make_pair(6, 3));
    EXPECT_EQ(data.manager.FindComponentMaterials(12), nullptr);
}

// For kind 4 the slot also depends on classParams[4]: 0 and 1 lead to slot 0, 2 and 3 to slot 1.
// Kind 2 counts as equipment but has no slot, so being equipment does not promise a valid slot
// number.
TEST(ItemQueries, EquipmentKindsSlotsAndGroups)
{
    struct Case {
        int kind;
        int subSlot;
        bool equipment;
        int equipSlot;
        int group; // the one group holding the kind, -1 none
    };
    const Case cases[] = {
        {0, 0, false, -1, 0}, {1, 0, true, 3, 1},  {2, 0, true, -1, 1}, {3, 0, true, 4, 1},
        {4, 0, true, 0, 1},   {4, 1, true, 0, 1},  {4, 2, true, 1, 1},  {4, 3, true, 1, 1},
        {5, 0, false, -1, 3}, {9, 0, false, -1, 3}, {10, 0, true, 2, 1}, {11, 0, true, 5, 2},
        {12, 0, false, -1, 3}, {13, 0, false, -1, 3}, {14, 0, false, -1, -1},
    };
    CGameDataManager manager;
    for (const Case& c : cases) {
        ItemData item;
        item.equipKind = c.kind;
        item.classParams[4] = c.subSlot;
        EXPECT_EQ(item.IsEquipment(), c.equipment) << "kind " << c.kind;
        EXPECT_EQ(IsEquipmentKind(c.kind), c.equipment) << "kind " << c.kind;
        EXPECT_EQ(manager.IsEquipment(&item), c.equipment) << "kind " << c.kind;
        EXPECT_EQ(item.GetEquipSlot(), c.equipSlot) << "kind " << c.kind << " sub-slot " << c.subSlot;
        // The loop runs past both ends of the group numbers, where nothing may match. The test for
        // c.group >= 0 is needed because kind 14 is marked with -1, which would otherwise expect a
        // match in group -1.
        for (int group = -2; group <= 5; ++group)
            EXPECT_EQ(ItemKindInGroup(group, c.kind), c.group >= 0 && group == c.group) << "kind " << c.kind << " group " << group;
    }
    EXPECT_FALSE(manager.IsEquipment(nullptr));
    EXPECT_TRUE(IsGoodsKindGroup(0));
    EXPECT_TRUE(IsGoodsKindGroup(3));
    EXPECT_FALSE(IsGoodsKindGroup(1));
}

TEST(ItemQueries, ClassAndGradeDecideUseAndSale)
{
    struct Case {
        int itemClass;
        int grade;
        bool usable;
        bool sellable;
    };
    // Use follows the class: 1 and 8 are usable here whatever their grade. Sale follows the grade:
    // class 1 can be sold at grade 1 but not at grade 0, and grade 3 cannot be sold either.
    const Case cases[] = {
        {0, 1, false, true}, {1, 1, true, true}, {3, 2, false, true},
        {9, 1, false, true}, {8, 3, true, false}, {1, 0, true, false},
    };
    for (const Case& c : cases) {
        ItemData item;
        item.itemClass = c.itemClass;
        item.grade = c.grade;
        EXPECT_EQ(item.IsUsable(), c.usable) << "class " << c.itemClass;
        EXPECT_EQ(item.CanBeSold(), c.sellable) << "class " << c.itemClass << " grade " << c.grade;
    }
}

TEST(ItemQueries, ExtraEffectsAreTheRolledRowsWithAValueOrOfType3)
{
    ItemData item;
    item.equipKind = 1;
    // The third field is the value. The first row has 12 there but stays out because of the 100 in
    // its fourth field. The third row has no value and is not of type 3, so rows two, four and
    // five make up the count of 3.
    item.effectRows = {
        {1, 0, 12, 100, 0}, // fixed
        {0, 0, 3, 60, 2},   // extra
        {5, 0, 0, 40, 0},   // no value
        {3, 0, 0, 50, 0},   // type 3 counts without a value
        {3, 0, 4, 50, 0},   // extra
    };
    EXPECT_EQ(item.CountExtraEffects(), 3);
    // The same rows count for nothing once the item is no longer equipment.
    item.equipKind = 0;
    EXPECT_EQ(item.CountExtraEffects(), 0);
}

TEST(SoulQueries, BoundEntryAndBindingTestFollowTheItemKind)
{
    // The three rows share code 3 and build one soul, filling its slots 7, 2 and 5. The weapon row
    // ends after its name and so brings no effects.
    GameDataFromText data;
    data.Read(&Loader::ReadSoulTable,
              "3 Ghost 101 -1 0 0 0 0,0,0,0,0 7 Charm 1,9,3,0,0\n"
              "3 Ghost 101 -1 0 0 0 0,0,0,0,0 2 Ring 1,8,4,0,0\n"
              "3 Ghost 101 -1 0 0 0 0,0,0,0,0 5 Weapon\n");
    const SoulData* soul = data.manager.FindSoulData(3);
    ASSERT_NE(soul, nullptr);

    struct Case {
        int kind;
        int subSlot;
        int boundSlot; // -1: no entry
        bool bindable;
    };
    // Kind 4 takes its slot from the sub-slot: 2 leads to slot 2, while 9 is out of range and
    // gives no entry. Slots 1 and 6 have no row, yet their entry is still returned, so a non-null
    // entry does not mean the slot has effects. Of these items just the ring in slot 2 can be
    // bound.
    const Case cases[] = {
        {11, 0, 7, false}, // the charm has an entry but is never a binding slot
        {4, 2, 2, true},   {4, 1, 1, false}, {4, 5, 5, false}, {4, 9, -1, false},
        {1, 0, 5, false},  // the weapon slot has no effects
        {3, 0, 6, false},  {2, 0, -1, false}, {0, 0, -1, false},
    };
    for (const Case& c : cases) {
        ItemData item;
        item.equipKind = c.kind;
        item.classParams[4] = c.subSlot;
        item.soulCode = 3;
        // The call takes no manager, yet the result points into the soul table of the one built
        // above. That manager must stay alive for as long as the entry is used.
        const SoulSlot* entry = item.GetBoundSoulEntry();
        if (c.boundSlot < 0)
            EXPECT_EQ(entry, nullptr) << "kind " << c.kind << " sub-slot " << c.subSlot;
        else
            EXPECT_EQ(entry, &soul->slots[c.boundSlot]) << "kind " << c.kind << " sub-slot " << c.subSlot;
        EXPECT_EQ(soul->HasEntryForItemSlot(&item), c.bindable) << "kind " << c.kind << " sub-slot " << c.subSlot;
    }
    EXPECT_FALSE(soul->HasEntryForItemSlot(nullptr));

    // Two ways to have no entry although kind 11 has a slot: no soul code was set, or the code,
    // 99, is not in the table.
    ItemData unbound;
    unbound.equipKind = 11;
    EXPECT_EQ(unbound.GetBoundSoulEntry(), nullptr);
    unbound.soulCode = 99;
    EXPECT_EQ(unbound.GetBoundSoulEntry(), nullptr);
}

// The order of the members matters. The working folder is set before the file system and the
// configuration are built, and the manager comes last because LoadAll needs a configuration to be
// present.
class SampleGame : public ::testing::Test {
protected:
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    CGameConfig config;
    CGameDataManager manager;
};

TEST_F(SampleGame, LoadsEveryTableWithoutAnErrorLine)
{
    EXPECT_TRUE(manager.LoadAll());
    // Each line of the load report becomes a failure of its own, so the output names the rows at
    // fault instead of just saying that loading failed.
    for (const std::string& line : manager.GetLoadReport()) ADD_FAILURE() << line;

    // Asks one level above the last, so the search falls back to 5 and writes that into the
    // variable.
    int level = 6;
    const RoleData* hero = manager.FindRoleData(0, level);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(level, 5) << "the last level";
    EXPECT_EQ(hero->skills.size(), 12u) << "slash, whirlwind, heal, the three cuts, the charged thrust, their combo, "
                                           "the heavy cut and the skill tree's three passives";

    const ItemData* sword = manager.FindItemBase(1001);
    ASSERT_NE(sword, nullptr);
    EXPECT_TRUE(sword->IsEquipment());
    EXPECT_EQ(sword->effectRows.size(), 3u);
    EXPECT_EQ(sword->bone1, "Bip01 R Hand");
    EXPECT_FLOAT_EQ(manager.FindItemBase(1003)->textureScale, 1.5f);
    EXPECT_EQ(manager.FindItemBase(2001)->modifiers.size(), 1u);
    // UseValue and UseCooldown are worked out from the item's loaded data, so this covers more
    // than the parsing of the row.
    EXPECT_EQ(manager.FindItemBase(2001)->UseValue(0), 60) << "the healing potion gives 60 HP";
    EXPECT_EQ(manager.FindItemBase(2001)->UseCooldown(), 3000);

    const SkillData* whirlwind = manager.FindSkillData(2, 3);
    ASSERT_NE(whirlwind, nullptr);
    EXPECT_EQ(whirlwind->attackType, 1);
    EXPECT_TRUE(whirlwind->attackTypeFlag);

    const ShopData* shop = manager.FindShopData(1, 5);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->shelves.size(), 2u);
    EXPECT_EQ(shop->shelves[1].itemType, 4);

    EXPECT_NE(manager.FindSoulData(1), nullptr);
    EXPECT_NE(manager.FindPrescription(501, 1), nullptr);
    EXPECT_NE(manager.FindComponentMaterials(1003), nullptr);
    EXPECT_NE(manager.FindItemComponentGroup(10), nullptr);
    EXPECT_NE(manager.FindDefaultModName(2), nullptr);
    EXPECT_NE(manager.FindPublicDropItemData(1), nullptr);
    EXPECT_NE(manager.FindAttackSetData(1), nullptr);
    EXPECT_NE(manager.FindMapObjectData(2), nullptr);
    EXPECT_NE(manager.FindEquipSkillData(1, 2), nullptr);

    // These tables hold several rows under one map number, so count gives the number of objects
    // placed on that map.
    EXPECT_EQ(manager.GetMapAutoEnemyTable().count(2), 7u);
    EXPECT_EQ(manager.GetMapAutoNPCTable().count(1), 3u) << "the elder, the trader and the smith";
    EXPECT_EQ(manager.GetMapAutoBornPosTable().count(2), 2u);
    EXPECT_EQ(manager.GetMapAutoObjTable().count(1), 4u) << "the chest, the statue, the shrine and the gate";
    EXPECT_EQ(manager.GetMapAutoObjTable().count(2), 2u);
}

TEST(GameDataManager, LoadsNothingWithoutAGameConfiguration)
{
    // A configuration left over from another test would make the load below mean something else,
    // so its absence is checked first.
    ASSERT_EQ(GetGameConfig(), nullptr);
    CGameDataManager manager;
    EXPECT_FALSE(manager.LoadAll());
    EXPECT_TRUE(manager.GetItemBases().empty());
}

// ---- role-state sprites ---------------------------------------------------

using TestSupport::RecordingDisplay;

// The clock handed to the graphics manager. It moves when a test assigns it and keeps its value
// between tests, so a test that depends on the time sets it first.
uint32_t g_tick = 5000;
uint32_t Tick() { return g_tick; }

// The path is relative to the bin folder in which the tests run, and it is also the name the
// sprite and the log lines carry.
std::string RoleStateFile(int state) { return "../Image/RoleState/RoleState" + std::to_string(state) + ".Sprite"; }

// States 7 and 23 have no file and state 5 a damaged one; state n of the
// others has 2 + n % 3 frames of 100 ms, frame i being 4 + i pixels wide.
const std::set<int> kWithoutSprite = {5, 7, 23};

// Builds a scratch game folder and the services a manager needs to load its sprites. The test
// bodies create the manager themselves, after setting the clock, because the sprites are loaded
// and started while it is being constructed.
class RoleStateSprites : public ::testing::Test {
protected:
    RoleStateSprites() { m_graphics.SetDisplay(&m_display); }

    // Static because it runs in the initializer of m_cwd, when m_dir is the one member already
    // built. It returns the folder to switch to.
    static std::string WorkingFolder(const TestSupport::ScratchDir& dir)
    {
        // Writing a file here creates the log folder before m_log is built.
        dir.Write("bin/log/.keep", "");
        for (int state = 0; state < CGameDataManager::kRoleStateCount; ++state) {
            const std::string name = "Image/RoleState/RoleState" + std::to_string(state) + ".Sprite";
            // State 5 gets text in place of a sprite. It is in kWithoutSprite too, so the next
            // line keeps the valid file from replacing it.
            if (state == 5) dir.Write(name, "not a sprite");
            if (kWithoutSprite.count(state)) continue;
            SpriteSource sprite;
            sprite.frameTime = 100;
            // State 1, for example, gets 2 + 1 = 3 frames, which are 4, 5 and 6 pixels wide.
            for (int i = 0; i < 2 + state % 3; ++i) sprite.frames.push_back({0, 0, Picture(4 + i, 4, 0xff00ff00)});
            dir.Write(name, WriteSpriteFile(sprite));
        }
        return dir / "bin";
    }

    // Reads the file again on each call, so lines written since the last call are included.
    std::string Log() const { return TestSupport::ReadFileBytes(m_log.GetFileName()); }

    // m_dir comes before m_cwd, which uses it, and the services follow so that they open their
    // files inside the scratch folder. m_graphics stands last and is destroyed first, while the
    // display it points to still exists.
    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd{WorkingFolder(m_dir)};
    CPackFileSystem m_files;
    CLogSystem m_log;
    RecordingDisplay m_display;
    CGraphicsManager m_graphics{Tick};
};

TEST_F(RoleStateSprites, EachStateWithAFileGetsItsOwnSpritePlayingEndlesslyOnTheRealClock)
{
    g_tick = 5000;
    CGameDataManager manager;
    std::set<const CSpriteAnim*> distinct;
    for (int state = 0; state < CGameDataManager::kRoleStateCount; ++state) {
        const std::shared_ptr<CSpriteAnim> sprite = manager.GetRoleStateSprite(state);
        if (kWithoutSprite.count(state)) {
            EXPECT_EQ(sprite, nullptr) << "state " << state;
            continue;
        }
        ASSERT_NE(sprite, nullptr) << "state " << state;
        EXPECT_EQ(sprite->GetName(), RoleStateFile(state));
        EXPECT_EQ(sprite->GetFrameCount(), 2 + state % 3);
        EXPECT_FALSE(sprite->IsGameClock());
        // The start time equals the clock value at which the manager was built, and a duration of
        // -1 means the sprite does not end by itself.
        EXPECT_EQ(sprite->GetStartTime(), 5000u);
        EXPECT_EQ(sprite->GetDuration(), -1);
        EXPECT_EQ(manager.GetRoleStateSprite(state), sprite) << "every lookup shares the one sprite";
        distinct.insert(sprite.get());
    }
    // 24 states less the three without a sprite leave 21. Counting distinct pointers shows that no
    // two states share a sprite.
    EXPECT_EQ(distinct.size(), 21u);
}

TEST_F(RoleStateSprites, AMissingOrDamagedFileLeavesItsStateEmptyWithALogLine)
{
    CGameDataManager manager;
    // No sprite has been asked for yet, so these lines come from the manager's constructor.
    const std::string log = Log();
    for (int state : kWithoutSprite)
        EXPECT_NE(log.find(RoleStateFile(state) + ": role-state sprite " + std::to_string(state) +
                           " cannot be loaded"),
                  std::string::npos)
            << log;
    EXPECT_NE(log.find(RoleStateFile(5) + ": damaged sprite file"), std::string::npos) << log;
    // State 4 loads properly, and its file name must not appear in the log at all.
    EXPECT_EQ(log.find(RoleStateFile(4)), std::string::npos) << log;
}

TEST_F(RoleStateSprites, AStateOutsideZeroTo23GivesNullAndALogLine)
{
    CGameDataManager manager;
    // -1 and 24 lie just outside the valid range; INT_MIN would show a bounds check that fails on
    // extreme values.
    for (int state : {-1, 24, 1000, INT_MIN}) {
        EXPECT_EQ(manager.GetRoleStateSprite(state), nullptr) << "state " << state;
        // The number is part of the text searched for, so a line left by an earlier pass of the
        // loop cannot satisfy the check.
        EXPECT_NE(Log().find("Role-state sprite " + std::to_string(state) + " asked for"), std::string::npos)
            << "state " << state;
    }
}

TEST_F(RoleStateSprites, TheFacadeAdvancesAndDrawsThem)
{
    g_tick = 5000;
    CGameDataManager manager;
    // 250 ms plus ten minutes is 600250 ms, which is 6002 whole frames of 100 ms. Modulo 2 that is
    // frame 0, modulo 3 it is frame 2.
    g_tick = 5000 + 250 + 10 * 60000;
    // Moving the clock alone changes nothing that is checked here; Update makes the sprites work
    // out their current frame.
    m_graphics.Update();
    // Two frames (state 0) and three frames (state 1) of 100 ms, still
    // going after ten minutes: frame 6002 modulo the frame count.
    EXPECT_EQ(manager.GetRoleStateSprite(0)->GetCurrentFrame(), 0);
    EXPECT_EQ(manager.GetRoleStateSprite(1)->GetCurrentFrame(), 2);
    EXPECT_TRUE(manager.GetRoleStateSprite(1)->IsPlaying());

    m_graphics.DrawSprite(manager.GetRoleStateSprite(1).get(), 40, 30, 1.0f, 1.0f, 0xffffffff);
    ASSERT_EQ(m_display.draws.size(), 1u);
    // The surface name ends in the frame number, so this proves that the current frame was drawn
    // and not the first.
    EXPECT_EQ(m_display.draws[0].name, RoleStateFile(1) + "-2");
}

TEST_F(RoleStateSprites, TheManagerHandsItsSpritesBackWhenItGoes)
{
    // A weak pointer, so that the test itself does not keep the sprite alive and hide who does.
    std::weak_ptr<CSpriteAnim> first;
    {
        CGameDataManager manager;
        first = manager.GetRoleStateSprite(0);
    }
    // The manager is gone by now. The sprite is still held by the graphics manager but no longer
    // plays, which leaves it free to be handed out again.
    m_graphics.Update();
    ASSERT_FALSE(first.expired()) << "kept by the facade for reuse";
    EXPECT_FALSE(first.lock()->IsPlaying());
    CGameDataManager next;
    // The same object comes back, and it must be playing again without the test starting it.
    EXPECT_EQ(next.GetRoleStateSprite(0), first.lock()) << "the next game takes the idle sprite";
    EXPECT_TRUE(next.GetRoleStateSprite(0)->IsPlaying());
}

// Without a graphics manager the constructor must get by on its own, and each lookup gives null
// instead of failing.
TEST(RoleStateSpritesWithoutGraphics, EveryStateIsEmptyAndNothingBreaks)
{
    ASSERT_EQ(GetGraphicsManager(), nullptr);
    CGameDataManager manager;
    for (int state = 0; state < CGameDataManager::kRoleStateCount; ++state)
        EXPECT_EQ(manager.GetRoleStateSprite(state), nullptr);
}

TEST(RoleStateSpritesOfTheSampleGame, AllTwentyFourLoadWithAPictureInEveryFrame)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    // The archive has to be registered before the manager is built, since the sprites are read
    // during its construction.
    ASSERT_EQ(RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg"), 1);
    // Declared before the graphics manager that keeps its address, so it is destroyed after it.
    RecordingDisplay display;
    CGraphicsManager graphics{Tick};
    graphics.SetDisplay(&display);
    CGameDataManager manager;
    for (int state = 0; state < CGameDataManager::kRoleStateCount; ++state) {
        const std::shared_ptr<CSpriteAnim> sprite = manager.GetRoleStateSprite(state);
        ASSERT_NE(sprite, nullptr) << "state " << state;
        ASSERT_GT(sprite->GetFrameCount(), 0);
        // An ASSERT, because the next line dereferences the current frame.
        ASSERT_NE(sprite->GetCurrent(), nullptr);
        EXPECT_NE(sprite->GetCurrent()->surface, nullptr) << "state " << state;
    }
}

} // namespace
