// The command object's script class: every group of commands adds its
// methods.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include "game/flow/commands/MainRoleLuaProxy.h"
#include "script/EventFlagManager.h"
#include "script/MissionManager.h"
#include "script/ScheduleManager.h"

// Builds the script class of the command object and hands it to Lua. The members bound here come
// first, then each group function adds its own commands to the same ExecutorClass, and Register
// runs once all are in. The role proxy and the flag, schedule and mission managers then register
// their own interfaces with the same state.
void CLuaEventExecutor::RegisterInterface(lua_State* state)
{
    using namespace luabind;
    ExecutorClass commands("CEventExecutor");
    commands.def<&CLuaEventExecutor::ChangeMap>("ChangeMap")
        .def<&CLuaEventExecutor::GoToMapConnect>("GoToMapConnect")
        .def<&CLuaEventExecutor::AddEventRectToCurMap>("AddEventRectToCurMap")
        .def<&CLuaEventExecutor::AutoSave>("AutoSave")
        .def<&CLuaEventExecutor::GetCurMapId>("GetCurMapId")
        .def<&CLuaEventExecutor::SetLockMapDialog>("SetLockMapDialog")
        .def<&CLuaEventExecutor::SkipAutoSave>("SkipAutoSave");
    // A table of the group functions: a new group needs an entry here, or its commands are not
    // added to the class.
    for (ExecutorClass& (*add)(ExecutorClass&) :
         {&AddDirectorCommands, &AddMapObjectCommands, &AddEffectCommands, &AddStoryCommands, &AddMissionCommands,
          &AddValueCommands, &AddPlayStateCommands, &AddSoundCommands, &AddRoleCommands, &AddMapCommands,
          &AddItemCommands, &AddWindowCommands, &AddRecordCommands})
        add(commands);
    commands.Register(state, "MyEventExecutor");
    CMainRoleLuaProxy::RegisterInterface(state);
    CEventFlagManager::RegisterInterface(state);
    CScheduleManager::RegisterInterface(state);
    CMissionManager::RegisterInterface(state);
}
