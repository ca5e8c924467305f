/*
 * Drives a running game: it turns mouse and keys into commands for the hero, changes maps, and
 * updates and draws each frame by calling the service interfaces in a set order. Mouse presses are
 * only stored when they arrive; Update acts on them first, then runs the session step and picks
 * the cursor. Map changes are likewise only requested, and UpdateSession carries them out once the
 * map is ready and no dialog is open; a saved game is loaded in the middle of such a change.
 * Shortcut slots hold copies of what the hero owns and are checked against him again as the
 * session runs. The object is constructed first, then LoadData and GameStart follow, before frames
 * are run.
 */
#include "game/flow/session/GameArea.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/EngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/math/GameMath.h"
#include "game/data/RageController.h"
#include "game/flow/session/CursorPicker.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/services/CombatServices.h"
#include "game/flow/session/services/EffectServices.h"
#include "game/flow/session/GameEffect2DHost.h"
#include "game/flow/session/services/GameLife.h"
#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/flow/session/services/MapServices.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/flow/session/services/RoleServices.h"
#include "game/flow/session/services/SaveServices.h"
#include "game/flow/session/services/ScreenServices.h"
#include "game/flow/session/services/StoryServices.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapCamera.h"
#include "game/flow/session/GameMapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "gui/DragDropManager.h"
#include "gui/VyWindowManager.h"
#include "platform/MessageBox.h"
#include "script/StoryPlayer.h"

namespace {

CGameArea* g_gameArea = nullptr;
const VyLib::IntPos kNoMarker(-1, -1);
constexpr const char* kMarkerSprite = "../Effect/sign.Sprite";
// Interface positions: the marker's picture size and its size on the screen.
constexpr int32_t kMarkerPictureSizePosition = 122;
constexpr int32_t kMarkerSizePosition = 123;
// The cursor while the shop window trades.
constexpr int32_t kShopBusyCursor = 15;
// Drag sources whose items may be dropped on the map: the bag, the equipment.
constexpr int32_t kBagDragSource = 1;
constexpr int32_t kEquipDragSource = 2;
// A held button repeats its walk 500 + 50 ms after the press, then every 50 ms.
constexpr uint32_t kFirstRepeatDelay = 500;
constexpr uint32_t kRepeatInterval = 50;

void SelectLayer(int32_t layer)
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->SetDrawLayer(layer);
}

// The map camera's questions, answered by the game's managers.
class GameCameraHost : public CMapCameraHost {
public:
    // Keeps its own copy of the services, so the host depends on what they point to and not on the
    // struct it was given.
    explicit GameCameraHost(const CGameServices& services) : m_services(services) {}
    CZOLTMap* GetCurrentMap() const override { return m_services.maps->GetCurrentMap(); }
    bool FindRolePosition(int32_t roleId, VyLib::IntPos& position) const override
    {
        return m_services.roles->FindRolePosition(roleId, position);
    }
    bool GetZoom(float& zoom) const override { return m_services.screen->GetZoom(zoom); }
    void SetZoom(float zoom) override { m_services.screen->SetZoom(zoom); }

private:
    CGameServices m_services;
};

} // namespace

CGameArea* GetGameArea() { return g_gameArea; }

CGameArea::CGameArea(const CGameServices& services) : m_services(services)
{
    // Set before anything else is built, so that code called from the steps below can already
    // reach the game through GetGameArea.
    g_gameArea = this;
    m_mapHost = std::make_unique<CGameMapHost>(*this, m_services);
    SetMapHost(m_mapHost.get());
    m_effectHost = std::make_unique<CGameEffect2DHost>();
    SetEffect2DHost(m_effectHost.get());
    CMainRole::SetStoreSkillReadyHandler([this](int32_t linkedSkill) { OnStoreSkillReady(linkedSkill); });
    // The pointer is not kept here: LoadData and the destructor reach the controller through
    // GetGameStateController, and the destructor deletes it.
    if (!GetGameStateController()) new CGameStateController;
    m_services.life->CreateStateAndWorldManagers();
    if (!GetMapManager()) {
        new CMapManager;
        // Remembers that this map manager was made here. The destructor deletes it only then; one
        // that existed before the game is left standing.
        m_ownsMapManager = true;
    }
    m_services.play->ReportProgress(0.03f, "Loading combat data", true);
    m_services.life->CreateGameData();
    m_services.play->ReportProgress(0.05f, "Loading mission data", true);
    m_services.life->CreateMissions();
    m_story = std::make_unique<CStoryPlayer>();
    m_services.play->ReportProgress(0.1f, "Loading attack data", true);
    m_services.life->CreateAttacksAndBullets();
}

// Takes the game down in dependency order. The title script gets its last call while the managers
// still stand, handlers that point at this object are removed from lists that may outlive it, and
// owners go after what uses them. Moving a step can leave a callback or a pointer to something
// already destroyed.
CGameArea::~CGameArea()
{
    m_services.story->CallScript(kTitleSlot, "EndNameTitleLua");
    // The rage controller was given the picker's raw pointer, so it goes before the picker.
    m_rage.reset();
    m_picker.reset();
    *m_alive = false;
    // A hero that outlives the game forgets the game's handlers.
    RegisterHandler(false);
    m_services.hero->SetHeroTechnicalHook(nullptr);
    // A map that outlives the game (its map manager is not the game's own)
    // forgets the game's handler.
    if (CZOLTMap* map = m_services.maps->GetCurrentMap())
        map->BlockedConnectionEvent().Remove(this, &CGameArea::OnBlockedConnection);
    if (m_ownsMapManager) delete GetMapManager();
    // The camera works through its host by reference, so the host must be the last of the two to
    // go.
    m_camera.reset();
    m_cameraHost.reset();
    m_services.life->DestroyGameManagers();
    m_story.reset();
    if (CGameStateController* controller = GetGameStateController()) {
        // The game's handlers are taken off before the controller is deleted, so that nothing on
        // its way out can call back into this object.
        controller->stateChangeHandlers.Remove(this, &CGameArea::OnChangeState);
        controller->SetRageCancel(nullptr);
        delete controller;
    }
    mapChangedHandlers.Destroy();
    prescriptionHandlers.Destroy();
    stackedItemHandlers.Destroy();
    equipSkillHandlers.Destroy();
    SetMapHost(nullptr);
    SetEffect2DHost(nullptr);
    // Cleared only while it still names this object, so that a game area constructed later keeps
    // its place.
    if (g_gameArea == this) g_gameArea = nullptr;
    CMainRole::SetStoreSkillReadyHandler(nullptr);
}

// Loads the data in the order its parts need each other and reports progress from 0.12 up to 0.56.
// The hero exists before his events are hooked, the picker before the rage controller that uses
// it, the camera host before the camera. It returns 100 in every case.
int32_t CGameArea::LoadData()
{
    const CGameServices& m = m_services;
    m.play->SetLoadingShown(true);
    m.play->ReportProgress(0.12f, "Loading attribute data", true);
    m.combat->LoadGameData();
    m.play->ReportProgress(0.13f, "Loading the role list", true);
    m.roles->LoadRoleParams();
    m.story->LoadScript(kFormulaSlot, "../Data/Lua/combatFormula.lua");
    m.combat->ApplyGameLevel();
    m.play->ReportProgress(0.14f, "Loading the hero", true);
    // The hero's model moves the bar on by a third of what is left (to 43 %):
    // the steps after it report from there on, so the bar never goes back.
    m.roles->CreateHero();
    RegisterHandler(true);
    m.hero->SetHeroTechnicalHook([this](int32_t skill) { OnTechnicalTarget(skill); });
    m.play->ReportProgress(0.44f, "Loading AI", true);
    m.roles->LoadAIParams();
    m.play->ReportProgress(0.46f, "Loading map connections", true);
    m.maps->LoadConnectionTable();
    m.play->ReportProgress(0.48f, "Loading the attribute renderer", true);
    m.play->ReportProgress(0.5f, "Loading bullet attributes", true);
    m.combat->LoadBulletData();
    m_picker = std::make_unique<CCursorPicker>(m);
    // In binary -3 has every bit set but the one worth 2. No hover kind uses that bit, so dropped
    // items (4), roles (8), NPCs (16) and map objects (128) can all be picked.
    m_picker->SetMask(-3);
    m.play->ReportProgress(0.52f, "Loading the rage interface", true);
    m_rage = std::make_unique<RageController>(m_picker.get());
    // The controller tells the end of a rage through this handler, so OnRage(false) is where the
    // hero's rage and its start time are cleared.
    m_rage->SetEndHandler([this] { OnRage(false); });
    m.play->ReportProgress(0.54f, "Creating the camera", true);
    if (CGameStateController* controller = GetGameStateController()) {
        AddEventHandler(controller->stateChangeHandlers, this, &CGameArea::OnChangeState);
        // The controller may ask for a cancel at a time when no rage runs; the test keeps
        // CancelRage from touching effects and buffs then.
        controller->SetRageCancel([this] {
            if (m_services.hero->IsHeroRaging()) CancelRage();
        });
    }
    m_cameraHost = std::make_unique<GameCameraHost>(m);
    m_camera = std::make_unique<CMapCamera>(*m_cameraHost);
    if (CGraphicsManager* graphics = GetGraphicsManager()) m_marker = graphics->CreateSprite(kMarkerSprite, true, 0);
    m.play->ReportProgress(0.55f, "Running the global and mission scripts", true);
    m.story->LoadScript(kGlobalSlot, "../Data/Lua/globalEvent.lua");
    m.story->LoadScript(kMissionSlot, "../Data/Lua/MissionFunction.lua");
    m.story->LoadScript(kTitleSlot, "../Data/Lua/NameTitle.lua");
    m.play->ReportProgress(0.56f, "", true);
    // Called after the title script is loaded into its slot, as the function lives there.
    m.story->CallScript(kTitleSlot, "InitNameTitleLua");
    return 100;
}

