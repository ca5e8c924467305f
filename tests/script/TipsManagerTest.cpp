// Tips: read from their table, shown through the dialog board when their
// window opens, as often as their maximum allows, one after another in id
// order; scripts enable them and switch them all off.
#include <gtest/gtest.h>

#include <string>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/VyWindow.h"
#include "script/DialogBoard.h"
#include "script/StoryHost.h"
#include "script/TipsManager.h"
#include "tests/support/TestSupport.h"

namespace {

// Only ReadDialog moves this clock, and only forward; the fixture does not set it back, so a later
// test in the same process starts where the last one stopped.
uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

class MenuGame : public CStoryHost {
public:
    // Only counts the request: the test's systemMenu window stays as it was.
    void CloseMainMenu() override { ++closed; }
    int closed = 0;
};

// Tip 1 and 2 on window 16 (2 before 1 in the file), tip 3 shows twice on
// window 5 but not when it opens, tip 4 names window 22, tip 5 window -1.
const char* const kTips = R"(// id dialog window on-show max frame
2	11	16	1	1	10,20,110,70
1	10	16	1	1	0,0,50,50
3	12	5	0	2
4	13	22	1	1
5	14	-1	1	1
6	15
)";

// The windows' Show calls, SetTipEnabled and ReadDialog drive the tips here in place of a game
// loop, and the board tells which tip is up.
class TipsManagerTest : public ::testing::Test {
protected:
    TipsManagerTest()
    {
        SetStoryHost(&game);
        DialogTables tables;
        // Each text carries its dialog id, not its tip id: tip 1 names dialog 10, so it reads "Tip
        // 10", and tip 2 reads "Tip 11".
        for (int32_t id = 10; id <= 15; ++id) tables.dialogs[id].text = "Tip " + std::to_string(id);
        board.SetTables(tables);
        CTextTableReader table;
        table.OpenFromString(kTips);
        tips.ReadTips(table);
        tips.SetTriggerWindow(16, &systemMenu);
        tips.SetTriggerWindow(5, &inventory);
    }
    // The host is set as a pointer to the member game, so it is taken back before game is
    // destroyed.
    ~TipsManagerTest() override { SetStoryHost(nullptr); }

    // The tip's dialog read to its end, then the tips' frame.
    void ReadDialog()
    {
        // The loop has no limit, so it relies on Advance bringing every dialog to its end. The
        // tips' frame comes after it, when the board is free for a waiting tip.
        while (!board.IsDialogOver()) {
            g_tick += 10000;
            board.Update();
            board.Advance();
            board.Update();
        }
        tips.Update();
    }
    // Hidden first, so that showing it is an opening even when the window was open already.
    void Reopen(CVyWindow& window)
    {
        window.Show(false, 0);
        window.Show(true, 0);
    }
    // Copies the text character by character, which suits the plain ASCII texts of this fixture.
    std::string Shown() const
    {
        return board.IsDialogOver() ? "" : std::string(board.GetCurrent().text.begin(), board.GetCurrent().text.end());
    }

    // The order of these members matters: the write creates bin/log before bin becomes the working
    // folder, and the file system and the log are built after that.
    TestSupport::ScratchDir root;
    std::string made{root.Write("bin/log/.keep", "")};
    TestSupport::WorkingDir cwd{root / "bin"};
    CPackFileSystem files;
    CLogSystem log;
    CGraphicsManager graphics{Tick};
    MenuGame game;
    CDialogBoard board;
    CTipsManager tips;
    CVyWindow systemMenu;
    CVyWindow inventory;
};

TEST_F(TipsManagerTest, RowsAreReadAndTipsWithAWindowOutsideTheTwentyTwoAreDroppedWithALogLine)
{
    // Ids 1, 2 and 3 are left of six rows: 4 and 5 go for their windows, and row 6, which ends
    // after its dialog, is not kept either.
    ASSERT_EQ(tips.GetTips().size(), 3u);
    const TipRecord& tip = tips.GetTips().at(2);
    EXPECT_EQ(tip.dialog, 11);
    EXPECT_EQ(tip.window, 16);
    EXPECT_TRUE(tip.onShow);
    EXPECT_EQ(tip.maxShows, 1);
    EXPECT_EQ(tip.frame, VyLib::IntRect(10, 20, 110, 70));
    EXPECT_FALSE(tip.enabled);
    EXPECT_EQ(tip.shows, 0);
    // Read while the log is still open, so its lines must have reached the file by now.
    const std::string logged = TestSupport::ReadFileBytes(log.GetFileName());
    EXPECT_NE(logged.find("names window 22"), std::string::npos) << logged;
    EXPECT_NE(logged.find("names window -1"), std::string::npos) << logged;
}

