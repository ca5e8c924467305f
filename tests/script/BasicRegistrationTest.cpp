/*
 * Runs small Lua scripts through a script manager and checks what the registered functions give
 * back to them: random ranges, clamping, integer formatting, points and log output. The fixture
 * loads one script into slot 0, and its tests call that script's functions by name or call
 * ScriptRegistration directly. Message boxes are recorded, so a script error shows up as a count
 * that a test can compare. The log test builds its own objects because it also needs a log
 * directory and a log system.
 */
#include "script/ScriptRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/files/LogSystem.h"
#include "platform/Random.h"
#include "script/LuaScriptManager.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

class BasicRegistrationTest : public ::testing::Test {
protected:
    ScriptTest::ScriptDataRoot root;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;

    void SetUp() override
    {
        // Draw packs the lowest and highest of 2000 draws into the one number a call can return: 1
        // and 3 become 100003.
        ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("basic", R"(
            function Draw(n, a, b, c, d)
                local low, high = 1e9, -1e9
                for i = 1, 2000 do
                    local r
                    if n == 0 then r = Random() elseif n == 1 then r = Random(a)
                    elseif n == 2 then r = Random(a, b) else r = Random(a, b, c) end
                    if r < low then low = r end
                    if r > high then high = r end
                end
                return low * 100000 + high
            end
            function BadRandom() return Random(1, "x") end
            function Clamped(a, b, c) return Between(a, b, c) end
            function Formatted(v) return IntString("%03d", v) == "007" end
            function Unsafe() return IntString("%s", 1) end
            function MakePoint() local p = Point() p.x = 3 p.y = 4 return p.x * 10 + p.y end
        )")));
        Sys::SeedRandom(5);
    }
};

TEST_F(BasicRegistrationTest, RandomStaysWithinTheRangeItsArgumentsGive)
{
    // n chooses how many arguments reach Random. One argument excludes itself (5 gives 0 to 4, -5
    // gives -4 to 0), two include both ends in either order, and with 10, 20, 30 the middle one is
    // no bound.
    struct Case {
        int n;
        double a, b, c;
        double low, high;
    } cases[] = {
        {0, 0, 0, 0, 0, 99}, {1, 5, 0, 0, 0, 4},    {1, -5, 0, 0, -4, 0},
        {1, 0, 0, 0, 0, 0},  {2, 3, 1, 0, 1, 3},    {3, 10, 20, 30, 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.a << " " << c.b);
        const double result = scripts.CallNumber4A(0, "Draw", c.n, c.a, c.b, c.c);
        // Equality demands more than staying inside the range: both ends must turn up among the
        // draws.
        EXPECT_DOUBLE_EQ(c.low * 100000 + c.high, result);
    }
    // Checked before the bad call, so that the single box counted below belongs to BadRandom.
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(0, scripts.CallInt0(0, "BadRandom"));
    EXPECT_EQ(1u, boxes.Boxes().size());
}

TEST_F(BasicRegistrationTest, ColorAddsItsPartsSoThatOverflowCarries)
{
    EXPECT_EQ(0xFFFF0000u, ScriptRegistration::ColorFromParts(255, 255, 0, 0));
    // 256 in the third part carries into the second, where it equals 1; masking each part to a
    // byte would break this.
    EXPECT_EQ(ScriptRegistration::ColorFromParts(0, 1, 0, 0), ScriptRegistration::ColorFromParts(0, 0, 256, 0));
}

TEST_F(BasicRegistrationTest, BetweenTestsTheUpperBoundFirst)
{
    // The order is low, value, high. With 10, 5, 3 the bounds are crossed: 5 exceeds 3, so 3 comes
    // back, where testing the lower bound first would give 10.
    EXPECT_EQ(3, scripts.CallInt3B(0, "Clamped", 0, 5, 3));
    EXPECT_EQ(3, scripts.CallInt3B(0, "Clamped", 10, 5, 3));
    EXPECT_EQ(10, scripts.CallInt3B(0, "Clamped", 10, 5, 30));
}

