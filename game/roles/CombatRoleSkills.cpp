// CCombatRole: skills, their costs and cooldowns, performing them and the
// attack window.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "effects/effect/EffectManager.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/Attack.h"
#include "game/data/AttackData.h"
#include "game/data/AttackSystem.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"
#include "game/roles/RoleManager.h"

namespace {

// Gives null when there is no role manager, no such role, or a role that is not a CCombatRole, so
// callers need only one test.
CCombatRole* FindFighter(int32_t id)
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? dynamic_cast<CCombatRole*>(roles->FindRole(id)) : nullptr;
}

const CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// Wraps an angle into (-pi, pi]. fmod keeps the sign and leaves less than a full turn, so one
// correction either way is enough: 3.5 becomes about -2.78, and -pi becomes pi.
float Normalised(float angle)
{
    constexpr float kPi = 3.14159265f;
    angle = std::fmod(angle, 2.0f * kPi);
    if (angle <= -kPi) angle += 2.0f * kPi;
    if (angle > kPi) angle -= 2.0f * kPi;
    return angle;
}

// An action's length (s) over a speed, in whole ms; 0 for no speed.
int32_t WindowLength(float actionLength, float speed)
{
    // Written as negated comparisons so that NaN also gives 0. For example, 1.2 s at speed 1.5
    // gives 800 ms. The cap comes before the cast because converting an out-of-range double to an
    // integer is undefined.
    if (!(speed > 0.0f) || !(actionLength > 0.0f)) return 0;
    const double ms = std::trunc(double(actionLength) / speed * 1000.0);
    return static_cast<int32_t>(std::min(ms, 2147483647.0));
}

int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Works in floating point, so fractions of a speed survive. The flat part is added after the
// percentage: add 1 and percent 150 turn 2 into 4, while add 0 and percent 100 change nothing.
double ApplyPairToFloat(const ModifierPair& pair, double value) { return pair.add + value * pair.percent / 100.0; }

} // namespace

// Returns the game time at which the skill is ready again, and the cooldown's length. A use at
// 5000 with a length of 3000 gives {8000, 3000}; a skill not used yet is ready at 0.
std::pair<uint32_t, int32_t> CCombatRole::GetSkillCooldown(int32_t skillCode) const
{
    const SkillData* skill = GetSkill(skillCode);
    if (!skill) return {0, 0};
    // The length is worked out at each call, so a change in the use modifiers also shifts a
    // cooldown already running. Index 1 is the cooldown; elsewhere 0 is the MP cost, 2 the speed
    // and 4 the MOR change.
    const int32_t length = GetSkillUseModifier(skill, 1).Apply(skill->cooldown);
    const auto used = m_lastUse.find(skillCode);
    const uint32_t ready = used != m_lastUse.end() && used->second != 0 ? used->second + uint32_t(length) : 0u;
    return {ready, length};
}

// With an attack object, chaining opens at its fastEndTime, even if the attack window is still
// running. Without one, the window must be over.
bool CCombatRole::CanChainAttack(uint32_t now) const
{
    if (!m_attack) return !IsAttacking(now);
    return int64_t(now) >= m_attack->fastEndTime;
}

bool CCombatRole::IsSkillAttackActive(uint32_t now) const
{
    // Both tests are needed: a window can run with no attack object, as after a support skill that
    // has an action but a negative skillCol10.
    return IsAttacking(now) && m_attack && m_attack->InWeaknessWindow(now);
}

int32_t CCombatRole::GetCurrentSkill() const { return m_attack && m_attack->skill ? m_attack->skill->code : -1; }

