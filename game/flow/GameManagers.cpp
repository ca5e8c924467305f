/*
 * Connects the game flow with the managers of maps, roles, scene objects, scripts, windows and
 * graphics. The methods look their manager up at the time of the call, and where it is missing
 * they do nothing or give a neutral answer, so the flow needs no tests of its own. Three managers
 * are owned here: scene objects, roles and game data. They are made on request only where none
 * exists yet and are released together by DestroyGameManagers. Callers reach the object through
 * GetGameManagers, behind which SetGameManagers can put another one.
 */
#include "game/flow/GameManagers.h"

#include <OGRE/OgreCamera.h>
#include <OGRE/OgreSceneManager.h>
#include <OGRE/OgreSceneNode.h>
#include <ois/OISKeyboard.h>

#include <memory>

#include "effects/objects/Vy3DObj.h"
#include "engine/app/CursorManager.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/FormulaBridge.h"
#include "game/flow/GameConfig.h"
#include "game/flow/GameStateController.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/TitleVyWindow.h"
#include "game/flow/GameWindow.h"
#include "game/map/MapCamera.h"
#include "engine/files/ConfigFile.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/data/GameDataManager.h"
#include "game/roles/ActionRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "gui/VyWindowManager.h"
#include "script/LuaScriptManager.h"

namespace {

CGameManagers g_programManagers;
// The managers of a running game that the program's calls made.
std::unique_ptr<CSceneObjManager> g_sceneObjManager;
std::unique_ptr<CRoleManager> g_roleManager;
std::unique_ptr<CGameDataManager> g_gameData;

CEngineAdapter* Engine()
{
    const CVyApplication* application = GetApplication();
    return application ? application->GetEngineAdapter() : nullptr;
}

// Null both without a role manager and while it has no main role, so callers test one pointer for
// the two cases.
CMainRole* Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

// The file the resource registry names under a key; empty when none.
std::string RegistryFile(const char* key)
{
    std::string file;
    if (const CGameConfig* config = GetGameConfig()) config->GetResourceFile().GetStringTo(key, file);
    return file;
}

// The cast gives null when the screen under this id is of another class, so a result is always a
// real game window.
CGameWindow* FindGameWindow()
{
    CVyWindowManager* windows = GetWindowManager();
    return windows ? dynamic_cast<CGameWindow*>(windows->FindScreen(CGameWindow::kScreenId)) : nullptr;
}
// Not owned: the installed object must outlive its use here, until another one or null is set.
// Null brings g_programManagers back.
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
    // Without a controller nothing holds the game back: acting is allowed, just as IsHalted
    // answers false.
    return !controller || controller->CanAct();
}

bool CGameManagers::IsClockStopped() const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    // Without graphics the clock counts as stopped, the same as with a time scale of 0.
    return !graphics || graphics->GetTimeScale() == 0;
}

void CGameManagers::SetLoadingShown(bool shown)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetLoadingShown(shown);
}

void CGameManagers::SetHasPartner(bool hasPartner)
{
    // The controller keeps the partner's presence as its control flag 0.
    if (CGameStateController* controller = GetGameStateController()) controller->SetControlFlag0(hasPartner);
}

void CGameManagers::SetGameLoading(bool loading)
{
    if (CGameStateController* controller = GetGameStateController()) controller->SetGameLoading(loading);
}

void CGameManagers::ReportProgress(float fraction, const char* text, bool redraw)
{
    CGameConfig* config = GetGameConfig();
    // The bar is null until CreateGlobalObjects has made it; reports before that are dropped. A
    // null text goes on as an empty one.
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
    // A slot without a script is passed over quietly, so callers need not know whether one was
    // loaded.
    if (!scripts || !scripts->HasScript(slot)) return;
    // The number of arguments picks the call. Sizes 0, 1 and 6 have their own cases, so the
    // default has at least two entries and may read args[0] and args[1].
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

void CGameManagers::CallScriptQuiet(int32_t slot, const char* name, const std::vector<double>& args)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts || !scripts->HasScript(slot)) return;
    // This call hands over exactly one number: 0.0 for an empty list, otherwise the first entry.
    scripts->CallVoid1Quiet(slot, name, args.empty() ? 0.0 : args[0]);
}

bool CGameManagers::HasCurrentMap() const { return GetCurrentMap() != nullptr; }

