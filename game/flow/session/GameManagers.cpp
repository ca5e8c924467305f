/*
 * Puts one interface over the singletons and owned managers of a running game, so that the game
 * flow can drive them without knowing where each lives. Most calls look the manager up afresh,
 * forward to it when it exists and otherwise give a neutral answer. Creation comes before loading:
 * a load call on a manager that is not there does nothing. Some managers are owned here by unique
 * pointers and go with the game, while others are only emptied between games and deleted by
 * DeleteLastingGameManagers.
 */
#include "game/flow/session/GameManagers.h"

#include <algorithm>
#include <cmath>

#include <OGRE/OgreCamera.h>
#include <ois/OISKeyboard.h>

#include <memory>

#include "effects/effect/EffectManager.h"
#include "effects/screen/Effect2DManager.h"
#include "effects/objects/Vy3DObj.h"
#include "engine/app/CursorManager.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/data/AttackManager.h"
#include "game/data/BulletManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/RageController.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/session/CursorPicker.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/GameOverVyWindow.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/frontend/LoadingBar.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "engine/files/ConfigFile.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/data/GameDataManager.h"
#include "game/roles/ActionRole.h"
#include "game/roles/CombatRole.h"
#include "game/roles/RoleAIController.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "script/EventManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "script/ScheduleManager.h"
#include "script/StoryPlayer.h"

namespace {

// The hover HUD: the health bar's centre, the level's and the name's styles,
// the name's format strings by combat type.
constexpr int32_t kHoverBarPosition = 120;
constexpr int32_t kHoverLevelStyle = 2;
constexpr int32_t kHoverNameStyle = 1;
constexpr int32_t kHoverNameString = 480;

// Used by GetGameManagers while nothing else has been installed.
CGameManagers g_programManagers;
// The managers of a running game that the program's calls made.
std::unique_ptr<CSceneObjManager> g_sceneObjManager;
// These pointers hold only what this file made. A manager found already present through its getter
// is not taken over, so its pointer stays null and DestroyGameManagers leaves that manager alone.
std::unique_ptr<CRoleManager> g_roleManager;
std::unique_ptr<CGameDataManager> g_gameData;
std::unique_ptr<CEventFlagManager> g_flagManager;
std::unique_ptr<CEffect2DManager> g_effect2DManager;

// The base adapter pointer; callers that need the Ogre camera or scene cast it and must cope with
// a null result.
CEngineAdapter* Engine()
{
    const CVyApplication* application = GetApplication();
    return application ? application->GetEngineAdapter() : nullptr;
}

CMainRole* Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

// The file the resource registry names under a key; empty when none.
std::string RegistryFile(const char* key)
{
    // Starts empty and stays so without a game config, which is why the callers test for an empty
    // name before loading.
    std::string file;
    if (const CGameConfig* config = GetGameConfig()) config->GetResourceFile().GetStringTo(key, file);
    return file;
}

// The rage controller belongs to the game area's reach, so outside a game area this is null and
// the rage calls below do nothing.
RageController* Rage()
{
    CGameArea* area = GetGameArea();
    return area ? area->GetRageController() : nullptr;
}

CStoryPlayer* Story()
{
    CGameArea* area = GetGameArea();
    return area ? area->GetStoryPlayer() : nullptr;
}

const CDialogBoard* DialogBoard()
{
    const CGameConfig* config = GetGameConfig();
    return config ? config->GetDialogBoard() : nullptr;
}

// The cast gives null when the screen is absent or is of another class, so one test covers both
// cases.
CGameWindow* FindGameWindow()
{
    CVyWindowManager* windows = GetWindowManager();
    return windows ? dynamic_cast<CGameWindow*>(windows->FindScreen(CGameWindow::kScreenId)) : nullptr;
}
// Not owned: SetGameManagers stores the bare pointer, and whoever installs an object must keep it
// alive until it is replaced.
CGameManagers* g_installed = nullptr;

} // namespace

// Passing null to SetGameManagers brings back the built-in object, so this reference is valid even
// when nothing is installed. Fetch it again after a change of installation instead of holding on
// to it.
CGameManagers& GetGameManagers() { return g_installed ? *g_installed : g_programManagers; }
void SetGameManagers(CGameManagers* managers) { g_installed = managers; }

// Deletes the managers that DestroyGameManagers merely empties. Deleting a null pointer does
// nothing, so this also works when some of them were never made.
void DeleteLastingGameManagers()
{
    delete GetScheduleManager();
    delete GetEventManager();
    delete GetAIFactory();
    delete CCombatDirector::GetSingletonPtr();
    delete GetMissionManager();
    delete CAttackManager::GetSingletonPtr();
    delete CBulletManager::GetSingletonPtr();
}

int32_t CGameManagers::GetPlayState() const
{
    const CGameStateController* controller = GetGameStateController();
    return controller ? controller->GetState() : 0;
}

// With no controller the game is neither halted here nor blocked in CanAct below: both answers
// lean towards letting play go on.
bool CGameManagers::IsHalted() const
{
    const CGameStateController* controller = GetGameStateController();
    return controller && controller->IsHalted();
}

