// CScreenServices: the application, the engine, the mouse cursor and the
// screens around the running game. Part of CGameServices.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

class CScreenServices {
public:
    virtual ~CScreenServices() = default;
    // The application's frame counter (0 in the frame after it wraps).
    virtual uint32_t GetFrameCount() const;
    virtual bool IsLeftCtrlDown() const;
    // Left or right Shift is down.
    virtual bool IsShiftDown() const;
    virtual void PlaySound(int32_t sound);
    // The game window's icon message box queues a notice (text, icon,
    // caption, sound).
    virtual void QueueIconMessage(const std::string& text, int32_t icon, const std::string& caption, int32_t sound);
    virtual void SetCursor(int32_t cursor);
    // The game window's shop window is shown with its quick-sell key (Ctrl)
    // held, so that a click on the bag sells; false while the game has no
    // shop window.
    virtual bool IsShopWindowBusy() const;
    // A page of the running game covers the map: the main menu's pages or a
    // shop.
    virtual bool IsPageShown() const;
    // A window of the running game stands over the screen point and takes
    // the mouse there (CGameWindow::IsWindowAt); false without a game window.
    virtual bool IsWindowAt(int32_t x, int32_t y) const;
    // The item instances the windows of the running game hold, added to
    // `held`: the compose window's slots, the compound window's cells, the
    // soul binding window's item slots.
    virtual void CollectWindowItems(std::unordered_set<int32_t>& held) const;
    // A save point's function: the game window's system page opens for
    // saving, the other main-menu pages locked.
    virtual void OpenSaveWindow();
    // The whole 3-D scene hidden or shown again, and frames rendered without
    // or with the interface windows.
    virtual void SetSceneShown(bool shown);
    // The engine's shadows (the "Shadow" option); off without an engine.
    virtual bool AreShadowsEnabled() const;
    virtual void SetCameraFieldOfView(float radians);
    // The engine's ambient light (the scene's base colour).
    virtual void SetAmbientLight(int32_t r, int32_t g, int32_t b);
    // The scene's main light and shadow-receiving ground shown or hidden (a
    // whole map shows them when it is built).
    virtual void SetLightsVisible(bool visible);
    // The game window's zoom, which the map camera animates.
    virtual bool GetZoom(float& zoom) const;
    virtual void SetZoom(float zoom);
    // The title screen's phase (2: its main menu), the game-over screen's result.
    virtual void SetTitleState(int32_t state);
    virtual void SetGameOverMode(int32_t result);
    // The running game ends without a result: back to the title's menu.
    virtual void ReturnToTitle();
};
