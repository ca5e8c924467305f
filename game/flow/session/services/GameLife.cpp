#include "game/flow/session/services/GameLife.h"

#include <memory>

#include "effects/screen/Effect2DManager.h"
#include "engine/app/EngineAdapter.h"
#include "engine/app/VyApplication.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/bullets/BulletManager.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/StoryServices.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "gui/VyWindowManager.h"
#include "script/EventFlagManager.h"
#include "script/EventManager.h"
#include "script/MissionManager.h"
#include "script/ScheduleManager.h"

namespace {

// The managers of a running game that the program made.
std::unique_ptr<CSceneObjManager> g_sceneObjManager;
std::unique_ptr<CRoleManager> g_roleManager;
std::unique_ptr<CGameDataManager> g_gameData;
std::unique_ptr<CEventFlagManager> g_flagManager;
std::unique_ptr<CEffect2DManager> g_effect2DManager;

const CGameWindow* FindGameWindow()
{
    CVyWindowManager* windows = GetWindowManager();
    return windows ? dynamic_cast<CGameWindow*>(windows->FindScreen(CGameWindow::kScreenId)) : nullptr;
}

} // namespace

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

void CGameLife::CreateStateAndWorldManagers()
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
        g_sceneObjManager->SetDepthSource([](int32_t x, int32_t y) {
            const CVyApplication* application = GetApplication();
            CEngineAdapter* engine = application ? application->GetEngineAdapter() : nullptr;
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
        g_flagManager->SetMissionNotifier(
            [](int32_t kind, int32_t flag) { GetGameServices().story->NotifyMission(kind, flag); });
    }
}

void CGameLife::DestroyGameManagers()
{
    // The roles leave the scene's lists before the scene goes; the game
    // data outlives every role that reads it.
    if (CMissionManager* missions = GetMissionManager()) missions->Reset();
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr()) director->Reset();
    if (CAIFactory* factory = GetAIFactory()) factory->Clear();
    if (CScheduleManager* schedules = GetScheduleManager()) schedules->Reset();
    // The running attacks point into the game data: they end with the game,
    // giving back the game speed they changed.
    if (CAttackManager* attacks = CAttackManager::GetSingletonPtr()) {
        attacks->Clear();
        delete attacks;
    }
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->Clear();
    g_sceneObjManager.reset();
    g_effect2DManager.reset();
    g_roleManager.reset();
    g_flagManager.reset();
    g_gameData.reset();
}

void CGameLife::CreateGameData()
{
    if (!CGameDataManager::GetSingletonPtr()) g_gameData = std::make_unique<CGameDataManager>();
}

void CGameLife::CreateMissions()
{
    // Kept across games: the application deletes it.
    if (!GetMissionManager()) new CMissionManager;
}

void CGameLife::CreateAttacksAndBullets()
{
    // The attack manager is made for each game; the bullet manager is kept
    // across games and the application deletes it.
    if (!CAttackManager::GetSingletonPtr()) new CAttackManager;
    if (!CBulletManager::GetSingletonPtr()) new CBulletManager;
}
