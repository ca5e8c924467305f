// The rage display: its steps in order with the lengths the global script
// gives, on the clock each step runs on; the flash and the time bar as they
// are drawn; ending early; a rage resumed from a saved game.
#include "effects/screen/RageDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/SpriteAnim.h"
#include "script/LuaScriptManager.h"
#include "tests/effects/screen/Effect2DTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

using Effect2DTest::World;

namespace {

// Step lengths are globals a test may change; every hook notes its call.
constexpr const char* kGlobalEvents = R"(
startShow, countDown, selectOver, endShow = 1500, 8000, 300, 200
calls = ""
function note(text) calls = calls .. text .. ";" end
function RageStartShow() note("RageStartShow") return startShow end
function RageCountDown() note("RageCountDown") return countDown end
function RageSelectOver(selected) note("RageSelectOver " .. tostring(selected)) return selectOver end
function RageEndShow(selected, value) note("RageEndShow " .. tostring(selected) .. " " .. value) return endShow end
function EndRage(speed) note("EndRage " .. speed) end
function StartRageInLoad() note("StartRageInLoad") end
)";
// Lives in script state 400, apart from state 0, so its own "calls" holds only what this script is
// told. It returns no length; the end show's 200 ms come from the global script.
constexpr const char* kNameTitle = R"(
calls = ""
function RageEndShow(value, count) calls = calls .. "RageEndShow " .. value .. " " .. count .. ";" end
)";

// At this time scale the game clock gains one millisecond for each on the tick, which the exact
// step ends below rely on. A scale of 0 makes it stand.
constexpr int32_t kFullSpeed = 10000;

// Four frames of 200 by 60 with a frame time of 100 ms, a value the display has to replace to make
// the flash fill its step.
std::string FlashBytes()
{
    SpriteSource sprite;
    sprite.frameTime = 100;
    for (int i = 0; i < 4; ++i) {
        SpriteFrameSource frame;
        frame.picture = Picture(200, 60, 0xffffffff);
        sprite.frames.push_back(frame);
    }
    return WriteSpriteFile(sprite);
}

class RageDisplayTest : public ::testing::Test {
protected:
    RageDisplayTest()
    {
        world.AddFile("Effect/rageflash.Sprite", FlashBytes());
        // The back is wider than the bar, so centring gives them different left edges on a 1024
        // screen: 352 for the back, 362 for the bar.
        world.AddImage("RageTimeBarBack", 320, 24);
        world.AddImage("RageTimeBar", 300, 16);
        world.host.screen = {1024, 768};
        // Only the compiled .out files are written. The loads below ask for .lua names and must
        // still succeed, each giving back the state number it was asked for.
        const std::string global = world.AddFile("Data/Lua/globalEvent.out", ScriptTest::CompileChunk(kGlobalEvents));
        const std::string title = world.AddFile("Data/Lua/NameTitle.out", ScriptTest::CompileChunk(kNameTitle));
        EXPECT_EQ(0, scripts.LoadScript(0, "../Data/Lua/globalEvent.lua"));
        EXPECT_EQ(400, scripts.LoadScript(400, "../Data/Lua/NameTitle.lua"));
        (void)global;
        (void)title;
        world.graphics.SetTimeScale(kFullSpeed);
    }

