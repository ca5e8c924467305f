/*
 * Runs the program's main window through Xlib and turns X events into a few window messages.
 * Create opens the connection and makes the window, Show maps it, and DispatchMessages drains the
 * event queue, passes messages to the handler through Deliver and keeps the stored size, focus and
 * window id up to date. Closing takes two steps: a granted close request destroys the window, and
 * the server's DestroyNotify then clears the id and posts the quit. The free functions at the end
 * open connections of their own, so they need no window.
 */
#include "platform/MainWindow.h"

#include <cstdio>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace Sys {

// Holds the X ids, where 0 means none, and the state last seen. width and height start as the size
// asked for in Create and then follow ConfigureNotify, so a resize shows here only after its event
// has been dispatched.
struct CMainWindow::State {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    Atom protocols = 0;
    Atom motifHints = 0;
    Atom netState = 0;
    Atom netFullScreen = 0;
    Atom netAbove = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool focused = false;
    Cursor blankCursor = 0;
    Cursor cursor = 0;
};

namespace {

// Xlib's default error handler ends the process. A request on a window that
// vanished under us (destroyed from outside, say) is not worth dying for: the
// error is reported and the destroy message ends the program in order.
int ReportXError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, error->request_code,
                 error->minor_code, error->resourceid);
    return 0;
}

// The decoration hints most window managers honour (the "Motif" hints).
struct MotifHints {
    // The fields are longs, since Xlib takes property data of format 32 as an array of longs, even
    // where a long has 64 bits. SetPopupStyle passes the struct as five such elements.
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};

// Asks the window manager to change one state of the window. The message goes to the root window
// with the two substructure masks, because that is where a window manager listens for such
// requests.
void SendNetState(Display* display, Window window, Atom state, Atom property, bool on)
{
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    // 1 adds the state and 0 removes it. l[2] stays 0 from the memset, meaning no second state,
    // and l[3] = 1 marks the request as coming from an ordinary application.
    event.xclient.data.l[0] = on ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(property);
    event.xclient.data.l[3] = 1;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

} // namespace

CMainWindow::CMainWindow() : m_state(std::make_unique<State>()) {}

CMainWindow::~CMainWindow()
{
    // Once DispatchMessages has seen DestroyNotify the window id is 0, so the window is not
    // destroyed a second time. Closing the connection also frees what else this client made on the
    // server, such as cursors from CreateCursor.
    if (!m_state->display) return;
    if (m_state->blankCursor) XFreeCursor(m_state->display, m_state->blankCursor);
    if (m_state->window) XDestroyWindow(m_state->display, m_state->window);
    XCloseDisplay(m_state->display);
}

bool CMainWindow::Create(const std::string& title, const std::string& className, int32_t width, int32_t height,
                         bool popupStyle)
{
    State& s = *m_state;
    if (!s.display) s.display = XOpenDisplay(nullptr);
    XSetErrorHandler(ReportXError);
    if (!s.display) {
        m_error = "cannot open the X display";
        return false;
    }
    Display* d = s.display;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof(attributes));
    attributes.background_pixel = BlackPixel(d, screen);
    // These select the events DispatchMessages handles: structure changes for size and
    // destruction, focus changes, and key presses for Alt+Enter. The close request arrives as a
    // client message, which needs no mask.
    attributes.event_mask = StructureNotifyMask | FocusChangeMask | KeyPressMask;
    s.window = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(std::max(width, 1)),
                             static_cast<unsigned>(std::max(height, 1)), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (!s.window) {
        m_error = "cannot create the main window";
        return false;
    }
    s.width = width;
    s.height = height;
    XStoreName(d, s.window, title.c_str());
    XClassHint classHint;
    std::string name = className;
    classHint.res_name = name.data();
    classHint.res_class = name.data();
    XSetClassHint(d, s.window, &classHint);

    // Windowed, the player cannot resize the window, as with a fixed frame.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(d, s.window, hints);
    XFree(hints);

    s.protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    s.deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    // With this protocol the window manager asks by a message when the player closes the window;
    // without it, it would typically cut the program's connection instead.
    XSetWMProtocols(d, s.window, &s.deleteWindow, 1);
    s.motifHints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    s.netState = XInternAtom(d, "_NET_WM_STATE", False);
    s.netFullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    s.netAbove = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    if (popupStyle) SetPopupStyle(true);
    XSync(d, False);
    return true;
}

