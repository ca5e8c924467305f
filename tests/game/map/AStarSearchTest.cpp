#include "game/map/AStarSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A small weighted graph of int nodes given as adjacency lists.
struct Edge {
    int to;
    int cost;
};

class AStarSearchTest : public ::testing::Test {
protected:
    using Engine = CAStarSearch<int>;

    bool Run(int start, int goal, std::vector<AStarNode<int>>& out, int costLimit = 1000000,
             unsigned iterationLimit = 1000, std::vector<int> invalid = {})
    {
        return engine.Search(
            start, out, [&](int n) { return estimate[static_cast<size_t>(n)]; },
            [&](int n, int j) { return edges[static_cast<size_t>(n)][static_cast<size_t>(j)].cost; },
            [&](int n) { return n == goal; },
            [&](int n) { return static_cast<int>(edges[static_cast<size_t>(n)].size()); },
            [&](int n, int j) { return edges[static_cast<size_t>(n)][static_cast<size_t>(j)].to; },
            [&](int n) {
                for (int i : invalid)
                    if (i == n)
                        return false;
                return true;
            },
            costLimit, iterationLimit);
    }

    static std::vector<int> Nodes(const std::vector<AStarNode<int>>& out)
    {
        std::vector<int> nodes;
        for (const auto& r : out)
            nodes.push_back(r.node);
        return nodes;
    }

    //   0 -1- 1 -1- 2 -1- 3
    //   |                 |
    //   +-------5---------+   and 4 hangs off 1 (cost 1); 5 is a key beyond the range.
    std::vector<std::vector<Edge>> edges = {
        {{1, 1}, {3, 5}, {5, 1}},
        {{0, 1}, {2, 1}, {4, 1}},
        {{1, 1}, {3, 1}},
        {{2, 1}, {0, 5}},
        {{1, 1}},
    };
    std::vector<int> estimate = {0, 0, 0, 0, 0};
    Engine engine{0, 5, [](int n) { return n; }};
};

TEST_F(AStarSearchTest, FindsTheCheapestPathWithAnExactEstimate)
{
    std::vector<AStarNode<int>> out;
    EXPECT_TRUE(Run(0, 3, out));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Nodes(out));
    EXPECT_EQ(3, out.back().g);
}

TEST_F(AStarSearchTest, StartThatIsTheGoalGivesTheStartAlone)
{
    std::vector<AStarNode<int>> out;
    EXPECT_TRUE(Run(2, 2, out));
    EXPECT_EQ((std::vector<int>{2}), Nodes(out));
}

TEST_F(AStarSearchTest, InvalidStartGivesNothing)
{
    std::vector<AStarNode<int>> out{AStarNode<int>()};
    EXPECT_FALSE(Run(0, 3, out, 1000, 1000, {0}));
    EXPECT_TRUE(out.empty());
}

TEST_F(AStarSearchTest, IterationLimitZeroStopsAfterTheStart)
{
    std::vector<AStarNode<int>> out;
    EXPECT_FALSE(Run(0, 3, out, 1000, 0));
    EXPECT_TRUE(out.empty()) << "only the start was visited";
    EXPECT_EQ(1u, engine.GetIterations());
}

TEST_F(AStarSearchTest, NodesBeyondTheCostLimitAreClosedButNotExpanded)
{
    std::vector<AStarNode<int>> out;
    // 2 is reached at cost 2 > 1 and never expanded, 3 only through 0's costly edge.
    EXPECT_TRUE(Run(0, 3, out, 1));
    EXPECT_EQ((std::vector<int>{0, 3}), Nodes(out));
}

TEST_F(AStarSearchTest, MissedGoalGivesPathToVisitedNodeWithSmallestEstimateLowestKeyFirst)
{
    estimate = {9, 4, 2, 7, 2};
    std::vector<AStarNode<int>> out;
    // 3 is invalid, so the goal cannot be reached; 2 and 4 share the smallest estimate.
    EXPECT_FALSE(Run(0, 3, out, 1000, 1000, {3}));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Nodes(out));
}

TEST_F(AStarSearchTest, CheaperWayToAClosedNodeDoesNotReopenIt)
{
    // The estimate makes 3 close first at cost 5 by the direct edge; the way
    // round through 1 and 2 (cost 3) comes later and is ignored.
    edges = {{{1, 1}, {3, 5}}, {{2, 1}}, {{3, 1}}, {{4, 10}}, {}};
    estimate = {0, 5, 5, 0, 100};
    std::vector<AStarNode<int>> out;
    EXPECT_TRUE(Run(0, 4, out));
    EXPECT_EQ((std::vector<int>{0, 3, 4}), Nodes(out));
    EXPECT_EQ(15, out.back().g);
}

TEST_F(AStarSearchTest, CheaperWayToAnOpenNodeReplacesItsParent)
{
    // 0 reaches 2 first through a costly direct edge, then 1 offers a cheaper one.
    edges[0].push_back({2, 10});
    estimate = {0, 0, 0, 0, 0};
    std::vector<AStarNode<int>> out;
    EXPECT_TRUE(Run(0, 2, out));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Nodes(out));
    EXPECT_EQ(2, out.back().g);
}

