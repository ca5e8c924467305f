// The content of the cross-game record file "../Save/eternal.dat": 6804
// bytes of 32-bit little-endian fields, no header.
//
//   offset    0  1000 collected monster-picture ids, ascending, rest -1
//   offset 4000   100 collected name-title ids, ascending, rest -1
//   offset 4400    80 game-record names of 25 bytes (NUL-padded; a name
//                     of exactly 25 bytes has no terminator), ascending
//                     byte order
//   offset 6400   100 game-record values; value i belongs to name i
//   offset 6800       number of game records (at most 80)
//
// Bytes of names and values beyond the count are 0.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct EternalRecord {
    static constexpr size_t kMonsterSlots = 1000;
    static constexpr size_t kTitleSlots = 100;
    static constexpr size_t kRecordSlots = 80;
    static constexpr size_t kValueSlots = 100;
    static constexpr size_t kNameBytes = 25;
    static constexpr size_t kFileSize = 6804;

    std::array<int32_t, kMonsterSlots> monsterIds{};
    std::array<int32_t, kTitleSlots> titleIds{};
    std::array<std::array<char, kNameBytes>, kRecordSlots> names{};
    std::array<int32_t, kValueSlots> values{};
    int32_t count = 0;

    // Every id slot -1, no records.
    static EternalRecord Empty();
    // The name in slot i, up to its first NUL or 25 bytes.
    std::string Name(size_t i) const;
};

// Reads the bytes there are into a zero-filled record (so ids past the end
// of a short file read as 0). True when the bytes are a whole, sound record:
// exactly 6804 bytes with a count of 0 to 80. The count handed back is
// always within 0 to 80, so using it never overruns the record.
bool ReadEternalRecord(const uint8_t* bytes, size_t size, EternalRecord& out);

// The 6804 bytes of the record, written field by field.
std::string WriteEternalRecord(const EternalRecord& record);
