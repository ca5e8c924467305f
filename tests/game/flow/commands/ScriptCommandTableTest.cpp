// A command that throws, memory running out in it say, is a failed call of
// the script that called it: the exception never leaves the call from the
// host, and a script that calls the command under pcall reads why.
#include "game/flow/commands/ScriptCommandTable.h"

#include <gtest/gtest.h>

#include <new>

#include "script/LuaScriptManager.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

struct Host {
};

Host g_host;
Host* CurrentHost() { return &g_host; }

int32_t Allocate(Host*, int32_t) { throw std::bad_alloc(); }

using HostCommands = ScriptCommandTable<Host, &CurrentHost>;

TEST(ScriptCommandTable, AnExceptionOutOfACommandIsAFailedScriptCall)
{
    ScriptTest::ScriptDataRoot root;
    TestSupport::RecordedMessageBoxes boxes;
    CLuaScriptManager scripts;
    scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) {
        HostCommands("Host").def<&Allocate>("Allocate").Register(state, "MyHost");
    });
    ASSERT_EQ(1, scripts.LoadScript(1, root.AddScript("map", R"(
        function Make() return MyHost:Allocate(1) end
        function Caught()
            local ok, why = pcall(MyHost.Allocate, MyHost, 1)
            return (not ok and why == "std::bad_alloc") and 1 or 0
        end
        function Answer() return 42 end
    )")));
    const uint64_t failed = scripts.GetFailedCallCount();
    EXPECT_EQ(0, scripts.CallInt0(1, "Make"));
    EXPECT_EQ(failed + 1, scripts.GetFailedCallCount());
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().caption, "Function \"Make\"");
    EXPECT_EQ(1, scripts.CallInt0(1, "Caught"));
    EXPECT_EQ(42, scripts.CallInt0(1, "Answer")) << "the script goes on";
}

} // namespace
