#include "engine/math/GameMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Random.h"

using VyLib::IntPos;

namespace {

constexpr float kFivePiOverEight = 1.9634954f;
constexpr float kAnglesEqualTolerance = 0.0001f;

FlagValueReader g_flagValueReader = nullptr;

int ClampToInt(int64_t value)
{
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

} // namespace

float DirectionToAngle(int code)
{
    return static_cast<float>(static_cast<int64_t>(code) - 2) * kPiOver4;
}

int AngleToDirection(float angle)
{
    const float q = std::floor((angle + kFivePiOverEight) / kPiOver4);
    // Not a number and the infinities have no sector; they face down. fmod
    // keeps huge angles exact where a conversion to int would overflow.
    if (!std::isfinite(q)) {
        return 0;
    }
    float sector = std::fmod(q, 8.0f);
    if (sector < 0.0f) {
        sector += 8.0f;
    }
    return static_cast<int>(sector);
}

float AngleBetweenPoints(const IntPos& p1, const IntPos& p2)
{
    const int64_t dy = static_cast<int64_t>(p2.y) - p1.y;
    const int64_t dx = static_cast<int64_t>(p1.x) - p2.x;
    return std::atan2(static_cast<float>(dy), static_cast<float>(dx));
}

float AngleDifference(float a, float b)
{
    float d = a - b;
    // Far outside one turn the stepwise reduction would take too long (and
    // never end once the steps vanish in rounding); fmod is exact there.
    if (std::fabs(d) > 64.0f * kPi || !std::isfinite(d)) {
        d = std::fmod(d, kTwoPi);
    }
    while (d > kPi) {
        d -= kTwoPi;
    }
    while (d < -kPi) {
        d += kTwoPi;
    }
    return d;
}

bool AnglesEqual(float a, float b)
{
    return std::fabs(AngleDifference(a, b)) < kAnglesEqualTolerance;
}

int DirectionOfPoint(const IntPos& point, const IntPos& centre, int half)
{
    const int64_t left = static_cast<int64_t>(centre.x) - half;
    const int64_t right = static_cast<int64_t>(centre.x) + half;
    const int64_t top = static_cast<int64_t>(centre.y) - half;
    const int64_t bottom = static_cast<int64_t>(centre.y) + half;

    if (point.x < left || point.x > right) {
        const int side = point.x < left ? 6 : 2;
        const int towardsUp = point.x < left ? -1 : 1;
        if (point.y < top) {
            return side + towardsUp;
        }
        if (point.y > bottom) {
            return side - towardsUp;
        }
        return side;
    }
    if (point.y < top) {
        return 4;
    }
    if (point.y > bottom) {
        return 0;
    }
    return -1;
}

bool IsDiagonalDirection(int code)
{
    return code == 1 || code == 3 || code == 5 || code == 7;
}

int DirectionFromKeys(bool up, bool down, bool left, bool right)
{
    static const int kDirectionOfKeys[16] = { -1, 6, 2, -1, 4, 5, 3, 4, 0, 7, 1, 0, -1, 6, 2, -1 };
    const int index = (right ? 2 : 0) + (left ? 1 : 0) + (up ? 4 : 0) + (down ? 8 : 0);
    return kDirectionOfKeys[index];
}

IntPos OffsetInDirection(const IntPos& point, int code, int distance)
{
    static const int kStepX[8] = { 0, 1, 1, 1, 0, -1, -1, -1 };
    static const int kStepY[8] = { 1, 1, 0, -1, -1, -1, 0, 1 };
    if (code < 0 || code > 7) {
        return point;
    }
    return IntPos(point.x + kStepX[code] * distance, point.y + kStepY[code] * distance);
}

float CosF(float x)
{
    return std::cos(x);
}

float SinF(float x)
{
    return std::sin(x);
}

float AtanF(float x)
{
    return std::atan(x);
}

int RandomInt(int a, int b)
{
    const int64_t low = a < b ? a : b;
    const int64_t high = a < b ? b : a;
    // The span of two extreme ints does not fit an int. As with the C
    // library's generator the game was tuned for, a span wider than 32768
    // only reaches its lowest 32768 values.
    const int64_t span = high - low + 1;
    return static_cast<int>(low + Sys::Rand() % span);
}

int RandomIntInPercentRange(int a, int b, int pMin, int pMax)
{
    const int64_t width = static_cast<int64_t>(b) - a;
    const int64_t low = a + width * pMin / 100;
    const int64_t high = a + width * pMax / 100;
    return RandomInt(ClampToInt(low), ClampToInt(high));
}

int Clamp(int lo, int value, int hi)
{
    if (value > hi) {
        return hi;
    }
    if (value < lo) {
        return lo;
    }
    return value;
}

int LerpInt(int a, int b, float t)
{
    if (t > 1.0f) {
        return b;
    }
    if (t < 0.0f || std::isnan(t)) {
        return a;
    }
    const float value = static_cast<float>(a) + static_cast<float>(static_cast<int64_t>(b) - a) * t;
    // Float rounding may step just past an end (float(INT_MAX) is 2^31), and
    // a conversion out of range would be undefined.
    const double low = a < b ? a : b;
    const double high = a < b ? b : a;
    const double bounded = value < low ? low : (value > high ? high : static_cast<double>(value));
    return static_cast<int>(bounded);
}

void SetFlagValueReader(FlagValueReader reader)
{
    g_flagValueReader = reader;
}

int FlagValueOrConstant(int n)
{
    if (n >= 0 && n <= 999) {
        return g_flagValueReader ? g_flagValueReader(n) : 0;
    }
    return ~n;
}
