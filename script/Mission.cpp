/*
 * Runs one mission from start to payment and builds the texts shown for it. Start copies the table
 * row and picks the event to listen for, Activate sets the starting progress and total, and from
 * then on OnNotify turns reported events into a delta that passes RunFilter and reaches Advance.
 * Advance and Complete move the state between active and solved and report to the parent mission,
 * which recounts its sub-missions in its own OnNotify. Pay ends the chain and works only from the
 * solved state. Missions refer to each other by code and are looked up through the manager at each
 * use, so no pointer to another mission is stored.
 */
#include "script/Mission.h"

#include <algorithm>
#include <climits>

#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionHost.h"
#include "script/MissionManager.h"
#include "script/ScriptSlot.h"

namespace {

// Composite missions that list each other stop describing themselves here.
constexpr int32_t kMaxObjectiveDepth = 8;
// Sub-missions listed in one objective line at the most: missions that list
// each other again and again would otherwise grow it without bound.
constexpr int32_t kMaxObjectiveEntries = 64;

// Callers add in 64 bits and clamp here, since signed 32-bit overflow is undefined: INT32_MAX plus
// 1 stays INT32_MAX.
int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

const std::string& Content(int32_t id)
{
    // Static, so that the reference returned without a manager stays valid after the call.
    static const std::string kEmpty;
    const CMissionManager* manager = GetMissionManager();
    return manager ? manager->GetMissionContent(id) : kEmpty;
}

CMission* Taken(int32_t code)
{
    CMissionManager* manager = GetMissionManager();
    return manager ? manager->GetMissionPtr(code) : nullptr;
}

// The listen kind of cases 0 to 9.
constexpr int32_t kCaseKinds[10] = {kConditionKillEnemy,  kConditionGetItem,    kConditionSkillLevel,
                                    kConditionLevelUp,    kConditionTalkToNpc,  kConditionFlagChanged,
                                    kConditionMapChanged, kConditionEachFrame,  kConditionEachFrame,
                                    kConditionGetSoul};

// Declared ahead because it and SubMissionList call each other.
std::string ObjectiveText(const CMission& mission, int32_t depth, int32_t& entries);

// The counter entries is one reference shared by the whole recursion, so the cap holds for the
// complete line and not for each level. The depth limit alone would still let the text multiply at
// every level.
std::string SubMissionList(const CMission& mission, int32_t depth, int32_t& entries)
{
    std::string text;
    bool first = true;
    for (int32_t i = 0; i < MissionData::kParams; ++i) {
        const int32_t code = mission.GetParam(i);
        const CMission* sub = code == -1 ? nullptr : Taken(code);
        // IsActive is false for locked missions, so the closed steps of a case 11 or 12 mission
        // stay out of the list, while solved and paid ones remain in it.
        if (!sub || !sub->IsActive()) continue;
        if (++entries > kMaxObjectiveEntries) break;
        text += first ? Content(90) : Content(88) + Content(89);
        first = false;
        text += sub->GetContentText() + Content(89) + ObjectiveText(*sub, depth + 1, entries);
    }
    return text;
}

std::string ObjectiveText(const CMission& mission, int32_t depth, int32_t& entries)
{
    if (depth > kMaxObjectiveDepth) return std::string();
    // Tested before the case, so a solved composite shows the short solved text instead of its
    // list, and cases 4, 5, 6 and 8, which have no counter line, still show that they are solved.
    if (mission.IsSolved()) return Content(86) + Content(2) + Content(87);
    const int32_t missionCase = mission.GetCase();
    if (mission.IsComposite()) return SubMissionList(mission, depth, entries);
    if (missionCase == 4 || missionCase == 5 || missionCase == 6 || missionCase == 8) return std::string();
    const CMissionHost& host = GetMissionHost();
    const int32_t target = mission.GetTarget();
    std::string text;
    if (target != -1) {
        if (missionCase == 0 || missionCase == 3) text += host.GetRoleName(target);
        else if (missionCase == 1) text += host.GetItemName(target);
        else if (missionCase == 9) text += host.GetSoulName(target);
        else if (missionCase == 2) text += host.GetSkillName(target);
    } else if (missionCase == 2) {
        text += Content(13);
    }
    if (missionCase == 2 || missionCase == 3) text += Content(11);
    if (missionCase == 7) text += Content(12);
    // The counter: progress 3 of 10 gives text 86, "3", text 82, "10", text 87.
    return text + Content(86) + std::to_string(mission.GetProgress()) + Content(82) +
           std::to_string(mission.GetTotal()) + Content(87);
}

} // namespace

