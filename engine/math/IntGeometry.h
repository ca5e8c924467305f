// Integer points and rectangles of screen and map coordinates (pixels, y
// growing downwards), and the plain record IntTriple. Scripts know the two
// types as "Point" and "Rect".
//
// IntRect keeps its edges in the order left, right, top, bottom but is built
// from (left, top, right, bottom). Nothing keeps left <= right. Three kinds of
// containment exist: Contains (edges included), PointInRect / PointInBounds
// (half-open) and ContainsStrict (edges excluded).
#pragma once
#include <cstdint>

namespace VyLib {

struct IntPos {
    int32_t x = 0;
    int32_t y = 0;

    IntPos() = default;
    IntPos(int32_t px, int32_t py) : x(px), y(py) {}

    void Clear() { x = y = 0; }
    void Set(int32_t px, int32_t py) { x = px; y = py; }
    IntPos Offset(int32_t dx, int32_t dy) const { return IntPos(x + dx, y + dy); }

    bool operator==(const IntPos& o) const { return x == o.x && y == o.y; }
    bool operator!=(const IntPos& o) const { return !(*this == o); }
};

struct IntRect {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    IntRect() = default;
    IntRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), right(r), top(t), bottom(b) {}

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    void Clear() { left = right = top = bottom = 0; }

    IntRect Offset(int32_t dx, int32_t dy) const { return IntRect(left + dx, top + dy, right + dx, bottom + dy); }
    IntRect OffsetBy(int32_t dx, int32_t dy) const { return Offset(dx, dy); }

    // Edges included.
    bool Contains(const IntPos& p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
    // Edges excluded.
    bool ContainsStrict(int32_t x, int32_t y) const { return left < x && x < right && top < y && y < bottom; }

    bool Equals(const IntRect& o) const {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }
    bool NotEquals(const IntRect& o) const { return !Equals(o); }
    bool operator==(const IntRect& o) const { return Equals(o); }
    bool operator!=(const IntRect& o) const { return !Equals(o); }
};

} // namespace VyLib

struct IntTriple {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;

    IntTriple() = default;
    IntTriple(int32_t pa, int32_t pb, int32_t pc) : a(pa), b(pb), c(pc) {}
};

VyLib::IntPos IntPosAdd(const VyLib::IntPos& a, const VyLib::IntPos& b);
bool IntPosEqual(const VyLib::IntPos& p, int32_t x, int32_t y);
// (a - b)^2 <= r^2 in integer arithmetic: the circle's edge is included.
bool WithinDistance(const VyLib::IntPos& a, const VyLib::IntPos& b, int32_t r);
// x first, then y: the order of points used as keys of ordered maps.
bool IntPosLess(const VyLib::IntPos& a, const VyLib::IntPos& b);

struct IntPosOrder {
    bool operator()(const VyLib::IntPos& a, const VyLib::IntPos& b) const { return IntPosLess(a, b); }
};

// Half-open: left <= x < right and top <= y < bottom.
bool PointInRect(int32_t x, int32_t y, const VyLib::IntRect& rect);
bool PointInBounds(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Rectangles that only touch do not intersect; out is untouched then.
bool IntersectRect(const VyLib::IntRect& a, const VyLib::IntRect& b, VyLib::IntRect& out);
