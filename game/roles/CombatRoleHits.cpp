// CCombatRole: hits, knock-back, the block freeze, death and drops.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/math/GameMath.h"
#include "game/data/Attack.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/flow/records/CollectionData.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/MainRoleSupport.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/RoleAIController.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace {

using MainRoleSupport::CountForScore;

// Negations and sums in this code are made in 64 bits and narrowed here, so a result past the
// int32 range sticks at its end instead of wrapping: 3000000000 becomes 2147483647.
int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// double to int, truncated, without overflow (a formula may give anything).
int32_t Truncated(double value)
{
    // NaN is the one value unequal to itself. It must leave here, because casting it to an integer
    // is undefined.
    if (!(value == value)) return 0;
    // Both bounds are exact as doubles, so the cast stays in range. Truncation goes toward zero:
    // -3.7 gives -3.
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// Gives null without a role manager, for an unknown id, or for a role that is not a CCombatRole;
// callers must test the result.
CCombatRole* FindFighter(int32_t id)
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? dynamic_cast<CCombatRole*>(roles->FindRole(id)) : nullptr;
}

CZOLTMap* CurrentMap()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

constexpr const char* kBlockSpriteFile = "../Effect/BlockEff.Sprite";

// The hero's factor on the drop chance of an item of that class (1.0
// without a hero).
float HeroDropFactor(int32_t itemClass)
{
    const CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    return hero ? hero->GetModifierStores().DropFactor(itemClass) : 1.0f;
}

void CallNameTitle(const char* name, double value)
{
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->CallVoid1A(ScriptSlot::kNameTitle, name, value);
}

// A pair applied to a float value (add + value x percent / 100).
double ApplyPair(const ModifierPair& pair, double value) { return pair.add + value * pair.percent / 100.0; }

// The function-local static makes one observer shared by all roles, created on first use; setting
// another replaces it.
CCombatRole::HitObserver& Observer()
{
    static CCombatRole::HitObserver observer;
    return observer;
}

} // namespace

void CCombatRole::SetHitObserver(HitObserver observer) { Observer() = std::move(observer); }

// ---- Hit counts, flags, damage-taken pairs

int32_t CCombatRole::GetHitCount(const SkillData* skill) const
{
    if (!skill) return 0;
    int32_t hits = 1;
    // Key -1 holds the entry for every skill case, the second key the one for this skill's case.
    // Each is rolled separately: with 2 and 1 extra hits and both rolls won, the count is 1 + 2 +
    // 1 = 4.
    for (int32_t key : {-1, skill->skillCase}) {
        const auto found = m_stores.multiHits.find(key);
        // The roll gives 0 to 99, so a chance of 100 always passes and 0 never does.
        if (found != m_stores.multiHits.end() && std::rand() % 100 < found->second.chance)
            hits += found->second.extraHits;
        // A skill whose own case is -1 would otherwise find the same entry twice.
        if (key == skill->skillCase && key == -1) break;
    }
    // However a script stacks them, a hit is never resolved more than a
    // hundred times.
    return std::clamp(hits, 0, 100);
}

// Starts from the skill's own flag bits and ORs in the kind of each chance entry that wins its
// roll. The result is random, so a caller that needs the same flags twice must keep them.
int32_t CCombatRole::GetAttackFlags(const SkillData* skill) const
{
    if (!skill) return 0;
    int32_t flags = skill->skillParams[2];
    for (int32_t key : {-1, skill->skillCase}) {
        const auto found = m_stores.chances.find(key);
        if (found != m_stores.chances.end() && std::rand() % 100 < found->second.chance) flags |= found->second.kind;
        if (key == skill->skillCase && key == -1) break;
    }
    return flags;
}

// Merges the entry for every skill case (-1) with the one for this case. Kind 0 reads the physical
// table and kind 1 the inner one; another kind gets the default pair.
ModifierPair CCombatRole::GetDamageTakenModifier(int32_t skillCase, int32_t kind) const
{
    ModifierPair pair;
    const std::map<int32_t, ModifierPair>* table = kind == 0   ? &m_stores.damageTakenPhysical
                                                   : kind == 1 ? &m_stores.damageTakenInner
                                                               : nullptr;
    if (!table) return pair;
    for (int32_t key : {-1, skillCase}) {
        const auto found = table->find(key);
        if (found != table->end()) pair = pair.Combined(found->second);
        if (key == skillCase && key == -1) break;
    }
    return pair;
}

// ---- Taking an attack

