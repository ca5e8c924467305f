/*
 * Tests the controllers that pick one of several sub-controllers by a condition: remaining hit
 * points, a weighted draw, elapsed time, the strength of a hit, or the number of allies nearby.
 * Each test writes table rows with UseRows, builds a controller from them with Make, and drives it
 * at times it chooses itself. The sub-controllers are probes sharing one log, so the entries show
 * who was in charge, in which order the old one was stopped, and at which level the call arrived.
 * UseRows has to run before Make, because it loads the rows and registers the probes they name.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/ConditionAIs.h"
#include "platform/Random.h"
#include "tests/game/roles/FightTestSupport.h"

namespace {

// A leaf controller that writes "<name> <call>" into a shared log for the
// calls of both levels.
class ProbeAI : public CRoleAIController {
public:
    ProbeAI(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<ProbeAI>(m_log, m_name); }
    // The outer methods are overridden too, so nothing is forwarded from here to the inner ones.
    // "update" and "inner update" therefore tell apart which of the two the condition controller
    // called.
    void Update(CActionRole&, int32_t) override { m_log->push_back(m_name + " update"); }
    void DoUpdate(CActionRole&, int32_t) override { m_log->push_back(m_name + " inner update"); }
    void Stop(CActionRole&) override { m_log->push_back(m_name + " stop"); }
    void OnStop(CActionRole&) override { m_log->push_back(m_name + " inner stop"); }
    void Start(CActionRole&) override { m_log->push_back(m_name + " start"); }
    void Attacked(CActionRole&, int32_t, int32_t damage, int32_t) override
    {
        m_log->push_back(m_name + " hit " + std::to_string(damage));
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Probes A to E stand in for codes 10 to 14; the rows under test name them.
class ConditionAIsTest : public FightTest::Battlefield {
protected:
    void UseRows(const std::string& rows)
    {
        setup->config.LoadAIParams(root.AddRawFile("Data/AI.txt", "// code name kind params\n" + rows));
        // Clearing comes before registering, so that the probes are what the factory holds when
        // the rows are built.
        factory.Clear();
        const char* names[] = {"A", "B", "C", "D", "E"};
        for (int32_t i = 0; i < 5; ++i) factory.RegisterPrototype(10 + i, std::make_unique<ProbeAI>(&log, names[i]));
    }
    std::unique_ptr<CRoleAIController> Make(int32_t code)
    {
        std::unique_ptr<CRoleAIController> ai = factory.CreateAI(code);
        EXPECT_NE(ai, nullptr);
        return ai;
    }
    // The log of one outer update at the given time, then cleared.
    std::vector<std::string> UpdateAt(CRoleAIController& ai, CActionRole& role, int32_t now)
    {
        // Entries left from building, starting or an earlier step would otherwise show up in this
        // update's result.
        log.clear();
        ai.Update(role, now);
        std::vector<std::string> seen = log;
        log.clear();
        return seen;
    }

    CAIFactory factory;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(ConditionAIsTest, TheHPConditionPicksTheHighestThresholdTheRoleIsAtOrAbove)
{
    // After the kind 101 come pairs of code and percent: 10 from 70, 11 from 30, and 12 with its
    // percent left out.
    UseRows("20 mood 101 10 70 11 30 12\n");
    CEnemyRole* wolf = Wolf(300, 200);
    // The hit points in the cases below are worked out from a maximum of 120.
    ASSERT_EQ(wolf->GetMaxHP(), 120);
    std::unique_ptr<CRoleAIController> ai = Make(20);
    ai->Start(*wolf);
    log.clear();
    struct Case {
        int32_t hp;
        std::string expected;
    };
    // 84 is 70 %, 83 is 69 %, 36 is 30 %, 35 is 29 %; C's missing percent is 0.
    const Case cases[] = {{120, "A"}, {84, "A"}, {83, "B"}, {36, "B"}, {35, "C"}, {1, "C"}, {84, "A"}};
    // Empty before the first case, when there is no one to stop yet. Later a change logs the stop
    // of the old probe before the update of the new one, and no start.
    std::string previous;
    for (const Case& c : cases) {
        wolf->SetHP(c.hp);
        Log seen = UpdateAt(*ai, *wolf, 100);
        Log expected;
        if (!previous.empty() && previous != c.expected) expected.push_back(previous + " stop");
        expected.push_back(c.expected + " update");
        EXPECT_EQ(seen, expected) << "at HP " << c.hp;
        previous = c.expected;
    }
    log.clear();
    ai->DoUpdate(*wolf, 100);
    EXPECT_TRUE(log.empty()) << "the HP condition has no inner level";
}

TEST_F(ConditionAIsTest, APercentOfAMaximumHPOfNothingCountsAsZeroPerCent)
{
    UseRows("20 mood 101 10 70 11 30 12\n");
    CEnemyRole* wolf = Wolf(300, 200);
    // A percentage cannot be computed by dividing by this zero. The result has to be 0, which is
    // enough only for C's threshold of 0.
    wolf->GetAttributes().maxHP = 0;
    std::unique_ptr<CRoleAIController> ai = Make(20);
    EXPECT_EQ(UpdateAt(*ai, *wolf, 100), Log{"C update"});
}

TEST_F(ConditionAIsTest, OddsDrawBetweenTheirEntriesByWeightOnceTheIntervalHasPassed)
{
    // The row gives the interval of 2000 ms, then pairs with the weight before the code: weight 1
    // for 10 and weight 3 for 11. The running sums are 1 and 1 + 3 = 4.
    UseRows("21 odds 102 2000 1 10 3 11\n");
    CEnemyRole* wolf = Wolf(300, 200);
    std::unique_ptr<CRoleAIController> ai = Make(21);
    auto* odds = dynamic_cast<COddsAI*>(ai.get());
    ASSERT_NE(odds, nullptr);
    ASSERT_EQ(odds->GetSubAIs().size(), 2u);
    EXPECT_EQ(odds->GetSubAIs()[0].first, 1);
    EXPECT_EQ(odds->GetSubAIs()[1].first, 4) << "thresholds are the running sums of the weights";

    // Cloning must turn the sums back into weights: adding 1 and 4 as if they were weights would
    // give thresholds 1 and 5.
    std::unique_ptr<CRoleAIController> copy = ai->Clone();
    const auto& copied = dynamic_cast<COddsAI&>(*copy).GetSubAIs();
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].first, 1);
    EXPECT_EQ(copied[1].first, 4) << "a clone keeps the weights 1 and 3";

    Sys::SeedRandom(7);
    // Within the interval after the build nothing is drawn and no one acts.
    EXPECT_TRUE(UpdateAt(*ai, *wolf, clock.Now() + 1000).empty());
    std::map<std::string, int> drawn;
    // Steps of 2001 ms put each update just past the interval, so each pass of the loop makes a
    // new draw.
    int32_t now = clock.Now() + 2001;
    for (int i = 0; i < 4000; ++i, now += 2001) {
        Log seen = UpdateAt(*ai, *wolf, now);
        ASSERT_FALSE(seen.empty());
        // When the draw changes hands, a stop comes before the update, so the last entry names the
        // one that acted.
        ++drawn[seen.back()];
    }
    // With weights 1 and 3, about 1000 of the 4000 draws go to A and 3000 to B, a ratio near 3.
    // The bounds leave room for chance.
    const double ratio = double(drawn["B update"]) / double(drawn["A update"]);
    EXPECT_GT(ratio, 2.5);
    EXPECT_LT(ratio, 3.5);
}

TEST_F(ConditionAIsTest, OddsWithNoEntriesDoNothing)
{
    // Row 22 has an interval and no pairs; row 23 has pairs whose weights are 0 and -4. The
    // updates come 5000 ms on, past either interval, so the silence is not just waiting.
    UseRows("22 odds 102 2000\n23 odds 102 0 0 10 -4 11\n");
    CEnemyRole* wolf = Wolf(300, 200);
    for (int32_t code : {22, 23}) {
        std::unique_ptr<CRoleAIController> ai = Make(code);
        EXPECT_TRUE(UpdateAt(*ai, *wolf, clock.Now() + 5000).empty()) << code;
        ai->DoUpdate(*wolf, clock.Now() + 9000);
        EXPECT_TRUE(log.empty()) << code;
    }
}

TEST_F(ConditionAIsTest, PhasesRepeatUnlessOneLastsForEver)
{
    // Pairs of duration and code: row 24 runs 10 for 3000 ms and 11 for 2000 ms, then begins again
    // after 5000. In row 25 the -1 keeps 11 in charge from 3000 ms on.
    UseRows("24 phases 103 3000 10 2000 11\n"
            "25 phases 103 3000 10 -1 11 1000 12\n");
    CEnemyRole* wolf = Wolf(300, 200);
    std::unique_ptr<CRoleAIController> cycle = Make(24);
    std::unique_ptr<CRoleAIController> endless = Make(25);
    EXPECT_EQ(dynamic_cast<CPhaseAI&>(*cycle).GetCycleLength(), 5000);
    EXPECT_EQ(dynamic_cast<CPhaseAI&>(*endless).GetSubAIs().size(), 2u) << "a phase after one of -1 is ignored";
    const int32_t start = 1000;
    struct Case {
        int32_t at;
        std::string cycle;
        std::string endless;
    };
    // Times count from the first update, not from clock zero: 2999 is 3999 on the clock and still
    // A. In the cycle, 8000 leaves 3000 after one round of 5000, which is B, and 100000 leaves 0,
    // which is A.
    const Case cases[] = {{0, "A", "A"},        {2999, "A", "A"},      {3000, "B", "B"},
                          {4999, "B", "B"},     {5000, "A", "B"},      {8000, "B", "B"},
                          {100000, "A", "B"}};
    for (const Case& c : cases) {
        Log seen = UpdateAt(*cycle, *wolf, start + c.at);
        EXPECT_EQ(seen.back(), c.cycle + " update") << "cycle at " << c.at;
        seen = UpdateAt(*endless, *wolf, start + c.at);
        EXPECT_EQ(seen.back(), c.endless + " update") << "endless at " << c.at;
    }
    // The inner level switches and runs with the inner calls.
    std::unique_ptr<CRoleAIController> inner = Make(24);
    log.clear();
    inner->DoUpdate(*wolf, start);
    inner->DoUpdate(*wolf, start + 3000);
    EXPECT_EQ(log, (Log{"A inner update", "A inner stop", "B inner update"}));
}

TEST_F(ConditionAIsTest, AHardHitSwitchesTheAttackedAIUntilTheTimeOutBringsBackTheDefault)
{
    // The row holds the time-out of 1000 ms, the default code 13, then a pair: hits of 20 percent
    // or more of the maximum HP bring in code 14.
    UseRows("26 attacked 104 1000 13 20 14\n");
    CEnemyRole* wolf = Wolf(300, 200);
    clock.Step(100);
    std::unique_ptr<CRoleAIController> ai = Make(26);
    ai->Start(*wolf);
    EXPECT_EQ(log, (Log{"D start", "E start"}));
    EXPECT_EQ(UpdateAt(*ai, *wolf, clock.Now()), Log{"D update"});

    log.clear();
    ai->Attacked(*wolf, 1, 30, 300);  // 25 % of 120
    // The probe in charge hears of the hit before it is stopped for it. The new one first shows up
    // at the next update.
    EXPECT_EQ(log, (Log{"D hit 30", "D stop"}));
    EXPECT_EQ(UpdateAt(*ai, *wolf, clock.Now()), Log{"E update"});

    log.clear();
    ai->Attacked(*wolf, 1, 12, 300);  // smaller: no new choice
    EXPECT_EQ(log, Log{"E hit 12"});
    // 500 ms after the hits is still inside the time-out, so E stays. The next step makes it 1501
    // ms, past the limit.
    clock.Step(500);
    EXPECT_EQ(UpdateAt(*ai, *wolf, clock.Now()), Log{"E update"});
    clock.Step(1001);
    EXPECT_EQ(UpdateAt(*ai, *wolf, clock.Now()), (Log{"E stop", "D update"})) << "quiet past the time-out";
    log.clear();
    ai->Attacked(*wolf, 1, 12, 300);  // 10 %: below every threshold
    EXPECT_EQ(log, Log{"D hit 12"});
}

TEST_F(ConditionAIsTest, FindAllyCountsTheRolesOfItsSideInsideTheBoxItselfIncluded)
{
    // The row gives a reach of 200, an interval of 500 ms, then pairs of code and least count: 10
    // from one role, 11 from three.
    UseRows("27 pack 105 200 500 10 1 11 3\n");
    CEnemyRole* wolf = Wolf(300, 200);
    std::unique_ptr<CRoleAIController> ai = Make(27);
    EXPECT_EQ(UpdateAt(*ai, *wolf, clock.Now()), Log{"A update"}) << "alone, it counts itself";
    Wolf(450, 200);
    // 199 away on one axis still counts. With the wolf itself and the one 150 to its right that
    // makes three, enough for B.
    Wolf(300, 399);
    Wolf(500, 200);  // on the box's edge: outside
    Fighter(310, 210); // another side
    EXPECT_EQ(UpdateAt(*ai, *wolf, clock.Now() + 100), Log{"A update"}) << "no new count inside the interval";
    // Exactly 500 ms after the first count is already enough for a new one.
    EXPECT_EQ(UpdateAt(*ai, *wolf, clock.Now() + 500), (Log{"A stop", "B update"}));
}

TEST_F(ConditionAIsTest, ShortRowsAndRowsNamingThemselvesBuildBoundedControllers)
{
    // Row 28 stops after the time-out and names no default, row 29 lacks the percent of its single
    // entry, and rows 30 and 31 name each other. Building 30 has to break off that loop somewhere,
    // or it would never end.
    UseRows("28 attacked 104 1000\n"
            "29 mood 101 10\n"
            "30 ring 101 31 50 10 0\n"
            "31 ring 103 1000 30\n");
    CEnemyRole* wolf = Wolf(300, 200);
    std::unique_ptr<CRoleAIController> attacked = Make(28);
    attacked->Start(*wolf);
    // A hit of 100 out of 120 is far above a usual threshold, but there is neither an entry to
    // choose nor a default to tell, and the calls must cope with that.
    attacked->Attacked(*wolf, 1, 100, 300);
    attacked->Update(*wolf, clock.Now());
    EXPECT_EQ(dynamic_cast<CAttackedAI&>(*attacked).GetDefaultAI(), nullptr);

    std::unique_ptr<CRoleAIController> mood = Make(29);
    ASSERT_EQ(dynamic_cast<CHPConditionAI&>(*mood).GetSubAIs().size(), 1u);
    EXPECT_EQ(dynamic_cast<CHPConditionAI&>(*mood).GetSubAIs()[0].first, 0) << "a missing percent is 0";

    std::unique_ptr<CRoleAIController> ring = Make(30);
    ASSERT_NE(ring, nullptr);
    // 12 of 120 is 10 percent, below the 50 of the entry for code 31, so the choice falls on code
    // 10, outside the ring.
    wolf->SetHP(12);
    EXPECT_EQ(UpdateAt(*ring, *wolf, clock.Now()), Log{"A update"});
}

} // namespace
