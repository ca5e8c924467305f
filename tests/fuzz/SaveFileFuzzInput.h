// The fuzz inputs of the save slot file are whole files without the
// thumbnail's 40000 bytes of pixels, which no reader looks into: the
// header's four numbers, then the block and the arrays. This keeps a whole
// save within the fuzzer's input length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/flow/records/SaveFile.h"

constexpr size_t kSaveInputHeaderFields = 16;

inline std::string ExpandSaveInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    if (size <= kSaveInputHeaderFields) return std::string(bytes, size);
    std::string file(bytes, kSaveInputHeaderFields);
    file.append(SaveFormat::kThumbnailBytes, '\0');
    file.append(bytes + kSaveInputHeaderFields, size - kSaveInputHeaderFields);
    return file;
}

inline std::string CompactSaveFile(const std::string& file)
{
    if (file.size() <= SaveFormat::kHeaderSize) return file.substr(0, kSaveInputHeaderFields);
    return file.substr(0, kSaveInputHeaderFields) + file.substr(SaveFormat::kHeaderSize);
}
