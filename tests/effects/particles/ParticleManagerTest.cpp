/*
 * Runs the particle manager under a hand-driven clock and compares emitted counts, log text and
 * recorded draws with worked-out numbers. Fixture tests turn script text into named emitters,
 * either directly or through files in a scratch folder, then start them, step them and draw them
 * by group. Time reaches the manager in two stages: AdvanceGame moves the graphics manager's game
 * clock, and a separate Update call makes the manager read it. The closing test does without the
 * fixture and loads two sample scripts from the game archive.
 */
#include "effects/particles/ParticleManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "platform/Debugger.h"
#include "tests/effects/particles/ParticleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }
void Quiet(const char*) {}

// Count has no object to write to, so its tally lives here; the test that reads it zeroes it
// before installing Count.
int g_debugLines = 0;
void Count(const char*) { ++g_debugLines; }

class ParticleManagerTest : public ::testing::Test {
protected:
    ParticleManagerTest()
    {
        g_tick = 1000;
        graphics.SetDisplay(&display);
        // The destructor puts this sink back, so a test may install its own without restoring it.
        m_previousSink = Sys::SetDebugOutputSink(Quiet);
    }
    ~ParticleManagerTest() override { Sys::SetDebugOutputSink(m_previousSink); }

    // Moves the game clock on by ms (each step at most the clock's cap).
    void AdvanceGame(uint32_t ms)
    {
        // The tick must move before UpdateFrameTime, which reads it through Tick. The manager is
        // not updated here, so several calls can pile up into one manager.Update.
        g_tick += ms;
        graphics.UpdateFrameTime(60, 10);
    }

    // Both bodies may be empty. Script("", "Loops = 2") gives one system "p" holding one sequence
    // "s", which is why Emitted can look at sequence 0 alone.
    static std::string Script(const std::string& system, const std::string& sequence)
    {
        return "ParticleSystem \"p\" 1 { " + system + " EventSequence \"s\" { " + sequence + " } }";
    }

    // The name must belong to an existing emitter, as the lookup result is used without a null
    // check.
    int64_t Emitted(const std::string& name) const
    {
        return manager.FindNamedEntry(name)->GetSequences().at(0)->emittedCount;
    }

    std::string Log() const { return TestSupport::ReadFileBytes(log.GetFileName()); }

    // Members are built from top to bottom: the scratch folder has to exist before the working
    // folder is made from it. They go in reverse order, so the manager is destroyed while the
    // graphics manager and display still stand.
    TestSupport::ScratchDir m_scratch;
    TestSupport::WorkingDir m_cwd{ParticleTest::WorkingFolder(m_scratch)};
    CLogSystem log;
    CPackFileSystem files;
    ParticleTest::DrawRecorder display;
    CGraphicsManager graphics{Tick};
    CParticleManager manager;
    Sys::DebugOutputSink m_previousSink;
};

} // namespace

TEST_F(ParticleManagerTest, RegistersItselfForItsLife)
{
    EXPECT_EQ(&manager, GetParticleManager());
    {
        CParticleManager other;
        // The newest manager takes over the registration. When it goes the pointer becomes null;
        // it does not fall back to the fixture's manager, which is still alive.
        EXPECT_EQ(&other, GetParticleManagerPtr());
    }
    EXPECT_EQ(nullptr, GetParticleManager());
}

