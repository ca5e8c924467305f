// Conversion of a decoded Y'CbCr picture (three planes, chroma halved or not
// across and down) to 32-bit RGBA (bytes R, G, B, A) with alpha 255, by the
// studio-range BT.601 matrix in 8.8 fixed point:
//   c = 298 (Y - 16) + 128, d = Cb - 128, e = Cr - 128
//   R = (c + 409 e) >> 8, G = (c - 100 d - 208 e) >> 8, B = (c + 516 d) >> 8
// each clamped to 0..255. RGBA because the OpenGL render system uploads that
// order as it is, while BGRA costs it a reordering pass several times longer
// than the conversion.
//
// ConvertPictureReference computes exactly that, pixel by pixel; it is the
// measure of the others. ConvertPicture is what the player uses: SSE2 (AVX2
// where the processor has it), 16 or 32 pixels a step in 16-bit lanes that
// keep a thirty-second of a level, so each channel lies within one level of
// the reference. Neither allocates; both read only the picture's own pixels.
// Where the destination's rows start on vector boundaries, the vector forms
// write past the caches (streaming stores, fenced at the end): a picture
// that goes to a texture later costs the writing of its bytes, not a read of
// every line first.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Video {

struct YCbCrPicture {
    const uint8_t* plane[3] = {};    // Y', Cb, Cr
    ptrdiff_t stride[3] = {};        // bytes from one row to the next
    int chromaShiftX = 1;       // 1: one chroma sample per two pixels across
    int chromaShiftY = 1;       // 1: one chroma row per two rows
    int x = 0, y = 0;           // the shown picture inside the planes
    int width = 0, height = 0;
};

enum class PictureConverter { kReference, kSse2, kAvx2 };

// With the best form this processor has.
void ConvertPicture(const YCbCrPicture& picture, uint8_t* rgba, ptrdiff_t pitch);
void ConvertPictureReference(const YCbCrPicture& picture, uint8_t* rgba, ptrdiff_t pitch);
// False, and nothing written, when this processor lacks the form.
bool ConvertPictureWith(PictureConverter form, const YCbCrPicture& picture, uint8_t* rgba, ptrdiff_t pitch);
PictureConverter BestPictureConverter();

// Only the picture's rows firstRow to endRow - 1 (0 the top row shown),
// each written where the whole picture's conversion writes it (rgba is the
// top row's start): a picture converted a band of rows at a time, in any
// order, comes out as ConvertPicture makes it whole. Rows outside the
// picture are left out.
void ConvertPictureRows(const YCbCrPicture& picture, int firstRow, int endRow, uint8_t* rgba, ptrdiff_t pitch);
bool ConvertPictureRowsWith(PictureConverter form, const YCbCrPicture& picture, int firstRow, int endRow,
                            uint8_t* rgba, ptrdiff_t pitch);

} // namespace Video
