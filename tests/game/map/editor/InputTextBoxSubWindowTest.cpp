// The text input dialog: where it opens and lays out its line and buttons,
// the focus it takes, and how Enter, Escape and its buttons end it.
#include "game/map/editor/InputTextBoxSubWindow.h"

#include <gtest/gtest.h>

#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "tests/game/map/editor/MapEditorTestSupport.h"

namespace {

// Adds the dialog to the screen hidden, so a test decides when it opens. Two separate logs tell a
// confirmation from a cancellation and keep the sender of each event.
class InputDialogTest : public MapEditorTest::Fixture {
protected:
    void SetUp() override
    {
        // The screen comes from the base fixture, so this has to run before the dialog is added to
        // it.
        Fixture::SetUp();
        m_dialog = new CInputTextBoxSubWindow;
        m_dialog->Show(false, 0);
        m_screen->AddChild(m_dialog, true);
        AddEventHandler(m_dialog->OnConfirm, &m_confirmed, &MapEditorTest::EventLog::Note);
        AddEventHandler(m_dialog->OnCancel, &m_cancelled, &MapEditorTest::EventLog::Note);
    }

    CInputTextBoxSubWindow* m_dialog = nullptr;
    MapEditorTest::EventLog m_confirmed;
    MapEditorTest::EventLog m_cancelled;
};

} // namespace

TEST_F(InputDialogTest, ItOpensInTheMiddleWithTheLineAcrossAndTheButtonsBelow)
{
    EXPECT_EQ(m_dialog->GetAbsRect(), VyLib::IntRect(312, 354, 712, 464));
    // Child rects are relative to the dialog. The line keeps 30 pixels free on both sides, so a
    // width of 400 ends it at 370 and a width of 200 at 170. Its top agrees with half the height
    // less 10: 45 for 110, 40 for 100.
    EXPECT_EQ(m_dialog->GetEditBox()->GetRect(), VyLib::IntRect(30, 45, 370, 75));
    const VyLib::IntRect ok = m_dialog->GetOKButton()->GetRect();
    EXPECT_EQ(ok.left, 40);
    EXPECT_EQ(ok.top, 85);
    EXPECT_GT(ok.Width(), 0) << "sized by its picture";
    // The button's right edge lies 10 pixels inside the end of the line, mirroring the left
    // button, which starts at 40.
    EXPECT_EQ(m_dialog->GetCancelButton()->GetRect().left, 370 - ok.Width() - 10);
    EXPECT_EQ(m_dialog->GetCancelButton()->GetRect().top, 85);
    EXPECT_EQ(m_dialog->GetOKButton()->GetName(), "InputTextOKBtn");
    EXPECT_EQ(m_dialog->GetCancelButton()->GetName(), "InputTextCancelBtn");
    m_dialog->SetRect(0, 0, 200, 100);
    EXPECT_EQ(m_dialog->GetEditBox()->GetRect(), VyLib::IntRect(30, 40, 170, 70)) << "laid out again on resize";
}

TEST_F(InputDialogTest, ShownItTakesTypingAndEnterConfirmsWithTheTypedLine)
{
    m_dialog->SetText("village.wgm");
    EXPECT_EQ(m_dialog->GetEditBox()->GetText(), "village.wgm");
    m_dialog->Show(true, 0);
    EXPECT_EQ(m_manager.GetFocusWindow(), m_dialog->GetEditBox());
    // No click is needed first, because showing the dialog moved the focus. The character lands
    // after the preset text, and the result stays readable once the dialog is hidden.
    Type("2");
    Key(OIS::KC_RETURN);
    EXPECT_FALSE(m_dialog->IsVisible());
    ASSERT_EQ(m_confirmed.senders.size(), 1u);
    EXPECT_EQ(m_confirmed.senders[0], m_dialog);
    EXPECT_TRUE(m_cancelled.senders.empty());
    EXPECT_EQ(m_dialog->GetText(), "village.wgm2");
}

TEST_F(InputDialogTest, EscapeAndTheButtonsEndItToo)
{
    m_dialog->Show(true, 0);
    Key(OIS::KC_ESCAPE);
    EXPECT_FALSE(m_dialog->IsVisible());
    EXPECT_EQ(m_cancelled.senders.size(), 1u);
    // Every ending hides the dialog, so it is shown again for each button. Cancel comes first and
    // brings that log to 2, then OK adds the single confirmation.
    for (CButtonSubWindow* button : {m_dialog->GetCancelButton(), m_dialog->GetOKButton()}) {
        m_dialog->Show(true, 0);
        const VyLib::IntRect r = button->GetAbsRect();
        Click(r.left + 5, r.top + 5);
        EXPECT_FALSE(m_dialog->IsVisible());
    }
    EXPECT_EQ(m_cancelled.senders.size(), 2u);
    EXPECT_EQ(m_confirmed.senders.size(), 1u);
    m_dialog->Show(true, 0);
    // The point lies inside the dialog but above its line and buttons, so the press meets the
    // dialog itself. The total stays at 3, which shows that neither event fired.
    Press(500, 380, OIS::MB_Right);
    EXPECT_FALSE(m_dialog->IsVisible()) << "a right press hides it";
    EXPECT_EQ(m_cancelled.senders.size() + m_confirmed.senders.size(), 3u) << "without an answer";
}
