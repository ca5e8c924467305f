// CMapFileReader: reads the picture file of a streamed map.
//
// The file: a 24-byte header of six little-endian int32 (tilesX, tilesY,
// tileWidth, tileHeight, pixelWidth, pixelHeight), then the tiles, row of
// tiles after row of tiles, each tileWidth * tileHeight pixels of 3 bytes
// (blue, green, red). Tile (x, y) has the index x + y * tilesX.
//
// The reader opens the file for asynchronous reads, reads and checks the
// header, and owns two tile buffers allocated once: the main buffer (the
// tile of the last blocking read) and the read-ahead buffer (the one tile
// read in the background, whose completion the main thread polls). A
// header that does not describe a whole picture inside the file, or asks for
// tiles outside the bounds below, is refused ("MapFileInfo refused: ..."):
// the sizes stay 0, there are no buffers and every read fails. Reads of a
// tile outside the grid are refused. Failures are logged and never retried.
//
// Main thread only (the file's own reader thread aside).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AsyncFile.h"

class CMapFileReader {
public:
    static constexpr int32_t kHeaderSize = 24;

    struct Header {
        int32_t tilesX = 0;
        int32_t tilesY = 0;
        int32_t tileWidth = 0;
        int32_t tileHeight = 0;
        int32_t pixelWidth = 0;
        int32_t pixelHeight = 0;
    };
    // What any map picture file may ask for, so that no file holds the
    // loading screen or the frames for long: tiles of 8 to 1024 pixels a
    // side and at most 512 x 512 pixels, at most 65536 of them, and a
    // picture inside the tile grid.
    static constexpr int32_t kMinTileSide = 8;
    static constexpr int32_t kMaxTileSide = 1024;
    static constexpr int64_t kMaxTilePixels = 512 * 512;
    static constexpr int64_t kMaxTiles = 65536;
    // A streamed map keeps the tiles of its view in a cache trimmed to 120
    // tiles: a view needing more would read them again every frame.
    static constexpr int64_t kMaxViewTiles = 120;
    // The bounds above; false with the reason.
    static bool CheckTileBounds(const Header& header, std::string& fault);
    // The most tiles a view of that size touches (a view that does not
    // start on a tile border covers one more column and row each way).
    static int64_t TilesPerView(const Header& header, int32_t viewWidth, int32_t viewHeight);
    // The header of a streamed file of fileSize bytes: the bounds, a whole
    // tile grid inside the file and, for a view size above 0, the tiles of
    // one view within kMaxViewTiles; false with the reason.
    static bool CheckHeader(const Header& header, int64_t fileSize, std::string& fault, int32_t viewWidth = 0,
                            int32_t viewHeight = 0);
    // Six int32 from 24 bytes.
    static Header ParseHeader(const uint8_t* bytes);

    // The view size, when above 0, is the map's: a file whose tiles are too
    // small for it is refused.
    explicit CMapFileReader(const std::string& path, int32_t viewWidth = 0, int32_t viewHeight = 0);
    ~CMapFileReader();
    CMapFileReader(const CMapFileReader&) = delete;
    CMapFileReader& operator=(const CMapFileReader&) = delete;

    // True when the header was read and accepted.
    bool IsReady() const { return !m_mainBuffer.empty(); }
    int32_t TileBytes() const { return m_header.tileWidth * m_header.tileHeight * 3; }
    int64_t TileOffset(int32_t x, int32_t y) const;

    // Blocking read of one tile into the main buffer. Cancels the read ahead
    // first when it reads the same tile. False when the read cannot be made
    // or fails or comes short.
    bool ReadTile(int32_t x, int32_t y);
    // Starts the read ahead of one tile; false when one is already pending
    // or the read cannot be started (then nothing is pending).
    bool StartPrefetch(int32_t x, int32_t y);
    // True when the read ahead has completed with a whole tile. A read ahead
    // that failed or came short is logged and forgotten.
    bool PollPrefetch();
    // Forgets the read ahead; false when none was pending.
    bool FinishPrefetch();

    int32_t GetTileWidth() const { return m_header.tileWidth; }
    int32_t GetTileHeight() const { return m_header.tileHeight; }
    int32_t GetTilesX() const { return m_header.tilesX; }
    int32_t GetTilesY() const { return m_header.tilesY; }
    int32_t GetPixelWidth() const { return m_header.pixelWidth; }
    int32_t GetPixelHeight() const { return m_header.pixelHeight; }
    const uint8_t* GetMainBuffer() const { return m_mainBuffer.data(); }
    const uint8_t* GetPrefetchBuffer() const { return m_prefetchBuffer.data(); }
    int32_t GetPendingTile() const { return m_pendingTile; }

private:
    bool InGrid(int32_t x, int32_t y) const;
    void LogReadError(int32_t x, int32_t y, int error, int line);

    Sys::CAsyncFile m_file;
    Sys::CAsyncRead m_mainRead;
    Sys::CAsyncRead m_prefetchRead;
    Header m_header;
    std::vector<uint8_t> m_mainBuffer;
    std::vector<uint8_t> m_prefetchBuffer;
    int32_t m_pendingTile = -1;
};
