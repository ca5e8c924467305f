#include "engine/graphics/SpriteVertices.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace {

// OGRE's GL colour element is ABGR: red in the lowest byte.
inline uint32_t ToAbgr(uint32_t argb)
{
    return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

inline bool Rotated(const SpriteRecord& s) { return std::fabs(s.angle) >= 0.001; }

// The six vertices of a turned sprite at v; k is the viewport's height over
// its width. Out of line: the upright path stays small enough to inline.
__attribute__((noinline)) void WriteTurnedSprite(const SpriteRecord& s, SpriteVertex* v, double k)
{
    const uint32_t colour = ToAbgr(s.colour);
    const float z = s.z;
    const float u1 = static_cast<float>(s.tx1), v1 = static_cast<float>(s.ty1);
    const float u2 = static_cast<float>(s.tx2), v2 = static_cast<float>(s.ty2);
    // Corners: a top-left, b top-right, c bottom-left, d bottom-right.
    double ax = s.x1, ay = s.y1, bx = s.x2, by = s.y1, cx = s.x1, cy = s.y2, dx = s.x2, dy = s.y2;
    // Rotate where one unit of x and one of y * k cover equal pixels, so the
    // picture keeps its proportions on a non-square screen.
    const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) * k / 2;
    const double cs = std::cos(s.angle), sn = std::sin(s.angle);
    auto rotate = [&](double& x, double& y) {
        const double px = x - mx, py = y * k - my;
        x = px * cs - py * sn + mx;
        y = (px * sn + py * cs + my) / k;
    };
    rotate(ax, ay);
    rotate(bx, by);
    rotate(cx, cy);
    rotate(dx, dy);
    const auto f = [](double value) { return static_cast<float>(value); };
    v[0] = {f(cx), f(cy), z, colour, u1, v2};
    v[1] = {f(bx), f(by), z, colour, u2, v1};
    v[2] = {f(ax), f(ay), z, colour, u1, v1};
    v[3] = {f(cx), f(cy), z, colour, u1, v2};
    v[4] = {f(bx), f(by), z, colour, u2, v1};
    v[5] = {f(dx), f(dy), z, colour, u2, v2};
}

