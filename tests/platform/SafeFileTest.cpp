#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(SafeFile, ReplacesTheFileAndLeavesNothingElseBehind)
{
    TestSupport::ScratchDir dir;
    const std::string path = dir.Write("GameCFG.vycfg", "old");
    std::string error;
    ASSERT_TRUE(Sys::WriteFileSafely(path, std::string("new settings"), &error)) << error;
    EXPECT_EQ(TestSupport::ReadFileBytes(path), "new settings");
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"GameCFG.vycfg"});
}

// A pipe under the name the temporary file once had: the write neither
// blocks nor touches it.
TEST(SafeFile, APipeUnderATemporaryNameNeitherBlocksTheWriteNorIsUsed)
{
    TestSupport::ScratchDir dir;
    const std::string path = dir.Write("GameCFG.vycfg", "old");
    const std::string pipe = path + ".tmp";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    auto write = std::async(std::launch::async, [&] { return Sys::WriteFileSafely(path, std::string("new")); });
    if (write.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Unblocks a writer stuck in the open of the pipe, so the test ends.
        const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        write.wait();
        if (reader >= 0) close(reader);
        FAIL() << "the write blocked on the pipe";
    }
    EXPECT_TRUE(write.get());
    EXPECT_EQ(TestSupport::ReadFileBytes(path), "new");
    struct stat info;
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe stays as it was";
}

