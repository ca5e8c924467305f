// The hero's side of skills: his skill levels and points, the equipment
// skills (books), the charged skill, and his death and revival.
//
// Skill codes: a combo skill (case 10) keeps in its value column (the
// record's five parameters) the first and last attack of its chain, the
// uses per level, the linked power skill and the charge time.
#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/Attack.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/MainRole.h"
#include "game/roles/MainRoleSupport.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace {

using MainRoleSupport::GameTime;
using MainRoleSupport::GameData;
using MainRoleSupport::Saturate;
using MainRoleSupport::PlaySound;

// Manages the growth of the hero's skills and books, runs his skill sets and his charged power
// attack, and handles his death and revival. Levels bought or earned pass through AddSkillLevel
// and AddEquipSkill, which update the records, recalculate attributes and tell the scripts. The
// charge is kept as a banked amount plus a running clock minus a fade, all read through
// GetCurrentCharge; releasing it either fires the linked skill or leaves a pending target that
// UpdateCharge retries. A skill set is a small state machine stepped by RunSkillSetStep. Interface
// code is reached through handlers that may be unset.
constexpr int32_t kComboSkillCase = 10;
constexpr int32_t kSkillLevelSound = 3049;
constexpr int32_t kBookLevelSound = 3025;
constexpr int32_t kRevivalGrace = 2000;
constexpr int32_t kChargeParam = 10;   // the linked skill's parameter that adjusts the charge time
constexpr float kRagingCharge = 0.66f;
const char* const kSkillLevelEffect = "../Effect/c4-xye-jinengshengji.effect";
const char* const kBookLevelEffect = "../Effect/c4-mijishengji.effect";

// The handler is a function-local static, so it is built on first use and shared by the whole
// program rather than held per hero. It starts empty, and calling an empty std::function throws,
// hence the test before each call.
std::function<void(int32_t)>& StoreSkillReadyHandler()
{
    static std::function<void(int32_t)> handler;
    return handler;
}

std::function<void(int32_t)>& GameEndHandler()
{
    static std::function<void(int32_t)> handler;
    return handler;
}

std::function<void(int32_t)>& MenuBlinkHandler()
{
    static std::function<void(int32_t)> handler;
    return handler;
}

bool Playing()
{
    const CGameStateController* state = GetGameStateController();
    return state && state->IsPlaying();
}

void CallGlobal1(const char* name, int32_t value)
{
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->CallVoid1A(ScriptSlot::kGlobalEvents, name, value);
}

// A combo skill's linked power skill; -1 for none or another case.
int32_t LinkedSkill(const SkillData* skill)
{
    return skill && skill->skillCase == kComboSkillCase ? skill->skillParams[3] : -1;
}

// Book record fields: kind, two values, next-level experience, rate.
int32_t BookKind(const EquipSkillData& b) { return b.eqCol3; }
// The meaning of the two values depends on the kind. Kind 0 reads the first as "needs rage" when
// nonzero; kind 1 reads them as which points to grant and how many; kind 2 reads them as the level
// and experience the book falls back to on revival.
int32_t BookValue1(const EquipSkillData& b) { return b.eqCol4; }
int32_t BookValue2(const EquipSkillData& b) { return b.eqCol5[0]; }
int32_t BookNextExp(const EquipSkillData& b) { return b.eqCol6; }
int32_t BookRate(const EquipSkillData& b) { return b.eqCol7; }

} // namespace

// ---- Skill levels and points

int32_t CMainRole::GetSkillLevel(int32_t skillCode) const
{
    int32_t level = CCombatRole::GetSkillLevel(skillCode);
    // A skill set is not among the learned skills, so owning one counts as level 1.
    if (level <= 0 && !GetSkills().count(skillCode) && m_skillSets.count(skillCode)) level = 1;
    // Lent levels do not unlock a skill: with no level of its own the answer is 0 whatever the
    // bonus.
    if (level <= 0) return 0;
    const auto& bonus = GetModifierStores().skillBonusLevels;
    const auto extra = bonus.find(skillCode);
    // A negative bonus cannot push the result below 0: level 3 with a bonus of -5 gives 0.
    return extra == bonus.end() ? level : std::max(0, Saturate(int64_t(level) + extra->second));
}

// Skips both the lent levels and the skill set rule of GetSkillLevel. Level-ups start from this
// value, otherwise a borrowed level would be written back as a permanent one.
int32_t CMainRole::OwnSkillLevel(int32_t skillCode) const { return CCombatRole::GetSkillLevel(skillCode); }

