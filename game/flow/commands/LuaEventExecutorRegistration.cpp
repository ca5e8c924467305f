// The command object's script class. Kept apart from the commands: luabind
// takes long to compile.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include "script/EventFlagManager.h"
#include "script/MissionManager.h"
#include "script/ScheduleManager.h"

void CLuaEventExecutor::RegisterInterface(lua_State* state)
{
    using namespace luabind;
    module(state)[
        AddMissionCommands(AddStoryCommands(AddEffectCommands(AddMapObjectCommands(AddDirectorCommands(class_<CLuaEventExecutor>("CEventExecutor")
            .def("ChangeMap", &CLuaEventExecutor::ChangeMap)
            .def("GoToMapConnect", &CLuaEventExecutor::GoToMapConnect)
            .def("AddEventRectToCurMap", &CLuaEventExecutor::AddEventRectToCurMap)
            .def("AddLog", &CLuaEventExecutor::AddLog)
            .def("AutoSave", &CLuaEventExecutor::AutoSave)
            .def("GetCurMapId", &CLuaEventExecutor::GetCurMapId)
            .def("SetLockMapDialog", &CLuaEventExecutor::SetLockMapDialog)
            .def("BindHotKeySkill", &CLuaEventExecutor::BindHotKeySkill)
            .def("BindHotKeyBackpackSlot", &CLuaEventExecutor::BindHotKeyBackpackSlot)
            .def("SkipAutoSave", &CLuaEventExecutor::SkipAutoSave)
            .def("EndGame", &CLuaEventExecutor::EndGame)
            .def("GetTotalGameTime", &CLuaEventExecutor::GetTotalGameTime)
            .def("GetGameRecord", &CLuaEventExecutor::GetGameRecord)
            .def("AddOneToGameRecord", &CLuaEventExecutor::AddOneToGameRecord)
            .def("SetGameRecord", &CLuaEventExecutor::SetGameRecord)
            .def("SaveEternalRecord", &CLuaEventExecutor::SaveEternalRecord))))))
    ];
    if (CLuaEventExecutor* executor = GetLuaEventExecutor()) globals(state)["MyEventExecutor"] = executor;
    CEventFlagManager::RegisterInterface(state);
    CScheduleManager::RegisterInterface(state);
    CMissionManager::RegisterInterface(state);
}
