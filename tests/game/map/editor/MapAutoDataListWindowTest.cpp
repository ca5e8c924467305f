// The spawn-row list: its lines, the column heads that sort it, the three
// search conditions, and the select, activate, delete and cleared events it
// sends its owner.
#include "game/map/editor/MapAutoDataListWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ListBoxSubWindow.h"
#include "tests/game/map/editor/MapEditorTestSupport.h"

namespace {

// Drives the spawn-row list through clicks and keys and checks it through its getters and the
// events it sends. The fixture places the window at a fixed corner, hooks a log to each event,
// adds four rows, refreshes and runs a frame, so every fixture test starts with four listed rows
// and nothing selected. The helpers work out click points from that same corner, so they hold only
// while the window stays there. The last test needs no window and checks the result text alone.
constexpr int32_t kLeft = 100, kTop = 50;

class AutoDataListTest : public MapEditorTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_window = new CMapAutoDataListWindow;
        m_window->MoveTo(kLeft, kTop);
        m_screen->AddChild(m_window, true);
        AddEventHandler(m_window->RowSelectedEvents, &m_selected, &MapEditorTest::EventLog::Note);
        AddEventHandler(m_window->RowActivatedEvents, &m_activated, &MapEditorTest::EventLog::Note);
        AddEventHandler(m_window->RowDeletedEvents, &m_deleted, &MapEditorTest::EventLog::Note);
        AddEventHandler(m_window->SelectionClearedEvents, &m_cleared, &MapEditorTest::EventLog::Note);
        AddKeyEventHandler(m_window->keyPressEvent, &m_keys, &MapEditorTest::EventLog::NoteKey);
        // auto id, value, flag id, data id
        m_window->AddRow(7, 0, 3, 40);
        // The ids go in as 7, 2, 9, 4; flag id 3 and data id 40 each occur twice and one flag id
        // is negative. The sort, tie and search results below rest on exactly these values.
        m_window->AddRow(2, 0, -5, 41);
        m_window->AddRow(9, 0, 3, 12);
        m_window->AddRow(4, 0, 8, 40);
        m_window->Refresh();
        // This frame already notes one cleared event, so later counts start from 1, not 0.
        Frame();
    }
    // The centre of a line of the list (16 pixels high).
    static VyLib::IntPos Line(int32_t n) { return VyLib::IntPos(kLeft + 60, kTop + 30 + 16 * n + 8); }
    // The click puts the focus in the box so that Return goes there; SetText replaces the whole
    // text, and Return applies it.
    void Search(int32_t box, const std::string& text)
    {
        CEditBoxSubWindow* edit = m_window->GetSearchBox(box);
        const VyLib::IntRect r = edit->GetAbsRect();
        Click(r.left + 5, r.top + 5);
        edit->SetText(text);
        Key(OIS::KC_RETURN);
    }
    // The head boxes are relative to the window, so its corner is added. The index counts heads,
    // not columns: head 1 sorts by column 2 and head 2 by column 3.
    void ClickHead(int32_t index)
    {
        const VyLib::IntRect& r = CMapAutoDataListWindow::kHeadBoxes[index];
        Click(kLeft + r.left + 5, kTop + r.top + 5);
    }

    CMapAutoDataListWindow* m_window = nullptr;
    MapEditorTest::EventLog m_selected, m_activated, m_deleted, m_cleared, m_keys;
};

} // namespace

