// The script commands of single roles, named by run-time id: finding,
// showing, removing and turning them, their floating texts, step and bound
// effects, and direct damage. A role id that no role has makes a command do
// nothing and answer 0, false or (-1, -1); a negative id is reported as a
// script error besides.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <string>

#include "effects/effect/EffectManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "engine/math/IntGeometry.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/roles/ActionRole.h"
#include "game/roles/CombatRole.h"
#include "game/roles/RoleManager.h"

using CommandSupport::TextOf;

namespace {

// The turning speed the script turns use (hundredths of a radian per second).
constexpr int32_t kScriptTurnSpeed = 1200;

// The lookup shared by the commands that take a role id. The command name serves only the error
// report. An id of 0 or more that no role has gives null without a report, so callers must test
// the result.
CActionRole* FindRole(const char* command, int32_t roleId)
{
    if (roleId < 0) {
        CommandSupport::ReportBadArgument(command, "role id " + std::to_string(roleId) + " is negative");
        return nullptr;
    }
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->FindRole(roleId) : nullptr;
}

// Goes from a role's data code to the run-time id the other commands take. The -1 for "none"
// should be tested by the script: passed on to HideRole, for example, it is reported as a negative
// role id.
int32_t GetNPCRoleID(CLuaEventExecutor*, int32_t code)
{
    const CRoleManager* roles = GetRoleManager();
    const CActionRole* role = roles ? roles->FindRoleByCode(code) : nullptr;
    return role ? role->GetId() : -1;
}

VyLib::IntPos GetRolePos(CLuaEventExecutor*, int32_t roleId)
{
    const CActionRole* role = FindRole("GetRolePos", roleId);
    return role ? role->GetPosition() : VyLib::IntPos(-1, -1);
}

void HideRole(CLuaEventExecutor*, int32_t roleId, bool hide)
{
    // The script says "hide" and the role stores "visible", hence the negation: hide = true sets
    // visible to false.
    if (CActionRole* role = FindRole("HideRole", roleId)) role->SetVisible(!hide);
}

void RemoveRole(CLuaEventExecutor*, int32_t roleId)
{
    // The lookup serves only as a check, and reports a negative id; the removal itself goes
    // through the manager by id.
    if (!FindRole("RemoveRole", roleId)) return;
    if (CRoleManager* roles = GetRoleManager()) roles->RemoveRole(roleId);
}

void ClearAllEnemyNPC(CLuaEventExecutor*)
{
    // No filter is applied here, whatever the command's name suggests: RemoveMapRoles decides
    // which roles go.
    if (CRoleManager* roles = GetRoleManager()) roles->RemoveMapRoles();
}

void ChangeRoleDirection(CLuaEventExecutor*, int32_t roleId, int32_t direction, bool immediate)
{
    // There are eight directions, 0 to 7; 8 or -1 is refused before it can reach DirectionToAngle.
    if (!CommandSupport::InRange("ChangeRoleDirection", "direction", direction, 0, 7)) return;
    if (CActionRole* role = FindRole("ChangeRoleDirection", roleId))
        role->TurnTo(DirectionToAngle(direction), immediate, kScriptTurnSpeed);
}

void SetRoleTowards(CLuaEventExecutor*, int32_t roleId, int32_t x, int32_t y, bool immediate)
{
    // The point is checked first, so a bad point ends the command before the role is looked up.
    if (!CommandSupport::OnMap("SetRoleTowards", x, y)) return;
    if (CActionRole* role = FindRole("SetRoleTowards", roleId))
        role->TurnToward(VyLib::IntPos(x, y), immediate, kScriptTurnSpeed);
}

void SetRoleFaceTo(CLuaEventExecutor*, int32_t roleId, int32_t targetId, bool immediate)
{
    CActionRole* role = FindRole("SetRoleFaceTo", roleId);
    // The target is looked up only once the role is found, so a call with two negative ids reports
    // one error, not two.
    const CActionRole* target = role ? FindRole("SetRoleFaceTo", targetId) : nullptr;
    // The turn gets the target's position at this moment, not the target itself, so a target that
    // moves later is not followed by this call. At 1200 hundredths, or 12 radians a second, a half
    // turn takes about 0.26 seconds.
    if (role && target) role->TurnToward(target->GetPosition(), immediate, kScriptTurnSpeed);
}

void SetRoleMoveOption(CLuaEventExecutor*, int32_t roleId, int32_t action, int32_t directionOffset,
                       int32_t speedOverride)
{
    if (CActionRole* role = FindRole("SetRoleMoveOption", roleId))
        role->SetRoleMoveOption(action, directionOffset, speedOverride);
}

void AddRoleText(CLuaEventExecutor*, int32_t roleId, const char* text, uint32_t colour)
{
    const CActionRole* role = FindRole("AddRoleText", roleId);
    // The text is stamped with the current game time. The role was looked up before the manager is
    // tested, so a negative id is reported in either case.
    if (CRoleManager* roles = GetRoleManager(); role && roles) roles->ShowRoleText(role, TextOf(text), colour, static_cast<int32_t>(CurrentGameTime()), 0);
}

void SetRoleStepEffect(CLuaEventExecutor*, int32_t roleId, const char* name, double height)
{
    // Lua numbers arrive as double, and the role takes the height as float.
    if (CActionRole* role = FindRole("SetRoleStepEffect", roleId))
        role->SetStepEffect(TextOf(name), static_cast<float>(height));
}

void SetShowRoleStepEffect(CLuaEventExecutor*, int32_t roleId, bool show)
{
    if (CActionRole* role = FindRole("SetShowRoleStepEffect", roleId)) role->SetShowStepEffect(show);
}

// The effect, visible and playing, hung on the role.
void AddRoleFollowEffect(CLuaEventExecutor*, int32_t roleId, const char* file, int32_t offset)
{
    const std::string name = TextOf(file);
    CActionRole* role = FindRole("AddRoleFollowEffect", roleId);
    CEffectManager* effects = GetEffectManager();
    // The word "null" counts as no effect, just like an empty name. The role is looked up before
    // this test, so a negative id is reported even when there is no effect to show.
    if (!role || !effects || name.empty() || name == "null") return;
    // The effect is created only after the role is known, so none is left playing without a role
    // to hang on. An empty handle is not attached.
    if (EffectHandle effect = effects->ShowEffect(name, true, 1.0f)) role->AttachEffect(effect, offset, 0, 0);
}

int32_t AddBindingEffect(CLuaEventExecutor*, int32_t roleId, const char* file, double height, int32_t id)
{
    CActionRole* role = FindRole("AddBindingEffect", roleId);
    // The answer is the role's own; -1 stands for a missing role here, while RemoveBindingEffect
    // uses 0 for that.
    return role ? role->AddBindingEffect(TextOf(file), static_cast<float>(height), id) : -1;
}

int32_t RemoveBindingEffect(CLuaEventExecutor*, int32_t roleId, int32_t id)
{
    CActionRole* role = FindRole("RemoveBindingEffect", roleId);
    return role ? role->RemoveBindingEffect(id) : 0;
}

// Only fighters take and deal it: a non-player character (role kind 2) is
// none, so damage aimed at one does nothing and one named as the attacker
// counts as no attacker.
void AddDamage(CLuaEventExecutor*, int32_t roleId, int32_t amount, int32_t kind, int32_t hurtTime, int32_t attackerId,
               int32_t skillCase)
{
    // A dynamic_cast of null gives null, so a missing role and one that is no fighter both end at
    // the next line.
    auto* role = dynamic_cast<CCombatRole*>(FindRole("AddDamage", roleId));
    if (!role || role->IsDead()) return;
    CCombatRole* attacker = nullptr;
    // -1 is the script's way to say "no attacker", so it is kept from FindRole, which would report
    // it. Any other negative id, such as -2, is reported, and the damage is still dealt without an
    // attacker.
    if (attackerId != -1) attacker = dynamic_cast<CCombatRole*>(FindRole("AddDamage", attackerId));
    role->TakeDirectDamage(amount, kind, hurtTime, attacker, skillCase);
}

} // namespace

ExecutorClass& AddRoleCommands(ExecutorClass& commands)
{
    return commands.def<&GetNPCRoleID>("GetNPCRoleID")
        .def<&GetRolePos>("GetRolePos")
        .def<&HideRole>("HideRole")
        .def<&RemoveRole>("RemoveRole")
        .def<&ClearAllEnemyNPC>("ClearAllEnemyNPC")
        .def<&ChangeRoleDirection>("ChangeRoleDirection")
        .def<&SetRoleTowards>("SetRoleTowards")
        .def<&SetRoleFaceTo>("SetRoleFaceTo")
        .def<&SetRoleMoveOption>("SetRoleMoveOption")
        .def<&AddRoleText>("AddRoleText")
        .def<&SetRoleStepEffect>("SetRoleStepEffect")
        .def<&SetShowRoleStepEffect>("SetShowRoleStepEffect")
        .def<&AddRoleFollowEffect>("AddRoleFollowEffect")
        .def<&AddBindingEffect>("AddBindingEffect")
        .def<&RemoveBindingEffect>("RemoveBindingEffect")
        .def<&AddDamage>("AddDamage");
}
