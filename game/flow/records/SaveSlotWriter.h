// CSaveSlotWriter: writes save slot files on a thread of its own, so that
// the frame that saves never waits for the disk. Writes are made one at a
// time in the order they were queued (a later save of a slot always ends up
// on the disk after an earlier one); the destructor writes everything still
// queued before it returns, so no save is lost when the program ends. A
// write queued as replacing takes the place of its slot's write that waits
// (not yet under way), so that at most one of them waits.
//
// The write itself is the caller's function (the save manager's: the new
// file to a temporary file, flushed, renamed over the old one), run on the
// writer's thread: it must touch nothing but the files and its arguments.
// What each write came to is handed back to the thread that queued it
// through TakeFinished, which that thread polls (the game window does, every
// frame).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSaveSlotWriter {
public:
    // Writes `bytes` to `path`; false, with the reason in `why` and its
    // cause in errno, when the file could not be written whole (the old file
    // must then stay).
    using WriteFunction = std::function<bool(const std::string& path, const std::string& bytes, std::string& why)>;

    struct Finished {
        int32_t slot = -1;
        std::string path;
        bool written = false;
        std::string why;
        int errorNumber = 0;   // errno of a failed write
        // The bytes written, handed back so that later bytes can take their
        // room (megabytes, for a hero with thousands of items).
        std::string bytes;
    };

    explicit CSaveSlotWriter(WriteFunction write);
    ~CSaveSlotWriter();
    CSaveSlotWriter(const CSaveSlotWriter&) = delete;
    CSaveSlotWriter& operator=(const CSaveSlotWriter&) = delete;

    // With `replacing`, a write of the slot that waits gets these bytes
    // instead (true then: no write was added, and the replaced one is never
    // made nor finished).
    bool Queue(int32_t slot, std::string path, std::string bytes, bool replacing = false);
    // The writes finished since the last call, in the order they were queued.
    std::vector<Finished> TakeFinished();
    // Blocks until every write queued so far has finished.
    void WaitUntilIdle();
    // Blocks until no write of the slot is queued or under way.
    void WaitUntilIdle(int32_t slot);
    // Whether a write of the slot is queued or under way.
    bool IsWriting(int32_t slot) const;

private:
    struct Job {
        int32_t slot;
        std::string path;
        std::string bytes;
    };
    void Run();

    WriteFunction m_write;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;            // the first is the one being written
    bool m_writing = false;             // the first is under way
    std::vector<Finished> m_finished;
    bool m_stop = false;
    std::thread m_thread;
};
