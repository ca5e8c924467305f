// CGameManagers: the calls the game area and the game window make into the
// managers of a running game (play state, story, scripts, 2-D screen
// effects, dialogs, hero, rage, combat director, scene objects, camera,
// attacks, bullets, roles, maps, schedules, story flags, missions, saves,
// the loading bar and the title screen), gathered in one place.
//
// Each call reaches its manager when that exists and does nothing without
// it. The calls whose inline bodies do nothing wait for abilities not built
// yet (partners, dialogs, save slots, the hero's rage and bag). Tests
// install their own to record the order in which a game step reaches the
// managers.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

class CMapCamera;
class CZOLTMap;

class CGameManagers {
public:
    virtual ~CGameManagers() = default;

    // ---- Making and ending the managers of a game (those absent only).
    // The role manager, the 2-D screen effects, the scene-object manager,
    // the schedules, the event records, the AI factory, the combat director
    // and the story flags (those absent only).
    virtual void CreateStateAndWorldManagers();
    virtual void CreateGameData();
    virtual void CreateMissions();
    virtual void CreateAttacksAndBullets();
    // After the map manager went: everything else a game leaves behind.
    virtual void DestroyGameManagers();

    // ---- Play state.
    // The play-state controller's answers (free play, not halted, able to
    // act without one).
    virtual int32_t GetPlayState() const;
    virtual bool IsHalted() const;
    virtual bool CanAct() const;
    // The game clock's time scale is 0.
    virtual bool IsClockStopped() const;
    virtual void SetLoadingShown(bool shown);
    virtual void SetHasPartner(bool hasPartner);
    virtual void SetGameLoading(bool loading);
    // A play-state change: the whole 3-D scene hidden or shown again (and
    // frames rendered without or with the interface), the hero and its
    // partner stopped, the combat director's spawning resumed.
    virtual void SetSceneShown(bool shown);
    virtual void StopParty();
    virtual void ResumeCombatDirector();

    // ---- The game's data, read by the data load in its order: every
    // game-data table, the role parameters ("RoleParamListFile"), the hero
    // (code 0, level 0), the AI parameters ("CommonAIListFile").
    virtual void LoadGameData();
    virtual void LoadRoleParams();
    virtual void CreateHero();
    virtual void LoadAIParams();
    // The bullet manager reads its tables.
    virtual void LoadBulletData();

    // ---- Loading bar (each report redraws the screen at once).
    virtual void SetLoadingBase(float base);
    virtual void ReportProgress(float fraction, const char* text, bool redraw);

    // ---- Rage and the hero's technicals.
    // The combat formulas' raging game speed.
    virtual int32_t GetRagingGameSpeed() const;
    virtual void SetClockPaused(bool paused);
    // The rage display plays its start, ends rage, resumes after a load.
    virtual void StartRageShow();
    virtual void EndRageShow();
    virtual void RestartRageAfterLoad(uint32_t endTime);
    // The hero ends its rage; stops when it is moving.
    virtual void HeroEndRage() {}
    // The hero's rage flag (false until the hero can rage).
    virtual bool IsHeroRaging() const { return false; }
    virtual void HeroStopIfMoving();
    // The five numbers after the code and case of the hero's skill record;
    // zeros without a hero or a record.
    virtual void GetHeroSkillParams(int32_t skill, int32_t values[5]) const;
    // The cross-game records note the hero's current monster.
    virtual void AddHeroMonsterRecord() {}
    // Every running 2-D screen effect of the id ends.
    virtual void EndScreenEffects(int32_t id);
    // A combat modifier for a time on a role (the combat director's buff).
    virtual void BuffRole(int32_t role, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t p4);

    // ---- Story player.
    virtual void UpdateStory();
    virtual void DrawStory();

    // ---- Scripts (the script manager; slots without a script are skipped).
    virtual void LoadScript(int32_t slot, const std::string& path);
    virtual void CallScript(int32_t slot, const char* name, const std::vector<double>& args = {});
    // The map-connection table named by the registry's "MapConnectDataFile".
    virtual void LoadConnectionTable();
    // The combat formulas' game level becomes the game's difficulty.
    virtual void ApplyGameLevel();
    // As CallScript, without a message box on failure.
    virtual void CallScriptQuiet(int32_t slot, const char* name, const std::vector<double>& args = {});

