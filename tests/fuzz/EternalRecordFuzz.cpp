// The cross-game record file: any bytes read into a record whose count stays
// inside it, and what is written from it is a whole record that reads back
// the same.
#include <cstdint>
#include <cstdlib>

#include "game/flow/records/EternalRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EternalRecord record;
    ReadEternalRecord(data, size, record);
    if (record.count < 0 || record.count > static_cast<int32_t>(EternalRecord::kRecordSlots)) std::abort();
    for (int32_t i = 0; i < record.count; ++i)
        if (record.Name(static_cast<size_t>(i)).size() > EternalRecord::kNameBytes) std::abort();
    const std::string bytes = WriteEternalRecord(record);
    if (bytes.size() != EternalRecord::kFileSize) std::abort();
    EternalRecord again;
    if (!ReadEternalRecord(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), again)) std::abort();
    if (WriteEternalRecord(again) != bytes) std::abort();
    return 0;
}
