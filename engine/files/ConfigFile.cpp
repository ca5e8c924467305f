#include "engine/files/ConfigFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <streambuf>
#include <sstream>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "platform/Path.h"
#include "platform/SafeFile.h"

namespace {

// A line of more than 799 characters, its line end (a line feed, and a
// carriage return before it) not counted, cannot be read and ends the file.
constexpr size_t kMaxLineLength = 799;
// The bytes of a line looked at before it is known too long: the longest
// line, a carriage return, and one more.
constexpr size_t kLineBytesSeen = kMaxLineLength + 2;
constexpr size_t kCopyBlock = 64 * 1024;
constexpr size_t kMaxKeyLength = 199;
constexpr size_t kMaxValueLength = 799;
constexpr size_t kMaxListTextLength = 800;
constexpr size_t kMaxNumberTokenLength = 99;

struct SectionMarker {
    const char* text;
    int32_t section;
};

// The search order decides a line that holds more than one marker: the first
// marker of this list that occurs anywhere in the line wins.
const SectionMarker kMarkers[] = {
    { "[INT]", CConfigFile::SectionInt },
    { "[STR]", CConfigFile::SectionStr },
    { "[STRVEC]", CConfigFile::SectionStrVec },
    { "[INTVEC]", CConfigFile::SectionIntVec },
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsListSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',';
}

// atoi as the game's files expect it (leading blanks, sign, digits up to the
// first other character, 0 for no number), saturating instead of overflowing.
int32_t TextToInt(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// Every separator ends one token, so adjacent separators leave an empty token
// between them; the text after the last separator counts only when non-empty.
std::vector<std::string> SplitListValue(const std::string& value)
{
    const std::string text = value.substr(0, kMaxListTextLength);
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (IsListSeparator(c)) {
            tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) {
        tokens.push_back(token);
    }
    return tokens;
}

// The comma splitting of number columns: each comma ends one token (an empty
// one gives 0), a token keeps at most 99 characters, and the text after the
// last comma counts only when non-empty. Stops after maxCount values.
template <typename Store>
int SplitNumbersAtCommas(const char* text, size_t length, size_t maxCount, Store store)
{
    size_t count = 0;
    std::string token;
    for (size_t i = 0; i < length && text[i] != '\0' && count < maxCount; ++i) {
        if (text[i] == ',') {
            store(TextToInt(token.c_str()));
            ++count;
            token.clear();
        } else if (token.size() < kMaxNumberTokenLength) {
            token += text[i];
        }
    }
    if (count < maxCount && !token.empty()) {
        store(TextToInt(token.c_str()));
        ++count;
    }
    return static_cast<int>(count);
}

// FNV-1a, 64 bits: what the unread part of a file held when it was read.
class BytesHash {
public:
    void Add(const char* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            m_value ^= static_cast<unsigned char>(bytes[i]);
            m_value *= 0x100000001b3ull;
        }
    }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ull;
};

// The bytes of a file, read a block at a time through the pack file system
// (an archive entry wins over the disk), or straight from the disk before
// the pack file system exists. A file larger than `most` bytes is not read
// (TooLarge); one that grows past them while it is read ends there, and
// says so: the reader then holds at most one block.
class FileBlocks : public std::streambuf {
public:
    FileBlocks(size_t most) : m_most(most) {}
    ~FileBlocks() override { Close(); }

    // False, with the cause in why, when the path does not open.
    bool Open(const std::string& path, std::string& why)
    {
        m_packFiles = GetPackFileSystem();
        long size = -1;
        if (m_packFiles) {
            m_handle = m_packFiles->Open(path, "rb");
            if (m_handle < 0) {
                why = m_packFiles->GetLastError();
                // The pack file system names the path: the cause alone.
                if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
                return false;
            }
            size = m_packFiles->GetSize(m_handle);
        } else {
            m_file = Sys::OpenFile(path, "rb", &why);
            if (!m_file) return false;
            if (std::fseek(m_file, 0, SEEK_END) == 0) size = std::ftell(m_file);
            std::fseek(m_file, 0, SEEK_SET);
        }
        if (size >= 0 && static_cast<unsigned long>(size) > m_most) m_tooLarge = true;
        return true;
    }
    bool TooLarge() const { return m_tooLarge; }

