/*
 * Keeps a fighting role's vital values, its attributes and the modifiers that change them, and
 * runs its timed effects, attack movement, death, revival and rage frame by frame. Attributes are
 * a product: RecalcAttributes copies the table row and applies the held modifiers to it again, so
 * a modifier is ended by taking it off its list and rebuilding. Update is the driver. It holds
 * rebuilds back while attack movement, walking, expiries and periodic ticks run, then does one
 * rebuild for them together before regeneration and the check for death. Skill queries combine
 * passives, filtered modifiers and the skill's own entries on demand, and the drawing part adds
 * the block sprite and the state icon.
 */
#include "game/roles/CombatRole.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "effects/screen/Effect2DManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "engine/math/GameMath.h"
#include "game/data/Attack.h"
#include "game/data/AttackSystem.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "game/data/RoleDataLuaProxy.h"

namespace {

using ModifierPtr = std::shared_ptr<CombatModifier>;

// Expiry key of a modifier without an end. ExpiryOf keeps finite ends below it, so the two cannot
// be confused.
constexpr uint32_t kForever = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kRegenerationStep = 100;

// Sums and products on vital values are formed in 64 bits and cut here, so 2147483647 + 10 stays
// 2147483647 instead of wrapping to a negative value.
int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool IsPlaying()
{
    const CGameStateController* controller = GetGameStateController();
    return controller && controller->IsPlaying();
}

// A window (start, length) holds at `now`; (0, 0) is none.
bool WindowHolds(uint32_t start, int32_t length, uint32_t now)
{
    // The end is exclusive: start 1000 with length 200 holds up to 1199. As start 0 means no
    // window, a window opened at time 0 has to be given start 1, as Update does.
    return start != 0 && int64_t(now) < int64_t(start) + length;
}

} // namespace

CCombatRole::CCombatRole() = default;

CCombatRole::~CCombatRole() = default;

// Turns a start and a length into the key of m_timedModifiers: 1000 and 500 give 1500. Any
// duration below 1 means without end, so a 0 from a failed duration lookup lasts until something
// else removes the modifier.
uint32_t CCombatRole::ExpiryOf(uint32_t start, int32_t duration)
{
    if (duration < 1) return kForever;
    const uint64_t end = uint64_t(start) + uint32_t(duration);
    return end >= kForever ? kForever - 1 : static_cast<uint32_t>(end);
}

int32_t CCombatRole::GetMoveSpeed() const
{
    // Before the first rebuild m_attributes holds no speed worth asking for, so the base class
    // answers.
    return m_attributesBuilt ? m_attributes.moveSpeed : CActionRole::GetMoveSpeed();
}

// ---- Level and attributes

void CCombatRole::SetLevel(int32_t level, bool forced)
{
    m_level = level;
    // Rebuilt before the refill, which reads the new maxima. An unforced call made while rebuilds
    // are held back only notes the wish, and the refill then uses the maxima of the last rebuild.
    RecalcAttributes(forced);
    m_hp = std::max(0, m_attributes.maxHP);
    m_mp = std::max(0, m_attributes.maxMP);
    m_combatType = FormulaCombatRoleType(this);
    // The formula may choose another type than the one in the record. An unforced rebuild writes
    // m_combatType into the record, whereas a forced one would take the type from the row again.
    if (m_combatType != m_attributes.roleCol17) RecalcAttributes(false);
    m_rageTime = Saturate(int64_t(FormulaRageTime(this)) * 10);
}

void CCombatRole::RecalcAttributes(bool forced)
{
    // While Update holds rebuilds back, requests only raise the flag and are answered together at
    // the end of the frame. A forced rebuild goes through at once.
    if (m_recalcSuppressed && !forced) {
        m_recalcPending = true;
        return;
    }
    // The maxima and the floor as the last rebuild left them: a modifier
    // received since may have moved the record already.
    const int32_t oldMaxHP = std::max(1, m_builtMaxHP);
    const int32_t oldMaxMP = std::max(1, m_builtMaxMP);
    // A forced rebuild pretends the role was full, so the difference added further down lands
    // exactly on the new maximum.
    const int32_t oldHP = forced ? oldMaxHP : m_hp;
    const int32_t oldMP = forced ? oldMaxMP : m_mp;
    const int32_t oldMOR = m_mor;
    const int32_t oldFloor = m_builtMorFloor;

    // Always from the table row, never from the last result, so that no
    // modifier is counted twice; without a row the last row found (or an
    // empty record) stands in.
    if (const CGameDataManager* data = CGameDataManager::GetSingletonPtr()) {
        // The lookup gets its own copy of the level, and m_level takes what that holds afterwards,
        // only if a row was found.
        int32_t found = m_level;
        if (const RoleData* row = data->FindRoleData(m_roleCode, found)) {
            m_tableRecord = *row;
            m_level = found;
        }
    }
    m_attributes = m_tableRecord;
    // Asks the base class by name. The override in this class would return the last built speed,
    // and modifiers on speed would pile up from rebuild to rebuild.
    m_attributes.moveSpeed = CActionRole::GetMoveSpeed();
    // Forced takes the combat type from the row; unforced keeps the role's current type and puts
    // it over the row's value.
    if (forced)
        m_combatType = m_attributes.roleCol17;
    else
        m_attributes.roleCol17 = m_combatType;

    // What earlier rebuilds derived goes before CollectModifiers and the passes run, or entries
    // left in these lists would count a second time.
    m_stores.Reset();
    m_invulnerable = false;
    m_appliedConditional.clear();
    m_keyedModifiers.clear();
    m_standing.clear();

    CollectModifiers(forced);
    // Entries whose source has ended since the last rebuild must be gone before the passes below
    // apply them.
    PruneDerived();
    // Each pass walks a copy: applying may change the lists it walks.
    std::vector<ModifierPtr>& pass = m_rebuildPass;
    // The buffer is one member shared by the passes, so nothing applied in a pass may start a
    // rebuild directly: that would change the vector being walked. It is emptied after the last
    // pass and so keeps no modifier alive between rebuilds.
    pass.clear();
    for (const auto& entry : m_conditionalPassives)
        if (ConditionHolds(entry.second.first)) pass.push_back(entry.second.second);
    for (const ModifierPtr& modifier : pass) {
        m_appliedConditional.push_back(modifier);
        ApplyModifier(modifier, kModifierConditional);
    }
    pass.clear();
    for (const ActiveSetEntry& entry : m_stores.activeSets) pass.push_back(entry.modifier);
    // Type 30 is left out here and in the timed and skill-buff passes; only the conditional and
    // keyed passes apply what they hold whatever its type.
    for (const ModifierPtr& modifier : pass)
        if (modifier->type != 30) ApplyModifier(modifier, kModifierCollect);
    pass.clear();
    for (const auto& entry : m_timedModifiers) pass.push_back(entry.second);
    for (const ModifierPtr& modifier : pass)
        if (modifier->type != 30) ApplyModifier(modifier, kModifierRestart);
    // Done right before the skill buffs are copied, so a buff whose attack is over is not applied
    // once more.
    DropEndedSkillBuffs();
    pass.clear();
    for (const SkillAttackModifier& entry : m_skillAttackModifiers) pass.push_back(entry.modifier);
    for (const ModifierPtr& modifier : pass)
        if (modifier->type != 30) ApplyModifier(modifier, kModifierCollect);
    // The keyed table holds what is left after AddKeyedModifier has compared rivals, so a weaker
    // modifier that lost there adds nothing.
    pass.clear();
    for (const auto& entry : m_keyedModifiers) pass.push_back(entry.second);
    for (const ModifierPtr& modifier : pass) ApplyModifier(modifier, kModifierRestart);
    // Pruned again because DropEndedSkillBuffs may have removed the source of a set, an immunity
    // or a periodic entry since the first call.
    PruneDerived();

    // The order matters: base percentages go in between the two formulas, so the second one sees
    // them, and derived percentages follow the formula whose results they change.
    FormulaRoleBasicParam(this);
    pass.assign(m_stores.basePercents.begin(), m_stores.basePercents.end());
    for (const ModifierPtr& modifier : pass) ApplyModifier(modifier, kModifierPercentPass);
    FormulaRoleParam(this);
    pass.assign(m_stores.derivedPercents.begin(), m_stores.derivedPercents.end());
    for (const ModifierPtr& modifier : pass) ApplyModifier(modifier, kModifierPercentPass);
    pass.clear();
    m_attributesBuilt = true;

    // The amount missing from the maximum is kept, not the share. With HP 40 and a maximum rising
    // from 100 to 150 the role gets 90; with a maximum falling from 150 to 100 the sum is -10,
    // which SetHP makes 0 and the next line lifts to 1.
    SetHP(Saturate(int64_t(m_attributes.maxHP) + oldHP - oldMaxHP));
    // A rebuild never kills.
    if (m_hp < 1 && oldHP > 0) m_hp = 1;
    SetMP(Saturate(int64_t(m_attributes.maxMP) + oldMP - oldMaxMP));
    // MOR moves with its floor: if the floor rises from 0 to 20, a MOR of 30 becomes 50, and it
    // returns to 30 when the floor falls back, as long as no limit cut it.
    SetMOR(Saturate(int64_t(oldMOR) + m_stores.morFloor - oldFloor));
    m_builtMaxHP = m_attributes.maxHP;
    m_builtMaxMP = m_attributes.maxMP;
    m_builtMorFloor = m_stores.morFloor;

    OnAttributesRecalculated();
    m_recalcPending = false;
}

