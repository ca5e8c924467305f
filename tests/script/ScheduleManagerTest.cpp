// The cut-scene schedule: commands queued from a script start one a frame
// as their times allow, the watched ones hold a blocking queue until they
// are done, the start gate stops the party and waits for the formula's
// delay, and the end of a sequence calls "OnScheduleOver" and gives the
// game back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"
#include "script/ScheduleManager.h"
#include "script/StoryHost.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// The time source behind the graphics manager's clock. Tests move it by hand, so results do not
// depend on how fast they run.
uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// A game as the schedule sees it: the calls it receives, with the game time
// of each, and roles and a camera the test moves.
class FakeGame : public CStoryHost {
public:
    // Keeps a reference only, so the clock must outlive the game; the fixture declares graphics
    // before game for this.
    explicit FakeGame(const CGraphicsManager& clock) : m_clock(clock) {}

    int32_t GetPlayState() const override { return state; }
    // Remembers one state back. From 1, setting 3 leaves last at 1, and RestoreLastState returns
    // to 1; setting 3 twice would lose the 1.
    void SetPlayState(int32_t s) override
    {
        last = state;
        state = s;
        Note("state " + std::to_string(s));
    }
    void RestoreLastState() override
    {
        state = last;
        Note("restore");
    }
    bool IsHaltFlag() const override { return halt; }
    void SetHaltFlag(bool on) override { halt = on; }
    void RequestAutoSave() override { Note("autosave"); }
    bool IsIconMessageShown() const override { return iconMessage; }
    // Hands out a copy, so the schedule sees a role as it was at the call. An unknown id leaves
    // the output untouched.
    bool FindRole(int32_t id, StoryRole& role) const override
    {
        const auto found = roles.find(id);
        if (found == roles.end()) return false;
        role = found->second;
        return true;
    }
    // Marks a known role as walking but never changes its position: arriving is up to the test.
    // The call is noted even for a stuck or unknown role.
    void MoveRole(int32_t id, const VyLib::IntPos& to, bool findPath) override
    {
        if (roles.count(id) && !stuck) roles[id].moving = findPath;
        Note("move " + std::to_string(id) + " " + std::to_string(to.x) + "," + std::to_string(to.y) +
             (findPath ? " walk" : " last"));
    }
    void PlayRoleAction(int32_t id, int32_t action) override
    {
        roles[id].action = action;
        // Nothing in this class sets it back to true, so a started action stays unfinished.
        roles[id].actionDone = false;
        Note("action " + std::to_string(id) + " " + std::to_string(action));
    }
    void SetRoleAnimationPaused(int32_t id, bool paused) override
    {
        Note("hold " + std::to_string(id) + (paused ? " on" : " off"));
    }
    void TurnRoleToDirection(int32_t id, int32_t direction, bool immediate) override
    {
        // An immediate turn is over at once; otherwise the role keeps turning until a test says it
        // has finished.
        if (roles.count(id)) roles[id].turning = !immediate;
        Note("turn " + std::to_string(id) + " dir " + std::to_string(direction) + (immediate ? " now" : ""));
    }
    void TurnRoleToward(int32_t id, const VyLib::IntPos& p, bool immediate) override
    {
        if (roles.count(id)) roles[id].turning = !immediate;
        Note("turn " + std::to_string(id) + " to " + std::to_string(p.x) + "," + std::to_string(p.y) +
             (immediate ? " now" : ""));
    }
    int32_t GetHeroId() const override { return 0; }
    bool IsPartyAttacking() const override { return attacking; }
    bool IsPartyAtRest() const override { return atRest; }
    void StopParty() override { Note("stop party"); }
    void CameraMoveTo(int32_t x, int32_t y, bool immediate) override
    {
        cameraMoving = !immediate;
        // Sending the camera to a point ends its following of a role, shown as -1.
        follow = -1;
        Note("camera " + std::to_string(x) + "," + std::to_string(y) + (immediate ? " now" : ""));
    }
    void CameraFollowRole(int32_t id, bool snap) override
    {
        follow = id;
        cameraMoving = !snap;
        Note("follow " + std::to_string(id) + (snap ? " snap" : ""));
    }
    void CameraZoom(int32_t ms, int32_t percent) override
    {
        // Stays on after the first zoom; no method here ends it.
        zooming = true;
        Note("zoom " + std::to_string(ms) + " " + std::to_string(percent));
    }
    bool IsCameraMoving() const override { return cameraMoving; }
    int32_t GetCameraFollowRole() const override { return follow; }
    bool IsCameraZooming() const override { return zooming; }
    void AddEffect(int32_t effect, const VyLib::IntPos& p) override
    {
        // The effect plays on until a test sets this to true again.
        effectsOver = false;
        Note("effect " + std::to_string(effect) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    bool AreEffectsOver() const override { return effectsOver; }

    // The game time comes first in the text, and TimeOf depends on that: stoi reads the number and
    // stops at the space.
    void Note(const std::string& what) { calls.push_back(std::to_string(m_clock.GetGameTime()) + " " + what); }

    int32_t state = 0;
    int32_t last = 0;
    bool halt = false;
    bool iconMessage = false;
    bool attacking = false;
    // At rest by default, so the start gate has no party to wait for unless a test clears this.
    bool atRest = true;
    bool cameraMoving = false;
    bool zooming = false;
    bool effectsOver = true;
    bool stuck = false;   // roles sent somewhere stay where they are
    int32_t follow = 0;
    std::map<int32_t, StoryRole> roles;
    std::vector<std::string> calls;

private:
    const CGraphicsManager& m_clock;
};

class ScheduleManagerTest : public ::testing::Test {
protected:
    ScheduleManagerTest()
    {
        // The tick is a global that outlives the fixture, so it is put back for each test.
        g_tick = 1000;
        graphics.UpdateFrameTime(60, 10);
        SetStoryHost(&game);
        // Set before a test loads its scripts, which reach the schedule as MyScheduleManager. The
        // slot number is ignored: any slot gets the same interface.
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CScheduleManager::RegisterInterface(state); });
    }
    // The game is a member and dies with the fixture, so the host pointer must not be left behind.
    ~ScheduleManagerTest() override { SetStoryHost(nullptr); }

