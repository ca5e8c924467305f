#include "game/flow/session/GameArea.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/EngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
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
// A held button repeats its walk 500 + 50 ms after the press, then every 50 ms.
constexpr uint32_t kFirstRepeatDelay = 500;
constexpr uint32_t kRepeatInterval = 50;

uint32_t GameTime()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? static_cast<uint32_t>(graphics->GetGameTime()) : 0;
}

uint32_t RealTime()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetRealTime() : 0;
}

void SelectLayer(int32_t layer)
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->SetDrawLayer(layer);
}

// The map camera's questions, answered by the game's managers.
class GameCameraHost : public CMapCameraHost {
public:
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
    g_gameArea = this;
    m_mapHost = std::make_unique<CGameMapHost>(*this, m_services);
    SetMapHost(m_mapHost.get());
    m_effectHost = std::make_unique<CGameEffect2DHost>();
    SetEffect2DHost(m_effectHost.get());
    CMainRole::SetStoreSkillReadyHandler([this](int32_t linkedSkill) { OnStoreSkillReady(linkedSkill); });
    if (!GetGameStateController()) new CGameStateController;
    m_services.life->CreateStateAndWorldManagers();
    if (!GetMapManager()) {
        new CMapManager;
        m_ownsMapManager = true;
    }
    m_services.play->ReportProgress(0.03f, "\xD7\xB0\xD4\xD8\xD5\xBD\xB6\xB7\xCA\xFD\xBE\xDD", true);   // "loading combat data"
    m_services.life->CreateGameData();
    m_services.play->ReportProgress(0.05f, "\xD7\xB0\xD4\xD8\xC8\xCE\xCE\xF1\xCA\xFD\xBE\xDD", true);   // "loading mission data"
    m_services.life->CreateMissions();
    m_story = std::make_unique<CStoryPlayer>();
    m_services.play->ReportProgress(0.1f, "\xD7\xB0\xD4\xD8\xB9\xA5\xBB\xF7\xCA\xFD\xBE\xDD", true);   // "loading attack data"
    m_services.life->CreateAttacksAndBullets();
}