bool CGameManagers::CanAct() const
{
    const CGameStateController* controller = GetGameStateController();
    return !controller || controller->CanAct();
}

// A time scale of 0 counts as stopped, and so does having no graphics manager at all.
bool CGameManagers::IsClockStopped() const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return !graphics || graphics->GetTimeScale() == 0;
}

void CGameManagers::SetLoadingShown(bool shown)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetLoadingShown(shown);
}

void CGameManagers::SetHasPartner(bool hasPartner)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetControlFlag0(hasPartner);
}

void CGameManagers::SetGameLoading(bool loading)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetGameLoading(loading);
}

// A null text becomes an empty string before it reaches the bar. Without a config or a bar the
// progress is dropped.
void CGameManagers::ReportProgress(float fraction, const char* text, bool redraw)
{
    CGameConfig* config = GetGameConfig();
    if (CLoadingBar* bar = config ? config->GetLoadingBar() : nullptr) bar->SetProgress(fraction, text ? text : "", redraw);
}

void CGameManagers::SetLoadingBase(float base)
{
    CGameConfig* config = GetGameConfig();
    if (CLoadingBar* bar = config ? config->GetLoadingBar() : nullptr) bar->SetBase(base);
}

void CGameManagers::DrawLoadingBar()
{
    CGameConfig* config = GetGameConfig();
    if (CLoadingBar* bar = config ? config->GetLoadingBar() : nullptr) bar->Draw();
}

void CGameManagers::LoadScript(int32_t slot, const std::string& path)
{
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->LoadScript(slot, path);
}

// The count of values picks the call, because each script call has a fixed number of arguments:
// none, one and six have their own cases. The default reads the first two values, so the list must
// hold at least two to get there. For example {3, 7} becomes CallVoid2A(slot, name, 3, 7). An
// unloaded slot is skipped before any call.
void CGameManagers::CallScript(int32_t slot, const char* name, const std::vector<double>& args)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts || !scripts->HasScript(slot)) return;
    switch (args.size()) {
    case 0: scripts->CallFunction(slot, name); break;
    case 1: scripts->CallVoid1A(slot, name, args[0]); break;
    case 6: scripts->CallVoid6(slot, name, args[0], args[1], args[2], args[3], args[4], args[5]); break;
    default: scripts->CallVoid2A(slot, name, args[0], args[1]); break;
    }
}

void CGameManagers::ApplyGameLevel()
{
    if (const CGameConfig* config = GetGameConfig()) SetGameLevel(config->GetDifficulty());
}

// Passes exactly one value whatever the list holds: 0.0 for an empty list, otherwise the first
// value, with later ones ignored.
void CGameManagers::CallScriptQuiet(int32_t slot, const char* name, const std::vector<double>& args)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts || !scripts->HasScript(slot)) return;
    scripts->CallVoid1Quiet(slot, name, args.empty() ? 0.0 : args[0]);
}

bool CGameManagers::HasCurrentMap() const { return GetCurrentMap() != nullptr; }

CZOLTMap* CGameManagers::GetCurrentMap() const
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// -1 means that there is no map manager; otherwise the manager's own answer is passed on.
int32_t CGameManagers::GetCurrentMapId() const
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMapId() : -1;
}

bool CGameManagers::IsLeftCtrlDown() const
{
    const CVyWindowManager* windows = GetWindowManager();
    return windows && windows->IsKeyDown(OIS::KC_LCONTROL);
}

// The map that owns the connection record, or -1 when the record is not found.
int32_t CGameManagers::GetConnectionMap(int32_t connection) const
{
    CMapManager* maps = GetMapManager();
    const MapConnection* record = maps ? maps->GetConnection(connection) : nullptr;
    return record ? record->ownerMap : -1;
}

// The arrival point is written only on true, so the caller's value survives an unknown connection.
bool CGameManagers::GetConnectionArrival(int32_t connection, VyLib::IntPos& arrival) const
{
    CMapManager* maps = GetMapManager();
    const MapConnection* record = maps ? maps->GetConnection(connection) : nullptr;
    if (!record) return false;
    arrival = record->arrival;
    return true;
}

void CGameManagers::SetCursor(int32_t cursor)
{
    if (CCursorManager* cursors = CCursorManager::GetSingletonPtr()) cursors->SetCursor(cursor);
}

// Without a current map the screen point comes back unchanged, so a caller that needs real map
// coordinates must check HasCurrentMap first. MapToScreen does the same in the other direction.
VyLib::IntPos CGameManagers::ScreenToMap(int32_t x, int32_t y) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map ? VyLib::IntPos(map->ScreenXToMapX(x), map->ScreenYToMapY(y)) : VyLib::IntPos(x, y);
}

VyLib::IntPos CGameManagers::MapToScreen(const VyLib::IntPos& mapPoint) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map ? VyLib::IntPos(map->MapXToScreenX(mapPoint.x), map->MapYToScreenY(mapPoint.y)) : mapPoint;
}