TEST_F(AutoDataListTest, RowsAreListedByAutoIdInLinesOfRightAlignedNumbers)
{
    EXPECT_EQ(m_window->GetVisibleIds(), (std::vector<int32_t>{2, 4, 7, 9}));
    // The first line shows auto id, flag id and data id in widths of 6, 5 and 8; the value passed
    // to AddRow is not in it.
    ASSERT_EQ(m_window->GetList()->GetItemCount(), 4);
    // Two blanks between the columns.
    EXPECT_EQ(m_window->GetList()->GetItemText(0), "     2     -5        41");
    EXPECT_FALSE(m_window->AddRow(2, 1, 1, 1)) << "an id that is there";
    EXPECT_TRUE(m_window->AddRow(1, 0, 0, 0));
    EXPECT_EQ(m_window->GetList()->GetItemCount(), 4) << "shown only after the next refresh";
    m_window->Refresh();
    EXPECT_EQ(m_window->GetList()->GetItemCount(), 5);
    EXPECT_FALSE(m_window->UpdateRow(3, 0, 0, 0));
    EXPECT_FALSE(m_window->RemoveRow(3));
    // An edit reaches the row data at once, without a refresh, as the next check shows.
    EXPECT_TRUE(m_window->UpdateRow(1, 5, 6, 7));
    EXPECT_EQ(m_window->GetRows().at(1).dataId, 7);
    EXPECT_TRUE(m_window->RemoveRow(1));
}

TEST_F(AutoDataListTest, AHeadClickedTwiceSortsAscendingThenDescendingAndKeepsTheSelection)
{
    Click(Line(2).x, Line(2).y);   // auto id 7
    ASSERT_EQ(m_window->GetSelectedId(), 7);
    // Data ids 12, 40, 40, 41 give rows 9, 4, 7, 2.
    ClickHead(2);   // data id
    EXPECT_EQ(m_window->GetSortColumn(), 3);
    EXPECT_TRUE(m_window->IsAscending());
    EXPECT_EQ(m_window->GetVisibleIds(), (std::vector<int32_t>{9, 4, 7, 2})) << "ties stay in id order";
    EXPECT_EQ(m_window->GetSelectedId(), 7);
    EXPECT_EQ(m_window->GetList()->GetSelectedData(), 7);
    // Data ids 41, 40, 40, 12 give 2, 4, 7, 9. The tied rows still run 4 before 7, so this is not
    // the ascending list read backwards, which would be 2, 7, 4, 9.
    ClickHead(2);
    EXPECT_FALSE(m_window->IsAscending());
    EXPECT_EQ(m_window->GetVisibleIds(), (std::vector<int32_t>{2, 4, 7, 9}));
    ClickHead(1);   // flag id, ascending again
    // With the direction carried over, flag ids run 8, 3, 3, -5, which gives 4, 7, 9, 2.
    EXPECT_EQ(m_window->GetSortColumn(), 2);
    EXPECT_FALSE(m_window->IsAscending()) << "a new head keeps the direction";
    EXPECT_EQ(m_window->GetVisibleIds(), (std::vector<int32_t>{4, 7, 9, 2}));
    // Sorting finds the selected row again by its id and sends no second select event.
    EXPECT_EQ(m_selected.params, (std::vector<int32_t>{7}));
}

TEST_F(AutoDataListTest, SearchTextsFilterOnWholeNumbersAndSwitchOffOtherwise)
{
    struct Case {
        int32_t box;
        const char* text;
        std::vector<int32_t> listed;
    };
    // The order matters, because a box keeps its text until a later case changes it. With data id
    // 40 still set, id 7 leaves only row 7; then "-" asks for id 0, which no row has, so clearing
    // box 2 still lists nothing until id 9 is entered.
    const Case cases[] = {
        {1, "-5", {2}},       {1, "3", {7, 9}}, {1, "5a", {2, 4, 7, 9}}, {1, "", {2, 4, 7, 9}},
        {2, "40", {4, 7}},    {0, "7", {7}},    {0, "-", {}},             {2, "", {}},
        {0, "9", {9}},
    };
    std::string texts[3];
    for (const Case& c : cases) {
        texts[c.box] = c.text;
        SCOPED_TRACE(texts[0] + "|" + texts[1] + "|" + texts[2]);
        Search(c.box, c.text);
        EXPECT_EQ(m_window->GetVisibleIds(), c.listed);
    }
    AutoDataFilter minus;
    minus.SetFromText(0, "-");
    EXPECT_TRUE(minus.IsActive());
    EXPECT_EQ(minus.value, 0) << "a lone minus sign is the number 0";
    EXPECT_FALSE(m_window->GetFilter(1).IsActive()) << "the second value is never searched";
}