// A link under the old temporary name: the write never reaches what it
// points at.
TEST(SafeFile, ALinkUnderATemporaryNameIsNeverFollowed)
{
    TestSupport::ScratchDir dir;
    const std::string victim = dir.Write("victim.txt", "the link's target");
    const std::string path = dir.Write("eternal.dat", "old");
    ASSERT_EQ(symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_TRUE(Sys::WriteFileSafely(path, std::string("records")));
    EXPECT_EQ(TestSupport::ReadFileBytes(victim), "the link's target");
    EXPECT_EQ(TestSupport::ReadFileBytes(path), "records");
    EXPECT_FALSE(fs::is_symlink(path));
}

// A file kept behind a link as the target itself, the program run from the
// data root's bin/. A link to a file inside the root (also through a second
// link) is written through: the temporary file is made beside the file it
// leads to and renamed over it, and the link stays. A link out of the root
// gives way to the new file; what it pointed at is never written. A link
// that leads nowhere or round in a loop fails the write and stays as it
// was, and nothing is made where it points.
TEST(SafeFile, ALinkIntoTheDataRootIsWrittenThroughAndStaysALink)
{
    TestSupport::ScratchDir root, elsewhere;
    root.Write("bin/.keep", "");
    const TestSupport::WorkingDir cwd(root / "bin");
    const std::string outside = elsewhere.Write("victim.txt", "someone else's file");
    root.Write("profiles/mine.vycfg", "old");
    ASSERT_EQ(symlink("mine.vycfg", (root / "profiles/current.vycfg").c_str()), 0);
    enum class Ends { WrittenThrough, Replaced, Refused };
    const struct {
        const char* what;
        std::string link;
        std::string pointsAt;
        Ends ends;
        std::string reached;   // the file that holds the new bytes
        int cause;
    } cases[] = {
        {"into the root", "GameCFG.vycfg", "profiles/mine.vycfg", Ends::WrittenThrough, root / "profiles/mine.vycfg",
         0},
        {"through a second link", "Second.vycfg", root / "profiles/current.vycfg", Ends::WrittenThrough,
         root / "profiles/mine.vycfg", 0},
        {"out of the root", "Out.vycfg", outside, Ends::Replaced, root / "Out.vycfg", 0},
        {"leading nowhere", "Gone.vycfg", "profiles/gone.vycfg", Ends::Refused, "", ENOENT},
        {"to itself", "Loop.vycfg", "Loop.vycfg", Ends::Refused, "", ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = root / c.link;
        ASSERT_EQ(symlink(c.pointsAt.c_str(), link.c_str()), 0);
        const std::string bytes = std::string("new ") + c.what;
        std::string error;
        errno = 0;
        const bool written = Sys::WriteFileSafely("..\\" + c.link, bytes, &error);
        const int cause = errno;
        EXPECT_EQ(written, c.ends != Ends::Refused) << error;
        EXPECT_EQ(fs::is_symlink(link), c.ends != Ends::Replaced);
        if (c.ends != Ends::Replaced) EXPECT_EQ(fs::read_symlink(link).string(), c.pointsAt) << "the link as it was";
        if (c.ends == Ends::Refused) {
            EXPECT_EQ(cause, c.cause);
            EXPECT_NE(error.find(c.link), std::string::npos) << error;
        } else {
            EXPECT_EQ(TestSupport::ReadFileBytes(c.reached), bytes);
        }
        EXPECT_EQ(TestSupport::ReadFileBytes(outside), "someone else's file");
        EXPECT_EQ(NamesIn(root / "profiles"), (std::set<std::string>{"current.vycfg", "mine.vycfg"}))
            << "no temporary file is left beside the target, and nothing is made where a broken link points";
    }
    EXPECT_EQ(NamesIn(root.Path()), (std::set<std::string>{"bin", "profiles", "GameCFG.vycfg", "Second.vycfg",
                                                            "Out.vycfg", "Gone.vycfg", "Loop.vycfg"}));

    // What a killed write through the link left beside the file it leads
    // to goes with the clean-up of the link's name.
    const std::string stale = "profiles/mine.vycfg.tmp-4194305-0123456789abcdef";
    root.Write(stale, "half");
    const Sys::StaleTemporaries done = Sys::RemoveStaleTemporaries("..\\GameCFG.vycfg");
    EXPECT_EQ(done.removed, 1u);
    EXPECT_FALSE(TestSupport::PathExistsForTest(root / stale));
}

TEST(SafeFile, AWriteThatFailsKeepsTheOldFileAndRemovesItsTemporaryFile)
{
    TestSupport::ScratchDir dir;
    const std::string path = dir.Write("GameCFG.vycfg", "old");
    // Files may not grow past 10 bytes while the write runs (as on a full disk).
    std::string error;
    bool written = true;
    {
        const TestSupport::FileSizeLimit disk(10);
        ASSERT_TRUE(disk.IsSet());
        written = Sys::WriteFileSafely(path, std::string(100, 'x'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(TestSupport::ReadFileBytes(path), "old");
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"GameCFG.vycfg"});
}

// Bytes made a block at a time reach the file in their order; a source
// that gives up abandons the write with its own words: the old file stays
// and no temporary file is left.
TEST(SafeFile, BlocksAreWrittenInOrderAndASourceThatFailsKeepsTheOldFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        bool fails;   // after the blocks
    };
    const Case cases[] = {
        {"three blocks", {"[INT]A = 1\n", std::string(70000, 'x'), "\nend\n"}, false},
        {"nothing", {}, false},
        {"fails after a block", {"[INT]A = 1\n"}, true},
        {"fails at once", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScratchDir dir;
        const std::string path = dir.Write("GameCFG.vycfg", "old");
        size_t next = 0;
        std::string error;
        errno = 0;
        const bool written = Sys::WriteFileSafely(
            path,
            [&](std::string& block, std::string& why) {
                if (next < c.blocks.size()) {
                    block = c.blocks[next++];
                    return true;
                }
                if (c.fails) why = "the source changed";
                return !c.fails;
            },
            &error);
        EXPECT_EQ(written, !c.fails);
        std::string whole;
        for (const std::string& block : c.blocks) whole += block;
        EXPECT_EQ(TestSupport::ReadFileBytes(path), c.fails ? "old" : whole);
        if (c.fails) {
            EXPECT_EQ(error, "the source changed");
            EXPECT_EQ(errno, EIO);
        }
        EXPECT_EQ(NamesIn(dir.Path()), std::set<std::string>{"GameCFG.vycfg"});
    }
}

TEST(SafeFile, ACopyAsideNeverReplacesAnEarlierCopy)
{
    TestSupport::ScratchDir dir;
    const std::string path = dir.Write("eternal.dat", "first");
    EXPECT_EQ(Sys::KeepFileAside(path, "damaged"), path + ".damaged");
    dir.Write("eternal.dat", "second");
    EXPECT_EQ(Sys::KeepFileAside(path, "damaged"), path + ".damaged1");
    EXPECT_EQ(TestSupport::ReadFileBytes(path + ".damaged"), "first");
    EXPECT_EQ(TestSupport::ReadFileBytes(path + ".damaged1"), "second");
    EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string>{"eternal.dat", "eternal.dat.damaged", "eternal.dat.damaged1"}));
}

// One scan of a folder removes the temporary files that killed writes of
// any of the named files left (names compared without regard to case), and
// nothing else; it tells how many went and how many stayed (a link, a
// folder), and where asked, under which name each named file is there.
TEST(SafeFile, OneScanRemovesTheStaleTemporariesOfEveryNamedFileAndNamesThePresentOnes)
{
    TestSupport::ScratchDir dir;
    const std::string gone = "4194305";   // above any process id
    const std::string tail = "-0123456789abcdef";
    const std::string removed[] = {
        "A.sav.tmp-" + gone + tail,
        "a.SAV.tmp-" + gone + tail,
        "B.sav.bak.tmp-" + gone + tail,
        "B.sav.tmp-" + std::to_string(getpid()) + tail,   // this process: none under way
    };
    const std::string kept[] = {
        "A.sav.tmp-1" + tail,               // a process that runs
        "D.sav.tmp-" + gone + tail,         // a file not named
        "A.sav.tmp-" + gone + "-0123",      // not a temporary name
        "A.sav.tmp.tmp-" + gone + tail,     // of "A.sav.tmp", not named
        "b.sav",                            // B.sav under another case; "B.sav" is there too
        "B.sav",
        "c.SAV",
        "notes.txt",
    };
    for (const std::string& name : removed) dir.Write(name, "half");
    for (const std::string& name : kept) dir.Write(name, "kept");
    fs::create_directory(dir / ("A.sav.tmp-" + gone + "-1111111111111111"));
    ASSERT_EQ(symlink((dir / "notes.txt").c_str(), (dir / ("B.sav.tmp-" + gone + "-2222222222222222")).c_str()), 0);

    std::vector<std::string> present;
    const Sys::StaleTemporaries done =
        Sys::RemoveStaleTemporaries(dir.Path(), {"A.sav", "B.sav", "C.sav", "A.sav.bak", "B.sav.bak"}, &present);
    EXPECT_EQ(done.removed, 4u);
    EXPECT_EQ(done.left, 2u) << "the folder and the link";
    std::set<std::string> left(std::begin(kept), std::end(kept));
    left.insert("A.sav.tmp-" + gone + "-1111111111111111");
    left.insert("B.sav.tmp-" + gone + "-2222222222222222");
    EXPECT_EQ(NamesIn(dir.Path()), left);
    EXPECT_EQ(TestSupport::ReadFileBytes(dir / "notes.txt"), "kept");
    EXPECT_EQ(present, (std::vector<std::string>{"", "B.sav", "c.SAV", "", ""}));

    // One file by its path: the same rule.
    dir.Write("GameCFG.vycfg.tmp-" + gone + tail, "half");
    const Sys::StaleTemporaries one = Sys::RemoveStaleTemporaries(dir / "gamecfg.VYCFG");
    EXPECT_EQ(one.removed, 1u);
    EXPECT_EQ(one.left, 0u);
    EXPECT_EQ(NamesIn(dir.Path()), left);
}

} // namespace