// The six vertices of an upright sprite at v. Its 144 bytes are nine rows
// of four 32-bit values, each a shuffle of three: the corners (x1, y1, x2,
// y2), the texture coordinates (u1, v1, u2, v2) and (z, colour, z, colour);
// nine wide stores instead of one or two per value. The conversions round
// as the scalar ones do, so the vertices are the same bit for bit.
#ifdef __SSE2__
inline __attribute__((always_inline)) void WriteUprightSprite(const SpriteRecord& s, SpriteVertex* v)
{
    static_assert(offsetof(SpriteRecord, y1) == offsetof(SpriteRecord, x1) + 8 &&
                      offsetof(SpriteRecord, y2) == offsetof(SpriteRecord, x2) + 8 &&
                      offsetof(SpriteRecord, ty1) == offsetof(SpriteRecord, tx1) + 8 &&
                      offsetof(SpriteRecord, ty2) == offsetof(SpriteRecord, tx2) + 8,
                  "the corners and texture coordinates are pairs of doubles");
    const __m128 p = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(&s.x1)), _mm_cvtpd_ps(_mm_loadu_pd(&s.x2)));
    const __m128 t = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(&s.tx1)), _mm_cvtpd_ps(_mm_loadu_pd(&s.tx2)));
    const __m128 zc0 = _mm_unpacklo_ps(_mm_set_ss(s.z), _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(ToAbgr(s.colour)))));
    const __m128 zc = _mm_movelh_ps(zc0, zc0);
    float* out = &v->x;
    // (x1 y2 z c) (u1 v2 x2 y1) (z c u2 v1): the first vertex and most of the second.
    _mm_storeu_ps(out + 0, _mm_shuffle_ps(p, zc, _MM_SHUFFLE(1, 0, 3, 0)));
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(t, p, _MM_SHUFFLE(1, 2, 3, 0)));
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(zc, t, _MM_SHUFFLE(1, 2, 1, 0)));
    // (x1 y1 z c) (u1 v1 x1 y2) (z c u1 v2)
    _mm_storeu_ps(out + 12, _mm_shuffle_ps(p, zc, _MM_SHUFFLE(1, 0, 1, 0)));
    _mm_storeu_ps(out + 16, _mm_shuffle_ps(t, p, _MM_SHUFFLE(3, 0, 1, 0)));
    _mm_storeu_ps(out + 20, _mm_shuffle_ps(zc, t, _MM_SHUFFLE(3, 0, 1, 0)));
    // (x2 y1 z c) (u2 v1 x2 y2) (z c u2 v2)
    _mm_storeu_ps(out + 24, _mm_shuffle_ps(p, zc, _MM_SHUFFLE(1, 0, 1, 2)));
    _mm_storeu_ps(out + 28, _mm_shuffle_ps(t, p, _MM_SHUFFLE(3, 2, 1, 2)));
    _mm_storeu_ps(out + 32, _mm_shuffle_ps(zc, t, _MM_SHUFFLE(3, 2, 1, 0)));
}
#else
inline void WriteUprightSprite(const SpriteRecord& s, SpriteVertex* v)
{
    const uint32_t colour = ToAbgr(s.colour);
    const float z = s.z;
    const float u1 = static_cast<float>(s.tx1), v1 = static_cast<float>(s.ty1);
    const float u2 = static_cast<float>(s.tx2), v2 = static_cast<float>(s.ty2);
    const float x1 = static_cast<float>(s.x1), y1 = static_cast<float>(s.y1);
    const float x2 = static_cast<float>(s.x2), y2 = static_cast<float>(s.y2);
    // (x1, y2), (x2, y1), (x1, y1) and (x1, y2), (x2, y1), (x2, y2).
    v[0] = {x1, y2, z, colour, u1, v2};
    v[1] = {x2, y1, z, colour, u2, v1};
    v[2] = {x1, y1, z, colour, u1, v1};
    v[3] = {x1, y2, z, colour, u1, v2};
    v[4] = {x2, y1, z, colour, u2, v1};
    v[5] = {x2, y2, z, colour, u2, v2};
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZOLT_WIDE_STORES 1
// The same nine rows written as four 32-byte stores and one of 16 where the
// processor has them: the fill is bound by its stores.
__attribute__((target("avx"))) inline void WriteUprightSpriteWide(const SpriteRecord& s, SpriteVertex* v)
{
    const __m128 p = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(&s.x1)), _mm_cvtpd_ps(_mm_loadu_pd(&s.x2)));
    const __m128 t = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(&s.tx1)), _mm_cvtpd_ps(_mm_loadu_pd(&s.tx2)));
    const __m128 zc0 = _mm_unpacklo_ps(_mm_set_ss(s.z), _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(ToAbgr(s.colour)))));
    const __m128 zc = _mm_movelh_ps(zc0, zc0);
    float* out = &v->x;
    _mm256_storeu_ps(out + 0, _mm256_set_m128(_mm_shuffle_ps(t, p, _MM_SHUFFLE(1, 2, 3, 0)),
                                              _mm_shuffle_ps(p, zc, _MM_SHUFFLE(1, 0, 3, 0))));
    _mm256_storeu_ps(out + 8, _mm256_set_m128(_mm_shuffle_ps(p, zc, _MM_SHUFFLE(1, 0, 1, 0)),
                                              _mm_shuffle_ps(zc, t, _MM_SHUFFLE(1, 2, 1, 0))));
    _mm256_storeu_ps(out + 16, _mm256_set_m128(_mm_shuffle_ps(zc, t, _MM_SHUFFLE(3, 0, 1, 0)),
                                               _mm_shuffle_ps(t, p, _MM_SHUFFLE(3, 0, 1, 0))));
    _mm256_storeu_ps(out + 24, _mm256_set_m128(_mm_shuffle_ps(t, p, _MM_SHUFFLE(3, 2, 1, 2)),
                                               _mm_shuffle_ps(p, zc, _MM_SHUFFLE(1, 0, 1, 2))));
    _mm_storeu_ps(out + 32, _mm_shuffle_ps(zc, t, _MM_SHUFFLE(3, 2, 1, 0)));
}
#endif

// The six vertices of a sprite at v; Wide: with the 32-byte stores (only
// inside a function built for them).
template <bool Wide>
inline __attribute__((always_inline)) void WriteSprite(const SpriteRecord& s, SpriteVertex* v, double k)
{
    if (Rotated(s)) {
        WriteTurnedSprite(s, v, k);
        return;
    }
#ifdef ZOLT_WIDE_STORES
    if constexpr (Wide) {
        WriteUprightSpriteWide(s, v);
        return;
    }
#endif
    WriteUprightSprite(s, v);
}

