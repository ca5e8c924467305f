// SaveTimeShift: moves the game times of a saved game onto the game clock
// that runs when it is loaded. With delta = now - saved (signed 32-bit) and
// floor = -delta when delta is negative, else 0, a time below floor becomes
// 0 (compared unsigned) and any other moves by delta. A buff's end without
// end (all bits set) stays as it is.
#pragma once
#include <cstdint>

struct SaveTimeShift {
    static constexpr uint32_t kNoEnd = 0xFFFFFFFFu;

    static SaveTimeShift Between(uint32_t savedTime, uint32_t now)
    {
        SaveTimeShift shift;
        shift.delta = int32_t(now - savedTime);
        shift.floor = shift.delta < 0 ? 0u - uint32_t(shift.delta) : 0u;
        return shift;
    }
    uint32_t Apply(uint32_t t) const { return t < floor ? 0u : t + uint32_t(delta); }
    uint32_t ApplyToEnd(uint32_t end) const { return end == kNoEnd ? end : Apply(end); }

    int32_t delta = 0;
    uint32_t floor = 0;
};