// No map counts as walkable. The point is converted to map coordinates first, since the map is
// asked in its own pixels.
bool CGameManagers::IsWalkableScreenPoint(int32_t x, int32_t y) const
{
    const CZOLTMap* map = GetCurrentMap();
    return !map || map->IsWalkablePixel(map->ScreenXToMapX(x), map->ScreenYToMapY(y));
}

int32_t CGameManagers::FindConnectionAt(const VyLib::IntPos& mapPoint) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map ? map->FindConnectionAt(mapPoint.x, mapPoint.y) : -1;
}

bool CGameManagers::DropItemExists(int32_t dropItem) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map && map->HasDropItem(dropItem);
}

// An unknown map gives an empty name instead of a failure.
std::string CGameManagers::GetMapName(int32_t mapId) const
{
    CGameConfig* config = GetGameConfig();
    const MapInfo* info = config ? config->GetMapInfo(mapId) : nullptr;
    return info ? info->displayName : std::string();
}

void CGameManagers::UpdateCamera(CMapCamera* camera)
{
    if (camera) camera->Update();
}

void CGameManagers::UpdateMaps()
{
    if (CMapManager* maps = GetMapManager()) maps->Update();
}

// Runs one update of the graphics manager and then one of the effect manager, outside their usual
// frame calls.
void CGameManagers::ReleaseOldMapResources()
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->Update();
    if (CEffectManager* effects = GetEffectManager()) effects->Update();
}

// Switches the map and then rebuilds the scene around it. The map change must come first, because
// the walk help and the current map fetched below have to be those of the new map. Without a scene
// manager the map still changes, but no objects are loaded.
void CGameManagers::ChangeMap(int32_t mapId)
{
    CMapManager* maps = GetMapManager();
    if (!maps) return;
    maps->ChangeMap(mapId);
    CSceneObjManager* scene = GetSceneObjManager();
    if (!scene) return;
    // The walk help keeps a way to ask the scene about objects, so it is linked again for each new
    // map, before the objects are loaded.
    if (CZOLTWalkHelpMap* help = maps->GetCurrentWalkHelp()) help->SetObjectQuery(scene);
    scene->LoadSceneObjList();
    scene->LoadMapSceneObjects();
    scene->CreateSpriteObject();
    // The first visible set is built at once around the map's own point, after the objects and the
    // sprites have been loaded.
    if (const CZOLTMap* map = maps->GetCurrentMap()) {
        const VyLib::IntPos centre = map->GetMapPoint();
        scene->UpdateVisibleSet(centre.x, centre.y);
    }
}

// Each manager is made only when its getter finds none, so a second call keeps what exists. The
// bare new expressions below store no pointer; the later lookups rely on the objects registering
// themselves when constructed.
void CGameManagers::CreateStateAndWorldManagers()
{
    if (!GetRoleManager()) g_roleManager = std::make_unique<CRoleManager>();
    if (!GetEffect2DManager()) g_effect2DManager = std::make_unique<CEffect2DManager>();
    if (!GetSceneObjManager()) {
        g_sceneObjManager = std::make_unique<CSceneObjManager>();
        // The role layer follows the game window's colour scale and sorts its
        // sprites against the 3-D scene by the engine's depth of the ground.
        g_sceneObjManager->SetColourScaleSource([](int32_t& r, int32_t& g, int32_t& b) {
            if (const CGameWindow* window = FindGameWindow()) window->GetColourScale(r, g, b);
        });
        // Both sources capture nothing and look up the window or engine when they are called, so
        // neither can hold a dangling pointer. Depth falls back to 0 without an engine.
        g_sceneObjManager->SetDepthSource([](int32_t x, int32_t y) {
            CEngineAdapter* engine = Engine();
            return engine ? engine->GetDepthAt(x, y) : 0.0f;
        });
    }
    // The schedules, the event records, the AI factory and the director
    // outlive the game: the application deletes them.
    if (!GetScheduleManager()) new CScheduleManager;
    if (!GetEventManager()) new CEventManager;
    if (!GetAIFactory()) new CAIFactory;
    if (!CCombatDirector::GetSingletonPtr()) new CCombatDirector;
    if (!GetEventFlagManager()) {
        g_flagManager = std::make_unique<CEventFlagManager>();
        // The notice goes through GetGameManagers rather than straight to the mission manager, so
        // an installed replacement receives it too.
        g_flagManager->SetMissionNotifier(
            [](int32_t kind, int32_t flag) { GetGameManagers().NotifyMission(kind, flag); });
    }
}

// Two kinds of clean-up: the lasting managers are reset or cleared and stay alive for the next
// game, while the owned ones are destroyed by resetting their pointers. Resetting an empty pointer
// does nothing, so this can be called again.
void CGameManagers::DestroyGameManagers()
{
    // The roles leave the scene's lists before the scene goes; the game
    // data outlives every role that reads it.
    if (CMissionManager* missions = GetMissionManager()) missions->Reset();
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Reset();
    if (CAIFactory* factory = GetAIFactory()) factory->Clear();
    if (CScheduleManager* schedules = GetScheduleManager()) schedules->Reset();
    if (CAttackManager* attacks = CAttackManager::GetSingletonPtr()) attacks->Clear();
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->Clear();
    g_sceneObjManager.reset();
    g_effect2DManager.reset();
    g_roleManager.reset();
    g_flagManager.reset();
    g_gameData.reset();
}

