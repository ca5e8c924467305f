// Hostile and runaway scripts: endless loops, unbounded memory, precompiled
// chunks smuggled in as text, finalisers and metamethods on the globals. Each
// must end in a failed call or load, never in a hang or the end of the program.
#include "script/LuaStateLimits.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "script/LuaScriptManager.h"
#include "tests/script/ScriptTestSupport.h"

using ScriptTest::ScriptDataRoot;
using TestSupport::RecordedMessageBoxes;

namespace {

const char* const kRunawayScript = R"(
function Answer() return 42 end
function Spin() while true do end end
function SpinCaught() while true do pcall(function() while true do end end) end end
function SpinInCoroutines()
    while true do coroutine.resume(coroutine.create(function() while true do end end)) end
end
function SpinInReader() while true do load(function() while true do end end) end end
function Grow() local t, i = {}, 0 while true do i = i + 1 t[i] = {} end end
function GrowCaught()
    while true do pcall(function() local s = "x" while true do s = s .. s end end) end
end
function CollectForever()
    local keep = {} for i = 1, 30000 do keep[i] = {} end
    while true do collectgarbage() end
end
function ReadForever()
    local comment = "--" for i = 1, 18 do comment = comment .. comment end
    load(function() return comment end)
    while true do end
end
function Fill() fill = {} local i = 0 while true do i = i + 1 fill[i] = i end end
function SpinWide()
    local function Count(...) while true do local n = select('#', ...) end end
    local function Widen(n, ...) if n == 0 then return Count(...) end return Widen(n - 1, n, ...) end
    Widen(20000)
end
)";

// Small bounds keep the table of cases quick; one test runs the real ones.
LuaStateLimits SmallLimits()
{
    LuaStateLimits limits;
    limits.memoryCap = size_t(4) << 20;
    limits.instructionBudget = 2'000'000;
    limits.timeLimitMs = 60'000;
    return limits;
}

class LuaStateLimitsTest : public ::testing::Test {
protected:
    ScriptDataRoot root;
    RecordedMessageBoxes boxes;

    void ExpectFailedCall(CLuaScriptManager& scripts, const char* name, size_t cap)
    {
        SCOPED_TRACE(name);
        const size_t before = boxes.Boxes().size();
        EXPECT_EQ(0, scripts.CallInt0(2, name));
        ASSERT_EQ(before + 1, boxes.Boxes().size());
        EXPECT_EQ("lua runtime error", boxes.Boxes().back().text);
        EXPECT_EQ(std::string("Function \"") + name + "\"", boxes.Boxes().back().caption);
        EXPECT_LE(ScriptLimits::MemoryInUse(scripts.GetState(2)), cap);
        // The state goes on answering.
        EXPECT_EQ(42, scripts.CallInt0(2, "Answer"));
    }
};

TEST_F(LuaStateLimitsTest, RunawayCallsFailAndTheStateGoesOn)
{
    const LuaStateLimits limits = SmallLimits();
    CLuaScriptManager scripts(limits);
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("runaway", kRunawayScript)));
    for (const char* name : {"Spin", "SpinCaught", "SpinInCoroutines", "SpinInReader", "Grow", "GrowCaught",
                             "CollectForever", "ReadForever"})
        ExpectFailedCall(scripts, name, limits.memoryCap);
}

TEST_F(LuaStateLimitsTest, TheRealBoundsEndAnEndlessLoopAndUnboundedMemory)
{
    CLuaScriptManager scripts;
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("runaway", kRunawayScript)));
    ExpectFailedCall(scripts, "Spin", LuaStateLimits::kMemoryCap);
    ExpectFailedCall(scripts, "Grow", LuaStateLimits::kMemoryCap);
}

TEST_F(LuaStateLimitsTest, ACallOfFewButSlowInstructionsEndsInTime)
{
    // Each instruction moves twenty thousand values without taking memory.
    LuaStateLimits limits;
    limits.instructionBudget = int64_t(1) << 50;
    limits.timeLimitMs = 200;
    CLuaScriptManager scripts(limits);
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("runaway", kRunawayScript)));
    ExpectFailedCall(scripts, "SpinWide", limits.memoryCap);
}

