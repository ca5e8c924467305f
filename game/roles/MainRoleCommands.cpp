// The hero's strikes: skill binding, the bound skill, combos, technical
// attacks and the hit combo.
#include <algorithm>
#include <cmath>

#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/Attack.h"
#include "game/data/AttackSystem.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"

namespace {

// Turns the hero's button and key presses into strikes. Single-use paths end in UseSkill, and
// PerformSkill then branches on the skill's case: skill sets, plain strikes, combos, and the rest.
// A combo is a bound skill whose chain entries are played one at a time by NextComboAttack, with
// m_comboIndex holding the place reached and -1 meaning no place. Presses made during a swing set
// m_comboQueued, which UpdateComboQueue turns into the next strike once chaining is allowed.
// Skills pressed by key have a separate one-place wait, filled by UseSkillKey and emptied by
// UseWaitingSkill.
const VyLib::IntPos kNoPoint(-1, -1);
constexpr int32_t kTitleSlot = 400;
constexpr double kDegreesPerRadian = 57.29578;

bool Playing()
{
    const CGameStateController* controller = GetGameStateController();
    return controller && controller->IsPlaying();
}

CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// The end time is set and past.
bool AttackIsOver(const CAttack& attack, uint32_t now)
{
    // An end time of 0 means none is set, so the attack counts as still running; so does one that
    // ends exactly at now.
    return attack.endTime != 0 && int64_t(attack.endTime) < int64_t(now);
}

// The combo skill's chain: its attack set (named by the skill's attack code)
// and the entry at index, or -1.
int32_t ChainEntry(const SkillData* combo, int32_t index)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const AttackSetData* set = combo && data ? data->FindAttackSetData(combo->skillCol10) : nullptr;
    // Callers may step past the end of the chain: an index of 3 in a set of three codes gives -1,
    // which NextComboAttack takes as nothing to play.
    if (!set || index < 0 || static_cast<size_t>(index) >= set->attackCodes.size()) return -1;
    return set->attackCodes[static_cast<size_t>(index)];
}

} // namespace

void CMainRole::SetBindSkill(int32_t skillCode)
{
    const SkillData* skill = GetSkill(skillCode);
    if (!skill) return;
    // Recorded before the early return, so binding the same skill again makes the two fields
    // equal. NextComboAttack compares them to decide how the chain advances.
    m_previousBoundSkill = m_boundSkill;
    if (skillCode == m_boundSkill) return;
    // The effects of the bound skill's attack, and of its linked skill's,
    // stay loaded while it is bound.
    if (IAttackSystem* attacks = GetAttackSystem()) {
        const auto attacksOf = [this](const SkillData* bound, auto&& each) {
            if (!bound) return;
            each(bound->skillCol10);
            if (bound->skillCase != kComboSkillCase || bound->skillParams[3] == -1) return;
            if (const SkillData* linked = GetSkill(bound->skillParams[3])) each(linked->skillCol10);
        };
        // The old skill is looked up through m_boundSkill, so this has to run before that field is
        // overwritten below. With no old skill found, nothing is released.
        attacksOf(GetSkill(m_boundSkill), [attacks](int32_t code) { attacks->ReleaseAttackEffects(code); });
        attacksOf(skill, [attacks](int32_t code) { attacks->PreloadAttackEffects(code); });
    }
    m_boundSkill = skillCode;
    SetDefaultSkill(skillCode);
    // Only a combo has a chain to keep a place in; going from one combo to another leaves the
    // index alone here.
    if (skill->skillCase != kComboSkillCase) m_comboIndex = -1;
    // A charge of the old skill is given up; the new one's full charge.
    StoreSkillCancel(true);
    m_chargeFull = ComputeChargeFull();
}

// A code that GetSkill doesn't find, or one of another case, is ignored and the earlier choice
// stays. The rage and initiative setters below work the same way.
void CMainRole::SetTechnicalSkill(int32_t skillCode)
{
    const SkillData* skill = GetSkill(skillCode);
    if (skill && skill->skillCase == kTechnicalSkillCase) m_technicalSkill = skillCode;
}

void CMainRole::SetRageSkill(int32_t skillCode)
{
    const SkillData* skill = GetSkill(skillCode);
    if (skill && skill->skillCase == kRageSkillCase) m_rageSkill = skillCode;
}