void CMainWindow::Show()
{
    if (!IsOpen()) return;
    XMapRaised(m_state->display, m_state->window);
    // The engine makes its window inside ours through its own connection:
    // ours must be mapped on the server before it looks.
    XSync(m_state->display, False);
    // Looks up to 100 times, 10 ms apart, so for about a second, and then goes on regardless, as
    // mapping is up to the window manager and may come late.
    for (int attempt = 0; attempt < 100; ++attempt) {
        XWindowAttributes attributes;
        XGetWindowAttributes(m_state->display, m_state->window, &attributes);
        if (attributes.map_state != IsUnmapped) break;
        usleep(10000);
    }
}

void CMainWindow::Hide()
{
    if (!IsOpen()) return;
    XUnmapWindow(m_state->display, m_state->window);
    XFlush(m_state->display);
}

void CMainWindow::Minimize()
{
    if (!IsOpen()) return;
    XIconifyWindow(m_state->display, m_state->window, DefaultScreen(m_state->display));
    XFlush(m_state->display);
}

void CMainWindow::MoveResize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!IsOpen()) return;
    State& s = *m_state;
    // The size limits change before the size: Create fixed minimum and maximum to the old size,
    // and a window manager may hold the window to them. The stored size is left alone here and
    // changes with the ConfigureNotify that follows.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize | PPosition;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(s.display, s.window, hints);
    XFree(hints);
    XMoveResizeWindow(s.display, s.window, x, y, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    XFlush(s.display);
}

void CMainWindow::SetPopupStyle(bool popup)
{
    m_popup = popup;
    if (!IsOpen()) return;
    State& s = *m_state;
    MotifHints hints = {2 /* decorations */, 0, popup ? 0ul : 1ul, 0, 0};
    XChangeProperty(s.display, s.window, s.motifHints, s.motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
    SendNetState(s.display, s.window, s.netState, s.netFullScreen, popup);
    SendNetState(s.display, s.window, s.netState, s.netAbove, popup);
    XFlush(s.display);
}

void CMainWindow::Center(int32_t width, int32_t height)
{
    int32_t desktopWidth = 0, desktopHeight = 0;
    GetDesktopSize(desktopWidth, desktopHeight);
    // Each axis is centred by itself: a width of 800 on a 1920 desktop gives x = 560. A side
    // larger than the desktop starts at 0 instead of a negative place, which keeps the top-left
    // corner on the screen.
    const int32_t x = width > desktopWidth ? 0 : (desktopWidth - width) / 2;
    const int32_t y = height > desktopHeight ? 0 : (desktopHeight - height) / 2;
    MoveResize(x, y, width, height);
}

void CMainWindow::GetDesktopSize(int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (!m_state->display) return;
    const int screen = DefaultScreen(m_state->display);
    width = DisplayWidth(m_state->display, screen);
    height = DisplayHeight(m_state->display, screen);
}

void CMainWindow::GetClientSize(int32_t& width, int32_t& height) const
{
    width = m_state->width;
    height = m_state->height;
}

void CMainWindow::WatchKeysOf(NativeWindow window)
{
    // Key presses may be selected by many clients at once (unlike button
    // presses), so this does not take them from the input layer.
    if (!IsOpen() || !window) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_state->display, static_cast<Window>(window), &attributes)) return;
    // XSelectInput replaces this client's whole mask for the window, so the events already
    // selected are kept in it. The server passes a key press up only to the first window where
    // some client selected it; without this, presses in an inner window that takes keys would not
    // reach this connection.
    XSelectInput(m_state->display, static_cast<Window>(window), attributes.your_event_mask | KeyPressMask);
    XFlush(m_state->display);
}

bool CMainWindow::HasPendingMessages()
{
    if (!m_state->display) return false;
    return XPending(m_state->display) > 0;
}