bool CMission::Start(int32_t code, const MissionData* data)
{
    if (m_state != kMissionNotStarted || !data || data->missionCase < 0 || data->missionCase > kLastCase) return false;
    m_code = code;
    m_data = *data;
    if (IsComposite()) {
        // A composite listens for its own code: NotifyParent of a sub-mission sends the parent's
        // code as the value, which OnNotify compares with this target.
        m_listenKind = kConditionMissionState;
        m_target = code;
    } else {
        m_listenKind = kCaseKinds[m_data.missionCase];
        m_target = m_data.params[0];
    }
    m_description.clear();
    // Only ids above 100 are looked up; 1 to 100 leave the description empty, and 0 builds one
    // from the map name for case 6 with a target.
    if (m_data.description > 100) {
        m_description = Content(m_data.description);
    } else if (m_data.description == 0 && m_data.missionCase == 6 && m_target != -1) {
        m_description = Content(10) + Content(83) + GetMissionHost().GetMapName(m_target) + Content(84);
    }
    m_state = kMissionNew;
    return true;
}

int32_t CMission::MeasureProgress() const
{
    const CMissionHost& host = GetMissionHost();
    switch (m_data.missionCase) {
    case 1: return host.GetHeroItemCount(m_target);
    case 2: return host.GetHeroSkillLevel(m_target);
    case 3: return host.GetRoleLevel(m_target);
    case 5: {
        const CEventFlagManager* flags = GetEventFlagManager();
        // Without a flag manager the value counts as 0, which can still lie in the range. Both
        // bounds belong to it: with 2 and 4, the values 2, 3 and 4 give 1.
        const int32_t value = flags ? flags->GetEventFlagValue(m_target) : 0;
        return value >= m_data.params[1] && value <= m_data.params[2] ? 1 : 0;
    }
    case 9: return host.GetHeroSoulCount(m_target);
    default: return 0;
    }
}

// Case 10 counts every solved entry, case 11 only those before the first unsolved one, and case 12
// stops at the first solved one, so it gives 0 or 1. With sub-missions A, B, C of which A and C
// are solved, the results are 2, 1 and 1.
int32_t CMission::CountSolvedSubMissions() const
{
    int32_t solved = 0;
    for (int32_t i = 0; i < MissionData::kParams; ++i) {
        const int32_t code = m_data.params[i];
        if (code == -1) continue;
        const CMission* sub = Taken(code);
        const bool isSolved = sub && sub != this && sub->IsSolved();
        if (isSolved) ++solved;
        if (m_data.missionCase == 12 && isSolved) break;
        if (m_data.missionCase == 11 && !isSolved) break;
    }
    return solved;
}

