// The rage controller ties the rage display's steps to the game: the game
// clock stopped by the start of rage runs again when the count-down starts,
// every end of rage reaches the game's end handler, a rage ended early then
// calls "EndRage" with the formulas' raging game speed, and a loaded rage
// counts down to its saved end time.
#include "game/data/RageController.h"

#include <gtest/gtest.h>

#include "effects/screen/RageDisplay.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/session/GameStateController.h"
#include "script/LuaScriptManager.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Each function adds its name to one string, which keeps the order of the calls. The returned
// numbers are step lengths in milliseconds: 1000 for the start, 6000 for the count-down and 0 for
// the two closing steps.
constexpr const char* kGlobalEvents = R"(
calls = ""
function note(text) calls = calls .. text .. ";" end
function RageStartShow() note("RageStartShow") return 1000 end
function RageCountDown() note("RageCountDown") return 6000 end
function RageSelectOver(selected) note("RageSelectOver") return 0 end
function RageEndShow(selected, value) note("RageEndShow") return 0 end
function EndRage(speed) note("EndRage " .. speed) end
function StartRageInLoad() note("StartRageInLoad") end
)";
constexpr const char* kFormulas = "function RagingGameSpeed() return 60 end";

// The graphics manager takes a plain function pointer as its clock, so the tick has to live
// outside the fixture.
uint32_t g_tick = 1000;
uint32_t ReadTick() { return g_tick; }

class RageControllerTest : public ::testing::Test {
protected:
    RageControllerTest()
    {
        // The tick outlives a test and is set back here, before the first frame is taken from it.
        g_tick = 1000;
        graphics.UpdateFrameTime(1000, 1000000);
    }
    void SetUp() override
    {
        ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("globalEvent", kGlobalEvents)));
        ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("combatFormula", kFormulas)));
        rage = std::make_unique<RageController>(nullptr);
        // Stores the script calls made up to the moment the handler runs, so a test can tell what
        // came before it and what after.
        rage->SetEndHandler([this] { ends.push_back(Calls()); });
    }
    // Time moves first, then the graphics clock, then the rage, so that Update sees the time of
    // the new frame.
    void Frame(uint32_t ms)
    {
        g_tick += ms;
        graphics.UpdateFrameTime(1000, 1000000);
        rage->Update();
    }
    std::string Calls() { return ScriptTest::GlobalText(scripts.GetState(0), "calls"); }

    ScriptTest::ScriptDataRoot root;
    CGraphicsManager graphics{&ReadTick};
    CGameStateController control;
    CLuaScriptManager scripts;
    // Declared after the script, control and graphics objects, so it is destroyed before them.
    std::unique_ptr<RageController> rage;
    std::vector<std::string> ends;
};

TEST_F(RageControllerTest, TheClockStoppedAtTheStartRunsAgainWithTheCountDownAndTheRageEndsOnTime)
{
    // Taken before the pause, because the scale reads 0 while the clock is stopped.
    const int32_t speed = graphics.GetTimeScale();
    ASSERT_GT(speed, 0);
    control.SetClockPaused(true);
    rage->Start();
    // The start step has to run on real ticks: game time stands still here, yet the step must end
    // after 1000 ms. At 999 it is one short.
    Frame(999);
    EXPECT_EQ(graphics.GetTimeScale(), 0) << "the flash plays on the stopped clock";
    Frame(1);
    EXPECT_EQ(graphics.GetTimeScale(), speed);
    EXPECT_EQ(rage->GetDisplay().GetState(), CRageDisplay::kCountDown);
    Frame(5999);
    EXPECT_TRUE(rage->IsActive());
    EXPECT_TRUE(ends.empty());
    // This millisecond completes the 6000 of the count-down. The two empty frames after it let the
    // closing steps of zero length pass.
    Frame(1);
    Frame(0);
    Frame(0);
    EXPECT_FALSE(rage->IsActive());
    EXPECT_EQ(ends, std::vector<std::string>{"RageStartShow;RageCountDown;RageSelectOver;RageEndShow;"});
    EXPECT_EQ(Calls(), "RageStartShow;RageCountDown;RageSelectOver;RageEndShow;")
        << "a rage that runs out closes through its end show, not \"EndRage\"";
}

TEST_F(RageControllerTest, EndingFromAnyStepRunsTheEndHandlerThenEndRage)
{
    rage->Start();
    rage->End();
    EXPECT_FALSE(rage->IsActive());
    // The handler saw only the start show, so "EndRage" came after it. The 60 in the next check is
    // what the formula script returned.
    EXPECT_EQ(ends, std::vector<std::string>{"RageStartShow;"});
    EXPECT_EQ(Calls(), "RageStartShow;EndRage 60;");
}

TEST_F(RageControllerTest, ARageResumedAfterALoadCountsDownToItsEndTime)
{
    const uint32_t now = static_cast<uint32_t>(graphics.GetGameTime());
    // The argument is an end time on the game clock and not a duration. The count-down still
    // reports the full loaded length, although only 4000 ms are left.
    rage->RestartAfterLoad(now + 4000);
    EXPECT_TRUE(rage->IsActive());
    EXPECT_EQ(rage->GetDisplay().GetCountDownTime(), int32_t(RageController::kLoadedRageLength));
    // One millisecond before the end time the count-down still stands, and the next frame reaches
    // it.
    Frame(3999);
    EXPECT_EQ(rage->GetDisplay().GetState(), CRageDisplay::kCountDown);
    Frame(1);
    Frame(0);
    Frame(0);
    EXPECT_FALSE(rage->IsActive());
    // A resumed rage skips the start show and the script's count-down call, but closes through the
    // same two steps as one that runs out.
    EXPECT_EQ(Calls(), "StartRageInLoad;RageSelectOver;RageEndShow;");
    EXPECT_EQ(ends.size(), 1u);
}

} // namespace
