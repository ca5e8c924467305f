// How a role gets its 3-D model by name: an own copy of the mesh from the
// graphics facade (CGraphicsManager::GetMesh with the copy flag), unless a
// loader is installed in its place (tools and tests).
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace VyLib {
class CVy3DObj;
}

using RoleModelLoader = std::function<std::shared_ptr<VyLib::CVy3DObj>(const std::string& name)>;
// An empty loader restores the graphics facade's meshes.
void SetRoleModelLoader(RoleModelLoader loader);
// Null when the model does not load.
std::shared_ptr<VyLib::CVy3DObj> LoadRoleModel(const std::string& name);