// Checks, performs, then pays: MP, MOR and the cooldown are touched only if PerformSkill succeeds.
// The running attack may already have been cancelled when it fails.
bool CCombatRole::UseSkill(int32_t skillCode, int32_t targetId, int32_t x, int32_t y, float damageFactor,
                           bool chained)
{
    const uint32_t now = CurrentGameTime();
    if (!CanUseSkill(skillCode, now)) return false;
    if (chained ? !CanChainAttack(now) : IsAttacking(now)) return false;
    const SkillData* skill = GetSkill(skillCode);
    // Cost and MOR change are fixed before the skill is performed, so modifiers that its start
    // applies cannot alter the price of this use.
    const int32_t cost = GetSkillUseModifier(skill, 0).Apply(skill->MP);
    const int32_t morChange = GetSkillUseModifier(skill, 4).Apply(skill->skillCol19);
    const bool wasAttacking = IsAttacking(now);
    // Covers the whole use, so that rebuilds wanted by the steps below end in a single
    // RecalcAttributes. Don't add a return before the flag is cleared, or it would stay set.
    m_recalcSuppressed = true;
    StopIfMoving();
    if (targetId >= 0) {
        const CRoleManager* roles = GetRoleManager();
        if (const CActionRole* target = roles ? roles->FindRole(targetId) : nullptr) {
            x = target->CSceneObj::GetPosition().x;
            y = target->CSceneObj::GetPosition().y;
        } else {
            // A target that no longer exists turns the use into one at the given point; x and y
            // stay as passed in.
            targetId = -1;
        }
    }
    const bool performed = PerformSkill(targetId, x, y, skill, damageFactor, chained);
    bool rebuild = false;
    if (performed) {
        // GetSkillCooldown reads 0 as not used, so a use at game time 0 is stored as 1.
        m_lastUse[skillCode] = now == 0 ? 1 : now;
        SetMP(m_mp - cost);
        GainMOR(morChange);
        // Entries of kind 4 live only as long as an attack, so a skill performed without an attack
        // object brings none.
        if (m_attack) {
            for (const SkillEntry& entry : skill->skillEntries) {
                const int32_t* v = entry.values;
                if (v[0] != 4) continue;
                auto modifier = std::make_shared<CombatModifier>(CombatModifier{v[2], v[3], v[4], v[5], v[6]});
                const ModifierResult result = ApplyModifier(modifier, kModifierReceive);
                // A modifier can change something without being kept; that still calls for a
                // rebuild, but only kept ones are stored for the attack.
                rebuild = rebuild || result.changed;
                if (!result.kept) continue;
                // Held while the attack lasts; every rebuild meanwhile
                // applies it again.
                m_skillAttackModifiers.push_back(SkillAttackModifier{modifier, m_attack});
                const auto effect = GetCombatModifierEffect(modifier.get());
                if (!effect.first.empty()) {
                    const int32_t id = AddBindingEffect(effect.first, effect.second, -1);
                    // An id of -1 means no effect was added, so there is nothing to pair with the
                    // modifier.
                    if (id != -1) m_namedStates.emplace_back(id, modifier);
                }
                rebuild = true;
            }
        }
        ShowSkillName(*skill);
    }
    m_recalcSuppressed = false;
    // Conditional passives can depend on whether the role is attacking, so a change in that state
    // calls for a rebuild even if no modifier was added.
    if (rebuild || m_recalcPending || (IsAttacking(now) != wasAttacking && !m_conditionalPassives.empty()))
        RecalcAttributes(false);
    return performed;
}

void CCombatRole::ShowSkillName(const SkillData& skill) const
{
    const int32_t c = skill.skillCase;
    // Only these four cases show a name, and the text "null" counts as having none.
    if ((c != 1 && c != 6 && c != 50 && c != 99) || skill.name == "null") return;
    CEffect2DManager* screen = GetEffect2DManager();
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (!screen || !graphics) return;
    const VyLib::IntPos& rise = graphics->GetUIPosition(kSkillNamePosition);
    const VyLib::IntPos at = GetHeadPosition().Offset(rise.x, rise.y);
    screen->AddFloatingText(skill.name, at.x, at.y, graphics->GetRealTime(), kSkillNameTime, true);
}

