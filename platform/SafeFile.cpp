#include "platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Path.h"

namespace Sys {

namespace {

void SetError(std::string* error, const std::string& what, int code)
{
    if (error) *error = what + ": " + std::strerror(code);
}

// Makes the rename itself durable; a folder that cannot be opened only
// loses that guarantee.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporaryHexDigits = 16;

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The process id of a temporary name of `target` ("<target>.tmp-<pid>-<16
// hex digits>"); -1 for any other name.
long TemporaryOwner(const std::string& name, const std::string& target)
{
    const std::string prefix = target + kTemporaryMark;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 1 + kTemporaryHexDigits) return -1;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        const bool ok = i < dash ? (c >= '0' && c <= '9')
                                 : i == dash || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!ok) return -1;
    }
    return std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
}

// A name beside the target that no earlier write of any process used: the
// process id, a counter and a random part.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    static const unsigned long long salt = std::random_device()();
    const unsigned long long mix =
        salt ^ (static_cast<unsigned long long>(counter.fetch_add(1)) * 0x9E3779B97F4A7C15ull);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%016llx", static_cast<long>(::getpid()), mix);
    return target + suffix;
}

// The bytes of a write, a block at a time: the next block in data and size
// (size 0: the end), or false with the cause in why.
using BlockViews = std::function<bool(const char*& data, size_t& size, std::string& why)>;

// Bytes held whole, as one block.
BlockViews WholeBytes(const void* data, size_t size)
{
    return [data, size, given = false](const char*& view, size_t& length, std::string&) mutable {
        view = static_cast<const char*>(data);
        length = given ? 0 : size;
        given = true;
        return true;
    };
}

// Creates a fresh temporary file beside the target and writes every block
// `next` gives to it, flushed to the disk. Returns its name, or an empty
// text (with the cause in error) when it could not be made; nothing is left
// behind then.
std::string WriteTemporary(const std::string& target, const BlockViews& next, std::string* error)
{
    constexpr int kAttempts = 100;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        temporary = TemporaryName(target);
        // Exclusive: whatever exists under the name (a file, a pipe, a link)
        // is never opened; a link is never followed.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            const int cause = errno;
            SetError(error, "cannot create " + temporary, cause);
            errno = cause;
            return std::string();
        }
    }
    if (fd < 0) {
        SetError(error, "cannot create a temporary file beside " + target, EEXIST);
        errno = EEXIST;
        return std::string();
    }
    int failure = 0;
    std::string what;
    bool sourceFailed = false;
    for (;;) {
        const char* data = nullptr;
        size_t size = 0;
        std::string why;
        if (!next(data, size, why)) {
            failure = EIO;
            what = why;
            sourceFailed = true;
            break;
        }
        if (size == 0) break;
        size_t done = 0;
        while (done < size) {
            const ssize_t written = ::write(fd, data + done, size - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                failure = written < 0 ? errno : EIO;
                what = "cannot write " + temporary;
                break;
            }
            done += static_cast<size_t>(written);
        }
        if (failure) break;
    }
    if (!failure && ::fsync(fd) != 0) {
        failure = errno;
        what = "cannot flush " + temporary;
    }
    if (::close(fd) != 0 && !failure) {
        failure = errno;
        what = "cannot close " + temporary;
    }
    if (failure) {
        ::unlink(temporary.c_str());
        if (sourceFailed && error)
            *error = what;
        else
            SetError(error, what, failure);
        errno = failure;
        return std::string();
    }
    return temporary;
}

// The file a write of `path` replaces: the path itself, or, when it is a
// symbolic link to a file inside the data root (a player's settings kept in
// a folder of their own), the file the link leads to, so that the link
// stays. A link out of the root gives way to the new file, as anything else
// standing under the name does: the game writes nothing outside its root. A
// link that leads nowhere, or round in a loop, cannot be written through
// and is left as it is: false, with the cause in error and errno.
bool FileToReplace(const std::string& path, std::string& target, std::string* error)
{
    target = ResolvePath(path);
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char* real = ::realpath(target.c_str(), nullptr);
    if (real == nullptr) {
        const int cause = errno;
        SetError(error, "cannot write through the link " + target, cause);
        errno = cause;
        return false;
    }
    const std::string reached(real);
    std::free(real);
    std::string inside;
    if (ConfinePath(reached, DataRoot(), inside)) target = inside;
    return true;
}

bool WriteBlockViewsSafely(const std::string& path, const BlockViews& next, std::string* error)
{
    std::string target;
    if (!FileToReplace(path, target, error)) return false;
    const std::string temporary = WriteTemporary(target, next, error);
    if (temporary.empty()) return false;
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int cause = errno;
        SetError(error, "cannot replace " + target, cause);
        ::unlink(temporary.c_str());
        errno = cause;
        return false;
    }
    SyncFolderOf(target);
    return true;
}

} // namespace

