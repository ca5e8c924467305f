// The five kinds of role the role manager creates. The hero has its own
// pair (MainRole.h); the others are started here with their kind code only;
// their own behaviour (the enemies' drops, partners, allies and the
// non-player characters' talk) joins them later.
#pragma once
#include "effects/screen/Effect2DManager.h"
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
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;
    // The combat role's frame; an enemy no AI controller steers then
    // strikes back (StrikeBack).
    void Update(int32_t now) override;
    // Fired once when the enemy dies; the argument's value is its role id.
    void OnDeath(int32_t killerId) override
    {
        CCombatRole::OnDeath(killerId);
        if (!IsDead()) return;
        if (CEffect2DManager* effects = GetEffect2DManager())
            for (int32_t effect : {13, 12, 17}) effects->AttachToRole(effect, m_roleId, m_facing);
        CMainRole::RewardHeroForKill(m_roleId, killerId);
        VyEventArg arg;
        arg.param = m_roleId;
        deathEvents.Fire(&arg);
    }

    EventHandlerList<VyEventArg> deathEvents;

    // Striking back, the fighting of an enemy without an AI controller: the
    // last role that hurt it becomes its foe; it walks up to the foe (a new
    // path at most every kChaseInterval ms) and uses its default skill on
    // it whenever the skill reaches and the role can act, so its bites come
    // at the pace of its attack and hurt windows, until the foe is gone or
    // dead.
    static constexpr int32_t kChaseInterval = 300;
    int32_t GetStrikeBackTarget() const { return m_strikeBackTarget; }
    void StrikeBack(int32_t now);

protected:
    void NotifyAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime) override;

private:
    static inline DeathSubscriber s_deathSubscriber = nullptr;
    int32_t m_strikeBackTarget = -1;
    int32_t m_lastChase = 0;
};

class CPartnerRole : public CCombatRole {
public:
    CPartnerRole()
    {
        m_roleKind = kRolePartner;
        m_side = 1;   // the hero's side
    }
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;

    // What the hero's record of the partner keeps while it is not in the
    // field: its experience and its two equipment slots (5 and 6).
    int32_t GetExperience() const { return m_experience; }
    void SetExperience(int32_t exp) { m_experience = exp; }
    // The partner's share of the hero's gains; its own level-up comes with
    // its AI.
    void AddExperience(int32_t amount);
    int32_t GetEquip(int32_t slot) const;
    void SetEquip(int32_t slot, int32_t itemId);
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

private:
    int32_t m_experience = 0;
    int32_t m_equip[2] = {-1, -1};
};

class CAllyRole : public CCombatRole {
public:
    CAllyRole()
    {
        m_roleKind = kRoleAlly;
        m_side = 1;   // the hero's side
    }
    void OnDeath(int32_t killerId) override
    {
        CCombatRole::OnDeath(killerId);
        if (!IsDead()) return;
        if (CEffect2DManager* effects = GetEffect2DManager())
            for (int32_t effect : {13, 12}) effects->AttachToRole(effect, m_roleId, m_facing);
    }
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;
};

class CNPCRole : public CActionRole {
public:
    CNPCRole() { m_roleKind = kRoleNPC; }
    // The map NPC row the combat director made the character from; -1 none.
    int32_t GetAutoNPCId() const { return m_autoNPCId; }
    void SetAutoNPCId(int32_t rowId) { m_autoNPCId = rowId; }
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;

private:
    int32_t m_autoNPCId = -1;
};
