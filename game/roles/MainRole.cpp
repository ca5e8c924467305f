#include "game/roles/MainRole.h"

#include <cmath>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "engine/math/GameMath.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MapObj.h"
#include "game/roles/RoleManager.h"

namespace {

const VyLib::IntPos kNoPoint(-1, -1);
// How far (in rings of cells) a walk looks for free ground around a point
// that cannot be stood on.
constexpr int kStandSearchRadius = 10;

int32_t GameTime()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetGameTime() : 0;
}

CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

CMapObj* FindMapObject(int32_t id)
{
    const CZOLTMap* map = CurrentMap();
    return map && id != -1 ? dynamic_cast<CMapObj*>(map->GetMapObject(id)) : nullptr;
}

bool Blocked(const CMapCamera* camera, int32_t direction)
{
    return camera && camera->ClampScrollDirection(direction) == -1;
}

} // namespace

CMainRole::CMainRole()
{
    m_roleKind = kRoleMain;
    m_side = 1;   // the hero's side
    for (const auto& set : m_skillSets) RebuildSkillSet(set.first);
}

void CMainRole::ClearCommand()
{
    m_movePoint = kNoPoint;
    m_pickupCode = -1;
    m_pickupPoint = kNoPoint;
    m_mapObjectId = -1;
    m_engageTarget = -1;
    SetApproachTarget(-1);
}

bool CMainRole::EngageRole(int32_t roleId)
{
    const CRoleManager* roles = GetRoleManager();
    const auto* foe = roles ? dynamic_cast<const CCombatRole*>(roles->FindRole(roleId)) : nullptr;
    if (!foe || foe == this || foe->IsDead() || foe->GetSide() == m_side || foe->GetSide() == 0) return false;
    ClearCommand();
    m_engageTarget = roleId;
    m_lastMoveOrder = 0;
    SetCommandActive(true);
    SetApproachTarget(roleId);
    return true;
}

void CMainRole::UpdateEngagement(int32_t now)
{
    const CRoleManager* roles = GetRoleManager();
    auto* foe = roles ? dynamic_cast<CCombatRole*>(roles->FindRole(m_engageTarget)) : nullptr;
    if (!foe || foe->IsDead()) {
        ClearCommand();
        return;
    }
    const int32_t skill = GetDefaultSkill();
    if (CanAttackRole(foe, skill)) {
        StopIfMoving();
        if (!IsAttacking(static_cast<uint32_t>(now)))
            UseSkill(skill, m_engageTarget, -1, -1, 1.0f, false);
        return;
    }
    if (IsAttacking(static_cast<uint32_t>(now)) || m_lastMoveOrder + kReorderInterval >= now) return;
    const VyLib::IntPos at = foe->GetPosition();
    MoveTo(at.x, at.y, true);
    m_lastMoveOrder = now;
}

void CMainRole::SetCommandActive(bool active)
{
    m_avoidBlockers = active;
    m_regionSearchFlag = !active;
}

void CMainRole::MoveToPoint(int32_t screenX, int32_t screenY, int32_t flag, const CMapCamera* camera)
{
    ClearCommand();
    CMapManager* maps = GetMapManager();
    CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    if (!map)
        return;
    // The click is read from the hero as it is from the view's centre on the
    // axes the view can still scroll along.
    const VyLib::IntPos here = GetPosition();
    VyLib::IntPos h(map->MapXToScreenX(here.x), map->MapYToScreenY(here.y));
    const VyLib::IntRect& view = map->GetViewRect();
    const VyLib::IntPos c((view.left + view.right) / 2, (view.top + view.bottom) / 2);
    const bool heldVertically = Blocked(camera, 0) || Blocked(camera, 4);
    const bool heldHorizontally = Blocked(camera, 2) || Blocked(camera, 6);
    if (h != c) {
        if (heldVertically)
            h.y = c.y;
        if (heldHorizontally)
            h.x = c.x;
    }
    VyLib::IntPos p(map->ScreenXToMapX(screenX + h.x - c.x), map->ScreenYToMapY(screenY + h.y - c.y));
    if (IsNear(p, kShortStep)) {
        const float a = AngleBetweenPoints(p, here);
        if (heldVertically && heldHorizontally) {
            p = here;
        } else {
            if (!heldHorizontally)
                p.x = here.x + static_cast<int32_t>(std::cos(a) * kShortStep);
            if (!heldVertically)
                p.y = here.y - static_cast<int32_t>(std::sin(a) * kShortStep);
        }
    }
    SetCommandActive(flag == 0);
    if (p == kNoPoint)
        return;
    if (CZOLTWalkHelpMap* help = maps->GetCurrentWalkHelp()) {
        const VyLib::IntPos free = help->FindStandPosition(*this, p, kStandSearchRadius, true);
        if (free != kNoPoint)
            p = free;
    }
    MoveTo(p.x, p.y, true);
    m_lastMoveOrder = GameTime();
    m_movePoint = p;
}

