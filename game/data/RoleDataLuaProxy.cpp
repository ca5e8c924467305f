/*
 * Gives scripts access to combat roles by id: each read or write looks the role up through one
 * shared finder and falls back to a fixed result when there is none. RegisterClasses exposes these
 * members as script properties and methods, while PushRole and PushSkill put single values on a
 * Lua stack. InstallScriptClasses hands those three functions to the script host. The finder is
 * set separately, and until then every proxy acts as if its role were gone.
 */
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include "game/data/RoleDataLuaProxy.h"

extern "C" {
#include <lua.h>
}

#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "engine/graphics/GraphicsManager.h"

#include "game/data/GameDataRecords.h"
#include "script/ScriptRegistration.h"

namespace {

// Holds the one finder that all proxies share. As a function-local static it is built on first
// use, so it exists however early SetRoleFinder is called; it starts empty.
CRoleDataLuaProxy::RoleFinder& Finder()
{
    static CRoleDataLuaProxy::RoleFinder finder;
    return finder;
}

// Script-side reads that may give nil.
luabind::object ProxyPosition(const CRoleDataLuaProxy& proxy, lua_State* state)
{
    ICombatRole* role = proxy.GetRole();
    // An object built without a state holds no value and reaches the script as nil.
    if (!role) return luabind::object();
    return luabind::object(state, role->GetPosition());
}

// luabind supplies the lua_State* itself, so a script passes the skill code alone. A missing role
// and a skill the role lacks both give nil, and the script can't tell them apart.
luabind::object ProxyGetSkill(const CRoleDataLuaProxy& proxy, int32_t skillCode, lua_State* state)
{
    ICombatRole* role = proxy.GetRole();
    const SkillData* skill = role ? role->GetSkill(skillCode) : nullptr;
    if (!skill) return luabind::object();
    return luabind::object(state, *skill);
}

} // namespace

void CRoleDataLuaProxy::SetRoleFinder(RoleFinder finder) { Finder() = std::move(finder); }

// Looks the role up afresh on each call and stores nothing, so callers should use the pointer at
// once and not keep it.
ICombatRole* CRoleDataLuaProxy::GetRole() const
{
    // Id -1 marks a proxy without a role. The test for an empty finder is needed because calling
    // an empty std::function throws.
    if (m_roleId < 0 || !Finder()) return nullptr;
    return Finder()(m_roleId);
}

// Each accessor calls GetRole once and tests that same pointer before using it, so a single access
// makes one lookup. A new accessor needs the same null branch with a fallback value.
int32_t CRoleDataLuaProxy::GetCode() const { ICombatRole* r = GetRole(); return r ? r->GetCode() : 0; }
int32_t CRoleDataLuaProxy::GetLevel() const { ICombatRole* r = GetRole(); return r ? r->GetLevel() : 0; }
int32_t CRoleDataLuaProxy::GetType() const { ICombatRole* r = GetRole(); return r ? r->GetType() : 0; }
float CRoleDataLuaProxy::GetRadian() const { ICombatRole* r = GetRole(); return r ? r->GetFacing() : 0.0f; }
int32_t CRoleDataLuaProxy::GetMaxHP() const { ICombatRole* r = GetRole(); return r ? r->GetMaxHP() : 0; }
int32_t CRoleDataLuaProxy::GetMaxMP() const { ICombatRole* r = GetRole(); return r ? r->GetMaxMP() : 0; }
int32_t CRoleDataLuaProxy::GetHP() const { ICombatRole* r = GetRole(); return r ? r->GetHP() : 0; }
int32_t CRoleDataLuaProxy::GetMP() const { ICombatRole* r = GetRole(); return r ? r->GetMP() : 0; }
int32_t CRoleDataLuaProxy::GetMOR() const { ICombatRole* r = GetRole(); return r ? r->GetMOR() : 0; }
void CRoleDataLuaProxy::SetHP(int32_t v) { if (ICombatRole* r = GetRole()) r->SetHP(v); }
void CRoleDataLuaProxy::SetMP(int32_t v) { if (ICombatRole* r = GetRole()) r->SetMP(v); }
void CRoleDataLuaProxy::SetMOR(int32_t v) { if (ICombatRole* r = GetRole()) r->SetMOR(v); }
int32_t CRoleDataLuaProxy::GetDefaultSkill() const { ICombatRole* r = GetRole(); return r ? r->GetDefaultSkill() : 0; }
void CRoleDataLuaProxy::SetDefaultSkill(int32_t code) { if (ICombatRole* r = GetRole()) r->SetDefaultSkill(code); }
// Falls back to -1 where the getters above use 0, so a script can tell a missing role from skill
// code 0.
int32_t CRoleDataLuaProxy::GetCurrentSkill() const { ICombatRole* r = GetRole(); return r ? r->GetCurrentSkill() : -1; }
bool CRoleDataLuaProxy::IsRaging() const { ICombatRole* r = GetRole(); return r && r->IsRaging(); }
// The role is asked about a given time, so the game time is read at the call; CanUseSkill and
// GetAttackRange do the same.
bool CRoleDataLuaProxy::IsAttacking() const { ICombatRole* r = GetRole(); return r && r->IsAttacking(CurrentGameTime()); }
double CRoleDataLuaProxy::GetHeroDistance() const
{
    ICombatRole* r = GetRole();
    // A far distance makes nearness tests fail for a missing role: distance < 300 is false at
    // 999999.
    return r ? r->GetHeroDistance() : 999999.0;
}
int32_t CRoleDataLuaProxy::GetAttackRange() const
{
    ICombatRole* r = GetRole();
    // With -1 as the range, a test such as distance <= attackRange fails for any real distance,
    // which is never below 0.
    return r ? r->GetAttackRange(CurrentGameTime()) : -1;
}
// Guards only this proxy's own role; roleId is handed on to that role unexamined.
double CRoleDataLuaProxy::DistanceTo(int32_t roleId) const
{
    ICombatRole* r = GetRole();
    return r ? r->DistanceTo(roleId) : 999999.0;
}
bool CRoleDataLuaProxy::CanUseSkill(int32_t code) const
{
    ICombatRole* r = GetRole();
    return r && r->CanUseSkill(code, CurrentGameTime());
}
int32_t CRoleDataLuaProxy::SkillRange(int32_t code) const
{
    ICombatRole* r = GetRole();
    return r ? r->GetSkillRange(code) : -1;
}

