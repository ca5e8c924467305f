// The script class "CLuaRole" of the boss AI slots. Kept apart: luabind takes
// long to compile.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include "game/roles/ai/LuaAI.h"

extern "C" {
#include <lua.h>
}

#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "game/data/RoleDataLuaProxy.h"
#include "script/LuaStateLimits.h"
#include "script/ScriptRegistration.h"

namespace {

// A role proxy as the calls pass it (one object per role in a state); nil
// for none.
luabind::object ProxyObject(lua_State* state, const CRoleDataLuaProxy* proxy)
{
    // The hook is read again on each call. A null proxy or an unset hook gives an empty object.
    const auto push = ScriptRegistration::InstalledGameClasses().pushRole;
    if (!proxy || !push) return luabind::object();
    push(state, *proxy);
    // The object takes its own reference to the value on top of the stack, so the pop can follow
    // at once and leaves the stack as it was found.
    luabind::object object(luabind::from_stack(state, -1));
    lua_pop(state, 1);
    return object;
}

luabind::object Data(const CLuaRole& self, lua_State* state) { return ProxyObject(state, self.GetData()); }
luabind::object TargetData(const CLuaRole& self, lua_State* state)
{
    return ProxyObject(state, self.GetTargetData());
}

// Numbers from a script may be anything a double holds; the role's
// operations take ints.
int32_t ToInt(double value)
{
    // The negated test also catches NaN, which fails every comparison and so becomes INT32_MIN;
    // casting NaN or a number outside the int range is undefined behaviour. The limits clamp and
    // the cast cuts toward zero: 3e9 gives 2147483647 and -2.7 gives -2.
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (!(value < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The wrappers from here on take whole-number arguments as doubles, so that each passes through
// ToInt before it reaches the role.
int32_t FindEnemy(const CLuaRole& s, double x, double y, double range)
{
    return s.FindEnemy(ToInt(x), ToInt(y), ToInt(range));
}
bool Tic(CLuaRole& s, double period) { return s.Tic(ToInt(period)); }
int32_t AddSubAI(CLuaRole& s, double code) { return s.AddSubAI(ToInt(code)); }
void UseSubAI(CLuaRole& s, double index) { s.UseSubAI(ToInt(index)); }
void PlayAction(CLuaRole& s, double action, bool loop) { s.PlayAction(ToInt(action), loop); }
bool CanAttack(const CLuaRole& s, double skill) { return s.CanAttack(ToInt(skill)); }
bool CanAttackPos(const CLuaRole& s, double skill, double x, double y)
{
    return s.CanAttackPos(ToInt(skill), ToInt(x), ToInt(y));
}
void Attack(CLuaRole& s, double skill) { s.Attack(ToInt(skill)); }
void AttackPos(CLuaRole& s, double skill, double x, double y) { s.AttackPos(ToInt(skill), ToInt(x), ToInt(y)); }
// Angles stay floats and are not clamped here; a NaN or infinite radian reaches the role's method
// as it is.
void AttackRadian(CLuaRole& s, double skill, float radian) { s.AttackRadian(ToInt(skill), radian); }
void UseSkill(CLuaRole& s, double skill, double target) { s.UseSkill(ToInt(skill), ToInt(target)); }
int32_t GetSkillCode(const CLuaRole& s, double index) { return s.GetSkillCode(ToInt(index)); }
void WalkTo(CLuaRole& s, double x, double y) { s.WalkTo(ToInt(x), ToInt(y)); }
void RushTo(CLuaRole& s, double x, double y) { s.RushTo(ToInt(x), ToInt(y)); }
void WarpTo(CLuaRole& s, double x, double y) { s.WarpTo(ToInt(x), ToInt(y)); }
void TeleportTargetTo(CLuaRole& s, double x, double y) { s.TeleportTargetTo(ToInt(x), ToInt(y)); }
void Follow(CLuaRole& s, double id) { s.Follow(ToInt(id)); }
// A fraction of a millisecond is dropped: 1500.9 waits 1500.
void Wait(CLuaRole& s, double ms) { s.Wait(ToInt(ms)); }
void TurnTo(CLuaRole& s, float radian, double speed) { s.TurnTo(radian, ToInt(speed)); }
float RadianFromTo(const CLuaRole& s, double x1, double y1, double x2, double y2)
{
    return s.RadianFromTo(ToInt(x1), ToInt(y1), ToInt(x2), ToInt(y2));
}
float FindEnemyRadian(const CLuaRole& s, double range, float arc) { return s.FindEnemyRadian(ToInt(range), arc); }
VyLib::IntPos RadianPos(const CLuaRole& s, float radian, double distance)
{
    return s.RadianPos(radian, ToInt(distance));
}
int32_t GetTarget(const CLuaRole& s) { return s.GetTargetId(); }
// An id too large for an int is clamped, not wrapped round to some other role's id.
void SetTarget(CLuaRole& s, double id) { s.SetTargetId(ToInt(id)); }

void RegisterAIClasses(lua_State* state)
{
    using namespace luabind;
    using R = CLuaRole;
    // The shared_ptr holder lets a script reference share ownership, which keeps the object alive
    // after its controller lets go. No constructor is registered, so scripts only receive objects
    // and cannot create them. Methods without numeric arguments bind straight to the class; those
    // that take numbers must go through the wrappers above. "data" and "targetData" have no setter
    // and are read-only.
    module(state)[
        class_<R, std::shared_ptr<R>>("CLuaRole")
            .property("data", &Data)
            .property("target", &GetTarget, &SetTarget)
            .property("targetData", &TargetData)
            .def("FindEnemy", &FindEnemy)
            .def("ResetTimer", &R::ResetTimer)
            .def("Time", &R::Time)
            .def("Tic", &Tic)
            .def("AddSubAI", &AddSubAI)
            .def("UseSubAI", &UseSubAI)
            .def("PlayAction", &PlayAction)
            .def("ForceStop", &R::ForceStop)
            .def("CanAttack", &CanAttack)
            .def("CanAttackPos", &CanAttackPos)
            .def("Attack", &Attack)
            .def("AttackPos", &AttackPos)
            .def("AttackRadian", &AttackRadian)
            .def("UseSkill", &UseSkill)
            .def("GetSkillCount", &R::GetSkillCount)
            .def("GetSkillCode", &GetSkillCode)
            .def("WalkTo", &WalkTo)
            .def("RushTo", &RushTo)
            .def("WarpTo", &WarpTo)
            .def("Follow", &Follow)
            .def("Wait", &Wait)
            .def("TurnTo", &TurnTo)
            .def("RadianFromTo", &RadianFromTo)
            .def("FindEnemyRadian", &FindEnemyRadian)
            .def("RadianPos", &RadianPos)
            .def("TeleportTargetTo", &TeleportTargetTo)
            .def("MapRandPos", &R::MapRandPos)
    ];
}

// The state keeps its object under the object's address in the registry:
// a call passes exactly the object bound into the state it calls, and nil
// for one the state does not hold.
void PushLuaRole(lua_State* state, const CLuaRole& luaRole)
{
    // Pushes exactly one value whether or not the entry exists, and the raw access runs no
    // metamethods.
    lua_rawgetp(state, LUA_REGISTRYINDEX, &luaRole);
}

} // namespace

void CLuaRole::InstallScriptClass()
{
    // Works on a copy of the installed set and puts it back, so the hooks that other code
    // installed, such as pushRole, survive.
    ScriptRegistration::GameClasses classes = ScriptRegistration::InstalledGameClasses();
    classes.registerAIClasses = &RegisterAIClasses;
    classes.pushLuaRole = &PushLuaRole;
    ScriptRegistration::SetGameClasses(classes);
}

void CLuaRole::BindIntoState(const std::shared_ptr<CLuaRole>& self, lua_State* state)
{
    if (!self || !state) return;
    // A few bytes, outside any script call: the host's window lets them past
    // the state's cap, where a refusal would end the program.
    ScriptLimits::HostWindow window(ScriptLimits::BoundsOf(state));
    try {
        // Leaves the converted object on the stack for the store below.
        luabind::object(state, self).push(state);
    } catch (...) {
        // A failed conversion stores nothing, so PushLuaRole later passes nil for this object.
        return;
    }
    // Pops the value and files it under the raw address that PushLuaRole looks up. The entry
    // shares ownership, so while it stays no other object can get the same address and be mistaken
    // for this one.
    lua_rawsetp(state, LUA_REGISTRYINDEX, self.get());
}
