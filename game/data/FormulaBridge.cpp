/*
 * Asks the combat formula script for the numbers and decisions of fights, rewards, drops and
 * display colours. The Formula functions hand their arguments to Run, which looks up the script
 * manager and calls the named script function through the member that fits its signature. Roles
 * travel as ProxyArg objects and whole numbers as doubles, which hold any 32-bit integer exactly.
 * Where a skill's modifiers must count, AttributeSwaps changes the attacker before the call and
 * puts it back afterwards. Without a script manager the answers are 0 or false. The game level is
 * a variable in the same script slot and is read and written directly.
 */
#include "game/data/FormulaBridge.h"

#include <array>
#include <cstddef>
#include <utility>

#include "game/data/ICombatRole.h"
#include "script/LuaScriptManager.h"
#include "game/data/RoleDataLuaProxy.h"

namespace {

// The formulas and g_gameLevel share this slot, so a level set here is the one the formula script
// can read.
constexpr int32_t kSlot = ScriptSlot::kCombatFormula;

// A proxy for a role argument; null stays null (nil in the script).
class ProxyArg {
public:
    explicit ProxyArg(const ICombatRole* role)
    {
        // SetRole is called only for a real role; m_valid remembers the difference, because the
        // proxy member exists either way.
        if (role) m_proxy.SetRole(role);
        m_valid = role != nullptr;
    }
    // The pointer leads into this object and is good only as long as the object lives. The callers
    // pass temporaries, which last until the end of the full expression and so outlive the script
    // call; storing the result of get() in a variable first would leave it dangling.
    const CRoleDataLuaProxy* get() const { return m_valid ? &m_proxy : nullptr; }

private:
    CRoleDataLuaProxy m_proxy;
    bool m_valid = false;
};

// Replaces attributes of the attacker by their values after skill
// parameter modifiers for the length of one script call; the destructor
// writes the saved values back in reverse order.
class AttributeSwaps {
public:
    // Changes nothing yet; the attacker may be null, in which case Apply does nothing.
    AttributeSwaps(ICombatRole* attacker, const SkillData* skill) : m_role(attacker), m_skill(skill) {}
    ~AttributeSwaps()
    {
        // Testing before the decrement lets the unsigned index end at 0 without wrapping. With
        // nothing saved the body never runs, so a null role is not touched. Reverse order matters
        // if one attribute was swapped twice: the first saved value, the true one, is written
        // last.
        for (size_t i = m_count; i-- > 0;) m_role->GetAttributes().*(m_saved[i].first) = m_saved[i].second;
    }
    // A copy would write the saved values back a second time, possibly over newer ones.
    AttributeSwaps(const AttributeSwaps&) = delete;
    AttributeSwaps& operator=(const AttributeSwaps&) = delete;

    void Apply(int32_t RoleData::*word, int32_t modifierIndex)
    {
        // Also stops when both places are taken: a third swap would be ignored, since its old
        // value could not be restored. A formula that needs more has to enlarge m_saved.
        if (!m_role || m_count == m_saved.size()) return;
        int32_t& value = m_role->GetAttributes().*word;
        // The old value is saved before the line below overwrites it through the reference.
        m_saved[m_count++] = {word, value};
        // The changed value sits in the role's own attribute record until the destructor runs, so
        // other code that reads the role meanwhile sees it too.
        value = m_role->GetSkillParamModifier(m_skill, modifierIndex, false).Apply(value);
    }

private:
    // Not owned; the role has to outlive this object, since the destructor writes to it.
    ICombatRole* m_role;
    const SkillData* m_skill;
    // A formula swaps two attributes at most; kept in place, a hit costs no heap block.
    std::array<std::pair<int32_t RoleData::*, int32_t>, 2> m_saved{};
    size_t m_count = 0;
};

CLuaScriptManager* Scripts() { return GetLuaScriptManager(); }

// Every formula goes through here so that a missing host acts like a
// missing script.
template <typename Result, typename Member, typename... Args>
Result Run(Member member, const char* name, Args... args)
{
    // Looked up on each call and not kept, so a manager that appears or goes away later is
    // noticed. Result() is 0 or false, and for void it makes a plain return, which lets one
    // template serve all signatures.
    CLuaScriptManager* scripts = Scripts();
    if (!scripts) return Result();
    return (scripts->*member)(kSlot, name, args...);
}

using M = CLuaScriptManager;

} // namespace

