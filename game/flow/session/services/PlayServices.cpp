/*
 * Forwards play-state and clock requests to the state controller, and loading progress to the bar
 * that the game configuration holds. Nothing is kept here, and a setter whose target is null is
 * silently dropped. The queries then answer with fixed defaults, which are not all false.
 */
#include "game/flow/session/services/PlayServices.h"

#include "engine/app/VyApplication.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/LoadingBar.h"
#include "game/flow/session/GameStateController.h"

namespace {

CLoadingBar* LoadingBar()
{
    CGameConfig* config = GetGameConfig();
    return config ? config->GetLoadingBar() : nullptr;
}

} // namespace

// State 0 is also the answer when there is no controller.
int32_t CPlayServices::GetPlayState() const
{
    const CGameStateController* controller = GetGameStateController();
    return controller ? controller->GetState() : 0;
}

bool CPlayServices::IsHalted() const
{
    const CGameStateController* controller = GetGameStateController();
    return controller && controller->IsHalted();
}

// Without a controller the answer is true, the opposite default to IsHalted and IsClockHeld, so
// acting is not blocked.
bool CPlayServices::CanAct() const
{
    const CGameStateController* controller = GetGameStateController();
    return !controller || controller->CanAct();
}

// Asks the graphics manager's time scale rather than the controller, and counts a missing graphics
// manager as a stopped clock.
bool CPlayServices::IsClockStopped() const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return !graphics || graphics->GetTimeScale() == 0;
}

void CPlayServices::SetClockPaused(bool paused)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetClockPaused(paused);
}

void CPlayServices::HoldClock(const void* holder, bool hold)
{
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(holder, hold);
}

bool CPlayServices::IsClockHeld() const
{
    const CGameStateController* controller = GetGameStateController();
    return controller && controller->IsClockHeld();
}

void CPlayServices::SetLoadingShown(bool shown)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetLoadingShown(shown);
}

// The partner state is kept as the controller's control flag 0.
void CPlayServices::SetHasPartner(bool hasPartner)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetControlFlag0(hasPartner);
}

void CPlayServices::SetGameLoading(bool loading)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetGameLoading(loading);
}

void CPlayServices::SetLoadingBase(float base)
{
    if (CLoadingBar* bar = LoadingBar()) bar->SetBase(base);
}

void CPlayServices::ReportProgress(float fraction, const char* text, bool redraw)
{
    // A null text becomes an empty string, so callers may report a fraction alone.
    if (CLoadingBar* bar = LoadingBar()) bar->SetProgress(fraction, text ? text : "", redraw);
}

bool CPlayServices::IsProgramEnding() const
{
    const CVyApplication* application = GetApplication();
    return application && application->IsQuitRequested();
}

void CPlayServices::DrawLoadingBar()
{
    if (CLoadingBar* bar = LoadingBar()) bar->Draw();
}