int32_t CCombatRole::TakeAttack(CAttack& attack, int32_t hitPower, int32_t hurtTime)
{
    // The caller gets the numerically highest code among the hits, so the order of the hit code
    // values matters here.
    int32_t result = kHitCodeVoid;
    CCombatRole* attacker = FindFighter(attack.attackerId);
    if (!attacker) return result;
    // The count is rolled once, on the attacker. Each hit is then resolved and applied before the
    // next, so a later hit sees the HP left by the earlier ones, and once the role is dead the
    // rest resolve to kHitCodeDead.
    const int32_t hits = attacker->GetHitCount(attack.skill);
    for (int32_t i = 0; i < hits; ++i) {
        const HitRecord hit = ResolveHit(attack, hitPower);
        // The observer runs before ApplyHitResult, so it sees the role as it was before this hit,
        // with the delta not yet reduced by the MP shield.
        if (Observer()) Observer()(*this, attack, hit);
        // The hero's and the partner's hits are told in the log.
        const int32_t kind = attacker->GetRoleKind();
        if (kind == kRoleMain || kind == kRolePartner) {
            const std::string who = kind == kRoleMain ? "the hero" : "partner " + std::to_string(attacker->GetCode());
            LogLine("%s hits role %d (code %d) with skill %d: hit code %d, HP %d", who.c_str(), m_roleId, m_roleCode,
                    attack.skill ? attack.skill->code : -1, hit.code, hit.delta);
        }
        ApplyHitResult(attack, hit.code, hit.delta, hurtTime);
        result = std::max(result, hit.code);
    }
    return result;
}

// Decides the code and the HP change; ApplyHitResult carries them out. The order of the tests sets
// their priority: block comes before miss, and miss before instant kill. A negative delta is a
// loss.
HitRecord CCombatRole::ResolveHit(const CAttack& attack, int32_t hitPower)
{
    if (m_dead) return {kHitCodeDead, 0};
    const SkillData* skill = attack.skill;
    CCombatRole* attacker = FindFighter(attack.attackerId);
    if (!skill || !attacker || skill->type != 0) return {kHitCodeVoid, 0};
    // Case 5 skills get through invulnerability.
    if (m_invulnerable && skill->skillCase != 5) return {kHitCodeRefused, 0};
    if (skill->skillCase == 12) return {kHitCodeNoDamage, 0};
    // Case 13 skips the block, miss and instant-kill rolls, so it goes straight to the damage.
    if (skill->skillCase != 13) {
        if (FormulaBlockOrNot(attacker, this, skill)) return {kHitCodeBlocked, 0};
        if (!FormulaHitOrMiss(attacker, this, skill)) return {kHitCodeMissed, 0};
        if (FormulaAutoKillOrNot(attacker, this, skill)) return {kHitCodeInstantKill, -m_hp};
    }
    const bool critical = FormulaIsCritical(attacker, this, skill);
    const int32_t damage = ComputeDamage(attack, hitPower, critical);
    // Damage can come out negative through the damage-taken pairs; the delta is then positive and
    // ApplyHitResult heals with it.
    return {critical ? kHitCodeCritical : kHitCodeHit, Saturate(-int64_t(damage))};
}

