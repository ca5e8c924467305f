/*
 * Checks the quantity dialog by itself, standing in a game window with real button positions and
 * pictures. SetRange fixes the limits, SetQuantity and the buttons move the number within them,
 * and OK, Cancel, a right click or Escape is reported through resultEvent as 1 or 0. The dialog
 * leaves hiding to its owner, so it can answer several times in one test.
 */
#include "game/windows/trade/QuantityConfirmSubWindow.h"

#include <gtest/gtest.h>

#include "gui/ButtonSubWindow.h"
#include "tests/game/windows/WindowsTestSupport.h"

namespace {

// The dialog on a 1024 x 768 screen: buttons 20 x 20 laid out by the
// position table, the board 200 x 120 at (300, 200).
class QuantityDialogTest : public WindowsTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        LoadPositions("681\t0,24\n682\t10,10\n683\t40,10\n684\t100,90\n685\t140,90\n686\t100,10\n");
        AddImage("ShopQuantityBack", 200, 120);
        for (const char* name : {"ShopOKBtn", "ShopCancelBtn", "ShopMaxBtn", "ShopUPBtn", "ShopDownBtn"})
            for (const char* state : {"", "Hover", "Down"}) AddImage(std::string(name) + state, 20, 20);
        // Made once the positions and pictures are loaded, so they are there whenever the dialog
        // looks them up.
        dialog = new CQuantityConfirmSubWindow;
        game->AddChild(dialog, true);
        dialog->MoveTo(300, 200);
        AddEventHandler(dialog->resultEvent, &results, &WindowsTest::EventLog::On);
    }
    bool Enabled(const CButtonSubWindow* button) const { return button->GetState() != CButtonSubWindow::kDisabled; }
    // The centre of a button on the screen.
    void ClickButton(const CButtonSubWindow* button)
    {
        // The rectangle is in screen coordinates, so the dialog's place at (300, 200) is already
        // counted in.
        const VyLib::IntRect& r = button->GetAbsRect();
        Move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    CQuantityConfirmSubWindow* dialog = nullptr;   // owned by the screen
    WindowsTest::EventLog results;
};

TEST_F(QuantityDialogTest, DigitButtonsNeverCarryAndStayWithinTheRange)
{
    struct Case {
        int minimum, maximum, quantity;
        bool add[3], reduce[3], max, ok;
    };
    // Index 0 is the ones digit, 1 the tens and 2 the hundreds. At 105 of 120, adding a ten gives
    // 115 but a hundred would give 205, past the maximum; the tens digit is 0, so it cannot be
    // reduced although 95 lies in the range. At 19 the ones digit is 9 and cannot go up, as that
    // would carry into the tens.
    const Case cases[] = {
        {0, 999, 999, {false, false, false}, {true, true, true}, false, true},
        {0, 120, 105, {true, true, false}, {true, false, true}, true, true},
        {0, 2, 0, {true, false, false}, {false, false, false}, true, true},
        {3, 3, 3, {false, false, false}, {false, false, false}, false, true},
        {0, 1000, 19, {false, true, true}, {true, true, false}, true, true},
    };
    for (const Case& c : cases) {
        // The range goes first because SetQuantity clamps to it: with the 0 to 2 of the case
        // before still set, the 3 of the fourth case would not be accepted.
        dialog->SetRange(c.minimum, c.maximum);
        EXPECT_EQ(dialog->SetQuantity(c.quantity), c.quantity);
        dialog->UpdateButtons();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Enabled(dialog->GetAddButton(i)), c.add[i]) << c.quantity << " add " << i;
            EXPECT_EQ(Enabled(dialog->GetReduceButton(i)), c.reduce[i]) << c.quantity << " reduce " << i;
        }
        EXPECT_EQ(Enabled(dialog->GetMaxButton()), c.max) << c.quantity;
        EXPECT_EQ(Enabled(dialog->GetOkButton()), c.ok) << c.quantity;
    }
}

