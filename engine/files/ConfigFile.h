// The engine's key/value text files (".vycfg"). Every entry line carries a
// type marker, "[INT]", "[STR]", "[INTVEC]" or "[STRVEC]", then the key and
// the value; everything else in the file is ignored. Keys share one key
// space across the four types and are case-sensitive; maps are kept in byte
// order of the keys, so files are written back in key order.
#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

class CConfigFile {
public:
    enum Section : int32_t { SectionInt = 0, SectionStr = 1, SectionIntVec = 2, SectionStrVec = 3 };

    struct RawEntry {
        std::string value;
        int32_t section = SectionInt;
    };

    // What one read takes in. Every key of the file's first mostBytes bytes
    // (whole lines), up to mostKeys keys besides those of keptKeys, which
    // are always taken. Past either bound the reading goes on to the end of
    // the file, a line at a time, but takes only the keys of keptKeys (the
    // keys the program reads) and new values of keys it holds already:
    // memory stays bounded, and a key the program reads is found wherever
    // it stands, with the value of its last line. A file larger than
    // mostScannedBytes is not read at all (Refused). Each bound, when it
    // drops something, is logged once for the object; a read with mostKeys
    // 0 asks for keptKeys alone and logs nothing of how it fell short (a
    // line too long to read included). The defaults are far above any file
    // the game reads (its registry names a hundred files; the settings take
    // bounds of their own).
    static constexpr size_t kMostBytes = size_t(4) << 20;
    static constexpr size_t kMostKeys = 16384;
    static constexpr size_t kMostScannedBytes = size_t(256) << 20;
    struct ReadBounds {
        size_t mostBytes = kMostBytes;
        size_t mostKeys = kMostKeys;
        size_t mostScannedBytes = kMostScannedBytes;
        std::set<std::string> keptKeys;
    };
    void SetReadBounds(ReadBounds bounds) { m_bounds = std::move(bounds); }
    const ReadBounds& GetReadBounds() const { return m_bounds; }
    // Whether a read dropped a key for the key bound, or for the byte bound.
    bool DroppedKeys() const { return m_droppedKeys; }
    bool CutAtSize() const { return m_cutAtSize; }
    // Whether the last Load found the file larger than mostScannedBytes
    // (the object then holds nothing of it).
    bool Refused() const { return m_refused; }
    // The 1-based line at which the last read stopped, a line too long to
    // read (more than 799 characters, its line end not counted); 0 when it
    // read to the end. The lines from there on are kept as they stood:
    // Save and SaveToString write them after the entries, unchanged.
    int StoppedAtLine() const { return m_stoppedAtLine; }
    // Why the key may be missing although the file may hold it: the file
    // did not open (a folder, a pipe, a missing file), was refused, its
    // reading stopped at a line too long to read, or a bound dropped keys
    // and the key is not one of keptKeys. Names the file and the cause;
    // empty when the reading took every line the key could stand in.
    std::string WhyMissing(const std::string& key) const;

    // Reads through the pack file system, so an archive entry of the same
    // relative name wins over the disk file. False when it does not open
    // (WhyMissing tells why; logged unless mostKeys is 0). Reads within the
    // bounds (SetReadBounds), a line at a time.
    bool Load(const std::string& path, bool build);
    bool LoadFromString(const std::string& text, bool build);
    bool ParseStream(std::istream& in, bool build);
    void ParseLine(const std::string& line);
    void Build();

    const std::string* GetString(const std::string& key) const;
    bool GetStringTo(const std::string& key, std::string& out) const;
    bool GetInt(const std::string& key, int32_t& out) const;
    const int32_t* GetIntPtr(const std::string& key) const;
    bool GetIntVector(const std::string& key, std::vector<int32_t>& out) const;

    // True when the key was new, false when a value was replaced.
    bool SetInt(const std::string& key, int32_t value);
    bool SetString(const std::string& key, const std::string& value);
    // Forgets the key in every type; false when it was not there.
    bool Remove(const std::string& key);

    // Writes the typed maps, safely (a temporary file renamed over the old
    // one); false when the file cannot be written, with the cause in error
    // (logged when error is null; errno then holds it). Every line written
    // reads back as the same entry: an entry that no line of at most 799
    // characters holds (a long list, a text with a line break) is left out,
    // with a log line, rather than written where the next read would stop.
    // After a read that stopped at a line too long to read, that line and
    // every line after it follow the entries byte for byte, as the read
    // found them: the next read stops there again, and nothing of them is
    // lost. Should they have changed since (or no longer be readable), the
    // write is abandoned and the old file stays. Once written, they are
    // taken from the new file.
    bool Save(const std::string& path, std::string* error = nullptr);
    // The same text; false (out unchanged) when the lines kept as they stood
    // cannot be read as they were.
    bool SaveToString(std::string& out) const;

    bool IsBuilt() const { return m_built; }
    const std::map<std::string, RawEntry>& GetRawEntries() const { return m_raw; }

private:
    // The part of the source a read stopped before: from the start of the
    // line too long to read to the end. Its bytes themselves when the
    // source was a text; for a file, the file, the line and the offset
    // where it starts, its size and a hash, and it is read again when
    // written.
    struct UnreadPart {
        std::string file;
        int line = 0;
        size_t offset = 0;
        uint64_t size = 0;
        uint64_t hash = 0;
        bool inFile = false;
        std::string text;
    };

    bool ReadsBackAs(const std::string& line, int32_t section, const std::string& key) const;
    // False when a bound drops a new key (logged the first time).
    bool TakesKey(const std::string& key);
    // Feeds every readable line to ParseLine; lines that end past
    // `freeBytes` take only kept and known keys. At a line too long to
    // read it stops and takes the rest of the input in as the unread part
    // (its bytes kept when keepUnread).
    void ParseLines(std::streambuf& in, size_t freeBytes, bool keepUnread);
    void TakeUnread(std::streambuf& in, const std::string& lineBytes, size_t offset, bool keepUnread);
    // The log line of a read that stopped at a line too long to read.
    void LogStoppedLine() const;
    // The entries as Save writes them, without the unread part.
    void WriteEntries(std::string& text) const;
    void AppendEntry(std::string& text, const char* marker, int32_t section, const std::string& key,
                     const std::string& value) const;

    std::map<std::string, RawEntry> m_raw;
    ReadBounds m_bounds;
    bool m_droppedKeys = false;
    bool m_cutAtSize = false;
    bool m_refused = false;
    // The keys taken that keptKeys does not name.
    size_t m_otherKeys = 0;
    // The line too long to read where the last read stopped (0: none).
    int m_stoppedAtLine = 0;
    UnreadPart m_unread;
    // Why the last Load did not open its file, naming it (empty: it did).
    std::string m_openError;
    // The line being parsed ends past the byte bound.
    bool m_pastByteBound = false;
    // The file (or "(text)") being read, for the log.
    std::string m_source = "(text)";
    bool m_built = false;
    std::map<std::string, std::string> m_strings;
    std::map<std::string, int32_t> m_ints;
    std::map<std::string, std::vector<int32_t>> m_intVectors;
    std::map<std::string, std::vector<std::string>> m_stringVectors;
};

// Column parsers for comma-separated numbers in text tables: every comma
// ends one token (an empty token gives 0); tokens are converted with atoi.
int ParseIntList(const char* text, int32_t* out, int textLength, int maxCount);
std::vector<int32_t> SplitIntList(const std::string& text);
