// CGameMainMenu: the bar of seven main-menu buttons in the bottom-right
// corner of a running game. Button i (0 system, 1 missions, 2 partners,
// 3 skills, 4 souls and compound, 5 items, 6 equipment) stands at
// (6 - i) steps from the bar's left, so button 6 is leftmost. A click fires
// the button event with the index (ignored while the game is halted); the
// page frame listens there. Buttons can be locked (disabled, no clicks),
// marked selected (their pressed picture) and set blinking.
//
// The menu owns its seven buttons and its blink sprite. Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "gui/VyWindow.h"

class CButtonSubWindow;
class CSpriteAnim;

class CGameMainMenu : public CVyWindow {
public:
    static constexpr int32_t kButtonCount = 7;
    static constexpr const char* kBlinkSprite = "../Effect/MainMenuBtnBlink.Sprite";

    CGameMainMenu();
    ~CGameMainMenu() override;

    void OnScreenResize(int32_t width, int32_t height) override;

    // Fired on a click; the argument's param is the button index.
    EventHandlerList<VyEventArg> buttonEvent;

    void SelectButton(int32_t index);
    int32_t GetSelectedButton() const { return m_selected; }
    void SetButtonLocked(int32_t index, bool locked);
    // An index outside 0..6 counts as locked.
    bool IsButtonLocked(int32_t index) const;
    void SetButtonBlink(int32_t index, bool on);
    bool IsButtonBlinking(int32_t index) const;
    CButtonSubWindow* GetButton(int32_t index) const;

private:
    static bool ValidIndex(int32_t index) { return index >= 0 && index < kButtonCount; }
    void OnPaint(VyEventArg* arg);
    void OnAfterChildrenPaint(VyEventArg* arg);
    void OnButtonPress(VyEventArg* arg);
    void OnButtonClick(VyEventArg* arg);

    CButtonSubWindow* m_buttons[kButtonCount] = {};
    int32_t m_selected = -1;
    bool m_locked[kButtonCount] = {};
    bool m_blink[kButtonCount] = {};
    std::shared_ptr<CSpriteAnim> m_blinkSprite;
};
