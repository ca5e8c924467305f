#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "platform/ZipArchive.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::ScratchDir;

std::string ReadHandle(CPackFileSystem& fs, int32_t handle)
{
    std::string out(static_cast<size_t>(fs.GetSize(handle)), '\0');
    if (!out.empty()) out.resize(static_cast<size_t>(fs.Read(handle, &out[0], static_cast<int32_t>(out.size()))));
    return out;
}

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
    void SetUp() override
    {
        CZipWriter first;
        first.AddEntry("data\\GUI\\main.xml", "first archive");
        first.AddEntry("Data/Shared.txt", "from first");
        first.AddEntry("Data\\Loose.txt", "archive copy");
        first.AddEntry("Data\\Secret.txt", "hidden words", true, "Password16chars!");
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
    std::unique_ptr<TestSupport::WorkingDir> m_cwd;
    CPackFileSystem m_fs;
};

TEST_F(PackFileSystemTest, OpensArchiveEntryWhateverTheSeparatorAndCase)
{
    for (const char* path : {"../Data/gui/Main.xml", "..\\Data\\gui\\Main.xml", "..\\DATA/GUI\\MAIN.XML",
                             "../../elsewhere/../Data/gui/main.xml"})
        EXPECT_EQ(ReadPath(m_fs, path), "first archive") << path;
}

TEST_F(PackFileSystemTest, FirstListedArchiveWinsAndArchivesShadowLooseFiles)
{
    EXPECT_EQ(ReadPath(m_fs, "../Data/Shared.txt"), "from first");
    EXPECT_EQ(ReadPath(m_fs, "../Data/OnlySecond.txt"), "second only");
    EXPECT_EQ(ReadPath(m_fs, "../Data/Loose.txt"), "archive copy");
    EXPECT_TRUE(m_fs.FileExists("../data/loose.txt"));
}

TEST_F(PackFileSystemTest, FallsBackToTheDiskWithoutRegardToCase)
{
    EXPECT_EQ(ReadPath(m_fs, "../data/diskonly.txt"), "on the disk");
    EXPECT_FALSE(m_fs.FileExists("../data/diskonly.txt"));
    EXPECT_EQ(m_fs.GetFileSize("../Data/DiskOnly.TXT"), 11);
    EXPECT_EQ(m_fs.Open("../Data/Nothing.txt", "rb"), -1);
    // A drive path is looked up whole (not found) and then opened unchanged.
    EXPECT_EQ(m_fs.Open("C:\\Data\\DiskOnly.TXT", "rb"), -1);
}

