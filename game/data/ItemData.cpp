/*
 * Decides from an item's equip kind whether it is equipment, which filter group lists it and which
 * slot it takes. The item methods work from their own record, except the soul lookup, which goes
 * through the manager singleton and gives null at the first step that fails.
 */
#include "game/data/ItemData.h"

#include "game/data/GameDataManager.h"
#include "game/data/SoulData.h"

bool IsEquipmentKind(int32_t equipKind)
{
    return (equipKind >= 1 && equipKind <= 4) || equipKind == 10 || equipKind == 11;
}

bool ItemKindInGroup(int32_t group, int32_t equipKind)
{
    switch (group) {
    case 0: return equipKind == 0;
    case 1: return (equipKind >= 1 && equipKind <= 4) || equipKind == 10;
    case 2: return equipKind == 11;
    case 3: return (equipKind >= 5 && equipKind <= 9) || equipKind == 12 || equipKind == 13;
    default: return false;
    }
}

bool IsGoodsKindGroup(int32_t group) { return group == 0 || group == 3; }

// Kind 2 is equipment but has no slot here, so -1 alone does not mean that an item is no
// equipment.
int ItemData::GetEquipSlot() const
{
    switch (equipKind) {
    case 1: return 3;
    case 3: return 4;
    case 4: return (classParams[4] == 0 || classParams[4] == 1) ? 0 : 1;
    case 10: return 2;
    case 11: return 5;
    default: return -1;
    }
}

int ItemData::CountExtraEffects() const
{
    if (!IsEquipment()) return 0;
    int count = 0;
    for (const ItemEffectRow& row : effectRows) {
        if (row.odds >= 100) continue;
        // A row of value 0 is left out, except for type 3, which counts whatever its value.
        if (row.value != 0 || row.type == 3) ++count;
    }
    return count;
}

const SoulSlot* ItemData::GetBoundSoulEntry() const
{
    if (soulCode < 0) return nullptr;
    const CGameDataManager* manager = CGameDataManager::GetSingletonPtr();
    if (!manager) return nullptr;
    const SoulData* soul = manager->FindSoulData(soulCode);
    if (!soul) return nullptr;
    int slot = SoulBoundEntrySlotOf(*this);
    if (slot < 0 || slot >= SoulData::kSlotCount) return nullptr;
    return &soul->slots[slot];
}