    std::unique_ptr<CRageDisplay> MakeDisplay()
    {
        RageDisplayHooks hooks;
        // Stands in for the game: StartRage set the scale to 0, and unless it is set back here no
        // deadline on the game clock would ever come.
        hooks.resumeGameClock = [this] {
            events.push_back("resume");
            world.graphics.SetTimeScale(kFullSpeed);
        };
        // The event carries the script calls made so far, so a test can tell whether the end was
        // reported before or after the script's EndRage.
        hooks.rageEnded = [this] { events.push_back("ended " + Calls()); };
        // This number reaches the script as EndRage's argument and shows up in the calls as
        // "EndRage 60".
        hooks.ragingGameSpeed = [] { return 60; };
        return std::make_unique<CRageDisplay>(std::move(hooks));
    }
    // The game area's start of rage: the game clock stops, the show starts.
    void StartRage(CRageDisplay& rage)
    {
        world.graphics.SetTimeScale(0);
        rage.Start();
    }
    // One frame of ms on the system tick, then the display's step.
    void Frame(CRageDisplay& rage, int32_t ms)
    {
        // The clocks move first, so the update sees the new time. No test here calls Tables, so
        // the world has no effect manager and Step moves nothing but the clocks.
        world.Step(ms);
        rage.Update();
    }
    std::string Calls() const { return ScriptTest::GlobalText(scripts.GetState(0), "calls"); }
    std::string TitleCalls() const { return ScriptTest::GlobalText(scripts.GetState(400), "calls"); }
    // The script functions read these globals when they are called, so a new value counts for
    // steps that have not begun yet.
    void SetGlobal(const char* name, int value)
    {
        lua_pushinteger(scripts.GetState(0), value);
        lua_setglobal(scripts.GetState(0), name);
    }
    std::vector<TestSupport::SurfaceDraw> Draws(CRageDisplay& rage)
    {
        world.display.draws.clear();
        rage.Draw();
        return world.display.draws;
    }
    // The visible width of the bar: its draw's clip; 0 when only its back
    // is drawn, -1 without either.
    int32_t BarWidth(CRageDisplay& rage)
    {
        int32_t width = -1;
        for (const auto& draw : Draws(rage)) {
            // The back is drawn before the bar, so width may already be 0 here; the bar's own clip
            // then decides.
            if (draw.name == "RageTimeBarDefault") return draw.clip.Width();
            if (draw.name == "RageTimeBarBackDefault") width = 0;
        }
        return width;
    }

    // Declared before the script manager, so the data root and working folder exist when that is
    // built and are still there when it is destroyed.
    World world;
    CLuaScriptManager scripts;
    std::vector<std::string> events;
};

} // namespace

TEST_F(RageDisplayTest, ARageRunsItsStepsForTheScriptsLengthsOnTheirClocks)
{
    auto rage = MakeDisplay();
    const uint32_t realStart = world.graphics.GetRealTime();
    StartRage(*rage);
    EXPECT_EQ(rage->GetState(), CRageDisplay::kStartShow);
    EXPECT_EQ(rage->GetRealDeadline(), realStart + 1500);

    // The flash runs on the real clock while the game clock stands.
    const uint32_t gameStart = world.Now();
    // One millisecond short of the deadline the step must still hold; the next frame lands exactly
    // on it and must end it.
    Frame(*rage, 1499);
    EXPECT_EQ(rage->GetState(), CRageDisplay::kStartShow);
    EXPECT_EQ(world.Now(), gameStart);
    Frame(*rage, 1);
    EXPECT_EQ(rage->GetState(), CRageDisplay::kCountDown);
    // A step uses one of the two deadlines and the other reads 0. The game deadline counts from
    // gameStart because the game clock stood through the whole flash.
    EXPECT_EQ(rage->GetRealDeadline(), 0u);
    EXPECT_EQ(rage->GetGameDeadline(), gameStart + 8000);
    EXPECT_EQ(events, (std::vector<std::string>{"resume"}));

    // The count-down, select-over and end-show steps run on the game clock.
    struct Step {
        int32_t ms;
        int32_t state;
    };
    // The frames add up to game times 7999, 8000, 8299, 8300, 8499 and 8500: just before and
    // exactly at the end of each step.
    const Step steps[] = {{7999, CRageDisplay::kCountDown}, {1, CRageDisplay::kSelectOver},
                          {299, CRageDisplay::kSelectOver}, {1, CRageDisplay::kEndShow},
                          {199, CRageDisplay::kEndShow},    {1, CRageDisplay::kIdle}};
    for (const Step& step : steps) {
        Frame(*rage, step.ms);
        EXPECT_EQ(rage->GetState(), step.state) << "at game time " << world.Now() - gameStart;
    }
    EXPECT_EQ(Calls(), "RageStartShow;RageCountDown;RageSelectOver false;RageEndShow false 0;")
        << "a rage that runs out closes through its end show, not \"EndRage\"";
    EXPECT_EQ(TitleCalls(), "RageEndShow 0 0;");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "ended RageStartShow;RageCountDown;RageSelectOver false;RageEndShow false 0;");
    EXPECT_EQ(rage->GetGameDeadline(), 0u);
    Frame(*rage, 5000);
    EXPECT_EQ(rage->GetState(), CRageDisplay::kIdle) << "idle stays idle";
}

