// One effect on a combat role: a type code and four integer parameters.
// Items, souls, default modifier sets and equipment skills hold these by
// value; a role holds the ones it received through shared pointers, so one
// record can sit in several of its lists.
//
// ApplyCombatModifier applies one modifier to a role for a reason (a
// ModifierMode): it changes the role's attribute record and the tables of
// its CombatModifierStores, or asks the role to keep it for a time. The
// role decides when modifiers are applied, re-applied, expired or refused.
// The other functions are the tests other modifiers run against one
// (strength, dispel, immunity), its visual effect and its display text.
//
// Failures: a missing modifier, an unknown type or an unknown default set
// does nothing (the result flags say so) and describes as empty text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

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

// Why a modifier is applied.
enum ModifierMode : int32_t {
    kModifierCollect = 0,      // a rebuild re-applies standing modifiers and active default sets
    kModifierReceive = 1,      // a skill, hit or buff hands it over; immunities may refuse it
    kModifierRestart = 2,      // a rebuild re-applies a running timed modifier
    kModifierPercentPass = 3,  // the end of a rebuild applies the collected per-cent modifiers
    kModifierTick = 4,         // one tick of a periodic effect
    kModifierRestore = 5,      // a loaded game gives a timed modifier back
    kModifierTrigger = 6,      // a skill use fires the modifiers registered for it
    kModifierConditional = 7,  // a rebuild applies a standing modifier whose condition holds
};

// `kept`: the caller keeps the modifier as a running one (with its end
// time); `changed`: the role changed and its attributes want a rebuild.
struct ModifierResult {
    bool kept = true;
    bool changed = true;
};

class ICombatRole;

// Helpful (> 0), harmful (< 0) or neither; 0 for null.
int32_t GetCombatModifierStrength(const CombatModifier* modifier);
// A type-7 dispel removes the target modifier.
bool DispelMatches(const CombatModifier* target, const CombatModifier* dispel);
// A type-8 immunity covers the incoming modifier (its chance is apart).
bool ImmunityMatches(const CombatModifier* incoming, const CombatModifier* immunity);
// The effect file and height of the default set a type-9 modifier names;
// empty (and 0) otherwise.
std::pair<std::string, float> GetCombatModifierEffect(const CombatModifier* modifier);
// The display text from the string table's pieces; empty when there is none.
std::string DescribeCombatModifier(const CombatModifier* modifier);

// The rules of the plain combat role; the hero's and the partners' hooks
// handle the types that only they keep and pass the rest on here.
void ApplyCombatModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode, ModifierResult& result,
                         ICombatRole& role);
void ApplyCombatModifierToMainRole(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                                   ModifierResult& result, ICombatRole& hero);
void ApplyCombatModifierToPartner(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                                  ModifierResult& result, ICombatRole& partner);
