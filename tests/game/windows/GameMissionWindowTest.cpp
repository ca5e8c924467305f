// The mission window: which list a mission goes to and in which order, the
// entries' texts, the tabs' filters and states, and the scroll range as
// entries stop fitting.
#include "game/windows/GameMissionWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/TextTableReader.h"
#include "engine/text/Font.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "script/MissionManager.h"
#include "tests/game/windows/WindowsTestSupport.h"

namespace {

// Every glyph 10 pixels wide and 20 high.
class FixedFont : public CFont {
public:
    int32_t DrawGlyph(VyLib::CDisplay*, char16_t, int32_t, int32_t, uint32_t, float) override { return 10; }
    void DrawTextW(VyLib::CDisplay*, const char16_t*, size_t, int32_t, int32_t, uint32_t, int32_t, float) override {}
    void DrawText(VyLib::CDisplay*, const char*, int32_t, int32_t, uint32_t, int32_t, float) override {}
    int32_t GetTextWidthW(const char16_t*, size_t length) override { return 10 * static_cast<int32_t>(length); }
    int32_t GetTextWidth(const char* text) override { return 10 * static_cast<int32_t>(std::strlen(text)); }
    int32_t GetCellHeight() const override { return 20; }
};

// Name and size are ignored, so both fonts loaded in SetUp measure alike and the layout depends on
// text length alone.
std::unique_ptr<CFont> MakeFont(const std::string&, int32_t) { return std::make_unique<FixedFont>(); }

// Objective texts are pieced together from these entries: 86, 2 and 87 give "(done)", and 86, a
// count, 82, the goal and 87 give "(0/2)". Entries 201 and 301 are the title and description that
// mission 7 names.
const char* const kContent = "2\t#done\n82\t#/\n86\t#(\n87\t#)\n201\t#Wolves\n301\t#Clear them.\n";
// 1 to 3 story talks, 4 a side story talk, 5 hidden (type 2), 6 hidden
// (type 4), 7 a titled kill mission with a description.
const char* const kMissions = "1\t0\t4\t40,1\n2\t0\t4\t41,1\n3\t0\t4\t42,1\n4\t1\t4\t43,1\n5\t2\t4\t44,1\n"
                              "6\t4\t4\t45,1\n7\t0\t0\t101,2\t0\t0\t0\t0\t0\t201\t-1\t301\n";

class GameMissionWindowTest : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Must come before the two LoadFont calls, so that they get the fixed-width font on which
        // the fitting counts rest.
        m_graphics.SetFontFactory(MakeFont);
        m_graphics.LoadFont("BaseTextType", "f", 12);
        m_graphics.LoadFont("BaseSmallTextType", "f", 12);
        // Each list 300 wide; its text 200 by 100 pixels: four one-line
        // entries fit, five do not.
        LoadPositions("40\t600,460\n41\t300,0\n42\t0,0\n43\t276,10\n44\t16,440\n46\t8,10\n47\t0,32\n50\t0,0\n"
                      "51\t200,100\n52\t-20,1\n");
        AddImage("MissionWindowBack", 600, 460);
        // The manager is made before the window and outlives it: TearDown removes the window first
        // and only then frees the missions.
        missions = std::make_unique<CMissionManager>();
        MissionTables tables;
        CTextTableReader content;
        content.OpenFromString(kContent);
        MissionTableReader::ReadContent(content, tables.content);
        CTextTableReader data;
        data.OpenFromString(kMissions);
        MissionTableReader::ReadData(data, tables.missions);
        missions->SetTables(std::move(tables));
        window = new CGameMissionWindow;
        game->AddChild(window, true);
        // Starts hidden, so that a test can take, solve and pay missions before it first shows the
        // window.
        window->Show(false, 0);
    }
    void TearDown() override
    {
        game->RemoveChild(window);
        missions.reset();
        Fixture::TearDown();
    }
    // The talk missions 1 to 6 wait for characters 40 to 45, hence 39 + code: Solve(3) reports a
    // talk with 42. Mission 7 has another kind of objective and is not solved this way.
    void Solve(int32_t code) { missions->Notify(CMissionManager::kTalkToNpc, 39 + code); }
    // The mission must have been started before, as the pointer is used unchecked.
    void Pay(int32_t code) { missions->GetMissionPtr(code)->Pay(); }
    // Fires the tab's click event directly, with the button as its sender, so no mouse position or
    // hit test is involved.
    void ClickTab(CMissionChildWindow* list, int32_t tab)
    {
        VyEventArg arg;
        arg.window = list->GetTabButton(tab);
        list->GetTabButton(tab)->buttonClickEvent.Fire(&arg);
    }
    // GetVisible holds indices into GetCodes, not mission codes. With codes {6, 5, 4, 2} and
    // visible {2, 3} the result is {4, 2}.
    static std::vector<int32_t> VisibleCodes(const CMissionChildWindow* list)
    {
        std::vector<int32_t> codes;
        for (const int32_t entry : list->GetVisible()) codes.push_back(list->GetCodes()[static_cast<size_t>(entry)]);
        return codes;
    }

    std::unique_ptr<CMissionManager> missions;
    CGameMissionWindow* window = nullptr;
};

