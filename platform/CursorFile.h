// The game's cursor file: one picture and its hot spot.
//
// Layout, little-endian, field by field:
//   "ZCUR"              4 bytes
//   version             uint16 (1)
//   width, height       uint16 each, 1..256
//   hot x, hot y        uint16 each, inside the picture
//   pixels              width * height uint32 ARGB, rows top to bottom
// Nothing may follow the pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Sys {

struct CursorImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> argb;
};

constexpr uint16_t kCursorFileVersion = 1;
constexpr int32_t kCursorFileMaxSide = 256;

// False, with the reason in error, when the bytes are not a cursor file.
bool ParseCursorFile(const std::string& bytes, CursorImage& out, std::string& error);

// The bytes of a cursor file; the image must be valid (see ParseCursorFile).
std::string WriteCursorFile(const CursorImage& image);

} // namespace Sys