// A skill buff lasts as long as the attack it came with, which is watched through a weak
// reference. Entries without a modifier go too, so the passes can dereference the rest.
void CCombatRole::DropEndedSkillBuffs()
{
    auto& list = m_skillAttackModifiers;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const SkillAttackModifier& e) { return !e.modifier || e.attack.expired(); }),
               list.end());
}

// RecalcAttributes asks this once per rebuild and does not watch the condition afterwards. Whoever
// changes a condition has to ask for a rebuild, as TryStartRage and EndRage do. An unknown
// condition never holds.
bool CCombatRole::ConditionHolds(int32_t condition) const
{
    switch (condition) {
    case 0: return true;
    case 1: return IsMoving();
    case 2: return IsAttacking(CurrentGameTime());
    case 3: return m_raging;
    default: return false;
    }
}

// Removes sets' modifiers, immunities, periodic entries and bound state effects whose source is no
// longer held. It gathers the addresses of the modifiers still held and drops whatever points to
// none of them, so identity is the object, not equal parameters.
void CCombatRole::PruneDerived()
{
    if (m_stores.activeSets.empty() && m_stores.immunities.empty() && m_stores.periodic.empty() &&
        m_namedStates.empty())
        return;
    std::unordered_set<const CombatModifier*> held;
    for (const auto& entry : m_timedModifiers) held.insert(entry.second.get());
    for (const ModifierPtr& modifier : m_standing) held.insert(modifier.get());
    for (const auto& entry : m_conditionalPassives) held.insert(entry.second.second.get());
    for (const SkillAttackModifier& entry : m_skillAttackModifiers) held.insert(entry.modifier.get());
    for (const auto& entry : m_keyedModifiers) held.insert(entry.second.get());
    // A set's modifiers live while the set does; a set inside a set lives
    // while the outer set's entry does.
    std::vector<bool> kept(m_stores.activeSets.size(), false);
    // Repeats until a round keeps nothing new, because an inner set may be listed before its outer
    // one. With inner at 0 and outer at 1, the first round keeps 1, the second finds 0 held by it,
    // and the third changes nothing and ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i] || !held.count(m_stores.activeSets[i].set.get())) continue;
            kept[i] = true;
            held.insert(m_stores.activeSets[i].modifier.get());
            grew = true;
        }
    }
    std::vector<ActiveSetEntry> sets;
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i]) sets.push_back(std::move(m_stores.activeSets[i]));
    m_stores.activeSets = std::move(sets);

    auto& immunities = m_stores.immunities;
    immunities.erase(std::remove_if(immunities.begin(), immunities.end(),
                                    [&](const ImmunityEntry& e) { return !held.count(e.source.get()); }),
                     immunities.end());
    for (auto it = m_stores.periodic.begin(); it != m_stores.periodic.end();)
        it = held.count(it->second.source.get()) ? std::next(it) : m_stores.periodic.erase(it);
    for (auto it = m_namedStates.begin(); it != m_namedStates.end();) {
        if (held.count(it->second.get())) {
            ++it;
            continue;
        }
        // The effect is unbound while its id is still known; with the entry erased first, it would
        // stay on the role with nobody left to remove it.
        RemoveBindingEffect(it->first);
        it = m_namedStates.erase(it);
    }
}

// ---- Modifiers

ModifierResult CCombatRole::ApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode)
{
    if (!modifier) return ModifierResult{false, false};
    // Immunity is rolled only when a modifier is received. Rebuilds, restores and ticks pass
    // without a roll, or a modifier already accepted could vanish by chance at the next rebuild.
    if (mode == kModifierReceive && IsImmune(*modifier)) return ModifierResult{false, false};
    ModifierResult result;
    DoApplyModifier(modifier, mode, result);
    return result;
}

