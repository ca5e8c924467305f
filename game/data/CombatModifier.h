// One effect on a combat role: a type code and four integer parameters.
// Items, souls, default modifier sets and equipment skills hold these by
// value; what each type does to a role is decided where modifiers are
// applied, not here.
#pragma once
#include <cstdint>

struct CombatModifier {
    int32_t type = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    int32_t param4 = 0;
};

inline bool operator==(const CombatModifier& a, const CombatModifier& b)
{
    return a.type == b.type && a.param1 == b.param1 && a.param2 == b.param2 &&
           a.param3 == b.param3 && a.param4 == b.param4;
}
inline bool operator!=(const CombatModifier& a, const CombatModifier& b) { return !(a == b); }
