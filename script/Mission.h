// CMission: one taken mission. It listens to one kind of game event (by its
// case), counts its progress towards a total, is solved when the progress
// reaches it, is paid once on request and can be locked and unlocked. It
// runs the mission script's functions at its turning points and posts its
// notices to the mission manager. Composite missions (cases 10 to 12) start
// their sub-missions and count them.
//
// Held by the manager through a shared pointer and shared with the scripts
// as the class "CMission". It keeps its own copy of its table row, so a
// script that holds it past the manager's life reads no freed memory; every
// step that needs the manager finds it through GetMissionManager and does
// nothing without one. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "script/MissionTables.h"

// The conditions a mission can listen to (the kind of CMissionManager::Notify).
enum MissionConditionKind : int32_t {
    kConditionKillEnemy = 0,
    kConditionGetItem = 1,
    kConditionSkillLevel = 2,
    kConditionLevelUp = 3,
    kConditionTalkToNpc = 4,
    kConditionFlagChanged = 5,
    kConditionEachFrame = 6,
    kConditionMapChanged = 7,
    kConditionGetSoul = 8,
    kConditionMissionState = 9,
};

enum MissionState : int32_t {
    kMissionNotStarted = 0,
    kMissionNew = 1,
    kMissionActive = 2,
    kMissionSolved = 3,
    kMissionPaid = 4,
    kMissionLocked = 5,
};

// A notice waiting in one of the manager's queues.
struct MissionNotice {
    enum : int32_t { kReceived = 1, kProgress = 2, kSolved = 3 };
    int32_t code = -1;
    int32_t stateKind = 0;
    int32_t oldValue = 0;
    int32_t newValue = 0;   // the progress when posted
};

// What a save keeps of a mission.
struct MissionRecord {
    int32_t code = -1;
    int32_t state = 0;
    int32_t savedState = 0;
    int32_t progress = 0;
    int32_t total = 1;
    uint32_t startTime = 0;
    uint32_t updateTime = 0;
    uint32_t deadline = 0;
    int32_t takenOrder = 0;
    int32_t paidOrder = 0;
};

class CMission {
public:
    static constexpr int32_t kLastCase = 12;
    // The total of a repeating timer (case 8).
    static constexpr int32_t kTimerTotal = 9999999;

    // False (nothing changes) unless the mission is not started, has data
    // and a case of 0 to 12. Sets the listen kind, the target and the
    // description; the state becomes new.
    bool Start(int32_t code, const MissionData* data);
    // Only a new mission: the start progress, total and times, the
    // activation function, the received notice; composite missions start
    // their sub-missions. A mission whose progress already reaches its
    // total is solved at once.
    void Activate(uint32_t now);
    // Only active and solved missions: a reported event of the listened
    // kind with its value.
    void OnNotify(uint32_t time, int32_t value);
    // Ignored for 0 and outside the active and solved states.
    void Advance(int32_t n);
    // Only an active mission becomes solved.
    void Complete();
    // Only a solved mission is paid (once): money, experience, the pay function.
    void Pay();
    void Lock(bool lock);

    // The notice mode a posted notice has now (0: it shows nothing).
    int32_t GetNoticeMode(const MissionNotice& notice) const;
    // The rich text of a notice shown in the mode (1 pop, 2 slide).
    std::string BuildNoticeText(const MissionNotice& notice, int32_t mode) const;
    // The title (empty without one).
    std::string GetContentText() const;
    // The objective line the mission window shows.
    std::string GetObjectiveText() const;
    const std::string& GetDescription() const { return m_description; }

    int32_t GetCode() const { return m_code; }
    const MissionData& GetData() const { return m_data; }
    int32_t GetType() const { return m_data.type; }
    int32_t GetCase() const { return m_data.missionCase; }
    int32_t GetParam(int32_t i) const { return i >= 0 && i < MissionData::kParams ? m_data.params[i] : 0; }
    int32_t GetListenKind() const { return m_listenKind; }
    int32_t GetProgress() const { return m_progress; }
    void SetProgress(int32_t progress) { m_progress = progress; }
    int32_t GetTotal() const { return m_total; }
    void SetTotal(int32_t total) { m_total = total; }
    int32_t GetState() const { return m_state; }
    int32_t GetSavedState() const { return m_savedState; }
    int32_t GetTarget() const { return m_target; }
    int32_t GetParent() const { return m_parent; }
    void SetParent(int32_t parent) { m_parent = parent; }
    uint32_t GetStartTime() const { return m_startTime; }
    uint32_t GetUpdateTime() const { return m_updateTime; }
    uint32_t GetDeadline() const { return m_deadline; }
    int32_t GetTakenOrder() const { return m_takenOrder; }
    int32_t GetPaidOrder() const { return m_paidOrder; }

    // Solved or paid, also while locked.
    bool IsSolved() const;
    bool IsPaid() const;
    bool IsLocked() const { return m_state == kMissionLocked; }
    bool IsActive() const { return m_state != kMissionNotStarted && m_state != kMissionLocked; }
    bool IsComposite() const { return m_data.missionCase >= 10 && m_data.missionCase <= kLastCase; }

    MissionRecord GetRecord() const;
    // A loaded game's values over a started mission.
    void Restore(const MissionRecord& record);

private:
    // The hero's count or level a case 1, 2, 3, 5 or 9 mission measures.
    int32_t MeasureProgress() const;
    // Solved sub-missions as the composite case counts them.
    int32_t CountSolvedSubMissions() const;
    void PostStateChange(int32_t mode, int32_t stateKind, int32_t old);
    void RunFunction(const std::string& name) const;
    bool RunFilter(int32_t value, int32_t delta) const;
    void NotifyParent() const;

    int32_t m_code = -1;
    MissionData m_data;
    std::string m_description;
    int32_t m_listenKind = -1;
    int32_t m_progress = 0;
    int32_t m_total = 1;
    int32_t m_state = kMissionNotStarted;
    int32_t m_savedState = 0;
    int32_t m_target = -1;
    int32_t m_parent = -1;
    uint32_t m_startTime = 0;
    uint32_t m_updateTime = 0;
    uint32_t m_deadline = 0;
    int32_t m_takenOrder = 0;
    int32_t m_paidOrder = 0;
};
