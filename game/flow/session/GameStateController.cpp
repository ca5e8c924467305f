/*
 * Keeps the play state of the running game and turns base speed, speed factor, pauses and clock
 * holders into the one time scale written to the graphics manager. Each state change passes
 * through SetState, which remembers playing states and cancels rage outside battle before it tells
 * the handlers. The written scale is not cached: it is read back from the clock, so
 * SyncSpeedFromClock can pick up a scale that other code wrote before the factor is changed.
 */
#include "game/flow/session/GameStateController.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/GraphicsManager.h"

namespace {

CGameStateController* g_gameStateController = nullptr;

int32_t ReadTimeScale()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetTimeScale() : 0;
}

void WriteTimeScale(int32_t scale)
{
    // Only the upper end is limited here, because 0 has to get through as the pause.
    if (CGraphicsManager* graphics = GetGraphicsManager())
        graphics->SetTimeScale(std::min(scale, CGameStateController::kMostSpeed));
}

} // namespace

CGameStateController* GetGameStateController() { return g_gameStateController; }

// The clock is the facade's and outlives every game: a new game starts at
// normal speed, and a pause or slow motion left at a game's end ends with it.
CGameStateController::CGameStateController()
{
    g_gameStateController = this;
    ApplySpeed();
}

CGameStateController::~CGameStateController()
{
    WriteTimeScale(kNormalSpeed);
    // A newer controller may have registered itself meanwhile, and it stays registered.
    if (g_gameStateController == this) g_gameStateController = nullptr;
}

void CGameStateController::SetState(int32_t state)
{
    const int32_t old = m_state;
    m_state = state;
    // Halting states are not remembered, so going 1, 2, 3 and then restoring leads back to 1.
    if (state < kStory) m_lastPlayingState = state;
    // Rage ends when battle does.
    if (state != kBattle && m_rageCancel) m_rageCancel();
    // The argument lives on the stack for this call only, and m_state is already the new one when
    // handlers run.
    VyEventArg arg;
    arg.param = state;
    arg.param2 = old;
    stateChangeHandlers.Fire(&arg);
}

void CGameStateController::RestoreLastState()
{
    if (m_state >= kStory) SetState(m_lastPlayingState);
}

bool CGameStateController::IsHalted() const { return m_state >= kStory || m_cutScenePending || m_gameOver; }

bool CGameStateController::IsPlaying() const { return !IsHalted() && !IsClockStopped() && m_state == kBattle; }

bool CGameStateController::IsClockStopped() const { return ReadTimeScale() == 0; }

void CGameStateController::SetClockPaused(bool pause)
{
    m_pausedByCall = pause;
    if (pause)
        WriteTimeScale(0);
    else
        ApplySpeed();
}

void CGameStateController::HoldClock(const void* holder, bool hold)
{
    const auto found = std::find(m_clockHolders.begin(), m_clockHolders.end(), holder);
    // Past this line a release has a valid iterator to erase.
    if (hold == (found != m_clockHolders.end())) return;
    if (hold) {
        m_clockHolders.push_back(holder);
        WriteTimeScale(0);
        return;
    }
    m_clockHolders.erase(found);
    // A pause asked for meanwhile (rage's freeze, a script) outlasts the
    // window: it ends with its own resume.
    if (m_clockHolders.empty() && !m_pausedByCall) ApplySpeed();
}

void CGameStateController::SetTimeStep(int32_t scale)
{
    if (scale < 0) return;
    if (scale == 0) {
        SetClockPaused(true);
        return;
    }
    // The sync divides by the old factor, so it has to come before the factor changes. With base
    // 10000, a scale of 5000 then gives factor 0.5.
    SyncSpeedFromClock();
    m_speedFactor = static_cast<float>(std::min(scale, kMostSpeed)) / static_cast<float>(m_baseSpeed);
    m_pausedByCall = false;
    if (!IsClockHeld()) WriteTimeScale(scale);
}

void CGameStateController::ChangeSpeedPercent(int32_t percent, bool divide)
{
    if (percent < 0) return;
    if (percent == 0) {
        SetClockPaused(true);
        return;
    }
    const bool running = !IsClockStopped();
    if (running) SyncSpeedFromClock();
    const float ratio = static_cast<float>(percent / 100.0);
    m_speedFactor = divide ? m_speedFactor / ratio : m_speedFactor * ratio;
    // Beyond the fastest clock a factor only grows toward infinity.
    const float most = static_cast<float>(kMostSpeed) / static_cast<float>(std::max(m_baseSpeed, 1));
    // Written as a negation so that NaN is capped too. With base 10000 the cap is 10.
    if (!(m_speedFactor <= most)) m_speedFactor = most;
    if (running) ApplySpeed();
}

int32_t CGameStateController::ComputeTimeScale() const
{
    const float product = static_cast<float>(m_baseSpeed) * m_speedFactor;
    const float scale = std::ceil(product);
    if (!(scale >= 1.0f)) return 1;
    // Compared as float before the cast, since a larger value might not fit int32_t.
    if (scale >= static_cast<float>(kMostSpeed)) return kMostSpeed;
    return static_cast<int32_t>(scale);
}

void CGameStateController::ApplySpeed() { WriteTimeScale(IsClockHeld() ? 0 : ComputeTimeScale()); }

void CGameStateController::SyncSpeedFromClock()
{
    const int32_t scale = ReadTimeScale();
    // A scale this class computed itself must not be taken for a foreign one, as rounding would
    // shift the base: 10000 at factor 1/3 is written as 3334, which would come back as about
    // 10002.
    if (scale <= 0 || scale == ComputeTimeScale()) return;
    if (!(m_speedFactor > 0.0f)) return;
    const float base = std::floor(static_cast<float>(scale) / m_speedFactor);
    // A foreign 8000 at factor 0.5 gives base 16000. 2147483520 is the largest float below 2^31,
    // so the cast cannot overflow.
    m_baseSpeed = base >= 2147483520.0f ? 2147483520 : static_cast<int32_t>(base);
}
