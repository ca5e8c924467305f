// Number parsing of the table cells: the leading number is read as the C
// library reads it, and anything else in the cell is noticed.
#include <gtest/gtest.h>

#include "game/data/TableRowReader.h"

namespace {

TEST(TableRowReader, LeadingIntegersAreReadAndTrailingTextIsNoticed)
{
    struct Case {
        const char* text;
        int32_t value;
        bool whole;
    };
    const Case cases[] = {
        {"12", 12, true},     {"-7", -7, true},     {"+3", 3, true},          {"12abc", 12, false},
        {"abc", 0, false},    {"", 0, false},       {"1.5", 1, false},        {"2147483647", INT32_MAX, true},
        {"99999999999", INT32_MAX, false},          {"-99999999999", INT32_MIN, false},
    };
    for (const Case& c : cases) {
        bool whole = !c.whole;
        EXPECT_EQ(ParseLeadingInt(c.text, whole), c.value) << c.text;
        EXPECT_EQ(whole, c.whole) << c.text;
    }
}

TEST(TableRowReader, LeadingFloatsAreReadAndTrailingTextIsNoticed)
{
    struct Case {
        const char* text;
        float value;
        bool whole;
    };
    const Case cases[] = {{"1.5", 1.5f, true}, {"45", 45.0f, true}, {"0.6x", 0.6f, false}, {"x", 0.0f, false}};
    for (const Case& c : cases) {
        bool whole = !c.whole;
        EXPECT_FLOAT_EQ(ParseLeadingFloat(c.text, whole), c.value) << c.text;
        EXPECT_EQ(whole, c.whole) << c.text;
    }
}

} // namespace
