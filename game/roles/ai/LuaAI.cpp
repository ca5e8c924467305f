/*
 * Lets a Lua script drive a fighting role: the controller turns start, update, hit and death into
 * calls of script functions, and the script answers by calling methods of a context object. CLuaAI
 * owns the script slot and shares the context, a CLuaRole, with the script. The context keeps ids
 * instead of pointers and looks the role and target up on each use, so one that has left the game
 * simply is not found. Start must come first, as it loads the script, binds the context and calls
 * InitAI; each Update then ticks the context before AIAction. Release detaches the context, after
 * which its actions on the role do nothing, even if the script still holds it.
 */
#include "game/roles/ai/LuaAI.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/GameDataManager.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/CombatRole.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/AIFactory.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace {

CZOLTMap* CurrentMap()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// Gives null for an unknown id and also for a role that exists but does not fight.
CCombatRole* FindCombatRole(int32_t id)
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? dynamic_cast<CCombatRole*>(roles->FindRole(id)) : nullptr;
}

int64_t DistanceSquared(const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    // The map's own measure has priority; the plain sum of squares serves only while no map is
    // loaded.
    if (const CZOLTMap* map = CurrentMap())
        return map->DistanceSquared(a, b);
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

// A role that is no fighter cannot be dead here, so it counts as alive.
bool IsAlive(const CActionRole& role)
{
    const auto* fighter = dynamic_cast<const CCombatRole*>(&role);
    return !fighter || !fighter->IsDead();
}

// A script hands numbers as it likes: a point far off the map is still a
// point, but one whose arithmetic would overflow is cut to the int range.
int32_t ToCoordinate(double value)
{
    // The negated comparison also catches NaN, which fails every comparison and ends as INT32_MIN.
    // Casting NaN or an out-of-range double to int would be undefined.
    if (!(value > -2147483648.0))
        return INT32_MIN;
    if (!(value < 2147483647.0))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The script functions are called by these names, so renaming one here means renaming it in the
// scripts too.
constexpr const char* kInitAI = "InitAI";
constexpr const char* kAIAction = "AIAction";
constexpr const char* kAIAttacked = "AIAttacked";
constexpr const char* kAIDie = "AIDie";
// How long a boss whose hook failed waits before the script is asked again.
constexpr uint32_t kFailureBackOffMs = 1000;

} // namespace

// ---- CLuaRole -----------------------------------------------------------

CLuaRole::CLuaRole(CCombatRole& role, int32_t scriptSlot) : m_roleId(role.GetId()), m_scriptSlot(scriptSlot)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    for (const auto& entry : role.GetSkills()) {
        const int32_t code = entry.first;
        const SkillData* skill = data ? role.GetSkill(code) : nullptr;
        // Skills of type 3 never get an index. The list is built once, so skills gained later
        // appear only after the next Start makes a new context.
        if (skill && skill->type != 3)
            m_skills.push_back(code);
    }
}

CLuaRole::~CLuaRole() = default;

// Looked up on every call, because the role may be gone since the last one. Callers must test for
// null each time.
CCombatRole* CLuaRole::Role() const { return m_detached ? nullptr : FindCombatRole(m_roleId); }

void CLuaRole::Detach() { m_detached = true; }

// The id can name a role that does not fight; then the id stays set but this gives null.
CCombatRole* CLuaRole::TargetRole() const { return m_targetId >= 0 ? FindCombatRole(m_targetId) : nullptr; }

void CLuaRole::Tick(uint32_t now)
{
    // UseSubAI passes this time on to the sub-controller, so it has to be set before the script
    // runs.
    m_now = now;
    if (m_targetId >= 0) {
        const CRoleManager* roles = GetRoleManager();
        const CActionRole* target = roles ? roles->FindRole(m_targetId) : nullptr;
        // A dead or vanished target is dropped before the script can act on it.
        if (!target || !IsAlive(*target))
            SetTargetId(-1);
    }
    // 0 means no wait. Clearing it here lets Update go on in the very frame the wait ends.
    if (now >= m_waitUntil)
        m_waitUntil = 0;
}

