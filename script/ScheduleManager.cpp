/*
 * Plays a story sequence: the script methods only queue commands, and each Update starts at most
 * one of them and then looks at those still running. Before the first one, StartNextCommand holds
 * the sequence until the party rests and a start delay is over. A command's time is the least wait
 * before the next start, or -1 to block the queue until the command is done. Once nothing is
 * queued or running and the effects are over, Update calls the scripts' end hooks and gives camera
 * and state back to the game.
 */
#include "script/ScheduleManager.h"

#include "engine/graphics/GraphicsManager.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "script/StoryHost.h"

CScheduleManager* GetScheduleManager() { return CScheduleManager::GetSingletonPtr(); }

namespace {

ScheduleCommand Command(int32_t kind, int32_t time, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0)
{
    ScheduleCommand command;
    command.kind = kind;
    command.p1 = p1;
    command.p2 = p2;
    command.p3 = p3;
    command.p4 = p4;
    command.time = time;
    return command;
}

bool IsDialogOver()
{
    // Without a board a dialog counts as over, so a command waiting for one cannot block the
    // sequence.
    const CDialogBoard* board = GetDialogBoard();
    return !board || board->IsDialogOver();
}

} // namespace

// ---- The script methods ------------------------------------------------------------

void CScheduleManager::SetRoleGoToPos(int32_t role, int32_t x, int32_t y, int32_t walk, int32_t time)
{
    AddCommand(Command(ScheduleCommand::kGoToPos, time, role, x, y, walk));
}

void CScheduleManager::SetRolePlayAction(int32_t role, int32_t action, int32_t time)
{
    AddCommand(Command(ScheduleCommand::kPlayAction, time, role, action));
}

void CScheduleManager::SetRoleHoldAction(int32_t role, int32_t hold, int32_t time)
{
    // A hold has no end to wait for, so -1 becomes 0 and does not block the queue.
    AddCommand(Command(ScheduleCommand::kHoldAction, time == -1 ? 0 : time, role, hold));
}

void CScheduleManager::SetCamaraMoveToPos(int32_t x, int32_t y, int32_t atOnce, int32_t time)
{
    AddCommand(Command(ScheduleCommand::kCameraToPos, time, x, y, atOnce));
}

void CScheduleManager::SetCamaraMoveToRole(int32_t role, int32_t snap, int32_t time)
{
    AddCommand(Command(ScheduleCommand::kCameraToRole, time, role, snap));
}

void CScheduleManager::SetCamaraZoomInOut(int32_t zoomTime, int32_t percent, int32_t time)
{
    AddCommand(Command(ScheduleCommand::kCameraZoom, time, zoomTime, percent));
}

void CScheduleManager::RunGlobalLuaScriptFunction(const char* name)
{
    // The slot travels in p1. The time -1 keeps the next command back until the dialogs the
    // function may open are over.
    ScheduleCommand command = Command(ScheduleCommand::kRunFunction, -1, ScriptSlot::kGlobalEvents);
    command.name = name ? name : "";
    AddCommand(command);
}

void CScheduleManager::RunMapLuaScriptFunction(const char* name)
{
    ScheduleCommand command = Command(ScheduleCommand::kRunFunction, -1, ScriptSlot::kMap);
    command.name = name ? name : "";
    AddCommand(command);
}

void CScheduleManager::RunNameTitleLuaScriptFunction(const char* name)
{
    ScheduleCommand command = Command(ScheduleCommand::kRunFunction, -1, ScriptSlot::kNameTitle);
    command.name = name ? name : "";
    AddCommand(command);
}

void CScheduleManager::AddEffect(int32_t effect, int32_t x, int32_t y, int32_t time)
{
    AddCommand(Command(ScheduleCommand::kAddEffect, time, effect, x, y));
}

// Starting it does nothing; its time alone delays the next command. A negative time becomes 0 so
// that -1 cannot block.
void CScheduleManager::Wait(int32_t time) { AddCommand(Command(ScheduleCommand::kWait, time < 0 ? 0 : time)); }

void CScheduleManager::SetRoleTowards(int32_t role, int32_t a, int32_t b, int32_t immediate, int32_t time)
{
    AddCommand(Command(ScheduleCommand::kTurn, time, role, a, b, immediate));
}

void CScheduleManager::AddDialog(int32_t dialog, int32_t time)
{
    AddCommand(Command(ScheduleCommand::kAddDialog, time, dialog));
}

// ---- The sequence ----------------------------------------------------------------------

void CScheduleManager::Reset()
{
    // Clears only the manager's own state: the host's play state, halt flag and paused animations
    // stay as they are.
    m_pending.clear();
    m_running.clear();
    m_nextStart = 0;
    m_blocked = false;
    m_started = false;
    m_sequenceStart = 0;
    m_startDelay = 0;
    m_frozen.clear();
}

bool CScheduleManager::CanStart() const
{
    const CStoryHost& host = GetStoryHost();
    return !host.IsIconMessageShown() && host.IsPartyAtRest();
}

void CScheduleManager::StopPlayerParty() { GetStoryHost().StopParty(); }

