#include "Source/Video/PictureConversion.h"

#include <immintrin.h>

namespace Video {

namespace {

inline uint32_t PixelOf(int luma, int cb, int cr)
{
    const int c = 298 * (luma - 16) + 128;
    const int d = cb - 128;
    const int e = cr - 128;
    int r = (c + 409 * e) >> 8;
    int g = (c - 100 * d - 208 * e) >> 8;
    int b = (c + 516 * d) >> 8;
    r = r < 0 ? 0 : r > 255 ? 255 : r;
    g = g < 0 ? 0 : g > 255 ? 255 : g;
    b = b < 0 ? 0 : b > 255 ? 255 : b;
    // Bytes R, G, B, A in memory on this little-endian machine.
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 | 0xff000000u;
}

// Fixed point of the vector forms: a level is 32 units. A sample shifted up
// by 7 and taken through mulhi with k x 64 gives k / 256 of it in those
// units (k the reference's coefficient), rounded down; 516 does not fit a
// signed 16-bit factor and is taken as 256 (a shift) plus 260. Luma comes
// unpacked into the high byte (Y x 256, no shift) and goes through the
// unsigned mulhi with 298 x 32: floor(Y x 298 / 8) less 16 x 298 / 8 (a
// whole number) is the reference's floor((Y - 16) x 298 / 8), two steps
// fewer for every eight pixels.
constexpr short kLuma = 298 * 32;
constexpr short kLumaOffset = 16 * 298 / 8;
constexpr short kRedFromCr = 409 * 64;
constexpr short kGreenFromCb = -100 * 64;
constexpr short kGreenFromCr = -208 * 64;
constexpr short kBlueFromCb = 260 * 64;
constexpr short kHalfLevel = 16;

// A row from the vector form's first pixel on: chroma pointers at the
// sample of pixel 0. Returns the pixels written (a multiple of the step).
using RowFunction = int (*)(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width);

struct ChromaTerms128 {
    __m128i red, green, blue;
};

inline ChromaTerms128 ChromaTerms(__m128i cb16, __m128i cr16)
{
    const __m128i d = _mm_sub_epi16(cb16, _mm_set1_epi16(128));
    const __m128i e = _mm_sub_epi16(cr16, _mm_set1_epi16(128));
    const __m128i d7 = _mm_slli_epi16(d, 7), e7 = _mm_slli_epi16(e, 7);
    ChromaTerms128 t;
    t.red = _mm_mulhi_epi16(e7, _mm_set1_epi16(kRedFromCr));
    t.green = _mm_add_epi16(_mm_mulhi_epi16(d7, _mm_set1_epi16(kGreenFromCb)),
                            _mm_mulhi_epi16(e7, _mm_set1_epi16(kGreenFromCr)));
    t.blue = _mm_add_epi16(_mm_mulhi_epi16(d7, _mm_set1_epi16(kBlueFromCb)), _mm_slli_epi16(d, 5));
    return t;
}

// Eight pixels' luma (Y x 256 in 16 bits) with their chroma terms to three
// channels of 16-bit levels.
inline void Channels(__m128i y16, const ChromaTerms128& t, __m128i& r, __m128i& g, __m128i& b)
{
    const __m128i c =
        _mm_add_epi16(_mm_mulhi_epu16(y16, _mm_set1_epi16(kLuma)), _mm_set1_epi16(kHalfLevel - kLumaOffset));
    r = _mm_srai_epi16(_mm_add_epi16(c, t.red), 5);
    g = _mm_srai_epi16(_mm_add_epi16(c, t.green), 5);
    b = _mm_srai_epi16(_mm_add_epi16(c, t.blue), 5);
}

// A vector of output pixels stored: with Stream straight to memory past the
// caches (aligned addresses only), for a picture nobody reads before it has
// been written whole; it then costs the writing of its bytes, where a plain
// store first reads every line it writes into the cache.
template <bool Stream>
inline void Store(__m128i* at, __m128i pixels)
{
    if (Stream) _mm_stream_si128(at, pixels);
    else _mm_storeu_si128(at, pixels);
}

template <int ShiftX, bool Stream>
int RowSse2(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xff));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
        ChromaTerms128 lo, hi;
        if (ShiftX == 1) {
            const __m128i cb16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x / 2)), zero);
            const __m128i cr16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x / 2)), zero);
            // Terms once per chroma sample, then each for its two pixels.
            const ChromaTerms128 t = ChromaTerms(cb16, cr16);
            lo = {_mm_unpacklo_epi16(t.red, t.red), _mm_unpacklo_epi16(t.green, t.green),
                  _mm_unpacklo_epi16(t.blue, t.blue)};
            hi = {_mm_unpackhi_epi16(t.red, t.red), _mm_unpackhi_epi16(t.green, t.green),
                  _mm_unpackhi_epi16(t.blue, t.blue)};
        } else {
            const __m128i cb8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x));
            const __m128i cr8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x));
            lo = ChromaTerms(_mm_unpacklo_epi8(cb8, zero), _mm_unpacklo_epi8(cr8, zero));
            hi = ChromaTerms(_mm_unpackhi_epi8(cb8, zero), _mm_unpackhi_epi8(cr8, zero));
        }
        __m128i rLo, gLo, bLo, rHi, gHi, bHi;
        Channels(_mm_unpacklo_epi8(zero, y8), lo, rLo, gLo, bLo);
        Channels(_mm_unpackhi_epi8(zero, y8), hi, rHi, gHi, bHi);
        const __m128i r = _mm_packus_epi16(rLo, rHi);
        const __m128i g = _mm_packus_epi16(gLo, gHi);
        const __m128i b = _mm_packus_epi16(bLo, bHi);
        const __m128i rgLo = _mm_unpacklo_epi8(r, g), rgHi = _mm_unpackhi_epi8(r, g);
        const __m128i baLo = _mm_unpacklo_epi8(b, opaque), baHi = _mm_unpackhi_epi8(b, opaque);
        __m128i* o = reinterpret_cast<__m128i*>(out + static_cast<ptrdiff_t>(x) * 4);
        Store<Stream>(o, _mm_unpacklo_epi16(rgLo, baLo));
        Store<Stream>(o + 1, _mm_unpackhi_epi16(rgLo, baLo));
        Store<Stream>(o + 2, _mm_unpacklo_epi16(rgHi, baHi));
        Store<Stream>(o + 3, _mm_unpackhi_epi16(rgHi, baHi));
    }
    return x;
}