void CCombatRole::DoApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                                  ModifierResult& result)
{
    ApplyCombatModifier(modifier, mode, result, *this);
}

ModifierResult CCombatRole::ApplyStandingModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode)
{
    // Listed before it is applied, so that PruneDerived and the periodic ticks find a holder for
    // whatever it derives. Each rebuild empties m_standing, so it must be applied again in every
    // one to last.
    if (modifier) m_standing.push_back(modifier);
    return ApplyModifier(modifier, mode);
}

bool CCombatRole::IsImmune(const CombatModifier& modifier) const
{
    // Each matching entry rolls on its own with param4 as a percentage: 30 repels about 30 in 100,
    // 100 repels every time and 0 never. Two entries of 50 let about a quarter through. Asking
    // twice may give two answers.
    for (const ImmunityEntry& entry : m_stores.immunities)
        if (ImmunityMatches(&modifier, &entry.immunity) && std::rand() % 100 < entry.immunity.param4) return true;
    return false;
}

// The way in for a modifier received in play, helpful or harmful. It rolls immunity, lists the
// modifier with its end, binds its visible effect and asks for a rebuild if the attributes
// changed.
void CCombatRole::ApplyBadBuffer(uint32_t start, int32_t duration, const std::shared_ptr<CombatModifier>& modifier)
{
    if (!modifier) return;
    // The script is told for the hero only, and only for a modifier of negative strength. This
    // happens before the immunity roll, so it is also called for one that is then repelled.
    if (m_roleKind == kRoleMain && GetCombatModifierStrength(modifier.get()) < 0)
        if (CLuaScriptManager* scripts = GetLuaScriptManager())
            scripts->CallFunction(ScriptSlot::kNameTitle, "GetBadBuffer");
    const ModifierResult result = ApplyModifier(modifier, kModifierReceive);
    if (!result.kept) {
        // A dispel is not kept, but what it took away is gone.
        if (result.changed) RecalcAttributes(false);
        return;
    }
    // For a type 9 modifier, -1 asks for the duration of its set. If no set is found the -1 stays,
    // and ExpiryOf makes it endless.
    if (duration == -1 && modifier->type == 9) {
        const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
        if (const DefaultModData* set = data ? data->FindDefaultModData(modifier->param1, modifier->param2) : nullptr)
            duration = set->duration;
    }
    // A modifier with a duration of its own runs already, for that long;
    // listed twice it would count twice.
    bool running = false;
    // Compares pointers, so another modifier with equal parameters counts as a new one and is
    // listed beside the first.
    for (const auto& entry : m_timedModifiers) running = running || entry.second == modifier;
    if (!running) m_timedModifiers.emplace(ExpiryOf(start, duration), modifier);
    const auto effect = GetCombatModifierEffect(modifier.get());
    if (!effect.first.empty()) {
        const int32_t id = AddBindingEffect(effect.first, effect.second, -1);
        // The effect's id is kept with the modifier so that PruneDerived can unbind it when the
        // modifier ends. If binding failed there is nothing to remember.
        if (id != -1) m_namedStates.emplace_back(id, modifier);
    }
    // Comes after the listing, because a rebuild starts from the table row and counts only the
    // modifiers it finds in the lists.
    if (result.changed) RecalcAttributes(false);
}

// Takes an absolute end time, not a duration, and puts the modifier back without an immunity roll,
// a script call, a visible effect or a rebuild of its own.
void CCombatRole::ApplyTimedModifier(uint32_t end, const std::shared_ptr<CombatModifier>& modifier)
{
    if (!modifier) return;
    if (!ApplyModifier(modifier, kModifierRestore).kept) return;
    m_timedModifiers.emplace(end, modifier);
}

// Only lists the modifier and applies nothing. The first argument is ignored and the duration runs
// from the current game time. An entry made here is what ApplyBadBuffer finds when it checks
// whether the same modifier is already running.
void CCombatRole::AddTimedModifier(int32_t, int32_t duration, const std::shared_ptr<CombatModifier>& modifier)
{
    if (!modifier) return;
    for (const auto& entry : m_timedModifiers)
        if (entry.second == modifier) return;
    m_timedModifiers.emplace(ExpiryOf(CurrentGameTime(), duration), modifier);
}

// `start` is the absolute time at which the effect falls due. The duration begins only then, and
// immunity is rolled then too, since RunTimedEffects hands the modifier to ApplyBadBuffer.
void CCombatRole::AddDelayedEffect(uint32_t start, int32_t duration, const std::shared_ptr<CombatModifier>& modifier)
{
    if (modifier) m_delayedEffects.emplace(start, std::make_pair(duration, modifier));
}