void CScheduleManager::Update()
{
    CStoryHost& host = GetStoryHost();
    if (host.GetPlayState() == 2 || host.IsMenuOpen()) return;
    const uint32_t now = CurrentGameTime();
    // The comparison is strict, so a command due exactly now waits for a later tick.
    if (!m_pending.empty() && !m_blocked && m_nextStart < now) StartNextCommand(now);
    UpdateRunningCommands(now);
    // Play state 3 is set when the first command starts, so an idle manager stops here and does
    // not run the end hooks again and again.
    if (!m_pending.empty() || !m_running.empty() || !host.AreEffectsOver() || host.GetPlayState() != 3) return;
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) {
        for (const int32_t slot : {ScriptSlot::kMap, ScriptSlot::kNameTitle})
            if (scripts->HasScript(slot)) scripts->CallFunction(slot, "OnScheduleOver");
    }
    // The hooks may have queued a new sequence.
    if (!m_pending.empty() || !m_running.empty()) return;
    // Reached only when the hooks queued nothing. If they did, m_started stays set and the new
    // commands follow on without another start delay.
    m_sequenceStart = 0;
    m_started = false;
    host.CameraFollowRole(host.GetHeroId(), true);
    host.RestoreLastState();
    host.RequestAutoSave();
}

void CScheduleManager::StartNextCommand(uint32_t now)
{
    CStoryHost& host = GetStoryHost();
    if (!m_started) {
        if (m_sequenceStart == 0) {
            // 0 means that no sequence has begun, so a clock at 0 is stored as 1. The delay is
            // asked for once per sequence and stays 0 without the script.
            m_sequenceStart = now != 0 ? now : 1;
            m_startDelay = 0;
            CLuaScriptManager* scripts = GetLuaScriptManager();
            if (scripts && scripts->HasScript(ScriptSlot::kCombatFormula))
                m_startDelay = scripts->CallInt1C(ScriptSlot::kCombatFormula, "ScheduleStartingDelay",
                                                  host.IsPartyAttacking());
        }
        if (!CanStart()) {
            // The halt flag is still down on the first try only, so the party is told to stop once
            // and not on each tick of the wait.
            if (!host.IsHaltFlag()) StopPlayerParty();
            host.SetHaltFlag(true);
            return;
        }
        // Added in 64 bits so that the sum cannot wrap. Begun at 1000 with a delay of 300, the
        // sequence is held until 1300.
        if (static_cast<int64_t>(now) < static_cast<int64_t>(m_sequenceStart) + m_startDelay) {
            host.SetHaltFlag(true);
            return;
        }
        m_startDelay = 0;
        host.SetHaltFlag(false);
        m_started = true;
    }
    if (host.GetPlayState() != 3) host.SetPlayState(3);
    // Copied and removed before it starts, because a script function it runs may change the queue.
    ScheduleCommand command = m_pending.front();
    m_pending.pop_front();
    StartCommand(command);
    const bool watched = IsWatched(command);
    // Time -1 blocks the queue until UpdateRunningCommands lifts it. Otherwise a command with time
    // 500 started at 2000 puts the next start at 2500.
    if (command.time == -1) {
        m_blocked = true;
        m_nextStart = now;
    } else {
        RaiseNextStart(now, command.time);
    }
    // A command with time -1 is kept even if its kind is not watched, as only its removal lifts
    // the block.
    if (watched || command.time == -1) m_running.push_back(command);
}

void CScheduleManager::RaiseNextStart(uint32_t now, int32_t time)
{
    // Only ever moves the next start later, so a short command cannot cut a longer wait.
    const int64_t candidate = static_cast<int64_t>(now) + time;
    if (candidate > static_cast<int64_t>(m_nextStart)) m_nextStart = static_cast<uint32_t>(candidate);
}

void CScheduleManager::RunFunction(int32_t slot, const char* name)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (scripts && scripts->HasScript(slot)) scripts->CallFunction(slot, name);
}

