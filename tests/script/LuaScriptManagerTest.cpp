/*
 * Runs small Lua scripts, written into a test data root, through a script manager and checks what
 * comes back to the host. Each test loads a script into a numbered slot, calls its functions or
 * reads its globals, and compares the results. Failures are observed from outside, as recorded
 * message boxes, log text, failed-call and budget-hit counters, and the zero or false a failed
 * call yields. Tests of instruction budgets build a second manager with their own limits and leave
 * the fixture's one idle.
 */
#include "script/LuaScriptManager.h"

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/files/LogSystem.h"
#include "platform/Random.h"
#include "script/ScriptSlot.h"
#include "tests/script/ScriptTestSupport.h"

using ScriptTest::ScriptDataRoot;
using TestSupport::RecordedMessageBoxes;

namespace {

// Globals such as "last" carry results out of functions that return nothing. "Truncated" returns
// its argument untouched, so any rounding seen by a test comes from the host's conversion. The
// functions from "Broken" on cover an error, a text, no result, a colour object and a number too
// large for 32 bits.
const char* const kTypedScript = R"(
last = 0
function Sum6(a, b, c, d, e, f) return a + b + c + d + e + f end
function Sum4(a, b, c, d) return a + b + c + d end
function Half(a) return a / 2 end
function Truncated(a) return a end
function Both(flag, n) if flag then return n end return -n end
function IsBig(a, b, c) return a + b + c > 10 end
function Store(a, b) last = a * 100 + b end
function Answer() return 42 end
function Broken() error("deliberate") end
function GivesText() return "seven" end
function GivesNothing() end
function Opaque() return Color(255, 255, 0, 0) end
function Huge() return 1e12 end
function Touch() last = last + 1 end
)";

// Googletest builds a fresh fixture for each test, so slots, recorded boxes and reported failures
// never carry over from one test to the next.
class LuaScriptManagerTest : public ::testing::Test {
protected:
    ScriptDataRoot root;
    CLuaScriptManager scripts;
    RecordedMessageBoxes boxes;

    // A failed assertion here leaves only this helper, not the test that called it, so later
    // failures in that test may just follow from the load.
    void LoadTyped() { ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("typed", kTypedScript))); }
};

// The global exists only once the chunk has run, so reading 12 shows that loading also executes
// the script.
TEST_F(LuaScriptManagerTest, LoadsThePrecompiledChunkNamedByTheScriptPath)
{
    const std::string path = root.AddScript("Map12Event", "marker = 12");
    EXPECT_EQ(1, scripts.LoadScript(1, path));
    EXPECT_TRUE(scripts.HasScript(1));
    EXPECT_EQ(12, scripts.GetIntVariable(1, "marker"));
}

