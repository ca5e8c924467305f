/*
 * Turns the hero's orders into a walking command and carries it out frame by frame. An order for a
 * new target wipes the old command and records one target; each Update then asks IsCommandReached
 * and either lets CompleteCommand act or sends the hero on with MoveTo. Orders that set
 * m_lastMoveOrder to 0 leave the first path request to Update, while MoveToPoint walks at once and
 * stamps the time itself. Roles and map objects are kept as ids and looked up at each use, so a
 * target that vanishes ends its command instead of leaving a stale pointer.
 */
#include "game/roles/MainRole.h"
#include "game/roles/MainRoleSupport.h"

#include <algorithm>
#include <cmath>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "game/data/Attack.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "engine/math/GameMath.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MapObj.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"

namespace {

using MainRoleSupport::GameTime;

// Marks an unset point, so a real destination of (-1, -1) cannot be ordered.
const VyLib::IntPos kNoPoint(-1, -1);
// How far (in rings of cells) a walk looks for free ground around a point
// that cannot be stood on.
constexpr int kStandSearchRadius = 10;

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

// The name-title script.
constexpr int32_t kTitleSlot = 400;

// The static is built at the first call, so the hook exists however early it is set.
CMainRole::TechnicalHook& TechnicalHookSlot()
{
    static CMainRole::TechnicalHook hook;
    return hook;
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
    // A set's record is derived from its slots, so each is built once here while all the slots are
    // still -1.
    for (const auto& set : m_skillSets) RebuildSkillSet(set.first);
}

// An empty function switches the reports off, since ReportTechnical tests the hook before calling
// it.
void CMainRole::SetTechnicalHook(TechnicalHook hook) { TechnicalHookSlot() = std::move(hook); }

void CMainRole::ReportTechnical(int32_t skillCode)
{
    if (TechnicalHookSlot()) TechnicalHookSlot()(skillCode);
}

// Forgets the targets only: a walk under way, the queued combo and m_lastMoveOrder stay, so
// callers deal with those themselves.
void CMainRole::ClearCommand()
{
    m_movePoint = kNoPoint;
    m_pickupCode = -1;
    m_pickupPoint = kNoPoint;
    m_mapObjectId = -1;
    m_attackTargetId = -1;
    SetApproachTarget(-1);
}

bool CMainRole::AttackRole(int32_t roleId)
{
    const CRoleManager* roles = GetRoleManager();
    CActionRole* role = roles ? roles->FindRole(roleId) : nullptr;
    if (!role || role == this || IsSkillSetRunning()) return false;
    // Clicking the same role again keeps m_lastMoveOrder, so fast clicking does not ask for a new
    // path each time. For a new role the 0 lets the next update ask at once.
    if (roleId != m_attackTargetId) {
        ClearCommand();
        m_attackTargetId = roleId;
        m_lastMoveOrder = 0;
    }
    SetCommandActive(true);
    if (role->GetRoleKind() == kRoleEnemy) {
        // A combo already queued is turned to the newly clicked enemy instead of being lost; a
        // role of another kind ends it.
        if (CanHoldCombo() && m_comboQueued) {
            m_comboTarget = roleId;
            m_comboPoint = role->GetPosition();
        }
    } else {
        ClearCombo();
    }
    // Set again even for the same role, because ClearCommand has reset it to -1 for a new one.
    SetApproachTarget(roleId);
    return true;
}

void CMainRole::MoveToPoint(int32_t screenX, int32_t screenY, int32_t flag, const CMapCamera* camera)
{
    if (IsSkillSetRunning()) return;
    ClearCombo();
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
    // With the centre at x 400, the hero at 390 and a click at 500, a free axis gives 500 + 390 -
    // 400 = 490, the same 100 to the hero's right. On a held axis h.x becomes 400 and the click
    // stays at 500.
    if (h != c) {
        if (heldVertically)
            h.y = c.y;
        if (heldHorizontally)
            h.x = c.x;
    }
    VyLib::IntPos p(map->ScreenXToMapX(screenX + h.x - c.x), map->ScreenYToMapY(screenY + h.y - c.y));
    // The clicked direction is kept and only the length changes: 10 to the right becomes here.x +
    // 40. The sine is subtracted because map y grows downward while the angle counts upward. A
    // held axis keeps the clicked coordinate, and with both held the hero stays where he is.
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
        // When no free cell is found within the rings, the clicked point itself stays the
        // destination.
        const VyLib::IntPos free = help->FindStandPosition(*this, p, kStandSearchRadius, true);
        if (free != kNoPoint)
            p = free;
    }
    MoveTo(p.x, p.y, true);
    m_lastMoveOrder = GameTime();
    // The adjusted point is stored, not the clicked one, so the reach test looks at ground the
    // hero can stand on.
    m_movePoint = p;
}

