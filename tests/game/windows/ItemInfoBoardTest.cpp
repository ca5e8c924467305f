#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/data/GameDataManager.h"
#include "game/data/GameDataRecords.h"
#include "game/data/ItemData.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/ItemInfoBoard.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/windows/WindowsTestSupport.h"

namespace {

using Rows = std::vector<std::pair<int32_t, int32_t>>;   // (text style, string id)

Rows RowsOf(const CItemInfoBoard& board)
{
    Rows rows;
    for (const CItemInfoBoard::Line& line : board.GetLines()) rows.emplace_back(line.style, line.stringId);
    return rows;
}

class ItemInfoBoardTest : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        WindowsTest::Fixture::SetUp();
        m_dir.Write("Strings.txt", "200\t%dHP\n14\t%.1fs\n11\tPower:%d\n1001\t%s\tPlainText\n");
        m_dir.Write("Styles.txt", "122\tPlainText\t0,0\t255,255,255\t0\t2\t0\n"
                                  "124\tPlainText\t0,0\t255,255,255\t0\t2\t0\n");
        ASSERT_TRUE(m_graphics.LoadStrings("..\\Strings.txt"));
        ASSERT_TRUE(m_graphics.LoadTextStyles("..\\Styles.txt"));
    }
    CGameDataManager data;
    CItemInfoBoard& board = *data.GetItemInfoBoard();
};

TEST_F(ItemInfoBoardTest, AHealingItemShowsItsNameKindAndOneLinePerValueSet)
{
    ItemData potion;
    potion.name = "Potion";
    potion.itemClass = 1;
    potion.classParams[0] = 50;
    board.ShowItem(&potion, 100, 100, 0, -1.0f, false);
    EXPECT_EQ(RowsOf(board), (Rows{{100, -1}, {101, 80}, {102, 200}}));
    // One list line: the base height and 16 px.
    EXPECT_EQ(board.GetLastRect(), VyLib::IntRect(100, 100, 360, 176));

    // In a shop the price comes first and moves the list 6 px down.
    board.ShowItem(&potion, 100, 100, 0, 1.0f, false);
    EXPECT_EQ(RowsOf(board), (Rows{{100, -1}, {101, 80}, {106, 64}, {102, 200}}));
    EXPECT_EQ(board.GetLines().back().y, 106);
}

TEST_F(ItemInfoBoardTest, AnAttackSkillShowsItsHeaderCostsAndPowers)
{
    SkillData slash;
    slash.name = "Slash";
    slash.skillCase = 0;
    slash.type = 0;
    slash.MP = 5;
    slash.cooldown = 1500;
    slash.skillCol19 = 0;
    slash.skillParams[0] = 30;
    slash.skillParams[1] = -1;
    board.ShowSkill(&slash, 0, 0, 2, 0, false);
    EXPECT_EQ(RowsOf(board), (Rows{{121, -1}, {120, -1}, {123, -1}, {124, 14}, {122, 15}, {122, 11}}));
    EXPECT_EQ(board.GetLines()[3].text, "1.5s");
    EXPECT_EQ(board.GetLines()[5].text, "Power:30");

    // A skill of a type with no body shows only its header.
    slash.type = 7;
    board.ShowSkill(&slash, 0, 0, 2, 0, false);
    EXPECT_EQ(RowsOf(board), (Rows{{121, -1}, {120, -1}, {123, -1}, {124, 14}}));
}

TEST(ItemInfoBoardAnchor, TheAnchorPlacesTheBoardAroundThePoint)
{
    struct Case {
        int32_t anchor;
        VyLib::IntPos at;
    } cases[] = {{0, {100, 100}}, {1, {100, 75}}, {2, {100, 50}}, {3, {80, 100}}, {4, {80, 75}}, {8, {60, 50}}};
    for (const Case& c : cases) EXPECT_EQ(CItemInfoBoard::Anchor(100, 100, 40, 50, c.anchor), c.at) << c.anchor;
}

} // namespace

