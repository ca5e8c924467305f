// ScriptCommandTable: the methods of a script class whose calls are hot,
// bound straight to the Lua C API. Each method is a C closure over the
// function it calls; `def` takes a member function of the class or a free
// function whose first argument is the class, with arguments and results
// of the kinds scripts pass (integers, booleans, numbers, texts, points,
// any value) like a luabind class's. The object is a table of its methods
// with the metatable of the class name; the methods reach the C++ object
// that exists when they are called, whatever a script does to the table.
//
// Conversions are the safe forms: a number outside the range of a 32-bit
// integer is clamped to it (NaN is 0), nil passes a null text or false, and
// a value of a wrong type (a number for an on/off argument too) raises a
// script error naming the argument. An exception out of a command becomes a
// script error too.
#pragma once
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <luabind/luabind.hpp>

#include "engine/math/IntGeometry.h"

namespace ScriptCommandDetail {

// A value read from the stack; `ok` false when it has the wrong type.
template <typename T, typename = void>
struct Arg;

template <>
struct Arg<int32_t> {
    static int32_t Read(lua_State* state, int index, bool& ok)
    {
        if (lua_type(state, index) != LUA_TNUMBER) {
            ok = false;
            return 0;
        }
        const double value = lua_tonumber(state, index);
        if (std::isnan(value)) return 0;
        if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
            return std::numeric_limits<int32_t>::min();
        if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
            return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(value);
    }
};

template <>
struct Arg<uint32_t> {
    // Colours come as unsigned values, and as negative ones with the same bits.
    static uint32_t Read(lua_State* state, int index, bool& ok)
    {
        if (lua_type(state, index) != LUA_TNUMBER) {
            ok = false;
            return 0;
        }
        const double value = lua_tonumber(state, index);
        if (!(value > -2147483649.0 && value < 4294967296.0)) return 0;
        return static_cast<uint32_t>(static_cast<int64_t>(value));
    }
};

template <>
struct Arg<bool> {
    // An on/off argument is a boolean; nil (or none) is off. A number is a
    // wrong type: 0 would be true in Lua.
    static bool Read(lua_State* state, int index, bool& ok)
    {
        const int type = lua_type(state, index);
        if (type == LUA_TNIL || type == LUA_TNONE) return false;
        if (type != LUA_TBOOLEAN) {
            ok = false;
            return false;
        }
        return lua_toboolean(state, index) != 0;
    }
};

template <>
struct Arg<double> {
    static double Read(lua_State* state, int index, bool& ok)
    {
        if (lua_type(state, index) != LUA_TNUMBER) {
            ok = false;
            return 0.0;
        }
        return lua_tonumber(state, index);
    }
};

template <>
struct Arg<const char*> {
    static const char* Read(lua_State* state, int index, bool& ok)
    {
        const int type = lua_type(state, index);
        if (type == LUA_TNIL || type == LUA_TNONE) return nullptr;
        if (type != LUA_TSTRING) {
            ok = false;
            return nullptr;
        }
        return lua_tostring(state, index);
    }
};

template <>
struct Arg<VyLib::IntPos> {
    static VyLib::IntPos Read(lua_State* state, int index, bool& ok)
    {
        if (lua_type(state, index) != LUA_TUSERDATA) {
            ok = false;
            return VyLib::IntPos();
        }
        const luabind::object value(luabind::from_stack(state, index));
        const boost::optional<VyLib::IntPos> point = luabind::object_cast_nothrow<VyLib::IntPos>(value);
        if (!point) ok = false;
        return point ? *point : VyLib::IntPos();
    }
};

template <>
struct Arg<luabind::object> {
    static luabind::object Read(lua_State* state, int index, bool&)
    {
        return luabind::object(luabind::from_stack(state, index));
    }
};

// Pushes a result; the number of values pushed.
inline int Push(lua_State* state, int32_t value)
{
    lua_pushinteger(state, value);
    return 1;
}
inline int Push(lua_State* state, uint32_t value)
{
    lua_pushnumber(state, value);
    return 1;
}
inline int Push(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}
inline int Push(lua_State* state, double value)
{
    lua_pushnumber(state, value);
    return 1;
}
inline int Push(lua_State* state, const VyLib::IntPos& value)
{
    luabind::object(state, value).push(state);
    return 1;
}
inline int Push(lua_State* state, const luabind::object& value)
{
    if (value.is_valid()) value.push(state);
    else lua_pushnil(state);
    return 1;
}

template <typename T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// A trailing lua_State* receives the calling state, as with luabind.
template <typename T>
constexpr bool IsState = std::is_same<Plain<T>, lua_State*>::value;

template <typename Object, auto Function, typename Result, typename... Args>
struct Thunk {
    // Runs the command; the number of results it pushed, -1 after pushing
    // an error, or -1 - n for argument n of the wrong type. Kept apart from
    // the raising frame, so that every value it made is gone before the
    // script library unwinds.
    static int Invoke(lua_State* state, Object* self)
    {
        bool ok = true;
        int bad = 0;
        [[maybe_unused]] int index = 2;
        std::tuple<Plain<Args>...> values{ReadOne<Args>(state, index, ok, bad)...};
        if (!ok) return -1 - bad;
        try {
            if constexpr (std::is_void<Result>::value) {
                std::apply([&](auto&... value) { std::invoke(Function, self, value...); }, values);
                return 0;
            } else {
                const Result result =
                    std::apply([&](auto&... value) { return std::invoke(Function, self, value...); }, values);
                return Push(state, result);
            }
        } catch (const std::exception& error) {
            lua_pushstring(state, error.what());
        } catch (...) {
            lua_pushliteral(state, "the command failed");
        }
        return -1;
    }