// Starts either a loaded or a new game. With a readable load slot it only asks for the slot's map:
// the slot stays set, and ChangeMapNow loads the saved game once that map stands. Otherwise the
// global script's GameStart begins the new game and the play clock starts from now.
void CGameArea::GameStart()
{
    const CGameServices& m = m_services;
    if (m.saves->GetLoadSlot() != -1) {
        const int32_t mapId = m.saves->GetLoadSlotMap();
        if (mapId != -1) {
            RequestMapChange(mapId);
            return;
        }
        // A slot that cannot be read would leave the game without a map: a
        // new game starts instead.
        m.saves->CancelLoad();
    }
    m.story->CallScript(kGlobalSlot, "GameStart");
    m.saves->StartPlayClock(CurrentRealTime());
    m.play->SetGameLoading(false);
}

void CGameArea::ExitGame()
{
    m_gameEnded = true;
    // A save that was asked for but not yet made is dropped, so none is written after the game has
    // ended.
    m_autoSaveRequested = false;
    m_services.story->CallScript(kGlobalSlot, "ExitGame");
}

void CGameArea::SetCursorPicker(std::unique_ptr<CCursorPicker> picker) { m_picker = std::move(picker); }

// The press position is not used: when the click is acted on, RunClickStep takes the pointer's
// position from m_mouse.
void CGameArea::OnLeftPress(int32_t, int32_t) { StorePress(m_leftClick); }

void CGameArea::OnRightPress(int32_t, int32_t) { StorePress(m_rightClick); }

void CGameArea::StorePress(uint32_t& click)
{
    // The frame number also serves as the mark that a click waits: Update looks for a value other
    // than 0 and sets it back to 0 when the click is done.
    click = m_services.screen->GetFrameCount();
    // What holds the game as the button goes down keeps the click: the
    // press on a window's close button closes that window alone, whatever
    // lies behind it once it has gone.
    m_pressHeld = m_pressHeld || IsInputHeld();
}

void CGameArea::OnMiddlePress(int32_t, int32_t) {}

// Asks for a change of map; nothing is left or loaded yet. UpdateSession makes the change once
// m_mapReady is set and no dialog is open. A mapId of -1 skips the map checks and withdraws the
// pending change, unless a saved game waits to be loaded. False means that the request was refused
// and the pending state is unchanged.
bool CGameArea::RequestMapChange(int32_t mapId)
{
    if (RefusedForWaitingLoad(mapId, "the change to map " + std::to_string(mapId))) return false;
    // Only a request made while a map is being entered counts toward the chain. This ends a ring
    // of maps whose entry scripts send the hero on to one another without end.
    if (m_changingMap && mapId != -1 && m_chainedChanges >= kMostChainedMapChanges) {
        LogLine("Game area: map %d asked for map %d as it was entered, after %d maps in a row that each asked for the "
                "next; the change is refused and the game stays on map %d",
                m_pendingMap, mapId, static_cast<int>(m_chainedChanges), m_pendingMap);
        return false;
    }
    if (mapId != -1 && !AcceptMap(mapId)) return false;
    m_services.play->SetLoadingBase(0.0f);
    m_pendingMap = mapId;
    m_mapReady = false;
    // Tells UpdateSession that m_pendingMap now names a new request and must not be cleared when
    // the running change returns.
    if (m_changingMap) m_askedDuringChange = true;
    SetInputBlocked(true);
    return true;
}

// Sends the hero to a connection. When it lies on the current map only the connection is left
// pending; otherwise a change to its map is requested too. The connection is stored last, after
// each check has passed, so a refusal leaves no connection pending without its map.
bool CGameArea::GoToMapConnect(int32_t destination, int32_t origin)
{
    const int32_t owner = m_services.maps->GetConnectionMap(destination);
    if (owner == -1 || !AcceptMap(owner)) return false;
    if (RefusedForWaitingLoad(owner, "connection " + std::to_string(destination) + " on map " +
                                         std::to_string(owner)))
        return false;
    if (owner != m_services.maps->GetCurrentMapId() && !RequestMapChange(owner)) return false;
    m_pendingConnection = destination;
    m_connectionOrigin = origin;
    SetInputBlocked(true);
    return true;
}

// While a saved game waits for its map, a change to another map would pull that map away from
// under it. Only the load's own map passes; -1 from GetWaitingLoadMap means that no load waits and
// nothing is refused.
bool CGameArea::RefusedForWaitingLoad(int32_t mapId, const std::string& what) const
{
    const int32_t loadMap = m_services.saves->GetWaitingLoadMap();
    if (loadMap == -1 || mapId == loadMap) return false;
    LogLine("Game area: a saved game waits to be loaded on map %d; %s is refused", loadMap, what.c_str());
    return true;
}

bool CGameArea::AcceptMap(int32_t mapId)
{
    std::string why;
    if (m_services.maps->IsMapListed(mapId, why)) return true;
    // The insert reports whether the id is new to the set, so a map that is asked for again and
    // again is logged once.
    const bool firstTime = m_refusedMaps.insert(mapId).second;
    // With no map to stay on (the game's first map) the game cannot go on:
    // the player reads why (the log keeps the box), and the next frame goes
    // back to the title.
    if (!m_services.maps->HasCurrentMap() && m_pendingMap == -1 && !m_leaveForRefusedMap) {
        // Set so that a second refusal before the return to the title shows no second box.
        // UpdateSession reads and clears it.
        m_leaveForRefusedMap = true;
        // A load that asked for the map ends with the game.
        if (m_services.saves->GetLoadSlot() != -1) m_services.saves->CancelLoad();
        Sys::ShowMessageBox(why + ".", std::string(), Sys::MessageBoxButtons::Ok, Sys::MessageBoxIcon::Error);
    } else if (firstTime) {
        LogLine("%s", why.c_str());
    }
    return false;
}

void CGameArea::SetInputBlocked(bool blocked)
{
    // Acts on a change only. Blocking lets go of a held button; unblocking does not take the hold
    // up again, so the player has to press anew.
    if (blocked == m_inputBlocked) return;
    m_inputBlocked = blocked;
    if (blocked) SetMouseHeld(false);
}

// Starts or ends the hold of a mouse button. A start forgets the role of the last press, notes the
// time from which repeats are counted and begins the hero's charge. An end also cancels a drag,
// but leaves m_pressedRole as it is.
void CGameArea::SetMouseHeld(bool held)
{
    m_buttonHeld = held;
    m_nextTrackingTime = 0;
    if (held) {
        m_pressedRole = -1;
        m_pressTime = CurrentGameTime();
        m_services.hero->HeroStoreSkillStart();
        return;
    }
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    // Let go with no release (a notice paused the game, the pointer left
    // the window): a full charge waits for the next release, which still
    // aims at the foe the button was pressed on.
    m_services.hero->HeroStoreSkillStop(false);
}