CRoleDataLuaProxy* CLuaRole::GetData() const
{
    CCombatRole* role = Role();
    return role ? role->GetLuaProxy() : nullptr;
}

CRoleDataLuaProxy* CLuaRole::GetTargetData() const
{
    // TargetRole does not look at the detached state, so it is tested here.
    if (m_detached)
        return nullptr;
    CCombatRole* target = TargetRole();
    return target ? target->GetLuaProxy() : nullptr;
}

void CLuaRole::SetTargetId(int32_t id)
{
    CCombatRole* role = Role();
    const CRoleManager* roles = GetRoleManager();
    // While the role passes the new target round its controllers, a nested call ends here, which
    // stops an endless recursion.
    if (!role || m_settingTarget)
        return;
    m_targetId = roles && roles->FindRole(id) ? id : -1;
    // The role tells its controllers, which reach this object again with the
    // same id and pass the target on to the sub-controller in use.
    m_settingTarget = true;
    role->SetAITarget(id);
    m_settingTarget = false;
}

bool CLuaRole::IsEnemyOf(const CActionRole& other, const CCombatRole& self) const
{
    // Side 0 is nobody's enemy, and the dead are left out.
    return other.GetSide() != 0 && other.GetSide() != self.GetSide() && IsAlive(other);
}

int32_t CLuaRole::FindEnemy(int32_t x, int32_t y, int32_t range) const
{
    const CCombatRole* self = Role();
    const CRoleManager* roles = GetRoleManager();
    if (!self || !roles)
        return -1;
    // Squares are compared to save the root, in 64 bits since a range of 50000 already gives
    // 2500000000.
    const int64_t reach = int64_t(range) * range;
    for (const auto& entry : roles->GetRoles()) {
        const CActionRole* other = entry.second;
        // The first match in the role list is returned, not the nearest; a distance equal to the
        // range still counts.
        if (other && IsEnemyOf(*other, *self) && DistanceSquared(other->GetPosition(), VyLib::IntPos(x, y)) <= reach)
            return entry.first;
    }
    return -1;
}

void CLuaRole::ResetTimer()
{
    m_timerStart = m_now = CurrentGameTime();
    // Old marks must go with the old time: a stored 7 would differ from the new 0 and tick at
    // once.
    m_tics.clear();
}

bool CLuaRole::Tic(int32_t period)
{
    // A period of nothing never ticks (and divides nothing by zero).
    if (period <= 0)
        return false;
    // For a period of 3000 the count is 0 up to 2999 and 1 from 3000, where it ticks once. A jump
    // from there to 9500 gives 3 and a single tick, with none made up.
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(Time()) / static_cast<uint32_t>(period));
    // A new period starts with the mark 0, so its first tick needs a full period. Calls with the
    // same period share one mark, and only the first of them sees the tick.
    int32_t& stored = m_tics[period];
    if (n == stored)
        return false;
    stored = n;
    return true;
}

int32_t CLuaRole::AddSubAI(int32_t code)
{
    CCombatRole* role = Role();
    CAIFactory* factory = GetAIFactory();
    if (!role || !factory)
        return -1;
    std::unique_ptr<CRoleAIController> ai = factory->CreateAI(code);
    if (!ai)
        return -1;
    // The plain pointer is taken before the move empties the owning one.
    CRoleAIController* added = ai.get();
    m_subAIs.push_back(std::move(ai));
    const int32_t index = static_cast<int32_t>(m_subAIs.size()) - 1;
    // Started at once but not made current; it acts only when UseSubAI is called with the index
    // returned here.
    added->Start(*role);
    added->SetTarget(TargetRole());
    return index;
}

void CLuaRole::UseSubAI(int32_t index)
{
    CCombatRole* role = Role();
    if (!role)
        return;
    // -1 means no sub-controller. Other indexes outside the list are ignored and leave the current
    // one in place.
    if (index == -1) {
        if (m_currentSubAI)
            m_currentSubAI->Stop(*role);
        m_currentSubAI = nullptr;
        return;
    }
    if (index < 0 || index >= static_cast<int32_t>(m_subAIs.size()))
        return;
    CRoleAIController* chosen = m_subAIs[static_cast<size_t>(index)].get();
    if (chosen != m_currentSubAI) {
        if (m_currentSubAI)
            m_currentSubAI->Stop(*role);
        m_currentSubAI = chosen;
    }
    // Given anew on each call, so a sub-controller that was out of use does not go on with an old
    // target.
    chosen->SetTarget(TargetRole());
    // One call is one update, so the script has to call this in every frame in which the
    // sub-controller should act.
    chosen->Update(*role, static_cast<int32_t>(m_now));
}