// Builds the damage from a physical and an inner part, each scaled, modified and reduced on its
// own, then applies the minimum and adds the random bonuses. The inputs are the attacker's values
// and this role's defences.
int32_t CCombatRole::ComputeDamage(const CAttack& attack, int32_t hitPower, bool critical)
{
    CCombatRole* attacker = FindFighter(attack.attackerId);
    const SkillData* skill = attack.skill;
    if (!attacker || !skill) return 0;
    // Fetches the attacker's modifier pair for one parameter index. Below, 0 and 1 change the
    // attack values, 2 the final damage, 6 the level, 7 and 8 the powers, and 9 the percentage.
    auto param = [&](int32_t index) { return attacker->GetSkillParamModifier(skill, index, critical); };
    // hitPower is a percentage: 50 with a damageFactor of 2.0 gives a factor of 1.0.
    const double hitFactor = hitPower * 0.01 * attack.damageFactor;
    const ModifierPair final = param(2);
    // Case 5 has its own formula and returns early, so it gets no attack flags, no minimum of 1
    // and no random bonuses. Of the damage-taken pairs it uses those of kind 0.
    if (skill->skillCase == 5) {
        const double t = FormulaTechnicalDamage(attacker, this, skill);
        const double u = ApplyPair(final, t);
        return GetDamageTakenModifier(5, 0).Apply(Truncated(u * hitFactor));
    }
    // These are side effects of computing the damage, so each call for a case 13 skill repeats
    // them.
    if (skill->skillCase == 13) {
        if (CCollectionData* records = GetCollectionData()) records->AddMonsterRecord(GetCode());
        if (CLuaScriptManager* scripts = GetLuaScriptManager())
            scripts->CallFunction(ScriptSlot::kGlobalEvents, "KnockAwawTextSprite");
    }
    // Rolled once here so that the physical and inner parts share the same flags.
    const int32_t flags = attacker->GetAttackFlags(skill);
    const RoleData& a = attacker->GetAttributes();
    const int32_t attackerLevel = param(6).Apply(attacker->GetLevel());
    const double percent = static_cast<double>(param(9).Apply(skill->skillParams[3])) / 100.0;
    // Set when a damage-taken pair has a negative percentage, which turns damage into healing; the
    // floor of 1 would undo that.
    bool noMinimum = false;
    auto part = [&](int32_t attackValue, int32_t defend, int32_t power, int32_t kind) {
        const double m = FormulaDamage(attackValue, defend, power, percent, kind, attackerLevel, GetLevel(), flags,
                                       critical);
        // The final pair is applied first, then the hit factor, with truncation after each. A pair
        // of add 10 and 150 percent turns 200 into 310, and a factor of 0.5 makes that 155.
        int32_t value = Truncated(Truncated(ApplyPair(final, m)) * hitFactor);
        // A part of zero stops here, so the flat add of a damage-taken pair cannot turn it into
        // damage.
        if (value == 0) return 0;
        value = FormulaPublicModDamage(attacker, this, value, skill->code);
        const ModifierPair taken = GetDamageTakenModifier(skill->skillCase, kind);
        if (taken.percent < 0) noMinimum = true;
        return taken.Apply(value);
    };
    int32_t physical = 0, inner = 0;
    // A skill parameter of -1 means the skill has no part of this kind; 0 still runs the formula.
    if (skill->skillParams[0] != -1)
        physical = part(param(0).Apply(a.attack), m_attributes.defend, param(7).Apply(skill->skillParams[0]), 0);
    if (skill->skillParams[1] != -1)
        inner = part(param(1).Apply(a.innerAttack), m_attributes.innerDefend, param(8).Apply(skill->skillParams[1]),
                     1);
    int32_t damage = Saturate(int64_t(physical) + inner);
    // An ordinary hit costs at least 1 HP even if both parts come to zero.
    if (!noMinimum) damage = std::max(damage, 1);
    // The bonus comes after the floor and passes through FormulaPublicModDamage, but not through
    // the damage-taken pairs.
    const std::pair<bool, int32_t> bonus = attacker->RollRandomBonuses(skill);
    if (bonus.second != 0)
        damage = Saturate(int64_t(damage) + FormulaPublicModDamage(attacker, this, bonus.second, skill->code));
    return damage;
}

