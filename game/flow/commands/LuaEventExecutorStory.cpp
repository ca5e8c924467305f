// The script commands that reach the dialog board, the tips and the story
// player. Outside a game (no story player, no tips) they do nothing and
// answer as idle.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <cstring>
#include <string>

#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/flow/session/GameArea.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "script/StoryPlayer.h"
#include "script/TipsManager.h"

namespace {

// Lets scripts queue dialogs, videos and animations, ask whether dialogs and tips are over, and
// raise global events. Dialogs go either to the dialog board or, with a time, to the story player
// of the current game area, which Story looks up on each call. Story commands check the player's
// limits before they queue, and StoryWithRoom shares that check between videos and animations.
// Functions to run at the end of dialogs are bound by script slot and name and left with the
// board.
CStoryPlayer* Story()
{
    const CGameArea* area = GetGameArea();
    return area ? area->GetStoryPlayer() : nullptr;
}

void AddDialog(CLuaEventExecutor*, int32_t dialog)
{
    if (CDialogBoard* board = GetDialogBoard()) board->AddDialog(dialog);
}

int32_t AddDialogGroup(CLuaEventExecutor*, int32_t group)
{
    if (CDialogBoard* board = GetDialogBoard()) board->AddDialogGroup(group);
    // The answer is 0 with or without a board, so a script can't learn from it whether the group
    // was added.
    return 0;
}

void AddDialogEndFunction(CLuaEventExecutor*, int32_t slot, const char* name)
{
    CDialogBoard* board = GetDialogBoard();
    CLuaScriptManager* scripts = GetLuaScriptManager();
    // The slot is checked before the managers, so a bad one is refused even without a board.
    // ScriptSlot::kNameTitle is the highest slot accepted.
    if (!CommandSupport::InRange("AddDialogEndFunction", "slot", slot, 0, ScriptSlot::kNameTitle)) return;
    if (!board || !scripts || !name) return;
    // Only binds the slot and function name into a callable for the board; the Lua function is not
    // called here.
    board->AddDialogEndFunction(BindLuaFunctionCall(scripts, slot, name));
}

void ClearDialogEndFunction(CLuaEventExecutor*)
{
    if (CDialogBoard* board = GetDialogBoard()) board->ClearDialogEndFunctions();
}

bool CheckDialogOver(CLuaEventExecutor*)
{
    const CDialogBoard* board = GetDialogBoard();
    // A missing board counts as over, so a script that waits for the end of the dialogs is not
    // stuck.
    return !board || board->IsDialogOver();
}

void SetLockDialogPopup(CLuaEventExecutor*, bool lock)
{
    if (CDialogBoard* board = GetDialogBoard()) board->SetLockDialogPopup(lock);
}

bool CheckTipsOver(CLuaEventExecutor*)
{
    const CTipsManager* tips = GetTipsManager();
    return !tips || tips->IsIdle();
}

void EnableTips(CLuaEventExecutor*, int32_t tip, bool enabled)
{
    // The order is swapped: EnableTips(5, true) calls SetTipEnabled(true, 5). Integers and
    // booleans convert into each other silently, so the wrong order would compile and switch the
    // wrong tip.
    if (CTipsManager* tips = GetTipsManager()) tips->SetTipEnabled(enabled, tip);
}

void SetTipsOverAutoHideMenu(CLuaEventExecutor*, bool close)
{
    if (CTipsManager* tips = GetTipsManager()) tips->SetCloseMenuAfterTips(close);
}

// False when nothing was queued (no story player, or the most dialogs).
bool AddDialogToStoryPlayer(CLuaEventExecutor*, int32_t dialog, int32_t time)
{
    CStoryPlayer* story = Story();
    // Without a story the test stops before HasRoom, so no message about a full story is given.
    // The count is compared before adding, so a story already at the limit is refused.
    if (!story || !CommandSupport::HasRoom("AddDialogToStoryPlayer",
                                           story->GetTimedDialogs().size() >= CStoryPlayer::kMostTimedDialogs,
                                           "a story holds at most " + std::to_string(CStoryPlayer::kMostTimedDialogs) +
                                               " timed dialogs"))
        return false;
    story->AddDialog(dialog, time);
    return true;
}

// A story that may queue one more video or animation of the name.
CStoryPlayer* StoryWithRoom(const char* command, const char* name)
{
    CStoryPlayer* story = Story();
    if (!story) return nullptr;
    // The limit counts bytes, not characters, so a name in multi-byte characters reaches it
    // sooner. A name of exactly the limit passes.
    if (std::strlen(CommandSupport::TextOf(name)) > CStoryPlayer::kMostNameBytes) {
        CommandSupport::ReportBadArgument(command, "a name of at most " +
                                                       std::to_string(CStoryPlayer::kMostNameBytes) + " bytes is played");
        return nullptr;
    }
    // Videos and animations share one queue and so one limit: many queued videos leave less room
    // for animations.
    const bool full = story->GetQueue().size() >= CStoryPlayer::kMostQueuedItems;
    return CommandSupport::HasRoom(command, full,
                                   "a story queues at most " + std::to_string(CStoryPlayer::kMostQueuedItems) +
                                       " videos and animations")
               ? story
               : nullptr;
}

// False when nothing was queued (no story player, a name too long, or the
// most videos and animations).
bool AddVideoToStoryPlayer(CLuaEventExecutor*, const char* name, bool canSkip)
{
    CStoryPlayer* story = StoryWithRoom("AddVideoToStoryPlayer", name);
    if (!story) return false;
    story->AddVideo(CommandSupport::TextOf(name), canSkip);
    // True means that the video was handed to the queue, not that it has played.
    return true;
}

bool AddVyAniToStoryPlayer(CLuaEventExecutor*, const char* name)
{
    // The same checks as for a video, but an animation has no flag for skipping.
    CStoryPlayer* story = StoryWithRoom("AddVyAniToStoryPlayer", name);
    if (!story) return false;
    story->AddAnimation(CommandSupport::TextOf(name));
    return true;
}

void InvokeGlobalEvent(CLuaEventExecutor*, int32_t event)
{
    CLuaScriptManager* scripts = GetLuaScriptManager();
    // The global event script is optional: when its slot holds no script, the event is dropped
    // quietly. Otherwise its OnEvent gets the event number as the one argument.
    if (scripts && scripts->HasScript(ScriptSlot::kGlobalEvents))
        scripts->CallVoid1A(ScriptSlot::kGlobalEvents, "OnEvent", event);
}

} // namespace

ExecutorClass& AddStoryCommands(ExecutorClass& commands)
{
    // The strings are the names scripts call, so a C++ function can be renamed freely but a
    // changed string breaks the scripts that use it.
    return commands.def<&AddDialog>("AddDialog")
        .def<&AddDialogGroup>("AddDialogGroup")
        .def<&AddDialogEndFunction>("AddDialogEndFunction")
        .def<&ClearDialogEndFunction>("ClearDialogEndFunction")
        .def<&CheckDialogOver>("CheckDialogOver")
        .def<&SetLockDialogPopup>("SetLockDialogPopup")
        .def<&CheckTipsOver>("CheckTipsOver")
        .def<&EnableTips>("EnableTips")
        .def<&SetTipsOverAutoHideMenu>("SetTipsOverAutoHideMenu")
        .def<&AddDialogToStoryPlayer>("AddDialogToStoryPlayer")
        .def<&AddVideoToStoryPlayer>("AddVideoToStoryPlayer")
        .def<&AddVyAniToStoryPlayer>("AddVyAniToStoryPlayer")
        .def<&InvokeGlobalEvent>("InvokeGlobalEvent");
}
