// CMainRole: the hero, the one role of role kind 0 that the player steers.
//
// Started with the walking commands the game area gives on a click: walk to
// the map point under a screen point (a click closer than 40 pixels is
// lengthened to a 40-pixel step), walk up to an item lying on the map (and
// pick it up there), walk up to a map object (and use it once within its
// reach), and stop at once. At most one command runs: each starts by clearing the last.
// The per-frame update carries the command out: once the hero is near its
// destination the command ends and the hero stands; until then a path is
// asked for again at most every 100 ms, so a hero held up on its way walks
// on.
//
// A click on a foe engages it: the hero walks up to it until its default
// skill reaches it, then uses the skill on it again whenever his attack
// window allows, until the foe dies or another command replaces this one.
//
// The charged skill's calls (start, stop, release) are here for the game
// area and do nothing until the hero's skills join.
//
// Owned by the role manager. Main thread only.
#pragma once
#include <cstdint>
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
    // Engages the foe (a living role of the other side); false, and nothing
    // changes, for any other role.
    bool EngageRole(int32_t roleId);
    // The reward of a kill: the enemy (a role id) fell to the killer (a role
    // id, -1 when none). Fires `OnKillEnemyEvent` with {enemy code, enemy id,
    // killer id}; nothing when the enemy is not found.
    void OnKillEnemy(int32_t enemyId, int32_t killerId);
    EventHandlerList<VyEventArg> OnKillEnemyEvent;
    // The current game's hero, when there is one, takes the kill's reward.
    static void RewardHeroForKill(int32_t enemyId, int32_t killerId);
    int32_t GetEngagedRole() const { return m_engageTarget; }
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

protected:
    // The hero keeps skill bonus levels, reward factors and bonuses too.
    void DoApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                         ModifierResult& result) override
    {
        ApplyCombatModifierToMainRole(modifier, mode, result, *this);
    }

private:
    bool IsCommandReached();
    void CompleteCommand();
    void UpdateEngagement(int32_t now);

    VyLib::IntPos m_movePoint{-1, -1};
    int32_t m_pickupCode = -1;
    VyLib::IntPos m_pickupPoint{-1, -1};
    int32_t m_mapObjectId = -1;
    int32_t m_lastMoveOrder = 0;
    std::vector<int32_t> m_gainedItems;
    int32_t m_engageTarget = -1;

    // Hit combo.
    int32_t m_comboHits = 0;
    uint32_t m_lastHitTime = 0;
    int32_t m_hitComboValidTime = 2000;
    std::vector<int32_t> m_gatheredDrops;
};
