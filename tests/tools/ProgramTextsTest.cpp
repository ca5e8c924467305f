// The game speaks one language: every text the program's own code writes
// (log lines, loading steps, the editors' labels, the headers of the files
// it writes) and every text of the sample's scripts is English. Texts in
// another language come from the data (the tables, the layouts), never from
// a string literal of the program.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The value of the escape that starts at text[at] (just after the
// backslash), and where it ends; -1 for an escape that names no byte value.
int EscapedByte(const std::string& text, size_t at, size_t& end)
{
    end = at + 1;
    if (at >= text.size()) return -1;
    const char c = text[at];
    if (c == 'x') {
        int value = 0;
        size_t i = at + 1;
        for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i)
            value = value * 16 + (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                                                                                     : std::tolower(text[i]) - 'a' + 10);
        end = i;
        return i > at + 1 ? value : -1;
    }
    if (c >= '0' && c <= '7') {
        int value = 0;
        size_t i = at;
        for (; i < text.size() && i < at + 3 && text[i] >= '0' && text[i] <= '7'; ++i) value = value * 8 + text[i] - '0';
        end = i;
        return value;
    }
    return -1;
}

// The string literals of a C++ source (comments and character literals
// skipped) that hold a byte above 0x7F, raw or escaped, each with its line.
std::vector<std::string> ForeignLiterals(const std::string& source)
{
    std::vector<std::string> found;
    int line = 1;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\n') ++line;
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
            ++line;
            continue;
        }
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            for (i += 2; i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'); ++i)
                if (source[i] == '\n') ++line;
            ++i;
            continue;
        }
        if (c == '\'') {
            for (++i; i < source.size() && source[i] != '\''; ++i)
                if (source[i] == '\\') ++i;
            continue;
        }
        if (c != '"') continue;
        const size_t start = i;
        bool foreign = false;
        for (++i; i < source.size() && source[i] != '"' && source[i] != '\n'; ++i) {
            if (static_cast<unsigned char>(source[i]) >= 0x80) foreign = true;
            if (source[i] != '\\') continue;
            size_t end = 0;
            if (EscapedByte(source, i + 1, end) >= 0x80) foreign = true;
            i = end - 1;
        }
        if (foreign) found.push_back("line " + std::to_string(line) + ": " + source.substr(start, i - start + 1));
    }
    return found;
}

} // namespace

TEST(ProgramTexts, TheScannerFindsForeignBytesRawOrEscapedOnlyInStringLiterals)
{
    const struct {
        std::string source;
        size_t found;
    } cases[] = {
        {"LogLine(\"Loading the map\");", 0},
        {"Report(\"\\xD7\\xB0\\xD4\\xD8\");", 1},
        {"Report(\"\xE8\xA3\x85\");", 1},
        {"Report(\"\\327\\260\");", 1},
        {"// \"\xE8\xA3\x85\" in a comment\nint x = 0;", 0},
        {"/* \"\\xD7\" */ char c = '\\xff';", 0},
        {"std::string s = \"\\\"quoted\\\" \\x41\\n\";", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ForeignLiterals(c.source).size(), c.found) << c.source;
}

TEST(ProgramTexts, EveryStringLiteralOfTheProgramAndEveryTextOfTheSampleScriptsIsEnglish)
{
    const fs::path root = ZOLT_SOURCE_ROOT;
    int files = 0;
    for (const char* folder : {"engine", "gui", "game", "effects", "script", "platform", "Source"}) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            for (const std::string& literal : ForeignLiterals(TestSupport::ReadFileBytes(entry.path().string())))
                ADD_FAILURE() << fs::relative(entry.path(), root).string() << " " << literal;
        }
    }
    EXPECT_GT(files, 100);
    for (const auto& entry : fs::directory_iterator(root / "data/sample/lua")) {
        const std::string text = TestSupport::ReadFileBytes(entry.path().string());
        int line = 1;
        for (char c : text) {
            if (c == '\n') ++line;
            if (static_cast<unsigned char>(c) >= 0x80) {
                ADD_FAILURE() << entry.path().filename().string() << " line " << line;
                break;
            }
        }
    }
}
