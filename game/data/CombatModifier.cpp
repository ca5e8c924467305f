/*
 * Turns a modifier record into its effect on a role, by type and mode.
 * ApplyCombatModifierToMainRole and ApplyCombatModifierToPartner deal with a few types themselves
 * and hand the others to ApplyCombatModifier, which writes attributes at once, fills the role's
 * CombatModifierStores or passes the modifier to the role as a timed one. Type 9 opens a default
 * set and sends its sub-modifiers back through role.ApplyModifier, so sets can nest; the counters
 * below bound that. Percentages of types 4 and 5 are only collected at first and reach the
 * attributes in a later kModifierPercentPass.
 */
#include "game/data/CombatModifier.h"

#include <algorithm>
#include <limits>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/CombatModifierStores.h"
#include "game/data/GameDataManager.h"
#include "game/data/ICombatRole.h"

namespace {

using ModifierPtr = std::shared_ptr<CombatModifier>;

// Indexed by a modifier's param1, so the order is part of the data format: 0 is str, 4 is con.
// Moving an entry redirects existing modifiers.
int32_t RoleData::*const kBaseWords[] = {&RoleData::str, &RoleData::inner, &RoleData::vit, &RoleData::speed,
                                         &RoleData::con};
// Same rule for types 1 and 5, with indices 0 to 18: 6 is hitRate, 18 is MPHealing.
int32_t RoleData::*const kDerivedWords[] = {
    &RoleData::maxHP,    &RoleData::maxMP,       &RoleData::attack,      &RoleData::defend,
    &RoleData::innerAttack, &RoleData::innerDefend, &RoleData::hitRate,  &RoleData::dodge,
    &RoleData::attackSpeed, &RoleData::critical,    &RoleData::HPRecover, &RoleData::MPRecover,
    &RoleData::blockRate,   &RoleData::moveSpeed,   &RoleData::stealHP,  &RoleData::attribute20,
    &RoleData::agility,     &RoleData::HPHealing,   &RoleData::MPHealing};

// A default set may name another; a set that names itself, however deep,
// stops here instead of recursing without end.
constexpr int32_t kMaxSetDepth = 8;
// Sets open at this moment. The outermost runs at 0, so eight levels (0 to 7) apply and a ninth
// does nothing.
int32_t g_setDepth = 0;
// Within that depth, sets that each name others several times would still
// multiply (K such modifiers, K^8 applications): one outermost set makes at
// most this many applications in all, and the rest are left out.
constexpr int32_t kMaxSetApplications = 256;
// Counted across all nested sets and set back to 0 only when an outermost set starts.
int32_t g_setApplications = 0;
// Set once the limit was logged, so the enclosing sets, which stop at the same limit, do not log
// it again.
bool g_setCut = false;

// Clamps to the int32 range instead of wrapping. It helps only if the sum or product was already
// formed in 64 bits, hence the int64_t casts at the callers.
int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The attribute a type 0/1/4/5 modifier names; null for an index outside
// the record.
int32_t* Attribute(ICombatRole& role, bool derived, int32_t index)
{
    if (index < 0) return nullptr;
    if (derived) {
        if (index >= static_cast<int32_t>(std::size(kDerivedWords))) return nullptr;
        // The address is that of the role's live word, so the caller's write changes the attribute
        // itself.
        return &(role.GetAttributes().*kDerivedWords[index]);
    }
    if (index >= static_cast<int32_t>(std::size(kBaseWords))) return nullptr;
    return &(role.GetAttributes().*kBaseWords[index]);
}

// Also null while no CGameDataManager exists; callers must test the result before using it.
const DefaultModData* FindSet(int32_t code, int32_t level)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data ? data->FindDefaultModData(code, level) : nullptr;
}

void Clear(ModifierResult& result) { result = ModifierResult{false, false}; }

// Callers pass 100 per cent with a change in points, and 0 points with a change in per cent.
void AddTo(ModifierPair& pair, int32_t add, int32_t percent) { pair = pair.Combined(ModifierPair{add, percent}); }

