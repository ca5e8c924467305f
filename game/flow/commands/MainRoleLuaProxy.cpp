#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include "game/flow/commands/MainRoleLuaProxy.h"

extern "C" {
#include <lua.h>
}

#include <luabind/luabind.hpp>

#include "game/data/RoleDataLuaProxy.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "script/ScriptRegistration.h"

namespace {

using P = CMainRoleLuaProxy;

// The hero's role proxy, the same object the calls into this state pass.
luabind::object Data(const P&, lua_State* state)
{
    CMainRole* hero = P::Hero();
    const auto push = ScriptRegistration::InstalledGameClasses().pushRole;
    if (!hero || !push) return luabind::object();
    push(state, CRoleDataLuaProxy(*hero));
    luabind::object proxy(luabind::from_stack(state, -1));
    lua_pop(state, 1);
    return proxy;
}

const char* GetDyingFunction(const P&) { return P::DyingFunction().c_str(); }
void SetDyingFunction(P&, const char* name) { P::DyingFunction() = CommandSupport::TextOf(name); }

void SetVisible(P&, bool visible)
{
    if (CMainRole* hero = P::Hero()) hero->SetVisible(visible);
}

bool MoveTo(P&, int32_t x, int32_t y, bool findPath)
{
    CMainRole* hero = P::Hero();
    return hero && CommandSupport::OnMap("CMainRole.MoveTo", x, y) && hero->MoveTo(x, y, findPath);
}

void ForceStop(P&, bool cancelAttack)
{
    if (CMainRole* hero = P::Hero()) hero->ForceStop(cancelAttack);
}

int32_t ChangeHP(P&, int32_t delta)
{
    CMainRole* hero = P::Hero();
    return hero ? hero->ChangeHP(delta) : 0;
}

int32_t ChangeMP(P&, int32_t delta)
{
    CMainRole* hero = P::Hero();
    return hero ? hero->ChangeMP(delta) : 0;
}

void ChangeMOR(P&, int32_t delta)
{
    if (CMainRole* hero = P::Hero()) hero->ChangeMOR(delta);
}

// The operations of the hero's bag, skills and partners, with the argument
// lists they take; each logs once that it is not available.
#define HERO_LATER(name, result, failure, ...)                                                                       \
    result name(P&, ##__VA_ARGS__)                                                                                    \
    {                                                                                                                 \
        CommandSupport::ReportNotAvailable("CMainRole." #name);                                                       \
        return failure;                                                                                               \
    }

HERO_LATER(AddExp, int32_t, 0, int32_t)
HERO_LATER(AddAbilityPoint, int32_t, 0, int32_t)
HERO_LATER(AddSkillPoint, int32_t, 0, int32_t)
HERO_LATER(ResetAbilityPoint, bool, false, int32_t)
HERO_LATER(ResetSkillPoint, bool, false)
HERO_LATER(LearnSkill, void, , int32_t)
HERO_LATER(AddSkillLevel, void, , int32_t, int32_t)
HERO_LATER(ChangeMoney, int32_t, 0, int32_t)
HERO_LATER(ChangeMoneyByPercent, int32_t, 0, int32_t)
HERO_LATER(ChangeEquip, bool, false, int32_t, int32_t)
HERO_LATER(ChangeEquipSkill, bool, false, int32_t, int32_t)
HERO_LATER(PackEquip, bool, false, int32_t)
HERO_LATER(AddEquipSkill, void, , int32_t, int32_t)
HERO_LATER(AddItem, bool, false, int32_t)
HERO_LATER(LoseItem, int32_t, 0, int32_t)
HERO_LATER(PushStackItem, void, , int32_t, int32_t)
HERO_LATER(PushStackCalculatedItem, void, , int32_t)
HERO_LATER(AddStackItem, void, , bool)
HERO_LATER(AddSoul, bool, false, int32_t, int32_t)
HERO_LATER(GetSkillPoint, int32_t, 0)
HERO_LATER(GetAbilityPoint, int32_t, 0)
HERO_LATER(GetEquip, int32_t, -1, int32_t)
HERO_LATER(GetSkillLevel, int32_t, 0, int32_t)
HERO_LATER(GetRoleHasItemCount, int32_t, 0, int32_t)
HERO_LATER(GetEquipSkill, int32_t, -1, int32_t)
HERO_LATER(GetEquipSkillLevel, int32_t, 0, int32_t)
HERO_LATER(GetEXP, int32_t, 0)
HERO_LATER(GetLevelUpEXP, int32_t, -1)
HERO_LATER(GetSkillExp, int32_t, 0, int32_t)
HERO_LATER(GetPartnerState, int32_t, -1, int32_t)
HERO_LATER(AddPartner, void, , int32_t, int32_t)
HERO_LATER(RemovePartner, void, , int32_t)
HERO_LATER(CallPartner, bool, false, int32_t)
HERO_LATER(ForceCallPartner, bool, false, int32_t)
HERO_LATER(WithdrawPartner, void, )
HERO_LATER(HidePartner, void, , bool)
HERO_LATER(CatchPartner, bool, false, int32_t)
HERO_LATER(LockPartner, void, , int32_t)
HERO_LATER(UnlockPartner, void, , int32_t)
HERO_LATER(RaisePartner, void, , int32_t)
HERO_LATER(ClearPartnerCoolDown, void, , int32_t)
HERO_LATER(ChangePartnerLevel, void, , int32_t, int32_t)
HERO_LATER(GetPartnerLevel, int32_t, 0, int32_t)
HERO_LATER(CheckNameTitleCondition, bool, false, int32_t)
HERO_LATER(SetPartnerHPMP, void, , int32_t, int32_t, int32_t)
HERO_LATER(SetTechnicalSkill, void, , int32_t)
HERO_LATER(SetInitiativeTechnicalSkill, void, , int32_t)
HERO_LATER(SetRageSkill, void, , int32_t)
HERO_LATER(GetPrescriptionLevel, int32_t, 0, int32_t)
HERO_LATER(SetBindSkill, void, , int32_t)
HERO_LATER(GetMoney, int32_t, 0)
HERO_LATER(GetPartnerCode, int32_t, -1)
HERO_LATER(GetLeftSkill, int32_t, -1)
HERO_LATER(GetRightSkill, int32_t, -1)

#undef HERO_LATER

luabind::object PartnerData(const P&) { return luabind::object(); }

// Read-only properties take a const object.
int32_t PartnerCode(const P& p) { return GetPartnerCode(const_cast<P&>(p)); }
int32_t LeftSkill(const P& p) { return GetLeftSkill(const_cast<P&>(p)); }
int32_t RightSkill(const P& p) { return GetRightSkill(const_cast<P&>(p)); }

} // namespace

CMainRole* CMainRoleLuaProxy::Hero()
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

std::string& CMainRoleLuaProxy::DyingFunction()
{
    static std::string name;
    return name;
}

void CMainRoleLuaProxy::RegisterInterface(lua_State* state)
{
    using namespace luabind;
    module(state)[
        class_<P>("CMainRole")
            .property("data", &Data)
            .property("partnerCode", &PartnerCode)
            .property("partnerData", &PartnerData)
            .property("dyingFunction", &GetDyingFunction, &SetDyingFunction)
            .property("leftSkill", &LeftSkill)
            .property("rightSkill", &RightSkill)
            .def("SetVisible", &SetVisible)
            .def("AddExp", &AddExp)
            .def("AddAbilityPoint", &AddAbilityPoint)
            .def("AddSkillPoint", &AddSkillPoint)
            .def("ResetAbilityPoint", &ResetAbilityPoint)
            .def("ResetSkillPoint", &ResetSkillPoint)
            .def("LearnSkill", &LearnSkill)
            .def("AddSkillLevel", &AddSkillLevel)
            .def("ChangeMoney", &ChangeMoney)
            .def("ChangeMoneyByPercent", &ChangeMoneyByPercent)
            .def("ChangeEquip", &ChangeEquip)
            .def("ChangeEquipSkill", &ChangeEquipSkill)
            .def("PackEquip", &PackEquip)
            .def("AddEquipSkill", &AddEquipSkill)
            .def("AddItem", &AddItem)
            .def("LoseItem", &LoseItem)
            .def("PushStackItem", &PushStackItem)
            .def("PushStackCalculatedItem", &PushStackCalculatedItem)
            .def("AddStackItem", &AddStackItem)
            .def("AddSoul", &AddSoul)
            .def("GetSkillPoint", &GetSkillPoint)
            .def("GetAbilityPoint", &GetAbilityPoint)
            .def("GetEquip", &GetEquip)
            .def("GetSkillLevel", &GetSkillLevel)
            .def("GetRoleHasItemCount", &GetRoleHasItemCount)
            .def("GetEquipSkill", &GetEquipSkill)
            .def("GetEquipSkillLevel", &GetEquipSkillLevel)
            .def("GetEXP", &GetEXP)
            .def("GetLevelUpEXP", &GetLevelUpEXP)
            .def("GetSkillExp", &GetSkillExp)
            .def("MoveTo", &MoveTo)
            .def("GetPartnerState", &GetPartnerState)
            .def("AddPartner", &AddPartner)
            .def("RemovePartner", &RemovePartner)
            .def("CallPartner", &CallPartner)
            .def("ForceCallPartner", &ForceCallPartner)
            .def("WithdrawPartner", &WithdrawPartner)
            .def("HidePartner", &HidePartner)
            .def("CatchPartner", &CatchPartner)
            .def("LockPartner", &LockPartner)
            .def("UnlockPartner", &UnlockPartner)
            .def("RaisePartner", &RaisePartner)
            .def("ClearPartnerCoolDown", &ClearPartnerCoolDown)
            .def("ChangePartnerLevel", &ChangePartnerLevel)
            .def("GetPartnerLevel", &GetPartnerLevel)
            .def("CheckNameTitleCondition", &CheckNameTitleCondition)
            .def("SetPartnerHPMP", &SetPartnerHPMP)
            .def("ChangeHP", &ChangeHP)
            .def("ChangeMP", &ChangeMP)
            .def("ChangeMOR", &ChangeMOR)
            .def("SetTechnicalSkill", &SetTechnicalSkill)
            .def("SetInitiativeTechnicalSkill", &SetInitiativeTechnicalSkill)
            .def("SetRageSkill", &SetRageSkill)
            .def("GetPrescriptionLevel", &GetPrescriptionLevel)
            .def("SetBindSkill", &SetBindSkill)
            .def("ForceStop", &ForceStop)
            .def("GetMoney", &GetMoney)
    ];
    static CMainRoleLuaProxy hero;
    globals(state)["MyMainRole"] = &hero;
}
