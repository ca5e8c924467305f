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

// A line buffer of 800 characters holds at most 799 and its terminator; a
// longer line cannot be read and ends the file.
constexpr std::streamsize kLineBufferSize = 800;
constexpr size_t kMaxLineLength = 799;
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

// The bytes of a file, read a block at a time through the pack file system
// (an archive entry wins over the disk), or straight from the disk before
// the pack file system exists. Ends once more than `most` bytes came in,
// and says so: the reader then holds at most one block.
class FileBlocks : public std::streambuf {
public:
    FileBlocks(size_t most) : m_most(most) {}
    ~FileBlocks() override { Close(); }

    bool Open(const std::string& path)
    {
        m_packFiles = GetPackFileSystem();
        if (m_packFiles) {
            m_handle = m_packFiles->Open(path, "rb");
            return m_handle >= 0;
        }
        m_file = Sys::OpenFile(path, "rb");
        return m_file != nullptr;
    }
    bool TooLarge() const { return m_tooLarge; }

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
    char m_block[64 * 1024];
};

} // namespace

bool CConfigFile::Load(const std::string& path, bool build)
{
    auto blocks = std::make_unique<FileBlocks>(m_bounds.mostScannedBytes);
    if (!blocks->Open(path)) {
        return false;
    }
    m_source = path;
    m_refused = false;
    // A file refused for its size leaves the object as it was.
    std::map<std::string, RawEntry> before = m_raw;
    std::istream in(blocks.get());
    ParseLines(in, m_bounds.mostBytes);
    if (blocks->TooLarge()) {
        m_raw = std::move(before);
        m_refused = true;
        m_stoppedAtLine = 0;
        if (m_bounds.mostKeys > 0)
            LogLine("Config file %s is larger than %zu bytes; it is not read", path.c_str(),
                    m_bounds.mostScannedBytes);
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
    ParseLines(in, std::numeric_limits<size_t>::max());
    if (build) {
        Build();
    }
    return true;
}

void CConfigFile::ParseLines(std::istream& in, size_t freeBytes)
{
    char buffer[kLineBufferSize];
    int lineNumber = 0;
    size_t lineEnd = 0;   // bytes up to the end of the line read last, its line feed included
    m_stoppedAtLine = 0;
    while (in.getline(buffer, kLineBufferSize)) {
        ++lineNumber;
        lineEnd += static_cast<size_t>(in.gcount());
        std::string line(buffer);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        m_pastByteBound = lineEnd > freeBytes;
        ParseLine(line);
    }
    m_pastByteBound = false;
    if (in.gcount() >= kLineBufferSize - 1) {
        m_stoppedAtLine = lineNumber + 1;
        if (m_bounds.mostKeys > 0)
            LogLine("Config file %s: line %d has 800 or more characters; it and the lines after it are not read",
                    m_source.c_str(), m_stoppedAtLine);
    }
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

bool CConfigFile::Save(const std::string& path) const
{
    std::string text;
    SaveToString(text);
    std::string error;
    if (!Sys::WriteFileSafely(path, text, &error)) {
        LogLine("Config file %s not written: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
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

bool CConfigFile::SaveToString(std::string& out) const
{
    std::string text;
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
