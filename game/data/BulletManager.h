// CBulletManager: the running bullets and barrages. Made by the game area
// when absent, cleared (not deleted) at every map change and when a game
// ends, and deleted by the application at exit; GetSingletonPtr returns it or
// null.
//
// The bullet, trajectory and barrage tables are not read yet and no bullet
// is fired: the step advances none.
// Main thread only.
#pragma once
#include <cstdint>

#include "engine/app/Singleton.h"

class CBulletManager : public Singleton<CBulletManager> {
public:
    // The data load's step for the bullet, trajectory and barrage tables;
    // reads nothing yet (see above).
    void LoadData();
    // Advances bullets and barrages, once per game step, with the game time.
    void Update(uint32_t gameTime);
    // Every running bullet and barrage removed.
    void Clear();
};
