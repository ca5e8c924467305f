// The movement controllers: they steer a role only through its own walk,
// turn and stop commands, so a role moves under them as under any command.
// Distances are ground pixels of the current map (compared squared), times
// game ms. The chasing controllers are in TrackAIs.h.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/IntGeometry.h"
#include "game/roles/ai/RoleAIController.h"

// Code 0: the temporary controller a role gets while it stands inside
// others (an attack pushed it there). It lets the role pass through them
// toward a free place and removes itself the first time the role stands
// free.
class CAvoidCrashAI : public CMoveAI {
public:
    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<CAvoidCrashAI>(); }
    void DoUpdate(CActionRole& role, int32_t now) override;
    void OnStart(CActionRole& role) override;
};

// Walks back to where the role stood when the controller started.
class CGoHomeAI : public CMoveAI {
public:
    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<CGoHomeAI>(); }
    void DoUpdate(CActionRole& role, int32_t now) override;
    void OnStart(CActionRole& role) override;
    VyLib::IntPos GetHome() const { return m_home; }

private:
    VyLib::IntPos m_home{-1, -1};
};

// Waits a random time, walks to a random point of its area (or of the
// map), and waits again once the role has stopped.
class CRandomWalkAI : public CMoveAI {
public:
    // A relative area is an offset box around the point where the
    // controller starts; the invalid rectangle means the whole map.
    CRandomWalkAI(bool walkFlag, const VyLib::IntRect& area, bool relative, int32_t minWait, int32_t maxWait);
    std::unique_ptr<CRoleAIController> Clone() const override;
    void DoUpdate(CActionRole& role, int32_t now) override;
    void OnStart(CActionRole& role) override;
    const VyLib::IntRect& GetArea() const { return m_area; }
    uint32_t GetWaitLength() const { return m_waitLength; }

private:
    bool m_walkFlag;
    bool m_relative;
    VyLib::IntRect m_area;
    uint32_t m_waitStart = 0;
    uint32_t m_waitLength = 0;
    int32_t m_minWait;
    int32_t m_maxWait;
};

// Runs from the target until it is farther than the flee distance.
class CFleeAI : public CMoveAI {
public:
    explicit CFleeAI(int32_t fleeDistance) : m_fleeDistance(fleeDistance) {}
    std::unique_ptr<CRoleAIController> Clone() const override;
    void SetTarget(CActionRole* target) override { m_target = target; }
    CActionRole* GetTarget() const override { return m_target; }
    void DoUpdate(CActionRole& role, int32_t now) override;
    void OnStop(CActionRole& role) override;
    VyLib::IntPos GetDestination() const { return m_destination; }

private:
    int32_t m_fleeDistance;
    VyLib::IntPos m_destination{-1, -1};
    CActionRole* m_target = nullptr;
};

// Turns the role toward its target. A fighter (Update) turns at its own
// turn speed unless the controller gives one and holds still while it
// walks or attacks; a non-player character or a sub-controller (DoUpdate)
// turns at the given speed, else at 1200.
class CFacingAI : public CMoveAI {
public:
    // turnSpeed 0 turns at once; negative takes the role's own speed.
    explicit CFacingAI(int32_t turnSpeed) : m_turnSpeed(turnSpeed) {}
    std::unique_ptr<CRoleAIController> Clone() const override;
    void SetTarget(CActionRole* target) override { m_target = target; }
    CActionRole* GetTarget() const override { return m_target; }
    void Update(CActionRole& role, int32_t now) override;
    void DoUpdate(CActionRole& role, int32_t now) override;

private:
    int32_t m_turnSpeed;
    CActionRole* m_target = nullptr;
};
