// CGameSystemWindow: page 7 of the main menu, the system menu. Five
// buttons: exit game (after a confirmation box: the game ends without a
// result and the title screen returns), options, load, save and collection.
// It does not do the options itself: it hosts the game configuration's
// shared options window as its child while a game runs and switches it in
// and out (mode 0 load, 1 save, 2 options).
//
// The save/load and collection windows are not in the game yet: their
// buttons stay disabled and the load and save modes host nothing.
//
// The menu owns its buttons and its confirmation box; the options window
// stays the game configuration's: the menu takes it from the window that
// hosted it, and a title screen that took it back meanwhile keeps it when
// the menu is destroyed. How the game
// ends is handed in by the game window. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "gui/VyWindow.h"

class CButtonSubWindow;
class CMainMenuSubWindow;
class CMessageBoxSubWindow;

class CGameSystemWindow : public CVyWindow {
public:
    enum Mode : int32_t { kLoadMode = 0, kSaveMode = 1, kOptionMode = 2 };
    static constexpr int32_t kFadeTime = 200;
    static constexpr int32_t kExitTextId = 70;

    CGameSystemWindow();
    ~CGameSystemWindow() override;

    void OnUpdate(uint32_t time) override;

    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    void SetPageFrame(CMainMenuSubWindow* frame) { m_pageFrame = frame; }
    // Called with the result (0) once the player confirmed the exit.
    void SetEndGame(std::function<void(int32_t)> endGame) { m_endGame = std::move(endGame); }

    CButtonSubWindow* GetExitButton() const { return m_exitButton; }
    CButtonSubWindow* GetOptionButton() const { return m_optionButton; }
    CButtonSubWindow* GetLoadButton() const { return m_loadButton; }
    CButtonSubWindow* GetSaveButton() const { return m_saveButton; }
    CButtonSubWindow* GetCollectionButton() const { return m_collectionButton; }
    CMessageBoxSubWindow* GetConfirmBox() const { return m_confirmBox; }
    CVyWindow* GetOptionWindow() const { return m_optionWindow; }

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
    static void Hide(CVyWindow* window, int32_t fadeTime);

    CButtonSubWindow* m_exitButton = nullptr;
    CButtonSubWindow* m_optionButton = nullptr;
    CButtonSubWindow* m_loadButton = nullptr;
    CButtonSubWindow* m_saveButton = nullptr;
    CButtonSubWindow* m_collectionButton = nullptr;
    CVyWindow* m_optionWindow = nullptr;
    CMessageBoxSubWindow* m_confirmBox = nullptr;
    CMainMenuSubWindow* m_pageFrame = nullptr;
    int32_t m_mode = kLoadMode;
    std::function<void(int32_t)> m_endGame;
};