// The board over game data read from tables, with a string table whose
// pieces name themselves so that the composed lines can be read back.
namespace {

using Loader = CGameDataTableLoader;

const char* const kPieces =
    "0\t%s\n9\tLv%d\n11\tPower:%d\n12\tInner:%d\n14\t%.1fs\n15\t%s/%s\n16\tchain%d\n36\t%\n"
    "49\tExp\n50\tLevelUp\n51\tUse:\n52\tSkillPt\n53\tAbilityPt\n54\tPoints\n"
    "64\tPrice%d\n65\tBuys%d\n66\tNoPrice\n67\tNoSale\n190\tPassive\n191\tGrowing\n"
    "300\tcase0:\n410\tU0\n411\tU1\n430\tQ0\n431\tQ1\n432\tQ2\n500\tOuter\n511\tNear\n"
    "540\tHP\n541\tMP\n542\tMOR\n550\tStr\n551\tInt\n552\tVit\n553\tSpd\n554\tCon\n"
    "555\tAVeryLongAttributeNameToo\n"
    "603\thit:\n604\tcrit:\n606\t_odds\n608\t[\n609\t]\n620\tall:\n625\tthen\n660\ts\n"
    "801\talways:\n802\tticks%d:\n803\tfor%.1fs:\n804\tattacking:\n810\tif0:\n811\tif1:\n840\tP0\n841\tP1\n"
    "1001\t%s\tPlainText\n1070\t%d/%d\tPairText\n1082\t%d\tNumText\n";

const char* const kStyles =
    "122\tPlainText\t0,0\t255,255,255\t0\t2\t0\n127\tPairText\t0,0\t255,255,255\t0\t2\t0\n"
    "140\tPlainText\t0,0\t255,255,255\t0\t2\t0\n185\tPlainText\t0,0\t255,255,255\t0\t2\t0\n"
    "253\tPairText\t0,0\t255,255,255\t0\t2\t0\n256\tPlainText\t0,0\t255,255,255\t0\t2\t0\n"
    "161\tNumText\t0,0\t255,255,255\t0\t2\t0\n164\tNumText\t0,0\t255,255,255\t0\t2\t0\n"
    "255\tPlainText\t0,0\t255,255,255\t0\t2\t0\n102\tPlainText\t0,0\t255,255,255\t0\t2\t0\n"
    "103\tPlainText\t0,0\t255,255,255\t0\t2\t0\n";

// skillCode level name case skillParams MP type cooldown col8 col9 col10 col11 icon col13 col14 col15
// attackType col17 requireMOR col19 col20 entries...
std::string SkillRow(int32_t code, const std::string& name, int32_t skillCase, const std::string& params,
                     int32_t type, const std::string& entries = "")
{
    return std::to_string(code) + " 1 " + name + " " + std::to_string(skillCase) + " " + params + " 0 " +
           std::to_string(type) + " 0 0 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 0 0 0 0 " + entries + "\n";
}

class ItemInfoBoardRows : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        WindowsTest::Fixture::SetUp();
        m_dir.Write("Strings.txt", kPieces);
        m_dir.Write("Styles.txt", kStyles);
        ASSERT_TRUE(m_graphics.LoadStrings("..\\Strings.txt"));
        ASSERT_TRUE(m_graphics.LoadTextStyles("..\\Styles.txt"));
        // code level duration name strength stateSprite modFlag effectName effectValue effect...
        data.Read(&Loader::ReadDefaultModTable, "7 1 3000 Poison -10 0 0 null 0 0,0,5,0,0\n"
                                                "8 1 5000 Fury 10 0 0 null 0 0,0,5,0,0 0,1,7,0,0\n")
            .Read(&Loader::ReadSkillTable, SkillRow(1, "Slash", 0, "100,-1,0,100,0", 0));
    }
    // The text of the last line of a skill of one effect entry.
    std::string EntryLine(const std::string& entry)
    {
        // A skill of its own each time: a row read again adds to its record.
        const int32_t code = m_nextProbe++;
        data.Read(&Loader::ReadSkillTable, SkillRow(code, "Probe", 3, "0,0,0,0,0", 3, entry));
        board.ShowSkill(data.manager.FindSkillData(code, 1), 0, 0, 1, 0, false);
        return board.GetLines().empty() ? std::string() : board.GetLines().back().text;
    }
    int32_t Height() const { return board.GetLastRect().Height(); }

    int32_t m_nextProbe = 600;
    GameDataFromText data;
    CItemInfoBoard& board = *data.manager.GetItemInfoBoard();
};

