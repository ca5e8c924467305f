// Two ways into the check of precompiled script chunks, chosen by the first
// byte:
// - even: the rest is Lua text; whatever this Lua compiles, the check must
//   accept (the game's own ".out" files must always load);
// - odd: the rest is a chunk after its header, as damage could leave it;
//   what the check accepts is loaded and run in a bounded state and must not
//   read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/LuaStateLimits.h"
#include "script/PrecompiledChunkCheck.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

int Append(lua_State*, const void* data, size_t size, void* out)
{
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}

LuaStateLimits FuzzLimits()
{
    LuaStateLimits limits;
    limits.memoryCap = size_t(8) << 20;
    limits.instructionBudget = 300'000;
    limits.timeLimitMs = 2000;
    return limits;
}

const char kHeader[] = "\x1bLua\x52\x00\x01\x04\x08\x04\x08\x00\x19\x93\r\n\x1a\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    lua_State* state = ScriptLimits::NewState(FuzzLimits());
    FuzzCheck(state != nullptr);
    ScriptLimits::OpenBaseLibrary(state);
    std::string error;
    if ((data[0] & 1) == 0) {
        if (luaL_loadbufferx(state, rest.data(), rest.size(), "=fuzz", "t") == LUA_OK) {
            std::string chunk;
            lua_dump(state, Append, &chunk);
            FuzzCheck(ScriptChunk::CheckPrecompiled(chunk, error));
        }
    } else {
        const std::string chunk = std::string(kHeader, sizeof kHeader - 1) + rest;
        const bool accepted = ScriptChunk::CheckPrecompiled(chunk, error);
        // A refusal says why.
        FuzzCheck(accepted || !error.empty());
        if (accepted && luaL_loadbufferx(state, chunk.data(), chunk.size(), "=fuzz", "b") == LUA_OK) {
            ScriptLimits::StartBudget(ScriptLimits::BoundsOf(state));
            if (lua_pcall(state, 0, 1, 0) == LUA_OK && lua_type(state, -1) == LUA_TFUNCTION) {
                ScriptLimits::StartBudget(ScriptLimits::BoundsOf(state));
                lua_pushnumber(state, 1);
                lua_pcall(state, 1, 0, 0);
            }
        }
    }
    ScriptLimits::CloseState(state);
    return 0;
}
