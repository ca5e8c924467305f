/*
 * Reaches the one event manager through its singleton base's static accessor.
 */
#include "script/EventManager.h"

CEventManager* GetEventManager() { return CEventManager::GetSingletonPtr(); }
