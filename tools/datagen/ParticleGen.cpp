// The frame images of the sample particle scripts (data/sample/pack/Particle),
// drawn here and stored as uncompressed 32-bit TGA files under
// "Particle\Texture\" in the archive:
//   leaf.tga  a pale leaf with a darker midrib; the scripts tint it
//   mote.tga  a soft round glow, its colour premultiplied by its alpha so
//             that it also fades out where it is blended additively
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/DataGenContext.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Top-left origin, 8 bits of alpha, pixels as B, G, R, A.
std::string WriteTga(int32_t width, int32_t height, const std::vector<Rgba>& pixels)
{
    std::string out(18, '\0');
    out[2] = 2;   // uncompressed true colour
    out[12] = static_cast<char>(width & 0xff);
    out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height & 0xff);
    out[15] = static_cast<char>(height >> 8);
    out[16] = 32;
    out[17] = 0x28;
    for (const Rgba& p : pixels) {
        out.push_back(static_cast<char>(p.b));
        out.push_back(static_cast<char>(p.g));
        out.push_back(static_cast<char>(p.r));
        out.push_back(static_cast<char>(p.a));
    }
    return out;
}

uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A leaf along the diagonal: two arcs meeting at the tips, a midrib and a
// short stem; edges antialiased over one pixel.
std::string Leaf()
{
    const int32_t n = 32;
    std::vector<Rgba> pixels(static_cast<size_t>(n * n), Rgba{0, 0, 0, 0});
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            // u along the leaf (tip to tip, 0..1), v across it.
            const double cx = x + 0.5 - n / 2.0, cy = y + 0.5 - n / 2.0;
            const double u = (cx + cy) / std::sqrt(2.0) / (n * 0.42) * 0.5 + 0.5;
            const double v = (cx - cy) / std::sqrt(2.0);
            Rgba& p = pixels[static_cast<size_t>(y * n + x)];
            if (u > 0.0 && u < 1.0) {
                const double halfWidth = std::sin(u * 3.14159265) * n * 0.2;
                const double edge = halfWidth - std::fabs(v);
                if (edge > -1.0) {
                    const double shade = 0.75 + 0.25 * (1.0 - std::fabs(v) / (halfWidth + 1.0));
                    const bool rib = std::fabs(v) < 0.8;
                    p = Rgba{Byte((rib ? 170 : 240) * shade), Byte((rib ? 150 : 230) * shade),
                             Byte((rib ? 120 : 215) * shade), Byte(255.0 * std::min(1.0, edge + 1.0))};
                }
            } else if (u >= 1.0 && u < 1.18 && std::fabs(v) < 0.9) {
                p = Rgba{150, 120, 90, 255};   // the stem
            }
        }
    }
    return WriteTga(n, n, pixels);
}

std::string Mote()
{
    const int32_t n = 16;
    std::vector<Rgba> pixels(static_cast<size_t>(n * n));
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy) / (n / 2.0);
            const double glow = std::max(0.0, 1.0 - d);
            const uint8_t level = Byte(255.0 * glow * glow);
            pixels[static_cast<size_t>(y * n + x)] = Rgba{level, level, level, level};
        }
    }
    return WriteTga(n, n, pixels);
}

} // namespace

void GenerateParticleTextures(DataGenContext& context)
{
    context.AddPackEntry("Particle\\Texture\\leaf.tga", Leaf());
    context.AddPackEntry("Particle\\Texture\\mote.tga", Mote());
}