// A modifier with a duration of its own: the role keeps it running for
// that duration, also when it is received. A restored one comes back with
// the end time it was saved with.
void Timed(const ModifierPtr& modifier, ModifierMode mode, ICombatRole& role)
{
    if (mode == kModifierRestore) return;
    role.AddTimedModifier(modifier->type, modifier->param3, modifier);
}

// The HP, MP or MOR change of a periodic modifier (type 6, and type 25 as
// a skill fires it). `capped`: a gain in per cent of the current value is
// one point.
void PeriodicChange(ICombatRole& role, int32_t kind, int32_t amount, bool capped)
{
    // A share of the current value, with the division cutting towards zero. With 250 HP, an amount
    // of 10 gives 25, or 1 when capped; -10 gives -25 either way, as losses are not capped. With 5
    // HP, 10 per cent is 0 and stays 0.
    auto share = [&](int64_t of) {
        const int32_t change = Saturate(of * amount / 100);
        return capped && change > 0 ? 1 : change;
    };
    // Kinds 0 and 1 take per cent of the maximum (5 of 2000 HP is 100) and are not capped; 3 to 5
    // take it of the current value; 2, 6, 7 and 8 are plain points. An unknown kind changes
    // nothing.
    switch (kind) {
    case 0: role.ChangeHP(Saturate(int64_t(role.GetMaxHP()) * amount / 100)); break;
    case 1: role.ChangeMP(Saturate(int64_t(role.GetMaxMP()) * amount / 100)); break;
    case 2: role.ChangeMOR(amount); break;
    case 3: role.ChangeHP(share(role.GetHP())); break;
    case 4: role.ChangeMP(share(role.GetMP())); break;
    case 5: role.ChangeMOR(share(role.GetMOR())); break;
    case 6: role.ChangeHP(amount); break;
    case 7: role.ChangeMP(amount); break;
    case 8: role.ChangeMOR(amount); break;
    default: break;
    }
}

void Periodic(const ModifierPtr& modifier, ModifierMode mode, ModifierResult& result, ICombatRole& role)
{
    const CombatModifier& m = *modifier;
    // A tick only carries out the change; it must not register the modifier again.
    if (mode == kModifierTick) {
        PeriodicChange(role, m.param1, m.param2, true);
        result.changed = false;
        return;
    }
    // While collecting, only an effect with an id in param3 registers; one without an id is
    // cleared like the modes not listed here.
    const bool registers = mode == kModifierReceive || mode == kModifierRestore || mode == kModifierConditional ||
                           (mode == kModifierCollect && m.param3 != 0);
    if (!registers) {
        Clear(result);
        return;
    }
    CombatModifierStores& stores = role.GetModifierStores();
    auto found = stores.periodic.end();
    bool goOn = true;
    if (m.param3 != 0) {
        // param3 names the effect: a second one of the same kind takes over
        // only when it is stronger (or, for a negative id, weaker).
        found = std::find_if(stores.periodic.begin(), stores.periodic.end(), [&](const auto& entry) {
            const CombatModifier& e = *entry.second.modifier;
            return e.param1 == m.param1 && e.param3 == m.param3;
        });
        // Equal strength does not replace. With id 5, a param2 of 20 displaces 15, but 15 does not
        // displace 15; with id -5, -10 displaces -5.
        if (found != stores.periodic.end()) {
            const int32_t had = found->second.modifier->param2;
            goOn = (m.param3 > 0 && m.param2 > had) || (m.param3 < 0 && m.param2 < had);
        }
    }
    if (goOn) {
        // Without a positive param4 nothing is stored. Exactly 0 makes one immediate change, and
        // only on receiving or conditional use, so restoring does not pay it out again; a negative
        // param4 does nothing.
        if (m.param4 <= 0) {
            if ((mode == kModifierReceive || mode == kModifierConditional) && m.param4 == 0)
                role.ApplyModifier(modifier, kModifierTick);
        } else {
            // The displaced entry goes first, so that one effect of this kind and id remains. The
            // new one is keyed by the current game time plus param4, and gets a separate copy of
            // the record beside the shared one.
            if (found != stores.periodic.end()) stores.periodic.erase(found);
            stores.periodic.emplace(CurrentGameTime() + static_cast<uint32_t>(m.param4),
                                    PeriodicEntry{modifier, std::make_shared<CombatModifier>(m)});
        }
    }
    result.kept = m.param4 > 0;
    result.changed = false;
}

