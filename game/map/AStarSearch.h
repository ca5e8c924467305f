// CAStarSearch: the game's A* search over any graph whose nodes map to
// integer keys in [lo, hi). The graph is described by callables handed to
// Search (estimate, step cost, goal, neighbour count, neighbour, validity);
// the key function is fixed at construction.
//
// Promises:
// - Memory follows the nodes a search visits, not the key range: a search
//   keeps one record per node it reaches, found through a hash table whose
//   buckets carry generation stamps, so nothing is cleared between searches
//   and storage grown once is reused.
// - Every search is bounded: at most iterationLimit + 1 nodes are taken from
//   the open list, and nodes whose cost from the start exceeds costLimit are
//   closed without being expanded.
// - Closed nodes are never reopened. With an estimate that overstates costs
//   the path found need not be the cheapest.
// - A search that misses the goal still outputs the path from the start to
//   the visited node (other than the start) with the smallest estimate, the
//   lowest key winning ties.
// - The open list is a binary heap ordered exactly as the standard
//   push-heap / pop-heap algorithms order it (smallest f on top, a parent
//   moves down only when its f is strictly greater); it also knows where each
//   open key sits, so improving an open node costs one sift instead of a scan.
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

// The open list of CAStarSearch: a binary min-heap of (key, f) that moves
// entries exactly as libstdc++'s std::push_heap and std::pop_heap do with a
// "greater f" predicate (so equal f keep the order those algorithms give) and
// keeps, per key, the entry's index so that a lowered f is sifted up from
// where the entry is. Keys are in [0, size given to Reset).
class CAStarOpenList {
public:
    struct Entry {
        int key;
        int f;
    };
    static constexpr int kNotOpen = -1;

    // Sizes the index for keys [0, keyCount); done once per engine.
    void Reset(size_t keyCount) { m_index.assign(keyCount, kNotOpen); m_heap.clear(); }
    void Clear()
    {
        for (const Entry& e : m_heap)
            m_index[static_cast<size_t>(e.key)] = kNotOpen;
        m_heap.clear();
    }
    void Reserve(size_t n) { m_heap.reserve(n); }
    bool Empty() const { return m_heap.empty(); }
    size_t Size() const { return m_heap.size(); }
    const std::vector<Entry>& Entries() const { return m_heap; }
    bool Contains(int key) const { return m_index[static_cast<size_t>(key)] != kNotOpen; }

    // As std::push_heap after a push_back. A key past the size given to
    // Reset widens the index.
    void Push(int key, int f)
    {
        if (static_cast<size_t>(key) >= m_index.size())
            m_index.resize(static_cast<size_t>(key) + 1, kNotOpen);
        m_heap.push_back(Entry{key, f});
        SiftUp(m_heap.size() - 1, Entry{key, f});
    }

    // As std::pop_heap followed by pop_back; returns the removed top.
    Entry Pop()
    {
        const Entry top = m_heap.front();
        m_index[static_cast<size_t>(top.key)] = kNotOpen;
        const Entry last = m_heap.back();
        m_heap.pop_back();
        if (!m_heap.empty())
            AdjustFromTop(last);
        return top;
    }

    // As setting the entry's f and std::push_heap over the prefix that ends
    // at the entry. Only for a key that is open, with f not above its old f.
    void Lower(int key, int f)
    {
        const size_t at = static_cast<size_t>(m_index[static_cast<size_t>(key)]);
        m_heap[at].f = f;
        SiftUp(at, m_heap[at]);
    }

private:
    void Place(size_t at, const Entry& e)
    {
        m_heap[at] = e;
        m_index[static_cast<size_t>(e.key)] = static_cast<int>(at);
    }

    // std::__push_heap: the hole climbs while its parent's f is strictly greater.
    void SiftUp(size_t hole, Entry value)
    {
        while (hole > 0) {
            const size_t parent = (hole - 1) / 2;
            if (!(m_heap[parent].f > value.f))
                break;
            Place(hole, m_heap[parent]);
            hole = parent;
        }
        Place(hole, value);
    }

    // std::__adjust_heap from the top with the former last entry: the hole
    // goes down to a leaf along the smaller child (the right one on equal f),
    // then the value climbs back as in SiftUp.
    void AdjustFromTop(const Entry& value)
    {
        const size_t len = m_heap.size();
        size_t hole = 0;
        size_t child = 0;
        while (len > 1 && child < (len - 1) / 2) {
            child = 2 * (child + 1);
            if (m_heap[child].f > m_heap[child - 1].f)
                --child;
            Place(hole, m_heap[child]);
            hole = child;
        }
        if ((len & 1) == 0 && child == (len - 2) / 2) {
            child = 2 * (child + 1);
            Place(hole, m_heap[child - 1]);
            hole = child - 1;
        }
        SiftUp(hole, value);
    }

    std::vector<Entry> m_heap;
    std::vector<int> m_index;
};

template <typename Node, typename KeyFn = std::function<int(const Node&)>>
class CAStarSearch {
public:
    CAStarSearch(int lo, int hi, KeyFn key) : m_key(std::move(key)), m_lo(lo), m_hi(hi) {}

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
        m_open.Clear();
        m_open.Reserve(1000);
        m_records.clear();
        m_keys.clear();
        m_iterations = 0;

        AStarNode<Node> first;
        first.node = start;
        first.g = 0;
        first.h = estimate(start);
        first.parent = kAStarNone;
        PushOpen(startKey, first);

