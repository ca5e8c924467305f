// The four kinds of role besides the hero (MainRole.h) that the role
// manager creates, each steered by its AI controller:
//
// - CEnemyRole (EnemyRole.cpp): keeps a hate list of the roles that hurt it
//   and turns its controller on the most hated; its death rewards the hero
//   and tells the combat director.
// - CPartnerRole (PartnerRole.cpp): the hero's companion in the field, with
//   its own experience and levels, two usable equipment slots (5 and 6),
//   random bonuses from its equipment, and a controller that also hears of
//   the hits the hero takes.
// - CAllyRole: a fighter on the hero's side that the scripts place.
// - CNPCRole: a character that does not fight; it idles with stand-by
//   actions and talks to the hero. It calls its controller's inner hooks
//   only, so a fighting controller leaves it standing.
//
// Enemies, partners and allies learn the skills of their role table's rows
// up to their level (RoleKinds.cpp). Owned by the role manager. Main thread
// only; times are game ms.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "gui/EventHandler.h"

class CEnemyRole : public CCombatRole {
public:
    // What a new enemy subscribes to its death events (the combat director
    // installs it while it exists; null: nothing).
    using DeathSubscriber = void (*)(EventHandlerList<VyEventArg>& deathEvents);
    static void SetDeathSubscriber(DeathSubscriber subscriber) { s_deathSubscriber = subscriber; }

    CEnemyRole()
    {
        m_roleKind = kRoleEnemy;
        m_side = 2;   // hostile
        if (s_deathSubscriber) s_deathSubscriber(deathEvents);
    }
    // The controller starts on the hero.
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;
    // The combat role's frame, then, while the enemy lives and its
    // controller runs, the hate list; a dead enemy shows its last effect
    // (18) once the play state lets it.
    void Update(int32_t now) override;
    // Drops, the death effects (13, 12, 17), the hero's reward, then the
    // death events (the argument's value is its role id).
    void OnDeath(int32_t killerId) override;

    EventHandlerList<VyEventArg> deathEvents;

    // ---- Hate: every hit adds its damage (at least 1) to the attacker's
    // entry, in the order of first hit. At the times the formula script's
    // "HateUpdateInterval" gives, gone and dead attackers leave the list and
    // the controller turns on the most hated (the first of equals) when
    // "ChangeTargetOrNot" agrees, or at once when it has no target. Every
    // "HateRefreshInterval" the list starts empty again. With an empty list
    // a controller whose target is gone or dead turns back to the hero.
    struct HateEntry {
        int32_t roleId = -1;
        int32_t hate = 0;
    };
    const std::vector<HateEntry>& GetHateList() const { return m_hateList; }
    int32_t GetNextHateCheck() const { return m_nextHateCheck; }
    // The time the list is emptied next; 0 while none is set.
    int32_t GetHateRefreshTime() const { return m_hateRefreshTime; }
    bool IsDeathEffectPending() const { return m_deathEffectPending; }

protected:
    void NotifyAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime) override;
    void CollectModifiers(bool forced) override;

private:
    void EvaluateHate(int32_t now);

    static inline DeathSubscriber s_deathSubscriber = nullptr;
    bool m_deathEffectPending = false;
    int32_t m_nextHateCheck = 0;
    int32_t m_hateRefreshTime = 0;
    std::vector<HateEntry> m_hateList;
};

class CPartnerRole : public CCombatRole {
public:
    static constexpr int32_t kEquipSlotCount = 7;
    static constexpr int32_t kLevelUpSound = 3081;
    static constexpr int32_t kShortestStandByInterval = 10000;
    static constexpr int32_t kFirstStandByInterval = 3000;

    CPartnerRole()
    {
        m_roleKind = kRolePartner;
        m_side = 1;   // the hero's side
    }
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;
    // The combat role's frame, the stand-by action while it idles, and the
    // model's scale from its parameter row (half on map 600).
    void Update(int32_t now) override;
    // The hero never stands in the partner's way.
    bool FilterStandSpace(bool blocked, const VyLib::IntPos& position, int32_t radius) override;
    // The name-title script's "PartnerDead"; a partner drops nothing.
    void OnDeath(int32_t killerId) override;

