// Small pieces the sources of the AI-driven role kinds share (RoleKinds.cpp,
// EnemyRole.cpp, PartnerRole.cpp).
#pragma once
#include <cstdint>
#include <initializer_list>

class CActionRole;
class CCombatRole;
class CRoleAIController;

namespace RoleKindsSupport {

// The outer calls of the controller, as enemies, partners and allies make them.
void StartController(CActionRole& role, CRoleAIController* ai);
void StopController(CActionRole& role, CRoleAIController* ai);
void UpdateController(CActionRole& role, int32_t now);
// The role's controller turns to the current game's hero (none: no change).
void TargetHero(CActionRole& role);
// The stand-by action is due at `now`.
bool StandByDue(int32_t now, int32_t start, int32_t interval);
// The formula script's "StandByActionTimeInterval".
int32_t StandByInterval(int32_t elapsed);
// The 2-D effects bound to the role, each turned to its facing.
void ShowDeathEffects(const CCombatRole& role, std::initializer_list<int32_t> effects);

} // namespace RoleKindsSupport
