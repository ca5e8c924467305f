// Feeds arbitrary bytes to the map-data readers and the maps that load
// their tiles. The first byte chooses the file kind (even: a streamed map
// file, odd: a whole map file); the rest is the file. A reader must refuse
// or accept without reading or writing out of bounds, what it accepts must
// lie inside the file, and a map over an accepted file loads and streams its
// tiles within the bounds every map file keeps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/DymaticLoadMap.h"
#include "game/map/EntireMap.h"
#include "game/map/EntireMapFile.h"
#include "game/map/MapFileReader.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzScratchFile.h"
#include "tests/support/RecordingDisplay.h"

namespace {

const VyLib::IntRect kView(0, 0, 96, 64);

// The map name of a scratch file "<name>.mapData".
std::string MapNameOf(const std::string& path)
{
    return path.substr(0, path.size() - 8);
}

// The view walks over the picture: the corners, the middle and back.
void WalkTheView(CZOLTMap& map)
{
    const int32_t w = map.GetPixelWidth(), h = map.GetPixelHeight();
    const VyLib::IntPos stops[] = {{0, 0}, {w, 0}, {w / 2, h / 2}, {w, h}, {0, h}, {0, 0}};
    for (const VyLib::IntPos& stop : stops) {
        map.SetViewCentre(stop.x, stop.y, true);
        map.UpdateStreaming();
        map.Render();
    }
}

void FuzzStreamed(const std::string& path, size_t fileSize)
{
    {
        CMapFileReader reader(path);
        if (!reader.IsReady()) {
            FuzzCheck(reader.GetTilesX() == 0 && !reader.ReadTile(0, 0) && !reader.StartPrefetch(0, 0));
            return;
        }
        const int32_t lastX = reader.GetTilesX() - 1;
        const int32_t lastY = reader.GetTilesY() - 1;
        FuzzCheck(int64_t{reader.GetTilesX()} * reader.GetTilesY() <= CMapFileReader::kMaxTiles);
        FuzzCheck(reader.GetTileWidth() >= CMapFileReader::kMinTileSide);
        FuzzCheck(reader.TileOffset(lastX, lastY) + reader.TileBytes() <= static_cast<int64_t>(fileSize));
        FuzzCheck(reader.ReadTile(lastX, lastY));
        FuzzCheck(reader.StartPrefetch(0, 0));
        // The read ahead of a tile inside the file completes.
        while (!reader.PollPrefetch()) {}
        FuzzCheck(reader.FinishPrefetch());
        FuzzCheck(reader.StartPrefetch(lastX, 0));
        FuzzCheck(reader.ReadTile(lastX, 0));
        FuzzCheck(!reader.ReadTile(lastX + 1, 0));
    }
    CDymaticLoadMap map;
    map.SetViewRect(kView);
    map.Open(MapNameOf(path), false);
    if (map.GetTilesX() == 0) return;
    FuzzCheck(CMapFileReader::TilesPerView(CMapFileReader::Header{map.GetTilesX(), map.GetTilesY(), map.GetTileWidth(),
                                                                  map.GetTileHeight(), 0, 0},
                                           kView.Width(), kView.Height()) <= CMapFileReader::kMaxViewTiles);
    WalkTheView(map);
    FuzzCheck(map.GetTileCache().size() <= CDymaticLoadMap::kCacheLimit + 1);
    FuzzCheck(static_cast<int64_t>(map.GetDrawList().size()) <= CMapFileReader::kMaxViewTiles);
}

void FuzzWhole(const std::string& path, const uint8_t* file, size_t fileSize)
{
    EntireMapLayout layout;
    std::string fault;
    if (ParseEntireMapFile(file, fileSize, layout, fault)) {
        FuzzCheck(layout.tiles.size() ==
                  static_cast<size_t>(layout.header.tilesX) * static_cast<size_t>(layout.header.tilesY));
        FuzzCheck(static_cast<int64_t>(layout.tiles.size()) <= kMaxWholeMapTiles);
        for (const EntireMapLayout::Tile& tile : layout.tiles)
            FuzzCheck(tile.length == 0 ||
                      (tile.offset >= 24 && static_cast<size_t>(tile.offset) + tile.length <= fileSize));
    } else {
        FuzzCheck(!fault.empty() && layout.tiles.empty());
    }
    // The whole load as a map change runs it, through the pack file system.
    CEntireMap map;
    map.SetViewRect(kView);
    map.Open(MapNameOf(path), false);
    WalkTheView(map);
    FuzzCheck(static_cast<int64_t>(map.GetDrawList().size()) <= kMaxWholeMapViewTiles);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static CPackFileSystem files;
    static TestSupport::RecordingDisplay display;
    static CGraphicsManager graphics;
    graphics.SetDisplay(&display);
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    const std::string path = WriteScratchFile(".mapData", file, fileSize);
    if ((data[0] & 1) == 0)
        FuzzStreamed(path, fileSize);
    else
        FuzzWhole(path, file, fileSize);
    display.draws.clear();
    return 0;
}
