// The one call routine behind every typed call of CLuaScriptManager, for the
// script host's own sources only: it pushes the arguments with the plain Lua
// API (objects through the overloads the binding sources define), calls the
// global function in protected mode and converts its first result.
#pragma once
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>

#include "script/LuaScriptManager.h"
#include "script/LuaStateLimits.h"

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

// What a protected call needs: the function's name, the arguments, how many
// results to keep, and whether the function turned out to be missing.
template <typename... Args>
struct CallFrame {
    const char* name;
    std::tuple<const Args&...> args;
    int results;
    bool missing;
};

// Calls whose arguments are all numbers or booleans: pushing them needs no
// memory and runs no script code.
template <typename... Args>
constexpr bool IsPlainCall()
{
    return (std::is_arithmetic<Args>::value && ...);
}

// Runs inside lua_pcall, so that every failure of the script library (an
// error raised by a metamethod of the globals, memory running out while a
// name or an object is pushed, the instruction budget) stays a failed call.
template <typename Frame>
int RunFrame(lua_State* state)
{
    auto* frame = static_cast<Frame*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    lua_getglobal(state, frame->name);
    if (lua_type(state, -1) != LUA_TFUNCTION) {
        frame->missing = true;
        return 0;
    }
    bool pushed = true;
    try {
        std::apply([state](const auto&... value) { (PushArg(state, value), ...); }, frame->args);
    } catch (...) {
        pushed = false;
    }
    // Raised outside the handler: the script library unwinds past C++ frames.
    if (!pushed) return luaL_error(state, "an argument could not be passed to the script");
    lua_call(state, static_cast<int>(std::tuple_size<decltype(frame->args)>::value), frame->results);
    return frame->results;
}

} // namespace ScriptCall

template <typename Result, typename... Args>
Result CLuaScriptManager::Call(FailureReport report, int32_t slot, const char* name, const Args&... args)
{
    lua_State* state = FindScript(slot);
    if (!state) return Result();
    const int top = lua_gettop(state);

    constexpr int kResults = std::is_void<Result>::value ? 0 : 1;
    using Frame = ScriptCall::CallFrame<Args...>;
    Frame frame{name, std::tuple<const Args&...>(args...), kResults, false};
    int status = LUA_OK;
    LuaStateBounds& bounds = ScriptLimits::BoundsOf(state);
    if (ScriptCall::IsPlainCall<Args...>() && !bounds.globalsMeta) {
        // Numbers and booleans only, and globals without metamethods: the
        // function is fetched and the arguments pushed without running any
        // script code or garbage collection, so only the call itself needs
        // protection. Fetching the name may intern it: a few bytes.
        {
            ScriptLimits::HostWindow window(bounds);
            lua_getglobal(state, name);
        }
        if (lua_type(state, -1) != LUA_TFUNCTION) {
            lua_settop(state, top);
            ReportFailure(report, slot, name, "lua runtime error", "no such function");
            return Result();
        }
        (ScriptCall::PushArg(state, args), ...);
        EnterState(state, bounds);
        status = lua_pcall(state, static_cast<int>(sizeof...(Args)), kResults, 0);
    } else {
        lua_pushcfunction(state, &ScriptCall::RunFrame<Frame>);
        lua_pushlightuserdata(state, &frame);
        EnterState(state, bounds);
        status = lua_pcall(state, 1, kResults, 0);
    }
    // The script may have unloaded its own slot meanwhile: then the state
    // closes here and nothing more may touch it.
    const std::string detail = status != LUA_OK ? ErrorText(state, status) : std::string();
    if (!LeaveState(state, bounds)) {
        if (status != LUA_OK) ReportFailure(report, slot, name, "lua runtime error", detail.c_str());
        return Result();
    }
    if (status != LUA_OK) {
        lua_settop(state, top);
        ReportFailure(report, slot, name, "lua runtime error", detail.c_str());
        return Result();
    }
    if (frame.missing) {
        lua_settop(state, top);
        ReportFailure(report, slot, name, "lua runtime error", "no such function");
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