bool WriteFileSafely(const std::string& path, const WriteBlocks& next, std::string* error)
{
    std::string block;
    return WriteBlockViewsSafely(
        path,
        [&](const char*& data, size_t& size, std::string& why) {
            block.clear();
            if (!next(block, why)) return false;
            data = block.data();
            size = block.size();
            return true;
        },
        error);
}

bool WriteFileSafely(const std::string& path, const void* data, size_t size, std::string* error)
{
    return WriteBlockViewsSafely(path, WholeBytes(data, size), error);
}

StaleTemporaries RemoveStaleTemporaries(const std::string& folder, const std::vector<std::string>& names,
                                        std::vector<std::string>* present)
{
    const std::string where = folder.empty() ? std::string(".") : ResolvePath(folder);
    std::unordered_map<std::string, size_t> byName;   // lower-case name → its place in `names`
    for (size_t i = 0; i < names.size(); ++i) byName.emplace(LowerAscii(names[i]), i);
    if (present) present->assign(names.size(), std::string());
    std::vector<bool> exact(names.size(), false);
    std::unordered_map<long, bool> running;   // owner → whether it runs
    const long self = static_cast<long>(::getpid());
    std::vector<std::string> stale;
    if (DIR* dir = ::opendir(where.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (present) {
                const auto found = byName.find(LowerAscii(name));
                if (found != byName.end()) {
                    const size_t i = found->second;
                    std::string& seen = (*present)[i];
                    if (name == names[i]) {
                        seen = name;
                        exact[i] = true;
                    } else if (!exact[i] && (seen.empty() || name < seen)) {
                        seen = name;
                    }
                }
            }
            // The mark is the last one: what follows it holds none.
            const size_t mark = name.rfind(kTemporaryMark);
            if (mark == std::string::npos || mark == 0) continue;
            const std::string target = name.substr(0, mark);
            if (!byName.count(LowerAscii(target))) continue;
            const long owner = TemporaryOwner(name, target);
            if (owner < 0) continue;
            // A write of another process that still runs is its own.
            if (owner != self) {
                auto known = running.find(owner);
                if (known == running.end())
                    known = running
                                .emplace(owner, ::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM)
                                .first;
                if (known->second) continue;
            }
            stale.push_back(where + "/" + name);
        }
        ::closedir(dir);
    }
    StaleTemporaries done;
    for (const std::string& name : stale) {
        struct stat info;
        // Only a plain file: a link or a folder under the name stays.
        if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(name.c_str()) == 0)
            ++done.removed;
        else
            ++done.left;
    }
    return done;
}

namespace {

StaleTemporaries RemoveStaleTemporariesOf(const std::string& path)
{
    const std::string slashed = ToSlashes(path);
    const size_t slash = slashed.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : slashed.substr(0, slash));
    const std::string base = slash == std::string::npos ? slashed : slashed.substr(slash + 1);
    return RemoveStaleTemporaries(folder, {base});
}

} // namespace

StaleTemporaries RemoveStaleTemporaries(const std::string& path)
{
    StaleTemporaries done = RemoveStaleTemporariesOf(path);
    // A write through a link leaves its temporary files beside the link's target.
    std::string target;
    if (FileToReplace(path, target, nullptr) && target != ResolvePath(path)) {
        const StaleTemporaries beside = RemoveStaleTemporariesOf(target);
        done.removed += beside.removed;
        done.left += beside.left;
    }
    return done;
}

std::string KeepFileAside(const std::string& path, const std::string& tag)
{
    const std::string source = ResolvePath(path);
    std::string bytes;
    if (!ReadFileBytes(source, bytes)) return {};
    const std::string temporary = WriteTemporary(source, WholeBytes(bytes.data(), bytes.size()), nullptr);
    if (temporary.empty()) return {};
    for (int n = 0; n < 1000; ++n) {
        const std::string aside = source + "." + tag + (n == 0 ? std::string() : std::to_string(n));
        // A hard link never replaces what exists under the name.
        if (::link(temporary.c_str(), aside.c_str()) == 0) {
            ::unlink(temporary.c_str());
            SyncFolderOf(aside);
            return aside;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: the free name is checked first.
        struct stat info;
        if (::lstat(aside.c_str(), &info) == 0) continue;
        if (std::rename(temporary.c_str(), aside.c_str()) == 0) {
            SyncFolderOf(aside);
            return aside;
        }
        break;
    }
    ::unlink(temporary.c_str());
    return {};
}

} // namespace Sys
