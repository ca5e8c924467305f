/*
 * Turns the map-connection text table into MapConnection records and back. On reading, the columns
 * of a row go through ParseRow, which keeps defaults where cells are missing, and the records come
 * back as a list so that repeated ids survive. On writing, the records come from a map keyed by
 * id, and the lines are built from padded fields that keep neighbouring columns apart. Both
 * directions share one column order, so a column added on one side alone would shift the fields
 * behind it.
 */
#include "game/map/MapConnectionTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "platform/SafeFile.h"

namespace {

constexpr size_t kMaxDestinations = 20;

// The header as the table editor writes it: a title, two empty comment
// lines, the columns' names and a rule of 112 slashes.
const char kHeaderTitle[] = "//Map connection table";
const char kHeaderColumns[] =
    "//Id        Map         Arrival       Trigger area      Flag     Value range  Destinations  ... ";
constexpr size_t kRuleLength = 112;

// A leading integer as atoi reads it, saturated to the int range.
int32_t ParseInt(const char* text, const char** end)
{
    char* stop = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &stop, 10);
    if (end) *end = stop;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Integers separated by commas, at most max of them; stops at the first
// place that holds no number.
std::vector<int32_t> ParseIntList(const std::string& cell, size_t max)
{
    std::vector<int32_t> values;
    const char* p = cell.c_str();
    while (values.size() < max) {
        const char* end = nullptr;
        const int32_t v = ParseInt(p, &end);
        // No digits were consumed here, so "5,,7" yields only 5, and a trailing comma as in "5,"
        // adds nothing.
        if (end == p) break;
        values.push_back(v);
        if (*end != ',') break;
        p = end + 1;
    }
    return values;
}

MapConnection ParseRow(const std::vector<std::string>& c, int32_t& id)
{
    MapConnection connection;
    id = c.empty() ? 0 : ParseInt(c[0].c_str(), nullptr);
    if (c.size() > 1) connection.ownerMap = ParseInt(c[1].c_str(), nullptr);
    if (c.size() > 2) {
        const std::vector<int32_t> v = ParseIntList(c[2], 2);
        if (v.size() > 0) connection.arrival.x = v[0];
        if (v.size() > 1) connection.arrival.y = v[1];
    }
    if (c.size() > 3) {
        const std::vector<int32_t> v = ParseIntList(c[3], 4);
        int32_t* edges[] = {&connection.trigger.left, &connection.trigger.top, &connection.trigger.right,
                            &connection.trigger.bottom};
        // The limit of 4 above keeps i inside edges. A short cell such as "10,20" sets left and
        // top and leaves right and bottom at -1.
        for (size_t i = 0; i < v.size(); ++i) *edges[i] = v[i];
    }
    // A group needs all three of its columns: a row of 7 columns holds one group at k = 4, a row
    // of 6 holds none.
    for (size_t k = 4; k + 2 < c.size(); k += 3) {
        // Up to three numbers are asked for so that "1,2,3" shows up as malformed; a limit of 2
        // would pass it as "1,2". Leaving the loop also gives up the groups after it.
        const std::vector<int32_t> range = ParseIntList(c[k + 1], 3);
        if (range.size() != 2) break;
        DestinationGroup group;
        group.conditionFlag = ParseInt(c[k].c_str(), nullptr);
        // Ordering the ends turns "9,3" into 3 to 9, so a range never has its low end above its
        // high end.
        group.lowValue = std::min(range[0], range[1]);
        group.highValue = std::max(range[0], range[1]);
        group.destinations = ParseIntList(c[k + 2], kMaxDestinations);
        connection.destinationGroups.push_back(std::move(group));
    }
    return connection;
}

// The width is a minimum: 42 in width 6 gets four blanks in front. Width 0 adds none, which
// numbers after a comma need to stay in the same cell.
void AppendNumber(std::string& out, int32_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*d", width, value);
    // A number as wide as its field would run into the column before it
    // and read back as one number: it keeps one blank in front.
    if (width > 0 && !out.empty() && buffer[0] != ' ') out += ' ';
    out += buffer;
}

} // namespace

MapConnectionRows ReadMapConnectionRows(CTextTableReader& reader)
{
    MapConnectionRows rows;
    while (reader.ReadRow()) {
        // A row without columns would otherwise become a record with id 0.
        if (reader.GetColumnCount() == 0) continue;
        int32_t id = 0;
        MapConnection connection = ParseRow(reader.GetColumns(), id);
        rows.emplace_back(id, std::move(connection));
    }
    return rows;
}

bool ReadMapConnectionTable(const std::string& path, MapConnectionRows& rows)
{
    CTextTableReader reader;
    // A failed open leaves the caller's rows as they were; success replaces them.
    if (!reader.Open(path)) return false;
    rows = ReadMapConnectionRows(reader);
    return true;
}

std::string FormatMapConnectionLine(int32_t id, const MapConnection& connection)
{
    std::string line;
    AppendNumber(line, id, 6);
    AppendNumber(line, connection.ownerMap, 12);
    AppendNumber(line, connection.arrival.x, 10);
    line += ',';
    AppendNumber(line, connection.arrival.y, 0);
    AppendNumber(line, connection.trigger.left, 6);
    for (int32_t edge : {connection.trigger.top, connection.trigger.right, connection.trigger.bottom}) {
        line += ',';
        AppendNumber(line, edge, 0);
    }
    for (const DestinationGroup& group : connection.destinationGroups) {
        // Without this, the line would lack a destinations column and the next group's flag would
        // be read in its place; it also makes destinations[0] below valid.
        if (group.destinations.empty()) continue;
        AppendNumber(line, group.conditionFlag, 8);
        AppendNumber(line, group.lowValue, 6);
        line += ',';
        AppendNumber(line, group.highValue, 0);
        AppendNumber(line, group.destinations[0], 8);
        for (size_t i = 1; i < group.destinations.size(); ++i) {
            line += ',';
            AppendNumber(line, group.destinations[i], 0);
        }
    }
    line += '\n';
    return line;
}

std::string FormatMapConnectionTable(const std::map<int32_t, MapConnection>& table)
{
    std::string text;
    text += kHeaderTitle;
    text += "\n//\n//\n";
    text += kHeaderColumns;
    text += '\n';
    text.append(kRuleLength, '/');
    text += '\n';
    for (const auto& entry : table) text += FormatMapConnectionLine(entry.first, entry.second);
    return text;
}

bool WriteMapConnectionTable(const std::string& path, const std::map<int32_t, MapConnection>& table)
{
    CPackFileSystem* files = GetPackFileSystem();
    if (!files) return false;
    // All lines are measured before anything is written, so one overlong line refuses the whole
    // save. The 1 taken off is the line feed, which does not count towards the limit.
    for (const auto& entry : table)
        if (FormatMapConnectionLine(entry.first, entry.second).size() - 1 > kMaxMapConnectionLine) return false;
    // Written safely, where the pack file system would read it (inside the
    // data root when it is confined).
    std::string disk;
    if (!files->DiskPathOf(path, disk)) return false;
    return Sys::WriteFileSafely(disk, FormatMapConnectionTable(table));
}
