// CGameSystemWindow: page 7 of the main menu, the system menu. Five
// buttons: exit game (after a confirmation box: the game ends without a
// result and the title screen returns), options, load, save and collection.
// It does not do the options, saving or loading itself: it hosts the game
// configuration's shared options and save/load windows as its children
// while a game runs and switches them in and out (mode 0 load, 1 save, 2
// options). Saving is offered only while the play state allows it. The
// collection button shows the configuration's collection window over the
// game's screen, on top and with the key focus.
//
// The menu owns its buttons and its confirmation box; the hosted windows
// stay the game configuration's: the menu takes them from the window that
// hosted them, and a title screen that took them back meanwhile keeps them
// when the menu is destroyed. How the game ends and how the main menu
// closes (after a save slot is chosen) are handed in by the game window.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "gui/VyWindow.h"

class CButtonSubWindow;
class CMainMenuSubWindow;
class CMessageBoxSubWindow;
class CSaveLoadVyWindow;

class CGameSystemWindow : public CVyWindow {
public:
    enum Mode : int32_t { kLoadMode = 0, kSaveMode = 1, kOptionMode = 2 };
    static constexpr int32_t kFadeTime = 200;
    static constexpr int32_t kExitTextId = 70;
    // Above the hosted windows' order (1).
    static constexpr int32_t kButtonOrder = 2;

    CGameSystemWindow();
    ~CGameSystemWindow() override;

    void OnUpdate(uint32_t time) override;

    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    void SetPageFrame(CMainMenuSubWindow* frame) { m_pageFrame = frame; }
    // Called with the result (0) once the player confirmed the exit.
    void SetEndGame(std::function<void(int32_t)> endGame) { m_endGame = std::move(endGame); }
    void SetCloseMainMenu(std::function<void()> close) { m_closeMainMenu = std::move(close); }

    CButtonSubWindow* GetExitButton() const { return m_exitButton; }
    CButtonSubWindow* GetOptionButton() const { return m_optionButton; }
    CButtonSubWindow* GetLoadButton() const { return m_loadButton; }
    CButtonSubWindow* GetSaveButton() const { return m_saveButton; }
    CButtonSubWindow* GetCollectionButton() const { return m_collectionButton; }
    CMessageBoxSubWindow* GetConfirmBox() const { return m_confirmBox; }
    CVyWindow* GetOptionWindow() const { return m_optionWindow; }
    CSaveLoadVyWindow* GetSaveLoadWindow() const { return m_saveLoadWindow; }

private:
    // Shows the collection window over the game's screen.
    void OpenCollection();
    void OnClick(VyEventArg* arg);
    void OnShowWindow(VyEventArg* arg);
    void OnHideWindow(VyEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnConfirm(VyEventArg* arg);
    void OnCancel(VyEventArg* arg);
    void ShowButtons(bool show, int32_t fadeTime);
    // The order of the page's windows for the mouse, as they are drawn: the
    // buttons in front of the hosted windows, a question in front of all.
    // Set as the page shows and every frame, so that the buttons take the
    // first click made on them, whatever order the hosted windows came with.
    void ArrangeOrders();
    static void Hide(CVyWindow* window, int32_t fadeTime);

    CButtonSubWindow* m_exitButton = nullptr;
    CButtonSubWindow* m_optionButton = nullptr;
    CButtonSubWindow* m_loadButton = nullptr;
    CButtonSubWindow* m_saveButton = nullptr;
    CButtonSubWindow* m_collectionButton = nullptr;
    CVyWindow* m_optionWindow = nullptr;
    CSaveLoadVyWindow* m_saveLoadWindow = nullptr;
    CMessageBoxSubWindow* m_confirmBox = nullptr;
    CMainMenuSubWindow* m_pageFrame = nullptr;
    int32_t m_mode = kLoadMode;
    std::function<void(int32_t)> m_endGame;
    std::function<void()> m_closeMainMenu;
};
