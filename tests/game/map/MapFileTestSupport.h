// Streamed map files for the map tests: tile (x, y) is filled with bytes
// that name the tile and the pixel, so a test can tell tiles apart.
#pragma once
#include <cstdint>
#include <string>

namespace MapFileTest {

inline void PutInt32(std::string& out, int32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
}

inline uint8_t TileByte(int32_t index, size_t i) { return static_cast<uint8_t>(index * 31 + i); }

inline std::string Header(int32_t tilesX, int32_t tilesY, int32_t tileWidth, int32_t tileHeight,
                          int32_t pixelWidth, int32_t pixelHeight)
{
    std::string out;
    for (int32_t v : {tilesX, tilesY, tileWidth, tileHeight, pixelWidth, pixelHeight}) PutInt32(out, v);
    return out;
}

inline std::string StreamedFile(int32_t tilesX, int32_t tilesY, int32_t tileWidth, int32_t tileHeight)
{
    std::string out = Header(tilesX, tilesY, tileWidth, tileHeight, tilesX * tileWidth, tilesY * tileHeight);
    const size_t tileBytes = static_cast<size_t>(tileWidth) * tileHeight * 3;
    for (int32_t index = 0; index < tilesX * tilesY; ++index)
        for (size_t i = 0; i < tileBytes; ++i) out.push_back(static_cast<char>(TileByte(index, i)));
    return out;
}

} // namespace MapFileTest
