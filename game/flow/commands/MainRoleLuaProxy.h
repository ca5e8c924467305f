// CMainRoleLuaProxy: the hero as scripts see it, the global "MyMainRole" of
// the script class "CMainRole". It holds nothing: every property and method
// finds the hero again through the role manager, so a script may keep it
// across maps and games and never reaches a hero that is gone. Without a
// hero, reads give 0 (-1 for codes and slots, nil for role proxies) and
// operations do nothing.
//
// A slot or index out of its range is a script error: the call answers -1
// (false for operations) and changes nothing.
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
};
