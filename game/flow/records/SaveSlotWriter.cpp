#include "game/flow/records/SaveSlotWriter.h"

#include <cerrno>
#include <cstddef>
#include <utility>

CSaveSlotWriter::CSaveSlotWriter(WriteFunction write) : m_write(std::move(write)), m_thread([this] { Run(); }) {}

CSaveSlotWriter::~CSaveSlotWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread writes what is queued before it ends.
    if (m_thread.joinable()) m_thread.join();
}

bool CSaveSlotWriter::Queue(int32_t slot, std::string path, std::string bytes, bool replacing)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (replacing)
            for (size_t i = m_writing ? 1 : 0; i < m_queue.size(); ++i) {
                if (m_queue[i].slot != slot) continue;
                m_queue[i].path = std::move(path);
                m_queue[i].bytes = std::move(bytes);
                return true;
            }
        m_queue.push_back(Job{slot, std::move(path), std::move(bytes)});
    }
    m_wake.notify_all();
    return false;
}

void CSaveSlotWriter::WaitUntilIdle(int32_t slot)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this, slot] {
        for (const Job& job : m_queue)
            if (job.slot == slot) return false;
        return true;
    });
}

std::vector<CSaveSlotWriter::Finished> CSaveSlotWriter::TakeFinished()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Finished> taken;
    taken.swap(m_finished);
    return taken;
}

void CSaveSlotWriter::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty(); });
}

bool CSaveSlotWriter::IsWriting(int32_t slot) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Job& job : m_queue)
        if (job.slot == slot) return true;
    return false;
}

void CSaveSlotWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) return;   // stopped, nothing left to write
        // The job stays first in the queue while it is written: the slot
        // counts as being written, and a wait for idleness waits for it.
        // Its bytes are taken out: the queue behind it may change meanwhile.
        Job& job = m_queue.front();
        Finished finished{job.slot, job.path, false, std::string(), 0, std::move(job.bytes)};
        m_writing = true;
        lock.unlock();
        errno = 0;
        finished.written = m_write(finished.path, finished.bytes, finished.why);
        if (!finished.written) finished.errorNumber = errno;
        lock.lock();
        m_writing = false;
        m_queue.pop_front();
        m_finished.push_back(std::move(finished));
        // Every write that ends may end a wait for its slot.
        m_idle.notify_all();
    }
}
