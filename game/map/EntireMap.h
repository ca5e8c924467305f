// CEntireMap: the whole map. Its picture file (EntireMapFile.h) holds one
// encoded picture per tile; the map reads the whole file once, during the
// map change with the loading bar showing, makes every tile's image in the
// image set "mapImageSet" and keeps them until it is deleted. Tile images
// are named "m01.mapData3-12.jpeg" for tile (3, 12) of the map m01. A file
// that cannot be read, whose table is damaged or that asks for more than
// the bounds of EntireMapFile.h leaves the map (or the damaged tiles)
// without pictures; so does a tile picture that is no JPEG image within
// its tile. The scene's lights are switched on while
// a whole map is made. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/map/ZOLTMap.h"

class CEntireMap : public CZOLTMap {
public:
    // The loading bar is redrawn after each row of tiles, at most this often.
    static constexpr int32_t kMaxLoadingRedraws = 64;

    CEntireMap();
    ~CEntireMap() override;

    int GetKind() const override { return 3; }
    void LoadMapData(const std::string& name) override;
    // Lists the tiles covering the view (without testing the grid's bounds)
    // and points the 3-D camera at the view centre.
    void RebuildVisibleTiles(int32_t centreX, int32_t centreY) override;

    std::string TileImageName(int32_t x, int32_t y) const override;
    int32_t GetTilesX() const { return m_tilesX; }
    int32_t GetTilesY() const { return m_tilesY; }
    int32_t GetTileWidth() const { return m_tileWidth; }
    int32_t GetTileHeight() const { return m_tileHeight; }

private:
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    std::string m_fileName;
    int32_t m_tilesX = 0;
    int32_t m_tilesY = 0;
};