// Tells whether the hero meets the conditions for exactly this level; it looks at neither points
// nor experience. The lookup reports the level it found, and a record for a different level is
// treated as no such level.
bool CMainRole::CanLearnSkillLevel(int32_t skillCode, int32_t level) const
{
    const CGameDataManager* data = GameData();
    int32_t found = 0;
    const SkillData* skill = data ? data->FindSkillDataLevel(skillCode, level, found) : nullptr;
    if (!skill || found != level) return false;
    // Up to five required skills, paired with their minimum levels; -1 marks an unused pair.
    // Levels lent by modifiers count here.
    for (int i = 0; i < 5; ++i)
        if (skill->skillCol13[i] != -1 && GetSkillLevel(skill->skillCol13[i]) < skill->skillCol14[i]) return false;
    if (skill->skillCase != kComboSkillCase && skill->skillCase != kRageSkillCase) return true;
    // A combo skill's chain and its linked skill, a rage skill's whole
    // attack set, must be learned first.
    const AttackSetData* set = data->FindAttackSetData(skill->skillCol10);
    const std::vector<int32_t> none;
    const std::vector<int32_t>& attacks = set ? set->attackCodes : none;
    size_t first = 0, last = attacks.size();
    if (skill->skillCase == kComboSkillCase) {
        first = static_cast<size_t>(std::max(0, skill->skillParams[0]));
        // Turns the inclusive last index into an exclusive end, capped by the size of the attack
        // set. Parameters 1 and 3 over six attacks check indexes 1, 2 and 3. A last index of -1
        // wraps to the largest size_t, and adding 1 brings it to 0, which leaves nothing to check.
        last = std::min(attacks.size(), static_cast<size_t>(std::max(-1, skill->skillParams[1])) + 1);
        const int32_t linked = LinkedSkill(skill);
        if (linked != -1 && GetSkillLevel(linked) <= 0) return false;
    }
    for (size_t i = first; i < last; ++i)
        if (GetSkillLevel(attacks[i]) <= 0) return false;
    return true;
}

// The skill must already be listed, even if only at level 0. From level 1 up, a -1 in skillCol9 of
// the current level's record blocks the purchase; at level 0 the learning conditions alone decide.
bool CMainRole::CanAddSkillLevel(int32_t skillCode) const
{
    const auto found = GetSkills().find(skillCode);
    if (found == GetSkills().end() || !CanLearnSkillLevel(skillCode, found->second + 1)) return false;
    if (found->second <= 0) return true;
    const CGameDataManager* data = GameData();
    const SkillData* now = data ? data->FindSkillData(skillCode, found->second) : nullptr;
    return now && now->skillCol9 != -1;
}

// Needs enough points for the whole request, then charges for the levels that can really be
// learned. Asking for 3 with 5 points when the third level is barred buys 2 and costs 2; asking
// for 3 with 2 points does nothing.
void CMainRole::SpendSkillPoints(int32_t levels, int32_t skillCode)
{
    const auto found = GetSkills().find(skillCode);
    if (levels <= 0 || m_skillPoints < levels || found == GetSkills().end()) return;
    const CGameDataManager* data = GameData();
    int32_t level = std::max(0, found->second);
    int32_t bought = 0;
    while (bought < levels) {
        if (!CanLearnSkillLevel(skillCode, level + 1)) break;
        // The loop walks ahead on a local level, so each step tests the record of the level it
        // would be leaving; the skill itself is not changed until the count is settled.
        const SkillData* now = level > 0 && data ? data->FindSkillData(skillCode, level) : nullptr;
        if (level > 0 && (!now || now->skillCol9 == -1)) break;
        ++level;
        ++bought;
    }
    if (bought == 0) return;
    // A negative amount goes through AddSkillPoint without a bonus roll or a button blink, so the
    // price is exact.
    AddSkillPoint(-bought);
    AddSkillLevel(skillCode, bought);
    m_skillExp[skillCode] = 0;
}

// Raises a skill without charging points, which is the caller's concern. Zero levels merely lists
// an unknown skill at level 0, with no event, script call or recalculation.
void CMainRole::AddSkillLevel(int32_t skillCode, int32_t levels)
{
    if (levels < 0) return;
    if (levels == 0) {
        if (!GetSkills().count(skillCode)) SetSkillLevel(skillCode, 0);
        return;
    }
    // AddSkill supplies the first level of an unlearned skill, and the remainder is added on top.
    // A request for a single level thus leaves 0 here and skips the effect and sound below.
    if (OwnSkillLevel(skillCode) <= 0) {
        AddSkill(skillCode);
        levels -= 1;
    }
    const int32_t level = Saturate(int64_t(OwnSkillLevel(skillCode)) + levels);
    if (levels > 0) {
        SetSkillLevel(skillCode, level);
        // A passive's first levels come quietly.
        if (!IsPassiveSkill(skillCode) || level > kLastBoughtLevel) {
            if (CEffectManager* effects = GetEffectManager())
                if (EffectHandle effect = effects->ShowEffect(kSkillLevelEffect, true, 1.0f))
                    AttachEffect(effect, 0, 0, 0);
            if (CEffect2DManager* effects = GetEffect2DManager())
                effects->ShowRoleNumber(108, 213, GetHeadPosition(), true, 1);
            PlaySound(kSkillLevelSound);
        }
    }
    m_skillExp[skillCode] = 0;
    VyEventArg arg;
    arg.param = skillCode;
    arg.param2 = level;
    // Listeners run before the passives are rebuilt and the attributes recalculated below, so they
    // should rely on the code and level they are handed rather than on derived attributes.
    OnSkillLevelEvent.Fire(&arg);
    RebuildSkillPassives();
    RecalcAttributes(false);
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid1A(ScriptSlot::kNameTitle, "AddSkillPoint", skillCode);
}