// What a sprite covers in clip coordinates; a turned one is bounded by the
// circle its corners turn on.
struct Extent {
    double left, right, bottom, top;
};

Extent ExtentOf(const SpriteRecord& s, double k)
{
    Extent e{std::min(s.x1, s.x2), std::max(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.y1, s.y2)};
    if (!Rotated(s)) return e;
    const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
    const double hw = (e.right - e.left) / 2, hh = (e.top - e.bottom) / 2 * k;
    const double r = std::sqrt(hw * hw + hh * hh);
    return Extent{mx - r, mx + r, my - r / k, my + r / k};
}

inline bool Overlap(const SpriteBatch& b, const Extent& e)
{
    return e.left < b.right && b.left < e.right && e.bottom < b.top && b.bottom < e.top;
}

inline void Grow(SpriteBatch& b, const Extent& e)
{
    b.left = std::min(b.left, e.left);
    b.right = std::max(b.right, e.right);
    b.bottom = std::min(b.bottom, e.bottom);
    b.top = std::max(b.top, e.top);
}

// Writes the run of sprites from `first` on that share its texture and
// blend mode, in the list's order; returns the index after the run.
template <bool Wide>
inline size_t WriteRun(const std::vector<SpriteRecord>& list, size_t first, SpriteVertex* v, double k)
{
    const SpriteRecord* const begin = list.data();
    const SpriteRecord* const last = begin + list.size();
    const uint32_t texture = begin[first].texture;
    const uint8_t blend = begin[first].blendMode;
    const SpriteRecord* s = begin + first;
    SpriteVertex* out = v + first * 6;
    do {
        WriteSprite<Wide>(*s, out, k);
        ++s;
        out += 6;
    } while (s != last && s->texture == texture && s->blendMode == blend);
    return static_cast<size_t>(s - begin);
}

template <bool Wide>
size_t FillRuns(const std::vector<SpriteRecord>& list, SpriteVertex* v, std::vector<SpriteBatch>& batches, double k)
{
    for (size_t i = 0; i < list.size();) {
        const size_t end = WriteRun<Wide>(list, i, v, k);
        batches.push_back(SpriteBatch{list[i].texture, list[i].blendMode, static_cast<uint32_t>((end - i) * 6)});
        i = end;
    }
    return list.size() * 6;
}

// The extent of a batch, worked out from its run of sprites when a sprite
// first looks across it or joins it out of its run.
void Measure(const std::vector<SpriteRecord>& list, std::vector<SpriteBatch>& batches, SpriteBatchWork& work,
             size_t b, double k)
{
    if (work.measured[b]) return;
    SpriteBatch& batch = batches[b];
    const Extent e = ExtentOf(list[work.runStart[b]], k);
    batch.left = e.left, batch.right = e.right, batch.bottom = e.bottom, batch.top = e.top;
    for (size_t i = work.runStart[b] + 1; i < work.runEnd[b]; ++i) Grow(batch, ExtentOf(list[i], k));
    work.measured[b] = true;
}

// The nearest of the last batches with the sprite's texture and blend mode
// when no batch after it lies under the sprite; SIZE_MAX when none.
size_t EarlierBatch(const std::vector<SpriteRecord>& list, std::vector<SpriteBatch>& batches,
                    SpriteBatchWork& work, const SpriteRecord& s, const Extent& e, double k)
{
    const size_t stop = batches.size() > SpriteBatchWork::kLookBack ? batches.size() - SpriteBatchWork::kLookBack : 0;
    size_t found = SIZE_MAX;
    for (size_t b = batches.size(); b > stop; --b)
        if (batches[b - 1].texture == s.texture && batches[b - 1].blendMode == s.blendMode) {
            found = b - 1;
            break;
        }
    if (found == SIZE_MAX) return found;
    for (size_t b = found + 1; b < batches.size(); ++b) {
        Measure(list, batches, work, b, k);
        if (Overlap(batches[b], e)) return SIZE_MAX;
    }
    return found;
}