void CGameManagers::CreateMissions()
{
    // Kept across games: the application deletes it.
    if (!GetMissionManager()) new CMissionManager;
}

void CGameManagers::CreateAttacksAndBullets()
{
    // Kept across games: the application deletes them.
    if (!CAttackManager::GetSingletonPtr()) new CAttackManager;
    if (!CBulletManager::GetSingletonPtr()) new CBulletManager;
}

void CGameManagers::LoadBulletData()
{
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->LoadData();
}

void CGameManagers::StartRageShow()
{
    if (RageController* rage = Rage()) rage->Start();
}

void CGameManagers::EndRageShow()
{
    if (RageController* rage = Rage()) rage->End();
}

void CGameManagers::RestartRageAfterLoad(uint32_t endTime)
{
    if (RageController* rage = Rage()) rage->RestartAfterLoad(endTime);
}

bool CGameManagers::IsRageActive() const
{
    const RageController* rage = Rage();
    return rage && rage->IsActive();
}

// The controller is given game time, not real time; 0 is passed when there is no graphics manager.
void CGameManagers::UpdateRage()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (RageController* rage = Rage()) rage->Update(graphics ? uint32_t(graphics->GetGameTime()) : 0);
}

void CGameManagers::DrawRage()
{
    if (RageController* rage = Rage()) rage->Draw();
}

void CGameManagers::EndScreenEffects(int32_t id)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->End(id);
}

void CGameManagers::UpdateEffects2D()
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->Update();
}

void CGameManagers::DrawEffectLayer(int32_t layer)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->DrawLayer(layer, 0);
}

void CGameManagers::UpdateStory()
{
    if (CStoryPlayer* story = Story()) story->Update();
}

void CGameManagers::DrawStory()
{
    if (CStoryPlayer* story = Story()) story->Draw();
}

int32_t CGameManagers::GetLoadSlot() const
{
    const CSaveManager* saves = GetSaveManager();
    return saves ? saves->GetLoadSlot() : -1;
}

uint32_t CGameManagers::GetPlaySeconds() const
{
    const CSaveManager* saves = GetSaveManager();
    return saves ? uint32_t(saves->GetPlaySeconds()) : 0;
}

// Starts the clock from the given real time and then clears the seconds already played, so the two
// calls belong together.
void CGameManagers::StartPlayClock(uint32_t realTime)
{
    if (CSaveManager* saves = GetSaveManager()) {
        saves->StartPlayClock(realTime);
        saves->ResetPlayedSeconds();
    }
}

void CGameManagers::SaveGame(int32_t slot)
{
    if (CSaveManager* saves = GetSaveManager()) saves->SaveGame(slot);
}

// No dialog board counts as a finished dialog, so a caller waiting for the end is not held up.
// IsDialogVisible gives false in the same case.
bool CGameManagers::IsDialogOver() const
{
    const CDialogBoard* board = DialogBoard();
    return !board || board->IsDialogOver();
}

bool CGameManagers::IsDialogVisible() const
{
    const CDialogBoard* board = DialogBoard();
    return board && board->IsVisible();
}

void CGameManagers::UpdateAttacks()
{
    if (CAttackManager* attacks = CAttackManager::GetSingletonPtr()) attacks->Update();
}

void CGameManagers::UpdateBullets(uint32_t time)
{
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->Update(time);
}

void CGameManagers::UpdateSchedules()
{
    if (CScheduleManager* schedules = GetScheduleManager()) schedules->Update();
}

void CGameManagers::UpdateMissions(uint32_t time)
{
    if (CMissionManager* missions = GetMissionManager()) missions->Update(time);
}

void CGameManagers::NotifyMission(int32_t kind, int32_t value)
{
    if (CMissionManager* missions = GetMissionManager()) missions->Notify(kind, value);
}

void CGameManagers::DrawMissionMessages()
{
    if (CMissionManager* missions = GetMissionManager()) missions->Render();
}

// Only makes the object; LoadGameData fills it and does nothing if this has not run and no other
// instance exists.
void CGameManagers::CreateGameData()
{
    if (!CGameDataManager::GetSingletonPtr()) g_gameData = std::make_unique<CGameDataManager>();
}

void CGameManagers::LoadGameData()
{
    if (CGameDataManager* data = CGameDataManager::GetSingletonPtr()) data->LoadAll();
}

// Needs both a config and a registered file name. When either is missing the parameters stay as
// they were.
void CGameManagers::LoadRoleParams()
{
    CGameConfig* config = GetGameConfig();
    const std::string file = RegistryFile("RoleParamListFile");
    if (config && !file.empty()) config->LoadRoleParams(file);
}