void CMission::Activate(uint32_t now)
{
    if (m_state != kMissionNew) return;
    const int32_t missionCase = m_data.missionCase;
    // What the hero already has counts at once. With target -1 there is nothing to measure, so
    // counting starts at 0.
    m_progress = m_target != -1 ? MeasureProgress() : 0;
    switch (missionCase) {
    case 5: m_total = 1; break;
    case 7: m_total = m_data.params[0]; break;
    case 8: m_total = kTimerTotal; break;
    case 10:
    case 11:
        // A case 10 or 11 mission whose entries are all -1 gets total 0 and is therefore solved at
        // the end of Activate.
        m_total = static_cast<int32_t>(
            std::count_if(std::begin(m_data.params), std::end(m_data.params), [](int32_t p) { return p != -1; }));
        break;
    case 12: m_total = 1; break;
    default: m_total = m_data.params[1]; break;
    }
    m_startTime = m_updateTime = now;
    m_deadline = missionCase == 7 || missionCase == 8 ? now + static_cast<uint32_t>(m_data.params[0]) : 0;
    // Runs while the state is still new, so an Advance or Complete called from the script function
    // has no effect yet.
    RunFunction(m_data.onActivate);
    m_state = kMissionActive;
    PostStateChange(m_data.noticeReceive, MissionNotice::kReceived, m_progress);
    if (IsComposite()) {
        CMissionManager* manager = GetMissionManager();
        for (int32_t i = 0; i < MissionData::kParams && manager; ++i) {
            const int32_t code = m_data.params[i];
            if (code == -1) continue;
            manager->StartMission(code);
            // A mission never becomes its own parent: it would report to itself.
            CMission* sub = code == m_code ? nullptr : manager->GetMissionPtr(code);
            if (sub) sub->SetParent(m_code);
            // Case 11 goes step by step: only its first entry starts here, the later ones start in
            // Advance.
            if (missionCase == 11) break;
        }
        // Counted again after the loop because a sub-mission may be solved already, and its parent
        // is set here only after StartMission has returned.
        m_progress = CountSolvedSubMissions();
    }
    if (const CMissionManager* manager = GetMissionManager()) m_takenOrder = manager->GetTakenCounter();
    if (m_progress >= m_total) Complete();
}

void CMission::OnNotify(uint32_t time, int32_t value)
{
    if (m_state != kMissionActive && m_state != kMissionSolved) return;
    // Set before the value is compared, so an event for another target also moves the update time.
    m_updateTime = time;
    int32_t delta = 0;
    const int32_t missionCase = m_data.missionCase;
    if (m_listenKind == kConditionEachFrame) {
        if (missionCase == 7) {
            // This equals the time since activation. With a length of 3000 started at 10000 the
            // deadline is 13000; at 11000 the progress is 3000 + 11000 - 13000 = 1000. It is
            // written directly, without filter, Advance or progress notice.
            m_progress = Saturate(int64_t(m_total) + int64_t(time) - int64_t(m_deadline));
            if (time >= m_deadline) Complete();
            return;
        }
        if (missionCase != 8 || time < m_deadline) return;
        // The delta is the whole time since the last tick, including the delay of the frame. With
        // a period of 500 and a deadline of 1500, a call at 1520 adds 520 and sets the next
        // deadline to 2020. The deadline moves before the filter runs, so a refused tick is not
        // tried again until the next period.
        delta = Saturate(int64_t(time) - int64_t(m_deadline) + m_data.params[0]);
        m_deadline = time + static_cast<uint32_t>(m_data.params[0]);
    } else if (m_target == -1) {
        delta = 1;
    } else {
        if (value != m_target) return;
        switch (missionCase) {
        case 0:
        case 4:
        case 6: delta = 1; break;
        case 1:
        case 2:
        case 3:
        // The difference to the measured value, which may be negative: a report that finds 4 items
        // where 5 were counted gives -1, and Advance can reopen a solved mission.
        case 9: delta = Saturate(int64_t(MeasureProgress()) - m_progress); break;
        // Adds 1 for a change that leaves the flag in range and 0 otherwise, so leaving the range
        // does not take progress back.
        case 5: delta = MeasureProgress(); break;
        case 10:
        case 11:
        case 12: delta = Saturate(int64_t(CountSolvedSubMissions()) - m_progress); break;
        default: break;
        }
    }
    if (!RunFilter(value, delta)) return;
    Advance(delta);
}

