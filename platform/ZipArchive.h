// The resource archive kit: ZIP archives read through libzip, entries
// optionally protected by the ZIP standard's traditional encryption.
//
// Entry names are looked up as whole paths with "\" as the separator and
// without regard to (ASCII) case; "/" in a stored name counts as "\". Names
// are kept as raw bytes, so GBK names stay GBK.
// Failures to open an archive, and errors while an entry is read (a wrong
// password, damaged data), raise CZipException with the kit's error text.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_file;

class CZipException : public std::runtime_error {
public:
    explicit CZipException(const std::string& message) : std::runtime_error(message) {}
    std::string GetErrorMessage() const { return what(); }
};

struct CZipFileHeader {
    std::string name;            // as stored, raw bytes
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    bool encrypted = false;

    bool IsEncrypted() const { return encrypted; }
};

class CZipArchive {
public:
    static constexpr uint16_t kFileNotFound = 0xFFFF;

    CZipArchive();
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Opens the archive read-only. Throws CZipException when it does not open.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_archive != nullptr; }

    // The index of the entry, or kFileNotFound. caseSensitive false compares
    // without regard to case (the kit's default).
    uint16_t FindFile(const std::string& name, bool caseSensitive = false) const;
    bool GetFileInfo(uint16_t index, CZipFileHeader& header) const;
    uint32_t GetCount() const;

    // The password used for encrypted entries opened after this call.
    void SetPassword(const std::string& password);

    // Opens the entry for reading; false when it cannot be opened, with the
    // cause in GetLastError().
    bool OpenFile(uint16_t index);
    const std::string& GetLastError() const { return m_error; }
    // Reads up to n bytes of the opened entry; throws CZipException on a read
    // or decryption error. Returns the count read (0 at the end).
    uint32_t ReadFile(void* buffer, uint32_t n);
    void CloseFile();

    // Normalises a name for lookup: "/" becomes "\", ASCII letters lower case.
    static std::string NormaliseName(const std::string& name);

private:
    zip* m_archive = nullptr;
    zip_file* m_file = nullptr;
    std::string m_password;
    std::string m_error;
    // normalised name -> first index holding it
    std::unordered_map<std::string, uint16_t> m_index;
    std::vector<std::string> m_names;
};

// Writes ZIP archives (stored or deflated entries, optionally with the
// traditional encryption). The sample-data generator and tests use it.
class CZipWriter {
public:
    CZipWriter() = default;

    // Adds an entry; name as it will be stored (either separator).
    // password empty: not encrypted.
    void AddEntry(const std::string& name, const std::string& data, bool deflate = true,
                  const std::string& password = std::string());

    // Writes the whole archive; false when the file cannot be written.
    bool Save(const std::string& path) const;
    // The archive's bytes.
    std::string ToBytes() const;

private:
    struct Entry {
        std::string name;
        std::string stored;     // compressed and/or encrypted bytes
        uint32_t crc = 0;
        uint32_t size = 0;
        uint16_t method = 0;
        bool encrypted = false;
    };
    std::vector<Entry> m_entries;
};
