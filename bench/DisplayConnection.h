// The X display for the benchmarks that open windows. An X server that
// resets when its last client leaves (xvfb-run's default) resets whenever a
// program a benchmark started closes its window, and refuses connections
// while it does; the program before (another benchmark program) may just
// have left it. HoldDisplay waits for the display and then keeps one
// connection open for the process's life, so the server stays up between
// the windows the process opens and closes.
#pragma once

#include <chrono>
#include <thread>

#include "platform/MainWindow.h"

namespace BenchSupport {

// False when no display could be opened within five seconds.
inline bool HoldDisplay()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Sys::HoldDisplayConnection()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace BenchSupport
