// The fighting controllers: the attack controllers strike the target with
// one of the role's skills whenever the role is ready and the skill reaches,
// and the tracer runs one movement and one attack controller side by side
// (chase the target, strike when in range). They act through Update only.
#pragma once
#include <cstdint>
#include <memory>

#include "game/roles/ai/RoleAIController.h"

class CCombatRole;

class CAttackAI : public CCombatAI {
public:
    // attackTurnSpeed: -1 turns with the role's own speed, 0 does not turn
    // toward the target, a positive value turns at that speed.
    explicit CAttackAI(int32_t attackTurnSpeed) : m_attackTurnSpeed(attackTurnSpeed) {}
    void SetTarget(CActionRole* target) override { m_target = target; }
    CActionRole* GetTarget() const override { return m_target; }
    // A living target and a role ready to strike.
    bool CanAttackNow(CActionRole& role, uint32_t now) const;
    bool CanUseOn(CCombatRole& role, int32_t skill, uint32_t now) const;
    bool Attack(CCombatRole& role, int32_t skill);
    int32_t GetAttackTurnSpeed() const { return m_attackTurnSpeed; }

protected:
    template <class T> std::unique_ptr<CRoleAIController> CloneAs() const
    {
        auto copy = std::make_unique<T>(m_attackTurnSpeed);
        copy->m_target = m_target;
        return copy;
    }

    CActionRole* m_target = nullptr;
    int32_t m_attackTurnSpeed;
};

// Strikes with the role's default skill.
class CSimpleAttackAI : public CAttackAI {
public:
    using CAttackAI::CAttackAI;
    std::unique_ptr<CRoleAIController> Clone() const override { return CloneAs<CSimpleAttackAI>(); }
    void Update(CActionRole& role, int32_t now) override;
};

// Strikes with a skill drawn at random from those that can be used now.
class CRandomAttackAI : public CAttackAI {
public:
    using CAttackAI::CAttackAI;
    std::unique_ptr<CRoleAIController> Clone() const override { return CloneAs<CRandomAttackAI>(); }
    void Update(CActionRole& role, int32_t now) override;
};

// Strikes with the highest skill code that can be used now.
class CAggresiveAttackAI : public CAttackAI {
public:
    using CAttackAI::CAttackAI;
    std::unique_ptr<CRoleAIController> Clone() const override { return CloneAs<CAggresiveAttackAI>(); }
    void Update(CActionRole& role, int32_t now) override;
};

class CTracerAI : public CCombatAI {
public:
    std::unique_ptr<CRoleAIController> Clone() const override;
    void Update(CActionRole& role, int32_t now) override;
    void Stop(CActionRole& role) override;
    void Start(CActionRole& role) override;
    void Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime) override;
    void SetTarget(CActionRole* target) override;
    CActionRole* GetTarget() const override;
    void SetMoveAI(std::unique_ptr<CRoleAIController> ai) { m_moveAI = std::move(ai); }
    void SetAttackAI(std::unique_ptr<CRoleAIController> ai) { m_attackAI = std::move(ai); }
    CRoleAIController* GetMoveAI() const { return m_moveAI.get(); }
    CRoleAIController* GetAttackAI() const { return m_attackAI.get(); }

private:
    std::unique_ptr<CRoleAIController> m_moveAI;
    std::unique_ptr<CRoleAIController> m_attackAI;
};
