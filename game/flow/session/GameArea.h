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
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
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
    // The game has ended (won, lost or left): its last moments, which run on
    // behind the game-over screen, take no autosave; a save of a finished
    // game would load where nothing is left to do.
    void ExitGame();

    void Update();
    void UpdateSession();
    void Render();
    void ChooseCursor();

    // A map the map list lacks is refused, with an error naming it: the
    // game stays where it is, or, when it stands on no map yet, tells the
    // player in a box and goes back to the title. A change asked for while
    // a change runs (by the scripts of the map being entered, its
    // "InitMap" say) follows once that change has ended; maps that send on
    // to the next as they are entered are followed kMostChainedMapChanges
    // times in a row, and the next request of the chain is refused with a
    // log line: the game stays on the last map entered. A saved game that
    // waits for its map (its load asked for it) is built on that map only:
    // while it waits, a change to any other map is refused with a log line,
    // and one to its map is the same change. False when refused.
    static constexpr int32_t kMostChainedMapChanges = 8;
    bool RequestMapChange(int32_t mapId);
    // The hero goes to the map connection, on this map or through a change
    // to its own. False, changing nothing, for an unknown connection, one
    // whose map's change is refused, or, while a saved game waits for its
    // map, one on any other map.
    bool GoToMapConnect(int32_t destination, int32_t origin);
    void SetMousePosition(int32_t x, int32_t y) { m_mouse = VyLib::IntPos(x, y); }
    void RequestAutoSave() { m_autoSaveRequested = !m_gameEnded; }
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
    // and (-1, -1); dialog -1 silences its pair. At most kMostLockMapDialogs
    // pairs: false, changing nothing, for a new pair past that.
    static constexpr size_t kMostLockMapDialogs = 1024;
    bool SetLockMapDialog(int32_t connection, int32_t destination, int32_t dialog);
    // The dialog for a blocked passage; -1 for none.
    int32_t FindLockMapDialog(int32_t connection, int32_t destination) const;
    // Every lock: (connection, destination) → dialog.
    const std::map<std::pair<int32_t, int32_t>, int32_t>& GetLockMapDialogs() const { return m_lockMapDialogs; }
    // Every lock goes (a loaded game takes the saved ones alone).
    void ClearLockMapDialogs() { m_lockMapDialogs.clear(); }
    // The item instances something of the running game holds: the hero or
    // his party (bag and its index, equipment, drops on their way to him,
    // partners' equipment) or a window (compose slots, compound cells). An
    // instance nothing holds but the ground goes with the ground; a save
    // keeps these and no other.
    std::unordered_set<int32_t> HeldItems() const;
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
    // Keys the game window did not take: Escape skips a story, X switches
    // the charged skill, the slot keys use their slots, Space the hero's
    // dash skill, V starts rage.
    void OnKeyPress(uint8_t key);
    void OnKeyRelease(uint8_t key) { (void)key; }
    uint8_t GetLastKey() const { return m_lastKey; }

    // ---- Shortcut slots: slot i on the keys 1 to 0 (i 0-9, key codes
    // i + 2) and F1 to F10 (i 10-19, key codes i + 49).
    enum ShortcutKind : int32_t { kNoShortcut = 0, kItemShortcut = 1, kEquipShortcut = 2, kSkillShortcut = 3, kSoulShortcut = 4 };
    static constexpr int32_t kShortcutCount = 20;
    struct ShortcutSlot {
        int32_t kind = kNoShortcut;
        int32_t code = -1;
        int32_t icon = -1;
        std::string text;
        int32_t remaining = 0;   // ms of cooldown left
        int32_t total = 0;       // the cooldown's whole length
    };
    // Refusal sounds: an item or a soul that cannot be used now, a skill
    // that cannot; equipment put on or refused.
    static constexpr int32_t kItemRefusedSound = 3034, kSkillRefusedSound = 3048, kSoulRefusedSound = 3042;
    static constexpr int32_t kEquipSound = 3020, kEquipRefusedSound = 3019;
    static int32_t ShortcutKeyOfSlot(int32_t slot);
    // The slot of the key; -1 for other keys.
    static int32_t ShortcutSlotOfKey(int32_t key);
    bool UseShortcutKey(int32_t key);
    bool UseShortcutSlot(int32_t slot);
    // Null for keys without a slot.
    const ShortcutSlot* GetShortcutSlot(int32_t key) const;
    int32_t FindFreeShortcutKey(int32_t kind) const;
    void BindShortcut(int32_t key, int32_t code, int32_t kind);
    void BindShortcutByIndex(int32_t slot, int32_t code, int32_t kind);
    void BindBagSlotShortcut(int32_t key, int32_t bagSlot);
    void BindSkillLevelShortcut(int32_t key, int32_t skill, int32_t level);
    void BindRecordShortcut(int32_t key, int32_t soul);
    // The script commands: positions 1-10 name F1-F10 (a skill) or the
    // keys 1-0 (a bag slot); another position takes the first free key.
    // Nothing for a skill the hero does not know or an empty bag slot.
    void BindHotKeySkill(int32_t position, int32_t skill);
    void BindHotKeyBackpackSlot(int32_t position, int32_t bagSlot);
    void RefreshShortcutSlot(int32_t slot);
    void InitShortcutSlot(int32_t slot);
    bool ShortcutSlotIsSet(int32_t slot) const;

    // ---- The hero's events. The game subscribes to the hero's nine event
    // lists (add) or leaves them (remove).
    void RegisterHandler(bool add);
    void OnHeroLevelUp(VyEventArg* arg);
    void OnHeroSkillLevel(VyEventArg* arg);
    void OnHeroItem(VyEventArg* arg);
    // The hero reached a character ({NPC code}): the talk runs when no
    // dialog is under way, else when the running one ends.
    void OnHeroTalk(VyEventArg* arg);
    void OnHeroPrescription(VyEventArg* arg);
    void OnHeroSoul(VyEventArg* arg);
    void OnHeroGather(VyEventArg* arg);
    void OnHeroBook(VyEventArg* arg);
    // A talk to the character of that code: nothing when the same one was
    // talked to less than 1000 ms of game time ago.
    void TalkToNPC(int32_t code);

    CCursorPicker* GetCursorPicker() const { return m_picker.get(); }
    CMapCamera* GetCamera() const { return m_camera.get(); }
    CStoryPlayer* GetStoryPlayer() const { return m_story.get(); }
    RageController* GetRageController() const { return m_rage.get(); }
    // Replaces the cursor picker (tests).
    void SetCursorPicker(std::unique_ptr<CCursorPicker> picker);
    // The cursor chosen by the last update.
    int32_t GetCursor() const { return m_cursor; }

