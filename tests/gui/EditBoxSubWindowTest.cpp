// The edit box: the byte limit in GBK, two-byte characters never split, the
// lead byte shared by every box, the caret's keys, and the layout names of
// the three text controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/ImageRecord.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ListBoxSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// 0xD6 is the lead byte and 0xD0 the trail byte. Some tests send the two apart.
const std::string kZhong = "\xD6\xD0";   // one two-byte GBK character

class EditBoxTest : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The waiting lead byte belongs to the class and outlives a box. Without the reset, one
        // left over from another test would join with the first byte typed here.
        CEditBoxSubWindow::ResetPendingByte();
        m_screen = new CVyWindow;
        ASSERT_TRUE(m_manager.AddScreen(1, m_screen));
        m_manager.SetActiveScreen(1);
        m_box = new CEditBoxSubWindow;
        m_box->SetRect(10, 10, 210, 34);
        m_screen->AddChild(m_box, true);
        // Characters go through the manager to the window with the focus, so Type reaches the box
        // only after this.
        m_manager.SetFocusWindow(m_box);
    }
    void Type(const std::string& bytes)
    {
        // The cast matters where char is signed: 0xD6 would otherwise be a negative number.
        for (char byte : bytes) m_manager.OnChar(static_cast<uint8_t>(byte));
    }
    // Keys go straight to the box, past the manager and its focus.
    void Key(uint8_t key) { m_box->OnKeyPress(key); }

    CVyWindow* m_screen = nullptr;
    CEditBoxSubWindow* m_box = nullptr;
};

} // namespace

TEST_F(EditBoxTest, At127BytesOnlyOneAsciiCharacterFitsAndAt128NothingUntilABackspace)
{
    Type(std::string(127, 'a'));
    ASSERT_EQ(m_box->GetLength(), 127);
    // 127 + 2 = 129 is over the limit of 128, so neither byte is stored. The "b" that follows is
    // taken as a character of its own, which shows that no lead byte is left waiting.
    Type(kZhong);
    EXPECT_EQ(m_box->GetLength(), 127) << "a two-byte character would end beyond the limit";
    Type("b");
    EXPECT_EQ(m_box->GetLength(), 128);
    Type("c" + kZhong);
    EXPECT_EQ(m_box->GetText(), std::string(127, 'a') + "b");
    Type("\b");
    Type(std::string(1, 'd'));
    EXPECT_EQ(m_box->GetText(), std::string(127, 'a') + "d");
}

TEST_F(EditBoxTest, TwoByteCharactersArriveWholeAndLeaveWhole)
{
    Type("x" + kZhong + "y");
    EXPECT_EQ(m_box->GetText(), "x" + kZhong + "y");
    // The length counts bytes, 1 + 2 + 1 = 4, while the caret counts characters and stands at 3.
    EXPECT_EQ(m_box->GetLength(), 4);
    EXPECT_EQ(m_box->GetCaretIndex(), 3);
    // The caret moves to 2, between the two-byte character and "y", so the backspace takes that
    // character and the caret ends at 1.
    Key(CEditBoxSubWindow::kKeyLeft);
    Type("\b");
    EXPECT_EQ(m_box->GetText(), "xy") << "one backspace erases both bytes";
    EXPECT_EQ(m_box->GetLength(), 2);
    EXPECT_EQ(m_box->GetCaretIndex(), 1);
}

TEST_F(EditBoxTest, ABytePairThatIsNoCharacterIsDropped)
{
    // The literal is in two pieces because "a" is a hex digit and would be read as part of the
    // escape before it.
    Type("\x81\x7F" "a");   // 0x7F is no trail byte
    EXPECT_EQ(m_box->GetText(), "a");
}

TEST_F(EditBoxTest, TheLeadByteOfOneBoxCompletesInTheNext)
{
    auto* other = new CEditBoxSubWindow;
    other->SetRect(10, 50, 210, 74);
    m_screen->AddChild(other, true);
    Type(kZhong.substr(0, 1));
    m_manager.SetFocusWindow(other);
    Type(kZhong.substr(1));
    EXPECT_EQ(m_box->GetText(), "");
    EXPECT_EQ(other->GetText(), kZhong);
}

