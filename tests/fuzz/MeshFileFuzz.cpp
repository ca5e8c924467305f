// Feeds arbitrary bytes to the look a mesh file gets before the engine reads
// it. It must answer without reading out of bounds, and never accept a file
// that does not start with the mesh header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/objects/MeshFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (VyLib::IsWholeMeshFile(bytes) && (size < 2 || data[0] != 0x00 || data[1] != 0x10)) std::abort();
    return 0;
}