// A free level for practice: the learning conditions still apply, but no points are spent and
// skillCol9 is not consulted. An unlearned skill cannot be gained this way.
void CMainRole::LevelUpByUse(int32_t skillCode)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    // The level owned, without the levels modifiers lend.
    const int32_t level = OwnSkillLevel(skillCode);
    if (data && level > 0 && data->FindSkillData(skillCode, level) && CanLearnSkillLevel(skillCode, level + 1))
        AddSkillLevel(skillCode, 1);
}

// Harmless to repeat: a skill already owned at level 1 or more is left alone.
void CMainRole::LearnSkill(int32_t skillCode)
{
    if (OwnSkillLevel(skillCode) <= 0) AddSkillLevel(skillCode, 1);
}

// Gains are raised by a rolled bonus, and the amount actually added is returned; losses are
// applied as given. The balance is not checked against zero, so a caller that spends must test it
// first, as SpendSkillPoints does.
int32_t CMainRole::AddSkillPoint(int32_t amount)
{
    if (amount > 0) amount = Saturate(int64_t(amount) + RollBonus(5));
    m_skillPoints = Saturate(int64_t(m_skillPoints) + amount);
    if (amount > 0) BlinkMenuButton(kSkillMenuButton);
    return amount;
}

void CMainRole::ResetSkillPoint()
{
    const CGameDataManager* data = GameData();
    if (!data) return;
    // Works on a copy because SetSkillLevel changes the skills while the loop is running.
    const std::map<int32_t, int32_t> skills = GetSkills();
    for (const auto& entry : skills) {
        const SkillData* record = data->FindSkillData(entry.first, entry.second);
        // The level a reset keeps (never below 0).
        const int32_t kept = record ? std::max(0, record->skillCol20) : entry.second;
        int32_t level = entry.second;
        // Points come back one by one, each with its own bonus roll: level 7 with a kept level of
        // 2 makes five calls. A skill without a record keeps its level and returns nothing.
        for (; level > kept; --level) AddSkillPoint(1);
        SetSkillLevel(entry.first, level);
    }
    RebuildSkillPassives();
    RecalcAttributes(false);
    // A reset may take a skill down to level 0, so the skills assigned to the buttons are checked
    // once the levels are final.
    ValidateButtonSkills();
}

int32_t CMainRole::GetSkillExp(int32_t skillCode) const
{
    const auto found = m_skillExp.find(skillCode);
    return found == m_skillExp.end() ? 0 : found->second;
}

// Lists the skills that the hero's role rows grant, at level 0, so that they can be bought later.
// With allLevels it walks the rows from 0 to his current level, otherwise just the current row;
// skills already listed keep their level.
void CMainRole::AddRoleDataSkills(bool allLevels)
{
    const CGameDataManager* data = GameData();
    if (!data) return;
    const int32_t top = GetLevel();
    for (int32_t level = allLevels ? 0 : top; level <= top; ++level) {
        // The lookup gets its own copy of the level, so nothing it does to the argument can
        // disturb the loop.
        int32_t found = level;
        const RoleData* row = data->FindRoleData(GetCode(), found);
        if (!row) continue;
        for (const int32_t code : row->skills)
            if (code >= 0 && !GetSkills().count(code)) SetSkillLevel(code, 0);
    }
}

// ---- Skill sets

const SkillData* CMainRole::GetSkill(int32_t skillCode) const
{
    // A set's combined record, built by RebuildSkillSet, takes precedence over the ordinary
    // lookup, which lets a set be used like a single skill.
    const auto found = m_skillSetRecords.find(skillCode);
    return found != m_skillSetRecords.end() ? &found->second : CCombatRole::GetSkill(skillCode);
}

bool CMainRole::SetSkillSetSlot(int32_t setCode, int32_t slot, int32_t skillCode)
{
    const auto found = m_skillSets.find(setCode);
    if (found == m_skillSets.end() || slot < 0 || slot > 3) return false;
    // A slot takes an ordinary skill or -1 to empty it. Sets are refused, including the set
    // itself, so one cannot be nested in another.
    if (skillCode != -1 && (m_skillSets.count(skillCode) || !CCombatRole::GetSkill(skillCode))) return false;
    found->second[size_t(slot)] = skillCode;
    RebuildSkillSet(setCode);
    return true;
}

// Builds one record standing for the whole set, so it must be called again whenever a slot
// changes. Costs are weighted by slot: MP costs of 10, 20 and 30 in the first three slots give 10
// + 30 + 60 = 100. Empty slots are passed over but do not shift the weights of later ones.
void CMainRole::RebuildSkillSet(int32_t setCode)
{
    const auto found = m_skillSets.find(setCode);
    if (found == m_skillSets.end()) return;
    static const float kWeights[4] = {1.0f, 1.5f, 2.0f, 1.0f};
    SkillData set;
    set.code = setCode;
    set.type = 20;
    set.skillCase = 200;
    set.skillCol15 = -1;   // weapon kind
    set.skillCol10 = -1;   // no attack of its own
    set.skillCol11 = -1;
    for (size_t i = 0; i < 4; ++i) {
        const SkillData* skill = found->second[i] != -1 ? CCombatRole::GetSkill(found->second[i]) : nullptr;
        if (!skill) continue;
        const float w = kWeights[i];
        set.MP = Saturate(int64_t(set.MP) + static_cast<int64_t>(float(skill->MP) * w));
        set.cooldown = Saturate(int64_t(set.cooldown) + static_cast<int64_t>(float(skill->cooldown) * w));
        set.skillParams[4] = Saturate(int64_t(set.skillParams[4]) + static_cast<int64_t>(float(skill->skillParams[4]) * w));
        // Each requirement is reduced by the skillCol19 total of the earlier slots, so that total
        // is updated after this test. If the first skill requires 10 and has 5 in skillCol19, and
        // the second requires 30, the set needs max(10, 30 - 5) = 25.
        if (skill->requireMOR != 0)
            set.requireMOR = std::max(set.requireMOR, Saturate(int64_t(skill->requireMOR) - set.skillCol19));
        set.skillCol19 = Saturate(int64_t(set.skillCol19) + skill->skillCol19);
        // The case becomes 201 once a slot holds a usable skill; an empty set stays at 200. The
        // attack type, and any weapon kind other than -1, come from the last such slot.
        set.skillCase = 201;
        set.attackType = skill->attackType;
        if (skill->skillCol15 != -1) set.skillCol15 = skill->skillCol15;
    }
    m_skillSetRecords[setCode] = set;
}

