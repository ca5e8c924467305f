#include "game/map/EntireMapFile.h"

#include "engine/files/ByteReader.h"

bool ParseEntireMapFile(const uint8_t* bytes, size_t size, EntireMapLayout& out, std::string& fault,
                        int32_t* damagedTiles)
{
    out = EntireMapLayout();
    if (damagedTiles) *damagedTiles = 0;
    if (!bytes || size < static_cast<size_t>(CMapFileReader::kHeaderSize)) {
        fault = "shorter than its header";
        return false;
    }
    const CMapFileReader::Header h = CMapFileReader::ParseHeader(bytes);
    if (h.tilesX <= 0 || h.tilesY <= 0 || h.tileWidth <= 0 || h.tileHeight <= 0 || h.pixelWidth <= 0 ||
        h.pixelHeight <= 0) {
        fault = "tile grid, tile size or picture size not above 0";
        return false;
    }
    const uint64_t count = static_cast<uint64_t>(h.tilesX) * static_cast<uint64_t>(h.tilesY);
    const uint64_t tableEnd = CMapFileReader::kHeaderSize + count * 4;
    if (count > size || tableEnd > size || size > UINT32_MAX) {
        fault = "the offset table runs past the end of the file";
        return false;
    }
    out.header = h;
    out.tiles.resize(static_cast<size_t>(count));
    // The table lies inside the file (checked above): every read succeeds.
    CByteReader table(bytes + CMapFileReader::kHeaderSize, static_cast<size_t>(count * 4));
    uint32_t next = 0;
    table.ReadU32(next);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t start = next;
        const uint64_t end = table.ReadU32(next) ? next : size;
        if (start < tableEnd || end <= start || end > size) {
            if (damagedTiles) ++*damagedTiles;
            continue;
        }
        out.tiles[static_cast<size_t>(i)] = {static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)};
    }
    return true;
}
