#include "game/data/BulletManager.h"

namespace {
CBulletManager* g_bulletManager = nullptr;
} // namespace

CBulletManager::CBulletManager() { g_bulletManager = this; }

CBulletManager::~CBulletManager()
{
    if (g_bulletManager == this) g_bulletManager = nullptr;
}

CBulletManager* CBulletManager::GetSingleton() { return g_bulletManager; }

void CBulletManager::LoadData() {}

void CBulletManager::Update(uint32_t) {}

void CBulletManager::Clear() {}
