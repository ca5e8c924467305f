// Particle updates per millisecond of our script-driven particle system,
// against OGRE's own ParticleFX system (Plugin_ParticleFX) running a
// comparable system, neither of them rendering.
//
// Ours: one sequence of N particles living 2 s, emitted at N / 2 per second
// within a 200 x 200 box, with a colour fade, a size fade, a random starting
// velocity and gravity. A second run of ours takes the slow paths: a
// gravity range (picked per particle and frame) and a timeline that an
// event timer restarts every 0.3 s, so that events run every few frames.
// OGRE's: a point emitter of the same quota, rate, lifetime and starting
// speed, a colour fader and a linear force. Both are
// first run for one lifetime to fill up, then each iteration is one frame
// of 1/60 s. items/s and particles_per_ms count live particles updated;
// allocs_per_frame counts heap allocations during the measured frames.
#include <OGRE/OgreControllerManager.h>
#include <OGRE/OgreLogManager.h>
#include <OGRE/OgreMaterialManager.h>
#include <OGRE/OgreParticleAffector.h>
#include <OGRE/OgreParticleEmitter.h>
#include <OGRE/OgreParticleSystem.h>
#include <OGRE/OgreParticleSystemManager.h>
#include <OGRE/OgreRoot.h>
#include <OGRE/OgreSceneManager.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "effects/particles/ParticleEmitter.h"
#include "tests/support/AllocationCounter.h"

namespace {


constexpr float kLifetime = 2.0f;
constexpr float kFrame = 1.0f / 60.0f;

// The timeline of the busy run: mid-life events and an event timer that
// sends the clock back to 0.
const char* const kBusyTimeline =
    " at 0.1 Rotate = Random(0, 360)  at 0.2 AlphaColor = Random(0.5, 1)"
    " at 0.3 EventTimer = 0";

std::string Script(int64_t particles, bool busy)
{
    const std::string n = std::to_string(particles);
    const std::string rate = std::to_string(static_cast<double>(particles) / kLifetime);
    return "ParticleSystem \"bench\" 1 { EventSequence \"s\" {"
           " NumParticles = " + n + " EmitRate = " + rate + " Lifetime = 2"
           " EmitRadius = XYZ(Random(-100, 100), Random(-100, 100), 0)"
           + (busy ? " Gravity = XYZ(0, Random(20, 40), 0)" : " Gravity = XYZ(0, 30, 0)") +
           " initial Color = RGBA(1, 1, 1, 1)  fade so final Color = RGBA(0.5, 0.2, 0, 0)"
           " initial Size = XY(8, 8)  fade so final Size = XY(2, 2)"
           " initial Velocity = XYZ(Random(-20, 20), Random(-40, -20), 0)" +
           (busy ? kBusyTimeline : "") + " } }";
}

int32_t LiveParticles(const CParticleEmitter& emitter)
{
    return emitter.GetSequences()[0]->pool->GetUsedCount();
}

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, int64_t updated, int64_t allocations, Clock::duration elapsed)
{
    state.SetItemsProcessed(updated);
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
    state.counters["particles_per_ms"] = ms > 0.0 ? static_cast<double>(updated) / ms : 0.0;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}

void RunScriptedParticles(benchmark::State& state, bool busy)
{
    CParticleEmitter emitter;
    if (!emitter.Compile(Script(state.range(0), busy).c_str())) {
        state.SkipWithError(emitter.GetMessage().c_str());
        return;
    }
    emitter.Play();
    for (float t = 0.0f; t < kLifetime; t += kFrame) emitter.Update(0.0f, kFrame);
    int64_t updated = 0;
    const int64_t allocationsBefore = TestSupport::AllocationCount();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        updated += LiveParticles(emitter);
        emitter.Update(0.0f, kFrame);
    }
    const Clock::duration elapsed = Clock::now() - start;
    Report(state, updated, TestSupport::AllocationCount() - allocationsBefore, elapsed);
    state.counters["live"] = LiveParticles(emitter);
}

