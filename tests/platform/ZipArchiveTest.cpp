/*
 * Builds zip archives in memory or on disk with CZipWriter and reads them back with CZipArchive.
 * Reading follows one path: a name is looked up to get an index, the index gives the header and
 * opens the entry, and the data is then read piece by piece until a read returns zero. Lookup and
 * opening report failure by their return value, while a broken archive or broken data throws
 * CZipException. The writer tests look at the raw bytes instead, at offsets fixed by the zip
 * format.
 */
#include "platform/ZipArchive.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kPassword = "Zq7#pL2vWx9!mN4k";

// Reads a little-endian value, as zip headers store them: the bytes 01 00 give 1. The casts to
// unsigned char keep a byte of 0x80 or more from being widened as a negative number.
uint16_t Read16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// A text long and repetitive enough that deflate really shrinks it.
std::string TableText()
{
    std::string text;
    for (int row = 0; row < 200; ++row) {
        // Each row is 23 bytes long, so the text has 4600.
        text += std::to_string(1000 + row) + "\tSword\t15\t// note\r\n";
    }
    return text;
}

// Reads an opened entry in small pieces, as the pack file system's callers may.
std::string ReadAll(CZipArchive& zip)
{
    std::string data;
    // An odd size that does not divide the 4600 bytes of TableText, so the last piece is a partial
    // one.
    char buffer[97];
    // Zero ends the loop. Damaged data does not look like the end: it throws, and the exception
    // passes through to the caller.
    while (uint32_t count = zip.ReadFile(buffer, sizeof(buffer))) {
        data.append(buffer, count);
    }
    return data;
}

// Reads the entry the way the pack file system does.
std::string Extract(CZipArchive& zip, const std::string& name)
{
    // The checks here are EXPECT and not ASSERT because the function returns a value, and ASSERT
    // works only in void functions.
    const uint16_t index = zip.FindFile(name);
    EXPECT_NE(index, CZipArchive::kFileNotFound) << name;
    CZipFileHeader header;
    EXPECT_TRUE(zip.GetFileInfo(index, header)) << name;
    // The password has to be set before OpenFile, which already tests it against the entry's
    // encryption header.
    if (header.IsEncrypted()) {
        zip.SetPassword(kPassword);
    }
    EXPECT_TRUE(zip.OpenFile(index)) << name;
    std::string data = ReadAll(zip);
    zip.CloseFile();
    EXPECT_EQ(data.size(), header.uncompressedSize) << name;
    return data;
}

const std::string kGbkName = "Data\\\xB5\xD8\xCD\xBC\\\xBF\xAA\xCA\xBC.txt";   // Data\地图\开始.txt

class ZipArchiveTest : public testing::Test {
protected:
    // The order of the entries matters: the tests expect Main.xml at index 0, Role.txt at 1, the
    // lower-case main.xml at 5 and seven entries in all. A new entry belongs at the end, and the
    // counts have to follow.
    void SetUp() override
    {
        CZipWriter writer;
        writer.AddEntry("Data/gui/Main.xml", "<Window/>", false);
        writer.AddEntry("Data\\Table\\Role.txt", TableText(), true);
        writer.AddEntry("Data/Lua/Story.out", TableText(), true, kPassword);
        writer.AddEntry("Data/Lua/Plain.out", "stored secret", false, kPassword);
        writer.AddEntry(kGbkName, "gbk", false);
        writer.AddEntry("data/gui/main.xml", "shadowed", false);
        writer.AddEntry("Empty.txt", "", true);
        m_path = m_dir / "ZOLTData.pak";
        // ASSERT leaves SetUp here, so Open is not tried on a file that was not written.
        ASSERT_TRUE(writer.Save(m_path));
        m_zip.Open(m_path);
    }

    TestSupport::ScratchDir m_dir;
    std::string m_path;
    // Declared after m_dir and therefore destroyed before it.
    CZipArchive m_zip;
};

} // namespace

