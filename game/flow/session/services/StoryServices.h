// CStoryServices: the scripts, the story player, the dialog board, the
// story flags, the schedules and the missions, as the running game asks
// them. Part of CGameServices.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class CStoryServices {
public:
    virtual ~CStoryServices() = default;
    // The script manager; slots without a script are skipped.
    virtual void LoadScript(int32_t slot, const std::string& path);
    virtual void CallScript(int32_t slot, const char* name, const std::vector<double>& args = {});
    // As CallScript with one argument, for a hook a script may leave out:
    // only an error inside a function the script defines is reported.
    virtual void CallScriptIfDefined(int32_t slot, const char* name, const std::vector<double>& args = {});

    // Adds the item instances the scripts keep by id, to give them later
    // (CLuaEventExecutor::CollectKeptItems).
    virtual void CollectScriptItems(std::unordered_set<int32_t>& held) const;

    // The story player of the game area; Escape skips a skippable story.
    virtual void UpdateStory();
    virtual void DrawStory();
    virtual void SkipStory();

    // The dialog board.
    virtual bool IsDialogOver() const;
    // The board shows a page: not while it fades out once closed.
    virtual bool IsDialogVisible() const;
    virtual void AddDialog(int32_t dialog);
    // Runs the action when the running dialog ends (at once without a board).
    virtual void AddDialogEndAction(std::function<void()> action);
    // As a click on the board would; drawn over the game-over screen's black.
    virtual void AdvanceDialog();
    virtual void HideDialogBoard();
    virtual void DrawDialogBoard();
    // The four dialog tables (once a run); false when one cannot be read.
    virtual bool LoadDialogTables();

    // Story flags: the value of flag n (0 while there are none); the queued
    // changes applied; flags 800 to 999 cleared on a map change.
    virtual int32_t GetEventFlagValue(int32_t flag) const;
    virtual void ApplyFlagChanges(uint32_t time);
    virtual void ClearTemporaryFlags();

    virtual void UpdateSchedules();
    virtual void UpdateMissions(uint32_t time);
    virtual void NotifyMission(int32_t kind, int32_t value);
    virtual void DrawMissionMessages();
};