    // Reading goes on at the offset, counted from the start of the file.
    bool SeekTo(size_t offset)
    {
        setg(m_block, m_block, m_block);
        if (offset > static_cast<size_t>(INT32_MAX)) return false;
        m_total = offset;
        if (m_packFiles && m_handle >= 0) return m_packFiles->Seek(m_handle, static_cast<int32_t>(offset), 0);
        return m_file && std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0;
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (m_tooLarge) return traits_type::eof();
        size_t read = 0;
        if (m_packFiles && m_handle >= 0) {
            const int32_t got = m_packFiles->Read(m_handle, m_block, static_cast<int32_t>(sizeof m_block));
            read = got > 0 ? static_cast<size_t>(got) : 0;
        } else if (m_file) {
            read = std::fread(m_block, 1, sizeof m_block, m_file);
        }
        if (read == 0) return traits_type::eof();
        m_total += read;
        if (m_total > m_most) {
            m_tooLarge = true;
            return traits_type::eof();
        }
        setg(m_block, m_block, m_block + read);
        return traits_type::to_int_type(m_block[0]);
    }

private:
    void Close()
    {
        if (m_packFiles && m_handle >= 0) m_packFiles->Close(m_handle);
        m_handle = -1;
        if (m_file) std::fclose(m_file);
        m_file = nullptr;
    }

    size_t m_most;
    size_t m_total = 0;
    bool m_tooLarge = false;
    CPackFileSystem* m_packFiles = nullptr;
    int32_t m_handle = -1;
    std::FILE* m_file = nullptr;
    char m_block[kCopyBlock];
};

} // namespace

bool CConfigFile::Load(const std::string& path, bool build)
{
    m_refused = false;
    m_stoppedAtLine = 0;
    m_unread = UnreadPart();
    auto blocks = std::make_unique<FileBlocks>(m_bounds.mostScannedBytes);
    std::string why;
    if (!blocks->Open(path, why)) {
        m_openError = path + " cannot be read: " + why;
        if (m_bounds.mostKeys > 0) LogLine("Config file %s", m_openError.c_str());
        return false;
    }
    m_openError.clear();
    m_source = path;
    // A file refused for its size leaves the object as it was.
    std::map<std::string, RawEntry> before = m_raw;
    if (!blocks->TooLarge()) {
        ParseLines(*blocks, m_bounds.mostBytes, false);
        m_unread.inFile = m_stoppedAtLine > 0;
        m_unread.file = path;
    }
    if (blocks->TooLarge()) {
        m_raw = std::move(before);
        m_refused = true;
        m_stoppedAtLine = 0;
        m_unread = UnreadPart();
        if (m_bounds.mostKeys > 0)
            LogLine("Config file %s is larger than %zu bytes; it is not read", path.c_str(),
                    m_bounds.mostScannedBytes);
    } else {
        LogStoppedLine();
    }
    if (build) {
        Build();
    }
    return true;
}

bool CConfigFile::LoadFromString(const std::string& text, bool build)
{
    std::istringstream in(text);
    return ParseStream(in, build);
}

bool CConfigFile::ParseStream(std::istream& in, bool build)
{
    m_source = "(text)";
    m_openError.clear();
    m_unread = UnreadPart();
    if (std::streambuf* bytes = in.rdbuf()) {
        ParseLines(*bytes, std::numeric_limits<size_t>::max(), true);
    }
    in.setstate(std::ios::eofbit);
    LogStoppedLine();
    if (build) {
        Build();
    }
    return true;
}

