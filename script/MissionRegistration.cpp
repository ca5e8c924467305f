// The mission's script class. Kept apart: luabind takes long to compile.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include "script/MissionManager.h"

extern "C" {
#include <lua.h>
}

#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

namespace {

// A property getter receives only the object, so the index has to be fixed at compile time; each
// index gives a function of its own.
template <int32_t I>
int32_t Param(const CMission& mission)
{
    return mission.GetParam(I);
}

// Scripts get the times as signed numbers: a time of 2147483648 ms or more comes out negative.
int32_t StartTime(const CMission& mission) { return static_cast<int32_t>(mission.GetStartTime()); }
int32_t UpdateTime(const CMission& mission) { return static_cast<int32_t>(mission.GetUpdateTime()); }

} // namespace

void CMissionManager::RegisterInterface(lua_State* state)
{
    using namespace luabind;
    // The class goes into the global table of the state, which must have been opened for luabind.
    // The quoted names are what scripts write, so "payed" and "actived" must keep their spelling.
    // Only progress and total have setters. The shared_ptr holder lets a script variable keep a
    // mission object alive after the manager has removed it.
    module(state)[
        class_<CMission, std::shared_ptr<CMission>>("CMission")
            .property("progress", &CMission::GetProgress, &CMission::SetProgress)
            .property("total", &CMission::GetTotal, &CMission::SetTotal)
            .property("code", &CMission::GetCode)
            .property("type", &CMission::GetType)
            .property("case", &CMission::GetCase)
            .property("param0", &Param<0>)
            .property("param1", &Param<1>)
            .property("param2", &Param<2>)
            .property("param3", &Param<3>)
            .property("param4", &Param<4>)
            .property("parent", &CMission::GetParent)
            .property("startTime", &StartTime)
            .property("updateTime", &UpdateTime)
            .property("solved", &CMission::IsSolved)
            .property("payed", &CMission::IsPaid)
            .property("locked", &CMission::IsLocked)
            .property("actived", &CMission::IsActive)
            .def("Advance", &CMission::Advance)
            .def("Complete", &CMission::Complete)
            .def("Pay", &CMission::Pay)
            .def("Lock", &CMission::Lock)
    ];
}
