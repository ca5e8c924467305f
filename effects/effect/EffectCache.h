// The cache of effect instances by file path: a file is parsed once, later
// requests get a recycled instance or a clone of the first one; callers
// give an instance back by dropping their handle.
//
// Every instance the cache made has one store entry (which keeps it alive)
// for as long as it exists, and is either active (handed out, updated each
// step) or idle (stopped, hidden, waiting for its path). An active entry
// whose handle count is 2 (store and active) is held by nobody outside; it
// goes idle in the first step in which it loops or has finished. An instance
// that is neither held outside nor preloaded is destroyed in the first step
// more than `expiry` ms after it was made (its store time is never renewed).
//
// The instance type gives: Load(path) -> bool, Clone() -> new instance
// (owned by the caller), Init(visible), ResetTurn(local), Update(now),
// UsesGameClock(), IsLooping(), IsFinishedWithEmitters(), Stop(blendMs).
// Main thread only.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

template <typename Instance>
class CEffectCacheT {
public:
    using Handle = std::shared_ptr<Instance>;

    static constexpr uint32_t kDefaultExpiry = 180000;

    // An instance of the path: the oldest idle one, else a clone of the
    // oldest stored one, else a new one loaded from the file (kept even when
    // the file cannot be read: it plays as an empty effect).
    Handle Acquire(const std::string& path)
    {
        Handle handle = TakeIdle(path);
        if (handle) {
            handle->Init(true);
            handle->ResetTurn(true);
        } else {
            auto stored = m_store.find(path);
            if (stored != m_store.end()) handle.reset(stored->second.handle->Clone());
            if (!handle) {
                handle = std::make_shared<Instance>();
                handle->Load(path);
            }
            m_store.emplace(path, StoreEntry{m_now, handle});
        }
        m_active.emplace_back(path, handle);
        return handle;
    }

    // Holds an instance of the path loaded, stopped and hidden; false when
    // the path is held already.
    bool Preload(const std::string& path)
    {
        if (m_preloaded.count(path)) return false;
        Handle handle = Acquire(path);
        handle->Stop(-1);
        handle->Init(false);
        m_preloaded.emplace(path, std::move(handle));
        return true;
    }

    bool ReleasePreloaded(const std::string& path) { return m_preloaded.erase(path) > 0; }

    // One step at real time t; the active instances are updated with the
    // clock each runs on.
    void Step(uint32_t t, uint32_t gameTime, uint32_t realTime)
    {
        m_now = t;
        for (auto it = m_active.begin(); it != m_active.end();) {
            Instance& instance = *it->second;
            instance.Update(instance.UsesGameClock() ? gameTime : realTime);
            if (it->second.use_count() == 2 && (instance.IsLooping() || instance.IsFinishedWithEmitters())) {
                instance.Stop(-1);
                instance.Init(false);
                m_idle.emplace(it->first, std::weak_ptr<Instance>(it->second));
                it = m_active.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = m_store.begin(); it != m_store.end();) {
            if (it->second.handle.use_count() == 1 && t - it->second.storeTime > m_expiry)
                it = m_store.erase(it);
            else
                ++it;
        }
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            if (it->second.expired())
                it = m_idle.erase(it);
            else
                ++it;
        }
    }

    // Empties every container; instances nobody else holds are destroyed.
    void Clear()
    {
        m_preloaded.clear();
        m_active.clear();
        m_idle.clear();
        m_store.clear();
    }

    void SetExpiry(uint32_t ms) { m_expiry = ms; }
    size_t ActiveCount() const { return m_active.size(); }
    size_t IdleCount() const { return m_idle.size(); }
    size_t StoredCount() const { return m_store.size(); }
    size_t PreloadedCount() const { return m_preloaded.size(); }
    // The instances handed out and not yet given back, oldest first, by path.
    const std::list<std::pair<std::string, Handle>>& GetActive() const { return m_active; }

private:
    struct StoreEntry {
        uint32_t storeTime;
        Handle handle;
    };

    Handle TakeIdle(const std::string& path)
    {
        auto range = m_idle.equal_range(path);
        for (auto it = range.first; it != range.second;) {
            Handle handle = it->second.lock();
            it = m_idle.erase(it);
            if (handle) return handle;
        }
        return Handle();
    }

    std::map<std::string, Handle> m_preloaded;
    std::list<std::pair<std::string, Handle>> m_active;
    std::multimap<std::string, StoreEntry> m_store;
    std::multimap<std::string, std::weak_ptr<Instance>> m_idle;
    uint32_t m_expiry = kDefaultExpiry;
    uint32_t m_now = 0;
};
