/*
 * Small file and text helpers built on POSIX and C library calls; they share no state and can be
 * used independently.
 */
#include "engine/app/AppUtilities.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Path.h"

bool ReadWholeFile(const std::string& path, std::string& text) { return Sys::ReadFileBytes(path, text); }

void GetLastErrorText(char* buffer, size_t size)
{
    if (!buffer || size == 0) return;
    // Copied first, since later library calls may change errno.
    const int error = errno;
    const char* message = std::strerror(error);
    std::snprintf(buffer, size, "%s", message ? message : "");
}

std::vector<std::string> ListFiles(const std::string& directory, const std::string& extension)
{
    std::vector<std::string> names;
    std::string folder = Sys::ResolvePath(directory.empty() ? std::string(".") : directory);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    if (folder.back() != '/') folder += '/';
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info;
        // stat follows links, so a link to a regular file is listed too; an entry that cannot be
        // examined is skipped.
        if (stat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (extension != "*") {
            // Only the part after the last dot counts: a.tar.gz matches gz but not tar.gz.
            const size_t dot = name.rfind('.');
            if (dot == std::string::npos || name.compare(dot + 1, std::string::npos, extension) != 0) continue;
        }
        names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void SplitAtText(char* text, char* head, size_t headSize, const char* separator)
{
    if (!text || !head || headSize == 0) return;
    std::memset(head, 0, headSize);
    const char* found = (separator && *separator) ? std::strstr(text, separator) : nullptr;
    const size_t headLength = found ? static_cast<size_t>(found - text) : std::strlen(text);
    std::memcpy(head, text, std::min(headLength, headSize - 1));
    if (!found) return;
    const char* rest = found + std::strlen(separator);
    // Source and target overlap, hence memmove, and the extra byte brings the terminator along.
    // Splitting key=value at = leaves key in the head and value in the text.
    std::memmove(text, rest, std::strlen(rest) + 1);
}