// Applies the sub-modifiers of the set that param1 (code) and param2 (level) name. The result is
// the union of theirs: kept or changed as soon as one of them is. An unknown set, or one nested
// too deep, leaves both flags false.
void DefaultSet(const ModifierPtr& modifier, ModifierMode mode, ModifierResult& result, ICombatRole& role)
{
    const DefaultModData* set = FindSet(modifier->param1, modifier->param2);
    Clear(result);
    if (!set || g_setDepth >= kMaxSetDepth) return;
    // Only the outermost call resets these; a reset in a nested set would give every level a fresh
    // allowance and undo the limit.
    if (g_setDepth == 0) {
        g_setApplications = 0;
        g_setCut = false;
    }
    // Entries are matched by the modifier object itself, not by its parameters, so another
    // modifier naming the same set keeps its entries.
    CombatModifierStores& stores = role.GetModifierStores();
    // A set applied again replaces what it applied before.
    stores.activeSets.erase(std::remove_if(stores.activeSets.begin(), stores.activeSets.end(),
                                           [&](const ActiveSetEntry& e) { return e.set == modifier; }),
                            stores.activeSets.end());
    ++g_setDepth;
    for (const CombatModifier& sub : set->modifiers) {
        // Tested before each application, so number 256 still runs and the next is left out. The
        // enclosing sets share the count and stop at their next sub-modifier.
        if (g_setApplications >= kMaxSetApplications) {
            if (!g_setCut)
                LogLine("Default modifier set %d level %d (%s) applies more than %d modifiers at once; the rest are "
                        "left out",
                        static_cast<int>(modifier->param1), static_cast<int>(modifier->param2), set->name.c_str(),
                        kMaxSetApplications);
            g_setCut = true;
            break;
        }
        ++g_setApplications;
        // The set in the game data is shared and const, so each application gets an object of its
        // own, which activeSets can then tie to this modifier.
        auto copy = std::make_shared<CombatModifier>(sub);
        ModifierResult subResult{true, false};
        // In conditional mode only periodic changes (6), immunities (8) and nested sets (9) are
        // applied. The nested set goes through the same test with its own content.
        if (mode != kModifierConditional || sub.type == 6 || sub.type == 8 || sub.type == 9)
            subResult = role.ApplyModifier(copy, mode);
        if (subResult.kept) {
            role.GetModifierStores().activeSets.push_back(ActiveSetEntry{modifier, copy});
            result.kept = true;
        }
        result.changed = result.changed || subResult.changed;
    }
    // Must balance the increment above; returning early from the loop would leave the depth raised
    // for all later sets.
    --g_setDepth;
}

// Builds a line from param3 at `low` to param4 at `high`. A threshold of 0 or more covers the part
// above it, a negative one the part from 0 up to its size. Gauge 0 with 30 spans 30 to 100; with
// -50 it spans 0 to 50. Gauge 2 with 40 spans 40 to 80.
RampEntry MakeRamp(const CombatModifier& m)
{
    RampEntry ramp;
    ramp.gauge = m.param1;
    ramp.threshold = m.param2;
    ramp.low = std::max(m.param2, 0);
    if (m.param1 == 0 || m.param1 == 1)
        ramp.high = m.param2 >= 0 ? 100 : -m.param2;
    else if (m.param1 == 2 || m.param1 == 3)
        ramp.high = m.param2 >= 0 ? Saturate(int64_t(m.param2) * 2) : -m.param2;
    ramp.base = m.param3;
    // A band of no width (a threshold of 100 per cent, or 0 points) has no
    // slope to climb: the factor stays at its base.
    const int64_t width = int64_t(ramp.high) - ramp.low;
    // The change of the factor per unit of gauge: from 100 to 170 over a band of 30 to 100 is 70 /
    // 70 = 1.0. The subtraction is done in 64 bits and the result may be negative.
    ramp.slope = width != 0 ? static_cast<float>(double(int64_t(m.param4) - m.param3) / double(width)) : 0.0f;
    return ramp;
}

