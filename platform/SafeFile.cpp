#include "platform/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Path.h"

namespace Sys {

namespace {

void SetError(std::string* error, const std::string& what)
{
    if (error) *error = what + ": " + std::strerror(errno);
}

// Makes the rename itself durable; a folder that cannot be opened only
// loses that guarantee.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WriteFileSafely(const std::string& path, const void* data, size_t size, std::string* error)
{
    const std::string target = ResolvePath(path);
    const std::string temporary = target + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        SetError(error, "cannot create " + temporary);
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (!ok) SetError(error, "cannot write " + temporary);
    if (ok && std::fflush(file) != 0) {
        SetError(error, "cannot write " + temporary);
        ok = false;
    }
    if (ok && ::fsync(fileno(file)) != 0) {
        SetError(error, "cannot flush " + temporary);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        SetError(error, "cannot close " + temporary);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        SetError(error, "cannot replace " + target);
        ok = false;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        return false;
    }
    SyncFolderOf(target);
    return true;
}

std::string KeepFileAside(const std::string& path, const std::string& tag)
{
    const std::string source = ResolvePath(path);
    std::string bytes;
    if (!ReadFileBytes(source, bytes)) return {};
    for (int n = 0; n < 1000; ++n) {
        const std::string aside = source + "." + tag + (n == 0 ? std::string() : std::to_string(n));
        if (PathExists(aside)) continue;
        return WriteFileSafely(aside, bytes) ? aside : std::string();
    }
    return {};
}

} // namespace Sys
