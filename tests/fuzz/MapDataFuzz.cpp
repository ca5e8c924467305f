// Feeds arbitrary bytes to the map-data readers. The first byte chooses the
// reader (even: the streamed map's reader on a file holding the rest, odd:
// the whole map's table); the rest is the file. A reader must refuse or
// accept without reading or writing out of bounds, and what it accepts must
// lie inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/map/EntireMapFile.h"
#include "game/map/MapFileReader.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    if ((data[0] & 1) == 0) {
        CMapFileReader reader(WriteScratchFile(".mapData", file, fileSize));
        if (!reader.IsReady()) {
            FuzzCheck(reader.GetTilesX() == 0 && !reader.ReadTile(0, 0) && !reader.StartPrefetch(0, 0));
            return 0;
        }
        const int32_t lastX = reader.GetTilesX() - 1;
        const int32_t lastY = reader.GetTilesY() - 1;
        FuzzCheck(reader.TileOffset(lastX, lastY) + reader.TileBytes() <= static_cast<int64_t>(fileSize));
        FuzzCheck(reader.ReadTile(lastX, lastY));
        FuzzCheck(reader.StartPrefetch(0, 0));
        // The read ahead of a tile inside the file completes.
        while (!reader.PollPrefetch()) {}
        FuzzCheck(reader.FinishPrefetch());
        FuzzCheck(reader.StartPrefetch(lastX, 0));
        FuzzCheck(reader.ReadTile(lastX, 0));
        FuzzCheck(!reader.ReadTile(lastX + 1, 0));
    } else {
        EntireMapLayout layout;
        std::string fault;
        if (ParseEntireMapFile(file, fileSize, layout, fault)) {
            FuzzCheck(layout.tiles.size() ==
                      static_cast<size_t>(layout.header.tilesX) * static_cast<size_t>(layout.header.tilesY));
            for (const EntireMapLayout::Tile& tile : layout.tiles)
                FuzzCheck(tile.length == 0 ||
                          (tile.offset >= 24 && static_cast<size_t>(tile.offset) + tile.length <= fileSize));
        } else {
            FuzzCheck(!fault.empty() && layout.tiles.empty());
        }
    }
    return 0;
}