private:
    // A saved game waits to be loaded on another map than mapId: the request
    // (`what`, for the log line) is refused, with that line.
    bool RefusedForWaitingLoad(int32_t mapId, const std::string& what) const;
    // False, with an error naming it, for a map the map list lacks.
    bool AcceptMap(int32_t mapId);
    void ChangeMapNow(int32_t mapId);
    void GoThroughConnection(int32_t connection);
    void UpdateScreenShake();
    void RefreshShortcutSlots();
    ShortcutSlot* SlotOfKey(int32_t key);
    // What holds the player's input now: the map changed in the last step,
    // the clock stands, the game halts (a story, a cut-scene), a dialog
    // shows (not one fading out once closed), a map change or connection
    // is pending.
    bool IsInputHeld() const;
    // A press stored for the next click step, noting whether the game was
    // held as it came.
    void StorePress(uint32_t& click);
    // The picker finds what lies under the pointer, or nothing while input
    // is blocked or an icon is dragged.
    void UpdateHover();
    void RunClickStep();
    void OnRelease(int32_t x, int32_t y);
    void ReleaseStep(int32_t x, int32_t y);
    // A bag or equipment item dragged onto the map: it comes to lie 50
    // pixels from the hero toward the point. False when refused.
    bool DropItemOnMap(int32_t source, int32_t slot, const VyLib::IntPos& mapPoint);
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
    // A change runs; a change was asked for while it ran; how many changes
    // in a row were asked for so.
    bool m_changingMap = false;
    bool m_askedDuringChange = false;
    int32_t m_chainedChanges = 0;
    // Maps refused for the map list's lack, each logged once; the game
    // goes back to the title when its first map was refused.
    std::set<int32_t> m_refusedMaps;
    bool m_leaveForRefusedMap = false;
    int32_t m_connectionOrigin = -1;
    bool m_mapReady = false;
    uint32_t m_pressTime = 0;
    // The role under the pointer when the held button was pressed: a
    // charge let go beside it (the foe moved) strikes it still.
    int32_t m_pressedRole = -1;
    uint32_t m_nextTrackingTime = 0;
    bool m_autoSaveRequested = false;
    bool m_autoSaveSkipped = false;
    bool m_gameEnded = false;
    bool m_leftCtrlHeld = false;
    bool m_inputBlocked = true;
    bool m_mapJustChanged = false;
    uint32_t m_leftClick = 0;
    uint32_t m_rightClick = 0;
    // The stored click was pressed while the game was held.
    bool m_pressHeld = false;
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
    std::array<ShortcutSlot, kShortcutCount> m_shortcuts{};
    int32_t m_lastTalkCode = -1;
    uint32_t m_lastTalkTime = 0;
    bool m_talkedOnce = false;
    // Held by actions that wait for a dialog's end; they do nothing once
    // the game is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    static inline uint32_t s_lastMinuteTick = 0;
};

CGameArea* GetGameArea();
