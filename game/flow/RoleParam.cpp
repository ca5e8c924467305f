/*
 * Turns rows of a text table into role records keyed by code. The loader takes one row at a time
 * from the reader and passes its columns to small helpers that parse a number, a comma pair or a
 * name. A short row is still stored, with a fallback for each column it lacks.
 */
#include "game/flow/RoleParam.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/files/TextTableReader.h"

namespace {

int32_t IntAt(const std::vector<std::string>& c, size_t i, int32_t fallback)
{
    // The fallback covers only a missing column; one that is present but empty or not numeric
    // reads as 0.
    return i < c.size() ? static_cast<int32_t>(std::strtol(c[i].c_str(), nullptr, 10)) : fallback;
}

VyLib::IntPos PairAt(const std::vector<std::string>& c, size_t i)
{
    if (i >= c.size())
        return VyLib::IntPos();
    const std::string& text = c[i];
    const size_t comma = text.find(',');
    const int32_t a = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    // A single number fills both halves: "40" gives (40, 40), while "40,25" gives (40, 25).
    const int32_t b =
        comma == std::string::npos ? a : static_cast<int32_t>(std::strtol(text.c_str() + comma + 1, nullptr, 10));
    return VyLib::IntPos(a, b);
}

std::string NameAt(const std::vector<std::string>& c, size_t i)
{
    if (i >= c.size() || c[i] == "null" || c[i] == "NULL")
        return std::string();
    return c[i];
}

} // namespace

bool LoadRoleParamTable(const std::string& file, std::map<int32_t, RoleParam>& out)
{
    CTextTableReader table;
    if (!table.Open(file))
        return false;
    while (table.ReadRow()) {
        const std::vector<std::string>& c = table.GetColumns();
        if (c.empty())
            continue;
        RoleParam row;
        row.code = IntAt(c, 0, -1);
        row.name = c.size() > 1 ? c[1] : std::string();
        row.model = NameAt(c, 2);
        row.scale = c.size() > 3 ? std::strtof(c[3].c_str(), nullptr) : 1.0f;
        row.moveSpeed = IntAt(c, 4, 300);
        row.footEllipse = PairAt(c, 5);
        const VyLib::IntPos heights = PairAt(c, 6);
        // The order within the pair does not matter: "150,-10" and "-10,150" both give offset -10
        // and height 150.
        row.footOffset = std::min(heights.x, heights.y);
        row.height = c.size() > 6 ? std::max(heights.x, heights.y) : 150;
        row.actionFile = NameAt(c, 7);
        row.bodyEllipse = PairAt(c, 8);
        row.footprint = IntAt(c, 9, 0);
        row.headBone = NameAt(c, 11);
        row.anchorBone = NameAt(c, 12);
        row.attachBone = NameAt(c, 13);
        row.attachModel = NameAt(c, 14);
        // The map is not cleared beforehand, so entries whose codes the file lacks stay.
        out[row.code] = row;
    }
    return true;
}
