/*
 * Runs the main menu bar and the frame that shows its pages, with twelve plain windows as the rows
 * of those pages. A bar button's index or a page number goes to the frame, which fades windows
 * out, shows others at their positions and slides one that both pages share; page 0 means closed.
 * Tests pass time with Step, so a check right after a call sees what happens at once and a check
 * after 300 ms sees the finished fades and slides. Sounds and the opened and closed events are
 * logged and compared by count and order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/session/GameStateController.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/MainMenuSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/windows/WindowsTestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

using Sounds = std::vector<int32_t>;

// A 1024 x 768 screen: the centre is (512, 384).
constexpr const char* kPositions =
    "70\t40,56\n71\t48,0\n75\t22,21\n"
    "321\t-420,-200\n322\t-400,-250\n323\t-480,-250\n324\t40,-250\n325\t-80,-250\n326\t-480,-250\n"
    "327\t-60,-250\n328\t200,-250\n329\t-60,40\n330\t0,0\n331\t0,0\n332\t0,0\n333\t0,0\n334\t-180,-150\n"
    "335\t0,0\n336\t0,0\n337\t0,0\n338\t170,-300\n";

class MainMenuTest : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        LoadPositions(kPositions);
        for (int i = 0; i < CGameMainMenu::kButtonCount; ++i) AddImage("MainBtn" + std::to_string(i), 44, 44);
        // The frame goes before the pages it listens to.
        frame = new CMainMenuSubWindow;
        game->AddChild(frame, true);
        frame->Show(false, 0);
        // The pages start hidden in the screen's corner, so a page seen, or found elsewhere, was
        // put there by the frame.
        for (CVyWindow*& page : pages) {
            page = new CVyWindow;
            page->SetRect(0, 0, 100, 100);
            page->Show(false, 0);
            game->AddChild(page, true);
        }
        menu = new CGameMainMenu;
        game->AddChild(menu, true);
        frame->SetMainMenu(menu);
        frame->SetGameWindow(game);
        // The order is that of the frame's rows: pages[1] is kItemRow, pages[6] is kSkillRow and
        // pages[11] is the system window. The tests name rows by these numbers, so moving a setter
        // changes what they check.
        void (CMainMenuSubWindow::*setters[12])(CVyWindow*) = {
            &CMainMenuSubWindow::SetEquipWindow,       &CMainMenuSubWindow::SetItemWindow,
            &CMainMenuSubWindow::SetEquipSkillWindow,  &CMainMenuSubWindow::SetCompoundWindow,
            &CMainMenuSubWindow::SetSoulListWindow,    &CMainMenuSubWindow::SetSoulBindingWindow,
            &CMainMenuSubWindow::SetSkillWindow,       &CMainMenuSubWindow::SetSkillSetWindow,
            &CMainMenuSubWindow::SetPartnerProfileWindow, &CMainMenuSubWindow::SetPartnerListWindow,
            &CMainMenuSubWindow::SetMissionWindow,     &CMainMenuSubWindow::SetSystemWindow};
        for (int row = 0; row < 12; ++row) (frame->*setters[row])(pages[row]);
        AddEventHandler(frame->openedEvent, &opened, &WindowsTest::EventLog::On);
        AddEventHandler(frame->closedEvent, &closed, &WindowsTest::EventLog::On);
    }

    VyLib::IntPos Corner(int row) const { return VyLib::IntPos(pages[row]->GetRect().left, pages[row]->GetRect().top); }
    // The middle of main-menu button i: the bar starts at 1024 - 40 - 6 x 48
    // and 768 - 56, button i stands (6 - i) steps in, one pixel higher.
    void ClickButton(int i) { Click(696 + (6 - i) * 48 + 22, 711 + 22); }

    CMainMenuSubWindow* frame = nullptr;
    CGameMainMenu* menu = nullptr;
    CVyWindow* pages[12] = {};
    WindowsTest::EventLog opened, closed;
};

TEST_F(MainMenuTest, PageChangeFadesSlidesAndKeepsRowWindows)
{
    frame->ShowPage(2);
    Step(300);
    for (int row : {0, 1, 2}) EXPECT_TRUE(pages[row]->IsVisible()) << row;
    EXPECT_EQ(Corner(1), VyLib::IntPos(512 + 40, 384 - 250)) << "inventory at 324";

    frame->ShowPage(3);
    // The inventory belongs to both pages, so it travels from (552, 134) to (32, 134) while rows 0
    // and 2, found on page 2 alone, fade out where they stand.
    EXPECT_EQ(frame->GetMovingWindow(), pages[1]) << "only the inventory slides";
    for (int row : {0, 2}) EXPECT_TRUE(pages[row]->IsFadingOut()) << row;
    for (int row : {3, 4, 5}) {
        EXPECT_TRUE(pages[row]->IsVisible()) << row;
        EXPECT_FALSE(pages[row]->IsFadingOut()) << row;
    }
    EXPECT_EQ(Corner(3), VyLib::IntPos(512 - 60, 384 + 40)) << "compound placed at 329 at once";
    EXPECT_EQ(Corner(5), VyLib::IntPos(512 + 200, 384 - 250));
    // 100 ms falls inside the slide and the 200 ms after it carry it past its end.
    Step(100);
    EXPECT_NE(Corner(1), VyLib::IntPos(512 + 40, 384 - 250)) << "on its way";
    Step(200);
    EXPECT_EQ(Corner(1), VyLib::IntPos(512 - 480, 384 - 250)) << "inventory arrived at 326";
    EXPECT_EQ(frame->GetMovingWindow(), nullptr);
    // Rows 0 and 2 have finished fading by now; rows 6 and 11 are on neither page.
    for (int row : {0, 2, 6, 11}) EXPECT_FALSE(pages[row]->IsVisible()) << row;
    EXPECT_EQ(frame->GetCurrentPage(), 3);

    VyEventArg click;
    click.window = frame->GetCloseButton();
    frame->GetCloseButton()->buttonClickEvent.Fire(&click);
    EXPECT_EQ(frame->GetCurrentPage(), 0) << "the close button closes";
}

TEST_F(MainMenuTest, OpeningChangingAndClosingPlayTheirSoundsAndEvents)
{
    struct Case {
        const char* what;
        std::vector<int32_t> buttons;
        Sounds sounds;
        size_t opened, closed;
        int32_t page;
    };
    // The sounds tell the steps apart: 3015 for opening the frame, 3016 for showing a page, 3017
    // for closing. With {5, 5} the first click opens page 2; the second finds that page already
    // shown and closes the frame, giving 3015, 3016, 3017 and page 0.
    const Case cases[] = {
        {"opening from closed", {5}, {3015, 3016}, 1, 0, 2},
        {"the same button twice closes", {5, 5}, {3015, 3016, 3017}, 1, 1, 0},
        {"another button changes the page", {5, 0}, {3015, 3016, 3016}, 1, 0, 7},
        {"an index outside the bar closes", {5, 9}, {3015, 3016, 3017}, 1, 1, 0},
        {"closing a closed frame does nothing", {-1}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A case may leave the frame open. It is closed and its fade run out before the logs are
        // cleared, so that closing is not counted in the next case.
        frame->ShowPage(0);
        Step(300);
        sounds.clear();
        opened.params.clear();
        closed.params.clear();
        for (int32_t button : c.buttons) frame->OpenPageOfButton(button);
        Step(300);
        EXPECT_EQ(sounds, c.sounds) << c.what;
        EXPECT_EQ(opened.params.size(), c.opened) << c.what;
        EXPECT_EQ(closed.params.size(), c.closed) << c.what << ": fired as the frame closes";
        EXPECT_EQ(frame->GetCurrentPage(), c.page) << c.what;
        EXPECT_EQ(frame->IsVisible(), c.page != 0) << c.what;
    }
}

// Closing, the frame tells it at once: while it fades out it holds nothing
// (the game window lets the clock run again). Reopened as it fades, it tells
// its opening again, and its next closing once.
TEST_F(MainMenuTest, TheClosedEventComesAsTheFrameStartsClosingOnceAnOpening)
{
    frame->ShowPage(2);
    Step(300);
    opened.params.clear();
    frame->ShowPage(0);
    EXPECT_TRUE(frame->IsFadingOut());
    EXPECT_EQ(closed.params.size(), 1u) << "told as it starts closing";
    Step(300);
    EXPECT_FALSE(frame->IsVisible());
    EXPECT_EQ(closed.params.size(), 1u) << "not again once hidden";

    closed.params.clear();
    frame->ShowPage(2);
    Step(300);
    frame->ShowPage(0);
    // 50 ms leaves the frame in the middle of its fade. A longer wait would hide it first, and the
    // next call would be an ordinary opening.
    Step(50);
    frame->ShowPage(3);   // reopened while it fades out
    EXPECT_EQ(opened.params.size(), 2u);
    EXPECT_FALSE(frame->IsFadingOut());
    frame->ShowPage(0);
    Step(300);
    // The log was cleared before page 2 was opened, so the two are the closing that was cut short
    // and the one just made.
    EXPECT_EQ(closed.params.size(), 2u) << "one closing an opening";
    EXPECT_FALSE(frame->IsVisible());
}

TEST_F(MainMenuTest, OpeningAPageStopsItsButtonBlinking)
{
    menu->SetButtonBlink(1, true);
    menu->SetButtonBlink(3, true);
    menu->SetButtonBlink(7, true);
    // The bar's buttons are numbered 0 to 6; a blink asked for 7 is dropped.
    EXPECT_FALSE(menu->IsButtonBlinking(7));
    frame->OpenPageOfButton(1);
    EXPECT_FALSE(menu->IsButtonBlinking(1));
    EXPECT_TRUE(menu->IsButtonBlinking(3));
}

TEST_F(MainMenuTest, BlinkingButtonsCarryTheRingOverThemAndTheOthersNone)
{
    SpriteSource ring;
    // Hides the fixture's frame window of the same name inside this test.
    SpriteFrameSource frame;
    frame.picture = Picture(8, 8, 0xffffffff);
    ring.frames.push_back(frame);
    m_dir.Write("Effect/MainMenuBtnBlink.Sprite", WriteSpriteFile(ring));
    // A bar made once the ring can be read.
    auto* bar = new CGameMainMenu;
    game->AddChild(bar, true);
    // The fixture's own bar has no blinking button, so the rings found below belong to this bar.
    // Button 9 does not exist and must add none.
    bar->SetButtonBlink(1, true);
    bar->SetButtonBlink(4, true);
    bar->SetButtonBlink(9, true);
    m_manager.Render();
    std::vector<int32_t> rings;
    for (const auto& draw : m_display.draws)
        if (draw.name.rfind("../Effect/MainMenuBtnBlink.Sprite", 0) == 0) {
            EXPECT_EQ(draw.y, 712 + 21);
            // Turns a draw's x into whole steps of 48; the division drops what is left over.
            // Buttons 1 and 4 give 5 and 2, in that order because the lower button is drawn first.
            rings.push_back((draw.x - 688 - 22) / 48);
        }
    // Steps from the bar's left: button i stands 6 - i steps in.
    EXPECT_EQ(rings, (std::vector<int32_t>{6 - 1, 6 - 4}));
    bar->SetButtonBlink(4, false);
    m_display.draws.clear();
    m_manager.Render();
    int count = 0;
    for (const auto& draw : m_display.draws) count += draw.name.rfind("../Effect/MainMenuBtnBlink.Sprite", 0) == 0;
    EXPECT_EQ(count, 1);
}

TEST_F(MainMenuTest, PageWindowsTakeTheirRowByIndexAndRowsOutsideTheTableAreIgnored)
{
    CVyWindow extra;
    frame->SetPageWindow(CMainMenuSubWindow::kSkillRow, &extra);
    // 12 and -1 lie just past the two ends of the table. Neither call may disturb a row, and
    // reading such a row gives null.
    frame->SetPageWindow(12, pages[0]);
    frame->SetPageWindow(-1, pages[0]);
    EXPECT_EQ(frame->GetRowWindow(CMainMenuSubWindow::kSkillRow), &extra);
    EXPECT_EQ(frame->GetRowWindow(12), nullptr);
    extra.Show(false, 0);
    frame->ShowPage(4);
    EXPECT_TRUE(extra.IsVisible()) << "the skill tree's page";
    EXPECT_FALSE(pages[6]->IsVisible()) << "no longer in the frame";
    // The extra window lives on this test's stack while the frame lasts until the fixture is torn
    // down, so the row is emptied before the pointer goes stale.
    frame->SetPageWindow(CMainMenuSubWindow::kSkillRow, nullptr);
}

TEST_F(MainMenuTest, ButtonClicksFireUnlessLockedOrHalted)
{
    WindowsTest::EventLog clicks;
    AddEventHandler(menu->buttonEvent, &clicks, &WindowsTest::EventLog::On);
    // Button 5 stands one step in from the bar's left, so the click lands on its middle at (696 +
    // 48 + 22, 711 + 22) = (766, 733).
    ClickButton(5);
    EXPECT_EQ(clicks.params, std::vector<int32_t>{5});
    EXPECT_EQ(menu->GetSelectedButton(), 5);

    menu->SetButtonLocked(3, true);
    EXPECT_EQ(menu->GetButton(3)->GetState(), CButtonSubWindow::kDisabled);
    ClickButton(3);
    EXPECT_EQ(clicks.params, std::vector<int32_t>{5}) << "a locked button takes no click";
    EXPECT_TRUE(menu->IsButtonLocked(3));
    // An index outside the bar reads as locked, so a caller that asks first never opens a page for
    // it.
    EXPECT_TRUE(menu->IsButtonLocked(-1));
    EXPECT_TRUE(menu->IsButtonLocked(7));
    menu->SetButtonLocked(3, false);
    EXPECT_EQ(menu->GetButton(3)->GetState(), CButtonSubWindow::kNormal);

    CGameStateController controller;
    controller.SetState(CGameStateController::kStory);
    ClickButton(4);
    EXPECT_EQ(clicks.params, std::vector<int32_t>{5}) << "ignored while the game is halted";
    controller.SetState(CGameStateController::kFreePlay);
    ClickButton(4);
    // One 4, not two: the click made while the game was halted is dropped, not kept for later.
    EXPECT_EQ(clicks.params, (std::vector<int32_t>{5, 4}));
}

TEST_F(MainMenuTest, RightReleaseOnAPageClosesTheFrameAndFocusesTheGame)
{
    frame->OpenPageOfButton(0);
    Step(300);
    m_manager.Render();   // a page takes clicks once drawn
    ASSERT_TRUE(pages[11]->IsVisible());
    EXPECT_EQ(Corner(11), VyLib::IntPos(512 - 180, 384 - 150));
    // With the focus taken away first, the game window can have it below only because the release
    // gave it back.
    m_manager.SetFocusWindow(nullptr);
    // The system page stands at (332, 234) and is 100 x 100, so this point is inside it.
    Release(350, 250, OIS::MB_Right);
    // The page number falls to 0 at once, while the windows are hidden only after their fade.
    EXPECT_EQ(frame->GetCurrentPage(), 0);
    EXPECT_EQ(m_manager.GetFocusWindow(), game);
    Step(300);
    EXPECT_FALSE(pages[11]->IsVisible());
    EXPECT_FALSE(frame->IsVisible());
}

// The frame closed and opened again before its fade ends shows the page
// it opens alone: a window the page before the closing was sliding stands
// at the new page's place, and page 1's portrait does not stay beside
// another page.
TEST_F(MainMenuTest, AFrameOpenedAgainAsItClosesShowsTheNewPageAlone)
{
    struct Case {
        const char* what;
        std::vector<int32_t> before;   // the pages shown before the closing, 20 ms apart
        int32_t reopened;
        VyLib::IntPos inventory;       // where the inventory stands at the end
        bool portrait;
    };
    const Case cases[] = {
        // Closed while the inventory slides from page 2's place to page 3's.
        {"the inventory sliding", {2, 3}, 2, VyLib::IntPos(512 + 40, 384 - 250), false},
        {"page 1's portrait", {1}, 5, VyLib::IntPos(512, 384), false},
        {"page 1 again", {1}, 1, VyLib::IntPos(512, 384), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t page : c.before) {
            // 20 ms is too short for a slide or a fade to end, so the next page, or the closing,
            // comes in the middle of it.
            frame->ShowPage(page);
            Step(20);
        }
        frame->ShowPage(0);
        Step(20);
        frame->ShowPage(c.reopened);
        Step(300);
        EXPECT_EQ(frame->GetCurrentPage(), c.reopened);
        // The table holds a position for each row and page, or -1 where the row is not on the
        // page. In that case the inventory has no place to check.
        if (MainMenuPageTable[CMainMenuSubWindow::kItemRow][c.reopened] != -1) {
            EXPECT_EQ(Corner(1), c.inventory);
        }
        EXPECT_EQ(frame->IsPortraitVisible(), c.portrait);
        frame->ShowPage(0);
        Step(300);
    }
}

TEST_F(MainMenuTest, PortraitSlidesOutLeavingPageOneAndReturnsAtOnce)
{
    const VyLib::IntPos placed(512 - 420, 384 - 200);
    frame->ShowPage(1);
    EXPECT_TRUE(frame->IsPortraitVisible());
    EXPECT_EQ(frame->GetPortraitPosition(), placed);
    Step(300);
    frame->ShowPage(2);
    Step(100);
    EXPECT_TRUE(frame->IsPortraitVisible()) << "still sliding";
    // The portrait leaves to the right, so its x grows from 92.
    EXPECT_GT(frame->GetPortraitPosition().x, placed.x);
    Step(200);
    EXPECT_FALSE(frame->IsPortraitVisible()) << "off the right edge";
    // No Step comes before the checks: the portrait is back at its place at once, without sliding
    // in.
    frame->ShowPage(1);
    EXPECT_TRUE(frame->IsPortraitVisible());
    EXPECT_EQ(frame->GetPortraitPosition(), placed);
}

} // namespace