TEST_F(QuantityDialogTest, ARangeIsCappedAt999AndAReversedOneChangesNothing)
{
    dialog->SetRange(0, 5000);
    EXPECT_EQ(dialog->GetMaximum(), 999);
    dialog->SetQuantity(700);
    // A minimum above the maximum is ignored as a whole, so neither end of 0 to 999 moves.
    dialog->SetRange(5, 3);
    EXPECT_EQ(dialog->GetMinimum(), 0);
    EXPECT_EQ(dialog->GetMaximum(), 999);
    dialog->SetRange(0, 2);
    EXPECT_EQ(dialog->GetQuantity(), 2) << "the quantity follows the range down";
    EXPECT_EQ(dialog->SetQuantity(-4), 0);
}

TEST_F(QuantityDialogTest, ClicksStepTheQuantityWithTheirSoundsAndReportTheAnswer)
{
    dialog->SetRange(0, 2);
    dialog->SetQuantity(1);
    dialog->SetUnitPrice(100);
    dialog->Show(true, 0);
    ClickButton(dialog->GetAddButton(0));
    EXPECT_EQ(dialog->GetQuantity(), 2);
    EXPECT_EQ(dialog->GetTotal(), 200);
    ClickButton(dialog->GetAddButton(0));
    EXPECT_EQ(dialog->GetQuantity(), 2) << "a disabled button does nothing";
    ClickButton(dialog->GetReduceButton(0));
    ClickButton(dialog->GetReduceButton(0));
    EXPECT_EQ(dialog->GetQuantity(), 0);
    ClickButton(dialog->GetMaxButton());
    EXPECT_EQ(dialog->GetQuantity(), 2);
    // Five clicks but four sounds: the second click on the add button found it disabled at the
    // maximum of 2 and stayed silent.
    EXPECT_EQ(sounds, (std::vector<int32_t>{3064, 3065, 3065, 3066}));

    ClickButton(dialog->GetOkButton());
    ClickButton(dialog->GetCancelButton());
    Move(320, 220);
    // Letting go of the right mouse button over the board counts as Cancel, which gives the second
    // 0 below.
    Release(320, 220, OIS::MB_Right);
    EXPECT_EQ(results.params, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_TRUE(dialog->IsVisible()) << "the owner hides it";
}

// Shown, it holds the keys of the game window it stands in: Escape answers
// Cancel, Enter and the game's keys do nothing, and the game window hears
// none of them. Hidden, it holds nothing.
TEST_F(QuantityDialogTest, EscapeAnswersCancelAndTheGameHearsNoKeyWhileItAsks)
{
    struct Keys {
        std::vector<int> heard;
        void On(VyKeyEventArg* arg) { heard.push_back(arg->key); }
    } gameKeys;
    AddKeyEventHandler(game->keyPressEvent, &gameKeys, &Keys::On);
    // The focus is on the game window, so its handler would hear the keys if the dialog did not
    // hold them back.
    m_manager.SetFocusWindow(game);
    auto key = [this](OIS::KeyCode code) {
        m_manager.keyPressed(OIS::KeyEvent(nullptr, code, 0));
        m_manager.keyReleased(OIS::KeyEvent(nullptr, code, 0));
    };
    dialog->SetRange(0, 5);
    dialog->SetQuantity(3);
    dialog->Show(true, 0);
    for (OIS::KeyCode code : {OIS::KC_RETURN, OIS::KC_SPACE, OIS::KC_T, OIS::KC_1, OIS::KC_F1, OIS::KC_V})
        key(code);
    // None of these keys may answer or change the number; even the 1 key leaves the quantity at 3.
    EXPECT_TRUE(results.params.empty());
    EXPECT_EQ(dialog->GetQuantity(), 3);
    key(OIS::KC_ESCAPE);
    EXPECT_EQ(results.params, (std::vector<int32_t>{0}));
    EXPECT_TRUE(gameKeys.heard.empty());

    // With the dialog hidden, the same key reaches the game window. This also shows that the
    // handler was connected all along, so the empty list above means the keys were held back. The
    // 1 expected below is OIS's code for Escape.
    dialog->Show(false, 0);
    key(OIS::KC_ESCAPE);
    EXPECT_EQ(gameKeys.heard, (std::vector<int>{1}));
    EXPECT_EQ(results.params.size(), 1u);
}

} // namespace