TEST_F(ParticleManagerTest, UpdatesStepByTheGameClockCappedAtFiftyMilliseconds)
{
    // At 1000 particles a second the count reads as milliseconds simulated, and the pool of 10000
    // is too large to limit it.
    ASSERT_TRUE(manager.CreateEmitter(Script("", "EmitRate = 1000 NumParticles = 10000").c_str(), "e"));
    ASSERT_TRUE(manager.StartEmitter("e", 0));
    manager.Update();   // from 0 to the game clock's start
    int64_t before = Emitted("e");
    AdvanceGame(100);
    AdvanceGame(100);
    manager.Update();
    EXPECT_EQ(50, Emitted("e") - before) << "200 ms of game time step by 0.05 s";
    // The clock is taken over in full although only 50 of the 200 ms were simulated. The other 150
    // ms are dropped, not caught up: the next 20 ms emit exactly 20.
    EXPECT_FLOAT_EQ(graphics.GetGameTime() * 0.001f, manager.GetLastClock());

    before = Emitted("e");
    AdvanceGame(20);
    manager.Update();
    EXPECT_EQ(20, Emitted("e") - before);

    before = Emitted("e");
    // The tick still moves by 100 below, but at scale 0 none of it becomes game time.
    graphics.SetTimeScale(0);
    AdvanceGame(100);
    manager.Update();
    EXPECT_EQ(0, Emitted("e") - before) << "a halted game clock moves nothing";
}

TEST_F(ParticleManagerTest, CreateKeepsTheFirstEmitterOfANameAndRefusesBadScripts)
{
    ASSERT_TRUE(manager.CreateEmitter(Script("", "").c_str(), "e"));
    VyParticleEmitter* first = manager.FindNamedEntry("e");
    EXPECT_FALSE(manager.CreateEmitter(Script("", "").c_str(), "e"));
    EXPECT_EQ(first, manager.FindNamedEntry("e"));
    EXPECT_FALSE(first->IsPlaying()) << "created paused";
    // The script stops after its first keyword. A failed compile registers nothing, so the name
    // stays unknown to StartEmitter too.
    EXPECT_FALSE(manager.CreateEmitter("ParticleSystem", "bad"));
    EXPECT_EQ(nullptr, manager.FindNamedEntry("bad"));
    EXPECT_FALSE(manager.StartEmitter("bad", 0));
}

TEST_F(ParticleManagerTest, LoadScriptReadsCompilesAndStartsOrThrowsForAMissingFile)
{
    m_scratch.Write("Particle/good.txt", Script("", "EmitRate = 1"));
    // Lifetime belongs in an event sequence; placed on the system it makes the compile fail.
    m_scratch.Write("Particle/bad.txt", Script("Lifetime = 1", ""));
    VyParticleEmitter* good = manager.LoadScript("../Particle/good.txt", "mapParticle", 3);
    ASSERT_NE(nullptr, good);
    EXPECT_EQ(good, manager.FindNamedEntry("mapParticle"));
    EXPECT_TRUE(good->IsPlaying());
    EXPECT_EQ(3, good->group);
    // A missing file would throw, so the null result shows that the path with backslashes was
    // found and only its compile failed.
    EXPECT_EQ(nullptr, manager.LoadScript("..\\Particle\\bad.txt", "other", 0));
    EXPECT_EQ(nullptr, manager.FindNamedEntry("other"));
    try {
        // The exception is a plain C string, not a std::exception, so the handler has to catch
        // const char*.
        manager.LoadScript("../Particle/missing.txt", "missing", 0);
        ADD_FAILURE() << "no exception";
    } catch (const char* text) {
        // The program ends with this text in a box: it names the file.
        EXPECT_STREQ("Cannot open file for input! (../Particle/missing.txt)", text);
    }
    EXPECT_EQ(1u, manager.GetEmitterCount());
}

// The title asks for its script on every frame while it has none.
TEST_F(ParticleManagerTest, AScriptThatDoesNotCompileIsReadAndReportedOnce)
{
    m_scratch.Write("Particle/broken.txt", Script("", "Lifetime 5"));
    g_debugLines = 0;
    Sys::SetDebugOutputSink(Count);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(nullptr, manager.LoadScript("../Particle/broken.txt", "mapParticle", 0));
    EXPECT_EQ(1, g_debugLines) << "compiled once";
    const std::string text = Log();
    const std::string line = "Particle script ../Particle/broken.txt does not compile: Expected equals sign!";
    // The second search starts one character after the first hit, so it finds only a repeated
    // line.
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once";

    // The emitter name is the one that failed before: the remembered failure belongs to the file,
    // not to the name.
    m_scratch.Write("Particle/good.txt", Script("", "EmitRate = 1"));
    EXPECT_NE(nullptr, manager.LoadScript("../Particle/good.txt", "mapParticle", 0)) << "other files still load";
}

