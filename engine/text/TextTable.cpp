/*
 * Fills three maps from the rows of two tables and answers lookups by id or name. The Load methods
 * open a file and hand the reader to the Read methods, which skip a row whose id is not a number
 * and otherwise go on cell by cell. ReadStyles turns a string's name into its id at once and
 * stores only the id, so a string row read later does not change which string the style uses.
 * Entries are not erased here; reading a table again writes over those with the same id.
 */
#include "engine/text/TextTable.h"

#include <cstdlib>

#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"

namespace {

void Report(const CTextTableReader& reader, int column, const char* what, const std::string& cell)
{
    LogLine("%s row %d column %d: %s \"%s\"", reader.GetPath().c_str(), reader.GetRowNumber(), column + 1, what,
            cell.c_str());
}

bool ParseInt(const std::string& text, int32_t& out)
{
    // strtol turns an empty text into 0 with end on the terminator, which would pass the test
    // below.
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Reads a cell as a decimal number, reporting it when it is none.
bool ReadInt(const CTextTableReader& reader, int column, int32_t& out)
{
    std::string cell;
    reader.GetColumn(column, cell);
    if (ParseInt(cell, out)) return true;
    Report(reader, column, "not a number", cell);
    return false;
}

// "a,b,c" with exactly count decimal numbers.
bool ReadList(const CTextTableReader& reader, int column, int32_t* out, size_t count)
{
    std::string cell;
    reader.GetColumn(column, cell);
    size_t begin = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t comma = cell.find(',', begin);
        const bool last = i + 1 == count;
        // Each number but the last needs a comma behind it, and the last must have none. For
        // "10,-4" and count 2 the parts are "10" and "-4"; "1,2,3" fails at the second number
        // because a comma follows it.
        if ((comma == std::string::npos) != last ||
            !ParseInt(cell.substr(begin, last ? std::string::npos : comma - begin), out[i])) {
            Report(reader, column, count == 2 ? "expected \"dx,dy\"" : "expected \"r,g,b\"", cell);
            return false;
        }
        begin = comma + 1;
    }
    return true;
}

} // namespace

bool CTextTable::LoadStrings(const std::string& file)
{
    CTextTableReader reader;
    if (!reader.Open(file)) {
        LogLine("Can't open the string table %s: %s", file.c_str(), reader.GetOpenError().c_str());
        return false;
    }
    ReadStrings(reader);
    return true;
}

bool CTextTable::LoadStyles(const std::string& file)
{
    CTextTableReader reader;
    if (!reader.Open(file)) {
        LogLine("Can't open the text-style table %s: %s", file.c_str(), reader.GetOpenError().c_str());
        return false;
    }
    ReadStyles(reader);
    return true;
}

void CTextTable::ReadStrings(CTextTableReader& reader)
{
    while (reader.ReadRow()) {
        const int columns = reader.GetColumnCount();
        if (columns == 0) continue;
        int32_t id = 0;
        if (!ReadInt(reader, 0, id)) continue;
        std::string text;
        reader.GetColumn(1, text);
        // A repeated id takes the later row's text, and a repeated name leads to the later id.
        m_strings[id] = text;
        if (columns > 2) {
            std::string name;
            reader.GetColumn(2, name);
            m_stringNames[name] = id;
        }
    }
}

void CTextTable::ReadStyles(CTextTableReader& reader)
{
    while (reader.ReadRow()) {
        const int columns = reader.GetColumnCount();
        if (columns == 0) continue;
        int32_t id = 0;
        if (!ReadInt(reader, 0, id)) continue;
        // A new id starts from the struct's defaults; a repeated one still has its earlier values,
        // and an unreadable cell leaves those in place.
        TextStyle& style = m_styles[id];
        if (columns > 1) {
            std::string name;
            reader.GetColumn(1, name);
            const auto found = m_stringNames.find(name);
            if (found != m_stringNames.end())
                style.stringId = found->second;
            else
                Report(reader, 1, "no string of that name", name);
        }
        int32_t pair[2] = {0, 0};
        // ReadList may have stored the first number before the second failed, so both are put back
        // from the style. A row without this cell gets 0, 0.
        if (columns > 2 && !ReadList(reader, 2, pair, 2)) {
            pair[0] = style.offsetX;
            pair[1] = style.offsetY;
        }
        style.offsetX = pair[0];
        style.offsetY = pair[1];

        if (columns > 3) {
            int32_t rgb[3];
            if (ReadList(reader, 3, rgb, 3)) {
                bool inRange = true;
                for (int32_t c : rgb) inRange = inRange && c >= 0 && c <= 255;
                // Fully opaque with red above green and blue: 255,128,0 gives 0xffff8000.
                if (inRange)
                    style.colour = 0xff000000u | static_cast<uint32_t>(rgb[0]) << 16 |
                                   static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]);
                else
                    Report(reader, 3, "colour components must be 0-255", reader.GetColumns()[3]);
            }
        } else {
            style.colour = 0xff000000u;
        }

        int32_t value = 0;
        // From here on a cell beyond the end of the row resets its field, while an unreadable one
        // leaves it. The font slot resets to 1, not to the struct's 0.
        if (columns <= 4)
            style.alignment = 0;
        else if (ReadInt(reader, 4, value))
            style.alignment = static_cast<int8_t>(value);
        if (columns <= 5)
            style.fontSlot = 1;
        else if (ReadInt(reader, 5, value))
            style.fontSlot = value;
        if (columns <= 6)
            style.shadow = 0;
        else if (ReadInt(reader, 6, value))
            style.shadow = value;
        if (columns <= 7)
            style.maxWidth = 0;
        else if (ReadInt(reader, 7, value))
            style.maxWidth = value;
    }
}

const TextStyle* CTextTable::GetStyle(int32_t id) const
{
    const auto found = m_styles.find(id);
    // The pointer outlasts later insertions, since unordered_map does not move its elements.
    return found == m_styles.end() ? nullptr : &found->second;
}

const std::string& CTextTable::GetString(int32_t id)
{
    return m_strings[id];
}

const std::string& CTextTable::GetStyleString(int32_t styleId)
{
    // The lookup inserts an unknown style, so GetStyle no longer returns null for that id
    // afterwards.
    return GetString(m_styles[styleId].stringId);
}

int32_t CTextTable::FindStringId(const std::string& name) const
{
    const auto found = m_stringNames.find(name);
    return found == m_stringNames.end() ? -1 : found->second;
}