// Chooses one of ten script functions by damage kind, critical hit and the two flag bits, and
// passes just the values that function uses.
double FormulaDamage(double attack, double defend, double skillPower, double factor, int32_t kind,
                     int32_t attackerLevel, int32_t targetLevel, int32_t flags, bool critical)
{
    // Another kind of damage gives 0 without asking the script.
    if (kind != kPhysicalDamage && kind != kInnerDamage) return 0.0;
    const bool physical = kind == kPhysicalDamage;
    // A critical hit has its own formula only when no flag is set. With any flag, `critical` is
    // not looked at again and the branches below decide.
    if (critical && flags == 0)
        return Run<double>(&M::CallNumber6, physical ? "CriticalPhysical" : "CriticalInner", attack, defend,
                           skillPower, factor, double(attackerLevel), double(targetLevel));
    const bool ignoresDefence = (flags & kDamageIgnoresDefence) != 0;
    const bool secondBit = (flags & kDamageConstantOrIgnoresAttack) != 0;
    // Tested before the single bits, as either of those branches would also accept the pair. With
    // both bits set, attack, defence, factor and levels drop out and only the skill power counts.
    if (ignoresDefence && secondBit)
        return Run<double>(&M::CallNumber1A, physical ? "ConstPhysicalDamage" : "ConstInnerDamage", skillPower);
    if (ignoresDefence)
        return Run<double>(&M::CallNumber4A, physical ? "NonDefendPhysicalDamage" : "NonDefendInnerDamage", attack,
                           skillPower, factor, double(attackerLevel));
    if (secondBit)
        return Run<double>(&M::CallNumber3A, physical ? "NonAttackerPhysicalDamage" : "NonAttackerInnerDamage",
                           defend, skillPower, double(targetLevel));
    // Reached with neither bit set, including when `flags` holds only other bits.
    return Run<double>(&M::CallNumber6, physical ? "PhysicalDamage" : "InnerDamage", attack, defend, skillPower,
                       factor, double(attackerLevel), double(targetLevel));
}

bool FormulaHitOrMiss(ICombatRole* attacker, ICombatRole* target, const SkillData* skill)
{
    // Lives until the function returns, so the script sees the modified hit rate and agility, and
    // both are restored after its answer has been taken.
    AttributeSwaps swaps(attacker, skill);
    swaps.Apply(&RoleData::hitRate, 3);
    swaps.Apply(&RoleData::agility, 4);
    return Run<bool>(&M::CallBool3A, "HitOrMiss", ProxyArg(attacker).get(), ProxyArg(target).get(), skill);
}

bool FormulaBlockOrNot(ICombatRole* attacker, ICombatRole* target, const SkillData* skill)
{
    // No swaps here: the script gets the attacker's attributes as they stand, and the same holds
    // for the auto-kill test.
    return Run<bool>(&M::CallBool3A, "BlockOrNot", ProxyArg(attacker).get(), ProxyArg(target).get(), skill);
}

bool FormulaIsCritical(ICombatRole* attacker, ICombatRole* target, const SkillData* skill)
{
    AttributeSwaps swaps(attacker, skill);
    // Index 5 is the modifier for the critical attribute, as 3 and 4 are for hit rate and agility.
    swaps.Apply(&RoleData::critical, 5);
    return Run<bool>(&M::CallBool3A, "IsCritical", ProxyArg(attacker).get(), ProxyArg(target).get(), skill);
}

bool FormulaAutoKillOrNot(ICombatRole* attacker, ICombatRole* target, const SkillData* skill)
{
    return Run<bool>(&M::CallBool3A, "AutoKillOrNot", ProxyArg(attacker).get(), ProxyArg(target).get(), skill);
}

