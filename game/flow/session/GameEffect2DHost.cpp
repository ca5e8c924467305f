/*
 * Each call looks up the manager, window or role it needs at that moment and passes the request
 * on. The host keeps none of these pointers, so it needs no word of a map change or of a role that
 * goes. When the lookup finds nothing, a query answers with the base class's value, the unchanged
 * point, or false, zero or null, and a command does nothing. A command dropped this way is not
 * stored for later.
 */
#include "game/flow/session/GameEffect2DHost.h"

#include "engine/app/VyApplication.h"
#include "engine/files/ConfigFile.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/ActionRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "gui/VyWindowManager.h"

namespace {

// Null when there is no map manager as well as when it has no current map, so callers need one
// test for both.
CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// The cast keeps a screen of another type under the same id from being used as the game window;
// such a screen gives null, as does no screen at all.
CGameWindow* FindGameWindow()
{
    CVyWindowManager* windows = GetWindowManager();
    return windows ? dynamic_cast<CGameWindow*>(windows->FindScreen(CGameWindow::kScreenId)) : nullptr;
}

} // namespace

// Every role method resolves its id through here on each call, so an effect holding the id of a
// role that is no longer found gets null and not an old pointer.
CActionRole* CGameEffect2DHost::Role(int32_t roleId) const
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->FindRole(roleId) : nullptr;
}

bool CGameEffect2DHost::GetResourceFile(const std::string& key, std::string& file) const
{
    const CGameConfig* config = GetGameConfig();
    return config && config->GetResourceFile().GetStringTo(key, file);
}

VyLib::IntPos CGameEffect2DHost::GetScreenSize() const
{
    const CGameConfig* config = GetGameConfig();
    // Both sides must be positive: 1024 by 0 yields the base class's whole size, never a mix of
    // the two sources.
    if (!config || config->GetScreenWidth() <= 0 || config->GetScreenHeight() <= 0) return CEffect2DHost::GetScreenSize();
    return VyLib::IntPos(config->GetScreenWidth(), config->GetScreenHeight());
}

VyLib::IntPos CGameEffect2DHost::GetConfiguredSize() const
{
    const CVyApplication* application = GetApplication();
    if (!application || application->GetConfiguredWidth() <= 0) return CEffect2DHost::GetConfiguredSize();
    return VyLib::IntPos(application->GetConfiguredWidth(), application->GetConfiguredHeight());
}

bool CGameEffect2DHost::IsFragEffectEnabled() const
{
    const CGameConfig* config = GetGameConfig();
    return config && config->IsFragEffectEnabled();
}

bool CGameEffect2DHost::HasCurrentMap() const { return CurrentMap() != nullptr; }

VyLib::IntPos CGameEffect2DHost::MapToScreen(const VyLib::IntPos& point) const
{
    const CZOLTMap* map = CurrentMap();
    // Without a map both point conversions return their input, so (120, 80) stays (120, 80) either
    // way; HasCurrentMap tells this from a real conversion.
    return map ? map->MapToScreen(point.x, point.y) : point;
}

VyLib::IntPos CGameEffect2DHost::ScreenToMap(const VyLib::IntPos& point) const
{
    const CZOLTMap* map = CurrentMap();
    return map ? map->ScreenToMap(point.x, point.y) : point;
}

void CGameEffect2DHost::ScreenToWorld(const VyLib::IntPos& point, float& wx, float& wy, float& wz) const
{
    if (const CZOLTMap* map = CurrentMap())
        map->ScreenToWorld(point.x, point.y, wx, wy, wz);
    else
        CEffect2DHost::ScreenToWorld(point, wx, wy, wz);
}

void CGameEffect2DHost::SetShakeAmplitude(int32_t pixels)
{
    // The area stores one amplitude, so a new value replaces the last: 4 followed by 10 leaves 10,
    // not 14.
    if (CGameArea* area = GetGameArea()) area->SetShakeAmplitude(pixels);
}

void CGameEffect2DHost::SetSceneColourScale(int32_t r, int32_t g, int32_t b)
{
    if (CGameWindow* window = FindGameWindow()) window->SetColourScale(r, g, b);
}

