// ModifierPair: an (add, percent) adjustment of one value, as the combat
// roles sum it from their modifiers. Applied as add + value * percent / 100
// (integer arithmetic); (0, 100) leaves a value unchanged; two pairs
// combine as (a1 + a2, p1 + p2 - 100).
#pragma once
#include <cstdint>

struct ModifierPair {
    int32_t add = 0;
    int32_t percent = 100;

    int32_t Apply(int32_t value) const
    {
        return static_cast<int32_t>(add + static_cast<int64_t>(value) * percent / 100);
    }
    double Apply(double value) const { return add + value * percent / 100.0; }
    ModifierPair Combined(const ModifierPair& other) const
    {
        return ModifierPair{add + other.add, percent + other.percent - 100};
    }
};