    // ---- Experience and levels. The hero's record of the partner keeps
    // them while it is not in the field.
    int32_t GetEXP() const { return m_exp; }
    void SetEXP(int32_t exp) { m_exp = exp; }
    int32_t GetLevelUpEXP() const { return GetAttributes().nextLevelExp; }
    // A gain passes the experience bonus rolls (kinds 1 and 3); every level
    // it reaches is gained at once, then the name-title script's
    // "PartnerLevelUp" hears of the last one.
    void AddEXP(int32_t amount);
    // One level: the level-up experience is spent; the number, effects and
    // sound show it. A level the role table lacks falls back to the
    // nearest one below it.
    void LevelUp();
    // Told of every level the partner reaches ({role code, new level}).
    EventHandlerList<VyEventArg> OnLevelUpEvent;

    // ---- Equipment: slots 0-6 hold item ids (-1 empty); the partner
    // commands fill only 5 and 6, the slots of the items of equip kind 11.
    int32_t GetEquip(int32_t slot) const;
    // Stores the id, rebuilds the attributes and tells the hero's record;
    // false for a slot outside 0-6.
    bool SetEquip(int32_t slot, int32_t itemId);
    // Equips the equipment in the hero's bag slot: into targetSlot (5 or 6;
    // slot 6 takes an item of slot 5 too) or, with -1, into its own slot
    // (slot 6 when slot 5 is taken and 6 is free). What the slot held goes
    // back into the same bag slot. False, with nothing changed, when the
    // item cannot go there.
    bool EquipFromMainBag(int32_t bagSlot, int32_t targetSlot);
    // The item goes into the hero's bag (true for an empty slot).
    bool Unequip(int32_t slot);
    // The attributes the partner would have wearing the item, into `out`;
    // the slot it would take, or -1 (not equipment, or worn there already).
    // The partner is left as it was.
    int32_t PreviewEquip(int32_t itemId, RoleData& out);
    // The equipment's accepted modifiers by type, as the last rebuild left them.
    const std::multimap<int32_t, std::shared_ptr<CombatModifier>>& GetEquipModifiers() const
    {
        return m_equipModifiers;
    }

    // The hero was hit: the partner's running controller hears of it as a
    // hit on the hero.
    void OnHeroAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime);

    // The sum of its random bonuses of a kind that rolled (0 money per
    // cent, 2 money added).
    int32_t RollBonus(int32_t kind) const;
    void ForceStop(bool cancelAttack);
    // An item the hero gives it (MainRoleItems.cpp): a revival item (use
    // kind 7) only while the hero's record has it fallen, any other only
    // while it is not; the hero's record then takes its HP and MP.
    bool UseItem(const ItemData& item);

protected:
    // A partner keeps its own bonuses and default sets.
    void DoApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                         ModifierResult& result) override
    {
        ApplyCombatModifierToPartner(modifier, mode, result, *this);
    }
    // Skills, then the modifiers of its equipment and of the souls bound to it.
    void CollectModifiers(bool forced) override;
    // Equipment lost on revival (its item's fourth subtype value is 1) is gone.
    void OnRevived() override;

private:
    void AddEquipModifier(const CombatModifier& modifier);
    // The slot an item of equipment slot `slot` takes without a target.
    int32_t FreeSlotFor(int32_t slot) const;

    int32_t m_exp = 0;
    int32_t m_equip[kEquipSlotCount] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t m_standByStart = 0;
    int32_t m_standByInterval = kFirstStandByInterval;
    std::multimap<int32_t, std::shared_ptr<CombatModifier>> m_equipModifiers;
};

class CAllyRole : public CCombatRole {
public:
    CAllyRole()
    {
        m_roleKind = kRoleAlly;
        m_side = 1;   // the hero's side
    }
    // Drops, then the death effects 13 and 12 turned to its facing.
    void OnDeath(int32_t killerId) override;
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;

protected:
    // The skills of its table rows.
    void CollectModifiers(bool forced) override;
};

class CNPCRole : public CActionRole {
public:
    static constexpr int32_t kFirstStandByInterval = 3000;

    CNPCRole() { m_roleKind = kRoleNPC; }
    // The map NPC row the combat director made the character from; -1 none.
    int32_t GetAutoNPCId() const { return m_autoNPCId; }
    void SetAutoNPCId(int32_t rowId) { m_autoNPCId = rowId; }
    // The inner hooks: OnStart (then the controller turns to the hero),
    // OnStop, DoUpdate.
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;
    // The action role's frame with the stand-by action while it idles; a
    // finished action gives way to standing.
    void Update(int32_t now) override;

private:
    int32_t m_autoNPCId = -1;
    int32_t m_standByStart = 0;
    int32_t m_standByInterval = kFirstStandByInterval;
};
