// Where a bullet's hit on a foe meets the combat rules. A bullet hands the
// role, the attack that launched it, its power and hurt time here and gets
// the HitResult back (5 and above: a landed hit); the effects a hit starts
// by the launching area's lists start here too. The bullets call nothing
// else of the combat rules, so the rules connect in this one place.
//
// A hit resolves as the attacks' hits do: the role's TakeAttack through the
// combat formulas; a landed hit starts the area's target effects and its
// target-role effects. Tests and
// tools may put a resolution of their own in its place. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

class CAttack;
class CCombatRole;
struct AttackArea;

// The HitResult codes a bullet tells apart.
constexpr int32_t kHitVoid = 1;
constexpr int32_t kHitLanded = 5;

using BulletHitResolver =
    std::function<int32_t(CCombatRole& target, CAttack& attack, int32_t power, int32_t hurtTime)>;
// An empty resolver restores the game's.
void SetBulletHitResolver(BulletHitResolver resolver);

// The hit's HitResult.
int32_t ResolveBulletHit(CCombatRole& target, CAttack& attack, int32_t power, int32_t hurtTime);

// The height that stands for "each effect's own height".
constexpr float kNoHeightOverride = -9999.0f;

// The area's target effects on the role for a hit of that result: nothing
// below kHitLanded; each effect in list order until one without a name, at
// `height` above the role's foot (the effect's own height when `height` is
// below -9000). Sprites (type 0) start as screen events at the role, turned
// by `rotation` (degrees) when they take the weapon's direction; 3-D
// effects (type 1) start at the role's place, those that take the
// attacker-to-target direction turned by it.
void StartBulletTargetEffects(const AttackArea& area, const CCombatRole& target, int32_t result, int32_t rotation,
                              float height, const CCombatRole* attacker = nullptr);

// The area's target-role effects (screen events that act on a role: a
// flash, a push, a shatter...) bound to the role a hit landed on, turned
// toward `angle` (radians). Attacks and bullets start them alike.
void StartTargetRoleEffects(const AttackArea& area, const CCombatRole& target, float angle);