void CGameManagers::CreateHero()
{
    if (CRoleManager* roles = GetRoleManager()) roles->CreateMainRole(0, 0, -1);
}

void CGameManagers::LoadAIParams()
{
    CGameConfig* config = GetGameConfig();
    const std::string file = RegistryFile("CommonAIListFile");
    if (config && !file.empty()) config->LoadAIParams(file);
}

// Works on the hero alone, through a forced stop.
void CGameManagers::StopParty()
{
    if (CMainRole* hero = Hero()) hero->ForceStop(true);
}

bool CGameManagers::GetHeroPosition(VyLib::IntPos& position) const
{
    const CMainRole* hero = Hero();
    if (!hero) return false;
    position = VyLib::IntPos(hero->x, hero->y);
    return true;
}

// The camera receives the hero's id and not a pointer, and nothing happens unless both camera and
// hero exist.
void CGameManagers::CameraFollowHero(CMapCamera* camera, bool snap)
{
    const CMainRole* hero = Hero();
    if (camera && hero) camera->SetFollowRole(hero->GetId(), snap);
}

// The factor multiplies the scale from the role's parameters, not the model's present scale, so
// repeated calls do not add up. With a parameter scale of 1.2, a factor of 0.5 gives 0.6, and a
// later factor of 1 gives 1.2 again.
void CGameManagers::SetHeroScale(float factor)
{
    const CMainRole* hero = Hero();
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = hero && config ? config->GetRoleParam(hero->GetCode()) : nullptr;
    if (param && hero->GetModel()) hero->GetModel()->SetScale(param->scale * factor);
}

void CGameManagers::PlaceHeroAt(CMapCamera* camera, const VyLib::IntPos& arrival)
{
    CMainRole* hero = Hero();
    if (!hero) return;
    hero->MoveTo(arrival.x, arrival.y, false);
    hero->ForceStop(true);
    // Comes after the move, so that whatever the map reads of the hero is his new position.
    if (CZOLTMap* map = GetCurrentMap()) map->UpdateConnectionUnderRole();
    if (!camera) return;
    // The camera is first moved to the arrival point and then tied to the hero. Without a camera
    // the hero has still been placed and stopped above.
    camera->MoveTo(arrival.x, arrival.y, true);
    camera->SetFollowRole(hero->GetId(), true);
}

void CGameManagers::UpdateSceneObjects()
{
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->Update();
}

void CGameManagers::UpdateRoles()
{
    if (CRoleManager* roles = GetRoleManager()) roles->Update();
}

// Attacks, bullets and the director are emptied while the map's roles still exist, and only then
// are those roles removed. The hero is stopped last; he is looked up again after the removal.
void CGameManagers::ClearForMapChange()
{
    if (CAttackManager* attacks = CAttackManager::GetSingletonPtr()) attacks->Clear();
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->Clear();
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Reset();
    if (CRoleManager* roles = GetRoleManager()) roles->RemoveMapRoles();
    if (CMainRole* hero = Hero()) hero->ForceStop(true);
}

// The map id is ignored here: the call just starts the director, and AddAutoRecords deals with the
// records of a given map.
void CGameManagers::LoadMapObjects(int32_t)
{
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Start();
}

// Hands the director the automatic records of one map. Each table can hold several rows under the
// same map id, and equal_range walks just those; a map without rows gives an empty range and its
// loop does not run.
void CGameManagers::AddAutoRecords(int32_t mapId)
{
    CCombatDirector* director = CCombatDirector::GetSingletonPtr();
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!director || !data) return;
    const auto npcs = data->GetMapAutoNPCTable().equal_range(mapId);
    for (auto it = npcs.first; it != npcs.second; ++it) director->AddAutoNPC(it->second.first, false);
    const auto enemies = data->GetMapAutoEnemyTable().equal_range(mapId);
    for (auto it = enemies.first; it != enemies.second; ++it) {
        // A reference into the table, so the refill below changes the stored row and outlasts this
        // call.
        MapEnemyData& row = *it->second.second;
        // Rows marked 1 start again at full number before the director sees them: a row with count
        // 5 and remaining 2 goes back to 5. Other rows keep what remained from before.
        if (row.enemyCol9 == 1) row.remaining = row.count;
        director->AddAutoEnemy(it->second.first, false);
    }
    const auto lairs = data->GetMapAutoBornPosTable().equal_range(mapId);
    for (auto it = lairs.first; it != lairs.second; ++it) {
        // The same idea for the born positions: those marked 1 are reset first and added
        // afterwards, while the rest are added with their state as it is.
        if (it->second.second->lairCol14 == 1) director->ResetAutoBornPos(it->second.first);
        director->AddAutoBornPos(it->second.first, false);
    }
    const auto objects = data->GetMapAutoObjTable().equal_range(mapId);
    for (auto it = objects.first; it != objects.second; ++it) director->AddAutoMapObj(it->second.first, false);
}

void CGameManagers::UpdateCombatDirector(uint32_t time)
{
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Update(time);
}

// Calls Begin, whereas LoadMapObjects calls Start; the two are separate entry points of the
// director.
void CGameManagers::ResumeCombatDirector()
{
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Begin();
}