void BM_ScriptedParticles(benchmark::State& state) { RunScriptedParticles(state, false); }
void BM_ScriptedParticlesBusyTimeline(benchmark::State& state) { RunScriptedParticles(state, true); }

// OGRE's root with no render system, its log silenced, and ParticleFX.
class OgreParticles {
public:
    OgreParticles()
    {
        m_logs = std::make_unique<Ogre::LogManager>();
        m_logs->createLog("particle_bench_ogre.log", true, false, true);
        m_root = std::make_unique<Ogre::Root>("", "", "");
        Ogre::MaterialManager::getSingleton().initialise();
        // Root::initialise (which needs a render system) would register the
        // billboard renderer; the systems only need its particle pool.
        Ogre::ParticleSystemManager::getSingleton()._initialise();
        // Attached systems register a frame-time controller.
        if (!Ogre::ControllerManager::getSingletonPtr()) m_controllers = std::make_unique<Ogre::ControllerManager>();
        m_root->loadPlugin(std::string(ZOLT_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
        m_scene = m_root->createSceneManager();
    }
    ~OgreParticles()
    {
        if (m_system) m_scene->destroyParticleSystem(m_system);
        m_root.reset();
        m_controllers.reset();
        m_logs.reset();
    }

    Ogre::ParticleSystem* Make(int64_t particles)
    {
        m_system = m_scene->createParticleSystem("bench", static_cast<size_t>(particles));
        m_system->setDefaultDimensions(8, 8);
        Ogre::ParticleEmitter* emitter = m_system->addEmitter("Point");
        emitter->setEmissionRate(static_cast<Ogre::Real>(particles) / kLifetime);
        emitter->setTimeToLive(kLifetime);
        emitter->setAngle(Ogre::Degree(30));
        emitter->setDirection(Ogre::Vector3::NEGATIVE_UNIT_Y);
        emitter->setParticleVelocity(20, 40);
        Ogre::ParticleAffector* fader = m_system->addAffector("ColourFader");
        fader->setParameter("red", "-0.25");
        fader->setParameter("green", "-0.4");
        fader->setParameter("blue", "-0.5");
        fader->setParameter("alpha", "-0.5");
        Ogre::ParticleAffector* force = m_system->addAffector("LinearForce");
        force->setParameter("force_vector", "0 30 0");
        m_scene->getRootSceneNode()->attachObject(m_system);
        return m_system;
    }

private:
    std::unique_ptr<Ogre::LogManager> m_logs;
    std::unique_ptr<Ogre::Root> m_root;
    std::unique_ptr<Ogre::ControllerManager> m_controllers;
    Ogre::SceneManager* m_scene = nullptr;
    Ogre::ParticleSystem* m_system = nullptr;
};

void BM_OgreParticleFX(benchmark::State& state)
{
    OgreParticles ogre;
    Ogre::ParticleSystem* system = ogre.Make(state.range(0));
    for (float t = 0.0f; t < kLifetime; t += kFrame) system->_update(kFrame);
    int64_t updated = 0;
    const int64_t allocationsBefore = TestSupport::AllocationCount();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        updated += static_cast<int64_t>(system->getNumParticles());
        system->_update(kFrame);
    }
    const Clock::duration elapsed = Clock::now() - start;
    Report(state, updated, TestSupport::AllocationCount() - allocationsBefore, elapsed);
    state.counters["live"] = static_cast<double>(system->getNumParticles());
}

} // namespace

BENCHMARK(BM_ScriptedParticles)
    ->Name("ScriptedParticles/colour_size_velocity_events/pool")
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptedParticlesBusyTimeline)
    ->Name("ScriptedParticles/gravity_range_timeline_restarted_every_300ms/pool")
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OgreParticleFX)
    ->Name("OgreParticleFX/colour_fader_linear_force/quota")
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
