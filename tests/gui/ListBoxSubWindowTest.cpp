// The list box: when its scroll bar shows and with what page step, which
// row a press selects, and what a change of the rows resets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ListBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// Keeps the param of each selection event in order. For the fourth row the tests expect 3, so it
// is the row's index and not its data, 103.
struct Selections {
    void OnSelect(VyEventArg* arg) { rows.push_back(arg->param); }
    std::vector<int32_t> rows;
};

class ListBoxTest : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it gives the graphics their display and the manager
        // its screen size.
        Fixture::SetUp();
        m_screen = new CVyWindow;
        ASSERT_TRUE(m_manager.AddScreen(1, m_screen));
        m_manager.SetActiveScreen(1);
        m_list = new CListBoxSubWindow;
        m_list->SetRect(100, 50, 300, 150);   // 200 by 100: five rows of 20
        m_screen->AddChild(m_list, true);
        AddEventHandler(m_list->selectionEvent, &m_selections, &Selections::OnSelect);
    }
    // Numbering restarts at 0 on each call, so a second call adds another "row0" with data 100.
    void AddRows(int n)
    {
        for (int i = 0; i < n; ++i) m_list->AddItem("row" + std::to_string(i), 100 + i);
    }

    CVyWindow* m_screen = nullptr;
    CListBoxSubWindow* m_list = nullptr;
    Selections m_selections;
};

} // namespace

TEST_F(ListBoxTest, SixRowsOfTwentyInAHundredPixelsScrollByPagesOfFive)
{
    AddRows(5);
    EXPECT_FALSE(m_list->GetScrollBar()->IsVisible());
    AddRows(1);
    const CScrollBarSubWindow* bar = m_list->GetScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetPageStep(), 5);
    // In the list's own coordinates: the list is 200 wide, so the bar straddles its right edge, 10
    // pixels inside and 10 beyond.
    EXPECT_EQ(bar->GetRect(), VyLib::IntRect(190, 0, 210, 100));
    // Six rows less the five that fit leave one step, so the second LineDown must change nothing.
    m_list->GetScrollBar()->LineDown();
    m_list->GetScrollBar()->LineDown();
    EXPECT_EQ(bar->GetPosition(), 1) << "the range ends at 1";
    m_list->RemoveItem(5);
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(ListBoxTest, APressSelectsTheRowUnderItOnceCountingTheScrollPosition)
{
    AddRows(6);
    m_list->GetScrollBar()->LineDown();
    // 45 pixels into the list is the third visible row, index 2; the one row scrolled away makes
    // it 3.
    Press(150, 50 + 2 * 20 + 5);
    EXPECT_EQ(m_list->GetSelectedIndex(), 3);
    EXPECT_EQ(m_list->GetSelectedText(), "row3");
    EXPECT_EQ(m_list->GetSelectedData(), 103);
    Press(150, 50 + 2 * 20 + 5);   // the selected row again
    // 195 pixels into the list, past the bar's left edge at 190. By its height this press would
    // hit row 1, so a press that went through the bar would add a 1 to the rows.
    Press(295, 55);                // over the scroll bar
    EXPECT_EQ(m_selections.rows, (std::vector<int32_t>{3}));
}

TEST_F(ListBoxTest, APressBelowTheLastRowSelectsNothing)
{
    AddRows(2);
    // 60 pixels down would be index 3, while the last row is index 1.
    Press(150, 50 + 3 * 20);
    EXPECT_EQ(m_list->GetSelectedIndex(), -1);
    EXPECT_TRUE(m_selections.rows.empty());
}

TEST_F(ListBoxTest, RemovingTheSelectedRowOrSettingAnIndexOutsideClearsTheSelection)
{
    AddRows(3);
    m_list->SetSelectedIndex(1);
    m_list->RemoveItem(1);
    EXPECT_EQ(m_list->GetSelectedIndex(), -1);
    // Two rows are left after the removal, so 3 is outside and 1 is the last valid index.
    m_list->SetSelectedIndex(3);
    EXPECT_EQ(m_list->GetSelectedIndex(), -1);
    m_list->SetSelectedIndex(1);
    m_list->Clear();
    EXPECT_EQ(m_list->GetSelectedIndex(), -1);
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_TRUE(m_selections.rows.empty()) << "setting the selection fires nothing";
}
