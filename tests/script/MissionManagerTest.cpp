// Missions: the two tables as read from text, starting and its refusals, the
// cases (kills by code or any, timers, composite missions in order or any
// one), advancing past the total and back, paying once, locking, the
// mission script's functions and filter, the notice queues with their
// merging, showing and dialog notices, and restoring a loaded game.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionHost.h"
#include "script/MissionManager.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

// The texts a notice and an objective line are made of.
const char* const kContent = R"(// id #text
1	#Mission[
2	#]solved
3	#]at
4	#New mission
10	#Go to
11	#level
12	#ms
13	#any skill
80	#<
81	#>
82	#/
83	#[
84	#]
85	#:
86	#(
87	#)
88	#;
89	#-
90	#*
201	#Wolves
202	#Pelts
301	#Clear the wolves near the village.
)";

// Codes: 1 kills of any enemy, 2 kills of role 5, 3 a one-minute time
// limit, 4 a repeating timer, 5 three sub-missions in order (6, 7, 8), 9
// any one of two (10, 11), 12 pelts in the bag, 13 a flag in range, 14 a
// hidden mission, 15 a case that does not exist, 16 with a filter, 17 a
// dialog notice on receipt.
const char* const kMissions = R"(// code type case params recv prog solve money exp title res desc pay act. filter solve
1	0	0	-1,3	1	1	1	100	10	201	-1	301	Paid	Activated	null	Solved
2	1	0	5,2	0	1	0	0	0	201
3	0	7	60000	0	0	0
4	0	8	1000
5	0	11	6,7,8,-1,-1	0	0	0	0	0	0	-1	0	null	null	null	Solved
6	0	4	40,1
7	0	4	41,1
8	0	4	42,1
9	0	12	10,11,-1,-1,-1	0	0	0	0	0	0	-1	0	null	null	null	Solved
10	0	4	50,1
11	0	4	51,1
12	1	1	700,3	2	2	2	0	0	202
13	0	5	8,2,4
14	2	0	-1,1
15	0	13	1,1
16	0	0	-1,5	0	0	0	0	0	0	-1	0	null	null	OnlyEven
17	0	0	-1,1	-4	0	0
)";

// The mission functions log what ran; the filter passes even values.
const char* const kFunctions = R"(
log = ""
function Activated(code) log = log .. "A" .. code .. " " end
function Solved(code) log = log .. "S" .. code .. " " end
function Paid(code) log = log .. "P" .. code .. " " end
function OnlyEven(code, value, delta) return value % 2 == 0 end
)";

// Ignores its arguments and answers one fixed number, so a test can tell the script's answer from
// the -1 given for a code with no row.
const char* const kFormula = R"(
function MissionColor(code, missionType, missionCase, state) return -16711936 end
)";

// Stands in for the game: questions are answered from public fields a test sets beforehand, and
// effects are added up or listed in other fields for the test to read afterwards.
class TestHost : public CMissionHost {
public:
    // No test here moves this clock, so a mission started by any of them starts at 1000, whatever
    // times were passed to Update. The expected deadlines and elapsed times are counted from that
    // 1000.
    uint32_t GetGameTime() const override { return time; }
    int32_t GetHeroItemCount(int32_t item) const override
    {
        // Looks up with find because the method is const, and so that an item the test never
        // listed counts as 0 without being added to the map.
        const auto found = items.find(item);
        return found == items.end() ? 0 : found->second;
    }
    // Adds instead of overwriting, so a reward given twice shows up as a doubled sum: 200 where
    // 100 is expected.
    void ChangeHeroMoney(int32_t amount) override { money += amount; }
    void AddHeroExp(int32_t value) override { exp += value; }
    std::string GetRoleName(int32_t code) const override { return "role" + std::to_string(code); }
    std::string GetItemName(int32_t code) const override { return "item" + std::to_string(code); }
    void BlinkMissionButton() override { ++blinks; }
    bool MayShowNotices() const override { return mayShow; }
    void PlaySound(int32_t id) override { sounds.push_back(id); }

    uint32_t time = 1000;
    std::map<int32_t, int32_t> items;
    int32_t money = 0;
    int32_t exp = 0;
    int32_t blinks = 0;
    bool mayShow = true;
    std::vector<int32_t> sounds;
};

