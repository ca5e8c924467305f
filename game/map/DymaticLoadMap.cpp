/*
 * Draws a large map picture from a bounded cache of tiles. RebuildVisibleTiles lists the tiles in
 * view, reads the absent ones at once and queues the ring around them; UpdateStreaming, called
 * repeatedly, takes over a finished background read, starts the next and ages the cache. Tiles
 * enter the cache through LoadTile and leave it through Evict while the map lives, which keeps
 * images and entries in step. The index x + y * m_tilesX keys the cache, the prefetch queue and
 * the draw-list flags alike. LoadMapData comes first, since it sets the grid and tile sizes used
 * for that index.
 */
#include "game/map/DymaticLoadMap.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "game/map/MapFileReader.h"
#include "game/map/MapHost.h"
#include "game/map/MapTilePages.h"

namespace {

uint32_t GameTimeNow()
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? static_cast<uint32_t>(graphics->GetGameTime()) : 0;
}

} // namespace

CDymaticLoadMap::CDymaticLoadMap() = default;

CDymaticLoadMap::~CDymaticLoadMap()
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) {
        for (const auto& tile : m_tileCache)
            graphics->RemoveImage(TileImageName(tile.second.tileX, tile.second.tileY), kImageSet);
        // The tiles' images go first, then the pages that may carry them; the unused surfaces are
        // released last, once both are gone.
        if (m_pages) m_pages->Clear();
        graphics->ReleaseUnusedSurfaces();
    }
    m_reader.reset();
}

std::string CDymaticLoadMap::TileImageName(int32_t x, int32_t y) const
{
    return m_fileName + std::to_string(x) + "-" + std::to_string(y) + ".bmp";
}

size_t CDymaticLoadMap::GetCacheBytes() const
{
    // Three bytes a pixel: one cached tile of 256 x 256 counts as 196608 bytes.
    return m_tileCache.size() * static_cast<size_t>(m_tileWidth) * static_cast<size_t>(m_tileHeight) * 3;
}

void CDymaticLoadMap::LoadMapData(const std::string& name)
{
    m_fileName = name + ".mapData";
    m_reader = std::make_unique<CMapFileReader>(m_fileName, GetViewRect().Width(), GetViewRect().Height());
    m_tilesX = m_reader->GetTilesX();
    m_tilesY = m_reader->GetTilesY();
    m_tileWidth = m_reader->GetTileWidth();
    m_tileHeight = m_reader->GetTileHeight();
    SetPictureSize(m_reader->GetPixelWidth(), m_reader->GetPixelHeight());
    // InDrawList indexes these flags without a bounds test, so their number must follow the grid.
    m_inDrawList.assign(static_cast<size_t>(m_tilesX) * static_cast<size_t>(m_tilesY), 0);
    ReserveDrawList(m_tileWidth, m_tileHeight);
    // A page holds the most tiles a view shows: the first view is drawn from
    // one page, and a page made is soon filled (the driver clears the whole
    // texture when it is made).
    const int64_t tiles = std::min<int64_t>(MostVisibleTiles(m_tileWidth, m_tileHeight), kCacheLimit + 1);
    // The cap is 151 because LoadTile evicts when it finds more than 150 tiles and then adds one:
    // the cache peaks there.
    m_pages = std::make_unique<CMapTilePages>(m_fileName, m_tileWidth, m_tileHeight, static_cast<int32_t>(tiles));
}

void CDymaticLoadMap::RebuildVisibleTiles(int32_t centreX, int32_t centreY)
{
    UpdateTiles(centreX, centreY, true, true, true);
    // Roles and effects stand in the 3-D scene at their map pixels: the
    // camera looks at the view centre, as over a whole map.
    const VyLib::IntPos centre = GetMapPoint();
    GetMapHost().SetCameraTarget(centre.x, centre.y);
}

