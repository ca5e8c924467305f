// CEffectServices: the 2-D screen effects and the 3-D effect manager, as
// the running game asks them. Part of CGameServices.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class CMapMarkerEffect;

class CEffectServices {
public:
    virtual ~CEffectServices() = default;
    virtual void UpdateEffects2D();
    // The 2-D effects of one drawing phase; skipGameClock leaves out those
    // on the game clock.
    virtual void DrawEffectLayer(int32_t layer, bool skipGameClock);
    // Every colour flash of the role ends.
    virtual void EndRoleFlash(int32_t roleId);
    // One update of the graphics facade and of the effect manager, so that
    // the old map's sprites and effects are released.
    virtual void ReleaseOldMapResources();
    // An instance of an effect file from the effect manager, on the game
    // clock, as a map places and plays it; null when it cannot be made.
    virtual std::shared_ptr<CMapMarkerEffect> ShowEffect(const std::string& file, bool play, float speed);
};
