#include "script/MissionManager.h"

namespace {
CMissionManager* g_missionManager = nullptr;
} // namespace

CMissionManager::CMissionManager() { g_missionManager = this; }

CMissionManager::~CMissionManager()
{
    if (g_missionManager == this) g_missionManager = nullptr;
}

void CMissionManager::Notify(int32_t, int32_t) {}

void CMissionManager::Update(uint32_t) {}

void CMissionManager::Render() {}

void CMissionManager::Reset() {}

CMissionManager* GetMissionManager() { return g_missionManager; }
