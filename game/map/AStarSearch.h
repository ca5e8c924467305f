// CAStarSearch: the game's A* search over any graph whose nodes map to
// integer keys in [lo, hi). The graph is described by callables handed to
// Search (estimate, step cost, goal, neighbour count, neighbour, validity);
// the key function is fixed at construction.
//
// Promises:
// - Records are allocated once; a search touches only the records it visits
//   (generation stamps tell this search's records from older ones).
// - Every search is bounded: at most iterationLimit + 1 nodes are taken from
//   the open list, and nodes whose cost from the start exceeds costLimit are
//   closed without being expanded.
// - Closed nodes are never reopened. With an estimate that overstates costs
//   the path found need not be the cheapest.
// - A search that misses the goal still outputs the path from the start to
//   the visited node (other than the start) with the smallest estimate, the
//   lowest key winning ties.
// Main thread only; callbacks must not start a search on the same engine.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

constexpr int kAStarNone = std::numeric_limits<int>::max();

template <typename Node>
struct AStarNode {
    Node node{};
    uint32_t stamp = 0;
    int g = 0;
    int h = 0;
    int parent = kAStarNone;
};

template <typename Node, typename KeyFn = std::function<int(const Node&)>>
class CAStarSearch {
public:
    CAStarSearch(int lo, int hi, KeyFn key)
        : m_key(std::move(key)), m_lo(lo), m_hi(hi), m_records(hi > lo ? static_cast<size_t>(hi - lo) : 0)
    {
    }

    // Fills `out` (cleared first) with the records from the start to the
    // goal, or to the closest visited node when the goal was not reached.
    template <typename Estimate, typename Cost, typename Goal, typename Count, typename Neighbour, typename Valid>
    bool Search(const Node& start, std::vector<AStarNode<Node>>& out, Estimate estimate, Cost cost, Goal goal,
                Count count, Neighbour neighbour, Valid valid, int costLimit, unsigned iterationLimit)
    {
        out.clear();
        const int startKey = m_key(start);
        if (startKey < m_lo || startKey >= m_hi || !valid(start))
            return false;
        AdvanceStamps();
        m_open.clear();
        m_open.reserve(1000);
        m_touched.clear();
        m_iterations = 0;

        AStarNode<Node> first;
        first.node = start;
        first.g = 0;
        first.h = estimate(start);
        first.parent = kAStarNone;
        PushOpen(first);

        bool found = false;
        AStarNode<Node> current;
        bool tookAny = false;
        while (!m_open.empty()) {
            current = PopBest();
            tookAny = true;
            if (goal(current.node)) {
                found = true;
                break;
            }
            if (m_iterations > iterationLimit)
                break;
            if (current.g > costLimit)
                continue;
            const int currentKey = m_key(current.node);
            const int n = count(current.node);
            for (int j = 0; j < n; ++j) {
                const Node nb = neighbour(current.node, j);
                const int k = m_key(nb);
                if (k < m_lo || k >= m_hi)
                    continue;
                AStarNode<Node>& rec = Record(k);
                if (rec.stamp < m_stamps[1]) {
                    if (valid(nb)) {
                        AStarNode<Node> next;
                        next.node = nb;
                        next.g = current.g + cost(current.node, j);
                        next.h = estimate(nb);
                        next.parent = currentKey;
                        PushOpen(next);
                    }
                } else if (rec.stamp == m_stamps[1]) {
                    ImproveOpen(k, currentKey, current.g + cost(current.node, j));
                }
            }
        }

        if (found) {
            OutputChain(m_key(current.node), out);
            return true;
        }
        if (tookAny) {
            const int best = FindClosestVisited(current.h);
            if (best != kAStarNone)
                OutputChain(best, out);
        }
        return false;
    }

    unsigned GetIterations() const { return m_iterations; }
    int GetLo() const { return m_lo; }
    int GetHi() const { return m_hi; }

private:
    AStarNode<Node>& Record(int key) { return m_records[static_cast<size_t>(key - m_lo)]; }

    struct HeapEntry {
        Node node;
        int f;
    };
    // The smallest f on top; a parent moves down only when strictly greater.
    static bool HeapLess(const HeapEntry& a, const HeapEntry& b) { return a.f > b.f; }

    void AdvanceStamps()
    {
        // Restart the generations before they wrap, so that no stale record
        // can ever read as open or closed (costs one pass in ~10^9 searches).
        if (m_stamps[3] > std::numeric_limits<uint32_t>::max() - 4) {
            for (auto& r : m_records)
                r.stamp = 0;
            for (uint32_t i = 0; i < 4; ++i)
                m_stamps[i] = i;
        }
        for (auto& s : m_stamps)
            s += 4;
    }

    void PushOpen(const AStarNode<Node>& rec)
    {
        const int k = m_key(rec.node);
        AStarNode<Node>& slot = Record(k);
        slot = rec;
        slot.stamp = m_stamps[1];
        m_touched.push_back(k);
        m_open.push_back(HeapEntry{rec.node, rec.g + rec.h});
        std::push_heap(m_open.begin(), m_open.end(), HeapLess);
    }

    AStarNode<Node> PopBest()
    {
        std::pop_heap(m_open.begin(), m_open.end(), HeapLess);
        const HeapEntry top = m_open.back();
        m_open.pop_back();
        AStarNode<Node>& rec = Record(m_key(top.node));
        rec.stamp = m_stamps[2];
        ++m_iterations;
        return rec;
    }

    void ImproveOpen(int k, int parentKey, int newG)
    {
        AStarNode<Node>& rec = Record(k);
        if (newG >= rec.g)
            return;
        for (size_t i = 0; i < m_open.size(); ++i) {
            if (m_open[i].node == rec.node) {
                rec.g = newG;
                rec.parent = parentKey;
                m_open[i].f = newG + rec.h;
                // A heap's prefix is a heap, so pushing the prefix that ends
                // at the entry sifts exactly that entry up.
                std::push_heap(m_open.begin(), m_open.begin() + static_cast<std::ptrdiff_t>(i) + 1, HeapLess);
                return;
            }
        }
    }

    // Only this search's records can qualify, and they are exactly the
    // touched ones: scanning those instead of every record gives the same
    // answer at a cost bounded by the search itself.
    int FindClosestVisited(int boundH)
    {
        int bestKey = kAStarNone;
        int bestH = boundH == std::numeric_limits<int>::max() ? boundH : boundH + 1;
        for (int k : m_touched) {
            const AStarNode<Node>& rec = Record(k);
            if (rec.parent == kAStarNone)
                continue;
            if (rec.h < bestH || (rec.h == bestH && bestKey != kAStarNone && k < bestKey)) {
                bestKey = k;
                bestH = rec.h;
            }
        }
        return bestKey;
    }

    void OutputChain(int key, std::vector<AStarNode<Node>>& out)
    {
        // Parents always point to records of this search, so the chain ends
        // at the start; the bound only guards against a corrupted record.
        size_t guard = m_touched.size() + 1;
        while (guard-- > 0) {
            const AStarNode<Node>& rec = Record(key);
            out.push_back(rec);
            if (rec.parent == kAStarNone)
                break;
            key = rec.parent;
        }
        std::reverse(out.begin(), out.end());
    }

    KeyFn m_key;
    int m_lo;
    int m_hi;
    std::vector<HeapEntry> m_open;
    std::vector<AStarNode<Node>> m_records;
    uint32_t m_stamps[4] = {0, 1, 2, 3};
    unsigned m_iterations = 0;
    std::vector<int> m_touched;
};
