/*
 * Plain integer arithmetic on points and rectangles: sums, comparison, ordering, distance,
 * containment and overlap. The functions keep no state. PointInRect hands its edges to
 * PointInBounds, so both share one half-open test, and WithinDistance compares squares, which
 * needs no square root.
 */
#include "engine/math/IntGeometry.h"

#include <cstdint>

using VyLib::IntPos;
using VyLib::IntRect;

IntPos IntPosAdd(const IntPos& a, const IntPos& b)
{
    return IntPos(a.x + b.x, a.y + b.y);
}

bool IntPosEqual(const IntPos& p, int32_t x, int32_t y)
{
    return p.x == x && p.y == y;
}

namespace {

uint64_t SquareOfDifference(int32_t a, int32_t b)
{
    const int64_t d = static_cast<int64_t>(a) - b;
    // The square is formed unsigned: for the largest difference, 4294967295, it fits 64 bits
    // unsigned but not signed.
    const uint64_t magnitude = static_cast<uint64_t>(d < 0 ? -d : d);
    return magnitude * magnitude;
}

} // namespace

bool WithinDistance(const IntPos& a, const IntPos& b, int32_t r)
{
    // Exact for every int32 input: a difference needs 33 bits and its square
    // 64, so each square is checked against r^2 (at most 2^62) before the two
    // are added.
    const uint64_t dx2 = SquareOfDifference(a.x, b.x);
    const uint64_t dy2 = SquareOfDifference(a.y, b.y);
    // Squaring drops the sign, so r = -5 works like r = 5.
    const uint64_t r2 = SquareOfDifference(r, 0);
    if (dx2 > r2 || dy2 > r2) {
        return false;
    }
    return dx2 + dy2 <= r2;
}

bool IntPosLess(const IntPos& a, const IntPos& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

bool PointInRect(int32_t x, int32_t y, const IntRect& rect)
{
    return PointInBounds(x, y, rect.left, rect.top, rect.right, rect.bottom);
}

bool PointInBounds(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return left <= x && x < right && top <= y && y < bottom;
}

bool IntersectRect(const IntRect& a, const IntRect& b, IntRect& out)
{
    if (a.left >= b.right || b.left >= a.right || a.top >= b.bottom || b.top >= a.bottom) {
        return false;
    }
    // The new rectangle is complete before the assignment, so out may be the same object as a or
    // b.
    out = IntRect(a.left > b.left ? a.left : b.left,
                  a.top > b.top ? a.top : b.top,
                  a.right < b.right ? a.right : b.right,
                  a.bottom < b.bottom ? a.bottom : b.bottom);
    return true;
}