void CDymaticLoadMap::UpdateTiles(int32_t cx, int32_t cy, bool rebuildList, bool loadVisible, bool queueRing)
{
    if (m_tileWidth <= 0 || m_tileHeight <= 0) return;   // no picture
    const TileRange r = VisibleTileRange(cx, cy, m_tileWidth, m_tileHeight);
    const int32_t tx0 = r.tx0, tx1 = r.tx1, ty0 = r.ty0, ty1 = r.ty1;
    if (rebuildList) {
        // Clears the flags of the listed tiles rather than the whole grid, so it must run before
        // the list is emptied.
        for (const TileSlot& slot : m_drawList) m_inDrawList[static_cast<size_t>(slot.tileX + slot.tileY * m_tilesX)] = 0;
        m_drawList.clear();
    }
    for (int32_t tx = tx0 - kRing; tx <= tx1 + kRing; ++tx) {
        for (int32_t ty = ty0 - kRing; ty <= ty1 + kRing; ++ty) {
            if (!InGrid(tx, ty)) continue;
            const int32_t index = tx + ty * m_tilesX;
            const auto cached = m_tileCache.find(index);
            if (tx >= tx0 && tx <= tx1 && ty >= ty0 && ty <= ty1) {
                if (rebuildList) {
                    // The position is relative to the view: with tiles 256 wide and r.left at 300,
                    // column 1 starts at 256 - 300 = -44.
                    m_drawList.push_back(TileSlot{tx, ty, tx * m_tileWidth - r.left, ty * m_tileHeight - r.top});
                    // Set before LoadTile, so that loads later in this pass prefer other tiles as
                    // victims.
                    m_inDrawList[static_cast<size_t>(index)] = 1;
                    if (cached != m_tileCache.end())
                        cached->second.ttl = kTileLife;
                    else
                        LoadTile(tx, ty, true);
                }
                // After a rebuild the tile is already cached and LoadTile returns early; this call
                // does its work when the list is kept.
                if (loadVisible) LoadTile(tx, ty, true);
            } else if (queueRing) {
                // Repeated calls may queue an index twice; StartNextPrefetch skips those cached by
                // then.
                if (cached != m_tileCache.end())
                    cached->second.ttl = kTileLife;
                else
                    m_prefetchQueue.push_back(index);
            }
        }
    }
}

void CDymaticLoadMap::MakeImage(const uint8_t* pixels, int32_t x, int32_t y)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const std::string name = TileImageName(x, y);
    if (m_pages && m_pages->Add(pixels, name, kImageSet)) return;
    graphics->AddImageFromPixels(pixels, nullptr, m_tileWidth, m_tileHeight, name, kImageSet);
}

void CDymaticLoadMap::RemoveImage(int32_t x, int32_t y)
{
    const std::string name = TileImageName(x, y);
    const bool onPage = m_pages && m_pages->Release(name);
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->RemoveImage(name, kImageSet);
    // A tile of its own takes its surface along; a page stays for the next tile.
    if (!onPage) graphics->ReleaseUnusedSurfaces();
}

void CDymaticLoadMap::Evict(std::map<int32_t, CachedTile>::iterator tile)
{
    // The image name is built from the entry's coordinates, so this precedes the erase.
    RemoveImage(tile->second.tileX, tile->second.tileY);
    m_tileCache.erase(tile);
}

void CDymaticLoadMap::EvictForLoad()
{
    // Seeks the tile outside the draw list with the fewest passes left. The bound starts at 61,
    // the highest ttl AgeTiles sets. With ttl 12 at index 5 and ttl 7 at indexes 9 and 40, index
    // 40 goes.
    auto victim = m_tileCache.end();
    int32_t bound = kTileLife + 1;
    for (auto it = m_tileCache.begin(); it != m_tileCache.end(); ++it) {
        if (InDrawList(it->first) || it->second.ttl > bound) continue;
        bound = it->second.ttl;   // a later tile wins a tie
        victim = it;
    }
    // With every cached tile in the draw list, the lowest index is given up. The caller guarantees
    // that the cache is not empty.
    if (victim == m_tileCache.end()) victim = m_tileCache.begin();
    Evict(victim);
}

