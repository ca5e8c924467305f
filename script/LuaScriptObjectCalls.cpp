// The typed calls that pass role proxies, skill records or the boss AI's
// script object, which the game installs (ScriptRegistration::SetGameClasses).
#include "script/LuaScriptCall.h"
#include "script/ScriptRegistration.h"

namespace ScriptCall {

// A null proxy still takes its place as nil, so the arguments after it keep their positions:
// CallInt4B with a null p hands the script nil, q, a, b.
void PushArg(lua_State* state, const CRoleDataLuaProxy* proxy)
{
    // Fetched at each push rather than kept, so no copy here can go stale; while no pushRole is
    // installed, even a non-null proxy reaches the script as nil.
    const auto push = ScriptRegistration::InstalledGameClasses().pushRole;
    if (proxy && push) push(state, *proxy);
    else lua_pushnil(state);
}

void PushArg(lua_State* state, const SkillData* skill)
{
    // Both the record and its push function must be there before the pointer is dereferenced;
    // CallBool3A passes a skill through here as its last argument.
    const auto push = ScriptRegistration::InstalledGameClasses().pushSkill;
    if (skill && push) push(state, *skill);
    else lua_pushnil(state);
}

void PushArg(lua_State* state, const CLuaRole* luaRole)
{
    // Chosen by the static type CLuaRole, so a role proxy never takes this path even when both
    // stand in one call, as in CallVoid5.
    const auto push = ScriptRegistration::InstalledGameClasses().pushLuaRole;
    if (luaRole && push) push(state, *luaRole);
    else lua_pushnil(state);
}

} // namespace ScriptCall

using FR = CLuaScriptManager::FailureReport;
using Proxy = const CRoleDataLuaProxy*;

void CLuaScriptManager::CallVoid1D(int32_t s, const char* n, Proxy p) { Call<void>(FR::Box, s, n, p); }
void CLuaScriptManager::CallVoid1C(int32_t s, const char* n, const CLuaRole* r) { Call<void>(FR::Box, s, n, r); }
void CLuaScriptManager::CallVoid5(int32_t s, const char* n, Proxy p, const CLuaRole* r, double a, double b, double c)
{
    Call<void>(FR::Box, s, n, p, r, a, b, c);
}
double CLuaScriptManager::CallNumber1B(int32_t s, const char* n, Proxy p) { return Call<double>(FR::Box, s, n, p); }
// The script's parameters follow the order given to Call, so here the number comes before the two
// proxies, unlike in CallNumber7, where the proxies lead.
double CLuaScriptManager::CallNumber3C(int32_t s, const char* n, double a, Proxy p, Proxy q)
{
    return Call<double>(FR::Box, s, n, a, p, q);
}
double CLuaScriptManager::CallNumber7(int32_t s, const char* n, Proxy p, Proxy q, double a, double b, double c,
                                      double d, double e)
{
    return Call<double>(FR::Box, s, n, p, q, a, b, c, d, e);
}
// A false result may be the script's answer or a failed call; comparing GetFailedCallCount before
// and after tells them apart.
bool CLuaScriptManager::CallBool3A(int32_t s, const char* n, Proxy p, Proxy q, const SkillData* skill)
{
    return Call<bool>(FR::Box, s, n, p, q, skill);
}
bool CLuaScriptManager::CallBool3C(int32_t s, const char* n, double a, Proxy p, Proxy q)
{
    return Call<bool>(FR::Box, s, n, a, p, q);
}
// Here r is a third role proxy, not the script object that r names in CallVoid5.
bool CLuaScriptManager::CallBool5(int32_t s, const char* n, Proxy p, Proxy q, Proxy r, double a, double b)
{
    return Call<bool>(FR::Box, s, n, p, q, r, a, b);
}
int32_t CLuaScriptManager::CallInt1A(int32_t s, const char* n, Proxy p) { return Call<int32_t>(FR::Box, s, n, p); }
// Passes the same arguments, result type and report as CallInt1A, so a change to one leaves
// callers of the other behind.
int32_t CLuaScriptManager::CallInt1D(int32_t s, const char* n, Proxy p) { return Call<int32_t>(FR::Box, s, n, p); }
int32_t CLuaScriptManager::CallInt2A(int32_t s, const char* n, Proxy p, double a)
{
    return Call<int32_t>(FR::Box, s, n, p, a);
}
int32_t CLuaScriptManager::CallInt3A(int32_t s, const char* n, Proxy p, double a, double b)
{
    return Call<int32_t>(FR::Box, s, n, p, a, b);
}
int32_t CLuaScriptManager::CallInt3C(int32_t s, const char* n, double a, Proxy p, Proxy q)
{
    return Call<int32_t>(FR::Box, s, n, a, p, q);
}
int32_t CLuaScriptManager::CallInt4B(int32_t s, const char* n, Proxy p, Proxy q, double a, double b)
{
    return Call<int32_t>(FR::Box, s, n, p, q, a, b);
}
// The four numbers travel as doubles, and only the script's result is taken as int32_t.
int32_t CLuaScriptManager::CallInt5(int32_t s, const char* n, Proxy p, double a, double b, double c, double d)
{
    return Call<int32_t>(FR::Box, s, n, p, a, b, c, d);
}
