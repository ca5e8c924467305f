/*
 * Maps an item's equipKind to a soul slot, with one rule for binding an item and another for
 * finding a bound item's entry.
 */
#include "game/data/SoulData.h"

#include "game/data/ItemData.h"

int SoulBindingSlotOf(const ItemData& item)
{
    switch (item.equipKind) {
    case 1: return 5;
    case 3: return 6;
    case 4: return (item.classParams[4] >= 0 && item.classParams[4] <= 3) ? item.classParams[4] : -1;
    case 10: return 4;
    default: return -1;
    }
}

int SoulBoundEntrySlotOf(const ItemData& item)
{
    switch (item.equipKind) {
    case 1: return 5;
    case 3: return 6;
    // Not limited to 0-3 as in SoulBindingSlotOf: a value of 6 gives 6 here but -1 there.
    case 4: return item.classParams[4];
    case 10: return 4;
    case 11: return 7;
    default: return -1;
    }
}

bool SoulData::HasEntryForItemSlot(const ItemData* item) const
{
    if (!item) return false;
    int slot = SoulBindingSlotOf(*item);
    if (slot < 0 || slot >= kSlotCount) return false;
    return !slots[slot].modifiers.empty();
}