// Chooses by skillCase between a full attack and a support skill. A case not listed is refused, so
// UseSkill charges nothing for it.
bool CCombatRole::PerformSkill(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float damageFactor,
                               bool chained)
{
    if (!skill) return false;
    switch (skill->skillCase) {
    case 0:
    case 1:
    case 5:
    case 6:
    case 7:
    case 12:
    case 13: return PerformAttack(targetId, x, y, skill, damageFactor, chained);
    case 11:
    case 50:
    case 99:
    case 100: {
        // A support skill with an attack reaches its receiver when the
        // attack's area fires (the attack manager's catch); one without
        // acts as it is performed.
        if (skill->type != 0) {
            const IAttackSystem* attacks = GetAttackSystem();
            // Each of these conditions means no attack will be created to carry the effect: no
            // action, no attack code, no attack system or no data for the code. The skill then
            // acts at once at full scale.
            if (skill->skillCol11 < 0 || skill->skillCol10 < 0 || !attacks ||
                !attacks->FindAttackData(skill->skillCol10))
                CastSupportSkill(targetId, x, y, skill, 1.0f);
        }
        // Without an action there is no window to open, and a running attack is left alone.
        if (skill->skillCol11 < 0) return true;
        CancelAttack(-1);
        const uint32_t now = CurrentGameTime();
        // The modifier works on a whole percentage: a result of 120 gives speed 1.2, and a 1.2 s
        // action then fills a 1000 ms window.
        const float speed = static_cast<float>(GetSkillUseModifier(skill, 2).Apply(100)) / 100.0f;
        // CancelAttack writes a start of 0 for no window, so a start at game time 0 is moved to 1.
        SetAttackWindow(now == 0 ? 1 : now, WindowLength(GetActionLength(skill->skillCol11), speed));
        PlayAction(skill->skillCol11, false, speed, 0, 0);
        if (skill->skillCol10 >= 0)
            if (IAttackSystem* attacks = GetAttackSystem())
                m_attack = attacks->CreateAttack(m_roleId, targetId, VyLib::IntPos(x, y), m_facing, skill,
                                                 damageFactor, speed, GetActionSpeed(skill->skillCol11), chained);
        return true;
    }
    default: return false;
    }
}

