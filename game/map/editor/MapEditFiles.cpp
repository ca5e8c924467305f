/*
 * Turns the editor's game paths into disk paths and moves walk grids and the connection table
 * between memory and those files. Both savers have the full content ready or checked before they
 * write, so unfit data is refused while the old file is still whole. Savers and loader all go
 * through DiskPathOf, so what was saved is what is read back.
 */
#include "game/map/editor/MapEditFiles.h"

#include "engine/files/PackFileSystem.h"
#include "game/map/MapConnectionTable.h"
#include "game/map/WalkGrid.h"
#include "platform/SafeFile.h"

namespace MapEditFiles {

std::string DiskPathOf(const std::string& gamePath)
{
    return CPackFileSystem::MakeAbsolutePath(CPackFileSystem::ToBackslashes(gamePath));
}

bool ArchiveHolds(const std::string& gamePath)
{
    CPackFileSystem* files = GetPackFileSystem();
    if (!files) return false;
    const int32_t handle = files->Open(gamePath, "rb");
    if (handle == -1) return false;
    // Archive entries are read into memory; only disk files have a C file.
    const bool archived = files->GetFile(handle) == nullptr;
    // The entry was opened only to learn where it comes from, so the handle is given back at once.
    files->Close(handle);
    return archived;
}

bool SaveWalkGrid(const CWalkGrid& grid, const std::string& gamePath, std::string* error)
{
    std::string bytes;
    if (!grid.Serialize(0, 0, bytes)) {
        if (error) *error = "the walk grid holds no cells";
        return false;
    }
    return Sys::WriteFileSafely(DiskPathOf(gamePath), bytes, error);
}

bool LoadSavedWalkGrid(CWalkGrid& grid, const std::string& gamePath)
{
    // An absolute path names no archive entry: the pack file system opens
    // the disk file, with its usual checks.
    return grid.Load(DiskPathOf(gamePath));
}

bool SaveConnectionTable(const std::map<int32_t, MapConnection>& table, const std::string& gamePath,
                         std::string* error)
{
    for (const auto& entry : table) {
        // One character of the formatted line is left out of the count. A single row over the
        // limit refuses the whole table.
        const size_t length = FormatMapConnectionLine(entry.first, entry.second).size() - 1;
        if (length > kMaxMapConnectionLine) {
            if (error)
                *error = "connection " + std::to_string(entry.first) + " needs a line of " + std::to_string(length) +
                         " characters, more than the " + std::to_string(kMaxMapConnectionLine) + " a table row may hold";
            return false;
        }
    }
    return Sys::WriteFileSafely(DiskPathOf(gamePath), FormatMapConnectionTable(table), error);
}

} // namespace MapEditFiles