CGameArea::~CGameArea()
{
    m_services.story->CallScript(kTitleSlot, "EndNameTitleLua");
    m_rage.reset();
    m_picker.reset();
    // A hero that outlives the game forgets the game's handler.
    if (EventHandlerList<VyEventArg>* kills = m_services.hero->HeroKillEnemyEvents())
        RemoveEventHandler(*kills, this, &CGameArea::OnKillEnemyEvent);
    // A map that outlives the game (its map manager is not the game's own)
    // forgets the game's handler.
    if (CZOLTMap* map = m_services.maps->GetCurrentMap())
        map->BlockedConnectionEvent().Remove(this, &CGameArea::OnBlockedConnection);
    if (m_ownsMapManager) delete GetMapManager();
    m_camera.reset();
    m_cameraHost.reset();
    m_services.life->DestroyGameManagers();
    m_story.reset();
    if (CGameStateController* controller = GetGameStateController()) {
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
    if (g_gameArea == this) g_gameArea = nullptr;
    CMainRole::SetStoreSkillReadyHandler(nullptr);
}

int32_t CGameArea::LoadData()
{
    const CGameServices& m = m_services;
    m.play->SetLoadingShown(true);
    m.play->ReportProgress(0.12f, "\xD7\xB0\xD4\xD8\xCA\xF4\xD0\xD4\xCA\xFD\xBE\xDD", true);   // "loading attribute data"
    m.combat->LoadGameData();
    m.play->ReportProgress(0.13f, "\xD7\xB0\xD4\xD8\xBD\xC7\xC9\xAB\xC1\xD0\xB1\xED", true);   // "loading the role list"
    m.roles->LoadRoleParams();
    m.story->LoadScript(kFormulaSlot, "../Data/Lua/combatFormula.lua");
    m.combat->ApplyGameLevel();
    m.play->ReportProgress(0.14f, "\xD7\xB0\xD4\xD8\xD6\xF7\xBD\xC7", true);   // "loading the hero"
    m.roles->CreateHero();
    if (EventHandlerList<VyEventArg>* kills = m.hero->HeroKillEnemyEvents())
        AddEventHandler(*kills, this, &CGameArea::OnKillEnemyEvent);
    m.play->ReportProgress(0.3f, "\xD7\xB0\xD4\xD8" "AI", true);   // "loading AI"
    m.roles->LoadAIParams();
    m.play->ReportProgress(0.33f, "\xD7\xB0\xD4\xD8\xB5\xD8\xCD\xBC\xC1\xAC\xBD\xD3", true);   // "loading map connections"
    m.maps->LoadConnectionTable();
    m.play->ReportProgress(0.35f, "\xD7\xB0\xD4\xD8\xCA\xF4\xD0\xD4\xE4\xD6\xC8\xBE\xC6\xF7", true);   // "loading the attribute renderer"
    m.play->ReportProgress(0.39f, "\xD7\xB0\xD4\xD8\xD7\xD3\xB5\xAF\xCA\xF4\xD0\xD4", true);   // "loading bullet attributes"
    m.combat->LoadBulletData();
    m_picker = std::make_unique<CCursorPicker>(m);
    m_picker->SetMask(-3);
    m.play->ReportProgress(0.42f, "\xD7\xB0\xD4\xD8\xB1\xA9\xC5\xAD\xBD\xE7\xC3\xE6", true);   // "loading the rage interface"
    m_rage = std::make_unique<RageController>(m_picker.get());
    m_rage->SetEndHandler([this] { OnRage(false); });
    m.play->ReportProgress(0.554f, "\xB4\xB4\xBD\xA8\xC9\xE3\xCF\xF1\xBB\xFA", true);   // "creating the camera"
    if (CGameStateController* controller = GetGameStateController()) {
        AddEventHandler(controller->stateChangeHandlers, this, &CGameArea::OnChangeState);
        controller->SetRageCancel([this] {
            if (m_services.hero->IsHeroRaging()) CancelRage();
        });
    }
    m_cameraHost = std::make_unique<GameCameraHost>(m);
    m_camera = std::make_unique<CMapCamera>(*m_cameraHost);
    if (CGraphicsManager* graphics = GetGraphicsManager()) m_marker = graphics->CreateSprite(kMarkerSprite, true, 0);
    m.play->ReportProgress(0.55f, "\xD6\xB4\xD0\xD0\xC8\xAB\xBE\xD6\xBD\xC5\xB1\xBE\xBA\xCD\xC8\xCE\xCE\xF1\xBD\xC5\xB1\xBE", true);   // "running the global and mission scripts"
    m.story->LoadScript(kGlobalSlot, "../Data/Lua/globalEvent.lua");
    m.story->LoadScript(kMissionSlot, "../Data/Lua/MissionFunction.lua");
    m.story->LoadScript(kTitleSlot, "../Data/Lua/NameTitle.lua");
    m.play->ReportProgress(0.56f, "", true);
    m.story->CallScript(kTitleSlot, "InitNameTitleLua");
    return 100;
}

void CGameArea::GameStart()
{
    const CGameServices& m = m_services;
    if (m.saves->GetLoadSlot() == -1) {
        m.story->CallScript(kGlobalSlot, "GameStart");
        m.saves->StartPlayClock(RealTime());
        m.play->SetGameLoading(false);
        return;
    }
    const int32_t mapId = m.saves->GetLoadSlotMap();
    if (mapId != -1) RequestMapChange(mapId);
}

void CGameArea::ExitGame() { m_services.story->CallScript(kGlobalSlot, "ExitGame"); }

void CGameArea::SetCursorPicker(std::unique_ptr<CCursorPicker> picker) { m_picker = std::move(picker); }

void CGameArea::OnLeftPress(int32_t, int32_t) { m_leftClick = m_services.screen->GetFrameCount(); }

void CGameArea::OnRightPress(int32_t, int32_t) { m_rightClick = m_services.screen->GetFrameCount(); }

void CGameArea::OnMiddlePress(int32_t, int32_t) {}

void CGameArea::RequestMapChange(int32_t mapId)
{
    m_services.play->SetLoadingBase(0.0f);
    m_pendingMap = mapId;
    m_mapReady = false;
    SetInputBlocked(true);
}

void CGameArea::GoToMapConnect(int32_t destination, int32_t origin)
{
    const int32_t owner = m_services.maps->GetConnectionMap(destination);
    if (owner == -1) return;
    m_pendingConnection = destination;
    m_connectionOrigin = origin;
    if (owner != m_services.maps->GetCurrentMapId()) RequestMapChange(owner);
    SetInputBlocked(true);
}

void CGameArea::SetInputBlocked(bool blocked)
{
    if (blocked == m_inputBlocked) return;
    m_inputBlocked = blocked;
    if (blocked) SetMouseHeld(false);
}

void CGameArea::SetMouseHeld(bool held)
{
    m_buttonHeld = held;
    m_nextTrackingTime = 0;
    if (held) {
        m_pressTime = GameTime();
        m_services.hero->HeroStoreSkillStart();
        return;
    }
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    m_services.hero->HeroStoreSkillStop(true);
}

void CGameArea::RunClickStep()
{
    const CGameServices& m = m_services;
    if (m_inputBlocked || !m.maps->HasCurrentMap() || !m.hero->HasHero()) return;
    // A knocked-away enemy struck by the click and the pressed button's
    // skill bound to the hero join here with the hero's skills.
    SetMouseHeld(true);
    // Shift held: an attack in place toward the point joins here with the
    // hero's attacks.
    const int32_t dropItem = m_picker ? m_picker->GetHoveredDropItem() : -1;
    if (dropItem != -1) {
        m.hero->HeroApproachDropItem(dropItem);
        return;
    }
    const int32_t hovered = m_picker ? m_picker->GetHoveredRole() : -1;
    if (hovered != -1 && m.hero->HeroEngageRole(hovered)) return;
    const int32_t mapObject = m_picker ? m_picker->GetHoveredMapObject() : -1;
    if (mapObject != -1) {
        m.hero->HeroMoveToMapObject(mapObject);
        return;
    }
    // A hovered character approached and the bound skill cast at the point
    // join here with the hero's skills.
    m.hero->HeroMoveToPoint(m_mouse.x, m_mouse.y);
    m_markerPosition = m.hero->GetHeroMoveTarget();
    if (!m.hero->HeroCanStandAt(m_markerPosition)) m_markerPosition = kNoMarker;
    if (m_markerPosition != kNoMarker && m_marker) m_marker->Play(1);
}

void CGameArea::OnRelease(int32_t x, int32_t y)
{
    if (HasStoredClick()) {
        m_releaseAfterClick = true;
        m_releasePoint = VyLib::IntPos(x, y);
        return;
    }
    ReleaseStep(x, y);
}

void CGameArea::ReleaseStep(int32_t x, int32_t y)
{
    if (m_inputBlocked) return;
    m_buttonHeld = false;
    m_nextTrackingTime = 0;
    const CGameServices& m = m_services;
    CDragDropManager* drag = GetDragDropManager();
    const bool dragging = drag && drag->IsDragging();
    if (!m.hero->HasHero()) {
        if (dragging) drag->CancelDrag(true);
        return;
    }
    const VyLib::IntPos point = m.maps->ScreenToMap(x, y);
    if (dragging) {
        // Bag and equipped items dropped on the map join with the bag; until
        // then every drag goes back where it came from.
        drag->CancelDrag(true);
        return;
    }
    m.hero->HeroStoreSkillRelease(m_picker ? m_picker->GetHoveredRole() : -1, point);
    const int32_t dropItem = m_picker ? m_picker->GetHoveredDropItem() : -1;
    if (dropItem != -1) m.hero->HeroApproachDropItem(dropItem);
    const int32_t mapObject = m_picker ? m_picker->GetHoveredMapObject() : -1;
    if (mapObject != -1) m.hero->HeroMoveToMapObject(mapObject);
}

void CGameArea::HeldButtonCommands(uint32_t t)
{
    if (!m_buttonHeld)
        m_nextTrackingTime = 0;
    else if (m_nextTrackingTime == 0)
        m_nextTrackingTime = m_pressTime + kFirstRepeatDelay;
    if (m_nextTrackingTime == 0 || t < m_nextTrackingTime + kRepeatInterval) return;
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
    int32_t values[5] = {0, 0, 0, 0, 0};
    services.hero->GetHeroSkillParams(technical, values);
    for (int32_t v : values) args.push_back(v);
    return args;
}

} // namespace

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