void CMainRole::SetInitiativeTechnicalSkill(int32_t skillCode)
{
    const SkillData* skill = GetSkill(skillCode);
    if (skill && skill->skillCase == kTechnicalSkillCase) m_initiativeTechnicalSkill = skillCode;
}

// Works in two passes: a button whose skill is no longer found drops to -1, then each empty button
// gets a default. The left default depends on the projectile code: 80 when there is none, 90
// otherwise.
void CMainRole::ValidateButtonSkills()
{
    if (m_leftSkill != -1 && !GetSkill(m_leftSkill)) m_leftSkill = -1;
    if (m_rightSkill != -1 && !GetSkill(m_rightSkill)) m_rightSkill = -1;
    if (m_leftSkill == -1) m_leftSkill = GetProjectileCode() == -1 ? 80 : 90;
    if (m_rightSkill == -1) m_rightSkill = 86;
}

bool CMainRole::IsComboOrNormalSkill(int32_t skillCode) const
{
    const SkillData* skill = GetSkill(skillCode);
    return skill && (skill->skillCase == 0 || skill->skillCase == kComboSkillCase);
}

bool CMainRole::UseSkillKey(int32_t skillCode, int32_t targetId, const VyLib::IntPos& point)
{
    const uint32_t now = CurrentGameTime();
    // A new key press replaces the one still waiting, even if the new one is then refused.
    m_waitingSkill = -1;
    if (UseSkill(skillCode, targetId, point.x, point.y, 1.0f, false)) return true;
    // A key pressed as a bite lands, or in the middle of a swing, is not
    // lost: it waits the moment out.
    const uint32_t free = GetBusyUntil(now);
    // If free equals now, the refusal had nothing to do with being busy, so waiting would not
    // help. CanUseSkill is asked about the moment the hero becomes free, not the present one.
    if (IsDead() || IsStunned() || free == now || free - now > uint32_t(kSkillKeyWait) || !CanUseSkill(skillCode, free))
        return false;
    m_waitingSkill = skillCode;
    m_waitingTarget = targetId;
    m_waitingPoint = point;
    m_waitingUntil = now + uint32_t(kSkillKeyWait);
    // True means the skill was either performed or put on hold; the caller can't tell which.
    return true;
}

void CMainRole::UseWaitingSkill(uint32_t now)
{
    if (m_waitingSkill == -1) return;
    // The last moment still counts: with m_waitingUntil at 1200, a call at 1200 may use the skill
    // and one at 1201 drops it.
    if (now > m_waitingUntil) {
        m_waitingSkill = -1;
        return;
    }
    if (!CanAct(now)) return;
    const int32_t skill = m_waitingSkill;
    // Emptied before the attempt, so a held key gets one try whatever UseSkill answers.
    m_waitingSkill = -1;
    UseSkill(skill, m_waitingTarget, m_waitingPoint.x, m_waitingPoint.y, 1.0f, false);
}

bool CMainRole::UseBoundSkill(int32_t targetId, const VyLib::IntPos& point)
{
    if (!Playing()) return false;
    const SkillData* skill = GetSkill(m_boundSkill);
    if (!skill) return false;
    SwitchWeaponFor(*skill);
    if (skill->skillCase == kComboSkillCase) {
        // Kept so that UpdateComboQueue can aim the queued strike later, when the press itself is
        // gone.
        m_comboTarget = targetId;
        m_comboPoint = point;
    } else {
        ClearCombo();
    }
    return UseSkill(m_boundSkill, targetId, point.x, point.y, 1.0f, false);
}

// Kinds 0 and 1 select weapon 0, kinds 2 and 3 weapon 1; any other value keeps the weapon in hand.
void CMainRole::SwitchWeaponFor(const SkillData& skill)
{
    const int32_t weaponKind = skill.skillCol15;
    if (weaponKind == 0 || weaponKind == 1)
        SwitchWeapon(0);
    else if (weaponKind == 2 || weaponKind == 3)
        SwitchWeapon(1);
}

bool CMainRole::AttackToward(int32_t screenX, int32_t screenY)
{
    const CZOLTMap* map = CurrentMap();
    if (!map || IsSkillSetRunning()) return false;
    const VyLib::IntPos p(map->ScreenXToMapX(screenX), map->ScreenYToMapY(screenY));
    // Must come before UseBoundSkill: queued afterwards, the flag would be set by the strike that
    // this very press had just started.
    QueueCombo();
    UseBoundSkill(-1, p);
    return CanHoldCombo();
}