// Carries out a stored click as the first command that fits: a knock-away on the hovered role, an
// attack toward the pointer with Shift, a dropped item, a role, a held attack, a map object, and
// last a walk. Each one that fits returns, so the order of the blocks is the order of priority.
// UpdateHover must have run just before.
void CGameArea::RunClickStep()
{
    const CGameServices& m = m_services;
    if (m_inputBlocked || !m.maps->HasCurrentMap() || !m.hero->HasHero()) return;
    const int32_t hovered = m_picker ? m_picker->GetHoveredRole() : -1;
    // A knock-away returns before SetMouseHeld, so the button does not count as held: no charge
    // starts and no walk is repeated.
    if (hovered != -1 && m.hero->HeroKnockAwayClick(hovered, m_mouse.x, m_mouse.y)) {
        m.story->CallScript(kTitleSlot, "AddKnockAwayCount");
        return;
    }
    // With both buttons stored in one frame there is a single step, and it counts as a right
    // click.
    m.hero->HeroBindButtonSkill(m_rightClick != 0);
    SetMouseHeld(true);
    // Must come after SetMouseHeld(true), which sets the pressed role back to -1.
    m_pressedRole = hovered;
    if (m.screen->IsShiftDown() && m.hero->HeroAttackToward(m_mouse.x, m_mouse.y)) return;
    const int32_t dropItem = m_picker ? m_picker->GetHoveredDropItem() : -1;
    if (dropItem != -1) {
        m.hero->HeroApproachDropItem(dropItem);
        return;
    }
    if (hovered != -1) {
        m.hero->HeroTargetRole(hovered);
        return;
    }
    if (m.hero->HeroHoldAttack(m_mouse.x, m_mouse.y)) return;
    const int32_t mapObject = m_picker ? m_picker->GetHoveredMapObject() : -1;
    if (mapObject != -1) {
        m.hero->HeroMoveToMapObject(mapObject);
        return;
    }
    m.hero->HeroMoveToPoint(m_mouse.x, m_mouse.y);
    // The marker goes where the hero is really heading, which need not be the point clicked. If he
    // cannot stand there, no marker is shown.
    m_markerPosition = m.hero->GetHeroMoveTarget();
    if (!m.hero->HeroCanStandAt(m_markerPosition)) m_markerPosition = kNoMarker;
    if (m_markerPosition != kNoMarker && m_marker) m_marker->Play(1);
}

void CGameArea::OnRelease(int32_t x, int32_t y)
{
    // A press and its release can both arrive before the next Update. The release must wait for
    // its click; handled now, it would find nothing held, and the click would then start a hold
    // that no release ends.
    if (HasStoredClick()) {
        m_releaseAfterClick = true;
        m_releasePoint = VyLib::IntPos(x, y);
        return;
    }
    ReleaseStep(x, y);
}

// Ends a press: a drag is dropped on the map or cancelled; with no drag, the charge is released,
// and then an item or map object under the pointer is approached. While input is blocked nothing
// happens here, because SetInputBlocked has already let go of the button.
void CGameArea::ReleaseStep(int32_t x, int32_t y)
{
    if (m_inputBlocked) return;
    m_buttonHeld = false;
    m_nextTrackingTime = 0;
    const CGameServices& m = m_services;
    CDragDropManager* drag = GetDragDropManager();
    const bool dragging = drag && drag->IsDragging();
    if (!m.hero->HasHero()) {
        // With no hero nobody can lay the item down, so the drag is cancelled instead of being
        // left attached to the pointer.
        if (dragging) drag->CancelDrag(true);
        return;
    }
    const VyLib::IntPos point = m.maps->ScreenToMap(x, y);
    if (dragging) {
        const int32_t source = drag->GetDragSource();
        // Only items from the bag or the equipment can be laid on the ground; a drag from
        // elsewhere is cancelled.
        if (source == kBagDragSource || source == kEquipDragSource)
            drag->Drop([this, source, point](int32_t slot, const CDragDropManager::SourceCallback&) {
                return DropItemOnMap(source, slot, point);
            });
        else
            drag->CancelDrag(true);
        return;
    }
    // Let go where the foe it was pressed on no longer stands (it moved),
    // the charge is released at that foe.
    const int32_t hoveredRole = m_picker ? m_picker->GetHoveredRole() : -1;
    // Copied before the member is cleared, as it is needed once more below to decide whether the
    // release may take up things on the ground.
    const int32_t pressedRole = m_pressedRole;
    m.hero->HeroStoreSkillRelease(hoveredRole != -1 ? hoveredRole : pressedRole, point);
    m_pressedRole = -1;
    // A press on a foe strikes that foe: let go where it no longer stands
    // (it fell, or stepped off the pointer), the release takes up nothing
    // that lies or stands behind it, an item or the save statue.
    if (pressedRole != -1) return;
    const int32_t dropItem = m_picker ? m_picker->GetHoveredDropItem() : -1;
    if (dropItem != -1) m.hero->HeroApproachDropItem(dropItem);
    const int32_t mapObject = m_picker ? m_picker->GetHoveredMapObject() : -1;
    if (mapObject != -1) m.hero->HeroMoveToMapObject(mapObject);
}

// Lays a dragged item on the ground 50 units from the hero, along the angle between him and the
// pointer. How far away the pointer is makes no difference. With the hero at (400, 300), an angle
// of 0 gives (450, 300) and a quarter turn (400, 250), since y grows downward.
bool CGameArea::DropItemOnMap(int32_t source, int32_t slot, const VyLib::IntPos& mapPoint)
{
    const CGameServices& m = m_services;
    VyLib::IntPos hero;
    // Asked before the item is taken: once HeroTakeItemForDrop has handed it over, there must be a
    // place to put it.
    if (!m.hero->GetHeroPosition(hero)) return false;
    const int32_t item = m.hero->HeroTakeItemForDrop(source, slot);
    if (item == -1) return false;
    constexpr double kDropDistance = 50.0;
    const double a = AngleBetweenPoints(mapPoint, hero);
    const VyLib::IntPos at(static_cast<int32_t>(hero.x + std::cos(a) * kDropDistance),
                           static_cast<int32_t>(hero.y - std::sin(a) * kDropDistance));
    m.maps->AddDropItem(item, at);
    return true;
}

// Repeats the walk while a button is held. m_nextTrackingTime is 0 while nothing is held, else the
// time that the next interval is counted from. Pressed at 10000, it becomes 10500; the first
// repeat is due at 10550 and, if that frame is on time, the next at 10600.
void CGameArea::HeldButtonCommands(uint32_t t)
{
    if (!m_buttonHeld)
        m_nextTrackingTime = 0;
    else if (m_nextTrackingTime == 0)
        m_nextTrackingTime = m_pressTime + kFirstRepeatDelay;
    if (m_nextTrackingTime == 0 || t < m_nextTrackingTime + kRepeatInterval) return;
    // Set before the hover is looked at, so the interval also runs on while the pointer is over a
    // role and no command is given.
    m_nextTrackingTime = t;
    if (!m_picker || m_picker->GetHoveredRole() != -1) return;
    const int32_t dropItem = m_picker->GetHoveredDropItem();
    if (dropItem != -1)
        m_services.hero->HeroApproachDropItem(dropItem);
    else
        m_services.hero->HeroMoveToPoint(m_mouse.x, m_mouse.y);
}

namespace {

// The technical's id and the five numbers of the hero's skill record for it.
std::vector<double> TechnicalArgs(const CGameServices& services, int32_t technical)
{
    std::vector<double> args{double(technical)};
    // Starts as zeros, so the scripts get six numbers even for a technical for which the call
    // fills nothing in.
    int32_t values[5] = {0, 0, 0, 0, 0};
    services.hero->GetHeroSkillParams(technical, values);
    for (int32_t v : values) args.push_back(v);
    return args;
}

} // namespace

// Follows the hero's current technical, with -1 for none, and tells the scripts of each change.
// The old one is ended before the new one starts, and a repeat of the same value does nothing, so
// StartTechnical and EndTechnical come in pairs. ChangeMapNow passes -1 to close a running one
// before the map is left.
void CGameArea::OnTechnicalTarget(int32_t technical)
{
    if (technical == m_currentTechnical) return;
    const CGameServices& m = m_services;
    if (m_currentTechnical != -1) {
        m.story->CallScript(kGlobalSlot, "EndTechnical", TechnicalArgs(m, m_currentTechnical));
        if (m_currentTechnical == kFrontTechnical) {
            m.story->CallScript(kTitleSlot, "EndFrontTechnical");
            m.hero->AddHeroMonsterRecord();
        } else if (m_currentTechnical == kBackTechnical) {
            m.story->CallScript(kTitleSlot, "EndBackTechnical");
        }
    }
    if (technical != -1) m.story->CallScript(kGlobalSlot, "StartTechnical", TechnicalArgs(m, technical));
    m_currentTechnical = technical;
}