// param2 chooses how param3 counts: 0 as points with 100 per cent, 1 as per cent without points, 2
// as points with 0 per cent. Only skillCase of the filter is set from the modifier, out of param4.
FilteredModifierPair SkillPairEntry(const CombatModifier& m)
{
    FilteredModifierPair entry;
    entry.filter.skillCase = m.param4;
    switch (m.param2) {
    case 0: entry.pair = ModifierPair{m.param3, 100}; break;
    case 1: entry.pair = ModifierPair{0, m.param3}; break;
    case 2: entry.pair = ModifierPair{m.param3, 0}; break;
    default: break;
    }
    return entry;
}

} // namespace

// Key -1 stands for every item class and multiplies with the class's own factor: 1.5 under -1 and
// 2.0 under class 7 give 3.0 for class 7 and 1.5 for the others. Asking for -1 itself uses that
// entry once.
float CombatModifierStores::DropFactor(int32_t itemClass) const
{
    float factor = 1.0f;
    const std::map<int32_t, float>& table = multipliers[0];
    if (const auto every = table.find(-1); every != table.end()) factor *= every->second;
    if (itemClass != -1)
        if (const auto found = table.find(itemClass); found != table.end()) factor *= found->second;
    return factor;
}

// Empties what applying modifiers builds up, so that it can be built again without counting twice.
// The lists `periodic`, `activeSets` and `immunities` are not touched and survive the call.
void CombatModifierStores::Reset()
{
    basePercents.clear();
    derivedPercents.clear();
    reactive.clear();
    triggeredSets.clear();
    ramps.clear();
    paramModifiers.clear();
    useModifiers.clear();
    damageTakenPhysical.clear();
    damageTakenInner.clear();
    morGain = knockBack = hurtDuration = ModifierPair();
    chances.clear();
    multiHits.clear();
    keyedEffects.clear();
    triggers.clear();
    mpShieldPercent = 0;
    // The neutral values here are not all 0: 100 per cent passes in full, and -1 lies outside the
    // states 0 and 1 that type 12 compares with.
    mpShieldPassPercent = 100;
    stunState = -1;
    morFloor = 0;
    morLocked = false;
    revive = false;
    reviveHP = reviveHPPercent = reviveMP = reviveMPPercent = 0;
    skillBonusLevels.clear();
    for (auto& table : multipliers) table.clear();
    bonuses.clear();
    technicalInsight = false;
}

// A field of -1 accepts any value, and the three tests must all hold. Without a skill, only a
// filter with all three fields open matches.
bool SkillModifierFilter::Matches(const SkillData* skill) const
{
    if (!skill) return skillCase == -1 && col17 == -1 && attackType == -1;
    return (skillCase == -1 || skillCase == skill->skillCase) && (col17 == -1 || col17 == skill->skillCol17) &&
           (attackType == -1 || attackType == skill->attackType);
}

// A signed measure whose sign dispels and immunities compare with their param3. Sizes are in each
// type's own unit, so they do not compare across types. Types that fall to the default, such as 15
// or 17, count 0 and so never match a signed filter.
int32_t GetCombatModifierStrength(const CombatModifier* m)
{
    if (!m) return 0;
    switch (m->type) {
    case 0: case 1: case 2: case 4: case 5: case 6: case 19: case 25: return m->param2;
    case 3: case 10: case 11: case 20: case 22: case 26: case 29: return 1;
    // Reversed, because removing or blocking negative effects counts as positive: a param3 of -1
    // gives strength 1.
    case 7: case 8: return Saturate(-int64_t(m->param3));
    case 9: {
        const DefaultModData* set = FindSet(m->param1, m->param2);
        return set ? set->strength : 0;
    }
    case 12: return -1;
    case 13:
        // Damage taken, where less is better: -50 points give 50, and 80 per cent gives 20.
        if (m->param1 == 0 || m->param1 == 1) return Saturate(-int64_t(m->param2));
        if (m->param1 == 2 || m->param1 == 3) return Saturate(100 - int64_t(m->param2));
        return 0;
    case 14:
        if (m->param2 == 0) return m->param3;
        if (m->param2 == 1) return Saturate(int64_t(m->param3) - 100);
        return 0;
    case 16:
        if (m->param1 == 0 || m->param1 == 2) return m->param2;
        if (m->param1 == 1) return Saturate(int64_t(m->param2) - 100);
        return 0;
    case 18: return Saturate((int64_t(m->param2) + m->param3) / 2);
    case 23: return Saturate(int64_t(m->param2) - 100);
    case 27: case 28:
        // At 100 per cent the points decide, reversed: 30 give -30. Otherwise only the percentage
        // counts: 60 gives 40.
        return m->param2 == 100 ? Saturate(-int64_t(m->param1)) : Saturate(100 - int64_t(m->param2));
    default: return 0;
    }
}

