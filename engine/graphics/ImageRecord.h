// One image of an image set: a rectangle of a shared surface and the offset
// its plain draw adds to the position. Images are never copied pixels: many
// images share one surface, which lets the display batch them.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/IntGeometry.h"

namespace VyLib {
class CSurface;
}

struct ImageRecord {
    std::shared_ptr<VyLib::CSurface> surface;
    VyLib::IntRect source;
    int32_t offsetX = 0;
    int32_t offsetY = 0;

    int32_t GetWidth() const { return source.Width(); }
    int32_t GetHeight() const { return source.Height(); }
};
