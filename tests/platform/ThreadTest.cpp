/*
 * Exercises the worker thread's life cycle (start, join, start again, destruction) and the
 * re-entrant lock. Flags and counters shared with a running body are atomic.
 */
#include "platform/Thread.h"

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

TEST(ThreadTest, WorkerRunsItsBodyAndJoins)
{
    std::atomic<int> runs{0};
    Sys::WorkerThread worker;
    EXPECT_FALSE(worker.IsRunning());
    ASSERT_TRUE(worker.Start([&runs] { ++runs; }));
    EXPECT_TRUE(worker.IsRunning());
    worker.Join();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(runs.load(), 1);

    // Joined workers may start again; joining twice does nothing.
    ASSERT_TRUE(worker.Start([&runs] { ++runs; }));
    worker.Join();
    worker.Join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(ThreadTest, SecondStartWhileRunningIsRefused)
{
    // Holds the first body in its loop, so the second Start is sure to meet a running worker. The
    // refused body would add 10, which the final count of 1 rules out.
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    Sys::WorkerThread worker;
    ASSERT_TRUE(worker.Start([&] {
        while (!release) {
            std::this_thread::yield();
        }
        ++runs;
    }));
    EXPECT_FALSE(worker.Start([&runs] { runs += 10; }));
    release = true;
    worker.Join();
    EXPECT_EQ(runs.load(), 1);
}

TEST(ThreadTest, DestructorWaitsForTheBody)
{
    std::atomic<bool> finished{false};
    {
        Sys::WorkerThread worker;
        ASSERT_TRUE(worker.Start([&finished] {
            // Gives a destructor that did not wait time to return before the flag is set.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            finished = true;
        }));
    }
    EXPECT_TRUE(finished.load());
}

TEST(ThreadTest, CriticalSectionIsReentrantForItsOwnerAndExcludesOthers)
{
    Sys::CriticalSection lock;
    Sys::ScopedLock outer(lock);
    ASSERT_TRUE(lock.TryEnter()) << "the owner may lock again";
    lock.Leave();

    // Starts as true, so the test passes only if the other thread really tried and failed. That
    // must be another thread, as the owner would get in. The lock is still held then: Leave above
    // undid only the second entry.
    bool otherGotIt = true;
    std::thread other([&] {
        otherGotIt = lock.TryEnter();
        if (otherGotIt) {
            lock.Leave();
        }
    });
    other.join();
    EXPECT_FALSE(otherGotIt);
}