// True while a plain strike is in progress and the chain has a place to go on from; the index is
// back at -1 once the last entry has been played.
bool CMainRole::CanHoldCombo() const
{
    const std::shared_ptr<CAttack>& attack = GetCurrentAttack();
    if (!IsAttacking(CurrentGameTime()) || m_comboIndex == -1 || !attack || !attack->skill) return false;
    const SkillData* skill = GetSkill(attack->skill->code);
    return skill && skill->skillCase == 0;
}

bool CMainRole::HoldAttack(int32_t screenX, int32_t screenY)
{
    if (!CanHoldCombo() || IsSkillSetRunning()) return false;
    const SkillData* bound = GetSkill(m_boundSkill);
    if (!bound) return false;
    // The same index that NextComboAttack will use, so the reach is measured for the strike about
    // to come.
    const int32_t next = ChainEntry(bound, m_comboIndex + bound->skillParams[0] + 1);
    const int32_t reach = FormulaHoldAttackDistance(this, m_boundSkill, next);
    const CZOLTMap* map = CurrentMap();
    if (reach <= 0 || !map) return false;
    const VyLib::IntPos p(map->ScreenXToMapX(screenX), map->ScreenYToMapY(screenY));
    // Compared as squares in 64 bits: a reach of 50000 squares to 2,500,000,000, more than an
    // int32_t holds.
    if (map->DistanceSquared(p, GetPosition()) > int64_t(reach) * reach) return false;
    QueueCombo();
    ClearCommand();
    SetCommandActive(true);
    UseBoundSkill(-1, p);
    return true;
}

bool CMainRole::TechnicalAttack(int32_t roleId)
{
    const CRoleManager* roles = GetRoleManager();
    auto* role = roles ? dynamic_cast<CCombatRole*>(roles->FindRole(roleId)) : nullptr;
    const uint32_t now = CurrentGameTime();
    if (!role || role->GetRoleKind() != kRoleEnemy || IsRaging() || IsAttacking(now) || IsSkillSetRunning())
        return false;
    const int32_t skill = m_initiativeTechnicalSkill;
    if (skill == -1 || !CanAttackRole(role, skill) || !CanUseSkill(skill, now)) return false;
    // The sign is dropped, so left and right count alike, and radians become degrees for the
    // formulas: a difference of 1.5708 gives about 90.
    const double angle =
        std::fabs(AngleDifference(AngleBetweenPoints(GetPosition(), role->GetPosition()), role->GetFacing())) *
        kDegreesPerRadian;
    if (!FormulaCheckAngleTechnical(angle, this, role)) return false;
    const float power = static_cast<float>(FormulaAngleTechnicalPower(angle, this, role));
    const VyLib::IntPos at = role->GetPosition();
    if (!UseSkill(skill, roleId, at.x, at.y, power, false)) return false;
    // The hero was not raging when the checks above passed, so raging here means it began during
    // this strike.
    if (IsRaging()) SetMOR(100);
    ReportTechnical(skill);
    ClearCombo();
    ClearCommand();
    m_lastTechnicalTarget = role->GetCode();
    return true;
}

void CMainRole::QueueCombo()
{
    const std::shared_ptr<CAttack>& attack = GetCurrentAttack();
    const uint32_t now = CurrentGameTime();
    if (IsAttacking(now) && attack && !AttackIsOver(*attack, now)) m_comboQueued = true;
}

void CMainRole::ClearCombo()
{
    m_comboIndex = -1;
    m_comboTarget = -1;
    m_comboPoint = kNoPoint;
    m_comboQueued = false;
}

// Plays the entry after m_comboIndex, counted from skillParams[0], and moves the index only if
// UseSkill succeeds. With first 0 and last 2, the index runs -1, 0, 1 as entries 0, 1, 2 are
// played, then returns to -1.
bool CMainRole::NextComboAttack(int32_t now, int32_t targetId, const VyLib::IntPos& point)
{
    const SkillData* bound = GetSkill(m_boundSkill);
    if (!bound) return false;
    const int32_t first = bound->skillParams[0];
    const int32_t last = bound->skillParams[1];
    const int32_t code = ChainEntry(bound, m_comboIndex + first + 1);
    if (code == -1) return false;
    if (!UseSkill(code, targetId, point.x, point.y, 1.0f, IsAttacking(static_cast<uint32_t>(now)))) return false;
    m_comboQueued = false;
    if (m_comboIndex >= 0) ++m_skillExp[m_boundSkill];
    // While the previous and current bound skills differ, m_comboSwitch lets the index advance
    // only on every second successful strike.
    if (m_previousBoundSkill == m_boundSkill || m_comboSwitch) {
        ++m_comboIndex;
        m_comboSwitch = false;
    } else {
        m_comboSwitch = true;
    }
    if (last < m_comboIndex + first + 1) m_comboIndex = -1;
    LevelUpComboByUse(*bound);
    return true;
}

