// Feeds arbitrary bytes to the image-set and sprite readers. The first byte
// chooses the reader (even: image set, odd: sprite); the rest is the file.
// A reader must refuse or accept without reading or writing out of bounds,
// and what it accepts must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/ImageSetFile.h"
#include "engine/graphics/SpriteFile.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    if ((data[0] & 1) == 0) {
        CImageSetFile reader;
        if (reader.LoadFromMemory(file, fileSize)) {
            const size_t pixels = static_cast<size_t>(reader.GetWidth()) * static_cast<size_t>(reader.GetHeight());
            Check(reader.GetColour().size() == pixels * 3);
            Check(reader.GetAlpha().size() == pixels);
            for (const VyLib::IntRect& r : reader.GetRects())
                Check(r.left >= 0 && r.top >= 0 && r.right <= reader.GetWidth() && r.bottom <= reader.GetHeight());
        } else {
            Check(!reader.GetError().empty());
        }
    } else {
        CSpriteFile reader;
        if (reader.LoadFromMemory(file, fileSize)) {
            for (int32_t i = 0; i < reader.GetFrameCount(); ++i) {
                const SpriteFrameRecord& r = reader.GetFrame(i);
                Check(reader.GetColour(i).size() == static_cast<size_t>(r.colourSize));
                Check(reader.GetAlpha(i).size() == static_cast<size_t>(r.alphaSize));
            }
        } else {
            Check(!reader.GetError().empty());
        }
    }
    return 0;
}