// param1 filters on the target's type and param2 on the target's param1, with -1 accepting any. A
// param3 other than 0 also demands a strength of the same sign: 1 takes only strengths above 0, -1
// only those below, and 0 fits neither.
bool DispelMatches(const CombatModifier* target, const CombatModifier* dispel)
{
    if (!target || !dispel || dispel->type != 7) return false;
    if (dispel->param1 != -1 && dispel->param1 != target->type) return false;
    if (dispel->param2 != -1 && dispel->param2 != target->param1) return false;
    // Widened to 64 bits, since the product of two int32 values can overflow and flip its sign.
    if (dispel->param3 != 0) return int64_t(GetCombatModifierStrength(target)) * dispel->param3 > 0;
    return true;
}

// The same three filters as for a dispel, here against an incoming modifier.
bool ImmunityMatches(const CombatModifier* incoming, const CombatModifier* immunity)
{
    if (!incoming || !immunity || immunity->type != 8) return false;
    // Type 30 and default set 36 get through every immunity, even one whose filters are all open,
    // so this must come before them.
    if (incoming->type == 30 || (incoming->type == 9 && incoming->param1 == 36)) return false;
    if (immunity->param1 != -1 && immunity->param1 != incoming->type) return false;
    if (immunity->param2 != -1 && immunity->param2 != incoming->param1) return false;
    if (immunity->param3 != 0) return int64_t(GetCombatModifierStrength(incoming)) * immunity->param3 >= 1;
    return true;
}

// Only type 9 has an effect, taken from its set; the name "null" comes back as an empty string.
std::pair<std::string, float> GetCombatModifierEffect(const CombatModifier* m)
{
    if (!m || m->type != 9) return {std::string(), 0.0f};
    const DefaultModData* set = FindSet(m->param1, m->param2);
    if (!set) return {std::string(), 0.0f};
    return {set->effectName == "null" ? std::string() : set->effectName, set->effectValue};
}