TEST_F(EditBoxTest, CaretKeysAndBackspaceStopAtTheEnds)
{
    Type("\b");
    Key(CEditBoxSubWindow::kKeyLeft);
    EXPECT_EQ(m_box->GetCaretIndex(), 0);
    EXPECT_EQ(m_box->GetText(), "");
    Type("ab");
    Key(CEditBoxSubWindow::kKeyRight);
    EXPECT_EQ(m_box->GetCaretIndex(), 2);
    Key(CEditBoxSubWindow::kKeyLeft);
    Key(CEditBoxSubWindow::kKeyLeft);
    Key(CEditBoxSubWindow::kKeyLeft);
    EXPECT_EQ(m_box->GetCaretIndex(), 0);
    // At the start the backspace has nothing to erase, and "c" goes in before "ab".
    Type("\b" "c");
    EXPECT_EQ(m_box->GetText(), "cab");
    // Other control codes and keys do nothing.
    Type("\x01\x1D");
    Key(1);
    EXPECT_EQ(m_box->GetText(), "cab");
}

TEST_F(EditBoxTest, SetTextCutsAtTheLimitBeforeACharacterItWouldSplit)
{
    m_box->SetMaxLength(5);
    // 4 + 2 = 6 is over 5, so the cut falls after "abcd" and one byte of room stays unused. In the
    // next text 2 + 2 + 1 fills the limit exactly, with "x" as the last character.
    m_box->SetText("abcd" + kZhong);
    EXPECT_EQ(m_box->GetText(), "abcd");
    EXPECT_EQ(m_box->GetLength(), 4);
    m_box->SetText("ab" + kZhong + "xyz");
    EXPECT_EQ(m_box->GetText(), "ab" + kZhong + "x");
    m_box->Clear();
    EXPECT_EQ(m_box->GetText(), "");
    EXPECT_EQ(m_box->GetCaretIndex(), 0);
}

TEST_F(EditBoxTest, TheCaretBlinksEveryHalfSecondAndShowsOnlyWithTheFocus)
{
    AddImage("EditBoxCursor", 2, 2);
    // Counted from 600, the update at 1000 is only 400 later and changes nothing. The one at 1101
    // is 501 later and hides the caret, and 1602 is 501 after that and shows it again.
    m_box->Update(600);
    EXPECT_TRUE(m_box->IsCaretVisible());
    m_box->Update(1000);
    EXPECT_TRUE(m_box->IsCaretVisible());
    m_box->Update(1101);
    EXPECT_FALSE(m_box->IsCaretVisible());
    m_box->Update(1602);
    ASSERT_TRUE(m_box->IsCaretVisible());
    const VyLib::CSurface* caret = m_graphics.FindImage("EditBoxCursor")->surface.get();
    auto caretDraws = [&] {
        m_display.draws.clear();
        m_box->Render();
        int n = 0;
        // Only draws of the caret's own surface are counted, so anything else the box paints does
        // not matter.
        for (const auto& draw : m_display.draws) n += draw.surface == caret;
        return n;
    };
    EXPECT_EQ(caretDraws(), 1);
    // No Update comes in between, so the caret is still in its visible phase. It is the missing
    // focus that keeps it from being drawn.
    m_manager.SetFocusWindow(nullptr);
    EXPECT_EQ(caretDraws(), 0);
}

TEST(TextControlLayoutNames, TheLayoutReaderMakesTheThreeControls)
{
    std::unique_ptr<CVyWindow> edit(CVyWindowManager::CreateWindowByType("EditBox"));
    std::unique_ptr<CVyWindow> message(CVyWindowManager::CreateWindowByType("MessageBox"));
    std::unique_ptr<CVyWindow> list(CVyWindowManager::CreateWindowByType("ListBox"));
    // A dynamic_cast of null gives null, so a layout name that made no window fails here just like
    // one that made the wrong type.
    EXPECT_NE(dynamic_cast<CEditBoxSubWindow*>(edit.get()), nullptr);
    EXPECT_NE(dynamic_cast<CMessageBoxSubWindow*>(message.get()), nullptr);
    EXPECT_NE(dynamic_cast<CListBoxSubWindow*>(list.get()), nullptr);
}
