// The save slot writer: writes run on its own thread, one at a time, in the
// order they were queued, and none is lost when the writer goes.
#include "game/flow/records/SaveSlotWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A write function that holds every write until the gate opens, and keeps
// what it was given; a path ending in "!" fails.
class Gate {
public:
    CSaveSlotWriter::WriteFunction Function()
    {
        return [this](const std::string& path, const std::string& bytes, std::string& why) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_started = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            m_written.push_back(path + "=" + bytes);
            if (path.back() == '!') {
                why = "refused";
                return false;
            }
            return true;
        };
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool WaitStarted()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_started; });
    }
    std::vector<std::string> Written()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_started = false;
    std::vector<std::string> m_written;
};

TEST(SaveSlotWriter, QueuingReturnsWhileTheWriteWaitsAndWritesEndInTheOrderTheyWereQueued)
{
    Gate gate;
    CSaveSlotWriter writer(gate.Function());
    writer.Queue(3, "a", "first");
    writer.Queue(5, "b!", "second");
    writer.Queue(3, "c", "third");
    ASSERT_TRUE(gate.WaitStarted());
    // The first write stands at the gate: the caller goes on meanwhile.
    EXPECT_TRUE(writer.IsWriting(3));
    EXPECT_TRUE(writer.IsWriting(5));
    EXPECT_FALSE(writer.IsWriting(4));
    EXPECT_TRUE(writer.TakeFinished().empty());
    EXPECT_TRUE(gate.Written().empty());

    gate.Open();
    writer.WaitUntilIdle();
    EXPECT_FALSE(writer.IsWriting(3));
    EXPECT_EQ(gate.Written(), (std::vector<std::string>{"a=first", "b!=second", "c=third"}));
    const std::vector<CSaveSlotWriter::Finished> finished = writer.TakeFinished();
    ASSERT_EQ(finished.size(), 3u);
    const struct {
        int32_t slot;
        const char* path;
        bool written;
        const char* why;
    } expected[] = {{3, "a", true, ""}, {5, "b!", false, "refused"}, {3, "c", true, ""}};
    for (size_t i = 0; i < finished.size(); ++i) {
        EXPECT_EQ(finished[i].slot, expected[i].slot) << i;
        EXPECT_EQ(finished[i].path, expected[i].path) << i;
        EXPECT_EQ(finished[i].written, expected[i].written) << i;
        EXPECT_EQ(finished[i].why, expected[i].why) << i;
    }
    EXPECT_TRUE(writer.TakeFinished().empty()) << "each end is handed over once";
}

TEST(SaveSlotWriter, WhatIsStillQueuedIsWrittenBeforeTheWriterGoes)
{
    Gate gate;
    std::thread opener;
    {
        CSaveSlotWriter writer(gate.Function());
        writer.Queue(1, "a", "1");
        writer.Queue(2, "b", "2");
        ASSERT_TRUE(gate.WaitStarted());
        // The gate opens once the writer is on its way out.
        opener = std::thread([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.Open();
        });
    }
    opener.join();
    EXPECT_EQ(gate.Written(), (std::vector<std::string>{"a=1", "b=2"}));
}

} // namespace