// Applies one resolved hit: first the effects of its code, then death, then the hurt reaction and
// the AI's notice. Blocked and missed hits reach the end too, so the AI hears of them with a
// damage of 0.
void CCombatRole::ApplyHitResult(CAttack& attack, int32_t code, int32_t delta, int32_t hurtTime)
{
    if (m_dead) return;
    const uint32_t now = CurrentGameTime();
    CCombatRole* attacker = FindFighter(attack.attackerId);
    const SkillData* skill = attack.skill;
    const int32_t shownCase = skill ? skill->skillCase : 0;
    switch (code) {
    case kHitCodeBlocked:
        ShowHitResult(code, 0, shownCase);
        if (m_roleKind == kRoleMain) CountForScore("BlockAttack", attacker ? attacker->GetCode() : -1);
        break;
    case kHitCodeMissed: ShowHitResult(code, 0, shownCase); break;
    case kHitCodeInstantKill:
        // HP goes to zero before the attacker is told of the kill; Die follows after the switch
        // through the common HP test.
        SetHP(0);
        if (attacker) attacker->OnHitLanded(this, skill, -delta, true, true, hurtTime);
        ShowHitResult(code, delta, shownCase);
        ++attack.hitCounter;
        break;
    case kHitCodeNoDamage:
        // No HP is lost, but the attacker's on-hit sets still run, counted as critical, so sets
        // that need a critical hit qualify.
        if (attacker) attacker->OnHitLanded(this, skill, -delta, true, true, hurtTime);
        break;
    case kHitCodeHit:
    case kHitCodeCritical: {
        const int32_t skillCase = skill ? skill->skillCase : 0;
        if (delta < 0) {
            // Reflection works from the full damage, before the MP shield takes its share.
            ReflectDamage(-delta, attacker, skill, hurtTime);
            const int32_t shield = m_stores.mpShieldPercent, pass = m_stores.mpShieldPassPercent;
            // The shield turns part of the loss into MP; cases 5 and 7 go past it. With delta
            // -200, shield 50 and pass 20, it costs 100 MP and covers all 200, of which 20 percent
            // still gets through: delta becomes -40.
            if ((shield != 0 || pass != 100) && skillCase != 5 && skillCase != 7) {
                int64_t shielded = int64_t(delta) * shield / 100;
                int64_t covered = delta;
                // With too little MP, only the part it can pay for is covered. In the same example
                // with 40 MP, 80 damage is covered and 16 of it passes, so delta is -200 + 80 - 16
                // = -136.
                if (m_mp + shielded < 0) {
                    shielded = -m_mp;
                    // The test keeps a shield of 0 percent from dividing by zero.
                    covered = shield != 0 ? shielded * 100 / shield : 0;
                }
                ChangeMP(Saturate(shielded));
                delta = Saturate(delta - covered + covered * pass / 100);
            }
        }
        // A heal neither shows a hit result nor raises the attack's hit counter.
        if (delta > 0) {
            ChangeHP(delta);
        } else {
            SetHP(Saturate(int64_t(m_hp) + delta));
            ShowHitResult(code, delta, skillCase);
            ++attack.hitCounter;
        }
        // From here on delta is what was left after the shield, so scripts, score and MOR count
        // the HP change and not the raw damage.
        if (m_roleKind == kRoleMain) {
            CallNameTitle("GetHurt", -delta);
            if (code == kHitCodeCritical)
                if (CLuaScriptManager* scripts = GetLuaScriptManager())
                    scripts->CallFunction(ScriptSlot::kNameTitle, "GetCriticalHurt");
        }
        if (attacker && attacker->GetRoleKind() == kRoleMain) {
            CallNameTitle("MakeHurt", -delta);
            if (code == kHitCodeCritical) CountForScore("MakeCriticalHurt", -delta);
        }
        GainMOR(FormulaDamageMOR(this, delta, hurtTime));
        // A killing hit skips this call, so the attacker's steal and on-hit sets do not run for
        // it.
        if (m_hp >= 1 && attacker)
            attacker->OnHitLanded(this, skill, -delta, code == kHitCodeCritical, false, hurtTime);
        break;
    }
    // Void, refused and dead results end here, without a reaction or a notice to the AI.
    default: return;
    }
    // Tested after the switch so that a normal hit and an instant kill share one path to Die. The
    // return keeps a dead role from playing a hurt action.
    if (m_hp < 1) {
        Die(static_cast<int32_t>(now), attack.attackerId);
        return;
    }
    if (delta < 0) {
        // The window is extended and the attack cancelled before ShouldPlayHurtAction, which reads
        // both states.
        if (hurtTime > 0) ExtendHurtWindow(now, hurtTime);
        if (IsAttacking(now) && IsStunned()) CancelAttack(-1);
        if (ShouldPlayHurtAction(now)) {
            StopIfMoving();
            PlayAction(RandomInt(10, 13), false, 1.0f, 0, 0);
        }
    }
    NotifyAttacked(attack.attackerId, -delta, hurtTime);
}

void CCombatRole::NotifyAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    if (CRoleAIController* ai = GetAI(); ai && !m_aiPaused) ai->Attacked(*this, attackerId, damage, hurtTime);
}

