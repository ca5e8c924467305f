// CSoulWindowHost: what the soul windows ask of the hero. The game window
// hands them the program's own host (the hero's souls, bag and
// equipment); tests hand them one in memory. Items are item instance ids.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <map>

struct ItemData;

class CSoulWindowHost {
public:
    virtual ~CSoulWindowHost() = default;

    // Soul code -> count, in code order.
    virtual std::map<int32_t, int32_t> GetSouls() const = 0;
    virtual bool RemoveOneSoul(int32_t soul) = 0;
    virtual bool ChangeSoulCount(int32_t soul, int32_t count) = 0;
    virtual bool UseConsumable(int32_t soul) = 0;

    virtual int32_t GetEquip(int32_t slot) const = 0;
    virtual bool ChangeEquip(int32_t slot, int32_t itemId) = 0;
    virtual bool EquipFromBag(int32_t bagSlot, int32_t slot) = 0;
    virtual const ItemData* GetBagItem(int32_t bagSlot) const = 0;
    // The item taken out of the slot, -1 when none.
    virtual int32_t RemoveBagItem(int32_t bagSlot) = 0;
    // Slot -1: the first free one.
    virtual bool PutItemInBag(int32_t bagSlot, int32_t itemId) = 0;
    virtual bool GainItem(int32_t itemId) = 0;
};