TEST_F(RageDisplayTest, ALaterRageNeverCountsDownLessThanAnEarlierOne)
{
    auto rage = MakeDisplay();
    StartRage(*rage);
    Frame(*rage, 1500);
    EXPECT_EQ(rage->GetCountDownTime(), 8000);
    rage->EndRage();
    SetGlobal("countDown", 3000);
    StartRage(*rage);
    Frame(*rage, 1500);
    EXPECT_EQ(rage->GetCountDownTime(), 8000);
    // The deadline must use the kept 8000 too, not the 3000 the script now returns; otherwise bar
    // and step would disagree. Only a longer value, such as the 9000 below, replaces it.
    EXPECT_EQ(rage->GetGameDeadline(), world.Now() + 8000);
    SetGlobal("countDown", 9000);
    rage->EndRage();
    StartRage(*rage);
    Frame(*rage, 1500);
    EXPECT_EQ(rage->GetCountDownTime(), 9000);
}

TEST_F(RageDisplayTest, EndingDuringTheCountDownSkipsTheClosingStepsButNotEndRage)
{
    auto rage = MakeDisplay();
    StartRage(*rage);
    Frame(*rage, 1500);
    Frame(*rage, 2000);
    EXPECT_GT(BarWidth(*rage), 0);
    rage->EndRage();
    EXPECT_FALSE(rage->IsActive());
    EXPECT_TRUE(Draws(*rage).empty()) << "the bar goes at once";
    EXPECT_EQ(Calls(), "RageStartShow;RageCountDown;EndRage 60;");
    EXPECT_EQ(TitleCalls(), "");
    // The ended hook runs before the script's EndRage, so its record lacks that call although
    // Calls() already has it.
    EXPECT_EQ(events.back(), "ended RageStartShow;RageCountDown;");
    // Runs past the old deadline, which had 6000 ms left, to show that no closing step is still
    // waiting.
    Frame(*rage, 10000);
    EXPECT_EQ(Calls(), "RageStartShow;RageCountDown;EndRage 60;");
}

TEST_F(RageDisplayTest, EndingDuringTheFlashLetsTheStoppedGameClockRunAgain)
{
    auto rage = MakeDisplay();
    StartRage(*rage);
    Frame(*rage, 500);
    rage->EndRage();
    EXPECT_EQ(world.graphics.GetTimeScale(), kFullSpeed);
    EXPECT_EQ(events, (std::vector<std::string>{"ended RageStartShow;", "resume"}))
        << "the clock runs before the script hears the end";
    EXPECT_EQ(Calls(), "RageStartShow;EndRage 60;");
    events.clear();
    StartRage(*rage);
    Frame(*rage, 1500);
    rage->EndRage();
    // The script's calls are not cleared between rages, so the text starts with those of the first
    // one. Here resume came from the flash's normal end, and ending must not repeat it.
    EXPECT_EQ(events, (std::vector<std::string>{"resume", "ended RageStartShow;EndRage 60;RageStartShow;RageCountDown;"}))
        << "the count-down resumed it once already";
}

TEST_F(RageDisplayTest, TheFlashIsCentredAcrossAndStartsAtMidHeightAndLastsTheShow)
{
    auto rage = MakeDisplay();
    StartRage(*rage);
    ASSERT_NE(rage->GetFlashSprite(), nullptr);
    EXPECT_EQ(rage->GetFlashSprite()->GetFrameTime(), 375) << "four frames over 1500 ms";
    const auto draws = Draws(*rage);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].x, (1024 - 200) / 2);
    EXPECT_EQ(draws[0].y, 768 / 2);
    // Drawing the flash must leave no alpha level behind for whatever is drawn next.
    EXPECT_EQ(world.graphics.GetAlphaDepth(), 0u);
    Frame(*rage, 1500);
    // The bar now drawn sits at 768 * 4 / 5 = 614, so a draw at 384 could only be the flash.
    for (const auto& draw : Draws(*rage)) EXPECT_NE(draw.y, 768 / 2) << "the flash is gone with its step";
}

