// CAttackManager: the running attacks (a skill's hits resolved over time).
// Made by the game area when absent, cleared (not deleted) at every map
// change and when a game ends, and deleted by the application at exit;
// GetSingletonPtr returns it or null.
//
// Attacks are not read or started yet: the step advances none.
// Main thread only.
#pragma once
#include "engine/app/Singleton.h"

class CAttackManager : public Singleton<CAttackManager> {
public:
    // Advances and resolves the running attacks, once per game step.
    void Update();
    // Every running attack removed.
    void Clear();
};
