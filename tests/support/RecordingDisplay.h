// A display for headless tests: surfaces live in memory (named, with a pixel
// buffer the drawing code may lock and fill) and every draw is recorded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Display.h"

namespace TestSupport {

// A surface held in a plain vector of 32-bit pixels, row after row with no padding, so pixel (x,
// y) sits at y * m_width + x. Init sizes the vector and Lock hands out a pointer into it, so a
// pointer from Lock must not be used after another Init, which may move the buffer.
class MemorySurface : public VyLib::CSurface {
public:
    explicit MemorySurface(std::string surfaceName) : name(std::move(surfaceName)) {}
    // The colour and alpha arrays are not read: the surface gets its size and a zeroed buffer, so
    // a test can check its dimensions but not its picture.
    bool LoadPixels(VyLib::CDisplay* display, int32_t width, int32_t height, const uint8_t*, const uint8_t*) override
    {
        return Init(display, width, height);
    }
    bool Init(VyLib::CDisplay*, int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
        // The width is widened before the multiplication, so a large surface does not overflow 32
        // bits. A second Init also clears what was drawn before.
        pixels.assign(static_cast<size_t>(width) * height, 0);
        return true;
    }
    void* Lock() override
    {
        // Counts every Lock and is not lowered by Unlock: it tells how often the buffer was asked
        // for, not whether it is locked now.
        ++locks;
        return pixels.data();
    }
    void Unlock() override {}
    int32_t GetPitch() override { return m_width * 4; }
    // Each 3-byte pixel (blue, green, red) as opaque 0xAARRGGBB.
    bool LoadPixelsAt(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* colour) override
    {
        // Once x and y are known not to be negative, subtracting them cannot overflow, as x +
        // width could. With m_width 100 and x 90, a width of 10 passes and 11 is refused; a
        // refusal leaves the pixels untouched.
        if (!partialLoads || x < 0 || y < 0 || width <= 0 || height <= 0 || width > m_width - x ||
            height > m_height - y)
            return false;
        for (int32_t row = 0; row < height; ++row)
            for (int32_t col = 0; col < width; ++col) {
                // The source is packed at the box's own width, not the surface's: in a box 4 wide,
                // row 1, column 2 is pixel 6, so its bytes start at 18. Bytes 1, 2, 3 there become
                // 0xff030201.
                const uint8_t* c = colour + (static_cast<size_t>(row) * width + col) * 3;
                pixels[static_cast<size_t>(y + row) * m_width + x + col] =
                    0xff000000u | (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0];
            }
        return true;
    }

    std::string name;
    std::vector<uint32_t> pixels;
    int locks = 0;
    bool partialLoads = true;   // false: a surface that cannot be written in part
};

// Record fills this by position, so the order of the fields must match its braces. The name is a
// copy and stays readable after the surface is gone; the pointer does not.
struct SurfaceDraw {
    int32_t x, y;
    VyLib::CSurface* surface;
    std::string name;   // the surface's name
    VyLib::IntRect source;
    uint32_t colour;
    float depth;
    bool rotated;
    float scaleX, scaleY;   // the draw's own scales
    VyLib::IntRect clip;    // the display's clip rectangle at the draw (all zero without one)
};

class RecordingDisplay : public VyLib::CDisplay {
public:
    bool SetArea(int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool DrawSurface(int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source, float scaleX,
                     float scaleY, uint32_t colour, float depth) override
    {
        Record(x, y, surface, source, colour, depth, false, scaleX, scaleY);
        return true;
    }
    // The angle is dropped; only the rotated flag tells this draw from a plain one.
    bool DrawSurfaceRotated(double, int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source,
                            float scaleX, float scaleY, uint32_t colour, float depth) override
    {
        Record(x, y, surface, source, colour, depth, true, scaleX, scaleY);
        return true;
    }
    bool CreateSurfaceFromPixels(VyLib::CSurface*& out, int32_t width, int32_t height, const uint8_t* colour,
                                 const uint8_t* alpha, const char* name, int32_t kind) override
    {
        // The name must not be null, since a std::string is built from it. The display's
        // partialLoads is not passed on here, so these surfaces keep their default of true.
        auto* surface = new MemorySurface(name);
        surface->CreateWithPixels(this, width, height, colour, alpha, kind);
        created.push_back(surface);
        out = surface;
        return true;
    }
    bool CreateSurface(VyLib::CSurface*& out, int32_t width, int32_t height, const char* name, int32_t kind) override
    {
        auto* surface = new MemorySurface(name);
        // Copied when the surface is made: changing the display's flag later does not reach
        // surfaces that exist already.
        surface->partialLoads = partialLoads;
        surface->Create(this, width, height, kind);
        created.push_back(surface);
        out = surface;
        return true;
    }
    bool LoadSurface(VyLib::CSurface*&, const char*) override { return false; }
    void SetDrawLayer(int32_t) override {}

    std::vector<SurfaceDraw> draws;
    // An entry is not taken out when its owner deletes the surface, so follow one only while that
    // surface lives.
    std::vector<MemorySurface*> created;   // owned by whoever asked for them
    bool partialLoads = true;              // given to each surface made empty

private:
    void Record(int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source, uint32_t colour,
                float depth, bool rotated, float scaleX, float scaleY)
    {
        // The cast checks nothing: a surface drawn here must be a MemorySurface or null. Null is
        // recorded with an empty name.
        const auto* memory = static_cast<MemorySurface*>(surface);
        draws.push_back({x, y, surface, memory ? memory->name : std::string(), source ? *source : VyLib::IntRect(),
                         colour, depth, rotated, scaleX, scaleY, GetClipRect() ? *GetClipRect() : VyLib::IntRect()});
    }
};

} // namespace TestSupport
