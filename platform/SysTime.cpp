#include "platform/SysTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace Sys {

uint32_t GetTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The count wraps at 2^32 like the system tick the game was written for.
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

void FormatLocalNow(const char* format, char out[9])
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr || std::strftime(out, 9, format, &local) != 8) {
        // Keeps the fixed width callers print into their reports.
        std::snprintf(out, 9, "%s", "00/00/00");
    }
}

} // namespace

void GetDateText(char out[9])
{
    FormatLocalNow("%m/%d/%y", out);
}

void GetTimeText(char out[9])
{
    FormatLocalNow("%H:%M:%S", out);
}

} // namespace Sys
