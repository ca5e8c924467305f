#include "game/data/AttackManager.h"

void CAttackManager::Update() {}

void CAttackManager::Clear() {}