CZOLTMap* CGameManagers::GetCurrentMap() const
{
    const CMapManager* maps = GetMapManager();
    // Null stands both for no map manager and for no current map; the map queries below rely on
    // that single test.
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
    // The answer is the record's owner map, not a map found from the arrival point; -1 when the
    // connection is unknown.
    return record ? record->ownerMap : -1;
}

bool CGameManagers::GetConnectionArrival(int32_t connection, VyLib::IntPos& arrival) const
{
    CMapManager* maps = GetMapManager();
    const MapConnection* record = maps ? maps->GetConnection(connection) : nullptr;
    // On false the caller's arrival is left as it was.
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
    // Without a map there is nothing to convert by, and the screen point comes back unchanged.
    return map ? VyLib::IntPos(map->ScreenXToMapX(x), map->ScreenYToMapY(y)) : VyLib::IntPos(x, y);
}

bool CGameManagers::IsWalkableScreenPoint(int32_t x, int32_t y) const
{
    const CZOLTMap* map = GetCurrentMap();
    // Without a map every point counts as walkable.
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
    // The switch comes first, because the walk help and the map point read further down must
    // belong to the new map. Without a scene manager the map still changes and only the scene part
    // is left out.
    maps->ChangeMap(mapId);
    CSceneObjManager* scene = GetSceneObjManager();
    if (!scene) return;
    // The walk help is fetched from the map manager after the switch, so the new one has to be
    // given the scene it asks about objects.
    if (CZOLTWalkHelpMap* help = maps->GetCurrentWalkHelp()) help->SetObjectQuery(scene);
    scene->LoadSceneObjList();
    scene->LoadMapSceneObjects();
    scene->CreateSpriteObject();
    if (const CZOLTMap* map = maps->GetCurrentMap()) {
        const VyLib::IntPos centre = map->GetMapPoint();
        // Comes last, so that the visible set is chosen from the lists and sprites loaded just
        // above.
        scene->UpdateVisibleSet(centre.x, centre.y);
    }
}

void CGameManagers::CreateStateAndWorldManagers()
{
    // Only a missing manager is made: a second call changes nothing, and one made elsewhere stays
    // with its owner. The scene comes before the roles, the reverse of the order in
    // DestroyGameManagers.
    if (!GetSceneObjManager()) g_sceneObjManager = std::make_unique<CSceneObjManager>();
    if (!GetRoleManager()) g_roleManager = std::make_unique<CRoleManager>();
}

// Releases only the managers held in this file; one that was made elsewhere is not touched.
// Calling it with nothing made does no harm, since resetting an empty pointer has no effect.
void CGameManagers::DestroyGameManagers()
{
    // The roles leave the scene's lists before the scene goes; the game
    // data outlives every role that reads it.
    g_roleManager.reset();
    g_sceneObjManager.reset();
    g_gameData.reset();
}

void CGameManagers::CreateGameData()
{
    if (!CGameDataManager::GetSingletonPtr()) g_gameData = std::make_unique<CGameDataManager>();
}

void CGameManagers::LoadGameData()
{
    // Reads nothing unless a game data object exists, so CreateGameData has to run first.
    if (CGameDataManager* data = CGameDataManager::GetSingletonPtr()) data->LoadAll();
}

void CGameManagers::LoadRoleParams()
{
    CGameConfig* config = GetGameConfig();
    const std::string file = RegistryFile("RoleParamListFile");
    // The name is empty when the registry lacks the key; then nothing is loaded and the parameters
    // stay as they are.
    if (config && !file.empty()) config->LoadRoleParams(file);
}

void CGameManagers::CreateHero()
{
    // The role manager makes the hero, so CreateStateAndWorldManagers has to run before this.
    if (CRoleManager* roles = GetRoleManager()) roles->CreateMainRole(0, 0, -1);
}

void CGameManagers::LoadAIParams()
{
    CGameConfig* config = GetGameConfig();
    const std::string file = RegistryFile("CommonAIListFile");
    if (config && !file.empty()) config->LoadAIParams(file);
}

void CGameManagers::StopParty()
{
    // Only the main role is told to stop here.
    if (CMainRole* hero = Hero()) hero->StopMove();
}

bool CGameManagers::GetHeroPosition(VyLib::IntPos& position) const
{
    const CMainRole* hero = Hero();
    // On false the position is left as it was, so callers must test the result before they use it.
    if (!hero) return false;
    position = VyLib::IntPos(hero->x, hero->y);
    return true;
}