void CDymaticLoadMap::LoadTile(int32_t x, int32_t y, bool blocking)
{
    if (!m_reader || !InGrid(x, y)) return;
    // Without blocking, the reader's pending index decides which tile is stored; a negative one
    // means no read is pending.
    const int32_t index = blocking ? x + y * m_tilesX : m_reader->GetPendingTile();
    if (index < 0 || m_tileCache.count(x + y * m_tilesX)) return;
    if (m_tileCache.size() > kCacheLimit) EvictForLoad();
    if (blocking) {
        // A blocking read drops the queued read-aheads, including ring tiles queued earlier in the
        // same UpdateTiles pass.
        m_prefetchQueue.clear();
        ++m_blockingReads;
        m_reader->ReadTile(x, y);
        MakeImage(m_reader->GetMainBuffer(), x, y);
        m_tileCache[index] = CachedTile{x, y, kTileLife};
    } else {
        // Undoes x + y * m_tilesX: in a grid 20 tiles wide, index 47 is tile (7, 2).
        const int32_t px = index % m_tilesX, py = index / m_tilesX;
        MakeImage(m_reader->GetPrefetchBuffer(), px, py);
        m_tileCache[index] = CachedTile{px, py, kTileLife};
        // Follows MakeImage, which still needs the pixels in the prefetch buffer.
        m_reader->FinishPrefetch();
    }
}

void CDymaticLoadMap::CollectPrefetch()
{
    if (!m_reader || m_reader->GetPendingTile() < 0 || !m_reader->PollPrefetch()) return;
    const int32_t pending = m_reader->GetPendingTile();
    // A blocking read may have cached this tile meanwhile. LoadTile would then return without
    // finishing the read ahead, so the other branch does it here.
    if (m_tileCache.count(pending) == 0)
        LoadTile(pending % m_tilesX, pending / m_tilesX, false);
    else
        m_reader->FinishPrefetch();
}

void CDymaticLoadMap::StartNextPrefetch()
{
    if (!m_reader || m_reader->GetPendingTile() >= 0) return;
    while (!m_prefetchQueue.empty()) {
        const int32_t index = m_prefetchQueue.front();
        m_prefetchQueue.pop_front();
        if (m_tileCache.count(index)) continue;
        // A read ahead that cannot start is dropped, not retried.
        m_reader->StartPrefetch(index % m_tilesX, index / m_tilesX);
        return;
    }
}

void CDymaticLoadMap::AgeTiles()
{
    for (const TileSlot& slot : m_drawList) {
        const auto cached = m_tileCache.find(slot.tileX + slot.tileY * m_tilesX);
        // Tiles on show get 61 and lose one in the loop below, so they leave each pass with a full
        // 60.
        if (cached != m_tileCache.end()) cached->second.ttl = kTileLife + 1;
    }
    // Trims by lowest ttl, the lowest index on a tie. Drawn tiles were just raised, so they go
    // last.
    while (m_tileCache.size() > kCacheTrim) {
        auto victim = m_tileCache.begin();
        for (auto it = m_tileCache.begin(); it != m_tileCache.end(); ++it)
            if (it->second.ttl < victim->second.ttl) victim = it;
        Evict(victim);
    }
    for (auto it = m_tileCache.begin(); it != m_tileCache.end();) {
        if (it->second.ttl >= 0) {
            --it->second.ttl;
            ++it;
        } else {
            // Evict erases the entry, so the successor is taken first; std::map keeps other
            // iterators valid.
            const auto next = std::next(it);
            Evict(it);
            it = next;
        }
    }
}

void CDymaticLoadMap::UpdateStreaming()
{
    const uint32_t now = GameTimeNow();
    // Runs before StartNextPrefetch, which starts nothing while a read is pending.
    CollectPrefetch();
    if (now - m_lastPrefetchTime > 1) {
        StartNextPrefetch();
        m_lastPrefetchTime = now;
    }
    if (now - m_lastAgeingTime > 1000) {
        AgeTiles();
        m_lastAgeingTime = now;
    }
}

