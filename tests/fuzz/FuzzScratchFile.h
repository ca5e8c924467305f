// A scratch file of the fuzzing process, for readers that take a path: the
// input's bytes are written to it before each run.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string WriteScratchFile(const char* extension, const uint8_t* data, size_t size)
{
    const std::string path = "/tmp/zolt-fuzz-" + std::to_string(getpid()) + extension;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return path;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}
