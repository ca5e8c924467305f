// CEffect2DManager: the 2-D screen effects (flashes, fades, shakes) drawn
// in the game's layers. Made by the game area when absent and deleted by
// its destructor; GetEffect2DManager returns it or null.
//
// No screen effect can be started yet: the manager runs none, so its step
// and its layers do nothing and no shake reaches the game area.
// Main thread only.
#pragma once
#include <cstdint>

#include "engine/app/Singleton.h"

class CEffect2DManager : public Singleton<CEffect2DManager> {
public:
    // The game step.
    void Update();
    // Every running effect of the id ends.
    void End(int32_t effectId);
    // The effects of a layer (0 to 5).
    void DrawLayer(int32_t layer, int32_t unused = 0);
};

CEffect2DManager* GetEffect2DManager();