void CMainRole::UpdateComboQueue(uint32_t now)
{
    const std::shared_ptr<CAttack>& attack = GetCurrentAttack();
    // A chain lives only as long as the swing it belongs to; once that is over, the place, aim and
    // queued press all go.
    if (!IsAttacking(now) || !attack || AttackIsOver(*attack, now)) {
        ClearCombo();
        return;
    }
    // A queued press stays queued until chaining is allowed.
    if (!m_comboQueued || !CanChainAttack(now)) return;
    // An index of -1 here means that the chain has closed, so a press queued during the last
    // strike does not start it afresh.
    if ((m_comboTarget == -1 && m_comboPoint == kNoPoint) || m_comboIndex == -1 ||
        !NextComboAttack(static_cast<int32_t>(now), m_comboTarget, m_comboPoint))
        ClearCombo();
}

bool CMainRole::PerformSkill(int32_t targetId, int32_t x, int32_t y, const SkillData* skill, float damageFactor,
                             bool chained)
{
    if (!skill) return false;
    // Skill sets leave here, so the use counting and command clearing below don't apply to them.
    if (skill->skillCase == 200 || skill->skillCase == 201) return PerformSkillSet(targetId, x, y, skill);
    bool performed = false;
    switch (skill->skillCase) {
    // Chain entries of this case must not clear the combo as the default branch does, or the chain
    // would lose its place at each strike.
    case 0:
        performed = CCombatRole::PerformSkill(targetId, x, y, skill,
                                              damageFactor * static_cast<float>(FormulaCommonAttackMorBonus(this)),
                                              chained);
        // Called whether or not the strike was performed.
        if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->CallFunction(kTitleSlot, "NormalAttack");
        break;
    case kComboSkillCase:
        performed = NextComboAttack(static_cast<int32_t>(CurrentGameTime()), targetId, VyLib::IntPos(x, y));
        break;
    default:
        performed = CCombatRole::PerformSkill(targetId, x, y, skill, damageFactor, chained);
        ClearCombo();
        break;
    }
    if (performed) {
        ClearCommand();
        ++m_skillExp[skill->code];
        if (skill->skillCase == kComboSkillCase) {
            LevelUpComboByUse(*skill);
        } else if ((skill->skillCase == 1 || skill->skillCase == 99) && skill->skillCol9 == -1 &&
                   GetSkillLevel(skill->code) == kLastBoughtLevel && m_skillExp[skill->code] > kUsesPastLastLevel) {
            // A skill past the levels points buy grows on by use alone.
            AddSkillLevel(skill->code, 1);
        }
    }
    return performed;
}

void CMainRole::LevelUpComboByUse(const SkillData& combo)
{
    const int32_t usesPerLevel = combo.skillParams[2];
    // A skillParams[2] of 0 or less turns growth by use off. At 100, the 99th use changes nothing
    // and the 100th calls LevelUpByUse.
    if (usesPerLevel > 0 && m_skillExp[combo.code] >= usesPerLevel) LevelUpByUse(combo.code);
}

// Codes 80 to 84 belong to the left button and 85 to 89 to the right, and only when the skill is a
// combo. The left default of 90 is thus not a charge skill.
bool CMainRole::IsLeftChargeSkill(int32_t skillCode) const
{
    const SkillData* skill = GetSkill(skillCode);
    return skill && skill->skillCase == kComboSkillCase && skillCode >= 80 && skillCode <= 84;
}

bool CMainRole::IsRightChargeSkill(int32_t skillCode) const
{
    const SkillData* skill = GetSkill(skillCode);
    return skill && skill->skillCase == kComboSkillCase && skillCode >= 85 && skillCode <= 89;
}

// Reads the game data instead of asking GetSkill, so the answer does not depend on what the hero
// has.
bool CMainRole::IsPassiveSkill(int32_t skillCode)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const SkillData* skill = data ? data->FindSkillData(skillCode, 1) : nullptr;
    return skill && (skill->skillCase == 100 || skill->skillCase == 1 || skill->skillCase == 99);
}

