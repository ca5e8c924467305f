// One frame of particle updates (1/60 s, neither system drawing) of our
// script-driven particle system and of OGRE's own ParticleFX system
// (Plugin_ParticleFX) with the same emitter and affectors, alternated in
// the same run:
//   emitter   a 200 x 200 box around the system's place, N / 2 particles a
//             second living 2 s (N live once full), each starting white,
//             8 x 8, at (0, -20..-40, 0) per second
//   affectors colour fading linearly to (0.5, 0.2, 0, 0) over the life
//             (OGRE: ColourFader), size shrinking from 8 to 2 (Scaler),
//             gravity (0, 30, 0) per second squared (LinearForce)
// Ours is a particle script of one sequence (initial and "fade so final"
// events); OGRE's is a system of quota N with a Box emitter.
//
// OGRE's system works out its bounds each frame (what a system drawn in a
// scene needs); ours keeps none, its pictures being placed by the script.
// So the pair runs twice: "ogre_bounds:1" against OGRE as it is drawn in a
// scene, "ogre_bounds:0" against OGRE with its bounds left alone (fixed).
//
// Both are run for one lifetime to fill up first. Each iteration is one
// frame of each, in alternating order; its time is our frame. Counters:
// the median and 99th percentile of each side's frames, live particles
// updated per millisecond on each side, vs_plain (ours over OGRE's), and
// heap allocations per frame of each side, counted at the allocator (the
// program replaces operator new, which OGRE 1.12 allocates through).
// Another times ours alone on its slow paths: a gravity range
// picked per particle and frame, and a timeline an event timer restarts
// every 0.3 s; OGRE has no such peer. The last two time the start of a
// system with its pre-run, hostile and everyday.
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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/particles/ParticleEmitter.h"
#include "effects/particles/ParticleManager.h"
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
           " initial Velocity = XYZ(0, Random(-40, -20), 0)" +
           (busy ? kBusyTimeline : "") + " } }";
}