void CScheduleManager::StartCommand(ScheduleCommand& c)
{
    CStoryHost& host = GetStoryHost();
    switch (c.kind) {
    case ScheduleCommand::kGoToPos:
        host.MoveRole(c.p1, VyLib::IntPos(c.p2, c.p3), c.p4 == 1);
        break;
    case ScheduleCommand::kPlayAction:
        host.PlayRoleAction(c.p1, c.p2);
        break;
    case ScheduleCommand::kHoldAction:
        host.SetRoleAnimationPaused(c.p1, c.p2 == 1);
        // Remembered for IsCommandDone, which does not wait for the action of a role held still.
        if (c.p2 == 1)
            m_frozen.insert(c.p1);
        else
            m_frozen.erase(c.p1);
        break;
    case ScheduleCommand::kCameraToPos:
        host.CameraMoveTo(c.p1, c.p2, c.p3 != 0);
        break;
    case ScheduleCommand::kCameraToRole:
        host.CameraFollowRole(c.p1, c.p2 != 0);
        break;
    case ScheduleCommand::kCameraZoom:
        host.CameraZoom(c.p1, c.p2);
        break;
    case ScheduleCommand::kRunFunction:
        RunFunction(c.p1, c.name.c_str());
        break;
    case ScheduleCommand::kAddEffect:
        host.AddEffect(c.p1, VyLib::IntPos(c.p2, c.p3));
        break;
    case ScheduleCommand::kTurn:
        // -1 in p2 makes p3 a direction, -1 in p3 makes p2 a role to face, and otherwise the two
        // are a point. A role that is not found causes no turn.
        if (c.p2 == -1) {
            host.TurnRoleToDirection(c.p1, c.p3, c.p4 != 0);
        } else if (c.p3 == -1) {
            StoryRole target;
            if (host.FindRole(c.p2, target)) host.TurnRoleToward(c.p1, target.position, c.p4 != 0);
        } else {
            host.TurnRoleToward(c.p1, VyLib::IntPos(c.p2, c.p3), c.p4 != 0);
        }
        break;
    case ScheduleCommand::kAddDialog:
        if (CDialogBoard* board = GetDialogBoard()) board->AddDialog(c.p1);
        break;
    default:
        break;   // kind 9 waits; kind 6 and unknown kinds do nothing
    }
}

// Picks the commands whose end is worth waiting for; instant variants, such as a camera move made
// at once, are forgotten after the start unless their time is -1.
bool CScheduleManager::IsWatched(const ScheduleCommand& c)
{
    switch (c.kind) {
    case ScheduleCommand::kGoToPos: return c.p4 == 1;
    case ScheduleCommand::kPlayAction: return true;
    case ScheduleCommand::kCameraToPos: return c.p3 == 0;
    case ScheduleCommand::kCameraToRole: return c.p2 == 0;
    case ScheduleCommand::kCameraZoom: return c.p1 == 0;
    case ScheduleCommand::kRunFunction: return true;
    case ScheduleCommand::kTurn: return c.p4 == 0;
    default: return false;   // 2 and 9 never; 8 and 11 only with time -1
    }
}

bool CScheduleManager::IsCommandDone(ScheduleCommand& c, uint32_t now)
{
    CStoryHost& host = GetStoryHost();
    StoryRole role;
    switch (c.kind) {
    case ScheduleCommand::kGoToPos: {
        if (!host.FindRole(c.p1, role) || !role.active) return true;
        if (role.moving) return false;
        const int64_t dx = role.position.x - c.p2;
        const int64_t dy = role.position.y - c.p3;
        // Squares are compared in 64 bits, which needs no root and does not overflow an int.
        if (dx * dx + dy * dy <= int64_t(kArrivedDistance) * kArrivedDistance) return true;
        // p5 keeps when the role was first seen standing short of its goal; 0 means not yet, hence
        // the 1. It is not cleared when the role walks on, so the limit counts from that first
        // stop. Until then the walk is ordered again; after it, one last move without the walk
        // flag ends the command.
        if (c.p5 == 0) c.p5 = static_cast<int32_t>(now != 0 ? now : 1);
        if (now - static_cast<uint32_t>(c.p5) > kStandStillGiveUp) {
            host.MoveRole(c.p1, VyLib::IntPos(c.p2, c.p3), false);
            return true;
        }
        host.MoveRole(c.p1, VyLib::IntPos(c.p2, c.p3), true);
        return false;
    }
    case ScheduleCommand::kPlayAction:
        // A role that is gone, frozen or already busy with another action ends the wait, as the
        // expected end might not come.
        return !host.FindRole(c.p1, role) || !role.active || role.actionDone || m_frozen.count(c.p1) != 0 ||
               role.action != c.p2;
    case ScheduleCommand::kCameraToPos:
        // A camera that now follows a role has been given another order, so this move is over.
        return !host.IsCameraMoving() || host.GetCameraFollowRole() != -1;
    case ScheduleCommand::kCameraToRole:
        return host.GetCameraFollowRole() != c.p1 || !host.FindRole(c.p1, role) || !host.IsCameraMoving();
    case ScheduleCommand::kCameraZoom:
        return !host.IsCameraZooming();
    case ScheduleCommand::kRunFunction:
    case ScheduleCommand::kAddDialog:
        return IsDialogOver();
    case ScheduleCommand::kAddEffect:
        // Waits for all effects, not just the one this command added.
        return host.AreEffectsOver();
    case ScheduleCommand::kTurn:
        return !host.FindRole(c.p1, role) || !role.active || !role.turning;
    default:
        return true;
    }
}

void CScheduleManager::UpdateRunningCommands(uint32_t now)
{
    bool removed = false;
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (IsCommandDone(*it, now)) {
            it = m_running.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // With nothing finished, the block and the next start stay as they were.
    if (!removed) return;
    m_blocked = false;
    for (const ScheduleCommand& c : m_running) {
        if (c.time == -1) {
            m_blocked = true;
            break;
        }
        // The remaining times count afresh from now: if one command ends at 3000 while another
        // with time 400 still runs, the next start is 3400 at the earliest.
        RaiseNextStart(now, c.time);
    }
}