void CGameManagers::BuffRole(int32_t role, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3,
                             int32_t p4)
{
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr())
        director->Buff(role, duration, type, p1, p2, p3, p4);
}

void CGameManagers::ClearTemporaryFlags()
{
    if (CEventFlagManager* flags = GetEventFlagManager()) flags->ClearTemporaryFlags();
}

// The argument is ignored: the changes pending in the flag manager are applied whenever this is
// called.
void CGameManagers::ApplyFlagChanges(uint32_t)
{
    if (CEventFlagManager* flags = GetEventFlagManager()) flags->ApplyPendingChanges();
}

void CGameManagers::DrawSceneLayer(int32_t layer)
{
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->DrawLayer(layer);
}

bool CGameManagers::AreShadowsEnabled() const
{
    CEngineAdapter* engine = Engine();
    return engine && engine->IsShadowsEnabled();
}

void CGameManagers::DrawRoleShadows()
{
    if (CRoleManager* roles = GetRoleManager()) roles->DrawShadows();
}

void CGameManagers::DrawAllOverlays()
{
    if (CRoleManager* roles = GetRoleManager()) roles->DrawRoleOverlays();
}

// -1 stands for no role and draws nothing. The second argument is not used.
void CGameManagers::DrawHoverOverlay(int32_t role, int32_t)
{
    if (CRoleManager* roles = GetRoleManager(); roles && role != -1) roles->DrawRoleOverlay(roles->FindRole(role));
}

void CGameManagers::DrawRoleTexts()
{
    if (CRoleManager* roles = GetRoleManager()) roles->DrawRoleTexts();
}

// The position is written only when the role is found, so check the result before reading it.
bool CGameManagers::FindRolePosition(int32_t roleId, VyLib::IntPos& position) const
{
    const CRoleManager* roles = GetRoleManager();
    const CActionRole* role = roles ? roles->FindRole(roleId) : nullptr;
    if (!role) return false;
    position = VyLib::IntPos(role->x, role->y);
    return true;
}

void CGameManagers::UpdateVisibleSet(const VyLib::IntPos& centre)
{
    CSceneObjManager* scene = GetSceneObjManager();
    if (!scene) return;
    // The culling view: the rendered size and the camera's vertical angle,
    // which zoom narrows.
    const CVyApplication* application = GetApplication();
    // The view angle exists only on the Ogre adapter, so a different engine or a missing camera
    // skips the size update. The scene then keeps its earlier view size, and the visible set is
    // still rebuilt around the centre.
    const auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine());
    const Ogre::Camera* camera = engine ? engine->GetCamera() : nullptr;
    if (application && camera)
        scene->SetViewSize(application->GetRenderWidth(), application->GetRenderHeight(),
                           camera->getFOVy().valueDegrees());
    // Must follow SetViewSize, so that the set is worked out with this frame's size and angle.
    scene->UpdateVisibleSet(centre.x, centre.y);
}

void CGameManagers::RenderMap()
{
    if (CMapManager* maps = GetMapManager()) maps->Render();
}

// Loads only when the map manager exists and the registry names a file.
void CGameManagers::LoadConnectionTable()
{
    CMapManager* maps = GetMapManager();
    const std::string file = RegistryFile("MapConnectDataFile");
    if (maps && !file.empty()) maps->LoadConnectionTable(file);
}

// False means that there is no game window, and the caller's zoom is left as it was.
bool CGameManagers::GetZoom(float& zoom) const
{
    const CGameWindow* window = FindGameWindow();
    if (!window) return false;
    zoom = window->GetZoomValue();
    return true;
}

void CGameManagers::SetZoom(float zoom)
{
    if (CGameWindow* window = FindGameWindow()) window->SetZoom(zoom);
}

void CGameManagers::SetSceneShown(bool shown)
{
    // The flag is the inverse of the argument: hiding the scene turns the engine-only frame on. It
    // is set before the engine is checked, so the application follows even when there is no Ogre
    // adapter.
    if (CVyApplication* application = GetApplication()) application->SetEngineOnlyFrame(!shown);
    auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine());
    if (!engine) return;
    if (shown)
        engine->ShowScene();
    else
        engine->HideScene();
}

// Takes radians, while the culling view in UpdateVisibleSet is given degrees. Changing the angle
// here therefore changes what the next visible set covers.
void CGameManagers::SetCameraFieldOfView(float radians)
{
    auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine());
    if (Ogre::Camera* camera = engine ? engine->GetCamera() : nullptr) camera->setFOVy(Ogre::Radian(radians));
}

void CGameManagers::SetAmbientLight(int32_t r, int32_t g, int32_t b)
{
    if (CEngineAdapter* engine = Engine()) engine->SetAmbientLight(r, g, b);
}

void CGameManagers::SetLightsVisible(bool visible)
{
    if (auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine())) engine->SetLightAndPlaneVisible(visible);
}

int32_t CGameManagers::GetRagingGameSpeed() const { return FormulaRagingGameSpeed(); }

