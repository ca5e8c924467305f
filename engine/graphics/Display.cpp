/*
 * Holds the parts of surfaces and displays that need no graphics engine: pixel conversion, filling
 * and line drawing in locked memory, defaults for optional features, and the arithmetic that turns
 * a draw into a textured quad. The drawing methods lock once, write through the Locked helpers and
 * unlock; a line is clipped before the lock, since the helper does no bounds checks.
 * ComputeSpriteQuad works only on its arguments, so its caller must copy the display's settings
 * into the DrawState.
 */
#include "engine/graphics/Display.h"

#include <vector>
#include "engine/graphics/Character.h"

#include <algorithm>
#include <cmath>

namespace VyLib {

bool CSurface::Create(CDisplay* display, int32_t width, int32_t height, int32_t kind)
{
    // Init takes no kind, so the member is set first for an implementation to read. It keeps the
    // new value even when Init fails.
    m_kind = kind;
    return Init(display, width, height);
}

bool CSurface::CreateWithPixels(CDisplay* display, int32_t width, int32_t height, const uint8_t* colour,
                                const uint8_t* alpha, int32_t kind)
{
    m_kind = kind;
    return LoadPixels(display, width, height, colour, alpha);
}

bool CSurface::LoadPixelRows(CDisplay* display, int32_t width, int32_t height, const PixelRowSource& rows)
{
    if (width <= 0 || height <= 0 || !rows) return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> quads(pixels * 4);
    if (!rows(height, quads.data())) return false;
    std::vector<uint8_t> colour(pixels * 3), alpha(pixels);
    // Reorders red, green, blue, alpha into blue, green, red plus a separate alpha plane: the
    // pixel 10, 20, 30, 255 becomes colour 30, 20, 10 and alpha 255.
    for (size_t i = 0; i < pixels; ++i) {
        colour[i * 3] = quads[i * 4 + 2];
        colour[i * 3 + 1] = quads[i * 4 + 1];
        colour[i * 3 + 2] = quads[i * 4];
        alpha[i] = quads[i * 4 + 3];
    }
    return LoadPixels(display, width, height, colour.data(), alpha.data());
}

int32_t CSurface::GetBytesPerPixel() const
{
    switch (m_kind) {
    case kSurfaceA8R8G8B8: return 4;
    case kSurfaceR8G8B8: return 3;
    case kSurfaceR5G6B5: return 2;
    case kSurfaceDXT5: return 4;
    default: return 0;
    }
}

int32_t CSurface::GetPitchInPixels()
{
    const int32_t bytes = GetBytesPerPixel();
    // An unlisted kind has 0 bytes per pixel and gives a pitch of 0 instead of a division by zero.
    return bytes ? GetPitch() / bytes : 0;
}

void CSurface::Fill(uint32_t colour)
{
    auto* bytes = static_cast<uint8_t*>(Lock());
    if (!bytes) return;
    FillLocked(bytes, colour);
    Unlock();
}

void CSurface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    // Clipping comes before the lock, so a line that misses the surface leaves its contents alone.
    // The x1 == x2 test looks at the ends as given; ends that meet only through clipping still
    // draw.
    if (x1 == x2 || !ClipLineToSurface(m_width, m_height, x1, y1, x2, y2)) return;
    auto* pixels = static_cast<uint32_t*>(Lock());
    if (!pixels) return;
    DrawLineLocked(pixels, x1, y1, x2, y2, colour);
    Unlock();
}

void CSurface::FillAndDrawLine(uint32_t background, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    // Decided before the lock but not a reason to return: a line that misses still leaves the fill
    // to be done.
    const bool line = x1 != x2 && ClipLineToSurface(m_width, m_height, x1, y1, x2, y2);
    auto* bytes = static_cast<uint8_t*>(Lock());
    if (!bytes) return;
    FillLocked(bytes, background);
    if (line) DrawLineLocked(reinterpret_cast<uint32_t*>(bytes), x1, y1, x2, y2, colour);
    Unlock();
}

