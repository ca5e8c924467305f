// CMissionManager: the running missions. Made by the game area when absent,
// reset (not deleted) when a game ends, and deleted by the application at
// exit; GetMissionManager returns it or null.
//
// The mission table and its conditions are not read yet: there are no
// running missions, so notifications change nothing and nothing is drawn.
// Main thread only.
#pragma once
#include <cstdint>

#include "engine/app/Singleton.h"

class CMissionManager : public Singleton<CMissionManager> {
public:
    // Condition kinds of Notify.
    enum : int32_t {
        kKillEnemy = 0,
        kGetItem = 1,
        kSkillLevelUp = 2,
        kLevelUp = 3,
        kTalkToNpc = 4,
        kFlagChanged = 5,
        kMapChanged = 7,
        kGetSoul = 8,
    };


    // A condition of the kind was met with the value (an enemy code, a map id...).
    void Notify(int32_t kind, int32_t value);
    // The game step, with the game time.
    void Update(uint32_t gameTime);
    // The mission messages (drawn in the game's sixth layer).
    void Render();
    // Every mission forgotten (a game ends or a save is loaded).
    void Reset();
};

CMissionManager* GetMissionManager();
