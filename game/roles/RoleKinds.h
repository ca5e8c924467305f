// The five kinds of role the role manager creates. The hero has its own
// pair (MainRole.h); the others are started here with their kind code only;
// their own behaviour (the enemies' drops, partners, allies and the
// non-player characters' talk) joins them later.
#pragma once
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"

class CEnemyRole : public CCombatRole {
public:
    CEnemyRole() { m_roleKind = kRoleEnemy; }
};

class CPartnerRole : public CCombatRole {
public:
    CPartnerRole() { m_roleKind = kRolePartner; }
};

class CAllyRole : public CCombatRole {
public:
    CAllyRole() { m_roleKind = kRoleAlly; }
};

class CNPCRole : public CActionRole {
public:
    CNPCRole() { m_roleKind = kRoleNPC; }
    void StartAI(CRoleAIController* ai) override;
    void StopAI(CRoleAIController* ai) override;
    void UpdateAI(int32_t now) override;
};