// Returns true when the first skill of the set has actually started. A set that was part way
// through its slots is put back to step 1 and begins again.
bool CMainRole::PerformSkillSet(int32_t targetId, int32_t x, int32_t y, const SkillData* skill)
{
    // Performing a set makes it the running one; it starts at once when
    // none of its first three skills is cooling down.
    const int32_t now = GameTime();
    m_runningSkillSet = skill->code;
    m_skillSetTarget = targetId;
    m_skillSetPoint = VyLib::IntPos(x, y);
    if (m_skillSetStep < 1 || m_skillSetStep > 2) m_skillSetStep = 1;
    RunSkillSetStep(now);
    if (m_skillSetStep != 2) return false;
    // Step 3 plays slot 0. The readiness check just run has zeroed m_skillSetNextTime, so the step
    // is not held back, and success moves on to step 4.
    m_skillSetStep = 3;
    RunSkillSetStep(now);
    return m_skillSetStep > 3;
}

// Advances the running set by one step: 0 is idle, 1 waits for cooldowns, 2 is ready, 3 to 6 play
// slots 0 to 3, and 7 waits for the last skill to end. A set no longer owned drops to idle.
void CMainRole::RunSkillSetStep(int32_t now)
{
    const auto set = m_skillSets.find(m_runningSkillSet);
    if (set == m_skillSets.end()) m_skillSetStep = 0;
    if (m_skillSetStep == 0) return;
    if (m_skillSetStep >= 3 && m_skillSetStep <= 7) {
        if (now < m_skillSetNextTime) return;
        const size_t i = size_t(m_skillSetStep - 3);
        // Step 7 gives index 4, one past the slots, so it must be excluded before the array is
        // read.
        const SkillData* skill = m_skillSetStep != 7 && set->second[i] != -1 ? GetSkill(set->second[i]) : nullptr;
        if (skill) {
            // Time 0 is replaced by 1 because 0 is the mark given below to a set that is ready.
            MarkSkillUsed(skill->code, uint32_t(now == 0 ? 1 : now));
            // The combat role's skills take no speed of their own: each slot
            // plays at its normal speed.
            if (CCombatRole::PerformSkill(m_skillSetTarget, m_skillSetPoint.x, m_skillSetPoint.y, skill, 1.0f, i > 0)) {
                ++m_skillSetStep;
                const auto& attack = GetCurrentAttack();
                // The next slot waits for the fast end of this attack; with no current attack it
                // may run on the next call.
                m_skillSetNextTime = attack ? Saturate(attack->fastEndTime) : now;
                return;
            }
        }
        // An empty slot, a refused skill or the end of step 7 all finish the run. Later slots are
        // not tried, and control falls through to the cooldown check.
        m_skillSetStep = 1;
    }
    m_skillSetNextTime = 0;
    bool ready = true;
    for (size_t i = 0; i < 3; ++i)
        if (set->second[i] != -1 && GetSkillCooldown(set->second[i]).first > uint32_t(now)) ready = false;
    MarkSkillUsed(m_runningSkillSet, ready ? 0u : uint32_t(now));
    m_skillSetStep = ready ? 2 : 1;
}

// ---- Books

int32_t CMainRole::GetEquipSkill(int32_t slot) const { return slot == 0 || slot == 1 ? m_equipSkill[slot] : -1; }

bool CMainRole::IsEquipSkill(int32_t bookCode) const
{
    // Without the test for -1, an empty slot would count as wearing the book "none".
    return bookCode != -1 && (m_equipSkill[0] == bookCode || m_equipSkill[1] == bookCode);
}

int32_t CMainRole::GetEquipSkillLevel(int32_t bookCode) const
{
    const auto found = m_books.find(bookCode);
    return found == m_books.end() ? 0 : found->second.level;
}

int32_t CMainRole::GetBookExp(int32_t bookCode) const
{
    const auto found = m_books.find(bookCode);
    return found == m_books.end() ? 0 : found->second.exp;
}

const EquipSkillData* CMainRole::GetEquipSkillData(int32_t bookCode) const
{
    const auto found = m_books.find(bookCode);
    const CGameDataManager* data = GameData();
    return found == m_books.end() || !data ? nullptr : data->FindEquipSkillData(bookCode, found->second.level);
}

