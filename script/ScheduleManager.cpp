#include "script/ScheduleManager.h"

namespace {
CScheduleManager* g_scheduleManager = nullptr;
} // namespace

CScheduleManager::CScheduleManager() { g_scheduleManager = this; }

CScheduleManager::~CScheduleManager()
{
    if (g_scheduleManager == this) g_scheduleManager = nullptr;
}

void CScheduleManager::Update() {}

void CScheduleManager::Reset() {}

CScheduleManager* GetScheduleManager() { return g_scheduleManager; }
