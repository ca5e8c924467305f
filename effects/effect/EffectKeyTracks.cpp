#include "effects/effect/EffectKeyTracks.h"

#include <algorithm>
#include <cmath>

namespace {

float Mix(float from, float to, double f) { return static_cast<float>(from + (to - from) * f); }

// The key pair around t for a track with at least two keys and
// first < t < last: p the last key at or before t, n the next one.
template <typename Key>
void Neighbours(const std::map<uint32_t, Key>& keys, uint32_t t, const Key*& p, const Key*& n)
{
    auto next = keys.upper_bound(t);
    n = &next->second;
    p = &std::prev(next)->second;
}

// The loop wrap of every keyed run (see WrapKeyedRun), for unsigned key
// times and for the signed scaled time of the colour track.
template <typename Time>
bool WrapLoop(Time lastTime, bool loop, Time& t, uint32_t& startTime)
{
    if (t <= lastTime) return true;
    if (!loop) return false;
    if (lastTime == 0) {
        // A track that ends at 0 has nothing to loop over: it shows its key.
        t = 0;
        return true;
    }
    const Time turns = (t - 1) / lastTime;
    t -= turns * lastTime;
    startTime += static_cast<uint32_t>(turns * lastTime);
    return true;
}

} // namespace

uint32_t ClampToClock(double ms)
{
    if (!(ms > 0.0)) return 0;
    return ms >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(ms);
}

uint32_t ScaledElapsed(uint32_t now, uint32_t startTime, float speed)
{
    return ClampToClock(double(now - startTime) * speed);
}

AlphaKey AlphaTrackAt(const std::map<uint32_t, AlphaKey>& keys, int64_t scaled)
{
    if (keys.empty()) return AlphaKey();
    const AlphaKey& first = keys.begin()->second;
    const AlphaKey& last = keys.rbegin()->second;
    if (scaled <= static_cast<int64_t>(first.time)) return first;
    if (scaled >= static_cast<int64_t>(last.time)) return last;
    const uint32_t t = static_cast<uint32_t>(scaled);
    const AlphaKey* p = nullptr;
    const AlphaKey* n = nullptr;
    Neighbours(keys, t, p, n);
    const double f = double(t - p->time) / double(n->time - p->time);
    AlphaKey v;
    v.time = t;
    v.r = Mix(p->r, n->r, f);
    v.g = Mix(p->g, n->g, f);
    v.b = Mix(p->b, n->b, f);
    v.a = Mix(p->a, n->a, f);
    v.sx = Mix(p->sx, n->sx, f);
    v.sy = Mix(p->sy, n->sy, f);
    v.sz = Mix(p->sz, n->sz, f);
    return v;
}

bool AlphaTrackStep(const std::map<uint32_t, AlphaKey>& keys, uint32_t now, uint32_t& loopBase, float speed, bool loop,
                    bool& playing, AlphaKey& values)
{
    if (keys.empty()) return false;
    // Taken modulo 2^32 as a signed difference: a clock that wrapped plays on,
    // a time just before the base reads as negative.
    const int64_t elapsed = static_cast<int32_t>(now - loopBase);
    const double product = static_cast<double>(elapsed) * speed;
    // Beyond the int64 range only when the speed is absurd: held at its edge.
    int64_t scaled = product >= 9.0e18 ? int64_t{9000000000000000000} : product <= -9.0e18
                                                                              ? -int64_t{9000000000000000000}
                                                                              : static_cast<int64_t>(product);
    const AlphaKey& last = keys.rbegin()->second;
    if (!WrapLoop<int64_t>(last.time, loop, scaled, loopBase)) {
        playing = false;
        values = last;
        return true;
    }
    values = AlphaTrackAt(keys, scaled);
    return true;
}