// Wears the book for a moment, recalculates, copies the result and puts the old book back; it
// returns the slot used, or -1 when there is nothing to preview. The first empty slot is used, or
// slot 0 when both are taken. A book not yet owned is previewed at level 1.
int32_t CMainRole::PreviewBookAttributes(int32_t bookCode, RoleData& record)
{
    const CGameDataManager* data = GameData();
    const int32_t level = std::max(1, GetEquipSkillLevel(bookCode));
    if (bookCode == -1 || !data || !data->FindEquipSkillData(bookCode, level) || IsEquipSkill(bookCode)) return -1;
    const int32_t slot = m_equipSkill[0] == -1 ? 0 : m_equipSkill[1] == -1 ? 1 : 0;
    if (m_equipSkill[slot] == bookCode) return -1;
    // Saved because the two recalculations may alter the current values, and a preview must not
    // cost or give the hero anything.
    const int32_t hp = GetHP(), mp = GetMP(), mor = GetMOR();
    const int32_t worn = m_equipSkill[slot];
    // Written directly, since ChangeEquipSkill would refuse a book he does not own.
    m_equipSkill[slot] = bookCode;
    RecalcAttributes(false);
    record = GetAttributes();
    m_equipSkill[slot] = worn;
    RecalcAttributes(false);
    SetHP(hp);
    SetMP(mp);
    SetMOR(mor);
    return slot;
}

// Returns true when the slot ends up as asked, including when it already was. The book replaced
// stays owned.
bool CMainRole::ChangeEquipSkill(int32_t slot, int32_t bookCode)
{
    if (slot != 0 && slot != 1) return false;
    if (bookCode == -1) {
        if (m_equipSkill[slot] == -1) return true;
        m_equipSkill[slot] = -1;
    } else {
        if (GetEquipSkillLevel(bookCode) < 1) return false;
        const int32_t other = 1 - slot;
        if (m_equipSkill[slot] == bookCode) return true;
        if (m_equipSkill[other] == bookCode) {
            // Asking for the book worn in the other slot exchanges the two. The same pair is worn
            // afterwards, so no recalculation is made.
            std::swap(m_equipSkill[0], m_equipSkill[1]);
            return true;
        }
        m_equipSkill[slot] = bookCode;
    }
    RecalcAttributes(false);
    return true;
}

// With a slot other than 0 or 1, picks the slot holding the book, then the first empty one, then
// slot 0. Taking off book 12 with slot -1 while it sits in slot 1 clears slot 1. Removal returns
// false when the chosen slot holds something else.
bool CMainRole::SetEquipSkillSlot(int32_t bookCode, bool equip, int32_t slot)
{
    if (slot != 0 && slot != 1) {
        if (m_equipSkill[0] == bookCode || m_equipSkill[1] == bookCode)
            slot = m_equipSkill[0] == bookCode ? 0 : 1;
        else
            slot = m_equipSkill[0] == -1 ? 0 : (m_equipSkill[1] == -1 ? 1 : 0);
    }
    if (equip || m_equipSkill[slot] == bookCode) return ChangeEquipSkill(slot, equip ? bookCode : -1);
    return false;
}

// Adds a new book at the given level, or raises an owned one and restarts its experience. The
// effect and sound belong to the raise, the book event to a new book, and the script call to both.
void CMainRole::AddEquipSkill(int32_t bookCode, int32_t levels)
{
    auto found = m_books.find(bookCode);
    const bool isNew = found == m_books.end();
    if (isNew) {
        found = m_books.emplace(bookCode, BookRecord{levels, 0}).first;
    } else if (levels > 0) {
        found->second.level = Saturate(int64_t(found->second.level) + levels);
        found->second.exp = 0;
        if (CEffectManager* effects = GetEffectManager())
            if (EffectHandle effect = effects->ShowEffect(kBookLevelEffect, true, 1.0f)) AttachEffect(effect, 0, 0, 0);
        PlaySound(kBookLevelSound);
    }
    const CGameDataManager* data = GameData();
    if (const EquipSkillData* book = data ? data->FindEquipSkillData(bookCode, found->second.level) : nullptr)
        if (BookKind(*book) == 1)
            for (int32_t i = 0; i < levels; ++i) {
                // A kind 1 book pays out once per level gained, using the record of the level just
                // reached for each of them. Two levels with values 6 and 3 call AddSkillPoint(3)
                // twice; 5 grants ability points and 0 to 4 name an attribute.
                const int32_t kind = BookValue1(*book), amount = BookValue2(*book);
                if (kind == 5)
                    AddAbilityPoint(amount);
                else if (kind == 6)
                    AddSkillPoint(amount);
                else if (kind >= 0 && kind <= 4)
                    AddPoint(amount, kind);
            }
    RecalcAttributes(false);
    const int32_t level = found->second.level;
    if (isNew) {
        VyEventArg arg;
        arg.param = bookCode;
        arg.param2 = level;
        OnBookEvent.Fire(&arg);
    }
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid2A(ScriptSlot::kNameTitle, "BookLevelUp", bookCode, level);
}