namespace {

// Each state keeps the proxy objects it was handed, by role id, in a table
// with weak values: a role passed again arrives as the same object (scripts
// see one object per role), and the formulas that run at every rebuild do
// not make a new one each time.
void PushRole(lua_State* state, const CRoleDataLuaProxy& proxy)
{
    // Only the address of this variable matters: it is a registry key that no other code can share
    // by accident. The registry belongs to the Lua state, so each state gets its own cache.
    static const char kCacheKey = 0;
    lua_rawgetp(state, LUA_REGISTRYINDEX, &kCacheKey);
    // The first push in a state finds nil here and builds the cache. Its metatable's __mode of "v"
    // makes the values weak, so the cache alone doesn't keep a proxy from being collected.
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_newtable(state);
        lua_pushliteral(state, "v");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        // lua_rawsetp pops the value it stores, so a second reference is pushed first; the cache
        // table then stays on top, just as when it was found.
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &kCacheKey);
    }
    const int32_t id = proxy.GetRoleId();
    // Gives nil both for an id never pushed and for one whose proxy has been collected, so both
    // cases go on to make a new object.
    lua_rawgeti(state, -1, id);
    if (lua_isuserdata(state, -1)) {
        // Takes the cache table out from under the proxy, so the function leaves exactly one new
        // value on the stack, as the path below does too.
        lua_remove(state, -2);
        return;
    }
    lua_pop(state, 1);
    luabind::object(state, proxy).push(state);
    // lua_rawseti pops what it stores, so a copy is pushed to leave one for the caller. The stack
    // is then cache, proxy, copy, which puts the cache at -3.
    lua_pushvalue(state, -1);
    lua_rawseti(state, -3, id);
    lua_remove(state, -2);
}

void PushSkill(lua_State* state, const SkillData& skill)
{
    // A copy: a script that keeps the record must not outlive the table.
    luabind::object(state, skill).push(state);
}