bool CCombatRole::PerformAttack(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float damageFactor,
                                bool chained)
{
    const uint32_t now = CurrentGameTime();
    if (m_dead || !skill) return false;
    // A first attack needs the previous window to be over; a chained one follows CanChainAttack
    // instead.
    if (!((!chained && !IsAttacking(now)) || (chained && CanChainAttack(now)))) return false;
    if (targetId != -1) {
        const CCombatRole* target = FindFighter(targetId);
        if (target && !target->IsDead()) {
            x = target->GetPosition().x;
            y = target->GetPosition().y;
        } else {
            // A dead or missing target is dropped, and the attack goes on only if the point and
            // attack type below allow it.
            targetId = -1;
        }
    }
    // Without a target, attack types 0 and 3 are refused, and the others need a point. Only -1 in
    // both coordinates means no point.
    if (targetId == -1 && ((x == -1 && y == -1) || skill->attackType == 0 || skill->attackType == 3)) return false;
    StopIfMoving();
    CancelAttack(-1);
    // Read after CancelAttack, which may send the role back from an earlier dash.
    const VyLib::IntPos self = GetPosition();
    const VyLib::IntPos aim(x, y);
    const CZOLTMap* map = CurrentMap();
    // Without a map the y difference is reversed, so an aim straight above, with the smaller y,
    // gives +pi/2.
    const float angle = map ? map->DirectionAngle(aim, self)
                            : std::atan2(static_cast<float>(self.y - aim.y), static_cast<float>(aim.x - self.x));
    const int32_t turnSpeed = GetTurnSpeed();
    // A role standing on its aim point has no direction to turn to and keeps its facing.
    if (aim != self) TurnTo(angle, turnSpeed == 0 || skill->skillCase == 5, turnSpeed);
    // A side 2 role must face within 0.1 rad of the aim unless attackTypeFlag is set; the turn is
    // already requested when it is refused. Normalised handles the seam: 3.1 against -3.1 differs
    // by about 0.08, not 6.2.
    if (!skill->attackTypeFlag && m_side == 2 && aim != self && std::fabs(Normalised(m_facing - angle)) > 0.1f)
        return false;
    if (skill->skillCase == 0) damageFactor *= GetConditionDamageFactor();
    IAttackSystem* attacks = GetAttackSystem();
    const AttackData* data = attacks ? attacks->FindAttackData(skill->skillCol10) : nullptr;
    if (skill->attackType == 3 && data) {
        // Remembered so that CancelAttack can send the role back when the dash attack ends.
        m_dashReturn = self;
        const float scale = map ? map->GetScaleValue() : 1.0f;
        // The y distance is divided by the map scale for measuring and multiplied back for the
        // move, which stops minRange short of the aim. With scale 0.5, offsets 30 and 20 measure
        // 30 and 40, length 50; a minRange of 10 gives k = 0.8 and a move of 24 and 16.
        const double dx = double(aim.x) - self.x, dy = (double(aim.y) - self.y) / scale;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length > data->minRange) {
            const double k = (length - data->minRange) / length;
            MoveTo(static_cast<int32_t>(self.x + dx * k), static_cast<int32_t>(self.y + dy * k * scale), false);
        }
    }
    // Only case 0 starts from the role's attack speed, where 150 means 1.5. The use modifiers come
    // next, and case 5 then scales the result by its own percentage, so 200 doubles it.
    float speed = skill->skillCase == 0 ? static_cast<float>(m_attributes.attackSpeed) / 100.0f : 1.0f;
    speed = static_cast<float>(ApplyPairToFloat(GetSkillUseModifier(skill, 2), speed));
    if (skill->skillCase == 5) speed = static_cast<float>(skill->skillParams[0]) / 100.0f * speed;
    const uint32_t start = now == 0 ? 1 : now;
    int32_t length = WindowLength(GetActionLength(skill->skillCol11), speed);
    const float actionSpeed = GetActionSpeed(skill->skillCol11);
    // A chained attack blends into the running one over its blend time: the
    // start of the attack's chained form, which the chain skips.
    const int32_t blend = chained && data ? std::max(0, data->fastStart) : 0;
    PlayAction(skill->skillCol11, false, speed, 0, blend > 0 ? 2 : 0);
    m_attack = attacks ? attacks->CreateAttack(m_roleId, targetId, aim, angle, skill, damageFactor, speed,
                                               actionSpeed, chained)
                       : nullptr;
    if (chained && m_attack) {
        const double skipped = speed > 0.0f ? std::trunc(double(actionSpeed) * blend / speed) : 0.0;
        // The window gains the wait until the attack starts and loses the skipped blend. With
        // length 800, a start 100 ms from now and 200 ms skipped, it becomes 700. The sum is made
        // in 64 bits and then clamped.
        length = Saturate(int64_t(length) + (m_attack->startTime - int64_t(now)) - static_cast<int64_t>(skipped));
    }
    SetAttackWindow(start, length);
    // Set ten seconds ahead, and pushed forward again by each attack.
    m_combatTimer = now + 10000;
    // Comes after the attack and its window are in place, so triggered modifiers and effects find
    // the role already attacking.
    ApplyAttackStartModifiers(skill);
    ApplySkillEffects(this, skill);
    return true;
}

void CCombatRole::ApplyAttackStartModifiers(const SkillData* skill)
{
    if (!skill) return;
    // Copied first: the change operations are virtual, and one that rebuilt
    // the role would refill the store under the loop.
    std::vector<std::shared_ptr<CombatModifier>> fired;
    const auto take = [&](int32_t key) {
        const auto [first, last] = m_stores.triggers.equal_range(key);
        for (auto it = first; it != last; ++it) fired.push_back(it->second);
    };
    take(-1);
    // Key -1 holds modifiers that fire for every skill. The test keeps a skill whose own case is
    // -1 from firing them twice.
    if (skill->skillCase != -1) take(skill->skillCase);
    for (const auto& modifier : fired) ApplyModifier(modifier, kModifierTrigger);
}