// Only records the item and its place; Update does the walking, and the pick-up follows within
// kItemReach.
void CMainRole::ApproachRole(int32_t itemId, const VyLib::IntPos& itemPosition)
{
    if (itemId < 0 || IsSkillSetRunning())
        return;
    ClearCombo();
    ClearCommand();
    m_lastMoveOrder = 0;
    m_pickupCode = itemId;
    m_pickupPoint = itemPosition;
    SetCommandActive(true);
}

void CMainRole::MoveToMapObject(int32_t objectId)
{
    if (!FindMapObject(objectId) || IsSkillSetRunning())
        return;
    ClearCombo();
    ClearCommand();
    m_lastMoveOrder = 0;
    // Only the id is kept, and Update reads the object's position anew each frame.
    m_mapObjectId = objectId;
    SetCommandActive(true);
}

bool CMainRole::PickUpDropItem(int32_t itemId)
{
    CZOLTMap* map = CurrentMap();
    VyLib::IntPos at;
    // The position is read while the item still lies on the map, and GainItem comes last in the
    // test, so nothing is gained unless the item was found there.
    if (!map || !map->GetDropItemPosition(itemId, at) || !GainItem(itemId))
        return false;
    if (CEffectManager* effects = GetEffectManager())
        if (EffectHandle sparkle = effects->ShowEffect(kPickUpEffect, true, 1.0f)) {
            float wx = 0.0f, wy = 0.0f, wz = 0.0f;
            map->ScreenToWorld(at.x, at.y, wx, wy, wz);
            sparkle->SetPosition(static_cast<int32_t>(wx), static_cast<int32_t>(wy), wz);
        }
    map->RemoveSceneItem(itemId);
    // Another item may be picked up while the hero walks to this one, so the command is dropped
    // only when it names the same item.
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

// Drops everything that could start the hero again on a later frame: the waiting key, the queued
// combo, the charge and the command. Without cancelAttack a running attack is left alone.
void CMainRole::ForceStop(bool cancelAttack)
{
    if (cancelAttack) CancelAttack(-1);
    m_waitingSkill = -1;
    ClearCombo();
    StoreSkillStop(true);
    ClearCommand();
    StopIfMoving();
}

bool CMainRole::WalkDirection(int32_t direction)
{
    ClearCommand();
    return CCombatRole::WalkDirection(direction);
}

// A combo skill is measured by an attack of its chain: skillParams[0] of 2 picks attackCodes[2],
// and a negative value counts as 0. Without the set, or past its end, the combo skill's own code
// is used; with nothing bound, the default skill.
int32_t CMainRole::ReachSkill() const
{
    const SkillData* bound = GetSkill(m_boundSkill);
    if (!bound || bound->skillCase != kComboSkillCase) return m_boundSkill != -1 ? m_boundSkill : GetDefaultSkill();
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const AttackSetData* set = data ? data->FindAttackSetData(bound->skillCol10) : nullptr;
    const size_t first = static_cast<size_t>(std::max(0, bound->skillParams[0]));
    return set && first < set->attackCodes.size() ? set->attackCodes[first] : m_boundSkill;
}

// Not a plain query: it also drops targets that are gone. A vanished role or object falls through
// to the next kind of target, while a dead enemy ends the test at once and clears the combo.
bool CMainRole::IsCommandReached()
{
    if (m_pickupCode != -1)
        return IsNear(m_pickupPoint, kItemReach);
    if (m_attackTargetId != -1) {
        const CRoleManager* roles = GetRoleManager();
        if (CActionRole* role = roles ? roles->FindRole(m_attackTargetId) : nullptr) {
            switch (role->GetRoleKind()) {
            case kRoleEnemy: {
                const auto* enemy = dynamic_cast<const CCombatRole*>(role);
                if (!enemy || enemy->IsDead()) {
                    m_attackTargetId = -1;
                    SetApproachTarget(-1);
                    ClearCombo();
                    return false;
                }
                return CanAttackRole(enemy, ReachSkill());
            }
            // A role of the hero's own kind counts as reached from any distance.
            case kRoleMain: return true;
            default: return IsNear(role->GetPosition(), kTalkReach);
            }
        }
        m_attackTargetId = -1;
        SetApproachTarget(-1);
    }
    if (m_mapObjectId != -1) {
        if (const CMapObj* object = FindMapObject(m_mapObjectId))
            return object->IsInReach(GetPosition());
        m_mapObjectId = -1;
    }
    if (m_movePoint != kNoPoint)
        return IsNear(m_movePoint);
    return false;
}

void CMainRole::TalkTo(CActionRole& npc)
{
    npc.StopIfMoving();
    const VyLib::IntPos here = GetPosition();
    const VyLib::IntPos there = npc.GetPosition();
    constexpr int32_t kFaceSpeed = 1200;
    // The arguments are swapped between the two turns, so that each faces the other.
    TurnTo(AngleBetweenPoints(there, here), true, kFaceSpeed);
    if (npc.GetAICode() != 2) npc.TurnTo(AngleBetweenPoints(here, there), true, kFaceSpeed);
    npc.PushTempAI(2);
    if (CRoleManager* roles = GetRoleManager()) roles->StartNPCDialog(npc.GetCode());
    VyEventArg arg;
    arg.param = npc.GetCode();
    OnTalkEvent.Fire(&arg);
}

void CMainRole::CompleteCommand()
{
    if (m_attackTargetId != -1) {
        const CRoleManager* roles = GetRoleManager();
        CActionRole* role = roles ? roles->FindRole(m_attackTargetId) : nullptr;
        // The target also stays after a strike that did start, so the hero goes on striking until
        // the enemy dies or another order comes.
        if (role && role->GetRoleKind() == kRoleEnemy) {
            // A strike that cannot start yet keeps the command for a later frame.
            UseBoundSkill(m_attackTargetId, VyLib::IntPos(0, 0));
            return;
        }
        StopIfMoving();
        if (role && role->GetRoleKind() == kRoleNPC) TalkTo(*role);
        m_attackTargetId = -1;
        SetApproachTarget(-1);
        return;
    }
    StopIfMoving();
    // The item and the object are taken out before ClearCommand wipes their ids, and the command
    // is over before either acts, so an order given by Activate is not wiped afterwards.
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
    const uint32_t t = static_cast<uint32_t>(now);
    for (auto& effect : m_partBindEffects) effect.second->Update(t);
    UseAutoItems();
    CCombatRole::Update(now);
    for (auto& trails : m_partAttachments)
        if (trails) trails->Update(t);
    UpdatePartner(now);
    const std::shared_ptr<CAttack>& attack = GetCurrentAttack();
    // Reports -1 on each frame without a technical attack, so the listener learns that the last
    // one has ended.
    if (!(IsAttacking(t) && attack && attack->skill && attack->skill->skillCase == kTechnicalSkillCase))
        ReportTechnical(-1);
    UpdateHitCombo(t);
    if (IsDead())
        return;
    const CGameStateController* controller = GetGameStateController();
    // Outside play, unless the clock itself is stopped, the charge and the combo are lost.
    if (controller && !controller->IsPlaying() && !controller->IsClockStopped()) {
        StoreSkillStop(true);
        ClearCombo();
    }
    // Charge, skill set, waiting key and combo go before the command, so the command sees any
    // attack they have just started.
    UpdateCharge(now);
    RunSkillSetStep(now);
    UseWaitingSkill(t);
    UpdateComboQueue(t);
    if (IsCommandReached()) {
        CompleteCommand();
    } else {
        VyLib::IntPos destination = kNoPoint;
        if (m_attackTargetId == -1) {
            if (const CMapObj* object = FindMapObject(m_mapObjectId))
                destination = VyLib::IntPos(object->GetX(), object->GetY());
            else if (m_pickupCode != -1)
                destination = m_pickupPoint;
            else
                destination = m_movePoint;
        } else if (!IsAttacking(t)) {
            ClearCombo();
            const CRoleManager* roles = GetRoleManager();
            if (const CActionRole* role = roles ? roles->FindRole(m_attackTargetId) : nullptr) {
                destination = role->GetPosition();
            } else {
                m_attackTargetId = -1;
                SetApproachTarget(-1);
            }
        }
        // Strictly more than the interval must pass: after an order at 1000 the next comes at
        // 1101, not at 1100.
        if (destination != kNoPoint && m_lastMoveOrder + kReorderInterval < now) {
            MoveTo(destination.x, destination.y, true);
            m_lastMoveOrder = now;
        }
    }
    UpdateStandBy(t);
}

void CMainRole::UpdateStandBy(uint32_t now)
{
    if (GetCurrentAction() != 0 || IsMoving() || IsAttacking(now) || IsInHurtWindow(now) || IsStunned()) {
        m_idleStart = 0;
        return;
    }
    // 0 means not idle, so a start at time 0 is stored as 1.
    if (m_idleStart == 0) m_idleStart = now == 0 ? 1 : now;
    if (now < m_idleStart + static_cast<uint32_t>(m_idleInterval)) return;
    constexpr int32_t kStandByAction = 6;
    PlayAction(kStandByAction, false, 1.0f, 0, 1);
    // Idle from 5000 with an interval of 10000, the action plays at 15000 and the formula gets
    // 10000. An answer of 7000 is raised to kIdleInterval, so the action never repeats sooner than
    // that.
    m_idleInterval = FormulaStandByActionTimeInterval(static_cast<int32_t>(now - m_idleStart));
    if (m_idleInterval < kIdleInterval) m_idleInterval = kIdleInterval;
    m_idleStart = now;
}

// Static, so that a dying enemy needs no hero at hand. The hero is told whoever made the kill, and
// killerId lets him tell the cases apart.
void CMainRole::RewardHeroForKill(int32_t enemyId, int32_t killerId)
{
    CRoleManager* roles = GetRoleManager();
    if (CMainRole* hero = roles ? roles->GetMainRole() : nullptr) hero->OnKillEnemy(enemyId, killerId);
}
