// The message box: where its buttons go, which list a click fires, which
// releases close it, and what keys do while it asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ButtonSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "tests/gui/GuiTestSupport.h"

using GuiTest::g_tick;

namespace {

// Both answers go into one list, so a test sees their order and also that none came.
struct Answers {
    void OnOK(VyEventArg*) { calls.push_back("ok"); }
    void OnCancel(VyEventArg*) { calls.push_back("cancel"); }
    std::vector<std::string> calls;
};

class MessageBoxTest : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The images are 80 wide, and half of that enters the button positions expected below.
        for (const char* name : {"OKBtn", "OKBtnHover", "OKBtnDown", "CancelBtn", "CancelBtnHover", "CancelBtnDown"})
            AddImage(name, 80, 30);
        m_screen = new CVyWindow;
        ASSERT_TRUE(m_manager.AddScreen(1, m_screen));
        m_manager.SetActiveScreen(1);
    }
    CMessageBoxSubWindow* Make(int32_t buttons)
    {
        auto* box = new CMessageBoxSubWindow("Sure?", buttons, "", false, true, "", "");
        box->SetRect(100, 100, 500, 300);   // 400 by 200
        m_screen->AddChild(box, true);
        AddEventHandler(box->okEvent, &m_answers, &Answers::OnOK);
        AddEventHandler(box->cancelEvent, &m_answers, &Answers::OnCancel);
        // The box is hidden without a fade, then ShowMessage brings it up and Settle passes the
        // fade-in, so callers get a fully shown box. All boxes of a test report to the same
        // m_answers.
        box->Show(false, 0);
        box->ShowMessage("Sure?");
        Settle();
        return box;
    }
    // Lets a 200 ms fade end.
    void Settle()
    {
        // The clock moves further than the fade lasts, and Update gets the same time that the
        // graphics read through Tick.
        g_tick += 300;
        m_manager.Update(g_tick);
    }

    CVyWindow* m_screen = nullptr;
    Answers m_answers;
};

} // namespace

TEST_F(MessageBoxTest, TwoButtonsSitAtAQuarterAndThreeQuartersTwoThirdsDown)
{
    CMessageBoxSubWindow* box = Make(2);
    box->Render();
    // In the box's own coordinates: a quarter of 400 less half the 80-pixel image is 60, and three
    // quarters less that half is 260. The top is two thirds of 200 in whole numbers, 2 * 66 = 132,
    // with nothing taken off for the button's height.
    EXPECT_EQ(box->GetOKButton()->GetRect().left, 60);
    EXPECT_EQ(box->GetOKButton()->GetRect().top, 132);
    EXPECT_EQ(box->GetCancelButton()->GetRect().left, 260);
    EXPECT_EQ(box->GetCancelButton()->GetRect().top, 132);
    // The offset moves both coordinates, to 60 + 5 and 132 + 7. The box is rendered again before
    // the rectangles are read, as it was the first time.
    box->SetBoardOffset(5, 7);
    box->Render();
    EXPECT_EQ(box->GetOKButton()->GetRect().left, 65);
    EXPECT_EQ(box->GetOKButton()->GetRect().top, 139);
}

TEST_F(MessageBoxTest, EachButtonFiresItsOwnListAndTheBoxFadesOut)
{
    CMessageBoxSubWindow* box = Make(2);
    box->Render();
    // Mouse positions are on the screen: the box's corner, plus the button's corner, plus 10 to
    // land inside the button.
    Click(100 + 260 + 10, 100 + 132 + 10);
    EXPECT_EQ(m_answers.calls, (std::vector<std::string>{"cancel"}));
    Settle();
    EXPECT_FALSE(box->IsVisible());
    // The same box asks again after its fade-out, with its handlers still attached.
    box->ShowMessage("Again?");
    Settle();
    box->Render();
    Click(100 + 60 + 10, 100 + 132 + 10);
    EXPECT_EQ(m_answers.calls, (std::vector<std::string>{"cancel", "ok"}));
}

TEST_F(MessageBoxTest, ARightReleaseAnywhereClosesItALeftReleaseOnlyInsideABoxWithoutButtons)
{
    CMessageBoxSubWindow* plain = Make(0);
    // Outside the box, which spans 100 to 500 across and 100 to 300 down; the next click falls
    // inside.
    Click(10, 10);
    Settle();
    EXPECT_TRUE(plain->IsVisible());
    Click(200, 150);
    Settle();
    EXPECT_FALSE(plain->IsVisible());

    CMessageBoxSubWindow* asking = Make(1);
    Click(200, 150);
    Settle();
    EXPECT_TRUE(asking->IsVisible()) << "a box with buttons waits for them";
    // Also outside the box, yet the right button closes it, and neither answer is recorded.
    Press(10, 10, OIS::MB_Right);
    Release(10, 10, OIS::MB_Right);
    Settle();
    EXPECT_FALSE(asking->IsVisible());
    EXPECT_TRUE(m_answers.calls.empty());
}

// Keys reach a shown box through the window manager (it holds them): Escape
// answers as Cancel does, or closes a box without Cancel as a right click
// does; Enter, Space and the other keys do nothing. A box fading out hears
// no more keys.
TEST_F(MessageBoxTest, EscapeAnswersNoOtherKeysDoNothing)
{
    // Sends the press and the release, so a key that acted on either one would show in the checks.
    auto key = [this](OIS::KeyCode code) {
        m_manager.keyPressed(OIS::KeyEvent(nullptr, code, 0));
        m_manager.keyReleased(OIS::KeyEvent(nullptr, code, 0));
    };
    CMessageBoxSubWindow* asking = Make(2);
    for (OIS::KeyCode code : {OIS::KC_RETURN, OIS::KC_SPACE, OIS::KC_T, OIS::KC_1, OIS::KC_F1, OIS::KC_NUMPADENTER})
        key(code);
    Settle();
    EXPECT_TRUE(asking->IsVisible());
    EXPECT_TRUE(m_answers.calls.empty()) << "Enter and Space are no answer";
    key(OIS::KC_ESCAPE);
    EXPECT_EQ(m_answers.calls, (std::vector<std::string>{"cancel"}));
    // The fade begins with the key itself, before any Update, so the second Escape meets a box
    // that is still visible but already closing.
    EXPECT_TRUE(asking->IsFadingOut());
    key(OIS::KC_ESCAPE);
    EXPECT_EQ(m_answers.calls, (std::vector<std::string>{"cancel"})) << "answered once";
    Settle();
    EXPECT_FALSE(asking->IsVisible());

    m_answers.calls.clear();
    // With one button there is no Cancel to answer for, so Escape takes the other path and reports
    // nothing.
    CMessageBoxSubWindow* notice = Make(1);
    key(OIS::KC_RETURN);
    Settle();
    EXPECT_TRUE(notice->IsVisible());
    key(OIS::KC_ESCAPE);
    Settle();
    EXPECT_FALSE(notice->IsVisible());
    EXPECT_TRUE(m_answers.calls.empty()) << "closed as a right click closes it: no OK";
}
