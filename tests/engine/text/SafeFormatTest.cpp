#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/SafeFormat.h"

namespace {

template <class... A>
std::string Format(size_t size, const char* format, const A&... values)
{
    const FormatArg args[] = {MakeFormatArg(values)..., FormatArg{}};
    std::vector<char> out(size + 1, 'X');
    FormatChecked(out.data(), size, format, args, sizeof...(A));
    EXPECT_EQ(out[size], 'X') << "wrote past the buffer";
    return size ? std::string(out.data()) : std::string();
}

TEST(SafeFormatTest, FormatsConversionsThatMatchTheirArguments)
{
    EXPECT_EQ(Format(100, "Lv %d: %s", 12, "Sword"), "Lv 12: Sword");
    EXPECT_EQ(Format(100, "%05d|%-4d|%x|%u", 42, 7, 255, 3u), "00042|7   |ff|3");
    EXPECT_EQ(Format(100, "%.1f%%", 12.25), "12.2%");
    EXPECT_EQ(Format(100, "%ld and %hd", 5, 6), "5 and 6");
    EXPECT_EQ(Format(100, "%c!", 'A'), "A!");
    EXPECT_EQ(Format(100, "%s", std::string("text")), "text");
}

TEST(SafeFormatTest, PrintsConversionsWithoutAFittingArgumentLiterally)
{
    struct Case {
        const char* format;
        std::string expected;
    };
    // Each format gets the two numbers 1 and 2.
    const Case cases[] = {
        {"%d %d %d", "1 2 %d"},         // one conversion too many
        {"%s then %d", "%s then 2"},    // a number given to %s keeps its place
        {"%n%d", "%n2"},                // never writes through an argument
        {"%*d", "%*d"},                 // widths from arguments are not taken
        {"%999d", "%999d"},             // no huge paddings from data
        {"%f", "%f"},                   // a number is not a real
        {"%q", "%q"},                   // unknown conversion
        {"100%", "100%"},               // a lone percent at the end
    };
    for (const Case& c : cases) EXPECT_EQ(Format(100, c.format, 1, 2), c.expected) << c.format;
}

TEST(SafeFormatTest, CutsTheTextToTheBuffer)
{
    EXPECT_EQ(Format(6, "%s world", "hello"), "hello");
    EXPECT_EQ(Format(4, "%05d", 123), "001");
    EXPECT_EQ(Format(1, "abc"), "");
    EXPECT_EQ(Format(0, "abc"), "");
}

} // namespace
