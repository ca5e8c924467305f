// Play state and game speed: the states and their handlers, and the speed
// as the game clock of the graphics facade sees it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "game/flow/session/GameStateController.h"

namespace {

uint32_t g_tick = 0;
uint32_t FakeTick() { return g_tick; }

struct StateRecorder {
    std::vector<std::pair<int32_t, int32_t>> changes;   // {new, old}
    void OnChange(VyEventArg* arg) { changes.emplace_back(arg->param, arg->param2); }
};

class GameStateControllerTest : public ::testing::Test {
protected:
    GameStateControllerTest() : graphics(FakeTick) { g_tick = 0; graphics.UpdateFrameTime(60, 10); }

    // Advances real time by `ms` in frame steps of 16 ms and returns the
    // game time that passed.
    int32_t RunFrames(int32_t frames)
    {
        const int32_t before = graphics.GetGameTime();
        for (int32_t i = 0; i < frames; ++i) {
            g_tick += 16;
            graphics.UpdateFrameTime(60, 10);
        }
        return graphics.GetGameTime() - before;
    }

    CGraphicsManager graphics;
    CGameStateController controller;
};

TEST_F(GameStateControllerTest, StoryAndCutSceneReturnToTheLastPlayingState)
{
    StateRecorder recorder;
    AddEventHandler(controller.stateChangeHandlers, &recorder, &StateRecorder::OnChange);
    EXPECT_EQ(GetGameStateController(), &controller);
    EXPECT_TRUE(controller.CanAct());
    controller.SetState(CGameStateController::kBattle);
    controller.SetState(CGameStateController::kStory);
    EXPECT_TRUE(controller.IsHalted());
    EXPECT_FALSE(controller.CanAct());
    EXPECT_FALSE(controller.CanSaveGame());
    controller.SetState(CGameStateController::kCutScene);
    EXPECT_EQ(controller.GetLastPlayingState(), CGameStateController::kBattle);
    controller.RestoreLastState();
    EXPECT_EQ(controller.GetState(), CGameStateController::kBattle);
    controller.RestoreLastState();   // already playing: nothing fires
    controller.SetState(CGameStateController::kBattle);   // same value still fires
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 0}, {2, 1}, {3, 2}, {1, 3}, {1, 1}};
    EXPECT_EQ(recorder.changes, expected);
    EXPECT_TRUE(controller.IsPlaying());
    EXPECT_TRUE(controller.CanSaveGame());
}

TEST_F(GameStateControllerTest, HaltingFlagsStopPlayAndSaving)
{
    controller.SetState(CGameStateController::kBattle);
    controller.SetHaltFlag(true);
    EXPECT_TRUE(controller.IsHalted());
    EXPECT_FALSE(controller.IsPlaying());
    controller.SetHaltFlag(false);
    controller.SetCanSaveGame(false);
    EXPECT_FALSE(controller.CanSaveGame());
    EXPECT_TRUE(controller.IsPlaying());
    controller.SetGameOver(true);
    EXPECT_TRUE(controller.IsHalted());
    EXPECT_TRUE(controller.IsFlag32());
    EXPECT_FALSE(controller.IsMenuOpen());
    EXPECT_TRUE(controller.IsGameLoading());
}

TEST_F(GameStateControllerTest, PauseStopsTheGameClockAndResumeKeepsTheSpeed)
{
    controller.SetState(CGameStateController::kBattle);
    EXPECT_EQ(RunFrames(10), 160);
    controller.ChangeSpeedPercent(50, false);
    EXPECT_EQ(graphics.GetTimeScale(), 5000);
    EXPECT_EQ(RunFrames(10), 80);
    controller.SetClockPaused(true);
    EXPECT_TRUE(controller.IsClockStopped());
    EXPECT_FALSE(controller.IsPlaying());
    const uint32_t realBefore = graphics.GetRealTime();
    EXPECT_EQ(RunFrames(10), 0);
    EXPECT_EQ(graphics.GetRealTime() - realBefore, 160u) << "the real clock runs on";
    // While stopped only the factor changes.
    controller.ChangeSpeedPercent(50, false);
    EXPECT_EQ(graphics.GetTimeScale(), 0);
    controller.SetClockPaused(false);
    EXPECT_EQ(graphics.GetTimeScale(), 2500);
    EXPECT_EQ(RunFrames(10), 40);
    controller.SetClockPaused(false);   // resuming a running clock rewrites the same scale
    EXPECT_EQ(graphics.GetTimeScale(), 2500);
}