// Takes matches off the timed list and out of the active sets and tells whether there were any.
// What they gave the attributes stays until a rebuild, which is left to the caller.
bool CCombatRole::DispelModifiers(const CombatModifier& dispel)
{
    bool removed = false;
    for (auto it = m_timedModifiers.begin(); it != m_timedModifiers.end();) {
        if (DispelMatches(it->second.get(), &dispel)) {
            it = m_timedModifiers.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    auto& sets = m_stores.activeSets;
    const size_t before = sets.size();
    sets.erase(std::remove_if(sets.begin(), sets.end(),
                              [&](const ActiveSetEntry& e) { return DispelMatches(e.modifier.get(), &dispel); }),
               sets.end());
    return removed || sets.size() != before;
}

namespace {

// A modifier's parameter 0-3 (param1-param4); none outside.
bool ParamAt(const CombatModifier& m, int32_t index, int32_t& value)
{
    switch (index) {
    case 0: value = m.param1; return true;
    case 1: value = m.param2; return true;
    case 2: value = m.param3; return true;
    case 3: value = m.param4; return true;
    default: return false;
    }
}

} // namespace

// Keeps one modifier per key and identity. The sign of key2 sets the contest: positive keeps the
// larger compared parameter, negative the smaller, 0 the first to come. With identityIndex -1 the
// first entry under the key is the rival; otherwise the rival is one with the same value in that
// parameter. An index outside 0-3 finds no rival, so the modifier is added beside the others.
void CCombatRole::AddKeyedModifier(int32_t key1, int32_t key2, const std::shared_ptr<CombatModifier>& modifier,
                                   int32_t compareIndex, int32_t identityIndex)
{
    if (!modifier) return;
    const auto key = std::make_pair(key1, key2);
    auto [first, last] = m_keyedModifiers.equal_range(key);
    auto same = last;
    int32_t identity = 0;
    if (identityIndex == -1) {
        same = first;
    } else if (ParamAt(*modifier, identityIndex, identity)) {
        same = std::find_if(first, last, [&](const auto& entry) {
            int32_t held = 0;
            return ParamAt(*entry.second, identityIndex, held) && held == identity;
        });
    }
    if (same == last) {
        m_keyedModifiers.emplace(key, modifier);
        return;
    }
    int32_t offered = 0, held = 0;
    if (key2 == 0 || !ParamAt(*modifier, compareIndex, offered) || !ParamAt(*same->second, compareIndex, held)) return;
    // With key2 = 1 and 10 held, 15 replaces it and 8 is dropped. On a tie the held one stays.
    if ((key2 > 0 && offered > held) || (key2 < 0 && offered < held)) same->second = modifier;
}

void CCombatRole::AddConditionalPassive(int32_t skillCode, int32_t condition,
                                        const std::shared_ptr<CombatModifier>& modifier)
{
    // Accepts just the conditions ConditionHolds knows. The passive takes effect at the next
    // rebuild, not here.
    if (modifier && condition >= 0 && condition <= 3)
        m_conditionalPassives.emplace(skillCode, std::make_pair(condition, modifier));
}

int32_t CCombatRole::ApplySkillEffects(CCombatRole* target, const SkillData* skill)
{
    // -1 means the effects could not be tried at all, which differs from 0 for a skill without
    // such entries. A skill missing from the table arrives here as null.
    if (!target || target->IsDead() || !skill) return -1;
    const ModifierPair durationPair = GetSkillUseModifier(skill, 5);
    const uint32_t now = CurrentGameTime();
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    // Resolved here and not left to ApplyBadBuffer, whose own lookup would skip the caster's
    // duration modifier. A set that is not found gives 0, which becomes endless in ExpiryOf.
    auto setDuration = [&](const CombatModifier& m) {
        const DefaultModData* set = data ? data->FindDefaultModData(m.param1, m.param2) : nullptr;
        return set ? durationPair.Apply(set->duration) : 0;
    };
    int32_t count = 0;
    for (const SkillEntry& entry : skill->skillEntries) {
        const int32_t* v = entry.values;
        // Only kinds 2 and 3 act on a target: v[1] is a duration for kind 2 and a delay for kind
        // 3, and v[2] to v[6] fill the modifier.
        if (v[0] != 2 && v[0] != 3) continue;
        // A new object for each use, since the lists tell modifiers apart by address.
        auto modifier = std::make_shared<CombatModifier>(CombatModifier{v[2], v[3], v[4], v[5], v[6]});
        if (v[0] == 2) {
            int32_t duration = v[1];
            if (v[1] > 0)
                duration = durationPair.Apply(v[1]);
            else if (v[1] == -1)
                duration = setDuration(*modifier);
            target->ApplyBadBuffer(now, duration, modifier);
        } else {
            // For kind 3 anything but a set gets a duration of 1 ms, so if it is kept at all it
            // expires in a following frame. A delay of 2000 at time 5000 makes it fall due at
            // 7000.
            const int32_t duration = modifier->type == 9 ? setDuration(*modifier) : 1;
            if (v[1] > 0)
                target->AddDelayedEffect(now + static_cast<uint32_t>(v[1]), duration, modifier);
            else
                target->ApplyBadBuffer(now, duration, modifier);
        }
        // Counts entries handed over, including those still waiting for their delay and those the
        // target repels.
        ++count;
    }
    return count;
}

// ---- Vital values

void CCombatRole::SetHP(int32_t value) { m_hp = std::max(0, std::min(value, m_attributes.maxHP)); }
void CCombatRole::SetMP(int32_t value) { m_mp = std::max(0, std::min(value, m_attributes.maxMP)); }
// The floor is applied last and so wins over the limit of 100.
void CCombatRole::SetMOR(int32_t value) { m_mor = std::max(m_stores.morFloor, std::min(value, 100)); }

// Returns and shows the change that took place, not the one asked for: +30 at 90 of 100 gives 10.
// Reaching 0 does not kill here; Update notices it and calls Die. SetHP changes the value without
// a number.
int32_t CCombatRole::ChangeHP(int32_t delta)
{
    if (delta == 0) return 0;
    const int32_t before = m_hp;
    SetHP(Saturate(int64_t(m_hp) + delta));
    const int32_t change = m_hp - before;
    ShowChangeNumber(change, 102, 202, 113, 211);
    return change;
}

int32_t CCombatRole::ChangeMP(int32_t delta)
{
    if (delta == 0) return 0;
    const int32_t before = m_mp;
    SetMP(Saturate(int64_t(m_mp) + delta));
    const int32_t change = m_mp - before;
    ShowChangeNumber(change, 103, 203, 114, 203);
    return change;
}

int32_t CCombatRole::ShowChangeNumber(int32_t change, int32_t gainEvent, int32_t gainStyle, int32_t lossEvent,
                                      int32_t lossStyle) const
{
    CEffect2DManager* effects = GetEffect2DManager();
    if (change == 0 || !effects) return -1;
    const VyLib::IntPos base = GetPosition();
    // Map y grows downward, so the head lies at a smaller y than the feet.
    const VyLib::IntPos head(base.x, Saturate(int64_t(base.y) - m_height));
    return change > 0 ? effects->ShowNumberEffect(gainEvent, gainStyle, change, head, true, 0)
                      : effects->ShowNumberEffect(lossEvent, lossStyle, change, head, true, 0);
}

int32_t CCombatRole::ShowHitResult(int32_t code, int32_t delta, int32_t skillCase) const
{
    CEffect2DManager* effects = GetEffect2DManager();
    if (!effects) return -1;
    const VyLib::IntPos base = GetPosition();
    const VyLib::IntPos head(base.x, Saturate(int64_t(base.y) - m_height));
    // Codes 3, 4 and 7 show a fixed picture whatever the delta; 5 and 6 go on to show the damage,
    // 6 as a critical hit.
    switch (code) {
    case 3: return effects->ShowRoleNumber(106, 206, head, true, 1);
    case 4: return effects->ShowRoleNumber(105, 207, head, true, 1);
    case 7: return effects->ShowRoleNumber(118, 214, head, true, 1);
    case 5:
    case 6: break;
    default: return -1;
    }
    // A heal goes through ChangeHP and shows there.
    if (delta >= 0) return -1;
    const bool critical = code == 6;
    int32_t event = critical ? 101 : 100, style = critical ? 201 : 200;
    // Skill case 5 comes first, so neither the side nor a critical hit changes its look.
    if (skillCase == 5) {
        event = 112;
        style = 208;
    } else if (m_side == 1) {
        event = critical ? 116 : 115;
        style = critical ? 210 : 209;
    }
    // Numbers of quick hits spread over the head instead of covering each
    // other.
    const int32_t low = m_footOffset, high = m_height;
    const VyLib::IntPos at(Saturate(int64_t(base.x) + RandomInt(-40, 10)),
                           Saturate(int64_t(base.y) - RandomInt((low + high) / 2, high + 20)));
    return effects->ShowNumberEffect(event, style, delta, at, true, 0);
}

void CCombatRole::ChangeMOR(int32_t delta)
{
    // The lock stops changes that come through here. Rebuilds and EndRage use SetMOR and are not
    // held by it.
    if (delta == 0 || m_stores.morLocked) return;
    SetMOR(Saturate(int64_t(m_mor) + delta));
}

// Nothing is gained or lost this way during rage. Only gains are scaled by the modifier; a loss
// goes through as it is.
void CCombatRole::GainMOR(int32_t amount)
{
    if (m_raging) return;
    ChangeMOR(amount > 0 ? m_stores.morGain.Apply(amount) : amount);
}

// ---- Death and revival

void CCombatRole::Die(int32_t now, int32_t killerId)
{
    if (m_dead) return;
    // Checked before anything is stopped, so a role with a revival keeps its walk and its attack
    // and never counts as dead.
    if (m_stores.revive) {
        Revive();
        return;
    }
    StopIfMoving();
    CancelAttack(-1);
    m_hp = 0;
    m_dead = true;
    m_deathTime = now;
    OnDeath(killerId);
    // OnDeath may give HP back, and since HP was set to 0 before the call, any HP now means that
    // the death is withdrawn. The walk and the attack stay ended.
    if (m_hp >= 1) {
        m_dead = false;
        m_deathTime = 0;
        return;
    }
    SetAIPaused(true);
    TurnTo(m_facing, true, 1200);
    // Not looped, so the body keeps its last pose. Update does not replace action 20 with
    // standing.
    PlayAction(20, false, 1.0f, 0, 0);
    blockLevel = 0;
    hittable = false;
    // The body stays on show, but it has done with the scene: bullets fly over it.
    loaded = false;
}

void CCombatRole::Revive()
{
    // A reference into the live stores, so the amounts have to be read before they are zeroed
    // below. With a maximum of 1000, 30 percent and 50 flat, the role gains 350 HP.
    const CombatModifierStores& s = m_stores;
    ChangeHP(Saturate(int64_t(GetMaxHP()) * s.reviveHPPercent / 100 + s.reviveHP));
    ChangeMP(Saturate(int64_t(GetMaxMP()) * s.reviveMPPercent / 100 + s.reviveMP));
    OnRevived();
    // The revival is used up: the modifiers that gave it go, or the rebuild
    // would give it again at once.
    const CombatModifier reviveDispel{7, 26, -1, 0, 0};
    DispelModifiers(reviveDispel);
    // Cleared by hand as well, because the rebuild below may only be noted while Update holds
    // rebuilds back, and a second death before it would revive the role again.
    m_stores.revive = false;
    m_stores.reviveHP = m_stores.reviveHPPercent = m_stores.reviveMP = m_stores.reviveMPPercent = 0;
    RecalcAttributes(false);
}

// ---- Rage

bool CCombatRole::TryStartRage()
{
    if (!IsPlaying() || m_raging || m_mor < 100) return false;
    // Set before the rebuild, which asks ConditionHolds for the passives that count only during
    // rage.
    m_raging = true;
    if (const CGameDataManager* data = CGameDataManager::GetSingletonPtr())
        ApplySkillEffects(this, data->FindSkillData(kRageSkill, 1));
    // Needed even if the skill changed nothing or was not found, since the rage passives have to
    // come in.
    RecalcAttributes(false);
    return true;
}

void CCombatRole::EndRage()
{
    if (m_raging) {
        m_raging = false;
        m_rageTime = Saturate(int64_t(FormulaRageTime(this)) * 10);
        RecalcAttributes(false);
    }
    // Set after the rebuild so that the current floor applies, and with SetMOR so that a lock
    // cannot keep the MOR up. It also happens when the role was not raging.
    SetMOR(0);
}

// ---- The frame

void CCombatRole::Update(int32_t now)
{
    const uint32_t time = static_cast<uint32_t>(now);
    if (m_freezeEnd != 0) {
        // A frozen role skips the whole frame: no walking, AI, expiry or regeneration. Ends and
        // due times are absolute, so what fell due meanwhile is settled in the first frame after
        // the freeze.
        if (time < m_freezeEnd) return;
        m_freezeEnd = 0;
    }
    // Unless a draw has let the animation run again already (a role drawn
    // by nobody still moves on).
    if (m_freezePaused) {
        m_freezePaused = false;
        SetAnimationPaused(false);
    }
    if (m_dead) SetAIPaused(true);
    // From here to the release below, unforced rebuilds are only noted, so several expiries and
    // hits in a frame cost one rebuild.
    m_recalcSuppressed = true;
    bool rebuild = false;
    if (m_attack) {
        // The attack is kept while either its window or its own end time is still ahead, and it
        // moves the role only from its start time on.
        if (IsAttacking(time) || int64_t(time) < m_attack->endTime) {
            if (int64_t(time) >= m_attack->startTime) UpdateAttackMove(time);
        } else {
            CancelAttack(now);
            // An attack may have made the role invulnerable, and the flag is cleared by a rebuild,
            // so its end has to ask for one.
            rebuild = rebuild || m_invulnerable;
        }
    }
    UpdateKnockBack(time);
    if (!IsAttacking(time)) {
        m_attackStart = 0, m_attackLength = 0;
        // While a knock back is on, the hurt window is renewed each frame from the current time.
        // Time 0 becomes 1 because a start of 0 would mean no window.
        if (m_knockEnd != 0) SetHurtWindow(time == 0 ? 1 : time, static_cast<int32_t>(m_knockEnd - m_knockStart));
    }
    if (!IsInHurtWindow(time)) m_hurtStart = 0, m_hurtLength = 0;
    CActionRole::Update(now);
    if (m_dead) {
        // The release must come before this return too, or unforced rebuilds would stay put off
        // after the role has died.
        m_recalcSuppressed = false;
        return;
    }
    // The call stands first in the condition, so a rebuild already wanted cannot skip the timed
    // effects.
    rebuild = RunTimedEffects(time) || rebuild;
    m_recalcSuppressed = false;
    if (rebuild || m_recalcPending) RecalcAttributes(false);
    // Set again after the rebuild, which clears the flag, so an invincible attack protects the
    // role from its start until it is cancelled.
    if (m_attack && m_attack->invincible && int64_t(time) >= m_attack->startTime) m_invulnerable = true;
    Regenerate(time);
    // Whatever took the HP (an effect, a script), the role dies now; a role
    // the formulas gave no HP at all has none to lose.
    if (m_hp < 1 && m_attributes.maxHP > 0) {
        Die(now, -1);
        return;
    }
    // A hurt or attack action that has played out gives way to standing.
    const int32_t action = GetCurrentAction();
    // Action 20 is the death action and 0 is standing; a walking or attacking role keeps its
    // action even when that has played out.
    if (action != 0 && action != 20 && !IsMoving() && !IsAttacking(time) && IsActionDone())
        PlayAction(0, true, 1.0f, 0, 0);
}

void CCombatRole::UpdateAttackMove(uint32_t now)
{
    const int32_t step = m_attack->GetMoveDelta(static_cast<int32_t>(now));
    if (step == 0) return;
    const VyLib::IntPos self = GetPosition();
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    const float scale = map ? map->GetScaleValue() : 1.0f;
    const float direction = m_attack->direction;
    // Map y grows downward and is squeezed by the vertical scale. A step of 10 at angle pi / 2
    // with scale 0.5 takes a role from (400, 300) to (400, 295).
    VyLib::IntPos to(static_cast<int32_t>(self.x + step * std::cos(direction)),
                     static_cast<int32_t>(self.y - step * std::sin(direction) * scale));
    if (const CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr)
        to = help->ReachablePointToward(*this, to);
    const bool passes = m_attack->moveType == 1;
    const int32_t level = blockLevel;
    // Move type 1 takes the standing-space test at block level 2. The old level is put back below
    // whether or not the step succeeds.
    if (passes) blockLevel = 2;
    if (!TestStandSpace(to, 0)) {
        SetMapPosition(to);
        // The knock-back origin is shifted by the same displacement, so its offset from the role
        // stays what it was.
        m_knockOrigin = VyLib::IntPos(m_knockOrigin.x + to.x - self.x, m_knockOrigin.y + to.y - self.y);
    }
    blockLevel = level;
}

bool CCombatRole::RunTimedEffects(uint32_t now)
{
    bool rebuild = false;
    // The map is ordered by end time, so looking at the front is enough. What an expired modifier
    // gave is still in the attributes, hence the rebuild.
    while (!m_timedModifiers.empty() && m_timedModifiers.begin()->first <= now) {
        m_timedModifiers.erase(m_timedModifiers.begin());
        rebuild = true;
    }
    // Taken off the list before any is applied, so an effect that gets added while these run waits
    // for a later frame.
    std::vector<std::pair<int32_t, ModifierPtr>> due;
    while (!m_delayedEffects.empty() && m_delayedEffects.begin()->first <= now) {
        due.push_back(m_delayedEffects.begin()->second);
        m_delayedEffects.erase(m_delayedEffects.begin());
        rebuild = true;
    }
    for (const auto& effect : due) ApplyBadBuffer(now, effect.first, effect.second);
    return TickPeriodicModifiers(now) || rebuild;
}

bool CCombatRole::TickPeriodicModifiers(uint32_t now)
{
    // Update has not rebuilt yet at this point, so periodic entries may still point to a modifier
    // that RunTimedEffects has just dropped. Such an entry does not tick and asks for a rebuild
    // instead.
    std::unordered_set<const CombatModifier*> held;
    for (const auto& entry : m_timedModifiers) held.insert(entry.second.get());
    for (const ModifierPtr& modifier : m_standing) held.insert(modifier.get());
    for (const auto& entry : m_conditionalPassives) held.insert(entry.second.second.get());
    for (const SkillAttackModifier& entry : m_skillAttackModifiers) held.insert(entry.modifier.get());
    for (const ActiveSetEntry& entry : m_stores.activeSets) held.insert(entry.modifier.get());

    // Each due entry ticks once per frame, however far behind it is.
    std::vector<std::pair<uint32_t, PeriodicEntry>> due;
    while (!m_stores.periodic.empty() && m_stores.periodic.begin()->first <= now) {
        due.emplace_back(m_stores.periodic.begin()->first, std::move(m_stores.periodic.begin()->second));
        m_stores.periodic.erase(m_stores.periodic.begin());
    }
    bool rebuild = false;
    for (auto& entry : due) {
        if (!held.count(entry.second.source.get())) {
            rebuild = true;
            continue;
        }
        // A copy of the pointer, because the entry is moved back into the schedule below while
        // param4 is still being read.
        const ModifierPtr modifier = entry.second.modifier;
        rebuild = ApplyModifier(modifier, kModifierTick).changed || rebuild;
        // The next tick counts from the due time, not from now, so late frames do not shift the
        // rhythm: due at 1000 with param4 500 and run at 1010, it is next due at 1500. A param4 of
        // 0 or less ticks once and is not scheduled again.
        if (modifier->param4 > 0)
            m_stores.periodic.emplace(entry.first + static_cast<uint32_t>(modifier->param4), std::move(entry.second));
    }
    return rebuild;
}

void CCombatRole::Regenerate(uint32_t now)
{
    // Waits until more than 100 ms have passed. A clock that has gone back, as with an earlier
    // game time, counts as due at once; otherwise the role would wait for the old time to come
    // round. A long gap still gives one step.
    if (now - m_lastRegeneration <= kRegenerationStep && now >= m_lastRegeneration) return;
    m_lastRegeneration = now;
    // Rates are thousandths of a point per step, and the rest is carried over: 2500 gives 2, then
    // 3, then 2 again. A negative rate carries a negative rest, so it drains in the same way.
    auto step = [](int32_t rate, int32_t& remainder) {
        remainder += rate % 1000;
        const int32_t whole = remainder / 1000;
        remainder %= 1000;
        return int64_t(rate / 1000) + whole;
    };
    if (m_attributes.HPRecover != 0) SetHP(Saturate(m_hp + step(m_attributes.HPRecover, m_hpRemainder)));
    if (m_attributes.MPRecover != 0) SetMP(Saturate(m_mp + step(m_attributes.MPRecover, m_mpRemainder)));
}

// ---- State icons

int32_t CCombatRole::GetStateIcon(uint32_t realTime) const
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return -1;
    constexpr size_t kMaxStates = 16;
    int32_t states[kMaxStates];
    size_t count = 0;
    for (const auto& entry : m_timedModifiers) {
        const CombatModifier& m = *entry.second;
        if (m.type != 9) continue;
        const DefaultModData* set = data->FindDefaultModData(m.param1, m.param2);
        // A set without a picture takes no turn in the cycle, and the next line keeps two sets
        // with the same picture from getting two.
        if (!set || set->stateSprite < 0) continue;
        if (std::find(states, states + count, set->stateSprite) != states + count) continue;
        states[count++] = set->stateSprite;
        if (count == kMaxStates) break;
    }
    // Shows each picture for a second in turn, the modifier that ends soonest first: with three
    // pictures, real time 4500 gives 4 % 3 = 1, the second one.
    return count == 0 ? -1 : states[(realTime / 1000) % count];
}

void CCombatRole::DrawBlockSprite(int32_t drawX, int32_t drawY)
{
    // The freeze is over, so the first draw after it lets the animation run again. Update does the
    // same for a role that is not drawn.
    if (m_freezeEnd == 0) {
        if (m_freezePaused) {
            m_freezePaused = false;
            SetAnimationPaused(false);
        }
        return;
    }
    CGraphicsManager* graphics = GetGraphicsManager();
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    if (!m_blockSprite || !graphics || !map) return;
    m_blockSprite->Update(static_cast<uint32_t>(graphics->GetGameTime()));
    const VyLib::IntRect* rect = GetRect();
    const int32_t cx = map->MapXToScreenX(rect ? (rect->left + rect->right) / 2 : drawX);
    const int32_t cy = map->MapYToScreenY(rect ? (rect->top + rect->bottom) / 2 : drawY);
    const int32_t layer = graphics->GetDrawLayer();
    graphics->SetDrawLayer(3);
    graphics->DrawSprite(m_blockSprite.get(), cx - 75, cy - 75, 1.0f, 1.0f, 0xffffffff);
    graphics->SetDrawLayer(layer);
    // The freeze can end here before its time, as soon as the sprite reaches its last three
    // frames: frame 9 of 12. The sprite advances only when it is drawn, so for an undrawn role the
    // time limit in Update ends it.
    if (m_blockSprite->GetCurrentFrame() >= m_blockSprite->GetFrameCount() - 3) m_freezeEnd = 0;
}

void CCombatRole::Draw(int32_t drawX, int32_t drawY, uint32_t colour)
{
    CActionRole::Draw(drawX, drawY, colour);
    CGraphicsManager* graphics = GetGraphicsManager();
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!m_dead) DrawBlockSprite(drawX, drawY);
    if (m_dead || !graphics || !data) return;
    const int32_t state = GetStateIcon(graphics->GetRealTime());
    const std::shared_ptr<CSpriteAnim> sprite = state < 0 ? nullptr : data->GetRoleStateSprite(state);
    const SpriteFrame* frame = sprite ? sprite->GetCurrent() : nullptr;
    if (!frame) return;
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    if (!map) return;
    const int32_t headX = map->MapXToScreenX(drawX + m_drawOffsetX);
    // The height is taken off after the conversion to screen, so the map's vertical scale does not
    // shrink it.
    const int32_t headY = map->MapYToScreenY(drawY + m_drawOffsetY) - m_height;
    const int32_t layer = graphics->GetDrawLayer();
    graphics->SetDrawLayer(2);
    // Up and to the left of the head: a 20 by 20 frame at draw height 0 has its corner 25 pixels
    // left of the head and 40 above it.
    graphics->DrawSprite(sprite.get(), headX - (frame->source.Width() + 5),
                         headY - (frame->source.Height() + static_cast<int32_t>(m_drawHeight) + 20), 1.0f, 1.0f,
                         0xffffffff);
    graphics->SetDrawLayer(layer);
}