void CLuaRole::PlayAction(int32_t action, bool loop)
{
    if (CCombatRole* role = Role())
        role->PlayAction(action, loop, 1.0f, 0, 0);
}

void CLuaRole::ForceStop()
{
    CCombatRole* role = Role();
    if (!role)
        return;
    role->CancelAttack(-1);
    role->StopIfMoving();
    // Action 0 is started only when another one is playing, so repeated calls do not restart it.
    if (role->GetCurrentAction() != 0)
        role->PlayAction(0, true, 1.0f, 0, 1);
    // Stopped but still current: the next UseSubAI with its index updates it without a switch.
    if (m_currentSubAI)
        m_currentSubAI->Stop(*role);
}

bool CLuaRole::CanAttack(int32_t skill) const
{
    const CCombatRole* role = Role();
    const CCombatRole* target = role ? TargetRole() : nullptr;
    return target && role->CanAttackRole(target, skill);
}

bool CLuaRole::CanAttackPos(int32_t skill, int32_t x, int32_t y) const
{
    const CCombatRole* role = Role();
    return role && role->CanAttackPoint(skill, VyLib::IntPos(x, y));
}

void CLuaRole::Attack(int32_t skill)
{
    CCombatRole* role = Role();
    // The target must still be found as a fighter; the skill then goes to its id, with -1, -1 in
    // place of a point.
    if (role && TargetRole())
        role->UseSkill(skill, m_targetId, -1, -1, 1.0f, false);
}

void CLuaRole::AttackPos(int32_t skill, int32_t x, int32_t y)
{
    if (CCombatRole* role = Role())
        role->UseSkill(skill, -1, x, y, 1.0f, false);
}

void CLuaRole::AttackRadian(int32_t skill, float radian)
{
    // The point only gives the direction: from (500, 300) radian 0 aims at (600, 300). Without a
    // role AttackPos does nothing.
    const VyLib::IntPos p = RadianPos(radian, 100);
    AttackPos(skill, p.x, p.y);
}

void CLuaRole::UseSkill(int32_t skill, int32_t targetId)
{
    // Unlike Attack, this passes the id on as the script gave it, without looking the role up
    // first.
    if (CCombatRole* role = Role())
        role->UseSkill(skill, targetId, -1, -1, 1.0f, false);
}

int32_t CLuaRole::GetSkillCode(int32_t index) const
{
    return index >= 0 && index < GetSkillCount() ? m_skills[static_cast<size_t>(index)] : -1;
}

void CLuaRole::WalkTo(int32_t x, int32_t y)
{
    if (CCombatRole* role = Role()) {
        // This flag is all that differs between WalkTo and RushTo, and it is set before the move
        // begins.
        role->SetCommandActive(true);
        role->MoveTo(x, y, true);
    }
}

void CLuaRole::RushTo(int32_t x, int32_t y)
{
    if (CCombatRole* role = Role()) {
        role->SetCommandActive(false);
        role->MoveTo(x, y, true);
    }
}

void CLuaRole::WarpRole(CCombatRole& who, int32_t x, int32_t y)
{
    CMapManager* maps = GetMapManager();
    CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr;
    if (!help)
        return;
    const VyLib::IntPos p = help->FindStandPosition(who, VyLib::IntPos(x, y), 10, true);
    // (-1, -1) is the answer for no free place, and the role then stays where it is. A single
    // coordinate of -1 is still accepted.
    if (p.x != -1 || p.y != -1)
        who.MoveTo(p.x, p.y, false);
}

void CLuaRole::WarpTo(int32_t x, int32_t y)
{
    if (CCombatRole* role = Role())
        WarpRole(*role, x, y);
}

