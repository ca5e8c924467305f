// The record of an item base and of an item instance alike, the raw effect
// rows that equipment bases roll from, and the tests on equip kinds that
// the windows, the hero and the shops share. Records are plain values:
// copying one copies its lists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/CombatModifier.h"

struct SoulSlot;

// One effect row of an equipment base: `odds` of 100 or more makes the row
// fixed; `range` is how far a rolled value may move either way.
struct ItemEffectRow {
    int32_t type = 0;
    int32_t param1 = 0;
    int32_t value = 0;
    int32_t odds = 0;
    int32_t range = 0;
};

inline bool operator==(const ItemEffectRow& a, const ItemEffectRow& b)
{
    return a.type == b.type && a.param1 == b.param1 && a.value == b.value && a.odds == b.odds &&
           a.range == b.range;
}

// Kinds 1-4, 10 and 11 are equipment.
bool IsEquipmentKind(int32_t equipKind);

// Item kind groups of the windows' filters: 0 holds kind 0; 1 kinds 1-4 and
// 10; 2 kind 11; 3 kinds 5-9, 12 and 13; other groups hold nothing.
bool ItemKindInGroup(int32_t group, int32_t equipKind);
// True for the groups whose items are listed as plain goods (0 and 3).
bool IsGoodsKindGroup(int32_t group);

struct ItemData {
    int32_t itemClass = 0;
    int32_t classParams[5] = {0, 0, 0, 0, 0};
    int32_t equipKind = 0;
    std::string name;
    std::string mapMesh;
    float mapMeshScale = 1.0f;
    std::string partMesh;
    int32_t iconId = 0;
    int32_t textId = 0;
    int32_t baseCode = 0;
    int32_t price = 0;
    int32_t grade = 0;
    int32_t soulCode = -1;
    std::vector<ItemEffectRow> effectRows;
    std::vector<CombatModifier> modifiers;
    std::string itemEffect;
    std::string bindEffect;
    std::string bone1;
    std::string bone2;
    std::string texture;
    // Written as a whole per cent in the data; 1.0 until a row gives one.
    float textureScale = 1.0f;

    // An item's use reads the fields of its row: the class is the use kind
    // (1, 2, 4, 5, 6, 7 and 8 act when used; a weapon of kind 3 shoots the
    // projectile of its first use value), the first four class values are
    // the use values, the fifth the cooldown in ms between two uses of the
    // base code, and the fixed modifiers are the buffs it gives. The fifth
    // value is the sub-slot of a weapon, which has no cooldown.
    static constexpr int32_t kUseValueCount = 4;
    int32_t UseKind() const { return itemClass; }
    int32_t UseValue(int32_t index) const
    {
        return index >= 0 && index < kUseValueCount ? classParams[index] : 0;
    }
    int32_t UseCooldown() const { return classParams[4] > 0 ? classParams[4] : 0; }
    const std::vector<CombatModifier>& Buffs() const { return modifiers; }
    // The projectile a wielded weapon shoots; -1 for none.
    int32_t ProjectileCode() const { return itemClass == 3 ? classParams[0] : -1; }

    bool IsEquipment() const { return IsEquipmentKind(equipKind); }
    bool IsUsable() const { return itemClass != 0 && itemClass != 3 && itemClass != 9; }
    bool HasGrade() const { return grade > 0; }
    bool IsClass8() const { return itemClass == 8; }
    bool CanBeSold() const { return HasGrade() && !IsClass8(); }

    // The equipment slot the kind goes to, -1 for none.
    int GetEquipSlot() const;
    // Effect rows that were rolled in addition to the fixed ones.
    int CountExtraEffects() const;
    // The slot of the bound soul that applies to this item's kind, or null.
    // Reads the one game-data manager.
    const SoulSlot* GetBoundSoulEntry() const;
};