// Keeps the state of a rage, where a start time of 0 means that none runs. A second start during a
// rage only renews the time, so the script, the clock pause and the show are not begun twice. On
// an end, HeroEndRage is called in any case, but the hero is stopped only if a rage was running.
void CGameArea::OnRage(bool start)
{
    const CGameServices& m = m_services;
    if (start) {
        if (m_rageStartTime == 0) {
            m.story->CallScript(kGlobalSlot, "StartRage", {double(m.combat->GetRagingGameSpeed())});
            m.play->SetClockPaused(true);
            m.combat->StartRageShow();
        }
        m_rageStartTime = CurrentGameTime();
        return;
    }
    m.hero->HeroEndRage();
    if (m_rageStartTime != 0) m.hero->HeroStopIfMoving();
    m_rageStartTime = 0;
}

// Breaks off the visible side of a rage. The start time is not touched here: that is left to
// OnRage(false), the controller's end handler.
void CGameArea::CancelRage()
{
    const CGameServices& m = m_services;
    m.combat->EndRageShow();
    m.effects->EndRoleFlash(0);
    m.combat->BuffRole(0, 1, 7, 9, 12, 59, 0);
}

void CGameArea::RestoreRage(uint32_t endTime) { m_services.combat->RestartRageAfterLoad(endTime); }

void CGameArea::OnStoreSkillReady(int32_t value)
{
    m_services.story->CallScript(kGlobalSlot, "StoreSkillReady", {double(value)});
}

bool CGameArea::SetLockMapDialog(int32_t connection, int32_t destination, int32_t dialog)
{
    const auto key = std::make_pair(connection, destination);
    // At the limit only a new pair is refused; the dialog of a pair already listed can still be
    // replaced.
    if (m_lockMapDialogs.size() >= kMostLockMapDialogs && !m_lockMapDialogs.count(key)) return false;
    m_lockMapDialogs[key] = dialog;
    return true;
}

// Gathers the ids of items in use by the hero, the windows and the scripts. ChangeMapNow frees
// what lies on the ground except these, so a new place that can hold an item has to be added here,
// or its item is freed while still in use.
std::unordered_set<int32_t> CGameArea::HeldItems() const
{
    std::unordered_set<int32_t> held;
    m_services.hero->CollectHeroItems(held);
    m_services.screen->CollectWindowItems(held);
    m_services.story->CollectScriptItems(held);
    return held;
}

// Looks from the most exact entry to the most general, with -1 standing for any. For connection 12
// to destination 30 it tries (12, 30), (12, -1), (-1, 30) and (-1, -1), and the first one found
// wins. The result is -1 when none is listed.
int32_t CGameArea::FindLockMapDialog(int32_t connection, int32_t destination) const
{
    for (const auto& key : {std::make_pair(connection, destination), std::make_pair(connection, -1),
                            std::make_pair(-1, destination), std::make_pair(-1, -1)}) {
        const auto found = m_lockMapDialogs.find(key);
        if (found != m_lockMapDialogs.end()) return found->second;
    }
    return -1;
}

void CGameArea::OnBlockedConnection(VyEventArg* arg)
{
    if (!arg) return;
    // The event carries the connection in param2 and its destination in param3, in the order the
    // table's keys use.
    const int32_t dialog = FindLockMapDialog(arg->param2, arg->param3);
    if (dialog != -1) m_services.story->AddDialog(dialog);
}

// Reacts to a change of the play state: param is the new one, param2 the old. States 0 and 1 put
// the camera back on the hero, 2 (the story) hides the scene, 3 stops the party. Those steps are
// left out when the state did not really change, but the script call at the end is made in any
// case.
void CGameArea::OnChangeState(VyEventArg* arg)
{
    if (!arg) return;
    const int32_t now = arg->param;
    const int32_t old = arg->param2;
    const CGameServices& m = m_services;
    if (now != old) {
        if (now == 0 || now == 1)
            m.hero->CameraFollowHero(m_camera.get(), true);
        else if (now == 2)
            m.screen->SetSceneShown(false);
        else if (now == 3)
            m.hero->StopParty();
    }
    // Outside the test above, so the director is resumed even when state 1 is set again over
    // itself.
    if (now == 1) m.combat->ResumeCombatDirector();
    // Leaving the story shows the scene again (a "change" from the story to
    // itself keeps it hidden).
    if (old == 2 && now != 2) m.screen->SetSceneShown(true);
    m.story->CallScript(kGlobalSlot, "OnChangeState", {double(old), double(now)});
}

// Says whether the player's clicks must wait. A requested map or connection counts as soon as it
// is pending, before the change begins. m_mapJustChanged adds the frame of the change itself, when
// nothing is pending any more; the next session step clears it.
bool CGameArea::IsInputHeld() const
{
    const CGameServices& m = m_services;
    return m_mapJustChanged || m.play->IsClockStopped() || m.play->IsHalted() || m.story->IsDialogVisible() ||
           m_pendingMap != -1 || m_pendingConnection != -1;
}

// Refreshes what lies under the pointer, or clears it while input is blocked, an item is dragged
// or no map is there. Clearing also takes the highlights off, which leaving the picker alone would
// not do.
void CGameArea::UpdateHover()
{
    if (!m_picker) return;
    const CDragDropManager* drag = GetDragDropManager();
    if (m_inputBlocked || (drag && drag->IsDragging()) || !m_services.maps->HasCurrentMap()) {
        m_picker->ClearHover();
        return;
    }
    // Left Ctrl held in the last frame drew every role's bar.
    m_picker->SetAllBarsShown(m_leftCtrlHeld);
    m_picker->UpdateHover(m_mouse.x, m_mouse.y);
}

void CGameArea::Update()
{
    if (m_leftClick != 0 || m_rightClick != 0) {
        // What held the game may have let go since the last frame, by the
        // input of this one (a talk closed by the key sent with the click):
        // the click finds the game as it is now, and what lies under the
        // pointer now; a click pressed while the game was held stays held.
        SetInputBlocked(m_pressHeld || IsInputHeld());
        // The hover still dates from the last frame, and RunClickStep picks its target from it;
        // without this call the click could go to something no longer under the pointer.
        UpdateHover();
        RunClickStep();
        m_leftClick = 0;
        m_rightClick = 0;
        m_pressHeld = false;
    }
    if (m_releaseAfterClick) {
        // Comes after the click, so that a press and release within one frame run in the order
        // they were made.
        m_releaseAfterClick = false;
        ReleaseStep(m_releasePoint.x, m_releasePoint.y);
    }
    UpdateSession();
    ChooseCursor();
}

// Runs one frame of the game. It returns early in the story state, while the clock is stopped and
// when something has halted the game, so where a call stands decides whether it goes on in those
// cases. Pending map changes come before the updates, so that roles, attacks and missions are not
// updated on a map about to be left.
void CGameArea::UpdateSession()
{
    const CGameServices& m = m_services;
    if (m_leaveForRefusedMap && m_pendingMap == -1 && !m.maps->HasCurrentMap()) {
        m_leaveForRefusedMap = false;
        m.screen->ReturnToTitle();
        return;
    }
    const uint32_t t = CurrentGameTime();
    // The story replaces the whole session step: until the state changes, no pending map, autosave
    // or role update is served.
    if (m.play->GetPlayState() == 2) {
        m.story->UpdateStory();
        if (m_picker) m_picker->ClearHover();
        m.story->DrawStory();
        return;
    }
    if (t - s_lastMinuteTick > kMinuteTicks) {
        m.story->CallScript(kTitleSlot, "GameTimePass", {double(m.saves->GetPlaySeconds() / 60)});
        s_lastMinuteTick = t;
    }
    // Taken at the start of the frame, so a request made by a script during this frame waits for
    // the next one. A change of map below also puts the save off to a later frame.
    bool autoSaveAllowed = m_autoSaveRequested;
    bool mapChanged = false;
    m.effects->UpdateEffects2D();
    if (m_mapReady && m.story->IsDialogOver()) {
        if (m_pendingMap != -1) {
            // The pending map stays while the change runs: the switch
            // screen shows at each of its progress reports.
            m_changingMap = true;
            // Must be cleared before the change starts, because scripts run inside ChangeMapNow
            // may call RequestMapChange, which sets it.
            m_askedDuringChange = false;
            ChangeMapNow(m_pendingMap);
            m_changingMap = false;
            SetMouseHeld(false);
            // Role ids belong to the map just left, so a later release must not aim at one of
            // them.
            m_pressedRole = -1;
            // A change the entered map asked for follows in a later frame.
            if (!m_askedDuringChange) m_pendingMap = -1;
            // Counts changes that follow straight on one another. If map A asks for B as it is
            // entered the count is 1; if B then asks for C it is 2; a map that asks for nothing
            // sets it back to 0.
            m_chainedChanges = m_pendingMap != -1 ? m_chainedChanges + 1 : 0;
            mapChanged = true;
            autoSaveAllowed = false;
        }
        // A connection into the map still to come is gone through by its change.
        if (m_pendingConnection != -1 && m_pendingMap == -1) {
            GoThroughConnection(m_pendingConnection);
            m_pendingConnection = -1;
            autoSaveAllowed = false;
        }
    }
    m.play->SetLoadingShown(false);
    // Done before the clock is tested, so shortcuts also follow the hero's bag and skills while a
    // page stops the game.
    RefreshShortcutSlots();
    m.hero->UpdateHeroView(CurrentRealTime());
    m.play->SetHasPartner(m.hero->HeroHasActivePartner());
    // Set before IsInputHeld is called on the next line, which reads it: a map entered in this
    // frame holds the input until the next one.
    m_mapJustChanged = mapChanged;
    SetInputBlocked(IsInputHeld());
    if (m.combat->IsRageActive()) m.combat->UpdateRage();
    if (m.play->IsClockStopped() || !m.maps->HasCurrentMap()) {
        if (m_picker) m_picker->ClearHover();
        return;
    }
    UpdateHover();
    if (m.play->GetPlayState() == 1) m.combat->UpdateCombatDirector(t);
    m.roles->UpdateSceneObjects();
    m.maps->UpdateCamera(m_camera.get());
    m.combat->UpdateAttacks();
    m.combat->UpdateBullets(t);
    m.roles->UpdateRoles();
    m.maps->UpdateMaps();
    m.story->UpdateSchedules();
    UpdateScreenShake();
    m.story->ApplyFlagChanges(t);
    m.story->UpdateMissions(t);
    // Asked again here because the updates above, mission and script calls among them, may have
    // halted the game since the frame began.
    if (m.play->IsHalted()) return;
    // Saves to slot 0 only when the request is older than this frame, no map was changed and input
    // is free. If one of these fails, the request stays for a later frame. m_autoSaveSkipped uses
    // up one request without writing.
    if (m_autoSaveRequested && autoSaveAllowed && !m_inputBlocked) {
        if (!m_autoSaveSkipped) m.saves->SaveGame(0);
        m_autoSaveRequested = false;
        m_autoSaveSkipped = false;
    }
    HeldButtonCommands(t);
    m.hero->PickUpScan();
    // Kept for the next frame: Render draws every role's overlay by it, and UpdateHover then
    // counts all those bars as part of their roles.
    m_leftCtrlHeld = m.screen->IsLeftCtrlDown();
}

