// One formula call, two numbers in and one number out, through the script
// host's typed call and through the plain Lua C API on the same kind of
// state, in one run. The host should cost at most 1.5 times the plain call.
// A third case passes a skill record, an object argument, which the host
// pushes inside the protected call. A fourth alternates between two slots,
// so that the host's memory of the last slot found never helps.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "game/data/GameDataRecords.h"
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

void BM_FormulaCall_TwoNumbersInOneOut_ScriptHost(benchmark::State& state)
{
    CPackFileSystem files;
    CLuaScriptManager scripts;
    if (scripts.LoadScript(2, WriteFormula()) != 2) {
        state.SkipWithError("the formula script did not load");
        return;
    }
    int64_t sum = 0;
    int32_t i = 0;
    for (auto _ : state) sum += scripts.CallInt2B(2, "Mix", i++, 3);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaCall_TwoNumbersInOneOut_ScriptHost);

void BM_FormulaCall_TwoNumbersInOneOut_AlternatingSlots_ScriptHost(benchmark::State& state)
{
    CPackFileSystem files;
    CLuaScriptManager scripts;
    const std::string path = WriteFormula();
    if (scripts.LoadScript(2, path) != 2 || scripts.LoadScript(3, path) != 3) {
        state.SkipWithError("the formula script did not load");
        return;
    }
    int64_t sum = 0;
    int32_t i = 0;
    for (auto _ : state) {
        sum += scripts.CallInt2B(2 + (i & 1), "Mix", i, 3);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaCall_TwoNumbersInOneOut_AlternatingSlots_ScriptHost);

void BM_FormulaCall_SkillRecordInBooleanOut_ScriptHost(benchmark::State& state)
{
    CPackFileSystem files;
    CLuaScriptManager scripts;
    if (scripts.LoadScript(2, WriteFormula()) != 2) {
        state.SkipWithError("the formula script did not load");
        return;
    }
    SkillData skill;
    int64_t hits = 0;
    int32_t i = 0;
    for (auto _ : state) {
        skill.cooldown = i++ & 31;
        hits += scripts.CallBool3A(2, "Hit", nullptr, nullptr, &skill) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaCall_SkillRecordInBooleanOut_ScriptHost);

void BM_FormulaCall_TwoNumbersInOneOut_PlainLuaApi(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_requiref(lua, "_G", luaopen_base, 1);
    lua_pop(lua, 1);
    const std::string chunk = CompiledFormula();
    luaL_loadbufferx(lua, chunk.data(), chunk.size(), "bench", "b");
    lua_pcall(lua, 0, 0, 0);
    int64_t sum = 0;
    int32_t i = 0;
    for (auto _ : state) {
        lua_getglobal(lua, "Mix");
        lua_pushnumber(lua, i++);
        lua_pushnumber(lua, 3);
        if (lua_pcall(lua, 2, 1, 0) == LUA_OK) sum += static_cast<int32_t>(lua_tonumber(lua, -1));
        lua_pop(lua, 1);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    lua_close(lua);
}
BENCHMARK(BM_FormulaCall_TwoNumbersInOneOut_PlainLuaApi);

} // namespace