// Runs on the role that dealt the damage; target is the one hit. With a null skill, as
// TakeDirectDamage passes, the steal and the on-hit sets are skipped and only OnDamageDealt runs.
void CCombatRole::OnHitLanded(CCombatRole* target, const SkillData* skill, int32_t damage, bool critical,
                              bool killed, int32_t hurtTime)
{
    if (skill && target) {
        // Only case 0 skills steal. With stealHP at 5, a hit of 200 gives back 10 HP; small hits
        // can round down to nothing.
        if (damage > 0 && skill->skillCase == 0) {
            ChangeHP(Saturate(int64_t(damage) * m_attributes.stealHP / 100));
            ChangeMP(Saturate(int64_t(damage) * m_attributes.attribute20 / 100));
        }
        const uint32_t now = CurrentGameTime();
        // The on-hit sets the role hands on; each may change the tables it
        // comes from, so they are picked first.
        std::vector<std::pair<int32_t, std::shared_ptr<CombatModifier>>> handedOn;
        for (const TriggeredSet& set : m_stores.triggeredSets) {
            // A chance of 100 or more skips the roll.
            if (set.chance <= 99 && std::rand() % 100 >= set.chance) continue;
            // Here target is a condition, not a role: 0 holds for any hit, 1 for a critical one, 2
            // for a case 0 skill.
            const bool holds = set.target == 0 || (set.target == 1 && critical) ||
                               (set.target == 2 && skill->skillCase == 0);
            if (holds && set.setModifier) handedOn.emplace_back(set.duration, set.setModifier);
        }
        // The shared pointers in the list keep each set alive even if its table entry goes away
        // during the calls.
        for (const auto& set : handedOn) target->ApplyBadBuffer(now, set.first, set.second);
        const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
        // The skill's own entries: v[1] is the chance, v[2] the condition (0 any hit, 1 critical,
        // 2 while raging), v[3] the duration, and v[4] with v[5] pick the set. Only entries with
        // v[0] of 0 count here.
        for (const SkillEntry& entry : skill->skillEntries) {
            const int32_t* v = entry.values;
            if (v[0] != 0) continue;
            const int32_t condition = v[2];
            const bool holds = condition == 0 || (condition == 1 && critical) || (condition == 2 && m_raging);
            if (!holds) continue;
            const int32_t chance = GetSkillParamModifier(skill, 11, critical).Apply(v[1]);
            if (chance <= 99 && std::rand() % 100 >= chance) continue;
            int32_t duration = v[3];
            // A duration of -1 takes the default of the set's data, or 0 if there is none.
            if (duration == -1) {
                const DefaultModData* set = data ? data->FindDefaultModData(v[4], v[5]) : nullptr;
                duration = set ? set->duration : 0;
            }
            // A given duration of 0 stays as it is; positive ones and the default go through the
            // attacker's modifier for parameter 12.
            if (v[3] >= 1 || v[3] == -1) duration = GetSkillParamModifier(skill, 12, critical).Apply(duration);
            target->ApplyBadBuffer(now, duration, std::make_shared<CombatModifier>(CombatModifier{9, v[4], v[5], 0, 0}));
        }
    }
    OnDamageDealt(target, skill, damage, critical, killed, hurtTime);
}

// Rolls every entry that fits the skill case, then deals the results to the attacker.
// TakeDirectDamage does not call back here, so two reflecting roles do not bounce damage between
// them.
void CCombatRole::ReflectDamage(int32_t damage, CCombatRole* attacker, const SkillData* skill, int32_t hurtTime)
{
    if (!attacker || attacker == this) return;
    const int32_t skillCase = skill ? skill->skillCase : 0;
    // Each reflection may change this role's tables (a death, a rebuild):
    // they are worked out first.
    std::vector<std::pair<int32_t, int32_t>> reflections;
    for (const auto& entry : m_stores.keyedEffects) {
        if (entry.first != -1 && entry.first != skillCase) continue;
        const KeyedEffect& e = entry.second;
        if (std::rand() % 100 >= e.c) continue;
        // Kinds 0 and 1 reflect a fixed amount, 2 and 3 a percentage of the damage; the second
        // value is the damage kind, 0 physical or 1 inner. Kind 2 with b at 30 turns 200 damage
        // into 60 physical.
        switch (e.a) {
        case 0: reflections.emplace_back(e.b, 0); break;
        case 1: reflections.emplace_back(e.b, 1); break;
        case 2: reflections.emplace_back(Saturate(int64_t(damage) * e.b / 100), 0); break;
        case 3: reflections.emplace_back(Saturate(int64_t(damage) * e.b / 100), 1); break;
        default: break;
        }
    }
    const int32_t attackerId = attacker->GetRoleId();
    for (const auto& r : reflections) {
        // Looked up by id again each time, since the reflection before may have removed the
        // attacker.
        CCombatRole* target = FindFighter(attackerId);
        if (!target) break;
        target->TakeDirectDamage(r.first, r.second, hurtTime, this, skillCase);
    }
}

// Damage without an attack behind it: no block, miss or critical roll, no MP shield and no
// reflection. Only the damage-taken pair changes the amount.
void CCombatRole::TakeDirectDamage(int32_t amount, int32_t kind, int32_t hurtTime, CCombatRole* source,
                                   int32_t skillCase)
{
    if (amount == 0 || m_dead) return;
    const ModifierPair pair = GetDamageTakenModifier(skillCase, kind);
    amount = pair.Apply(amount);
    // Unless the percentage is negative, the amount is raised to at least 1, so a flat reduction
    // alone cannot cancel the damage or turn it into healing.
    if (pair.percent >= 0) amount = std::max(amount, 1);
    // A negative amount heals and ends the call, with no hurt reaction.
    if (amount < 0) {
        ChangeHP(Saturate(-int64_t(amount)));
        return;
    }
    if (amount == 0) return;
    const uint32_t now = CurrentGameTime();
    SetHP(Saturate(int64_t(m_hp) - amount));
    ShowHitResult(kHitCodeHit, Saturate(-int64_t(amount)), skillCase);
    GainMOR(FormulaDamageMOR(this, -amount, hurtTime));
    if (source && m_hp > 0) source->OnHitLanded(this, nullptr, amount, true, false, hurtTime);
    if (m_hp <= 0) {
        Die(static_cast<int32_t>(now), source ? source->GetRoleId() : -1);
        return;
    }
    if (hurtTime > 0) ExtendHurtWindow(now, hurtTime);
    if (IsAttacking(now) && IsStunned()) CancelAttack(-1);
    if (ShouldPlayHurtAction(now)) {
        StopIfMoving();
        PlayAction(RandomInt(10, 13), false, 1.0f, 0, 0);
    }
}