namespace {

// OIS key codes of the game keys.
constexpr uint8_t kKeyEscape = 0x01;
constexpr uint8_t kKeyX = 0x2D;
constexpr uint8_t kKeyV = 0x2F;
constexpr uint8_t kKeySpace = 0x39;
constexpr int32_t kKeyOne = 2;
constexpr int32_t kKeyZero = 11;
constexpr int32_t kKeyF1 = 59;
constexpr int32_t kKeyF10 = 68;
// The skill Space uses toward the pointer.
constexpr int32_t kDashSkill = 810;
constexpr int32_t kTalkGuard = 1000;

} // namespace

// Handles the game keys. While the clock is stopped or the game is halted, only Escape works, and
// only to skip a story. With no hero, or with a map change pending, a key is noted in m_lastKey
// and otherwise ignored.
void CGameArea::OnKeyPress(uint8_t key)
{
    m_lastKey = key;
    const CGameServices& m = m_services;
    if (m.play->IsClockStopped() || m.play->IsHalted()) {
        if (key == kKeyEscape && m.play->GetPlayState() == 2) m.story->SkipStory();
        return;
    }
    if (!m.hero->HasHero() || m_pendingMap != -1) return;
    if (key == kKeyX) m.hero->HeroToggleCharge();
    if (ShortcutSlotOfKey(key) != -1) UseShortcutKey(key);
    if (key == kKeySpace) m.hero->HeroUseSkill(kDashSkill, -1, m.maps->ScreenToMap(m_mouse.x, m_mouse.y));
    if (key == kKeyV) m.hero->HeroTryStartRage();
}

// Slots 0 to 9 are the digit keys and slots from 10 on the function keys: slot 0 gives key 2, slot
// 9 key 11, slot 10 key 59 and slot 19 key 68. A bad slot gives 0, which is no shortcut key, so
// binding to it changes nothing.
int32_t CGameArea::ShortcutKeyOfSlot(int32_t slot)
{
    if (slot < 0 || slot >= kShortcutCount) return 0;
    return slot < 10 ? slot + 2 : slot + 49;
}

// The reverse of ShortcutKeyOfSlot. Its two ranges must stay in step with that method, or a bound
// slot would answer to another key.
int32_t CGameArea::ShortcutSlotOfKey(int32_t key)
{
    if (key >= kKeyOne && key <= kKeyZero) return key - 2;
    if (key >= kKeyF1 && key <= kKeyF10) return key - 49;
    return -1;
}

// Null for a key that is no shortcut key; the binding methods test for it before they write.
CGameArea::ShortcutSlot* CGameArea::SlotOfKey(int32_t key)
{
    const int32_t slot = ShortcutSlotOfKey(key);
    return slot == -1 ? nullptr : &m_shortcuts[static_cast<size_t>(slot)];
}

const CGameArea::ShortcutSlot* CGameArea::GetShortcutSlot(int32_t key) const
{
    const int32_t slot = ShortcutSlotOfKey(key);
    return slot == -1 ? nullptr : &m_shortcuts[static_cast<size_t>(slot)];
}

bool CGameArea::UseShortcutKey(int32_t key)
{
    const int32_t slot = ShortcutSlotOfKey(key);
    return slot != -1 && UseShortcutSlot(slot);
}

// Uses what a slot holds and returns whether it worked. A slot still cooling down is refused with
// a sound. After the use the slot is emptied if the hero has none of the thing left, so the same
// frame already shows it free.
bool CGameArea::UseShortcutSlot(int32_t index)
{
    if (index < 0 || index >= kShortcutCount) return false;
    ShortcutSlot& slot = m_shortcuts[static_cast<size_t>(index)];
    const CGameServices& m = m_services;
    if (slot.kind == kNoShortcut) return false;
    if (slot.remaining > 0) {
        // The shortcut kind is the index into this table, so its order must follow the values of
        // the kinds; -1 stays silent.
        const int32_t sounds[] = {-1, kItemRefusedSound, -1, kSkillRefusedSound, kSoulRefusedSound};
        if (slot.kind < 5 && sounds[slot.kind] != -1) m.screen->PlaySound(sounds[slot.kind]);
        return false;
    }
    bool used = false;
    switch (slot.kind) {
    case kItemShortcut:
        // The second argument is true only with Shift held and a partner active; without a
        // partner, Shift changes nothing.
        used = m.hero->HeroUseItem(slot.code, m.screen->IsShiftDown() && m.hero->HeroHasActivePartner());
        if (m.hero->HeroItemCount(slot.code) == 0) InitShortcutSlot(index);
        if (!used) m.screen->PlaySound(kItemRefusedSound);
        break;
    case kEquipShortcut: {
        const int32_t bagSlot = m.hero->HeroFindBagSlot(slot.code);
        if (bagSlot == -1) {
            InitShortcutSlot(index);
        } else {
            used = m.hero->HeroEquipFromBag(bagSlot);
            int32_t code = -1;
            ShortcutObject object;
            // Equipping may put another piece into the same bag slot. The shortcut then follows
            // the bag slot and takes over the new code, icon and name, so pressing the key again
            // can swap back. If the bag slot is now empty, the shortcut is cleared.
            if (m.hero->HeroBagSlotItem(bagSlot, code) == kNoShortcut || !m.hero->DescribeBagItem(bagSlot, object)) {
                InitShortcutSlot(index);
            } else {
                slot.code = code;
                slot.icon = object.icon;
                slot.text = object.name;
            }
        }
        m.screen->PlaySound(used ? kEquipSound : kEquipRefusedSound);
        break;
    }
    case kSkillShortcut: {
        // Only a hover of kind kRole gives a target. Over an NPC the id stays -1 and the skill
        // goes by the map point alone.
        const bool onEnemy = m_picker && m_picker->GetHoverKind() == CCursorPicker::kRole;
        const int32_t target = onEnemy ? m_picker->GetHoveredRole() : -1;
        used = m.hero->HeroUseSkill(slot.code, target, m.maps->ScreenToMap(m_mouse.x, m_mouse.y));
        if (!used) m.screen->PlaySound(kSkillRefusedSound);
        break;
    }
    case kSoulShortcut:
        used = m.hero->HeroUseSoul(slot.code);
        if (m.hero->HeroSoulCount(slot.code) < 1) InitShortcutSlot(index);
        if (!used) m.screen->PlaySound(kSoulRefusedSound);
        break;
    default: break;
    }
    return used;
}

