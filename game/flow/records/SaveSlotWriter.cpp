#include "game/flow/records/SaveSlotWriter.h"

#include <cerrno>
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

void CSaveSlotWriter::Queue(int32_t slot, std::string path, std::string bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(Job{slot, std::move(path), std::move(bytes)});
    }
    m_wake.notify_all();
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
        Job& job = m_queue.front();
        Finished finished{job.slot, job.path, false, std::string(), 0};
        lock.unlock();
        errno = 0;
        finished.written = m_write(job.path, job.bytes, finished.why);
        if (!finished.written) finished.errorNumber = errno;
        lock.lock();
        m_queue.pop_front();
        m_finished.push_back(std::move(finished));
        if (m_queue.empty()) m_idle.notify_all();
    }
}
