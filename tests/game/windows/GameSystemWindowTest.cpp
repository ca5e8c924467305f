/*
 * Opens the game's system menu inside a game window and checks the mode it takes, the buttons that
 * can be seen or used, and the sounds and results of its clicks. Positions and pictures are loaded
 * first, then the menu and the page frame are made and joined, and the menu is left hidden for a
 * test to show. Some tests fire a button's click event directly; others press with the mouse, to
 * learn which window gets the press.
 */
#include "game/windows/GameSystemWindow.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/flow/session/GameStateController.h"
#include "game/windows/MainMenuSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "tests/game/windows/WindowsTestSupport.h"

namespace {

using Sounds = std::vector<int32_t>;

class GameSystemWindowTest : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The button corners stand 56 apart, so buttons 40 high leave gaps of 16.
        LoadPositions("132\t80,20\n133\t80,76\n134\t80,132\n135\t80,188\n136\t80,244\n137\t-20,60\n138\t400,200\n"
                      "338\t170,-300\n339\t300,-240\n");
        AddImage("SystemWindowBack", 360, 300);
        for (const char* stem : {"ExitGameSysBtn", "OptionSysBtn", "LoadSysBtn", "SaveSysBtn", "CollectionSysBtn"})
            AddImage(stem, 200, 40);
        system = new CGameSystemWindow;
        game->AddChild(system, true);
        frame = new CMainMenuSubWindow;
        game->AddChild(frame, true);
        system->SetPageFrame(frame);
        system->SetEndGame([this](int32_t result) { ended.push_back(result); });
        system->Show(false, 0);
    }
    // Fires the event without a mouse, so neither the button's place nor its disabled state can
    // stop the click. This lets a test reach the handler of a disabled button.
    void ClickOn(CButtonSubWindow* button)
    {
        VyEventArg arg;
        arg.window = button;
        button->buttonClickEvent.Fire(&arg);
    }

    CGameStateController controller;
    CGameSystemWindow* system = nullptr;
    CMainMenuSubWindow* frame = nullptr;
    std::vector<int32_t> ended;
};

TEST_F(GameSystemWindowTest, OpensInLoadModeWithSavingForbiddenOrNotYetHosted)
{
    EXPECT_EQ(system->GetRect(), VyLib::IntRect(0, 0, 360, 300)) << "the size of its back image";
    for (bool canSave : {false, true}) {
        controller.SetCanSaveGame(canSave);
        // Asking for save mode first makes the check below tell something: the load mode found
        // there must come from Show.
        system->SetMode(CGameSystemWindow::kSaveMode);
        system->Show(true, 0);
        EXPECT_EQ(system->GetMode(), CGameSystemWindow::kLoadMode) << canSave;
        EXPECT_EQ(system->GetSaveButton()->GetState(), CButtonSubWindow::kDisabled) << canSave;
        EXPECT_EQ(system->GetExitButton()->GetState(), CButtonSubWindow::kNormal);
        system->Show(false, 0);
    }
    // A save click while saving is forbidden does nothing.
    controller.SetCanSaveGame(false);
    ClickOn(system->GetSaveButton());
    EXPECT_EQ(system->GetMode(), CGameSystemWindow::kLoadMode);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(GameSystemWindowTest, ExitAsksFirstAndOnlyYesEndsTheGame)
{
    system->Show(true, 0);
    ClickOn(system->GetExitButton());
    CMessageBoxSubWindow* box = system->GetConfirmBox();
    ASSERT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetAbsRect(), VyLib::IntRect(-20, 60, 380, 260)) << "from position 137, sized by 138";

    ClickOn(box->GetCancelButton());
    Step(300);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_TRUE(ended.empty()) << "no goes on";
    // The answer makes the sound, 3058 for no and 3057 for yes; the click on exit adds none.
    EXPECT_EQ(sounds, Sounds{3058});

    ClickOn(system->GetExitButton());
    ClickOn(box->GetOKButton());
    EXPECT_EQ(ended, std::vector<int32_t>{0}) << "ended without a result";
    EXPECT_EQ(sounds, (Sounds{3058, 3057}));
}

TEST_F(GameSystemWindowTest, OptionsHideTheButtonsUntilTheNextOpening)
{
    system->Show(true, 0);
    ClickOn(system->GetOptionButton());
    EXPECT_EQ(system->GetMode(), CGameSystemWindow::kOptionMode);
    EXPECT_EQ(sounds, Sounds{3056});
    EXPECT_FALSE(system->GetExitButton()->IsVisible());
    EXPECT_EQ(frame->GetCloseButton()->GetRect(), VyLib::IntRect(300, -240, 300, -240)) << "at position 339";

    system->Show(false, 0);
    // With saving forbidden, opening turns save mode into load mode but leaves option mode as it
    // was.
    controller.SetCanSaveGame(false);
    system->Show(true, 0);
    EXPECT_EQ(system->GetMode(), CGameSystemWindow::kOptionMode) << "kept while saving is forbidden";
    EXPECT_TRUE(system->GetExitButton()->IsVisible());
}

struct PressLog {
    int presses = 0;
    void On(VyMouseEventArg*) { ++presses; }
};

TEST_F(GameSystemWindowTest, PressesOnTheMenuStayWithIt)
{
    // Hides the fixture's game window of the same name, which is why the next line says
    // this->game.
    PressLog game;
    AddMouseEventHandler(this->game->lButtonPressEvent, &game, &PressLog::On);
    system->Show(true, 0);
    Press(200, 100);   // inside the menu, beside its buttons
    Press(200, 40);    // on the exit button
    EXPECT_EQ(game.presses, 0);
    Press(600, 400);   // beside the menu
    EXPECT_EQ(game.presses, 1);
}

// A window the page hosts may come with an order that puts it in front of
// the buttons (the title's list, pressed before the game): as the page
// shows, before any frame, its buttons stand in front of it again and take
// the first click made on them.
TEST_F(GameSystemWindowTest, ItsButtonsTakeTheFirstClickAsItShowsOverAWindowItHosts)
{
    auto* hosted = new CVyWindow;
    hosted->SetRect(0, 0, 360, 300);
    system->AddChild(hosted, true);
    hosted->SetZOrder(1);
    Step(10);   // sorted while the page is hidden: the hosted window in front
    ASSERT_EQ(system->GetChildren().front(), hosted);
    // No Step follows, so no frame can sort the windows before the press: Show itself has to bring
    // the buttons forward. The hosted window covers the whole 360 x 300 menu and would take the
    // press otherwise.
    system->Show(true, 100);
    Press(180, 40);   // the exit button (80, 20 to 280, 60)
    Release(180, 40);
    EXPECT_TRUE(system->GetConfirmBox()->IsVisible()) << "the first click asks";
    EXPECT_NE(system->GetChildren().front(), hosted);
}

TEST_F(GameSystemWindowTest, ShowingAgainHidesAnOpenConfirmation)
{
    system->Show(true, 0);
    ClickOn(system->GetExitButton());
    system->Show(false, 0);
    EXPECT_FALSE(system->GetConfirmBox()->IsVisible());
    system->Show(true, 0);
    // Checked once more after reopening, to catch a box that was merely hidden along with its menu
    // and would come back with it.
    EXPECT_FALSE(system->GetConfirmBox()->IsVisible());
}

} // namespace
