// CMainRoleLuaProxy: the hero as scripts see it, the global "MyMainRole" of
// the script class "CMainRole". It holds nothing: every property and method
// finds the hero again through the role manager, so a script may keep it
// across maps and games and never reaches a hero that is gone. Without a
// hero, reads give 0 (-1 for codes and slots, nil for role proxies) and
// operations do nothing.
//
// The hero's bag, skills and partners are not part of this build yet: their
// methods are registered, log once that they are not available and answer
// as without a hero.
#pragma once
#include <cstdint>
#include <string>

struct lua_State;
class CMainRole;

class CMainRoleLuaProxy {
public:
    // The hero now, or null.
    static CMainRole* Hero();

    // The class "CMainRole" and the global "MyMainRole".
    static void RegisterInterface(lua_State* state);

    // The name of the global-events function run when the hero dies; kept
    // here until the hero keeps it.
    static std::string& DyingFunction();
};
