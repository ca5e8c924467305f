/*
 * Loads a whole map picture up front: LoadMapData reads the file, has ParseEntireMapFile check its
 * table, then makes one image for each usable tile. RebuildVisibleTiles afterwards just lists the
 * tiles in view, as nothing is read during play. The grid and tile sizes stay zero until a file
 * has passed the checks, and the destructor and RebuildVisibleTiles rely on that to do no tile
 * work after a failed load.
 */
#include "game/map/EntireMap.h"

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/EntireMapFile.h"
#include "game/map/MapHost.h"

CEntireMap::CEntireMap() { GetMapHost().SetLightsVisible(true); }

CEntireMap::~CEntireMap()
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) {
        // Walks the whole grid, so it also names tiles that were left out while loading.
        for (int32_t y = 0; y < m_tilesY; ++y)
            for (int32_t x = 0; x < m_tilesX; ++x) graphics->RemoveImage(TileImageName(x, y), kImageSet);
        graphics->ReleaseUnusedSurfaces();
    }
}

std::string CEntireMap::TileImageName(int32_t x, int32_t y) const
{
    return m_fileName + std::to_string(x) + "-" + std::to_string(y) + ".jpeg";
}

void CEntireMap::LoadMapData(const std::string& name)
{
    m_fileName = name + ".mapData";
    CPackFileSystem* files = GetPackFileSystem();
    std::string bytes;
    if (!files || !files->ReadWholeFile(m_fileName, bytes)) {
        LogLine("%s: the map file cannot be opened", m_fileName.c_str());
        return;
    }
    EntireMapLayout layout;
    std::string fault;
    int32_t damaged = 0;
    if (!ParseEntireMapFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout, fault, &damaged)) {
        LogLine("%s: map file refused: %s", m_fileName.c_str(), fault.c_str());
        return;
    }
    const CMapFileReader::Header& h = layout.header;
    const int64_t perView = CMapFileReader::TilesPerView(h, GetViewRect().Width(), GetViewRect().Height());
    // Tested before the members are set, so a refused file leaves the map with no grid.
    if (perView > kMaxWholeMapViewTiles) {
        LogLine("%s: map file refused: a view needs %lld tiles of %d x %d pixels (at most %lld)", m_fileName.c_str(),
                static_cast<long long>(perView), h.tileWidth, h.tileHeight,
                static_cast<long long>(kMaxWholeMapViewTiles));
        return;
    }
    if (damaged > 0) LogLine("%s: %d tiles lie outside the file and are left out", m_fileName.c_str(), damaged);
    m_tilesX = h.tilesX;
    m_tilesY = h.tilesY;
    m_tileWidth = h.tileWidth;
    m_tileHeight = h.tileHeight;
    SetPictureSize(h.pixelWidth, h.pixelHeight);
    ReserveDrawList(m_tileWidth, m_tileHeight);

    CGraphicsManager* graphics = GetGraphicsManager();
    float progress = 0.1f;
    const float step = 0.5f / static_cast<float>(m_tilesY);
    // The bar is redrawn after each row, but never more than kMaxLoadingRedraws times.
    const int32_t rowsPerRedraw = (m_tilesY + kMaxLoadingRedraws - 1) / kMaxLoadingRedraws;
    int32_t oversized = 0;
    for (int32_t y = 0; y < m_tilesY; ++y) {
        for (int32_t x = 0; x < m_tilesX; ++x) {
            const EntireMapLayout::Tile& tile = layout.tiles[static_cast<size_t>(x + y * m_tilesX)];
            if (tile.length == 0) continue;
            // Points into the file's bytes, which must stay unchanged until the loop is done.
            const uint8_t* picture = reinterpret_cast<const uint8_t*>(bytes.data()) + tile.offset;
            // A picture is decoded whole: one that claims more than its tile is left out undecoded.
            int32_t width = 0, height = 0;
            // A picture smaller than its tile is accepted; one of 257 x 256 in a 256 x 256 tile is
            // not.
            if (!ReadJpegSize(picture, tile.length, width, height) || width <= 0 || height <= 0 ||
                width > m_tileWidth || height > m_tileHeight) {
                ++oversized;
                continue;
            }
            // Without graphics the loop goes on, so bad pictures are still counted and the
            // progress still advances.
            if (!graphics) continue;
            const std::string image = TileImageName(x, y);
            graphics->AddImageFromMemory(picture, static_cast<int32_t>(tile.length), image, image, kImageSet);
        }
        progress += step;
        // Progress runs from 0.1 to about 0.6. With 100 rows, rowsPerRedraw is (100 + 63) / 64 =
        // 2, which gives 50 redraws; the last row redraws in any case, so the bar shows the final
        // value.
        GetMapHost().SetLoadingProgress(progress, "Loading objects", (y + 1) % rowsPerRedraw == 0 || y + 1 == m_tilesY);
    }
    if (oversized > 0)
        LogLine("%s: %d tile pictures are no JPEG image within their %d x %d tile and are left out",
                m_fileName.c_str(), oversized, m_tileWidth, m_tileHeight);
}

void CEntireMap::RebuildVisibleTiles(int32_t cx, int32_t cy)
{
    m_drawList.clear();
    // Without a loaded picture the list stays empty, but the camera still follows the view.
    if (m_tileWidth > 0 && m_tileHeight > 0) {
        const TileRange r = VisibleTileRange(cx, cy, m_tileWidth, m_tileHeight);
        for (int32_t tx = r.tx0; tx <= r.tx1; ++tx)
            for (int32_t ty = r.ty0; ty <= r.ty1; ++ty)
                m_drawList.push_back(TileSlot{tx, ty, tx * m_tileWidth - r.left, ty * m_tileHeight - r.top});
    }
    const VyLib::IntPos centre = GetMapPoint();
    GetMapHost().SetCameraTarget(centre.x, centre.y);
}

