#include "engine/graphics/SpriteVertices.h"

#include <cmath>

namespace {

// OGRE's GL colour element is ABGR: red in the lowest byte.
inline uint32_t ToAbgr(uint32_t argb)
{
    return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

} // namespace

size_t FillSpriteVertices(const std::vector<SpriteRecord>& list, SpriteVertex* v, std::vector<SpriteBatch>& batches,
                          int32_t viewportWidth, int32_t viewportHeight)
{
    batches.clear();
    // Height over width of the pixels drawn into, whatever size the window
    // was asked for: a full-screen or resized window has its own.
    const double k =
        viewportWidth > 0 && viewportHeight > 0 ? static_cast<double>(viewportHeight) / viewportWidth : 1.0;
    for (const SpriteRecord& s : list) {
        // Corners: a top-left, b top-right, c bottom-left, d bottom-right.
        double ax = s.x1, ay = s.y1, bx = s.x2, by = s.y1, cx = s.x1, cy = s.y2, dx = s.x2, dy = s.y2;
        if (std::fabs(s.angle) >= 0.001) {
            // Rotate where one unit of x and one of y * k cover equal pixels,
            // so the picture keeps its proportions on a non-square screen.
            const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) * k / 2;
            const double cs = std::cos(s.angle), sn = std::sin(s.angle);
            auto rotate = [&](double& x, double& y) {
                const double px = x - mx, py = y * k - my;
                x = px * cs - py * sn + mx;
                y = (px * sn + py * cs + my) / k;
            };
            rotate(ax, ay);
            rotate(bx, by);
            rotate(cx, cy);
            rotate(dx, dy);
        }
        const uint32_t colour = ToAbgr(s.colour);
        const float z = s.z;
        const float u1 = static_cast<float>(s.tx1), v1 = static_cast<float>(s.ty1);
        const float u2 = static_cast<float>(s.tx2), v2 = static_cast<float>(s.ty2);
        // (x1, y2), (x2, y1), (x1, y1) and (x1, y2), (x2, y1), (x2, y2).
        *v++ = {static_cast<float>(cx), static_cast<float>(cy), z, colour, u1, v2};
        *v++ = {static_cast<float>(bx), static_cast<float>(by), z, colour, u2, v1};
        *v++ = {static_cast<float>(ax), static_cast<float>(ay), z, colour, u1, v1};
        *v++ = {static_cast<float>(cx), static_cast<float>(cy), z, colour, u1, v2};
        *v++ = {static_cast<float>(bx), static_cast<float>(by), z, colour, u2, v1};
        *v++ = {static_cast<float>(dx), static_cast<float>(dy), z, colour, u2, v2};

        if (batches.empty() || batches.back().texture != s.texture || batches.back().blendMode != s.blendMode)
            batches.push_back(SpriteBatch{s.texture, s.blendMode, 0});
        batches.back().vertexCount += 6;
    }
    return list.size() * 6;
}
