/*
 * Edits the text as UTF-16 units but counts its length in GBK bytes, so the caret moves by
 * characters while the limit works on bytes. The constructor subscribes the handlers to the
 * window's own event lists. Typing, arrow keys, presses and SetText finish by recomputing the
 * caret's pixel position from the text before it, and painting uses that stored position.
 */
#include "gui/EditBoxSubWindow.h"

#include "engine/files/CodePage.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/ImageFrame.h"
#include "gui/VyWindowManager.h"

namespace {

// The lead byte typed into any edit box, waiting for its trail byte.
int32_t g_pendingByte = 0;

int32_t GbkLength(const std::u16string& text) { return static_cast<int32_t>(WideToGbk(text).size()); }

} // namespace

void CEditBoxSubWindow::ResetPendingByte() { g_pendingByte = 0; }

CEditBoxSubWindow::CEditBoxSubWindow() : m_frame(new CImageFrame("BackBoard", 1))
{
    m_acceptFocus = true;
    AddEventHandler(paintEvent, this, &CEditBoxSubWindow::OnPaint);
    AddEventHandler(charEvent, this, &CEditBoxSubWindow::OnCharacter);
    AddMouseEventHandler(lButtonPressEvent, this, &CEditBoxSubWindow::OnPress);
    AddKeyEventHandler(keyPressEvent, this, &CEditBoxSubWindow::OnKey);
}

CEditBoxSubWindow::~CEditBoxSubWindow() { delete m_frame; }

void CEditBoxSubWindow::OnUpdate(uint32_t time)
{
    // With m_blinkTime 1000 the caret flips at the first update later than 1500, and that update's
    // time starts the next period.
    if (m_blinkTime + kBlinkTime < time) {
        m_caretVisible = !m_caretVisible;
        m_blinkTime = time;
    }
}

int32_t CEditBoxSubWindow::Measure(const std::u16string& text) const
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return 0;
    // OnPaint selects the same font; measuring with another one would move the caret away from the
    // drawn characters.
    if (!m_fontName.empty()) graphics->SetFont(m_fontName);
    return graphics->MeasureTextW(text);
}

void CEditBoxSubWindow::UpdateCaretX() { m_caretX = Measure(m_text.substr(0, static_cast<size_t>(m_caretIndex))); }

// Does not test the limit: OnCharacter must do that before it calls.
void CEditBoxSubWindow::Insert(char16_t character)
{
    m_text.insert(m_text.begin() + m_caretIndex, character);
    ++m_caretIndex;
    m_length = GbkLength(m_text);
}

void CEditBoxSubWindow::OnCharacter(VyEventArg* arg)
{
    if (!arg) return;
    const int32_t code = arg->param;
    // A character event carries one byte; anything else is not text.
    if (code <= 0 || code > 0xFF) return;
    // Codes below 30 are never inserted; of these only 8, backspace, has an effect.
    if (code < 30) {
        if (code == 8 && m_caretIndex > 0) {
            m_text.erase(static_cast<size_t>(m_caretIndex - 1), 1);
            --m_caretIndex;
            m_length = GbkLength(m_text);
        }
    } else if (m_length < m_maxLength) {
        if (g_pendingByte != 0) {
            const std::string pair{static_cast<char>(g_pendingByte), static_cast<char>(code)};
            // Cleared before the pair is judged, so a rejected pair leaves nothing behind for the
            // next byte.
            g_pendingByte = 0;
            // The pair needs two free bytes: with a limit of 128, length 126 passes (127 < 128)
            // and length 127 does not.
            const std::u16string wide = GbkToWide(pair, false);
            // Two bytes that are not one character are dropped, never half-kept.
            if (wide.size() == 1 && WideToGbk(wide) == pair && m_length + 1 < m_maxLength) Insert(wide[0]);
        } else if (code <= 128) {
            Insert(static_cast<char16_t>(code));
        } else {
            g_pendingByte = code;
        }
    }
    UpdateCaretX();
}

void CEditBoxSubWindow::OnKey(VyKeyEventArg* arg)
{
    if (!arg) return;
    if (arg->key == kKeyLeft && m_caretIndex > 0) --m_caretIndex;
    else if (arg->key == kKeyRight && m_caretIndex < static_cast<int32_t>(m_text.size())) ++m_caretIndex;
    else return;
    UpdateCaretX();
}

void CEditBoxSubWindow::OnPress(VyMouseEventArg* arg)
{
    if (!arg) return;
    const int32_t limit = arg->x - m_absRect.left;
    int32_t index = 0;
    // Prefixes are measured until one is wider than the limit. With prefix widths 8, 16 and 24 and
    // a limit of 20, the third breaks the loop and the caret lands at index 2.
    for (size_t n = 1; n <= m_text.size(); ++n) {
        if (Measure(m_text.substr(0, n)) > limit) break;
        index = static_cast<int32_t>(n);
    }
    m_caretIndex = index;
    UpdateCaretX();
    // Without this restart, a blink period that had already run out could hide the caret at the
    // next update.
    m_blinkTime = m_lastUpdateTime;
    m_caretVisible = true;
}

void CEditBoxSubWindow::SetText(const std::string& gbkText)
{
    std::string kept = gbkText;
    if (static_cast<int32_t>(kept.size()) > m_maxLength) {
        // Cut at a character boundary: a lead byte whose trail would fall
        // beyond the limit goes with it.
        size_t end = 0;
        const size_t limit = m_maxLength > 0 ? static_cast<size_t>(m_maxLength) : 0;
        // Three two-byte characters under a limit of 5 move end to 2 and then 4; the third would
        // reach 6, so 4 bytes are kept.
        while (end < limit) {
            const size_t step = static_cast<uint8_t>(kept[end]) > 0x80 ? 2 : 1;
            if (end + step > limit) break;
            end += step;
        }
        kept.resize(end);
    }
    m_text = GbkToWide(kept, false);
    m_length = GbkLength(m_text);
    // The caret keeps its index across a change of text and is only pulled back when the new text
    // is shorter.
    if (m_caretIndex > static_cast<int32_t>(m_text.size())) m_caretIndex = static_cast<int32_t>(m_text.size());
    UpdateCaretX();
}

std::string CEditBoxSubWindow::GetText() const { return WideToGbk(m_text); }

void CEditBoxSubWindow::Clear()
{
    m_text.clear();
    m_length = 0;
    m_caretIndex = 0;
    m_caretX = 0;
    m_blinkTime = 0;
}

void CEditBoxSubWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    if (!m_fontName.empty()) graphics->SetFont(m_fontName);
    if (m_frame) m_frame->Draw(m_absRect, 0xffffffff, 0, 4);
    graphics->DrawTextW(m_absRect.left + 3, m_absRect.top - 1, GbkToWide(WideToGbk(m_text), true), 0xff000000,
                        0, 0);
    const CVyWindowManager* manager = GetWindowManager();
    if (m_caretVisible && manager && manager->GetFocusWindow() == this) {
        // At m_caretX 0 this spans left + 2 to left + 4, around the text's start at left + 3.
        const VyLib::IntRect caret(m_absRect.left + m_caretX + 2, m_absRect.top + 2, m_absRect.left + m_caretX + 4,
                                   m_absRect.bottom - 2);
        graphics->DrawImageByNameStretched("EditBoxCursor", caret, 0xffffffff);
    }
}
