/*
 * Turns rows of text tables into the maps of DialogTables, keyed by the number in column 0. Each
 * reader drains its table row by row and adds to what the maps already hold, without clearing
 * them. Numbers go through CellInt and comma lists through CellInts, so malformed cells become
 * numbers rather than errors. Columns that a short row lacks leave the record's defaults in place.
 */
#include "script/DialogTables.h"

#include <cctype>
#include <climits>

#include "engine/files/TextTableReader.h"

namespace DialogTableReader {

int32_t CellInt(const std::string& cell)
{
    // The cast in the loop matters because isspace is undefined for negative char values, which
    // GBK bytes can be.
    size_t i = 0;
    while (i < cell.size() && std::isspace(static_cast<unsigned char>(cell[i]))) ++i;
    bool negative = false;
    if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) negative = cell[i++] == '-';
    int64_t value = 0;
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
        value = value * 10 + (cell[i] - '0');
        // Past the 32-bit range the value is clamped; no wider cell exists.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    // The digit loop lets the magnitude reach 2147483648 so that the lowest negative number
    // survives. Without a minus sign that value is cut to 2147483647 here.
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<int32_t>(value);
}

std::vector<int32_t> CellInts(const std::string& cell)
{
    // The result holds at least one value, even for an empty cell, and callers rely on this when
    // they read values[0]. "3,,5" gives 3, 0, 5.
    std::vector<int32_t> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = cell.find(',', start);
        values.push_back(CellInt(cell.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}

void ReadDialogs(CTextTableReader& table, DialogTables& out)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty()) continue;
        DialogRecord record;
        int32_t* const fields[] = {&record.speaker, &record.face,  &record.picture,
                                   &record.side,    &record.style, &record.effect};
        for (size_t n = 1; n <= 6 && n < c.size(); ++n)
            if (c[n].find('#') == std::string::npos) *fields[n - 1] = CellInt(c[n]);
        // The text is cut from the raw line, not from a column, so it stays whole even where the
        // reader split it.
        const std::string& line = table.GetLine();
        const size_t hash = line.find('#');
        if (hash != std::string::npos) record.text = line.substr(hash + 1);
        out.dialogs[CellInt(c[0])] = std::move(record);
    }
}

void ReadPictures(CTextTableReader& table, DialogTables& out)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.size() < 2) continue;
        out.pictures[CellInt(c[0])] = c[1];
    }
}

void ReadGroups(CTextTableReader& table, DialogTables& out)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty()) continue;
        // The entry is created before its columns are read: a repeated id appends to the earlier
        // ranges, and a row without usable columns still leaves an empty group.
        std::vector<std::pair<int32_t, int32_t>>& ranges = out.groups[CellInt(c[0])];
        for (size_t n = 1; n < c.size(); ++n) {
            const std::vector<int32_t> values = CellInts(c[n]);
            if (values.size() == 1) ranges.emplace_back(values[0], values[0]);
            else if (values.size() == 2) ranges.emplace_back(values[0], values[1]);
        }
    }
}

void ReadSelections(CTextTableReader& table, DialogTables& out)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty()) continue;
        DialogSelection selection;
        if (c.size() > 1) selection.question = CellInt(c[1]);
        for (int32_t i = 0; i < DialogSelection::kOptions; ++i) {
            const size_t option = 2 + static_cast<size_t>(i);
            const size_t pair = 6 + static_cast<size_t>(i);
            const size_t follow = 10 + static_cast<size_t>(i);
            if (option < c.size()) selection.option[i] = CellInt(c[option]);
            if (pair < c.size()) {
                const std::vector<int32_t> values = CellInts(c[pair]);
                // "12,3" gives flag 12 and add 3, while "12" alone leaves add at 0.
                selection.flag[i] = values[0];
                if (values.size() > 1) selection.add[i] = values[1];
            }
            if (follow < c.size()) selection.follow[i] = CellInts(c[follow]);
        }
        out.selections[CellInt(c[0])] = std::move(selection);
    }
}

} // namespace DialogTableReader
