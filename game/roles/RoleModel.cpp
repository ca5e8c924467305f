/*
 * Passes a model request to the installed loader when there is one, otherwise to the graphics
 * facade, and gives null when neither exists.
 */
#include "game/roles/RoleModel.h"

#include "effects/objects/VyMesh.h"
#include "engine/graphics/GraphicsManager.h"

namespace {
RoleModelLoader g_modelLoader;
} // namespace

void SetRoleModelLoader(RoleModelLoader loader) { g_modelLoader = std::move(loader); }

std::shared_ptr<VyLib::CVy3DObj> LoadRoleModel(const std::string& name)
{
    if (g_modelLoader)
        return g_modelLoader(name);
    CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->GetMesh(name, true) : nullptr;
}
