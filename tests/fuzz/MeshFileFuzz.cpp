// Feeds arbitrary bytes to the looks a model's files get before the engine
// reads them. The first byte chooses the file kind (even: mesh, odd:
// skeleton). A look must answer without reading out of bounds and never
// accept a file that does not start with its header chunk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/objects/MeshFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool accepted = false;
    if ((data[0] & 1) == 0) {
        VyLib::MeshFileFacts facts;
        accepted = VyLib::IsWholeMeshFile(bytes, &facts);
    } else {
        int bones = 0;
        accepted = VyLib::IsWholeSkeletonFile(bytes, &bones);
        if (accepted && (bones < 0 || bones > 256)) std::abort();
    }
    if (accepted && (bytes.size() < 2 || bytes[0] != 0x00 || bytes[1] != 0x10)) std::abort();
    return 0;
}