double FormulaTechnicalDamage(ICombatRole* attacker, ICombatRole* target, const SkillData* skill)
{
    // Needed because the skill's parameters are read here; the hit, block and critical tests only
    // pass the pointer on.
    if (!skill) return 0.0;
    double damage = 0.0;
    {
        // The inner block ends the swaps before the result is modified below, so attack and inner
        // attack are back to their own values by then.
        AttributeSwaps swaps(attacker, skill);
        swaps.Apply(&RoleData::attack, 0);
        swaps.Apply(&RoleData::innerAttack, 1);
        // The script takes the first five skill parameters as numbers, not the skill itself.
        const int32_t* p = skill->skillParams;
        damage = Run<double>(&M::CallNumber7, "TechnicalDamage", ProxyArg(attacker).get(), ProxyArg(target).get(),
                             double(p[0]), double(p[1]), double(p[2]), double(p[3]), double(p[4]));
    }
    // Index 2 adjusts the finished damage and not an attribute, which is why it is no swap.
    // Without an attacker the script's result is returned unchanged.
    if (attacker) damage = attacker->GetSkillParamModifier(skill, 2, false).Apply(damage);
    return damage;
}

int32_t FormulaPublicModDamage(ICombatRole* attacker, ICombatRole* target, int32_t damage, int32_t skillCode)
{
    return Run<int32_t>(&M::CallInt4B, "PublicModDamage", ProxyArg(attacker).get(), ProxyArg(target).get(),
                        double(damage), double(skillCode));
}

// This formula and the next return nothing: they are called for what the script does with the
// role, and without a script manager the role stays as it is.
void FormulaRoleBasicParam(ICombatRole* role) { Run<void>(&M::CallVoid1D, "RoleBasicParam", ProxyArg(role).get()); }
void FormulaRoleParam(ICombatRole* role) { Run<void>(&M::CallVoid1D, "RoleParam", ProxyArg(role).get()); }

