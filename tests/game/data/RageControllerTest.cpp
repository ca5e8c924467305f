// The rage controller: a started rage runs until it is ended; a rage
// resumed from a saved game ends by itself at its end time; ending calls
// the global script and the end handler once.
#include "game/data/RageController.h"

#include <gtest/gtest.h>

#include "script/LuaScriptManager.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

constexpr const char* kGlobalEvents = R"(
calls = ""
function EndRage() calls = calls .. "EndRage;" end
function StartRageInLoad() calls = calls .. "StartRageInLoad;" end
)";

class RageControllerTest : public ::testing::Test {
protected:
    ScriptTest::ScriptDataRoot root;
    CLuaScriptManager scripts;
    RageController rage{nullptr};
    int ends = 0;

    void SetUp() override
    {
        ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("globalEvent", kGlobalEvents)));
        rage.SetEndHandler([this] { ++ends; });
    }
    std::string Calls() { return ScriptTest::GlobalText(scripts.GetState(0), "calls"); }
};

TEST_F(RageControllerTest, AStartedRageRunsUntilEndedAndEndsOnce)
{
    EXPECT_FALSE(rage.IsActive());
    rage.End();
    EXPECT_EQ(Calls(), "") << "nothing to end";
    rage.Start();
    EXPECT_TRUE(rage.IsActive());
    rage.Update(0xFFFFFFFFu);
    EXPECT_TRUE(rage.IsActive()) << "a started rage has no end time";
    rage.End();
    rage.End();
    EXPECT_FALSE(rage.IsActive());
    EXPECT_EQ(Calls(), "EndRage;");
    EXPECT_EQ(ends, 1);
}

TEST_F(RageControllerTest, ARageResumedAfterALoadEndsAtItsEndTime)
{
    rage.RestartAfterLoad(5000);
    EXPECT_TRUE(rage.IsActive());
    EXPECT_EQ(rage.GetLength(), RageController::kLoadedRageLength);
    EXPECT_EQ(rage.GetEndTime(), 5000u);
    rage.Update(4999);
    EXPECT_TRUE(rage.IsActive());
    EXPECT_EQ(ends, 0);
    rage.Update(5000);
    EXPECT_FALSE(rage.IsActive());
    EXPECT_EQ(Calls(), "StartRageInLoad;EndRage;");
    EXPECT_EQ(ends, 1);
    // A rage started afterwards forgets the old end time.
    rage.Start();
    rage.Update(6000);
    EXPECT_TRUE(rage.IsActive());
}

} // namespace
