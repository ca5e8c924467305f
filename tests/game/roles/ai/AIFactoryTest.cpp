/*
 * Checks what the factory hands out for built-in, listed and unlisted codes, and how a meta
 * controller passes calls on to its sub-controllers. The factory tests ask a small world for
 * controllers by code and look at the result or at its effect on a walking wolf. The meta test
 * needs no factory: it fills a ChoosingAI with ProbeAI leaves that write into one log owned by the
 * test, then compares that log before and after a sub-controller is put in charge. The log must
 * outlive the probes, since they keep a plain pointer to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/roles/ActionRole.h"
#include "tests/game/roles/ai/AITestSupport.h"

namespace {

// Records the calls it receives, at both levels, in a shared log.
class ProbeAI : public CRoleAIController {
public:
    ProbeAI(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // The clone shares the log and the name, so its entries look the same as those of the
    // original.
    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<ProbeAI>(m_log, m_name); }
    // The overrides from here to OnStop are the inner hooks. An entry from one of them shows that
    // a call made on the meta controller came all the way down to the leaf.
    void DoUpdate(CActionRole&, int32_t) override { m_log->push_back(m_name + " update"); }
    void OnStart(CActionRole&) override { m_log->push_back(m_name + " start"); }
    void OnStop(CActionRole&) override { m_log->push_back(m_name + " stop"); }
    void OnAttacked(CActionRole&, int32_t attacker, int32_t damage, int32_t) override
    {
        m_log->push_back(m_name + " hit by " + std::to_string(attacker) + " for " + std::to_string(damage));
    }
    void SetTarget(CActionRole* target) override { m_target = target; }
    CActionRole* GetTarget() const override { return m_target; }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    CActionRole* m_target = nullptr;
};

// A meta controller whose choice the test makes.
class ChoosingAI : public CMetaAI {
public:
    std::unique_ptr<CRoleAIController> Clone() const override
    {
        // The current choice is left behind on purpose: m_current points at a controller owned by
        // this object, and a copy holding it would run a controller that is not its own.
        auto copy = std::make_unique<ChoosingAI>();
        CopySubAIsInto(*copy);
        return copy;
    }
    // Both levels take the same path here, so an outer update reaches the chosen leaf through its
    // DoUpdate.
    void Update(CActionRole& role, int32_t now) override { DoUpdate(role, now); }
    void DoUpdate(CActionRole& role, int32_t now) override
    {
        if (m_current) m_current->DoUpdate(role, now);
    }
    void AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai) override
    {
        // A null controller is stored as well, so it takes up an index like the others.
        m_subAIs.emplace_back(threshold, std::move(ai));
    }
    // The index counts null entries and must be below the number added. The raw pointer stays good
    // when the vector grows, because the unique_ptr moves but the controller does not.
    void Choose(size_t index) { m_current = m_subAIs[index].second.get(); }
};

class AIFactoryTest : public ::testing::Test {
protected:
    AITest::World w{"// code description kind parameters\n"
                    "7 Wanderer 2 1 0 0 100 100 1 500 900\n"
                    "9 Unknown 77 1\n"};
    // These references bind to members of w, so w has to be declared before them.
    CAIFactory& factory = w.factory;
    CRoleManager& roles = w.roles;
};

TEST_F(AIFactoryTest, BuiltInCodesAreNewEveryTimeAndUnlistedCodesBuildNothing)
{
    EXPECT_EQ(factory.CreateAI(-1), nullptr);
    std::unique_ptr<CRoleAIController> first = factory.CreateAI(2);
    std::unique_ptr<CRoleAIController> second = factory.CreateAI(2);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(dynamic_cast<CNullAI*>(first.get()), nullptr);
    EXPECT_FALSE(factory.HasPrototype(2)) << "built-in codes are not cached";
    EXPECT_EQ(factory.CreateAI(9), nullptr) << "a kind no builder handles";
    EXPECT_FALSE(factory.HasPrototype(9));
    EXPECT_EQ(factory.CreateAI(1234), nullptr) << "a code without a row";
    EXPECT_EQ(factory.GetAIKind(7), 2);
    EXPECT_EQ(factory.GetAIKind(9), 77);
    EXPECT_EQ(factory.GetAIKind(1234), 9999);
}

TEST_F(AIFactoryTest, TheNullControllerHaltsAWalkingRoleWhenItStarts)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    wolf->SetMapPosition(MapTest::Centre(2, 2));
    // The walk has to be under way first, or standing still after SetAI would prove nothing.
    ASSERT_TRUE(wolf->MoveTo(MapTest::Centre(15, 15).x, MapTest::Centre(15, 15).y, true));
    ASSERT_TRUE(wolf->IsMoving());
    // This 2 is a built-in controller code and has nothing to do with the kind 2 in the row of
    // code 7.
    wolf->SetAI(2);
    EXPECT_FALSE(wolf->IsMoving());
}

TEST_F(AIFactoryTest, AMetaControllerHandsCallsToTheSubControllerInChargeAndClonesItsSubControllers)
{
    std::vector<std::string> log;
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    ChoosingAI meta;
    meta.AddSubAI(10, std::make_unique<ProbeAI>(&log, "a"));
    // The empty entry in the middle checks that starting, stopping and cloning cope with null and
    // that "b" keeps index 2.
    meta.AddSubAI(20, nullptr);
    meta.AddSubAI(30, std::make_unique<ProbeAI>(&log, "b"));

    meta.Start(*wolf);
    meta.Stop(*wolf);
    meta.Attacked(*wolf, 5, 40, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "b start", "a stop", "b stop"}))
        << "before a choice: every sub-controller starts and stops, none hears of hits";
    log.clear();
    meta.SetTarget(wolf);
    EXPECT_EQ(meta.GetTarget(), nullptr) << "no sub-controller in charge yet";
    meta.Choose(2);
    EXPECT_EQ(meta.GetTarget(), wolf);
    // With "b" in charge, Stop reaches it alone; before the choice the same call stopped "a" too.
    meta.Stop(*wolf);
    meta.Attacked(*wolf, 5, 40, 300);
    meta.Update(*wolf, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b stop", "b hit by 5 for 40", "b update"}));

    std::unique_ptr<CRoleAIController> copy = meta.Clone();
    auto* copied = dynamic_cast<ChoosingAI*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetSubAIs().size(), 3u);
    EXPECT_EQ(copied->GetSubAIs()[1].first, 20);
    EXPECT_EQ(copied->GetSubAIs()[1].second, nullptr);
    EXPECT_NE(copied->GetSubAIs()[2].second.get(), meta.GetSubAIs()[2].second.get());
    EXPECT_EQ(copied->GetCurrent(), nullptr) << "the choice is run-time state";
}

} // namespace
