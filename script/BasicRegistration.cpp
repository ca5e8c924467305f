// The basic script interface of every state. Sources that include luabind
// take long to compile: few do.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include "script/ScriptRegistration.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/luabind.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/math/GameMath.h"
#include "engine/math/IntGeometry.h"
#include "engine/files/LogSystem.h"
#include "platform/Random.h"
#include "script/LuaScriptManager.h"
#include "script/LuaStateLimits.h"

namespace ScriptRegistration {

// Parts are added, not masked: 255, 16, 32, 48 give 0xFF102030, but a green of 256 adds 1 to red.
// Unsigned arithmetic makes negative parts wrap.
uint32_t ColorFromParts(int32_t a, int32_t r, int32_t g, int32_t b)
{
    return (static_cast<uint32_t>(a) << 24) + (static_cast<uint32_t>(r) << 16) + static_cast<uint32_t>(g) * 256u +
           static_cast<uint32_t>(b);
}

// Accepts text around exactly one conversion: "%05d" with 42 gives "00042", while "%d/%d", "%s",
// "%*d" and "%ld" are refused. A plain "100%%" is refused too, as it converts nothing. On false,
// out is unchanged.
bool FormatIntString(const char* format, int32_t value, std::string& out)
{
    // The format comes from a script: anything but one integer conversion
    // would read arguments that are not there, and a width or precision
    // beyond what the result may hold would have the C library write
    // (or allocate) as much as the script asks.
    if (std::strlen(format) > kMaxIntStringLength) return false;
    // Leaves p on the first character that is not a digit; no digits at all count as 0. Testing
    // after each digit stops a long number before it can overflow.
    auto readNumber = [](const char*& p) {
        int number = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
            number = number * 10 + (*p - '0');
            if (number > static_cast<int>(kMaxIntStringLength)) return false;
        }
        return true;
    };
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        if (!readNumber(p)) return false;
        if (*p == '.') {
            ++p;
            if (!readNumber(p)) return false;
        }
        // The end of the string needs its own test, because strchr also finds the terminating zero
        // and would accept a format ending in "%".
        if (!*p || !std::strchr("diouxXc", *p)) return false;
        ++conversions;
    }
    if (conversions != 1) return false;
    char buffer[kMaxIntStringLength * 2 + 2];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    // snprintf returns the length the full result needs, so a result that is too long is refused,
    // not cut.
    if (length < 0 || static_cast<size_t>(length) > kMaxIntStringLength) return false;
    out.assign(buffer, static_cast<size_t>(length));
    return true;
}

} // namespace ScriptRegistration

namespace {

// Drops the fraction; NaN and values out of range become 0. The lowest int is never returned, so
// LuaRandom can negate any result without overflow.
int ToInt(double value)
{
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    return static_cast<int>(value);
}

// The argument count picks the form: none takes a remainder by 100, one a remainder by that number
// with its sign kept, two go to RandomInt, and three or more return one of the arguments.
// Random(0) gives 0. Numeric strings are refused, as the type itself is tested.
int LuaRandom(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count == 0) {
        lua_pushnumber(state, Sys::Rand() % 100);
        return 1;
    }
    for (int i = 1; i <= count; ++i)
        if (lua_type(state, i) != LUA_TNUMBER) return luaL_error(state, "incorrect argument");
    if (count == 1) {
        const int r = ToInt(lua_tonumber(state, 1));
        int result = 0;
        if (r > 0) result = Sys::Rand() % r;
        else if (r < 0) result = -(Sys::Rand() % -r);
        lua_pushnumber(state, result);
    } else if (count == 2) {
        lua_pushnumber(state, RandomInt(ToInt(lua_tonumber(state, 1)), ToInt(lua_tonumber(state, 2))));
    } else {
        lua_pushvalue(state, Sys::Rand() % count + 1);
    }
    return 1;
}

int LuaAddLog(lua_State* state)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    ScriptLimits::WriteScriptLog(state, text, length, 64, ".\\BasicRegistration");
    return 0;
}

