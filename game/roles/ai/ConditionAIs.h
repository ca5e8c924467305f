// The condition controllers: meta controllers that let one of their
// sub-controllers act and switch between them by a condition of the role or
// of the fight.
//
// - CHPConditionAI: the role's HP in per cent of its maximum; the first entry
//   (highest threshold first) at or below it acts.
// - COddsAI: a weighted draw, repeated once the switch interval has passed.
// - CPhaseAI: phases of fixed length, in order, repeating (a phase of -1
//   lasts for ever and ends the list).
// - CAttackedAI: the default controller until a hit takes a large enough
//   share of the role's HP; back to the default after a quiet time-out.
// - CFindAllyAI: the number of roles of the role's side in a box round it,
//   counted once per interval.
//
// Switching stops the old sub-controller (it is not started again: every
// sub-controller starts with the meta controller). The HP and attacked
// controllers act only through the outer calls; the others also through the
// inner ones, so that a non-player character or a track controller can
// drive them. Times are game ms, compared unsigned.
#pragma once
#include <cstdint>
#include <memory>

#include "game/roles/ai/RoleAIController.h"

// The switching shared by the condition controllers.
class CConditionAI : public CMetaAI {
protected:
    // Makes `ai` the current sub-controller (stopping the old one at the
    // outer or the inner level) and runs it for the frame.
    void SwitchAndRun(CActionRole& role, CRoleAIController* ai, int32_t now, bool inner);
    void SwitchTo(CActionRole& role, CRoleAIController* ai, bool inner);
    // Appends the pair and keeps the list sorted by threshold, highest first
    // (equal thresholds keep the order they were added in).
    void InsertSorted(int32_t threshold, std::unique_ptr<CRoleAIController> ai);
    // The first entry whose threshold is at most `value`; null (and
    // `found` false) when none qualifies.
    CRoleAIController* FirstAtOrBelow(int64_t value, bool& found) const;
};

class CHPConditionAI : public CConditionAI {
public:
    std::unique_ptr<CRoleAIController> Clone() const override;
    void Update(CActionRole& role, int32_t now) override;
    void DoUpdate(CActionRole& role, int32_t now) override { (void)role, (void)now; }
    void OnStop(CActionRole& role) override { (void)role; }
    void OnStart(CActionRole& role) override { (void)role; }
    void OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override
    {
        (void)role, (void)attackerId, (void)damage, (void)hurtTime;
    }
    // A negative percent is ignored.
    void AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai) override;
};

class COddsAI : public CConditionAI {
public:
    COddsAI(int32_t switchInterval, uint32_t lastSwitch) : m_switchInterval(switchInterval), m_lastSwitch(lastSwitch)
    {
    }
    std::unique_ptr<CRoleAIController> Clone() const override;
    void Update(CActionRole& role, int32_t now) override { Run(role, now, false); }
    void DoUpdate(CActionRole& role, int32_t now) override { Run(role, now, true); }
    // A weight of 0 or less is ignored; the stored threshold is the running
    // sum of the weights.
    void AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai) override;
    int32_t GetTotalWeight() const { return m_totalWeight; }

private:
    void Run(CActionRole& role, int32_t now, bool inner);

    int32_t m_totalWeight = 0;
    int32_t m_switchInterval = 0;
    uint32_t m_lastSwitch = 0;
};

class CPhaseAI : public CConditionAI {
public:
    std::unique_ptr<CRoleAIController> Clone() const override;
    void Update(CActionRole& role, int32_t now) override { Run(role, now, false); }
    void DoUpdate(CActionRole& role, int32_t now) override { Run(role, now, true); }
    // A duration of 0 or below -1 is ignored, and so is every phase after
    // one of -1.
    void AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai) override;
    int64_t GetCycleLength() const { return m_cycleLength; }

private:
    void Run(CActionRole& role, int32_t now, bool inner);

    uint32_t m_phaseStart = 0;
    int64_t m_cycleLength = 0;   // 0: the phases do not repeat
    bool m_endless = false;      // a phase of -1 was added
};

class CAttackedAI : public CConditionAI {
public:
    CAttackedAI(int32_t timeout, std::unique_ptr<CRoleAIController> defaultAI)
        : m_timeout(timeout), m_defaultAI(std::move(defaultAI))
    {
    }
    std::unique_ptr<CRoleAIController> Clone() const override;
    void SetTarget(CActionRole* target) override;
    void Start(CActionRole& role) override;
    void Update(CActionRole& role, int32_t now) override;
    void Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override;
    void DoUpdate(CActionRole& role, int32_t now) override { (void)role, (void)now; }
    void OnStop(CActionRole& role) override { (void)role; }
    void OnStart(CActionRole& role) override { (void)role; }
    void OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override
    {
        (void)role, (void)attackerId, (void)damage, (void)hurtTime;
    }
    // A negative percent is ignored.
    void AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai) override;
    CRoleAIController* GetDefaultAI() const { return m_defaultAI.get(); }

private:
    int32_t m_timeout = 0;
    int32_t m_maxDamage = -1;
    uint32_t m_lastHit = 0;
    std::unique_ptr<CRoleAIController> m_defaultAI;
};

class CFindAllyAI : public CConditionAI {
public:
    CFindAllyAI(int32_t radius, int32_t checkInterval) : m_radius(radius), m_checkInterval(checkInterval) {}
    std::unique_ptr<CRoleAIController> Clone() const override;
    void Update(CActionRole& role, int32_t now) override { Run(role, now, false); }
    void DoUpdate(CActionRole& role, int32_t now) override { Run(role, now, true); }
    // A negative count is ignored.
    void AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai) override;

private:
    void Run(CActionRole& role, int32_t now, bool inner);

    int32_t m_radius = 0;
    int32_t m_checkInterval = 0;
    uint32_t m_nextCheck = 0;
};
