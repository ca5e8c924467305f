// A look at a ".mesh" file before the engine reads it: the engine's reader
// trusts the chunk lengths it finds and takes a cut-off or foreign file for
// a mesh. The file must start with the mesh header (the chunk id 0x1000
// and a "[MeshSerializer_v" version line ending in a line feed), and the
// chunks after it (id: 16 bits, length: 32 bits counting the 6 header
// bytes, little-endian) must fill the rest exactly; the mesh chunk (0x3000)
// must be among them and its nested chunks must fit inside it.
#pragma once
#include <string>

namespace VyLib {

bool IsWholeMeshFile(const std::string& bytes);

} // namespace VyLib