void CMission::Advance(int32_t n)
{
    if (n == 0 || (m_state != kMissionActive && m_state != kMissionSolved)) return;
    const int32_t old = m_progress;
    m_progress = Saturate(int64_t(m_progress) + n);
    // A loss stops at 0: 2 minus 5 gives 0. A progress that was already negative stays where it
    // was instead of sinking further.
    if (n < 0 && m_progress < 0) m_progress = std::min(old, 0);
    // A solved mission that stays at or above its total posts no further progress notices.
    if (!(m_state == kMissionSolved && m_progress >= m_total))
        PostStateChange(m_data.noticeProgress, MissionNotice::kProgress, old);
    if (m_data.missionCase == 11 || m_data.missionCase == 12) {
        CMissionManager* manager = GetMissionManager();
        int32_t index = 0;
        for (int32_t i = 0; i < MissionData::kParams && manager; ++i) {
            const int32_t code = m_data.params[i];
            if (code == -1) continue;
            CMission* sub = code == m_code ? nullptr : manager->GetMissionPtr(code);
            if (code == m_code) {
                ++index;
                continue;
            }
            // All alternatives are opened again, which matters when the solved one falls back and
            // progress returns to 0. If the total is reached, Complete below locks the unsolved
            // ones.
            if (m_data.missionCase == 12) {
                if (sub) sub->Lock(false);
                continue;
            }
            // The index counts entries other than -1. At progress 1 the first two are open,
            // started if not yet taken, and an active third is locked; falling back from 2 to 1
            // locks that third one again.
            if (m_progress >= index) {
                if (!sub) {
                    manager->StartMission(code);
                    sub = manager->GetMissionPtr(code);
                } else {
                    sub->Lock(false);
                }
                if (sub) sub->SetParent(m_code);
            } else if (sub && sub->IsActive()) {
                sub->Lock(true);
            }
            ++index;
        }
    }
    if (m_progress < m_total) {
        if (m_state == kMissionSolved) m_state = kMissionActive;
    } else {
        Complete();
    }
    // May follow the report Complete has just made. A parent that has already recounted gets a
    // delta of 0, which its Advance ignores.
    NotifyParent();
}

void CMission::Complete()
{
    if (m_state != kMissionActive) return;
    // Set before the solve function runs, so a Complete called from that function returns at once
    // and a Pay is accepted.
    m_state = kMissionSolved;
    RunFunction(m_data.onSolve);
    PostStateChange(m_data.noticeSolve, MissionNotice::kSolved, m_progress);
    if (m_data.missionCase == 12) {
        for (int32_t code : m_data.params) {
            // Once one alternative is solved the others are locked, and OnNotify ignores events
            // for a locked mission.
            CMission* sub = code == -1 || code == m_code ? nullptr : Taken(code);
            if (sub && !sub->IsSolved()) sub->Lock(true);
        }
    }
    NotifyParent();
}

void CMission::Pay()
{
    if (m_state != kMissionSolved) return;
    // Paid before the pay function runs: a function that pays again finds
    // the mission paid and pays nothing twice.
    m_state = kMissionPaid;
    if (CMissionManager* manager = GetMissionManager()) m_paidOrder = manager->NextPaidOrder();
    CMissionHost& host = GetMissionHost();
    host.ChangeHeroMoney(m_data.money);
    host.AddHeroExp(m_data.exp);
    RunFunction(m_data.onPay);
}

void CMission::Lock(bool lock)
{
    // A second lock must not overwrite the saved state, or unlocking would restore "locked" and
    // the real state would be lost.
    if (lock && m_state != kMissionLocked) {
        m_savedState = m_state;
        m_state = kMissionLocked;
    } else if (!lock && m_state == kMissionLocked) {
        m_state = m_savedState;
        m_savedState = 0;
    }
}

bool CMission::IsSolved() const
{
    const int32_t state = m_state == kMissionLocked ? m_savedState : m_state;
    return state == kMissionSolved || state == kMissionPaid;
}

bool CMission::IsPaid() const
{
    return m_state == kMissionPaid || (m_state == kMissionLocked && m_savedState == kMissionPaid);
}

