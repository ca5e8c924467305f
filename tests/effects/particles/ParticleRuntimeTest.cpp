/*
 * Steps one emitter with time steps picked by each test and compares particle state, counts and
 * draws with results worked out by hand. Compile builds and plays a script of one sequence, Run
 * feeds it steps, and Live gives access to the particles in its pool. An update first ages, moves
 * and removes the particles already there and then spawns new ones, so a fresh particle shows its
 * starting state until the next step. The pool, the value range and the colour functions are also
 * tested alone, without an emitter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/particles/ParticleEmitter.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "platform/Debugger.h"
#include "platform/Random.h"
#include "tests/effects/particles/ParticleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The clock stands still because emitters here get their time from Run, not from the graphics
// manager.
uint32_t Tick() { return 1000; }

class ParticleRuntimeTest : public ::testing::Test {
protected:
    ParticleRuntimeTest()
    {
        graphics.SetDisplay(&display);
    }

    // Compiles a system of one sequence with the body; the emitter plays.
    CParticleEventSequence& Compile(const std::string& body)
    {
        // EXPECT is used since ASSERT cannot leave a function that returns a value. The reference
        // points into the emitter, so a test that compiles again must take the new one.
        const std::string script = "ParticleSystem \"p\" 1 { EventSequence \"s\" { " + body + " } }";
        EXPECT_TRUE(emitter.Compile(script.c_str())) << emitter.GetMessage();
        emitter.Play();
        return *emitter.GetSequences().at(0);
    }

    // The live particles in slot order.
    static std::vector<CParticle*> Live(CParticleEventSequence& sequence)
    {
        // The pointers lead to the pool's own slots, not to copies, so a test can keep one and
        // watch the particle change over later steps.
        std::vector<CParticle*> out;
        for (int32_t i = 0; i < sequence.pool->GetCapacity(); ++i)
            if (sequence.pool->IsAlive(i)) out.push_back(sequence.pool->GetAt(i));
        return out;
    }

    void Run(int steps, float step)
    {
        // The step is in seconds; the first argument stays 0 throughout.
        for (int i = 0; i < steps; ++i) emitter.Update(0.0f, step);
    }

    TestSupport::ScratchDir m_scratch;
    TestSupport::WorkingDir m_cwd{ParticleTest::WorkingFolder(m_scratch)};
    CPackFileSystem files;
    ParticleTest::DrawRecorder display;
    CGraphicsManager graphics{Tick};
    // Declared last and so destroyed first, while the graphics manager that holds its frame images
    // still exists.
    CParticleEmitter emitter;
};

} // namespace

TEST(RecyclingArrayTest, HandsOutSlotsCircularlyFromTheLastTakenAndRefusesWhenFull)
{
    CRecyclingArrayDyn<CParticle> pool(4);
    std::vector<CParticle*> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(pool.New());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pool.GetAt(i), taken[i]);
    EXPECT_EQ(0, pool.GetFreeCount());
    try {
        // A full pool throws instead of reusing a live slot or returning null.
        pool.New();
        ADD_FAILURE() << "a full pool handed out a slot";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ("CRecyclingArrayDyn::New: too many objects!", e.what());
    }
    // Slots 0 and 1 die: the next spawn scans on from slot 3 and wraps to 0.
    taken[0]->age = 5.0f;
    EXPECT_TRUE(pool.Delete(taken[0]));
    EXPECT_TRUE(pool.Delete(taken[1]));
    // Delete returns false for a slot that is already free, and below for a particle that is not
    // in the pool.
    EXPECT_FALSE(pool.Delete(taken[1]));
    CParticle outside;
    EXPECT_FALSE(pool.Delete(&outside));
    EXPECT_EQ(pool.GetAt(0), pool.New());
    EXPECT_EQ(0.0f, pool.GetAt(0)->age) << "a slot handed out again is a fresh copy of the template";
    EXPECT_EQ(1.0f, pool.GetAt(0)->lifetime);
    EXPECT_EQ(pool.GetAt(1), pool.New());
    pool.DeleteAll();
    // DeleteAll also sets the last taken slot back to 0, and pointers from before it count as free
    // slots.
    EXPECT_EQ(4, pool.GetFreeCount());
    EXPECT_EQ(0, pool.GetLastTaken());
    EXPECT_FALSE(pool.Delete(taken[2]));
}

TEST(ValueRangeTest, PicksFromMinUpwardsAndDrawsNothingForEqualEnds)
{
    Sys::SeedRandom(7);
    const int first = Sys::Rand();
    // Seeding again replays the same sequence. If Pick had drawn a number, the next Rand would
    // return the second value and not the first.
    Sys::SeedRandom(7);
    EXPECT_EQ(3.0f, ValueRange<float>(3.0f, 3.0f).Pick());
    EXPECT_EQ(first, Sys::Rand()) << "equal ends draw no random number";
    for (int i = 0; i < 200; ++i) {
        // The ends are in falling order. The width is their distance, 4, and it is added to the
        // first end, so picks run from 5 to 9 and not from 1 to 5.
        const float v = ValueRange<float>(5.0f, 1.0f).Pick();
        EXPECT_GE(v, 5.0f);
        EXPECT_LE(v, 9.0f);
    }
    Sys::SeedRandom(7);
    // Rand's result is divided by 32767 to get a share from 0 to 1, which scales the width: 2 +
    // share * 4.
    EXPECT_FLOAT_EQ(2.0f + static_cast<float>(first) / 32767.0f * 4.0f, ValueRange<float>(2.0f, 6.0f).Pick());
}

TEST_F(ParticleRuntimeTest, SizeFadesTowardTheNextFadeEventAndKeepsItsRateAfterIt)
{
    // The fade covers 20 units in 2 s, so 10 a second. Four steps of 0.5 s reach 30, and with no
    // later fade event the same rate leads to 40 one second on. The pool of one keeps a second
    // particle from appearing.
    CParticleEventSequence& s = Compile(
        "EmitRate = 1 NumParticles = 1 initial Size = XY(10, 10) fade so at 2 Size = XY(30, 30)");
    s.emissionCarry = 0.0f;
    Run(1, 1.0f);
    auto live = Live(s);
    ASSERT_EQ(1u, live.size());
    EXPECT_EQ(Ogre::Vector2(10, 10), live[0]->size) << "spawned with the time-0 events, not yet moved";
    Run(4, 0.5f);
    EXPECT_EQ(Ogre::Vector2(30, 30), live[0]->size);
    Run(2, 0.5f);
    EXPECT_EQ(Ogre::Vector2(40, 40), live[0]->size);
}

TEST_F(ParticleRuntimeTest, AlphaFadesToTheFinalTimeAndTheParticleDiesThere)
{
    // Final means the lifetime, here 2 s, so alpha falls by 0.5 a second: 0.5 after 1 s and 0.25
    // after 1.5 s.
    CParticleEventSequence& s =
        Compile("EmitRate = 1 NumParticles = 1 Lifetime = 2 initial AlphaColor = 1 fade so final AlphaColor = 0");
    Run(1, 1.0f);
    CParticle* p = Live(s).at(0);
    Run(2, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, p->colour.a);
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(0.25f, p->colour.a);
    // With emission on, the slot freed in this step could be filled again in the same update and
    // Live would not be empty.
    s.emitEnabled = false;
    Run(1, 0.5f);
    EXPECT_TRUE(Live(s).empty()) << "removed in the step its age reaches the lifetime";
}

TEST_F(ParticleRuntimeTest, EventTimerRepeatsTheTimelineIncludingInitialEvents)
{
    CParticleEventSequence& s = Compile("EmitRate = 1 NumParticles = 1 "
                                        "initial SizeX = 1 at 0.5 SizeX = 5 at 1 EventTimer = 0");
    Run(1, 1.0f);
    CParticle* p = Live(s).at(0);
    // Ages 0.25, 0.5 and 0.75 give 1, 5, 5. At age 1 the timer returns the clock to 0 and the
    // initial event sets 1 again within that step, so the pattern repeats every four steps.
    const std::vector<float> expected = {1, 5, 5, 1, 1, 5, 5, 1};
    for (size_t i = 0; i < expected.size(); ++i) {
        Run(1, 0.25f);
        EXPECT_FLOAT_EQ(expected[i], p->size.x) << "after step " << i + 1;
    }
}

TEST_F(ParticleRuntimeTest, TimersSendingTheClockBackAndForthDoNotHang)
{
    // The event at 0.5 jumps to 1 and the one at 1 jumps back to 0.5, a circle that only a limit
    // on jumps can end.
    CParticleEventSequence& s =
        Compile("EmitRate = 1 NumParticles = 1 at 0.5 EventTimer = 1 at 1 EventTimer = 0.5 at 2 SizeX = 3");
    Run(1, 1.0f);
    Run(8, 0.25f);
    EXPECT_EQ(1u, Live(s).size());
}

// Two timers sending the clock between two times of 200 events each ran
// every event again at each of as many jumps as there were events: a
// script of 42 KB held one frame for 9 s over 1,000 particles.
TEST_F(ParticleRuntimeTest, TimersSendingTheClockBetweenCrowdedTimesRunABoundedNumberOfEvents)
{
    std::string body = "EmitRate = 10 NumParticles = 1 Lifetime = 100";
    // Odd and even turns alternate, leaving 200 events at time 1 and 200 at time 2 before the two
    // timers are added.
    for (int i = 0; i < 400; ++i) body += i % 2 ? " at 1 SizeX = 2" : " at 2 SizeY = 2";
    CParticleEventSequence& s = Compile(body + " at 1 EventTimer = 2 at 2 EventTimer = 1");
    // The first step spawns the particle and the second brings it to 0.6 s, still short of the
    // events at 1. The counted step takes it to 1.2 s.
    Run(2, 0.6f);
    ASSERT_EQ(1u, Live(s).size());
    const int64_t before = s.eventsRun;
    Run(1, 0.6f);   // the clock passes 1
    const int64_t events = static_cast<int64_t>(s.events.size());
    // One pass runs at most the whole list of 402 events, and each allowed jump can start one more
    // pass.
    EXPECT_LE(s.eventsRun - before, (static_cast<int64_t>(CParticleEventSequence::kMostClockJumps) + 1) * events);
    EXPECT_FLOAT_EQ(2.0f, Live(s).at(0)->size.x) << "the events at the clock's time ran";
}

TEST_F(ParticleRuntimeTest, NegativeTimesRunBeforeTheTimeZeroEventsInTheFirstUpdate)
{
    CParticleEventSequence& s =
        Compile("EmitRate = 1 NumParticles = 1 at -1 SizeX = 3 initial SizeX = 7 at -0.5 Rotate = 45");
    // Spawning applies events only if the list begins at time 0. Here it begins at -1, so the size
    // is still the default of 1.
    Run(1, 1.0f);
    CParticle* p = Live(s).at(0);
    EXPECT_FLOAT_EQ(1.0f, p->size.x) << "no event at exactly 0 stands first";
    Run(1, 0.01f);
    // The short step runs all three events in order of time: size 3 at -1, rotation at -0.5, size
    // 7 at 0. A result of 3 would mean the order was wrong.
    EXPECT_FLOAT_EQ(7.0f, p->size.x);
    EXPECT_FLOAT_EQ(45.0f, p->rotation);
}

TEST_F(ParticleRuntimeTest, EmissionCarryOfExactlyOneSpawnsNothingYet)
{
    CParticleEventSequence& s = Compile("EmitRate = 2");
    // Each step adds 2 * 0.25 = 0.5. The carry reads 0.5, then 1.0, which is not above 1, then
    // 1.5, which spawns one and leaves 0.5. These values are exact in binary, so the comparison
    // with 1 is too.
    const std::vector<int64_t> counts = {0, 0, 1, 1, 2};
    for (size_t i = 0; i < counts.size(); ++i) {
        Run(1, 0.25f);
        EXPECT_EQ(counts[i], s.emittedCount) << "after step " << i + 1;
    }
}

TEST_F(ParticleRuntimeTest, LoopsLimitTheParticlesEmittedInAll)
{
    struct LoopCase {
        const char* loops;
        int64_t emitted;
    };
    // Loops times pool size is the limit: 2 * 10 = 20. Zero and negative values set none, so one
    // particle a step gives 100. The short lifetime keeps the pool from filling and limiting the
    // count itself.
    for (const LoopCase& c : {LoopCase{"2", 20}, LoopCase{"0", 100}, LoopCase{"-1", 100}}) {
        CParticleEventSequence& s =
            Compile(std::string("EmitRate = 100 Lifetime = 0.05 NumParticles = 10 Loops = ") + c.loops);
        Run(100, 0.01f);
        EXPECT_EQ(c.emitted, s.emittedCount) << "loops " << c.loops;
    }
}

TEST_F(ParticleRuntimeTest, AFullPoolStopsSpawningUntilParticlesAreCleared)
{
    CParticleEventSequence& s = Compile("EmitRate = 1000 NumParticles = 10");
    // Each step asks for 100 particles, but only the 10 that found a slot are counted.
    Run(5, 0.1f);
    EXPECT_EQ(10u, Live(s).size());
    EXPECT_EQ(10, s.emittedCount);
    // This also pauses the emitter and sets the count to zero, so Play is needed before the pool
    // fills again.
    emitter.StopAndClear();
    EXPECT_TRUE(Live(s).empty());
    EXPECT_EQ(0, s.emittedCount);
    Run(1, 0.1f);
    EXPECT_TRUE(Live(s).empty()) << "a paused emitter does not update";
    emitter.Play();
    Run(1, 0.1f);
    EXPECT_EQ(10u, Live(s).size());
}

TEST_F(ParticleRuntimeTest, WithEmissionOffParticlesLiveOnAndNoneIsSpawned)
{
    CParticleEventSequence& s = Compile("EmitRate = 10 Lifetime = 1 initial Velocity = XYZ(10, 0, 0)");
    Run(1, 0.5f);
    ASSERT_EQ(5u, Live(s).size());
    emitter.SetEmitEnabled(false);
    CParticle* p = Live(s).at(0);
    // The five particles reach age 0.5 and move 10 * 0.5 = 5. The step after brings them to their
    // lifetime of 1, and with emission off nothing replaces them.
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(5.0f, p->position.x);
    EXPECT_EQ(5, s.emittedCount);
    Run(1, 0.5f);
    EXPECT_TRUE(Live(s).empty());
}

TEST_F(ParticleRuntimeTest, GravityAndEmitRadiusMoveAndPlaceParticles)
{
    CParticleEventSequence& s = Compile("EmitRate = 1 NumParticles = 1 Gravity = XYZ(0, 10, 0) "
                                        "EmitRadius = XYZ(Random(0, 4), 2, 0)");
    Run(1, 1.0f);
    CParticle* p = Live(s).at(0);
    EXPECT_GE(p->position.x, 0.0f);
    EXPECT_LE(p->position.x, 4.0f);
    EXPECT_FLOAT_EQ(2.0f, p->position.y);
    Run(2, 0.5f);
    // Velocity 5 after the first half second, then the position moves by it.
    EXPECT_FLOAT_EQ(10.0f, p->velocity.y);
    // The position moves by the velocity held before gravity is added: 2 + 0 * 0.5, then 2 + 5 *
    // 0.5 = 4.5. Adding gravity first would give 9.5.
    EXPECT_FLOAT_EQ(4.5f, p->position.y);
}

TEST_F(ParticleRuntimeTest, SetLoopsActsOnlyWhilePlaying)
{
    ASSERT_TRUE(emitter.Compile(
        "ParticleSystem \"p\" 1 { EventSequence \"a\" { Loops = 3 } EventSequence \"b\" { Loops = 4 } }"));
    emitter.SetLoops(9);
    EXPECT_EQ(3, emitter.GetSequences()[0]->loops);
    emitter.Play();
    emitter.SetLoops(9);
    // One call sets the loops of both sequences, replacing the different values from the script.
    EXPECT_EQ(9, emitter.GetSequences()[0]->loops);
    EXPECT_EQ(9, emitter.GetSequences()[1]->loops);
}

TEST(ParticleColourTest, ColoursPackAndBlendModesChangeThem)
{
    // Channels are clamped to 0..1, then scaled by 255 and cut to whole numbers: 1.5 becomes ff,
    // -1 becomes 00, and 0.5 is 127.5, cut to 7f.
    EXPECT_EQ(0x7fff3300u, CParticleEventSequence::ColourToArgb(Ogre::ColourValue(1.5f, 0.2f, -1.0f, 0.5f)));
    struct BlendCase {
        int32_t mode;
        uint32_t colour;
    };
    // Modes 1 and 6 clear the alpha, 3 makes it full, and 4 makes it full and inverts the colour,
    // ff3300 to 00ccff. The other modes listed return the colour unchanged.
    const uint32_t c = 0x80ff3300u;
    for (const BlendCase& b : {BlendCase{1, 0x00ff3300u}, BlendCase{2, c}, BlendCase{3, 0xffff3300u},
                               BlendCase{4, 0xff00ccffu}, BlendCase{5, c}, BlendCase{6, 0x00ff3300u},
                               BlendCase{0, c}, BlendCase{11, c}})
        EXPECT_EQ(b.colour, CParticleEventSequence::BlendColour(c, b.mode)) << "mode " << b.mode;
}

TEST_F(ParticleRuntimeTest, DrawsEachParticleRotatedAndTintedAtItsPositionMinusTheOrigin)
{
    ParticleTest::AddTestImage(graphics, "Texture\\dot.tga_1\"s\"");
    ASSERT_TRUE(emitter.Compile("ParticleSystem \"p\" 1 { Position = XYZ(100.7, 50, 0) EventSequence \"s\" {"
                                " Texture = \"dot.tga\" EmitRate = 1 NumParticles = 1 SourceBlendMode = D3DBLEND_ONE"
                                " initial Size = XY(20.9, 10) initial Rotate = 90"
                                " initial Color = RGBA(1, 0, 0, 0.5) } }"));
    emitter.Play();
    Run(1, 1.0f);
    display.SetDrawFlag(0);
    emitter.Render(Ogre::Vector3(10.5f, -5.0f, 99.0f));
    ASSERT_EQ(1u, display.particleDraws.size());
    const ParticleTest::Draw& d = display.particleDraws[0];
    // 100.7 - 10.5 = 90.2 is drawn at 90, and 50 - (-5) = 55. The width of 20.9 is cut to 20 in
    // the same way, and the rotation goes from degrees to radians.
    EXPECT_EQ(90, d.x);
    EXPECT_EQ(55, d.y);
    EXPECT_FLOAT_EQ(20.0f, d.width);
    EXPECT_FLOAT_EQ(10.0f, d.height);
    EXPECT_NEAR(3.14159265 / 2, d.angle, 1e-6);
    EXPECT_EQ(0x7fff0000u, d.colour);
    EXPECT_EQ(1, d.flag) << "D3DBLEND_ONE draws additively";
    EXPECT_EQ(0, display.GetDrawFlag()) << "the flag goes back afterwards";
    emitter.Pause();
    emitter.Render(Ogre::Vector3(0, 0, 0));
    EXPECT_EQ(1u, display.particleDraws.size()) << "a paused emitter draws nothing";
}

TEST_F(ParticleRuntimeTest, AllParticlesShowTheSequencesFrameWhichWraps)
{
    for (int i = 1; i <= 4; ++i)
        ParticleTest::AddTestImage(graphics, "Texture\\spark0" + std::to_string(i) + ".tga_" + std::to_string(i) +
                                                 "\"s\"");
    CParticleEventSequence& s =
        Compile("TexNum = 4 PlaySpeed = 8 Texture = \"spark\" EmitRate = 8 NumParticles = 1");
    EXPECT_FALSE(s.framesLoaded) << "every frame image was there already";
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        // At 8 frames a second a step of 0.125 s moves on by one frame. The step that spawns the
        // particle already does so, which is why the second image is drawn first.
        Run(1, 0.125f);
        display.particleDraws.clear();
        emitter.Render(Ogre::Vector3(0, 0, 0));
        for (const auto& d : display.particleDraws) shown.push_back(d.surface);
    }
    const std::string frame = "Texture\\spark0";
    const std::string set = "Default";
    auto image = [&](int i) { return frame + std::to_string(i) + ".tga_" + std::to_string(i) + "\"s\"" + set; };
    // Frames 1, 2, 3, then wrapped to 0 and on.
    EXPECT_EQ((std::vector<std::string>{image(2), image(3), image(4), image(1), image(2)}), shown);
    // Stop releases only images the sequence loaded itself; these were registered by the test, so
    // they must survive.
    emitter.Stop();
    EXPECT_NE(nullptr, graphics.FindImage(frame + "1.tga_1\"s\"")) << "images it did not load stay";
}

TEST_F(ParticleRuntimeTest, LoadsFrameImagesFromTheParticleFolderAndReleasesOnlyItsOwn)
{
    // Any bytes will do as content, because the display used here does not decode them.
    m_scratch.Write("Particle/Texture/leaf.tga", "not decoded by the test display");
    CParticleEventSequence& s = Compile("Texture = \"leaf.tga\"");
    EXPECT_TRUE(s.framesLoaded);
    EXPECT_EQ("Texture\\leaf.tga_1\"s\"", s.frameNames[0]);
    EXPECT_NE(nullptr, graphics.FindImage(s.frameNames[0]));
    emitter.Reset();
    EXPECT_EQ(nullptr, graphics.FindImage("Texture\\leaf.tga_1\"s\""));

    // A missing file registers nothing and draws nothing.
    CParticleEventSequence& missing = Compile("Texture = \"none.tga\" EmitRate = 1");
    // The sequence still has a frame name when its file is missing, so drawing has to cope with a
    // name that finds no image.
    EXPECT_EQ(nullptr, graphics.FindImage(missing.frameNames[0]));
    Run(1, 1.0f);
    display.particleDraws.clear();
    emitter.Render(Ogre::Vector3(0, 0, 0));
    EXPECT_TRUE(display.particleDraws.empty());
}
