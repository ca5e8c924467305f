/*
 * Turns the rows of the two mission text tables into maps by id or code, one for texts and one for
 * mission data. Rows without columns are skipped, and a later row with the same number replaces
 * the earlier one.
 */
#include "script/MissionTables.h"

#include <vector>

#include "engine/files/TextTableReader.h"
#include "script/DialogTables.h"

namespace MissionTableReader {

using DialogTableReader::CellInt;
using DialogTableReader::CellInts;

void ReadContent(CTextTableReader& table, std::map<int32_t, std::string>& out)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty()) continue;
        const std::string& line = table.GetLine();
        const size_t hash = line.find('#');
        // The text is cut from the whole line, so column separators inside it survive. Only the
        // first # counts: "#Find #3" gives "Find #3".
        out[CellInt(c[0])] = hash == std::string::npos ? std::string() : line.substr(hash + 1);
    }
    out[-1].clear();
}

void ReadData(CTextTableReader& table, std::map<int32_t, MissionData>& out)
{
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty()) continue;
        MissionData data;
        data.code = CellInt(c[0]);
        // Slot n - 1 belongs to column n. The null marks column 3, which holds the list of
        // parameters instead of one number.
        int32_t* const numbers[] = {&data.type,        &data.missionCase,    nullptr,           &data.noticeReceive,
                                    &data.noticeProgress, &data.noticeSolve, &data.money,       &data.exp,
                                    &data.title,       &data.reserved,       &data.description};
        // A short row is allowed: absent columns leave the fields at their defaults.
        for (size_t n = 1; n <= 11 && n < c.size(); ++n) {
            if (numbers[n - 1]) {
                *numbers[n - 1] = CellInt(c[n]);
                continue;
            }
            const std::vector<int32_t> values = CellInts(c[n]);
            for (size_t i = 0; i < values.size() && i < MissionData::kParams; ++i) data.params[i] = values[i];
        }
        std::string* const strings[] = {&data.onPay, &data.onActivate, &data.filter, &data.onSolve};
        for (size_t n = 12; n <= 15 && n < c.size(); ++n)
            *strings[n - 12] = c[n] == "null" ? std::string() : c[n];
        out[data.code] = std::move(data);
    }
}

} // namespace MissionTableReader
