// CScheduleManager: the scripts' timed command lists (cut-scenes). Made by
// the game area when absent, reset (not deleted) when a game ends, and
// deleted by the application at exit; GetScheduleManager returns it or null.
//
// No schedule can be started yet, so the game step's update finds nothing
// to run.
// Main thread only.
#pragma once
#include "engine/app/Singleton.h"

class CScheduleManager : public Singleton<CScheduleManager> {
public:

    // The game step.
    void Update();
    // Every schedule dropped (a game ends).
    void Reset();
};

CScheduleManager* GetScheduleManager();