// ---- Windows, skills and scripts' questions

bool CCombatRole::IsAttacking(uint32_t now) const { return WindowHolds(m_attackStart, m_attackLength, now); }
bool CCombatRole::IsInHurtWindow(uint32_t now) const { return WindowHolds(m_hurtStart, m_hurtLength, now); }

void CCombatRole::SetAttackWindow(uint32_t start, int32_t length)
{
    m_attackStart = start;
    m_attackLength = length;
}

void CCombatRole::SetHurtWindow(uint32_t start, int32_t length)
{
    m_hurtStart = start;
    m_hurtLength = length;
}

// An open attack or hurt window, a stun or death forbids acting. CanUseSkill does not look at the
// attack window, so the two can answer differently during an attack.
bool CCombatRole::CanAct(uint32_t now) const
{
    return !m_dead && !IsStunned() && !IsAttacking(now) && !IsInHurtWindow(now);
}

bool CCombatRole::IsReadyToAttack(uint32_t now) const { return CanAct(now); }

// The later end of the windows now open, or `now` if there is none. Attack 1000 + 500 and hurt
// 1200 + 600 give 1800 at time 1300. A stun is not counted.
uint32_t CCombatRole::GetBusyUntil(uint32_t now) const
{
    int64_t until = now;
    if (IsAttacking(now)) until = std::max(until, int64_t(m_attackStart) + m_attackLength);
    if (IsInHurtWindow(now)) until = std::max(until, int64_t(m_hurtStart) + m_hurtLength);
    return static_cast<uint32_t>(std::min<int64_t>(until, std::numeric_limits<uint32_t>::max()));
}

