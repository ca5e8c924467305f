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
// name can neither block the write nor redirect it. A target that is itself a
// symbolic link to a file inside the data root (DataRoot in Path.h) is
// written through: the temporary file is made beside the file the link
// leads to and renamed over that file, and the link stays. A link out of
// the root is replaced by the new file, its target never written; a link
// that leads nowhere or round in a loop fails the write and stays as it is.
#pragma once
#include <cstddef>
#include <functional>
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

// The same for bytes made a block at a time (a file too large to hold in
// memory whole): each call of `next` puts the following bytes in `block`
// (left empty, the file is complete) and returns true, or returns false,
// with what failed in `why`, to abandon the write; the old file then stays
// as it was, `error` tells the cause and errno is EIO.
using WriteBlocks = std::function<bool(std::string& block, std::string& why)>;
bool WriteFileSafely(const std::string& path, const WriteBlocks& next, std::string* error = nullptr);

// What a clean-up of stale temporary files did.
struct StaleTemporaries {
    size_t removed = 0;   // temporary files of writes that did not end, removed
    size_t left = 0;      // names of such files that are no plain file (a link, a
                          // folder) or could not be removed: they stay
};

// Removes, in one scan of `folder` (resolved as OpenFile does), the
// temporary files that writes of the files `names` in it left behind when
// they were killed: those of a process that has ended, and those of this
// one, whose caller makes sure that no write of those files is under way.
// Names are compared without regard to ASCII case, as paths are resolved.
// Nothing but such files is touched. With `present`, it also receives for
// each of `names` (in their order) the entry of the folder that is that
// file: the name itself when it is there, else the one that equals it
// without regard to case (the smallest by byte order), else an empty text.
StaleTemporaries RemoveStaleTemporaries(const std::string& folder, const std::vector<std::string>& names,
                                        std::vector<std::string>* present = nullptr);
// As above for the one file `path` (its folder resolved as above), and,
// when `path` is a link that a write follows, for the file it leads to.
StaleTemporaries RemoveStaleTemporaries(const std::string& path);

// Copies the file at `path` to a free name beside it ("<name>.<tag>",
// then "<name>.<tag>1", "<name>.<tag>2" ...), safely as above, so that an
// earlier copy is never overwritten. Returns the copy's path, or an empty
// text when the file cannot be read or no copy could be written.
std::string KeepFileAside(const std::string& path, const std::string& tag);

} // namespace Sys
