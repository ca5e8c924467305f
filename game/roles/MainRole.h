// CMainRole: the hero, the one role of role kind 0 that the player steers.
//
// The game area turns each click into one command: walk to the map point
// under a screen point (a click closer than 40 pixels is lengthened to a
// 40-pixel step), walk up to an item lying on the map (and pick it up
// there), walk up to a map object (and use it within its reach), walk up to
// a role and act on it (an enemy is struck with the bound skill, a
// non-player character is talked to), or strike at once (toward a point,
// the running combo held on, a technical attack on a role's flank). At
// most one walking command runs: each starts by clearing the last, and any
// skill the hero performs ends it. The per-frame update carries the
// command out once its target is reached; until then a path is asked for
// again at most every 100 ms, so a moving target is chased.
//
// The pressed mouse button binds its skill before the click's command. A
// combo skill names a chain of attacks in its attack set: a click made
// while one attack of the chain runs queues the next, which starts as soon
// as the running one lets it; the chain starts again after its last attack
// or when an attack ends without a queued click.
//
// The hero reports to the running game through nine event lists and one
// hook (technical attacks), set by the game flow.
//
// Owned by the role manager. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/roles/CombatRole.h"
#include "gui/EventHandler.h"

class CMapCamera;

class CMainRole : public CCombatRole {
public:
    static constexpr int32_t kShortStep = 40;
    static constexpr int32_t kItemReach = 80;
    static constexpr int32_t kReorderInterval = 100;
    static constexpr int32_t kPickUpSound = 3087;
    static constexpr const char* kPickUpEffect = "../Effect/c6-wupingfaguang.effect";

    CMainRole();

    void Update(int32_t now) override;

    // Walks to the map point under the screen point (flag 0: around what
    // stands in the way). The camera tells on which axes the view is held at
    // the map's edge; without one the view is taken as free.
    void MoveToPoint(int32_t screenX, int32_t screenY, int32_t flag, const CMapCamera* camera = nullptr);
    // The destination of a plain walk; (-1, -1) when none.
    VyLib::IntPos GetMoveTarget() const { return m_movePoint; }
    // Walks up to the dropped item (its id and where it lies).
    void ApproachRole(int32_t itemId, const VyLib::IntPos& itemPosition);
    int32_t GetApproachedItem() const { return m_pickupCode; }
    // Walks up to the current map's map object and activates it once it is
    // within the object's reach.
    void MoveToMapObject(int32_t objectId);
    int32_t GetApproachedMapObject() const { return m_mapObjectId; }
    // Picks up the item lying on the current map: the hero gains it, the
    // pick-up sparkle shows where it lay, it leaves the ground, and its name
    // rises over the hero with the pick-up sound. False when the hero does
    // not take it (it stays on the ground).
    bool PickUpDropItem(int32_t itemId);
    // The hero receives an existing item instance. The bag is not there yet:
    // the id is logged and kept in the order received.
    bool GainItem(int32_t itemId);
    const std::vector<int32_t>& GetGainedItems() const { return m_gainedItems; }
    // Walks up to the role and acts on it: an enemy is struck, a
    // non-player character talked to, others approached. The same role
    // again keeps the running command. False for a role that is not found.
    bool AttackRole(int32_t roleId);
    // The reward of a kill: the enemy (a role id) fell to the killer (a role
    // id, -1 when none). Fires `OnKillEnemyEvent` with {enemy code, enemy id,
    // killer id}; nothing when the enemy is not found.
    void OnKillEnemy(int32_t enemyId, int32_t killerId);
    EventHandlerList<VyEventArg> OnKillEnemyEvent;
    // The current game's hero, when there is one, takes the kill's reward.
    static void RewardHeroForKill(int32_t enemyId, int32_t killerId);
    // The role the hero walks to (to strike or to talk); -1 when none.
    int32_t GetAttackTargetId() const { return m_attackTargetId; }
    // Ends the command and stands still at once.
    void ForceStop(bool cancelAttack);
    // Ends the walking command (the hero walks on until told otherwise).
    void ClearCommand();
    // True: walks steer round blocking objects; false: a blocked step ends the walk.
    void SetCommandActive(bool active);

