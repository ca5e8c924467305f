// CRoleStateHost: what the HUD asks of the running game and tells it. The
// game window hands the HUD the program's own host (the hero, the game
// area's shortcut slots, the main menu); tests hand it one that records.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

struct SkillData;

// The hero as the HUD shows it.
struct HudHeroState {
    int32_t hp = 0, maxHp = 0;
    int32_t mp = 0, maxMp = 0;
    int32_t mor = 0;
    int32_t exp = 0;
    int32_t levelUpExp = 0;   // 0 or below at the last level
    int32_t level = 0;
    int32_t hitCount = 0;
    int32_t comboValidTime = 0;
    bool chargeEnabled = false;
    int32_t chargePercent = 0;
    int32_t abilityPoints = 0;
    int32_t skillPoints = 0;
    int32_t leftSkill = -1;
    int32_t rightSkill = -1;
};

// One shortcut slot: kind 0 empty, 1 usable item (code = item base code),
// 2 equipment (item id), 3 skill (skill code), 4 soul (soul code).
struct HudShortcut {
    int32_t kind = 0;
    int32_t code = -1;
    int32_t icon = -1;
    int32_t remaining = 0;   // ms of cooldown left
};

struct HudPartner {
    int32_t roleCode = -1;
    int32_t hp = 0, maxHp = 0;
};

class CRoleStateHost {
public:
    virtual ~CRoleStateHost() = default;

    // False without a hero.
    virtual bool GetHero(HudHeroState& hero) const = 0;
    // The hero's record of the skill at his level; null when he lacks it.
    virtual const SkillData* GetHeroSkill(int32_t skill) const = 0;
    virtual int32_t GetSkillLevel(int32_t skill) const = 0;
    // The game time at which the skill is ready again; 0 when it is.
    virtual uint32_t GetSkillReadyTime(int32_t skill) const = 0;
    // The codes of the hero's skill table, in its order.
    virtual std::vector<int32_t> GetSkillCodes() const = 0;
    virtual bool IsLeftChargeSkill(int32_t skill) const = 0;
    virtual bool IsRightChargeSkill(int32_t skill) const = 0;
    virtual bool IsComboOrNormalSkill(int32_t skill) const = 0;
    virtual void SetLeftSkill(int32_t skill) = 0;
    virtual void SetRightSkill(int32_t skill) = 0;

    // The slot of the key code; false for a key without one.
    virtual bool GetShortcut(int32_t key, HudShortcut& slot) const = 0;
    virtual void BindShortcut(int32_t key, int32_t code, int32_t kind) = 0;
    virtual void BindBagSlotShortcut(int32_t key, int32_t bagSlot) = 0;
    virtual void BindSkillLevelShortcut(int32_t key, int32_t skill, int32_t level) = 0;
    virtual void BindSoulShortcut(int32_t key, int32_t soul) = 0;
    virtual void UseShortcut(int32_t key) = 0;
    // The code of the item in the bag slot (the item id of equipment); -1.
    virtual int32_t GetBagItemCode(int32_t bagSlot) const = 0;
    virtual int32_t GetItemCount(int32_t itemCode) const = 0;
    virtual int32_t GetSoulCount(int32_t soul) const = 0;

    // False while the hero has no partner in the field.
    virtual bool GetPartner(HudPartner& partner) const = 0;
    virtual bool UseItemOnPartner(int32_t itemCode) = 0;

    virtual void TryStartRage() = 0;
    virtual void SetChargeEnabled(bool on) = 0;
    virtual void OpenMainMenu(int32_t button) = 0;
};
