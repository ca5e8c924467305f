// The connection list: what the five search conditions list, how the heads
// sort it, what its selection and double click tell the owner, and a
// search typed before the owner handed it a table.
#include "game/map/editor/MapCnnListWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/files/TextTableReader.h"
#include "game/map/MapConnectionTable.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ListBoxSubWindow.h"
#include "tests/game/map/editor/MapEditorTestSupport.h"

namespace {

// Checks the connection list against a small table read from text by the same reader calls that
// handle connection rows. Each test hands the table over with Refresh, then searches, sorts or
// selects through clicks and keys, and compares the listed ids and the events noted. The last test
// searches first and refreshes afterwards, to show that conditions outlive the lack of a table.
// Every expected list follows from the rows of kTable, so a change to one row can alter the
// results of several tests.
constexpr int32_t kLeft = 300, kTop = 40;

// id  owner  arrival  trigger  then per group: flag  range  destinations
const char kTable[] = R"(// a small connection table
    1    3   100,200   10,20,110,220    5   1,3   7,8
   12    3   0,0       0,0,10,10       -1   0,0   7,9,14
    7    2   0,0       0,0,10,10       -1   0,0   12
    8    1   0,0       0,0,10,10        9   0,1   12       5   2,2   1
    9    3   0,0       0,0,10,10
   14    2   0,0       0,0,10,10        5   0,9   9
)";

// The text has 12 before 7, but the map orders rows by id. If an id came twice, the later row
// would replace the earlier one.
std::map<int32_t, MapConnection> Table()
{
    CTextTableReader reader;
    reader.OpenFromString(kTable);
    std::map<int32_t, MapConnection> table;
    for (auto& row : ReadMapConnectionRows(reader)) table[row.first] = row.second;
    return table;
}

class ConnectionListTest : public MapEditorTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_window = new CMapCnnListWindow;
        m_window->MoveTo(kLeft, kTop);
        m_screen->AddChild(m_window, true);
        AddEventHandler(m_window->onSelect, &m_selected, &MapEditorTest::EventLog::Note);
        AddEventHandler(m_window->onActivate, &m_activated, &MapEditorTest::EventLog::Note);
        AddEventHandler(m_window->onAdd, &m_added, &MapEditorTest::EventLog::Note);
        AddKeyEventHandler(m_window->keyPressEvent, &m_keys, &MapEditorTest::EventLog::NoteKey);
    }
    static VyLib::IntPos Line(int32_t n) { return VyLib::IntPos(kLeft + 60, kTop + 30 + 16 * n + 8); }
    // The box needs the focus before Return is sent, or the key would go elsewhere; SetText
    // replaces whatever an earlier search left there.
    void Search(int32_t box, const std::string& text)
    {
        CEditBoxSubWindow* edit = m_window->GetConditionBox(box);
        const VyLib::IntRect r = edit->GetAbsRect();
        Click(r.left + 5, r.top + 5);
        edit->SetText(text);
        Key(OIS::KC_RETURN);
    }
    // Head boxes are relative to the window's corner; the 5 pixels put the click inside the box.
    void ClickHead(const VyLib::IntRect& head) { Click(kLeft + head.left + 5, kTop + head.top + 5); }

    std::map<int32_t, MapConnection> m_table = Table();
    CMapCnnListWindow* m_window = nullptr;
    MapEditorTest::EventLog m_selected, m_activated, m_added, m_keys;
};

} // namespace

TEST_F(ConnectionListTest, ItListsEveryConnectionByIdWithItsMap)
{
    m_window->Refresh(&m_table);
    EXPECT_EQ(m_window->GetIds(), (std::vector<int32_t>{1, 7, 8, 9, 12, 14}));
    // The line holds the connection's id and its owner map, here connection 1 on map 3.
    EXPECT_EQ(m_window->GetList()->GetItemText(0), "     1         3");
    EXPECT_EQ(m_window->GetList()->GetItemCount(), 6);
    EXPECT_EQ(m_window->GetSelectedId(), -1);
}

TEST_F(ConnectionListTest, SearchConditionsNarrowTheList)
{
    m_window->Refresh(&m_table);
    struct Case {
        int32_t box;
        const char* text;
        std::vector<int32_t> listed;
    };
    // Each condition is cleared, or given a text that switches it off, before the next one is
    // tried, so the results do not mix. Sharing source 12 lists the destinations of connection 12,
    // which are 7, 9 and 14, and an unknown id such as 99 lists nothing. Sharing target 12 lists
    // the connections that lead to 12, which are 7 and 8. Flag 5 also finds connection 8, where it
    // is in the second group.
    const Case cases[] = {
        {CMapCnnListWindow::kWithinMap, "3", {1, 9, 12}},
        {CMapCnnListWindow::kWithinMap, "", {1, 7, 8, 9, 12, 14}},
        {CMapCnnListWindow::kShareSource, "12", {7, 9, 14}},
        {CMapCnnListWindow::kShareSource, "99", {}},
        {CMapCnnListWindow::kShareSource, "", {1, 7, 8, 9, 12, 14}},
        {CMapCnnListWindow::kShareTarget, "12", {7, 8}},
        {CMapCnnListWindow::kShareTarget, "", {1, 7, 8, 9, 12, 14}},
        {CMapCnnListWindow::kEventFlag, "5", {1, 8, 14}},
        {CMapCnnListWindow::kEventFlag, "-5", {1, 7, 8, 9, 12, 14}},
        {CMapCnnListWindow::kIdMatch, "9", {9}},
        {CMapCnnListWindow::kIdMatch, "9x", {1, 7, 8, 9, 12, 14}},
        {CMapCnnListWindow::kIdMatch, "99999999999", {1, 7, 8, 9, 12, 14}},
    };
    // No Refresh runs between the cases: Return alone rebuilds the list from the table handed over
    // above.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + ": " + c.text);
        Search(c.box, c.text);
        EXPECT_EQ(m_window->GetIds(), c.listed);
    }
    // A text that is not accepted turns the condition off instead of matching nothing; "9x" and
    // 99999999999, which is too big for 32 bits, did the same for the id.
    EXPECT_FALSE(m_window->GetFilter(CMapCnnListWindow::kEventFlag).IsActive()) << "-5 is no plain number";
}