void CMainRole::ApproachRole(int32_t itemId, const VyLib::IntPos& itemPosition)
{
    if (itemId < 0)
        return;
    ClearCommand();
    m_lastMoveOrder = 0;
    m_pickupCode = itemId;
    m_pickupPoint = itemPosition;
    SetCommandActive(true);
}

void CMainRole::MoveToMapObject(int32_t objectId)
{
    if (!FindMapObject(objectId))
        return;
    ClearCommand();
    m_lastMoveOrder = 0;
    m_mapObjectId = objectId;
    SetCommandActive(true);
}

bool CMainRole::PickUpDropItem(int32_t itemId)
{
    CZOLTMap* map = CurrentMap();
    VyLib::IntPos at;
    if (!map || !map->GetDropItemPosition(itemId, at) || !GainItem(itemId))
        return false;
    if (CEffectManager* effects = GetEffectManager())
        if (EffectHandle sparkle = effects->ShowEffect(kPickUpEffect, true, 1.0f)) {
            float wx = 0.0f, wy = 0.0f, wz = 0.0f;
            map->ScreenToWorld(at.x, at.y, wx, wy, wz);
            sparkle->SetPosition(static_cast<int32_t>(wx), static_cast<int32_t>(wy), wz);
        }
    map->RemoveSceneItem(itemId);
    if (itemId == m_pickupCode) {
        m_pickupCode = -1;
        m_pickupPoint = kNoPoint;
    }
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (CRoleManager* roles = GetRoleManager(); roles && item) {
        const uint32_t colour =
            static_cast<uint32_t>(FormulaItemColor(item->baseCode, item->equipKind, item->CountExtraEffects()));
        roles->ShowRoleText(this, item->name, colour, GameTime(), 0);
    }
    if (VyLib::CVyAudioManager* audio = GetAudioManager())
        audio->PlaySound(kPickUpSound);
    return true;
}

void CMainRole::ForceStop(bool)
{
    ClearCommand();
    StopIfMoving();
}

bool CMainRole::IsCommandReached()
{
    if (m_pickupCode != -1)
        return IsNear(m_pickupPoint, kItemReach);
    if (m_mapObjectId != -1) {
        if (const CMapObj* object = FindMapObject(m_mapObjectId))
            return object->IsInReach(GetPosition());
        m_mapObjectId = -1;
    }
    if (m_movePoint != kNoPoint)
        return IsNear(m_movePoint);
    return false;
}

void CMainRole::CompleteCommand()
{
    StopIfMoving();
    const int32_t item = m_pickupCode;
    CMapObj* object = FindMapObject(m_mapObjectId);
    ClearCommand();
    if (item != -1)
        PickUpDropItem(item);
    else if (object)
        object->Activate();
}

void CMainRole::Update(int32_t now)
{
    CCombatRole::Update(now);
    UpdateHitCombo(static_cast<uint32_t>(now));
    UpdatePartner(now);
    if (IsDead())
        return;
    UpdateCharge(now);
    RunSkillSetStep(now);
    if (m_engageTarget != -1) {
        UpdateEngagement(now);
        return;
    }
    if (IsCommandReached()) {
        CompleteCommand();
        return;
    }
    VyLib::IntPos destination = m_pickupCode != -1 ? m_pickupPoint : m_movePoint;
    if (const CMapObj* object = FindMapObject(m_mapObjectId))
        destination = VyLib::IntPos(object->GetX(), object->GetY());
    if (destination != kNoPoint && m_lastMoveOrder + kReorderInterval < now) {
        MoveTo(destination.x, destination.y, true);
        m_lastMoveOrder = now;
    }
}

void CMainRole::RewardHeroForKill(int32_t enemyId, int32_t killerId)
{
    CRoleManager* roles = GetRoleManager();
    if (CMainRole* hero = roles ? roles->GetMainRole() : nullptr) hero->OnKillEnemy(enemyId, killerId);
}
