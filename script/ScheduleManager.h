// CScheduleManager: cut-scenes written by scripts as a list of timed
// commands (walk a role, play or freeze an animation, move, attach or zoom
// the camera, run a script function, show a 2-D effect, wait, turn a role,
// show a dialog). Scripts queue them through the class "CScheduleManager"
// ("MyScheduleManager"). A sequence first stops the hero's party and waits
// for the start delay of the formula "ScheduleStartingDelay" (the halt flag
// is set meanwhile), then switches the game to the cut-scene state (3) and
// starts at most one command per frame as the times allow; a command with
// time -1 blocks the queue until it is done. When everything is done it
// calls "OnScheduleOver" in the map script and the name-title script and,
// unless they queued more, gives the camera back to the hero, restores the
// play state and asks for an autosave.
//
// Times are game time (ms). The game area makes the manager when absent and
// resets it when a game ends; the application deletes it at exit
// (GetScheduleManager finds it meanwhile). Reaches the running game through
// the story host. Main thread only.
#pragma once
#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "engine/app/Singleton.h"

struct lua_State;

struct ScheduleCommand {
    enum Kind : int32_t {
        kGoToPos = 0,
        kPlayAction = 1,
        kHoldAction = 2,
        kCameraToPos = 3,
        kCameraToRole = 4,
        kCameraZoom = 5,
        kRunFunction = 7,
        kAddEffect = 8,
        kWait = 9,
        kTurn = 10,
        kAddDialog = 11,
    };
    int32_t kind = kWait;
    int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
    std::string name;
    int32_t time = 0;   // ms the next command waits after this one starts; -1 until it is done
};

class CScheduleManager : public Singleton<CScheduleManager> {
public:
    // A walk that stands still away from its goal is sent once more and
    // ends after this long.
    static constexpr uint32_t kStandStillGiveUp = 100;
    static constexpr int32_t kArrivedDistance = 10;

    // ---- The script methods (the last argument is the time).
    void SetRoleGoToPos(int32_t role, int32_t x, int32_t y, int32_t walk, int32_t time);
    void SetRolePlayAction(int32_t role, int32_t action, int32_t time);
    void SetRoleHoldAction(int32_t role, int32_t hold, int32_t time);
    void SetCamaraMoveToPos(int32_t x, int32_t y, int32_t atOnce, int32_t time);
    void SetCamaraMoveToRole(int32_t role, int32_t snap, int32_t time);
    void SetCamaraZoomInOut(int32_t zoomTime, int32_t percent, int32_t time);
    void RunGlobalLuaScriptFunction(const char* name);
    void RunMapLuaScriptFunction(const char* name);
    void RunNameTitleLuaScriptFunction(const char* name);
    void AddEffect(int32_t effect, int32_t x, int32_t y, int32_t time);
    void Wait(int32_t time);
    void SetRoleTowards(int32_t role, int32_t a, int32_t b, int32_t immediate, int32_t time);
    void AddDialog(int32_t dialog, int32_t time);

    void AddCommand(const ScheduleCommand& command) { m_pending.push_back(command); }

    // The game step (before the story flags are applied).
    void Update();
    // Every command and timer dropped (a game ends).
    void Reset();
    // The hero's party may give way to a cut-scene (the icon message box
    // is not shown).
    bool CanStart() const;
    void StopPlayerParty();

    const std::list<ScheduleCommand>& GetPending() const { return m_pending; }
    const std::list<ScheduleCommand>& GetRunning() const { return m_running; }
    bool IsBlocked() const { return m_blocked; }
    bool IsStarted() const { return m_started; }
    uint32_t GetNextStartTime() const { return m_nextStart; }
    uint32_t GetSequenceStart() const { return m_sequenceStart; }
    int32_t GetStartDelay() const { return m_startDelay; }

    // The class "CScheduleManager" and, when the instance exists, the global
    // "MyScheduleManager".
    static void RegisterInterface(lua_State* state);

private:
    void StartNextCommand(uint32_t now);
    void StartCommand(ScheduleCommand& command);
    static bool IsWatched(const ScheduleCommand& command);
    bool IsCommandDone(ScheduleCommand& command, uint32_t now);
    void UpdateRunningCommands(uint32_t now);
    void RunFunction(int32_t slot, const char* name);
    // The next start moves to now + time when that is later.
    void RaiseNextStart(uint32_t now, int32_t time);

    std::list<ScheduleCommand> m_pending;
    std::list<ScheduleCommand> m_running;
    uint32_t m_nextStart = 0;
    bool m_blocked = false;
    bool m_started = false;
    uint32_t m_sequenceStart = 0;
    int32_t m_startDelay = 0;
    // Roles whose animation a command froze.
    std::set<int32_t> m_frozen;
};

CScheduleManager* GetScheduleManager();