// Joins the new window to the one on record, and never shortens it. With 1000 to 1500 recorded,
// 200 more at 1200 changes nothing, while 300 more at 1400 moves the end to 1700 and makes the
// length 700. A start of 0 means no window.
void CCombatRole::ExtendHurtWindow(uint32_t now, int32_t length)
{
    length = m_stores.hurtDuration.Apply(length);
    if (length <= 0) return;
    // Computed in 64 bits so that a late game time plus the length does not wrap to a small value.
    uint64_t end = uint64_t(now) + uint32_t(length);
    uint32_t start = now;
    if (m_hurtStart != 0) {
        end = std::max<uint64_t>(end, uint64_t(m_hurtStart) + uint32_t(std::max(0, m_hurtLength)));
        start = std::min(start, m_hurtStart);
    }
    m_hurtStart = start;
    m_hurtLength = static_cast<int32_t>(std::min<uint64_t>(end - start, std::numeric_limits<int32_t>::max()));
}

// Stun decides first, and then only a stunState of 1 plays the action. Without stun, a running
// attack is not interrupted; in the hurt window the action plays even while moving, outside it
// only when standing.
bool CCombatRole::ShouldPlayHurtAction(uint32_t now) const
{
    if (m_dead) return false;
    if (IsStunned()) return m_stores.stunState == 1;
    if (IsAttacking(now)) return false;
    if (IsInHurtWindow(now)) return true;
    return !IsMoving();
}

// ---- Knock-back and the block freeze

void CCombatRole::KnockBack(int32_t distance, int32_t duration, const VyLib::IntPos& from)
{
    const VyLib::IntPos self = GetPosition();
    if (distance == 0 || self == from || duration <= 0) return;
    // The modifier works on the size of the distance and the sign is put back after it: a positive
    // distance pushes away from the point, a negative one pulls toward it.
    int32_t d = m_stores.knockBack.Apply(std::abs(distance));
    if (d <= 0) return;
    if (distance < 0) d = -d;
    const uint32_t now = CurrentGameTime();
    m_knockStart = now;
    m_knockEnd = now + uint32_t(duration);
    // 0 marks that no knock-back is running, so an end time that wraps to exactly 0 is moved by
    // one.
    if (m_knockEnd == 0) m_knockEnd = 1;
    m_knockOrigin = self;
    const CZOLTMap* map = CurrentMap();
    const float angle = map ? map->DirectionAngle(self, from)
                            : std::atan2(static_cast<float>(from.y - self.y), static_cast<float>(self.x - from.x));
    const float scale = map ? map->GetScaleValue() : 1.0f;
    // Speeds are per unit of game time: 200 over 400 gives 0.5 in all. The vertical sign is turned
    // because the angle is taken with y pointing up, while map y grows downward.
    m_knockVX = d * std::cos(angle) / duration;
    m_knockVY = scale * (-d * std::sin(angle)) / duration;
    StopIfMoving();
    ExtendHurtWindow(now, duration);
    if (!IsAttacking(now) && !m_dead) {
        const int32_t action = GetCurrentAction();
        if (!(action >= 10 && action <= 13) && !(action >= 15 && action <= 18))
            PlayAction(RandomInt(10, 13), false, 1.0f, 0, 0);
    }
}

