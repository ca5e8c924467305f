// CPartnerWindowHost: what the partner windows ask of the running game and
// tell it. The game window hands them the program's own host (the hero's
// partner records and the role manager); tests hand them one in memory.
// Roles are named by their run-time id, -1 for none.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ItemData;

// A timed modifier of the partner shown as an icon: its icon kind (0..15)
// and the name of its default-modifier row.
struct PartnerBuffIcon {
    int32_t iconKind = 0;
    std::string name;
};

// What the profile shows of a partner role.
struct PartnerProfile {
    int32_t code = -1;
    int32_t level = 0, exp = 0, nextExp = 0;
    int32_t base[5] = {};     // str, vit, con, speed, inner
    int32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0;
    int32_t combat[4] = {};   // attack, defend, agility, innerAttack
    int32_t equip[2] = {-1, -1};   // item ids in slots 5 and 6
    std::vector<PartnerBuffIcon> buffs;
};

class CPartnerWindowHost {
public:
    virtual ~CPartnerWindowHost() = default;

    // -1 without a record; 0 not owned ... 6 in the field.
    virtual int32_t GetPartnerState(int32_t code) const = 0;
    virtual int32_t GetFieldPartnerCode() const = 0;
    virtual int32_t GetFieldPartnerRole() const = 0;
    virtual bool CanCallPartner(int32_t code) const = 0;
    virtual bool CallPartner(int32_t code) = 0;
    virtual void WithdrawPartner() = 0;
    // (cooldown end, length) in game time; length -1 for a fallen partner.
    virtual std::pair<int32_t, int32_t> GetPartnerCooldown(int32_t code) const = 0;
    virtual int32_t GetGameTime() const = 0;
    // A role made from the partner's record only to be shown; -1 when none.
    virtual int32_t SpawnPartnerForShow(int32_t code) = 0;
    virtual void RemoveRole(int32_t roleId) = 0;
    // With previewItem >= 0 the attributes are those with that item on.
    virtual bool GetProfile(int32_t roleId, int32_t previewItem, PartnerProfile& profile) const = 0;

    virtual const ItemData* GetBagItem(int32_t bagSlot) const = 0;
    virtual bool EquipFromBag(int32_t roleId, int32_t bagSlot, int32_t slot) = 0;
    virtual bool UseItemOnPartner(int32_t roleId, int32_t itemCode) = 0;
    virtual bool SetPartnerEquip(int32_t roleId, int32_t slot, int32_t itemId) = 0;
};