// A script that is missing, broken or fails while it runs still takes its
// slot, holding the interface and none of its functions: the load says
// nothing on screen, and a call into the slot reports the missing function
// as any failed call does (the function's box, a zero result).
TEST_F(LuaScriptManagerTest, AScriptThatFailsToLoadKeepsItsSlotAndItsCallsReportTheFailure)
{
    // The raw file opens with the signature of a compiled Lua chunk, so it gets past a check of
    // the first bytes alone. Its length is passed explicitly because a plain literal would end at
    // the embedded zero byte.
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing file", "../Data/Lua/none.lua"},
        {"not a chunk", root.AddRawFile("Data/Lua/garbage.out", std::string("\x1bLua\x52\x00garbage", 12))},
        {"path too short", "ab"},
        {"error while running", root.AddScript("raises", "early = 1 error('at load') late = 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes pile up over the cases, so each case compares with the count at its own start.
        const size_t shown = boxes.Boxes().size();
        ASSERT_EQ(1, scripts.LoadScript(1, c.path));
        EXPECT_TRUE(scripts.HasScript(1));
        EXPECT_EQ(lua_gettop(scripts.GetState(1)), 0) << "no error left on the kept state";
        EXPECT_EQ(boxes.Boxes().size(), shown) << "the load itself shows nothing";
        // None of the four scripts defines this function. A repeated failure normally shows its
        // box once, yet each case gets a new one, because loading the slot again makes its
        // failures count as new.
        EXPECT_EQ(0, scripts.CallInt0(1, "InitMap"));
        ASSERT_EQ(boxes.Boxes().size(), shown + 1) << "the call into it does";
        EXPECT_EQ(boxes.Boxes().back().caption, "Function \"InitMap\"");
    }
    // What the last one ran before its error stays; nothing after it.
    EXPECT_EQ(1, scripts.GetIntVariable(1, "early"));
    // In a slot that holds a script, a global that was never set throws. It does not read as 0, as
    // it would in a slot without a script.
    EXPECT_THROW(scripts.GetIntVariable(1, "late"), CScriptValueError);
}

// The first script's global must be gone as well: a reload that ran the new chunk on the old
// globals would pass the first check and fail the second.
TEST_F(LuaScriptManagerTest, ReloadingASlotReplacesItsScript)
{
    ASSERT_EQ(1, scripts.LoadScript(1, root.AddScript("first", "first = 1")));
    ASSERT_EQ(1, scripts.LoadScript(1, root.AddScript("second", "second = 2")));
    EXPECT_EQ(2, scripts.GetIntVariable(1, "second"));
    EXPECT_THROW(scripts.GetIntVariable(1, "first"), CScriptValueError);
}

TEST_F(LuaScriptManagerTest, OneShotScriptsRunAndFreeTheirSlot)
{
    const std::string child = root.AddScript("child", "x = 1");
    // Ten runs are as many as there are one-shot slots. If finished runs kept their slots, the
    // eleventh call, for the missing file, would find none free and set "missing" to false.
    const std::string parent = root.AddScript("parent", R"(
        results = 0
        for i = 1, 10 do if RunScripts("../Data/Lua/child.lua") then results = results + 1 end end
        missing = RunScripts("../Data/Lua/nothing.lua")
    )");
    ASSERT_EQ(0, scripts.LoadScript(0, parent));
    EXPECT_EQ(10, scripts.GetIntVariable(0, "results"));
    EXPECT_FALSE(scripts.HasScript(ScriptSlot::kFirstOneShot));
    // A one-shot script that fails to load has still had its slot: only ten
    // busy slots answer false.
    lua_State* state = scripts.GetState(0);
    // The result is a boolean, so it is taken from the Lua state directly and not as an integer
    // variable. The pop leaves the stack as it was.
    lua_getglobal(state, "missing");
    EXPECT_TRUE(lua_isboolean(state, -1) && lua_toboolean(state, -1));
    lua_pop(state, 1);
    EXPECT_FALSE(scripts.HasScript(ScriptSlot::kFirstOneShot));
    // The load asks for slot 95 but gets the first free one-shot slot, so callers must use the
    // returned number and not the one they passed.
    EXPECT_EQ(ScriptSlot::kFirstOneShot, scripts.LoadScript(95, child));
}

// A script that runs itself through "RunScripts" holds its one-shot slot
// while it runs, so the nesting ends when all ten are busy; the innermost
// call fails and every slot is free again afterwards.
TEST_F(LuaScriptManagerTest, AScriptThatRunsItselfNestsNoDeeperThanTheOneShotSlots)
{
    int nested = 0;
    // The registrar runs once for each script loaded into a one-shot slot, so it counts the
    // nesting. The call that finds all ten slots busy gets no state and is not counted, which
    // leaves the count at ten.
    scripts.SetInterfaceRegistrar([&nested](lua_State*, int32_t slot) {
        if (ScriptSlot::IsOneShot(slot)) ++nested;
    });
    root.AddScript("self", R"(again = RunScripts("../Data/Lua/self.lua"))");
    // The "and 1 or 0" turns the boolean into a number that can be read as an integer variable.
    // The outermost run still succeeds: the innermost refusal only sets "again" to false in the
    // deepest script and raises no error.
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("starter", R"(ran = RunScripts("../Data/Lua/self.lua") and 1 or 0)")));
    EXPECT_EQ(nested, ScriptSlot::kLastOneShot - ScriptSlot::kFirstOneShot + 1);
    EXPECT_EQ(1, scripts.GetIntVariable(0, "ran"));
    for (int32_t slot = ScriptSlot::kFirstOneShot; slot <= ScriptSlot::kLastOneShot; ++slot)
        EXPECT_FALSE(scripts.HasScript(slot)) << slot;
    EXPECT_EQ(ScriptSlot::kFirstOneShot, scripts.LoadScript(ScriptSlot::kFirstOneShot, root.AddScript("plain", "x = 1")));
}

