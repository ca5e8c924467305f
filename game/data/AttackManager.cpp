#include "game/data/AttackManager.h"

namespace {
CAttackManager* g_attackManager = nullptr;
} // namespace

CAttackManager::CAttackManager() { g_attackManager = this; }

CAttackManager::~CAttackManager()
{
    if (g_attackManager == this) g_attackManager = nullptr;
}

CAttackManager* CAttackManager::GetSingleton() { return g_attackManager; }

void CAttackManager::Update() {}

void CAttackManager::Clear() {}