TEST_F(ItemInfoBoardRows, EachKindOfSkillEffectReadsAsOneLine)
{
    struct Case {
        const char* entry;
        const char* text;
    } cases[] = {
        // On-hit status: condition, chance, the set by name, its duration (the set's own when -1).
        {"0,30,1,2500,7,1,0", "crit:30%_odds[Poison]2.5s"},
        {"0,100,0,-1,7,1,0", "hit:[Poison]3s"},
        {"0,100,0,0,99,1,0", "hit:"},
        // A parameter pair while the skill hits.
        {"1,1,1,10,150", "crit:thenP1+10+50%"},
        {"1,0,0,0,80", "P0-20%"},
        // Timed, delayed, attack-long and conditional modifiers: head and modifier.
        {"2,5000,0,0,5,0,0", "for5.0s:Str+5"},
        {"2,0,0,0,5,0,0", "always:Str+5"},
        {"2,-1,9,7,1,0,0", "for3.0s:Str+5"},
        {"3,400,0,1,3,0,0", "ticks1:Int+3"},
        {"4,0,0,0,5,0,0", "attacking:Str+5"},
        {"5,1,0,0,5,0,0", "if1:Str+5"},
        // Pairs of another skill's use and parameters.
        {"6,1,1,0,50", "SlashU1-50%"},
        {"7,1,0,20,100", "SlashQ0+20"},
        // Filtered pairs read as the modifier they match.
        {"8,-1,-1,-1,0,0,50", "all:U0-50%"},
        {"9,0,-1,-1,2,30,100", "case0:Q2+30"},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryLine(c.entry), c.text) << c.entry;
}

TEST_F(ItemInfoBoardRows, AnEffectWhoseModifierTakesSeveralLinesHeadsItsOwnIndentedLines)
{
    EntryLine("2,-1,9,8,1,0,0");
    const auto& lines = board.GetLines();
    ASSERT_GE(lines.size(), 3u);
    const auto tail = lines.end() - 3;
    EXPECT_EQ(tail[0].text, "for5.0s:");
    EXPECT_EQ(tail[1].text, "Str+5");
    EXPECT_EQ(tail[2].text, "Int+7");
    EXPECT_EQ(tail[1].x, tail[0].x + 18);
    EXPECT_EQ(tail[1].y, tail[0].y + 16);
    EXPECT_EQ(tail[2].y, tail[0].y + 32);
    // Three list lines, of which the base height holds one.
    EXPECT_EQ(Height(), 70 + 2 * 16);

    // A one-line effect adds one line: nothing is left blank.
    EntryLine("2,5000,0,0,5,0,0");
    EXPECT_EQ(Height(), 70);
}

TEST_F(ItemInfoBoardRows, AnAttackSkillListsItsPowersThenItsEffectsInOrder)
{
    data.Read(&Loader::ReadSkillTable,
              SkillRow(61, "Storm", 1, "80,20,0,100,0", 0, "0,100,0,-1,7,1,0 4,0,0,0,5,0,0"));
    board.ShowSkill(data.manager.FindSkillData(61, 1), 0, 0, 1, 0, false);
    EXPECT_EQ(RowsOf(board), (Rows{{121, -1}, {120, -1}, {122, 15}, {122, 11}, {122, 12}, {122, 0}, {122, 0}}));
    const auto& lines = board.GetLines();
    EXPECT_EQ(lines[2].text, "Outer/Near");
    EXPECT_EQ(lines[5].text, "hit:[Poison]3s");
    EXPECT_EQ(lines[6].text, "attacking:Str+5");
    for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i].y, lines[i - 1].y + 16) << i;
    EXPECT_EQ(Height(), 70 + 4 * 16);
}