// The first AI slot number stands for the whole range here: repeated loads with the same argument
// walk up through the slots. With all of them busy the load returns the failure slot and replaces
// nothing.
TEST_F(LuaScriptManagerTest, AIScriptsTakeTheFirstFreeSlotUntilAllAreBusy)
{
    const std::string ai = root.AddScript("boss7AI", "function InitAI(role) end");
    for (int32_t expected = ScriptSlot::kFirstAI; expected <= ScriptSlot::kLastAI; ++expected)
        ASSERT_EQ(expected, scripts.LoadScript(ScriptSlot::kFirstAI, ai));
    EXPECT_EQ(ScriptSlot::kNone, scripts.LoadScript(ScriptSlot::kFirstAI, ai));
    // Frees one slot amid busy ones, so the next load has to find the gap.
    scripts.UnloadScript(140);
    EXPECT_EQ(140, scripts.LoadScript(ScriptSlot::kFirstAI, ai));
    EXPECT_EQ(ScriptSlot::kNone, scripts.LoadScript(ScriptSlot::kNone, ai));
}

// A slot can exist without holding a script. After unloading everything, slot 3 is gone
// altogether, while slot 100 remains as an empty place.
TEST_F(LuaScriptManagerTest, UnloadingKeepsTheFixedPoolSlotsAndErasesTheOthers)
{
    ASSERT_EQ(3, scripts.LoadScript(3, root.AddScript("m", "")));
    ASSERT_EQ(100, scripts.LoadScript(100, root.AddScript("b", "")));
    scripts.UnloadAll();
    EXPECT_FALSE(scripts.SlotExists(3));
    EXPECT_TRUE(scripts.SlotExists(100));
    EXPECT_FALSE(scripts.HasScript(100));
}

