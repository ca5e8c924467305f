// One worker thread and the re-entrant lock that guards what it shares with
// the main thread.
#pragma once
#include <functional>
#include <mutex>
#include <thread>

namespace Sys {

// A re-entrant critical section: the owning thread may lock it again.
class CriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }

    // BasicLockable, so std::lock_guard works on it.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

using ScopedLock = std::lock_guard<CriticalSection>;

// A joinable worker thread; the destructor waits for it.
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread() { Join(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body; false when a thread already runs or none could be made.
    bool Start(std::function<void()> body);
    // Waits for the body to return; nothing when no thread runs.
    void Join();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

} // namespace Sys
