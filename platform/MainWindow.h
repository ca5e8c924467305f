// The program's main window on X11 and its message pump.
//
// The window layer owns one Xlib connection and one top-level window. It
// selects only structure, focus and close events on it (the input layer owns
// mouse and keys on the render window), and turns them into the few window
// messages the application shell reacts to: size, activate, close, destroy,
// and Alt+Enter, which it watches on the windows named by WatchKeysOf.
//
// A handler answers each message; true asks for the default processing:
// Close then destroys the window, and Destroy posts the quit message.
// "Full screen" is a borderless window covering the desktop; the display's
// own mode is never changed. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Sys {

using NativeWindow = uint64_t;   // an X11 window id; 0 is none
using NativeCursor = uint64_t;   // an X11 cursor id; 0 is none

struct WindowMessage {
    enum Type { Size, Activate, Close, Destroy, AltEnter };

    Type type = Size;
    int32_t width = 0;      // Size: the new client size
    int32_t height = 0;
    bool active = false;    // Activate: the window gained (true) or lost the focus
};

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
};

class CMainWindow {
public:
    using Handler = std::function<bool(const WindowMessage&)>;

    CMainWindow();
    ~CMainWindow();
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    // Opens the display (DISPLAY) and creates the window, not yet shown.
    // False, with the reason in GetError(), when either fails.
    bool Create(const std::string& title, const std::string& className, int32_t width, int32_t height,
                bool popupStyle);
    const std::string& GetError() const { return m_error; }

    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    void Show();
    void Hide();
    void Minimize();
    void MoveResize(int32_t x, int32_t y, int32_t width, int32_t height);
    // Borderless and above other windows (full screen), or decorated.
    void SetPopupStyle(bool popup);
    bool HasPopupStyle() const { return m_popup; }

    // Centres a client area of the given size on the desktop; an axis on
    // which the window is larger than the desktop starts at 0.
    void Center(int32_t width, int32_t height);
    void GetDesktopSize(int32_t& width, int32_t& height) const;
    void GetClientSize(int32_t& width, int32_t& height) const;

    // Alt+Enter is reported when pressed over this window (a child the
    // engine made inside ours, for instance).
    void WatchKeysOf(NativeWindow window);

    // True when an event waits; never blocks.
    bool HasPendingMessages();
    // Delivers every waiting event to the handler.
    void DispatchMessages();
    // Set once the Destroy message got its default processing.
    bool IsQuitPosted() const { return m_quitPosted; }

    // 0 hides the pointer over the window.
    void SetCursor(NativeCursor cursor);
    // The cursor last set (0: hidden or never set).
    NativeCursor GetCursor() const;
    // An X11 cursor from 32-bit ARGB pixels (rows top to bottom); 0 on failure.
    NativeCursor CreateCursor(int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                              const std::vector<uint32_t>& argb);
    void FreeCursor(NativeCursor cursor);

    // Moves the pointer to a point of the window's client area.
    void WarpPointer(int32_t x, int32_t y);
    // The pointer's position over the client area (it may lie outside);
    // false when the pointer is on another screen or the window is gone.
    bool QueryPointer(int32_t& x, int32_t& y) const;
    void ShowPointer(bool show);

    NativeWindow GetHandle() const;
    bool IsOpen() const;
    // The title the window shows in its frame and the task list, as the
    // display holds it (empty when the window is gone).
    std::string GetTitle() const;

private:
    struct State;
    bool Deliver(const WindowMessage& message);

    std::unique_ptr<State> m_state;
    Handler m_handler;
    std::string m_error;
    bool m_popup = false;
    bool m_quitPosted = false;
};

// The display sizes the screen offers (XRandR), each once, in the order met;
// empty when no display can be opened.
std::vector<DisplayMode> ListDisplayModes();

// True when an X display can be opened (DISPLAY set and reachable).
bool IsDisplayAvailable();

// Opens one connection to the X display that stays open until the process
// ends (once; later calls only report it): an X server that resets when its
// last client leaves then never resets, nor refuses a connection while it
// does, between the windows this process opens and closes one after the
// other. True when the connection is open.
bool HoldDisplayConnection();

} // namespace Sys