TEST_F(GameMissionWindowTest, NewestTakenComeFirstAndTheLastPaidLeadsThePaidList)
{
    // Started out of numerical order, so a list sorted by code could not pass for one sorted by
    // when missions were taken.
    for (const int32_t code : {2, 1, 3, 4, 5, 6}) ASSERT_TRUE(missions->StartMission(code));
    Solve(1);
    Solve(3);
    Solve(4);
    // Paid in the order 3, 1, the reverse of how they were solved, so the paid list has to follow
    // payment and not solving.
    Pay(3);
    Pay(1);
    // Solved but never paid, so mission 2 stays in the incomplete list and only its text changes.
    Solve(2);
    missions->GetMissionPtr(1)->Lock(true);
    window->Show(true, 0);
    const CMissionChildWindow* incomplete = window->GetIncompleteList();
    const CMissionChildWindow* completed = window->GetCompletedList();
    // Newest first, the starts read 6, 5, 4, 3, 1, 2; taking out the paid 3 and 1 leaves this
    // list. The hidden types keep their places in the codes and are dropped only from the visible
    // entries.
    EXPECT_EQ(incomplete->GetCodes(), (std::vector<int32_t>{6, 5, 4, 2})) << "by taken order, newest first";
    EXPECT_EQ(VisibleCodes(incomplete), (std::vector<int32_t>{4, 2})) << "types 2 and 4 never show, even under all";
    EXPECT_EQ(completed->GetCodes(), (std::vector<int32_t>{1, 3})) << "paid last first; locked after paying counts";
    // Index 3 is mission 2. Its row has neither title nor description, so the text begins with the
    // line break before the objective.
    EXPECT_EQ(incomplete->GetTexts()[3], "[br](done)") << "solved and unpaid: the solved line";
    EXPECT_EQ(window->GetRect(), VyLib::IntRect(0, 0, 600, 460));
    EXPECT_EQ(completed->GetRect().left, 300);
}

TEST_F(GameMissionWindowTest, EntryTextsCarryTitleDescriptionAndObjective)
{
    ASSERT_TRUE(missions->StartMission(7));
    // The full text marks up the title and ends with the count, here 0 of the 2 that the row asks
    // for; the short one below leaves out both the markup and the count.
    EXPECT_EQ(CMissionWindow::FullMissionText(7), "[big]Wolves[/big] [br]Clear them.[br](0/2)");
    EXPECT_EQ(CMissionWindow::ShortMissionText(7), "Wolves[br]Clear them.");
    EXPECT_EQ(CMissionWindow::FullMissionText(8), "") << "not taken";
}

