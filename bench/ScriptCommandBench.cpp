// A script command's round trip, Lua to C++ and back: a script loop calling
// a command of "MyEventExecutor", against the same loop calling a bare
// function registered with the plain Lua C API on the same object that does
// the same work, paired in one run (PairedTiming.h). The command's side pays
// for the binding: the object checked, the function found, the arguments
// checked and converted, exceptions caught. Goal: the command costs at most 1.2
// times the bare call (vs_plain at least 0.83).
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/PairedTiming.h"
#include "engine/files/PackFileSystem.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/map/MapManager.h"
#include "script/LuaScriptManager.h"

namespace {

constexpr int kCallsPerBatch = 1000;

const char* const kScript = R"(
function NoArguments(n)
    local E, s = MyEventExecutor, 0
    for i = 1, n do s = s + E:GetCurMapId() end
    return s
end
function NoArgumentsBare(n)
    local E, s = MyEventExecutor, 0
    for i = 1, n do s = s + E:BareGetCurMapId() end
    return s
end
function TwoArguments(n)
    local E, s = MyEventExecutor, 0
    for i = 1, n do s = s + E:GetRoleCount(1, i) end
    return s
end
function TwoArgumentsBare(n)
    local E, s = MyEventExecutor, 0
    for i = 1, n do s = s + E:BareGetRoleCount(1, i) end
    return s
end
)";

// Bare functions put beside the commands on the command object, so that
// both sides are called alike (a method call on the same object) and only
// the binding differs.
int BareGetCurMapId(lua_State* state)
{
    const CMapManager* maps = GetMapManager();
    lua_pushinteger(state, maps ? maps->GetCurrentMapId() : -1);
    return 1;
}

// The command's work without a director: the arguments read, 0 answered.
int BareGetRoleCount(lua_State* state)
{
    const lua_Integer kind = luaL_checkinteger(state, 2);
    const lua_Integer code = luaL_checkinteger(state, 3);
    benchmark::DoNotOptimize(kind + code);
    lua_pushinteger(state, 0);
    return 1;
}

std::string WriteScript()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zolt_command_bench";
    std::filesystem::create_directories(dir);
    std::ofstream((dir / "commands.out").string(), std::ios::binary) << kScript;
    return (dir / "commands.lua").string();
}

void RunPaired(benchmark::State& state, const char* ours, const char* plain)
{
    CPackFileSystem files;
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
    scripts.SetInterfaceRegistrar([](lua_State* lua, int32_t) {
        CLuaEventExecutor::RegisterInterface(lua);
        lua_getglobal(lua, "MyEventExecutor");
        lua_pushcfunction(lua, BareGetCurMapId);
        lua_setfield(lua, -2, "BareGetCurMapId");
        lua_pushcfunction(lua, BareGetRoleCount);
        lua_setfield(lua, -2, "BareGetRoleCount");
        lua_pop(lua, 1);
    });
    if (scripts.LoadScript(0, WriteScript()) != 0) {
        state.SkipWithError("the script did not load");
        return;
    }
    // Both loops do the same work: the same sum from a batch of each.
    const int64_t oursOnce = scripts.CallInt1B(0, ours, kCallsPerBatch);
    const int64_t plainOnce = scripts.CallInt1B(0, plain, kCallsPerBatch);
    if (scripts.GetFailedCallCount() != 0 || oursOnce != plainOnce) {
        state.SkipWithError("the command's loop and the bare loop fail or answer differently");
        return;
    }
    int64_t oursSum = 0, plainSum = 0;
    BenchSupport::TimePaired(
        state, kCallsPerBatch, [&] { oursSum += scripts.CallInt1B(0, ours, kCallsPerBatch); },
        [&] { plainSum += scripts.CallInt1B(0, plain, kCallsPerBatch); });
    benchmark::DoNotOptimize(oursSum + plainSum);
    if (scripts.GetFailedCallCount() != 0 || oursSum != plainSum)
        state.SkipWithError("a timed loop failed or answered otherwise than its peer");
}

void BM_CommandRoundTrip_NoArgumentsIntegerBack_CommandVsBareFunction(benchmark::State& state)
{
    RunPaired(state, "NoArguments", "NoArgumentsBare");
}
BENCHMARK(BM_CommandRoundTrip_NoArgumentsIntegerBack_CommandVsBareFunction)->UseManualTime();

void BM_CommandRoundTrip_TwoIntegersInIntegerBack_CommandVsBareFunction(benchmark::State& state)
{
    RunPaired(state, "TwoArguments", "TwoArgumentsBare");
}
BENCHMARK(BM_CommandRoundTrip_TwoIntegersInIntegerBack_CommandVsBareFunction)->UseManualTime();

} // namespace
