// The save slot writer: writes run on its own thread, one at a time, in the
// order they were queued, and none is lost when the writer goes.
#include "game/flow/records/SaveSlotWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/flow/records/WriteGate.h"

namespace {

using SaveSamples::WriteGate;

// The write behind the gate: the file system is not needed here.
bool Done(const std::string&, const std::string&, std::string&) { return true; }

TEST(SaveSlotWriter, QueuingReturnsWhileTheWriteWaitsAndWritesEndInTheOrderTheyWereQueued)
{
    WriteGate gate(false);
    gate.Answer({true, false, true});
    CSaveSlotWriter writer(gate.Function(&Done));
    writer.Queue(3, "a", "first");
    writer.Queue(5, "b", "second");
    writer.Queue(3, "c", "third");
    ASSERT_TRUE(gate.WaitHanded());
    // The first write stands at the gate: the caller goes on meanwhile.
    EXPECT_TRUE(writer.IsWriting(3));
    EXPECT_TRUE(writer.IsWriting(5));
    EXPECT_FALSE(writer.IsWriting(4));
    EXPECT_TRUE(writer.TakeFinished().empty());
    EXPECT_EQ(gate.Handed(), std::vector<std::string>{"a=first"}) << "one write at a time";

    gate.Set(true);
    writer.WaitUntilIdle();
    EXPECT_FALSE(gate.TimedOut());
    EXPECT_FALSE(writer.IsWriting(3));
    EXPECT_EQ(gate.Handed(), (std::vector<std::string>{"a=first", "b=second", "c=third"}));
    const std::vector<CSaveSlotWriter::Finished> finished = writer.TakeFinished();
    ASSERT_EQ(finished.size(), 3u);
    const struct {
        int32_t slot;
        const char* path;
        bool written;
        const char* why;
    } expected[] = {{3, "a", true, ""}, {5, "b", false, "the disk refused it"}, {3, "c", true, ""}};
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
    WriteGate gate(false);
    std::thread opener;
    {
        CSaveSlotWriter writer(gate.Function(&Done));
        writer.Queue(1, "a", "1");
        writer.Queue(2, "b", "2");
        ASSERT_TRUE(gate.WaitHanded());
        // The gate opens once the writer is on its way out.
        opener = gate.OpenLater(std::chrono::milliseconds(50));
    }
    opener.join();
    EXPECT_FALSE(gate.TimedOut());
    EXPECT_EQ(gate.Handed(), (std::vector<std::string>{"a=1", "b=2"}));
}

} // namespace