void CCombatRole::SetDefaultSkill(int32_t skillCode)
{
    // A skill the role has not learned is ignored and the old default stays.
    if (GetSkillLevel(skillCode) > 0) m_defaultSkill = skillCode;
}

int32_t CCombatRole::GetSkillLevel(int32_t skillCode) const
{
    const auto found = m_skills.find(skillCode);
    return found == m_skills.end() ? 0 : std::max(0, found->second);
}

void CCombatRole::AddSkill(int32_t skillCode)
{
    // The lookup creates the entry at level 0 if it is missing. A skill already learned keeps its
    // level and its last use.
    int32_t& level = m_skills[skillCode];
    if (level >= 1) return;
    level = 1;
    // 0 stands for never used, which CanUseSkill takes as no cooldown running.
    m_lastUse[skillCode] = 0;
}

const SkillData* CCombatRole::GetSkill(int32_t skillCode) const
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const int32_t level = GetSkillLevel(skillCode);
    // A level the table lacks takes the highest row below it.
    return data && level > 0 ? data->FindSkillData(skillCode, level) : nullptr;
}

namespace {

ModifierPair CombineFiltered(const std::multimap<int32_t, FilteredModifierPair>& table, const SkillData* skill,
                             int32_t index)
{
    ModifierPair pair;
    const auto range = table.equal_range(index);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.filter.Matches(skill)) pair = pair.Combined(it->second.pair);
    return pair;
}

} // namespace

