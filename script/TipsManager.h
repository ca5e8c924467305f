// CTipsManager: short help dialogs that appear the first times the player
// opens a window of the game, with a blue frame drawn around the part of
// the window they explain. It holds the tip table ("TipsDataFile"), the 22
// windows that trigger tips (by index, registered by the game window's load
// step), a queue of waiting tips and the tip on screen; every tip shows
// through the dialog board as a dialog id.
//
// A tip shows when it is enabled (tips load disabled; scripts enable them)
// and has shown fewer times than its maximum. A tip whose window index lies
// outside 0 to 21 is dropped when the table is read (logged with its row).
//
// After the last tip the main menu's page closes (unless a script said
// otherwise, once), but only when a script showed one of those tips on a
// window that was open: a page the player opened himself stays open after
// the tips its opening raised, so the click that read them does not take
// the page away.
//
// One per game window: made and loaded by its load step, deleted with it
// (GetTipsManager finds it meanwhile). Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/math/IntGeometry.h"
#include "gui/EventHandler.h"

class CImageFrame;
class CTextTableReader;
class CVyWindow;

struct TipRecord {
    int32_t dialog = -1;    // dialog id shown through the dialog board
    int32_t window = 0;     // trigger window index, 0 to 21
    bool onShow = false;    // triggers when its window is shown
    int32_t maxShows = 0;
    VyLib::IntRect frame;   // relative to the trigger window's top-left corner
    bool enabled = false;
    int32_t shows = 0;
};

class CTipsManager {
public:
    static constexpr int32_t kWindowCount = 22;

    CTipsManager();
    ~CTipsManager();
    CTipsManager(const CTipsManager&) = delete;
    CTipsManager& operator=(const CTipsManager&) = delete;

    // The frame and the table named by the registry key "TipsDataFile";
    // false when the table cannot be opened.
    bool LoadTips();
    // Rows with at most two columns are skipped; a repeated id overwrites.
    void ReadTips(CTextTableReader& table);
    // Index 0 to 21; a null window or another index is ignored.
    void SetTriggerWindow(int32_t index, CVyWindow* window);
    // Id -1 switches all tips on or off (nothing else); otherwise that tip.
    void SetTipEnabled(bool enabled, int32_t tip);
    bool IsShowing() const { return m_current != -1; }
    // No tip waits, and none is current or the dialog board is idle.
    bool IsIdle() const;
    void SetCloseMenuAfterTips(bool close) { m_closeMenuAfterTips = close; }
    bool GetCloseMenuAfterTips() const { return m_closeMenuAfterTips; }
    bool AreTipsOn() const { return m_tipsOn; }
    void Update();
    // The current tip's frame (inside the dialog board's drawing).
    void Render();

    // The shown event of a trigger window.
    void OnTrigger(VyEventArg* arg);

    int32_t GetCurrentTip() const { return m_current; }
    const std::map<int32_t, TipRecord>& GetTips() const { return m_tips; }
    const std::deque<int32_t>& GetQueue() const { return m_queue; }
    // Saved games: the shows of a tip that exists.
    void SetTipShows(int32_t tip, int32_t shows);
    // The tip frame's rectangle on the screen for the current tip (empty
    // when none is drawn: no frame, or its window is closed). It is drawn
    // cut to its window's rectangle.
    VyLib::IntRect CurrentFrameRect() const;

private:
    bool CanShow(const TipRecord& tip) const { return tip.enabled && tip.shows < tip.maxShows; }
    void ShowTip(int32_t tip);
    bool IsDialogOver() const;
    // The open window the current tip's frame stands in; null when no frame
    // is drawn.
    const CVyWindow* CurrentFrameWindow() const;

    int32_t m_current = -1;
    std::map<int32_t, TipRecord> m_tips;
    CVyWindow* m_windows[kWindowCount] = {};
    bool m_tipsOn = true;
    std::deque<int32_t> m_queue;
    std::unique_ptr<CImageFrame> m_frame;
    bool m_closeMenuAfterTips = true;
    // A script showed (or queued) a tip since the manager was last idle.
    bool m_scriptShowedTip = false;
};

CTipsManager* GetTipsManager();
