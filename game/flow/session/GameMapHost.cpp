/*
 * Answers what the maps ask of a running game by passing each call to whatever holds the answer.
 * Several go through the service pointers copied at construction, which are followed without a
 * check and so must be set; a passage through a connection goes to the game area. Screen size,
 * camera target, map list and particle option are looked up globally at each call, where an absent
 * manager means false or no effect.
 */
#include "game/flow/session/GameMapHost.h"

#include "engine/app/EngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/services/EffectServices.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/flow/session/services/RoleServices.h"
#include "game/flow/session/services/ScreenServices.h"
#include "game/flow/session/services/StoryServices.h"
#include "gui/VyWindowManager.h"

bool CGameMapHost::IsHalted() const { return m_services.play->IsHalted(); }

bool CGameMapHost::GetHeroPosition(VyLib::IntPos& position) const
{
    return m_services.hero->GetHeroPosition(position);
}

void CGameMapHost::GoToMapConnect(int32_t destination, int32_t connection)
{
    m_area.GoToMapConnect(destination, connection);
}

int32_t CGameMapHost::GetEventFlagValue(int32_t flag) const { return m_services.story->GetEventFlagValue(flag); }

void CGameMapHost::ResetHeroView() { m_services.hero->ResetHeroView(); }

void CGameMapHost::UpdateVisibleSet(const VyLib::IntPos& centre) { m_services.roles->UpdateVisibleSet(centre); }

bool CGameMapHost::GetScreenSize(VyLib::IntPos& size) const
{
    const CVyWindowManager* windows = GetWindowManager();
    // The width alone decides whether the size is known. With no window manager, or a width of 0,
    // the caller's size keeps its old value.
    if (!windows || windows->GetScreenWidth() <= 0) return false;
    size = VyLib::IntPos(windows->GetScreenWidth(), windows->GetScreenHeight());
    return true;
}

void CGameMapHost::SetCameraTarget(int32_t x, int32_t y)
{
    const CVyApplication* application = GetApplication();
    // The engine adapter is reached through the application, so both are checked; while either is
    // absent the target is dropped, not kept for later.
    if (CEngineAdapter* engine = application ? application->GetEngineAdapter() : nullptr)
        engine->SetCameraTarget(x, y);
}

void CGameMapHost::SetLightsVisible(bool visible) { m_services.screen->SetLightsVisible(visible); }

void CGameMapHost::SetLoadingProgress(float progress, const char* text, bool redraw)
{
    m_services.play->ReportProgress(progress, text, redraw);
}

bool CGameMapHost::GetMapListRow(int32_t mapId, MapListRow& row) const
{
    CGameConfig* config = GetGameConfig();
    const MapInfo* info = config ? config->GetMapInfo(mapId) : nullptr;
    // On false the row is left untouched, so a caller must test the result before reading it.
    if (!info) return false;
    row.type = info->type;
    row.viewAngle = info->viewAngle;
    row.mapName = info->mapName;
    row.particleScript = info->particleScript;
    row.screenFixedParticles = info->particlesFixed != 0;
    return true;
}

bool CGameMapHost::IsParticleEnabled() const
{
    const CGameConfig* config = GetGameConfig();
    return config && config->IsParticleEnabled();
}

std::shared_ptr<CMapMarkerEffect> CGameMapHost::ShowEffect(const std::string& file, bool play, float speed)
{
    return m_services.effects->ShowEffect(file, play, speed);
}
