/*
 * Checks a whole map's file before its pictures are used. ParseEntireMapFile turns the offset
 * table into a start and length per tile, refusing the file for a bad header or table but merely
 * marking single bad tiles. ReadJpegSize then lets a caller compare a picture's declared size with
 * its tile without decoding it.
 */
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
    if (!CMapFileReader::CheckTileBounds(h, fault)) return false;
    const uint64_t count = static_cast<uint64_t>(h.tilesX) * static_cast<uint64_t>(h.tilesY);
    if (count > static_cast<uint64_t>(kMaxWholeMapTiles) ||
        count * static_cast<uint64_t>(h.tileWidth) * static_cast<uint64_t>(h.tileHeight) >
            static_cast<uint64_t>(kMaxWholeMapPixels)) {
        fault = std::to_string(h.tilesX) + " x " + std::to_string(h.tilesY) + " tiles of " +
                std::to_string(h.tileWidth) + " x " + std::to_string(h.tileHeight) + " pixels (at most " +
                std::to_string(kMaxWholeMapTiles) + " tiles and " + std::to_string(kMaxWholeMapPixels) +
                " pixels in all)";
        return false;
    }
    const uint64_t tableEnd = CMapFileReader::kHeaderSize + count * 4;
    // Offsets and lengths are stored in 32 bits, so a larger file is refused too.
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
        // Reading one entry ahead gives this tile's end; after the last entry the read fails and
        // the file size serves. Two tiles at 32 and 100 in a file of 150 bytes get lengths 68 and
        // 50. A bad offset can thus cost the tile before it as well.
        const uint64_t end = table.ReadU32(next) ? next : size;
        if (start < tableEnd || end <= start || end > size) {
            if (damagedTiles) ++*damagedTiles;
            continue;
        }
        out.tiles[static_cast<size_t>(i)] = {static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)};
    }
    return true;
}

bool ReadJpegSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    if (!bytes || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) return false;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        // Markers without a length: the restart markers and TEM.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;   // end of image, start of scan
        // The big-endian length counts its own two bytes but not the marker: a segment at 2 with
        // length 16 is followed by the marker at 20.
        const size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > size) return false;
        // The start-of-frame markers: C0..CF except the tables C4, C8 and CC.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Seven bytes reach up to at + 8, the last one read below.
            if (length < 7) return false;
            // Height is stored before width; the bytes 01 E0 give 480.
            height = static_cast<int32_t>(bytes[at + 5]) << 8 | bytes[at + 6];
            width = static_cast<int32_t>(bytes[at + 7]) << 8 | bytes[at + 8];
            return true;
        }
        at += 2 + length;
    }
    return false;
}
