// The one call routine behind every typed call of CLuaScriptManager, for the
// script host's own sources only: it pushes the arguments with the plain Lua
// API (objects through the overloads the binding sources define), calls the
// global function in protected mode and converts its first result.
#pragma once
extern "C" {
#include <lua.h>
}

#include <cmath>
#include <limits>
#include <type_traits>

#include "script/LuaScriptManager.h"

namespace ScriptCall {

inline void PushArg(lua_State* state, double value) { lua_pushnumber(state, value); }
inline void PushArg(lua_State* state, bool value) { lua_pushboolean(state, value ? 1 : 0); }
// Defined with the registered classes; null pushes nil.
void PushArg(lua_State* state, const CRoleDataLuaProxy* proxy);
void PushArg(lua_State* state, const SkillData* skill);

// Converts the value at the top of the stack; false when it has the wrong type.
inline bool ToResult(lua_State* state, double& out)
{
    if (lua_type(state, -1) != LUA_TNUMBER) return false;
    out = lua_tonumber(state, -1);
    return true;
}

inline bool ToResult(lua_State* state, int32_t& out)
{
    if (lua_type(state, -1) != LUA_TNUMBER) return false;
    const double value = std::trunc(lua_tonumber(state, -1));
    // Colours come back as unsigned 32-bit values ("Color"): those keep their
    // bits. A cast from a double outside the range is undefined, so such a
    // value counts as the wrong type.
    if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<uint32_t>::max()))
        return false;
    out = value > std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(static_cast<uint32_t>(value))
                                                       : static_cast<int32_t>(value);
    return true;
}

inline bool ToResult(lua_State* state, bool& out)
{
    if (lua_type(state, -1) != LUA_TBOOLEAN) return false;
    out = lua_toboolean(state, -1) != 0;
    return true;
}

} // namespace ScriptCall

template <typename Result, typename... Args>
Result CLuaScriptManager::Call(FailureReport report, int32_t slot, const char* name, const Args&... args)
{
    auto it = m_slots.find(slot);
    if (it == m_slots.end() || it->second == nullptr) return Result();
    lua_State* state = it->second;
    const int top = lua_gettop(state);

    lua_getglobal(state, name);
    if (lua_type(state, -1) != LUA_TFUNCTION) {
        lua_settop(state, top);
        ReportFailure(report, slot, name, "lua runtime error", "no such function");
        return Result();
    }
    (ScriptCall::PushArg(state, args), ...);
    constexpr int kResults = std::is_void<Result>::value ? 0 : 1;
    EnterState(state);
    const int status = lua_pcall(state, static_cast<int>(sizeof...(Args)), kResults, 0);
    // The script may have unloaded its own slot meanwhile: then the state
    // closes here and nothing more may touch it.
    if (!LeaveState(state)) {
        if (status != LUA_OK) ReportFailure(report, slot, name, "lua runtime error", "slot unloaded during the call");
        return Result();
    }
    if (status != LUA_OK) {
        const char* message = lua_tostring(state, -1);
        std::string detail = message ? message : "error object is not a string";
        lua_settop(state, top);
        ReportFailure(report, slot, name, "lua runtime error", detail.c_str());
        return Result();
    }
    if constexpr (std::is_void<Result>::value) {
        lua_settop(state, top);
    } else {
        Result value{};
        const bool converted = ScriptCall::ToResult(state, value);
        lua_settop(state, top);
        if (!converted) {
            ReportFailure(report, slot, name, "unable to make cast", "the result has the wrong type");
            return Result();
        }
        return value;
    }
}
