/*
 * Turns the cross-game record into its flat byte image and back, touching no file itself. Reader
 * and writer walk the fields in the same order (picture ids, title ids, names, values, count);
 * nothing in the bytes marks where a field starts, so a change to one side needs the same change
 * on the other.
 */
#include "game/flow/records/EternalRecord.h"

#include <algorithm>
#include <cstring>

#include "engine/files/ByteReader.h"

EternalRecord EternalRecord::Empty()
{
    // A fresh record holds 0 in every id slot, and 0 can be a collected id, hence the fill with
    // -1.
    EternalRecord record;
    record.monsterIds.fill(-1);
    record.titleIds.fill(-1);
    return record;
}

// Requires i below 80; the index is not checked. Without a NUL the search stops at the end of the
// array, so a full 25-byte name comes back whole.
std::string EternalRecord::Name(size_t i) const
{
    const std::array<char, kNameBytes>& name = names[i];
    const char* end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.data(), static_cast<size_t>(end - name.data()));
}

bool ReadEternalRecord(const uint8_t* bytes, size_t size, EternalRecord& out)
{
    uint8_t whole[EternalRecord::kFileSize] = {};
    // Input beyond 6804 bytes is dropped here; the size comparison at the end still reports it.
    if (bytes && size > 0) std::memcpy(whole, bytes, std::min(size, sizeof whole));
    CByteReader reader(whole, sizeof whole);
    EternalRecord record;
    // The buffer holds every field, so no read below can fail.
    for (int32_t& id : record.monsterIds) reader.ReadI32(id);
    for (int32_t& id : record.titleIds) reader.ReadI32(id);
    for (auto& name : record.names) {
        const uint8_t* raw = nullptr;
        reader.Take(EternalRecord::kNameBytes, raw);
        std::memcpy(name.data(), raw, EternalRecord::kNameBytes);
    }
    for (int32_t& value : record.values) reader.ReadI32(value);
    int32_t count = 0;
    reader.ReadI32(count);
    const bool countSound = count >= 0 && count <= static_cast<int32_t>(EternalRecord::kRecordSlots);
    // A count of -5 becomes 0 and one of 200 becomes 80; both still make the result false.
    record.count = countSound ? count : (count < 0 ? 0 : static_cast<int32_t>(EternalRecord::kRecordSlots));
    // Handed out even when the result is false, so the caller can keep what was readable.
    out = record;
    return size == EternalRecord::kFileSize && countSound;
}

namespace {

void PutI32(std::string& out, int32_t value)
{
    // Unsigned, so the shifts bring in no sign bits. The low byte goes first: 258 gives 02 01 00
    // 00.
    const uint32_t raw = static_cast<uint32_t>(value);
    out.push_back(static_cast<char>(raw & 0xff));
    out.push_back(static_cast<char>((raw >> 8) & 0xff));
    out.push_back(static_cast<char>((raw >> 16) & 0xff));
    out.push_back(static_cast<char>((raw >> 24) & 0xff));
}

} // namespace

std::string WriteEternalRecord(const EternalRecord& record)
{
    std::string out;
    out.reserve(EternalRecord::kFileSize);
    for (int32_t id : record.monsterIds) PutI32(out, id);
    for (int32_t id : record.titleIds) PutI32(out, id);
    // The explicit length keeps the NUL padding; stopping at the first NUL would shift every later
    // field.
    for (const auto& name : record.names) out.append(name.data(), name.size());
    for (int32_t value : record.values) PutI32(out, value);
    PutI32(out, record.count);
    return out;
}