int32_t FormulaDamageMOR(ICombatRole* role, int32_t damage, int32_t hurtTime)
{
    return Run<int32_t>(&M::CallInt3A, "DamageMOR", ProxyArg(role).get(), double(damage), double(hurtTime));
}
int32_t FormulaComboMOR(ICombatRole* role, int32_t a, int32_t b)
{
    return Run<int32_t>(&M::CallInt3A, "ComboMOR", ProxyArg(role).get(), double(a), double(b));
}
double FormulaCommonAttackMorBonus(ICombatRole* role)
{
    return Run<double>(&M::CallNumber1B, "CommonAttackMorBonus", ProxyArg(role).get());
}
// The script's answer is taken as an integer and only widened to double on return, so it never has
// a fraction.
double FormulaRageTime(ICombatRole* role) { return Run<int32_t>(&M::CallInt1A, "RageTime", ProxyArg(role).get()); }
int32_t FormulaComboStoreTime(ICombatRole* role, int32_t count)
{
    return Run<int32_t>(&M::CallInt2A, "ComboStoreTime", ProxyArg(role).get(), double(count));
}
int32_t FormulaComboValidTime(ICombatRole* role, int32_t count)
{
    return Run<int32_t>(&M::CallInt2A, "ComboValidTime", ProxyArg(role).get(), double(count));
}
int32_t FormulaComponentLevel(int32_t maxGrade, int32_t weighted, int32_t count)
{
    return Run<int32_t>(&M::CallInt3B, "ComponentLevel", double(maxGrade), double(weighted), double(count));
}
bool FormulaDecompoundOrNot(int32_t a, int32_t b, int32_t c)
{
    return Run<bool>(&M::CallBool3B, "DecompoundOrNot", double(a), double(b), double(c));
}
int32_t FormulaBonusItem(int32_t grade, int32_t roll)
{
    return Run<int32_t>(&M::CallInt2B, "BonusItem", double(grade), double(roll));
}
int32_t FormulaEXP(int32_t expValue, ICombatRole* killer, ICombatRole* killed)
{
    // Killer and killed each get their own proxy, and a null one reaches the script as nil. The
    // order matters: FormulaSkillPoint passes them the same way.
    return Run<int32_t>(&M::CallInt3C, "EXP", double(expValue), ProxyArg(killer).get(), ProxyArg(killed).get());
}
int32_t FormulaSkillPoint(int32_t value, ICombatRole* killer, ICombatRole* killed)
{
    return Run<int32_t>(&M::CallInt3C, "SkillPoint", double(value), ProxyArg(killer).get(), ProxyArg(killed).get());
}
int32_t FormulaSkillSetValidTime(ICombatRole* role)
{
    return Run<int32_t>(&M::CallInt1A, "SkillSetValidTime", ProxyArg(role).get());
}
int32_t FormulaLevelUpAbilityPoint(ICombatRole* role)
{
    return Run<int32_t>(&M::CallInt1A, "LevelUpAbilityPoint", ProxyArg(role).get());
}
int32_t FormulaLevelUpSkillPoint(ICombatRole* role)
{
    return Run<int32_t>(&M::CallInt1A, "LevelUpSkillPoint", ProxyArg(role).get());
}
int32_t FormulaRagingGameSpeed() { return Run<int32_t>(&M::CallInt0, "RagingGameSpeed"); }
double FormulaRageStepPower(int32_t a, int32_t b, int32_t c)
{
    return Run<double>(&M::CallNumber3B, "RageStepPower", double(a), double(b), double(c));
}
int32_t FormulaFireDistance(ICombatRole* role, int32_t minRange, int32_t maxRange, int32_t skillCase,
                            int32_t attackType)
{
    return Run<int32_t>(&M::CallInt5, "FireDistance", ProxyArg(role).get(), double(minRange), double(maxRange),
                        double(skillCase), double(attackType));
}
int32_t FormulaModHPChange(ICombatRole* role, int32_t amount)
{
    return Run<int32_t>(&M::CallInt2A, "ModHPChange", ProxyArg(role).get(), double(amount));
}
int32_t FormulaModMPChange(ICombatRole* role, int32_t amount)
{
    return Run<int32_t>(&M::CallInt2A, "ModMPChange", ProxyArg(role).get(), double(amount));
}
int32_t FormulaStoreSkillFadeSpeed(ICombatRole* hero, int32_t stored, int32_t full)
{
    return Run<int32_t>(&M::CallInt3A, "StoreSkillFadeSpeed", ProxyArg(hero).get(), double(stored), double(full));
}
int32_t FormulaStoreSkillFadeDelay(ICombatRole* hero, int32_t stored, int32_t full)
{
    return Run<int32_t>(&M::CallInt3A, "StoreSkillFadeDelay", ProxyArg(hero).get(), double(stored), double(full));
}
int32_t FormulaStandByActionTimeInterval(int32_t elapsed)
{
    return Run<int32_t>(&M::CallInt1B, "StandByActionTimeInterval", double(elapsed));
}
int32_t FormulaPartnerCoolDownTime(int32_t roleCode)
{
    // The partner is named by its role code, so this works without a role object.
    return Run<int32_t>(&M::CallInt1B, "PartnerCoolDownTime", double(roleCode));
}
int32_t FormulaScheduleStartingDelay(bool partyAttacking)
{
    // Passed as a real boolean. As a number it would count as true in Lua even when 0.
    return Run<int32_t>(&M::CallInt1C, "ScheduleStartingDelay", partyAttacking);
}
bool FormulaCheckAngleTechnical(double angle, ICombatRole* hero, ICombatRole* target)
{
    return Run<bool>(&M::CallBool3C, "CheckAngleTechnical", angle, ProxyArg(hero).get(), ProxyArg(target).get());
}
double FormulaAngleTechnicalPower(double angle, ICombatRole* hero, ICombatRole* target)
{
    return Run<double>(&M::CallNumber3C, "AngleTechnicalPower", angle, ProxyArg(hero).get(), ProxyArg(target).get());
}
int32_t FormulaItemColor(int32_t itemCode, int32_t equipKind, int32_t extraEffects)
{
    return Run<int32_t>(&M::CallInt3D, "ItemColor", double(itemCode), double(equipKind), double(extraEffects));
}
int32_t FormulaHateUpdateInterval(ICombatRole* role, int32_t entries)
{
    return Run<int32_t>(&M::CallInt2A, "HateUpdateInterval", ProxyArg(role).get(), double(entries));
}
int32_t FormulaHateRefreshInterval(ICombatRole* role)
{
    return Run<int32_t>(&M::CallInt1A, "HateRefreshInterval", ProxyArg(role).get());
}
bool FormulaChangeTargetOrNot(ICombatRole* role, ICombatRole* current, ICombatRole* mostHated, int32_t currentHate,
                              int32_t highestHate)
{
    // Three separate proxies are alive during this one call; a null role, such as a missing
    // current target, arrives as nil.
    return Run<bool>(&M::CallBool5, "ChangeTargetOrNot", ProxyArg(role).get(), ProxyArg(current).get(),
                     ProxyArg(mostHated).get(), double(currentHate), double(highestHate));
}
int32_t FormulaHoldAttackDistance(ICombatRole* hero, int32_t skillCode, int32_t attackParam)
{
    return Run<int32_t>(&M::CallInt3A, "HoldAttackDistance", ProxyArg(hero).get(), double(skillCode),
                        double(attackParam));
}
int32_t FormulaCombatRoleType(ICombatRole* role)
{
    return Run<int32_t>(&M::CallInt1A, "CombatRoleType", ProxyArg(role).get());
}
int32_t FormulaDropLevel(ICombatRole* role) { return Run<int32_t>(&M::CallInt1A, "DropLevel", ProxyArg(role).get()); }
int32_t FormulaDropValue(ICombatRole* role) { return Run<int32_t>(&M::CallInt1A, "DropValue", ProxyArg(role).get()); }
DropRandBounds FormulaDropRandBounds(int32_t dropValue)
{
    // Four separate script calls with the same drop value fill the bounds, which are returned just
    // as the script gives them. Without a script manager all four are 0.
    DropRandBounds bounds;
    bounds.valMin = Run<int32_t>(&M::CallInt1B, "DropRandValMin", double(dropValue));
    bounds.valMax = Run<int32_t>(&M::CallInt1B, "DropRandValMax", double(dropValue));
    bounds.oddsMin = Run<int32_t>(&M::CallInt1B, "DropRandOddsMin", double(dropValue));
    bounds.oddsMax = Run<int32_t>(&M::CallInt1B, "DropRandOddsMax", double(dropValue));
    return bounds;
}
int32_t FormulaDropRate(ICombatRole* role, int32_t dropOdds, int32_t itemCode)
{
    return Run<int32_t>(&M::CallInt3A, "DropRate", ProxyArg(role).get(), double(dropOdds), double(itemCode));
}
int32_t FormulaRoleNameColor(ICombatRole* role)
{
    return Run<int32_t>(&M::CallInt1D, "RoleNameColor", ProxyArg(role).get());
}
int32_t FormulaMissionColor(int32_t code, int32_t type, int32_t missionCase, int32_t state)
{
    return Run<int32_t>(&M::CallInt4A, "MissionColor", double(code), double(type), double(missionCase), double(state));
}
double FormulaRandomEquipPriceFactor(int32_t value, int32_t lower, int32_t upper, int32_t odds)
{
    return Run<double>(&M::CallNumber4B, "RandomEquipPriceFactor", double(value), double(lower), double(upper),
                       double(odds));
}
int32_t FormulaHitCountsExp(int32_t hits, int32_t exp, int32_t heroExp, int32_t neededExp)
{
    return Run<int32_t>(&M::CallInt4C, "HitCountsExp", double(hits), double(exp), double(heroExp), double(neededExp));
}
bool FormulaCheckWeakness(uint32_t gameTime, uint32_t start, uint32_t end)
{
    // Times are unsigned and go straight to double: 4294967295 keeps its value, where a detour
    // through int32_t would make it -1.
    return Run<bool>(&M::CallBool3D, "CheckWeakness", double(gameTime), double(start), double(end));
}

int32_t GetGameLevel()
{
    CLuaScriptManager* scripts = Scripts();
    if (!scripts) return 0;
    try {
        // Reads a variable, so it does not go through Run and repeats the test for a missing
        // manager.
        return scripts->GetIntVariable(kSlot, "g_gameLevel");
    } catch (const CScriptValueError&) {
        // A value error reads as level 0, the same answer as without a script manager, so a caller
        // cannot tell either from a real 0. Other exceptions pass through.
        return 0;
    }
}

void SetGameLevel(int32_t level)
{
    // Without a script manager the level is dropped and not kept for later, and GetGameLevel goes
    // on returning 0.
    if (CLuaScriptManager* scripts = Scripts()) scripts->SetIntVariable(kSlot, "g_gameLevel", level);
}
