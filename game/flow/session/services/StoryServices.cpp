/*
 * Hands the running game's story requests to the script, story, dialog, flag, schedule and mission
 * objects. The story player is reached through the game area and the dialog board through the game
 * configuration, so each is available only while its holder exists. Missing objects are passed
 * over in a way that lets the game go on: a flag reads 0, a dialog counts as over and an end
 * action runs at once.
 */
#include "game/flow/session/services/StoryServices.h"

#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameArea.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "script/ScheduleManager.h"
#include "script/StoryPlayer.h"

namespace {

CStoryPlayer* Story()
{
    CGameArea* area = GetGameArea();
    return area ? area->GetStoryPlayer() : nullptr;
}

CDialogBoard* DialogBoard()
{
    const CGameConfig* config = GetGameConfig();
    return config ? config->GetDialogBoard() : nullptr;
}

} // namespace

void CStoryServices::LoadScript(int32_t slot, const std::string& path)
{
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->LoadScript(slot, path);
}

void CStoryServices::CallScript(int32_t slot, const char* name, const std::vector<double>& args)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts || !scripts->HasScript(slot)) return;
    // The number of arguments picks the call. Counts other than 0, 1 and 6 take the two-argument
    // form, which passes just the first two values: {5, 7} sends 5 and 7. A new count needs its
    // own case here.
    switch (args.size()) {
    case 0: scripts->CallFunction(slot, name); break;
    case 1: scripts->CallVoid1A(slot, name, args[0]); break;
    case 6: scripts->CallVoid6(slot, name, args[0], args[1], args[2], args[3], args[4], args[5]); break;
    default: scripts->CallVoid2A(slot, name, args[0], args[1]); break;
    }
}

void CStoryServices::CallScriptIfDefined(int32_t slot, const char* name, const std::vector<double>& args)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    if (!scripts || !scripts->HasScript(slot)) return;
    // The hook is called with exactly one number: an empty list sends 0.0, and values after the
    // first are not passed.
    scripts->CallVoid1IfDefined(slot, name, args.empty() ? 0.0 : args[0]);
}

void CStoryServices::CollectScriptItems(std::unordered_set<int32_t>& held) const
{
    if (const CLuaEventExecutor* executor = GetLuaEventExecutor()) executor->CollectKeptItems(held);
}

void CStoryServices::UpdateStory()
{
    if (CStoryPlayer* story = Story()) story->Update();
}

void CStoryServices::DrawStory()
{
    if (CStoryPlayer* story = Story()) story->Draw();
}

void CStoryServices::SkipStory()
{
    CStoryPlayer* story = Story();
    if (!story || !story->CanSkip()) return;
    // A story paused on its line: the line goes with the story.
    const bool onItsLine = story->IsPaused();
    story->Skip();
    if (onItsLine)
        if (CDialogBoard* board = DialogBoard()) board->Dismiss();
}

void CStoryServices::AddDialog(int32_t dialog)
{
    if (CDialogBoard* board = DialogBoard()) board->AddDialog(dialog);
}

void CStoryServices::AddDialogEndAction(std::function<void()> action)
{
    if (CDialogBoard* board = DialogBoard())
        board->AddDialogEndFunction(std::move(action));
    else if (action)
        action();
}

void CStoryServices::AdvanceDialog()
{
    if (CDialogBoard* board = DialogBoard()) board->Advance();
}

void CStoryServices::HideDialogBoard()
{
    if (CDialogBoard* board = DialogBoard()) board->HideNow();
}

void CStoryServices::DrawDialogBoard()
{
    if (CDialogBoard* board = DialogBoard()) board->Draw();
}

bool CStoryServices::LoadDialogTables()
{
    CDialogBoard* board = DialogBoard();
    // A missing board gives the same false as a table that cannot be read.
    return board && board->LoadDialogTables();
}

bool CStoryServices::IsDialogOver() const
{
    const CDialogBoard* board = DialogBoard();
    // No board counts as over, so code waiting for a dialog to end is not held up by one that
    // cannot appear.
    return !board || board->IsDialogOver();
}

bool CStoryServices::IsDialogVisible() const
{
    const CDialogBoard* board = DialogBoard();
    // Closed, it fades out holding nothing.
    return board && board->IsVisible() && !board->IsFadingOut();
}

int32_t CStoryServices::GetEventFlagValue(int32_t flag) const
{
    const CEventFlagManager* flags = GetEventFlagManager();
    return flags ? flags->GetEventFlagValue(flag) : 0;
}

void CStoryServices::ApplyFlagChanges(uint32_t)
{
    if (CEventFlagManager* flags = GetEventFlagManager()) flags->ApplyPendingChanges();
}

void CStoryServices::ClearTemporaryFlags()
{
    if (CEventFlagManager* flags = GetEventFlagManager()) flags->ClearTemporaryFlags();
}

void CStoryServices::UpdateSchedules()
{
    if (CScheduleManager* schedules = GetScheduleManager()) schedules->Update();
}

void CStoryServices::UpdateMissions(uint32_t time)
{
    if (CMissionManager* missions = GetMissionManager()) missions->Update(time);
}

void CStoryServices::NotifyMission(int32_t kind, int32_t value)
{
    if (CMissionManager* missions = GetMissionManager()) missions->Notify(kind, value);
}

void CStoryServices::DrawMissionMessages()
{
    if (CMissionManager* missions = GetMissionManager()) missions->Render();
}
