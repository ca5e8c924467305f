/*
 * Converts texts between the GBK and BIG5 code pages, UTF-16 and UTF-8, and checks what happens to
 * input that has no counterpart: it becomes a question mark and the conversion goes on. The last
 * test checks how the code page is chosen from the user's locale setting.
 */
#include "platform/TextEncoding.h"

#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using Sys::CodePage;

namespace {

// One text in both forms: the bytes as encoded in the given page, and the same text in UTF-16.
struct EncodingCase {
    const char* what;
    CodePage page;
    std::string bytes;
    std::u16string text;
};

// Both directions convert these exactly.
const EncodingCase kRoundTrips[] = {
    {"GBK kaishi zhuangzai", CodePage::Gbk, "\xBF\xAA\xCA\xBC\xD7\xB0\xD4\xD8", u"开始装载"},
    {"BIG5 kaishi zhuangzai", CodePage::Big5, "\xB6\x7D\xA9\x6C\xB8\xCB\xB8\xFC", u"開始裝載"},
    {"GBK mixed with ASCII", CodePage::Gbk, "Lv.10 \xBD\xA3", u"Lv.10 剑"},
    {"BIG5 trail byte in ASCII range", CodePage::Big5, "\xA9\x6C", u"始"},
    {"empty text", CodePage::Gbk, "", u""},
};

} // namespace

TEST(TextEncodingTest, CodePageTextsConvertBothWays)
{
    for (const EncodingCase& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sys::ToUtf16(c.bytes, c.page), c.text);
        EXPECT_EQ(Sys::FromUtf16(c.text, c.page), c.bytes);
    }
}

TEST(TextEncodingTest, BytesThatCannotBeConvertedBecomeQuestionMarksAndTheRestFollows)
{
    const EncodingCase cases[] = {
        {"GBK lead byte cut off at the end", CodePage::Gbk, "A\xBF", u"A?"},
        {"GBK lead byte before a blank", CodePage::Gbk, "\xBF AB", u"? AB"},
        {"GBK byte 0xFF", CodePage::Gbk, "x\xFFy\xBF\xAA", u"x?y开"},
        {"BIG5 lead byte cut off at the end", CodePage::Big5, "\xB6\x7D\xA9", u"開?"},
    };
    // Checked in one direction only, as a question mark does not lead back to the lost byte. In
    // the second case just the lead byte is replaced: the blank after it is not swallowed as its
    // trail byte.
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sys::ToUtf16(c.bytes, c.page), c.text);
    }
}

TEST(TextEncodingTest, CharactersMissingFromTheCodePageBecomeQuestionMarks)
{
    // U+0E01 (Thai) is in neither code page; U+1F600 needs a surrogate pair
    // and still counts as one character.
    EXPECT_EQ(Sys::FromUtf16(u"a\u0E01b", CodePage::Gbk), "a?b");
    // Two UTF-16 units go in for the first character, but a single question mark comes out.
    EXPECT_EQ(Sys::FromUtf16(u"\U0001F600\u5F00", CodePage::Gbk), "?\xBF\xAA");
    EXPECT_EQ(Sys::FromUtf16(u"\u0E01\u958B", CodePage::Big5), "?\xB6\x7D");
}

TEST(TextEncodingTest, Utf8HelpersKeepEveryCharacter)
{
    const std::u16string text = u"开始 \U0001F600 end";
    const std::string utf8 = u8"开始 \U0001F600 end";
    EXPECT_EQ(Sys::Utf16ToUtf8(text), utf8);
    EXPECT_EQ(Sys::Utf8ToUtf16(utf8), text);
    // The lead byte of a two-byte sequence with nothing after it.
    EXPECT_EQ(Sys::Utf8ToUtf16("ok\xC3"), u"ok?");
}

TEST(TextEncodingTest, SystemCodePageFollowsTheUsersLocaleAndLeavesTheProcessLocaleAlone)
{
    // Copied into a string, because a later setlocale call may overwrite the text the pointer
    // leads to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* saved = std::getenv("LC_ALL");
    // Also copied, since setenv below may invalidate the pointer from getenv. After that the
    // pointer only tells whether the variable was set.
    const std::string savedValue = saved ? saved : "";

    const struct {
        const char* locale;
        CodePage page;
    } cases[] = {
        {"C", CodePage::Gbk},
        {"C.UTF-8", CodePage::Gbk},
        // Usually not installed: the name the user chose still decides.
        {"zh_TW.BIG5", CodePage::Big5},
        {"Chinese (Traditional)_Taiwan.950", CodePage::Big5},
        {"zh_CN.GBK", CodePage::Gbk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // LC_ALL takes precedence over LC_CTYPE and LANG, so this one variable settles the locale
        // whatever else the environment holds.
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(Sys::SystemCodePage(), c.page);
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    }

    // A variable that was unset is removed again and not left behind as an empty one.
    if (saved) {
        setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}
