// Gives the graphics facade its mesh loader and copier: meshes of the main
// scene loaded with CVyMesh::Load and copied with CVyMesh::Clone. The
// program installs it once the facade exists.
#pragma once

class CGraphicsManager;

namespace VyLib {

void InstallMeshFactory(CGraphicsManager& graphics);

} // namespace VyLib
