/*
 * Reads ZIP archives through libzip and writes them by hand, with zlib doing the compression. On
 * the reading side, opening an archive builds a name list and a lookup table; a name gives an
 * index, the index opens one entry at a time, and reads continue until they return 0. On the
 * writing side, entries are compressed and encrypted as they are added and held in memory, and the
 * archive is laid out only when its bytes are asked for. The writer uses no 64-bit records, so
 * sizes, offsets and the entry count are checked against the limits of the plain format.
 */
#include "platform/ZipArchive.h"

#include <array>
#include <cstdio>
#include <limits>
#include <random>

#include <zip.h>
#include <zlib.h>

#include "platform/Path.h"
#include "platform/SafeFile.h"

// ---------------------------------------------------------------------------
// CZipArchive

namespace {

std::string WithBackslashes(const std::string& name)
{
    std::string result(name);
    for (char& c : result) {
        if (c == '/') {
            c = '\\';
        }
    }
    return result;
}

} // namespace

CZipArchive::CZipArchive() = default;

CZipArchive::~CZipArchive()
{
    Close();
}

std::string CZipArchive::NormaliseName(const std::string& name)
{
    std::string result = WithBackslashes(name);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

// The previous archive is closed first, so when opening fails the object is left closed and empty.
// The password survives, so it may be set before or after this call.
void CZipArchive::Open(const std::string& path)
{
    Close();
    int code = ZIP_ER_OK;
    // Data paths may use "\" and any case; the kit wants the real name.
    zip_t* archive = zip_open(Sys::ResolvePath(path).c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw CZipException(message + " (" + path + ")");
    }
    m_archive = archive;

    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    // Indexes are 16-bit and 0xFFFF means "not found": entries from index
    // 0xFFFF on cannot be named and stay out of the index.
    const zip_int64_t findable = count < static_cast<zip_int64_t>(kFileNotFound) ? count : kFileNotFound;
    m_names.reserve(static_cast<size_t>(findable > 0 ? findable : 0));
    for (zip_int64_t i = 0; i < findable; ++i) {
        // Raw names: GBK bytes must not be reinterpreted as code page 437.
        const char* name = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // A missing name still takes a place, because a position in m_names must equal the kit's
        // entry index. For names equal after normalising, emplace keeps the first index.
        m_names.emplace_back(name ? name : "");
        if (name != nullptr) {
            m_index.emplace(NormaliseName(m_names.back()), static_cast<uint16_t>(i));
        }
    }
}

void CZipArchive::Close()
{
    // An open entry belongs to the archive, so it is closed before the archive is discarded.
    CloseFile();
    if (m_archive != nullptr) {
        // Read-only: nothing to write back.
        zip_discard(m_archive);
        m_archive = nullptr;
    }
    m_index.clear();
    m_names.clear();
}

// The default lookup uses the hash table; the case-sensitive one scans the names in order. Even
// then "/" and "\" count as equal. Both give the lowest matching index.
uint16_t CZipArchive::FindFile(const std::string& name, bool caseSensitive) const
{
    if (!caseSensitive) {
        auto found = m_index.find(NormaliseName(name));
        return found == m_index.end() ? kFileNotFound : found->second;
    }
    const std::string wanted = WithBackslashes(name);
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (WithBackslashes(m_names[i]) == wanted) {
            return static_cast<uint16_t>(i);
        }
    }
    return kFileNotFound;
}

// The header is filled only after every check has passed, so on false it keeps its old contents.
// The sizes are used only when the kit marks them as known.
bool CZipArchive::GetFileInfo(uint16_t index, CZipFileHeader& header) const
{
    if (m_archive == nullptr || index == kFileNotFound || index >= m_names.size()) {
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, index, ZIP_FL_ENC_RAW, &stat) != 0) {
        return false;
    }
    constexpr zip_uint64_t kMax = std::numeric_limits<uint32_t>::max();
    if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE) || stat.size > kMax ||
        stat.comp_size > kMax) {
        // The 32-bit header cannot describe the entry truthfully.
        return false;
    }
    header.name = m_names[index];
    header.uncompressedSize = static_cast<uint32_t>(stat.size);
    header.compressedSize = static_cast<uint32_t>(stat.comp_size);
    header.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    return true;
}

