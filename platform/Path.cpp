#include "platform/Path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Sys {

namespace {

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0' || AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return b[i] == '\0';
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that equals `name` without regard to ASCII case.
// Several candidates (a case-sensitive file system may hold "A" and "a"): the
// smallest by byte order, so the choice does not depend on directory order.
bool FindIgnoringCase(const std::string& directory, const std::string& name, std::string& found)
{
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool any = false;
    while (const dirent* entry = readdir(dir)) {
        if (EqualsIgnoringAsciiCase(name, entry->d_name) && (!any || found > entry->d_name)) {
            found = entry->d_name;
            any = true;
        }
    }
    closedir(dir);
    return any;
}

} // namespace

std::string ToSlashes(const std::string& path)
{
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

std::string ResolvePath(const std::string& path)
{
    const std::string slashed = ToSlashes(path);
    std::string result;
    size_t start = 0;
    if (!slashed.empty() && slashed[0] == '/') {
        result = "/";
        start = 1;
    }

    // Once a component matches nothing, nothing below it can exist: the rest
    // is kept as written without further directory reads.
    bool resolving = true;
    bool first = true;
    while (start <= slashed.size()) {
        size_t end = slashed.find('/', start);
        if (end == std::string::npos) {
            end = slashed.size();
        }
        const std::string component = slashed.substr(start, end - start);
        const bool last = end == slashed.size();
        start = end + 1;

        if (component.empty()) {
            // Repeated separators collapse; a trailing one is kept.
            if (last && !first) {
                result += '/';
            }
            if (last) {
                break;
            }
            continue;
        }

        const std::string directory = result;
        if (!first && result != "/") {
            result += '/';
        }
        first = false;

        std::string actual = component;
        if (resolving && component != "." && component != "..") {
            const std::string candidate = result + component;
            if (!Exists(candidate)) {
                std::string match;
                if (FindIgnoringCase(directory, component, match)) {
                    actual = match;
                } else {
                    resolving = false;
                }
            }
        }
        result += actual;
        if (last) {
            break;
        }
    }
    return result;
}

namespace {

// Why a name that is no regular file cannot be opened as one.
const char* NotAFile(mode_t mode)
{
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a pipe (FIFO), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

} // namespace

std::FILE* OpenFile(const std::string& path, const char* mode, std::string* why)
{
    if (path.empty() || mode == nullptr || mode[0] == '\0') {
        if (why != nullptr) *why = "no path or mode";
        return nullptr;
    }
    const std::string real = ResolvePath(path);
    const bool update = std::strchr(mode, '+') != nullptr;
    std::FILE* file = nullptr;
    if (mode[0] == 'r') {
        // Opened without blocking, so a pipe or a device without a writer
        // cannot hang the open; the flag is cleared once the file is known.
        const int fd = open(real.c_str(), (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (why != nullptr) *why = std::strerror(errno);
            return nullptr;
        }
        struct stat info;
        if (fstat(fd, &info) != 0) info.st_mode = 0;
        if (!S_ISREG(info.st_mode)) {
            if (why != nullptr) *why = NotAFile(info.st_mode);
            close(fd);
            return nullptr;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file = fdopen(fd, mode);
        if (file == nullptr) {
            if (why != nullptr) *why = std::strerror(errno);
            close(fd);
        }
        return file;
    }
    // Writing: a name that exists must be a regular file; the open itself
    // may create it.
    struct stat info;
    if (stat(real.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (why != nullptr) *why = NotAFile(info.st_mode);
        return nullptr;
    }
    file = std::fopen(real.c_str(), mode);
    if (file == nullptr && why != nullptr) *why = std::strerror(errno);
    return file;
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) return false;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

bool PathExists(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    struct stat info;
    return stat(ResolvePath(path).c_str(), &info) == 0;
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(512);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
    std::string directory(buffer.data());
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    return directory;
}

bool MakeDirectory(const std::string& path)
{
    std::string resolved = ResolvePath(path);
    while (resolved.size() > 1 && resolved.back() == '/') {
        resolved.pop_back();
    }
    if (resolved.empty()) {
        return false;
    }
    if (mkdir(resolved.c_str(), 0777) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info;
    return stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The real path of an existing path; empty when it cannot be resolved.
std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

} // namespace

std::string DataRoot()
{
    const std::string cwd = CurrentDirectory();
    return cwd.empty() ? std::string() : RealPath(cwd + "/..");
}

bool ConfinePath(const std::string& path, const std::string& root, std::string& real, std::string* why)
{
    auto fail = [why](const std::string& text) {
        if (why != nullptr) *why = text;
        return false;
    };
    if (root.empty() || root[0] != '/') return fail("there is no data root to read from");
    if (path.empty()) return fail("the path is empty");
    std::string absolute = ResolvePath(path);
    if (absolute[0] != '/') absolute = CurrentDirectory() + "/" + absolute;

    // Component by component, so that the path so far is always resolved:
    // a link is replaced by its target, ".." steps out of what the path
    // really reached, and what does not exist yet is kept as written.
    std::string current = "/";
    size_t start = 1;
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos) end = absolute.size();
        const std::string component = absolute.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            const size_t slash = current.find_last_of('/');
            current = slash == 0 ? "/" : current.substr(0, slash);
            continue;
        }
        const std::string next = (current == "/" ? "" : current) + "/" + component;
        struct stat info;
        if (lstat(next.c_str(), &info) == 0) {
            if (S_ISLNK(info.st_mode)) {
                current = RealPath(next);
                if (current.empty()) return fail(next + " is a link that leads nowhere");
            } else {
                current = next;
            }
        } else if (errno == ENOENT || errno == ENOTDIR) {
            current = next;
        } else {
            return fail(next + ": " + std::strerror(errno));
        }
    }
    const bool inside = root == "/" || current == root ||
                        (current.size() > root.size() && current.compare(0, root.size(), root) == 0 &&
                         current[root.size()] == '/');
    if (!inside) return fail("it leads to " + current + ", outside the data root " + root);
    real = current;
    return true;
}

} // namespace Sys
