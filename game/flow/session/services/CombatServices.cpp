/*
 * Passes the session's combat calls on to the objects that do the work: the rage controller of the
 * current game area, and the data, attack, bullet and director singletons. The objects are looked
 * up again at each call and no pointer is kept, so a call made while its target does not exist
 * does nothing, and IsRageActive then answers false. Around a map change, ClearForMapChange
 * empties the attacks and bullets and resets the director, while AddAutoRecords gives the director
 * the roles, lairs and objects of a map.
 */
#include "game/flow/session/services/CombatServices.h"

#include "engine/app/VyApplication.h"

#include "game/data/AttackManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/data/RageController.h"
#include "game/data/bullets/BulletManager.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameArea.h"

namespace {

// The controller is reached through the game area, so it is null whenever no area exists; callers
// must test the result.
RageController* Rage()
{
    CGameArea* area = GetGameArea();
    return area ? area->GetRageController() : nullptr;
}

CCombatDirector* Director() { return CCombatDirector::GetSingletonPtr(); }

} // namespace

void CCombatServices::LoadGameData()
{
    if (CGameDataManager* data = CGameDataManager::GetSingletonPtr()) data->LoadAll();
}

void CCombatServices::LoadBulletData()
{
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->LoadData();
}

void CCombatServices::ApplyGameLevel()
{
    // The difficulty is read from the configuration at the moment of the call; without a
    // configuration the level is left as it was.
    if (const CGameConfig* config = GetGameConfig()) SetGameLevel(config->GetDifficulty());
}

int32_t CCombatServices::GetRagingGameSpeed() const { return FormulaRagingGameSpeed(); }

void CCombatServices::StartRageShow()
{
    if (RageController* rage = Rage()) rage->Start();
}

void CCombatServices::EndRageShow()
{
    if (RageController* rage = Rage()) rage->End();
}

void CCombatServices::RestartRageAfterLoad(uint32_t endTime)
{
    if (RageController* rage = Rage()) rage->RestartAfterLoad(endTime);
}

bool CCombatServices::IsRageActive() const
{
    const RageController* rage = Rage();
    return rage && rage->IsActive();
}

void CCombatServices::UpdateRage()
{
    if (RageController* rage = Rage()) rage->Update();
}

void CCombatServices::DrawRage()
{
    if (RageController* rage = Rage()) rage->Draw();
}

void CCombatServices::BuffRole(int32_t role, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3,
                               int32_t p4)
{
    if (CCombatDirector* director = Director()) director->Buff(role, duration, type, p1, p2, p3, p4);
}

void CCombatServices::UpdateCombatDirector(uint32_t time)
{
    if (CCombatDirector* director = Director()) director->Update(time);
}

void CCombatServices::UpdateAttacks()
{
    if (CAttackManager* attacks = CAttackManager::GetSingletonPtr()) attacks->Update();
}

void CCombatServices::UpdateBullets(uint32_t time)
{
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->Update(time);
}

// Resuming goes through the director's Begin, whereas StartDirectorOnMap uses Start.
void CCombatServices::ResumeCombatDirector()
{
    if (CCombatDirector* director = Director()) director->Begin();
}

// The three are tested separately, so a missing one does not keep the others from being cleared.
void CCombatServices::ClearForMapChange()
{
    if (CAttackManager* attacks = CAttackManager::GetSingletonPtr()) attacks->Clear();
    if (CBulletManager* bullets = CBulletManager::GetSingletonPtr()) bullets->RemoveAllBullets();
    if (CCombatDirector* director = Director()) director->Reset();
}

// The map id is ignored: the director gets the same Start call for every map.
void CCombatServices::StartDirectorOnMap(int32_t)
{
    if (CCombatDirector* director = Director()) director->Start();
}

void CCombatServices::AddAutoRecords(int32_t mapId)
{
    CCombatDirector* director = Director();
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!director || !data) return;
    // A close request of the window is heard between rows and ends the
    // placing.
    CVyApplication* application = GetApplication();
    // The callback returns true to go on, which it also does when there is no application. When
    // PlaceTableRoles returns false, neither lairs nor objects are added.
    if (!director->PlaceTableRoles(mapId, [application] { return !application || application->PumpMessages(); }))
        return;
    // One map id can have several records; a map with none gives an empty range and the loop is
    // skipped.
    const auto lairs = data->GetMapAutoBornPosTable().equal_range(mapId);
    for (auto it = lairs.first; it != lairs.second; ++it) {
        // A lair whose lairCol14 is 1 is reset before it is added; the others are added without a
        // reset.
        if (it->second.second->lairCol14 == 1) director->ResetAutoBornPos(it->second.first);
        director->AddAutoBornPos(it->second.first, false);
    }
    // Objects follow the lairs and have no reset step.
    const auto objects = data->GetMapAutoObjTable().equal_range(mapId);
    for (auto it = objects.first; it != objects.second; ++it) director->AddAutoMapObj(it->second.first, false);
}
