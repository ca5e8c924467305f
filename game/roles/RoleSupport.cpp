/*
 * Holds three pieces of shared state for the role code: the last formatted message, the optional
 * model loader and the current AI factory. The factory keeps one prototype controller per code and
 * hands out clones, so the prototypes themselves stay with it.
 */
#include <cstdarg>
#include <cstdio>

#include "effects/objects/VyMesh.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/roles/RoleAIController.h"
#include "game/roles/RoleMessage.h"
#include "game/roles/RoleModel.h"

namespace {
char g_message[1024];
RoleModelLoader g_modelLoader;
CAIFactory* g_aiFactory = nullptr;
} // namespace

void FormatRoleMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_message, sizeof g_message, format, args);
    va_end(args);
}

const char* GetRoleMessage() { return g_message; }

void SetRoleModelLoader(RoleModelLoader loader) { g_modelLoader = std::move(loader); }

std::shared_ptr<VyLib::CVy3DObj> LoadRoleModel(const std::string& name)
{
    if (g_modelLoader)
        return g_modelLoader(name);
    CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetMesh(name, true) : nullptr;
}

CAIFactory::CAIFactory() { g_aiFactory = this; }

// Clears the global only while it still points here, so a factory constructed later stays current
// when an older one goes.
CAIFactory::~CAIFactory()
{
    if (g_aiFactory == this)
        g_aiFactory = nullptr;
}

void CAIFactory::RegisterPrototype(int32_t code, std::unique_ptr<CRoleAIController> prototype)
{
    m_prototypes[code] = std::move(prototype);
}

// Code -1 gives null even if a prototype was registered under it, as does a null prototype.
std::unique_ptr<CRoleAIController> CAIFactory::CreateAI(int32_t code) const
{
    const auto found = m_prototypes.find(code);
    if (code == -1 || found == m_prototypes.end() || !found->second)
        return nullptr;
    return found->second->Clone();
}

CAIFactory* GetAIFactory() { return g_aiFactory; }
