// The script commands of the missions. Without a mission manager they do
// nothing and answer as for a mission that is not taken.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <luabind/std_shared_ptr_converter.hpp>

#include "script/MissionManager.h"

namespace {

bool StartMission(CLuaEventExecutor*, int32_t code)
{
    CMissionManager* missions = GetMissionManager();
    return missions && missions->StartMission(code);
}

void RestartMission(CLuaEventExecutor*, int32_t code)
{
    if (CMissionManager* missions = GetMissionManager()) missions->RestartMission(code);
}

bool RemoveMission(CLuaEventExecutor*, int32_t code)
{
    CMissionManager* missions = GetMissionManager();
    return missions && missions->RemoveMission(code);
}

// The taken mission, shared with the script; nil when not taken.
luabind::object GetMission(CLuaEventExecutor*, int32_t code, lua_State* state)
{
    const CMissionManager* missions = GetMissionManager();
    std::shared_ptr<CMission> mission = missions ? missions->GetMission(code) : nullptr;
    return mission ? luabind::object(state, mission) : luabind::object();
}

int32_t GetMissionState(CLuaEventExecutor*, int32_t code)
{
    const CMissionManager* missions = GetMissionManager();
    const CMission* mission = missions ? missions->GetMissionPtr(code) : nullptr;
    return mission ? mission->GetState() : 0;
}

} // namespace

ExecutorClass& AddMissionCommands(ExecutorClass& commands)
{
    return commands.def<&StartMission>("StartMission")
        .def<&RestartMission>("RetartMission")
        .def<&RemoveMission>("RemoveMission")
        .def<&GetMission>("GetMission")
        .def<&GetMissionState>("MissionState");
}
