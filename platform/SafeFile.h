// Writing the files a player keeps (settings, records) and the files the
// editors write, so that a crash, a full disk or a failed write never leaves
// a half-written file: the bytes go to a temporary file in the same folder,
// are flushed to the disk, and the temporary file is then renamed over the
// old one. Until the rename the old file is untouched; on any failure the
// temporary file is removed and the old file stays as it was.
//
// The temporary file gets a name of its own that no other file holds: it is
// created exclusively (never opened when something of its name exists) and
// never through a symbolic link, so a pipe or a link left under a temporary
// name can neither block the write nor redirect it. A target that is itself
// a symbolic link is replaced by the new file; the link's target is never
// written.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace Sys {

// True only when every byte reached the disk under `path` (resolved as
// OpenFile does). On false, `error` (when given) tells what failed, and
// errno holds the cause.
bool WriteFileSafely(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
inline bool WriteFileSafely(const std::string& path, const std::string& bytes, std::string* error = nullptr)
{
    return WriteFileSafely(path, bytes.data(), bytes.size(), error);
}

// Removes the temporary files that writes of `path` (resolved as above)
// left behind when they were killed: those of a process that has ended, and
// those of this one, whose caller makes sure that no write of `path` is
// under way. Nothing but such files is touched. Returns the names removed.
std::vector<std::string> RemoveStaleTemporaries(const std::string& path);

// Copies the file at `path` to a free name beside it ("<name>.<tag>",
// then "<name>.<tag>1", "<name>.<tag>2" ...), safely as above, so that an
// earlier copy is never overwritten. Returns the copy's path, or an empty
// text when the file cannot be read or no copy could be written.
std::string KeepFileAside(const std::string& path, const std::string& tag);

} // namespace Sys
