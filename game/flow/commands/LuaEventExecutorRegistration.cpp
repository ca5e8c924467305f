// The command object's script class. Kept apart from the commands: luabind
// takes long to compile.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include "game/flow/commands/MainRoleLuaProxy.h"
#include "script/EventFlagManager.h"
#include "script/MissionManager.h"
#include "script/ScheduleManager.h"

void CLuaEventExecutor::RegisterInterface(lua_State* state)
{
    using namespace luabind;
    ExecutorClass commands("CEventExecutor");
    commands.def("ChangeMap", &CLuaEventExecutor::ChangeMap)
        .def("GoToMapConnect", &CLuaEventExecutor::GoToMapConnect)
        .def("AddEventRectToCurMap", &CLuaEventExecutor::AddEventRectToCurMap)
        .def("AutoSave", &CLuaEventExecutor::AutoSave)
        .def("GetCurMapId", &CLuaEventExecutor::GetCurMapId)
        .def("SetLockMapDialog", &CLuaEventExecutor::SetLockMapDialog)
        .def("SkipAutoSave", &CLuaEventExecutor::SkipAutoSave);
    for (ExecutorClass& (*add)(ExecutorClass&) :
         {&AddDirectorCommands, &AddMapObjectCommands, &AddEffectCommands, &AddStoryCommands, &AddMissionCommands,
          &AddValueCommands, &AddPlayStateCommands, &AddSoundCommands, &AddRoleCommands, &AddMapCommands,
          &AddItemCommands, &AddWindowCommands, &AddRecordCommands})
        add(commands);
    module(state)[commands];
    if (CLuaEventExecutor* executor = GetLuaEventExecutor()) globals(state)["MyEventExecutor"] = executor;
    CMainRoleLuaProxy::RegisterInterface(state);
    CEventFlagManager::RegisterInterface(state);
    CScheduleManager::RegisterInterface(state);
    CMissionManager::RegisterInterface(state);
}
