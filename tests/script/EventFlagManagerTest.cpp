// The story flags: reads see applied values only; the frame applies the
// queue in ascending flag order and announces each real change to the
// three scripts and the missions; map changes clear flags 800 to 999.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/math/GameMath.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Each slot's "OnFlagChange" appends index * 1000 + value to a number of
// its own (as decimal digits would overflow, it keeps a count and the last
// two calls); the name-title slot also records when "ChangeEmotion" ran.
const char* const kRecorder = R"(
calls = 0
last = -1
previous = -1
function OnFlagChange(index, value)
    calls = calls + 1
    previous = last
    last = index * 1000 + value
end
emotion = -1
emotionAfterCalls = -1
function ChangeEmotion(value)
    emotion = value
    emotionAfterCalls = calls
end
)";

class EventFlagManagerTest : public ::testing::Test {
protected:
    EventFlagManagerTest()
    {
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CEventFlagManager::RegisterInterface(state); });
        flags.SetMissionNotifier([this](int32_t kind, int32_t flag) { missions.emplace_back(kind, flag); });
        const std::string recorder = root.AddScript("recorder", kRecorder);
        for (const int32_t slot : {ScriptSlot::kGlobalEvents, ScriptSlot::kMap, ScriptSlot::kNameTitle})
            scripts.LoadScript(slot, recorder);
    }
    int32_t Var(int32_t slot, const char* name) { return scripts.GetIntVariable(slot, name); }

    ScriptTest::ScriptDataRoot root;
    CEventFlagManager flags;
    CLuaScriptManager scripts;
    std::vector<std::pair<int32_t, int32_t>> missions;
};

TEST_F(EventFlagManagerTest, WritesWaitForTheFrameAndOnlyRealChangesAreAnnounced)
{
    flags.SetFlagDirect(9, 4);
    flags.SetEventFlagValue(5, 1);
    flags.SetEventFlagValue(5, 2);   // replaces the first write
    flags.SetEventFlagValue(3, 7);
    flags.SetEventFlagValue(9, 4);   // its current value
    flags.AddOneToEventFlagValue(3);
    flags.AddOneToEventFlagValue(9);
    flags.AddOneToEventFlagValue(9);
    EXPECT_EQ(flags.GetEventFlagValue(5), 0) << "not before the frame";
    flags.ApplyPendingChanges();
    EXPECT_EQ(flags.GetEventFlagValue(3), 8);
    EXPECT_EQ(flags.GetEventFlagValue(5), 2);
    EXPECT_EQ(flags.GetEventFlagValue(9), 6);
    EXPECT_TRUE(flags.GetPendingChanges().empty());
    for (const int32_t slot : {ScriptSlot::kGlobalEvents, ScriptSlot::kMap, ScriptSlot::kNameTitle}) {
        EXPECT_EQ(Var(slot, "calls"), 3) << slot;
        EXPECT_EQ(Var(slot, "previous"), 5002) << "ascending order, the last write of 5 only";
        EXPECT_EQ(Var(slot, "last"), 9006);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{5, 3}, {5, 5}, {5, 9}};
    EXPECT_EQ(missions, expected);

    // Writing the value a flag already has announces nothing.
    flags.SetEventFlagValue(5, 2);
    flags.ApplyPendingChanges();
    EXPECT_EQ(Var(ScriptSlot::kGlobalEvents, "calls"), 3);
    EXPECT_EQ(missions.size(), 3u);
}

TEST_F(EventFlagManagerTest, AnEmotionFlagReachesTheNameTitleScriptAfterTheThreeHooks)
{
    flags.SetEventFlagValue(63, 2);
    flags.ApplyPendingChanges();
    EXPECT_EQ(Var(ScriptSlot::kNameTitle, "emotion"), 2);
    EXPECT_EQ(Var(ScriptSlot::kNameTitle, "emotionAfterCalls"), 1);
    EXPECT_EQ(Var(ScriptSlot::kGlobalEvents, "emotion"), -1) << "only the name-title slot";
    flags.SetEventFlagValue(66, 1);
    flags.ApplyPendingChanges();
    EXPECT_EQ(Var(ScriptSlot::kNameTitle, "emotion"), 2) << "66 is no emotion";
}

TEST_F(EventFlagManagerTest, AMapChangeClearsTheTemporaryFlagsSilently)
{
    flags.SetFlagDirect(799, 1);
    flags.SetFlagDirect(800, 2);
    flags.SetFlagDirect(999, 3);
    flags.SetEventFlagValue(799, 5);
    flags.SetEventFlagValue(850, 5);
    flags.ClearTemporaryFlags();
    EXPECT_EQ(flags.GetEventFlagValue(799), 1);
    EXPECT_EQ(flags.GetEventFlagValue(800), 0);
    EXPECT_EQ(flags.GetEventFlagValue(999), 0);
    EXPECT_EQ(flags.GetPendingChanges().size(), 1u) << "the pending write of 850 is dropped";
    EXPECT_EQ(Var(ScriptSlot::kGlobalEvents, "calls"), 0);
    // Indices outside the flags are neither stored nor read.
    flags.SetFlagDirect(1000, 4);
    flags.SetEventFlagValue(-1, 4);
    flags.AddOneToEventFlagValue(5000);
    EXPECT_EQ(flags.GetEventFlagValue(1000), 0);
    EXPECT_EQ(flags.GetPendingChanges().size(), 1u);
}

TEST_F(EventFlagManagerTest, ScriptsReadTheOldValueUntilTheFrameAndEndlessHooksAreBounded)
{
    const std::string path = root.AddScript("writer", R"(
seen = MyEventFlagManager:GetEventFlagValue(5)
MyEventFlagManager:SetEventFlagValue(5, 1)
seenAfter = MyEventFlagManager:GetEventFlagValue(5)
function OnFlagChange(index, value)
    MyEventFlagManager:AddOneToEventFlagValue(index)
end
)");
    ASSERT_EQ(scripts.LoadScript(ScriptSlot::kGlobalEvents, path), ScriptSlot::kGlobalEvents);
    EXPECT_EQ(Var(ScriptSlot::kGlobalEvents, "seen"), 0);
    EXPECT_EQ(Var(ScriptSlot::kGlobalEvents, "seenAfter"), 0);
    // Every announcement queues a new change: the frame stops at its bound.
    flags.ApplyPendingChanges();
    EXPECT_EQ(flags.GetEventFlagValue(5), CEventFlagManager::kMaxChangesPerFrame);
    EXPECT_EQ(flags.GetPendingChanges().size(), 1u) << "the rest waits for the next frame";
}

} // namespace

// The tables' flag-or-constant values (a character's talk chosen by a flag)
// read this manager's flags while it lives.
TEST(EventFlagManagerReaderTest, TheTablesFlagValuesReadTheManagersFlags)
{
    EXPECT_EQ(FlagValueOrConstant(12), 0);
    {
        CEventFlagManager flags;
        flags.SetFlagDirect(12, 3);
        EXPECT_EQ(FlagValueOrConstant(12), 3);
        EXPECT_EQ(FlagValueOrConstant(-4), 3) << "a constant stays one";
        flags.SetEventFlagValue(12, 5);
        EXPECT_EQ(FlagValueOrConstant(12), 3) << "a write waits for the frame";
        flags.ApplyPendingChanges();
        EXPECT_EQ(FlagValueOrConstant(12), 5);
    }
    EXPECT_EQ(FlagValueOrConstant(12), 0) << "with the manager gone every flag reads 0";
}
