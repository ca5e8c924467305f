/*
 * Checks the application's helpers for reading files, wording the last system error, listing a
 * folder and splitting text. The file tests build their own scratch folder, while the buffer tests
 * fill memory with '#' first, so that a missing terminator or a write too far shows up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/AppUtilities.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(AppUtilities, ReadWholeFileKeepsEveryByteOfChunksAndZeros)
{
    TestSupport::ScratchDir dir;
    // Longer than two read chunks, with zero bytes inside a chunk.
    std::string bytes(2500, 'x');
    bytes[10] = '\0';
    bytes[1030] = '\0';
    bytes.back() = 'z';
    dir.Write("Data/Blob.bin", bytes);
    // Old content must be replaced, not added to.
    std::string text = "old";
    ASSERT_TRUE(ReadWholeFile(dir / "data\\blob.BIN", text)) << "separators and case of the disk";
    EXPECT_EQ(text, bytes);

    dir.Write("empty.txt", "");
    // The string still holds the 2500 bytes, so success alone is not enough: an empty file has to
    // clear it.
    EXPECT_TRUE(ReadWholeFile(dir / "empty.txt", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadWholeFile(dir / "missing.txt", text));
    EXPECT_FALSE(ReadWholeFile(dir.Path(), text)) << "a folder is no file";
}

TEST(AppUtilities, LastErrorTextIsCutToTheBufferAndTerminated)
{
    std::FILE* file = std::fopen("/nonexistent-folder/x", "rb");
    ASSERT_EQ(file, nullptr);
    char wide[256];
    // Reads the errno left by the failed open, so nothing that could change it may come between.
    GetLastErrorText(wide, sizeof wide);
    EXPECT_STREQ(wide, std::strerror(ENOENT));

    // Set again because the calls above may have changed errno.
    errno = ENOENT;
    char narrow[6];
    std::memset(narrow, '#', sizeof narrow);
    GetLastErrorText(narrow, sizeof narrow);
    // Six bytes hold five characters and the terminator.
    EXPECT_EQ(std::string(narrow), std::string(std::strerror(ENOENT)).substr(0, 5));
    GetLastErrorText(narrow, 0);   // nothing written, nothing read
}

TEST(AppUtilities, ListFilesByExactExtensionSkippingFolders)
{
    TestSupport::ScratchDir dir;
    // Needs a disk that tells case apart, as a.xml and a.XML must be two files.
    for (const char* name : {"b.xml", "a.xml", "a.XML", "c.xml.bak", "noext", "d."}) dir.Write(name, "1");
    dir.Write("sub.xml/inner.xml", "1");
    struct Case {
        const char* extension;
        std::vector<std::string> names;
    } const cases[] = {
        {"xml", {"a.xml", "b.xml"}},
        {"XML", {"a.XML"}},
        {"bak", {"c.xml.bak"}},
        {"", {"d."}},
        {"*", {"a.XML", "a.xml", "b.xml", "c.xml.bak", "d.", "noext"}},
    };
    // The order counts as well: names come sorted by byte value, capitals before small letters. An
    // empty extension matches "d." but not "noext", which has no dot.
    for (const Case& c : cases) EXPECT_EQ(ListFiles(dir.Path() + "/", c.extension), c.names) << c.extension;
    EXPECT_EQ(ListFiles(dir.Path(), "xml"), (std::vector<std::string>{"a.xml", "b.xml"})) << "no trailing separator";
    EXPECT_TRUE(ListFiles(dir / "missing/", "*").empty());
}

TEST(AppUtilities, SplitAtTextCutsAtTheFirstSeparatorAndNeverOverflowsTheHead)
{
    struct Case {
        const char* text;
        const char* separator;
        size_t headSize;
        const char* head;
        const char* rest;
    } const cases[] = {
        {"key=value=more", "=", 16, "key", "value=more"},
        {"a::b", "::", 16, "a", "b"},
        {"::b", "::", 16, "", "b"},
        {"a::", "::", 16, "a", ""},
        {"no separator", "=", 16, "no separator", "no separator"},
        {"empty separator", "", 32, "empty separator", "empty separator"},
        {"toolongforthehead=x", "=", 8, "toolong", "x"},   // the head is cut, the text still split
        {"toolongforthehead", "=", 8, "toolong", "toolongforthehead"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", c.text);
        // Larger than any headSize in the table, so the byte just past the head can be checked.
        char head[40];
        std::memset(head, '#', sizeof head);
        // Works in place: text itself becomes the rest, or stays whole when no separator is found.
        SplitAtText(text, head, c.headSize, c.separator);
        EXPECT_STREQ(head, c.head) << c.text;
        EXPECT_STREQ(text, c.rest) << c.text;
        // The unused part of the head must be zeros to its end, not just one terminator.
        for (size_t i = std::strlen(c.head); i < c.headSize; ++i) EXPECT_EQ(head[i], '\0') << c.text << " byte " << i;
        EXPECT_EQ(head[c.headSize], '#') << c.text << ": nothing written past the head";
    }
}

} // namespace