// Returns the id of the role that received the skill, or -1. A heal made by ApplySupportSkill
// stands even if ApplySkillEffects then reports failure.
int32_t CCombatRole::CastSupportSkill(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float scale)
{
    if (!skill || skill->type == 0 || skill->type == 3) return -1;
    CCombatRole* receiver = ApplySupportSkill(targetId, x, y, skill, scale);
    if (!receiver || ApplySkillEffects(receiver, skill) < 0) return -1;
    return receiver->GetRoleId();
}

CCombatRole* CCombatRole::ApplySupportSkill(int32_t targetId, int32_t, int32_t, const SkillData* skill, float scale)
{
    // The caster receives the skill unless the target is another living fighter on the same side;
    // an enemy or missing target therefore falls back to the caster.
    CCombatRole* receiver = this;
    if (targetId != m_roleId)
        if (CCombatRole* target = FindFighter(targetId); target && target->GetSide() == m_side && !target->IsDead())
            receiver = target;
    if (receiver->IsDead()) return nullptr;
    if (skill->skillCase == 50) {
        // A percentage of the receiver's maximum HP plus a flat amount, then scaled. With 2000 HP,
        // 10 percent, 50 flat and scale 0.5, the heal is 125.
        const double heal =
            (double(receiver->GetMaxHP()) * skill->skillParams[1] / 100.0 + skill->skillParams[0]) * scale;
        receiver->ChangeHP(static_cast<int32_t>(std::clamp(std::trunc(heal), -2147483648.0, 2147483647.0)));
        return receiver;
    }
    // Case 99 has no direct result of its own; returning the receiver lets CastSupportSkill apply
    // the skill's effects. Other cases return null and get none.
    if (skill->skillCase == 99) return receiver;
    return nullptr;
}

// A negative time always cancels. Otherwise a running attack refuses from its startTime until just
// before fastEndTime: with 1000 and 1400, a call at 1200 fails and one at 1400 succeeds.
bool CCombatRole::CancelAttack(int64_t now)
{
    if (now >= 0 && m_attack && IsAttacking(static_cast<uint32_t>(now)) && now >= m_attack->startTime &&
        now < m_attack->fastEndTime)
        return false;
    // Kept alive to the end of the function, so the weak pointers held with the modifiers can
    // still be matched against it.
    const std::shared_ptr<CAttack> ended = std::move(m_attack);
    m_attack.reset();
    m_attackStart = 0;
    m_attackLength = 0;
    // The modifiers the attack brought go with it.
    const size_t before = m_skillAttackModifiers.size();
    m_skillAttackModifiers.erase(std::remove_if(m_skillAttackModifiers.begin(), m_skillAttackModifiers.end(),
                                                [&ended](const SkillAttackModifier& e) {
                                                    const std::shared_ptr<CAttack> held = e.attack.lock();
                                                    return !held || held == ended;
                                                }),
                                 m_skillAttackModifiers.end());
    // Runs after the attack and window are cleared, so the rebuild sees the role as no longer
    // attacking.
    if (m_skillAttackModifiers.size() != before) RecalcAttributes(false);
    if (m_dashReturn != VyLib::IntPos(-1, -1)) {
        const VyLib::IntPos back = m_dashReturn;
        // Cleared before moving, so the return happens once. A dead role loses the return point
        // but stays where it is.
        m_dashReturn = VyLib::IntPos(-1, -1);
        if (!m_dead) MoveTo(back.x, back.y, false);
    }
    return true;
}

bool CCombatRole::CanAttackRole(const CCombatRole* role, int32_t skillCode) const
{
    // Roles of side 0 cannot be attacked by anyone, nor can roles of the same side.
    if (!role || role->IsDead() || role->GetSide() == m_side || role->GetSide() == 0) return false;
    const IAttackSystem* attacks = GetAttackSystem();
    return attacks && attacks->InAttackRange(skillCode, m_roleId, role->GetRoleId());
}