    // The charged skill.
    void StoreSkillStart() {}
    void StoreSkillStop(bool reset) { (void)reset; }
    void StoreSkillRelease(int32_t targetId, const VyLib::IntPos& point)
    {
        (void)targetId;
        (void)point;
    }

    // The hero's death is his own: he drops nothing.
    void OnDeath(int32_t killerId) override { (void)killerId; }

    // ---- Hit combo and drops (MainRoleCombat.cpp)
    // The attack manager counts each landed hit of the hero here; once the
    // combo's valid time (the formula "ComboValidTime") passes without a
    // new hit, the update tells the name-title script's "FinishHit" the
    // count and the combo starts again.
    void AddHits(int32_t count, uint32_t now);
    void UpdateHitCombo(uint32_t now);
    int32_t GetComboHits() const { return m_comboHits; }
    uint32_t GetLastHitTime() const { return m_lastHitTime; }
    int32_t GetHitComboValidTime() const { return m_hitComboValidTime; }
    // Drops that come straight to the hero (a foe's drop mode not 0) wait
    // here, then are received together. `showSummary` is for the bag's
    // notice of what came.
    void GatherDroppedItem(int32_t itemId) { m_gatheredDrops.push_back(itemId); }
    void AddGatheredItems(bool showSummary);
    const std::vector<int32_t>& GetGatheredDrops() const { return m_gatheredDrops; }

    // ---- Skill binding, attacks and combos
    static constexpr int32_t kComboSkillCase = 10;
    // The skill that strikes a knocked-away role clicked near the hero.
    static constexpr int32_t kKnockAwaySkill = 811;
    static constexpr int32_t kTechnicalSkillCase = 5;
    static constexpr int32_t kTalkReach = 120;
    static constexpr int32_t kIdleInterval = 10000;
    // Binds the skill the next attack uses; refused for a skill the hero
    // does not know.
    void SetBindSkill(int32_t skillCode);
    int32_t GetBindSkill() const { return m_boundSkill; }
    void SetLeftSkill(int32_t skillCode) { m_leftSkill = skillCode; }
    void SetRightSkill(int32_t skillCode) { m_rightSkill = skillCode; }
    int32_t GetLeftSkill() const { return m_leftSkill; }
    int32_t GetRightSkill() const { return m_rightSkill; }
    // Kept only for a known skill of the technical case (5).
    void SetTechnicalSkill(int32_t skillCode);
    void SetInitiativeTechnicalSkill(int32_t skillCode);
    int32_t GetTechnicalSkill() const { return m_technicalSkill; }
    int32_t GetInitiativeTechnicalSkill() const { return m_initiativeTechnicalSkill; }
    // A button skill the hero no longer knows is dropped; an empty left
    // button takes 80 (90 for a role that shoots), an empty right one 86.
    void ValidateButtonSkills();
    bool IsComboOrNormalSkill(int32_t skillCode) const;
    // Uses the bound skill at once (a role id or -1, a map point); false
    // outside a playing state or when the skill cannot be used now.
    bool UseBoundSkill(int32_t targetId, const VyLib::IntPos& point);
    // Shift-click: the bound skill toward the map point under the screen
    // point; true when a combo can be held on afterwards.
    bool AttackToward(int32_t screenX, int32_t screenY);
    // Continues the running combo toward the screen point when it lies
    // within the formula script's hold distance.
    bool HoldAttack(int32_t screenX, int32_t screenY);
    // Strikes the enemy with the initiative technical skill when the angle
    // to its facing allows.
    bool TechnicalAttack(int32_t roleId);
    // Notes a click made while an attack runs (the combo goes on).
    void QueueCombo();
    void ClearCombo();
    bool CanHoldCombo() const;
    // The next attack of the bound combo skill's chain.
    bool NextComboAttack(int32_t now, int32_t targetId, const VyLib::IntPos& point);
    int32_t GetComboIndex() const { return m_comboIndex; }
    bool IsComboQueued() const { return m_comboQueued; }
    int32_t GetLastTechnicalTarget() const { return m_lastTechnicalTarget; }
    bool HasTechnicalInsight() const { return m_technicalInsight; }
    // The charged skill may be used (X toggles it).
    void SetChargeEnabled(bool enabled) { m_chargeEnabled = enabled; }
    bool GetReadyFlag() const { return m_chargeEnabled; }
    bool PerformSkill(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float damageFactor,
                      bool chained) override;
    bool WalkDirection(int32_t direction) override;
    // The running game's side of technical attacks: told the technical
    // skill the hero performs (-1 when none runs). Set by the game flow.
    using TechnicalHook = std::function<void(int32_t skillCode)>;
    static void SetTechnicalHook(TechnicalHook hook);
    static void ReportTechnical(int32_t skillCode);

