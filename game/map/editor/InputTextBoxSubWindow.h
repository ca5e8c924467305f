// CInputTextBoxSubWindow: a one-line text input dialog with a prompt above
// the line and OK and Cancel buttons. Enter or OK confirms, Escape or
// Cancel cancels; either gives the dialog the key focus, hides it and fires
// OnConfirm or OnCancel (sender: the dialog). The owner reads the
// line with GetText and shows the dialog again when it needs it. Showing it
// gives the line the key focus. It keeps every mouse event it gets (a right
// press hides it). It owns its line, its buttons (children) and its frame.
// Texts are GBK. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gui/VyWindow.h"

class CButtonSubWindow;
class CEditBoxSubWindow;
class CImageFrame;

class CInputTextBoxSubWindow : public CVyWindow {
public:
    CInputTextBoxSubWindow();
    ~CInputTextBoxSubWindow() override;

    void SetText(const std::string& text);
    // The line's text, kept as the dialog's text.
    const std::string& GetText();
    void SetPrompt(const std::string& prompt) { m_prompt = prompt; }
    const std::string& GetPrompt() const { return m_prompt; }
    void Confirm();
    void Cancel();

    CEditBoxSubWindow* GetEditBox() const { return m_editBox; }
    CButtonSubWindow* GetOKButton() const { return m_okButton; }
    CButtonSubWindow* GetCancelButton() const { return m_cancelButton; }

    EventHandlerList<VyEventArg> OnConfirm;
    EventHandlerList<VyEventArg> OnCancel;

    static constexpr uint8_t kEnterKey = 28;
    static constexpr uint8_t kEscapeKey = 1;
    // Where it opens on the screen.
    static const VyLib::IntRect kScreenRect;

private:
    void Layout();
    void OnButtonClick(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnResize(VyEventArg* arg);
    void OnKey(VyKeyEventArg* arg);
    void OnKeepMouse(VyMouseEventArg* arg);
    void OnRightPress(VyMouseEventArg* arg);
    void Finish(EventHandlerList<VyEventArg>& list);

    std::unique_ptr<CImageFrame> m_frame;
    CEditBoxSubWindow* m_editBox = nullptr;
    CButtonSubWindow* m_okButton = nullptr;
    CButtonSubWindow* m_cancelButton = nullptr;
    std::string m_text;
    std::string m_prompt;
};