void RegisterClasses(lua_State* state)
{
    using namespace luabind;
    using P = CRoleDataLuaProxy;
    // A module without a name puts both classes among the state's globals. Properties given only a
    // getter are read-only for scripts. maxHP and maxMP read through the role's own getters but
    // write the attribute word directly, so the two directions take different paths. The equality
    // at the end uses the operator== that compares role ids, which lets separate proxy objects of
    // one role match.
    module(state)[
        class_<SkillData>("SkillData")
            .def_readonly("code", &SkillData::code)
            .def_readonly("case", &SkillData::skillCase)
            .def_readonly("type", &SkillData::type)
            .def_readonly("attackType", &SkillData::attackType)
            .def_readonly("MP", &SkillData::MP)
            .def_readonly("requireMOR", &SkillData::requireMOR)
            .def_readonly("cooldown", &SkillData::cooldown),
        class_<P>("CRoleDataLuaProxy")
            .property("id", &P::GetId)
            .property("code", &P::GetCode)
            .property("level", &P::GetLevel)
            .property("type", &P::GetType)
            .property("curSkill", &P::GetCurrentSkill)
            .property("rage", &P::IsRaging)
            .property("attacking", &P::IsAttacking)
            .property("radian", &P::GetRadian)
            .property("str", &P::GetWord<&RoleData::str>, &P::SetWord<&RoleData::str>)
            .property("inner", &P::GetWord<&RoleData::inner>, &P::SetWord<&RoleData::inner>)
            .property("vit", &P::GetWord<&RoleData::vit>, &P::SetWord<&RoleData::vit>)
            .property("speed", &P::GetWord<&RoleData::speed>, &P::SetWord<&RoleData::speed>)
            .property("con", &P::GetWord<&RoleData::con>, &P::SetWord<&RoleData::con>)
            .property("maxHP", &P::GetMaxHP, &P::SetWord<&RoleData::maxHP>)
            .property("maxMP", &P::GetMaxMP, &P::SetWord<&RoleData::maxMP>)
            .property("HP", &P::GetHP, &P::SetHP)
            .property("MP", &P::GetMP, &P::SetMP)
            .property("MOR", &P::GetMOR, &P::SetMOR)
            .property("attack", &P::GetWord<&RoleData::attack>, &P::SetWord<&RoleData::attack>)
            .property("defend", &P::GetWord<&RoleData::defend>, &P::SetWord<&RoleData::defend>)
            .property("innerAttack", &P::GetWord<&RoleData::innerAttack>, &P::SetWord<&RoleData::innerAttack>)
            .property("innerDefend", &P::GetWord<&RoleData::innerDefend>, &P::SetWord<&RoleData::innerDefend>)
            .property("hitRate", &P::GetWord<&RoleData::hitRate>, &P::SetWord<&RoleData::hitRate>)
            .property("dodge", &P::GetWord<&RoleData::dodge>, &P::SetWord<&RoleData::dodge>)
            .property("attackSpeed", &P::GetWord<&RoleData::attackSpeed>, &P::SetWord<&RoleData::attackSpeed>)
            .property("critical", &P::GetWord<&RoleData::critical>, &P::SetWord<&RoleData::critical>)
            .property("HPRecover", &P::GetWord<&RoleData::HPRecover>, &P::SetWord<&RoleData::HPRecover>)
            .property("MPRecover", &P::GetWord<&RoleData::MPRecover>, &P::SetWord<&RoleData::MPRecover>)
            .property("blockRate", &P::GetWord<&RoleData::blockRate>, &P::SetWord<&RoleData::blockRate>)
            .property("moveSpeed", &P::GetWord<&RoleData::moveSpeed>, &P::SetWord<&RoleData::moveSpeed>)
            // Word 21 (MP stealing) is the one scripts know as "stealHP".
            .property("stealHP", &P::GetWord<&RoleData::attribute20>, &P::SetWord<&RoleData::attribute20>)
            .property("agility", &P::GetWord<&RoleData::agility>, &P::SetWord<&RoleData::agility>)
            .property("HPHealing", &P::GetWord<&RoleData::HPHealing>, &P::SetWord<&RoleData::HPHealing>)
            .property("MPHealing", &P::GetWord<&RoleData::MPHealing>, &P::SetWord<&RoleData::MPHealing>)
            .property("defSkill", &P::GetDefaultSkill, &P::SetDefaultSkill)
            .property("pos", &ProxyPosition)
            .property("distance", &P::GetHeroDistance)
            .property("attackRange", &P::GetAttackRange)
            .def("DistanceTo", &P::DistanceTo)
            .def("CanUseSkill", &P::CanUseSkill)
            .def("SkillRange", &P::SkillRange)
            .def("GetSkill", &ProxyGetSkill)
            .def(const_self == const_self)
    ];
}

} // namespace

void CRoleDataLuaProxy::InstallScriptClasses()
{
    // The classes other parts of the game installed stay.
    ScriptRegistration::GameClasses classes = ScriptRegistration::InstalledGameClasses();
    // Edits a local copy of the installed set; the host sees the three functions only once
    // SetGameClasses stores the whole set again.
    classes.registerClasses = &RegisterClasses;
    classes.pushRole = &PushRole;
    classes.pushSkill = &PushSkill;
    ScriptRegistration::SetGameClasses(classes);
}