TEST_F(LuaScriptManagerTest, TypedCallsPassEachArgumentKindAndConvertEachResult)
{
    LoadTyped();
    EXPECT_DOUBLE_EQ(21.0, scripts.CallNumber6(2, "Sum6", 1, 2, 3, 4, 5, 6));
    EXPECT_DOUBLE_EQ(1.5, scripts.CallNumber1A(2, "Half", 3));
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so an unsigned argument passed
    // as signed would arrive negative. The .25 shows that the float keeps its fraction: 0.25 +
    // 4000000000 + 1 + 1 = 4000000002.25.
    EXPECT_DOUBLE_EQ(4000000002.25, scripts.CallNumber4A(2, "Sum4", 0.25f, 4000000000u, 1, 1));
    EXPECT_EQ(2, scripts.CallInt1B(2, "Truncated", 2.9));
    // Conversion goes toward zero: -2.9 becomes -2, where rounding down would give -3.
    EXPECT_EQ(-2, scripts.CallInt1B(2, "Truncated", -2.9));
    EXPECT_EQ(42, scripts.CallInt0(2, "Answer"));
    EXPECT_EQ(7, scripts.CallInt2C(2, "Both", true, 7));
    EXPECT_EQ(-7, scripts.CallInt2C(2, "Both", false, 7));
    EXPECT_TRUE(scripts.CallBool3B(2, "IsBig", 5, 5, 1));
    // The sum is exactly 10 and the script asks for more than 10, so this is the nearest false
    // case to the 11 above.
    EXPECT_FALSE(scripts.CallBool3D(2, "IsBig", 5, 5, 0));
    scripts.CallVoid2A(2, "Store", 3, 4);
    // The call returns nothing, so its arguments are checked through the global: 3 * 100 + 4 =
    // 304, which swapped arguments would turn into 403.
    EXPECT_EQ(304, scripts.GetIntVariable(2, "last"));
    // Colours are unsigned: the bits come through unchanged.
    EXPECT_EQ(static_cast<int32_t>(0xFFFF0000u), scripts.CallInt0(2, "Opaque"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Covers both kinds of failure: the call itself fails, or it succeeds with a result that does not
// convert to an integer. The second call of each pair still returns zero but adds no box.
TEST_F(LuaScriptManagerTest, AFailingFunctionShowsItsBoxOnceAndReturnsZero)
{
    LoadTyped();
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"Missing", "lua runtime error"},
        {"Broken", "lua runtime error"},
        {"GivesText", "unable to make cast"},
        {"GivesNothing", "unable to make cast"},
        {"Huge", "unable to make cast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = boxes.Boxes().size();
        EXPECT_EQ(0, scripts.CallInt0(2, c.name));
        EXPECT_EQ(0, scripts.CallInt0(2, c.name));
        ASSERT_EQ(before + 1, boxes.Boxes().size());
        EXPECT_EQ(c.text, boxes.Boxes().back().text);
        EXPECT_EQ(std::string("Function \"") + c.name + "\"", boxes.Boxes().back().caption);
    }
    EXPECT_DOUBLE_EQ(0.0, scripts.CallNumber1A(2, "Broken2", 1));
    EXPECT_FALSE(scripts.CallBool3B(2, "GivesText", 1, 2, 3));
    // The state stays usable after failures.
    EXPECT_EQ(42, scripts.CallInt0(2, "Answer"));
}

// What has been reported belongs to the loaded script, not to the function name for good. This
// untyped call also words its box differently from the typed ones: the name stands in the text and
// the caption is empty.
TEST_F(LuaScriptManagerTest, ReloadingASlotShowsItsFailuresAgain)
{
    LoadTyped();
    scripts.CallFunction(2, "Missing");
    LoadTyped();
    scripts.CallFunction(2, "Missing");
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("Can't Run Lua Function \"Missing\"", boxes.Boxes()[1].text);
    EXPECT_EQ("", boxes.Boxes()[1].caption);
}

// The quiet call hides both a missing function and one that raises an error. The other calls name
// slots this test never loads, which give the zero result without counting as something to show.
TEST_F(LuaScriptManagerTest, QuietCallsAndAbsentSlotsShowNothing)
{
    LoadTyped();
    scripts.CallVoid1Quiet(2, "LoadGame", 3);
    scripts.CallVoid1Quiet(2, "Broken", 3);
    EXPECT_EQ(0, scripts.CallInt0(1, "Answer"));
    EXPECT_FALSE(scripts.CallBool3B(90, "IsBig", 9, 9, 9));
    scripts.CallFunction(400, "InitNameTitleLua");
    // A load that found no free slot hands out the failure slot: its calls
    // go nowhere.
    scripts.CallVoid1A(ScriptSlot::kNone, "InitAI", 1);
    EXPECT_EQ(0, scripts.CallInt0(ScriptSlot::kNone, "Answer"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A hook a script may leave out: when the script does not define it, the
// call shows and logs nothing; an error inside it is reported as any failed
// call is, once, the log naming the script's line. So whether the globals
// are plain or the script gave them a metatable (the call then fetches the
// function under protection).
TEST_F(LuaScriptManagerTest, AHookAScriptMayLeaveOutIsReportedOnlyWhenItFails)
{
    const CLogSystem log;
    for (const char* globals : {"", "setmetatable(_G, {})"}) {
        SCOPED_TRACE(*globals ? "globals with a metatable" : "plain globals");
        // The log grows over both passes, so its size is noted here and the checks below search
        // only what this pass adds.
        const size_t logged = TestSupport::ReadFileBytes(log.GetFileName()).size();
        const std::string source = std::string(globals) + "\nfunction Broken(a)\n    error('deliberate ' .. a)\nend\n";
        ASSERT_EQ(1, scripts.LoadScript(1, root.AddScript("hooks", source)));
        const size_t shown = boxes.Boxes().size();
        const uint64_t failed = scripts.GetFailedCallCount();
        scripts.CallVoid1IfDefined(1, "LoadGame", 3);
        EXPECT_EQ(boxes.Boxes().size(), shown) << "a hook the script leaves out shows nothing";
        EXPECT_EQ(TestSupport::ReadFileBytes(log.GetFileName()).find("LoadGame", logged), std::string::npos);
        scripts.CallVoid1IfDefined(1, "Broken", 3);
        scripts.CallVoid1IfDefined(1, "Broken", 3);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1) << "shown once";
        EXPECT_EQ(boxes.Boxes().back().caption, "Function \"Broken\"");
        EXPECT_EQ(boxes.Boxes().back().text, "lua runtime error");
        // Three failures, not two: the undefined hook counts as a failed call although it shows
        // and logs nothing, and each of the two failing calls counts although only the first shows
        // a box.
        EXPECT_EQ(scripts.GetFailedCallCount(), failed + 3);
        const std::string text = TestSupport::ReadFileBytes(log.GetFileName()).substr(logged);
        EXPECT_NE(text.find("Script call \"Broken\" in slot 1 failed: "), std::string::npos) << text;
        EXPECT_NE(text.find(":3: deliberate 3"), std::string::npos) << text;
    }
}

// The same source goes into an ordinary slot and an AI slot, so only the budget differs. A loop of
// 200000 rounds needs more than one instruction per round and so exceeds 100000, while 1000 rounds
// stay far below it.
TEST_F(LuaScriptManagerTest, AIScriptCallsRunUnderTheSmallerBudgetOfTheAISlots)
{
    LuaStateLimits limits;
    limits.aiInstructionBudget = 100000;
    CLuaScriptManager bounded(limits);
    const char* const source = "function Spin(n) local x = 0 for i = 1, n do x = x + i end return x end";
    ASSERT_EQ(1, bounded.LoadScript(1, root.AddScript("spin", source)));
    const int32_t slot = bounded.LoadScript(ScriptSlot::kFirstAI, root.AddScript("boss9AI", source));
    ASSERT_TRUE(ScriptSlot::IsAI(slot));
    EXPECT_GT(bounded.CallNumber1A(1, "Spin", 200000), 0.0);
    const uint64_t failed = bounded.GetFailedCallCount();
    EXPECT_EQ(0.0, bounded.CallNumber1A(slot, "Spin", 200000));
    EXPECT_EQ(failed + 1, bounded.GetFailedCallCount());
    EXPECT_GT(bounded.CallNumber1A(slot, "Spin", 1000), 0.0) << "the next call has a whole budget again";
}

// Each entry from the host that ends on a spent budget counts once: a
// script that runs a spinning script fails both, and counts one hit.
TEST_F(LuaScriptManagerTest, CountsEachHostCallThatRanPastItsBudgetOnce)
{
    LuaStateLimits limits;
    limits.instructionBudget = 100000;
    CLuaScriptManager bounded(limits);
    // This script is only written to the data root. The host script's "RunSpinner" loads it by
    // path, which puts the endless work inside a call that is already running.
    root.AddScript("spinner", "local x = 0 for i = 1, 1e9 do x = x + i end");
    ASSERT_EQ(1, bounded.LoadScript(1, root.AddScript("host", R"(
        function Spin(n) local x = 0 for i = 1, n do x = x + i end return x end
        function Broken() error("deliberate") end
        function RunSpinner() RunScripts("../Data/Lua/spinner.lua") return 1 end
    )")));
    struct Case {
        const char* what;
        std::function<void()> run;
        uint64_t hits;
    } cases[] = {
        {"a call within its budget", [&] { bounded.CallNumber1A(1, "Spin", 1000); }, 0},
        {"a call that fails otherwise", [&] { bounded.CallFunction(1, "Broken"); }, 0},
        {"a call past its budget", [&] { bounded.CallNumber1A(1, "Spin", 1e9); }, 1},
        {"a call whose nested script runs past it", [&] { bounded.CallInt0(1, "RunSpinner"); }, 1},
        {"a load whose chunk runs past it", [&] { bounded.LoadScript(2, root.AddScript("loop", "while true do end")); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hits add up over the cases, so each compares with the count before its own run. The
        // nested case must add 1 and not 2, though two scripts end in it.
        const uint64_t before = bounded.GetBudgetHitCount();
        c.run();
        EXPECT_EQ(before + c.hits, bounded.GetBudgetHitCount());
    }
    EXPECT_GT(bounded.CallNumber1A(1, "Spin", 1000), 0.0) << "a whole budget again afterwards";
}

// What a script asks of the formulas (a role it makes) or of the name-title
// hooks (a title it gives) is charged to neither: each call runs on a whole
// budget of its own, and the asking script keeps all of its own.
CLuaScriptManager* g_asked = nullptr;
// A plain C function registered with Lua cannot capture variables, so the test hands it the
// manager and the slot through these globals. Both must be set before a script calls "Ask".
int32_t g_askedSlot = ScriptSlot::kNone;
// Called from a running script, it starts a second host call into another slot and gives that
// call's number back to the script as its single result.
int Ask(lua_State* state)
{
    lua_pushnumber(state, g_asked->CallNumber1A(g_askedSlot, "Spin", lua_tonumber(state, 1)));
    return 1;
}

TEST_F(LuaScriptManagerTest, TheFormulaAndNameTitleCallsAreChargedToNoOtherScript)
{
    LuaStateLimits limits;
    limits.instructionBudget = 1'000'000;
    CLuaScriptManager bounded(limits);
    g_asked = &bounded;
    // Must be set before the loads below, since the interface is registered on a state while its
    // script is being loaded.
    bounded.SetInterfaceRegistrar([](lua_State* state, int32_t) { lua_register(state, "Ask", &Ask); });
    const char* const spin = "function Spin(n) local x = 0 for i = 1, n do x = x + i end return x end";
    // Each half of the work takes more than half a budget.
    ASSERT_EQ(1, bounded.LoadScript(1, root.AddScript("map", R"(
        function Run(n) local asked = Ask(n) local x = 0 for i = 1, n do x = x + i end return asked end
    )")));
    ASSERT_EQ(0, bounded.LoadScript(0, root.AddScript("other", spin)));
    for (const int32_t slot : {ScriptSlot::kCombatFormula, ScriptSlot::kNameTitle}) {
        SCOPED_TRACE(slot);
        ASSERT_EQ(slot, bounded.LoadScript(slot, root.AddScript("own" + std::to_string(slot), spin)));
        g_askedSlot = slot;
        const uint64_t failed = bounded.GetFailedCallCount();
        // With 300000 rounds at about two instructions each, the asked loop and the script's own
        // loop take some 600000 apiece. Each fits the budget of 1000000, but together they would
        // pass it, so success shows they were charged separately.
        EXPECT_GT(bounded.CallNumber1A(1, "Run", 300000), 0.0);
        EXPECT_EQ(failed, bounded.GetFailedCallCount());
    }
    // The counter-example: the same function in slot 0 draws on the caller's budget, and the same
    // amount of work now ends in the zero result.
    g_askedSlot = 0;
    EXPECT_EQ(0.0, bounded.CallNumber1A(1, "Run", 300000)) << "any other script shares the asking call's budget";
    // The manager is local to this test, so the global must not keep pointing at it afterwards.
    g_asked = nullptr;
}

// Binding runs nothing: "last" starts at 0 and is 2 after two calls, where a call made while
// binding would have left 3. The binding is given the manager's address, so it should be called
// only while the manager lives.
TEST_F(LuaScriptManagerTest, ADeferredCallRunsTheFunctionLater)
{
    LoadTyped();
    auto call = BindLuaFunctionCall(&scripts, 2, std::string("Touch"));
    call();
    call();
    EXPECT_EQ(2, scripts.GetIntVariable(2, "last"));
}

TEST_F(LuaScriptManagerTest, AScriptMayUnloadItsOwnSlotDuringACall)
{
    scripts.SetInterfaceRegistrar([this](lua_State* state, int32_t) {
        // The manager travels as an upvalue of the Lua closure, because a lambda that captures
        // cannot be turned into a C function.
        lua_pushlightuserdata(state, &scripts);
        lua_pushcclosure(state, [](lua_State* s) {
            static_cast<CLuaScriptManager*>(lua_touserdata(s, lua_upvalueindex(1)))->UnloadScript(1);
            return 0;
        }, 1);
        lua_setglobal(state, "LeaveMap");
    });
    ASSERT_EQ(1, scripts.LoadScript(1, root.AddScript("leaving", "function Go() LeaveMap() return 5 end")));
    // The function unloads the slot it is running in and then returns 5. The caller gets 0, as for
    // a slot without a script, so a host must not count on a result from a function that may leave
    // its map.
    EXPECT_EQ(0, scripts.CallInt0(1, "Go"));
    EXPECT_FALSE(scripts.HasScript(1));
}

TEST_F(LuaScriptManagerTest, IntegerVariablesAreAddressedByDottedNames)
{
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("vars", "a = { b = { c = 1 } } s = 'text' n = 7.9")));
    scripts.SetIntVariable(0, "x", 5);
    // Replaces the whole inner table with a number, so "a.b.c" no longer exists after this. The
    // script is loaded again further down to get the table back.
    scripts.SetIntVariable(0, "a.b", 6);
    EXPECT_EQ(5, scripts.GetIntVariable(0, "x"));
    EXPECT_EQ(6, scripts.GetIntVariable(0, "a.b"));
    EXPECT_EQ(7, scripts.GetIntVariable(0, "n"));

    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("vars", "a = { b = { c = 1 } } s = 'text'")));
    scripts.SetIntVariable(0, "a.b.c", 9);
    EXPECT_EQ(9, scripts.GetIntVariable(0, "a.b.c"));
    // Walking through something that is not a table changes nothing.
    scripts.SetIntVariable(0, "s.x.y", 3);
    // A write creates only the last name of the path, never the tables leading to it, which is why
    // reading the same name afterwards throws.
    scripts.SetIntVariable(0, "nothing.y", 3);
    EXPECT_THROW(scripts.GetIntVariable(0, "nothing.y"), CScriptValueError);
    EXPECT_THROW(scripts.GetIntVariable(0, "s"), CScriptValueError);
    // The name exists but holds a table. Like the text before it, that is no number and so throws.
    EXPECT_THROW(scripts.GetIntVariable(0, "a.b"), CScriptValueError);
    // Slots without a script read 0 and ignore writes.
    scripts.SetIntVariable(3, "x", 1);
    EXPECT_EQ(0, scripts.GetIntVariable(3, "x"));
}

// The script does the counting itself, looking each name up in its own globals, and reports
// through integers because those are what the host can read back.
TEST_F(LuaScriptManagerTest, ScriptsSeeOnlyTheBaseLibraryAndCoroutines)
{
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("libs", R"(
        hidden = 0
        -- nor the classes defined in script, whose finalisers would run beyond any budget
        for _, name in ipairs({"string", "table", "math", "io", "os", "debug", "package", "require",
                               "class", "super", "property"}) do
            if _G[name] ~= nil then hidden = hidden + 1 end
        end
        co = coroutine ~= nil and 1 or 0
    )")));
    EXPECT_EQ(0, scripts.GetIntVariable(0, "hidden"));
    EXPECT_EQ(1, scripts.GetIntVariable(0, "co"));
}

// The registrar notes each slot as it is called, so the expected list follows the order of the
// loads: slot 2 comes first but leaves no entry, then 0, 400 and the AI slot appear once each.
TEST_F(LuaScriptManagerTest, EverySlotButTheFormulaOneGetsTheGameInterfaceTheAISlotsToo)
{
    std::vector<int32_t> registered;
    scripts.SetInterfaceRegistrar([&](lua_State*, int32_t slot) { registered.push_back(slot); });
    const std::string path = root.AddScript("any", "");
    scripts.LoadScript(2, path);
    scripts.LoadScript(0, path);
    scripts.LoadScript(400, path);
    EXPECT_EQ(scripts.LoadScript(ScriptSlot::kFirstAI, path), ScriptSlot::kFirstAI);
    EXPECT_EQ((std::vector<int32_t>{0, 400, ScriptSlot::kFirstAI}), registered);
}

// The fixture's manager was never handed over explicitly, so finding it here means that
// constructing one is enough to make it the shared instance.
TEST_F(LuaScriptManagerTest, TheSingletonLivesWithTheManager)
{
    EXPECT_EQ(&scripts, GetLuaScriptManager());
}

} // namespace
