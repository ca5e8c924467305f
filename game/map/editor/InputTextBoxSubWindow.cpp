/*
 * Builds a small dialog around a one-line edit box and turns its clicks and keys into one of two
 * outcomes. Both buttons and the Enter and Escape keys run through Confirm or Cancel into Finish,
 * which moves the focus, hides the dialog and then tells the owner. Showing the dialog sends the
 * focus to the edit box, and a resize runs Layout again. The edit box holds the live text; m_text
 * is a copy brought up to date by SetText and GetText.
 */
#include "game/map/editor/InputTextBoxSubWindow.h"

#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ImageFrame.h"
#include "gui/VyWindowManager.h"

const VyLib::IntRect CInputTextBoxSubWindow::kScreenRect(312, 354, 712, 464);

CInputTextBoxSubWindow::CInputTextBoxSubWindow() : m_frame(std::make_unique<CImageFrame>("PublicBoard", 1))
{
    m_name = "InputTextBoxSubWindow";
    m_acceptFocus = true;
    m_caption = true;
    m_editBox = new CEditBoxSubWindow;
    m_editBox->SetFontName("BaseSmallTextType");
    m_editBox->SetMaxLength(255);
    AddChild(m_editBox, true);
    m_okButton = new CButtonSubWindow("InputTextOKBtn", "PublicOKBtn", "PublicOKBtnHover", "PublicOKBtnDown", 0, 0,
                                      true);
    m_cancelButton = new CButtonSubWindow("InputTextCancelBtn", "PublicCancelBtn", "PublicCancelBtnHover",
                                          "PublicCancelBtnDown", 0, 0, true);
    AddChild(m_okButton, true);
    AddChild(m_cancelButton, true);
    AddEventHandler(m_okButton->buttonClickEvent, this, &CInputTextBoxSubWindow::OnButtonClick);
    AddEventHandler(m_cancelButton->buttonClickEvent, this, &CInputTextBoxSubWindow::OnButtonClick);
    AddEventHandler(showEvent, this, &CInputTextBoxSubWindow::OnShow);
    AddEventHandler(paintEvent, this, &CInputTextBoxSubWindow::OnPaint);
    AddEventHandler(resizeEvent, this, &CInputTextBoxSubWindow::OnResize);
    AddKeyEventHandler(keyPressEvent, this, &CInputTextBoxSubWindow::OnKey);
    // While the user types, the edit box has the focus, so its key presses need the same handler
    // as the dialog's own.
    AddKeyEventHandler(m_editBox->keyPressEvent, this, &CInputTextBoxSubWindow::OnKey);
    AddMouseEventHandler(lButtonPressEvent, this, &CInputTextBoxSubWindow::OnKeepMouse);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CInputTextBoxSubWindow::OnKeepMouse);
    AddMouseEventHandler(mouseMoveEvent, this, &CInputTextBoxSubWindow::OnKeepMouse);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CInputTextBoxSubWindow::OnKeepMouse);
    AddMouseEventHandler(rButtonPressEvent, this, &CInputTextBoxSubWindow::OnRightPress);
    // Layout works from m_rect, so the size has to be set before it runs.
    SetRect(kScreenRect);
    Layout();
}

// Defined here because the header only forward-declares CImageFrame, and unique_ptr needs the
// complete type to delete it.
CInputTextBoxSubWindow::~CInputTextBoxSubWindow() = default;

void CInputTextBoxSubWindow::SetText(const std::string& text)
{
    m_text = text;
    // The loop below counts wide characters rather than GBK bytes, so a two-byte ideograph takes
    // one key press.
    m_editBox->SetText(text);
    // The caret goes to the end, where typing goes on.
    for (size_t i = 0; i < m_editBox->GetWideText().size(); ++i) m_editBox->OnKeyPress(CEditBoxSubWindow::kKeyRight);
}

const std::string& CInputTextBoxSubWindow::GetText()
{
    // The returned reference is to m_text, so a later GetText or SetText changes what the caller
    // sees through it.
    m_text = m_editBox->GetText();
    return m_text;
}

void CInputTextBoxSubWindow::Layout()
{
    const int32_t w = m_rect.Width(), h = m_rect.Height();
    // Child positions are relative to the dialog. At 400 by 110 the line spans (30, 45) to (370,
    // 75) and the OK button goes to (40, 85).
    m_editBox->SetRect(30, h / 2 - 10, w - 30, h / 2 + 20);
    const VyLib::IntRect& edit = m_editBox->GetRect();
    const int32_t okWidth = m_okButton->GetRect().Width();
    m_okButton->MoveTo(edit.left + 10, edit.bottom + 10);
    m_cancelButton->MoveTo(edit.right - okWidth - 10, m_okButton->GetRect().top);
}

void CInputTextBoxSubWindow::Finish(EventHandlerList<VyEventArg>& list)
{
    // The focus leaves the edit box before it is hidden. Hiding comes before the event, so a
    // handler that shows the dialog again is not undone afterwards.
    if (CVyWindowManager* manager = GetWindowManager()) manager->SetFocusWindow(this);
    Show(false, 0);
    VyEventArg arg;
    arg.window = this;
    list.Fire(&arg);
}

void CInputTextBoxSubWindow::Confirm() { Finish(OnConfirm); }

void CInputTextBoxSubWindow::Cancel() { Finish(OnCancel); }

void CInputTextBoxSubWindow::OnButtonClick(VyEventArg* arg)
{
    if (!arg) return;
    if (arg->window == m_okButton) Confirm();
    else if (arg->window == m_cancelButton) Cancel();
}

void CInputTextBoxSubWindow::OnShow(VyEventArg*)
{
    if (CVyWindowManager* manager = GetWindowManager()) manager->SetFocusWindow(m_editBox);
}

void CInputTextBoxSubWindow::OnResize(VyEventArg*) { Layout(); }

void CInputTextBoxSubWindow::OnKey(VyKeyEventArg* arg)
{
    // Finish hides the dialog, so the visibility test keeps a key that arrives after it from
    // finishing a second time.
    if (!arg || !m_visible) return;
    if (arg->key == kEnterKey) Confirm();
    else if (arg->key == kEscapeKey) Cancel();
}

void CInputTextBoxSubWindow::OnKeepMouse(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
}

void CInputTextBoxSubWindow::OnRightPress(VyMouseEventArg* arg)
{
    // This way out bypasses Finish: neither OnConfirm nor OnCancel fires, and the focus is not
    // moved here.
    Show(false, 0);
    if (arg) arg->continueFlag = false;
}

void CInputTextBoxSubWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    m_frame->Draw(m_absRect, 0xffffffff, 0, 4);
    graphics->SetFont("BaseSmallTextType");
    const VyLib::IntRect& edit = m_editBox->GetAbsRect();
    if (!m_prompt.empty()) graphics->DrawText(edit.left, edit.top - 38, m_prompt.c_str(), 0xff000000, 0, 0);
}
