/*
 * Exercises CPackFileSystem, which turns a path into an entry name, looks it up in the archives in
 * the order they were added, and goes to the disk only when none has it. The fixture gives
 * archives and loose files overlapping names with different contents, so the text read back tells
 * which source answered. Paths start with "../" because the working folder is bin/ below the data
 * root. Failed opens return -1 and leave their cause in GetLastError. Further tests cover size
 * limits, use from two threads, confinement to the data root, the path helpers and the archive
 * list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "platform/Path.h"
#include "platform/ZipArchive.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::ScratchDir;

// Reads from the handle's current position, so only a freshly opened handle gives the whole file.
// The handle must be valid, because the count from Read becomes the new string length and -1 would
// turn into a huge one. An empty file skips the read.
std::string ReadHandle(CPackFileSystem& fs, int32_t handle)
{
    std::string out(static_cast<size_t>(fs.GetSize(handle)), '\0');
    if (!out.empty()) out.resize(static_cast<size_t>(fs.Read(handle, &out[0], static_cast<int32_t>(out.size()))));
    return out;
}

// The "<missing>" marker keeps a failed open apart from an empty file. The handle is closed here,
// so callers leave none behind.
std::string ReadPath(CPackFileSystem& fs, const std::string& path)
{
    const int32_t handle = fs.Open(path, "rb");
    if (handle < 0) return "<missing>";
    std::string out = ReadHandle(fs, handle);
    fs.Close(handle);
    return out;
}

// A data root with bin/ as the working folder, two archives and loose files.
class PackFileSystemTest : public testing::Test {
protected:
    // The order counts: the files and bin/ must exist before bin/ becomes the working folder, and
    // that must happen before AddArchive, whose paths are relative to it. Entry names mix case and
    // separators on purpose.
    void SetUp() override
    {
        CZipWriter first;
        first.AddEntry("data\\GUI\\main.xml", "first archive");
        first.AddEntry("Data/Shared.txt", "from first");
        first.AddEntry("Data\\Loose.txt", "archive copy");
        first.AddEntry("Data\\Secret.txt", "hidden words", true, "Password16chars!");
        // The false stores the ten digits without deflating them. Each digit equals its offset, so
        // a byte read back shows the position it came from.
        first.AddEntry("Data\\Ten.bin", "0123456789", false);
        first.Save(m_dir / "first.pak");

        CZipWriter second;
        second.AddEntry("Data\\Shared.txt", "from second");
        second.AddEntry("Data\\OnlySecond.txt", "second only");
        second.Save(m_dir / "second.pak");

        m_dir.Write("Data/Loose.txt", "disk copy");
        m_dir.Write("Data/DiskOnly.TXT", "on the disk");
        m_dir.Write("bin/log/.keep", "");
        m_cwd.reset(new TestSupport::WorkingDir(m_dir / "bin"));

        ASSERT_TRUE(m_fs.AddArchive("../first.pak"));
        ASSERT_TRUE(m_fs.AddArchive("..\\second.pak"));
        m_fs.SetArchivePassword("Password16chars!");
    }

    ScratchDir m_dir;
    // Held by pointer because bin/ is only made in SetUp, so the working folder cannot be entered
    // when the members are constructed.
    std::unique_ptr<TestSupport::WorkingDir> m_cwd;
    CPackFileSystem m_fs;
};

TEST_F(PackFileSystemTest, OpensArchiveEntryWhateverTheSeparatorAndCase)
{
    // In the last path the parent step stands in the middle. Everything up to the last ".." is
    // dropped, so "elsewhere" plays no part in the lookup.
    for (const char* path : {"../Data/gui/Main.xml", "..\\Data\\gui\\Main.xml", "..\\DATA/GUI\\MAIN.XML",
                             "../../elsewhere/../Data/gui/main.xml"})
        EXPECT_EQ(ReadPath(m_fs, path), "first archive") << path;
}

TEST_F(PackFileSystemTest, FirstListedArchiveWinsAndArchivesShadowLooseFiles)
{
    EXPECT_EQ(ReadPath(m_fs, "../Data/Shared.txt"), "from first");
    EXPECT_EQ(ReadPath(m_fs, "../Data/OnlySecond.txt"), "second only");
    // Loose.txt is both in the first archive and on the disk with different text, so this answer
    // proves that the archive is asked first.
    EXPECT_EQ(ReadPath(m_fs, "../Data/Loose.txt"), "archive copy");
    EXPECT_TRUE(m_fs.FileExists("../data/loose.txt"));
}

TEST_F(PackFileSystemTest, FallsBackToTheDiskWithoutRegardToCase)
{
    EXPECT_EQ(ReadPath(m_fs, "../data/diskonly.txt"), "on the disk");
    // FileExists speaks for archive entries only: it is false here although Open has just found
    // the file on the disk.
    EXPECT_FALSE(m_fs.FileExists("../data/diskonly.txt"));
    EXPECT_EQ(m_fs.GetFileSize("../Data/DiskOnly.TXT"), 11);
    EXPECT_EQ(m_fs.Open("../Data/Nothing.txt", "rb"), -1);
    // A drive path is looked up whole (not found) and then opened unchanged.
    EXPECT_EQ(m_fs.Open("C:\\Data\\DiskOnly.TXT", "rb"), -1);
}

TEST_F(PackFileSystemTest, DiskHandlesGiveTheirFile)
{
    const int32_t disk = m_fs.Open("../Data/DiskOnly.TXT", "rb");
    // Despite its name, Loose.txt is served from the archive, so its handle has no file behind it
    // and GetFile gives null.
    const int32_t memory = m_fs.Open("../Data/Loose.txt", "rb");
    EXPECT_NE(m_fs.GetFile(disk), nullptr);
    EXPECT_EQ(m_fs.GetFile(memory), nullptr);
    EXPECT_TRUE(m_fs.Close(disk));
    EXPECT_TRUE(m_fs.Close(memory));
}

TEST_F(PackFileSystemTest, EncryptedEntryOpensWithThePasswordFromTheSettings)
{
    EXPECT_EQ(ReadPath(m_fs, "../Data/Secret.txt"), "hidden words");
}

TEST_F(PackFileSystemTest, WrongPasswordFailsTheOpenWithTheCauseInTheLog)
{
    // The log must exist before the open fails, since the test then looks for the same error text
    // in its file.
    CLogSystem log;
    m_fs.SetArchivePassword("not the password");
    EXPECT_EQ(m_fs.Open("../Data/Secret.txt", "rb"), -1);
    const std::string error = m_fs.GetLastError();
    EXPECT_NE(error.find("Data\\Secret.txt"), std::string::npos) << error;
    EXPECT_NE(error.find("first.pak"), std::string::npos) << error;
    EXPECT_NE(error.find("password"), std::string::npos) << error;
    EXPECT_NE(TestSupport::ReadFileBytes(log.GetFileName()).find(error), std::string::npos);
    // The archive decides the name: no fall-back to a loose file.
    m_dir.Write("Data/Secret.txt", "loose");
    EXPECT_EQ(ReadPath(m_fs, "../Data/Secret.txt"), "<missing>");
    // Unencrypted entries of the same archive are not affected.
    EXPECT_EQ(ReadPath(m_fs, "../Data/Shared.txt"), "from first");
}

TEST_F(PackFileSystemTest, MemoryReadsStopAtTheEnd)
{
    const int32_t handle = m_fs.Open("../Data/Ten.bin", "rb");
    ASSERT_EQ(m_fs.GetSize(handle), 10);
    char buffer[8] = {};
    // The third argument works as in fseek: 0 counts from the start, 1 from the current position,
    // 2 from the end. From offset 8 of 10 bytes, a read of 5 yields 2, and the next one 0.
    ASSERT_TRUE(m_fs.Seek(handle, 8, 0));
    EXPECT_EQ(m_fs.Read(handle, buffer, 5), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(m_fs.Read(handle, buffer, 5), 0);

    ASSERT_TRUE(m_fs.Seek(handle, 0, 2));   // how readers learn the size
    EXPECT_EQ(m_fs.Read(handle, buffer, 1), 0);
    ASSERT_TRUE(m_fs.Seek(handle, 3, 0));
    // Relative to the position just set: 3 + 2 = 5, so the next byte is '5' and the position
    // becomes 6.
    ASSERT_TRUE(m_fs.Seek(handle, 2, 1));
    EXPECT_EQ(m_fs.Read(handle, buffer, 1), 1);
    EXPECT_EQ(buffer[0], '5');
    // Seeking outside the entry keeps reads inside it.
    ASSERT_TRUE(m_fs.Seek(handle, -100, 1));
    EXPECT_EQ(m_fs.Read(handle, buffer, 1), 1);
    EXPECT_EQ(buffer[0], '0');
    m_fs.Close(handle);
}

TEST_F(PackFileSystemTest, HandleIdsAreNeverReused)
{
    const int32_t a = m_fs.Open("../Data/Ten.bin", "rb");
    const int32_t b = m_fs.Open("../Data/Ten.bin", "rb");
    const int32_t c = m_fs.Open("../Data/DiskOnly.txt", "rb");
    // Archive and disk handles draw from one counter, and opening the same entry twice gives two
    // handles.
    EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({0, 1, 2}));
    EXPECT_TRUE(m_fs.Close(a));
    // Handle 0 is free again, yet the next id is 3, so an old id kept by a caller cannot come to
    // mean another file.
    EXPECT_EQ(m_fs.Open("../Data/Ten.bin", "rb"), 3);
}

TEST_F(PackFileSystemTest, UnknownHandlesChangeNothing)
{
    char byte;
    // Each call has its own answer for an unknown handle: -1 from Read, 0 from GetSize, null from
    // GetFile and false from Seek and Close.
    EXPECT_EQ(m_fs.Read(42, &byte, 1), -1);
    EXPECT_FALSE(m_fs.Seek(42, 0, 0));
    EXPECT_EQ(m_fs.GetSize(42), 0);
    EXPECT_EQ(m_fs.GetFile(42), nullptr);
    EXPECT_FALSE(m_fs.Close(42));
}

TEST_F(PackFileSystemTest, ArchiveThatDoesNotOpenIsReportedAndDropped)
{
    TestSupport::RecordedMessageBoxes boxes;
    m_dir.Write("broken.pak", "this is not a zip archive at all");
    EXPECT_FALSE(m_fs.AddArchive("../broken.pak"));
    EXPECT_FALSE(m_fs.AddArchive("../missing.pak"));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_FALSE(boxes.Boxes()[0].text.empty());
    // The two archives are the fixture's own. Neither the broken nor the missing one leaves an
    // entry in the list.
    EXPECT_EQ(m_fs.GetArchiveCount(), 2u);
    EXPECT_EQ(ReadPath(m_fs, "../Data/Shared.txt"), "from first");
}

// Sets the uncompressed size in the local and the central header of the
// first entry of a one-entry archive.
void SetStatedSize(std::string& bytes, uint32_t size)
{
    auto put = [&bytes, size](size_t at) {
        // Zip fields are little-endian, lowest byte first: a size of 10 is written as 0A 00 00 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    // The archive starts with the local header of its first entry, where the uncompressed size is
    // at offset 22. In the central header the same field is at offset 24.
    put(22);
    const size_t central = bytes.find("PK\x01\x02");
    // A failed ASSERT returns from this function only, which is why it has to be void; the calling
    // test goes on.
    ASSERT_NE(central, std::string::npos);
    put(central + 24);
}

TEST_F(PackFileSystemTest, EntriesThatCannotBeReadWholeFailTheOpenWithTheirCause)
{
    struct Case {
        const char* name;
        std::string data;
        bool deflate;
        uint32_t statedSize;   // 0: the truth
        const char* cause;
    };
    // The stated sizes aim at different checks. 3.75 GiB is refused for its size alone, while 200
    // MiB passes that check and fails because only 100 bytes are there. 0xFFFFFFFE is the largest
    // plain size, as 0xFFFFFFFF marks a zip64 entry. With 10 stated for 3000, the unpacked data
    // runs past what the header promised.
    const Case cases[] = {
        {"damaged data", std::string(2000, 'z'), true, 0, "cannot be read"},
        {"3.75 GiB stated for 100 bytes", std::string(100, 'a'), false, 0xF0000000u, "more than"},
        {"4 GiB stated for 100 deflated bytes", std::string(100, 'a'), true, 0xFFFFFFFEu, "more than"},
        {"200 MiB stated for 100 bytes", std::string(100, 'a'), false, 200u << 20, "cannot be read"},
        {"10 bytes stated for 3000", std::string(3000, 'b'), true, 10, "holds more than 10"},
        {"unknown compression method", std::string(100, 'c'), true, 0, "compression method is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZipWriter writer;
        writer.AddEntry("Data\\Bad.txt", c.data, c.deflate);
        // The writer produces a well-formed archive in memory, and each case then spoils its bytes
        // before they reach the disk.
        std::string bytes = writer.ToBytes();
        if (c.statedSize) SetStatedSize(bytes, c.statedSize);
        if (std::string(c.name) == "unknown compression method") {
            // The compression method is at offset 8 of the local header and offset 10 of the
            // central one. Both are changed alike, to 0x4641, so the two headers still agree.
            bytes[8] = bytes[bytes.find("PK\x01\x02") + 10] = 'A';
            bytes[9] = bytes[bytes.find("PK\x01\x02") + 11] = 'F';
        }
        if (std::string(c.name) == "damaged data") {
            // Spoil the compressed data just after the local header and the name.
            const size_t data = 30 + std::string("Data\\Bad.txt").size();
            for (size_t i = data; i < data + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        }
        m_dir.Write("bad.pak", bytes);
        CPackFileSystem fs;
        // Adding the archive succeeds in each case, because the fault lies in the entry and shows
        // only when that is read.
        ASSERT_TRUE(fs.AddArchive("../bad.pak"));
        EXPECT_EQ(fs.Open("../Data/Bad.txt", "rb"), -1);
        EXPECT_NE(fs.GetLastError().find(c.cause), std::string::npos) << fs.GetLastError();
        std::string whole;
        EXPECT_FALSE(fs.ReadWholeFile("../Data/Bad.txt", whole));
        char buffer[8];
        EXPECT_FALSE(fs.ReadFile("../Data/Bad.txt", buffer, sizeof(buffer)));
        // A stated size of 0xF0000000 would be -268435456 as a signed 32-bit number, so the size
        // given to callers must not be a plain cast of the field.
        EXPECT_GE(fs.GetFileSize("../Data/Bad.txt"), 0);
    }
}

TEST_F(PackFileSystemTest, FilesOverTheSizeLimitAreRefused)
{
    CZipWriter writer;
    writer.AddEntry("Data\\Big.txt", std::string(5000, 'z'));   // a few dozen bytes deflated
    writer.AddEntry("Data\\Small.txt", std::string(1000, 's'));
    writer.Save(m_dir / "big.pak");
    m_dir.Write("Data/BigLoose.txt", std::string(5000, 'l'));
    CPackFileSystem fs;
    ASSERT_TRUE(fs.AddArchive("../big.pak"));
    fs.SetSizeLimit(4096);
    // The limit counts unpacked bytes: 5000 is over 4096 even though the deflated entry is tiny,
    // while the 1000 bytes of Small.txt pass.
    EXPECT_EQ(fs.Open("../Data/Big.txt", "rb"), -1);
    EXPECT_NE(fs.GetLastError().find("more than the 4096"), std::string::npos) << fs.GetLastError();
    EXPECT_EQ(ReadPath(fs, "../Data/Small.txt"), std::string(1000, 's'));
    std::string whole;
    EXPECT_FALSE(fs.ReadWholeFile("../Data/BigLoose.txt", whole));
    EXPECT_NE(fs.GetLastError().find("BigLoose.txt"), std::string::npos) << fs.GetLastError();
    // The limit applies at the time of each read, so raising it lets the same file through without
    // adding anything again.
    fs.SetSizeLimit(CPackFileSystem::kDefaultSizeLimit);
    EXPECT_TRUE(fs.ReadWholeFile("../Data/BigLoose.txt", whole));
    EXPECT_EQ(whole.size(), 5000u);
}

TEST_F(PackFileSystemTest, OnlyRegularFilesOpenFromTheDisk)
{
    m_dir.Write("Data/Folder/inside.txt", "x");
    // Makes a named pipe, which has a path like a file but no contents of its own. mkfifo returns
    // 0 on success.
    ASSERT_EQ(mkfifo((m_dir / "Data/Pipe.txt").c_str(), 0600), 0);
    EXPECT_EQ(m_fs.Open("../Data/Folder", "rb"), -1);
    EXPECT_NE(m_fs.GetLastError().find("folder"), std::string::npos) << m_fs.GetLastError();
    std::string whole;
    EXPECT_FALSE(m_fs.ReadWholeFile("../Data/Folder", whole));
    EXPECT_EQ(m_fs.GetFileSize("../Data/Folder"), 0);
    // A pipe without a writer would block a plain open for ever.
    EXPECT_EQ(m_fs.Open("../Data/Pipe.txt", "rb"), -1);
    EXPECT_NE(m_fs.GetLastError().find("not a regular file"), std::string::npos) << m_fs.GetLastError();
    // Opening a pipe for writing would wait for a reader just as a read waits for a writer, so
    // this mode has to be refused as well.
    EXPECT_EQ(m_fs.Open("../Data/Pipe.txt", "wb"), -1);
    EXPECT_EQ(m_fs.Open("../Data/Missing.txt", "rb"), -1);
    EXPECT_NE(m_fs.GetLastError().find("Missing.txt"), std::string::npos) << m_fs.GetLastError();
}

TEST_F(PackFileSystemTest, RemoveArchiveUncoversTheNextOne)
{
    EXPECT_TRUE(m_fs.RemoveArchive("../first.pak"));
    // A second removal finds nothing to remove and returns false.
    EXPECT_FALSE(m_fs.RemoveArchive("../first.pak"));
    // Each name falls to its next source: Shared.txt to the second archive, and Loose.txt, which
    // that one lacks, to the disk.
    EXPECT_EQ(ReadPath(m_fs, "../Data/Shared.txt"), "from second");
    EXPECT_EQ(ReadPath(m_fs, "../Data/Loose.txt"), "disk copy");
}

TEST_F(PackFileSystemTest, ReadFileCopiesTheFirstBytes)
{
    char buffer[4] = {};
    EXPECT_TRUE(m_fs.ReadFile("../Data/Ten.bin", buffer, 4));
    // ReadFile copies just the bytes asked for and adds no terminator, so the string is built with
    // an explicit length.
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_TRUE(m_fs.ReadFile("../Data/DiskOnly.txt", buffer, 2));
    EXPECT_EQ(std::string(buffer, 2), "on");
    EXPECT_FALSE(m_fs.ReadFile("../Data/Nothing.txt", buffer, 2));
    EXPECT_EQ(m_fs.GetFileSize("../Data/Ten.bin"), 10);
    // A missing file gives 0, the same as an empty one, so the size cannot tell them apart.
    EXPECT_EQ(m_fs.GetFileSize("../Data/Nothing.txt"), 0);
}

TEST_F(PackFileSystemTest, WorkerReadsWhileTheMainThreadOpensAndCloses)
{
    // This handle stays open throughout. The worker uses it while the main thread adds and removes
    // other handles, so the table of handles is shared between the threads.
    const int32_t streamed = m_fs.Open("../Data/Ten.bin", "rb");
    std::atomic<bool> stop{false};
    std::atomic<int> bytes{0};
    std::thread worker([&] {
        char buffer[4];
        while (!stop) {
            m_fs.Seek(streamed, 0, 0);
            bytes += m_fs.Read(streamed, buffer, 4);
        }
    });
    // Keep opening and closing until the worker has been through a few reads
    // too, however the threads are scheduled.
    for (int i = 0; i < 300 || bytes.load() < 400; ++i) m_fs.Close(m_fs.Open("../Data/Shared.txt", "rb"));
    // Must be set before join, or the worker would never leave its loop.
    stop = true;
    worker.join();
    EXPECT_GT(bytes.load(), 0);
    // Only the streamed handle is left, so each handle opened in the loop was really released.
    EXPECT_EQ(m_fs.GetOpenHandleCount(), 1u);
}

// Once confined, no path of the data (a registry entry, say) reads or
// writes a file outside the data root; archive entries stay reachable.
TEST_F(PackFileSystemTest, AConfinedFileSystemReadsNothingOutsideTheDataRoot)
{
    TestSupport::ScratchDir outside;
    const std::string secret = outside.Write("secret.txt", "not the game's");
    // The link's own path lies inside the data root but its target does not, so the check has to
    // follow links and not just compare path text.
    ASSERT_EQ(symlink(secret.c_str(), (m_dir / "Data/link.txt").c_str()), 0);
    m_fs.SetDataRoot(Sys::DataRoot());
    // Surplus parent steps at the file system root stay there, so eight of them followed by the
    // absolute path lead to the secret file from any folder up to eight levels deep.
    const std::string eightUp = "../../../../../../../.." + secret;
    for (const std::string& path : {eightUp, secret, std::string("../Data/link.txt")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_fs.Open(path, "rb"), -1);
        EXPECT_NE(m_fs.GetLastError().find("outside the data root"), std::string::npos) << m_fs.GetLastError();
        std::string bytes;
        EXPECT_FALSE(m_fs.ReadWholeFile(path, bytes));
        EXPECT_EQ(m_fs.GetFileSize(path), 0);
    }
    // One step up from the scratch folder, which is the data root, is already outside. The mode
    // "w" would create the file if the open went through.
    EXPECT_EQ(m_fs.Open(m_dir / "../escape.txt", "w"), -1) << "nothing is written outside either";
    EXPECT_EQ(ReadPath(m_fs, "../Data/DiskOnly.txt"), "on the disk");
    EXPECT_EQ(ReadPath(m_fs, "../Data/gui/Main.xml"), "first archive");
}

TEST_F(PackFileSystemTest, AMemoryFailureNamesTheFileReadLast)
{
    // The text read is not needed; the call is made so that the path is remembered. It is kept as
    // the caller wrote it, not made absolute.
    ReadPath(m_fs, "../Data/DiskOnly.txt");
    EXPECT_EQ(LastFileOpened(), "../Data/DiskOnly.txt");
    EXPECT_EQ(MemoryFailureMessage(), "The program ran out of memory while reading \"../Data/DiskOnly.txt\"");
}

TEST(PackFileSystemPaths, EntryNameIsThePathAfterItsLastParentStep)
{
    EXPECT_EQ(CPackFileSystem::EntryNameOf("..\\Data\\gui\\Title.xml"), "Data\\gui\\Title.xml");
    EXPECT_EQ(CPackFileSystem::EntryNameOf("..\\..\\x\\..\\y.txt"), "y.txt");
    EXPECT_EQ(CPackFileSystem::EntryNameOf("Data\\a.txt"), "Data\\a.txt");
    // Nothing follows the parent step, so the entry name is empty.
    EXPECT_EQ(CPackFileSystem::EntryNameOf(".."), "");
}

TEST(PackFileSystemPaths, MakesPathsAbsoluteAgainstTheWorkingFolder)
{
    ScratchDir dir;
    dir.Write("a/b/bin/.keep", "");
    TestSupport::WorkingDir cwd(dir / "a/b/bin");
    const std::string bin = CPackFileSystem::ToBackslashes(dir / "a/b/bin");
    const std::string b = CPackFileSystem::ToBackslashes(dir / "a/b");
    const std::string a = CPackFileSystem::ToBackslashes(dir / "a");
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("x.txt"), bin + "\\x.txt");
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("..\\GameCFG.vycfg"), b + "\\GameCFG.vycfg");
    // Only the join with the working folder is worked out: one leading ".." removes bin, and the
    // separator after it stays as given, here a slash after a backslashed folder.
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("../GameCFG.vycfg"), b + "/GameCFG.vycfg");
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("..\\..\\x"), a + "\\x");
    // A path with a drive letter or a share name is already absolute and comes back unchanged.
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("C:\\game\\x"), "C:\\game\\x");
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("\\\\share\\x"), "\\\\share\\x");
}

TEST(PackFileSystemInstance, IsReachableOnlyDuringItsLife)
{
    // A plain TEST is used because the fixture would hold a file system of its own, and this
    // pointer must be null before one is built.
    EXPECT_EQ(GetPackFileSystem(), nullptr);
    {
        CPackFileSystem fs;
        EXPECT_EQ(GetPackFileSystem(), &fs);
    }
    EXPECT_EQ(GetPackFileSystem(), nullptr);
}

TEST(ArchiveList, RegistersArchivesInOrderWithThePasswordFromTheSettings)
{
    ScratchDir dir;
    CZipWriter first;
    first.AddEntry("Data\\Secret.txt", "locked", true, "SettingPassword1");
    first.Save(dir / "one.pak");
    CZipWriter second;
    second.AddEntry("Data\\Secret.txt", "second");
    second.Save(dir / "two.pak");
    // The list mixes what the parser must cope with: a comment, an empty line, CRLF endings, extra
    // columns after a path, and an archive name whose case differs from the file on the disk.
    dir.Write("GameData.dat", "// archives\r\n..\\one.pak\r\n\r\n../broken.pak extra columns\r\n..\\TWO.PAK\r\n");
    dir.Write("broken.pak", "not a zip");
    dir.Write("GameCFG.vycfg", "[STR]ArchivePassword = SettingPassword1\n");
    dir.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(dir / "bin");
    TestSupport::RecordedMessageBoxes boxes;

    CPackFileSystem fs;
    // Three archives are listed and broken.pak is no zip, so 2 are registered and one message box
    // appears. The list goes on after the failure.
    EXPECT_EQ(RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"), 2);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // Both archives hold Data\Secret.txt. Getting "locked" shows that the first listed one wins
    // and that the password was taken from the settings file.
    EXPECT_EQ(ReadPath(fs, "../Data/Secret.txt"), "locked");
}

} // namespace
