// Draws the sample maps' pictures from their walk grids, so that what the
// picture shows as open ground is exactly what the grid lets roles walk on:
// ground where a cell is walkable, houses (the village) or trees (the
// forest) where it is blocked, with a dark edge where the two meet. The
// ground carries a gradient across the whole picture, so that every part of
// it (and every tile) has colours of its own; its green (about 150) stays
// above that of anything blocked (at most about 115).
//
// The village is a streamed map: a 24-byte header (tilesX, tilesY,
// tileWidth, tileHeight, pixelWidth, pixelHeight, int32 little-endian) and
// then the raw tiles, row of tiles after row of tiles, 3 bytes a pixel
// (blue, green, red). It is written loose beside the program
// ("bin/village.mapData"), where the game opens it by name. The forest is a
// whole map: the same header, a table of int32 offsets, one JPEG per tile;
// it goes into the archive ("forest.mapData").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/PagesGen.h"

namespace {

struct Rgb {
    int r, g, b;
};

enum class Style { Village, Forest };

void PutInt32(std::string& out, int32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
}

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Cheap repeatable noise in -n..n.
int Noise(int x, int y, int n)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h >> 16) % static_cast<uint32_t>(2 * n + 1)) - n;
}

class Picture {
public:
    Picture(const CWalkGrid& grid, VyLib::IntPos size, Style style) : m_grid(grid), m_size(size), m_style(style) {}

    Rgb At(int x, int y) const
    {
        const VyLib::IntPos cell = m_grid.GetCellSize();
        const int cx = x / cell.x, cy = y / cell.y;
        const int fx = x % cell.x, fy = y % cell.y;
        // Ground gradient: red grows to the right, blue downward.
        const int gr = 40 + x * 160 / m_size.x;
        const int gb = 20 + y * 140 / m_size.y;
        if (m_grid.IsWalkable(cx, cy)) {
            const int g = 150;
            const int n = ((x / 4 + y / 4) % 2) ? 3 : -3;
            return Rgb{Clamp(gr + n), Clamp(g + n), Clamp(gb + n)};
        }
        // A dark edge inside a blocked cell that borders open ground.
        const bool edge = (fx < 2 && m_grid.IsWalkable(cx - 1, cy)) || (fx >= cell.x - 2 && m_grid.IsWalkable(cx + 1, cy)) ||
                          (fy < 2 && m_grid.IsWalkable(cx, cy - 1)) || (fy >= cell.y - 2 && m_grid.IsWalkable(cx, cy + 1));
        if (edge) return Rgb{30, 25, 20};
        if (m_style == Style::Village) {
            // Roof tiles: red-brown rows.
            const int shade = (y % 6) < 2 ? -30 : 0;
            return Rgb{Clamp(150 + shade + Noise(x, y, 6)), Clamp(60 + shade / 2), Clamp(40 + shade / 2)};
        }
        // Tree crowns: light blobs on dark green.
        const int dx = x % 20 - 10, dy = y % 20 - 10;
        const int light = dx * dx + dy * dy < 64 ? 35 : 0;
        return Rgb{Clamp(20 + light / 2), Clamp(70 + light + Noise(x, y, 8)), Clamp(25 + light / 3)};
    }

private:
    const CWalkGrid& m_grid;
    VyLib::IntPos m_size;
    Style m_style;
};

std::string Header(int tilesX, int tilesY, int tileW, int tileH, VyLib::IntPos size)
{
    std::string out;
    for (int v : {tilesX, tilesY, tileW, tileH, size.x, size.y}) PutInt32(out, v);
    return out;
}

std::string StreamedMap(const Picture& picture, VyLib::IntPos size, int tileW, int tileH)
{
    if (size.x % tileW || size.y % tileH) throw std::runtime_error("streamed map: picture not a whole number of tiles");
    const int tilesX = size.x / tileW, tilesY = size.y / tileH;
    std::string out = Header(tilesX, tilesY, tileW, tileH, size);
    out.reserve(out.size() + static_cast<size_t>(size.x) * size.y * 3);
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx)
            for (int y = ty * tileH; y < (ty + 1) * tileH; ++y)
                for (int x = tx * tileW; x < (tx + 1) * tileW; ++x) {
                    const Rgb c = picture.At(x, y);
                    out.push_back(static_cast<char>(c.b));
                    out.push_back(static_cast<char>(c.g));
                    out.push_back(static_cast<char>(c.r));
                }
    return out;
}

std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = [](j_common_ptr) { throw std::runtime_error("JPEG encoding failed"); };
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data() + static_cast<size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string WholeMap(const Picture& picture, VyLib::IntPos size, int tileW, int tileH)
{
    if (size.x % tileW || size.y % tileH) throw std::runtime_error("whole map: picture not a whole number of tiles");
    const int tilesX = size.x / tileW, tilesY = size.y / tileH;
    std::vector<std::string> tiles;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            std::vector<uint8_t> rgb;
            rgb.reserve(static_cast<size_t>(tileW) * tileH * 3);
            for (int y = ty * tileH; y < (ty + 1) * tileH; ++y)
                for (int x = tx * tileW; x < (tx + 1) * tileW; ++x) {
                    const Rgb c = picture.At(x, y);
                    rgb.insert(rgb.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)});
                }
            tiles.push_back(EncodeJpeg(rgb, tileW, tileH));
        }
    std::string out = Header(tilesX, tilesY, tileW, tileH, size);
    int32_t offset = static_cast<int32_t>(out.size() + 4 * tiles.size());
    for (const std::string& tile : tiles) {
        PutInt32(out, offset);
        offset += static_cast<int32_t>(tile.size());
    }
    for (const std::string& tile : tiles) out += tile;
    return out;
}

// The minimap's picture of a map: the map picture itself, a pixel for
// every 8 x 8 map pixels.
void AddMiniMap(DataGenContext& context, const std::string& name, const Picture& picture, VyLib::IntPos size)
{
    context.AddPackEntry(name + "miniMap.Sprite", MiniMapSprite(size.x, size.y, 8, [&picture](int32_t x, int32_t y) {
                             const Rgb c = picture.At(x, y);
                             return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
                                    static_cast<uint32_t>(c.b);
                         }));
}

} // namespace

void GenerateMapPictures(DataGenContext& context)
{
    VyLib::IntPos size;
    const CWalkGrid village = ReadSampleWalkGrid(context, "village", size);
    const Picture villagePicture(village, size, Style::Village);
    context.WriteLoose("bin/village.mapData", StreamedMap(villagePicture, size, 256, 256));
    AddMiniMap(context, "village", villagePicture, size);

    const CWalkGrid forest = ReadSampleWalkGrid(context, "forest", size);
    const Picture forestPicture(forest, size, Style::Forest);
    context.AddPackEntry("forest.mapData", WholeMap(forestPicture, size, 400, 300));
    AddMiniMap(context, "forest", forestPicture, size);
}