    // ---- The hero's events (the running game subscribes to all nine)
    EventHandlerList<VyEventArg> OnLevelUpEvent;
    EventHandlerList<VyEventArg> OnSkillLevelEvent;
    EventHandlerList<VyEventArg> OnItemEvent;
    // {NPC code}: the hero reached a character it walked to.
    EventHandlerList<VyEventArg> OnTalkEvent;
    EventHandlerList<VyEventArg> OnPrescriptionEvent;
    EventHandlerList<VyEventArg> OnSoulEvent;
    EventHandlerList<VyEventArg> OnGatherEvent;
    EventHandlerList<VyEventArg> OnBookEvent;

protected:
    // Every recomputation checks the button skills.
    void OnAttributesRecalculated() override { ValidateButtonSkills(); }
    // The hero keeps skill bonus levels, reward factors and bonuses too.
    void DoApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                         ModifierResult& result) override
    {
        ApplyCombatModifierToMainRole(modifier, mode, result, *this);
    }

private:
    bool IsCommandReached();
    void CompleteCommand();
    void UpdateComboQueue(uint32_t now);
    void UpdateStandBy(uint32_t now);
    void TalkTo(CActionRole& npc);
    // The skill whose reach decides that an enemy is reached.
    int32_t ReachSkill() const;

    VyLib::IntPos m_movePoint{-1, -1};
    int32_t m_pickupCode = -1;
    VyLib::IntPos m_pickupPoint{-1, -1};
    int32_t m_mapObjectId = -1;
    int32_t m_lastMoveOrder = 0;
    std::vector<int32_t> m_gainedItems;
    int32_t m_attackTargetId = -1;

    // Skill binding, combos, hits and the stand-by action.
    int32_t m_boundSkill = -1;
    int32_t m_previousBoundSkill = -1;
    bool m_comboSwitch = false;
    int32_t m_leftSkill = -1;
    int32_t m_rightSkill = -1;
    int32_t m_technicalSkill = -1;
    int32_t m_initiativeTechnicalSkill = -1;
    int32_t m_comboIndex = -1;
    int32_t m_comboTarget = -1;
    VyLib::IntPos m_comboPoint{-1, -1};
    bool m_comboQueued = false;
    bool m_chargeEnabled = true;
    int32_t m_lastTechnicalTarget = -1;
    uint32_t m_idleStart = 0;
    int32_t m_idleInterval = kIdleInterval;
    bool m_technicalInsight = false;
    std::map<int32_t, int32_t> m_skillExp;   // use count of each skill

    // Hit combo.
    int32_t m_comboHits = 0;
    uint32_t m_lastHitTime = 0;
    int32_t m_hitComboValidTime = 2000;
    std::vector<int32_t> m_gatheredDrops;
};