TEST_F(ConnectionListTest, TheIdHeadSortsDescendingOnTheSecondClickAndAscendingOnTheThirdKeepingTheSelection)
{
    m_window->Refresh(&m_table);
    Click(Line(3).x, Line(3).y);
    ASSERT_EQ(m_window->GetSelectedId(), 9);
    // The list starts out ascending by id, so the first click on this head already turns it round.
    ClickHead(CMapCnnListWindow::kIdHeadBox);
    EXPECT_EQ(m_window->GetCurrentSorter(), CMapCnnListWindow::kByIdDescending);
    EXPECT_EQ(m_window->GetIds(), (std::vector<int32_t>{14, 12, 9, 8, 7, 1}));
    EXPECT_EQ(m_window->GetSelectedId(), 9);
    EXPECT_EQ(m_window->GetList()->GetSelectedData(), 9);
    ClickHead(CMapCnnListWindow::kIdHeadBox);
    EXPECT_EQ(m_window->GetCurrentSorter(), CMapCnnListWindow::kById);
    EXPECT_EQ(m_window->GetIds(), (std::vector<int32_t>{1, 7, 8, 9, 12, 14}));
    // Owner maps 1, 2, 2, 3, 3, 3 give 8, then 7 and 14, then 1, 9 and 12; rows of one map stay in
    // id order.
    ClickHead(CMapCnnListWindow::kMapHeadBox);
    EXPECT_EQ(m_window->GetCurrentSorter(), CMapCnnListWindow::kByMap);
    EXPECT_EQ(m_window->GetIds(), (std::vector<int32_t>{8, 7, 14, 1, 9, 12}));
    // Now the maps run 3, 2, 1, but within a map the ids still ascend: 1, 9, 12, then 7, 14, then
    // 8.
    ClickHead(CMapCnnListWindow::kMapHeadBox);
    EXPECT_EQ(m_window->GetIds(), (std::vector<int32_t>{1, 9, 12, 7, 14, 8}));
    EXPECT_EQ(m_window->GetSelectedId(), 9);
    // The selection is kept by id through four sorts, and only the first click sent a select
    // event.
    EXPECT_EQ(m_selected.params, (std::vector<int32_t>{9}));
}

TEST_F(ConnectionListTest, ADoubleClickOnARowSelectsThenActivatesItAndBelowTheRowsNothingHappens)
{
    m_window->Refresh(&m_table);
    // Six lines end at y = 40 + 30 + 6 * 16 = 166, while Line(7) lies at y = 190.
    DoubleClick(Line(7).x, Line(7).y);
    EXPECT_TRUE(m_selected.params.empty());
    EXPECT_TRUE(m_activated.params.empty());
    DoubleClick(Line(4).x, Line(4).y);
    EXPECT_EQ(m_selected.params, (std::vector<int32_t>{12}));
    EXPECT_EQ(m_activated.params, (std::vector<int32_t>{12}));
    // In id order 8 comes third, after 1 and 7, hence index 2.
    m_window->SelectId(8);
    EXPECT_EQ(m_window->GetSelectedIndex(), 2);
    // An id that is not listed clears the selection rather than keeping the old one.
    m_window->SelectId(99);
    EXPECT_EQ(m_window->GetSelectedId(), -1);
}

TEST_F(ConnectionListTest, TheAddButtonAndOtherKeysGoToTheOwner)
{
    m_window->Refresh(&m_table);
    const VyLib::IntRect add = m_window->GetAddButton()->GetAbsRect();
    EXPECT_EQ(m_window->GetAddButton()->GetName(), "AddCnnBtn");
    Click(add.left + 5, add.top + 5);
    ASSERT_EQ(m_added.senders.size(), 1u);
    EXPECT_EQ(m_added.senders[0], m_window->GetAddButton()) << "the button's own click";
    // The Return that applies this search is missing from the key log; only Q passes through to
    // the owner.
    Search(0, "1");
    Key(OIS::KC_Q);
    EXPECT_EQ(m_keys.keys, (std::vector<uint8_t>{OIS::KC_Q}));
}

TEST_F(ConnectionListTest, ASearchBeforeTheOwnerHandsATableListsNothing)
{
    // Sharing a source means looking up connection 12, so this search must cope with having no
    // table to look in.
    Search(CMapCnnListWindow::kShareSource, "12");
    Search(CMapCnnListWindow::kWithinMap, "3");
    EXPECT_TRUE(m_window->GetIds().empty());
    EXPECT_EQ(m_window->GetList()->GetItemCount(), 0);
    // Sorting has to work without a table too.
    ClickHead(CMapCnnListWindow::kMapHeadBox);
    EXPECT_TRUE(m_window->GetIds().empty());
    // Both conditions now apply together: the destinations of 12 are 7, 9, 14 and map 3 owns 1, 9,
    // 12, so only 9 is left.
    m_window->Refresh(&m_table);
    EXPECT_EQ(m_window->GetIds(), (std::vector<int32_t>{9})) << "the typed conditions hold once it has one";
    // A null table empties the list again, even though one was shown before.
    m_window->Refresh(nullptr);
    EXPECT_TRUE(m_window->GetIds().empty());
}
