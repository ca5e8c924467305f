// The record of a soul: its own values and eight slots, one per kind of
// equipment it can be bound to, each with a text and its effects.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/CombatModifier.h"

struct ItemData;

struct SoulSlot {
    std::string text;
    std::vector<CombatModifier> modifiers;
};

struct SoulData {
    static constexpr int kSlotCount = 8;

    int32_t soulCol6 = 0;
    int32_t soulParams[5] = {0, 0, 0, 0, 0};
    int32_t roleCode = -1;
    int32_t soulCol3 = -1;
    int32_t textId = -1;
    int32_t soulType = -1;
    std::string name;
    SoulSlot slots[kSlotCount];

    // True when the slot the item's kind binds to has effects.
    bool HasEntryForItemSlot(const ItemData* item) const;
};

// The soul slot tested when binding an item of this kind (-1 none), and the
// slot whose entry a bound item uses (-1 none; may be outside 0-7 for kind
// 4 with an odd sub-slot, which callers treat as none).
int SoulBindingSlotOf(const ItemData& item);
int SoulBoundEntrySlotOf(const ItemData& item);
