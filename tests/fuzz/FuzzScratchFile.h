// A scratch file of the fuzzing process, for readers that take a path: the
// input's bytes are written to it before each run; it is removed when the
// process ends.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

inline std::string WriteScratchFile(const char* extension, const uint8_t* data, size_t size)
{
    struct Written {
        std::set<std::string> paths;
        ~Written()
        {
            for (const std::string& path : paths) std::remove(path.c_str());
        }
    };
    static Written written;
    const std::string path = "/tmp/zolt-fuzz-" + std::to_string(getpid()) + extension;
    written.paths.insert(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return path;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}
