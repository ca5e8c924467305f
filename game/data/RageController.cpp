/*
 * Ties a rage display to the game through callbacks given at construction, then passes each later
 * call straight on to that display.
 */
#include "game/data/RageController.h"

#include "effects/screen/RageDisplay.h"
#include "game/data/FormulaBridge.h"
#include "game/flow/session/GameStateController.h"

RageController::RageController(CCursorPicker* picker) : m_picker(picker)
{
    RageDisplayHooks hooks;
    hooks.resumeGameClock = [] {
        if (CGameStateController* control = GetGameStateController()) control->SetClockPaused(false);
    };
    // Reads m_onEnd only when rage ends, so a handler set after construction still runs.
    hooks.rageEnded = [this] {
        if (m_onEnd) m_onEnd();
    };
    hooks.ragingGameSpeed = [] { return FormulaRagingGameSpeed(); };
    m_display = std::make_unique<CRageDisplay>(std::move(hooks));
}

// Defined here because unique_ptr needs the complete CRageDisplay to delete it.
RageController::~RageController() = default;

void RageController::Start() { m_display->Start(); }

void RageController::End() { m_display->EndRage(); }

bool RageController::IsActive() const { return m_display->IsActive(); }

void RageController::Update() { m_display->Update(); }

void RageController::Draw() { m_display->Draw(); }

void RageController::RestartAfterLoad(uint32_t endTime) { m_display->StartInLoad(endTime); }
