// The map-connection table file: a text table, one connection a row.
//
// Columns: id, owner map, arrival "x,y", trigger "left,top,right,bottom",
// then per destination group three columns: condition flag, value range
// "a,b" (exactly two numbers, either order) and destinations "id,id,..."
// (up to 20). Groups are read until a column is missing or a range does not
// hold two numbers; that group is dropped. Missing arrival or trigger
// numbers keep their -1, extra ones are ignored.
//
// Written as read: a five-line header in the game's code page (GBK), then
// one line per connection in ascending id order with right-aligned fields;
// groups without destinations are left out. A table written this way reads
// back to the same records and writes out to the same bytes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/map/MapConnection.h"

class CTextTableReader;

using MapConnectionRows = std::vector<std::pair<int32_t, MapConnection>>;

// Every row with columns, in file order (a repeated id appears twice).
MapConnectionRows ReadMapConnectionRows(CTextTableReader& reader);
// False when the file cannot be read.
bool ReadMapConnectionTable(const std::string& path, MapConnectionRows& rows);

// One line of the table, line feed included.
std::string FormatMapConnectionLine(int32_t id, const MapConnection& connection);
// The whole file: header and lines.
std::string FormatMapConnectionTable(const std::map<int32_t, MapConnection>& table);
// The longest line the table reader takes (longer ones end the table).
constexpr size_t kMaxMapConnectionLine = 799;
// Through the pack file system; false when the file cannot be opened or a
// write fails, and, before the file is touched, when a connection's line
// would be too long to be read back (so a save never loses the rows after it).
bool WriteMapConnectionTable(const std::string& path, const std::map<int32_t, MapConnection>& table);
