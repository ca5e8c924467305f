// A whole save slot file: any bytes are either refused or read into a block
// and arrays that write back as a sound file of the current version, which
// reads again into the same bytes.
#include <cstdint>
#include <cstdlib>

#include "game/flow/records/SaveSlotFile.h"
#include "tests/fuzz/SaveFileFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = ExpandSaveInput(data, size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    SaveGameBlock block;
    SaveArrays arrays;
    if (!ReadSaveFile(bytes, file.size(), block, arrays)) return 0;
    if (!CheckSaveLayout(bytes, file.size(), file.size())) std::abort();
    if (block.version < SaveFormat::kOldestVersion) std::abort();
    if (block.mapKept != 0 && block.mapKept != 1) std::abort();
    SaveSlotHeader header;
    if (!ReadSaveHeader(bytes, file.size(), header)) std::abort();
    const std::string written = WriteSaveFile(header, block, arrays);
    if (written.empty()) std::abort();
    SaveGameBlock again;
    SaveArrays againArrays;
    if (!ReadSaveFile(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again, againArrays))
        std::abort();
    if (again.version != SaveFormat::kVersion) std::abort();
    if (WriteSaveFile(header, again, againArrays) != written) std::abort();
    return 0;
}
