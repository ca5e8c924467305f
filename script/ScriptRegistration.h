// Registration of the script interface that every script state sees: the
// basic global functions ("Random", "AddLog", "IntString", "Color",
// "Between", "RunScripts"), the value classes "SkillData", "Rect" and
// "Point", and the role proxy class "CRoleDataLuaProxy". Used by the script
// host when it opens a state; the sources that define these are the only
// ones that include luabind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;
class CLuaScriptManager;

namespace ScriptRegistration {

// Initialises luabind on the state and registers the basic set; "RunScripts"
// loads through the given manager.
void RegisterBasicSet(lua_State* state, CLuaScriptManager& manager);
void RegisterRoleProxy(lua_State* state);

// 0xAARRGGBB from the four parts added, not or-ed: a part above 255
// carries into the next.
uint32_t ColorFromParts(int32_t a, int32_t r, int32_t g, int32_t b);
// The longest format and result of "IntString", and the largest width or
// precision it takes.
constexpr size_t kMaxIntStringLength = 1000;
// Formats one integer with a printf format that holds exactly one integer
// conversion; false (out untouched) for any other format, and for a format
// or a result longer than kMaxIntStringLength.
bool FormatIntString(const char* format, int32_t value, std::string& out);

} // namespace ScriptRegistration