TEST_F(AutoDataListTest, KeysOtherThanEnterGoOnToTheWindowsOwnKeyHandlers)
{
    // This leaves the focus in a search box. Neither its Return nor the numpad Enter below shows
    // up in the log, so both count as Enter.
    Search(0, "7");
    Key(OIS::KC_A);
    Key(OIS::KC_NUMPADENTER);
    EXPECT_EQ(m_keys.keys, (std::vector<uint8_t>{OIS::KC_A}));
}

TEST_F(AutoDataListTest, ADoubleClickActivatesTheRowUnderItAndBelowTheLastLineDoesNothing)
{
    // Four lines end at y = 50 + 30 + 4 * 16 = 144, while Line(6) lies at y = 184.
    DoubleClick(Line(6).x, Line(6).y);
    EXPECT_TRUE(m_activated.params.empty());
    EXPECT_TRUE(m_selected.params.empty());
    DoubleClick(Line(1).x, Line(1).y);
    EXPECT_EQ(m_selected.params, (std::vector<int32_t>{4}));
    EXPECT_EQ(m_activated.params, (std::vector<int32_t>{4}));
}

TEST_F(AutoDataListTest, DeletingTheSelectedRowTellsItsIdAndTheNextFrameDisablesBothButtons)
{
    EXPECT_EQ(m_window->GetDeleteButton()->GetState(), CButtonSubWindow::kDisabled);
    EXPECT_EQ(m_cleared.params.size(), 1u) << "the first frame has no selection";
    Click(Line(0).x, Line(0).y);
    // The buttons follow the selection from frame to frame, so a frame must run before the delete
    // button can be used.
    Frame();
    EXPECT_NE(m_window->GetDeleteButton()->GetState(), CButtonSubWindow::kDisabled);
    const VyLib::IntRect del = m_window->GetDeleteButton()->GetAbsRect();
    Click(del.left + 5, del.top + 5);
    EXPECT_EQ(m_deleted.params, (std::vector<int32_t>{2}));
    // Unlike AddRow, the delete button brings the list up to date without a Refresh from the
    // caller.
    EXPECT_EQ(m_window->GetVisibleIds(), (std::vector<int32_t>{4, 7, 9}));
    EXPECT_EQ(m_window->GetRows().count(2), 0u);
    EXPECT_EQ(m_window->GetSelectedId(), -1);
    Frame();
    EXPECT_EQ(m_window->GetDeleteButton()->GetState(), CButtonSubWindow::kDisabled);
    EXPECT_EQ(m_window->GetAddButton()->GetState(), CButtonSubWindow::kDisabled);
    EXPECT_EQ(m_cleared.params.size(), 2u);
    Frame();
    EXPECT_EQ(m_cleared.params.size(), 2u) << "once";
}

TEST_F(AutoDataListTest, TheFirstButtonClearsTheSelectionWithoutAnEvent)
{
    Click(Line(3).x, Line(3).y);
    Frame();
    const VyLib::IntRect add = m_window->GetAddButton()->GetAbsRect();
    Click(add.left + 5, add.top + 5);
    EXPECT_EQ(m_window->GetSelectedId(), -1);
    EXPECT_EQ(m_window->GetList()->GetSelectedIndex(), -1);
    EXPECT_TRUE(m_deleted.params.empty());
    Frame();
    EXPECT_EQ(m_cleared.params.size(), 2u);
}

TEST(AutoDataResultTextTest, TellsAddedRowsADoneEditOrNothing)
{
    EXPECT_EQ(AutoDataResultText(3), "3 roles/objects added.");
    EXPECT_EQ(AutoDataResultText(0), "Edit done. It cannot be undone.");
    EXPECT_EQ(AutoDataResultText(-1), "");
}