ModifierPair CCombatRole::GetSkillParamModifier(const SkillData* skill, int32_t index, bool critical) const
{
    // Checked first because the index goes unchecked into the passives' array below.
    if (index < 0 || index > 12) return ModifierPair();
    ModifierPair pair;
    if (skill) {
        const auto own = m_skillParamPassives.find(skill->code);
        if (own != m_skillParamPassives.end()) pair = pair.Combined(own->second[static_cast<size_t>(index)]);
    }
    pair = pair.Combined(CombineFiltered(m_filteredParamPassives, skill, index));
    pair = pair.Combined(CombineFiltered(m_stores.paramModifiers, skill, index));
    if (!skill || index > 6) return pair;
    // The skill's own kind-1 entries: (index, condition, add, percent).
    for (const SkillEntry& entry : skill->skillEntries) {
        const int32_t* v = entry.values;
        if (v[0] != 1 || v[1] != index) continue;
        // An entry of 1, 2, 1, 0, 50 adds 50 percent to parameter 2, but for critical hits only.
        // Condition 2 asks for rage, and any other value never holds.
        const bool holds = v[2] == 0 || (v[2] == 1 && critical) || (v[2] == 2 && m_raging);
        if (holds) pair = pair.Combined(ModifierPair{v[3], v[4]});
    }
    return pair;
}

