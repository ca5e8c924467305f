/*
 * Hands out the installed host, or a static default while none is set, whose clock is the graphics
 * manager's, or 0 without one.
 */
#include "script/MissionHost.h"

#include "engine/graphics/GraphicsManager.h"

namespace {

CMissionHost g_defaultHost;
CMissionHost* g_host = nullptr;

} // namespace

CMissionHost& GetMissionHost() { return g_host ? *g_host : g_defaultHost; }

void SetMissionHost(CMissionHost* host) { g_host = host; }

uint32_t CMissionHost::GetGameTime() const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? static_cast<uint32_t>(graphics->GetGameTime()) : 0;
}