int64_t LiveParticles(const CParticleEmitter& emitter)
{
    return emitter.GetSequences()[0]->pool->GetUsedCount();
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Frame times of one side, with what they updated and allocated.
struct Side {
    std::vector<double> frames;
    double totalMs = 0.0;
    int64_t updated = 0;
    int64_t allocations = 0;

    template <class Step>
    double Frame(int64_t live, Step&& step)
    {
        const int64_t before = TestSupport::AllocationCount();
        const Clock::time_point start = Clock::now();
        step();
        const double ms = Milliseconds(Clock::now() - start);
        allocations += TestSupport::AllocationCount() - before;
        frames.push_back(ms);
        totalMs += ms;
        updated += live;
        return ms;
    }
    double Percentile(int percent)
    {
        if (frames.empty()) return 0.0;
        std::sort(frames.begin(), frames.end());
        return frames[std::min(frames.size() - 1, frames.size() * static_cast<size_t>(percent) / 100)];
    }
    double Rate() const { return totalMs > 0.0 ? static_cast<double>(updated) / totalMs : 0.0; }
    double AllocationsPerFrame() const
    {
        return frames.empty() ? 0.0 : static_cast<double>(allocations) / static_cast<double>(frames.size());
    }
};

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

    Ogre::ParticleSystem* Make(int64_t particles, bool bounds)
    {
        m_system = m_scene->createParticleSystem("bench", static_cast<size_t>(particles));
        if (!bounds) {
            m_system->setBoundsAutoUpdated(false);
            m_system->setBounds(Ogre::AxisAlignedBox(-200, -200, -200, 200, 200, 200));
        }
        m_system->setDefaultDimensions(8, 8);
        // A box emitter's depth runs along its direction and its height
        // along its up vector: 200 along x and y, flat in z, as ours.
        Ogre::ParticleEmitter* emitter = m_system->addEmitter("Box");
        emitter->setDirection(Ogre::Vector3::NEGATIVE_UNIT_Y);
        emitter->setUp(Ogre::Vector3::UNIT_Z);
        emitter->setParameter("width", "200");
        emitter->setParameter("height", "0");
        emitter->setParameter("depth", "200");
        emitter->setAngle(Ogre::Degree(0));
        emitter->setParticleVelocity(20, 40);
        emitter->setColour(Ogre::ColourValue::White);
        emitter->setEmissionRate(static_cast<Ogre::Real>(particles) / kLifetime);
        emitter->setTimeToLive(kLifetime);
        Ogre::ParticleAffector* fader = m_system->addAffector("ColourFader");
        fader->setParameter("red", "-0.25");
        fader->setParameter("green", "-0.4");
        fader->setParameter("blue", "-0.5");
        fader->setParameter("alpha", "-0.5");
        m_system->addAffector("Scaler")->setParameter("rate", "-3");
        Ogre::ParticleAffector* force = m_system->addAffector("LinearForce");
        force->setParameter("force_vector", "0 30 0");
        force->setParameter("force_application", "add");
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

void BM_ParticleFrame_OursVsOgre(benchmark::State& state)
{
    CParticleEmitter ours;
    if (!ours.Compile(Script(state.range(0), false).c_str())) {
        state.SkipWithError(ours.GetMessage().c_str());
        return;
    }
    ours.Play();
    OgreParticles ogre;
    Ogre::ParticleSystem* theirs = ogre.Make(state.range(0), state.range(1) != 0);
    for (float t = 0.0f; t < kLifetime; t += kFrame) {
        ours.Update(0.0f, kFrame);
        theirs->_update(kFrame);
    }
    // Both full before they are timed, or neither measures what it is named for.
    if (LiveParticles(ours) == 0 || theirs->getNumParticles() == 0) {
        state.SkipWithError(LiveParticles(ours) == 0 ? "our system emitted nothing" : "OGRE's system emitted nothing");
        return;
    }
    Side our, their;
    bool oursFirst = true;
    for (auto _ : state) {
        double ms = 0.0;
        const auto stepOurs = [&] { ms = our.Frame(LiveParticles(ours), [&] { ours.Update(0.0f, kFrame); }); };
        const auto stepTheirs = [&] {
            their.Frame(static_cast<int64_t>(theirs->getNumParticles()), [&] { theirs->_update(kFrame); });
        };
        if (oursFirst) {
            stepOurs();
            stepTheirs();
        } else {
            stepTheirs();
            stepOurs();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(ms / 1000.0);
    }
    state.SetItemsProcessed(our.updated);
    state.counters["ours_median_ms"] = our.Percentile(50);
    state.counters["ours_p99_ms"] = our.Percentile(99);
    state.counters["ogre_median_ms"] = their.Percentile(50);
    state.counters["ogre_p99_ms"] = their.Percentile(99);
    state.counters["ours_particles_per_ms"] = our.Rate();
    state.counters["ogre_particles_per_ms"] = their.Rate();
    state.counters["vs_plain"] = their.Rate() > 0.0 ? our.Rate() / their.Rate() : 0.0;
    state.counters["ours_allocs_per_frame"] = our.AllocationsPerFrame();
    state.counters["ogre_allocs_per_frame"] = their.AllocationsPerFrame();
    state.counters["ours_live"] = static_cast<double>(LiveParticles(ours));
    state.counters["ogre_live"] = static_cast<double>(theirs->getNumParticles());
}

void BM_ScriptedParticlesBusyTimeline(benchmark::State& state)
{
    CParticleEmitter emitter;
    if (!emitter.Compile(Script(state.range(0), true).c_str())) {
        state.SkipWithError(emitter.GetMessage().c_str());
        return;
    }
    emitter.Play();
    for (float t = 0.0f; t < kLifetime; t += kFrame) emitter.Update(0.0f, kFrame);
    if (LiveParticles(emitter) == 0) {
        state.SkipWithError("the system emitted nothing");
        return;
    }
    Side our;
    for (auto _ : state) {
        const double ms = our.Frame(LiveParticles(emitter), [&] { emitter.Update(0.0f, kFrame); });
        state.SetIterationTime(ms / 1000.0);
    }
    state.SetItemsProcessed(our.updated);
    state.counters["median_ms"] = our.Percentile(50);
    state.counters["p99_ms"] = our.Percentile(99);
    state.counters["particles_per_ms"] = our.Rate();
    state.counters["allocs_per_frame"] = our.AllocationsPerFrame();
    state.counters["live"] = static_cast<double>(LiveParticles(emitter));
}

// Starting a system through the particle manager, as the title and a map
// change do: compile, new pools and the pre-run its show time asks for. The
// hostile script (a pool of 100,000 that dies and refills every update, a
// show time of 1) asked for 10,000 updates over every slot, 10 to 45 s; its
// pre-run is now cut. The sample title's script is the everyday case.
void BM_ParticleStart(benchmark::State& state, const char* script)
{
    int64_t emitted = 0;
    for (auto _ : state) {
        CParticleManager manager;
        if (!manager.CreateEmitter(script, "mapParticle") || !manager.StartEmitter("mapParticle", 0)) {
            state.SkipWithError("the script did not start");
            return;
        }
        emitted = manager.FindNamedEntry("mapParticle")->GetSequences()[0]->emittedCount;
    }
    state.counters["emitted_in_pre_run"] = static_cast<double>(emitted);
}

const char* const kHostilePreRun =
    "ParticleSystem \"flood\" 1 { ShowTime = 1 EventSequence \"all\" {"
    " NumParticles = 100000 EmitRate = 10000000 Lifetime = 0.05 } }";
const char* const kTitleLeaves =
    "ParticleSystem \"titleautumn\" 1.0 { Position = XYZ(512, -40, 0) ShowTime = 0.015"
    " EventSequence \"leaves\" { NumParticles = 100 EmitRate = 5 Lifetime = Random(16, 19)"
    " EmitRadius = XYZ(Random(-560, 560), Random(-20, 0), 0)"
    " initial Size = XY(Random(22, 34), Random(22, 34))"
    " initial Color = RGBA(1, Random(0.55, 0.95), Random(0.2, 0.45), 1)"
    " initial VelocityY = Random(40, 65) initial VelocityX = Random(-15, 15) initial Rotate = Random(0, 360)"
    " fade so at 3 VelocityX = Random(-35, 35) fade so at 7 VelocityX = Random(-35, 35)"
    " fade so at 11 VelocityX = Random(-35, 35) fade so final VelocityX = 0 fade so final Rotate = Random(400, 900)"
    " at 10 AlphaColor = 1 fade so at 16 AlphaColor = 0 } }";

} // namespace

BENCHMARK_CAPTURE(BM_ParticleStart, hostile_pool_100000_show_time_1_pre_run_cut, kHostilePreRun)
    ->Name("ParticleStart/compile_pools_pre_run/hostile_pool_100000_show_time_1_pre_run_cut")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParticleStart, title_leaves, kTitleLeaves)
    ->Name("ParticleStart/compile_pools_pre_run/sample_title_leaves")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrame_OursVsOgre)
    ->Name("ParticleFrame/update_only_no_drawing/ours_vs_OgreParticleFX/box_colour_size_gravity")
    ->ArgNames({"pool", "ogre_bounds"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptedParticlesBusyTimeline)
    ->Name("ParticleFrame/update_only_no_drawing/ours_only/gravity_range_timeline_restarted_every_300ms/pool")
    ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
