/*
 * Lets scripts read and drive the hero through free functions bound to a luabind class. A script's
 * call lands in one of these functions, which fetches the current hero, checks a slot, count or
 * position where a limit applies, and forwards to CMainRole; the proxy argument goes unused
 * because it carries no state. Plain forwarders are generated by two macros, while role proxies
 * are built on the Lua stack and handed back as luabind objects. RegisterInterface has to run on a
 * Lua state before its scripts can use the hero. The define stands before the includes because
 * Boost reads it while its bind header is being included.
 */
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include "game/flow/commands/MainRoleLuaProxy.h"

extern "C" {
#include <lua.h>
}

#include <luabind/luabind.hpp>

#include <string>

#include "game/data/GameDataManager.h"
#include "game/data/RoleDataLuaProxy.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/ScriptRegistration.h"

namespace {

using P = CMainRoleLuaProxy;

// The hero's role proxy, the same object the calls into this state pass.
luabind::object Data(const P&, lua_State* state)
{
    // The push function is looked up at each read, and without it or without a hero the result is
    // an empty luabind object. Both tests come before anything is pushed, so this early return
    // leaves the stack as it was.
    CMainRole* hero = P::Hero();
    const auto push = ScriptRegistration::InstalledGameClasses().pushRole;
    if (!hero || !push) return luabind::object();
    push(state, CRoleDataLuaProxy(*hero));
    // The pushed proxy is now on top of the stack. The luabind object takes its own reference to
    // that value, so the pop that follows restores the stack height without losing the proxy.
    // Popping first would leave index -1 pointing at some other value.
    luabind::object proxy(luabind::from_stack(state, -1));
    lua_pop(state, 1);
    return proxy;
}

const char* GetDyingFunction(const P&)
{
    const CMainRole* hero = P::Hero();
    // Without a hero the script reads an empty text, not nil.
    return hero ? hero->GetDyingFunction().c_str() : "";
}
void SetDyingFunction(P&, const char* name)
{
    if (CMainRole* hero = P::Hero()) hero->SetDyingFunction(CommandSupport::TextOf(name));
}

void SetVisible(P&, bool visible)
{
    if (CMainRole* hero = P::Hero()) hero->SetVisible(visible);
}

bool MoveTo(P&, int32_t x, int32_t y, bool findPath)
{
    CMainRole* hero = P::Hero();
    // The order of the tests matters: without a hero the position is not checked and no bad
    // position is reported, and a position off the map never reaches the hero. False can therefore
    // mean no hero, a bad position or a move the hero did not start.
    return hero && CommandSupport::OnMap("CMainRole.MoveTo", x, y) && hero->MoveTo(x, y, findPath);
}

void ForceStop(P&, bool cancelAttack)
{
    if (CMainRole* hero = P::Hero()) hero->ForceStop(cancelAttack);
}

int32_t ChangeHP(P&, int32_t delta)
{
    CMainRole* hero = P::Hero();
    // The number is whatever the hero's own ChangeHP reports. A 0 also stands for having no hero,
    // so a script cannot read it as proof that the hero was there.
    return hero ? hero->ChangeHP(delta) : 0;
}

int32_t ChangeMP(P&, int32_t delta)
{
    CMainRole* hero = P::Hero();
    return hero ? hero->ChangeMP(delta) : 0;
}

void ChangeMOR(P&, int32_t delta)
{
    // Unlike the HP and MP changes, this one gives the script no result.
    if (CMainRole* hero = P::Hero()) hero->ChangeMOR(delta);
}

// True when the bag and the game's items have room for one more item of the
// base code; otherwise a script error, logged once while there is none.
bool BagHasRoom(const char* command, const CMainRole& hero, int32_t baseCode)
{
    // Without a data manager the limit on item instances is not applied and the bag alone decides.
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const bool itemsFull = data && data->ItemInstancesFull();
    const bool bagFull = !hero.BagHasRoomFor(baseCode);
    // HasRoom is told whether things are full, not whether there is room, hence the inverted
    // bagFull. When both limits are reached the message names the game's item limit, since
    // itemsFull picks the text. The text is built on each call, even when there is room.
    return CommandSupport::HasRoom(command, itemsFull || bagFull,
                                   itemsFull ? "the game holds at most " +
                                                   std::to_string(CGameDataManager::kMostItemInstances) + " items"
                                             : "the bag holds at most " + std::to_string(CMainRole::kMostBagSlots) +
                                                   " slots");
}

// The hero's bag, money, experience, skills, books and partners. Without a
// hero each answers its failure value.
#define HERO_CALL(name, result, failure, call, ...)                                                              \
    result name(P&, ##__VA_ARGS__)                                                                                    \
    {                                                                                                                 \
        CMainRole* hero = P::Hero();                                                                                  \
        if (!hero) return failure;                                                                                    \
        return call;                                                                                                  \
    }
// For calls without a result; without a hero nothing happens. In both macros the arguments after
// the call become the parameters of the generated function, so the call can use their names as
// well as hero. The preprocessor splits arguments at commas outside parentheses, so a call with
// such a comma needs parentheses around it, as ResetSkillPoint has. The ## before __VA_ARGS__
// drops the leading comma when a function has no parameters beyond the proxy.
#define HERO_DO(name, call, ...)                                                                                      \
    void name(P&, ##__VA_ARGS__)                                                                                      \
    {                                                                                                                 \
        if (CMainRole* hero = P::Hero()) call;                                                                        \
    }

// Equipment slots 0-6, book slots 0 and 1, attributes 0-4 (-1: all of them).
bool EquipSlot(const char* command, int32_t slot)
{
    // The bound is inclusive, hence the count less one. ChangeEquip and PackEquip turn a refused
    // slot into false, GetEquip into -1.
    return CommandSupport::InRange(command, "equipment slot", slot, 0, CMainRole::kEquipSlotCount - 1);
}
// Guards both the change and the read of a book slot: slot 2 makes ChangeEquipSkill answer false
// and GetEquipSkill answer -1.
bool BookSlot(const char* command, int32_t slot) { return CommandSupport::InRange(command, "book slot", slot, 0, 1); }
bool Attribute(const char* command, int32_t attribute)
{
    // The lower bound is -1 so that the value for all attributes passes; it goes on to the hero
    // unchanged.
    return CommandSupport::InRange(command, "attribute", attribute, -1, CMainRole::kBaseAttributeCount - 1);
}

// Each level a book gains may hand out points one by one, and every stacked
// item is created on the next flush: a script's count is held to what a
// book or a bag slot can ever hold.
constexpr int32_t kMostBookLevels = 100;

// The third argument is the answer without a hero. A range check runs only once there is a hero,
// and a refused value never reaches the hero's method. AddEquipSkill lets 0 to 100 levels through
// and drops 101; PushStackItem drops a count of 0. Their void() branch is there because both sides
// of the conditional must be void. ResetSkillPoint uses the comma operator to answer true after
// the call, so true says only that a hero was there. AddItem tests for room before it adds, while
// the stack calls make no such test here.
HERO_CALL(AddExp, int32_t, 0, hero->AddExp(amount), int32_t amount)
HERO_CALL(AddAbilityPoint, int32_t, 0, hero->AddAbilityPoint(amount), int32_t amount)
HERO_CALL(AddSkillPoint, int32_t, 0, hero->AddSkillPoint(amount), int32_t amount)
HERO_CALL(ResetAbilityPoint, bool, false,
          Attribute("CMainRole.ResetAbilityPoint", attribute) && hero->ResetAbilityPoint(attribute), int32_t attribute)
HERO_CALL(ResetSkillPoint, bool, false, (hero->ResetSkillPoint(), true))
HERO_DO(LearnSkill, hero->LearnSkill(skill), int32_t skill)
HERO_DO(AddSkillLevel, hero->AddSkillLevel(skill, levels), int32_t skill, int32_t levels)
HERO_CALL(ChangeMoney, int32_t, 0, hero->ChangeMoney(delta), int32_t delta)
HERO_CALL(ChangeMoneyByPercent, int32_t, 0, hero->ChangeMoneyByPercent(percent), int32_t percent)
HERO_CALL(ChangeEquip, bool, false, EquipSlot("CMainRole.ChangeEquip", slot) && hero->ChangeEquip(slot, item),
          int32_t slot, int32_t item)
HERO_CALL(ChangeEquipSkill, bool, false, BookSlot("CMainRole.ChangeEquipSkill", slot) && hero->ChangeEquipSkill(slot, book),
          int32_t slot, int32_t book)
HERO_CALL(PackEquip, bool, false, EquipSlot("CMainRole.PackEquip", slot) && hero->PackEquip(slot), int32_t slot)
HERO_DO(AddEquipSkill,
        (CommandSupport::InRange("CMainRole.AddEquipSkill", "levels", levels, 0, kMostBookLevels)
             ? hero->AddEquipSkill(book, levels)
             : void()),
        int32_t book, int32_t levels)
HERO_CALL(AddItem, bool, false, BagHasRoom("CMainRole.AddItem", *hero, item) && hero->AddItem(item), int32_t item)
HERO_CALL(LoseItem, int32_t, -1, hero->LoseItem(item), int32_t item)
HERO_DO(PushStackItem,
        (CommandSupport::InRange("CMainRole.PushStackItem", "count", count, 1, CMainRole::kStackLimit)
             ? hero->PushStackItem(item, count)
             : void()),
        int32_t item, int32_t count)
HERO_DO(PushStackCalculatedItem, hero->PushStackCalculatedItem(item), int32_t item)
HERO_DO(AddStackItem, hero->AddStackItem(showSummary), bool showSummary)
HERO_CALL(AddSoul, bool, false, hero->AddSoul(soul, count), int32_t soul, int32_t count)
HERO_CALL(GetSkillPoint, int32_t, 0, hero->GetSkillPoint())
HERO_CALL(GetAbilityPoint, int32_t, 0, hero->GetAbilityPoint())
HERO_CALL(GetEquip, int32_t, -1, EquipSlot("CMainRole.GetEquip", slot) ? hero->GetEquip(slot) : -1, int32_t slot)
HERO_CALL(GetSkillLevel, int32_t, 0, hero->GetSkillLevel(skill), int32_t skill)
HERO_CALL(GetRoleHasItemCount, int32_t, 0, hero->GetRoleHasItemCount(item), int32_t item)
HERO_CALL(GetEquipSkill, int32_t, -1, BookSlot("CMainRole.GetEquipSkill", slot) ? hero->GetEquipSkill(slot) : -1,
          int32_t slot)
HERO_CALL(GetEquipSkillLevel, int32_t, 0, hero->GetEquipSkillLevel(book), int32_t book)
HERO_CALL(GetEXP, int32_t, 0, hero->GetEXP())
HERO_CALL(GetLevelUpEXP, int32_t, -1, hero->GetLevelUpEXP())
HERO_CALL(GetSkillExp, int32_t, 0, hero->GetSkillExp(skill), int32_t skill)
HERO_CALL(GetPartnerState, int32_t, -1, hero->GetPartnerState(code), int32_t code)
HERO_DO(AddPartner, hero->AddPartner(code, level), int32_t code, int32_t level)
HERO_DO(RemovePartner, hero->RemovePartner(code), int32_t code)
HERO_CALL(CallPartner, bool, false, hero->CallPartner(code), int32_t code)
HERO_CALL(ForceCallPartner, bool, false, hero->ForceCallPartner(code), int32_t code)
HERO_DO(WithdrawPartner, hero->WithdrawPartner())
HERO_DO(HidePartner, hero->HidePartner(hide), bool hide)
HERO_CALL(CatchPartner, bool, false,
          CommandSupport::InRange("CMainRole.CatchPartner", "radius", radius, 0, CommandSupport::kMapCoordinateLimit) &&
              hero->CatchPartner(radius),
          int32_t radius)
HERO_DO(LockPartner, hero->LockPartner(code), int32_t code)
HERO_DO(UnlockPartner, hero->UnlockPartner(code), int32_t code)
HERO_DO(RaisePartner, hero->RaisePartner(code), int32_t code)
HERO_DO(ClearPartnerCoolDown, hero->ClearPartnerCoolDown(code), int32_t code)
HERO_DO(ChangePartnerLevel, hero->ChangePartnerLevel(code, level), int32_t code, int32_t level)
HERO_CALL(GetPartnerLevel, int32_t, 0, hero->GetPartnerLevel(code), int32_t code)
HERO_CALL(CheckNameTitleCondition, bool, false, hero->CheckNameTitleCondition(condition), int32_t condition)
HERO_DO(SetPartnerHPMP, hero->SetPartnerHPMP(code, hp, mp), int32_t code, int32_t hp, int32_t mp)
HERO_DO(SetTechnicalSkill, hero->SetTechnicalSkill(skill), int32_t skill)
HERO_DO(SetInitiativeTechnicalSkill, hero->SetInitiativeTechnicalSkill(skill), int32_t skill)
HERO_CALL(GetPrescriptionLevel, int32_t, 0, hero->GetPrescriptionLevel(code), int32_t code)
HERO_DO(SetBindSkill, hero->SetBindSkill(skill), int32_t skill)
HERO_DO(SetRageSkill, hero->SetRageSkill(skill), int32_t skill)
HERO_CALL(GetMoney, int32_t, 0, hero->GetMoney())

#undef HERO_CALL
#undef HERO_DO

// Read-only properties take a const object.
int32_t PartnerCode(const P&)
{
    const CMainRole* hero = P::Hero();
    // The -1 here covers only a missing hero. With a hero but no partner, the answer is whatever
    // the hero's GetPartnerCode gives.
    return hero ? hero->GetPartnerCode() : -1;
}
int32_t LeftSkill(const P&)
{
    const CMainRole* hero = P::Hero();
    return hero ? hero->GetLeftSkill() : -1;
}
int32_t RightSkill(const P&)
{
    const CMainRole* hero = P::Hero();
    return hero ? hero->GetRightSkill() : -1;
}

// The partner in the field as a role proxy; nil when none.
luabind::object PartnerData(const P&, lua_State* state)
{
    CMainRole* hero = P::Hero();
    // A missing hero becomes a null partner, so the single test below covers both cases.
    const CPartnerRole* partner = hero ? hero->GetCurrentPartner() : nullptr;
    const auto push = ScriptRegistration::InstalledGameClasses().pushRole;
    if (!partner || !push) return luabind::object();
    // The same stack steps as in Data: push the proxy, take a reference to it, then pop, so the
    // stack ends at the height it had.
    push(state, CRoleDataLuaProxy(*partner));
    luabind::object proxy(luabind::from_stack(state, -1));
    lua_pop(state, 1);
    return proxy;
}

} // namespace

CMainRole* CMainRoleLuaProxy::Hero()
{
    const CRoleManager* roles = GetRoleManager();
    // Null comes back both without a role manager and when the manager has no main role. The
    // pointer is meant for the current call: keeping it would lose the protection that looking the
    // hero up afresh gives.
    return roles ? roles->GetMainRole() : nullptr;
}

// Binds the class and then the global to one Lua state; a second state needs its own call.
void CMainRoleLuaProxy::RegisterInterface(lua_State* state)
{
    using namespace luabind;
    // A property given one function is read-only to scripts, so dyingFunction is the only one they
    // can assign. The lua_State* parameter of Data and PartnerData is filled in by luabind and is
    // not a script argument. No constructor is bound, so scripts use the global object and cannot
    // create another. A new HERO_ function stays out of their reach until it gets a def here.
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
    // The global is set from a pointer, which luabind does not own or delete, so the object must
    // outlive the states that refer to it; a static does. States can share it because it holds no
    // data. The class has to be registered first, since luabind needs it to turn the pointer into
    // a script value.
    static CMainRoleLuaProxy hero;
    globals(state)["MyMainRole"] = &hero;
}