    void Load(int32_t slot, const std::string& source) { scripts.LoadScript(slot, root.AddScript("s" + std::to_string(slot), source)); }
    // Frames of ms each (game time).
    void Frames(int32_t count, int32_t ms = 10)
    {
        for (int32_t i = 0; i < count; ++i) {
            // Time moves first, then the clock reads it, then the schedule runs; in another order
            // Update would work with the time of the frame before.
            g_tick += static_cast<uint32_t>(ms);
            graphics.UpdateFrameTime(1000, 1000000);
            schedule.Update();
        }
    }
    int32_t Now() const { return graphics.GetGameTime(); }
    // The game time at which a call containing the text was made; -1 when never.
    int32_t TimeOf(const std::string& what) const
    {
        // The first call that contains the text wins, so "camera" finds any camera move, and
        // "camera 5,6" finds "camera 5,6 now" as well.
        for (const std::string& call : game.calls)
            if (call.find(what) != std::string::npos) return std::stoi(call);
        return -1;
    }
    // Places a role with default values, overwriting an earlier one of that id. The reference
    // stays valid when more roles are added, since a map does not move its elements.
    StoryRole& Role(int32_t id, int32_t x, int32_t y)
    {
        StoryRole& role = game.roles[id];
        role = StoryRole();
        role.id = id;
        role.code = 100 + id;
        role.position = VyLib::IntPos(x, y);
        role.active = true;
        return role;
    }

    ScriptTest::ScriptDataRoot root;
    CGraphicsManager graphics{Tick};
    FakeGame game{graphics};
    CScheduleManager schedule;
    CLuaScriptManager scripts;
};