    // ---- Saves.
    virtual int32_t GetLoadSlot() const;
    virtual uint32_t GetPlaySeconds() const;
    // Starts the play clock at the real time, from no seconds played.
    virtual void StartPlayClock(uint32_t realTime);
    virtual void SaveGame(int32_t slot);
    virtual void LoadSavedGame() {}
    // The map id of the load slot's header; -1 when unreadable.
    virtual int32_t GetLoadSlotMap() { return -1; }

    // ---- Dialog board.
    virtual bool IsDialogOver() const;
    virtual bool IsDialogVisible() const;
    virtual void AddDialog(int32_t dialog) { (void)dialog; }
    // As a click on the board would; drawn over the game-over screen's black.
    virtual void AdvanceDialog() {}
    virtual void HideDialogBoard() {}
    virtual void DrawDialogBoard() {}

    // ---- Story flags: the value of flag n (0 while there are none).
    virtual int32_t GetEventFlagValue(int32_t flag) const;

    // ---- Per-frame updates, in the game step's order.
    virtual void UpdateEffects2D();
    virtual void UpdateHeroView(uint32_t realTime) { (void)realTime; }
    virtual bool HeroHasActivePartner() const { return false; }
    virtual bool IsRageActive() const;
    virtual void UpdateRage();
    virtual bool HasCurrentMap() const;
    virtual CZOLTMap* GetCurrentMap() const;
    virtual int32_t GetCurrentMapId() const;
    virtual void UpdateCombatDirector(uint32_t time);
    virtual void UpdateSceneObjects();
    virtual void UpdateCamera(CMapCamera* camera);
    virtual void UpdateAttacks();
    virtual void UpdateBullets(uint32_t time);
    virtual void UpdateRoles();
    virtual void UpdateMaps();
    virtual void UpdateSchedules();
    virtual void ApplyFlagChanges(uint32_t time);
    virtual void UpdateMissions(uint32_t time);
    // The hero picks up the dropped items it walks over (joins with the bag).
    virtual void PickUpScan() {}
    virtual bool IsLeftCtrlDown() const;

    // ---- Input.
    // The application's frame counter (0 in the frame after it wraps).
    virtual uint32_t GetFrameCount() const;

    // ---- The hero's commands (nothing without a hero).
    virtual bool HasHero() const;
    // The charged skill: charging starts, stops (reset), or is released at
    // a role (-1: none) and a map point.
    virtual void HeroStoreSkillStart();
    virtual void HeroStoreSkillStop(bool reset);
    virtual void HeroStoreSkillRelease(int32_t targetRole, const VyLib::IntPos& mapPoint);
    // Walks to the map point under the screen point, to free ground near it.
    virtual void HeroMoveToPoint(int32_t screenX, int32_t screenY);
    // Where the hero's last walk goes; (-1, -1) when none.
    virtual VyLib::IntPos GetHeroMoveTarget() const;
    // The current map's walk help lets the hero stand at the map point.
    virtual bool HeroCanStandAt(const VyLib::IntPos& mapPoint) const;
    // Walks up to a dropped item of the current map (its key there).
    virtual void HeroApproachDropItem(int32_t dropItem);

    // ---- Map change, in its order.
    // The combat director stops; the map's roles go (the hero and partners stay).
    virtual void ClearForMapChange();
    // One update of the graphics facade and of the effect manager, so that
    // the old map's sprites and effects are released.
    virtual void ReleaseOldMapResources();
    virtual void ChangeMap(int32_t mapId);
    // The combat director takes up the new map.
    virtual void LoadMapObjects(int32_t mapId);
    virtual void ReattachParty() {}
    virtual void ClearTemporaryFlags();
    // The map's spawn-table rows through the combat director, each table in
    // its per-map order: characters, enemy groups (refilled first when the
    // row says so), born positions (reset first when the row says so), map
    // objects.
    virtual void AddAutoRecords(int32_t mapId);
    virtual void NotifyMission(int32_t kind, int32_t value);
    virtual void CameraFollowHero(CMapCamera* camera, bool snap);
    // The hero's model at its role parameters' scale times the factor.
    virtual void SetHeroScale(float factor);
    // The hero stands at a connection's arrival point; the current map notes
    // the connection under him; the camera jumps there, then follows him.
    virtual void PlaceHeroAt(CMapCamera* camera, const VyLib::IntPos& arrival);
    // The hero's map position; false without a hero.
    virtual bool GetHeroPosition(VyLib::IntPos& position) const;
    // The destination connection's owner map; -1 when the connection is unknown.
    virtual int32_t GetConnectionMap(int32_t connection) const;
    virtual bool GetConnectionArrival(int32_t connection, VyLib::IntPos& arrival) const;

