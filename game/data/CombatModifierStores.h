// What combat modifiers leave on a combat role: the lists and tables that
// ApplyCombatModifier fills and the role's hits, skills and rewards read.
// Each combat role owns one.
//
// Most of it is derived: the role clears it at every attribute rebuild and
// its modifiers fill it again (Reset). Three lists outlive a rebuild, since
// only a modifier as it arrives adds to them: the immunities, the periodic
// effects and the sub-modifiers of the default sets on the role. Each of
// their entries names the modifier it came from (`source`); the role drops
// an entry once it no longer holds that modifier, so a buff that ends or is
// dispelled takes what it brought with it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/data/CombatModifier.h"
#include "game/data/ModifierPair.h"

struct SkillData;

using CombatModifierPtr = std::shared_ptr<CombatModifier>;

// Which skills an adjustment applies to: each key is -1 (any) or must equal
// the skill's case, its column-17 value and its attack type in turn.
struct SkillModifierFilter {
    int32_t skillCase = -1;
    int32_t col17 = -1;
    int32_t attackType = -1;

    bool Matches(const SkillData* skill) const;
};

struct FilteredModifierPair {
    SkillModifierFilter filter;
    ModifierPair pair;
};

// Type 10: a default set handed on with a chance.
struct TriggeredSet {
    int32_t chance = 0;    // per cent
    int32_t duration = 0;  // ms, the set's own
    int32_t target = 0;
    CombatModifierPtr setModifier;   // (9, code, level, 0, 0)
};

// Type 17: a damage factor that ramps with a gauge of the role (0 HP per
// cent, 1 MP per cent, 2 HP, 3 MP): active at or beyond the threshold, it
// goes from `base` per cent at `low` to the end value at `high`.
struct RampEntry {
    int32_t gauge = 0;
    int32_t threshold = 0;
    int32_t low = 0;
    int32_t high = 0;
    int32_t base = 100;
    float slope = 0.0f;   // per cent per gauge point
};

// Type 20.
struct KeyedEffect {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

// Type 22: extra hits of a skill case.
struct MultiHit {
    int32_t chance = 0;
    int32_t extraHits = 0;
};

// Type 24.
struct ChanceEntry {
    int32_t chance = 0;
    int32_t kind = 0;
};

// Type 18: a random bonus between `from` and `to`, taken with a chance.
struct BonusEntry {
    int32_t from = 0;
    int32_t to = 0;
    int32_t chance = 0;
};

struct ImmunityEntry {
    CombatModifierPtr source;
    CombatModifier immunity;   // type 8; its param4 is the chance in per cent
};

struct PeriodicEntry {
    CombatModifierPtr source;
    CombatModifierPtr modifier;   // the role's own copy, applied at each tick
};

struct ActiveSetEntry {
    CombatModifierPtr set;        // the type-9 modifier that applied the set
    CombatModifierPtr modifier;   // the role's copy of one of its modifiers
};

struct CombatModifierStores {
    // Per-cent modifiers (types 4 and 5), applied after the two formulas.
    std::vector<CombatModifierPtr> basePercents;
    std::vector<CombatModifierPtr> derivedPercents;
    // Type 3 by key.
    std::multimap<int32_t, CombatModifierPtr> reactive;
    std::vector<TriggeredSet> triggeredSets;
    std::vector<RampEntry> ramps;
    // Types 14 (skill parameters 0-12) and 15 (skill use values 0-5), by index.
    std::multimap<int32_t, FilteredModifierPair> paramModifiers;
    std::multimap<int32_t, FilteredModifierPair> useModifiers;
    // Type 13: damage taken by skill case (-1: every case), physical and inner.
    std::map<int32_t, ModifierPair> damageTakenPhysical;
    std::map<int32_t, ModifierPair> damageTakenInner;
    // Type 16 (kinds 1, 2), 27 and 28.
    ModifierPair morGain;
    ModifierPair knockBack;
    ModifierPair hurtDuration;
    std::map<int32_t, ChanceEntry> chances;
    std::map<int32_t, MultiHit> multiHits;
    std::multimap<int32_t, KeyedEffect> keyedEffects;
    // Type 25, the on-attack modifiers, by skill case (-1: every case).
    std::multimap<int32_t, CombatModifierPtr> triggers;
    // Type 21: per cent of damage taken from MP, and per cent of that which
    // still reaches HP.
    int32_t mpShieldPercent = 0;
    int32_t mpShieldPassPercent = 100;
    // Type 12; the role is stunned while it is 0 or 1.
    int32_t stunState = -1;
    // Types 16 (kind 0) and 11.
    int32_t morFloor = 0;
    bool morLocked = false;
    // Type 26.
    bool revive = false;
    int32_t reviveHP = 0;
    int32_t reviveHPPercent = 0;
    int32_t reviveMP = 0;
    int32_t reviveMPPercent = 0;
    // The hero's (types 2, 19, 23, 29) and the hero's and partners' (18).
    std::map<int32_t, int32_t> skillBonusLevels;
    std::map<int32_t, float> multipliers[4];   // tables 0, 1 and 3
    std::multimap<int32_t, BonusEntry> bonuses;
    bool technicalInsight = false;

    // Outlive a rebuild (see above).
    std::vector<ImmunityEntry> immunities;
    std::multimap<uint32_t, PeriodicEntry> periodic;   // by the next tick's game time
    std::vector<ActiveSetEntry> activeSets;

    // Back to what a role without modifiers has; the three lists above stay.
    void Reset();
    // The hero's factor on the drop chance of an item of that class:
    // table 0's entries for every class (-1) and for the class, multiplied.
    float DropFactor(int32_t itemClass) const;
};
