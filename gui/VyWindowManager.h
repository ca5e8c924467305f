// CVyWindowManager: the one object between the window tree and the rest of
// the program.
//
// It owns the screens (top-level windows) by id, made on first use by the
// game's factory, and the input objects (OIS keyboard and mouse on the
// render window, never grabbing either). It feeds the active screen with
// the frame update, the drawing and the mouse, and the key-focus window
// with keys and characters (GBK bytes, converted from OIS's code points);
// while the active screen holds a question (a shown modal window) the
// question hears the keys instead, as it alone hears the mouse.
// Screens are deleted on request between frames, never the active one;
// windows closed by a handler go when the notification or frame that ran
// it ends (CVyWindow::DispatchScope). A window that is deleted clears every
// reference the manager keeps to it (focus, drag, tooltip owner). Dispatch allocates nothing per event.
// One instance (GetWindowManager); main thread only.
#pragma once
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include "engine/math/IntGeometry.h"
#include "engine/app/Singleton.h"
#include "engine/app/WindowSystem.h"
#include "gui/EventHandler.h"

namespace OIS {
class InputManager;
class JoyStick;
}
class CImageFrame;
class CRichTextBoard;
class CVyWindow;
class CVyWindowFactory;

class CVyWindowManager : public OIS::KeyListener,
                         public OIS::MouseListener,
                         public CWindowSystem,
                         public Singleton<CVyWindowManager> {
public:
    // The factory is not owned and must outlive the manager.
    explicit CVyWindowManager(CVyWindowFactory* factory);
    ~CVyWindowManager() override;

    bool keyPressed(const OIS::KeyEvent& event) override;
    bool keyReleased(const OIS::KeyEvent& event) override;
    bool mouseMoved(const OIS::MouseEvent& event) override;
    bool mousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID button) override;
    bool mouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID button) override;

    bool InitInput(Sys::NativeWindow window, int32_t width, int32_t height) override;

    // ---- Screens.
    CVyWindow* FindScreen(int32_t id) const;
    CVyWindow* GetScreen(int32_t id);
    CVyWindow* SetActiveScreen(int32_t id);
    int32_t GetActiveScreenId() const { return m_activeScreenId; }
    CVyWindow* GetActiveScreen() const;
    bool QueueScreenDestroy(int32_t id);
    // A screen built elsewhere (a tool, a test), owned from now on; false,
    // and the screen stays the caller's, when the id is taken.
    bool AddScreen(int32_t id, CVyWindow* screen);
    static CVyWindow* CreateWindowByType(const std::string& typeName);

    // ---- Focus, dragging, input lock.
    void SetFocusWindow(CVyWindow* window) { m_focusWindow = window; }
    CVyWindow* GetFocusWindow() const { return m_focusWindow; }
    // The window that hears keys and characters: the question the active
    // screen holds (CVyWindow::FindHeldModal) while one asks, unless the
    // focus window lies inside it; else the focus window.
    CVyWindow* GetKeyWindow() const;
    void SetDragWindow(CVyWindow* window) { m_dragWindow = window; }
    CVyWindow* GetDragWindow() const { return m_dragWindow; }
    void RequestSort() { m_needsSort = true; }
    void SetInputLock(bool locked) { m_inputLocked = locked; }
    OIS::Mouse* GetMouse() const { return m_mouse; }
    bool IsLeftButtonDown() const { return (m_buttonsDown & 1) != 0; }
    // Whether the keyboard reports the key (an OIS key code) down; false
    // without a keyboard.
    bool IsKeyDown(uint8_t key) const;
    VyLib::IntPos GetMousePos() const { return VyLib::IntPos(m_mouseX, m_mouseY); }
    int32_t GetScreenWidth() const { return m_screenWidth; }
    int32_t GetScreenHeight() const { return m_screenHeight; }

    // Called by every window's destructor.
    void ForgetWindow(const CVyWindow* window);

    // ---- Tooltip.
    void SetTooltipFrame(const std::string& prefix);
    void ShowTooltip(const std::string& text, CVyWindow* window);
    CVyWindow* GetTooltipOwner() const { return m_tooltipOwner; }
    const std::string& GetTooltipText() const { return m_tooltipText; }
    const VyLib::IntRect& GetTooltipRect() const { return m_tooltipRect; }
    // The tooltip's box for text of w by h over the window's rectangle:
    // centred above it, kept inside the screen's width, below it when there
    // is no room above.
    static VyLib::IntRect PlaceTooltip(const VyLib::IntRect& owner, int32_t w, int32_t h, int32_t screenWidth);

    // ---- Per frame.
    // The real time a page's fade or slide started now counts from. The
    // input a frame delivers came in after the frame before it was drawn:
    // what it starts counts from that frame's time, so the frame that
    // follows shows as much of it as the time since then (all of it after
    // a slow frame), not the page as it stood before the key or click.
    // Anything else counts from the graphics facade's real time.
    uint32_t GetFadeClock() const;
    void Update(uint32_t time) override;
    void Render() override;
    void SetScreenSize(int32_t width, int32_t height) override;
    void OnChar(int32_t character) override;
    void SendMouseMove(int32_t x, int32_t y) override;
    // Mouse events of the input device take their point from the source;
    // events made by the program itself (no device) keep theirs.
    void SetPointerSource(PointerSource source) override { m_pointerSource = std::move(source); }

    EventHandlerList<VyKeyEventArg> globalKeyHandlers;
    // A key the application keeps for itself (Print Screen's picture): the
    // global handlers hear its press, no window hears its press or release.
    void ReserveKey(uint8_t key) { m_reservedKeys.set(key); }

private:
    void HideTooltip();
    // Sorts the active screen's tree when a layer or order changed since
    // the last sort: before the frame's update, and before each mouse event,
    // so that a window that came in front (a page just opened over another)
    // takes the next click, not the one after the next update.
    void SortIfAsked();

    bool m_needsSort = false;
    CVyWindow* m_focusWindow = nullptr;
    CVyWindow* m_previousFocus = nullptr;   // during a press's dispatch
    std::vector<int32_t> m_destroyQueue;
    std::map<int32_t, CVyWindow*> m_screens;
    int32_t m_activeScreenId = -1;
    CVyWindow* m_dragWindow = nullptr;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
    bool m_inputLocked = false;
    // The time of the last frame updated, and whether the input devices
    // are delivering the next frame's input.
    uint32_t m_frameTime = 0;
    bool m_deliveringInput = false;
    std::bitset<256> m_reservedKeys;
    PointerSource m_pointerSource;
    // The point of a mouse event: the pointer source's for the device's
    // events, else the event's own absolute position.
    void TakeMousePoint(const OIS::MouseEvent& event);
    OIS::InputManager* m_inputSystem = nullptr;
    OIS::Mouse* m_mouse = nullptr;
    OIS::Keyboard* m_keyboard = nullptr;
    OIS::JoyStick* m_joystick = nullptr;
    CVyWindowFactory* m_factory = nullptr;
    std::unique_ptr<CImageFrame> m_tooltipFrame;
    std::unique_ptr<CRichTextBoard> m_tooltipBoard;
    std::string m_tooltipText;
    CVyWindow* m_tooltipOwner = nullptr;
    VyLib::IntRect m_tooltipRect;
    uint32_t m_buttonsDown = 0;
};

CVyWindowManager* GetWindowManager();