TEST_F(ZipArchiveTest, StoredDeflatedAndEncryptedEntriesReadBack)
{
    ASSERT_TRUE(m_zip.IsOpen());
    EXPECT_EQ(m_zip.GetCount(), 7u);
    EXPECT_EQ(Extract(m_zip, "Data\\gui\\Main.xml"), "<Window/>");
    EXPECT_EQ(Extract(m_zip, "Data\\Table\\Role.txt"), TableText());
    EXPECT_EQ(Extract(m_zip, "Data\\Lua\\Story.out"), TableText());
    EXPECT_EQ(Extract(m_zip, "Data\\Lua\\Plain.out"), "stored secret");
    EXPECT_EQ(Extract(m_zip, "Empty.txt"), "");
}

TEST_F(ZipArchiveTest, HeadersTellSizesAndEncryption)
{
    CZipFileHeader header;
    ASSERT_TRUE(m_zip.GetFileInfo(m_zip.FindFile("data\\table\\role.txt"), header));
    // The header gives the name as the archive spells it, not as the lookup did.
    EXPECT_EQ(header.name, "Data\\Table\\Role.txt");
    EXPECT_EQ(header.uncompressedSize, TableText().size());
    EXPECT_LT(header.compressedSize, header.uncompressedSize);
    EXPECT_FALSE(header.IsEncrypted());

    ASSERT_TRUE(m_zip.GetFileInfo(m_zip.FindFile("data\\lua\\plain.out"), header));
    EXPECT_TRUE(header.IsEncrypted());
    EXPECT_EQ(header.uncompressedSize, 13u);
    // This entry is stored without compression, so the difference is exactly the 12 bytes of that
    // header: 25 against 13.
    EXPECT_EQ(header.compressedSize, 13u + 12u) << "the encryption header is part of the stored data";

    EXPECT_FALSE(m_zip.GetFileInfo(CZipArchive::kFileNotFound, header));
    // The indices run from 0 to 6, so 7 is the first one past the end.
    EXPECT_FALSE(m_zip.GetFileInfo(7, header));
}