TEST_F(GameStateControllerTest, PercentRequestsComposeAndUndo)
{
    controller.ChangeSpeedPercent(50, false);
    controller.ChangeSpeedPercent(50, false);
    EXPECT_FLOAT_EQ(controller.GetSpeedFactor(), 0.25f);
    EXPECT_EQ(graphics.GetTimeScale(), 2500);
    controller.ChangeSpeedPercent(50, true);
    controller.ChangeSpeedPercent(50, true);
    EXPECT_FLOAT_EQ(controller.GetSpeedFactor(), 1.0f);
    EXPECT_EQ(graphics.GetTimeScale(), 10000);
    controller.ChangeSpeedPercent(200, false);
    EXPECT_EQ(graphics.GetTimeScale(), 20000);
    EXPECT_EQ(RunFrames(1), 32);
}

TEST_F(GameStateControllerTest, ZeroRequestsPauseAndKeepBaseAndFactor)
{
    struct Case { const char* name; void (*request)(CGameStateController&); };
    const Case cases[] = {
        {"percent 0 multiplying", [](CGameStateController& c) { c.ChangeSpeedPercent(0, false); }},
        {"percent 0 dividing", [](CGameStateController& c) { c.ChangeSpeedPercent(0, true); }},
        {"time step 0", [](CGameStateController& c) { c.SetTimeStep(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.ChangeSpeedPercent(50, false);
        c.request(controller);
        EXPECT_TRUE(controller.IsClockStopped());
        EXPECT_EQ(controller.GetBaseSpeed(), 10000);
        EXPECT_FLOAT_EQ(controller.GetSpeedFactor(), 0.5f);
        controller.SetClockPaused(false);
        EXPECT_EQ(graphics.GetTimeScale(), 5000);
        controller.ChangeSpeedPercent(50, true);
    }
}

// A script that speeds the clock again and again, or asks for a huge step,
// gets at most ten times the normal speed; halving comes back down.
TEST_F(GameStateControllerTest, NoRequestMakesTheClockRunMoreThanTenTimesAsFast)
{
    for (int i = 0; i < 200; ++i) controller.ChangeSpeedPercent(1000, false);
    EXPECT_EQ(graphics.GetTimeScale(), CGameStateController::kMostSpeed);
    EXPECT_EQ(RunFrames(1), 160) << "ten frames' worth of a 16 ms frame";
    controller.ChangeSpeedPercent(200, true);
    EXPECT_EQ(graphics.GetTimeScale(), CGameStateController::kMostSpeed / 2);
    controller.SetTimeStep(2000000000);
    EXPECT_EQ(graphics.GetTimeScale(), CGameStateController::kMostSpeed);
    EXPECT_FLOAT_EQ(controller.GetSpeedFactor(), 10.0f);
}

TEST_F(GameStateControllerTest, TinySpeedsRoundUpToOneAndDirectScalesBecomeTheBase)
{
    controller.ChangeSpeedPercent(1, false);
    controller.ChangeSpeedPercent(1, false);
    controller.ChangeSpeedPercent(10, false);   // factor 0.00001
    EXPECT_EQ(graphics.GetTimeScale(), 1) << "rounding never stops the clock";

    // The script's time step: written as given, the factor follows.
    controller.SetTimeStep(15000);
    EXPECT_EQ(graphics.GetTimeScale(), 15000);
    EXPECT_FLOAT_EQ(controller.GetSpeedFactor(), 1.5f);
    // A scale written into the clock behind the controller's back becomes
    // the base speed at the next change.
    graphics.SetTimeScale(3000);
    controller.ChangeSpeedPercent(200, false);
    EXPECT_EQ(controller.GetBaseSpeed(), 2000);
    EXPECT_EQ(graphics.GetTimeScale(), 6000);
    controller.SetTimeStep(-5);
    EXPECT_EQ(graphics.GetTimeScale(), 6000) << "negative steps are ignored";
}

// A window that stops the game holds the clock from its opening to its
// closing, whoever else resumes it meanwhile; the clock runs again, at the
// speed set meanwhile, once the last holder lets go, unless a pause asked
// for meanwhile still stands.
TEST_F(GameStateControllerTest, WindowsHoldTheClockUntilTheLastLetsGo)
{
    int page = 0, notice = 0;
    struct Step {
        const char* what;
        std::function<void()> run;
        int32_t scale;   // the time scale afterwards
    };
    const std::vector<std::vector<Step>> cases = {
        {// A notice first, the save statue's page in the same moment: the
         // notice closing leaves the page's clock standing.
         {"notice shows", [&] { controller.HoldClock(&notice, true); }, 0},
         {"page opens", [&] { controller.HoldClock(&page, true); }, 0},
         {"notice closes", [&] { controller.HoldClock(&notice, false); }, 0},
         {"page closes", [&] { controller.HoldClock(&page, false); }, 10000}},
        {// Resumes, time steps and speed changes while a page is open keep
         // only their speed for later: twice the speed, then half of it.
         {"page opens", [&] { controller.HoldClock(&page, true); }, 0},
         {"a resume", [&] { controller.SetClockPaused(false); }, 0},
         {"a time step", [&] { controller.SetTimeStep(20000); }, 0},
         {"a slow motion", [&] { controller.ChangeSpeedPercent(50, false); }, 0},
         {"the page held twice", [&] { controller.HoldClock(&page, true); }, 0},
         {"page closes", [&] { controller.HoldClock(&page, false); }, 10000},
         {"page lets go again", [&] { controller.HoldClock(&page, false); }, 10000}},
        {// A pause asked for while a page is open (rage's freeze) outlasts
         // the page and ends with its own resume.
         {"page opens", [&] { controller.HoldClock(&page, true); }, 0},
         {"a pause", [&] { controller.SetClockPaused(true); }, 0},
         {"page closes", [&] { controller.HoldClock(&page, false); }, 0},
         {"the resume", [&] { controller.SetClockPaused(false); }, 10000}},
        {// A pause before the page, resumed while it is open: the page's
         // closing starts the clock.
         {"a pause", [&] { controller.SetTimeStep(0); }, 0},
         {"page opens", [&] { controller.HoldClock(&page, true); }, 0},
         {"the resume", [&] { controller.SetTimeStep(10000); }, 0},
         {"page closes", [&] { controller.HoldClock(&page, false); }, 10000}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        controller.SetTimeStep(10000);
        ASSERT_FALSE(controller.IsClockHeld());
        for (const Step& step : cases[c]) {
            step.run();
            EXPECT_EQ(graphics.GetTimeScale(), step.scale) << "case " << c << ": " << step.what;
        }
        EXPECT_FALSE(controller.IsClockHeld()) << "case " << c;
        EXPECT_EQ(RunFrames(3) > 0, graphics.GetTimeScale() > 0) << "case " << c;
    }
}

} // namespace

TEST(GameStateControllerLifeTest, EachGameStartsAtNormalSpeedWhateverTheLastOneLeft)
{
    g_tick = 0;
    CGraphicsManager graphics(FakeTick);
    struct Case {
        const char* left;
        void (*end)(CGameStateController&);
    };
    const Case cases[] = {
        {"a pause", [](CGameStateController& c) { c.SetClockPaused(true); }},
        {"slow motion", [](CGameStateController& c) { c.ChangeSpeedPercent(25, false); }},
        {"a script's game speed", [](CGameStateController& c) { c.SetTimeStep(30000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        {
            CGameStateController lastGame;
            c.end(lastGame);
            ASSERT_NE(graphics.GetTimeScale(), CGameStateController::kNormalSpeed);
        }
        EXPECT_EQ(graphics.GetTimeScale(), CGameStateController::kNormalSpeed) << "between games";
        graphics.SetTimeScale(0);   // as a clock stopped elsewhere
        CGameStateController nextGame;
        EXPECT_EQ(graphics.GetTimeScale(), CGameStateController::kNormalSpeed);
        EXPECT_FALSE(nextGame.IsClockStopped());
    }
}