void CCombatRole::UpdateKnockBack(uint32_t now)
{
    if (m_knockEnd == 0) return;
    // Time is capped at the end, so a late update does not overshoot. The signed 64-bit difference
    // lets a start later than now come out negative and be skipped.
    const int64_t t = int64_t(std::min(now, m_knockEnd)) - m_knockStart;
    if (t > 0) {
        // The position is worked out from the origin each time rather than added up, so truncation
        // does not build up: origin 100 at speed 0.5 after 40 gives 120.
        const VyLib::IntPos target(static_cast<int32_t>(m_knockOrigin.x + t * m_knockVX),
                                   static_cast<int32_t>(m_knockOrigin.y + t * m_knockVY));
        VyLib::IntPos reachable = target;
        CMapManager* maps = GetMapManager();
        if (const CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr)
            reachable = help->ReachablePointToward(*this, target);
        // The role moves only if TestStandSpace returns false for the spot; otherwise it stays
        // where it is for this update.
        if (!TestStandSpace(reachable, 0)) {
            // When the way is cut short, the push starts again from the point reached, with the
            // same speed and end, so the lost distance is not made up in a jump later.
            if (reachable != target) {
                m_knockOrigin = reachable;
                m_knockStart = now;
            }
            SetMapPosition(reachable);
        }
    }
    // Cleared after the move, so the last update still takes the role to its end point.
    if (now >= m_knockEnd) m_knockEnd = 0, m_knockStart = 0;
}

// Freezes a role in the middle of an attack; without one it does nothing. The freeze and the hit
// block share one end time, and HitTestKnockAway can end both early.
void CCombatRole::StartBlockFreeze(int32_t duration)
{
    if (!m_attack || duration <= 0) return;
    const uint32_t now = CurrentGameTime();
    m_freezeEnd = now + uint32_t(duration);
    if (m_freezeEnd == 0) m_freezeEnd = 1;
    m_freezeDuration = duration;
    m_hitBlockEnd = m_freezeEnd;
    // The sprite is made on the first freeze and reused later; if it cannot be made, the freeze
    // goes on without it.
    if (!m_blockSprite)
        if (CGraphicsManager* graphics = GetGraphicsManager())
            m_blockSprite = graphics->CreateSprite(kBlockSpriteFile, true, 0);
    if (m_blockSprite) {
        // Frames of duration / 35 ms, looping.
        m_blockSprite->Reset();
        m_blockSprite->PlayFrom(1, now);
        // With a duration of 700 and 10 frames, a frame lasts 20 ms and one round 200 ms. The
        // lower bounds keep the play time above zero for very short freezes.
        m_blockSprite->SetPlayTime(std::max(1, duration / 35) * std::max(1, m_blockSprite->GetFrameCount()));
        m_blockSprite->PlayFrom(-1, now);
    }
    m_freezePaused = true;
    SetAnimationPaused(true);
    ExtendHurtWindow(now, duration);
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallFunction(ScriptSlot::kGlobalEvents, "BlockTextSprite");
}

bool CCombatRole::IsHitBlocked() const { return CurrentGameTime() < m_hitBlockEnd; }

// Takes screen coordinates and succeeds if the point is within 30 pixels, on each axis, of the
// centre of the role's rectangle. Success clears the freeze, so a second call for the same freeze
// fails.
bool CCombatRole::HitTestKnockAway(int32_t px, int32_t py)
{
    const uint32_t now = CurrentGameTime();
    if (m_freezeEnd == 0 || now >= m_freezeEnd) return false;
    // Only the last 30 percent of the freeze counts: with a duration of 1000, a test before 700
    // has passed is refused.
    if (now + 0.3 * m_freezeDuration < m_freezeEnd) return false;
    const CZOLTMap* map = CurrentMap();
    const VyLib::IntRect* rect = GetRect();
    if (!map || !rect) return false;
    const int32_t cx = map->MapXToScreenX((rect->left + rect->right) / 2);
    const int32_t cy = map->MapYToScreenY((rect->top + rect->bottom) / 2);
    if (std::abs(cx - px) > 30 || std::abs(cy - py) > 30) return false;
    m_freezeEnd = 0;
    m_hitBlockEnd = 0;
    return true;
}

int32_t CCombatRole::CatchTarget(int32_t targetId, const VyLib::IntPos& centre, const SkillData* skill, float power)
{
    return CastSupportSkill(targetId, centre.x, centre.y, skill, power);
}

// Sums the bonuses stored under key 0, each with its own chance in param4 and a range from param2
// to param3. The first value of the pair is always false; ComputeDamage uses the second.
std::pair<bool, int32_t> CCombatRole::RollRandomBonuses(const SkillData* skill)
{
    (void)skill;
    int64_t sum = 0;
    const auto range = m_stores.reactive.equal_range(0);
    for (auto it = range.first; it != range.second; ++it) {
        const CombatModifier* bonus = it->second.get();
        if (!bonus || std::rand() % 100 >= bonus->param4) continue;
        // The bounds are put in order first, so either may be the larger one.
        sum += RandomInt(std::min(bonus->param2, bonus->param3), std::max(bonus->param2, bonus->param3));
    }
    return {false, Saturate(sum)};
}