bool CCombatRole::CanAttackPoint(int32_t skillCode, const VyLib::IntPos& point) const
{
    const IAttackSystem* attacks = GetAttackSystem();
    return attacks && attacks->InAttackRangeOfPoint(skillCode, m_roleId, point);
}

// ---- Skill passives

void CCombatRole::RebuildSkillPassives()
{
    // Everything is emptied first because registering combines pairs with what is already there;
    // otherwise each rebuild would add the same bonuses again.
    m_conditionalPassives.clear();
    m_moveStatePassives = false;
    m_attackStatePassives = false;
    m_skillUsePassives.clear();
    m_skillParamPassives.clear();
    m_filteredUsePassives.clear();
    m_filteredParamPassives.clear();
    for (const auto& skill : m_skills) RegisterSkillPassives(GetSkill(skill.first));
}

// The first value of an entry selects its kind, which decides how the rest are read. Kind 4 is
// left to UseSkill, and unknown kinds are ignored.
void CCombatRole::RegisterSkillPassives(const SkillData* skill)
{
    if (!skill) return;
    for (const SkillEntry& entry : skill->skillEntries) {
        const int32_t* v = entry.values;
        switch (v[0]) {
        case 5: {
            const int32_t condition = v[1];
            if (condition < 0 || condition > 3) break;
            AddConditionalPassive(skill->code, condition,
                                  std::make_shared<CombatModifier>(CombatModifier{v[2], v[3], v[4], v[5], v[6]}));
            // These flags let the movement methods below skip a rebuild when no passive depends on
            // moving.
            if (condition == 1) m_moveStatePassives = true;
            if (condition == 2) m_attackStatePassives = true;
            break;
        }
        case 6:
            // The value becomes an array index, so entries outside the range are skipped. Several
            // entries for the same key and index merge into one pair.
            if (v[2] >= 0 && v[2] < 6) {
                ModifierPair& pair = m_skillUsePassives[v[1]][static_cast<size_t>(v[2])];
                pair = pair.Combined(ModifierPair{v[3], v[4]});
            }
            break;
        case 7:
            if (v[2] >= 0 && v[2] < 13) {
                ModifierPair& pair = m_skillParamPassives[v[1]][static_cast<size_t>(v[2])];
                pair = pair.Combined(ModifierPair{v[3], v[4]});
            }
            break;
        case 8:
        case 9: {
            // Each pair keeps its own filter, so it is stored separately instead of being
            // combined; the key here is v[4], not v[1].
            FilteredModifierPair filtered;
            filtered.filter.skillCase = v[1];
            filtered.filter.col17 = v[2];
            filtered.filter.attackType = v[3];
            filtered.pair = ModifierPair{v[5], v[6]};
            (v[0] == 8 ? m_filteredUsePassives : m_filteredParamPassives).emplace(v[4], filtered);
            break;
        }
        default: break;
        }
    }
}

bool CCombatRole::WalkDirection(int32_t direction)
{
    return CanAct(CurrentGameTime()) && CActionRole::WalkDirection(direction);
}

bool CCombatRole::PlanMoveTo(int32_t px, int32_t py, bool findPath)
{
    // Only a move with path finding needs the role to be able to act; a direct move needs it just
    // to be alive.
    if (m_dead || (findPath && !CanAct(CurrentGameTime()))) return false;
    return CActionRole::PlanMoveTo(px, py, findPath);
}

void CCombatRole::StopMove()
{
    if (m_dead) return;
    CActionRole::StopMove();
    // Follows the base call, so the rebuild sees the role standing still.
    if (m_moveStatePassives) RecalcAttributes(false);
}

// A dead role counts as not moving, whatever movement state the base class still holds.
bool CCombatRole::IsMoving() const { return !m_dead && CActionRole::IsMoving(); }

void CCombatRole::OnMoveStarted()
{
    if (m_moveStatePassives) RecalcAttributes(false);
}