int LuaIntString(lua_State* state)
{
    const char* format = luaL_checkstring(state, 1);
    const int value = ToInt(luaL_checknumber(state, 2));
    char text[ScriptRegistration::kMaxIntStringLength + 1];
    bool formatted = false;
    {
        std::string result;
        formatted = ScriptRegistration::FormatIntString(format, value, result);
        // Copies the terminating zero too; text has room because FormatIntString limits the
        // length.
        if (formatted) std::memcpy(text, result.c_str(), result.size() + 1);
    }
    // Raised with no C++ object alive: the script library unwinds past this frame.
    if (!formatted)
        return luaL_error(state, "IntString: the format is not one integer conversion giving at most %d characters",
                          static_cast<int>(ScriptRegistration::kMaxIntStringLength));
    lua_pushstring(state, text);
    return 1;
}

// The arguments come in the order alpha, red, green, blue. The result is pushed as unsigned:
// Color(255, 0, 0, 0) gives 4278190080, not a negative number.
int LuaColor(lua_State* state)
{
    const uint32_t color = ScriptRegistration::ColorFromParts(
        ToInt(luaL_checknumber(state, 1)), ToInt(luaL_checknumber(state, 2)), ToInt(luaL_checknumber(state, 3)),
        ToInt(luaL_checknumber(state, 4)));
    lua_pushnumber(state, color);
    return 1;
}

// The value stands in the middle: Between(1, 12, 10) gives 10. The upper limit is tested first, so
// it wins for a value above it even when the limits are swapped.
int LuaBetween(lua_State* state)
{
    const double low = luaL_checknumber(state, 1);
    const double value = luaL_checknumber(state, 2);
    const double high = luaL_checknumber(state, 3);
    lua_pushnumber(state, value > high ? high : value < low ? low : value);
    return 1;
}

// The manager comes from the closure's upvalue set in RegisterBasicSet. It is a bare pointer, so
// the manager must live as long as scripts can call this.
int LuaRunScripts(lua_State* state)
{
    const char* path = luaL_checkstring(state, 1);
    auto* manager = static_cast<CLuaScriptManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    lua_pushboolean(state, manager->LoadScript(ScriptSlot::kFirstOneShot, path) != ScriptSlot::kNone);
    return 1;
}

} // namespace

namespace ScriptRegistration {

void RegisterBasicSet(lua_State* state, CLuaScriptManager& manager)
{
    // Must come first: it prepares the state for the class registrations below and creates the
    // globals that the loop then removes.
    luabind::open(state);
    // luabind also lets scripts define classes, whose "__finalize" methods run
    // during garbage collection, where no instruction budget reaches: scripts
    // use only the interface registered here.
    for (const char* name : {"class", "super", "property"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    lua_register(state, "Random", LuaRandom);
    lua_register(state, "AddLog", LuaAddLog);
    lua_register(state, "IntString", LuaIntString);
    lua_register(state, "Color", LuaColor);
    lua_register(state, "Between", LuaBetween);
    lua_pushlightuserdata(state, &manager);
    lua_pushcclosure(state, LuaRunScripts, 1);
    lua_setglobal(state, "RunScripts");

    using namespace luabind;
    module(state)[
        class_<VyLib::IntRect>("Rect")
            .def(constructor<>())
            .def_readwrite("left", &VyLib::IntRect::left)
            .def_readwrite("right", &VyLib::IntRect::right)
            .def_readwrite("top", &VyLib::IntRect::top)
            .def_readwrite("bottom", &VyLib::IntRect::bottom),
        class_<VyLib::IntPos>("Point")
            .def(constructor<>())
            .def_readwrite("x", &VyLib::IntPos::x)
            .def_readwrite("y", &VyLib::IntPos::y)
    ];
}

namespace {

// Created on first use, so it can be called during static initialisation; until SetGameClasses
// runs it holds a default GameClasses.
GameClasses& Installed()
{
    static GameClasses classes;
    return classes;
}

} // namespace

void SetGameClasses(const GameClasses& classes) { Installed() = classes; }

const GameClasses& InstalledGameClasses() { return Installed(); }

} // namespace ScriptRegistration
