// The flag manager's script class. Kept apart: luabind takes long to compile.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include "script/EventFlagManager.h"

extern "C" {
#include <lua.h>
}

#include <luabind/luabind.hpp>

void CEventFlagManager::RegisterInterface(lua_State* state)
{
    using namespace luabind;
    // No constructor is bound, so scripts cannot make a manager of their own, and their writes can
    // only queue.
    module(state)[
        class_<CEventFlagManager>("CEventFlagManager")
            .def("GetEventFlagValue", &CEventFlagManager::GetEventFlagValue)
            .def("SetEventFlagValue", &CEventFlagManager::SetEventFlagValue)
            .def("AddOneToEventFlagValue", &CEventFlagManager::AddOneToEventFlagValue)
    ];
    // Comes after the class: luabind cannot convert a pointer to an unregistered one. A raw
    // pointer leaves ownership with the host.
    if (CEventFlagManager* flags = GetEventFlagManager()) globals(state)["MyEventFlagManager"] = flags;
}