// A pool of 100,000 with a show time of 1 asked for 10,000 pre-run updates
// over every slot: 10 to 45 s before the title or the map showed.
TEST_F(ParticleManagerTest, APreRunOverAHugePoolIsCutToABoundedWorkAndTheCutIsLogged)
{
    m_scratch.Write("Particle/flood.txt", R"(ParticleSystem "flood" 1.0
{
  ShowTime = 1
  EventSequence "all"
  {
    NumParticles = 100000
    EmitRate = 10000000
    Lifetime = 0.05
  }
})");
    ASSERT_NE(nullptr, manager.LoadScript("../Particle/flood.txt", "mapParticle", 0));
    // Every particle lives less than one update of 0.1 s: each update
    // visits, frees and fills the whole pool again.
    const int64_t emitted = Emitted("mapParticle");
    EXPECT_GT(emitted, 0) << "a shortened pre-run still runs";
    // With the pool refilled in each update, the emitted count measures slots worked on. Uncut it
    // would come to about 10,000 updates times 100,000 slots, or 1,000,000,000.
    EXPECT_LE(emitted, CParticleManager::kMaxPreRunWork);
    EXPECT_NE(Log().find("Particle script ../Particle/flood.txt: its pre-run of 10000 updates is cut to"),
              std::string::npos)
        << Log();

    // A script of the sample's size keeps its whole pre-run.
    ASSERT_TRUE(manager.CreateEmitter(
        Script("ShowTime = 0.015", "NumParticles = 100 EmitRate = 10 Lifetime = 0.05 initial Size = XY(2, 2)")
            .c_str(),
        "small"));
    ASSERT_TRUE(manager.StartEmitter("small", 0));
    // 0.015 s is 15 ms, so 150 updates of 0.1 s, and a rate of 10 spawns one particle in each.
    EXPECT_EQ(150, Emitted("small"));
}

TEST_F(ParticleManagerTest, StartRunsTenUpdatesOfATenthOfASecondPerMillisecondOfShowTime)
{
    // A show time of 0.5 is 500 ms, times 10 gives 5000 updates. Random(3, 0.002) counts by its
    // second value, 2 ms or 20 updates. Zero and negative times run none, and a huge one stops at
    // the limit in milliseconds.
    struct PreRunCase {
        const char* showTime;
        int32_t updates;
    };
    // One particle a step: it lives half a step, so each update spawns one.
    for (const PreRunCase& c : {PreRunCase{"0.5", 5000}, PreRunCase{"Random(3, 0.002)", 20},
                                PreRunCase{"0", 0}, PreRunCase{"-1", 0},
                                PreRunCase{"1e9", CParticleManager::kMaxPreRunMilliseconds * 10}}) {
        // CreateEmitter refuses a name already in use, so the last case's "e" has to go first.
        manager.DeleteAll();
        const std::string script =
            Script(std::string("ShowTime = ") + c.showTime, "EmitRate = 10 Lifetime = 0.05 NumParticles = 1");
        ASSERT_TRUE(manager.CreateEmitter(script.c_str(), "e"));
        ASSERT_TRUE(manager.StartEmitter("e", 0));
        EXPECT_EQ(c.updates, Emitted("e")) << c.showTime;
    }
}