// Builds the tables through the real reader, one text per table, so the strings in the tests must
// keep the file format: tabs between columns, commas inside the parameter list, one row per line.
MissionTables ReadTables(const char* content, const char* missions)
{
    MissionTables tables;
    CTextTableReader reader;
    reader.OpenFromString(content);
    MissionTableReader::ReadContent(reader, tables.content);
    CTextTableReader data;
    data.OpenFromString(missions);
    MissionTableReader::ReadData(data, tables.missions);
    return tables;
}

// Gives each test a fresh manager with the tables above, a recording host and both scripts loaded.
// The manager is not handed the flags or the scripts, yet its missions react to both, so those
// objects must exist for as long as it does; being declared before it, they are also destroyed
// after it.
class MissionManagerTest : public ::testing::Test {
protected:
    MissionManagerTest()
    {
        SetMissionHost(&host);
        scripts.LoadScript(ScriptSlot::kMissionFunctions, root.AddScript("MissionFunction", kFunctions));
        scripts.LoadScript(ScriptSlot::kCombatFormula, root.AddScript("combatFormula", kFormula));
        missions = std::make_unique<CMissionManager>();
        missions->SetTables(ReadTables(kContent, kMissions));
    }
    ~MissionManagerTest() override
    {
        // The manager goes first, while the host is still set and the other members are still
        // alive. Clearing the host also keeps a pointer to this fixture's member from outliving
        // the test.
        missions.reset();
        SetMissionHost(nullptr);
    }

    // Reads the global that the mission functions append to. Each entry is a letter and the
    // mission's code, so "A1 S1 " means mission 1 was activated and then solved, in that order.
    std::string Log() { return ScriptTest::GlobalText(scripts.GetState(ScriptSlot::kMissionFunctions), "log"); }
    // A null result is reported as a failure, but a function that returns a value cannot use the
    // ASSERT macros to stop. The blank static mission gives the caller something to refer to, so
    // the test carries on instead of dereferencing null.
    CMission& Mission(int32_t code)
    {
        CMission* mission = missions->GetMissionPtr(code);
        EXPECT_NE(mission, nullptr) << code;
        static CMission none;
        return mission ? *mission : none;
    }
    // Sends one notification per kill rather than one with a count, so Kill(5, 2) makes a mission
    // advance twice and can post two notices.
    void Kill(int32_t code, int32_t times = 1)
    {
        for (int32_t i = 0; i < times; ++i) missions->Notify(CMissionManager::kKillEnemy, code);
    }
    void Talk(int32_t code) { missions->Notify(CMissionManager::kTalkToNpc, code); }

    ScriptTest::ScriptDataRoot root;
    CLogSystem log;
    TestHost host;
    CEventFlagManager flags;
    CLuaScriptManager scripts;
    std::unique_ptr<CMissionManager> missions;
};

