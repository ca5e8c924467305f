// Where the map editor's files go and how they are written.
//
// The game reads a data path (relative to the working folder, "\" or "/",
// "../" climbing) from the resource archives first and from the disk
// second; the editor writes the disk file the path names, safely: a
// temporary file beside it, flushed and renamed over the old one, so that a
// failed save leaves the old file whole. When an archive holds the same
// entry, the game goes on reading the archive's copy; ArchiveHolds tells.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "game/map/MapConnection.h"

class CWalkGrid;

namespace MapEditFiles {

// The absolute disk path the game path opens when no archive holds it.
std::string DiskPathOf(const std::string& gamePath);
// True when the game path opens an archive entry rather than a disk file.
bool ArchiveHolds(const std::string& gamePath);

// The grid as a ".wgm" file (the whole grid). False with the reason in
// error when the grid holds no cells or the file cannot be written.
bool SaveWalkGrid(const CWalkGrid& grid, const std::string& gamePath, std::string* error);
// Reads the disk file of the path into the grid (the archives are not
// looked at: this is the file the editor wrote). False, grid untouched,
// when it is missing or not a walk grid.
bool LoadSavedWalkGrid(CWalkGrid& grid, const std::string& gamePath);
// The table as the map manager writes it. False with the reason, before
// the file is touched, when a connection's line is too long to be read back.
bool SaveConnectionTable(const std::map<int32_t, MapConnection>& table, const std::string& gamePath,
                         std::string* error);

} // namespace MapEditFiles
