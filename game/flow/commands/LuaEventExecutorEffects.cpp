// The script commands of the 2-D screen effects: start and end effects by
// event id, start an effect on a role, move the scene colour and the
// wide-screen bars. Without a running game (no 2-D effect manager) they do
// nothing and answer 0.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <string>

#include "effects/screen/Effect2DManager.h"
#include "engine/math/IntGeometry.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/roles/ActionRole.h"
#include "game/roles/RoleManager.h"

namespace {

constexpr double kRadiansPerDegree = 3.1415927 / 180.0;

// The number of elements the event started; -1 when the call was refused
// (a point past any map, or the most elements running).
int32_t AddEffect(CLuaEventExecutor*, int32_t eventId, int32_t x, int32_t y)
{
    CEffect2DManager* effects = GetEffect2DManager();
    if (!CommandSupport::OnMap("AddEffect", x, y)) return -1;
    if (!effects) return 0;
    if (!CommandSupport::HasRoom("AddEffect",
                                 effects->GetRunningElements().size() >= CEffect2DManager::kMostRunningForScripts,
                                 "at most " + std::to_string(CEffect2DManager::kMostRunningForScripts) +
                                     " effect elements run at once"))
        return -1;
    const VyLib::IntPos at(x, y);
    return effects->AddEffect(eventId, &at, nullptr, 0.0f);
}

void EndEffect(CLuaEventExecutor*, int32_t eventId)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->EndEffect(eventId);
}

// A negative angle n turns from the role's facing by (-n - 1) degrees, so
// -1 is the facing itself; others are absolute. 1 when the role exists.
int32_t AddRoleEffect(CLuaEventExecutor*, int32_t roleId, int32_t eventId, double degrees)
{
    const CRoleManager* roles = GetRoleManager();
    const CActionRole* role = roles ? roles->FindRole(roleId) : nullptr;
    if (!role) return 0;
    const double angle = degrees < 0.0 ? role->GetFacing() + (-degrees - 1.0) * kRadiansPerDegree
                                       : degrees * kRadiansPerDegree;
    if (CEffect2DManager* effects = GetEffect2DManager())
        effects->AttachToRole(eventId, roleId, static_cast<float>(angle));
    return 1;
}

void SetRenderColor(CLuaEventExecutor*, int32_t duration, int32_t r, int32_t g, int32_t b)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->SetRenderColor(duration, r, g, b);
}

void SetWidthScreen(CLuaEventExecutor*, int32_t duration, int32_t top, int32_t bottom)
{
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->SetWidthScreen(duration, top, bottom);
}

} // namespace

ExecutorClass& AddEffectCommands(ExecutorClass& commands)
{
    return commands.def<&AddEffect>("AddEffect")
        .def<&EndEffect>("EndEffect")
        .def<&AddRoleEffect>("AddRoleEffect")
        .def<&SetRenderColor>("SetRenderColor")
        .def<&SetWidthScreen>("SetWidthScreen");
}
