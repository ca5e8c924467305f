// CGameArea: the running game.
//
// Made by the game window's load step and deleted with the game window. It
// makes the game managers (each only when absent), loads the game data and
// the global scripts, starts a new game or a saved one, performs map
// changes and owns the order in which every game manager runs each frame.
// It keeps the game's input state (mouse position, stored clicks, the
// button held down) and the small per-game state that belongs to no
// manager: pending map change and connection, autosave request, screen
// shake, the current technical and rage timing.
//
// A map change takes two frames at least: the frame of the request blocks
// input and has the game window draw the map-switch screen, whose drawing
// marks the map ready; the next game step in which the dialog board is idle
// performs the change.
//
// The managers are reached through the game's services (CGameServices).
// One instance (GetGameArea). Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/math/IntGeometry.h"
#include "game/flow/session/services/GameServices.h"
#include "gui/EventHandler.h"

class CCursorPicker;
class CMapCamera;
class CMapCameraHost;
class CGameMapHost;
class CGameEffect2DHost;
class CSpriteAnim;
class CStoryPlayer;
class RageController;

class CGameArea {
public:
    // Script slots named by the game flow.
    enum ScriptSlot : int32_t { kGlobalSlot = 0, kMapSlot = 1, kFormulaSlot = 2, kMissionSlot = 3, kTitleSlot = 400 };
    static constexpr int32_t kHalfScaleMap = 600;
    // Technicals whose end the name-title script hears of.
    static constexpr int32_t kFrontTechnical = 800, kBackTechnical = 801;
    static constexpr uint32_t kMinuteTicks = 60000;

    explicit CGameArea(const CGameServices& services = GetGameServices());
    ~CGameArea();
    CGameArea(const CGameArea&) = delete;
    CGameArea& operator=(const CGameArea&) = delete;

    EventHandlerList<VyEventArg> mapChangedHandlers;
    EventHandlerList<VyEventArg> prescriptionHandlers;
    EventHandlerList<VyEventArg> stackedItemHandlers;
    EventHandlerList<VyEventArg> equipSkillHandlers;

    int32_t LoadData();
    void GameStart();
    void ExitGame();

    void Update();
    void UpdateSession();
    void Render();
    void ChooseCursor();

    void RequestMapChange(int32_t mapId);
    void GoToMapConnect(int32_t destination, int32_t origin);
    void SetMousePosition(int32_t x, int32_t y) { m_mouse = VyLib::IntPos(x, y); }
    void RequestAutoSave() { m_autoSaveRequested = true; }
    void SkipAutoSave() { m_autoSaveSkipped = true; }
    void SetShakeAmplitude(int32_t pixels) { m_shakeAmplitude = pixels; }
    void SetInputBlocked(bool blocked);
    void SetMouseHeld(bool held);
    void OnTechnicalTarget(int32_t technical);
    // On the play-state controller's list: param the new state, param2 the old.
    void OnChangeState(VyEventArg* arg);

    // Rage: started by the hero, ended by the rage display. A second start
    // without an end only renews the start time.
    void OnRage(bool start);
    // The play state left battle while the hero rages.
    void CancelRage();
    // A saved game resumes a running rage that ends at that game time.
    void RestoreRage(uint32_t endTime);
    // The hero's charged skill is ready.
    void OnStoreSkillReady(int32_t value);
    uint32_t GetRageStartTime() const { return m_rageStartTime; }

    // The dialog shown when the hero walks into a blocked connection: by
    // (connection, destination), then (connection, -1), (-1, destination)
    // and (-1, -1); dialog -1 silences its pair.
    void SetLockMapDialog(int32_t connection, int32_t destination, int32_t dialog);
    // The dialog for a blocked passage; -1 for none.
    int32_t FindLockMapDialog(int32_t connection, int32_t destination) const;
    // On the current map's blocked-connection list: param2 the connection,
    // param3 the destination.
    void OnBlockedConnection(VyEventArg* arg);
    // A kill's reward reached the hero: the name-title script hears of it
    // ("KillEnemy") and the missions count it.
    void OnKillEnemyEvent(VyEventArg* arg);

    // The game window has drawn the map-switch screen.
    void SetMapReady() { m_mapReady = true; }
    bool IsMapChangePending() const { return m_pendingMap != -1; }
    int32_t GetPendingMap() const { return m_pendingMap; }
    int32_t GetPendingConnection() const { return m_pendingConnection; }
    bool IsMapReady() const { return m_mapReady; }
    bool IsInputBlocked() const { return m_inputBlocked; }
    bool IsMouseHeld() const { return m_buttonHeld; }
    bool IsAutoSaveRequested() const { return m_autoSaveRequested; }
    bool IsLeftCtrlHeld() const { return m_leftCtrlHeld; }
    VyLib::IntPos GetShakeOffset() const { return m_shakeOffset; }
    // Resets the program-wide minute tick (tests; a new program run).
    static void ResetMinuteTick() { s_lastMinuteTick = 0; }