TEST_F(TipsManagerTest, ATipShowsAsOftenAsItsMaximumAndTwoOfOneWindowFollowInIdOrder)
{
    Reopen(systemMenu);
    EXPECT_TRUE(board.IsDialogOver()) << "tips load disabled";
    // Tip 1 takes the board at once, so tip 2 finds it busy when it is enabled and has to wait.
    tips.SetTipEnabled(true, 1);
    tips.SetTipEnabled(true, 2);
    EXPECT_EQ(Shown(), "Tip 10") << "enabling a tip whose window is open shows it at once";
    ReadDialog();
    EXPECT_EQ(Shown(), "Tip 11") << "the second waited its turn";
    ReadDialog();
    EXPECT_TRUE(board.IsDialogOver());
    EXPECT_EQ(game.closed, 1) << "the menu closes after the last tip";

    Reopen(systemMenu);
    // Gives the tips a frame as well, so a tip put off until the next update would be noticed too.
    tips.Update();
    EXPECT_TRUE(board.IsDialogOver()) << "each has shown its once";
    EXPECT_EQ(tips.GetTips().at(1).shows, 1);
    EXPECT_EQ(tips.GetTips().at(2).shows, 1);
}

TEST_F(TipsManagerTest, TipsThatDoNotShowOnOpeningOrAreSwitchedOffStaySilent)
{
    // An open window would let the enabled tips show at once, so both are closed first.
    inventory.Show(false, 0);
    systemMenu.Show(false, 0);
    tips.SetTipEnabled(true, 3);
    tips.SetTipEnabled(true, 1);
    EXPECT_TRUE(board.IsDialogOver()) << "their windows are closed";
    inventory.Show(true, 0);
    EXPECT_TRUE(board.IsDialogOver()) << "tip 3 does not trigger on its window's opening";

    // The id -1 addresses all tips at once.
    tips.SetTipEnabled(false, -1);
    systemMenu.Show(true, 0);
    EXPECT_TRUE(board.IsDialogOver()) << "all tips are off";
    tips.SetTipEnabled(true, -1);
    tips.SetCloseMenuAfterTips(false);
    Reopen(systemMenu);
    EXPECT_EQ(Shown(), "Tip 10");
    // With all tips off none can follow Tip 10, so reading this one dialog ends the run and uses
    // up the request to keep the menu open.
    tips.SetTipEnabled(false, -1);
    EXPECT_EQ(Shown(), "Tip 10") << "switching off does not take a tip off the screen";
    ReadDialog();
    EXPECT_EQ(game.closed, 0) << "the menu stays open, once";
    EXPECT_TRUE(tips.GetCloseMenuAfterTips());
}

// The system menu's tip, read by a click while the menu is open: the menu
// closes only after tips a script put on it.
TEST_F(TipsManagerTest, TheMenuClosesAfterTipsAScriptShowedNotAfterThoseItsOwnOpeningRaised)
{
    const struct {
        const char* what;
        bool byScript;
        bool keepOpen;   // "SetTipsOverAutoHideMenu" with false before
        int closed;
    } cases[] = {
        {"raised by the player opening the menu", false, false, 0},
        {"shown by a script on the open menu", true, false, 1},
        {"shown by a script that keeps the menu open", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        systemMenu.Show(false, 0);
        // Tip 1 may show once only; without this reset the second case would find it used up.
        tips.SetTipShows(1, 0);
        // Enabled before the opening, the tip is raised by the opening itself; otherwise it stays
        // off until the script's call below.
        tips.SetTipEnabled(!c.byScript, 1);
        systemMenu.Show(true, 0);
        if (c.byScript) {
            EXPECT_TRUE(board.IsDialogOver()) << "a tip switched off does not show on opening";
            tips.SetCloseMenuAfterTips(!c.keepOpen);
            tips.SetTipEnabled(true, 1);
        }
        ASSERT_EQ(Shown(), "Tip 10");
        // Cleared once the tip is up, so only a close asked for while it is read counts.
        game.closed = 0;
        ReadDialog();
        EXPECT_EQ(game.closed, c.closed);
        EXPECT_TRUE(tips.GetCloseMenuAfterTips()) << "kept open once only";
    }
}

} // namespace

TEST_F(TipsManagerTest, AFrameFarOffTheScreenIsHeldWhereItsWidthStaysWithinRange)
{
    CTextTableReader table;
    // Right minus left would be 4294967295, too much for an int32_t. The sides are held at
    // -1048576 and 1048576, which gives a width of 2097152, while top and bottom stay 0 and 10.
    table.OpenFromString("9 11 16 1 1 -2147483648,0,2147483647,10\n");
    tips.ReadTips(table);
    const VyLib::IntRect frame = tips.GetTips().at(9).frame;
    EXPECT_EQ(frame, VyLib::IntRect(-(1 << 20), 0, 1 << 20, 10));
    EXPECT_EQ(frame.Width(), 2 << 20);
}