// Counts the kit's entries, not m_names: with 70000 entries this gives 70000, while FindFile
// reaches only the first 65535.
uint32_t CZipArchive::GetCount() const
{
    if (m_archive == nullptr) {
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

void CZipArchive::SetPassword(const std::string& password)
{
    m_password = password;
}

// Only one entry is open at a time, so any earlier one is closed even when this call then fails.
// The checks run from cheap to final: entry and sizes, compression method, encryption method, then
// the kit's own open.
bool CZipArchive::OpenFile(uint16_t index)
{
    CloseFile();
    m_error.clear();
    CZipFileHeader header;
    if (!GetFileInfo(index, header)) {
        m_error = "no such entry, or its sizes do not fit 32 bits";
        return false;
    }
    // Methods the kit cannot read are refused before it is asked to open
    // the entry: its error paths for them do not free all they take.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_METHOD) ||
        !zip_compression_method_supported(static_cast<zip_int32_t>(stat.comp_method), 0)) {
        m_error = "its compression method is not supported";
        return false;
    }
    if (header.encrypted &&
        !zip_encryption_method_supported(static_cast<zip_uint16_t>(stat.encryption_method), 0)) {
        m_error = "its encryption method is not supported";
        return false;
    }
    // The password goes only to entries marked encrypted.
    m_file = header.encrypted ? zip_fopen_index_encrypted(m_archive, index, 0, m_password.c_str())
                              : zip_fopen_index(m_archive, index, 0);
    if (m_file == nullptr) {
        m_error = zip_strerror(m_archive);
    }
    return m_file != nullptr;
}

// Returns 0 at the end of the entry, but also when no entry is open or n is 0. The count never
// exceeds n, so the cast loses nothing. After an exception the entry stays open until CloseFile or
// the next OpenFile.
uint32_t CZipArchive::ReadFile(void* buffer, uint32_t n)
{
    if (m_file == nullptr || n == 0) {
        return 0;
    }
    const zip_int64_t count = zip_fread(m_file, buffer, n);
    if (count < 0) {
        // A wrong password that passed the header check, damaged data or a
        // CRC mismatch at the end of the entry.
        throw CZipException(zip_file_strerror(m_file));
    }
    return static_cast<uint32_t>(count);
}

void CZipArchive::CloseFile()
{
    if (m_file != nullptr) {
        zip_fclose(m_file);
        m_file = nullptr;
    }
}

// ---------------------------------------------------------------------------
// CZipWriter

namespace {

// Put32 writes the low byte first, so this appears in the file as "PK" followed by the bytes 3 and
// 4.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint16_t kVersionNeeded = 20;          // deflate and traditional encryption
constexpr uint16_t kVersionMadeBy = 20;          // host 0 (MS-DOS): names are code-page bytes
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
// A fixed stamp (1980-01-01 00:00, the format's epoch) keeps archives of the
// same data identical apart from the encryption headers.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr size_t kEncryptionHeaderSize = 12;
// 0xFFFFFFFF and 0xFFFF are the format's markers for 64-bit records.
constexpr uint64_t kMax32 = 0xFFFFFFFEu;
constexpr size_t kMaxEntries = 0xFFFEu;

void Put16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>((value >> 16) & 0xFF));
    out.push_back(static_cast<char>((value >> 24) & 0xFF));
}

