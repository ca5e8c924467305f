// CDymaticLoadMap: the streamed map. Its picture is a large file of
// uncompressed tiles (CMapFileReader) read on demand: the tiles that cover
// the viewport are drawn from the image set "mapImageSet"; a visible tile
// not yet cached is read at once (a blocking read); the tiles of the
// two-tile ring around the view are queued and read ahead one at a time in
// the background; at most 151 tiles are kept, trimmed to 120 at each
// ageing pass (once a second of game time), and a tile out of view for
// about a minute of game time is thrown away. The tiles' pictures share a
// few page surfaces (CMapTilePages), so a view's tiles share draw calls;
// where the display cannot write part of a surface, each tile has its own.
//
// Tile images are named after the map file and the tile:
// "m01.mapData3-12.bmp" for tile (3, 12) of the map m01. Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/map/ZOLTMap.h"

class CMapFileReader;
class CMapTilePages;

class CDymaticLoadMap : public CZOLTMap {
public:
    struct CachedTile {
        int32_t tileX = 0;
        int32_t tileY = 0;
        int32_t ttl = 0;   // ageing passes left
    };

    static constexpr size_t kCacheLimit = 150;    // more than this: evict before loading
    static constexpr size_t kCacheTrim = 120;     // an ageing pass trims to this
    static constexpr int32_t kTileLife = 60;
    static constexpr int32_t kRing = 2;

    CDymaticLoadMap();
    ~CDymaticLoadMap() override;

    int GetKind() const override { return 1; }
    // Opens name + ".mapData" through a reader; the sizes come from its header.
    void LoadMapData(const std::string& name) override;
    void RebuildVisibleTiles(int32_t centreX, int32_t centreY) override;
    // Takes a finished read ahead, starts the next, ages the cache.
    void UpdateStreaming() override;

    void UpdateTiles(int32_t centreX, int32_t centreY, bool rebuildList, bool loadVisible, bool queueRing);
    void LoadTile(int32_t x, int32_t y, bool blocking);
    void CollectPrefetch();
    void StartNextPrefetch();
    void AgeTiles();
    std::string TileImageName(int32_t x, int32_t y) const override;

    const std::map<int32_t, CachedTile>& GetTileCache() const { return m_tileCache; }
    const std::deque<int32_t>& GetPrefetchQueue() const { return m_prefetchQueue; }
    const CMapFileReader* GetReader() const { return m_reader.get(); }
    int32_t GetTilesX() const { return m_tilesX; }
    int32_t GetTilesY() const { return m_tilesY; }
    int32_t GetTileWidth() const { return m_tileWidth; }
    int32_t GetTileHeight() const { return m_tileHeight; }
    // Blocking tile reads since the map was made.
    int64_t GetBlockingReadCount() const { return m_blockingReads; }
    // The bytes of the cached tiles' pixels.
    size_t GetCacheBytes() const;
    // The shared surfaces of the tiles' pictures (null before a file is opened).
    const CMapTilePages* GetTilePages() const { return m_pages.get(); }

private:
    bool InGrid(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_tilesX && y < m_tilesY; }
    bool InDrawList(int32_t index) const { return m_inDrawList[static_cast<size_t>(index)] != 0; }
    void EvictForLoad();
    void Evict(std::map<int32_t, CachedTile>::iterator tile);
    void MakeImage(const uint8_t* pixels, int32_t x, int32_t y);
    void RemoveImage(int32_t x, int32_t y);

    std::deque<int32_t> m_prefetchQueue;
    uint32_t m_lastAgeingTime = 0;
    uint32_t m_lastPrefetchTime = 0;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    std::string m_fileName;
    int32_t m_tilesX = 0;
    int32_t m_tilesY = 0;
    std::unique_ptr<CMapFileReader> m_reader;
    std::unique_ptr<CMapTilePages> m_pages;
    std::map<int32_t, CachedTile> m_tileCache;
    std::vector<uint8_t> m_inDrawList;   // by tile index
    int64_t m_blockingReads = 0;
};