void CGameArea::OnRage(bool start)
{
    const CGameServices& m = m_services;
    if (start) {
        if (m_rageStartTime == 0) {
            m.story->CallScript(kGlobalSlot, "StartRage", {double(m.combat->GetRagingGameSpeed())});
            m.play->SetClockPaused(true);
            m.combat->StartRageShow();
        }
        m_rageStartTime = GameTime();
        return;
    }
    m.hero->HeroEndRage();
    if (m_rageStartTime != 0) m.hero->HeroStopIfMoving();
    m_rageStartTime = 0;
}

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

void CGameArea::SetLockMapDialog(int32_t connection, int32_t destination, int32_t dialog)
{
    m_lockMapDialogs[{connection, destination}] = dialog;
}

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
    const int32_t dialog = FindLockMapDialog(arg->param2, arg->param3);
    if (dialog != -1) m_services.story->AddDialog(dialog);
}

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
    if (now == 1) m.combat->ResumeCombatDirector();
    // Leaving the story shows the scene again (a "change" from the story to
    // itself keeps it hidden).
    if (old == 2 && now != 2) m.screen->SetSceneShown(true);
    m.story->CallScript(kGlobalSlot, "OnChangeState", {double(old), double(now)});
}

void CGameArea::Update()
{
    if (m_leftClick != 0 || m_rightClick != 0) {
        RunClickStep();
        m_leftClick = 0;
        m_rightClick = 0;
    }
    if (m_releaseAfterClick) {
        m_releaseAfterClick = false;
        ReleaseStep(m_releasePoint.x, m_releasePoint.y);
    }
    UpdateSession();
    ChooseCursor();
}

