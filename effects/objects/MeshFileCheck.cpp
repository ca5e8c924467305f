#include "effects/objects/MeshFileCheck.h"

#include <cstdint>

namespace VyLib {
namespace {

constexpr uint16_t kHeaderChunk = 0x1000;
constexpr uint16_t kMeshChunk = 0x3000;
constexpr size_t kChunkHeaderSize = 6;
constexpr size_t kLongestVersionLine = 64;

uint16_t U16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t U32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Walks chunks from `at` to `end`; true when they tile the range exactly.
bool ChunksFill(const std::string& b, size_t at, size_t end, bool* sawMesh)
{
    while (at < end) {
        if (end - at < kChunkHeaderSize) return false;
        const uint16_t id = U16(b, at);
        const uint32_t length = U32(b, at + 2);
        if (length < kChunkHeaderSize || length > end - at) return false;
        if (id == kMeshChunk && sawMesh) *sawMesh = true;
        at += length;
    }
    return at == end;
}

} // namespace

bool IsWholeMeshFile(const std::string& bytes)
{
    static const std::string kVersion = "[MeshSerializer_v";
    if (bytes.size() < 2 + kVersion.size() || U16(bytes, 0) != kHeaderChunk) return false;
    if (bytes.compare(2, kVersion.size(), kVersion) != 0) return false;
    const size_t lineEnd = bytes.find('\n', 2);
    if (lineEnd == std::string::npos || lineEnd - 2 > kLongestVersionLine) return false;
    bool sawMesh = false;
    if (!ChunksFill(bytes, lineEnd + 1, bytes.size(), &sawMesh) || !sawMesh) return false;
    // The mesh chunk opens with a flag byte (skeletal animation), then its
    // nested chunks.
    size_t at = lineEnd + 1;
    while (at < bytes.size()) {
        const uint32_t length = U32(bytes, at + 2);
        if (U16(bytes, at) == kMeshChunk && length < kChunkHeaderSize + 1) return false;
        if (U16(bytes, at) == kMeshChunk && !ChunksFill(bytes, at + kChunkHeaderSize + 1, at + length, nullptr))
            return false;
        at += length;
    }
    return true;
}

} // namespace VyLib
