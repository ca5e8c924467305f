// One particle system: the emitter position, the show time its user runs it
// ahead by, and its event sequences in script order.
//
// Compile replaces whatever the emitter held by the system a particle
// script describes (ParticleScriptCompiler.cpp): on success the message is
// "0 error(s), you're good to go!", the position has been picked and the
// sequences started; on failure the emitter is empty and paused and the
// message says why (also written to the debug output). A new emitter is
// paused; Update and Render act only while it plays.
// Main thread only.
#pragma once
#include <OGRE/OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/particles/ParticleEventSequence.h"
#include "effects/particles/ValueRange.h"
#include "engine/math/IntGeometry.h"

class ParticleTokenCursor;

class CParticleEmitter {
public:
    static constexpr const char* kSuccessMessage = "0 error(s), you're good to go!";
    // Particles one emitter may hold over all its sequences.
    static constexpr int64_t kMaxParticlesPerEmitter = 200000;
    // ... and the sum over its sequences of pool size times one more than
    // the sequence's events: each frame may spawn a whole pool, and every
    // spawn runs the events at time 0. A script beyond does not compile
    // ("Too many events for the particles of this particle system.").
    static constexpr int64_t kMaxParticleWork = 2000000;

    CParticleEmitter();
    virtual ~CParticleEmitter();
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    // The now argument is passed along and read by nothing.
    virtual void Update(float now, float step);
    virtual void Render(const Ogre::Vector3& origin);
    virtual void Start();
    virtual void Stop();
    virtual bool Compile(const char* text);
    virtual void Reset();
    virtual void Play() { m_playing = true; }
    virtual void Pause() { m_playing = false; }
    virtual void StopAndClear();
    virtual bool IsPlaying() const { return m_playing; }
    virtual void SetLoops(int32_t loops);
    virtual void SetEmitEnabled(bool enabled);

    const std::string& GetMessage() const { return m_message; }
    const std::string& GetName() const { return m_name; }
    const Ogre::Vector3& GetPosition() const { return m_position; }
    const ValueRange<Ogre::Vector3>& GetPositionRange() const { return m_positionRange; }
    const ValueRange<float>& GetShowTimeRange() const { return m_showTimeRange; }
    float GetShowTime() const { return m_showTimeRange.max; }
    const std::vector<std::unique_ptr<CParticleEventSequence>>& GetSequences() const { return m_sequences; }

private:
    void ParseSystemBlock(ParticleTokenCursor& cursor);
    void ParseSequenceBlock(ParticleTokenCursor& cursor);
    void ParseSequenceProperty(ParticleTokenCursor& cursor, CParticleEventSequence& sequence);
    void ParseEventLine(ParticleTokenCursor& cursor, CParticleEventSequence& sequence);
    void CloseSequence(CParticleEventSequence& sequence);

    std::string m_message;
    ValueRange<Ogre::Vector3> m_positionRange;
    Ogre::Vector3 m_position{0.0f, 0.0f, 0.0f};
    ValueRange<float> m_showTimeRange;
    std::string m_name;
    std::vector<std::unique_ptr<CParticleEventSequence>> m_sequences;
    bool m_playing = false;
    int64_t m_particleBudget = 0;
    int64_t m_workBudget = 0;
};

// The emitter the particle manager makes: adds the draw group and a copy of
// the last emit flag given.
class VyParticleEmitter : public CParticleEmitter {
public:
    void SetEmitEnabled(bool enabled) override
    {
        m_emitEnabled = enabled;
        CParticleEmitter::SetEmitEnabled(enabled);
    }
    virtual void RenderAt(const VyLib::IntPos& origin)
    {
        Render(Ogre::Vector3(static_cast<float>(origin.x), static_cast<float>(origin.y), 0.0f));
    }
    virtual bool IsEmitEnabled() const { return m_emitEnabled; }

    int32_t group = 0;

private:
    bool m_emitEnabled = true;
};