void CGameArea::UpdateSession()
{
    const CGameServices& m = m_services;
    const uint32_t t = GameTime();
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
    bool autoSaveAllowed = m_autoSaveRequested;
    bool mapChanged = false;
    m.effects->UpdateEffects2D();
    if (m_mapReady && m.story->IsDialogOver()) {
        if (m_pendingMap != -1) {
            ChangeMapNow(m_pendingMap);
            SetMouseHeld(false);
            m_pendingMap = -1;
            mapChanged = true;
            autoSaveAllowed = false;
        }
        if (m_pendingConnection != -1) {
            GoThroughConnection(m_pendingConnection);
            m_pendingConnection = -1;
            autoSaveAllowed = false;
        }
    }
    m.play->SetLoadingShown(false);
    RefreshShortcutSlots();
    m.hero->UpdateHeroView(RealTime());
    m.play->SetHasPartner(m.hero->HeroHasActivePartner());
    SetInputBlocked(mapChanged || m.play->IsClockStopped() || m.play->IsHalted() || m.story->IsDialogVisible() ||
                    m_pendingMap != -1 || m_pendingConnection != -1);
    if (m.combat->IsRageActive()) m.combat->UpdateRage();
    if (m.play->IsClockStopped() || !m.maps->HasCurrentMap()) {
        if (m_picker) m_picker->ClearHover();
        return;
    }
    const CDragDropManager* drag = GetDragDropManager();
    if (m_picker) {
        if (m_inputBlocked || (drag && drag->IsDragging()))
            m_picker->ClearHover();
        else
            m_picker->UpdateHover(m_mouse.x, m_mouse.y);
    }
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
    if (m.play->IsHalted()) return;
    if (m_autoSaveRequested && autoSaveAllowed && !m_inputBlocked) {
        if (!m_autoSaveSkipped) m.saves->SaveGame(0);
        m_autoSaveRequested = false;
        m_autoSaveSkipped = false;
    }
    HeldButtonCommands(t);
    m.hero->PickUpScan();
    m_leftCtrlHeld = m.screen->IsLeftCtrlDown();
}

void CGameArea::ChangeMapNow(int32_t mapId)
{
    const CGameServices& m = m_services;
    m.play->SetLoadingShown(true);
    m.play->ReportProgress(0.0f, "\xC7\xE5\xC0\xED\xD7\xB4\xCC\xAC", true);   // "clearing state"
    m.combat->ClearForMapChange();
    m.roles->RemoveMapRoles();
    m.hero->HeroForceStop();
    m.maps->RemoveMapObjects();
    OnTechnicalTarget(-1);
    m.effects->ReleaseOldMapResources();
    m.play->ReportProgress(0.1f, "\xBC\xD3\xD4\xD8\xB5\xD8\xCD\xBC", true);   // "loading the map"
    m.maps->ChangeMap(mapId);
    m.roles->LoadMapSceneObjects();
    VyEventArg arg;
    mapChangedHandlers.Fire(&arg);
    m.play->ReportProgress(0.6f, "\xD7\xAA\xD4\xD8\xCE\xEF\xBC\xFE", true);   // "loading objects"
    if (CZOLTMap* map = m.maps->GetCurrentMap()) {
        // The map manager keeps the map when the current one is asked for
        // again: the handler is on its list once all the same.
        map->BlockedConnectionEvent().Remove(this, &CGameArea::OnBlockedConnection);
        AddEventHandler(map->BlockedConnectionEvent(), this, &CGameArea::OnBlockedConnection);
    }
    m.combat->StartDirectorOnMap(mapId);
    m.play->ReportProgress(0.65f, "\xB5\xD8\xCD\xBC\xC1\xAC\xBD\xD3", true);   // "map connection"
    m.hero->ReattachParty();
    if (m_pendingConnection != -1) {
        GoThroughConnection(m_pendingConnection);
        m_pendingConnection = -1;
    } else {
        m_connectionOrigin = -1;
    }
    m.story->ClearTemporaryFlags();
    if (m.saves->GetLoadSlot() == -1) {
        m.play->ReportProgress(0.7f, "\xD7\xB0\xD4\xD8\xC8\xCB\xCE\xEF", true);   // "loading characters"
        m.story->LoadScript(kMapSlot, "../Data/Lua/Map" + std::to_string(mapId) + "Event.lua");
        m.combat->AddAutoRecords(mapId);
        m.story->CallScript(kGlobalSlot, "ChangeMap", {double(mapId)});
        m.story->CallScript(kMapSlot, "InitMap", {double(m_connectionOrigin)});
        m.story->CallScript(kTitleSlot, "EnterMap", {double(mapId)});
        m.story->NotifyMission(7, mapId);
    } else {
        m.play->ReportProgress(0.65f, "\xD7\xB0\xD4\xD8\xBD\xF8\xB6\xC8", true);   // "loading the saved progress"
        m.saves->LoadSavedGame();
        m.story->CallScriptQuiet(kMapSlot, "LoadGame", {double(m_connectionOrigin)});
        m.story->CallScript(kTitleSlot, "LoadGame");
    }
    m.hero->CameraFollowHero(m_camera.get(), true);
    m.hero->SetHeroScale(mapId == kHalfScaleMap ? 0.5f : 1.0f);
    m.play->ReportProgress(1.0f, "\xD7\xB0\xD4\xD8\xB5\xD8\xCD\xBC\xCD\xEA\xB1\xCF", true);   // "map loading finished"
}