// The same arithmetic 32 pixels a step. The 256-bit unpacks work within
// each 128-bit half, so after them a register holds pixels 0-7 and 16-23
// (or 8-15 and 24-31); the last step puts the halves back in order.
struct ChromaTerms256 {
    __m256i red, green, blue;
};

__attribute__((target("avx2"))) inline ChromaTerms256 ChromaTerms(__m256i cb16, __m256i cr16)
{
    const __m256i d = _mm256_sub_epi16(cb16, _mm256_set1_epi16(128));
    const __m256i e = _mm256_sub_epi16(cr16, _mm256_set1_epi16(128));
    const __m256i d7 = _mm256_slli_epi16(d, 7), e7 = _mm256_slli_epi16(e, 7);
    ChromaTerms256 t;
    t.red = _mm256_mulhi_epi16(e7, _mm256_set1_epi16(kRedFromCr));
    t.green = _mm256_add_epi16(_mm256_mulhi_epi16(d7, _mm256_set1_epi16(kGreenFromCb)),
                               _mm256_mulhi_epi16(e7, _mm256_set1_epi16(kGreenFromCr)));
    t.blue = _mm256_add_epi16(_mm256_mulhi_epi16(d7, _mm256_set1_epi16(kBlueFromCb)), _mm256_slli_epi16(d, 5));
    return t;
}

__attribute__((target("avx2"))) inline void Channels(__m256i y16, const ChromaTerms256& t, __m256i& r, __m256i& g,
                                                     __m256i& b)
{
    const __m256i c = _mm256_add_epi16(_mm256_mulhi_epu16(y16, _mm256_set1_epi16(kLuma)),
                                       _mm256_set1_epi16(kHalfLevel - kLumaOffset));
    r = _mm256_srai_epi16(_mm256_add_epi16(c, t.red), 5);
    g = _mm256_srai_epi16(_mm256_add_epi16(c, t.green), 5);
    b = _mm256_srai_epi16(_mm256_add_epi16(c, t.blue), 5);
}

// The chroma terms of 32 pixels from x on: pixels 0-7 | 16-23 in `lo`,
// 8-15 | 24-31 in `hi`, as the luma's unpacks put them.
template <int ShiftX>
__attribute__((target("avx2"))) inline void ChromaTerms32(const uint8_t* cb, const uint8_t* cr, int x,
                                                          ChromaTerms256& lo, ChromaTerms256& hi)
{
    if (ShiftX == 1) {
        // Sixteen samples in order; unpacking each with itself gives
        // pixels 0-7 | 16-23 and 8-15 | 24-31, as the luma's unpacks do.
        const __m256i cb16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x / 2)));
        const __m256i cr16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x / 2)));
        const ChromaTerms256 t = ChromaTerms(cb16, cr16);
        lo = {_mm256_unpacklo_epi16(t.red, t.red), _mm256_unpacklo_epi16(t.green, t.green),
              _mm256_unpacklo_epi16(t.blue, t.blue)};
        hi = {_mm256_unpackhi_epi16(t.red, t.red), _mm256_unpackhi_epi16(t.green, t.green),
              _mm256_unpackhi_epi16(t.blue, t.blue)};
    } else {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i cb8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb + x));
        const __m256i cr8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr + x));
        lo = ChromaTerms(_mm256_unpacklo_epi8(cb8, zero), _mm256_unpacklo_epi8(cr8, zero));
        hi = ChromaTerms(_mm256_unpackhi_epi8(cb8, zero), _mm256_unpackhi_epi8(cr8, zero));
    }
}