TEST_F(MissionManagerTest, TheTablesReadTheirColumnsTheCommaListAndTheDefaults)
{
    // The first data row fills all columns and lists six parameters, one more than a mission
    // holds. Code 2 comes twice, the second time cut off after the type, to show which defaults
    // the absent columns take.
    const MissionTables tables = ReadTables("5\t#Hello # there\n6\n-1\t#not empty\n",
                                            "1\t1\t11\t4,5,6,7,8,9\t1\t2\t-3\t50\t60\t5\t7\t101\tnull\tGo\tnull\tEnd\n"
                                            "2\t0\t0\t9\n2\t3\n");
    EXPECT_EQ(tables.content.at(5), "Hello # there");
    EXPECT_EQ(tables.content.at(6), "");
    EXPECT_EQ(tables.content.at(-1), "") << "id -1 is always the empty text";
    const MissionData& full = tables.missions.at(1);
    EXPECT_EQ(full.type, 1);
    EXPECT_EQ(full.missionCase, 11);
    // Five parameters are kept, 4 to 8; the sixth, 9, is dropped without upsetting the columns
    // after it.
    EXPECT_EQ(std::vector<int32_t>(full.params, full.params + 5), (std::vector<int32_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(full.noticeReceive, 1);
    EXPECT_EQ(full.noticeProgress, 2);
    EXPECT_EQ(full.noticeSolve, -3);
    EXPECT_EQ(full.money, 50);
    EXPECT_EQ(full.exp, 60);
    EXPECT_EQ(full.title, 5);
    EXPECT_EQ(full.reserved, 7);
    EXPECT_EQ(full.description, 101);
    // The word "null" in a function column reads as an empty name, which is how a row skips one
    // function and still fills a later column.
    EXPECT_EQ(full.onPay, "");
    EXPECT_EQ(full.onActivate, "Go");
    EXPECT_EQ(full.filter, "");
    EXPECT_EQ(full.onSolve, "End");
    const MissionData& shortRow = tables.missions.at(2);
    EXPECT_EQ(shortRow.type, 3) << "a repeated code overwrites the earlier row";
    EXPECT_EQ(shortRow.missionCase, 0);
    EXPECT_EQ(shortRow.params[0], 0);
    // An absent title becomes -1, the id whose content is always empty, and not 0 like the absent
    // case, parameters and description.
    EXPECT_EQ(shortRow.title, -1);
    EXPECT_EQ(shortRow.reserved, -1);
    EXPECT_EQ(shortRow.description, 0);
}

TEST_F(MissionManagerTest, StartingTakesActivatesAndBlinksOnlyForListedMissions)
{
    ASSERT_TRUE(missions->StartMission(1));
    const CMission& mission = Mission(1);
    EXPECT_EQ(mission.GetState(), kMissionActive);
    EXPECT_EQ(mission.GetTotal(), 3);
    EXPECT_EQ(mission.GetStartTime(), 1000u);
    EXPECT_EQ(mission.GetTakenOrder(), 1);
    EXPECT_EQ(mission.GetDescription(), "Clear the wolves near the village.");
    EXPECT_EQ(host.blinks, 1);
    EXPECT_EQ(Log(), "A1 ");

    EXPECT_FALSE(missions->StartMission(1)) << "already taken";
    EXPECT_FALSE(missions->StartMission(99)) << "no row";
    EXPECT_FALSE(missions->StartMission(15)) << "a case above 12";
    // The refused start leaves no half-made mission behind under that code.
    EXPECT_EQ(missions->GetMissionPtr(15), nullptr);
    EXPECT_TRUE(missions->StartMission(14));
    EXPECT_EQ(host.blinks, 1) << "a hidden mission does not blink";
    // The hidden mission still draws the next number from the taken counter. The refused starts in
    // between used none up, so it gets 2.
    EXPECT_EQ(Mission(14).GetTakenOrder(), 2);

    EXPECT_TRUE(missions->RemoveMission(1));
    EXPECT_FALSE(missions->RemoveMission(1));
    // A kill after the removal neither reaches the mission nor brings it back.
    Kill(3);
    EXPECT_EQ(missions->GetMissionPtr(1), nullptr);
}

TEST_F(MissionManagerTest, KillMissionsCountEveryKillOrOnlyTheirTarget)
{
    ASSERT_TRUE(missions->StartMission(1));
    ASSERT_TRUE(missions->StartMission(2));
    // The first kill matches mission 1 alone, the next two match both missions. Mission 1 so ends
    // at 3 of 3 and mission 2 at 2 of 2, solved by the same last kill.
    Kill(7);
    Kill(5);
    EXPECT_EQ(Mission(1).GetProgress(), 2) << "target -1 counts every kill";
    EXPECT_EQ(Mission(2).GetProgress(), 1) << "target 5 only kills of code 5";
    Kill(5);
    EXPECT_EQ(Mission(2).GetState(), kMissionSolved);
    EXPECT_EQ(Mission(1).GetState(), kMissionSolved);
    // Mission 2 was solved as well, but its row ends before the function columns, so only mission
    // 1 leaves entries.
    EXPECT_EQ(Log(), "A1 S1 ");
    Kill(5);
    EXPECT_EQ(Mission(2).GetProgress(), 3) << "a solved mission still counts";
    EXPECT_EQ(Mission(2).GetState(), kMissionSolved);
}

TEST_F(MissionManagerTest, ProgressPastTheTotalStaysSolvedAndFallingBackMakesItActive)
{
    ASSERT_TRUE(missions->StartMission(2));
    CMission& mission = Mission(2);
    mission.Advance(5);
    EXPECT_EQ(mission.GetProgress(), 5);
    EXPECT_EQ(mission.GetState(), kMissionSolved);
    // Update is never called in this test, so nothing leaves the queue and its size counts the
    // notices posted.
    const size_t notices = missions->GetPopQueue().size();
    mission.Advance(1);
    EXPECT_EQ(missions->GetPopQueue().size(), notices) << "solved and still at the total: no progress notice";
    mission.Advance(-5);
    EXPECT_EQ(mission.GetProgress(), 1);
    EXPECT_EQ(mission.GetState(), kMissionActive) << "a solved mission below its total is active again";
    EXPECT_EQ(missions->GetPopQueue().size(), notices + 1);
    // From 1, a step of -9 is cut off at 0. That is still a change and posts a notice, while the
    // step of 0 after it changes nothing and posts none, hence two in all since the count was
    // taken.
    mission.Advance(-9);
    EXPECT_EQ(mission.GetProgress(), 0) << "never below 0";
    mission.Advance(0);
    EXPECT_EQ(missions->GetPopQueue().size(), notices + 2);
}

TEST_F(MissionManagerTest, ATimeLimitCompletesOneMinuteAfterActivationWithTheElapsedTimeAsProgress)
{
    ASSERT_TRUE(missions->StartMission(3));
    EXPECT_EQ(Mission(3).GetTotal(), 60000);
    // Progress is the time since the start: 31000 - 1000 = 30000. The limit of 60000 is therefore
    // reached at exactly 61000, and one millisecond earlier the mission is still active.
    missions->Update(31000);
    EXPECT_EQ(Mission(3).GetProgress(), 30000);
    EXPECT_EQ(Mission(3).GetState(), kMissionActive);
    missions->Update(60999);
    EXPECT_EQ(Mission(3).GetState(), kMissionActive);
    missions->Update(61000);
    EXPECT_EQ(Mission(3).GetProgress(), 60000);
    EXPECT_EQ(Mission(3).GetState(), kMissionSolved);
}

TEST_F(MissionManagerTest, ARepeatingTimerGrowsOncePerPeriodByTheElapsedTime)
{
    ASSERT_TRUE(missions->StartMission(4));
    EXPECT_EQ(Mission(4).GetTotal(), CMission::kTimerTotal);
    missions->Update(1999);
    EXPECT_EQ(Mission(4).GetProgress(), 0);
    // The first period ended at 2000, but this update comes 500 late. The whole elapsed time is
    // added, 2500 - 1000 = 1500, and the next deadline counts from the update, 2500 + 1000 = 3500,
    // not from the missed 2000. The update at 3000 therefore adds nothing.
    missions->Update(2500);
    EXPECT_EQ(Mission(4).GetProgress(), 1500);
    EXPECT_EQ(Mission(4).GetDeadline(), 3500u);
    missions->Update(3000);
    EXPECT_EQ(Mission(4).GetProgress(), 1500);
}

TEST_F(MissionManagerTest, SubMissionsInOrderStartOneAfterTheOtherAndThoseAheadAreLocked)
{
    ASSERT_TRUE(missions->StartMission(5));
    // The total is the number of sub-missions listed before the -1 fillers: 6, 7 and 8.
    EXPECT_EQ(Mission(5).GetTotal(), 3);
    EXPECT_NE(missions->GetMissionPtr(6), nullptr);
    EXPECT_EQ(missions->GetMissionPtr(7), nullptr) << "only the first starts";
    EXPECT_EQ(Mission(6).GetParent(), 5);

    Talk(40);
    EXPECT_EQ(Mission(6).GetState(), kMissionSolved);
    EXPECT_EQ(Mission(5).GetProgress(), 1);
    ASSERT_NE(missions->GetMissionPtr(7), nullptr) << "solving the first starts the second";
    EXPECT_EQ(Mission(7).GetParent(), 5);
    EXPECT_EQ(missions->GetMissionPtr(8), nullptr);

    // Falling back locks the sub-mission that is now ahead of the progress.
    Mission(5).Advance(-1);
    // The parent is back at 0, so its turn is at sub-mission 6 and 7 lies ahead. Raising the
    // parent to 1 again unlocks 7, which keeps its place and needs no second start.
    EXPECT_TRUE(Mission(7).IsLocked());
    Talk(41);
    EXPECT_EQ(Mission(7).GetProgress(), 0) << "a locked mission hears nothing";
    Mission(5).Advance(1);
    EXPECT_FALSE(Mission(7).IsLocked());
    Talk(41);
    Talk(42);
    EXPECT_EQ(Mission(5).GetProgress(), 3);
    EXPECT_EQ(Mission(5).GetState(), kMissionSolved);
    // The sub-missions' rows name no functions, so the log holds the parent's entry alone. It
    // appears once, although the parent's progress went down and up on the way.
    EXPECT_EQ(Log(), "S5 ");
}

TEST_F(MissionManagerTest, AnyOneSubMissionCompletesOnTheFirstSolvedAndLocksTheOthers)
{
    ASSERT_TRUE(missions->StartMission(9));
    ASSERT_NE(missions->GetMissionPtr(10), nullptr);
    ASSERT_NE(missions->GetMissionPtr(11), nullptr);
    // Two sub-missions run at once, yet the total is 1, since a single solved one is enough.
    EXPECT_EQ(Mission(9).GetTotal(), 1);
    Talk(51);
    EXPECT_EQ(Mission(9).GetState(), kMissionSolved);
    EXPECT_EQ(Mission(9).GetProgress(), 1);
    // The sub-mission that lost is locked so that it can no longer report to a finished parent;
    // the one that won keeps its solved state.
    EXPECT_TRUE(Mission(10).IsLocked());
    EXPECT_FALSE(Mission(11).IsLocked());
    EXPECT_TRUE(Mission(11).IsSolved());
}

TEST_F(MissionManagerTest, AMissionIsPaidOnceAndOnlyWhenSolved)
{
    ASSERT_TRUE(missions->StartMission(1));
    CMission& mission = Mission(1);
    mission.Pay();
    EXPECT_EQ(host.money, 0) << "an active mission is not paid";
    Kill(1, 3);
    mission.Pay();
    // The second call finds the mission already paid and does nothing: money stays at 100, and the
    // log below holds a single "P1".
    mission.Pay();
    EXPECT_EQ(host.money, 100);
    EXPECT_EQ(host.exp, 10);
    EXPECT_EQ(mission.GetState(), kMissionPaid);
    EXPECT_EQ(mission.GetPaidOrder(), 1);
    EXPECT_TRUE(mission.IsPaid());
    EXPECT_EQ(Log(), "A1 S1 P1 ");
    Kill(1);
    EXPECT_EQ(mission.GetProgress(), 3) << "a paid mission counts no more";
}

TEST_F(MissionManagerTest, ALockedMissionHearsNothingAndKeepsItsStateForUnlocking)
{
    ASSERT_TRUE(missions->StartMission(1));
    CMission& mission = Mission(1);
    Kill(1, 3);
    mission.Lock(true);
    EXPECT_TRUE(mission.IsLocked());
    // Locking replaces the state and puts the old one aside, here solved. IsSolved looks at that
    // saved state too, while paying and advancing are refused for as long as the lock lasts.
    EXPECT_EQ(mission.GetSavedState(), kMissionSolved);
    EXPECT_TRUE(mission.IsSolved()) << "locked with a solved state still reads solved";
    EXPECT_FALSE(mission.IsActive());
    mission.Pay();
    EXPECT_EQ(host.money, 0) << "a locked mission is not paid";
    mission.Advance(-3);
    EXPECT_EQ(mission.GetProgress(), 3);
    // If a second lock saved the state again, it would save "locked" over "solved", and unlocking
    // could not bring the solved state back.
    mission.Lock(true);
    EXPECT_EQ(mission.GetSavedState(), kMissionSolved) << "locking twice keeps the first state";
    mission.Lock(false);
    EXPECT_EQ(mission.GetState(), kMissionSolved);
    EXPECT_EQ(mission.GetSavedState(), 0);
}

TEST_F(MissionManagerTest, BagAndFlagMissionsMeasureWhatTheHeroHas)
{
    host.items[700] = 1;
    ASSERT_TRUE(missions->StartMission(12));
    EXPECT_EQ(Mission(12).GetProgress(), 1) << "items already in the bag count";
    host.items[700] = 3;
    // The bag already holds three, but a mission measures only when its own item is notified, so
    // 699 leaves the progress at 1. The notification for 700 then takes the whole count from the
    // host, going from 1 to 3 in one step.
    missions->Notify(CMissionManager::kGetItem, 699);
    EXPECT_EQ(Mission(12).GetProgress(), 1);
    missions->Notify(CMissionManager::kGetItem, 700);
    EXPECT_EQ(Mission(12).GetState(), kMissionSolved);
    // Once solved, the line drops the item's name and the count, and shows the solved text from
    // the content table between brackets.
    EXPECT_EQ(Mission(12).GetObjectiveText(), "(]solved)");

    ASSERT_TRUE(missions->StartMission(13));
    EXPECT_EQ(Mission(13).GetProgress(), 0);
    // The notification carries only the flag's number, 8. The value 3 is read from the flag
    // manager and lies within the row's range of 2 to 4.
    flags.SetFlagDirect(8, 3);
    missions->Notify(CMissionManager::kFlagChanged, 8);
    EXPECT_EQ(Mission(13).GetState(), kMissionSolved);
}

TEST_F(MissionManagerTest, AFilterFunctionDecidesWhichNotificationsCount)
{
    ASSERT_TRUE(missions->StartMission(16));
    Kill(3);
    Kill(4);
    Kill(7);
    Kill(10);
    // The target is -1, so the filter alone decides: 4 and 10 are even and count, 3 and 7 do not.
    EXPECT_EQ(Mission(16).GetProgress(), 2);
}

TEST_F(MissionManagerTest, TheObjectiveLineNamesTheTargetAndTheCount)
{
    ASSERT_TRUE(missions->StartMission(2));
    Kill(5);
    EXPECT_EQ(Mission(2).GetObjectiveText(), "role5(1/2)");
    EXPECT_EQ(Mission(2).GetContentText(), "Wolves");
    host.items[700] = 2;
    ASSERT_TRUE(missions->StartMission(12));
    EXPECT_EQ(Mission(12).GetObjectiveText(), "item700(2/3)");
    ASSERT_TRUE(missions->StartMission(9));
    // Rows 10 and 11 end before the title column, so both titles are empty and little more than
    // the separators remains.
    EXPECT_EQ(Mission(9).GetObjectiveText(), "*-;--") << "each active sub-mission: title, separator, its line";
}

TEST_F(MissionManagerTest, CompositeMissionsThatListEachOtherStopReporting)
{
    missions->SetTables(ReadTables(kContent, "1\t0\t10\t2,-1,-1,-1,-1\n2\t0\t10\t1,-1,-1,-1,-1\n"));
    ASSERT_TRUE(missions->StartMission(1));
    EXPECT_EQ(Mission(1).GetState(), kMissionActive);
    // Starting 1 starts 2, which lists 1 in turn and becomes its parent, so each is the other's
    // parent. Advancing 2 reports to 1, which would report to 2 again without end. Both the
    // reporting and the objective line, which walks the same ring, have to stop by themselves.
    EXPECT_EQ(Mission(2).GetParent(), 1);
    EXPECT_EQ(Mission(1).GetParent(), 2);
    Mission(2).Advance(1);
    EXPECT_TRUE(Mission(1).IsSolved());
    EXPECT_TRUE(Mission(2).IsSolved());
    EXPECT_FALSE(Mission(1).GetObjectiveText().empty());
}

TEST_F(MissionManagerTest, TheColourComesFromTheFormulaScript)
{
    // The colour needs only a row in the table; mission 1 has not been started here. A code
    // without a row gives -1 instead of the script's number.
    EXPECT_EQ(missions->GetMissionColor(1), -16711936);
    EXPECT_EQ(missions->GetMissionColor(99), -1);
}

TEST_F(MissionManagerTest, ProgressNoticesOfOneMissionMergeAndStaleOnesAreDropped)
{
    host.mayShow = false;
    ASSERT_TRUE(missions->StartMission(2));
    Kill(5, 2);
    missions->Update(1100);
    // Nothing is merged while the host holds the notices: 0 to 1 and 1 to 2 both wait. The merge
    // happens when one is about to be shown, and gives 0 to 2.
    EXPECT_EQ(missions->GetPopQueue().size(), 2u);
    host.mayShow = true;
    missions->Update(1200);
    ASSERT_TRUE(missions->IsPopShown());
    ASSERT_EQ(missions->GetPopQueue().size(), 1u) << "one notice carrying the latest value";
    EXPECT_EQ(missions->GetPopQueue().front().oldValue, 0);
    EXPECT_EQ(missions->GetPopQueue().front().newValue, 2);
    EXPECT_EQ(host.sounds, std::vector<int32_t>{CMissionManager::kNoticeSound});
    missions->Update(3300);
    EXPECT_FALSE(missions->IsPopShown());

    // Down and up again: merged, the notice goes from 2 to 2 and says nothing.
    host.mayShow = false;
    Mission(2).Advance(-1);
    Mission(2).Advance(1);
    host.mayShow = true;
    missions->Update(3400);
    EXPECT_FALSE(missions->IsPopShown());
    EXPECT_TRUE(missions->GetPopQueue().empty());

    // Posted at 1, then the progress moved on: the notice no longer tells the truth.
    host.mayShow = false;
    Mission(2).Advance(-1);
    // Sets the progress without a notice of its own, so the waiting one still says 1 while the
    // mission stands at 0. It is dropped unseen and without a sound.
    Mission(2).SetProgress(0);
    host.mayShow = true;
    missions->Update(3500);
    EXPECT_FALSE(missions->IsPopShown());
    EXPECT_EQ(host.sounds.size(), 1u);
}

TEST_F(MissionManagerTest, MergingKeepsTheLatestValueWhateverFollowsInTheQueue)
{
    // Three notices of one mission ahead of another mission's: folding the
    // later two into the first must not lose the last value.
    host.mayShow = false;
    ASSERT_TRUE(missions->StartMission(2));
    ASSERT_TRUE(missions->StartMission(12));
    Kill(5);
    missions->PostNotice(1, MissionNotice{2, MissionNotice::kProgress, 0, 1});
    Kill(5);
    missions->PostNotice(1, MissionNotice{12, MissionNotice::kProgress, 0, 1});
    // Starting these two adds nothing to this queue. Two kills, the extra notice for mission 2 and
    // the one for mission 12 make four.
    ASSERT_EQ(missions->GetPopQueue().size(), 4u);
    host.mayShow = true;
    missions->Update(1200);
    ASSERT_TRUE(missions->IsPopShown());
    ASSERT_EQ(missions->GetPopQueue().size(), 2u);
    EXPECT_EQ(missions->GetPopQueue().front().code, 2);
    EXPECT_EQ(missions->GetPopQueue().front().newValue, 2);
    // Mission 12's notice claims 1 while that mission stands at 0, yet it stays: a notice is
    // compared with its mission when its turn comes, not while it waits behind another.
    EXPECT_EQ(missions->GetPopQueue().back().code, 12);
}

TEST_F(MissionManagerTest, PopNoticesShowTwoSecondsFadingInAndOut)
{
    ASSERT_TRUE(missions->StartMission(1));
    missions->Update(2000);
    ASSERT_TRUE(missions->IsPopShown());
    // The top byte is the alpha. It is 0 when the notice appears at 2000 and about half, 127,
    // after 150 milliseconds, so the fade in takes about 300.
    EXPECT_EQ(missions->GetPopFadeColour() >> 24, 0u) << "fades in from nothing";
    missions->Update(2150);
    EXPECT_NEAR(static_cast<double>(missions->GetPopFadeColour() >> 24), 127.0, 2.0);
    missions->Update(3000);
    EXPECT_EQ(missions->GetPopFadeColour(), 0xffffffffu);
    missions->Update(4000);
    // Two full seconds still count as shown; the notice goes on the first update after that, at
    // 4001.
    EXPECT_TRUE(missions->IsPopShown());
    missions->Update(4001);
    EXPECT_FALSE(missions->IsPopShown());
    EXPECT_TRUE(missions->GetPopQueue().empty());
}

TEST_F(MissionManagerTest, NoNoticeShowsWhileTheHostHoldsThem)
{
    host.mayShow = false;
    ASSERT_TRUE(missions->StartMission(1));
    missions->Update(2000);
    EXPECT_FALSE(missions->IsPopShown());
    // The sound belongs to the showing, not to the posting, so a held notice stays silent and
    // plays it when released.
    EXPECT_TRUE(host.sounds.empty());
    host.mayShow = true;
    missions->Update(2016);
    EXPECT_TRUE(missions->IsPopShown());
}

TEST_F(MissionManagerTest, ResetForgetsEverythingOfTheLastGame)
{
    ASSERT_TRUE(missions->StartMission(1));
    // Mission 1 posts a pop notice and mission 17 a dialog notice, so both queues have something
    // for the reset to clear.
    ASSERT_TRUE(missions->StartMission(17));
    missions->Reset();
    EXPECT_TRUE(missions->GetMissionRange().empty());
    EXPECT_TRUE(missions->GetPopQueue().empty());
    EXPECT_TRUE(missions->GetDialogQueue().empty());
    EXPECT_EQ(missions->GetTakenCounter(), 0);
    ASSERT_TRUE(missions->StartMission(1));
    EXPECT_EQ(Mission(1).GetTakenOrder(), 1);
}

TEST_F(MissionManagerTest, RestoringALoadedGameSetsTheValuesCountersAndParents)
{
    // The last two values are the taken and the paid order. The parent stands at 1 of 3, which
    // agrees with its first sub-mission being paid and its second still running.
    MissionRecord parent{5, kMissionActive, 0, 1, 3, 100, 200, 0, 7, 0};
    MissionRecord first{6, kMissionPaid, 0, 1, 1, 100, 150, 0, 8, 4};
    MissionRecord second{7, kMissionActive, 0, 0, 1, 160, 160, 0, 9, 0};
    EXPECT_TRUE(missions->RestoreMission(parent));
    EXPECT_TRUE(missions->RestoreMission(first));
    EXPECT_TRUE(missions->RestoreMission(second));
    EXPECT_FALSE(missions->RestoreMission(second)) << "taken";
    EXPECT_FALSE(missions->RestoreMission(MissionRecord{99}));
    EXPECT_EQ(host.blinks, 0);
    EXPECT_EQ(Log(), "") << "no activation";
    missions->ResumeAfterLoad();
    // The records name no parent; the link is made here, from the parent's own list, and so has to
    // wait until every mission has been restored.
    EXPECT_EQ(Mission(7).GetParent(), 5);
    EXPECT_EQ(Mission(6).GetRecord().paidOrder, 4);
    // Both counters go on from the highest restored number: 9 was the last taken, and 4 the last
    // paid, so the next payment gets 5. Starting from 0 again would hand out numbers already in
    // use.
    EXPECT_EQ(missions->GetTakenCounter(), 9);
    EXPECT_EQ(missions->NextPaidOrder(), 5);
    Talk(40);
    EXPECT_EQ(Mission(6).GetProgress(), 1) << "a paid mission stopped listening";
    Talk(41);
    // Solving 7 moves the parent from 1 to 2, which shows that the restored link works and not
    // merely that it is set.
    EXPECT_EQ(Mission(5).GetProgress(), 2);
}

// The notice boards and the dialog board with a display that records.
class MissionNoticeTest : public MissionManagerTest {
protected:
    // The base fixture is already complete at this point. The display and the screen size are set
    // before the dialog board is made.
    MissionNoticeTest()
    {
        graphics.SetDisplay(&display);
        windows.SetScreenSize(1024, 768);
        board = std::make_unique<CDialogBoard>(40);
    }
    // Destroys the board while the display, the graphics, the windows and the base fixture's
    // members are all still alive.
    ~MissionNoticeTest() override { board.reset(); }

    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics{[] { return 1000u; }};
    CVyWindowManager windows{nullptr};
    std::unique_ptr<CDialogBoard> board;
};

TEST_F(MissionNoticeTest, ADialogNoticeShowsItsDialogOnceAndHoldsTheOthers)
{
    DialogTables tables;
    // Mission 17 has -4 in its receive column: a negative value names a dialog, here 4, so this is
    // the text that its start brings up.
    tables.dialogs[4].text = "Welcome";
    board->SetTables(std::move(tables));
    ASSERT_TRUE(missions->StartMission(17));
    EXPECT_EQ(missions->GetDialogQueue().size(), 1u);
    missions->Update(1100);
    EXPECT_TRUE(missions->GetDialogQueue().empty());
    EXPECT_EQ(board->GetQueue().size(), 1u) << "dialog 4";
    EXPECT_EQ(host.sounds, std::vector<int32_t>{CMissionManager::kNoticeSound});
    ASSERT_TRUE(missions->StartMission(1));
    missions->Update(1200);
    EXPECT_EQ(board->GetQueue().size(), 1u) << "shown once";
    // The host allows notices here, so it is the dialog still in the board's queue that keeps
    // mission 1's notice waiting.
    EXPECT_FALSE(missions->IsPopShown()) << "a running dialog holds the pop notices";
}

} // namespace
