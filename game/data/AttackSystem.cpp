/*
 * Keeps one process-wide attack system pointer, unowned and null until set.
 */
#include "game/data/AttackSystem.h"

namespace {

IAttackSystem* g_attackSystem = nullptr;

} // namespace

IAttackSystem* GetAttackSystem() { return g_attackSystem; }

void SetAttackSystem(IAttackSystem* system) { g_attackSystem = system; }
