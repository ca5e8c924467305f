// Feeds arbitrary bytes to the image-set and sprite readers. The first byte
// chooses the reader (even: image set, odd: sprite); the rest is the file.
// A reader must refuse or accept without reading or writing out of bounds,
// and what it accepts must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/ImageSetFile.h"
#include "engine/graphics/SpriteFile.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    if ((data[0] & 1) == 0) {
        CImageSetFile reader;
        if (reader.LoadFromMemory(file, fileSize)) {
            const size_t pixels = static_cast<size_t>(reader.GetWidth()) * static_cast<size_t>(reader.GetHeight());
            FuzzCheck(reader.GetColour().size() == pixels * 3);
            FuzzCheck(reader.GetAlpha().size() == pixels);
            for (const VyLib::IntRect& r : reader.GetRects())
                FuzzCheck(r.left >= 0 && r.top >= 0 && r.right <= reader.GetWidth() && r.bottom <= reader.GetHeight());
        } else {
            FuzzCheck(!reader.GetError().empty());
        }
    } else {
        CSpriteFile reader;
        if (reader.LoadFromMemory(file, fileSize)) {
            for (int32_t i = 0; i < reader.GetFrameCount(); ++i) {
                const SpriteFrameRecord& r = reader.GetFrame(i);
                FuzzCheck(reader.GetColour(i).size() == static_cast<size_t>(r.colourSize));
                FuzzCheck(reader.GetAlpha(i).size() == static_cast<size_t>(r.alphaSize));
            }
        } else {
            FuzzCheck(!reader.GetError().empty());
        }
    }
    return 0;
}
