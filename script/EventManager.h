// CEventManager: the story's event records. Made by the game area when
// absent, kept across games and deleted by the application at exit;
// GetEventManager returns it or null. It holds nothing yet.
// Main thread only.
#pragma once
#include "engine/app/Singleton.h"

class CEventManager : public Singleton<CEventManager> {};

CEventManager* GetEventManager();