// `result` arrives with the caller's defaults, and a branch writes only the flags that differ, so
// it must be filled in before the call. Several types add to what is already there, so applying
// one twice counts it twice.
void ApplyCombatModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode, ModifierResult& result,
                         ICombatRole& role)
{
    if (!modifier) {
        Clear(result);
        return;
    }
    const CombatModifier& m = *modifier;
    CombatModifierStores& stores = role.GetModifierStores();
    switch (m.type) {
    case 0:
    case 1:
        // A duration in param3 sends the modifier to the role's timed list first. kModifierRestart
        // must bypass that and take effect here, or the modifier would only be registered again.
        // Types 4, 5, 13 and 16 follow the same rule.
        if (m.param3 == 0 || mode == kModifierRestart) {
            if (int32_t* word = Attribute(role, m.type == 1, m.param1)) *word = Saturate(int64_t(*word) + m.param2);
        } else {
            Timed(modifier, mode, role);
        }
        break;
    case 3:
        stores.reactive.emplace(m.param1, modifier);
        result.changed = false;
        break;
    case 4:
    case 5:
        // The pass works on the value reached so far, so percentages compound: 20 on 50 gives 60,
        // and another 20 gives 72. The division cuts the fraction each time, so the order can
        // matter by a point.
        if (mode == kModifierPercentPass) {
            if (int32_t* word = Attribute(role, m.type == 5, m.param1))
                *word = Saturate((int64_t(m.param2) + 100) * *word / 100);
        } else if (m.param3 == 0 || mode == kModifierRestart) {
            (m.type == 4 ? stores.basePercents : stores.derivedPercents).push_back(modifier);
        } else {
            Timed(modifier, mode, role);
        }
        break;
    case 6:
        Periodic(modifier, mode, result, role);
        break;
    case 7:
        result.changed = role.DispelModifiers(m);
        result.kept = false;
        break;
    case 8:
        if (mode == kModifierReceive || mode == kModifierRestore || mode == kModifierConditional)
            stores.immunities.push_back(ImmunityEntry{modifier, m});
        else
            result.changed = false;
        break;
    case 9:
        if (mode == kModifierReceive || mode == kModifierRestore || mode == kModifierConditional)
            DefaultSet(modifier, mode, result, role);
        else
            result.changed = false;
        break;
    case 10:
        if (const DefaultModData* set = FindSet(m.param1, m.param2)) {
            // Stores a fresh type 9 modifier naming the set instead of applying it now; a set that
            // is not found is not kept.
            stores.triggeredSets.push_back(TriggeredSet{
                m.param3, set->duration, m.param4,
                std::make_shared<CombatModifier>(CombatModifier{9, m.param1, m.param2, 0, 0})});
        } else {
            result.kept = false;
        }
        result.changed = false;
        break;
    case 11:
        stores.morLocked = true;
        break;
    case 12:
        // Between 0 and 1 the lower wins: 0 stays when 1 arrives, and 1 gives way to 0. From any
        // other state param1 is taken as it is.
        stores.stunState = (stores.stunState == 0 || stores.stunState == 1) ? std::min(stores.stunState, m.param1)
                                                                            : m.param1;
        break;
    case 13:
        if (m.param3 == 0 || mode == kModifierRestart) {
            switch (m.param1) {
            // param4 is the key, so modifiers with different keys add up apart. Cases 0 and 1 are
            // points, 2 and 3 per cent.
            case 0: AddTo(stores.damageTakenPhysical[m.param4], m.param2, 100); break;
            case 1: AddTo(stores.damageTakenInner[m.param4], m.param2, 100); break;
            case 2: AddTo(stores.damageTakenPhysical[m.param4], 0, m.param2); break;
            case 3: AddTo(stores.damageTakenInner[m.param4], 0, m.param2); break;
            default: break;
            }
        } else {
            Timed(modifier, mode, role);
        }
        break;
    case 14:
        stores.paramModifiers.emplace(m.param1, SkillPairEntry(m));
        result.changed = false;
        break;
    case 15:
        stores.useModifiers.emplace(m.param1, SkillPairEntry(m));
        result.changed = false;
        break;
    case 16:
        if (m.param3 == 0 || mode == kModifierRestart) {
            switch (m.param1) {
            case 0: stores.morFloor = Saturate(int64_t(stores.morFloor) + m.param2); break;
            case 1: AddTo(stores.morGain, 0, m.param2); break;
            case 2: AddTo(stores.morGain, m.param2, 100); break;
            default: break;
            }
        } else {
            Timed(modifier, mode, role);
        }
        break;
    case 17:
        stores.ramps.push_back(MakeRamp(m));
        result.changed = false;
        break;
    case 20:
        stores.keyedEffects.emplace(m.param4, KeyedEffect{m.param1, m.param2, m.param3});
        result.changed = false;
        break;
    case 21:
        stores.mpShieldPercent = m.param1;
        stores.mpShieldPassPercent = m.param2;
        result.changed = false;
        break;
    case 22:
        // param2 counts all hits and the store only the extra ones: 3 is kept as 2, and below 2
        // there is nothing to add. A later modifier with the same param1 replaces the earlier one.
        if (m.param2 >= 2)
            stores.multiHits[m.param1] = MultiHit{m.param3, m.param2 - 1};
        else
            result.kept = false;
        result.changed = false;
        break;
    case 24:
        stores.chances[m.param1] = ChanceEntry{m.param3, m.param2};
        result.changed = false;
        break;
    case 25:
        // The trigger mode carries out the change, uncapped; the other modes only register it,
        // through the timed list if it has a duration, else under param4 until it fires.
        if (mode == kModifierTrigger)
            PeriodicChange(role, m.param1, m.param2, false);
        else if (m.param3 != 0 && mode != kModifierRestart)
            Timed(modifier, mode, role);
        else
            stores.triggers.emplace(m.param4, modifier);
        break;
    case 26:
        stores.revive = true;
        stores.reviveHP = Saturate(int64_t(stores.reviveHP) + m.param1);
        stores.reviveHPPercent = Saturate(int64_t(stores.reviveHPPercent) + m.param2);
        stores.reviveMP = Saturate(int64_t(stores.reviveMP) + m.param3);
        stores.reviveMPPercent = Saturate(int64_t(stores.reviveMPPercent) + m.param4);
        result.changed = false;
        break;
    case 27:
        AddTo(stores.knockBack, m.param1, m.param2);
        result.changed = false;
        break;
    case 28:
        AddTo(stores.hurtDuration, m.param1, m.param2);
        result.changed = false;
        break;
    case 30:
        role.StartBlockFreeze(role.GetAttributes().blockTime);
        break;
    default:
        // 2, 18, 19, 23 and 29 belong to the hero and the partners.
        Clear(result);
        break;
    }
}