void CConfigFile::ParseLines(std::streambuf& in, size_t freeBytes, bool keepUnread)
{
    using Traits = std::streambuf::traits_type;
    std::string line;
    line.reserve(kLineBytesSeen);
    int lineNumber = 0;
    size_t consumed = 0;   // bytes up to the end of the line read last, its line feed included
    m_stoppedAtLine = 0;
    for (;;) {
        const size_t lineStart = consumed;
        line.clear();
        bool fed = false;   // ended by a line feed
        bool tooLong = false;
        for (Traits::int_type c = in.sgetc(); c != Traits::eof(); c = in.sgetc()) {
            if (c == '\n') {
                in.sbumpc();
                ++consumed;
                fed = true;
                break;
            }
            if (line.size() == kLineBytesSeen) {
                tooLong = true;
                break;
            }
            line += Traits::to_char_type(c);
            in.sbumpc();
            ++consumed;
        }
        if (!fed && !tooLong && line.empty()) break;
        ++lineNumber;
        // The line end is not measured: a carriage return before the line
        // feed (or at the end of the text) belongs to it.
        size_t length = line.size();
        if (length > 0 && line[length - 1] == '\r') --length;
        if (tooLong || length > kMaxLineLength) {
            m_stoppedAtLine = lineNumber;
            if (fed) line += '\n';
            TakeUnread(in, line, lineStart, keepUnread);
            break;
        }
        line.resize(length);
        m_pastByteBound = consumed > freeBytes;
        ParseLine(line);
    }
    m_pastByteBound = false;
}

void CConfigFile::LogStoppedLine() const
{
    if (m_stoppedAtLine > 0 && m_bounds.mostKeys > 0)
        LogLine("Config file %s: line %d has 800 or more characters; it and the lines after it are not read",
                m_source.c_str(), m_stoppedAtLine);
}

void CConfigFile::TakeUnread(std::streambuf& in, const std::string& lineBytes, size_t offset, bool keepUnread)
{
    m_unread = UnreadPart();
    m_unread.line = m_stoppedAtLine;
    m_unread.offset = offset;
    BytesHash hash;
    hash.Add(lineBytes.data(), lineBytes.size());
    m_unread.size = lineBytes.size();
    if (keepUnread) m_unread.text = lineBytes;
    std::string block(kCopyBlock, '\0');
    for (std::streamsize got = in.sgetn(&block[0], kCopyBlock); got > 0; got = in.sgetn(&block[0], kCopyBlock)) {
        hash.Add(block.data(), static_cast<size_t>(got));
        m_unread.size += static_cast<uint64_t>(got);
        if (keepUnread) m_unread.text.append(block, 0, static_cast<size_t>(got));
    }
    m_unread.hash = hash.Value();
}

bool CConfigFile::TakesKey(const std::string& key)
{
    if (m_bounds.keptKeys.count(key)) return true;
    // Past a bound only the keys the program reads are taken; with none
    // named, none.
    const char* dropped = m_bounds.keptKeys.empty() ? "the keys past them are dropped"
                                                    : "the keys past them that the program does not read are dropped";
    if (m_pastByteBound) {
        if (!m_cutAtSize && m_bounds.mostKeys > 0)
            LogLine("Config file %s is larger than %zu bytes; %s", m_source.c_str(), m_bounds.mostBytes, dropped);
        m_cutAtSize = true;
        return false;
    }
    if (m_otherKeys < m_bounds.mostKeys) {
        ++m_otherKeys;
        return true;
    }
    if (!m_droppedKeys && m_bounds.mostKeys > 0)
        LogLine("Config file %s holds more than %zu keys; %s", m_source.c_str(), m_bounds.mostKeys, dropped);
    m_droppedKeys = true;
    return false;
}