void CLuaRole::TeleportTargetTo(int32_t x, int32_t y)
{
    // Keeps a detached context from moving the target, which TargetRole would still find.
    if (!Role())
        return;
    if (CCombatRole* target = TargetRole())
        WarpRole(*target, x, y);
}

void CLuaRole::Follow(int32_t roleId)
{
    CCombatRole* role = Role();
    const CRoleManager* roles = GetRoleManager();
    // A missing role gives null here as well, so the test below covers both pointers.
    const CActionRole* other = roles && role ? roles->FindRole(roleId) : nullptr;
    if (!other)
        return;
    role->SetApproachTarget(roleId);
    const VyLib::IntPos p = other->GetPosition();
    role->MoveTo(p.x, p.y, true);
}

void CLuaRole::Wait(int32_t ms)
{
    CCombatRole* role = Role();
    if (!role)
        return;
    // Movement and sub-controller stop even for 0 or less, which sets no new wait and leaves an
    // earlier one running.
    role->StopIfMoving();
    if (m_currentSubAI)
        m_currentSubAI->Stop(*role);
    // Wait(2000) at 50000 keeps AIAction from being called until the update at 52000, where Tick
    // clears the wait.
    if (ms > 0)
        m_waitUntil = CurrentGameTime() + static_cast<uint32_t>(ms);
}

void CLuaRole::TurnTo(float radian, int32_t speed)
{
    // A speed of 0 sets the second argument and a negative one does not; both hand over 1200 as
    // the speed.
    if (CCombatRole* role = Role())
        role->TurnTo(radian, speed == 0, speed > 0 ? speed : 1200);
}

float CLuaRole::RadianFromTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    // The points are swapped on purpose of the helper's order, destination first, as in
    // FindEnemyRadian.
    return AngleBetweenPoints(VyLib::IntPos(x2, y2), VyLib::IntPos(x1, y1));
}

// The result carries a code: -101 for no direction, the direction plus 100 when it covers one
// enemy, and the bare direction when it covers two or more. A caller has to tell these apart
// before using it as an angle.
float CLuaRole::FindEnemyRadian(int32_t range, float arc) const
{
    const CCombatRole* self = Role();
    const CRoleManager* roles = GetRoleManager();
    if (!self || !roles)
        return -101.0f;
    const VyLib::IntPos centre = self->GetPosition();
    const int64_t reach = int64_t(range) * range;
    // A multiset, so that two enemies in exactly the same direction count twice.
    std::multiset<float> directions;
    for (const auto& entry : roles->GetRoles()) {
        const CActionRole* other = entry.second;
        if (other && IsEnemyOf(*other, *self) && DistanceSquared(other->GetPosition(), centre) <= reach)
            directions.insert(AngleBetweenPoints(other->GetPosition(), centre));
    }
    const float a = arc * kPi / 180.0f;
    if (directions.empty())
        return -101.0f;
    if (directions.size() == 1)
        return *directions.begin() + 100.0f;
    if (directions.size() == 2) {
        // Two directions need no search. For 0.2 and 0.6 the difference is -0.4 and the middle
        // 0.4; if they lie too far apart for the arc, the first is returned as a single hit.
        const float d1 = *directions.begin();
        const float d2 = *std::next(directions.begin());
        const float delta = AngleDifference(d1, d2);
        if (std::fabs(delta) < a)
            return d2 + delta / 2.0f;
        return d1 + 100.0f;
    }
    // An arc of nothing (or no number) covers no direction: the candidates
    // would never advance.
    if (!(a > 0.0f) || !std::isfinite(a))
        return -101.0f;
    const float half = a / 2.0f;
    // Steps of a third of the arc make neighbouring windows overlap. An arc of 90 degrees moves by
    // 30 and tries about 24 directions.
    const float step = a / 3.0f;
    const float facing = self->GetFacing();
    const float end = facing + std::ceil(4.0f * kPi / step) * step;
    int32_t bestCount = 0;
    float best = facing;
    // At most 12 pi / a candidates; a tiny arc is still bounded by the cap.
    int32_t candidates = 0;
    for (float t = facing; t < end && candidates < 100000; t += step, ++candidates) {
        const float hi = AngleDifference(t + half, 0.0f);
        const float lo = AngleDifference(t - half, 0.0f);
        int32_t count = 0;
        for (float d : directions) {
            // Where the window crosses the point at which angles wrap, hi falls below lo. A
            // direction is then inside if it lies beyond either edge, instead of between them.
            const bool inside = hi > lo ? (d > lo && d < hi) : (d < hi || d > lo);
            if (inside)
                ++count;
        }
        // More enemies win; on a tie the direction closer to the present facing wins, so that the
        // role turns less.
        if (count > bestCount ||
            (count == bestCount && count > 0 &&
             std::fabs(AngleDifference(t, facing)) < std::fabs(AngleDifference(best, facing)))) {
            bestCount = count;
            best = t;
        }
    }
    if (bestCount == 0)
        return -101.0f;
    if (bestCount == 1)
        return best + 100.0f;
    return best;
}

