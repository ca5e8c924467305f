// CGameStateController: may the game logic run now, and how fast.
//
// The play state of a running game: 0 free play and 1 battle are the
// playing states (the last one set is remembered); 2 while a story plays and
// 3 during a cut-scene halt the game logic until RestoreLastState. Beside it,
// a few flags that other parts of the game set and read, the flag that
// allows saving, and the game speed.
//
// The game speed is no clock of its own: it is the time scale (1/10000
// units, 10000 normal) written into the game clock of the graphics facade,
// which every game update reads. Time scale 0 stops the game clock: that is
// the pause. The effective speed is base speed x speed factor; percent
// requests compose on the factor (two of 50 % leave 0.25, dividing by 50
// twice restores 1), and a resume recomputes the scale from both, so a pause
// never loses the speed. A computed scale below 1 is written as 1: only an
// explicit pause stops the clock.
//
// Made by the game area as the first manager of a game, deleted with it;
// both write the normal speed into the game clock.
// One instance (GetGameStateController). Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/EventHandler.h"

class CGameStateController {
public:
    enum State : int32_t { kFreePlay = 0, kBattle = 1, kStory = 2, kCutScene = 3 };
    static constexpr int32_t kNormalSpeed = 10000;
    // The game clock runs at most ten times as fast as normal, whatever the
    // scripts ask: the roles' time arithmetic holds within that.
    static constexpr int32_t kMostSpeed = 10 * kNormalSpeed;

    CGameStateController();
    ~CGameStateController();
    CGameStateController(const CGameStateController&) = delete;
    CGameStateController& operator=(const CGameStateController&) = delete;

    // Fired on every SetState, also when the state does not change; the
    // argument's param is the new state, param2 the old one.
    EventHandlerList<VyEventArg> stateChangeHandlers;
    // Run by SetState when the new state is not battle, before the
    // handlers: the running game cancels a rage of the hero there.
    void SetRageCancel(std::function<void()> cancel) { m_rageCancel = std::move(cancel); }

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state);
    // From a halting state (2 or more) back to the last playing state.
    void RestoreLastState();
    int32_t GetLastPlayingState() const { return m_lastPlayingState; }

    bool IsHalted() const;
    // Not halted, the game clock running and in battle.
    bool IsPlaying() const;
    bool CanAct() const { return m_state == kFreePlay || m_state == kBattle; }
    bool CanSaveGame() const { return m_canSave && !IsHalted(); }
    void SetCanSaveGame(bool canSave) { m_canSave = canSave; }
    bool IsHaltFlag() const { return m_cutScenePending; }
    void SetHaltFlag(bool pending) { m_cutScenePending = pending; }
    // Whether the hero has a partner that is up; the game area sets it.
    bool GetControlFlag0() const { return m_hasPartner; }
    void SetControlFlag0(bool hasPartner) { m_hasPartner = hasPartner; }
    bool IsLoadingShown() const { return m_loadingShown; }
    void SetLoadingShown(bool shown) { m_loadingShown = shown; }
    bool IsGameLoading() const { return m_gameLoading; }
    void SetGameLoading(bool loading) { m_gameLoading = loading; }
    bool IsGameOver() const { return m_gameOver; }
    void SetGameOver(bool over) { m_gameOver = over; }
    bool IsFlag32() const { return m_dialogFlag; }
    bool IsMenuOpen() const { return m_menuOpen; }

    // Speed and pause, on the game clock of the graphics facade. Without a
    // facade nothing is written and the clock reads as stopped.
    bool IsClockStopped() const;
    // While a window that stops the game holds the clock (HoldClock), a
    // resume, a new time step or a speed change leaves it standing: only
    // the speed is kept for when the last holder lets go.
    void SetClockPaused(bool pause);
    // A window that stops the game while it shows (the main menu's pages,
    // the shops, a notice) holds the clock from its opening to its closing,
    // however it opened: the clock stands still while any window holds it,
    // and runs again at the speed set meanwhile once the last lets go,
    // unless a pause asked for meanwhile (SetClockPaused, a time step of 0)
    // still stands. A holder that holds already, or lets go of nothing,
    // changes nothing.
    void HoldClock(const void* holder, bool hold);
    bool IsClockHeld() const { return !m_clockHolders.empty(); }
    // 0 pauses; otherwise the scale is written as given and the factor
    // becomes scale / base speed. Negative scales are ignored.
    void SetTimeStep(int32_t scale);
    // 0 pauses; otherwise the factor is multiplied (or divided) by
    // percent / 100, taking effect at once while the clock runs and at the
    // next resume while it is stopped. Negative percents are ignored.
    void ChangeSpeedPercent(int32_t percent, bool divide);
    void ApplySpeed();
    // Adopts a time scale someone wrote into the clock directly as the new
    // base speed.
    void SyncSpeedFromClock();

    int32_t GetBaseSpeed() const { return m_baseSpeed; }
    float GetSpeedFactor() const { return m_speedFactor; }
    // ceil(base speed x factor) in single precision, at least 1.
    int32_t ComputeTimeScale() const;

private:
    std::function<void()> m_rageCancel;
    std::vector<const void*> m_clockHolders;
    bool m_pausedByCall = false;   // the last SetClockPaused asked for a pause
    int32_t m_state = kFreePlay;
    int32_t m_lastPlayingState = kFreePlay;
    int32_t m_baseSpeed = kNormalSpeed;
    float m_speedFactor = 1.0f;
    bool m_dialogFlag = true;
    bool m_menuOpen = false;
    bool m_canSave = true;
    bool m_cutScenePending = false;
    bool m_hasPartner = false;
    bool m_loadingShown = false;
    bool m_gameLoading = true;
    bool m_gameOver = false;
};

// The one instance; null when no game runs.
CGameStateController* GetGameStateController();
