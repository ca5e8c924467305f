/*
 * Serves file reads on a background thread. Start fills in the caller's request and queues its
 * address; Run takes the oldest, reads with the mutex released, then writes the outcome back and
 * signals m_done, on which Wait and Cancel sleep. The mutex guards the queue and the state of the
 * requests, while m_fd stays unchanged as long as the thread runs. Open starts the thread and
 * Close stops it, so requests can be queued only between the two.
 */
#include "platform/AsyncFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Path.h"

namespace Sys {

CAsyncFile::~CAsyncFile() { Close(); }

bool CAsyncFile::Open(const std::string& path)
{
    // An earlier reader must be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    Close();
    // Opened without blocking, so that a pipe without a writer cannot hang
    // the open; anything but a regular file is refused after it.
    const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_lastError = errno != 0 ? errno : EINVAL;
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_size = static_cast<int64_t>(info.st_size);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CAsyncFile::Close()
{
    if (m_fd < 0) return;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A request being read has already left the queue, so it still ends as Done or Failed
        // before the join returns; those merely waiting turn Idle.
        for (CAsyncRead* request : m_queue) request->m_status = AsyncStatus::Idle;
        m_queue.clear();
        m_stop = true;
    }
    m_wake.notify_all();
    // Run uses m_fd without the lock, so the descriptor may be closed only after the thread has
    // ended.
    if (m_thread.joinable()) m_thread.join();
    ::close(m_fd);
    m_fd = -1;
    m_size = -1;
}

bool CAsyncFile::Start(CAsyncRead& request, void* buffer, size_t count, int64_t offset)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_fd < 0 || request.m_status == AsyncStatus::Pending || offset < 0 || (!buffer && count > 0)) {
        m_lastError = m_fd < 0 ? EBADF : EINVAL;
        return false;
    }
    request.m_buffer = buffer;
    request.m_count = count;
    request.m_offset = offset;
    request.m_bytes = 0;
    request.m_error = 0;
    request.m_status = AsyncStatus::Pending;
    m_queue.push_back(&request);
    lock.unlock();
    m_wake.notify_one();
    return true;
}

AsyncStatus CAsyncFile::Report(const CAsyncRead& request, size_t* bytes, int* error) const
{
    if (bytes) *bytes = request.m_bytes;
    if (error) *error = request.m_error;
    return request.m_status;
}

AsyncStatus CAsyncFile::Poll(CAsyncRead& request, size_t* bytes, int* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Report(request, bytes, error);
}

AsyncStatus CAsyncFile::Wait(CAsyncRead& request, size_t* bytes, int* error)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Any finished read wakes this, whichever request it was for, so the status is tested again;
    // an Idle request returns at once.
    m_done.wait(lock, [&] { return request.m_status != AsyncStatus::Pending; });
    return Report(request, bytes, error);
}

void CAsyncFile::Cancel(CAsyncRead& request)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (request.m_status != AsyncStatus::Pending) {
        request.m_status = AsyncStatus::Idle;
        return;
    }
    const auto queued = std::find(m_queue.begin(), m_queue.end(), &request);
    if (queued != m_queue.end()) {
        m_queue.erase(queued);
    } else {
        // Being read now: the buffer is in use until the read returns.
        m_done.wait(lock, [&] { return m_current != &request; });
    }
    request.m_status = AsyncStatus::Idle;
    request.m_bytes = 0;
    request.m_error = 0;
}

void CAsyncFile::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        CAsyncRead* request = m_queue.front();
        m_queue.pop_front();
        m_current = request;
        // Copied while locked, because the read below runs without the mutex, so that Poll and
        // Start need not wait for the disk.
        void* buffer = request->m_buffer;
        const size_t count = request->m_count;
        const int64_t offset = request->m_offset;
        lock.unlock();

        size_t done = 0;
        int error = 0;
        // pread may return less than asked. With count 100 and a first result of 60, the next call
        // asks for 40 at offset + 60; if that gives 0, the request ends as Done with 60 bytes.
        while (done < count) {
            const ssize_t got = ::pread(m_fd, static_cast<char*>(buffer) + done, count - done,
                                        static_cast<off_t>(offset + static_cast<int64_t>(done)));
            if (got < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            if (got == 0) break;   // the file's end
            done += static_cast<size_t>(got);
        }

        lock.lock();
        m_current = nullptr;
        // A Cancel waiting for this read sets the request Idle afterwards.
        if (request->m_status == AsyncStatus::Pending) {
            request->m_bytes = done;
            request->m_error = error;
            request->m_status = error != 0 ? AsyncStatus::Failed : AsyncStatus::Done;
        }
        m_done.notify_all();
    }
}

} // namespace Sys