VyLib::IntPos CLuaRole::RadianPos(float radian, int32_t distance) const
{
    const CCombatRole* role = Role();
    if (!role)
        return VyLib::IntPos(-1, -1);
    const VyLib::IntPos p = role->GetPosition();
    // y falls as the sine grows, because map y runs downwards. The sum is formed in double and cut
    // to the int range afterwards.
    return VyLib::IntPos(ToCoordinate(p.x + std::cos(radian) * double(distance)),
                         ToCoordinate(p.y - std::sin(radian) * double(distance)));
}

VyLib::IntPos CLuaRole::MapRandPos() const
{
    const CZOLTMap* map = CurrentMap();
    if (!map)
        return VyLib::IntPos(0, 0);
    // Drawing from 1 keeps (0, 0) free as the answer for no map. The point is not tested for being
    // walkable.
    const int32_t x = RandomInt(1, map->GetPixelWidth() - 1);
    const int32_t y = RandomInt(1, map->GetPixelHeight() - 1);
    return VyLib::IntPos(x, y);
}

// ---- CLuaAI -------------------------------------------------------------

CLuaAI::~CLuaAI() { Release(); }

void CLuaAI::Release()
{
    // Dropping our reference is not enough, as the script may hold another; detaching makes that
    // one harmless to the role.
    if (m_context)
        m_context->Detach();
    m_context.reset();
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (scripts && m_scriptSlot != -1 && m_scriptSlot != ScriptSlot::kNone)
        scripts->UnloadScript(m_scriptSlot);
    // Marks the slot as given back, so that the destructor does not unload it again after a
    // Release from Start.
    m_scriptSlot = -1;
}

void CLuaAI::Start(CActionRole& role)
{
    auto* fighter = dynamic_cast<CCombatRole*>(&role);
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!fighter || !scripts)
        return;
    // Started again: the slot of the earlier start is given back first, so
    // that restarts do not use up the AI slots.
    Release();
    m_scriptSlot = scripts->LoadScript(ScriptSlot::kFirstAI, m_scriptPath);
    auto context = std::make_shared<CLuaRole>(*fighter, m_scriptSlot);
    if (lua_State* state = scripts->GetState(m_scriptSlot))
        CLuaRole::BindIntoState(context, state);
    // Done before InitAI, so that the script's first look at the time and its tics starts from
    // zero.
    context->ResetTimer();
    // The random generator is the game's one source, seeded once: a boss
    // does not seed it again from the clock.
    m_context = context;
    // A failed call shows only as a change of this counter, so it is read before the call and
    // compared afterwards.
    const uint64_t failedBefore = scripts->GetFailedCallCount();
    scripts->CallVoid1C(m_scriptSlot, kInitAI, context.get());
    // A script that dropped its own controller meanwhile leaves this object
    // deleted: only the local context may be touched then.
    if (!context->IsDetached())
        BackOffIfFailed(failedBefore, CurrentGameTime());
}

void CLuaAI::BackOffIfFailed(uint64_t failedBefore, uint32_t now)
{
    const CLuaScriptManager* scripts = GetLuaScriptManager();
    // A failure at 50000 keeps the script quiet until 51000, instead of failing again on every
    // frame.
    if (m_context && scripts && scripts->GetFailedCallCount() != failedBefore)
        m_context->WaitUntil(now + kFailureBackOffMs);
}