TEST_F(ScheduleManagerTest, AWaitOfFiveHundredDelaysTheNextStartAndAWaitOfMinusOneDoesNotBlock)
{
    Load(ScriptSlot::kMap, R"(
function Play()
    MyScheduleManager:SetCamaraMoveToPos(10, 20, 1, 0)
    MyScheduleManager:Wait(500)
    MyScheduleManager:SetCamaraMoveToPos(30, 40, 1, 0)
    MyScheduleManager:Wait(-1)
    MyScheduleManager:SetCamaraMoveToPos(50, 60, 1, 0)
end
function OnScheduleOver() end
)");
    scripts.CallFunction(ScriptSlot::kMap, "Play");
    // Play only queues: three camera moves and two waits, none of them started before the first
    // frame.
    ASSERT_EQ(schedule.GetPending().size(), 5u);
    // A hundred frames of 10 ms make 1000 ms, enough for the wait of 500 and the starts around it.
    Frames(100);
    const int32_t first = TimeOf("camera 10,20");
    const int32_t wait = TimeOf("camera 30,40") - first;
    ASSERT_GE(first, 0);
    EXPECT_GT(wait, 500);
    EXPECT_LE(wait, 530) << "the frame after the wait, plus the wait's own start frame";
    const int32_t afterMinusOne = TimeOf("camera 50,60") - TimeOf("camera 30,40");
    // The wait takes one frame to start and the camera move the next, hence at most two frames of
    // 10 ms.
    EXPECT_GT(afterMinusOne, 0);
    EXPECT_LE(afterMinusOne, 20) << "a negative wait counts as 0: only the one-a-frame rule remains";
}

TEST_F(ScheduleManagerTest, TwoCommandsWithTimeZeroStartOnConsecutiveFrames)
{
    // The third argument, 1, puts the camera there at once, so the command has nothing left to be
    // watched. With time 0 as well, only the one-a-frame rule keeps the two apart.
    schedule.SetCamaraMoveToPos(1, 1, 1, 0);
    schedule.SetCamaraMoveToPos(2, 2, 1, 0);
    Frames(1);
    EXPECT_EQ(schedule.GetPending().size(), 1u);
    Frames(1);
    EXPECT_TRUE(schedule.GetPending().empty());
    EXPECT_EQ(TimeOf("camera 2,2") - TimeOf("camera 1,1"), 10);
}

TEST_F(ScheduleManagerTest, EachKindStartsItsOperationAndIsWatchedOnlyWhenItMustFinish)
{
    Role(3, 0, 0);
    // Its position, 50,60, is what the case "turn to a role" expects to see as the target.
    Role(4, 50, 60);
    struct Case {
        const char* name;
        std::function<void(CScheduleManager&)> queue;
        const char* call;
        // Whether the command is still in the running list after its first frame.
        bool watched;
    };
    // Pairs of rows differ in one argument that decides the watching: a zoom with time 0 is
    // watched and one of 300 ms is not, an effect is watched only with -1. In SetRoleTowards, -1
    // as the first number makes the second a direction, -1 as the second makes the first a role
    // id, and otherwise the two are a point. A wait makes no call of its own, so its row looks for
    // the change to state 3.
    const Case cases[] = {
        {"walk", [](CScheduleManager& s) { s.SetRoleGoToPos(3, 100, 200, 1, 0); }, "move 3 100,200 walk", true},
        {"walk, no flag", [](CScheduleManager& s) { s.SetRoleGoToPos(3, 100, 200, 0, 0); }, "move 3 100,200 last", false},
        {"action", [](CScheduleManager& s) { s.SetRolePlayAction(3, 7, 0); }, "action 3 7", true},
        {"hold", [](CScheduleManager& s) { s.SetRoleHoldAction(3, 1, -1); }, "hold 3 on", false},
        {"camera to a point", [](CScheduleManager& s) { s.SetCamaraMoveToPos(5, 6, 0, 0); }, "camera 5,6", true},
        {"camera there at once", [](CScheduleManager& s) { s.SetCamaraMoveToPos(5, 6, 1, 0); }, "camera 5,6 now", false},
        {"camera to a role", [](CScheduleManager& s) { s.SetCamaraMoveToRole(4, 0, 0); }, "follow 4", true},
        {"camera snaps to a role", [](CScheduleManager& s) { s.SetCamaraMoveToRole(4, 1, 0); }, "follow 4 snap", false},
        {"zoom, time first", [](CScheduleManager& s) { s.SetCamaraZoomInOut(0, 150, 0); }, "zoom 0 150", true},
        {"timed zoom", [](CScheduleManager& s) { s.SetCamaraZoomInOut(300, 80, 0); }, "zoom 300 80", false},
        {"effect", [](CScheduleManager& s) { s.AddEffect(9, 70, 80, 0); }, "effect 9 70,80", false},
        {"effect waited for", [](CScheduleManager& s) { s.AddEffect(9, 70, 80, -1); }, "effect 9 70,80", true},
        {"turn to a direction", [](CScheduleManager& s) { s.SetRoleTowards(3, -1, 6, 1, 0); }, "turn 3 dir 6 now", false},
        {"turn to a point", [](CScheduleManager& s) { s.SetRoleTowards(3, 15, 25, 0, 0); }, "turn 3 to 15,25", true},
        {"turn to a role", [](CScheduleManager& s) { s.SetRoleTowards(3, 4, -1, 1, 0); }, "turn 3 to 50,60 now", false},
        {"wait", [](CScheduleManager& s) { s.Wait(-1); }, "state 3", false},
    };
    for (const Case& c : cases) {
        schedule.Reset();
        // TimeOf takes the first match, so a call left from an earlier row could satisfy this one.
        game.calls.clear();
        game.state = 0;
        // An effect row leaves this false, which would keep later sequences from ending.
        game.effectsOver = true;
        // Clears the walking, turning or action that the row before left on the role.
        Role(3, 0, 0);
        c.queue(schedule);
        Frames(1);
        EXPECT_GE(TimeOf(c.call), 0) << c.name;
        EXPECT_EQ(schedule.GetRunning().size(), c.watched ? 1u : 0u) << c.name;
        // Unwatched and done, the sequence ends in its frame unless a 2-D
        // effect still plays.
        EXPECT_EQ(game.state, c.watched || !game.effectsOver ? 3 : 0) << c.name;
    }
}

