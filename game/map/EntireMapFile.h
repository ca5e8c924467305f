// The picture file of a whole map: the 24-byte header of the streamed map
// file, a table of tilesX * tilesY little-endian int32 start offsets (from
// the start of the file, tile (x, y) at entry x + y * tilesX), then the
// tiles' pictures, each a complete encoded image running from its own
// offset to the next entry's offset (the last tile to the end of the file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/map/MapFileReader.h"

// A whole map makes every tile's picture during the map change and keeps
// them all: besides the tile bounds of every map file (CMapFileReader) it
// holds at most 1024 tiles and 8192 x 8192 pixels in all, and a view of it
// shows at most 1024 tiles.
constexpr int64_t kMaxWholeMapTiles = 1024;
constexpr int64_t kMaxWholeMapPixels = int64_t{8192} * 8192;
constexpr int64_t kMaxWholeMapViewTiles = 1024;

struct EntireMapLayout {
    struct Tile {
        uint32_t offset = 0;
        uint32_t length = 0;   // 0: the table entry is damaged, the tile has no picture
    };
    CMapFileReader::Header header;
    std::vector<Tile> tiles;   // by tile index
};

// Reads the header and the offset table of a whole file. False with the
// reason (and no tiles) when the header is damaged, outside the bounds
// above or the table does not fit in the file. A tile whose picture would start before the end of the
// table, end before it starts or run past the file's end is kept with
// length 0 and counted in damagedTiles.
bool ParseEntireMapFile(const uint8_t* bytes, size_t size, EntireMapLayout& out, std::string& fault,
                        int32_t* damagedTiles = nullptr);

// The picture size a JPEG image declares in its frame header, read without
// decoding; false when the bytes hold no frame header before the image data.
bool ReadJpegSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height);