bool CMainWindow::Deliver(const WindowMessage& message)
{
    // True lets the default action go on, and is the answer when no handler is set. Only Close and
    // Destroy look at it: a handler returning false keeps the window open, or keeps the quit from
    // being posted.
    return m_handler ? m_handler(message) : true;
}

void CMainWindow::DispatchMessages()
{
    State& s = *m_state;
    if (!s.display) return;
    while (XPending(s.display) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.window != s.window) break;
            if (event.xconfigure.width != s.width || event.xconfigure.height != s.height) {
                s.width = event.xconfigure.width;
                s.height = event.xconfigure.height;
                WindowMessage message;
                message.type = WindowMessage::Size;
                message.width = s.width;
                message.height = s.height;
                Deliver(message);
            }
            break;
        case FocusIn:
        case FocusOut: {
            if (event.xfocus.window != s.window) break;
            // Grabs move the focus back and forth without the player's doing.
            if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
            const bool focused = event.type == FocusIn;
            // Repeated events of the same kind are dropped, so the handler gets Activate messages
            // that alternate between true and false.
            if (focused == s.focused) break;
            s.focused = focused;
            WindowMessage message;
            message.type = WindowMessage::Activate;
            message.active = focused;
            Deliver(message);
            break;
        }
        case KeyPress: {
            // Index 0 gives the key without Shift or other modifiers. The event's window is not
            // compared here, because presses also come from windows given to WatchKeysOf.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if ((event.xkey.state & Mod1Mask) && (key == XK_Return || key == XK_KP_Enter)) {
                WindowMessage message;
                message.type = WindowMessage::AltEnter;
                Deliver(message);
            }
            break;
        }
        case ClientMessage:
            if (event.xclient.window == s.window && event.xclient.message_type == s.protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == s.deleteWindow) {
                WindowMessage message;
                message.type = WindowMessage::Close;
                // The id is not cleared here: the resulting DestroyNotify does that, and would be
                // ignored if s.window were 0 already, leaving the quit unposted. The second test
                // of s.window covers a handler that has changed it meanwhile.
                if (Deliver(message) && s.window) {
                    XDestroyWindow(s.display, s.window);
                    XFlush(s.display);
                }
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window != s.window) break;
            // Cleared before the handler runs, so that IsOpen is already false and calls on the
            // window do nothing.
            s.window = 0;
            {
                WindowMessage message;
                message.type = WindowMessage::Destroy;
                if (Deliver(message)) m_quitPosted = true;
            }
            break;
        default:
            break;
        }
    }
}

void CMainWindow::SetCursor(NativeCursor cursor)
{
    if (!IsOpen()) return;
    State& s = *m_state;
    s.cursor = static_cast<Cursor>(cursor);
    if (!cursor) {
        // No cursor hides the pointer, as a null cursor handle does.
        if (!s.blankCursor) {
            // One bitmap serves as shape and mask; with its only bit clear, no pixel is drawn. The
            // cursor is made at the first use and kept until the destructor.
            static const char kEmpty[1] = {0};
            Pixmap pixmap = XCreateBitmapFromData(s.display, s.window, kEmpty, 1, 1);
            XColor black;
            std::memset(&black, 0, sizeof(black));
            s.blankCursor = XCreatePixmapCursor(s.display, pixmap, pixmap, &black, &black, 0, 0);
            XFreePixmap(s.display, pixmap);
        }
        XDefineCursor(s.display, s.window, s.blankCursor);
    } else {
        XDefineCursor(s.display, s.window, s.cursor);
    }
    XFlush(s.display);
}

NativeCursor CMainWindow::GetCursor() const
{
    return m_state->cursor;
}