// A collector told to walk the whole heap at every step (and to start a new
// walk at once) keeps a bounded step, so the clock is read between walks.
TEST_F(LuaStateLimitsTest, TheCollectorKeepsABoundedStep)
{
    CLuaScriptManager scripts(SmallLimits());
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("collector", R"(
        function Steps()
            collectgarbage("setpause", 0)
            collectgarbage("setstepmul", 1e9)
            local kept = collectgarbage("setstepmul", 200)
            collectgarbage("setstepmul", 0 / 0)
            local nan = collectgarbage("setstepmul", 200)
            collectgarbage("setstepmul", -5)
            local negative = collectgarbage("setstepmul", 200)
            return kept * 1000000 + nan * 1000 + negative
        end
    )")));
    EXPECT_EQ(1000000000, scripts.CallInt0(2, "Steps"));
}

// A full collection or a step walks the heap in one instruction: each such
// call is charged and reads the clock. With a time limit already passed at
// the second look, two of them fail the call long before the count hook
// would look (a few instructions); two calls that walk nothing do not.
TEST_F(LuaStateLimitsTest, TheChargedCollectorCallsReadTheClock)
{
    LuaStateLimits limits = SmallLimits();
    limits.timeLimitMs = -1;
    CLuaScriptManager scripts(limits);
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("collector", R"(
        function Answer() return 42 end
        function CollectTwice() collectgarbage("collect") collectgarbage() return 1 end
        function StepTwice() collectgarbage("step") collectgarbage("step", 0) return 1 end
        function CountTwice() collectgarbage("count") collectgarbage("count") return 42 end
    )")));
    for (const char* name : {"CollectTwice", "StepTwice"}) ExpectFailedCall(scripts, name, limits.memoryCap);
    EXPECT_EQ(42, scripts.CallInt0(2, "CountTwice"));
}

// The collector stays incremental: asked for the generational mode it
// keeps ending its cycles step by step (a generational collector's steps
// would each run a whole minor cycle and never report the end of one).
TEST_F(LuaStateLimitsTest, TheCollectorRefusesTheGenerationalMode)
{
    CLuaScriptManager scripts;
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("collector", R"(
        function StepsToACycleEnd()
            for i = 1, 10000 do
                if collectgarbage("step", 0) then return i end
            end
            return 0
        end
        function Generational()
            collectgarbage("generational")
            return StepsToACycleEnd()
        end
    )")));
    EXPECT_GT(scripts.CallInt0(2, "StepsToACycleEnd"), 0) << "the incremental collector ends its cycles";
    EXPECT_GT(scripts.CallInt0(2, "Generational"), 0);
    EXPECT_GT(scripts.CallInt0(2, "StepsToACycleEnd"), 0) << "and goes on doing so";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Stopped at its bounds, the chunk leaves its slot with what it made so far
// and defines nothing more.
TEST_F(LuaStateLimitsTest, AScriptThatRunsAwayWhileLoadingIsStoppedThere)
{
    CLuaScriptManager scripts(SmallLimits());
    EXPECT_EQ(0, scripts.LoadScript(0, root.AddScript("spins", "before = 1 while true do end after = 1")));
    EXPECT_EQ(1, scripts.GetIntVariable(0, "before"));
    EXPECT_THROW(scripts.GetIntVariable(0, "after"), CScriptValueError);
    EXPECT_EQ(0, scripts.LoadScript(0, root.AddScript("grows", "t = {} while true do t[#t + 1] = {} end n = 1")));
    EXPECT_THROW(scripts.GetIntVariable(0, "n"), CScriptValueError);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(LuaStateLimitsTest, AStateAtItsCapStillTakesCallsFromTheHost)
{
    const LuaStateLimits limits = SmallLimits();
    CLuaScriptManager scripts(limits);
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("runaway", kRunawayScript)));
    scripts.CallInt0(2, "Fill");  // keeps what it filled
    const size_t before = boxes.Boxes().size();
    // A name never seen before must be made inside the state.
    EXPECT_EQ(0, scripts.CallInt0(2, "ANameThatTheScriptHasNeverUsedBeforeNow"));
    EXPECT_EQ(before + 1, boxes.Boxes().size());
    EXPECT_EQ(42, scripts.CallInt0(2, "Answer"));
    EXPECT_THROW(scripts.GetIntVariable(2, "AnotherNameThatTheScriptHasNeverUsed.x"), CScriptValueError);
}

