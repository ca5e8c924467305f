/*
 * Draws a modal dialog with plain Xlib calls and turns a click or key into a MessageBoxResult. The
 * request first becomes plain data, wrapped lines and a row of buttons, from which the window size
 * and button positions are worked out once. The event loop then redraws from that data and tests
 * clicks against the same positions, so both must keep using the same constants. No state is kept
 * between calls.
 */
#include "platform/X11MessageBox.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Sys {

namespace {

struct Button {
    const char* label;
    MessageBoxResult result;
    int x = 0;
};

// The order is left to right on screen and also decides the keys: Return takes the front entry and
// Escape the back one, so with YesNo Escape answers No. The list must not be empty; an unknown
// value gets a single OK.
std::vector<Button> ButtonsOf(MessageBoxButtons buttons)
{
    switch (buttons) {
    case MessageBoxButtons::OkCancel: return {{"OK", MessageBoxResult::Ok}, {"Cancel", MessageBoxResult::Cancel}};
    case MessageBoxButtons::YesNo: return {{"Yes", MessageBoxResult::Yes}, {"No", MessageBoxResult::No}};
    case MessageBoxButtons::AbortRetryIgnore:
        return {{"Abort", MessageBoxResult::Abort}, {"Retry", MessageBoxResult::Retry},
                {"Ignore", MessageBoxResult::Ignore}};
    case MessageBoxButtons::Ok:
    default: return {{"OK", MessageBoxResult::Ok}};
    }
}

// Breaks the text at line feeds and wraps long lines at about 70 characters.
std::vector<std::string> LinesOf(const std::string& text)
{
    // A line is cut when its 71st character arrives, without looking for spaces: 150 characters
    // with no line feed give lines of 70, 70 and 10. A line feed after exactly 70 characters adds
    // no empty line.
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n' || line.size() >= 70) {
            lines.push_back(line);
            line.clear();
            if (c == '\n') continue;
        }
        line += c;
    }
    // The last line has no line feed to end it, so it is added here; empty text gives one empty
    // line. The cap bounds the window height.
    lines.push_back(line);
    if (lines.size() > 30) lines.resize(30);
    return lines;
}

constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kLineHeight = 16;
constexpr int kMargin = 16;

} // namespace

MessageBoxResult ShowX11MessageBox(const MessageBoxRequest& request)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return DefaultMessageBoxResult(request.buttons);

    std::vector<Button> buttons = ButtonsOf(request.buttons);
    const std::vector<std::string> lines = LinesOf(request.text);
    size_t longest = 0;
    for (const auto& l : lines) longest = std::max(longest, l.size());
    // Buttons stand 10 pixels apart with no gap after the last: three take 3 * 90 - 10 = 260. Text
    // is estimated at 7 pixels a character, so 70 characters make a window 490 + 32 = 522 wide.
    const int buttonsWidth = static_cast<int>(buttons.size()) * (kButtonWidth + 10) - 10;
    const int width = std::max(buttonsWidth, static_cast<int>(longest) * 7) + 2 * kMargin;
    const int height = static_cast<int>(lines.size()) * kLineHeight + kButtonHeight + 3 * kMargin;
    int x = (width - buttonsWidth) / 2;
    for (Button& b : buttons) {
        b.x = x;
        x += kButtonWidth + 10;
    }
    const int buttonTop = height - kMargin - kButtonHeight;

    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen),
                                        (DisplayWidth(display, screen) - width) / 2,
                                        (DisplayHeight(display, screen) - height) / 2, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 1, BlackPixel(display, screen),
                                        WhitePixel(display, screen));
    const std::string caption = request.caption.empty() ? "Error" : request.caption;
    XStoreName(display, window, caption.c_str());
    // Asks the window manager to send a ClientMessage when the user closes the window. Otherwise
    // it may cut the connection, and Xlib would end the process.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask);
    XMapRaised(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, screen));

    // Closing the window leaves this value in place, so it gives the default answer.
    MessageBoxResult result = DefaultMessageBoxResult(request.buttons);
    bool done = false;
    while (!done) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            // A count above 0 means more exposed areas follow; one full redraw at the last is
            // enough.
            if (event.xexpose.count != 0) break;
            XClearWindow(display, window);
            for (size_t i = 0; i < lines.size(); ++i)
                XDrawString(display, window, gc, kMargin, kMargin + 12 + static_cast<int>(i) * kLineHeight,
                            lines[i].c_str(), static_cast<int>(lines[i].size()));
            for (const Button& b : buttons) {
                XDrawRectangle(display, window, gc, b.x, buttonTop, kButtonWidth, kButtonHeight);
                const int labelWidth = static_cast<int>(std::strlen(b.label)) * 6;
                XDrawString(display, window, gc, b.x + (kButtonWidth - labelWidth) / 2, buttonTop + 17, b.label,
                            static_cast<int>(std::strlen(b.label)));
            }
            break;
        case ButtonPress:
            for (const Button& b : buttons) {
                if (event.xbutton.x >= b.x && event.xbutton.x < b.x + kButtonWidth && event.xbutton.y >= buttonTop &&
                    event.xbutton.y < buttonTop + kButtonHeight) {
                    result = b.result;
                    done = true;
                }
            }
            break;
        case KeyPress: {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter) {
                result = buttons.front().result;
                done = true;
            } else if (key == XK_Escape) {
                result = buttons.back().result;
                done = true;
            }
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) done = true;
            break;
        case DestroyNotify:
            done = true;
            break;
        default:
            break;
        }
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return result;
}

bool InstallX11MessageBoxSink()
{
    const char* mode = std::getenv("ZOLT_MESSAGEBOX");
    if (mode && std::string(mode) == "stderr") return false;
    // Only a trial: the connection is closed at once because ShowX11MessageBox opens its own for
    // each dialog.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    SetMessageBoxSink(ShowX11MessageBox);
    return true;
}

} // namespace Sys