TEST_F(ZipArchiveTest, LookupIgnoresCaseAndSeparatorAndGivesTheFirstEntry)
{
    const struct {
        const char* name;
        uint16_t index;
    } cases[] = {
        {"Data\\gui\\Main.xml", 0},
        {"data/GUI/MAIN.XML", 0},
        {"DATA\\GUI/main.xml", 0},
        {"data/table/ROLE.TXT", 1},
        {"Data\\gui", CZipArchive::kFileNotFound},
        {"\\Data\\gui\\Main.xml", CZipArchive::kFileNotFound},
        {"Main.xml", CZipArchive::kFileNotFound},
        {"", CZipArchive::kFileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole path has to match: a folder, a bare file name or a leading separator finds
        // nothing. "data/GUI/MAIN.XML" fits entries 0 and 5, and the first one wins.
        EXPECT_EQ(m_zip.FindFile(c.name), c.index);
    }
}

TEST_F(ZipArchiveTest, CaseSensitiveLookupNormalisesOnlyTheSeparator)
{
    EXPECT_EQ(m_zip.FindFile("Data/gui/Main.xml", true), 0);
    // With case respected, the entry that is otherwise hidden behind index 0 can be reached.
    EXPECT_EQ(m_zip.FindFile("data\\gui\\main.xml", true), 5);
    EXPECT_EQ(m_zip.FindFile("DATA\\GUI\\MAIN.XML", true), CZipArchive::kFileNotFound);
}

TEST_F(ZipArchiveTest, GbkEntryNamesStayBytes)
{
    const uint16_t index = m_zip.FindFile(kGbkName);
    ASSERT_NE(index, CZipArchive::kFileNotFound);
    CZipFileHeader header;
    ASSERT_TRUE(m_zip.GetFileInfo(index, header));
    EXPECT_EQ(header.name, kGbkName);
    // Case is ignored for the ASCII letters, as in ".TXT", while the GBK bytes have to match as
    // they are.
    EXPECT_EQ(m_zip.FindFile("data/\xB5\xD8\xCD\xBC/\xBF\xAA\xCA\xBC.TXT"), index);
    EXPECT_EQ(Extract(m_zip, kGbkName), "gbk");
}

TEST_F(ZipArchiveTest, WrongPasswordFailsCleanly)
{
    const uint16_t index = m_zip.FindFile("Data\\Lua\\Story.out");
    const uint16_t plain = m_zip.FindFile("Data\\Lua\\Plain.out");
    // Traditional encryption checks only one byte of the header, so about one
    // wrong password in a hundred opens and must fail while reading instead.
    int opened = 0;
    // Two entries with 1000 passwords make 2000 attempts. If one in 256 passes the single-byte
    // check, about eight of them open, enough to reach the read path.
    for (int i = 0; i < 1000; ++i) {
        // One entry is deflated and the other stored. Wrongly decrypted bytes may break a deflate
        // stream, but stored data has no structure to break, so its checksum has to tell.
        for (uint16_t entry : {index, plain}) {
            m_zip.SetPassword("wrong" + std::to_string(i));
            if (!m_zip.OpenFile(entry)) {
                continue;
            }
            ++opened;
            EXPECT_THROW(ReadAll(m_zip), CZipException) << "password wrong" << i << " entry " << entry;
            // The entry is closed after the exception too, before the next attempt opens one.
            m_zip.CloseFile();
        }
    }
    EXPECT_GT(opened, 0) << "the read path was never reached";
    // The archive is still usable afterwards.
    EXPECT_EQ(Extract(m_zip, "Data\\Lua\\Story.out"), TableText());
}

TEST_F(ZipArchiveTest, EncryptedEntryWithoutPasswordDoesNotOpen)
{
    m_zip.SetPassword("");
    // The cipher checks one byte of its header, so an empty password is
    // refused at open or, one time in 256, while reading.
    if (m_zip.OpenFile(m_zip.FindFile("Data\\Lua\\Story.out"))) {
        EXPECT_THROW(ReadAll(m_zip), CZipException);
        m_zip.CloseFile();
    }
    // The result of a failed lookup may be passed straight on: it is refused and does not throw.
    EXPECT_FALSE(m_zip.OpenFile(CZipArchive::kFileNotFound));
    char byte;
    // The same zero as at the end of an entry, so a read loop simply stops.
    EXPECT_EQ(m_zip.ReadFile(&byte, 1), 0u) << "nothing is open";
}

TEST_F(ZipArchiveTest, CloseForgetsTheEntriesAndReopeningTakesAnySpellingOfThePath)
{
    m_zip.Close();
    EXPECT_FALSE(m_zip.IsOpen());
    EXPECT_EQ(m_zip.GetCount(), 0u);
    EXPECT_EQ(m_zip.FindFile("Data\\gui\\Main.xml"), CZipArchive::kFileNotFound);
    // The archive's own path may use backslashes and any case too.
    std::string written = m_path;
    for (char& c : written) {
        c = c == '/' ? '\\' : c;
    }
    // The last 12 characters are the file name "ZOLTData.pak"; the folders before it keep their
    // case and change only their separators.
    written.replace(written.size() - 12, 12, "zoltdata.PAK");
    m_zip.Open(written);
    EXPECT_EQ(m_zip.FindFile("Data\\gui\\Main.xml"), 0);
}

TEST(ZipArchiveOpenTest, FilesThatAreNoArchiveThrowWithTheReasonAndThePath)
{
    TestSupport::ScratchDir dir;
    CZipWriter writer;
    writer.AddEntry("a.txt", TableText());
    // One valid archive, from which the two shortened cases are cut. Both lose at least part of
    // the end record, which stands last in the file.
    const std::string whole = writer.ToBytes();

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text file", "just some text, no archive at all"},
        {"empty file", ""},
        {"archive cut in the middle", whole.substr(0, whole.size() / 2)},
        {"archive without its last byte", whole.substr(0, whole.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("broken.pak", c.bytes);
        CZipArchive zip;
        // Caught by hand and not with EXPECT_THROW, because the message is looked at as well.
        try {
            zip.Open(path);
            ADD_FAILURE() << "opened";
        } catch (const CZipException& e) {
            EXPECT_NE(e.GetErrorMessage().find(path), std::string::npos) << e.what();
            // The message has to be longer than the path and a short separator, so it must hold
            // some words on the reason.
            EXPECT_GT(e.GetErrorMessage().size(), path.size() + 3) << e.what();
        }
        EXPECT_FALSE(zip.IsOpen());
    }

    CZipArchive zip;
    EXPECT_THROW(zip.Open(dir / "missing.pak"), CZipException);
}

TEST(ZipArchiveOpenTest, DamagedEntryDataThrowsWhileReading)
{
    TestSupport::ScratchDir dir;
    CZipWriter writer;
    writer.AddEntry("Role.txt", TableText(), true);
    std::string bytes = writer.ToBytes();
    // Flip bits in the middle of the compressed data (after the 30-byte local
    // header and the 8-byte name).
    for (size_t at = 30 + 8 + 10; at < 30 + 8 + 20; ++at) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    }
    CZipArchive zip;
    zip.Open(dir.Write("damaged.pak", bytes));
    // Opening still succeeds, as the headers are intact; the damage shows only once the data is
    // read.
    ASSERT_TRUE(zip.OpenFile(0));
    try {
        ReadAll(zip);
        ADD_FAILURE() << "damaged data read without an error";
    } catch (const CZipException& e) {
        EXPECT_FALSE(e.GetErrorMessage().empty());
    }
}

TEST(ZipWriterTest, HeadersMarkEncryptionAndNeverClaimUtf8Names)
{
    CZipWriter writer;
    writer.AddEntry("plain.txt", "abc", false);
    writer.AddEntry("secret.txt", "abc", true, kPassword);
    const std::string bytes = writer.ToBytes();

    // Local headers: signature, version, flags, method.
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    // Compared as a whole: bit 0 would mark encryption and bit 11 a UTF-8 name. The second entry
    // may have bit 0 and nothing else.
    EXPECT_EQ(Read16(bytes, 6), 0x0000);
    EXPECT_EQ(Read16(bytes, 8), 0);
    // The first entry takes 30 bytes of header, 9 of name and 3 of stored data, so the second
    // header starts at 42. This holds only while the writer adds no extra field or data
    // descriptor.
    const size_t second = 30 + std::strlen("plain.txt") + 3;
    ASSERT_EQ(bytes.compare(second, 4, "PK\x03\x04"), 0);
    EXPECT_EQ(Read16(bytes, second + 6), 0x0001);
    // Method 8 is deflate, used because the caller asked for it, although three bytes gain nothing
    // from it.
    EXPECT_EQ(Read16(bytes, second + 8), 8);

    // End record: entry counts.
    const size_t end = bytes.size() - 22;
    ASSERT_EQ(bytes.compare(end, 4, "PK\x05\x06"), 0);
    // The entries on this disk, then those in the whole archive; they agree in an archive of one
    // part.
    EXPECT_EQ(Read16(bytes, end + 8), 2);
    EXPECT_EQ(Read16(bytes, end + 10), 2);
}

TEST(ZipWriterTest, SaveFailsWhereTheFileCannotBeWritten)
{
    TestSupport::ScratchDir dir;
    CZipWriter writer;
    writer.AddEntry("a.txt", "a");
    // Save does not create missing folders, and in the second call the target is itself a folder.
    // Both give false.
    EXPECT_FALSE(writer.Save(dir / "no/such/folder/out.pak"));
    EXPECT_FALSE(writer.Save(dir.Path()));
}

TEST(ZipWriterTest, EmptyWriterMakesAnEmptyArchive)
{
    TestSupport::ScratchDir dir;
    const std::string path = dir / "empty.pak";
    ASSERT_TRUE(CZipWriter().Save(path));
    // Just the end record, without any entry before it. Such a file still opens as a valid
    // archive.
    EXPECT_EQ(TestSupport::ReadFileBytes(path).size(), 22u);
    CZipArchive zip;
    zip.Open(path);
    EXPECT_EQ(zip.GetCount(), 0u);
    EXPECT_EQ(zip.FindFile("a"), CZipArchive::kFileNotFound);
}
