// Asynchronous reads of one file, in place of overlapped file I/O.
//
// A CAsyncFile opens a file read-only and owns one reader thread that serves
// its requests in the order they were started, each with one positional
// read (pread) that never moves a shared file position. A request record
// (CAsyncRead) belongs to the caller and may be started again once it has
// completed or been cancelled; the buffer it names must stay valid until
// then. The caller checks a request without waiting (Poll) or waits for it
// (Wait), and may cancel it: Cancel returns only when the reader thread no
// longer touches the request or its buffer.
//
// A file is used from one thread (the main thread) besides its reader.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace Sys {

enum class AsyncStatus {
    Idle,       // never started, or cancelled
    Pending,    // queued or being read
    Done,       // finished; bytes may be fewer than asked at the file's end
    Failed,     // the read failed; error holds the errno value
};

class CAsyncFile;

class CAsyncRead {
public:
    CAsyncRead() = default;
    CAsyncRead(const CAsyncRead&) = delete;
    CAsyncRead& operator=(const CAsyncRead&) = delete;

private:
    friend class CAsyncFile;
    void* m_buffer = nullptr;
    size_t m_count = 0;
    int64_t m_offset = 0;
    size_t m_bytes = 0;
    int m_error = 0;
    AsyncStatus m_status = AsyncStatus::Idle;
};

class CAsyncFile {
public:
    CAsyncFile() = default;
    // Cancels every request and closes the file.
    ~CAsyncFile();
    CAsyncFile(const CAsyncFile&) = delete;
    CAsyncFile& operator=(const CAsyncFile&) = delete;

    // Opens the file (path rules of Path.h) and starts the reader thread;
    // false (errno in GetLastError) when the file cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The file's size in bytes; -1 when not open.
    int64_t GetSize() const { return m_size; }
    // The errno value of the last failed Open or Start.
    int GetLastError() const { return m_lastError; }

    // Queues a read of count bytes at offset into buffer. False (nothing
    // queued) when the file is not open, the request is still pending, the
    // offset is negative or the buffer is null with a non-zero count.
    bool Start(CAsyncRead& request, void* buffer, size_t count, int64_t offset);
    // The request's state without waiting; bytes and error are filled for
    // Done and Failed.
    AsyncStatus Poll(CAsyncRead& request, size_t* bytes = nullptr, int* error = nullptr);
    // Waits until the request is no longer pending, then as Poll.
    AsyncStatus Wait(CAsyncRead& request, size_t* bytes = nullptr, int* error = nullptr);
    // Withdraws a pending request (waiting for a read already under way to
    // end) or forgets a finished one; the request becomes Idle either way.
    void Cancel(CAsyncRead& request);

private:
    void Run();
    AsyncStatus Report(const CAsyncRead& request, size_t* bytes, int* error) const;

    int m_fd = -1;
    int64_t m_size = -1;
    int m_lastError = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;     // the reader: work or stop
    std::condition_variable m_done;     // the caller: a request finished
    std::deque<CAsyncRead*> m_queue;
    CAsyncRead* m_current = nullptr;    // being read, outside the lock
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace Sys
