#include "script/MissionManager.h"

void CMissionManager::Notify(int32_t, int32_t) {}

void CMissionManager::Update(uint32_t) {}

void CMissionManager::Render() {}

void CMissionManager::Reset() {}

CMissionManager* GetMissionManager() { return CMissionManager::GetSingletonPtr(); }