void CGameArea::GoThroughConnection(int32_t connection)
{
    VyLib::IntPos arrival;
    if (!m_services.maps->GetConnectionArrival(connection, arrival)) return;
    m_services.hero->PlaceHeroAt(m_camera.get(), arrival);
}

void CGameArea::UpdateScreenShake()
{
    CZOLTMap* map = m_services.maps->GetCurrentMap();
    if (!map) return;
    const uint32_t r = RealTime();
    const int32_t a = m_shakeAmplitude;
    if (a > 0) {
        if (r <= m_lastShakeTime + 30) return;
        const int32_t dx = (std::rand() % a) * 2 - a;
        const int32_t dy = (std::rand() % a) * 2 - a;
        const VyLib::IntPos centre = map->GetMapPoint();
        const VyLib::IntRect& view = map->GetViewRect();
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

void CGameArea::Render()
{
    const CGameServices& m = m_services;
    if (!m.maps->HasCurrentMap()) return;
    m.combat->DrawRage();
    SelectLayer(0);
    m.maps->RenderMap();
    m.effects->DrawEffectLayer(0);
    for (int32_t layer = 0; layer < 4; ++layer) m.roles->DrawSceneLayer(layer);
    SelectLayer(1);
    m.effects->DrawEffectLayer(1);
    if (!m.screen->AreShadowsEnabled()) m.roles->DrawRoleShadows();
    SelectLayer(2);
    m.roles->DrawSceneLayer(4);
    m.effects->DrawEffectLayer(2);
    CGraphicsManager* graphics = GetGraphicsManager();
    if (graphics) graphics->PushColor(0xffffffff);
    DrawClickMarker();
    SelectLayer(4);
    m.effects->DrawEffectLayer(3);
    m.effects->DrawEffectLayer(4);
    if (!m.play->IsHalted() && !m.play->IsClockStopped() && m.story->IsDialogOver()) {
        if (m_picker) m_picker->Draw();
        const int32_t role = m_picker ? m_picker->GetHoveredRole() : -1;
        const int32_t dropItem = m_picker ? m_picker->GetHoveredDropItem() : -1;
        if (m_leftCtrlHeld)
            m.roles->DrawAllOverlays();
        else
            m.roles->DrawHoverOverlay(role, dropItem);
    }
    m.roles->DrawRoleTexts();
    SelectLayer(6);
    m.effects->DrawEffectLayer(5);
    m.story->DrawMissionMessages();
    if (graphics) graphics->PopColor();
}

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
    else if (!m_services.maps->IsWalkableScreenPoint(m_mouse.x, m_mouse.y))
        cursor = 17;
    if (m_services.play->IsClockStopped() && m_services.screen->IsShopWindowBusy()) cursor = kShopBusyCursor;
    m_cursor = cursor;
    m_services.screen->SetCursor(cursor);
}

void CGameArea::OnKillEnemyEvent(VyEventArg* arg)
{
    if (!arg) return;
    const CGameServices& m = m_services;
    const int32_t enemyCode = arg->param;
    const int32_t killerCode = arg->param3 >= 0 ? m.roles->FindRoleCode(arg->param3) : -1;
    m.story->CallScript(kTitleSlot, "KillEnemy", {double(enemyCode), double(killerCode)});
    m.story->NotifyMission(0, enemyCode);
}
