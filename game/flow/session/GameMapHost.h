// CGameMapHost: what the maps ask of the running game (the halt, the hero,
// the passage through a connection, the screen size, the scene's camera,
// lights and effects, the loading bar, the map list and the particle
// option), answered by the game's services. The game area installs it for
// its life.
//
// Main thread only.
#pragma once
#include "game/flow/session/services/GameServices.h"
#include "game/map/MapHost.h"

class CGameArea;

class CGameMapHost : public CMapHost {
public:
    CGameMapHost(CGameArea& area, const CGameServices& services) : m_area(area), m_services(services) {}

    bool IsHalted() const override;
    bool GetHeroPosition(VyLib::IntPos& position) const override;
    void GoToMapConnect(int32_t destination, int32_t connection) override;
    int32_t GetEventFlagValue(int32_t flag) const override;
    void ResetHeroView() override;
    void UpdateVisibleSet(const VyLib::IntPos& centre) override;
    bool GetScreenSize(VyLib::IntPos& size) const override;
    void SetCameraTarget(int32_t x, int32_t y) override;
    void SetLightsVisible(bool visible) override;
    void SetLoadingProgress(float progress, const char* text, bool redraw) override;
    bool GetMapListRow(int32_t mapId, MapListRow& row) const override;
    bool IsParticleEnabled() const override;
    std::shared_ptr<CMapMarkerEffect> ShowEffect(const std::string& file, bool play, float speed) override;

private:
    CGameArea& m_area;
    CGameServices m_services;
};
