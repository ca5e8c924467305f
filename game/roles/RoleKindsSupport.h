// Small pieces the sources of the AI-driven role kinds share (RoleKinds.cpp,
// EnemyRole.cpp, PartnerRole.cpp).
#pragma once
#include <cstdint>
#include <initializer_list>

class CActionRole;
class CCombatRole;
class CRoleAIController;

namespace RoleKindsSupport {

// What an enemy, partner or ally learns at each rebuild: with `forced` (a
// level set) the skills of the table's rows below its level, always those
// of its record; its default skill becomes the record's first, else its
// lowest learned one; a level set rebuilds the skill passives too.
void LearnRoleDataSkills(CCombatRole& role, bool forced);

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