TEST_F(ItemInfoBoardRows, AComboSkillShowsTheHerosExperienceTowardItsNextLevel)
{
    // combo first, combo last, uses per level, linked skill, charge time
    data.Read(&Loader::ReadSkillTable, SkillRow(80, "Cuts", 10, "0,2,30,-1,0", 0))
        .Read(&Loader::ReadSkillTable, SkillRow(81, "Last_Cuts", 10, "0,3,-1,-1,0", 0));
    CItemInfoBoard::HeroValues hero;
    hero.skillExp = [](int32_t code) { return code == 80 ? 12 : 0; };
    board.SetHeroValues(hero);

    board.ShowSkill(data.manager.FindSkillData(80, 1), 0, 0, 2, 0, false);
    EXPECT_EQ(RowsOf(board), (Rows{{121, -1}, {120, -1}, {127, -1}, {122, 16}}));
    EXPECT_EQ(board.GetLines()[2].text, "12/30");
    EXPECT_EQ(board.GetLines()[3].text, "chain3");

    // Without uses per level the combo is at its last level.
    board.ShowSkill(data.manager.FindSkillData(81, 1), 0, 0, 2, 0, false);
    EXPECT_EQ(RowsOf(board), (Rows{{121, 9}, {126, -1}, {120, -1}, {122, 16}}));
}

TEST_F(ItemInfoBoardRows, AnEquipmentSkillShowsKindLevelExperienceOrPriceAndItsModifiers)
{
    // code level name kind value1 value2 nextExp rate icon price text effect...
    data.Read(&Loader::ReadEquipSkillTable, "1 1 Keen 1 0 0,0,0,0,0 40 100 3 250 0 0,0,5,0,0 0,1,7,0,0\n"
                                            "1 2 Keen 1 0 0,0,0,0,0 -1 100 3 250 0 0,0,5,0,0\n"
                                            "2 1 Hide 1 0 0,0,0,0,0 -1 100 4 90 0 0,2,5,0,0\n");
    const EquipSkillData* keen = data.manager.FindEquipSkillData(1, 1);
    board.ShowEquipSkill(1, keen, 1, 12, 0, 0, 0, -1.0f, false);
    EXPECT_EQ(RowsOf(board), (Rows{{250, -1}, {251, 191}, {252, -1}, {253, -1}, {255, 0}, {255, 0}}));
    EXPECT_EQ(board.GetLines()[1].text, "");   // style 251 is not in the test table
    EXPECT_EQ(board.GetLines()[3].text, "12/40");
    EXPECT_EQ(board.GetLines()[4].text, "Str+5");
    EXPECT_EQ(board.GetLines()[5].text, "Int+7");
    EXPECT_EQ(board.GetLines()[5].y, board.GetLines()[4].y + 16);
    EXPECT_EQ(Height(), 70 + 2 * 16);

    // At the last level there is no experience to show.
    board.ShowEquipSkill(1, data.manager.FindEquipSkillData(1, 2), 2, 0, 0, 0, 0, -1.0f, false);
    EXPECT_EQ(RowsOf(board)[3], (std::pair<int32_t, int32_t>{254, -1}));

    // The kind line is the skill's own string, by its code (not by the
    // kind column, which two skills may share).
    board.ShowEquipSkill(2, data.manager.FindEquipSkillData(2, 1), 1, 0, 0, 0, 0, -1.0f, false);
    EXPECT_EQ(RowsOf(board)[1], (std::pair<int32_t, int32_t>{251, 192}));

    // In a shop the price takes its place; sold out shows no price.
    board.ShowEquipSkill(1, keen, 1, 12, 0, 0, 0, 2.0f, false);
    EXPECT_EQ(RowsOf(board)[3], (std::pair<int32_t, int32_t>{256, 64}));
    EXPECT_EQ(board.GetLines()[3].text, "Price500");
    board.ShowEquipSkill(1, keen, 1, 12, 0, 0, 0, 0.0f, false);
    EXPECT_EQ(board.GetLines()[3].text, "NoPrice");
}