// Skills look through slots 10 to 19, items, equipment and souls through 0 to 9. When all are
// taken, the first key of the range is returned and its binding is replaced: key 59 for a skill,
// key 2 for the others. An unknown kind gives 0, which binds nothing.
int32_t CGameArea::FindFreeShortcutKey(int32_t kind) const
{
    int32_t first = 0, last = -1;
    if (kind == kSkillShortcut) {
        first = 10;
        last = 19;
    } else if (kind == kItemShortcut || kind == kEquipShortcut || kind == kSoulShortcut) {
        first = 0;
        last = 9;
    } else {
        return 0;
    }
    for (int32_t slot = first; slot <= last; ++slot)
        if (m_shortcuts[static_cast<size_t>(slot)].kind == kNoShortcut) return ShortcutKeyOfSlot(slot);
    return ShortcutKeyOfSlot(first);
}

// Binds a key to a thing of the given kind. A key or thing that cannot be resolved leaves the slot
// as it was, since the slot is written only after its checks have passed.
void CGameArea::BindShortcut(int32_t key, int32_t code, int32_t kind)
{
    const CGameServices& m = m_services;
    switch (kind) {
    case kItemShortcut: {
        ShortcutSlot* slot = SlotOfKey(key);
        ShortcutObject object;
        if (!slot || !m.hero->DescribeItem(code, object)) return;
        slot->kind = kItemShortcut;
        slot->code = code;
        slot->icon = object.icon;
        slot->text = object.name;
        // Fills in the cooldown at once, as the values of the slot's former content would
        // otherwise stay until the next refresh. It also empties the slot again if the hero has
        // none of the item.
        RefreshShortcutSlot(ShortcutSlotOfKey(key));
        return;
    }
    case kEquipShortcut: {
        const int32_t bagSlot = m.hero->HeroFindBagSlot(code);
        if (bagSlot != -1) BindBagSlotShortcut(key, bagSlot);
        return;
    }
    case kSkillShortcut: BindSkillLevelShortcut(key, code, m.hero->HeroSkillLevel(code)); return;
    case kSoulShortcut: BindRecordShortcut(key, code); return;
    default: return;
    }
}

void CGameArea::BindShortcutByIndex(int32_t slot, int32_t code, int32_t kind)
{
    BindShortcut(ShortcutKeyOfSlot(slot), code, kind);
}

// Takes the kind from what lies in the bag slot and not from the caller, so a hot key aimed at a
// bag slot becomes an item or an equipment shortcut as fits. Other kinds are not bound.
void CGameArea::BindBagSlotShortcut(int32_t key, int32_t bagSlot)
{
    const CGameServices& m = m_services;
    ShortcutSlot* slot = SlotOfKey(key);
    int32_t code = -1;
    const int32_t kind = m.hero->HeroBagSlotItem(bagSlot, code);
    ShortcutObject object;
    if (!slot || (kind != kItemShortcut && kind != kEquipShortcut) || !m.hero->DescribeBagItem(bagSlot, object))
        return;
    slot->kind = kind;
    slot->code = code;
    slot->icon = object.icon;
    slot->text = object.name;
    RefreshShortcutSlot(ShortcutSlotOfKey(key));
}

void CGameArea::BindSkillLevelShortcut(int32_t key, int32_t skill, int32_t level)
{
    ShortcutSlot* slot = SlotOfKey(key);
    ShortcutObject object;
    if (!slot || !m_services.hero->DescribeSkill(skill, level, object)) return;
    slot->kind = kSkillShortcut;
    slot->code = skill;
    slot->icon = object.icon;
    slot->text = object.name;
    RefreshShortcutSlot(ShortcutSlotOfKey(key));
}

void CGameArea::BindRecordShortcut(int32_t key, int32_t soul)
{
    ShortcutSlot* slot = SlotOfKey(key);
    ShortcutObject object;
    // A soul the hero does not hold is refused here; RefreshShortcutSlot would empty its slot at
    // once in any case.
    if (!slot || m_services.hero->HeroSoulCount(soul) < 1 || !m_services.hero->DescribeSoul(soul, object)) return;
    slot->kind = kSoulShortcut;
    slot->code = soul;
    slot->icon = object.icon;
    slot->text = object.name;
    RefreshShortcutSlot(ShortcutSlotOfKey(key));
}

// Positions 1 to 10 name the function keys, so position 3 gives key 61. Other positions take the
// first free skill key. A skill the hero has not learned (level 0 or less) is not bound.
void CGameArea::BindHotKeySkill(int32_t position, int32_t skill)
{
    const int32_t level = m_services.hero->HeroSkillLevel(skill);
    if (level <= 0) return;
    const int32_t key = position >= 1 && position <= 10 ? position + 58 : FindFreeShortcutKey(kSkillShortcut);
    BindSkillLevelShortcut(key, skill, level);
}

// Positions 1 to 10 name the digit keys, so position 3 gives key 4. Other positions take the first
// free key of slots 0 to 9, which items and equipment share. An empty bag slot changes nothing.
void CGameArea::BindHotKeyBackpackSlot(int32_t position, int32_t bagSlot)
{
    int32_t code = -1;
    if (m_services.hero->HeroBagSlotItem(bagSlot, code) == kNoShortcut && code == -1) return;
    const int32_t key = position >= 1 && position <= 10 ? position + 1 : FindFreeShortcutKey(kItemShortcut);
    BindBagSlotShortcut(key, bagSlot);
}

// Compares one slot with what the hero owns now: a thing he no longer has empties the slot,
// otherwise its cooldown is read again. Equipment and souls get a cooldown of 0, so
// UseShortcutSlot does not refuse them for waiting.
void CGameArea::RefreshShortcutSlot(int32_t index)
{
    if (index < 0 || index >= kShortcutCount) return;
    ShortcutSlot& slot = m_shortcuts[static_cast<size_t>(index)];
    const CGameServices& m = m_services;
    switch (slot.kind) {
    case kItemShortcut:
        if (m.hero->HeroItemCount(slot.code) == 0)
            InitShortcutSlot(index);
        else
            m.hero->HeroItemCooldown(slot.code, slot.remaining, slot.total);
        break;
    case kEquipShortcut: {
        int32_t code = -1;
        const int32_t bagSlot = m.hero->HeroFindBagSlot(slot.code);
        if (bagSlot == -1 || m.hero->HeroBagSlotItem(bagSlot, code) == kNoShortcut) {
            InitShortcutSlot(index);
        } else {
            slot.remaining = 0;
            slot.total = 0;
        }
        break;
    }
    case kSkillShortcut:
        if (m.hero->HeroSkillLevel(slot.code) == 0)
            InitShortcutSlot(index);
        else
            m.hero->HeroSkillCooldown(slot.code, slot.remaining, slot.total);
        break;
    case kSoulShortcut:
        if (m.hero->HeroSoulCount(slot.code) < 1) {
            InitShortcutSlot(index);
        } else {
            slot.remaining = 0;
            slot.total = 0;
        }
        break;
    default: break;
    }
}

void CGameArea::RefreshShortcutSlots()
{
    for (int32_t slot = 0; slot < kShortcutCount; ++slot) RefreshShortcutSlot(slot);
}

void CGameArea::InitShortcutSlot(int32_t slot)
{
    // Only the kind is reset; code, icon, name and cooldown keep their old values. Code that reads
    // a slot must therefore test its kind first.
    if (slot >= 0 && slot < kShortcutCount) m_shortcuts[static_cast<size_t>(slot)].kind = kNoShortcut;
}

bool CGameArea::ShortcutSlotIsSet(int32_t slot) const
{
    return slot >= 0 && slot < kShortcutCount && m_shortcuts[static_cast<size_t>(slot)].kind != kNoShortcut;
}

// Hooks the game's methods to the hero's event lists, or unhooks them when add is false. The lists
// belong to the hero, so this has to run again when a load has made a new one.
void CGameArea::RegisterHandler(bool add)
{
    const HeroEventLists lists = m_services.hero->GetHeroEvents();
    const std::pair<EventHandlerList<VyEventArg>*, void (CGameArea::*)(VyEventArg*)> handlers[] = {
        {lists.prescription, &CGameArea::OnHeroPrescription}, {lists.soul, &CGameArea::OnHeroSoul},
        {lists.item, &CGameArea::OnHeroItem},                 {lists.levelUp, &CGameArea::OnHeroLevelUp},
        {lists.skillLevel, &CGameArea::OnHeroSkillLevel},     {lists.talk, &CGameArea::OnHeroTalk},
        {lists.killEnemy, &CGameArea::OnKillEnemyEvent},      {lists.gather, &CGameArea::OnHeroGather},
        {lists.book, &CGameArea::OnHeroBook}};
    for (const auto& handler : handlers) {
        if (!handler.first) continue;
        // Removing first makes a repeated call harmless: each handler is on its list once, and one
        // event is not counted twice for a mission.
        handler.first->Remove(this, handler.second);
        if (add) AddEventHandler(*handler.first, this, handler.second);
    }
}