std::string CConfigFile::WhyMissing(const std::string& key) const
{
    if (!m_openError.empty()) return m_openError;
    if (m_refused)
        return m_source + " is larger than " + std::to_string(m_bounds.mostScannedBytes) + " bytes and is not read";
    if (m_stoppedAtLine > 0)
        return m_source + " is read only up to its line " + std::to_string(m_stoppedAtLine) +
               ", which has 800 or more characters";
    if (m_bounds.keptKeys.count(key)) return std::string();
    if (m_cutAtSize)
        return m_source + " is larger than " + std::to_string(m_bounds.mostBytes) +
               " bytes, and the keys past them are not read";
    if (m_droppedKeys)
        return m_source + " holds more than " + std::to_string(m_bounds.mostKeys) +
               " keys, and the keys past them are not read";
    return std::string();
}

void CConfigFile::ParseLine(const std::string& rawLine)
{
    // The line is a C string to the format: nothing after a NUL counts.
    const std::string line(rawLine.c_str());
    const size_t npos = std::string::npos;
    const size_t comment = line.find("//");

    size_t position = npos;
    int32_t section = SectionInt;
    for (const SectionMarker& marker : kMarkers) {
        const size_t found = line.find(marker.text);
        if (found != npos) {
            position = found + std::strlen(marker.text);
            section = marker.section;
            break;
        }
    }
    if (position == npos) {
        return;
    }

    const size_t end = line.size();
    while (position < end && IsBlank(line[position])) {
        ++position;
    }
    const size_t keyStart = position;
    while (position < end && !IsBlank(line[position]) && line[position] != '=') {
        ++position;
    }
    const std::string key = line.substr(keyStart, std::min(position - keyStart, kMaxKeyLength));
    while (position < end && (IsBlank(line[position]) || line[position] == '=')) {
        ++position;
    }
    if (comment != npos && comment < position) {
        return;
    }

    // The first character is taken before the comment is checked, so a value
    // that begins with "//" keeps one "/". Blanks are kept only when more of
    // the value follows them.
    const size_t stop = comment == npos ? end : comment;
    std::string value;
    if (position < end) {
        value += line[position++];
    }
    while (position < stop) {
        if (IsBlank(line[position])) {
            size_t runEnd = position;
            while (runEnd < end && IsBlank(line[runEnd])) {
                ++runEnd;
            }
            if (runEnd >= stop) {
                break;
            }
            value.append(line, position, runEnd - position);
            position = runEnd;
            continue;
        }
        value += line[position++];
    }
    if (value.size() > kMaxValueLength) {
        value.resize(kMaxValueLength);
    }

    if (!m_raw.count(key) && !TakesKey(key)) {
        return;
    }
    RawEntry& entry = m_raw[key];
    entry.value = value;
    entry.section = section;
}

void CConfigFile::Build()
{
    for (const auto& [key, entry] : m_raw) {
        switch (entry.section) {
        case SectionInt:
            m_ints[key] = TextToInt(entry.value.c_str());
            break;
        case SectionStr:
            m_strings[key] = entry.value;
            break;
        case SectionIntVec: {
            std::vector<int32_t> numbers;
            for (const std::string& token : SplitListValue(entry.value)) {
                numbers.push_back(TextToInt(token.c_str()));
            }
            m_intVectors[key] = numbers;
            break;
        }
        case SectionStrVec:
            m_stringVectors[key] = SplitListValue(entry.value);
            break;
        default:
            break;
        }
    }
    m_built = true;
}

const std::string* CConfigFile::GetString(const std::string& key) const
{
    const auto it = m_strings.find(key);
    return it == m_strings.end() ? nullptr : &it->second;
}

bool CConfigFile::GetStringTo(const std::string& key, std::string& out) const
{
    const std::string* text = GetString(key);
    if (!text) {
        return false;
    }
    out = *text;
    return true;
}

bool CConfigFile::GetInt(const std::string& key, int32_t& out) const
{
    const int32_t* value = GetIntPtr(key);
    if (!value) {
        return false;
    }
    out = *value;
    return true;
}

