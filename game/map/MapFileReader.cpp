/*
 * Reads tiles of a streamed map picture from disk, one blocking and one in the background. The
 * constructor reads the header and accepts it before it sets the sizes and allocates both buffers,
 * so a non-empty main buffer stands for a usable reader and the grid test fails until then. The
 * two reads have separate buffers and can overlap; m_pendingTile names the tile being read ahead,
 * or is -1. A caller starts a read ahead, polls until it succeeds, takes the bytes and then
 * finishes it, which frees the slot for the next one.
 */
#include "game/map/MapFileReader.h"

#include <cerrno>
#include <cstdio>
#include <limits>

#include "engine/files/ByteReader.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"

namespace {

const char* const kLogSource = "MapFile";

void Log(const char* text, int line)
{
    if (CLogSystem* log = GetLogSystem()) log->LogFileLine(text, line, kLogSource);
}

} // namespace

CMapFileReader::Header CMapFileReader::ParseHeader(const uint8_t* bytes)
{
    Header h;
    CByteReader in(bytes, kHeaderSize);
    // The list order is the file's field order. The values are still unchecked here and may be
    // zero or negative.
    for (int32_t* field : {&h.tilesX, &h.tilesY, &h.tileWidth, &h.tileHeight, &h.pixelWidth, &h.pixelHeight})
        in.ReadI32(*field);
    return h;
}

bool CMapFileReader::CheckTileBounds(const Header& h, std::string& fault)
{
    if (h.tilesX <= 0 || h.tilesY <= 0 || h.tileWidth <= 0 || h.tileHeight <= 0) {
        fault = "tile grid or tile size not above 0";
        return false;
    }
    // Both limits matter: 1024 x 256 is exactly 262144 pixels and passes, while 1024 x 512 has
    // permitted sides but too many pixels. The area limit also keeps TileBytes within int32.
    if (h.tileWidth < kMinTileSide || h.tileHeight < kMinTileSide || h.tileWidth > kMaxTileSide ||
        h.tileHeight > kMaxTileSide || int64_t{h.tileWidth} * h.tileHeight > kMaxTilePixels) {
        fault = "tiles of " + std::to_string(h.tileWidth) + " x " + std::to_string(h.tileHeight) +
                " pixels (" + std::to_string(kMinTileSide) + " to " + std::to_string(kMaxTileSide) +
                " a side and at most " + std::to_string(kMaxTilePixels) + " pixels)";
        return false;
    }
    // Multiplied in 64 bits because the counts are still unbounded. Once this holds, a tile index
    // x + y * tilesX fits in int32.
    if (int64_t{h.tilesX} * h.tilesY > kMaxTiles) {
        fault = std::to_string(h.tilesX) + " x " + std::to_string(h.tilesY) + " tiles (at most " +
                std::to_string(kMaxTiles) + ")";
        return false;
    }
    // The picture may be smaller than the grid, leaving part of the last tiles unused, but never
    // larger.
    if (h.pixelWidth <= 0 || h.pixelHeight <= 0 || static_cast<int64_t>(h.pixelWidth) > int64_t{h.tilesX} * h.tileWidth ||
        static_cast<int64_t>(h.pixelHeight) > int64_t{h.tilesY} * h.tileHeight) {
        fault = "picture size outside the tile grid";
        return false;
    }
    return true;
}

