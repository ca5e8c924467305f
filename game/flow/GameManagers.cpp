#include "game/flow/GameManagers.h"

#include <ois/OISKeyboard.h>

#include <memory>

#include "engine/app/CursorManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/GameConfig.h"
#include "game/flow/GameStateController.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/GameWindow.h"
#include "game/map/MapCamera.h"
#include "engine/files/ConfigFile.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/ActionRole.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "gui/VyWindowManager.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"

namespace {

CGameManagers g_programManagers;
// The managers of a running game that the program's calls made.
std::unique_ptr<CSceneObjManager> g_sceneObjManager;
std::unique_ptr<CRoleManager> g_roleManager;
std::unique_ptr<CEventFlagManager> g_flagManager;
std::unique_ptr<CGameDataManager> g_gameData;

CGameWindow* FindGameWindow()
{
    CVyWindowManager* windows = GetWindowManager();
    return windows ? dynamic_cast<CGameWindow*>(windows->FindScreen(CGameWindow::kScreenId)) : nullptr;
}
CGameManagers* g_installed = nullptr;

} // namespace

CGameManagers& GetGameManagers() { return g_installed ? *g_installed : g_programManagers; }
void SetGameManagers(CGameManagers* managers) { g_installed = managers; }

int32_t CGameManagers::GetPlayState() const
{
    const CGameStateController* controller = GetGameStateController();
    return controller ? controller->GetState() : 0;
}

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

void CGameManagers::ReportProgress(float fraction, const char* text, bool redraw)
{
    CGameConfig* config = GetGameConfig();
    if (CLoadingBar* bar = config ? config->GetLoadingBar() : nullptr) bar->SetProgress(fraction, text ? text : "", redraw);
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

void CGameManagers::CallScript(int32_t slot, const char* name, const std::vector<double>& args)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts || !scripts->HasScript(slot)) return;
    switch (args.size()) {
    case 0: scripts->CallFunction(slot, name); break;
    case 1: scripts->CallVoid1A(slot, name, args[0]); break;
    default: scripts->CallVoid2A(slot, name, args[0], args[1]); break;
    }
}

void CGameManagers::ApplyGameLevel()
{
    if (const CGameConfig* config = GetGameConfig()) SetGameLevel(config->GetDifficulty());
}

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

int32_t CGameManagers::GetConnectionMap(int32_t connection) const
{
    CMapManager* maps = GetMapManager();
    const MapConnection* record = maps ? maps->GetConnection(connection) : nullptr;
    return record ? record->ownerMap : -1;
}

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

VyLib::IntPos CGameManagers::ScreenToMap(int32_t x, int32_t y) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map ? VyLib::IntPos(map->ScreenXToMapX(x), map->ScreenYToMapY(y)) : VyLib::IntPos(x, y);
}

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

void CGameManagers::ChangeMap(int32_t mapId)
{
    CMapManager* maps = GetMapManager();
    if (!maps) return;
    maps->ChangeMap(mapId);
    CSceneObjManager* scene = GetSceneObjManager();
    if (!scene) return;
    if (CZOLTWalkHelpMap* help = maps->GetCurrentWalkHelp()) help->SetObjectQuery(scene);
    scene->LoadSceneObjList();
    scene->LoadMapSceneObjects();
    scene->CreateSpriteObject();
    if (const CZOLTMap* map = maps->GetCurrentMap()) {
        const VyLib::IntPos centre = map->GetMapPoint();
        scene->UpdateVisibleSet(centre.x, centre.y);
    }
}

void CGameManagers::CreateStateAndWorldManagers()
{
    if (!GetSceneObjManager()) g_sceneObjManager = std::make_unique<CSceneObjManager>();
    if (!GetRoleManager()) g_roleManager = std::make_unique<CRoleManager>();
    // The director outlives the game: the application deletes it.
    if (!CCombatDirector::GetSingletonPtr()) new CCombatDirector;
    if (!GetEventFlagManager()) {
        g_flagManager = std::make_unique<CEventFlagManager>();
        g_flagManager->SetMissionNotifier(
            [](int32_t kind, int32_t flag) { GetGameManagers().NotifyMission(kind, flag); });
    }
}

void CGameManagers::CreateGameData()
{
    if (!CGameDataManager::GetSingletonPtr()) g_gameData = std::make_unique<CGameDataManager>();
}

void CGameManagers::LoadGameData()
{
    if (CGameDataManager* data = CGameDataManager::GetSingletonPtr()) data->LoadAll();
}

void CGameManagers::DestroyGameManagers()
{
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Reset();
    // The roles leave the scene's lists before the scene goes.
    g_roleManager.reset();
    g_sceneObjManager.reset();
    g_flagManager.reset();
    g_gameData.reset();
}

void CGameManagers::UpdateSceneObjects()
{
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->Update();
}

void CGameManagers::UpdateRoles()
{
    if (CRoleManager* roles = GetRoleManager()) roles->Update();
}

void CGameManagers::ClearForMapChange()
{
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Reset();
    if (CRoleManager* roles = GetRoleManager()) roles->RemoveMapRoles();
}

void CGameManagers::LoadMapObjects(int32_t)
{
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Start();
}

void CGameManagers::AddAutoRecords(int32_t mapId)
{
    CCombatDirector* director = CCombatDirector::GetSingletonPtr();
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!director || !data) return;
    const auto npcs = data->GetMapAutoNPCTable().equal_range(mapId);
    for (auto it = npcs.first; it != npcs.second; ++it) director->AddAutoNPC(it->second.first, false);
    const auto enemies = data->GetMapAutoEnemyTable().equal_range(mapId);
    for (auto it = enemies.first; it != enemies.second; ++it) {
        MapEnemyData& row = *it->second.second;
        if (row.enemyCol9 == 1) row.remaining = row.count;
        director->AddAutoEnemy(it->second.first, false);
    }
    const auto lairs = data->GetMapAutoBornPosTable().equal_range(mapId);
    for (auto it = lairs.first; it != lairs.second; ++it) {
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

void CGameManagers::ResumeCombatDirector()
{
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Begin();
}

void CGameManagers::ClearTemporaryFlags()
{
    if (CEventFlagManager* flags = GetEventFlagManager()) flags->ClearTemporaryFlags();
}

void CGameManagers::ApplyFlagChanges(uint32_t)
{
    if (CEventFlagManager* flags = GetEventFlagManager()) flags->ApplyPendingChanges();
}

void CGameManagers::DrawSceneLayer(int32_t layer)
{
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->DrawLayer(layer);
}

void CGameManagers::DrawRoleShadows()
{
    if (CRoleManager* roles = GetRoleManager()) roles->DrawShadows();
}

void CGameManagers::DrawAllOverlays()
{
    if (CRoleManager* roles = GetRoleManager()) roles->DrawRoleOverlays();
}

void CGameManagers::DrawRoleTexts()
{
    if (CRoleManager* roles = GetRoleManager()) roles->DrawRoleTexts();
}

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
    if (CSceneObjManager* scene = GetSceneObjManager()) scene->UpdateVisibleSet(centre.x, centre.y);
}

void CGameManagers::RenderMap()
{
    if (CMapManager* maps = GetMapManager()) maps->Render();
}

void CGameManagers::LoadConnectionTable()
{
    const CGameConfig* config = GetGameConfig();
    CMapManager* maps = GetMapManager();
    std::string file;
    if (config && maps && config->GetResourceFile().GetStringTo("MapConnectDataFile", file))
        maps->LoadConnectionTable(file);
}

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