const int32_t* CConfigFile::GetIntPtr(const std::string& key) const
{
    const auto it = m_ints.find(key);
    return it == m_ints.end() ? nullptr : &it->second;
}

bool CConfigFile::GetIntVector(const std::string& key, std::vector<int32_t>& out) const
{
    const auto it = m_intVectors.find(key);
    if (it == m_intVectors.end()) {
        return false;
    }
    out = it->second;
    return true;
}

bool CConfigFile::SetInt(const std::string& key, int32_t value)
{
    return m_ints.insert_or_assign(key, value).second;
}

bool CConfigFile::SetString(const std::string& key, const std::string& value)
{
    return m_strings.insert_or_assign(key, value).second;
}

bool CConfigFile::Remove(const std::string& key)
{
    const size_t removed = m_raw.erase(key) + m_strings.erase(key) + m_ints.erase(key) + m_intVectors.erase(key) +
                           m_stringVectors.erase(key);
    return removed > 0;
}

namespace {

// The unread part of a file read again for a write, a block at a time, and
// checked against what the first read found: the same bytes, or a failure.
class UnreadCopy {
public:
    UnreadCopy(const std::string& file, int line, size_t offset, uint64_t size, uint64_t hash, size_t most)
        : m_source(file), m_offset(offset), m_size(size), m_hashWanted(hash), m_line(line),
          m_blocks(std::make_unique<FileBlocks>(most))
    {
    }

    // The next block (empty: the end, every byte as it was), or false with
    // why.
    bool Next(std::string& block, std::string& why)
    {
        block.clear();
        if (!m_opened) {
            std::string cause;
            if (!m_blocks->Open(m_source, cause)) return Fail(why, "cannot be read again (" + cause + ")");
            if (!m_blocks->SeekTo(m_offset)) return Fail(why, "cannot be read again");
            m_opened = true;
        }
        block.resize(kCopyBlock);
        const std::streamsize got = m_blocks->sgetn(&block[0], static_cast<std::streamsize>(kCopyBlock));
        block.resize(got > 0 ? static_cast<size_t>(got) : 0);
        m_copied += block.size();
        m_hash.Add(block.data(), block.size());
        if (m_copied > m_size || (block.empty() && (m_copied != m_size || m_hash.Value() != m_hashWanted)))
            return Fail(why, "has changed since it was read");
        return true;
    }

private:
    bool Fail(std::string& why, const std::string& what)
    {
        why = m_source + " " + what + ": its lines from line " + std::to_string(m_line) +
              " on, kept as they stood, cannot be carried over";
        return false;
    }

    std::string m_source;
    size_t m_offset;
    uint64_t m_size;
    uint64_t m_hashWanted;
    int m_line;
    std::unique_ptr<FileBlocks> m_blocks;
    bool m_opened = false;
    uint64_t m_copied = 0;
    BytesHash m_hash;
};

} // namespace

bool CConfigFile::Save(const std::string& path, std::string* error)
{
    std::string text;
    WriteEntries(text);
    const size_t entriesSize = text.size();
    const int entryLines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    std::string why;
    bool written = false;
    if (m_unread.inFile) {
        UnreadCopy unread(m_unread.file, m_unread.line, m_unread.offset, m_unread.size, m_unread.hash,
                          m_bounds.mostScannedBytes);
        bool entriesGiven = false;
        written = Sys::WriteFileSafely(
            path,
            [&](std::string& block, std::string& failure) {
                if (entriesGiven) return unread.Next(block, failure);
                entriesGiven = true;
                block.swap(text);
                // An empty block would end the file.
                return !block.empty() || unread.Next(block, failure);
            },
            &why);
    } else {
        text += m_unread.text;
        written = Sys::WriteFileSafely(path, text, &why);
    }
    if (!written) {
        if (error)
            *error = why;
        else
            LogLine("Config file %s not written: %s", path.c_str(), why.c_str());
    } else if (m_unread.inFile) {
        // The unread part now follows the entries in the new file.
        m_unread.file = path;
        m_unread.line = entryLines + 1;
        m_unread.offset = entriesSize;
    }
    return written;
}

