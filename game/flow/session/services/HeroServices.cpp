#include "game/flow/session/services/HeroServices.h"

#include <vector>

#include "effects/objects/Vy3DObj.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameArea.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"

namespace {

CMainRole* Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

} // namespace

bool CHeroServices::HasHero() const { return Hero() != nullptr; }

bool CHeroServices::GetHeroPosition(VyLib::IntPos& position) const
{
    const CMainRole* hero = Hero();
    if (!hero) return false;
    position = VyLib::IntPos(hero->x, hero->y);
    return true;
}

void CHeroServices::HeroStoreSkillStart()
{
    if (CMainRole* hero = Hero()) hero->StoreSkillStart();
}

void CHeroServices::HeroStoreSkillStop(bool reset)
{
    if (CMainRole* hero = Hero()) hero->StoreSkillStop(reset);
}

void CHeroServices::HeroStoreSkillRelease(int32_t targetRole, const VyLib::IntPos& mapPoint)
{
    if (CMainRole* hero = Hero()) hero->StoreSkillRelease(targetRole, mapPoint);
}

bool CHeroServices::HeroEngageRole(int32_t role)
{
    CMainRole* hero = Hero();
    return hero && hero->EngageRole(role);
}

EventHandlerList<VyEventArg>* CHeroServices::HeroKillEnemyEvents()
{
    CMainRole* hero = Hero();
    return hero ? &hero->OnKillEnemyEvent : nullptr;
}

void CHeroServices::HeroMoveToPoint(int32_t screenX, int32_t screenY)
{
    const CGameArea* area = GetGameArea();
    if (CMainRole* hero = Hero()) hero->MoveToPoint(screenX, screenY, 0, area ? area->GetCamera() : nullptr);
}

VyLib::IntPos CHeroServices::GetHeroMoveTarget() const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetMoveTarget() : VyLib::IntPos(-1, -1);
}

bool CHeroServices::HeroCanStandAt(const VyLib::IntPos& mapPoint) const
{
    CMapManager* maps = GetMapManager();
    const CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr;
    const CMainRole* hero = Hero();
    return help && hero && help->CanStandAt(*hero, mapPoint);
}

void CHeroServices::HeroApproachDropItem(int32_t dropItem)
{
    const CZOLTMap* map = CurrentMap();
    CMainRole* hero = Hero();
    VyLib::IntPos position;
    if (map && hero && map->GetDropItemPosition(dropItem, position)) hero->ApproachRole(dropItem, position);
}

void CHeroServices::HeroMoveToMapObject(int32_t mapObject)
{
    if (CMainRole* hero = Hero()) hero->MoveToMapObject(mapObject);
}

void CHeroServices::PickUpScan()
{
    constexpr int32_t kMargin = 20;
    const CZOLTMap* map = CurrentMap();
    CMainRole* hero = Hero();
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!map || !hero || !data || !hero->IsMoving()) return;
    const VyLib::IntRect& own = *hero->GetRect();
    const VyLib::IntRect near(own.left - kMargin, own.top - kMargin, own.right + kMargin, own.bottom + kMargin);
    std::vector<int32_t> found;
    for (const auto& entry : map->GetDropItems())
        if (near.ContainsStrict(entry.second.position.x, entry.second.position.y) && data->FindItem(entry.first))
            found.push_back(entry.first);
    for (const int32_t id : found) hero->PickUpDropItem(id);
}

void CHeroServices::HeroEndRage()
{
    if (CMainRole* hero = Hero()) hero->EndRage();
}

bool CHeroServices::IsHeroRaging() const
{
    const CMainRole* hero = Hero();
    return hero && hero->IsRaging();
}

void CHeroServices::HeroStopIfMoving()
{
    if (CMainRole* hero = Hero()) hero->StopIfMoving();
}

void CHeroServices::GetHeroSkillParams(int32_t skill, int32_t values[5]) const
{
    const CMainRole* hero = Hero();
    const SkillData* record = hero ? hero->GetSkill(skill) : nullptr;
    for (int32_t i = 0; i < 5; ++i) values[i] = record ? record->skillParams[i] : 0;
}

void CHeroServices::HeroForceStop()
{
    if (CMainRole* hero = Hero()) hero->ForceStop(true);
}

void CHeroServices::StopParty()
{
    // The partner joins with the partners.
    HeroForceStop();
}

void CHeroServices::ResetHeroView()
{
    CMainRole* hero = Hero();
    if (!hero) return;
    if (VyLib::CVy3DObj* model = hero->GetModel()) model->ResetTurn(true);
    hero->ResetFacing();
}

void CHeroServices::CameraFollowHero(CMapCamera* camera, bool snap)
{
    const CMainRole* hero = Hero();
    if (camera && hero) camera->SetFollowRole(hero->GetId(), snap);
}

void CHeroServices::SetHeroScale(float factor)
{
    const CMainRole* hero = Hero();
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = hero && config ? config->GetRoleParam(hero->GetCode()) : nullptr;
    if (param && hero->GetModel()) hero->GetModel()->SetScale(param->scale * factor);
}

void CHeroServices::PlaceHeroAt(CMapCamera* camera, const VyLib::IntPos& arrival)
{
    CMainRole* hero = Hero();
    if (!hero) return;
    hero->MoveTo(arrival.x, arrival.y, false);
    hero->ForceStop(true);
    if (CZOLTMap* map = CurrentMap()) map->UpdateConnectionUnderRole();
    if (!camera) return;
    camera->MoveTo(arrival.x, arrival.y, true);
    camera->SetFollowRole(hero->GetId(), true);
}
