/*
 * Shows a message on a board with no, one or two buttons and reports the answer through okEvent or
 * cancelEvent. The constructor that takes a text builds the board and buttons and attaches the
 * handlers; clicks, mouse releases and Escape then end in a fade-out through Show. OnPaint places
 * the buttons before drawing the board and the text, so they follow the box's current size.
 */
#include "gui/MessageBoxSubWindow.h"

#include "engine/graphics/GraphicsManager.h"
#include "engine/math/IntGeometry.h"
#include "engine/graphics/ImageRecord.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ImageFrame.h"

// Makes no board or buttons and attaches none of the handlers below.
CMessageBoxSubWindow::CMessageBoxSubWindow() { m_captureMouseOutside = true; }

CMessageBoxSubWindow::CMessageBoxSubWindow(const std::string& text, int32_t buttons, const std::string& boardName,
                                           bool useImage, bool centredText, const std::string& okImage,
                                           const std::string& cancelImage)
    : m_text(text), m_useImage(useImage), m_centredText(centredText), m_buttons(buttons)
{
    m_captureMouseOutside = true;
    SetTopMost(true);
    // While it shows, it holds the windows it stands in up to the screen:
    // nothing else takes a click until it is answered or closed.
    SetModal(true);
    if (m_useImage) {
        const CGraphicsManager* graphics = GetGraphicsManager();
        if (graphics && !boardName.empty()) m_boardImage = graphics->FindImage(boardName, "Default");
    } else {
        m_frame = new CImageFrame(boardName.empty() ? "PublicBoard" : boardName, 1);
    }
    // Any count other than 1 or 2 creates no button; with 0 the box is closed by a click on it,
    // see OnClose.
    if (m_buttons == 1 || m_buttons == 2) {
        // One name yields all three button states: "OKBtn" also asks for "OKBtnHover" and
        // "OKBtnDown", so a replacement image needs the same two companions.
        const std::string ok = okImage.empty() ? "OKBtn" : okImage;
        m_okButton = new CButtonSubWindow("MessageOKButton", ok, ok + "Hover", ok + "Down", 0, 0, true, "Default");
        AddChild(m_okButton, false);
        // Both buttons share OnClick, which tells them apart by the window in the argument.
        AddEventHandler(m_okButton->buttonClickEvent, this, &CMessageBoxSubWindow::OnClick);
    }
    if (m_buttons == 2) {
        const std::string cancel = cancelImage.empty() ? "CancelBtn" : cancelImage;
        m_cancelButton = new CButtonSubWindow("MessageCancelButton", cancel, cancel + "Hover", cancel + "Down", 0, 0,
                                              true, "Default");
        AddChild(m_cancelButton, false);
        AddEventHandler(m_cancelButton->buttonClickEvent, this, &CMessageBoxSubWindow::OnClick);
    }
    AddEventHandler(paintEvent, this, &CMessageBoxSubWindow::OnPaint);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CMessageBoxSubWindow::OnClose);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CMessageBoxSubWindow::OnClose);
    AddKeyEventHandler(keyPressEvent, this, &CMessageBoxSubWindow::OnKey);
}

CMessageBoxSubWindow::~CMessageBoxSubWindow()
{
    delete m_frame;
    for (CButtonSubWindow* button : {m_okButton, m_cancelButton}) {
        if (!button) continue;
        // The button leaves the child list before it is deleted, so no pointer to it remains
        // there.
        RemoveChild(button);
        delete button;
    }
}

void CMessageBoxSubWindow::ShowMessage(const std::string& text)
{
    m_text = text;
    Show(true, kFadeTime);
}

// The answer fires before the fade starts, so handlers run while the box is still shown. An event
// from any other window neither answers nor closes it.
void CMessageBoxSubWindow::OnClick(VyEventArg* arg)
{
    if (!arg) return;
    if (arg->window == m_okButton) okEvent.Fire(arg);
    else if (arg->window == m_cancelButton) cancelEvent.Fire(arg);
    else return;
    Show(false, kFadeTime);
}

void CMessageBoxSubWindow::OnClose(VyMouseEventArg* arg)
{
    if (!arg || !m_visible) return;
    // Button 1 dismisses the box whatever buttons it has, and fires neither okEvent nor
    // cancelEvent.
    if (arg->button == 1) {
        Show(false, kFadeTime);
        return;
    }
    // Another button's release closes only a box without buttons, and only inside its rectangle;
    // otherwise the user has to choose.
    if (m_buttons == 0 && PointInRect(arg->x, arg->y, m_absRect)) Show(false, kFadeTime);
}

void CMessageBoxSubWindow::OnKey(VyKeyEventArg* arg)
{
    // Ignored during the fade-out, so a repeated Escape cannot fire cancelEvent twice.
    if (!arg || arg->key != kEscapeKey || !m_visible || IsFadingOut()) return;
    if (m_cancelButton) {
        // No, as its button says it.
        VyEventArg answer;
        // Goes through OnClick as if the button had been clicked, so cancelEvent fires and the box
        // fades out in one place.
        answer.window = m_cancelButton;
        OnClick(&answer);
        return;
    }
    // Without a cancel button Escape just closes the box; okEvent does not fire.
    Show(false, kFadeTime);
}

void CMessageBoxSubWindow::PlaceButtons()
{
    const int32_t W = m_rect.Width(), H = m_rect.Height();
    if (!m_okButton) return;
    const int32_t okW = m_okButton->GetRect().Width();
    // Divides first, so a height of 200 gives 66 * 2 = 132.
    const int32_t y = (H / 3) * 2;
    if (m_cancelButton) {
        // The buttons are centred on the quarter points: for a width of 400, buttons 80 wide and
        // no board offset, they start at 60 and 260.
        m_okButton->MoveTo(W / 4 + m_boardOffsetX - okW / 2, m_boardOffsetY + y);
        m_cancelButton->MoveTo(3 * W / 4 + m_boardOffsetX - okW / 2, m_boardOffsetY + y);
    } else {
        m_okButton->MoveTo(W / 2 - okW / 2, y);
    }
}

void CMessageBoxSubWindow::OnPaint(VyEventArg*)
{
    PlaceButtons();
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    // A shifted copy: m_absRect itself must stay as it is, because the text is placed from it.
    VyLib::IntRect board = m_absRect;
    board.left += m_boardOffsetX;
    board.right += m_boardOffsetX;
    board.top += m_boardOffsetY;
    board.bottom += m_boardOffsetY;
    if (m_useImage) {
        if (m_boardImage) graphics->DrawImageStretched(m_boardImage, board, 0xffffffff);
    } else if (m_frame) {
        m_frame->Draw(board, 0xffffffff, 0, 4);
    }
    // An empty name keeps whatever font is current.
    if (!m_fontName.empty()) graphics->SetFont(m_fontName);
    const int32_t width = m_absRect.Width();
    // Leaves 25 pixels on each side: a box 300 wide wraps at 250. Left-aligned text starts at that
    // margin, while centred text passes the middle of the box as x.
    const int32_t maxWidth = width - 50;
    const int32_t alignment = m_centredText ? 1 : 0;
    const int32_t x = m_centredText ? m_absRect.left + width / 2 : m_absRect.left + 25;
    const int32_t y = m_absRect.top + width / 4;
    // The shadow goes first, so the text is drawn over it.
    if (m_shadowDX != 0 && m_shadowDY != 0)
        graphics->DrawText(x + m_shadowDX, y + m_shadowDY, m_text.c_str(), m_shadowColor, maxWidth, alignment);
    graphics->DrawText(x, y, m_text.c_str(), m_textColor, maxWidth, alignment);
}
