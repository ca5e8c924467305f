// One stream of particles of a particle system: its emission settings, its
// texture frames and blending, its sorted timeline of events, and the fixed
// pool its particles live in.
//
// Start makes a new, empty pool of pool-size slots and loads the frames;
// Stop deletes the pool and releases the frames. Update ages and moves the
// live particles, runs their events and emits new ones at the given
// position (at most pool size x loops in all while loops > 0); Render draws
// every live particle as one image of the current frame, rotated and
// tinted, through the graphics facade (set "Default"), at its position
// minus the origin. Frame images are loaded from "../Particle/" + texture
// path; a sequence removes only images it loaded itself.
// Main thread only.
#pragma once
#include <OGRE/OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/particles/Particle.h"
#include "effects/particles/ParticleEvent.h"
#include "effects/particles/ValueRange.h"

class CParticleEventSequence {
public:
    static constexpr int32_t kMaxFrames = 32;
    // Pool sizes are kept within 0..kMaxPoolSize.
    static constexpr int32_t kMaxPoolSize = 100000;
    // Clock jumps of event timers one particle makes in one update: timers
    // that send the clock back and forth between two times full of events
    // would run them all again at every jump (a repeating timeline makes one
    // jump a cycle).
    static constexpr size_t kMostClockJumps = 4;

    CParticleEventSequence();
    virtual ~CParticleEventSequence();
    CParticleEventSequence(const CParticleEventSequence&) = delete;
    CParticleEventSequence& operator=(const CParticleEventSequence&) = delete;

    void Start();
    void Stop();
    void Reset();
    void ClearParticles();
    void Update(float step, const Ogre::Vector3& position);
    void Render(const Ogre::Vector3& origin);
    void CreateParticle(const Ogre::Vector3& position);
    void RunEvents(CParticle& particle);
    void SetTexture(const std::string& path);
    void ReleaseTextures();

    // Run once when the script's sequence block closes.
    void PickEventTimes();
    void SortEvents();
    void LinkFadeEvents();

    // The colour a particle is drawn with: each channel floor(c * 255)
    // within 0..255, as ARGB, then changed by the source blend mode.
    static uint32_t ColourToArgb(const Ogre::ColourValue& colour);
    static uint32_t BlendColour(uint32_t argb, int32_t sourceBlendMode);

    // Property setters of the compiler: counts are truncated and kept in range.
    void SetPoolSize(float maximum);
    void SetLoopsFromScript(float maximum);
    void SetFrameCount(float maximum);

    std::vector<std::unique_ptr<CParticleEvent>> events;
    std::unique_ptr<CRecyclingArrayDyn<CParticle>> pool;
    ValueRange<float> lifetimeRange;
    ValueRange<float> emitRateRange;
    int32_t loops = -1;
    ValueRange<Ogre::Vector3> spawnDirRange;
    ValueRange<Ogre::Vector3> emitRadiusRange;
    ValueRange<Ogre::Vector3> gravityRange;
    std::string texturePath;
    std::string frameNames[kMaxFrames];
    int32_t frameCount = 1;
    float currentFrame = 0.0f;
    float playSpeed = 1.0f;
    bool emitEnabled = true;
    int32_t poolSize = 100;
    int32_t destBlendMode = 0;
    // A script that sets none draws with normal blending and unchanged colours.
    int32_t sourceBlendMode = 0;
    int64_t emittedCount = 0;   // wide enough never to wrap
    std::string name;
    float emissionCarry = 0.0f;
    bool framesLoaded = false;
    // Events run on particles since the sequence was made, for the work a
    // script asks of a frame.
    int64_t eventsRun = 0;
};

// A float truncated toward zero into lo..hi; NaN gives lo.
int32_t TruncateWithin(float value, int32_t lo, int32_t hi);
