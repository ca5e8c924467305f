/*
 * Checks the window that lists the hero's souls: how it scrolls, which counts it writes, and what
 * a double click or a drag does. The entries come from the hero's soul map matched against the
 * soul table, so the tests change either one and look at the window again. A double click only
 * asks, and the soul is used when the box is confirmed; a drag only offers, and the soul leaves
 * when a target accepts it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/windows/souls/GameSoulListWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "tests/game/windows/souls/SoulWindowsTestSupport.h"

namespace {

// The window at (100, 100): the grid from (10, 10) in 40 px cells, icons
// 32 px; the count in digit images at the cell's corner.
const char* const kPositions = "141\t330,10\n142\t16,200\n144\t10,10\n145\t40,40\n146\t32,32\n181\t300,120\n";

class GameSoulListWindowTest : public SoulTest::Fixture {
protected:
    void SetUp() override
    {
        SoulTest::Fixture::SetUp();
        LoadPositions(kPositions);
        m_dir.Write("StringDescribe.txt", "181\tTinyLightBlueNum\t30,30\t255,255,255\t2\t1\t1\n");
        ASSERT_TRUE(m_graphics.LoadTextStyles("..\\StringDescribe.txt"));
        // Each digit has its own image, so the draws recorded by the display show how many digits
        // were written.
        for (int32_t digit = 0; digit <= 9; ++digit) AddImage("TinyLightBlueNum" + std::to_string(digit), 6, 8);
        AddImage("SoulListBack", 360, 240);
        AddImage("PublicMessageWindowBoard", 300, 120);
        for (const char* stem : {"GamePublicOKBtn", "GamePublicCancelBtn"})
            for (const char* state : {"", "Hover", "Down"}) AddImage(std::string(stem) + state, 60, 24);
        window = new CGameSoulListWindow(&hero);
        game->AddChild(window, true);
        window->MoveTo(100, 100);
        // As the game window adopts the confirmation box.
        window->SetConfirmBoxParent(game);
    }
    // Soul kinds 1..n, each a weapon soul.
    void ManySouls(int32_t n)
    {
        std::string rows;
        for (int32_t code = 1; code <= n; ++code)
            rows += std::to_string(code) + " Soul 101 51 601 0 0 0,0,0,0,0 5 Edge 1,6,5,0,0\n";
        data.Read(&CGameDataTableLoader::ReadSoulTable, rows);
        // Souls from an earlier call are not removed, so a test calling this several times has to
        // go upwards in number.
        for (int32_t code = 1; code <= n; ++code) hero.souls[code] = 1;
    }
    int32_t DigitDraws() const
    {
        int32_t count = 0;
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a test for the prefix.
        for (const auto& d : m_display.draws) count += d.name.rfind("TinyLightBlueNum", 0) == 0 ? 1 : 0;
        return count;
    }

    CGameSoulListWindow* window = nullptr;
};

TEST_F(GameSoulListWindowTest, FortyKindsFitAndTheFortyFirstScrollsOneRow)
{
    const struct {
        int32_t kinds, most;
    } cases[] = {{40, 0}, {41, 1}, {49, 2}};
    // The cases fit five visible rows of eight: 41 kinds need a sixth row and so one step of
    // scrolling, and 49 need a seventh and so two.
    for (const auto& c : cases) {
        ManySouls(c.kinds);
        window->GetScrollBar()->SetPosition(5);
        Step(10);
        // Three steps are one more than the longest case allows, so the bar has to stop at its end
        // by itself.
        window->GetScrollBar()->LineDown();
        window->GetScrollBar()->LineDown();
        window->GetScrollBar()->LineDown();
        EXPECT_EQ(window->GetScrollBar()->GetPosition(), c.most) << c.kinds << " kinds";
    }
}

TEST_F(GameSoulListWindowTest, OnlyACountAboveOneIsWritten)
{
    hero.souls = {{1, 1}, {2, 12}, {77, 5}};
    EXPECT_EQ(window->Entries().size(), 2u) << "a code the data lacks is skipped";
    // Draws from earlier frames would be counted too, so only the next one is kept.
    m_display.draws.clear();
    game->Render();
    EXPECT_EQ(DigitDraws(), 2) << "12 in two digits, nothing for 1";
}

TEST_F(GameSoulListWindowTest, ADoubleClickAsksBeforeAUsableSoulIsUsed)
{
    hero.souls = {{1, 2}, {2, 1}};
    const VyLib::IntPos first = window->CellCentre(0), second = window->CellCentre(1);
    Move(second.x, second.y);
    Click(second.x, second.y);
    Click(second.x, second.y);
    EXPECT_FALSE(window->GetConfirmBox()->IsVisible()) << "the shade is not used";
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), 3042);
    // The pause keeps the next two clicks from being joined to the pair before.
    Step(1000);
    Move(first.x, first.y);
    Click(first.x, first.y);
    Click(first.x, first.y);
    ASSERT_TRUE(window->GetConfirmBox()->IsVisible());
    EXPECT_EQ(window->GetPendingSoul(), 1);
    // Centred on the screen, over the pages, and clicked as a player does:
    // after it has been drawn.
    const VyLib::IntRect box = window->GetConfirmBox()->GetAbsRect();
    // The board image is 300 by 120 and the screen's centre is (512, 384), so the left edge is 512
    // - 150 = 362 and the top 384 - 60 = 324. The window's own place at (100, 100) plays no part.
    EXPECT_EQ(box, VyLib::IntRect(362, 324, 662, 444));
    Step(16);
    game->Render();
    const VyLib::IntRect ok = window->GetConfirmBox()->GetOKButton()->GetAbsRect();
    Move(ok.left + 3, ok.top + 3);
    Click(ok.left + 3, ok.top + 3);
    // The note comes from UseConsumable, which also removes one soul, so the count falls from 2 to
    // 1 without the window doing it.
    EXPECT_EQ(hero.calls, (std::vector<std::string>{"use 1"}));
    EXPECT_EQ(hero.souls[1], 1);
}

TEST_F(GameSoulListWindowTest, ASoulDraggedOutOfTheListLeavesTheHeroOnlyWhenTaken)
{
    hero.souls = {{1, 2}};
    const VyLib::IntPos first = window->CellCentre(0);
    Press(first.x, first.y);
    ASSERT_TRUE(drag.IsDragging());
    EXPECT_EQ(drag.GetDragSource(), CGameSoulListWindow::kSoulListDrag);
    EXPECT_EQ(hero.souls[1], 2) << "only the drop takes it";
    // The release is over the list itself, which does not accept its own soul, so the drag ends
    // with nothing taken.
    Release(first.x, first.y);
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(sounds, (std::vector<int32_t>{3079}));
}

} // namespace