void CMainRole::AddBookExp(int32_t amount)
{
    const CGameDataManager* data = GameData();
    if (!data || amount <= 0) return;
    // The books draw on one pool in slot order: what the first spends on levels is gone before the
    // second is served, while its leftover experience is not deducted.
    int64_t left = amount;
    for (const int32_t code : m_equipSkill) {
        if (code == -1 || !m_books.count(code)) continue;
        const EquipSkillData* book = data->FindEquipSkillData(code, m_books[code].level);
        // A book that takes no share of the hero's experience gains none
        // (its rate would otherwise divide by zero).
        if (!book || BookRate(*book) <= 0) continue;
        const int64_t rate = BookRate(*book);
        int64_t need = int64_t(BookNextExp(*book)) - m_books[code].exp;
        // A level that needs nothing would be bought without end.
        for (int guard = 0; need > 0 && left * rate / 100 >= need && guard < 1000; ++guard) {
            // Converts the book's need back into hero experience, rounded up. With 1000 gained, a
            // rate of 20 and a need of 150, the book's share is 200, so a level costs 750 and 250
            // is left; if the next level needs more than 50, those 50 are stored as progress.
            left -= (need * 100 + rate - 1) / rate;
            AddEquipSkill(code, 1);
            book = data->FindEquipSkillData(code, m_books[code].level);
            if (!book) break;
            need = BookNextExp(*book);
        }
        m_books[code].exp = Saturate(m_books[code].exp + left * rate / 100);
    }
}

// A kind 0 book with a nonzero first value works only while the hero is raging; kinds 1 and 2 work
// whenever worn, and a missing record or other kind does not.
bool CMainRole::IsEquipSkillActive(const EquipSkillData* book) const
{
    if (!book) return false;
    switch (BookKind(*book)) {
    case 0: return !(BookValue1(*book) != 0 && !IsRaging());
    case 1:
    case 2: return true;
    default: return false;
    }
}

void CMainRole::ApplyBookModifiers()
{
    const CGameDataManager* data = GameData();
    if (!data) return;
    for (const int32_t code : m_equipSkill) {
        if (code == -1) continue;
        const auto owned = m_books.find(code);
        // An unowned book is read at level 1, which is what lets PreviewBookAttributes show its
        // effect.
        const EquipSkillData* book =
            data->FindEquipSkillData(code, owned == m_books.end() ? 1 : std::max(1, owned->second.level));
        if (!IsEquipSkillActive(book)) continue;
        for (const CombatModifier& m : book->modifiers) {
            // Each modifier is a fresh copy, so the standing one is separate from the game data
            // record.
            auto modifier = std::make_shared<CombatModifier>(m);
            if (ApplyStandingModifier(modifier, kModifierConditional).kept) m_equipModifiers.push_back(modifier);
        }
    }
}

// ---- The charged skill

void CMainRole::SetStoreSkillReadyHandler(std::function<void(int32_t)> handler)
{
    StoreSkillReadyHandler() = std::move(handler);
}


// The time comes from the bound combo skill, its adjustment from the linked power skill; without
// both the result is 0. A base of 3000 at 80 percent plus 200 gives 2600, and rage shortens that
// to 1716.
int32_t CMainRole::ComputeChargeFull() const
{
    const SkillData* bound = GetSkill(m_boundSkill);
    const int32_t linked = LinkedSkill(bound);
    const SkillData* power = linked != -1 ? GetSkill(linked) : nullptr;
    if (!power) return 0;
    const ModifierPair pair = GetSkillParamModifier(power, kChargeParam, false);
    int32_t full = Saturate(int64_t(pair.add) + int64_t(bound->skillParams[4]) * pair.percent / 100);
    if (IsRaging()) full = static_cast<int32_t>(float(full) * kRagingCharge);
    return full;
}

void CMainRole::StoreSkillStart()
{
    if (!Playing() || !m_chargeEnabled || m_chargeReadyShown) return;
    const SkillData* bound = GetSkill(m_boundSkill);
    const int32_t linked = LinkedSkill(bound);
    if (linked == -1 || !GetSkill(linked)) return;
    // Banked before the clock and fade are reset, because GetCurrentCharge reads them. Charging
    // again during a fade thus resumes from what is left.
    m_chargeBank = GetCurrentCharge();
    // A start of 0 means the clock is stopped, so game time 0 is stored as 1.
    m_chargeStart = std::max(1, GameTime());
    m_chargeFull = ComputeChargeFull();
    m_fadeStart = 0;
    m_fadeSpeed = 0;
    CallGlobal1("StoreSkillStart", linked);
}

// Adds the time since charging began to the bank and takes off the fade, whose speed is per 1000
// ms. A bank of 500 with 800 ms on the clock is 1300; a bank of 800 fading at 300 for 1000 ms is
// 500. A fade start in the future takes nothing yet, and the result can fall below zero.
int32_t CMainRole::GetCurrentCharge() const
{
    const int32_t now = GameTime();
    int64_t charge = m_chargeBank;
    if (m_chargeStart >= 1 && m_chargeStart <= now) charge += now - m_chargeStart;
    if (m_fadeStart >= 1 && m_fadeStart <= now) charge -= int64_t(now - m_fadeStart) * m_fadeSpeed / 1000;
    return Saturate(charge);
}

