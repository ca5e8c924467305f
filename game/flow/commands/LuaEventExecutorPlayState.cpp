// The script commands of the play state: battle mode, game speed, pause,
// the game clock, whether the game may be saved, and loading a saved game.
// Outside a running game (no state controller) they do nothing and answer
// 0.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"

namespace {

void ChangeBattleMode(CLuaEventExecutor*, int32_t state)
{
    if (!CommandSupport::InRange("ChangeBattleMode", "play state", state, CGameStateController::kFreePlay,
                                 CGameStateController::kCutScene))
        return;
    if (CGameStateController* control = GetGameStateController()) control->SetState(state);
}

int32_t GetGameMode(CLuaEventExecutor*)
{
    const CGameStateController* control = GetGameStateController();
    return control ? control->GetState() : 0;
}

int32_t GetCurGameSpeed(CLuaEventExecutor*)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetTimeScale() : 0;
}

void ChangeCurGameSpeed(CLuaEventExecutor*, int32_t percent)
{
    if (percent < 0) {
        CommandSupport::ReportBadArgument("ChangeCurGameSpeed", "a negative percent is ignored");
        return;
    }
    if (CGameStateController* control = GetGameStateController()) control->ChangeSpeedPercent(percent, false);
}

void SetGameSpeed(CLuaEventExecutor*, int32_t step)
{
    if (step < 0) {
        CommandSupport::ReportBadArgument("SetGameSpeed", "a negative time step is ignored");
        return;
    }
    if (CGameStateController* control = GetGameStateController()) control->SetTimeStep(step);
}

void SetPauseGame(CLuaEventExecutor*, bool pause)
{
    if (CGameStateController* control = GetGameStateController()) control->SetClockPaused(pause);
}

int32_t GetCurGameTime(CLuaEventExecutor*)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetGameTime() : 0;
}

void SetCanSaveGame(CLuaEventExecutor*, bool canSave)
{
    if (CGameStateController* control = GetGameStateController()) control->SetCanSaveGame(canSave);
}

// A slot played for at least a second becomes the load slot, and the game
// changes to its map, where the load happens. While a saved game waits for
// its map, the load of another slot is refused with a log line (that of
// the same slot is the same load). False when nothing is to be loaded.
bool LoadGame(CLuaEventExecutor*, int32_t slot)
{
    CSaveManager* saves = GetSaveManager();
    CGameArea* area = GetGameArea();
    if (!saves || !area) return false;
    const int32_t waiting = saves->GetLoadSlot();
    if (waiting != -1 && waiting != slot) {
        LogLine("LoadGame: slot %d waits to be loaded on map %d; the load of slot %d is refused",
                static_cast<int>(waiting), static_cast<int>(saves->GetSlotHeader(waiting).mapId),
                static_cast<int>(slot));
        return false;
    }
    const int32_t mapId = saves->PrepareLoad(slot);
    if (mapId == -1) return false;
    // A change refused leaves no load waiting for the next one.
    if (area->RequestMapChange(mapId)) return true;
    saves->SetLoadSlot(-1);
    return false;
}

} // namespace

ExecutorClass& AddPlayStateCommands(ExecutorClass& commands)
{
    return commands.def<&ChangeBattleMode>("ChangeBattleMode")
        .def<&GetGameMode>("GetGameMode")
        .def<&GetCurGameSpeed>("GetCurGameSpeed")
        .def<&ChangeCurGameSpeed>("ChangeCurGameSpeed")
        .def<&SetGameSpeed>("SetGameSpeed")
        .def<&SetPauseGame>("SetPauseGame")
        .def<&GetCurGameTime>("GetCurGameTime")
        .def<&SetCanSaveGame>("SetCanSaveGame")
        .def<&LoadGame>("LoadGame");
}
