// The timing of effects, apart from what they show: where a key track
// stands at a time, how a looping run wraps, and which timed keys (trails,
// shatters) fire in a step. The effect instance and its elements apply the
// results to their engine objects; everything here is plain arithmetic.
//
// Times are unsigned 32-bit milliseconds of one clock (game or real time);
// differences are taken modulo 2^32, so a clock that wraps keeps working.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "effects/effect/EffectFile.h"

// Milliseconds as a clock value: negative times and NaN give 0, times past
// the 32-bit range its largest value.
uint32_t ClampToClock(double ms);
// The key time a run started at startTime has reached at `speed` by now.
uint32_t ScaledElapsed(uint32_t now, uint32_t startTime, float speed);

// The values of the colour and scale track at `scaled` ms (first key before
// the first time, last key after the last, linear between).
AlphaKey AlphaTrackAt(const std::map<uint32_t, AlphaKey>& keys, int64_t scaled);

// One frame of the colour and scale track of an instance that plays from
// loopBase at `speed`. Returns false when the track has no keys. Otherwise
// `values` is what to show; looping runs move loopBase forward by whole
// track lengths; a run that is not looping and has passed its last key
// clears `playing` and shows the last key.
bool AlphaTrackStep(const std::map<uint32_t, AlphaKey>& keys, uint32_t now, uint32_t& loopBase, float speed, bool loop,
                    bool& playing, AlphaKey& values);

// The values of a billboard track at t ms: linear for colour and size, the
// texture cell truncated towards zero.
BillboardKey BillboardTrackAt(const std::map<uint32_t, BillboardKey>& keys, uint32_t t);

// The emitting flag of a particle track at t: the latest key at or before
// t, the first key's before it.
bool ParticleTrackAt(const std::map<uint32_t, ParticleKey>& keys, uint32_t t);

// The wrap of a looping billboard or particle run: while t lies beyond the
// last key's time (> 0), t is reduced by it and startTime moved forward by
// it. Returns false when the run is not looping and t lies beyond the last
// key (the run ends).
bool WrapKeyedRun(uint32_t lastTime, bool loop, uint32_t& t, uint32_t& startTime);

// The timed keys of a trail or shatter element: one step at `now` fires the
// keys whose times fall into [lastFired, elapsed) and returns their indices.
// A looping element whose run passed the effect's timeLength wraps instead
// and fires nothing in that step; lastFired is then the absolute time (as
// the format has always played it).
struct TimedKeyRun {
    bool started = false;
    bool loop = false;
    uint32_t startTime = 0;
    uint32_t lastFired = 0;
    float speed = 0.0f;

    void Start(uint32_t now, bool looping, float playSpeed)
    {
        started = true;
        loop = looping;
        startTime = now;
        lastFired = 0;
        speed = playSpeed;
    }
};

// Trail keys: key times are scaled by 1 / speed against the elapsed time.
std::vector<size_t> StepTrailKeys(TimedKeyRun& run, const std::vector<uint32_t>& keyTimes, uint32_t timeLength,
                                  uint32_t now);
// Shatter keys: the elapsed time is scaled by speed against the key times.
std::vector<size_t> StepShatterKeys(TimedKeyRun& run, const std::vector<uint32_t>& keyTimes, uint32_t timeLength,
                                    uint32_t now);

// The texture rectangle of atlas cell k in an n x n atlas (rows first);
// cells outside the atlas are clamped to it.
struct CellRect {
    float left = 0, top = 0, right = 1, bottom = 1;
};
CellRect AtlasCell(int32_t cellsPerSide, int32_t index);