TEST_F(PackFileSystemTest, DiskHandlesGiveTheirFile)
{
    const int32_t disk = m_fs.Open("../Data/DiskOnly.TXT", "rb");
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

TEST_F(PackFileSystemTest, WrongPasswordGivesAnEmptyHandleAndALogLine)
{
    CLogSystem log;
    m_fs.SetArchivePassword("not the password");
    const int32_t handle = m_fs.Open("../Data/Secret.txt", "rb");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(m_fs.GetSize(handle), 0);
    char byte;
    EXPECT_EQ(m_fs.Read(handle, &byte, 1), 0);
    m_fs.Close(handle);
    EXPECT_NE(TestSupport::ReadFileBytes(log.GetFileName()).find("Secret.txt"), std::string::npos);
    // Unencrypted entries of the same archive are not affected.
    EXPECT_EQ(ReadPath(m_fs, "../Data/Shared.txt"), "from first");
}

TEST_F(PackFileSystemTest, MemoryReadsStopAtTheEnd)
{
    const int32_t handle = m_fs.Open("../Data/Ten.bin", "rb");
    ASSERT_EQ(m_fs.GetSize(handle), 10);
    char buffer[8] = {};
    ASSERT_TRUE(m_fs.Seek(handle, 8, 0));
    EXPECT_EQ(m_fs.Read(handle, buffer, 5), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(m_fs.Read(handle, buffer, 5), 0);

    ASSERT_TRUE(m_fs.Seek(handle, 0, 2));   // how readers learn the size
    EXPECT_EQ(m_fs.Read(handle, buffer, 1), 0);
    ASSERT_TRUE(m_fs.Seek(handle, 3, 0));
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
    EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({0, 1, 2}));
    EXPECT_TRUE(m_fs.Close(a));
    EXPECT_EQ(m_fs.Open("../Data/Ten.bin", "rb"), 3);
}

TEST_F(PackFileSystemTest, UnknownHandlesChangeNothing)
{
    char byte;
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
    EXPECT_EQ(m_fs.GetArchiveCount(), 2u);
    EXPECT_EQ(ReadPath(m_fs, "../Data/Shared.txt"), "from first");
}

TEST_F(PackFileSystemTest, DamagedEntryGivesAnEmptyHandle)
{
    CZipWriter writer;
    writer.AddEntry("Data\\Damaged.txt", std::string(2000, 'z'));
    std::string bytes = writer.ToBytes();
    // Spoil the compressed data just after the local header and the name.
    const size_t data = 30 + std::string("Data\\Damaged.txt").size();
    for (size_t i = data; i < data + 8 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    m_dir.Write("damaged.pak", bytes);
    CPackFileSystem fs;
    ASSERT_TRUE(fs.AddArchive("../damaged.pak"));
    const int32_t handle = fs.Open("../Data/Damaged.txt", "rb");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(fs.GetSize(handle), 0);
}

TEST_F(PackFileSystemTest, RemoveArchiveUncoversTheNextOne)
{
    EXPECT_TRUE(m_fs.RemoveArchive("../first.pak"));
    EXPECT_FALSE(m_fs.RemoveArchive("../first.pak"));
    EXPECT_EQ(ReadPath(m_fs, "../Data/Shared.txt"), "from second");
    EXPECT_EQ(ReadPath(m_fs, "../Data/Loose.txt"), "disk copy");
}

TEST_F(PackFileSystemTest, ReadFileCopiesTheFirstBytes)
{
    char buffer[4] = {};
    EXPECT_TRUE(m_fs.ReadFile("../Data/Ten.bin", buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_TRUE(m_fs.ReadFile("../Data/DiskOnly.txt", buffer, 2));
    EXPECT_EQ(std::string(buffer, 2), "on");
    EXPECT_FALSE(m_fs.ReadFile("../Data/Nothing.txt", buffer, 2));
    EXPECT_EQ(m_fs.GetFileSize("../Data/Ten.bin"), 10);
    EXPECT_EQ(m_fs.GetFileSize("../Data/Nothing.txt"), 0);
}

TEST_F(PackFileSystemTest, WorkerReadsWhileTheMainThreadOpensAndCloses)
{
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
    stop = true;
    worker.join();
    EXPECT_GT(bytes.load(), 0);
    EXPECT_EQ(m_fs.GetOpenHandleCount(), 1u);
}

TEST(PackFileSystemPaths, EntryNameIsThePathAfterItsLastParentStep)
{
    EXPECT_EQ(CPackFileSystem::EntryNameOf("..\\Data\\gui\\Title.xml"), "Data\\gui\\Title.xml");
    EXPECT_EQ(CPackFileSystem::EntryNameOf("..\\..\\x\\..\\y.txt"), "y.txt");
    EXPECT_EQ(CPackFileSystem::EntryNameOf("Data\\a.txt"), "Data\\a.txt");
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
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("../GameCFG.vycfg"), b + "/GameCFG.vycfg");
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("..\\..\\x"), a + "\\x");
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("C:\\game\\x"), "C:\\game\\x");
    EXPECT_EQ(CPackFileSystem::MakeAbsolutePath("\\\\share\\x"), "\\\\share\\x");
}

TEST(PackFileSystemInstance, IsReachableOnlyDuringItsLife)
{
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
    dir.Write("GameData.dat", "// archives\r\n..\\one.pak\r\n\r\n../broken.pak extra columns\r\n..\\TWO.PAK\r\n");
    dir.Write("broken.pak", "not a zip");
    dir.Write("GameCFG.vycfg", "[STR]ArchivePassword = SettingPassword1\n");
    dir.Write("bin/.keep", "");
    TestSupport::WorkingDir cwd(dir / "bin");
    TestSupport::RecordedMessageBoxes boxes;

    CPackFileSystem fs;
    EXPECT_EQ(RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"), 2);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(ReadPath(fs, "../Data/Secret.txt"), "locked");
}

} // namespace