void CGameManagers::SetClockPaused(bool paused)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetClockPaused(paused);
}

void CGameManagers::HeroStopIfMoving()
{
    if (CMainRole* hero = Hero()) hero->StopIfMoving();
}

// Writes all five entries in every case, with zeros when the hero or the skill is missing, so the
// caller needs no initial values.
void CGameManagers::GetHeroSkillParams(int32_t skill, int32_t values[5]) const
{
    const CMainRole* hero = Hero();
    const SkillData* record = hero ? hero->GetSkill(skill) : nullptr;
    for (int32_t i = 0; i < 5; ++i) values[i] = record ? record->skillParams[i] : 0;
}

// Builds a snapshot for picking. The list is cleared before the manager is checked, so without
// roles the caller gets an empty list and not last frame's.
void CGameManagers::ListRoles(std::vector<PickRole>& out) const
{
    out.clear();
    const CRoleManager* roles = GetRoleManager();
    if (!roles) return;
    for (const auto& entry : roles->GetRoles()) {
        const CActionRole* role = entry.second;
        PickRole pick;
        pick.id = role->GetId();
        // The rectangle is copied by value, so the pick does not depend on the role staying in
        // place or alive.
        pick.rect = *role->GetRect();
        pick.depth = role->GetY();
        pick.side = role->GetSide();
        pick.roleKind = role->GetRoleKind();
        // Only combat roles can be dead; a role of another class fails the cast and is listed as
        // not dead.
        const auto* fighter = dynamic_cast<const CCombatRole*>(role);
        pick.dead = fighter && fighter->IsDead();
        out.push_back(pick);
    }
}

void CGameManagers::SetHighlight(int32_t kind, int32_t id, bool on)
{
    // Only roles and NPCs are tinted here; the picker's other kinds leave without a change.
    if (kind != CCursorPicker::kRole && kind != CCursorPicker::kNPC) return;
    const CRoleManager* roles = GetRoleManager();
    if (CActionRole* role = roles ? roles->FindRole(id) : nullptr) {
        // Highlighting sets the three colour parts to 0.7 and the fourth value to 1; switching it
        // off puts back 1 and 0. Each highlight thus needs a matching call with on set to false.
        const float shade = on ? 0.7f : 1.0f;
        role->SetColour(shade, shade, shade, on ? 1.0f : 0.0f, true);
    }
}

// Draws the bar, level and name of a hovered fighter and the circle under a hovered role. False
// means that there is no living role to show; true is returned for a valid role even when nothing
// could be drawn.
bool CGameManagers::DrawHoveredRoleHud(int32_t id)
{
    const CRoleManager* roles = GetRoleManager();
    CActionRole* role = roles ? roles->FindRole(id) : nullptr;
    auto* fighter = dynamic_cast<CCombatRole*>(role);
    if (!role || (fighter && fighter->IsDead())) return false;
    CGraphicsManager* graphics = GetGraphicsManager();
    const CZOLTMap* map = GetCurrentMap();
    // The role itself is valid, so the answer is true although there is no graphics manager or map
    // to draw with.
    if (!graphics || !map) return true;
    // Paired with PopAlpha at the end. Nothing returns in between, and a new early exit would have
    // to pop first or leave the alpha stack unbalanced.
    graphics->PushAlpha(1.0f);
    graphics->SetDrawLayer(4);
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = config ? config->GetRoleParam(role->GetCode()) : nullptr;
    // NPCs and roles that are not fighters skip the bar and the name but still get the circle.
    if (fighter && role->GetRoleKind() != kRoleNPC) {
        const uint32_t colour = static_cast<uint32_t>(FormulaRoleNameColor(fighter));
        const VyLib::IntPos p = graphics->GetUIPosition(kHoverBarPosition);
        if (const ImageRecord* bar = graphics->FindImage("EnemyHealthBar")) {
            // The UI position is the bar's centre, so half the image size is taken off. With a
            // centre of (400, 30) and an image of 200 by 20, the corner is (300, 20).
            const VyLib::IntPos corner(p.x - bar->GetWidth() / 2, p.y - bar->GetHeight() / 2);
            graphics->DrawImageByName("EnemyHealthBar", corner.x, corner.y, 0xffffffff);
            if (const ImageRecord* blood = graphics->FindImage("EnemyBloodBar")) {
                // The fill is centred on the same point by its own size, so it may be smaller than
                // the frame and still sit in its middle.
                const VyLib::IntPos from(p.x - blood->GetWidth() / 2, p.y - blood->GetHeight() / 2);
                const VyLib::IntPos to(from.x + blood->GetWidth(), from.y + blood->GetHeight());
                // The clamps keep the ratio valid: health below zero counts as 0, and a maximum of
                // 0 counts as 1, so there is no division by zero.
                DrawImageClipped(from, to, std::max(0, fighter->GetHP()), std::max(1, fighter->GetMaxHP()),
                                 "EnemyBloodBar", 0, 0xffffffff);
            }
            // The level starts at the right edge of the frame, level with its top, and is drawn
            // only when the frame image was found.
            graphics->DrawStyledTextColored(colour, kHoverLevelStyle, corner.x + bar->GetWidth(), corner.y,
                                            fighter->GetLevel());
        }
        const std::string name = param ? param->name : std::string();
        // The fighter's type is added to the base string number, so the format strings must lie in
        // the order of the type values. The name is empty when the role has no parameters.
        graphics->DrawStringStyledColored(colour, kHoverNameString + fighter->GetType(), kHoverNameStyle, p.x - 5, p.y,
                                          name.c_str());
    }
    graphics->SetDrawLayer(1);
    // The larger of the two sizes is the width of the circle; a role without parameters gets 30.
    const int32_t size = param ? std::max(param->size[0], param->size[1]) : 30;
    const int32_t height = static_cast<int32_t>(std::ceil(static_cast<float>(size) * map->GetScaleValue()));
    // The height is the width times the map's scale value, rounded up, and the box is centred on
    // the role. For a role at (100, 200), size 30 and scale 0.5, the height is 15 and the box runs
    // from (85, 193) to (115, 208) in map coordinates. MapRectToScreen then converts it for
    // drawing.
    const VyLib::IntRect circle(role->x - size / 2, role->y - height / 2, role->x - size / 2 + size,
                                role->y - height / 2 + height);
    graphics->DrawImageByNameStretched("SelectRoleCircle", map->MapRectToScreen(circle), 0xffffffff);
    // The circle was drawn on layer 1; layer 4 is set again so that whatever is drawn next does
    // not land there.
    graphics->SetDrawLayer(4);
    graphics->PopAlpha();
    return true;
}

