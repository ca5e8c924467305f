/*
 * Defines three empty calls, so their order has no effect.
 */
#include "game/data/BulletManager.h"

void CBulletManager::LoadData() {}

void CBulletManager::Update(uint32_t) {}

void CBulletManager::Clear() {}