TEST_F(BasicRegistrationTest, IntStringAcceptsOnlyOneIntegerConversion)
{
    EXPECT_TRUE(scripts.CallBool3B(0, "Formatted", 7, 0, 0));
    std::string out;
    // "%%" doesn't count as a conversion, and the plus sign has no effect on hexadecimal, so 255
    // is just padded to five places.
    EXPECT_TRUE(ScriptRegistration::FormatIntString("100%% of %+5x", 255, out));
    EXPECT_EQ("100% of    ff", out);
    for (const char* bad : {"%s", "%d %d", "plain", "%n", "%f", "%"})
        EXPECT_FALSE(ScriptRegistration::FormatIntString(bad, 1, out)) << bad;
    scripts.CallFunction(0, "Unsafe");
    EXPECT_EQ(1u, boxes.Boxes().size());
}

// A width or precision beyond what the result may hold would have the C
// library write two billion characters in one call.
TEST_F(BasicRegistrationTest, IntStringRefusesWidthsAndPrecisionsBeyondItsResult)
{
    std::string out;
    const std::string longFormat = std::string(1001, 'a') + "%d";
    // The limit covers the whole result, not just the number: "ab%.999d" would make 2 + 999 = 1001
    // characters, one more than the 1000 accepted below.
    for (const std::string& bad : {std::string("%.2000000000d"), std::string("%2000000000d"), std::string("%1001d"),
                                   std::string("%.99999999999999999999d"), std::string("ab%.999d"), longFormat}) {
        SCOPED_TRACE(bad.substr(0, 20));
        EXPECT_FALSE(ScriptRegistration::FormatIntString(bad.c_str(), 7, out));
    }
    ASSERT_TRUE(ScriptRegistration::FormatIntString("%.1000d", 7, out));
    EXPECT_EQ(out.size(), 1000u);
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("huge", R"(
        function Huge() return IntString("%.2000000000d", 1) end
    )")));
    scripts.CallFunction(0, "Huge");
    EXPECT_EQ(1u, boxes.Boxes().size());
}

TEST_F(BasicRegistrationTest, ScriptsBuildPoints)
{
    // 3 * 10 + 4; swapped fields would give 43.
    EXPECT_EQ(34, scripts.CallInt0(0, "MakePoint"));
}

// What scripts write to the log: a long text is cut and still ends its
// line, and one call writes a bounded amount, then one line saying the rest
// is left out. The next call may write again.
TEST(BasicRegistrationLog, AddLogCutsLongTextsAndBoundsWhatOneCallWrites)
{
    ScriptTest::ScriptDataRoot root;
    root.AddRawFile("bin/log/.keep", "");
    CLogSystem log;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    // Twenty doublings make s 1,048,576 characters long.
    ASSERT_EQ(0, scripts.LoadScript(0, root.AddScript("flood", R"(
        function Flood()
            local s = "x"
            for i = 1, 20 do s = s .. s end
            AddLog(s)
            for i = 1, 100000 do AddLog("line " .. i) end
        end
        function Once() AddLog("again") end
    )")));
    scripts.CallFunction(0, "Flood");
    scripts.CallFunction(0, "Once");
    EXPECT_TRUE(boxes.Boxes().empty());
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    // The extra 8 KB leaves room for the closing notice and for the line from Once.
    EXPECT_LT(text.size(), size_t(LuaStateLimits::kLogBytesPerCall + 8 * 1024));
    size_t longest = 0;
    // Measures only lines that end in a newline, hence the separate check of the last character.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    EXPECT_LT(longest, LuaStateLimits::kLogTextLength + 100);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find(std::string(100, 'x') + " ...\n"), std::string::npos) << "the long text is cut";
    EXPECT_NE(text.find("line 1\n"), std::string::npos);
    EXPECT_EQ(text.find("line 100000\n"), std::string::npos);
    EXPECT_NE(text.find("further lines are left out"), std::string::npos);
    // Once runs after Flood has used up its allowance, so its line shows that the allowance starts
    // afresh with each call.
    EXPECT_NE(text.find("LuaLog: again\n"), std::string::npos);
}

} // namespace