void CGameArea::OnHeroLevelUp(VyEventArg* arg)
{
    if (!arg) return;
    m_services.story->NotifyMission(3, arg->param);
    m_services.story->CallScript(kTitleSlot, "LevelUp", {double(arg->param), double(arg->param2)});
}

void CGameArea::OnHeroSkillLevel(VyEventArg* arg)
{
    if (arg) m_services.story->NotifyMission(2, arg->param);
}

void CGameArea::OnHeroItem(VyEventArg* arg)
{
    if (!arg) return;
    // {base code, item id or -1, count}
    m_services.story->NotifyMission(1, arg->param);
    m_services.story->CallScript(kTitleSlot, "GetItem", {double(arg->param), double(arg->param3)});
}

// Passes on a talk at once if no dialog is open, else when the present one ends. The delayed
// action holds only a weak pointer to m_alive, which the destructor sets to false, so an action
// that runs after the game has gone does not touch it.
void CGameArea::OnHeroTalk(VyEventArg* arg)
{
    if (!arg) return;
    const int32_t code = arg->param;
    if (m_services.story->IsDialogOver()) {
        TalkToNPC(code);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_services.story->AddDialogEndAction([this, alive, code] {
        const std::shared_ptr<bool> living = alive.lock();
        if (living && *living) TalkToNPC(code);
    });
}

void CGameArea::TalkToNPC(int32_t code)
{
    const uint32_t now = CurrentGameTime();
    // A second talk to the same code within 1000 ms of game time is dropped. After a talk at 8000,
    // one at 8600 is ignored and one at 9000 counts; another code passes at any time.
    if (m_talkedOnce && code == m_lastTalkCode && now - m_lastTalkTime < static_cast<uint32_t>(kTalkGuard)) return;
    m_talkedOnce = true;
    m_lastTalkCode = code;
    m_lastTalkTime = now;
    const CGameServices& m = m_services;
    m.story->CallScript(kMapSlot, "OnTalkToNPC", {double(code)});
    m.story->NotifyMission(4, code);
    m.story->CallScript(kTitleSlot, "TalkToNpc", {double(code)});
    m.roles->PushTempAIByCode(code, -1);
}

void CGameArea::OnHeroPrescription(VyEventArg* arg)
{
    if (!arg) return;
    // The handlers get a copy, so what they change in it does not reach the script call below.
    VyEventArg passed = *arg;
    prescriptionHandlers.Fire(&passed);
    m_services.story->CallScript(kTitleSlot, "GetPrescription", {double(arg->param)});
}

void CGameArea::OnHeroSoul(VyEventArg* arg)
{
    if (!arg) return;
    // {source role or 0, soul code, count, new total} arrives as {soul code, count, total}.
    const int32_t code = arg->param;
    const CGameServices& m = m_services;
    // Only a soul new to the hero is told (his total is this gain alone):
    // the notice holds the game until it is closed, and a kill of a kind
    // whose soul he already holds only adds to its count.
    const bool isNew = arg->param3 <= arg->param2;
    ShortcutObject soul;
    if (isNew && m.hero->DescribeSoul(code, soul)) {
        constexpr int32_t kSoulGainedText = 902;
        constexpr int32_t kSoulGainedSound = 3094;
        std::string text = soul.name;
        if (CGraphicsManager* graphics = GetGraphicsManager()) {
            const std::string format = graphics->GetString(kSoulGainedText);
            if (!format.empty()) {
                std::string formatted;
                const size_t at = format.find("%s");
                // Only the first %s is replaced by the soul's name. A format without one is shown
                // as it stands, and with no format at all the text is the bare name.
                formatted = at == std::string::npos ? format : format.substr(0, at) + soul.name + format.substr(at + 2);
                text = formatted;
            }
        }
        m.screen->QueueIconMessage(text, soul.icon, "", kSoulGainedSound);
    }
    // Missions and the title script hear of each gain, also when no notice was shown.
    m.story->NotifyMission(8, code);
    m.story->CallScript(kTitleSlot, "GetSoul", {double(code)});
}

void CGameArea::OnHeroGather(VyEventArg* arg)
{
    if (arg) stackedItemHandlers.Fire(arg);
}

void CGameArea::OnHeroBook(VyEventArg* arg)
{
    if (!arg) return;
    VyEventArg passed = *arg;
    equipSkillHandlers.Fire(&passed);
}

// Makes the change in one go: clears what belongs to the old map, loads the new one, places the
// hero, then either loads the saved game or runs the scripts that enter the map. The hero is
// placed before any of those scripts run. The method may return early when the program ends, and
// it leaves m_pendingMap to UpdateSession.
void CGameArea::ChangeMapNow(int32_t mapId)
{
    const CGameServices& m = m_services;
    m.play->SetLoadingShown(true);
    // The window closed while the switch screen shows (its reports hear
    // it): the program ends with the map as it stands, neither left nor
    // entered, or, once loaded, without its scripts run.
    auto ending = [&m, mapId] {
        // Asked after a progress report and before the next lasting step, as it is during a report
        // that the closing of the window becomes known.
        if (!m.play->IsProgramEnding()) return false;
        LogLine("Game area: the program ends; the change to map %d is left", mapId);
        return true;
    };
    m.play->ReportProgress(0.0f, "Clearing state", true);
    if (ending()) return;
    m.combat->ClearForMapChange();
    m.roles->RemoveMapRoles();
    m.hero->HeroForceStop();
    m.maps->RemoveMapObjects();
    // Ends a running technical while the old map still stands, so that its end scripts do not run
    // on the new one.
    OnTechnicalTarget(-1);
    m.effects->ReleaseOldMapResources();
    // The map is left (one asked for again is kept as it is): the items on
    // its ground go with it, their instances freed unless the hero, his
    // party or a window holds them.
    if (mapId != m.maps->GetCurrentMapId()) {
        // Collected before anything is freed, and only when the map really changes.
        const std::unordered_set<int32_t> held = HeldItems();
        m.maps->FreeGroundItems([&held](int32_t item) { return held.count(item) != 0; });
    }
    m.play->ReportProgress(0.1f, "Loading the map", true);
    m.maps->ChangeMap(mapId);
    m.roles->LoadMapSceneObjects();
    VyEventArg arg;
    mapChangedHandlers.Fire(&arg);
    m.play->ReportProgress(0.6f, "Loading objects", true);
    if (CZOLTMap* map = m.maps->GetCurrentMap()) {
        // The map manager keeps the map when the current one is asked for
        // again: the handler is on its list once all the same.
        map->BlockedConnectionEvent().Remove(this, &CGameArea::OnBlockedConnection);
        AddEventHandler(map->BlockedConnectionEvent(), this, &CGameArea::OnBlockedConnection);
    }
    m.combat->StartDirectorOnMap(mapId);
    m.play->ReportProgress(0.65f, "Map connections", true);
    m.hero->ReattachParty();
    // A pending connection places the hero and is used up here, so UpdateSession does not go
    // through it again. Without one the origin is set to -1, which the map scripts receive as
    // their argument.
    if (m_pendingConnection != -1) {
        GoThroughConnection(m_pendingConnection);
        m_pendingConnection = -1;
    } else {
        m_connectionOrigin = -1;
    }
    m.story->ClearTemporaryFlags();
    if (ending()) return;
    bool loaded = false;
    if (m.saves->GetLoadSlot() != -1) {
        m.play->ReportProgress(0.65f, "Loading the saved progress", true);
        if (ending()) return;
        loaded = m.saves->LoadSavedGame();
        if (loaded) {
            // The load made the hero anew: the game listens to the new one.
            RegisterHandler(true);
            // A map script may do without the hook; an error inside it is
            // reported as every failed script call is.
            m.story->CallScriptIfDefined(kMapSlot, "LoadGame", {double(m_connectionOrigin)});
            m.story->CallScript(kTitleSlot, "LoadGame");
        } else {
            // The running game stays as it was: the map it now stands on is
            // entered whole, its people, enemies and hooks with it.
            LogLine("Game area: the saved game was refused; map %d is entered anew", mapId);
        }
    }
    if (!loaded) {
        m.play->ReportProgress(0.7f, "Loading characters", true);
        if (ending()) return;
        // The map's script is found by its number: map 12 loads Map12Event.lua. It must be in its
        // slot before InitMap is called below.
        m.story->LoadScript(kMapSlot, "../Data/Lua/Map" + std::to_string(mapId) + "Event.lua");
        m.combat->AddAutoRecords(mapId);
        m.story->CallScript(kGlobalSlot, "ChangeMap", {double(mapId)});
        m.story->CallScript(kMapSlot, "InitMap", {double(m_connectionOrigin)});
        m.story->CallScript(kTitleSlot, "EnterMap", {double(mapId)});
        // Missions are told last, after the global, map and title scripts have set up the map.
        m.story->NotifyMission(7, mapId);
    }
    m.hero->CameraFollowHero(m_camera.get(), true);
    m.hero->SetHeroScale(mapId == kHalfScaleMap ? 0.5f : 1.0f);
    m.play->ReportProgress(1.0f, "Map loading finished", true);
}

void CGameArea::GoThroughConnection(int32_t connection)
{
    VyLib::IntPos arrival;
    // Without an arrival point for the connection the hero stays where he is.
    if (!m_services.maps->GetConnectionArrival(connection, arrival)) return;
    m_services.hero->PlaceHeroAt(m_camera.get(), arrival);
}

// Shakes the view while the amplitude is above 0, at most once in 30 ms of real time. When it
// falls to 0, the last offset is taken back once and then zeroed, so later frames leave the view
// alone.
void CGameArea::UpdateScreenShake()
{
    CZOLTMap* map = m_services.maps->GetCurrentMap();
    if (!map) return;
    const uint32_t r = CurrentRealTime();
    const int32_t a = m_shakeAmplitude;
    if (a > 0) {
        if (r <= m_lastShakeTime + 30) return;
        // Gives even steps from -a up to a - 2 for an even a: with an amplitude of 4 the offset is
        // -4, -2, 0 or 2.
        const int32_t dx = (std::rand() % a) * 2 - a;
        const int32_t dy = (std::rand() % a) * 2 - a;
        const VyLib::IntPos centre = map->GetMapPoint();
        const VyLib::IntRect& view = map->GetViewRect();
        // The view is clamped to the map only if the map exceeds it by the amplitude on each side:
        // a view 1000 wide with an amplitude of 4 needs a map at least 1008 wide.
        const bool clamp =
            map->GetPixelWidth() >= view.Width() + 2 * a && map->GetPixelHeight() >= view.Height() + 2 * a;
        map->SetViewCentre(centre.x + dx, centre.y + dy, clamp);
        m_lastShakeTime = r;
        m_shakeOffset = VyLib::IntPos(dx, dy);
    } else if (m_shakeOffset != VyLib::IntPos(0, 0)) {
        const VyLib::IntPos centre = map->GetMapPoint();
        map->SetViewCentre(centre.x - m_shakeOffset.x, centre.y - m_shakeOffset.y, true);
        m_shakeOffset = VyLib::IntPos(0, 0);
    }
}

// Draws the scene from the ground up: the map, the scene and effect layers, the click marker, then
// the hover parts, role texts and mission messages. The draw layer is chosen before the calls that
// draw on it, so a new call belongs behind the right SelectLayer.
void CGameArea::Render()
{
    const CGameServices& m = m_services;
    if (!m.maps->HasCurrentMap()) return;
    // The phases from 3 on are drawn over what a page draws on its lower
    // layer (its portrait, its title, the save list). While a page that
    // stops the game holds the clock, what of them runs on the game clock
    // (a damage number, a hit's spark) would stand frozen over that page:
    // it is left out until the clock runs again, and goes on from where it
    // stood. A notice covers little of the map: the effects stand still
    // round it.
    const bool held = m.play->IsClockHeld() && m.screen->IsPageShown();
    m.combat->DrawRage();
    SelectLayer(0);
    m.maps->RenderMap();
    m.effects->DrawEffectLayer(0, false);
    for (int32_t layer = 0; layer < 4; ++layer) m.roles->DrawSceneLayer(layer);
    SelectLayer(1);
    m.effects->DrawEffectLayer(1, false);
    if (!m.screen->AreShadowsEnabled()) m.roles->DrawRoleShadows();
    SelectLayer(2);
    m.roles->DrawSceneLayer(4);
    m.effects->DrawEffectLayer(2, false);
    CGraphicsManager* graphics = GetGraphicsManager();
    // Paired with the PopColor at the end; a return added between the two would leave the colour
    // on the stack.
    if (graphics) graphics->PushColor(0xffffffff);
    DrawClickMarker();
    SelectLayer(4);
    m.effects->DrawEffectLayer(3, held);
    m.effects->DrawEffectLayer(4, held);
    if (!m.play->IsHalted() && !m.play->IsClockStopped() && m.story->IsDialogOver()) {
        if (m_picker) m_picker->Draw();
        // Read after the picker's Draw, which forgets things that no longer exist, so no overlay
        // is asked for a role or item that has gone.
        const int32_t role = m_picker ? m_picker->GetHoveredRole() : -1;
        const int32_t dropItem = m_picker ? m_picker->GetHoveredDropItem() : -1;
        if (m_leftCtrlHeld)
            m.roles->DrawAllOverlays();
        else
            m.roles->DrawHoverOverlay(role, dropItem);
    }
    m.roles->DrawRoleTexts();
    SelectLayer(6);
    m.effects->DrawEffectLayer(5, held);
    m.story->DrawMissionMessages();
    if (graphics) graphics->PopColor();
}

// Draws the walk marker centred on its map point, scaled from the size its picture is made for to
// the size wanted: 60 wanted and 120 made give a scale of 0.5. A made size of 0 would divide by
// zero, so nothing is drawn then.
void CGameArea::DrawClickMarker()
{
    if (!m_marker) return;
    if (m_markerPosition == kNoMarker) {
        m_marker->Reset();
        return;
    }
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !m_marker->IsPlaying()) return;
    // The marker's size on the screen and the size its picture is made for;
    // without the latter it is not drawn.
    const VyLib::IntPos size = graphics->GetUIPosition(kMarkerSizePosition);
    const VyLib::IntPos made = graphics->GetUIPosition(kMarkerPictureSizePosition);
    if (made.x == 0 || made.y == 0) return;
    const VyLib::IntPos at = m_services.maps->MapToScreen(m_markerPosition);
    graphics->DrawSprite(m_marker.get(), at.x - size.x / 2, at.y - size.y / 2,
                         static_cast<float>(size.x) / static_cast<float>(made.x),
                         static_cast<float>(size.y) / static_cast<float>(made.y), 0xffffffff);
}

