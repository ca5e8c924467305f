// Loads arbitrary bytes as a text script into a bounded script state, the
// way the script host loads a slot, and calls the hooks a game would call.
// Whatever the script does (loops, grows, loads, raises errors from
// metamethods), every load and call must end, within the state's bounds,
// without reading or writing out of bounds. Then the host's own functions
// are called with the input as their arguments: the bytes as a text (a
// format, a path, a log line), the same text a thousand times over, and
// numbers taken from the bytes and the extremes of a double.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/files/PackFileSystem.h"
#include "game/data/GameDataRecords.h"
#include "platform/MessageBox.h"
#include "script/LuaScriptManager.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Small bounds, so that a runaway input ends fast.
LuaStateLimits FuzzLimits()
{
    LuaStateLimits limits;
    limits.memoryCap = size_t(8) << 20;
    limits.instructionBudget = 300'000;
    limits.timeLimitMs = 2000;
    return limits;
}

struct Host {
    Host()
    {
        char pattern[] = "/tmp/zolt_script_fuzz_XXXXXX";
        FuzzCheck(mkdtemp(pattern) != nullptr);
        folder = pattern;
        Sys::SetMessageBoxSink([](const Sys::MessageBoxRequest&) { return Sys::MessageBoxResult::Ok; });
        std::ofstream(folder + "/probe.out") << "function Probe() CallHostFunctions(input) end";
        // Paths from the input ("RunScripts") read nothing outside the scratch folder.
        files.SetDataRoot(folder);
    }
    ~Host()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    CPackFileSystem files;
    CLuaScriptManager scripts{FuzzLimits()};
};

// Calls each host function of the basic set with arguments made from the
// input, each in protected mode, all within the budget of one call.
int CallHostFunctions(lua_State* state)
{
    size_t size = 0;
    const char* text = lua_tolstring(state, 1, &size);
    double number = 0;
    std::memcpy(&number, text, std::min(size, sizeof number));
    const double numbers[] = {number, 1e300, -1e300, 2147483648.0, -2147483649.0, 0.0 / 0.0, 1.0 / 0.0, 7};
    const int base = lua_gettop(state);
    for (const char* name : {"IntString", "AddLog", "Random", "Color", "Between", "RunScripts"}) {
        for (int big = 0; big < 2; ++big) {
            for (double n : numbers) {
                lua_getglobal(state, name);
                if (!lua_isfunction(state, -1)) {
                    lua_pop(state, 1);
                    continue;
                }
                lua_pushvalue(state, 1);
                if (big) {
                    // The input a thousand times over: a large text argument.
                    for (int i = 0; i < 10; ++i) {
                        lua_pushvalue(state, -1);
                        lua_concat(state, 2);
                    }
                }
                lua_pushnumber(state, n);
                lua_pushnumber(state, n);
                lua_pushnumber(state, n);
                lua_pcall(state, 4, 0, 0);
                lua_settop(state, base);
            }
        }
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host host;
    // Text only: a precompiled chunk runs unchecked in this Lua, and scripts
    // cannot make one.
    if (size > 0 && data[0] == 0x1b) return 0;
    {
        std::ofstream out(host.folder + "/fuzz.out", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CLuaScriptManager& scripts = host.scripts;
    const size_t cap = FuzzLimits().memoryCap;
    if (scripts.LoadScript(0, host.folder + "/fuzz.lua") != 0) {
        FuzzCheck(!scripts.HasScript(0));
        return 0;
    }
    SkillData skill{};
    scripts.CallFunction(0, "GameStart");
    scripts.CallInt0(0, "F");
    scripts.CallNumber6(0, "G", 1, 2, 3, 4, 5, 6);
    scripts.CallBool3A(0, "H", nullptr, nullptr, &skill);
    scripts.CallInt2C(0, "F", true, -1);
    try {
        scripts.SetIntVariable(0, "a.b", 7);
        scripts.GetIntVariable(0, "a.b");
    } catch (const CScriptValueError&) {
    }
    // The host's own names may take the state a little past its cap.
    if (scripts.HasScript(0)) FuzzCheck(ScriptLimits::MemoryInUse(scripts.GetState(0)) <= cap + (size_t(1) << 20));
    scripts.UnloadScript(0);

    // The host functions with the input as their arguments, called from a
    // script of their own.
    if (scripts.LoadScript(1, host.folder + "/probe.lua") == 1) {
        lua_State* state = scripts.GetState(1);
        lua_pushcfunction(state, CallHostFunctions);
        lua_setglobal(state, "CallHostFunctions");
        lua_pushlstring(state, reinterpret_cast<const char*>(data), size);
        lua_setglobal(state, "input");
        scripts.CallFunction(1, "Probe");
        FuzzCheck(ScriptLimits::MemoryInUse(state) <= cap + (size_t(1) << 20));
        scripts.UnloadScript(1);
    }
    return 0;
}