BillboardKey BillboardTrackAt(const std::map<uint32_t, BillboardKey>& keys, uint32_t t)
{
    if (keys.empty()) return BillboardKey();
    const BillboardKey& first = keys.begin()->second;
    const BillboardKey& last = keys.rbegin()->second;
    if (t <= first.time) return first;
    if (t >= last.time) return last;
    const BillboardKey* p = nullptr;
    const BillboardKey* n = nullptr;
    Neighbours(keys, t, p, n);
    if (p->time == t) return *p;
    const double f = double(t - p->time) / double(n->time - p->time);
    BillboardKey v;
    v.time = t;
    v.r = Mix(p->r, n->r, f);
    v.g = Mix(p->g, n->g, f);
    v.b = Mix(p->b, n->b, f);
    v.a = Mix(p->a, n->a, f);
    v.sizeX = Mix(p->sizeX, n->sizeX, f);
    v.sizeY = Mix(p->sizeY, n->sizeY, f);
    v.textureIndex =
        static_cast<int32_t>(std::trunc(p->textureIndex + f * (double(n->textureIndex) - p->textureIndex)));
    return v;
}

bool ParticleTrackAt(const std::map<uint32_t, ParticleKey>& keys, uint32_t t)
{
    if (keys.empty()) return true;
    auto next = keys.upper_bound(t);
    if (next == keys.begin()) return next->second.emitting;
    return std::prev(next)->second.emitting;
}

bool WrapKeyedRun(uint32_t lastTime, bool loop, uint32_t& t, uint32_t& startTime)
{
    return WrapLoop(lastTime, loop, t, startTime);
}

namespace {

// The loop wrap of a timed-key element; true when the step wrapped.
bool WrapTimedRun(TimedKeyRun& run, uint32_t& elapsed, uint32_t timeLength, uint32_t now)
{
    // Without a length there is nothing to loop over; the keys fire once.
    if (!run.loop || timeLength == 0 || elapsed <= timeLength) return false;
    const uint32_t turns = (elapsed - 1) / timeLength;
    run.startTime += turns * timeLength;
    elapsed -= turns * timeLength;
    run.lastFired = now;
    return true;
}

} // namespace

std::vector<size_t> StepTrailKeys(TimedKeyRun& run, const std::vector<uint32_t>& keyTimes, uint32_t timeLength,
                                  uint32_t now)
{
    std::vector<size_t> fired;
    if (!run.started || keyTimes.empty()) return fired;
    uint32_t elapsed = now - run.startTime;
    if (WrapTimedRun(run, elapsed, timeLength, now)) return fired;
    const double f = run.speed != 0.0f ? 1.0 / run.speed : 0.0;
    for (size_t i = 0; i < keyTimes.size(); ++i) {
        const uint32_t k = ClampToClock(f * keyTimes[i]);
        if (run.lastFired <= k && k < elapsed) fired.push_back(i);
    }
    run.lastFired = elapsed;
    return fired;
}

std::vector<size_t> StepShatterKeys(TimedKeyRun& run, const std::vector<uint32_t>& keyTimes, uint32_t timeLength,
                                    uint32_t now)
{
    std::vector<size_t> fired;
    if (!run.started || keyTimes.empty()) return fired;
    uint32_t t = ScaledElapsed(now, run.startTime, run.speed);
    if (WrapTimedRun(run, t, timeLength, now)) return fired;
    for (size_t i = 0; i < keyTimes.size(); ++i)
        if (run.lastFired <= keyTimes[i] && keyTimes[i] < t) fired.push_back(i);
    // The next step goes on from the scaled time reached, so that no key
    // fires twice at speeds other than 1.
    run.lastFired = t;
    return fired;
}

CellRect AtlasCell(int32_t cellsPerSide, int32_t index)
{
    const int32_t n = std::clamp(cellsPerSide, 1, kMaxCellsPerSide);
    const int32_t k = std::clamp(index, 0, n * n - 1);
    const float s = 1.0f / static_cast<float>(n);
    const int32_t row = k / n;
    const int32_t column = k % n;
    CellRect r;
    r.left = column * s;
    r.right = (column + 1) * s;
    r.top = row * s;
    r.bottom = (row + 1) * s;
    return r;
}
