/*
 * Checks asynchronous file reads against real files in a scratch folder. A file is opened, a
 * request is started with a buffer and an offset, and the request is then waited for, polled or
 * cancelled. Requests and buffers belong to the caller and are reused between reads, so much of
 * the checking concerns when a request may start again. Missing files, folders and pipes must fail
 * to open.
 */
#include "platform/AsyncFile.h"

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace {

// The i / 251 term shifts the sequence so it does not repeat every 256 bytes: byte 0 is 0, but
// byte 256 is 1792 + 1, which is 1 as a char. A read from a wrong offset therefore shows up in the
// comparison.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST(AsyncFileTest, ReadsAtOffsetsAndReportsShortReadsAtTheEnd)
{
    TestSupport::ScratchDir dir;
    const std::string bytes = Pattern(100000);
    dir.Write("Maps/Data.bin", bytes);
    Sys::CAsyncFile file;
    ASSERT_TRUE(file.Open(dir.Path() + "/maps/data.BIN")) << "found without regard to case";
    EXPECT_EQ(100000, file.GetSize());

    std::vector<char> a(5000), b(300);
    Sys::CAsyncRead first, second;
    ASSERT_TRUE(file.Start(first, a.data(), a.size(), 1234));
    ASSERT_TRUE(file.Start(second, b.data(), b.size(), 99900));
    // A pending request is refused; one the reader has already finished may
    // start again, and then reads from its new offset.
    const bool restarted = file.Start(first, a.data(), a.size(), 0);

    size_t got = 0;
    EXPECT_EQ(Sys::AsyncStatus::Done, file.Wait(first, &got));
    EXPECT_EQ(a.size(), got);
    // Either outcome of the restart is valid, so the expected bytes follow the offset that was
    // accepted.
    EXPECT_EQ(bytes.substr(restarted ? 0 : 1234, 5000), std::string(a.data(), a.size()));
    EXPECT_EQ(Sys::AsyncStatus::Done, file.Wait(second, &got));
    EXPECT_EQ(100u, got) << "only 100 bytes lie past offset 99900";
    EXPECT_EQ(bytes.substr(99900), std::string(b.data(), 100));

    // The wait above has finished this request, so starting it again must succeed here, unlike the
    // timing-dependent restart earlier.
    ASSERT_TRUE(file.Start(first, a.data(), a.size(), 200000));
    EXPECT_EQ(Sys::AsyncStatus::Done, file.Wait(first, &got));
    EXPECT_EQ(0u, got) << "a read past the end gives nothing";
    EXPECT_FALSE(file.Start(first, a.data(), a.size(), -1));
}

TEST(AsyncFileTest, PollNeverWaitsAndCancelLeavesTheRequestIdle)
{
    TestSupport::ScratchDir dir;
    const std::string bytes = Pattern(4 << 20);
    dir.Write("big.bin", bytes);
    Sys::CAsyncFile file;
    ASSERT_TRUE(file.Open(dir / "big.bin"));
    std::vector<char> big(bytes.size()), small(64, 'z');
    Sys::CAsyncRead a, b;
    // Timing differs between rounds, so a cancel may meet its request before or after the read is
    // done; Idle must follow either way. The next round's starts depend on it, as a pending
    // request is refused.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(file.Start(a, big.data(), big.size(), 0));
        ASSERT_TRUE(file.Start(b, small.data(), small.size(), 0));
        file.Cancel(b);
        EXPECT_EQ(Sys::AsyncStatus::Idle, file.Poll(b));
        const Sys::AsyncStatus polled = file.Poll(a);
        EXPECT_TRUE(polled == Sys::AsyncStatus::Pending || polled == Sys::AsyncStatus::Done);
        file.Cancel(a);
        EXPECT_EQ(Sys::AsyncStatus::Idle, file.Poll(a));
    }
    // A cancelled request starts again and completes.
    ASSERT_TRUE(file.Start(b, small.data(), small.size(), 10));
    size_t got = 0;
    EXPECT_EQ(Sys::AsyncStatus::Done, file.Wait(b, &got));
    EXPECT_EQ(bytes.substr(10, 64), std::string(small.data(), 64));
}

TEST(AsyncFileTest, MissingFilesAndClosedFilesRefuseWork)
{
    TestSupport::ScratchDir dir;
    Sys::CAsyncFile file;
    EXPECT_FALSE(file.Open(dir / "none.bin"));
    EXPECT_EQ(ENOENT, file.GetLastError());
    EXPECT_FALSE(file.Open(dir.Path())) << "a folder is no file";
    char c = 0;
    Sys::CAsyncRead request;
    EXPECT_FALSE(file.Start(request, &c, 1, 0));
    EXPECT_EQ(Sys::AsyncStatus::Idle, file.Poll(request));
}

// A pipe under a map file's name: the open neither waits for a writer nor
// takes it for a file.
TEST(AsyncFileTest, APipeIsRefusedWithoutWaitingForAWriter)
{
    TestSupport::ScratchDir dir;
    const std::string pipe = dir / "village.mapData";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Runs on its own thread, so a blocked open can be timed out instead of hanging the test.
    auto open = std::async(std::launch::async, [&] {
        Sys::CAsyncFile file;
        return file.Open(pipe);
    });
    if (open.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Unblocks an open stuck on the pipe, so the test ends.
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        // The writer stays open until the stuck open returns. Leaving earlier would hang, since
        // the future's destructor waits for its task.
        open.wait();
        if (writer >= 0) ::close(writer);
        FAIL() << "the open waited for a writer";
    }
    EXPECT_FALSE(open.get());
}

} // namespace