// Acts only if the role's place is taken. A role of another side than 1 gets the temporary AI
// itself; one of side 1 stays, and the roles overlapping it get it instead.
void CCombatRole::ResolveAttackOverlap()
{
    if (!TestStandSpace(GetPosition(), 0)) return;
    if (m_side != 1) {
        PushTempAI(0);
        return;
    }
    const CRoleManager* roles = GetRoleManager();
    if (!roles) return;
    const VyLib::IntRect* mine = GetRect();
    for (const auto& entry : roles->GetRoles()) {
        CActionRole* other = entry.second;
        if (other == this || !other || !mine) continue;
        const VyLib::IntRect* r = other->GetRect();
        // Strict comparisons: rectangles that only share an edge do not overlap.
        if (r && r->left < mine->right && mine->left < r->right && r->top < mine->bottom && mine->top < r->bottom)
            other->PushTempAI(0);
    }
}

// Negative times are raised to 0 before the unsigned cast, which would otherwise turn -1 into more
// than four billion.
void CCombatRole::StartSwordTrail(int32_t boneId, int32_t duration, int32_t fade, const std::string& material,
                                  float minLength, bool second)
{
    // The trail runs for its swing and fade from now (a moment in place of the
    // length kept every trail alive for the whole game).
    ShowEffect(boneId, uint32_t(std::max(0, duration)), uint32_t(std::max(0, fade)), material, minLength,
               second ? 1 : 0);
}

// ---- Death and drops

void CCombatRole::OnDeath(int32_t killerId)
{
    (void)killerId;
    DropItems();
}

void CCombatRole::DropItems()
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return;
    std::vector<int32_t> dropped;
    // Rates count in ten-thousandths: 500 with a hero factor of 2.0 is 1000, a chance of 10
    // percent, if the formula leaves the rate alone. A code that wins in both lists drops twice.
    auto roll = [&](int32_t code, int32_t rate) {
        if (code <= 0 || !data->FindItemBase(code)) return;
        const ItemData* base = data->FindItemBase(code);
        const double r = double(FormulaDropRate(this, rate, code)) * HeroDropFactor(base ? base->itemClass : -1);
        // The clamp keeps the cast to 64 bits in range. A result of 10000 or more always drops, 0
        // or less never.
        if (std::rand() % 10000 < static_cast<int64_t>(std::clamp(r, -1e12, 1e12))) dropped.push_back(code);
    };
    for (int32_t i = 0; i < 10; ++i) roll(m_attributes.dropItems[i], m_attributes.dropOdds[i]);
    // On top of the role's ten own slots comes the shared list for its drop level, read up to the
    // shorter of its two vectors.
    if (const PublicDropItemData* list = data->FindPublicDropItemData(FormulaDropLevel(this)))
        for (size_t i = 0; i < list->itemCodes.size() && i < list->odds.size(); ++i)
            roll(list->itemCodes[i], list->odds[i]);
    if (dropped.empty()) return;
    const DropRandBounds bounds = FormulaDropRandBounds(FormulaDropValue(this));
    auto valueRoll = [bounds](int lo, int hi) { return RandomIntInPercentRange(lo, hi, bounds.valMin, bounds.valMax); };
    auto oddsRoll = [bounds](int lo, int hi) { return RandomIntInPercentRange(lo, hi, bounds.oddsMin, bounds.oddsMax); };
    CZOLTMap* map = CurrentMap();
    CMapManager* maps = GetMapManager();
    const CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr;
    const CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    const VyLib::IntPos self = GetPosition();
    const int32_t mode = m_attributes.dropMode;
    for (int32_t code : dropped) {
        const int32_t item = data->CreateItem(code, valueRoll, oddsRoll);
        if (item < 0) continue;
        if (mode != 0) {
            // Straight into the hero's hands, gathered and added in one go.
            if (hero) hero->GatherDroppedItem(item);
            continue;
        }
        bool placed = false;
        // Up to 100 random spots are tried, from 40 before to 39 past the role on each axis.
        // Without a map or walk help the loop does not run, and the item goes to the hero.
        for (int32_t tries = 0; map && help && tries < 100 && !placed; ++tries) {
            const VyLib::IntPos at(self.x + std::rand() % 80 - 40, self.y + std::rand() % 80 - 40);
            if (!help->CanStandAt(*this, at)) continue;
            map->AddSceneItem(item, at);
            placed = true;
        }
        // No free ground near the role: the item goes to the hero.
        if (!placed && hero) hero->GainItem(item);
    }
    // Called once after the loop, so that all the items gathered above are added together.
    if ((mode == 1 || mode == 2) && hero) hero->AddGatheredItems(mode == 1);
}