int64_t CMapFileReader::TilesPerView(const Header& h, int32_t viewWidth, int32_t viewHeight)
{
    if (h.tileWidth <= 0 || h.tileHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return 0;
    // For 800 pixels and tiles of 256 this gives 3 + 2 = 5: a view starting on a tile's last pixel
    // covers 1 + 3 * 256 + 31 pixels, touching five tiles.
    return (int64_t{viewWidth} / h.tileWidth + 2) * (int64_t{viewHeight} / h.tileHeight + 2);
}

bool CMapFileReader::CheckHeader(const Header& h, int64_t fileSize, std::string& fault, int32_t viewWidth,
                                 int32_t viewHeight)
{
    // Must come first: it guarantees that tileBytes below is above 0 before it is used as a
    // divisor.
    if (!CheckTileBounds(h, fault)) return false;
    const int64_t tileBytes = int64_t{h.tileWidth} * h.tileHeight * 3;
    const int64_t room = fileSize - kHeaderSize;
    // The division rounds down, so only whole tiles count: a last tile one byte short is refused,
    // while extra bytes after the grid are accepted.
    if (room < 0 || int64_t{h.tilesX} * h.tilesY > room / tileBytes) {
        fault = "tiles run past the end of the file";
        return false;
    }
    // A view size of 0 gives 0 tiles here and so skips the limit.
    const int64_t perView = TilesPerView(h, viewWidth, viewHeight);
    if (perView > kMaxViewTiles) {
        fault = "a view of " + std::to_string(viewWidth) + " x " + std::to_string(viewHeight) + " pixels needs " +
                std::to_string(perView) + " tiles of " + std::to_string(h.tileWidth) + " x " +
                std::to_string(h.tileHeight) + " (at most " + std::to_string(kMaxViewTiles) + ")";
        return false;
    }
    return true;
}

CMapFileReader::CMapFileReader(const std::string& path, int32_t viewWidth, int32_t viewHeight)
{
    Log(path.c_str(), __LINE__);
    // The map list names the file: on the disk it is read only where the
    // pack file system reads (inside the data root when it is confined).
    std::string disk = path;
    CPackFileSystem* files = GetPackFileSystem();
    // With no pack file system the path is opened as given; with one, a path it will not map is
    // refused without trying to open it.
    if ((files && !files->DiskPathOf(path, disk)) || !m_file.Open(disk)) {
        Log("CreateFileError", __LINE__);
        return;
    }
    Log("CreateFileSucceed", __LINE__);

    uint8_t bytes[kHeaderSize] = {};
    size_t got = 0;
    if (!m_file.Start(m_mainRead, bytes, sizeof bytes, 0)) {
        char text[96];
        std::snprintf(text, sizeof text, "Main Read MapFileInfo error code = %d", m_file.GetLastError());
        Log(text, __LINE__);
        Log("Read MapFileInfo Error", __LINE__);
        return;
    }
    if (m_file.Wait(m_mainRead, &got) != Sys::AsyncStatus::Done) {
        Log("Read MapFileInfo GetResult error", __LINE__);
        return;
    }
    if (got < sizeof bytes) {
        Log("Read MapFileInfo Size error", __LINE__);
        return;
    }
    Log("Read MapFileInfo Succeed", __LINE__);

    const Header header = ParseHeader(bytes);
    std::string fault;
    if (!CheckHeader(header, m_file.GetSize(), fault, viewWidth, viewHeight)) {
        const std::string text = "MapFileInfo refused: " + fault;
        Log(text.c_str(), __LINE__);
        return;
    }
    // Reached only with an accepted header; the earlier returns leave the sizes at 0 and the
    // buffers empty, which is how IsReady tells the difference.
    m_header = header;
    m_mainBuffer.assign(static_cast<size_t>(TileBytes()), 0);
    m_prefetchBuffer.assign(static_cast<size_t>(TileBytes()), 0);
}

CMapFileReader::~CMapFileReader()
{
    // Reads are cancelled before the members go, because they write into the buffers this object
    // owns.
    m_file.Cancel(m_prefetchRead);
    m_file.Cancel(m_mainRead);
    m_file.Close();
}

bool CMapFileReader::InGrid(int32_t x, int32_t y) const
{
    return IsReady() && x >= 0 && y >= 0 && x < m_header.tilesX && y < m_header.tilesY;
}

int64_t CMapFileReader::TileOffset(int32_t x, int32_t y) const
{
    // With 10 tiles a row of 256 x 256 pixels, tile (3, 2) has index 23 and starts at 24 + 23 *
    // 196608 = 4522008.
    return kHeaderSize + (int64_t{x} + int64_t{y} * m_header.tilesX) * TileBytes();
}

void CMapFileReader::LogReadError(int32_t x, int32_t y, int error, int line)
{
    char text[128];
    std::snprintf(text, sizeof text, "Main Read MapFile Error x = %d, y = %d, error code = %d", x, y, error);
    Log(text, line);
}

bool CMapFileReader::ReadTile(int32_t x, int32_t y)
{
    if (!InGrid(x, y)) {
        LogReadError(x, y, EINVAL, __LINE__);
        return false;
    }
    // Only a read ahead of this same tile is dropped, and the tile is then read afresh into the
    // main buffer; one of another tile keeps running.
    if (m_pendingTile >= 0 && m_pendingTile == x + y * m_header.tilesX) {
        Log("Main crush Sub", __LINE__);
        m_file.Cancel(m_prefetchRead);
        m_pendingTile = -1;
    }
    if (!m_file.Start(m_mainRead, m_mainBuffer.data(), m_mainBuffer.size(), TileOffset(x, y))) {
        LogReadError(x, y, m_file.GetLastError(), __LINE__);
        return false;
    }
    size_t got = 0;
    // After a false result the main buffer must not be taken for the requested tile: it may still
    // hold an earlier one.
    if (m_file.Wait(m_mainRead, &got) != Sys::AsyncStatus::Done || got != m_mainBuffer.size()) {
        Log("Main Read MapFile GetResult error", __LINE__);
        return false;
    }
    return true;
}

bool CMapFileReader::StartPrefetch(int32_t x, int32_t y)
{
    if (m_pendingTile >= 0) return false;
    if (!InGrid(x, y)) {
        LogReadError(x, y, EINVAL, __LINE__);
        return false;
    }
    if (!m_file.Start(m_prefetchRead, m_prefetchBuffer.data(), m_prefetchBuffer.size(), TileOffset(x, y))) {
        LogReadError(x, y, m_file.GetLastError(), __LINE__);
        return false;
    }
    // Set only once the read has started, so a failed start leaves the slot free.
    m_pendingTile = x + y * m_header.tilesX;
    return true;
}

bool CMapFileReader::PollPrefetch()
{
    if (m_pendingTile < 0) return false;
    size_t got = 0;
    const Sys::AsyncStatus status = m_file.Poll(m_prefetchRead, &got);
    if (status == Sys::AsyncStatus::Pending) return false;
    // The tile stays pending after success, which keeps StartPrefetch from overwriting the buffer
    // until FinishPrefetch is called.
    if (status == Sys::AsyncStatus::Done && got == m_prefetchBuffer.size()) return true;
    Log("Sub Thread Read MapFile GetResult Error", __LINE__);
    // Freeing the slot lets a caller tell failure from waiting: both return false, but
    // GetPendingTile is -1 only after a failure.
    m_pendingTile = -1;
    return false;
}

bool CMapFileReader::FinishPrefetch()
{
    if (m_pendingTile < 0) return false;
    m_file.Cancel(m_prefetchRead);
    m_pendingTile = -1;
    return true;
}