template <bool Wide>
size_t FillMerged(const std::vector<SpriteRecord>& list, SpriteVertex* v, std::vector<SpriteBatch>& batches,
                  SpriteBatchWork& work, double k)
{
    // Until a sprite joins an earlier batch, batches are runs and the
    // vertices go out in the list's order. From the first that does, the
    // batch of each sprite is noted, and the vertices from the first batch
    // that took a later sprite on are written again in batch order at the end.
    work.runStart.clear();
    work.runEnd.clear();
    work.measured.clear();
    size_t firstMoved = SIZE_MAX;   // the earliest batch that took a later sprite
    size_t reorderFrom = SIZE_MAX;  // the first sprite whose batch is noted
    const size_t n = list.size();
    for (size_t i = 0; i < n;) {
        const SpriteRecord& s = list[i];
        const Extent e = ExtentOf(s, k);
        const size_t into = EarlierBatch(list, batches, work, s, e, k);
        if (into != SIZE_MAX) {
            Measure(list, batches, work, into, k);
            Grow(batches[into], e);
            batches[into].vertexCount += 6;
            if (reorderFrom == SIZE_MAX) {
                reorderFrom = i;
                work.batchOf.clear();
            }
            // A later sprite may join a batch before the first one that took
            // a sprite: the rewrite starts at the earliest.
            firstMoved = std::min(firstMoved, into);
            work.batchOf.push_back(static_cast<uint32_t>(into));
            ++i;
            continue;
        }
        // A new batch, with the run of sprites that follow of its texture
        // and blend mode: the hot loop, as a plain fill.
        const size_t b = batches.size();
        size_t end = i;
        if (reorderFrom == SIZE_MAX) {
            end = WriteRun<Wide>(list, i, v, k);
        } else {
            do {
                work.batchOf.push_back(static_cast<uint32_t>(b));
                ++end;
            } while (end < n && list[end].texture == s.texture && list[end].blendMode == s.blendMode);
        }
        batches.push_back(SpriteBatch{s.texture, s.blendMode, static_cast<uint32_t>((end - i) * 6)});
        work.runStart.push_back(static_cast<uint32_t>(i));
        work.runEnd.push_back(static_cast<uint32_t>(end));
        work.measured.push_back(false);
        i = end;
    }
    if (firstMoved == SIZE_MAX) return n * 6;
    // Written again from the first batch that took a later sprite: each
    // batch's sprites in the list's order, the batches one after the other.
    work.next.assign(batches.size(), 0);
    size_t at = work.runStart[firstMoved] * size_t(6);
    for (size_t b = firstMoved; b < batches.size(); ++b) {
        work.next[b] = at;
        at += batches[b].vertexCount;
    }
    // Before reorderFrom the sprites lie in their batches' runs.
    size_t run = firstMoved;
    for (size_t i = work.runStart[firstMoved]; i < n; ++i) {
        size_t b = 0;
        if (i < reorderFrom) {
            while (work.runEnd[run] <= i) ++run;
            b = run;
        } else {
            b = work.batchOf[i - reorderFrom];
        }
        WriteSprite<Wide>(list[i], v + work.next[b], k);
        work.next[b] += 6;
    }
    return n * 6;
}

size_t FillNarrow(const std::vector<SpriteRecord>& list, SpriteVertex* v, std::vector<SpriteBatch>& batches,
                  SpriteBatchWork* merge, double k)
{
    return merge ? FillMerged<false>(list, v, batches, *merge, k) : FillRuns<false>(list, v, batches, k);
}

#ifdef ZOLT_WIDE_STORES
// Built for the 32-byte stores, with everything it calls inlined into it.
__attribute__((target("avx"), flatten)) size_t FillWide(const std::vector<SpriteRecord>& list, SpriteVertex* v,
                                                        std::vector<SpriteBatch>& batches, SpriteBatchWork* merge,
                                                        double k)
{
    return merge ? FillMerged<true>(list, v, batches, *merge, k) : FillRuns<true>(list, v, batches, k);
}

bool HasWideStores()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

const bool kHasWideStores = HasWideStores();
#endif

} // namespace

size_t FillSpriteVertices(const std::vector<SpriteRecord>& list, SpriteVertex* v, std::vector<SpriteBatch>& batches,
                          int32_t viewportWidth, int32_t viewportHeight, SpriteBatchWork* merge)
{
    batches.clear();
    // Height over width of the pixels drawn into, whatever size the window
    // was asked for: a full-screen or resized window has its own.
    const double k =
        viewportWidth > 0 && viewportHeight > 0 ? static_cast<double>(viewportHeight) / viewportWidth : 1.0;
#ifdef ZOLT_WIDE_STORES
    if (kHasWideStores) return FillWide(list, v, batches, merge, k);
#endif
    return FillNarrow(list, v, batches, merge, k);
}