// zlib takes the length as a uInt, so large data goes in pieces of at most 1 GiB, each call
// continuing from the previous checksum. Empty data gives 0.
uint32_t Crc32(const std::string& data)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
    size_t left = data.size();
    while (left > 0) {
        const uInt chunk = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        left -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

std::string RawDeflate(const std::string& data)
{
    z_stream stream{};
    // Negative window bits: raw deflate data, as ZIP entries hold it.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw CZipException("cannot start the deflate compressor");
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());   // callers keep data below 4 GiB
    std::string out;
    std::array<char, 65536> chunk;
    int result = Z_OK;
    // With Z_FINISH, Z_OK means the 64 KiB chunk filled up before the stream was complete, so the
    // next round continues with an empty chunk. Only Z_STREAM_END is success; the compressor is
    // released before the result is tested.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        result = deflate(&stream, Z_FINISH);
        out.append(chunk.data(), chunk.size() - stream.avail_out);
    }
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw CZipException("deflate failed");
    }
    return out;
}

// The ZIP standard's traditional encryption.
class TraditionalCipher {
public:
    explicit TraditionalCipher(const std::string& password)
    {
        for (char c : password) {
            Update(static_cast<uint8_t>(c));
        }
    }

    // The key byte is taken before the keys move on, and they move on with the plain byte, since a
    // reader has that only after decrypting. The product fits 32 bits: at most 65535 * 65534 =
    // 4294770690.
    uint8_t Encrypt(uint8_t plain)
    {
        const uint32_t temp = (m_keys[2] | 2) & 0xFFFFu;
        const uint8_t cipher = static_cast<uint8_t>(plain ^ static_cast<uint8_t>((temp * (temp ^ 1u)) >> 8));
        Update(plain);
        return cipher;
    }

private:
    // One bare CRC-32 step. It lacks the inversion before and after that zlib's crc32 applies, so
    // Crc32 above cannot replace it.
    static uint32_t CrcByte(uint32_t crc, uint8_t byte)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return crc;
    }

    void Update(uint8_t byte)
    {
        m_keys[0] = CrcByte(m_keys[0], byte);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = CrcByte(m_keys[2], static_cast<uint8_t>(m_keys[1] >> 24));
    }

    std::array<uint32_t, 3> m_keys{{0x12345678u, 0x23456789u, 0x34567890u}};
};

// One cipher runs through header and data, so the random bytes also change how the data is
// encrypted. The result is 12 bytes longer than the input: 100 bytes become 112. The CRC is that
// of the uncompressed data; 0x1A2B3C4D gives the check byte 0x1A.
std::string Encrypt(const std::string& password, const std::string& data, uint32_t crc)
{
    TraditionalCipher cipher(password);
    std::string out;
    out.reserve(kEncryptionHeaderSize + data.size());
    // The header's first eleven bytes are random; the last lets a reader
    // check the password against the high byte of the CRC.
    std::random_device random;
    for (size_t i = 0; i + 1 < kEncryptionHeaderSize; ++i) {
        out.push_back(static_cast<char>(cipher.Encrypt(static_cast<uint8_t>(random() & 0xFF))));
    }
    out.push_back(static_cast<char>(cipher.Encrypt(static_cast<uint8_t>(crc >> 24))));
    for (char c : data) {
        out.push_back(static_cast<char>(cipher.Encrypt(static_cast<uint8_t>(c))));
    }
    return out;
}

} // namespace

// Compression must come before encryption, because encrypted bytes hardly compress. CRC and size
// describe the original data. The limits leave room for the 12-byte encryption header, and the
// size is tested again after deflate because data that does not compress grows a little.
// Exceptions come before the entry is added, so a failed call leaves the earlier entries as they
// were.
void CZipWriter::AddEntry(const std::string& name, const std::string& data, bool useDeflate,
                          const std::string& password)
{
    if (name.empty() || name.size() > 0xFFFFu) {
        throw CZipException("entry name must hold 1 to 65535 bytes: \"" + name.substr(0, 64) + "\"");
    }
    if (data.size() > kMax32 - kEncryptionHeaderSize) {
        throw CZipException("entry too large for an archive without 64-bit records: " + name);
    }
    if (m_entries.size() >= kMaxEntries) {
        throw CZipException("too many entries for an archive without 64-bit records: " + name);
    }

    Entry entry;
    entry.name = name;
    entry.crc = Crc32(data);
    entry.size = static_cast<uint32_t>(data.size());
    entry.method = useDeflate ? kMethodDeflated : kMethodStored;
    entry.stored = useDeflate ? RawDeflate(data) : data;
    if (entry.stored.size() > kMax32 - kEncryptionHeaderSize) {
        throw CZipException("compressed entry too large for an archive without 64-bit records: " + name);
    }
    if (!password.empty()) {
        entry.stored = Encrypt(password, entry.stored, entry.crc);
        entry.encrypted = true;
    }
    m_entries.push_back(std::move(entry));
}

