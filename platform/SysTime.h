// System clock and sleeping.
// The tick is a monotonic millisecond count that wraps at 2^32, like the
// system tick the game's clocks and log names are built on.
#pragma once
#include <cstdint>

namespace Sys {

// Milliseconds since an arbitrary fixed point (boot); never runs backwards.
uint32_t GetTickCount();

// Suspends the calling thread for at least the given milliseconds.
void Sleep(uint32_t milliseconds);

// The current local date and time as "MM/DD/YY" and "HH:MM:SS", the texts
// the C run-time of the original platform gives for _strdate and _strtime.
void GetDateText(char out[9]);
void GetTimeText(char out[9]);

} // namespace Sys