TEST_F(ItemInfoBoardRows, ARecipeListsItsMaterialsWithCountsAndDrawsOneStarPerLevel)
{
    // itemCode name mapMesh scale partMesh class classParams equipKind icon price textId grade
    data.Read(&Loader::ReadItemTable, "1001 Sword m 1 p 1 0,0,0,0,0 4 11 120 0 1\n"
                                      "3001 Ore m 1 p 0 0,0,0,0,0 5 31 5 0 1\n"
                                      "3002 Fang m 1 p 0 0,0,0,0,0 5 32 5 0 1\n")
        .Read(&Loader::ReadItemComponentTable, "500 1001 3001,3 3002,1\n")
        .Read(&Loader::ReadPrescriptionTable, "500 0 Forge 1 0 80,120 50,100 0 -1 0\n");
    AddImage("TmpStarIcon", 12, 12);
    LoadPositions("121\t200,8\n");
    CItemInfoBoard::HeroValues hero;
    hero.recipeProgress = [](int32_t code) { return code == 500 ? 2 : 0; };
    board.SetHeroValues(hero);

    m_display.draws.clear();
    board.ShowRecipe(500, 3, 100, 50, 0);
    EXPECT_EQ(RowsOf(board), (Rows{{160, -1}, {161, -1}, {162, -1}, {163, -1}, {164, -1}, {163, -1}, {164, -1}}));
    const auto& lines = board.GetLines();
    EXPECT_EQ(lines[1].text, "2");
    EXPECT_EQ(lines[4].text, "3");
    EXPECT_EQ(lines[6].text, "1");
    EXPECT_EQ(lines[3].y, 50);
    EXPECT_EQ(lines[5].y, 66);
    EXPECT_EQ(Height(), 80 + 2 * 16);
    // Three stars from the position leftwards, each a star's width apart.
    std::vector<int32_t> starsAt;
    for (const auto& draw : m_display.draws)
        if (draw.source.Width() == 12 && draw.source.Height() == 12) starsAt.push_back(draw.x);
    EXPECT_EQ(starsAt, (std::vector<int32_t>{300, 288, 276}));
}

TEST_F(ItemInfoBoardRows, ASoulOfASpecialKindSaysWhatUsingItGives)
{
    struct Case {
        int32_t kind;
        const char* values;
        const char* text;
    } cases[] = {
        {1, "50,0,0,0,0", "Use:Exp+50"},
        {2, "1,0,0,0,0", "Use:LevelUp+1"},
        {3, "20,0,-5,0,0", "Use:HP+20MOR-5"},
        {4, "10,15,0,0,0", "Use:HP+10%MP+15%"},
        {5, "2,0,0,0,0", "Use:SkillPt+2"},
        {6, "3,0,0,0,0", "Use:AbilityPt+3"},
        {7, "1,0,2,0,1", "Use:PointsStr+1Vit+2Con+1"},
    };
    int32_t code = 10;
    for (const Case& c : cases) {
        // soulCode name roleCode col3 textId soulType kind values slot
        data.Read(&Loader::ReadSoulTable, std::to_string(code) + " Spirit 101 -1 -1 0 " + std::to_string(c.kind) +
                                              " " + c.values + " -1\n");
        board.ShowSoul(code++, 0, 0, 0);
        const auto rows = RowsOf(board);
        ASSERT_EQ(rows.size(), 4u) << c.kind;
        EXPECT_EQ(rows[3], (std::pair<int32_t, int32_t>{185, 0}));
        EXPECT_EQ(board.GetLines()[3].text, c.text) << c.kind;
        EXPECT_EQ(Height(), 70 + 16) << c.kind;
    }
    // A soul of no kind has no such line.
    data.Read(&Loader::ReadSoulTable, "30 Spirit 101 -1 -1 0 0 5,0,0,0,0 -1\n");
    board.ShowSoul(30, 0, 0, 0);
    EXPECT_EQ(RowsOf(board).size(), 3u);
    EXPECT_EQ(Height(), 70);
}

TEST_F(ItemInfoBoardRows, AModifierTagIsDrawnOverItsShadowAndLiftedWhenLong)
{
    const ItemEffectRow strength{0, 0, 5, 100, 0};
    board.DrawModifierTag(strength, 40, 60, 140);
    const auto& lines = board.GetLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Str+5");
    EXPECT_EQ(lines[0].colour, 0x99000000u);
    EXPECT_EQ(VyLib::IntPos(lines[0].x, lines[0].y), VyLib::IntPos(41, 61));
    EXPECT_EQ(lines[1].colour, 0xFFBCD0FFu);
    EXPECT_EQ(VyLib::IntPos(lines[1].x, lines[1].y), VyLib::IntPos(40, 60));

    // 25 bytes or more go 5 px up.
    board.DrawModifierTag(ItemEffectRow{0, 5, 12, 100, 0}, 40, 60, 140);
    ASSERT_EQ(board.GetLines().size(), 2u);
    EXPECT_GE(board.GetLines()[1].text.size(), 25u);
    EXPECT_EQ(board.GetLines()[1].y, 55);
    EXPECT_EQ(board.GetLines()[0].y, 56);

    // A row that describes nothing draws nothing.
    board.DrawModifierTag(ItemEffectRow{3, 99, 1, 100, 0}, 40, 60, 140);
    EXPECT_TRUE(board.GetLines().empty());
}

