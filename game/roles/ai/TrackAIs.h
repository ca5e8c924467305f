// The chasing controllers: they walk the role after its target. A near
// controller takes over inside the stop distance and an idle controller
// while the target is out of reach; both are run through their inner
// hook (DoUpdate), so any movement controller serves.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/IntGeometry.h"
#include "game/roles/ai/RoleAIController.h"

class CTrackAI : public CMoveAI {
public:
    void SetTarget(CActionRole* target) override;
    CActionRole* GetTarget() const override { return m_target; }
    void OnStart(CActionRole& role) override;
    void OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override;
    void SetNearAI(std::unique_ptr<CRoleAIController> ai) { m_nearAI = std::move(ai); }
    CRoleAIController* GetNearAI() const { return m_nearAI.get(); }
    void SetStopDistance(int32_t distance) { m_stopDistance = distance; }
    int32_t GetStopDistance() const { return m_stopDistance; }

protected:
    // Target, stop distance and a clone of the near controller into `into`.
    void CopyTrackInto(CTrackAI& into) const;

    CActionRole* m_target = nullptr;
    int32_t m_stopDistance = 0;
    std::unique_ptr<CRoleAIController> m_nearAI;
};

// Walks straight for the target every frame, never steering round others
// (the stop distance and the near controller take no part in it).
class CSimpleTrackAI : public CTrackAI {
public:
    std::unique_ptr<CRoleAIController> Clone() const override;
    void DoUpdate(CActionRole& role, int32_t now) override;
};

// Chases a target within the chase distance or inside the territory (no
// limits given: always), ordering a new route at most once per re-path
// interval.
class CPathFindingTrackAI : public CTrackAI {
public:
    // A territory with a negative right or bottom edge or no area is the
    // invalid rectangle (no territory).
    CPathFindingTrackAI(int32_t chaseDistance, const VyLib::IntRect& territory, int32_t rePathInterval,
                        uint32_t lastMove);
    std::unique_ptr<CRoleAIController> Clone() const override;
    void DoUpdate(CActionRole& role, int32_t now) override;
    void SetTarget(CActionRole* target) override;
    void OnStart(CActionRole& role) override;
    void OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override;
    void SetIdleAI(std::unique_ptr<CRoleAIController> ai) { m_idleAI = std::move(ai); }
    CRoleAIController* GetIdleAI() const { return m_idleAI.get(); }
    // Inside the stop distance: the near controller's turn (or a halt);
    // true when it took the frame.
    bool NearCheck(CActionRole& role, int32_t now);
    const VyLib::IntRect& GetTerritory() const { return m_territory; }
    uint32_t GetLastMove() const { return m_lastMove; }

protected:
    void CopyPathFindingInto(CPathFindingTrackAI& into) const;

    int32_t m_chaseDistance;
    VyLib::IntRect m_territory;
    int32_t m_rePathInterval;
    uint32_t m_lastMove;
    std::unique_ptr<CRoleAIController> m_idleAI;
};

// A territory of a given size that travels with the role: it is centred
// where the role stands when the controller starts (its height scaled by
// the map's vertical scale).
class CLocalPathFindingTrackAI : public CPathFindingTrackAI {
public:
    CLocalPathFindingTrackAI(int32_t chaseDistance, int32_t width, int32_t height, int32_t rePathInterval,
                             uint32_t now);
    std::unique_ptr<CRoleAIController> Clone() const override;
    void OnStart(CActionRole& role) override;
    void MoveTerritoryTo(const VyLib::IntPos& point);
    void SetTerritorySize(int32_t width, int32_t height);
    VyLib::IntPos GetCentre() const { return m_centre; }

private:
    VyLib::IntPos m_centre;
};