namespace {

// Types 9 and 18 for the hero and the partners, into their own stores.
bool ApplyPartyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode, ModifierResult& result,
                        ICombatRole& role)
{
    const CombatModifier& m = *modifier;
    // Leaves `result` as the caller set it. False means the type was not handled, and the caller
    // goes on to ApplyCombatModifier.
    if (m.type == 18) {
        role.GetModifierStores().bonuses.emplace(m.param1, BonusEntry{m.param2, m.param3, m.param4});
        return true;
    }
    if (m.type == 9) {
        ApplyCombatModifier(modifier, mode, result, role);
        return true;
    }
    return false;
}

// A new key takes the factor directly, because operator[] would start it at 0 and every product
// would stay 0.
void Multiply(std::map<int32_t, float>& table, int32_t key, float factor)
{
    auto found = table.find(key);
    if (found == table.end())
        table[key] = factor;
    else
        found->second *= factor;
}

} // namespace

// Types 2, 19, 23 and 29 end here, without touching `result`; ApplyCombatModifier would clear
// them.
void ApplyCombatModifierToMainRole(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                                   ModifierResult& result, ICombatRole& hero)
{
    if (!modifier) {
        Clear(result);
        return;
    }
    const CombatModifier& m = *modifier;
    CombatModifierStores& stores = hero.GetModifierStores();
    switch (m.type) {
    case 2:
        stores.skillBonusLevels[m.param1] = Saturate(int64_t(stores.skillBonusLevels[m.param1]) + m.param2);
        return;
    case 19:
        // param2 is an increase: 50 gives a factor of 1.5, and a second one 2.25. The check keeps
        // param1 to tables 0 and 1; table 0 is the one DropFactor reads.
        if (m.param1 == 0 || m.param1 == 1)
            Multiply(stores.multipliers[m.param1], m.param3, 1.0f + static_cast<float>(m.param2) / 100.0f);
        return;
    case 23:
        // Here param2 is the whole percentage, not an increase: 150 gives 1.5, and 100 changes
        // nothing.
        Multiply(stores.multipliers[3], m.param1, static_cast<float>(m.param2) / 100.0f);
        return;
    case 29:
        stores.technicalInsight = true;
        return;
    default:
        if (!ApplyPartyModifier(modifier, mode, result, hero)) ApplyCombatModifier(modifier, mode, result, hero);
        return;
    }
}

// Differs from the hero's in refusing types 2, 19, 23 and 29: both flags are cleared and no store
// changes. Type 18 still fills the partner's own bonuses.
void ApplyCombatModifierToPartner(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode,
                                  ModifierResult& result, ICombatRole& partner)
{
    if (!modifier) {
        Clear(result);
        return;
    }
    switch (modifier->type) {
    case 2: case 19: case 23: case 29:
        Clear(result);
        return;
    default:
        if (!ApplyPartyModifier(modifier, mode, result, partner)) ApplyCombatModifier(modifier, mode, result, partner);
        return;
    }
}
