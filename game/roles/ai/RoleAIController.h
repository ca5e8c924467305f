// CRoleAIController: the base of the controllers that steer a role that the
// player does not, and the family bases the concrete controllers build on.
//
// Two levels of calls make up the contract: enemies, partners and allies call
// the outer operations (Start, Stop, Update, Attacked), non-player characters
// and the track controllers' sub-controllers call the inner hooks (OnStart,
// OnStop, DoUpdate, OnAttacked). By default each outer operation forwards to
// its hook; a controller that overrides only an outer operation therefore does
// nothing where a caller uses the hooks.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CActionRole;

class CRoleAIController {
public:
    virtual ~CRoleAIController() = default;
    // A new controller of the same class and configuration; run-time state
    // (timers, the chosen sub-controller, waypoints) is not copied unless a
    // class says so.
    virtual std::unique_ptr<CRoleAIController> Clone() const = 0;
    virtual void SetTarget(CActionRole* target) { (void)target; }
    virtual CActionRole* GetTarget() const { return nullptr; }
    virtual void Update(CActionRole& role, int32_t now) { DoUpdate(role, now); }
    virtual void DoUpdate(CActionRole& role, int32_t now) = 0;
    virtual void Stop(CActionRole& role) { OnStop(role); }
    virtual void OnStop(CActionRole& role) { (void)role; }
    virtual void Start(CActionRole& role) { OnStart(role); }
    virtual void OnStart(CActionRole& role) { (void)role; }
    // role: the role that was hit (a partner's controller also hears of the
    // hero's hits); damage: HP lost, positive; hurtTime: the hurt time in ms of
    // the attack area that hit.
    virtual void Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
    {
        OnAttacked(role, attackerId, damage, hurtTime);
    }
    virtual void OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
    {
        (void)role, (void)attackerId, (void)damage, (void)hurtTime;
    }
};

// The base of the fighting controllers: they work through Update alone, so
// the hooks and the starting and stopping do nothing (a non-player character
// bound to one stands idle).
class CCombatAI : public CRoleAIController {
public:
    void Update(CActionRole& role, int32_t now) override = 0;
    void DoUpdate(CActionRole& role, int32_t now) override { (void)role, (void)now; }
    void Stop(CActionRole& role) override { (void)role; }
    void Start(CActionRole& role) override { (void)role; }
    void Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override
    {
        (void)role, (void)attackerId, (void)damage, (void)hurtTime;
    }
};

// The base of the movement controllers: stopping one halts a walking role.
class CMoveAI : public CRoleAIController {
public:
    void OnStop(CActionRole& role) override;
};

// The base of the controllers that hand the role to one of their
// sub-controllers by a condition. The sub-controllers are owned; `current`
// is the one in charge (not owned), null until a subclass chooses.
class CMetaAI : public CRoleAIController {
public:
    void SetTarget(CActionRole* target) override;
    CActionRole* GetTarget() const override;
    void Stop(CActionRole& role) override;
    void OnStop(CActionRole& role) override;
    void Start(CActionRole& role) override;
    void OnStart(CActionRole& role) override;
    void Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override;
    void OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override;
    void Update(CActionRole& role, int32_t now) override = 0;
    void DoUpdate(CActionRole& role, int32_t now) override = 0;
    // ai may be null (a code that builds nothing keeps its place).
    virtual void AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai) = 0;

    const std::vector<std::pair<int32_t, std::unique_ptr<CRoleAIController>>>& GetSubAIs() const
    {
        return m_subAIs;
    }
    CRoleAIController* GetCurrent() const { return m_current; }

protected:
    // For a subclass's Clone: AddSubAI on `into` with a clone of every
    // sub-controller (or null) and its threshold, in order.
    void CopySubAIsInto(CMetaAI& into) const;

    std::vector<std::pair<int32_t, std::unique_ptr<CRoleAIController>>> m_subAIs;
    CRoleAIController* m_current = nullptr;
};

// Code 2: a role that stands still (also the controller a non-player
// character is given while it talks).
class CNullAI : public CRoleAIController {
public:
    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<CNullAI>(); }
    void DoUpdate(CActionRole& role, int32_t now) override { (void)role, (void)now; }
    void OnStart(CActionRole& role) override;
};