    // ---- Drawing, in the game drawing's order.
    virtual void DrawRage();
    virtual void RenderMap();
    virtual void DrawEffectLayer(int32_t layer);
    virtual void DrawSceneLayer(int32_t layer);
    // The engine's shadows (the "Shadow" option); off without an engine.
    virtual bool AreShadowsEnabled() const;
    virtual void DrawRoleShadows();
    // The cursor picker's HUD parts of a hovered role (health bar, level
    // and name unless an NPC; the selection circle) and of a hovered map
    // object (its name); false when the role or object no longer exists.
    virtual bool DrawHoveredRoleHud(int32_t role);
    virtual bool DrawMapObjectName(int32_t mapObject)
    {
        (void)mapObject;
        return true;
    }
    virtual bool DropItemExists(int32_t dropItem) const;
    // The display name of a map's record; empty when the map is unknown.
    virtual std::string GetMapName(int32_t mapId) const;
    virtual void DrawAllOverlays();
    // The hovered role's overlay (the role manager's); the hovered dropped
    // item's label joins with the scene items.
    virtual void DrawHoverOverlay(int32_t role, int32_t dropItem);
    virtual void DrawRoleTexts();
    virtual void DrawMissionMessages();

    // ---- What the cursor may pick, in map pixels.
    struct PickRole {
        int32_t id = -1;
        VyLib::IntRect rect;
        int32_t depth = 0;      // larger: lower on the screen
        int32_t side = 0;       // side 1 is never picked
        int32_t roleKind = 0;   // RoleKind (kRoleNPC: a non-player character)
        bool dead = false;
    };
    struct PickThing {
        int32_t id = -1;
        VyLib::IntRect rect;
        int32_t cursor = -1;    // map objects: the cursor of their record
    };
    virtual void ListRoles(std::vector<PickRole>& out) const;
    virtual void ListDropItems(std::vector<PickThing>& out) const { out.clear(); }
    virtual void ListMapObjects(std::vector<PickThing>& out) const { out.clear(); }
    // kind 8/16 role, 4 drop item, 128 map object.
    virtual void SetHighlight(int32_t kind, int32_t id, bool on);
    virtual void SetCursor(int32_t cursor);
    // The map point under a screen point (the current map's conversion).
    virtual VyLib::IntPos ScreenToMap(int32_t x, int32_t y) const;
    virtual VyLib::IntPos MapToScreen(const VyLib::IntPos& mapPoint) const;
    virtual bool IsWalkableScreenPoint(int32_t x, int32_t y) const;
    virtual int32_t FindConnectionAt(const VyLib::IntPos& mapPoint) const;

    // ---- What the map camera asks: where a role stands, the game window's zoom.
    virtual bool FindRolePosition(int32_t roleId, VyLib::IntPos& position) const;
    // The map's view centre moved: the scene objects' visible set follows.
    virtual void UpdateVisibleSet(const VyLib::IntPos& centre);
    virtual bool GetZoom(float& zoom) const;
    virtual void SetZoom(float zoom);

    // ---- Screens and the 3-D camera.
    virtual void SetCameraFieldOfView(float radians);
    // The engine's ambient light (the scene's base colour).
    virtual void SetAmbientLight(int32_t r, int32_t g, int32_t b);
    // The scene's main light and shadow-receiving ground shown or hidden (a
    // whole map shows them when it is built).
    virtual void SetLightsVisible(bool visible);
    // The loading bar over the map-switch screen.
    virtual void DrawLoadingBar();
    // The title screen's phase (2: its main menu), the game-over screen's result.
    virtual void SetTitleState(int32_t state);
    virtual void SetGameOverMode(int32_t result);
};

// The installed calls; the program's own when none was installed.
CGameManagers& GetGameManagers();
// Installs (not owned); null restores the program's own.
void SetGameManagers(CGameManagers* managers);
// Deletes the managers a game makes and leaves for the next game (the
// schedules, event records, AI factory, combat director, missions, attacks
// and bullets), each only when it exists: the program's end.
void DeleteLastingGameManagers();