TEST_F(AStarSearchTest, InvalidNeighbourCanBeReachedLaterWhenItBecomesValid)
{
    int calls = 0;
    std::vector<AStarNode<int>> out;
    const bool found = engine.Search(
        0, out, [](int) { return 0; }, [](int, int) { return 1; }, [](int n) { return n == 2; },
        [&](int n) { return static_cast<int>(edges[static_cast<size_t>(n)].size()); },
        [&](int n, int j) { return edges[static_cast<size_t>(n)][static_cast<size_t>(j)].to; },
        [&](int n) { return n != 2 || ++calls > 1; }, 1000, 1000);
    EXPECT_TRUE(found);
    EXPECT_EQ((std::vector<int>{0, 3, 2}), Nodes(out)) << "refused from 1, accepted from 3";
}

TEST_F(AStarSearchTest, SuccessiveSearchesDoNotSeeEachOthersRecords)
{
    std::vector<AStarNode<int>> out;
    EXPECT_TRUE(Run(0, 4, out));
    EXPECT_EQ((std::vector<int>{0, 1, 4}), Nodes(out));
    EXPECT_TRUE(Run(4, 3, out));
    EXPECT_EQ((std::vector<int>{4, 1, 2, 3}), Nodes(out));
    EXPECT_EQ(3, out.back().g);
}

TEST_F(AStarSearchTest, KeysOutsideTheRangeAreIgnored)
{
    std::vector<AStarNode<int>> out;
    EXPECT_FALSE(Run(0, 5, out, 1000, 1000));
    for (const auto& r : out)
        EXPECT_NE(5, r.node);
}

// Memory follows the search, not the key range: an engine over a billion
// keys holds nothing until it searches, and a short walk along a line of
// keys far apart (the same low bits) keeps a few records, found again by
// key on every step.
TEST(AStarSearchMemoryTest, RecordsFollowTheSearchNotTheKeyRange)
{
    CAStarSearch<int> engine(0, 1 << 30, [](int n) { return n; });
    EXPECT_EQ(0u, engine.GetRecordCapacity());
    const int step = 1 << 20;
    std::vector<AStarNode<int>> out;
    const bool found = engine.Search(
        0, out, [&](int n) { return (400 * step - n) / step; }, [](int, int) { return 1; },
        [&](int n) { return n == 400 * step; }, [](int) { return 2; },
        [&](int n, int j) { return j == 0 ? n + step : n - step; }, [](int n) { return n >= 0; }, 1000000, 100000);
    ASSERT_TRUE(found);
    ASSERT_EQ(401u, out.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(static_cast<int>(i) * step, out[i].node);
    EXPECT_LT(engine.GetRecordCapacity(), 2048u);
}

// The open list must leave its entries exactly where the standard heap
// algorithms would, so that equal f are taken in the same order as a heap
// kept with std::push_heap / std::pop_heap and a linear scan to improve.
TEST(AStarOpenListTest, MovesEntriesExactlyAsTheStandardHeapAlgorithms)
{
    using Entry = CAStarOpenList::Entry;
    auto greater = [](const Entry& a, const Entry& b) { return a.f > b.f; };
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const int keys = 64;
        CAStarOpenList open;
        open.Reset(keys);
        std::vector<Entry> reference;
        std::vector<bool> isOpen(keys, false);
        // Few distinct f values, so that ties are the rule.
        std::uniform_int_distribution<int> fs(0, 6), ks(0, keys - 1), op(0, 9);
        for (int step = 0; step < 2000; ++step) {
            const int what = op(rng);
            const int k = ks(rng);
            if (what < 5 && !isOpen[static_cast<size_t>(k)]) {
                const int f = fs(rng);
                open.Push(k, f);
                reference.push_back(Entry{k, f});
                std::push_heap(reference.begin(), reference.end(), greater);
                isOpen[static_cast<size_t>(k)] = true;
            } else if (what < 8 && !reference.empty()) {
                const Entry got = open.Pop();
                std::pop_heap(reference.begin(), reference.end(), greater);
                EXPECT_EQ(reference.back().key, got.key);
                isOpen[static_cast<size_t>(got.key)] = false;
                reference.pop_back();
            } else if (isOpen[static_cast<size_t>(k)]) {
                auto at = std::find_if(reference.begin(), reference.end(), [k](const Entry& e) { return e.key == k; });
                const int f = std::max(0, at->f - 1 - fs(rng) % 3);
                at->f = f;
                std::push_heap(reference.begin(), at + 1, greater);
                open.Lower(k, f);
            }
            ASSERT_EQ(reference.size(), open.Size());
            for (size_t i = 0; i < reference.size(); ++i) {
                ASSERT_EQ(reference[i].key, open.Entries()[i].key) << "round " << round << " step " << step;
                ASSERT_EQ(reference[i].f, open.Entries()[i].f);
            }
        }
        open.Clear();
        for (int key = 0; key < keys; ++key)
            EXPECT_FALSE(open.Contains(key));
    }
}

} // namespace
