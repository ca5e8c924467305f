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
// Pushed as the game installs them (ScriptRegistration::SetGameClasses);
// null, or a class the game did not install, pushes nil.
void PushArg(lua_State* state, const CRoleDataLuaProxy* proxy);
void PushArg(lua_State* state, const SkillData* skill);
void PushArg(lua_State* state, const CLuaRole* luaRole);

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
    const double value = lua_tonumber(state, -1);
    // Colours come back as unsigned 32-bit values ("Color"): those keep their
    // bits. A cast from a double outside the range is undefined, so such a
    // value counts as the wrong type. The range is that of the value cut
    // toward zero, as the cast cuts it.
    if (!(value > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
          value < static_cast<double>(std::numeric_limits<uint32_t>::max()) + 1.0))
        return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)));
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

template <typename Result>
Result CLuaScriptManager::CallFailed(FailureReport report, int32_t slot, const char* name, lua_State* state,
                                     LuaStateBounds& bounds, int status, bool fetchedRaw)
{
    std::string detail = ErrorText(state, status);
    bool missing = false;
    // The script may have unloaded its own slot meanwhile: then the state
    // closes here and nothing more may touch it.
    if (LeaveState(state, bounds)) {
        lua_pop(state, fetchedRaw ? 2 : 1);   // the error, and the global table below it
        // A function fetched without protection was not checked before the
        // call (a missing one fails the call): it is told apart here.
        if (fetchedRaw) {
            PushGlobal(state, bounds, name);
            missing = lua_type(state, -1) != LUA_TFUNCTION;
            if (missing) detail = "no such function";
            lua_pop(state, 2);
        }
    }
    ReportFailure(report, slot, name, "lua runtime error", detail.c_str(), missing);
    return Result();
}

template <typename Result, typename... Args>
Result CLuaScriptManager::Call(FailureReport report, int32_t slot, const char* name, const Args&... args)
{
    const FoundSlot* found = FindScript(slot);
    if (!found) return Result();
    lua_State* state = found->state;
    LuaStateBounds& bounds = *found->bounds;

    // A protected call leaves exactly its results, or its error, on the stack.
    constexpr int kResults = std::is_void<Result>::value ? 0 : 1;
    using Frame = ScriptCall::CallFrame<Args...>;
    Frame frame{name, std::tuple<const Args&...>(args...), kResults, false};
    int status = LUA_OK;
    const bool fetchedRaw = ScriptCall::IsPlainCall<Args...>() && !bounds.globalsMeta;
    if (fetchedRaw) {
        // Numbers and booleans only, and globals without metamethods: the
        // function is fetched and the arguments pushed without running any
        // script code or garbage collection, so only the call itself needs
        // protection. Fetching the name may intern it: a few bytes, and a
        // reference to it in the registry.
        PushGlobal(state, bounds, name);
        (ScriptCall::PushArg(state, args), ...);
        EnterState(state, bounds);
        status = lua_pcall(state, static_cast<int>(sizeof...(Args)), kResults, 0);
    } else {
        lua_pushcfunction(state, &ScriptCall::RunFrame<Frame>);
        lua_pushlightuserdata(state, &frame);
        EnterState(state, bounds);
        status = lua_pcall(state, 1, kResults, 0);
    }
    if (status != LUA_OK) return CallFailed<Result>(report, slot, name, state, bounds, status, fetchedRaw);
    // The script may have unloaded its own slot meanwhile: then the state
    // closes here and nothing more may touch it.
    if (!LeaveState(state, bounds)) return Result();
    // The results, and in the fast path the global table below them.
    const int left = kResults + (fetchedRaw ? 1 : 0);
    if (frame.missing) {
        lua_pop(state, left);
        ReportFailure(report, slot, name, "lua runtime error", "no such function", true);
        return Result();
    }
    if constexpr (std::is_void<Result>::value) {
        if (left) lua_pop(state, left);
        return;
    } else {
        Result value{};
        const bool converted = ScriptCall::ToResult(state, value);
        lua_pop(state, left);
        if (!converted) {
            ReportFailure(report, slot, name, "unable to make cast", "the result has the wrong type");
            return Result();
        }
        return value;
    }
}