    // A press stores the application's frame counter as the click of its
    // button (a counter of 0 stores no click); the next update turns the
    // stored clicks into one command of the hero. The stored mouse position
    // is the click's point.
    void OnLeftPress(int32_t x, int32_t y);
    void OnRightPress(int32_t x, int32_t y);
    void OnMiddlePress(int32_t x, int32_t y);
    // A release inside the render area, at screen (x, y): the button is let
    // go and the charged skill released there. A release that comes while
    // a click still waits for its update (press and release within one
    // frame) runs right after that click, so the click does not leave the
    // button held.
    void OnLeftRelease(int32_t x, int32_t y) { OnRelease(x, y); }
    void OnRightRelease(int32_t x, int32_t y) { OnRelease(x, y); }
    bool HasStoredClick() const { return m_leftClick != 0 || m_rightClick != 0; }
    // Where the click marker shows (map pixels); (-1, -1) when hidden.
    VyLib::IntPos GetMarkerPosition() const { return m_markerPosition; }
    const CSpriteAnim* GetMarker() const { return m_marker.get(); }
    // Keys the game window did not take; the shortcut keys join with the hero.
    void OnKeyPress(uint8_t key) { m_lastKey = key; }
    uint8_t GetLastKey() const { return m_lastKey; }

    CCursorPicker* GetCursorPicker() const { return m_picker.get(); }
    CMapCamera* GetCamera() const { return m_camera.get(); }
    CStoryPlayer* GetStoryPlayer() const { return m_story.get(); }
    RageController* GetRageController() const { return m_rage.get(); }
    // Replaces the cursor picker (tests).
    void SetCursorPicker(std::unique_ptr<CCursorPicker> picker);
    // The cursor chosen by the last update.
    int32_t GetCursor() const { return m_cursor; }

private:
    void ChangeMapNow(int32_t mapId);
    void GoThroughConnection(int32_t connection);
    void UpdateScreenShake();
    void RefreshShortcutSlots() {}
    void RunClickStep();
    void OnRelease(int32_t x, int32_t y);
    void ReleaseStep(int32_t x, int32_t y);
    // A held button repeats its walk, first 550 ms after the press, then
    // every 50 ms of game time.
    void HeldButtonCommands(uint32_t t);
    void DrawClickMarker();

    CGameServices m_services;
    bool m_ownsMapManager = false;
    VyLib::IntPos m_mouse{0, 0};
    bool m_buttonHeld = false;
    int32_t m_pendingMap = -1;
    int32_t m_pendingConnection = -1;
    int32_t m_connectionOrigin = -1;
    bool m_mapReady = false;
    uint32_t m_pressTime = 0;
    uint32_t m_nextTrackingTime = 0;
    bool m_autoSaveRequested = false;
    bool m_autoSaveSkipped = false;
    bool m_leftCtrlHeld = false;
    bool m_inputBlocked = true;
    uint32_t m_leftClick = 0;
    uint32_t m_rightClick = 0;
    bool m_releaseAfterClick = false;
    VyLib::IntPos m_releasePoint{0, 0};
    int32_t m_shakeAmplitude = 0;
    VyLib::IntPos m_shakeOffset{0, 0};
    uint32_t m_lastShakeTime = 0;
    std::unique_ptr<CStoryPlayer> m_story;
    std::unique_ptr<CCursorPicker> m_picker;
    std::unique_ptr<RageController> m_rage;
    std::unique_ptr<CMapCameraHost> m_cameraHost;
    std::unique_ptr<CMapCamera> m_camera;
    // What the maps ask of the running game, installed for its life.
    std::unique_ptr<CGameMapHost> m_mapHost;
    // What the 2-D effect manager asks of the running game, likewise.
    std::unique_ptr<CGameEffect2DHost> m_effectHost;
    std::shared_ptr<CSpriteAnim> m_marker;
    VyLib::IntPos m_markerPosition{-1, -1};
    std::map<std::pair<int32_t, int32_t>, int32_t> m_lockMapDialogs;
    int32_t m_currentTechnical = -1;
    uint32_t m_rageStartTime = 0;
    int32_t m_cursor = 0;
    uint8_t m_lastKey = 0;

    static inline uint32_t s_lastMinuteTick = 0;
};

CGameArea* GetGameArea();