void CLuaAI::Update(CActionRole& role, int32_t now)
{
    // The context is kept alive for the call: the script may rebind the
    // role's AI (deleting this controller) from inside it.
    std::shared_ptr<CLuaRole> context = m_context;
    CLuaScriptManager* scripts = GetLuaScriptManager();
    // The context belongs to the role it was started for; an update for another role is ignored.
    if (!context || !scripts || context->GetRoleId() != role.GetId() || context->IsDetached())
        return;
    const uint32_t at = static_cast<uint32_t>(now);
    // Comes before the wait test, since it clears a wait that is over and drops a dead target.
    context->Tick(at);
    if (context->GetWaitUntil() >= at && context->GetWaitUntil() != 0)
        return;
    const int32_t slot = m_scriptSlot;
    const uint64_t failedBefore = scripts->GetFailedCallCount();
    scripts->CallVoid1C(slot, kAIAction, context.get());
    // Detached after the call can mean that this controller was deleted inside it, so no member
    // may be read then.
    if (!context->IsDetached())
        BackOffIfFailed(failedBefore, at);
}

void CLuaAI::Stop(CActionRole& role)
{
    std::shared_ptr<CLuaRole> context = m_context;
    if (!context || context->GetRoleId() != role.GetId() || context->IsDetached())
        return;
    if (CRoleAIController* sub = context->GetCurrentSubAI())
        sub->Stop(role);
    const auto* fighter = dynamic_cast<const CCombatRole*>(&role);
    CLuaScriptManager* scripts = GetLuaScriptManager();
    // The script learns of the death through Stop: a stop of a living role ends only the
    // sub-controller.
    if (fighter && fighter->IsDead() && scripts)
        scripts->CallVoid1C(m_scriptSlot, kAIDie, context.get());
}

void CLuaAI::Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    std::shared_ptr<CLuaRole> context = m_context;
    CLuaScriptManager* scripts = GetLuaScriptManager();
    const CCombatRole* self = context ? context->Role() : nullptr;
    // The hit role may be another one of the same side, so the script also hears of hits on
    // allies.
    if (!self || !scripts || role.GetSide() != self->GetSide())
        return;
    // The sub-controller acts for our own role only, so hits on allies are not passed to it.
    if (role.GetId() == context->GetRoleId())
        if (CRoleAIController* sub = context->GetCurrentSubAI())
            sub->Attacked(role, attackerId, damage, hurtTime);
    context->Tick(CurrentGameTime());
    auto* hit = dynamic_cast<CCombatRole*>(&role);
    // The first argument is the data of the role that was hit, or null if it does not fight; the
    // context always stands for our own role.
    scripts->CallVoid5(m_scriptSlot, kAIAttacked, hit ? hit->GetLuaProxy() : nullptr, context.get(), attackerId,
                       damage, hurtTime);
}

void CLuaAI::SetTarget(CActionRole* target)
{
    std::shared_ptr<CLuaRole> context = m_context;
    if (!context || context->IsDetached())
        return;
    const int32_t id = target ? target->GetId() : -1;
    // A new id goes through SetTargetId, which has the role tell its controllers. That leads back
    // here with the same id, and then the sub-controller gets the target below.
    if (id != context->GetTargetId()) {
        context->SetTargetId(id);
        return;
    }
    if (CRoleAIController* sub = context->GetCurrentSubAI())
        sub->SetTarget(target);
}

CActionRole* CLuaAI::GetTarget() const
{
    // Any role the target id names (the role compares it with its own
    // choice every frame, and that may be a role that does not fight).
    const CRoleManager* roles = GetRoleManager();
    const int32_t id = m_context ? m_context->GetTargetId() : -1;
    return roles && id >= 0 ? roles->FindRole(id) : nullptr;
}

std::unique_ptr<CRoleAIController> AIBuilders::BuildLuaAI(CAIFactory& factory, int32_t code)
{
    (void)factory;
    // Code 12 gives boss12AI.lua. The path is only stored here; the script is loaded in Start.
    return std::make_unique<CLuaAI>("../Data/Lua/boss" + std::to_string(code) + "AI.lua");
}