TEST_F(ScheduleManagerTest, AWalkThatCannotArriveEndsAHundredMillisecondsAfterTheRoleFirstStandsStill)
{
    StoryRole& hero = Role(0, 0, 0);
    // Keeps MoveRole from marking the hero as walking again, so the test alone decides when he
    // moves.
    game.stuck = true;
    schedule.SetRoleGoToPos(0, 300, 0, 1, -1);
    hero.moving = true;
    Frames(5);
    ASSERT_EQ(schedule.GetRunning().size(), 1u);
    hero.moving = false;
    // Stopped 180 pixels short of the target at 300,0.
    hero.position = VyLib::IntPos(120, 0);
    // The next frame is the first in which the schedule can see him standing.
    const int32_t still = Now() + 10;
    // These frames run from still to still + 90, within the hundred milliseconds. The five after
    // them reach still + 140.
    Frames(10);
    EXPECT_EQ(schedule.GetRunning().size(), 1u) << "sent on again while it stands";
    Frames(5);
    EXPECT_TRUE(schedule.GetRunning().empty());
    const int32_t ended = TimeOf("move 0 300,0 last");
    // With frames of 10 ms the two bounds leave one possible time, still + 110, the first frame
    // more than 100 ms later.
    EXPECT_GT(ended - still, 100);
    EXPECT_LE(ended - still, 110);

    // Within 10 pixels counts as there.
    schedule.SetRoleGoToPos(0, 126, 8, 1, -1);
    // From 120,0 to 126,8 is the root of 36 + 64, exactly 10 pixels, so the limit itself counts as
    // there. Three frames are too few for the stand-still rule to have ended the walk.
    Frames(3);
    EXPECT_TRUE(schedule.GetRunning().empty());
}

