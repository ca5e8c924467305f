// A write function for the save slot writer that holds every write at a
// gate until the test opens it (ten seconds at most, which it notes), then
// fails the write when the next answer given says so, else passes it on to
// the write it wraps (with FailWith's errno). It keeps the writes it was
// handed, in order.
#pragma once
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/flow/records/SaveSlotWriter.h"

namespace SaveSamples {

class WriteGate {
public:
    explicit WriteGate(bool open) : m_open(open) {}

    CSaveSlotWriter::WriteFunction Function(CSaveSlotWriter::WriteFunction write)
    {
        return [this, write](const std::string& path, const std::string& bytes, std::string& why) {
            bool fail = false;
            int cause = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_handed.push_back(path + "=" + bytes);
                m_changed.notify_all();
                if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; })) m_timedOut = true;
                if (!m_answers.empty()) {
                    fail = !m_answers.front();
                    m_answers.pop_front();
                }
                cause = m_cause;
            }
            if (fail) {
                why = "the disk refused it";
                if (cause) errno = cause;
                return false;
            }
            return write(path, bytes, why);
        };
    }
    void Set(bool open)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = open;
        m_changed.notify_all();
    }
    // A thread that opens the gate after the delay, for a test that goes on
    // to wait for the writes meanwhile; the test joins it.
    std::thread OpenLater(std::chrono::milliseconds delay)
    {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            Set(true);
        });
    }
    // Whether each next write succeeds (then it is made) or fails.
    void Answer(std::deque<bool> answers)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers = std::move(answers);
    }
    // The errno a failed write leaves (0: as it was).
    void FailWith(int cause)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cause = cause;
    }
    // Until a write has come to the gate; false after ten seconds without.
    bool WaitHanded()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return !m_handed.empty(); });
    }
    // "path=bytes" of each write that came to the gate.
    std::vector<std::string> Handed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handed;
    }
    bool TimedOut()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timedOut;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open;
    bool m_timedOut = false;
    int m_cause = 0;
    std::deque<bool> m_answers;
    std::vector<std::string> m_handed;
};

} // namespace SaveSamples
