#include "script/ScheduleManager.h"

void CScheduleManager::Update() {}

void CScheduleManager::Reset() {}

CScheduleManager* GetScheduleManager() { return CScheduleManager::GetSingletonPtr(); }