// Rounds down, so 100 means truly full: 999 of 1000 is 99. An unset full charge gives 0 instead of
// a division by zero.
int32_t CMainRole::GetChargePercent() const
{
    if (m_chargeFull <= 0) return 0;
    return static_cast<int32_t>(int64_t(std::clamp(GetCurrentCharge(), 0, m_chargeFull)) * 100 / m_chargeFull);
}

// With reset, drops the charge and the pending target; without it, banks the charge and schedules
// its fade. Either way the scripts are told if a linked skill exists.
void CMainRole::StoreSkillCancel(bool reset)
{
    if (reset) {
        m_pendingTarget = -1;
        m_pendingPoint = VyLib::IntPos(-1, -1);
        m_chargeStart = 0;
        m_chargeReadyShown = false;
        m_chargeBank = 0;
        m_fadeStart = 0;
        m_fadeSpeed = 0;
    } else {
        // Must come before m_chargeStart is cleared, or the time charged since the start would be
        // lost.
        m_chargeBank = GetCurrentCharge();
        const int32_t fadeAt = Saturate(int64_t(GameTime()) + FormulaStoreSkillFadeDelay(this, m_chargeBank, m_chargeFull));
        if (m_fadeStart == 0 || m_fadeStart >= fadeAt) {
            m_fadeStart = std::max(1, fadeAt);
            m_fadeSpeed = FormulaStoreSkillFadeSpeed(this, m_chargeBank, m_chargeFull);
        }
        m_chargeStart = 0;
    }
    const int32_t linked = LinkedSkill(GetSkill(m_boundSkill));
    if (linked != -1) CallGlobal1("StoreSkillCancel", linked);
}

// Without reset, a full charge is held and a partial one begins to fade; if the clock is not
// running nothing changes.
void CMainRole::StoreSkillStop(bool reset)
{
    if (reset) {
        StoreSkillCancel(true);
        return;
    }
    if (m_chargeStart == 0) return;
    if (GetChargePercent() >= 100)
        KeepFullCharge();
    else
        StoreSkillCancel(false);
}

// Freezes the present amount with neither clock nor fade, so it waits until it is released or
// cancelled.
void CMainRole::KeepFullCharge()
{
    m_chargeBank = GetCurrentCharge();
    m_chargeStart = 0;
    m_fadeStart = 0;
    m_fadeSpeed = 0;
}

// A partial charge is put to fading. A full one announces itself once, then fires now or is
// remembered for UpdateCharge; while a case 1 skill is running, the release is ignored and the
// charge stays.
void CMainRole::StoreSkillRelease(int32_t targetId, const VyLib::IntPos& point)
{
    if (!m_chargeEnabled) return;
    if (!Playing()) {
        StoreSkillCancel(true);
        return;
    }
    if (GetChargePercent() < 100) {
        StoreSkillCancel(false);
        return;
    }
    const int32_t linked = LinkedSkill(GetSkill(m_boundSkill));
    if (!m_chargeReadyShown) {
        if (StoreSkillReadyHandler()) StoreSkillReadyHandler()(linked);
        m_chargeReadyShown = true;
    }
    const uint32_t now = static_cast<uint32_t>(GameTime());
    const auto& attack = GetCurrentAttack();
    const SkillData* running = attack && IsAttacking(now) ? GetSkill(GetCurrentSkill()) : nullptr;
    if (running && running->skillCase == 1) return;
    if (CanStartPowerAttack(now) && PowerAttackReaches(targetId, GetSkill(linked))) {
        PowerAttack(targetId, point, GetSkill(linked));
    } else {
        // Reached when the hero cannot act yet or the foe cannot be attacked from here. The charge
        // is left untouched while this target waits.
        m_pendingTarget = targetId;
        m_pendingPoint = point;
    }
}

void CMainRole::PowerAttack(int32_t targetId, const VyLib::IntPos& point, const SkillData* skill)
{
    // With neither a target nor a point there is nothing to fire at, and the charge is simply
    // reset.
    if (skill && (targetId != -1 || point != VyLib::IntPos(-1, -1))) {
        SwitchWeaponFor(*skill);
        const bool chained = IsAttacking(static_cast<uint32_t>(GameTime()));
        if (!UseSkill(skill->code, targetId, point.x, point.y, 1.0f, chained)) {
            // Refused (its foe fell, or none was named for a skill that
            // needs one): the charge waits whole for the next release.
            m_pendingTarget = -1;
            m_pendingPoint = VyLib::IntPos(-1, -1);
            KeepFullCharge();
            return;
        }
        if (CLuaScriptManager* scripts = GetLuaScriptManager())
            scripts->CallFunction(ScriptSlot::kNameTitle, "PowerAttack");
    }
    StoreSkillCancel(true);
}

// Switching off discards the charge and its target, and zeroes the full amount so that the
// percentage reads 0. Switching on does not start a charge.
void CMainRole::SetChargeEnabled(bool on)
{
    if (on == m_chargeEnabled) return;
    m_chargeEnabled = on;
    if (!on) {
        StoreSkillCancel(true);
        m_chargeFull = 0;
    }
}

