/*
 * Hands the graphics manager two callbacks, one that loads a mesh from a file and one that copies
 * a mesh; both answer null when there is no mesh to give.
 */
#include "effects/objects/MeshFactory.h"

#include "effects/objects/VyMesh.h"
#include "engine/graphics/GraphicsManager.h"

namespace VyLib {

void InstallMeshFactory(CGraphicsManager& graphics)
{
    graphics.SetMeshFactory(
        [](const std::string& file) -> std::shared_ptr<CVyMesh> {
            auto mesh = std::make_shared<CVyMesh>();
            if (!mesh->Load(file)) return nullptr;
            return mesh;
        },
        [](const std::shared_ptr<CVyMesh>& mesh) -> std::shared_ptr<CVyMesh> {
            return mesh ? std::dynamic_pointer_cast<CVyMesh>(mesh->Clone()) : nullptr;
        });
}

} // namespace VyLib
