// The schedule manager's script class. Kept apart: luabind takes long to compile.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include "script/ScheduleManager.h"

extern "C" {
#include <lua.h>
}

#include <luabind/luabind.hpp>

// Needs a state on which ScriptRegistration::RegisterBasicSet has already initialised luabind.
// Only the queuing methods are bound: Update, Reset, AddCommand and the getters stay out of the
// scripts' reach.
void CScheduleManager::RegisterInterface(lua_State* state)
{
    using namespace luabind;
    module(state)[
        class_<CScheduleManager>("CScheduleManager")
            .def("SetRoleGoToPos", &CScheduleManager::SetRoleGoToPos)
            .def("SetRolePlayAction", &CScheduleManager::SetRolePlayAction)
            .def("SetRoleHoldAction", &CScheduleManager::SetRoleHoldAction)
            .def("SetCamaraMoveToPos", &CScheduleManager::SetCamaraMoveToPos)
            .def("SetCamaraMoveToRole", &CScheduleManager::SetCamaraMoveToRole)
            .def("SetCamaraZoomInOut", &CScheduleManager::SetCamaraZoomInOut)
            .def("RunGlobalLuaScriptFunction", &CScheduleManager::RunGlobalLuaScriptFunction)
            .def("RunMapLuaScriptFunction", &CScheduleManager::RunMapLuaScriptFunction)
            .def("RunNameTitleLuaScriptFunction", &CScheduleManager::RunNameTitleLuaScriptFunction)
            .def("AddEffect", &CScheduleManager::AddEffect)
            .def("Wait", &CScheduleManager::Wait)
            .def("SetRoleTowards", &CScheduleManager::SetRoleTowards)
            .def("AddDialog", &CScheduleManager::AddDialog)
    ];
    // Comes after the class, since luabind can only convert a pointer whose type the state knows.
    // The raw pointer gives Lua no ownership, so the manager must outlive the scripts that use it.
    // A state registered while no manager exists gets the class but not the global.
    if (CScheduleManager* schedules = GetScheduleManager()) globals(state)["MyScheduleManager"] = schedules;
}