void CGameEffect2DHost::GetSceneBaseColour(int32_t& r, int32_t& g, int32_t& b) const
{
    if (const CGameWindow* window = FindGameWindow())
        window->GetBaseColour(r, g, b);
    else
        CEffect2DHost::GetSceneBaseColour(r, g, b);
}

void CGameEffect2DHost::SetSceneBaseColour(int32_t r, int32_t g, int32_t b)
{
    if (CGameWindow* window = FindGameWindow()) window->SetBaseColour(r, g, b);
}

void CGameEffect2DHost::SetZoomLimit(float limit)
{
    if (CGameWindow* window = FindGameWindow()) window->SetZoomLimit(limit);
}

bool CGameEffect2DHost::GetRolePosition(int32_t roleId, VyLib::IntPos& position) const
{
    const CActionRole* role = Role(roleId);
    // On false the position is left as the caller had it, so the result must be checked before it
    // is read.
    if (!role) return false;
    position = role->GetPosition();
    return true;
}

float CGameEffect2DHost::GetRoleFacing(int32_t roleId) const
{
    const CActionRole* role = Role(roleId);
    // A facing of 0 does not by itself mean that the role is missing; HasRole tells.
    return role ? role->GetFacing() : 0.0f;
}

bool CGameEffect2DHost::GetRoleHeights(int32_t roleId, int32_t& base, int32_t& head) const
{
    const CActionRole* role = Role(roleId);
    if (!role) return false;
    // The two values are passed on separately, not summed: a foot offset of 5 and a height of 90
    // give base 5 and head 90.
    base = role->GetFootOffset();
    head = role->GetHeight();
    return true;
}

bool CGameEffect2DHost::GetRoleDrawOffset(int32_t roleId, int32_t& x, int32_t& y, int32_t& height) const
{
    const CActionRole* role = Role(roleId);
    if (!role) return false;
    role->GetDrawOffset(x, y, height);
    return true;
}

void CGameEffect2DHost::SetRoleDrawOffset(int32_t roleId, int32_t x, int32_t y, int32_t height)
{
    if (CActionRole* role = Role(roleId)) role->SetDrawOffset(x, y, static_cast<float>(height));
}

void CGameEffect2DHost::SetRoleColour(int32_t roleId, float r, float g, float b, int32_t mode, bool always)
{
    // The role takes the mode as a float, so mode 2 arrives as 2.0.
    if (CActionRole* role = Role(roleId)) role->SetColour(r, g, b, static_cast<float>(mode), always);
}

void CGameEffect2DHost::SetRoleColourScale(int32_t roleId, float r, float g, float b, float a)
{
    if (CActionRole* role = Role(roleId)) role->SetRenderColour(r, g, b, a);
}

int32_t CGameEffect2DHost::GetRoleStateCode(int32_t roleId) const
{
    const CActionRole* role = Role(roleId);
    return role ? role->GetStateCode() : 0;
}

bool CGameEffect2DHost::IsMainRoleStateFlagSet() const
{
    // The hero is taken from the role manager directly, so no role id is needed; without a manager
    // or a hero the flag reads as not set.
    const CRoleManager* roles = GetRoleManager();
    const CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    return hero && hero->GetStateFlag();
}

VyLib::CVy3DObj* CGameEffect2DHost::GetRoleModel(int32_t roleId) const
{
    const CActionRole* role = Role(roleId);
    return role ? role->GetModel() : nullptr;
}

void CGameEffect2DHost::TurnRole(int32_t roleId, float angle, bool immediate, int32_t speed)
{
    if (CActionRole* role = Role(roleId)) role->TurnTo(angle, immediate, speed);
}

void CGameEffect2DHost::PlayRoleAction(int32_t roleId, int32_t action, bool loop, float speed, int32_t offsetMs,
                                       int32_t blendMode)
{
    // The caller gets no sign that a missing role played nothing; it can ask HasRole first.
    if (CActionRole* role = Role(roleId)) role->PlayAction(action, loop, speed, offsetMs, blendMode);
}
