#include "script/EventManager.h"

namespace {
CEventManager* g_eventManager = nullptr;
} // namespace

CEventManager::CEventManager() { g_eventManager = this; }

CEventManager::~CEventManager()
{
    if (g_eventManager == this) g_eventManager = nullptr;
}

CEventManager* GetEventManager() { return g_eventManager; }
