// CMainMenuSubWindow: the page frame of the main menu. It has no content of
// its own: it knows the twelve page windows and, for each of the seven
// pages, which of them stand where (MainMenuPageTable, UI position ids
// relative to the screen centre). Main-menu button i opens page 7 - i;
// the button of the open page closes the frame. A page change fades
// windows in and out over 200 ms and slides a window that stays visible
// to its new place; the hero's portrait stands beside page 1 and slides
// off to the right when page 1 is left for another. A right release on the
// frame or a page window closes it. The opened event fires when it opens
// from closed, the closed event as it closes: fading out it holds nothing
// (the game goes on under it at once). A frame hidden another way tells its
// closing once hidden.
//
// Page windows that are not set are skipped by every step. The frame owns
// its close button and its two movers; the page windows, the main menu and
// the game window are the game window's. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "engine/math/Mover2D.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CGameMainMenu;
struct ImageRecord;

// Rows (page windows) by pages 0 (closed) to 7: the UI position id where
// the row's window stands on that page, -1 where it is hidden.
extern const int32_t MainMenuPageTable[12][8];

class CMainMenuSubWindow : public CVyWindow {
public:
    enum Row : int32_t {
        kEquipRow = 0, kItemRow, kEquipSkillRow, kCompoundRow, kSoulListRow, kSoulBindingRow, kSkillRow,
        kSkillSetRow, kPartnerProfileRow, kPartnerListRow, kMissionRow, kSystemRow, kRowCount
    };
    static constexpr int32_t kPageCount = 8;
    static constexpr int32_t kFadeTime = 200;
    static constexpr int32_t kMoveTime = 200;

    CMainMenuSubWindow();
    ~CMainMenuSubWindow() override;

    void OnScreenResize(int32_t width, int32_t height) override;
    void OnUpdate(uint32_t time) override;

    // Fired with no argument.
    EventHandlerList<VyEventArg> openedEvent;
    EventHandlerList<VyEventArg> closedEvent;

    // Page 7 - index for 0..6; any other index closes.
    void OpenPageOfButton(int32_t index);
    void ShowPage(int32_t page);
    int32_t GetCurrentPage() const { return m_page; }
    // The main menu's button event: the page of the button in the
    // argument's param.
    void OnMainMenuButton(VyEventArg* arg);
    // 128 is added to x on a 1280-wide screen.
    void MoveCloseButton(const VyLib::IntPos& point);

    // The row's page window (null for none); a row outside 0..11 is ignored.
    void SetPageWindow(int32_t row, CVyWindow* window)
    {
        if (row >= 0 && row < kRowCount) SetRowWindow(row, window);
    }
    void SetEquipWindow(CVyWindow* window) { SetRowWindow(kEquipRow, window); }
    void SetItemWindow(CVyWindow* window) { SetRowWindow(kItemRow, window); }
    void SetEquipSkillWindow(CVyWindow* window) { SetRowWindow(kEquipSkillRow, window); }
    void SetCompoundWindow(CVyWindow* window) { SetRowWindow(kCompoundRow, window); }
    void SetSoulListWindow(CVyWindow* window) { SetRowWindow(kSoulListRow, window); }
    void SetSoulBindingWindow(CVyWindow* window) { SetRowWindow(kSoulBindingRow, window); }
    void SetSkillWindow(CVyWindow* window) { SetRowWindow(kSkillRow, window); }
    void SetSkillSetWindow(CVyWindow* window) { SetRowWindow(kSkillSetRow, window); }
    void SetPartnerProfileWindow(CVyWindow* window) { SetRowWindow(kPartnerProfileRow, window); }
    void SetPartnerListWindow(CVyWindow* window) { SetRowWindow(kPartnerListRow, window); }
    void SetMissionWindow(CVyWindow* window) { SetRowWindow(kMissionRow, window); }
    void SetSystemWindow(CVyWindow* window) { SetRowWindow(kSystemRow, window); }
    CVyWindow* GetRowWindow(int32_t row) const { return row >= 0 && row < kRowCount ? m_rows[row] : nullptr; }

    // The menu whose blink the opened page clears, and the window that
    // takes the key focus after a right-button close.
    void SetMainMenu(CGameMainMenu* menu) { m_mainMenu = menu; }
    void SetGameWindow(CVyWindow* window) { m_gameWindow = window; }

    CButtonSubWindow* GetCloseButton() const { return m_closeButton; }
    CVyWindow* GetMovingWindow() const { return m_movingWindow; }
    bool IsPortraitVisible() const { return m_portraitVisible; }
    VyLib::IntPos GetPortraitPosition() const;

private:
    void SetRowWindow(int32_t row, CVyWindow* window);
    void RemoveMouseHandler(CVyWindow* window);
    void OnCloseClick(VyEventArg* arg);
    void OnShowFrame(VyEventArg* arg);
    void OnHideFrame(VyEventArg* arg);
    // Fires the closed event once an opening.
    void TellClosed();
    void OnPaint(VyEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);

    int32_t m_page = 0;
    // The closed event fired for this opening.
    bool m_closedTold = true;
    CMover2D m_windowMover;
    CMover2D m_portraitMover;
    CVyWindow* m_movingWindow = nullptr;
    CButtonSubWindow* m_closeButton = nullptr;
    CVyWindow* m_rows[kRowCount] = {};
    const ImageRecord* m_portrait = nullptr;
    std::string m_portraitFile;   // the image set file loaded, empty when none
    bool m_portraitVisible = false;
    CGameMainMenu* m_mainMenu = nullptr;
    CVyWindow* m_gameWindow = nullptr;
};