TEST_F(LuaStateLimitsTest, ScriptsLoadTextButNoPrecompiledChunks)
{
    const std::string binary = root.AddRawFile("Data/Lua/inner.out", ScriptTest::CompileChunk("return 7"));
    const std::string text = root.AddRawFile("Data/Lua/inner.txt", "return 8");
    CLuaScriptManager scripts;
    scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) {
        const std::string chunk = ScriptTest::CompileChunk("return 7");
        lua_pushlstring(state, chunk.data(), chunk.size());
        lua_setglobal(state, "chunk");
    });
    const std::string source = "binary, text = '" + binary + "', '" + text + R"('
        loaded = load(chunk) == nil and 0 or 1
        loadedAsString = loadstring(chunk) == nil and 0 or 1
        local piece = chunk
        loadedByReader = load(function() local c = piece piece = nil return c end) == nil and 0 or 1
        loadedAsBinary = load(chunk, 'x', 'b') == nil and 0 or 1
        fileLoaded = loadfile(binary) == nil and 0 or 1
        fileLoadedAsBinary = loadfile(binary, 'b') == nil and 0 or 1
        fileRun = pcall(dofile, binary) and 1 or 0
        standardInput = (pcall(dofile) or pcall(loadfile)) and 1 or 0
        textLoaded = load('return 6')() + loadfile(text)() + dofile(text)
        withEnv = load('return y', 'env', 't', { y = 5 })()
    )";
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("loader", source)));
    for (const char* name : {"loaded", "loadedAsString", "loadedByReader", "loadedAsBinary", "fileLoaded", "fileLoadedAsBinary",
                             "fileRun", "standardInput"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(0, scripts.GetIntVariable(0, name));
    }
    EXPECT_EQ(22, scripts.GetIntVariable(0, "textLoaded"));
    EXPECT_EQ(5, scripts.GetIntVariable(0, "withEnv"));
}

// "loadfile" and "dofile" read only inside the data root: not past it with
// "..", not by an absolute path, not through a link that leads out.
TEST_F(LuaStateLimitsTest, ScriptsLoadFilesOnlyFromInsideTheDataRoot)
{
    TestSupport::ScratchDir elsewhere;
    const std::string outside = elsewhere.Write("secret.lua", "return 9");
    const std::string inside = root.AddRawFile("Data/Lua/inside.txt", "return 8");
    ASSERT_EQ(symlink(outside.c_str(), "../Data/link.lua"), 0);
    CLuaScriptManager scripts;
    const std::string source = "outside, climbed, inside = '" + outside + "', '../../../../../../../.." + outside +
                               "', '" + inside + R"('
        fromOutside = loadfile(outside) == nil and 0 or 1
        fromClimbing = loadfile(climbed) == nil and 0 or 1
        throughLink = loadfile('../Data/link.lua') == nil and 0 or 1
        ranOutside = pcall(dofile, outside) and 1 or 0
        ranClimbing = pcall(dofile, climbed) and 1 or 0
        fromInside = loadfile(inside)() + dofile(inside)
    )";
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("reader", source)));
    for (const char* name : {"fromOutside", "fromClimbing", "throughLink", "ranOutside", "ranClimbing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(0, scripts.GetIntVariable(0, name));
    }
    EXPECT_EQ(16, scripts.GetIntVariable(0, "fromInside"));
}

