/*
 * Compiles short particle scripts with CParticleEmitter and checks what a caller can see
 * afterwards: the result of Compile, the message, the name and position, the sequences with their
 * sorted and linked events, and the debug output. Most scripts come from two helpers that wrap a
 * body in a valid system or sequence block, so a case differs in the words under test. The fixture
 * swaps the process's debug sink for one that collects lines and puts the old one back at the end.
 * One emitter lives as long as a test and is compiled repeatedly, which makes leftovers of an
 * earlier script visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/particles/ParticleEmitter.h"
#include "effects/particles/ParticleScriptTokenizer.h"
#include "platform/Debugger.h"

namespace {

// Shared by the sink function and the tests. The fixture's constructor empties it, so lines of one
// test do not reach the next.
std::vector<std::string> g_debugLines;
void RecordDebug(const char* text) { g_debugLines.push_back(text); }

// Captures the debug output for the test's life.
class ParticleCompilerTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so the recording sink is in place
    // before the emitter is constructed. The clear in the body then drops whatever that
    // construction may have written.
    ParticleCompilerTest() : m_previous(Sys::SetDebugOutputSink(RecordDebug)) { g_debugLines.clear(); }
    // A destructor's body runs before the members are destroyed, so the previous sink is back
    // before the emitter goes away.
    ~ParticleCompilerTest() override { Sys::SetDebugOutputSink(m_previous); }

    // The sink that was set before the test, kept because SetDebugOutputSink hands it out once, at
    // the moment of the swap.
    Sys::DebugOutputSink m_previous;
    CParticleEmitter emitter;
};

// System("ShowTime = 2") gives ParticleSystem "a" 1 { ShowTime = 2 }. The closing brace is added
// for the caller, so a script that has to break off early must be written out in full.
std::string System(const std::string& body) { return "ParticleSystem \"a\" 1 { " + body + " }"; }
// Nests the body one block deeper. What fails in here is reported by the sequence's rules, not by
// those of the system block.
std::string Sequence(const std::string& body) { return System("EventSequence \"s\" { " + body + " }"); }

// One broken script with the whole text of the message it must give.
struct ErrorCase {
    std::string script;
    std::string message;
};

} // namespace

TEST_F(ParticleCompilerTest, EverySyntaxErrorGivesItsMessageAndLeavesTheEmitterEmpty)
{
    // Longer than a message may be. The text is cut to 255 characters: 12 go to the word
    // Unexpected, the space and the quote, which leaves room for 243 of the 300 letters and none
    // for the rest of the sentence.
    const std::string tooLong(300, 'Q');
    // The messages are compared letter by letter, so a change of wording in the compiler has to be
    // made here too. Some pairs show where two checks part: a blend mode of 5 is no blend name at
    // all, while D3DBLEND_ONES is taken as one and then not found. Lifetime=5 without spaces is a
    // single word, so the compiler still waits for its equals sign. Order matters as well: system
    // properties come before sequences, and sequence properties before events.
    const std::vector<ErrorCase> cases = {
        {"", "This script is too small to be valid."},
        {"ParticleSystem", "This script is too small to be valid."},
        {"// only a comment\n", "This script is too small to be valid."},
        {"System \"a\" 1 { }", "First word must be ParticleSystem"},
        {"ParticleSystem a 1 { }", "Must name particle system"},
        {"ParticleSystem \"a\" x { }", "Must have version number"},
        {"ParticleSystem \"a\" 1 x", "Missing opening brace for ParticleSystem block"},
        {"ParticleSystem \"a\" 1", "Unexpected end-of-file."},
        {"ParticleSystem \"a\" 1 {", "Unexpected end-of-file."},
        {System("Position XYZ(1, 2, 3)"), "Expected equals sign!"},
        {System("Position = XY(1, 2)"), "Expecting XYZ(...)!"},
        {System("Position = XYZ 1"), "Expecting ( after XYZ!"},
        {System("Position = XYZ(1 2 3)"), "Vector components must be seperated by a comma."},
        {System("Position = XYZ(1, 2, 3"), "Expecting ) to close vector."},
        {System("ShowTime = abc"), "Expecting either Random(...) or a number value."},
        {System("ShowTime = Random 1"), "Expecting opening paren after Random keyword."},
        {System("ShowTime = Random(a, 1)"), "Expecting first number within Random(...)."},
        {System("ShowTime = Random(1 2)"), "Expecting comma within Random(...)."},
        {System("ShowTime = Random(1, b)"), "Expecting second number within Random(...)."},
        {System("ShowTime = Random(1, 2"), "Missing close paren on Random(...)."},
        {System("ShowTime = Random(Random(1, 2), 3)"), "Expecting first number within Random(...)."},
        {System("Lifetime = 1"), "Unexpected \"LIFETIME\" in Particle System Block!"},
        {System("EventSequence \"s\" { } Position = XYZ(0, 0, 0)"),
         "Cannot specify any particle system properties after specifying sequences."},
        {System("EventSequence s { }"), "Must name particle sequence block!"},
        {System("EventSequence \"s\" x"), "Expected opening brace for particle sequence block!"},
        {Sequence("Lifetime=5"), "Expected equals sign!"},
        {Sequence("Texture = leaf"), "Expected filename after texture sequence property."},
        {Sequence("SourceBlendMode = 5"), "Expecting alpha blend mode (D3DBLEND_ZERO, D3DBLEND_ONE, etc.)."},
        {Sequence("SourceBlendMode = D3DBLEND_ONES"), "Invalid alpha blending mode!"},
        {Sequence("Gravity = 1"), "Expecting XYZ(...)!"},
        {Sequence("Size = XY(1, 1)"), "Unexpected \"SIZE\" in Sequence Block!"},
        {Sequence("initial Size = XY(1, 1) Lifetime = 1"),
         "Cannot specify any sequence properties after specifying events."},
        {Sequence("fade at 1 Size = XY(1, 1)"), "Expecting \"so\" after \"fade\"."},
        {Sequence("fade so initial Size = XY(1, 1)"), "Cannot use \"fade so\" modifier on \"initial\" times."},
        {Sequence("fade so at 1 EventTimer = 0"), "Fading is not supported on this event."},
        {Sequence("fade so Size = XY(1, 1)"),
         "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\""},
        {Sequence("at 1 Lifetime = 1"), "Expecting particle property after time specifier!"},
        {Sequence("at 1 Size = 1"), "Expecting XY(...)!"},
        {Sequence("at 1 Size = XY 1"), "Expecting ( after XY!"},
        {Sequence("at 1 Size XY(1, 1)"), "Expecting = after property."},
        {Sequence("at 1 Color = XY(1, 1)"), "Expecting RGBA(...)!"},
        {Sequence("at 1 Color = RGBA 1"), "Expecting ( after RGBA!"},
        {Sequence("at 1 Color = RGBA(1, 1, 1)"), "Color components must be seperated by a comma."},
        {Sequence("at 1 Velocity = XYZ(1, 1, 1"), "Expecting ) to close vector."},
        {"ParticleSystem \"a\" 1 { EventSequence \"s\" { initial Size = XY(1, 1) }", "Unexpected end-of-file."},
        {System(tooLong), ("Unexpected \"" + tooLong).substr(0, 255)},
    };
    for (const ErrorCase& c : cases) {
        // Cleared before the good script, not after it. The list must hold exactly one line at the
        // end, which also proves that a successful compile writes nothing.
        g_debugLines.clear();
        // A good script first, so the failure has something to clear.
        ASSERT_TRUE(emitter.Compile(Sequence("NumParticles = 5 initial Size = XY(1, 1)").c_str()));
        // These checks are EXPECTs that print the script, so one wrong message does not hide the
        // results of the remaining cases.
        EXPECT_FALSE(emitter.Compile(c.script.c_str())) << c.script;
        EXPECT_EQ(c.message, emitter.GetMessage()) << c.script;
        EXPECT_TRUE(emitter.GetSequences().empty()) << c.script;
        EXPECT_TRUE(emitter.GetName().empty()) << c.script;
        EXPECT_FALSE(emitter.IsPlaying());
        // The debug line is the bare message, without a prefix or a line break, and it is written
        // once.
        EXPECT_EQ(std::vector<std::string>{c.message}, g_debugLines) << c.script;
    }
}

// Creates an event for each word, then feeds its parser a token it cannot accept. The error must
// name the word of that event, which shows that the factory's choice and the parser's own check
// agree.
TEST_F(ParticleCompilerTest, EachEventClassChecksItsOwnWord)
{
    // First the upper-case form that the tokenizer produces and the factory looks up, then the
    // spelling used in the error message.
    const std::vector<std::pair<const char*, const char*>> words = {
        {"EVENTTIMER", "EventTimer"}, {"SIZEX", "SizeX"},           {"SIZEY", "SizeY"},
        {"SIZE", "Size"},             {"REDCOLOR", "RedColor"},     {"GREENCOLOR", "GreenColor"},
        {"BLUECOLOR", "BlueColor"},   {"ALPHACOLOR", "AlphaColor"}, {"COLOR", "Color"},
        {"VELOCITYX", "VelocityX"},   {"VELOCITYY", "VelocityY"},   {"VELOCITYZ", "VelocityZ"},
        {"VELOCITY", "Velocity"},     {"ROTATE", "Rotate"},         {"TILINGU", "TilingU"},
        {"TILINGV", "TilingV"},       {"TILING", "Tiling"},
    };
    std::vector<int32_t> codes;
    for (const auto& w : words) {
        std::unique_ptr<CParticleEvent> event = CreateParticleEvent(w.first);
        ASSERT_NE(nullptr, event) << w.first;
        codes.push_back(event->classCode);
        // The timer is the one event that refuses a fade. The compiler case with "fade so at 1
        // EventTimer = 0" depends on this answer.
        EXPECT_EQ(std::string(w.first) != "EVENTTIMER", event->IsFadeAllowed());
        const std::vector<ParticleScriptToken> wrong = {{"OTHER", kTokenOther}};
        ParticleTokenCursor cursor(wrong);
        try {
            event->Parse(cursor);
            // Reached when Parse returns normally. Without this line a parser that accepts a wrong
            // word would pass unnoticed.
            ADD_FAILURE() << w.first;
        } catch (const ParticleScriptError& error) {
            EXPECT_EQ(std::string("Expecting ") + w.second + "!", error.message);
        }
    }
    // In the order of the table above. The 17 codes cover 0 to 16 without a repeat, which matters
    // because fades are linked by class: two classes sharing a code could be taken for one
    // another.
    EXPECT_EQ((std::vector<int32_t>{15, 1, 2, 0, 7, 8, 9, 10, 6, 12, 13, 14, 11, 16, 4, 5, 3}), codes);
    // A property of the sequence is no event, and an unknown word yields null, so a caller has to
    // test the result before using it.
    EXPECT_EQ(nullptr, CreateParticleEvent("LIFETIME"));
}

TEST_F(ParticleCompilerTest, KeywordsIgnoreCaseAndAnEmptySystemCompiles)
{
    // Compilation stops at the brace that closes the system. The words behind it would be errors
    // inside the block.
    ASSERT_TRUE(emitter.Compile("particlesystem \"a\" 1 { } trailing words are ignored"));
    EXPECT_EQ(CParticleEmitter::kSuccessMessage, emitter.GetMessage());
    // The constant is checked above and its literal text here, so changing the constant alone does
    // not go unnoticed.
    EXPECT_EQ("0 error(s), you're good to go!", emitter.GetMessage());
    EXPECT_EQ("a", emitter.GetName());
    EXPECT_TRUE(emitter.GetSequences().empty());
    EXPECT_TRUE(g_debugLines.empty());
}

TEST_F(ParticleCompilerTest, ReadsSystemAndSequenceProperties)
{
    // The spacing and the punctuation are part of the test. The quoted name holds a comma, braces
    // and slashes that must not split it, a comment follows a number without a space, and one
    // equals sign is glued to a digit.
    const char* script =
        "ParticleSystem \"a, {b} // c\" 2.5 {\n"
        "  Position = XYZ(Random(10, 10), 20, -3)  ShowTime = Random (2, 1)\n"
        "  EventSequence \"s q\" {\n"
        "    EmitRate = 10// ten\n"
        "    Lifetime =5 7\n"
        "    NumParticles = Random(10, 20)  Loops = 2.9  PlaySpeed = 8  TexNum = 4\n"
        "    SpawnDir = XYZ(1, 2, 3)  EmitRadius = XYZ(Random(-5, 5), 0, 0)  Gravity = XYZ(0, 9.5, 0)\n"
        "    SourceBlendMode = D3DBLEND_ONE  DestBlendMode = D3DBLEND_INVSRCALPHA\n"
        "    initial Size = XY(1, 2)\n"
        "  }\n"
        "  EventSequence \"t\" { NumParticles = 2.9 Loops = -1 }\n"
        "}";
    ASSERT_TRUE(emitter.Compile(script)) << emitter.GetMessage();
    EXPECT_EQ("a, {b} // c", emitter.GetName());
    // Random(10, 10) has equal bounds, so the position can be compared exactly although it comes
    // from a range.
    EXPECT_EQ(Ogre::Vector3(10, 20, -3), emitter.GetPosition());
    // Reversed bounds are not swapped. Random (2, 1) keeps 2 as its min, and the show time taken
    // from it is 1, the second number.
    EXPECT_FLOAT_EQ(2.0f, emitter.GetShowTimeRange().min);
    EXPECT_FLOAT_EQ(1.0f, emitter.GetShowTime());
    ASSERT_EQ(2u, emitter.GetSequences().size());
    const CParticleEventSequence& s = *emitter.GetSequences()[0];
    // A sequence keeps the quotes around its name, unlike the system's name above.
    EXPECT_EQ("\"s q\"", s.name);
    EXPECT_FLOAT_EQ(10.0f, s.emitRateRange.max);
    // In "Lifetime =5 7" the word =5 counts as a whole as the equals sign, so its 5 is lost and
    // the 7 is the value.
    EXPECT_FLOAT_EQ(7.0f, s.lifetimeRange.min);
    // The pool is sized by the upper bound of Random(10, 20), so it holds enough for the largest
    // number.
    EXPECT_EQ(20, s.poolSize);
    // Fractions are cut off, not rounded: 2.9 loops become 2, and the 2.9 particles of the second
    // sequence become 2 as well.
    EXPECT_EQ(2, s.loops);
    EXPECT_FLOAT_EQ(8.0f, s.playSpeed);
    EXPECT_EQ(4, s.frameCount);
    EXPECT_EQ(Ogre::Vector3(1, 2, 3), s.spawnDirRange.max);
    // A Random component splits into the two corners of the range, -5 and 5, while a plain number
    // stands in both.
    EXPECT_EQ(Ogre::Vector3(-5, 0, 0), s.emitRadiusRange.min);
    EXPECT_EQ(Ogre::Vector3(5, 0, 0), s.emitRadiusRange.max);
    EXPECT_EQ(Ogre::Vector3(0, 9.5f, 0), s.gravityRange.min);
    // The numbers are the Direct3D values of the blend names, 2 for D3DBLEND_ONE and 6 for
    // D3DBLEND_INVSRCALPHA.
    EXPECT_EQ(2, s.sourceBlendMode);
    EXPECT_EQ(6, s.destBlendMode);
    ASSERT_NE(nullptr, s.pool);
    EXPECT_EQ(20, s.pool->GetCapacity());
    EXPECT_EQ(2, emitter.GetSequences()[1]->poolSize);
    EXPECT_EQ(-1, emitter.GetSequences()[1]->loops);
}

TEST_F(ParticleCompilerTest, EventTimesAreSortedStablyAndFadesLinkWithinTheirClass)
{
    // The events are out of order on purpose. With a lifetime of 3 their times in script order are
    // 2, 3, 0, 2, 2, 1 and 3, because "final" stands for the lifetime and Random(1, 1) can give
    // nothing but 1.
    const char* script = "ParticleSystem \"a\" 1 { EventSequence \"s\" {\n"
                         "  Lifetime = 3\n"
                         "  at 2 SizeX = 1\n"
                         "  fade so final SizeX = 5\n"
                         "  initial Size = XY(1, 1)\n"
                         "  at 2 RedColor = 0.5\n"
                         "  fade so at 2 Size = XY(3, 3)\n"
                         "  at Random(1, 1) SizeX = 9\n"
                         "  final Rotate = 0\n"
                         "} }";
    ASSERT_TRUE(emitter.Compile(script)) << emitter.GetMessage();
    const auto& events = emitter.GetSequences()[0]->events;
    std::vector<int32_t> codes;
    std::vector<float> times;
    for (const auto& e : events) {
        codes.push_back(e->classCode);
        times.push_back(e->actualTime);
    }
    // The three events at time 2 stay in script order: SizeX, RedColor, then the Size fade. The
    // two at time 3 do so too, SizeX before Rotate.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 7, 0, 1, 16}), codes);
    EXPECT_EQ((std::vector<float>{0, 1, 2, 2, 2, 3, 3}), times);
    // Size(initial) -> Size fade; both SizeX plain events -> the SizeX fade.
    EXPECT_EQ(events[4].get(), events[0]->nextFadeEvent);
    EXPECT_EQ(events[5].get(), events[1]->nextFadeEvent);
    EXPECT_EQ(events[5].get(), events[2]->nextFadeEvent);
    // RedColor has no fade of its own class behind it, and the two fades checked below have no
    // further one to lead to.
    EXPECT_EQ(nullptr, events[3]->nextFadeEvent);
    EXPECT_EQ(nullptr, events[4]->nextFadeEvent);
    EXPECT_EQ(nullptr, events[5]->nextFadeEvent);
}

TEST_F(ParticleCompilerTest, FinalWithoutALifetimeIsTimeZero)
{
    ASSERT_TRUE(emitter.Compile(Sequence("final Size = XY(1, 1)").c_str()));
    // "final" takes the lifetime as its time. With none given this is 0, the same moment as
    // "initial".
    EXPECT_EQ(0.0f, emitter.GetSequences()[0]->events[0]->actualTime);
}

TEST_F(ParticleCompilerTest, CountsAreKeptInRange)
{
    struct CountCase {
        const char* body;
        int32_t pool, loops, frames;
    };
    // The first row leaves Loops out and gets the default of -1. In the second, 1e30 does not fit
    // an int32_t, so the value has to be limited before it is converted. In the third, -nan passes
    // as a number because of its minus sign, and both counts must come out as 0.
    const std::vector<CountCase> cases = {
        {"NumParticles = -5 TexNum = 0", 0, -1, 0},
        {"NumParticles = 1e30 TexNum = 40 Loops = 1e30", CParticleEventSequence::kMaxPoolSize, INT32_MAX / 2, 32},
        {"NumParticles = -nan TexNum = -nan Loops = 0", 0, 0, 0},
    };
    for (const CountCase& c : cases) {
        ASSERT_TRUE(emitter.Compile(Sequence(c.body).c_str())) << c.body << emitter.GetMessage();
        const CParticleEventSequence& s = *emitter.GetSequences()[0];
        EXPECT_EQ(c.pool, s.poolSize) << c.body;
        EXPECT_EQ(c.loops, s.loops) << c.body;
        EXPECT_EQ(c.frames, s.frameCount) << c.body;
    }
    // The pools of one system together stay within the emitter's limit.
    std::string big = "ParticleSystem \"a\" 1 {";
    // Three pools of 100,000 are refused, while the next test compiles two of that size, so it is
    // the sum that counts here.
    for (int i = 0; i < 3; ++i) big += " EventSequence \"s\" { NumParticles = 100000 }";
    EXPECT_FALSE(emitter.Compile((big + " }").c_str()));
    EXPECT_EQ("Too many particles in this particle system.", emitter.GetMessage());
}

// Every frame may spawn a whole pool, each spawn running the events at time
// 0: two pools of 100,000 with 2,000 such events held each frame for 2 s.
TEST_F(ParticleCompilerTest, PoolsTimesTheirEventsStayWithinWhatAFrameCanRun)
{
    const auto events = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += " initial Size = XY(2, 2)";
        return text;
    };
    struct WorkCase {
        int32_t pool;
        int events;
        bool compiles;
    };
    // Particles times events over both sequences: 2 x 100,000 x 8 = 1,600,000 and 2 x 1,000 x 998
    // = 1,996,000 compile, while both refused cases reach 2,000,000. An empty pool spawns nothing,
    // so its 5,000 events cost nothing.
    for (const WorkCase& c : {WorkCase{100000, 8, true}, WorkCase{100000, 10, false}, WorkCase{1000, 998, true},
                              WorkCase{1000, 1000, false}, WorkCase{0, 5000, true}}) {
        const std::string body = "NumParticles = " + std::to_string(c.pool) + events(c.events);
        std::string script = "ParticleSystem \"a\" 1 {";
        for (int i = 0; i < 2; ++i) script += " EventSequence \"s\" { " + body + " }";
        EXPECT_EQ(c.compiles, emitter.Compile((script + " }").c_str())) << c.pool << " x " << c.events;
        if (!c.compiles) {
            EXPECT_EQ("Too many events for the particles of this particle system.", emitter.GetMessage());
        }
    }
}

TEST_F(ParticleCompilerTest, ASecondCompileLeavesNothingOfTheFirst)
{
    ASSERT_TRUE(emitter.Compile("ParticleSystem \"one\" 1 { Position = XYZ(5, 5, 5) ShowTime = 2"
                                " EventSequence \"s\" { } EventSequence \"t\" { } }"));
    // Leaves out Position and ShowTime, so the zeros checked below must come from a reset and not
    // from the script.
    ASSERT_TRUE(emitter.Compile("ParticleSystem \"two\" 1 { EventSequence \"u\" { EmitRate = 3 } }"));
    EXPECT_EQ("two", emitter.GetName());
    EXPECT_EQ(Ogre::Vector3(0, 0, 0), emitter.GetPosition());
    EXPECT_EQ(0.0f, emitter.GetShowTime());
    ASSERT_EQ(1u, emitter.GetSequences().size());
    EXPECT_EQ("\"u\"", emitter.GetSequences()[0]->name);
}