void CGameManagers::SetTitleState(int32_t state)
{
    CVyWindowManager* windows = GetWindowManager();
    // The cast also guards against a screen 0 of another class, and a null screen simply casts to
    // null.
    if (auto* title = dynamic_cast<CTitleVyWindow*>(windows ? windows->FindScreen(0) : nullptr)) title->SetState(state);
}

void CGameManagers::SetGameOverMode(int32_t result)
{
    CVyWindowManager* windows = GetWindowManager();
    auto* screen = windows ? windows->FindScreen(CGameOverVyWindow::kScreenId) : nullptr;
    // The screen must already be registered under its id; otherwise the result is dropped.
    if (auto* gameOver = dynamic_cast<CGameOverVyWindow*>(screen)) gameOver->SetMode(result);
}

int32_t CGameManagers::GetEventFlagValue(int32_t flag) const
{
    const CEventFlagManager* flags = GetEventFlagManager();
    return flags ? flags->GetEventFlagValue(flag) : 0;
}

// The application's counter is cut to 32 bits, so compare differences rather than absolute values
// over very long runs.
uint32_t CGameManagers::GetFrameCount() const
{
    const CVyApplication* application = GetApplication();
    return application ? static_cast<uint32_t>(application->GetFrameCount()) : 0;
}

bool CGameManagers::HasHero() const { return Hero() != nullptr; }

void CGameManagers::HeroStoreSkillStart()
{
    if (CMainRole* hero = Hero()) hero->StoreSkillStart();
}

void CGameManagers::HeroStoreSkillStop(bool reset)
{
    if (CMainRole* hero = Hero()) hero->StoreSkillStop(reset);
}

void CGameManagers::HeroStoreSkillRelease(int32_t targetRole, const VyLib::IntPos& mapPoint)
{
    if (CMainRole* hero = Hero()) hero->StoreSkillRelease(targetRole, mapPoint);
}

// Takes a screen point, unlike HeroStoreSkillRelease, which takes a map point. The area's camera
// is passed along, or null when there is no game area.
void CGameManagers::HeroMoveToPoint(int32_t screenX, int32_t screenY)
{
    const CGameArea* area = GetGameArea();
    if (CMainRole* hero = Hero()) hero->MoveToPoint(screenX, screenY, 0, area ? area->GetCamera() : nullptr);
}

// (-1, -1) marks the absence of a hero.
VyLib::IntPos CGameManagers::GetHeroMoveTarget() const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetMoveTarget() : VyLib::IntPos(-1, -1);
}

// Needs both the walk help and the hero, and says no when either is missing, whereas
// IsWalkableScreenPoint says yes without a map. The check is made for this hero at that point, not
// for the bare pixel.
bool CGameManagers::HeroCanStandAt(const VyLib::IntPos& mapPoint) const
{
    CMapManager* maps = GetMapManager();
    const CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr;
    const CMainRole* hero = Hero();
    return help && hero && help->CanStandAt(*hero, mapPoint);
}

void CGameManagers::HeroApproachDropItem(int32_t dropItem)
{
    const CZOLTMap* map = GetCurrentMap();
    CMainRole* hero = Hero();
    VyLib::IntPos position;
    // The position is filled in by the lookup, and the hero sets off only when it succeeds, so an
    // item that has gone in the meantime causes no movement.
    if (map && hero && map->GetDropItemPosition(dropItem, position)) hero->ApproachRole(dropItem, position);
}
