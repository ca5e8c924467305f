// Registration of the script interface that every script state sees: the
// basic global functions ("Random", "AddLog", "IntString", "Color",
// "Between", "RunScripts") and the value classes "Rect" and "Point". Used by
// the script host when it opens a state.
//
// The game's own classes that every state sees (the skill record
// "SkillData" and the role proxy "CRoleDataLuaProxy") are the game's: it
// installs them with SetGameClasses, and the host then registers them into
// every state it opens and passes them to the typed calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;
struct SkillData;
class CLuaScriptManager;
class CRoleDataLuaProxy;
class CLuaRole;

namespace ScriptRegistration {

// Initialises luabind on the state and registers the basic set; "RunScripts"
// loads through the given manager.
void RegisterBasicSet(lua_State* state, CLuaScriptManager& manager);

// What the game installs for the classes the typed calls pass. A missing
// pusher passes nil; a missing registration registers nothing.
struct GameClasses {
    void (*registerClasses)(lua_State* state) = nullptr;
    void (*pushRole)(lua_State* state, const CRoleDataLuaProxy& proxy) = nullptr;
    void (*pushSkill)(lua_State* state, const SkillData& skill) = nullptr;
    // The boss AI's script object: its class goes into the AI slots' states
    // only, and a call passes the object the AI bound into that state.
    void (*registerAIClasses)(lua_State* state) = nullptr;
    void (*pushLuaRole)(lua_State* state, const CLuaRole& luaRole) = nullptr;
};
// Process-wide: states opened afterwards see the classes.
void SetGameClasses(const GameClasses& classes);
const GameClasses& InstalledGameClasses();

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
