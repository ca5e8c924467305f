// A look at a model's files before the engine reads them: the engine's
// readers trust the counts, indices and lengths they find, so a cut-off,
// foreign or damaged file can take the program down.
//
// A ".mesh" file must start with the mesh header (the chunk id 0x1000 and a
// "[MeshSerializer_v" version line ending in a line feed); the chunks after
// it (id: 16 bits, length: 32 bits counting the 6 header bytes,
// little-endian) must fill the rest exactly, the mesh chunk (0x3000) among
// them with its nested chunks fitting inside it. Within the mesh: vertex
// buffers hold exactly their vertices, vertex elements fit inside their
// buffer's vertex, and every index of a sub-mesh names one of its vertices.
// The facts gathered (the skeleton named, the highest bone a vertex is bound
// to) let the skeleton be checked against the mesh.
//
// A ".skeleton" file is read the way the engine reads it, chunk by chunk:
// bones numbered 0, 1, 2 ... (below 256) with distinct names, parents that
// name earlier bones and make no loop, animation tracks of existing bones,
// no chunk of another kind, nothing cut off.
#pragma once
#include <string>

namespace VyLib {

struct MeshFileFacts {
    std::string skeleton;        // the skeleton file named, or empty
    int highestBone = -1;        // highest bone index of a bone assignment
};

bool IsWholeMeshFile(const std::string& bytes, MeshFileFacts* facts = nullptr);
// boneCount: the number of bones read, when accepted.
bool IsWholeSkeletonFile(const std::string& bytes, int* boneCount = nullptr);

} // namespace VyLib
