// Feeds arbitrary bytes to the map-connection table reader as a table text,
// writes what it read and reads that again: the reader must never read out
// of bounds or hang, and a table whose lines the reader takes must read
// back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/files/TextTableReader.h"
#include "game/map/MapConnectionTable.h"

namespace {

std::string Written(const std::string& text, bool& fits)
{
    CTextTableReader reader;
    reader.OpenFromString(text);
    const MapConnectionRows rows = ReadMapConnectionRows(reader);
    std::map<int32_t, MapConnection> table;
    for (const auto& row : rows) table[row.first] = row.second;
    fits = true;
    for (const auto& entry : table)
        fits = fits && FormatMapConnectionLine(entry.first, entry.second).size() - 1 <= kMaxMapConnectionLine;
    return FormatMapConnectionTable(table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool fits = false;
    const std::string first = Written(std::string(reinterpret_cast<const char*>(data), size), fits);
    if (fits && Written(first, fits) != first) std::abort();
    return 0;
}
