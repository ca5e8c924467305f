// CPlayServices: the play-state controller, the game clock and the loading
// bar, as the running game asks them. Part of CGameServices.
#pragma once
#include <cstdint>

class CPlayServices {
public:
    virtual ~CPlayServices() = default;
    // The play-state controller's answers (free play, not halted, able to
    // act without one).
    virtual int32_t GetPlayState() const;
    virtual bool IsHalted() const;
    virtual bool CanAct() const;
    // The game clock's time scale is 0.
    virtual bool IsClockStopped() const;
    virtual void SetClockPaused(bool paused);
    // A window that stops the game holds the clock while it shows.
    virtual void HoldClock(const void* holder, bool hold);
    virtual bool IsClockHeld() const;
    // While shown, roles that load advance the loading bar.
    virtual void SetLoadingShown(bool shown);
    virtual void SetHasPartner(bool hasPartner);
    virtual void SetGameLoading(bool loading);

    // The loading bar (a report with redraw draws the screen at once).
    virtual void SetLoadingBase(float base);
    virtual void ReportProgress(float fraction, const char* text, bool redraw);
    // The window was closed (a report hears it): the program is to end.
    virtual bool IsProgramEnding() const;
    // Over the map-switch screen.
    virtual void DrawLoadingBar();
};
