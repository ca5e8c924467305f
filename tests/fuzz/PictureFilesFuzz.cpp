// Feeds arbitrary bytes to the image-set and sprite readers. The first byte
// chooses the reader (even: image set, odd: sprite); the rest is the file.
// A reader must refuse or accept without reading or writing out of bounds,
// and what it accepts must be self-consistent. An image set is also read a
// block of rows at a time (1 to 8 rows, from the first byte), as planes and
// as 4-byte pixels, which must accept exactly what the whole reading
// accepts and give the same colours and alpha.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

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
        CImageSetFile rows;
        const bool whole = reader.GetError().empty();
        FuzzCheck(rows.OpenMemory(file, fileSize) == whole);
        // Blocks of rows no taller than the picture: the buffers stay within
        // what the whole decode already holds. A picture 0 pixels wide may
        // declare a billion rows of nothing: it is read in one block.
        if (whole && reader.GetHeight() > 0) {
            const size_t width = static_cast<size_t>(reader.GetWidth());
            const int32_t block =
                width == 0 ? reader.GetHeight() : std::min(1 + (data[0] >> 1) % 8, reader.GetHeight());
            std::vector<uint8_t> colour(width * static_cast<size_t>(block) * 3), alpha(width * static_cast<size_t>(block));
            for (int32_t top = 0; top < reader.GetHeight(); top += block) {
                const int32_t n = std::min(block, reader.GetHeight() - top);
                FuzzCheck(rows.ReadRows(n, colour.data(), alpha.data()));
                const size_t first = static_cast<size_t>(top) * width;
                // A picture set 0 pixels wide has no bytes to compare.
                if (width == 0) continue;
                FuzzCheck(std::memcmp(colour.data(), reader.GetColour().data() + first * 3, width * n * 3) == 0);
                FuzzCheck(std::memcmp(alpha.data(), reader.GetAlpha().data() + first, width * n) == 0);
            }
            FuzzCheck(!rows.ReadRows(1, colour.data(), alpha.data()));
            // The same rows as 4-byte pixels: each the colour's three bytes reversed and the alpha.
            CImageSetFile pixelRows;
            FuzzCheck(pixelRows.OpenMemory(file, fileSize));
            std::vector<uint8_t> pixels(width * static_cast<size_t>(block) * 4);
            for (int32_t top = 0; top < reader.GetHeight(); top += block) {
                const int32_t n = std::min(block, reader.GetHeight() - top);
                FuzzCheck(pixelRows.ReadPixelRows(n, pixels.data()));
                const size_t first = static_cast<size_t>(top) * width;
                for (size_t i = 0; i < width * static_cast<size_t>(n); ++i) {
                    const uint8_t* colour3 = reader.GetColour().data() + (first + i) * 3;
                    FuzzCheck(pixels[i * 4] == colour3[2] && pixels[i * 4 + 1] == colour3[1] &&
                              pixels[i * 4 + 2] == colour3[0]);
                    FuzzCheck(pixels[i * 4 + 3] == reader.GetAlpha()[first + i]);
                }
            }
            FuzzCheck(!pixelRows.ReadPixelRows(1, pixels.data()));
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