// As used here, index 0 is the MP cost, 1 the cooldown, 3 the MOR required and 5 the duration of
// effects. Unlike the parameter query it does not read the skill's own entries.
ModifierPair CCombatRole::GetSkillUseModifier(const SkillData* skill, int32_t index) const
{
    if (!skill || index < 0 || index > 5) return ModifierPair{0, 0};
    ModifierPair pair;
    const auto own = m_skillUsePassives.find(skill->code);
    if (own != m_skillUsePassives.end()) pair = pair.Combined(own->second[static_cast<size_t>(index)]);
    pair = pair.Combined(CombineFiltered(m_filteredUsePassives, skill, index));
    return pair.Combined(CombineFiltered(m_stores.useModifiers, skill, index));
}

// Multiplies the factors of all ramps active at the current HP and MP; with none active the result
// is 1. An unknown gauge makes the whole result 1, whatever came before it.
float CCombatRole::GetConditionDamageFactor() const
{
    float factor = 1.0f;
    for (const RampEntry& ramp : m_stores.ramps) {
        int32_t value = 0;
        switch (ramp.gauge) {
        // A role without a maximum has no share of it.
        case 0: value = GetMaxHP() > 0 ? Saturate(int64_t(m_hp) * 100 / GetMaxHP()) : 0; break;
        case 1: value = GetMaxMP() > 0 ? Saturate(int64_t(m_mp) * 100 / GetMaxMP()) : 0; break;
        case 2: value = m_hp; break;
        case 3: value = m_mp; break;
        default: return 1.0f;
        }
        // The sign gives the direction: 30 is active at 30 and above, -30 at 30 and below. It is
        // negated in 64 bits because the lowest 32-bit value has no positive counterpart.
        const bool active = ramp.threshold >= 0 ? value >= ramp.threshold : value <= -int64_t(ramp.threshold);
        if (!active) continue;
        const int32_t clamped = std::clamp(value, std::min(ramp.low, ramp.high), std::max(ramp.low, ramp.high));
        // With low 30, high 0, base 100 and slope -2, a gauge of 10 gives (100 + (10 - 30) * -2) /
        // 100 = 1.4. The clamp accepts low and high in either order.
        factor *= (static_cast<float>(ramp.base) + static_cast<float>(clamped - ramp.low) * ramp.slope) / 100.0f;
    }
    return factor;
}

bool CCombatRole::CanUseSkill(int32_t skillCode, uint32_t now) const
{
    if (m_dead || IsStunned() || IsInHurtWindow(now)) return false;
    const SkillData* skill = GetSkill(skillCode);
    if (!skill) return false;
    // Skill case 11 can be used outside play as well; the others need the game to be playing.
    if (skill->skillCase != 11 && !IsPlaying()) return false;
    if (m_mp < GetSkillUseModifier(skill, 0).Apply(skill->MP)) return false;
    if (m_mor < GetSkillUseModifier(skill, 3).Apply(skill->requireMOR)) return false;
    const int32_t cooldown = GetSkillUseModifier(skill, 1).Apply(skill->cooldown);
    const auto used = m_lastUse.find(skillCode);
    if (cooldown <= 0 || used == m_lastUse.end() || used->second == 0) return true;
    // A cooldown of 3000 after a use at 10000 ends at 13000, that moment included. The sum is made
    // in 64 bits so that it cannot wrap.
    return uint64_t(now) >= uint64_t(used->second) + uint32_t(cooldown);
}

int32_t CCombatRole::GetSkillRange(int32_t skillCode) const
{
    const IAttackSystem* attacks = GetAttackSystem();
    return attacks ? attacks->GetSkillReach(skillCode, m_roleId) : -1;
}

// The longest reach among the learned skills, whether or not their MP, MOR or cooldown allow a use
// now. -1 if the role cannot act or has no skill with a reach.
int32_t CCombatRole::GetAttackRange(uint32_t now) const
{
    if (!IsReadyToAttack(now)) return -1;
    int32_t range = -1;
    for (const auto& skill : m_skills)
        if (skill.second > 0) range = std::max(range, GetSkillRange(skill.first));
    return range;
}

double CCombatRole::DistanceTo(int32_t roleId) const
{
    if (roleId == m_roleId) return 0.0;
    const CRoleManager* roles = GetRoleManager();
    const CActionRole* other = roles ? roles->FindRole(roleId) : nullptr;
    // A role that cannot be found counts as very far away, so comparisons with a range fail
    // without a special case.
    if (!other) return 999999.0;
    // Both positions are asked of the scene object by name, which bypasses any override in a
    // derived role.
    const VyLib::IntPos a = CSceneObj::GetPosition();
    const VyLib::IntPos b = other->CSceneObj::GetPosition();
    const CMapManager* maps = GetMapManager();
    if (const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr)
        return std::sqrt(static_cast<double>(map->DistanceSquared(a, b)));
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double CCombatRole::GetHeroDistance() const
{
    const CRoleManager* roles = GetRoleManager();
    const CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    return hero ? DistanceTo(hero->GetId()) : 999999.0;
}

CRoleDataLuaProxy* CCombatRole::GetLuaProxy()
{
    // Made on first use and kept by the role, so the pointer handed out is good only while the
    // role lives.
    if (!m_proxy) m_proxy = std::make_unique<CRoleDataLuaProxy>();
    m_proxy->SetRole(this);
    return m_proxy.get();
}