    template <typename A>
    static Plain<A> ReadOne(lua_State* state, int& index, bool& ok, int& bad)
    {
        if constexpr (IsState<A>) {
            return state;
        } else {
            bool good = true;
            const int at = index++;
            Plain<A> value = Arg<Plain<A>>::Read(state, at, good);
            if (!good && ok) {
                ok = false;
                bad = at;
            }
            return value;
        }
    }
};

// The thunk of a function: a free function whose first argument is the
// object, or a member function.
template <typename Object, auto Function, typename Type = decltype(Function)>
struct ThunkOf;
template <typename Object, auto Function, typename Result, typename... Args>
struct ThunkOf<Object, Function, Result (*)(Object*, Args...)> {
    using Type = Thunk<Object, Function, Result, Args...>;
};
template <typename Object, auto Function, typename Result, typename... Args>
struct ThunkOf<Object, Function, Result (Object::*)(Args...)> {
    using Type = Thunk<Object, Function, Result, Args...>;
};
template <typename Object, auto Function, typename Result, typename... Args>
struct ThunkOf<Object, Function, Result (Object::*)(Args...) const> {
    using Type = Thunk<Object, Function, Result, Args...>;
};

} // namespace ScriptCommandDetail

template <typename Object, Object* (*Current)()>
class ScriptCommandTable {
public:
    explicit ScriptCommandTable(const char* className) : m_className(className) {}

    // `Function` is a free function whose first argument is the object, or
    // a member function of it.
    template <auto Function>
    ScriptCommandTable& def(const char* name)
    {
        m_methods.push_back(Method{name, &Call<typename ScriptCommandDetail::ThunkOf<Object, Function>::Type>});
        return *this;
    }

    // The object as a table holding the methods themselves (a method call
    // then finds its function with one plain lookup), with the class's
    // metatable, as the global `globalName`. Without an object nothing is
    // registered.
    void Register(lua_State* state, const char* globalName) const
    {
        if (!Current()) return;
        lua_createtable(state, 0, static_cast<int>(m_methods.size()));
        for (const Method& method : m_methods) {
            lua_pushcfunction(state, method.call);
            lua_setfield(state, -2, method.name);
        }
        luaL_newmetatable(state, m_className);
        lua_setmetatable(state, -2);
        lua_setglobal(state, globalName);
    }

    size_t Size() const { return m_methods.size(); }

private:
    struct Method {
        const char* name;
        lua_CFunction call;
    };

    // Plain C functions without upvalues, the cheapest call Lua makes; the
    // object is the one that exists now (`Current`), so a script that keeps
    // the table past it reaches nothing. Called without the object (with
    // '.' for ':') every argument would shift: that raises an error.
    template <typename Thunk>
    static int Call(lua_State* state)
    {
        Object* object = Current();
        if (lua_type(state, 1) != LUA_TTABLE || !object)
            return luaL_error(state, "a command is called without its object (use ':'), or the object is gone");
        const int results = Thunk::Invoke(state, object);
        // The argument error names the command from the call site.
        if (results < -1) return luaL_argerror(state, -1 - results, "wrong type");
        if (results < 0) return lua_error(state);
        return results;
    }

    const char* m_className;
    std::vector<Method> m_methods;
};