bool CConfigFile::ReadsBackAs(const std::string& line, int32_t section, const std::string& key) const
{
    // The reader takes lines of at most 799 characters, ends a line at a
    // line feed and drops a carriage return before it; a NUL ends its text.
    if (line.size() > kMaxLineLength || line.find_first_of(std::string("\n\r\0", 3)) != std::string::npos) return false;
    CConfigFile probe;
    probe.ParseLine(line);
    probe.Build();
    const auto raw = probe.m_raw.find(key);
    if (probe.m_raw.size() != 1 || raw == probe.m_raw.end() || raw->second.section != section) return false;
    switch (section) {
    case SectionInt:
        return probe.m_ints.at(key) == m_ints.at(key);
    case SectionStr:
        return probe.m_strings.at(key) == m_strings.at(key);
    case SectionIntVec:
        return probe.m_intVectors.at(key) == m_intVectors.at(key);
    case SectionStrVec:
        return probe.m_stringVectors.at(key) == m_stringVectors.at(key);
    default:
        return false;
    }
}

void CConfigFile::AppendEntry(std::string& text, const char* marker, int32_t section, const std::string& key,
                              const std::string& value) const
{
    // " = " as the format writes it; a bare "=" when that line would be too
    // long to read. An entry no line reads back as is left out: the next
    // start would stop reading at it, or read something else.
    for (const char* separator : {" = ", "="}) {
        const std::string line = marker + key + separator + value;
        if (ReadsBackAs(line, section, key)) {
            text += line;
            text += '\n';
            return;
        }
    }
    LogLine("Config file: the entry %s%s (%zu characters) cannot be written so that it reads back; it is left out",
            marker, key.substr(0, 100).c_str(), key.size() + value.size());
}

void CConfigFile::WriteEntries(std::string& text) const
{
    for (const auto& [key, value] : m_strings) {
        AppendEntry(text, "[STR]", SectionStr, key, value);
    }
    for (const auto& [key, value] : m_ints) {
        AppendEntry(text, "[INT]", SectionInt, key, std::to_string(value));
    }
    for (const auto& [key, values] : m_stringVectors) {
        std::string value;
        for (const std::string& element : values) {
            value += element + ",";
        }
        AppendEntry(text, "[STRVEC]", SectionStrVec, key, value);
    }
    for (const auto& [key, values] : m_intVectors) {
        std::string value;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                value += ",";
            }
            value += std::to_string(values[i]);
        }
        AppendEntry(text, "[INTVEC]", SectionIntVec, key, value);
    }
}

bool CConfigFile::SaveToString(std::string& out) const
{
    std::string text;
    WriteEntries(text);
    if (m_unread.inFile) {
        UnreadCopy unread(m_unread.file, m_unread.line, m_unread.offset, m_unread.size, m_unread.hash,
                          m_bounds.mostScannedBytes);
        std::string block, why;
        do {
            if (!unread.Next(block, why)) {
                LogLine("Config file: %s", why.c_str());
                return false;
            }
            text += block;
        } while (!block.empty());
    } else {
        text += m_unread.text;
    }
    out = text;
    return true;
}

int ParseIntList(const char* text, int32_t* out, int textLength, int maxCount)
{
    if (!text || !out || textLength <= 0 || maxCount <= 0) {
        return 0;
    }
    size_t stored = 0;
    return SplitNumbersAtCommas(text, static_cast<size_t>(textLength), static_cast<size_t>(maxCount),
                                [out, &stored](int32_t value) { out[stored++] = value; });
}

std::vector<int32_t> SplitIntList(const std::string& text)
{
    std::vector<int32_t> values;
    SplitNumbersAtCommas(text.c_str(), text.size(), text.size() + 1,
                         [&values](int32_t value) { values.push_back(value); });
    return values;
}
