/*
 * Checks the tick counter against a real sleep and the date and time texts against their fixed
 * eight-character layouts, without needing to know the current time.
 */
#include "platform/SysTime.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Reads two digits as a number, "07" as 0 * 10 + 7 = 7. It checks nothing itself, so the tests
// assert IsDigitPair first.
int Field(const char* text, int at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool IsDigitPair(const char* text, int at)
{
    return text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9';
}

} // namespace

TEST(SysTimeTest, TickNeverRunsBackwardsAndAdvancesAcrossASleep)
{
    const uint32_t before = Sys::GetTickCount();
    uint32_t previous = before;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t now = Sys::GetTickCount();
        // Differences in modulo arithmetic stay right across the 2^32 wrap.
        EXPECT_LT(static_cast<uint32_t>(now - previous), 1000u);
        previous = now;
    }
    Sys::Sleep(20);
    // Unsigned subtraction again: from 4294967290 to 14 is 20 ticks.
    EXPECT_GE(static_cast<uint32_t>(Sys::GetTickCount() - before), 20u);
}

TEST(SysTimeTest, DateTextIsMonthDayTwoDigitYear)
{
    char date[9];
    // Filled with non-zero bytes, so a length of 8 shows that the call itself wrote the terminator
    // into the ninth.
    std::memset(date, 'x', sizeof(date));
    Sys::GetDateText(date);
    ASSERT_EQ(std::strlen(date), 8u) << date;
    ASSERT_TRUE(IsDigitPair(date, 0) && IsDigitPair(date, 3) && IsDigitPair(date, 6)) << date;
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
    EXPECT_GE(Field(date, 0), 1);
    EXPECT_LE(Field(date, 0), 12);
    EXPECT_GE(Field(date, 3), 1);
    EXPECT_LE(Field(date, 3), 31);
}

TEST(SysTimeTest, TimeTextIsTwentyFourHourClock)
{
    char time[9];
    std::memset(time, 'x', sizeof(time));
    Sys::GetTimeText(time);
    ASSERT_EQ(std::strlen(time), 8u) << time;
    ASSERT_TRUE(IsDigitPair(time, 0) && IsDigitPair(time, 3) && IsDigitPair(time, 6)) << time;
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');
    EXPECT_LE(Field(time, 0), 23);
    EXPECT_LE(Field(time, 3), 59);
    EXPECT_LE(Field(time, 6), 60);   // a leap second
}
