// What the application shell drives of the window framework, which lies
// above the engine layer: the window manager implements it and the game's
// application object hands it to the shell. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/MainWindow.h"

class CWindowSystem {
public:
    virtual ~CWindowSystem() = default;
    // Creates the keyboard and mouse on the window (input is read from it).
    virtual bool InitInput(Sys::NativeWindow window, int32_t width, int32_t height) = 0;
    // Input capture, queued screen deletions, the active screen's update.
    virtual void Update(uint32_t realTime) = 0;
    // The active screen and the tooltip.
    virtual void Render() = 0;
    virtual void SetScreenSize(int32_t width, int32_t height) = 0;
    virtual void OnChar(int32_t character) = 0;
    // A mouse move to the point, sent to the active screen (the pointer was
    // moved by the program).
    virtual void SendMouseMove(int32_t x, int32_t y) = 0;
    // Where the pointer is over the input window, asked of the window layer
    // (false when it cannot tell): the input library's own position is a
    // sum of motions that starts off by a few pixels.
    using PointerSource = std::function<bool(int32_t& x, int32_t& y)>;
    virtual void SetPointerSource(PointerSource source) { (void)source; }
};