template <bool Stream>
__attribute__((target("avx2"))) inline void Store(__m256i* at, __m256i pixels)
{
    if (Stream) _mm256_stream_si256(at, pixels);
    else _mm256_storeu_si256(at, pixels);
}

// 32 pixels of luma with their chroma terms to 128 bytes of RGBA.
template <bool Stream>
__attribute__((target("avx2"))) inline void Pixels32(const uint8_t* luma, const ChromaTerms256& lo,
                                                     const ChromaTerms256& hi, uint8_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xff));
    const __m256i y8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma));
    __m256i rLo, gLo, bLo, rHi, gHi, bHi;
    Channels(_mm256_unpacklo_epi8(zero, y8), lo, rLo, gLo, bLo);
    Channels(_mm256_unpackhi_epi8(zero, y8), hi, rHi, gHi, bHi);
    const __m256i r = _mm256_packus_epi16(rLo, rHi);
    const __m256i g = _mm256_packus_epi16(gLo, gHi);
    const __m256i b = _mm256_packus_epi16(bLo, bHi);
    const __m256i rgLo = _mm256_unpacklo_epi8(r, g), rgHi = _mm256_unpackhi_epi8(r, g);
    const __m256i baLo = _mm256_unpacklo_epi8(b, opaque), baHi = _mm256_unpackhi_epi8(b, opaque);
    const __m256i p0 = _mm256_unpacklo_epi16(rgLo, baLo);   // pixels 0-3 | 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(rgLo, baLo);   // 4-7 | 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(rgHi, baHi);   // 8-11 | 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(rgHi, baHi);   // 12-15 | 28-31
    __m256i* o = reinterpret_cast<__m256i*>(out);
    Store<Stream>(o, _mm256_permute2x128_si256(p0, p1, 0x20));
    Store<Stream>(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    Store<Stream>(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    Store<Stream>(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
}

template <int ShiftX, bool Stream>
__attribute__((target("avx2"))) int RowAvx2(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                                            int width)
{
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        ChromaTerms256 lo, hi;
        ChromaTerms32<ShiftX>(cb, cr, x, lo, hi);
        Pixels32<Stream>(luma + x, lo, hi, out + static_cast<ptrdiff_t>(x) * 4);
    }
    return x;
}

// Two rows that share their chroma row: its terms once for both.
template <int ShiftX, bool Stream>
__attribute__((target("avx2"))) int RowPairAvx2(const uint8_t* luma, const uint8_t* luma2, const uint8_t* cb,
                                                const uint8_t* cr, uint8_t* out, uint8_t* out2, int width)
{
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        ChromaTerms256 lo, hi;
        ChromaTerms32<ShiftX>(cb, cr, x, lo, hi);
        Pixels32<Stream>(luma + x, lo, hi, out + static_cast<ptrdiff_t>(x) * 4);
        Pixels32<Stream>(luma2 + x, lo, hi, out2 + static_cast<ptrdiff_t>(x) * 4);
    }
    return x;
}

using RowPairFunction = int (*)(const uint8_t* luma, const uint8_t* luma2, const uint8_t* cb, const uint8_t* cr,
                                uint8_t* out, uint8_t* out2, int width);