TEST_F(ParticleManagerTest, RenderGroupDrawsOnlyPlayingEmittersOfThatGroupAtTheOrigin)
{
    // The name must match what the sequence builds for its first frame: folder, file, frame number
    // 1 and the quoted sequence name.
    ParticleTest::AddTestImage(graphics, "Texture\\dot.tga_1\"s\"");
    const std::string script =
        Script("Position = XYZ(100, 40, 0)", "Texture = \"dot.tga\" EmitRate = 1 NumParticles = 1");
    for (const char* name : {"a", "b", "paused"}) ASSERT_TRUE(manager.CreateEmitter(script.c_str(), name));
    ASSERT_TRUE(manager.StartEmitter("a", 0));
    ASSERT_TRUE(manager.StartEmitter("b", 1));
    AdvanceGame(100);
    // The first update is capped at 0.05 s and the other 24 add 0.04 s each. At a rate of 1 that
    // makes 1.01, just past the 1 that the carry must exceed to spawn a particle.
    for (int i = 0; i < 25; ++i) {
        AdvanceGame(40);
        manager.Update();
    }
    manager.RenderGroup(VyLib::IntPos(30, -10), 0);
    ASSERT_EQ(1u, display.particleDraws.size());
    // The origin is subtracted: 100 - 30 = 70 and 40 - (-10) = 50.
    EXPECT_EQ(70, display.particleDraws[0].x);
    EXPECT_EQ(50, display.particleDraws[0].y);
    // No emitter was started in group 2, so the number of draws stays at one.
    manager.RenderGroup(VyLib::IntPos(0, 0), 2);
    EXPECT_EQ(1u, display.particleDraws.size());
    EXPECT_EQ(0, manager.FindNamedEntry("paused")->GetSequences()[0]->emittedCount);
}

TEST_F(ParticleManagerTest, RemoveDeletesTheEmitterAndUnknownNamesDoNothing)
{
    ASSERT_TRUE(manager.CreateEmitter(Script("", "Loops = 2").c_str(), "e"));
    manager.SetEmitterLoops("e", 7);
    EXPECT_EQ(2, manager.FindNamedEntry("e")->GetSequences()[0]->loops) << "paused: unchanged";
    manager.StartEmitter("e", 0);
    manager.SetEmitterLoops("e", 7);
    manager.SetEmitterEmitEnabled("e", false);
    EXPECT_EQ(7, manager.FindNamedEntry("e")->GetSequences()[0]->loops);
    EXPECT_FALSE(manager.FindNamedEntry("e")->IsEmitEnabled());
    manager.SetEmitterLoops("none", 1);
    manager.SetEmitterEmitEnabled("none", false);
    EXPECT_FALSE(manager.RemoveEmitter("none"));
    EXPECT_TRUE(manager.RemoveEmitter("e"));
    EXPECT_EQ(nullptr, manager.FindNamedEntry("e"));
    EXPECT_FALSE(manager.RemoveEmitter("e"));
}

TEST(SampleParticleScriptsTest, CompileCleanlyAndLoadTheirFrameImagesFromTheArchive)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    // The archive must be registered before LoadScript, since the scripts and their images come
    // out of it.
    ASSERT_EQ(1, RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg"));
    ParticleTest::DrawRecorder display;
    CGraphicsManager graphics(Tick);
    graphics.SetDisplay(&display);
    CParticleManager manager;
    for (const char* script : {"../Particle/titleautumn.txt", "../Particle/forestmote.txt"}) {
        VyParticleEmitter* emitter = manager.LoadScript(script, script, 0);
        ASSERT_NE(nullptr, emitter) << script;
        EXPECT_EQ("0 error(s), you're good to go!", emitter->GetMessage()) << script;
        EXPECT_GT(emitter->GetShowTime(), 0.0f) << script;
        for (const auto& sequence : emitter->GetSequences()) {
            EXPECT_NE(nullptr, graphics.FindImage(sequence->frameNames[0])) << script;
            int32_t live = 0;
            // IsAlive adds 1 for each live slot. No Update was called, so these particles come
            // from the pre-run alone.
            for (int32_t i = 0; i < sequence->pool->GetCapacity(); ++i) live += sequence->pool->IsAlive(i);
            EXPECT_GT(live, 10) << script << ": the pre-run has filled the scene";
        }
    }
}
