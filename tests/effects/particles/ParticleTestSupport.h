// A graphics facade over a display that records every draw of the particle
// tests, with the sizes, angle and blend flag each draw was made with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace ParticleTest {

struct Draw {
    std::string surface;
    int32_t x, y;
    float width, height;   // drawn size in pixels
    double angle;          // radians
    uint32_t colour;
    uint8_t flag;
};

class DrawRecorder : public TestSupport::RecordingDisplay {
public:
    bool DrawSurface(int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source, float sx, float sy,
                     uint32_t colour, float) override
    {
        return DrawSurfaceRotated(0.0, x, y, surface, source, sx, sy, colour, 0.0f);
    }
    bool DrawSurfaceRotated(double angle, int32_t x, int32_t y, VyLib::CSurface* surface, const VyLib::IntRect* source,
                            float sx, float sy, uint32_t colour, float) override
    {
        const auto* memory = static_cast<TestSupport::MemorySurface*>(surface);
        particleDraws.push_back({memory->name, x, y, sx * static_cast<float>(source->Width()),
                                 sy * static_cast<float>(source->Height()), angle, colour, GetDrawFlag()});
        return true;
    }
    // Every encoded picture "decodes" to a 4 x 4 surface.
    bool LoadSurfaceFromMemory(VyLib::CSurface*& out, const void*, int32_t, const char* name) override
    {
        return CreateSurface(out, 4, 4, name, 0);
    }

    std::vector<Draw> particleDraws;
};

// The data root's working folder bin/, made before a fixture moves into it.
inline std::string WorkingFolder(const TestSupport::ScratchDir& dir)
{
    dir.Write("bin/log/.keep", "");
    return dir / "bin";
}

// A 4 x 4 image registered under the name in the set "Default".
inline void AddTestImage(CGraphicsManager& graphics, const std::string& name)
{
    const std::vector<uint8_t> pixels(4 * 4 * 3, 0);
    graphics.AddImageFromPixels(pixels.data(), nullptr, 4, 4, name, "Default");
}

} // namespace ParticleTest