void CGameManagers::CameraFollowHero(CMapCamera* camera, bool snap)
{
    const CMainRole* hero = Hero();
    // The camera is given the role's id, not a pointer to the role.
    if (camera && hero) camera->SetFollowRole(hero->GetId(), snap);
}

void CGameManagers::SetHeroScale(float factor)
{
    const CMainRole* hero = Hero();
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = hero && config ? config->GetRoleParam(hero->GetCode()) : nullptr;
    // The factor is applied to the scale from the role's parameters, not to the model's present
    // one, so repeated calls do not add up: scale 1.2 with factor 1.5 gives 1.8 each time, and
    // factor 1 brings 1.2 back.
    if (param && hero->GetModel()) hero->GetModel()->SetScale(param->scale * factor);
}

void CGameManagers::PlaceHeroAt(CMapCamera* camera, const VyLib::IntPos& arrival)
{
    CMainRole* hero = Hero();
    if (!hero) return;
    hero->MoveTo(arrival.x, arrival.y, false);
    hero->StopMove();
    // Runs after the move, so that the map looks at the place of arrival and not at the one the
    // hero left.
    if (CZOLTMap* map = GetCurrentMap()) map->UpdateConnectionUnderRole();
    // The camera is optional: without one the hero has been placed all the same.
    if (!camera) return;
    camera->MoveTo(arrival.x, arrival.y, true);
    // The flag asks for a snap, as in CameraFollowHero, so the camera does not glide over from its
    // old place.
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

void CGameManagers::ClearForMapChange()
{
    if (CRoleManager* roles = GetRoleManager()) roles->RemoveMapRoles();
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
    // An unknown id and a missing role manager both give false and leave the position untouched.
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
    CMapManager* maps = GetMapManager();
    const std::string file = RegistryFile("MapConnectDataFile");
    // Needs the map manager as well as a registry entry; with either missing, no connections are
    // loaded here.
    if (maps && !file.empty()) maps->LoadConnectionTable(file);
}

bool CGameManagers::GetZoom(float& zoom) const
{
    const CGameWindow* window = FindGameWindow();
    // Without the game window zoom keeps the caller's value, which can therefore serve as a
    // default.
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
    // The sense is turned round: hiding the scene switches the engine-only frame on, showing it
    // switches it off. This works without an Ogre engine too, unlike the step below.
    if (CVyApplication* application = GetApplication()) application->SetEngineOnlyFrame(!shown);
    auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine());
    // The second argument of setVisible passes the state down the whole node tree. Showing the
    // scene thus also shows objects that had been hidden one by one.
    if (Ogre::SceneManager* scene = engine ? engine->GetSceneManager() : nullptr)
        scene->getRootSceneNode()->setVisible(shown, true);
}

void CGameManagers::SetCameraFieldOfView(float radians)
{
    auto* engine = dynamic_cast<COgreEngineAdapter*>(Engine());
    // Sets the vertical angle, in radians: 45 degrees are about 0.785. An engine adapter that is
    // not the Ogre one has no camera to offer here, and the call does nothing.
    if (Ogre::Camera* camera = engine ? engine->GetCamera() : nullptr) camera->setFOVy(Ogre::Radian(radians));
}

void CGameManagers::SetAmbientLight(int32_t r, int32_t g, int32_t b)
{
    if (CEngineAdapter* engine = Engine()) engine->SetAmbientLight(r, g, b);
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

void CGameManagers::GetHeroSkillParams(int32_t skill, int32_t values[5]) const
{
    const CMainRole* hero = Hero();
    const SkillData* record = hero ? hero->GetSkill(skill) : nullptr;
    // All five values are written in any case, with zeros when there is no hero or he lacks the
    // skill, so the caller need not clear the array. It must have room for five.
    for (int32_t i = 0; i < 5; ++i) values[i] = record ? record->skillParams[i] : 0;
}

void CGameManagers::SetTitleState(int32_t state)
{
    CVyWindowManager* windows = GetWindowManager();
    // The title is looked up as screen 0; the cast leaves the call without effect if another class
    // of window sits there.
    if (auto* title = windows ? dynamic_cast<CTitleVyWindow*>(windows->FindScreen(0)) : nullptr) title->SetState(state);
}