void CSurface::FillLocked(uint8_t* bytes, uint32_t colour)
{
    const int32_t pitch = GetPitch() & ~3;
    for (int32_t row = 0; row < m_height; ++row) {
        auto* pixels = reinterpret_cast<uint32_t*>(bytes + static_cast<size_t>(row) * pitch);
        std::fill(pixels, pixels + pitch / 4, colour);
    }
}

void CSurface::DrawLineLocked(uint32_t* pixels, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    const int32_t pitch = GetPitchInPixels();
    const int32_t dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int32_t dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // Both ends must already lie on the surface. From (0, 0) to (3, 1), dx is 3, dy is -1 and
    // error starts at 2; the pixels are (0, 0), (1, 0), (2, 1), (3, 1). Both tests below use the
    // same e2, so one pass can step in x and y together.
    int32_t error = dx + dy;
    for (;;) {
        pixels[static_cast<size_t>(y1) * pitch + x1] = colour;
        if (x1 == x2 && y1 == y2) break;
        const int32_t e2 = 2 * error;
        if (e2 >= dy) { error += dy; x1 += sx; }
        if (e2 <= dx) { error += dx; y1 += sy; }
    }
}

bool ClipLineToSurface(int32_t width, int32_t height, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    if (width <= 0 || height <= 0) return false;
    // Liang-Barsky: the part of the segment, as t from 0 to 1, inside the box.
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(x1), static_cast<double>(width - 1) - x1, static_cast<double>(y1),
                         static_cast<double>(height) - y1};
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is either wholly outside it or not limited
        // by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means entering through the edge and raises t0; positive means leaving and
        // lowers t1. With width 100, a level line from x -10 to 30 enters at t = -10 / -40 = 0.25,
        // which gives x = 0.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The start is copied because x1 and y1 are overwritten before the second end is computed from
    // them.
    const double ox = x1, oy = y1;
    x1 = static_cast<int32_t>(std::lround(ox + t0 * dx));
    y1 = static_cast<int32_t>(std::lround(oy + t0 * dy));
    x2 = static_cast<int32_t>(std::lround(ox + t1 * dx));
    y2 = static_cast<int32_t>(std::lround(oy + t1 * dy));
    x1 = std::clamp(x1, 0, width - 1);
    x2 = std::clamp(x2, 0, width - 1);
    y1 = std::clamp(y1, 0, height - 1);
    y2 = std::clamp(y2, 0, height - 1);
    return true;
}

bool CDisplay::CreateSurfaceFromTexture(CSurface*& out, uint32_t, const char*, bool)
{
    // Clears the caller's pointer, so that a display without this feature leaves no stale surface
    // behind.
    out = nullptr;
    return false;
}

bool CDisplay::LoadSurfaceFromMemory(CSurface*& out, const void*, int32_t, const char*)
{
    out = nullptr;
    return false;
}

CCharacter* CDisplay::CreateCharacter(const char*, int32_t, int32_t, int32_t, int32_t) { return nullptr; }

int32_t TakePreviewNumber()
{
    // Numbers start at 0. The counter is a plain static without locking, so calls must stay on one
    // thread.
    static int32_t counter = 0;
    return counter++;
}

void CDisplay::SetClipRect(const IntRect* rect)
{
    m_hasClip = rect != nullptr;
    if (rect) m_clip = *rect;
}

bool CDisplay::DrawRotated(double angle, int32_t x, int32_t y, CSurface* surface, const IntRect* source,
                           float scaleX, float scaleY, uint32_t colour, float depth)
{
    // Position is scaled and cut to whole pixels here, because the rotated path of
    // ComputeSpriteQuad applies no scale to it: x 101 at scale 0.5 becomes 50.
    return DrawSurfaceRotated(angle, static_cast<int32_t>(x * m_scaleX), static_cast<int32_t>(y * m_scaleY), surface,
                              source, scaleX * m_scaleX, scaleY * m_scaleY, colour, depth);
}

