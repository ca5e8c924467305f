// A display that keeps surfaces in memory and records draws, for tests of
// the text drawing without a window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Display.h"

namespace TestSupport {

// A surface that is a plain array of 32-bit pixels, row after row without padding. Tests read the
// pixels and the lock count directly.
class MemorySurface : public VyLib::CSurface {
public:
    explicit MemorySurface(std::string surfaceName) : name(std::move(surfaceName)) {}
    bool LoadPixels(VyLib::CDisplay*, int32_t, int32_t, const uint8_t*, const uint8_t*) override { return false; }
    bool Init(VyLib::CDisplay*, int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
        // The width is widened before the multiplication, so the product is not computed in 32
        // bits where size_t is larger. A repeated Init clears the old contents.
        pixels.assign(static_cast<size_t>(width) * height, 0);
        return true;
    }
    void* Lock() override
    {
        // Each Lock is counted, so a test can tell how often a page was uploaded. The pointer
        // returned is good until the next Init.
        ++locks;
        return pixels.data();
    }
    void Unlock() override {}
    // The pitch is in bytes, 4 for each pixel: a width of 512 gives 2048.
    int32_t GetPitch() override { return m_width * 4; }

    std::string name;
    std::vector<uint32_t> pixels;
    int locks = 0;
};

// One recorded draw. DrawSurface fills it by position, so the order of the fields must match its
// list of values.
struct SurfaceDraw {
    int32_t x, y;
    VyLib::CSurface* surface;
    VyLib::IntRect source;
    uint32_t colour;
    float depth;
};

class FakeDisplay : public VyLib::CDisplay {
public:
    bool SetArea(int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool DrawSurface(int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source, float, float,
                     uint32_t colour, float depth) override
    {
        // The source rectangle is copied, because the caller's may be gone when the test looks at
        // it. A null source is kept as a default rectangle.
        draws.push_back({x, y, surface, source ? *source : VyLib::IntRect(), colour, depth});
        return true;
    }
    bool DrawSurfaceRotated(double, int32_t, int32_t, VyLib::CSurface*, const VyLib::IntRect*, float, float, uint32_t,
                            float) override
    {
        return true;
    }
    bool CreateSurfaceFromPixels(VyLib::CSurface*&, int32_t, int32_t, const uint8_t*, const uint8_t*, const char*,
                                 int32_t) override
    {
        return false;
    }
    bool CreateSurface(VyLib::CSurface*& out, int32_t width, int32_t height, const char* name, int32_t) override
    {
        // The name becomes a std::string, so it must not be null.
        auto* surface = new MemorySurface(name);
        surface->Init(this, width, height);
        // Only the pointer is noted and nothing is deleted here. An entry is usable just as long
        // as its owner keeps the surface.
        created.push_back(surface);
        out = surface;
        return true;
    }
    bool LoadSurface(VyLib::CSurface*&, const char*) override { return false; }
    void SetDrawLayer(int32_t) override {}

    std::vector<SurfaceDraw> draws;
    std::vector<MemorySurface*> created;   // owned by whoever asked for them (the font pages)
};

} // namespace TestSupport