void CMission::PostStateChange(int32_t mode, int32_t stateKind, int32_t old)
{
    if (mode == 0) return;
    if (CMissionManager* manager = GetMissionManager())
        manager->PostNotice(mode, MissionNotice{m_code, stateKind, old, m_progress});
}

// Judged against the mission as it is now, not as it was when posted. If progress goes from 3 to 4
// to 5 before the first notice is read, that one carries 4, no longer matches and gets mode 0.
int32_t CMission::GetNoticeMode(const MissionNotice& notice) const
{
    switch (notice.stateKind) {
    case MissionNotice::kReceived: return m_state > kMissionNew ? m_data.noticeReceive : 0;
    case MissionNotice::kProgress:
        return m_progress == notice.newValue && notice.oldValue != notice.newValue ? m_data.noticeProgress : 0;
    case MissionNotice::kSolved: return IsSolved() ? m_data.noticeSolve : 0;
    default: return 0;
    }
}

std::string CMission::BuildNoticeText(const MissionNotice& notice, int32_t mode) const
{
    if (mode != 1 && mode != 2) return std::string();
    const std::string title = m_data.title > 0 ? Content(80) + Content(m_data.title) + Content(81) : std::string();
    switch (notice.stateKind) {
    case MissionNotice::kReceived:
        // The mode changes only the received notice: 2 shows the description, 1 a short line with
        // the title. The other kinds read the same in both modes.
        if (mode == 2) return m_description;
        return Content(4) + (m_data.title > 0 ? Content(85) + title : std::string());
    case MissionNotice::kProgress:
        return Content(1) + title + Content(3) + std::to_string(notice.newValue) + Content(82) +
               std::to_string(m_total);
    case MissionNotice::kSolved: return Content(1) + title + Content(2);
    default: return std::string();
    }
}

std::string CMission::GetContentText() const
{
    return m_data.title > 0 ? Content(m_data.title) : std::string();
}

std::string CMission::GetObjectiveText() const
{
    int32_t entries = 0;
    return ObjectiveText(*this, 0, entries);
}

MissionRecord CMission::GetRecord() const
{
    // Filled by position, so the order must follow the fields of MissionRecord; two swapped
    // int32_t values would compile without a warning.
    return MissionRecord{m_code,     m_state,     m_savedState, m_progress,   m_total,
                         m_startTime, m_updateTime, m_deadline, m_takenOrder, m_paidOrder};
}

// Start must have run first: the record holds neither table row, target, listen kind nor parent,
// and its code is not applied. No script function runs and no notice is posted.
void CMission::Restore(const MissionRecord& record)
{
    m_state = std::clamp(record.state, int32_t(kMissionNotStarted), int32_t(kMissionLocked));
    m_savedState = std::clamp(record.savedState, int32_t(kMissionNotStarted), int32_t(kMissionLocked));
    m_progress = record.progress;
    m_total = record.total;
    m_startTime = record.startTime;
    m_updateTime = record.updateTime;
    m_deadline = record.deadline;
    m_takenOrder = record.takenOrder;
    m_paidOrder = record.paidOrder;
}

void CMission::RunFunction(const std::string& name) const
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (name.empty() || !scripts || !scripts->HasScript(ScriptSlot::kMissionFunctions)) return;
    scripts->CallVoid1A(ScriptSlot::kMissionFunctions, name.c_str(), m_code);
}

// Without a filter name or the script, every step is accepted. The filter is also asked when the
// delta is 0.
bool CMission::RunFilter(int32_t value, int32_t delta) const
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (m_data.filter.empty() || !scripts || !scripts->HasScript(ScriptSlot::kMissionFunctions)) return true;
    return scripts->CallBool3B(ScriptSlot::kMissionFunctions, m_data.filter.c_str(), m_code, value, delta);
}

void CMission::NotifyParent() const
{
    if (m_parent == -1) return;
    if (CMissionManager* manager = GetMissionManager()) manager->Notify(kConditionMissionState, m_parent);
}