        bool found = false;
        AStarNode<Node> current;
        bool tookAny = false;
        while (!m_open.Empty()) {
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
                // No slot: not visited in this search.
                const int slot = FindSlot(k);
                if (slot == kNoSlot) {
                    if (valid(nb)) {
                        AStarNode<Node> next;
                        next.node = nb;
                        next.g = current.g + cost(current.node, j);
                        next.h = estimate(nb);
                        next.parent = currentKey;
                        PushOpen(k, next);
                    }
                } else if (m_records[static_cast<size_t>(slot)].stamp == m_stamps[1]) {
                    ImproveOpen(slot, currentKey, current.g + cost(current.node, j));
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
    // Records the last search used; memory grows with the largest search,
    // not with the key range.
    size_t GetRecordCapacity() const { return m_records.capacity(); }

private:
    static constexpr int kNoSlot = -1;
    struct Bucket {
        uint32_t stamp;   // the bucket is in use only when this is the current stamps[0]
        int slot;
    };

    // Fibonacci hashing: the top bits of the product, so that keys that
    // differ only in their high bits (cells of one column) spread too.
    size_t Hash(int key) const
    {
        return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    // The slot of a key visited in this search, or kNoSlot.
    int FindSlot(int key) const
    {
        if (m_buckets.empty())
            return kNoSlot;
        const size_t mask = m_buckets.size() - 1;
        for (size_t at = Hash(key);; at = (at + 1) & mask) {
            const Bucket& b = m_buckets[at];
            if (b.stamp != m_stamps[0])
                return kNoSlot;
            if (m_keys[static_cast<size_t>(b.slot)] == key)
                return b.slot;
        }
    }

    void InsertSlot(int key, int slot)
    {
        const size_t mask = m_buckets.size() - 1;
        size_t at = Hash(key);
        while (m_buckets[at].stamp == m_stamps[0])
            at = (at + 1) & mask;
        m_buckets[at] = Bucket{m_stamps[0], slot};
    }

    // Keeps the table at most half full.
    void GrowBuckets()
    {
        if (2 * (m_keys.size() + 1) <= m_buckets.size())
            return;
        m_buckets.assign(std::max<size_t>(1024, 2 * m_buckets.size()), Bucket{0, kNoSlot});
        m_shift = 64;
        for (size_t n = m_buckets.size(); n > 1; n /= 2)
            --m_shift;
        // Stamps start at 4, so a zero stamp is never in use.
        for (size_t slot = 0; slot < m_keys.size(); ++slot)
            InsertSlot(m_keys[slot], static_cast<int>(slot));
    }

    const AStarNode<Node>& Record(int key) const { return m_records[static_cast<size_t>(FindSlot(key))]; }

    void AdvanceStamps()
    {
        // Restart the generations before they wrap, so that no stale bucket
        // can ever read as in use (costs one pass in ~10^9 searches).
        if (m_stamps[3] > std::numeric_limits<uint32_t>::max() - 4) {
            for (Bucket& b : m_buckets)
                b.stamp = 0;
            for (uint32_t i = 0; i < 4; ++i)
                m_stamps[i] = i;
        }
        for (auto& s : m_stamps)
            s += 4;
    }

    void PushOpen(int key, const AStarNode<Node>& rec)
    {
        GrowBuckets();
        const int slot = static_cast<int>(m_records.size());
        m_records.push_back(rec);
        m_records.back().stamp = m_stamps[1];
        m_keys.push_back(key);
        InsertSlot(key, slot);
        m_open.Push(slot, rec.g + rec.h);
    }

    AStarNode<Node> PopBest()
    {
        const CAStarOpenList::Entry top = m_open.Pop();
        AStarNode<Node>& rec = m_records[static_cast<size_t>(top.key)];
        rec.stamp = m_stamps[2];
        ++m_iterations;
        return rec;
    }

    void ImproveOpen(int slot, int parentKey, int newG)
    {
        AStarNode<Node>& rec = m_records[static_cast<size_t>(slot)];
        if (newG >= rec.g)
            return;
        // An open record has exactly one heap entry; the open list knows where.
        rec.g = newG;
        rec.parent = parentKey;
        m_open.Lower(slot, newG + rec.h);
    }

    // Only this search's records can qualify, and they are exactly the ones
    // it keeps: scanning those instead of every key gives the same answer at
    // a cost bounded by the search itself.
    int FindClosestVisited(int boundH) const
    {
        int bestKey = kAStarNone;
        int bestH = boundH == std::numeric_limits<int>::max() ? boundH : boundH + 1;
        for (size_t slot = 0; slot < m_records.size(); ++slot) {
            const AStarNode<Node>& rec = m_records[slot];
            const int k = m_keys[slot];
            if (rec.parent == kAStarNone)
                continue;
            if (rec.h < bestH || (rec.h == bestH && bestKey != kAStarNone && k < bestKey)) {
                bestKey = k;
                bestH = rec.h;
            }
        }
        return bestKey;
    }

    void OutputChain(int key, std::vector<AStarNode<Node>>& out) const
    {
        // Parents always point to records of this search, so the chain ends
        // at the start; the bound only guards against a corrupted record.
        size_t guard = m_records.size() + 1;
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
    CAStarOpenList m_open;
    // This search's records in the order they were first reached, their
    // keys, and an open-addressing table from key to slot whose buckets
    // count as empty unless stamped with this search's stamps[0].
    std::vector<AStarNode<Node>> m_records;
    std::vector<int> m_keys;
    std::vector<Bucket> m_buckets;   // a power of two of them
    unsigned m_shift = 64;           // 64 - log2(bucket count)
    uint32_t m_stamps[4] = {0, 1, 2, 3};
    unsigned m_iterations = 0;
};