// Rows [first, end) of the picture.
void ConvertRows(const YCbCrPicture& p, int first, int end, uint8_t* rgba, ptrdiff_t pitch, RowFunction rows,
                 RowPairFunction pairs = nullptr)
{
    const int sx = p.chromaShiftX, sy = p.chromaShiftY;
    auto tail = [&](int from, const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint8_t* out) {
        uint32_t* pixels = reinterpret_cast<uint32_t*>(out);
        for (int x = from; x < p.width; ++x) pixels[x] = PixelOf(luma[x], cb[x >> sx], cr[x >> sx]);
    };
    for (int y = first; y < end;) {
        const ptrdiff_t row = p.y + y, chromaRow = row >> sy;
        const uint8_t* luma = p.plane[0] + row * p.stride[0] + p.x;
        const uint8_t* cb = p.plane[1] + chromaRow * p.stride[1] + (p.x >> sx);
        const uint8_t* cr = p.plane[2] + chromaRow * p.stride[2] + (p.x >> sx);
        uint8_t* out = rgba + static_cast<ptrdiff_t>(y) * pitch;
        // An even row and the next share a halved chroma row.
        if (pairs && sy == 1 && (row & 1) == 0 && y + 1 < end) {
            const uint8_t* luma2 = luma + p.stride[0];
            uint8_t* out2 = out + pitch;
            const int x = pairs(luma, luma2, cb, cr, out, out2, p.width);
            tail(x, luma, cb, cr, out);
            tail(x, luma2, cb, cr, out2);
            y += 2;
            continue;
        }
        tail(rows(luma, cb, cr, out, p.width), luma, cb, cr, out);
        ++y;
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

void ReferenceRows(const YCbCrPicture& p, int first, int end, uint8_t* rgba, ptrdiff_t pitch)
{
    const int sx = p.chromaShiftX, sy = p.chromaShiftY;
    for (int y = first; y < end; ++y) {
        const ptrdiff_t row = p.y + y, chromaRow = row >> sy;
        const uint8_t* luma = p.plane[0] + row * p.stride[0];
        const uint8_t* cb = p.plane[1] + chromaRow * p.stride[1];
        const uint8_t* cr = p.plane[2] + chromaRow * p.stride[2];
        uint32_t* out = reinterpret_cast<uint32_t*>(rgba + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < p.width; ++x) {
            const int at = p.x + x;
            out[x] = PixelOf(luma[at], cb[at >> sx], cr[at >> sx]);
        }
    }
}

} // namespace

void ConvertPictureReference(const YCbCrPicture& p, uint8_t* rgba, ptrdiff_t pitch)
{
    ReferenceRows(p, 0, p.height, rgba, pitch);
}

bool ConvertPictureRowsWith(PictureConverter form, const YCbCrPicture& p, int first, int end, uint8_t* rgba,
                            ptrdiff_t pitch)
{
    if (form == PictureConverter::kAvx2 && !HasAvx2()) return false;
    first = first < 0 ? 0 : first;
    end = end > p.height ? p.height : end;
    if (first >= end) return true;
    // The vector rows start on a whole chroma sample: a picture that begins
    // half-way through one takes the reference.
    const bool whole = p.chromaShiftX == 0 || (p.chromaShiftX == 1 && (p.x & 1) == 0);
    // Every row's vector part starts on a vector boundary: stored past the
    // caches, then fenced so that the bytes stand before anyone is told.
    auto aligned = [&](uintptr_t bytes) {
        return reinterpret_cast<uintptr_t>(rgba) % bytes == 0 && static_cast<uintptr_t>(pitch) % bytes == 0;
    };
    switch (form) {
    case PictureConverter::kReference: ReferenceRows(p, first, end, rgba, pitch); return true;
    case PictureConverter::kSse2:
        if (!whole) ReferenceRows(p, first, end, rgba, pitch);
        else if (aligned(16)) ConvertRows(p, first, end, rgba, pitch, p.chromaShiftX ? RowSse2<1, true> : RowSse2<0, true>);
        else ConvertRows(p, first, end, rgba, pitch, p.chromaShiftX ? RowSse2<1, false> : RowSse2<0, false>);
        break;
    case PictureConverter::kAvx2:
        if (!whole) ReferenceRows(p, first, end, rgba, pitch);
        else if (aligned(32) && p.chromaShiftX)
            ConvertRows(p, first, end, rgba, pitch, RowAvx2<1, true>, RowPairAvx2<1, true>);
        else if (aligned(32))
            ConvertRows(p, first, end, rgba, pitch, RowAvx2<0, true>, RowPairAvx2<0, true>);
        else if (p.chromaShiftX)
            ConvertRows(p, first, end, rgba, pitch, RowAvx2<1, false>, RowPairAvx2<1, false>);
        else
            ConvertRows(p, first, end, rgba, pitch, RowAvx2<0, false>, RowPairAvx2<0, false>);
        break;
    }
    _mm_sfence();
    return true;
}

bool ConvertPictureWith(PictureConverter form, const YCbCrPicture& p, uint8_t* rgba, ptrdiff_t pitch)
{
    return ConvertPictureRowsWith(form, p, 0, p.height, rgba, pitch);
}

PictureConverter BestPictureConverter() { return HasAvx2() ? PictureConverter::kAvx2 : PictureConverter::kSse2; }

void ConvertPictureRows(const YCbCrPicture& picture, int firstRow, int endRow, uint8_t* rgba, ptrdiff_t pitch)
{
    static const PictureConverter best = BestPictureConverter();
    ConvertPictureRowsWith(best, picture, firstRow, endRow, rgba, pitch);
}

void ConvertPicture(const YCbCrPicture& picture, uint8_t* rgba, ptrdiff_t pitch)
{
    ConvertPictureRows(picture, 0, picture.height, rgba, pitch);
}

} // namespace Video