TEST_F(RageDisplayTest, TheTimeBarEmptiesFromTheRightAsTheCountDownRuns)
{
    auto rage = MakeDisplay();
    StartRage(*rage);
    Frame(*rage, 1500);
    const auto draws = Draws(*rage);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].name, "RageTimeBarBackDefault");
    EXPECT_EQ(draws[0].x, (1024 - 320) / 2);
    EXPECT_EQ(draws[0].y, 768 * 4 / 5);
    EXPECT_EQ(draws[1].x, (1024 - 300) / 2);
    // The clip's left edge stays at 362 and its width alone shrinks, which empties the bar from
    // the right.
    EXPECT_EQ(draws[1].clip.left, (1024 - 300) / 2);
    EXPECT_EQ(draws[1].clip.top, 768 * 4 / 5);
    EXPECT_EQ(draws[1].clip.Height(), 16);
    EXPECT_EQ(BarWidth(*rage), 300);
    Frame(*rage, 2000);
    // 2000 of 8000 ms are gone, so 300 * 6000 / 8000 = 225 pixels remain.
    EXPECT_EQ(BarWidth(*rage), 300 * 6000 / 8000);
    Frame(*rage, 6000);
    EXPECT_EQ(rage->GetState(), CRageDisplay::kSelectOver);
    EXPECT_EQ(BarWidth(*rage), 0) << "select over shows the empty bar";
    // The clip used for the bar must be taken off again, or later drawing would be cut to it.
    EXPECT_EQ(world.graphics.GetClipRect(), nullptr);
}

TEST_F(RageDisplayTest, StepsOfNoLengthEndAtTheNextUpdatesAndTheBarShowsEmpty)
{
    for (const char* name : {"startShow", "countDown", "selectOver", "endShow"}) SetGlobal(name, 0);
    auto rage = MakeDisplay();
    world.Step(0);
    StartRage(*rage);
    // A flash of no length still gets a deadline, as 0 is what the field reads when no step runs
    // on the real clock.
    EXPECT_NE(rage->GetRealDeadline(), 0u);
    Frame(*rage, 0);
    EXPECT_EQ(rage->GetState(), CRageDisplay::kCountDown);
    EXPECT_EQ(rage->GetCountDownTime(), 0);
    // The width is a share of the count-down's length, so a length of 0 needs an answer that does
    // not divide by it.
    EXPECT_EQ(BarWidth(*rage), 0) << "a count-down of 0 ms draws an empty bar";
    // One update ends at most one step, so three more frames are needed: to select over, to end
    // show, to idle.
    Frame(*rage, 0);
    Frame(*rage, 0);
    Frame(*rage, 0);
    EXPECT_EQ(rage->GetState(), CRageDisplay::kIdle);
    EXPECT_EQ(Calls(), "RageStartShow;RageCountDown;RageSelectOver false;RageEndShow false 0;");
}

TEST_F(RageDisplayTest, ARageResumedFromASaveCountsDownToItsDeadlineAgainstTenSeconds)
{
    auto rage = MakeDisplay();
    world.Step(20000);
    const uint32_t now = world.Now();
    struct Case {
        uint32_t left;
        int32_t width;
    };
    // The width is 300 * left / 10000, held at the full bar: 5000 gives 150, and 25000 would give
    // 750 but stays 300.
    for (const Case& c : {Case{5000, 150}, Case{10000, 300}, Case{25000, 300}}) {
        // Called again while the previous case still counts down; the new deadline simply takes
        // over.
        rage->StartInLoad(now + c.left);
        EXPECT_EQ(rage->GetState(), CRageDisplay::kCountDown);
        EXPECT_EQ(rage->GetCountDownTime(), CRageDisplay::kLoadedCountDown);
        EXPECT_EQ(BarWidth(*rage), c.width) << c.left << " ms left";
    }
    EXPECT_EQ(Calls(), "StartRageInLoad;StartRageInLoad;StartRageInLoad;");
    EXPECT_TRUE(events.empty()) << "the clock is not touched and nothing ends";
    // Reaches the last case's deadline exactly: the full 25000 ms count, although the bar is
    // measured against ten seconds.
    Frame(*rage, 25000);
    EXPECT_EQ(rage->GetState(), CRageDisplay::kSelectOver);
}