// Writes the entries with their local headers, then the central directory, then the end record.
// For one entry named "a.txt" with 10 stored bytes, the local part takes 30 + 5 + 10 = 45 bytes,
// so the directory starts at offset 45; it takes 46 + 5 = 51 and the end record 22, 118 in all.
std::string CZipWriter::ToBytes() const
{
    std::string out;
    std::vector<uint32_t> offsets;
    offsets.reserve(m_entries.size());

    for (const Entry& entry : m_entries) {
        if (out.size() > kMax32) {
            throw CZipException("archive too large for 32-bit offsets at entry " + entry.name);
        }
        offsets.push_back(static_cast<uint32_t>(out.size()));
        Put32(out, kLocalHeaderSignature);
        Put16(out, kVersionNeeded);
        Put16(out, entry.encrypted ? kFlagEncrypted : 0);   // bit 11 (UTF-8) stays off: raw bytes
        Put16(out, entry.method);
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, entry.crc);
        // The stored size includes the encryption header, while the next field is the size before
        // compression.
        Put32(out, static_cast<uint32_t>(entry.stored.size()));
        Put32(out, entry.size);
        Put16(out, static_cast<uint16_t>(entry.name.size()));
        Put16(out, 0);   // extra field length
        out += entry.name;
        out += entry.stored;
    }

    if (out.size() > kMax32) {
        throw CZipException("archive too large for 32-bit offsets");
    }
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        Put32(out, kCentralHeaderSignature);
        Put16(out, kVersionMadeBy);
        Put16(out, kVersionNeeded);
        Put16(out, entry.encrypted ? kFlagEncrypted : 0);
        Put16(out, entry.method);
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, entry.crc);
        Put32(out, static_cast<uint32_t>(entry.stored.size()));
        Put32(out, entry.size);
        Put16(out, static_cast<uint16_t>(entry.name.size()));
        Put16(out, 0);   // extra field length
        Put16(out, 0);   // comment length
        Put16(out, 0);   // disk number start
        Put16(out, 0);   // internal attributes
        Put32(out, 0);   // external attributes
        // Points back to the entry's local header, so both loops must visit the entries in the
        // same order.
        Put32(out, offsets[i]);
        out += entry.name;
    }
    if (out.size() > kMax32) {
        throw CZipException("archive too large for 32-bit offsets");
    }
    const uint32_t centralSize = static_cast<uint32_t>(out.size() - centralOffset);

    Put32(out, kEndRecordSignature);
    Put16(out, 0);   // this disk
    Put16(out, 0);   // disk holding the central directory
    // Entries on this disk, then entries in total: equal, as there is one disk. AddEntry's limit
    // keeps the count within 16 bits.
    Put16(out, static_cast<uint16_t>(m_entries.size()));
    Put16(out, static_cast<uint16_t>(m_entries.size()));
    Put32(out, centralSize);
    Put32(out, centralOffset);
    Put16(out, 0);   // comment length
    return out;
}

// The archive is built in memory first, so a CZipException from ToBytes comes before the file is
// written; false reports a failed write.
bool CZipWriter::Save(const std::string& path) const
{
    return Sys::WriteFileSafely(path, ToBytes());
}
