// CMessageBoxSubWindow: a top-most text box with optional OK and Cancel
// buttons that fades in and out (200 ms).
//
// Built in code with its board, buttons and handlers, it is modal: while
// visible it holds the windows it stands in up to the screen (each stands in
// front of its siblings, for the mouse and in the drawing order) and takes
// every mouse event: a button click fires the OK or Cancel list and hides
// the box, a right release anywhere hides it, a left release inside hides a
// box without buttons; no other window acts on a click meanwhile. It holds
// the keys as well (the window manager gives them to it): Escape answers
// as its Cancel button does, and closes a box without one as a right click
// does; every other key does nothing while it asks. Made by a
// layout ("MessageBox") it is a plain window until code sets it up. It owns
// its board and deletes its two buttons.
#pragma once
#include <cstdint>
#include <string>

#include "gui/VyWindow.h"

class CButtonSubWindow;
class CImageFrame;
struct ImageRecord;

class CMessageBoxSubWindow : public CVyWindow {
public:
    CMessageBoxSubWindow();
    // buttons: 0 none, 1 OK, 2 OK and Cancel. Empty names take the defaults
    // ("PublicBoard", "OKBtn", "CancelBtn").
    CMessageBoxSubWindow(const std::string& text, int32_t buttons, const std::string& boardName, bool useImage,
                         bool centredText, const std::string& okImage, const std::string& cancelImage);
    ~CMessageBoxSubWindow() override;

    void ShowMessage(const std::string& text);
    void SetTextColor(uint32_t colour) { m_textColor = colour; }
    void SetShadowOffset(int32_t dx, int32_t dy)
    {
        m_shadowDX = dx;
        m_shadowDY = dy;
    }
    void SetShadowColor(uint32_t colour) { m_shadowColor = colour; }
    void SetBoardOffset(int32_t dx, int32_t dy)
    {
        m_boardOffsetX = dx;
        m_boardOffsetY = dy;
    }
    void SetFontName(const std::string& name) { m_fontName = name; }
    const std::string& GetText() const { return m_text; }
    CButtonSubWindow* GetOKButton() const { return m_okButton; }
    CButtonSubWindow* GetCancelButton() const { return m_cancelButton; }

    EventHandlerList<VyEventArg> okEvent;
    EventHandlerList<VyEventArg> cancelEvent;

    static constexpr int32_t kFadeTime = 200;
    static constexpr uint8_t kEscapeKey = 1;

private:
    void OnClick(VyEventArg* arg);
    void OnClose(VyMouseEventArg* arg);
    void OnKey(VyKeyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void PlaceButtons();

    std::string m_text;
    bool m_useImage = false;
    bool m_centredText = false;
    int32_t m_buttons = 0;
    std::string m_fontName;
    CImageFrame* m_frame = nullptr;   // owned
    const ImageRecord* m_boardImage = nullptr;
    CButtonSubWindow* m_okButton = nullptr;
    CButtonSubWindow* m_cancelButton = nullptr;
    int32_t m_boardOffsetX = 0;
    int32_t m_boardOffsetY = 0;
    uint32_t m_textColor = 0xff000000;
    uint32_t m_shadowColor = 0xff000000;
    int32_t m_shadowDX = 0;
    int32_t m_shadowDY = 0;
};