// Picks the cursor by the first rule that fits: blocked input, the hovered thing, a window, then
// ground that cannot be walked on. A map object without a cursor of its own falls through to the
// window and ground tests. With no picker the kind is kNothing, so the branches that use the
// picker are not reached.
void CGameArea::ChooseCursor()
{
    int32_t cursor = 0;
    const int32_t kind = m_picker ? m_picker->GetHoverKind() : CCursorPicker::kNothing;
    if (m_inputBlocked)
        cursor = 0;
    else if (kind == CCursorPicker::kDropItem)
        cursor = 13;
    else if (kind == CCursorPicker::kRole)
        cursor = 12;
    else if (kind == CCursorPicker::kNPC)
        cursor = 14;
    else if (kind == CCursorPicker::kMapObject && m_picker->GetMapObjectCursor() != -1)
        cursor = m_picker->GetMapObjectCursor();
    // Over a window the interface's cursor, whatever ground lies beneath.
    else if (m_services.screen->IsWindowAt(m_mouse.x, m_mouse.y))
        cursor = 0;
    else if (!m_services.maps->IsWalkableScreenPoint(m_mouse.x, m_mouse.y))
        cursor = 17;
    // Stands after the chain because it has to win over it: a stopped clock usually means blocked
    // input, which has already chosen cursor 0.
    if (m_services.play->IsClockStopped() && m_services.screen->IsShopWindowBusy()) cursor = kShopBusyCursor;
    m_cursor = cursor;
    m_services.screen->SetCursor(cursor);
}

void CGameArea::OnKillEnemyEvent(VyEventArg* arg)
{
    if (!arg) return;
    const CGameServices& m = m_services;
    const int32_t enemyCode = arg->param;
    // A negative id means there is no killing role to look up, and the script then gets -1 as the
    // killer's code.
    const int32_t killerCode = arg->param3 >= 0 ? m.roles->FindRoleCode(arg->param3) : -1;
    m.story->CallScript(kTitleSlot, "KillEnemy", {double(enemyCode), double(killerCode)});
    m.story->NotifyMission(0, enemyCode);
}