NativeCursor CMainWindow::CreateCursor(int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                                       const std::vector<uint32_t>& argb)
{
    if (!IsOpen() || width <= 0 || height <= 0 ||
        argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return 0;
    State& s = *m_state;
    int eventBase = 0, errorBase = 0;
    if (!XRenderQueryExtension(s.display, &eventBase, &errorBase)) return 0;
    XRenderPictFormat* format = XRenderFindStandardFormat(s.display, PictStandardARGB32);
    if (!format) return 0;

    // XRender wants premultiplied alpha.
    std::vector<uint32_t> pixels(argb.size());
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t p = argb[i];
        const uint32_t a = p >> 24;
        // For example, alpha 128 with red 255 gives 255 * 128 / 255 = 128, so 0x80ff0000 becomes
        // 0x80800000; at alpha 0 the colour becomes 0 too.
        const uint32_t r = ((p >> 16) & 0xff) * a / 255;
        const uint32_t g = ((p >> 8) & 0xff) * a / 255;
        const uint32_t b = (p & 0xff) * a / 255;
        pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    Pixmap pixmap = XCreatePixmap(s.display, s.window, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 32);
    XImage* image = XCreateImage(s.display, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    GC gc = XCreateGC(s.display, pixmap, 0, nullptr);
    XPutImage(s.display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XFreeGC(s.display, gc);
    // XDestroyImage frees whatever data still points at, and this memory did not come from malloc.
    image->data = nullptr;   // owned by the vector
    XDestroyImage(image);
    Picture picture = XRenderCreatePicture(s.display, pixmap, format, 0, nullptr);
    const Cursor cursor = XRenderCreateCursor(s.display, picture, static_cast<unsigned>(std::max(hotX, 0)),
                                              static_cast<unsigned>(std::max(hotY, 0)));
    XRenderFreePicture(s.display, picture);
    XFreePixmap(s.display, pixmap);
    XFlush(s.display);
    return cursor;
}

void CMainWindow::FreeCursor(NativeCursor cursor)
{
    if (m_state->display && cursor) XFreeCursor(m_state->display, static_cast<Cursor>(cursor));
}

void CMainWindow::WarpPointer(int32_t x, int32_t y)
{
    if (!IsOpen()) return;
    XWarpPointer(m_state->display, None, m_state->window, 0, 0, 0, 0, x, y);
    XFlush(m_state->display);
}

bool CMainWindow::QueryPointer(int32_t& x, int32_t& y) const
{
    if (!IsOpen()) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    // Fails when the pointer is on another X screen; x and y are then left as they were.
    if (!XQueryPointer(m_state->display, m_state->window, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
        return false;
    x = windowX;
    y = windowY;
    return true;
}

void CMainWindow::ShowPointer(bool show)
{
    if (!IsOpen()) return;
    const NativeCursor current = m_state->cursor;
    if (show) {
        if (current) XDefineCursor(m_state->display, m_state->window, static_cast<Cursor>(current));
        else XUndefineCursor(m_state->display, m_state->window);
        XFlush(m_state->display);
    } else {
        // SetCursor(0) puts up the blank cursor but also stores 0 as the current one, so the
        // caller's cursor is put back for GetCursor and a later ShowPointer(true).
        SetCursor(0);
        m_state->cursor = static_cast<Cursor>(current);
    }
}

NativeWindow CMainWindow::GetHandle() const { return m_state->window; }

bool CMainWindow::IsOpen() const { return m_state->display && m_state->window; }

std::string CMainWindow::GetTitle() const
{
    if (!IsOpen()) return std::string();
    char* name = nullptr;
    std::string title;
    if (XFetchName(m_state->display, m_state->window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

std::vector<DisplayMode> ListDisplayModes()
{
    std::vector<DisplayMode> modes;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return modes;
    int count = 0;
    XRRScreenSize* sizes = XRRSizes(display, DefaultScreen(display), &count);
    for (int i = 0; i < count && sizes; ++i) {
        const DisplayMode mode{sizes[i].width, sizes[i].height};
        const bool known = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
            return m.width == mode.width && m.height == mode.height;
        });
        if (!known) modes.push_back(mode);
    }
    // Without any RandR sizes the list holds the current screen size, so it is empty only when no
    // display can be opened.
    if (modes.empty())
        modes.push_back({DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))});
    XCloseDisplay(display);
    return modes;
}

bool IsDisplayAvailable()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

bool HoldDisplayConnection()
{
    // Never closed: the process's end closes it.
    static Display* held = nullptr;
    // Tried again at each call until it succeeds. An X server commonly resets when its last client
    // leaves; while this connection is open, short ones such as ListDisplayModes makes cannot be
    // the last.
    if (!held) held = XOpenDisplay(nullptr);
    return held != nullptr;
}

} // namespace Sys