void CMainRole::UpdateCharge(int32_t now)
{
    const int32_t linked = LinkedSkill(GetSkill(m_boundSkill));
    // A power attack let go at full charge fires once the hero can act,
    // even when the end of rage has since raised the charge it needs.
    if (HasPendingPowerAttack() && CanStartPowerAttack(uint32_t(now)) &&
        PowerAttackReaches(m_pendingTarget, GetSkill(linked))) {
        PowerAttack(m_pendingTarget, m_pendingPoint, GetSkill(linked));
        return;
    }
    if (GetChargePercent() < 100) {
        // Once the charge is below full, the ready notice may be given again the next time it
        // fills.
        m_chargeReadyShown = false;
        const SkillData* running = IsAttacking(uint32_t(now)) ? GetSkill(GetCurrentSkill()) : nullptr;
        // A running case 6 skill keeps moving the start to the present, so time spent in it adds
        // nothing beyond the bank.
        if (m_chargeStart != 0 && running && running->skillCase == 6) m_chargeStart = now;
        if (m_fadeStart != 0 && GetCurrentCharge() < 1)
            StoreSkillCancel(true);
        else if (m_chargeStart != 0 && GetChargePercent() > 20 && linked != -1)
            CallGlobal1("StoreSkillShowEffect", linked);
        return;
    }
    if (!m_chargeReadyShown) {
        if (StoreSkillReadyHandler()) StoreSkillReadyHandler()(linked);
        m_chargeReadyShown = true;
    }
}

bool CMainRole::CanStartPowerAttack(uint32_t now) const
{
    // A bite that holds the hero (or a stun) keeps the power attack
    // waiting: fired then, the skill would be refused and the charge lost.
    return CanChainAttack(now) && !IsInHurtWindow(now) && !IsStunned();
}

bool CMainRole::PowerAttackReaches(int32_t targetId, const SkillData* skill) const
{
    // With no foe or no skill there is no reach to test, so the attempt is allowed and UseSkill
    // decides.
    if (targetId == -1 || !skill) return true;
    const CRoleManager* roles = GetRoleManager();
    const auto* foe = roles ? dynamic_cast<const CCombatRole*>(roles->FindRole(targetId)) : nullptr;
    // A foe gone or fallen: the skill refuses it, and the charge is kept.
    if (!foe || foe->IsDead()) return true;
    return CanAttackRole(foe, skill->code);
}

void CMainRole::OnAttributesRecalculated()
{
    ValidateButtonSkills();
    const SkillData* bound = GetSkill(m_boundSkill);
    if (!bound || bound->skillCase != kComboSkillCase) return;
    const int32_t linked = LinkedSkill(bound);
    if (linked == -1 || !GetSkill(linked)) {
        // Only a charge in progress is given up: a reset fires the scripts.
        if (m_chargeStart != 0 || m_chargeBank != 0 || m_fadeStart != 0) StoreSkillCancel(true);
        return;
    }
    // The charge held stays while the amount needed moves. With a full time of 2000, 1320 is
    // exactly full during rage but 66 percent once rage ends.
    m_chargeFull = ComputeChargeFull();
}

// ---- Death and revival

void CMainRole::SetGameEndHandler(std::function<void(int32_t)> handler) { GameEndHandler() = std::move(handler); }

void CMainRole::SetMenuBlinkHandler(std::function<void(int32_t)> handler) { MenuBlinkHandler() = std::move(handler); }

void CMainRole::BlinkMenuButton(int32_t button)
{
    if (MenuBlinkHandler()) MenuBlinkHandler()(button);
}

// Stops the attack, charge, command and movement before the map's dying function runs, so the
// script meets a hero at rest.
void CMainRole::OnDeath(int32_t killerId)
{
    (void)killerId;
    CancelAttack(-1);
    StoreSkillCancel(true);
    ClearCommand();
    StopIfMoving();
    if (!m_dyingFunction.empty())
        if (CLuaScriptManager* scripts = GetLuaScriptManager())
            scripts->CallFunction(ScriptSlot::kMap, m_dyingFunction.c_str());
    // HP is read after the script has run, so a script that restores it averts the end of the
    // game. The hero then gets a modifier lasting kRevivalGrace instead.
    if (GetHP() <= 0) {
        LogLine("the hero dies");
        if (GameEndHandler()) GameEndHandler()(-1);
        return;
    }
    ApplyBadBuffer(static_cast<uint32_t>(GameTime()), kRevivalGrace,
                   std::make_shared<CombatModifier>(CombatModifier{11, 0, 0, 0, 0}));
}

// Settles the price of revival: worn items whose fourth class parameter is 1 are used up, and worn
// kind 2 books fall back to the level and experience in their record.
void CMainRole::OnRevived()
{
    CGameDataManager* data = GameData();
    if (!data) return;
    for (int32_t slot = 0; slot < kEquipSlotCount; ++slot) {
        const ItemData* item = m_equip[slot] != -1 ? data->FindItem(m_equip[slot]) : nullptr;
        if (!item || item->classParams[3] != 1) continue;
        // The id is kept because ChangeEquip empties the slot, and the item is taken off before
        // its data is removed.
        const int32_t id = m_equip[slot];
        ChangeEquip(slot, -1);
        data->RemoveItem(id);
    }
    for (const int32_t code : m_equipSkill) {
        const EquipSkillData* book = code != -1 ? GetEquipSkillData(code) : nullptr;
        if (!book || BookKind(*book) != 2) continue;
        m_books[code].level = BookValue1(*book);
        m_books[code].exp = BookValue2(*book);
    }
}