TEST_F(GameMissionWindowTest, TabsFilterByTypeAndTheChosenOneStaysSelected)
{
    // One mission each of type 0 (story), 1 (side story) and 2 (hidden), so each tab's filter
    // gives a different result.
    for (const int32_t code : {1, 4, 5}) ASSERT_TRUE(missions->StartMission(code));
    window->Show(true, 0);
    CMissionChildWindow* list = window->GetIncompleteList();
    EXPECT_EQ(list->GetCurrentTab(), CMissionChildWindow::kAllTab);
    // The chosen tab is the disabled one; choosing another makes it normal again.
    EXPECT_EQ(list->GetTabButton(CMissionChildWindow::kAllTab)->GetState(), CButtonSubWindow::kDisabled);
    ClickTab(list, CMissionChildWindow::kSideStoryTab);
    EXPECT_EQ(VisibleCodes(list), std::vector<int32_t>{4});
    EXPECT_EQ(list->GetTabButton(CMissionChildWindow::kSideStoryTab)->GetState(), CButtonSubWindow::kDisabled);
    EXPECT_EQ(list->GetTabButton(CMissionChildWindow::kAllTab)->GetState(), CButtonSubWindow::kNormal);
    ClickTab(list, CMissionChildWindow::kStoryTab);
    EXPECT_EQ(VisibleCodes(list), std::vector<int32_t>{1});
    // Exactly one sound for each of the two clicks: showing the window with its default tab adds
    // none.
    EXPECT_EQ(sounds, (std::vector<int32_t>{CMissionChildWindow::kTabSound, CMissionChildWindow::kTabSound}));
    window->Show(false, 0);
    window->Show(true, 0);
    EXPECT_EQ(list->GetCurrentTab(), CMissionChildWindow::kStoryTab) << "kept between showings";
    EXPECT_EQ(VisibleCodes(list), std::vector<int32_t>{1});
}

TEST_F(GameMissionWindowTest, TheScrollRangeGrowsOnlyWhenEntriesStopFitting)
{
    // A list on its own, outside the window. The text callback returns the same single line for
    // every mission, so whether entries fit depends only on how many there are.
    CMissionChildWindow list("IncompleteMissionBtn", [](int32_t) { return std::string("one line"); },
                             [](int32_t) { return 0xffffffffu; });
    list.Rebuild({});
    EXPECT_EQ(list.GetScrollBar()->GetPosition(), 0);
    for (const int32_t code : {1, 2, 3, 4}) {
        // The mission is taken before its code goes into the list, as in play, where entries stand
        // for missions already started.
        ASSERT_TRUE(missions->StartMission(code));
        list.AddMission(code);
    }
    list.Rebuild({});
    // Asks for a position past the end, so that UpdateScrollRange has to bring it back to the last
    // valid one: 0 with four entries, 1 with five.
    list.GetScrollBar()->SetPosition(3);
    list.UpdateScrollRange();
    EXPECT_EQ(list.GetScrollBar()->GetPosition(), 0) << "every entry fits: no scrolling";
    // Mission 7 serves only as a fifth entry; its own title and description are not used by this
    // list's callback.
    ASSERT_TRUE(missions->StartMission(7));
    list.AddMission(7);
    list.Rebuild({});
    list.GetScrollBar()->SetPosition(3);
    list.UpdateScrollRange();
    EXPECT_EQ(list.GetScrollBar()->GetPosition(), 1) << "one entry too many scrolls by one";

    // The wheel over the list: up for a positive value, down for a negative one.
    for (const int32_t wheel : {120, -120, -120}) {
        VyMouseEventArg arg;
        arg.wheel = wheel;
        list.mouseWheelEvent.Fire(&arg);
        // From position 1 the wheel goes up to 0, down to 1, and the second turn down stays at 1,
        // the end of the range.
        EXPECT_EQ(list.GetScrollBar()->GetPosition(), wheel > 0 ? 0 : 1) << wheel;
    }
}

} // namespace
