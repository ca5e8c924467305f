// One formula call, two numbers in and one number out, through the script
// host's typed call and through the plain Lua C API (lua_getglobal, two
// pushes, lua_pcall, lua_tonumber) on a state of its own, paired in one run
// (PairedTiming.h): the host should cost at most 1.2 times the plain call
// (vs_plain at least 0.83). The host's side includes what the plain one
// leaves out: the slot lookup, the instruction budget with its count hook,
// the capped allocator, the checks of the function and the result type. A
// second pair alternates between two slots (and two plain states), so that
// the host's memory of the last slot found never helps. A third case passes
// a skill record, an object argument, which the host pushes inside the
// protected call (host only: the plain API has no such object).
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/PairedTiming.h"
#include "engine/files/PackFileSystem.h"
#include "game/data/GameDataRecords.h"
#include "game/data/RoleDataLuaProxy.h"
#include "script/LuaScriptManager.h"

namespace {

const char* const kFormula =
    "function Mix(a, b) return a * 2 + b end\n"
    "function Hit(attacker, target, skill) return skill.cooldown > 10 end";

int AppendChunk(lua_State*, const void* data, size_t size, void* out)
{
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}

std::string CompiledFormula()
{
    lua_State* compiler = luaL_newstate();
    std::string chunk;
    luaL_loadstring(compiler, kFormula);
    lua_dump(compiler, AppendChunk, &chunk);
    lua_close(compiler);
    return chunk;
}

std::string WriteFormula()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zolt_script_bench";
    std::filesystem::create_directories(dir);
    std::ofstream((dir / "bench.out").string(), std::ios::binary) << CompiledFormula();
    return (dir / "bench.lua").string();
}

constexpr int kCallsPerBatch = 1000;

// A plain state with the formula loaded, as a program without our host
// would make it.
lua_State* PlainState()
{
    lua_State* lua = luaL_newstate();
    luaL_requiref(lua, "_G", luaopen_base, 1);
    lua_pop(lua, 1);
    const std::string chunk = CompiledFormula();
    luaL_loadbufferx(lua, chunk.data(), chunk.size(), "bench", "b");
    lua_pcall(lua, 0, 0, 0);
    return lua;
}

// The plain calls that failed (the error message popped instead).
int64_t g_plainFailures = 0;

int32_t PlainMix(lua_State* lua, int32_t a)
{
    lua_getglobal(lua, "Mix");
    lua_pushnumber(lua, a);
    lua_pushnumber(lua, 3);
    int32_t result = 0;
    if (lua_pcall(lua, 2, 1, 0) == LUA_OK) result = static_cast<int32_t>(lua_tonumber(lua, -1));
    else ++g_plainFailures;
    lua_pop(lua, 1);
    return result;
}

// Both sides answer Mix(5, 3) = 13 before they are timed; empty when they
// do, else why not.
std::string CheckMix(CLuaScriptManager& scripts, int32_t slot, lua_State* plain)
{
    if (scripts.CallInt2B(slot, "Mix", 5, 3) != 13) return "the host's call of the formula does not answer 13";
    if (PlainMix(plain, 5) != 13) return "the plain call of the formula does not answer 13";
    return std::string();
}

// A run whose calls failed (or gave the wrong answers) timed something
// other than its name says: it ends with an error.
void ReportFailures(benchmark::State& state, const CLuaScriptManager& scripts, int64_t got, int64_t expected)
{
    std::string why;
    if (scripts.GetFailedCallCount() != 0)
        why = std::to_string(scripts.GetFailedCallCount()) + " script calls failed";
    else if (g_plainFailures != 0)
        why = std::to_string(g_plainFailures) + " plain calls failed";
    else if (got != expected)
        why = "the calls gave " + std::to_string(got) + " where " + std::to_string(expected) + " was expected";
    if (!why.empty()) state.SkipWithError(why.c_str());
}

void BM_FormulaCall_TwoNumbersInOneOut_HostVsPlain(benchmark::State& state)
{
    CPackFileSystem files;
    CLuaScriptManager scripts;
    if (scripts.LoadScript(2, WriteFormula()) != 2) {
        state.SkipWithError("the formula script did not load");
        return;
    }
    lua_State* plain = PlainState();
    g_plainFailures = 0;
    if (const std::string why = CheckMix(scripts, 2, plain); !why.empty()) {
        lua_close(plain);
        state.SkipWithError(why.c_str());
        return;
    }
    int64_t sum = 0;
    int32_t i = 0;
    BenchSupport::TimePaired(
        state, kCallsPerBatch,
        [&] {
            for (int n = 0; n < kCallsPerBatch; ++n) sum += scripts.CallInt2B(2, "Mix", i++, 3);
        },
        [&] {
            for (int n = 0; n < kCallsPerBatch; ++n) sum += PlainMix(plain, i++);
        });
    benchmark::DoNotOptimize(sum);
    lua_close(plain);
    ReportFailures(state, scripts, 0, 0);
}
BENCHMARK(BM_FormulaCall_TwoNumbersInOneOut_HostVsPlain)->UseManualTime();

void BM_FormulaCall_TwoNumbersInOneOut_AlternatingSlots_HostVsPlain(benchmark::State& state)
{
    CPackFileSystem files;
    CLuaScriptManager scripts;
    const std::string path = WriteFormula();
    if (scripts.LoadScript(2, path) != 2 || scripts.LoadScript(3, path) != 3) {
        state.SkipWithError("the formula script did not load");
        return;
    }
    lua_State* plain[2] = {PlainState(), PlainState()};
    g_plainFailures = 0;
    std::string why = CheckMix(scripts, 2, plain[0]);
    if (why.empty()) why = CheckMix(scripts, 3, plain[1]);
    if (!why.empty()) {
        lua_close(plain[0]);
        lua_close(plain[1]);
        state.SkipWithError(why.c_str());
        return;
    }
    int64_t sum = 0;
    int32_t i = 0;
    BenchSupport::TimePaired(
        state, kCallsPerBatch,
        [&] {
            for (int n = 0; n < kCallsPerBatch; ++n, ++i) sum += scripts.CallInt2B(2 + (i & 1), "Mix", i, 3);
        },
        [&] {
            for (int n = 0; n < kCallsPerBatch; ++n, ++i) sum += PlainMix(plain[i & 1], i);
        });
    benchmark::DoNotOptimize(sum);
    lua_close(plain[0]);
    lua_close(plain[1]);
    ReportFailures(state, scripts, 0, 0);
}
BENCHMARK(BM_FormulaCall_TwoNumbersInOneOut_AlternatingSlots_HostVsPlain)->UseManualTime();

void BM_FormulaCall_SkillRecordInBooleanOut_ScriptHost(benchmark::State& state)
{
    // Only states opened after the classes are installed know "SkillData".
    CRoleDataLuaProxy::InstallScriptClasses();
    CPackFileSystem files;
    CLuaScriptManager scripts;
    if (scripts.LoadScript(2, WriteFormula()) != 2) {
        state.SkipWithError("the formula script did not load");
        return;
    }
    g_plainFailures = 0;   // no plain side here
    SkillData skill;
    int64_t hits = 0;
    int64_t expected = 0;
    int32_t i = 0;
    for (auto _ : state) {
        skill.cooldown = i++ & 31;
        hits += scripts.CallBool3A(2, "Hit", nullptr, nullptr, &skill) ? 1 : 0;
        expected += skill.cooldown > 10 ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
    ReportFailures(state, scripts, hits, expected);
}
BENCHMARK(BM_FormulaCall_SkillRecordInBooleanOut_ScriptHost);

} // namespace
