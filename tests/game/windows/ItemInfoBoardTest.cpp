#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/data/GameDataManager.h"
#include "game/data/GameDataRecords.h"
#include "game/data/ItemData.h"
#include "game/windows/ItemInfoBoard.h"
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