TEST_F(ScheduleManagerTest, AScriptFunctionCommandBlocksTheQueueUntilItsDialogsAreOver)
{
    CDialogBoard board;
    DialogTables tables;
    tables.dialogs[5].text = "A line.";
    board.SetTables(tables);
    Load(ScriptSlot::kMap, "said = 0\nfunction Say() said = said + 1 end\nfunction OnScheduleOver() end\n");
    // The script tests have no dialog commands: the line the function would
    // queue is given to the board by hand.
    schedule.RunMapLuaScriptFunction("Say");
    schedule.SetCamaraMoveToPos(9, 9, 1, 0);
    // Given to the board before the first frame, so that a dialog is already open when the
    // schedule looks whether the function is done.
    board.AddDialog(5);
    Frames(1);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kMap, "said"), 1);
    Frames(20);
    EXPECT_LT(TimeOf("camera 9,9"), 0) << "blocked while the dialog shows";
    // Only the board is updated here, with the tick jumping ten seconds a round. The schedule does
    // not run until the frames that follow, so the camera cannot move before then.
    while (!board.IsDialogOver()) {
        g_tick += 10000;
        board.Update();
        board.Advance();
        board.Update();
    }
    Frames(2);
    EXPECT_GE(TimeOf("camera 9,9"), 0);
}

TEST_F(ScheduleManagerTest, TheGateStopsTheBusyPartyWaitsForTheFormulaDelayAndTheEndGivesTheGameBack)
{
    // Two different answers, so that a delay of 300 proves the attacking flag reached the formula.
    Load(ScriptSlot::kCombatFormula, "function ScheduleStartingDelay(attacking) if attacking then return 300 end return 50 end");
    Load(ScriptSlot::kMap, "over = 0\nfunction OnScheduleOver() over = over + 1 end");
    Load(ScriptSlot::kNameTitle, "over = 0\nfunction OnScheduleOver() over = over + 1 end");
    game.attacking = true;
    game.atRest = false;
    // Differs from the default 0, so getting 1 back at the end shows a real restore.
    game.state = 1;
    schedule.SetCamaraMoveToPos(1, 2, 1, 0);
    Frames(3);
    EXPECT_EQ(schedule.GetStartDelay(), 300) << "the delay of an attacking party";
    EXPECT_TRUE(game.halt);
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), game.calls.front()), 1);
    EXPECT_NE(game.calls.front().find("stop party"), std::string::npos) << "stopped once";
    game.atRest = true;
    // Thirteen frames have now passed, 130 of the 300 ms: the party is at rest, but the delay
    // still holds the start.
    Frames(10);
    EXPECT_LT(TimeOf("camera"), 0) << "the delay counts from the first try";
    // Brings the total to 430 ms, past the delay, with frames to spare for the end of the
    // sequence.
    Frames(30);
    EXPECT_GE(TimeOf("camera"), 0);
    EXPECT_FALSE(game.halt);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kMap, "over"), 1);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kNameTitle, "over"), 1);
    EXPECT_EQ(game.state, 1) << "the last state again";
    // The camera move had set this to -1, so 0 means the schedule put the camera back on the hero.
    EXPECT_EQ(game.follow, 0) << "the camera on the hero";
    EXPECT_GE(TimeOf("autosave"), TimeOf("restore"));
    // An empty queue must not end again, so further frames leave the count at 1.
    Frames(5);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kMap, "over"), 1) << "once";
}

TEST_F(ScheduleManagerTest, AHookThatQueuesANewSequenceDefersTheAutosave)
{
    // The hook queues a move only in the first round; without that test each end would begin
    // another sequence.
    Load(ScriptSlot::kMap, R"(
rounds = 0
function OnScheduleOver()
    rounds = rounds + 1
    if rounds == 1 then MyScheduleManager:SetCamaraMoveToPos(7, 7, 1, 0) end
end
)");
    schedule.SetCamaraMoveToPos(1, 1, 1, 0);
    // In this one frame the move starts, the sequence ends and the hook queues the next move.
    Frames(1);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kMap, "rounds"), 1);
    EXPECT_LT(TimeOf("autosave"), 0);
    // Still 3: the game is not handed back between the two sequences.
    EXPECT_EQ(game.state, 3);
    Frames(2);
    // The second sequence ends with an empty queue, so this time the autosave and the return to
    // state 0 follow.
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kMap, "rounds"), 2);
    EXPECT_GE(TimeOf("autosave"), 0);
    EXPECT_EQ(game.state, 0);
}

} // namespace
