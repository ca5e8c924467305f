/*
 * Hands each call on to every sequence in script order. The playing flag gates Update, Render and
 * SetLoops, while Start, Stop and SetEmitEnabled reach the sequences even when paused.
 */
#include "effects/particles/ParticleEmitter.h"

CParticleEmitter::CParticleEmitter() { Reset(); }

CParticleEmitter::~CParticleEmitter() { Reset(); }

void CParticleEmitter::Update(float, float step)
{
    if (!m_playing) return;
    for (auto& sequence : m_sequences) sequence->Update(step, m_position);
}

void CParticleEmitter::Render(const Ogre::Vector3& origin)
{
    if (!m_playing) return;
    for (auto& sequence : m_sequences) sequence->Render(origin);
}

void CParticleEmitter::Start()
{
    for (auto& sequence : m_sequences) sequence->Start();
}

void CParticleEmitter::Stop()
{
    for (auto& sequence : m_sequences) sequence->Stop();
}

// Destroys the sequences before StopAndClear runs, so that call finds none to empty and only
// pauses. The message, position and show time range keep their old values.
void CParticleEmitter::Reset()
{
    m_name.clear();
    m_sequences.clear();
    m_positionRange = ValueRange<Ogre::Vector3>();
    StopAndClear();
}

void CParticleEmitter::StopAndClear()
{
    Pause();
    for (auto& sequence : m_sequences) sequence->ClearParticles();
}

void CParticleEmitter::SetLoops(int32_t loops)
{
    if (!m_playing) return;
    for (auto& sequence : m_sequences) sequence->loops = loops;
}

void CParticleEmitter::SetEmitEnabled(bool enabled)
{
    for (auto& sequence : m_sequences) sequence->emitEnabled = enabled;
}