// A script that runs another gets what is left of the running call's
// budget, never a whole budget of its own.
TEST_F(LuaStateLimitsTest, AScriptRunFromAnotherSharesTheRunningCallsBudget)
{
    CLuaScriptManager scripts(SmallLimits());   // 2,000,000 instructions
    static int finished;
    finished = 0;
    scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) {
        lua_register(state, "Finished", [](lua_State*) -> int {
            ++finished;
            return 0;
        });
    });
    root.AddScript("inner", "for i = 1, 1200000 do end Finished()");
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("outer", R"(
        function RunAlone() return RunScripts("../Data/Lua/inner.lua") end
        function RunAfterWork() for i = 1, 1200000 do end return RunScripts("../Data/Lua/inner.lua") end
    )")));
    scripts.CallFunction(0, "RunAlone");
    EXPECT_EQ(finished, 1) << "the inner script alone fits a budget";
    EXPECT_TRUE(boxes.Boxes().empty());
    scripts.CallFunction(0, "RunAfterWork");
    EXPECT_EQ(finished, 1) << "after the outer work, the rest of the budget is too little";
}

TEST_F(LuaStateLimitsTest, TablesGetNoFinalisers)
{
    CLuaScriptManager scripts;
    // A finaliser runs with hooks switched off, where no budget reaches.
    // Refused: the chunk stops at the call.
    EXPECT_EQ(0, scripts.LoadScript(0, root.AddScript("gc", R"(
        setmetatable({}, { __gc = function() while true do end end })
        after = 1
    )")));
    EXPECT_THROW(scripts.GetIntVariable(0, "after"), CScriptValueError);
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("meta", R"(
        t = setmetatable({}, { __index = function() return 3 end })
        three = t.anything
    )")));
    EXPECT_EQ(3, scripts.GetIntVariable(0, "three"));
}

TEST_F(LuaStateLimitsTest, ErrorsOfMetamethodsOnTheGlobalsAreFailedCalls)
{
    CLuaScriptManager scripts(SmallLimits());
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("strict", R"(
        function Answer() return 42 end
        function Double(x) return x * 2 end
        setmetatable(_G, {
            __index = function(_, name) error("undefined global " .. name) end,
            __newindex = function(_, name) while true do end end,
        })
    )")));
    EXPECT_EQ(0, scripts.CallInt0(2, "Missing"));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("lua runtime error", boxes.Boxes()[0].text);
    EXPECT_EQ(42, scripts.CallInt0(2, "Answer"));
    EXPECT_EQ(8, scripts.CallInt1B(2, "Double", 4));
    EXPECT_THROW(scripts.GetIntVariable(2, "missing"), CScriptValueError);
    EXPECT_THROW(scripts.GetIntVariable(2, "missing.field"), CScriptValueError);
    scripts.SetIntVariable(2, "fresh", 1);  // runs the endless __newindex
    EXPECT_THROW(scripts.GetIntVariable(2, "fresh"), CScriptValueError);
}

} // namespace

// The script binding builds its objects inside full userdata and needs them
// on 16-byte boundaries; an object 8 bytes off is undefined behaviour that
// only a sanitizer shows.
TEST(LuaStateAllocation, FullUserdataStartsOnSixteenByteBoundariesAcrossGrowth)
{
    lua_State* state = ScriptLimits::NewState(SmallLimits());
    ASSERT_NE(state, nullptr);
    for (size_t size : {1u, 8u, 24u, 40u, 100u, 4096u}) {
        void* payload = lua_newuserdata(state, size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(payload) % 16, 0u) << size;
        // Growing the stack and a table moves blocks; the alignment stays.
        lua_newtable(state);
        for (int i = 1; i <= 300; ++i) {
            lua_pushinteger(state, i);
            lua_rawseti(state, -2, i);
        }
        lua_pop(state, 1);
    }
    ScriptLimits::CloseState(state);
}
