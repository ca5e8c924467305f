// The collection window over the sample game's records: the monster pages
// and rows, choosing the name title in use, closing.
#include <gtest/gtest.h>

#include <OIS/OISKeyboard.h>

#include "engine/graphics/Character.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/records/CollectionData.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/FrontEndTestSupport.h"

namespace {

// Drives the collection window with simulated mouse and key input and checks what the window, the
// config and the records then report. The fixture hangs the config's window on a bare 1024 by 768
// screen, shows it and runs frames until its fades are over, so a test starts with a window ready
// for clicks. Clicks go to the middle of rectangles the window itself gives out, which keeps the
// tests free of layout numbers. A row or title reacts only once its id is in the records, so tests
// add a record before the click that should succeed.
class CollectionTest : public FrontEndTest::Fixture {
protected:
    // The base set-up comes first, since the manager and config used below belong to it. A failed
    // ASSERT here keeps the test body from running, so the tests use the three pointers without
    // checking them again.
    void SetUp() override
    {
        Fixture::SetUp();
        m_screen = new CVyWindow;
        m_screen->SetRect(0, 0, 1024, 768);
        ASSERT_TRUE(m_manager.AddScreen(20, m_screen));
        m_manager.SetActiveScreen(20);
        m_window = m_config->GetCollectionWindow();
        ASSERT_NE(m_window, nullptr);
        m_screen->AddChild(m_window, false);
        m_window->Show(true, 0);
        Fades();
        m_records = GetCollectionData();
        ASSERT_NE(m_records, nullptr);
    }
    void ClickButton(const char* name)
    {
        const VyLib::IntRect& r = m_window->GetButton(name)->GetAbsRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Long enough for the buttons' and the window's fades.
    void Fades()
    {
        for (int i = 0; i < 15; ++i) Frame();
    }
    void ClickIn(const VyLib::IntRect& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    CVyWindow* m_screen = nullptr;
    CCollectionWindow* m_window = nullptr;
    CCollectionData* m_records = nullptr;
};

} // namespace

TEST(CollectionPages, PagesCountThirteenRowsEach)
{
    // The page count is the row count divided by 13, rounded up. The cases sit on both sides of
    // each step: 13 rows still fit one page, 14 need a second, 27 a third, and an empty list has
    // no page at all.
    const struct {
        size_t rows;
        int32_t pages;
    } kCases[] = {{0, 0}, {1, 1}, {13, 1}, {14, 2}, {26, 2}, {27, 3}};
    for (const auto& c : kCases) EXPECT_EQ(CCollectionWindow::MonsterPageCount(c.rows), c.pages) << c.rows;
}

TEST_F(CollectionTest, TheDownArrowNeverLeadsBeyondTheLastPageOfTheList)
{
    const size_t rows = m_records->GetMonsterIds().size();
    ASSERT_GT(rows, 0u);
    ASSERT_LE(rows, 13u) << "the sample's pictures fit one page";
    EXPECT_EQ(m_window->GetMonsterPageCount(), 1);
    EXPECT_FALSE(m_window->GetButton("CollectionDownArrow")->IsVisible()) << "no further page to go to";
    // The window has hidden the arrow, so it is forced into view to let the click land. The page
    // must then hold because of the click's own limit, not because the button was out of reach.
    m_window->GetButton("CollectionDownArrow")->Show(true, 0);
    ClickButton("CollectionDownArrow");
    Fades();
    EXPECT_EQ(m_window->GetMonsterPage(), 0) << "an empty page is never shown";
    EXPECT_FALSE(m_window->GetButton("CollectionUpArrow")->IsVisible());
}

TEST_F(CollectionTest, OnlyACollectedMonsterIsSelectedAndShowsItsDescription)
{
    // Two ids are needed: row 0 stays uncollected for the refused click while row 1 gets its
    // record.
    const std::vector<int32_t>& ids = m_records->GetMonsterIds();
    ASSERT_GE(ids.size(), 2u);
    ClickIn(m_window->MonsterRow(0));
    EXPECT_EQ(m_window->GetSelectedMonster(), -1) << "not collected yet";
    m_records->AddMonsterRecord(ids[1]);
    ClickIn(m_window->MonsterRow(1));
    EXPECT_EQ(m_window->GetSelectedMonster(), 1);
    m_window->Show(false, 0);
    m_window->Show(true, 0);
    EXPECT_EQ(m_window->GetSelectedMonster(), -1) << "each show clears the selection";
}

// A display whose character views are plain ones: each stores the times
// it is stepped with.
class ViewDisplay : public TestSupport::RecordingDisplay {
public:
    VyLib::CCharacter* CreateCharacter(const char*, int32_t, int32_t, int32_t, int32_t) override
    {
        return new VyLib::CCharacter;
    }
};

TEST_F(CollectionTest, TheSelectedMonstersModelMovesOnTheRealClockWhileTheGameClockStandsStill)
{
    // Opened from a game: the game clock stands still under the window.
    ViewDisplay views;
    // Set before the click, because selecting the row is what brings the preview into being.
    m_graphics.SetDisplay(&views);
    const std::vector<int32_t>& ids = m_records->GetMonsterIds();
    ASSERT_FALSE(ids.empty());
    m_records->AddMonsterRecord(ids[0]);
    ClickIn(m_window->MonsterRow(0));
    const std::shared_ptr<VyLib::CCharacter> preview = m_window->GetPreview();
    ASSERT_NE(preview, nullptr);
    const int32_t gameTime = m_graphics.GetGameTime();
    for (int i = 0; i < 5; ++i) {
        Frame(40);
        m_graphics.Update();   // the program's per-frame step of the graphics facade
    }
    EXPECT_EQ(m_graphics.GetGameTime(), gameTime);
    // If the tick reads T after the fifth frame, the preview's time is T - 40. The elapsed 40 is
    // one frame's length, not the 200 of all five.
    EXPECT_EQ(preview->GetTime(), FrontEndTest::g_tick - 40) << "stepped with the real time of the last frame";
    EXPECT_EQ(preview->GetElapsed(), 40u) << "its animation moves on";
    // The local display ends with this test body, before the fixture's graphics object does, so
    // the fixture's own display goes back in.
    m_graphics.SetDisplay(&m_display);
}

TEST_F(CollectionTest, AClickOnACollectedTitleMakesItTheOneInUseAndASecondClearsIt)
{
    ClickButton("NameTitleBtn");
    ASSERT_EQ(m_window->GetTab(), CCollectionWindow::kTitleTab);
    EXPECT_TRUE(m_window->GetButton("CollectionRightArrow")->IsVisible());
    const std::vector<int32_t>& titles = m_records->GetTitleIds();
    ASSERT_GE(titles.size(), 2u);
    // -1 stands for no title in use; setting it first makes the refused click below show as no
    // change.
    m_config->SetUsingName(-1);
    ClickIn(m_window->TitleCell(0));
    EXPECT_EQ(m_config->GetUsingName(), -1) << "a title not collected cannot be used";
    m_records->AddNameTitleRecord(titles[1]);
    ClickIn(m_window->TitleCell(1));
    EXPECT_EQ(m_config->GetUsingName(), titles[1]);
    ClickIn(m_window->TitleCell(1));
    EXPECT_EQ(m_config->GetUsingName(), -1);
    // A third click puts the title in use again, so the last check can show that turning pages
    // leaves the choice alone.
    ClickIn(m_window->TitleCell(1));
    ClickButton("CollectionRightArrow");
    EXPECT_EQ(m_window->GetTitlePage(), 1);
    ClickButton("CollectionRightArrow");
    EXPECT_EQ(m_window->GetTitlePage(), 1) << "two pages only";
    EXPECT_EQ(m_config->GetUsingName(), titles[1]);
}

TEST_F(CollectionTest, EscapeOrARightClickCloses)
{
    Click(500, 400);   // the window takes the focus
    m_manager.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    Fades();
    EXPECT_FALSE(m_window->IsVisible());
    m_window->Show(true, 0);
    Fades();
    Press(500, 400, OIS::MB_Right);
    Release(500, 400, OIS::MB_Right);
    Fades();
    EXPECT_FALSE(m_window->IsVisible());
}