bool ComputeSpriteQuad(const DrawState& state, int32_t x, int32_t y, int32_t surfaceWidth, int32_t surfaceHeight,
                       const IntRect* source, float scaleX, float scaleY, uint32_t colour, int32_t viewportWidth,
                       int32_t viewportHeight, double texelOffsetX, double texelOffsetY, SpriteQuad& out)
{
    double px = x, py = y;
    double sx = scaleX, sy = scaleY;
    if (!state.rotated) {
        if (state.alpha != 1.0f) {
            const uint32_t a = colour >> 24;
            // Opaque 255 at alpha 0.5 gives 127.5, cut to 127; a product above 255 is capped, so
            // it cannot spill out of the top byte.
            const double scaled = a / 255.0 * state.alpha * 255.0;
            const uint32_t na = static_cast<uint32_t>(std::min(255.0, std::trunc(scaled)));
            colour = (colour & 0x00ffffff) | (na << 24);
        }
        if (state.globalColour != 0xffffffff) {
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t c = (colour >> shift) & 0xff;
                const uint32_t g = (state.globalColour >> shift) & 0xff;
                // Multiplies all four channels, alpha included, after the draw alpha was applied:
                // 128 by 128 gives 16384 / 255 = 64.
                result |= (c * g / 255) << shift;
            }
            colour = result;
        }
        px = static_cast<int32_t>(x * state.scaleX);
        py = static_cast<int32_t>(y * state.scaleY);
        sx = scaleX * state.scaleX;
        sy = scaleY * state.scaleY;
    }

    double sl = 0, st = 0, sr = surfaceWidth, sb = surfaceHeight;
    if (source) {
        sl = source->left;
        st = source->top;
        sr = source->right;
        sb = source->bottom;
    }
    double dl = px, dt = py;
    double dr = px + (sr - sl) * sx;
    double db = py + (sb - st) * sy;

    if (state.clip) {
        const double cl = state.clip->left * state.scaleX, cr = state.clip->right * state.scaleX;
        const double ct = state.clip->top * state.scaleY, cb = state.clip->bottom * state.scaleY;
        // The source edge moves by the cut divided by the scale, so the picture is cropped, not
        // squeezed: with dl 10, cl 30 and sx 2, the 20 pixels cut off take 10 texels from the
        // source.
        if (cl > dl) { sl += (cl - dl) / sx; dl = cl; }
        if (ct > dt) { st += (ct - dt) / sy; dt = ct; }
        if (cr < dr) { sr -= (dr - cr) / sx; dr = cr; }
        if (cb < db) { sb -= (db - cb) / sy; db = cb; }
        if (sl >= sr || st >= sb) return false;
    }

    const int32_t hw = viewportWidth / 2;
    const int32_t hh = viewportHeight / 2;
    // These are the divisors below; a viewport less than two pixels wide or high has a half size
    // of 0.
    if (hw == 0 || hh == 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return false;
    const double ox = texelOffsetX / hw;
    const double oy = texelOffsetY / hh;
    const double cx = state.rotated ? hw : static_cast<int32_t>(hw * state.scaleX);
    const double cy = state.rotated ? hh : static_cast<int32_t>(hh * state.scaleY);
    // Half the viewport is one unit. At scale 1 without texel offset, 800 pixels of width put x 0
    // at -1 and x 800 at 1; y is negated because rows count downwards.
    out.x1 = ox + (dl - cx) / hw;
    out.x2 = ox + (dr - cx) / hw;
    out.y1 = -(dt - cy) / hh - oy;
    out.y2 = -(db - cy) / hh - oy;
    out.tx1 = sl / surfaceWidth;
    out.tx2 = sr / surfaceWidth;
    out.ty1 = st / surfaceHeight;
    out.ty2 = sb / surfaceHeight;
    // Only the texture's left and right are exchanged; the quad stays where it is.
    if (state.mirror) std::swap(out.tx1, out.tx2);
    out.colour = colour;
    return true;
}

} // namespace VyLib
