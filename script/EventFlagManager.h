// CEventFlagManager: the story flags, 1000 integers (0 to 999) that the
// scripts and the game data use as the memory of the story. Reads see the
// applied values; writes from the scripts wait in a queue (one pending value
// per flag) until the frame applies them in ascending flag order, announcing
// every real change to the scripts ("OnFlagChange" in the global, map and
// name-title slots) and to the missions. Flags 800 to 999 belong to the
// current map and are cleared on every map change; a change of flags 61 to
// 65 (the emotions) also reaches the name-title script's "ChangeEmotion".
//
// Indices outside 0 to 999 read as 0 and are not stored. One instance
// (GetEventFlagManager), made when a game area is made and deleted with it.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>

struct lua_State;

class CEventFlagManager {
public:
    static constexpr int32_t kFlagCount = 1000;
    static constexpr int32_t kFirstTemporary = 800;
    static constexpr int32_t kFirstEmotion = 61;
    static constexpr int32_t kLastEmotion = 65;
    // Changes applied in one frame at most; hooks that keep queuing changes
    // leave the rest for the next frame.
    static constexpr int32_t kMaxChangesPerFrame = 10000;

    // Called with (CMissionManager::kFlagChanged, flag index) for each
    // applied change.
    using MissionNotifier = std::function<void(int32_t kind, int32_t flag)>;

    CEventFlagManager();
    ~CEventFlagManager();
    CEventFlagManager(const CEventFlagManager&) = delete;
    CEventFlagManager& operator=(const CEventFlagManager&) = delete;

    int32_t GetEventFlagValue(int32_t index) const;
    // Queues the value (a later write in the same frame replaces it).
    void SetEventFlagValue(int32_t index, int32_t value);
    // One more than the pending value, or than the applied one.
    void AddOneToEventFlagValue(int32_t index);
    // Writes the applied value at once, unannounced (loading a game).
    void SetFlagDirect(int32_t index, int32_t value);
    // Flags 800 to 999 become 0 and lose their pending writes, unannounced.
    void ClearTemporaryFlags();
    // The frame's application of the queue (see above).
    void ApplyPendingChanges();

    const std::map<int32_t, int32_t>& GetPendingChanges() const { return m_pending; }
    void SetMissionNotifier(MissionNotifier notifier) { m_notifier = std::move(notifier); }

    // The class "CEventFlagManager" and, when the instance exists, the
    // global "MyEventFlagManager".
    static void RegisterInterface(lua_State* state);

private:
    static bool IsValid(int32_t index) { return index >= 0 && index < kFlagCount; }

    std::array<int32_t, kFlagCount> m_values{};
    std::map<int32_t, int32_t> m_pending;
    MissionNotifier m_notifier;
};

CEventFlagManager* GetEventFlagManager();
