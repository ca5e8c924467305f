// Writing the files a player keeps (settings, records) so that a crash, a
// full disk or a failed write never leaves a half-written file: the bytes go
// to a temporary file in the same folder, are flushed to the disk, and the
// temporary file is then renamed over the old one. Until the rename the old
// file is untouched; on any failure the temporary file is removed and the
// old file stays as it was.
#pragma once
#include <cstddef>
#include <string>

namespace Sys {

// True only when every byte reached the disk under `path` (resolved as
// OpenFile does). On false, `error` (when given) tells what failed.
bool WriteFileSafely(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
inline bool WriteFileSafely(const std::string& path, const std::string& bytes, std::string* error = nullptr)
{
    return WriteFileSafely(path, bytes.data(), bytes.size(), error);
}

// Copies the file at `path` to a free name beside it ("<name>.<tag>",
// then "<name>.<tag>1", "<name>.<tag>2" ...), safely as above, so that an
// earlier copy is never overwritten. Returns the copy's path, or an empty
// text when the file cannot be read or no copy could be written.
std::string KeepFileAside(const std::string& path, const std::string& tag);

} // namespace Sys