TEST_F(ItemInfoBoardRows, AShopsEquipmentListsTheRowsEveryPieceBoughtCarries)
{
    // A knife of two fixed rows (odds 100) and one by chance (odds 40).
    data.Read(&Loader::ReadItemTable, "1006 Knife m 1 p 0 0,2,0,0,0 4 16 50 0 1 0,0,5,100,0 0,2,3,40,1 0,4,2,100,0\n");
    const ItemData* knife = data.manager.FindItemBase(1006);
    struct Case {
        const char* where;
        float factor;
        bool selling;
        Rows rows;
        std::vector<std::string> texts;   // the list lines
    } cases[] = {
        // On the buy list: the price, then the fixed rows in the table's order.
        {"buying", 1.0f, false, {{100, -1}, {101, 84}, {106, 64}, {102, 0}, {102, 0}}, {"Str+5", "Con+2"}},
        // Sold out: no price and no list.
        {"sold out", 0.0f, false, {{100, -1}, {101, 84}, {106, 66}}, {}},
        // A piece of the hero's own, in the bag or sold: every row it has.
        {"in the bag", -1.0f, false, {{100, -1}, {101, 84}, {102, 0}, {103, 0}, {102, 0}}, {"Str+5", "Vit+3", "Con+2"}},
        {"selling", 0.5f, true, {{100, -1}, {101, 84}, {106, 65}, {102, 0}, {103, 0}, {102, 0}},
         {"Str+5", "Vit+3", "Con+2"}},
    };
    for (const Case& c : cases) {
        board.ShowItem(knife, 0, 0, 0, c.factor, c.selling);
        EXPECT_EQ(RowsOf(board), c.rows) << c.where;
        std::vector<std::string> texts;
        for (const CItemInfoBoard::Line& line : board.GetLines())
            if (line.style == 102 || line.style == 103) texts.push_back(line.text);
        EXPECT_EQ(texts, c.texts) << c.where;
        const int32_t priceRow = c.factor > -1.0f ? 6 : 0;
        EXPECT_EQ(Height(), 60 + priceRow + 16 * int32_t(c.texts.size())) << c.where;
    }
}

TEST_F(ItemInfoBoardRows, AScrollOfADefaultSetCountsTheSetsLinesInItsHeight)
{
    // A class-6 item gives the set of its first two values and its own buffs.
    data.Read(&Loader::ReadItemTable, "2010 Scroll m 1 p 6 8,1,0,0,0 0 21 10 0 1 0,2,3,0,0\n");
    board.ShowItem(data.manager.FindItemBase(2010), 0, 0, 0, -1.0f, false);
    EXPECT_EQ(RowsOf(board), (Rows{{100, -1}, {101, 80}, {102, 0}, {102, 0}, {102, 0}}));
    EXPECT_EQ(Height(), 60 + 3 * 16);
}

} // namespace

namespace {

TEST_F(ItemInfoBoardRows, ASkillIsDescribedByItsTextColumnNotByItsWeaponKind)
{
    m_dir.Write("Texts.txt", "2\t#Held in the off hand.\n5\t#A spinning cut.\n");
    CGameConfig config;
    config.LoadIntroductions("..\\Texts.txt");
    ASSERT_EQ(config.GetText(5), "A spinning cut.");
    // code level name case params MP type cooldown col8(text) col9 ... col15(weapon kind)
    data.Read(&Loader::ReadSkillTable,
              "70 1 Spin 3 0,0,0,0,0 0 3 0 5 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 2 0 0 0 0 0\n"
              "71 1 Plain 3 0,0,0,0,0 0 3 0 0 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 2 0 0 0 0 0\n");
    board.ShowSkill(data.manager.FindSkillData(70, 1), 0, 0, 1, 0, false);
    EXPECT_GT(Height(), 70) << "the description adds its height";
    board.ShowSkill(data.manager.FindSkillData(71, 1), 0, 0, 1, 0, false);
    EXPECT_EQ(Height(), 70) << "a weapon kind is no text";
}

} // namespace
