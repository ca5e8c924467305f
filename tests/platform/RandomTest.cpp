/*
 * Pins the random generator to a known sequence, to its range and to repeatability; each test
 * seeds it before drawing, so none depends on what ran earlier.
 */
#include "platform/Random.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

TEST(RandomTest, SeedOneGivesTheCRunTimeSequence)
{
    Sys::SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) {
        EXPECT_EQ(Sys::Rand(), value);
    }
}

TEST(RandomTest, ValuesStayWithinFifteenBits)
{
    Sys::SeedRandom(0xDEADBEEFu);
    // Both start at the opposite end, so real draws must move them.
    int lowest = Sys::kRandMax;
    int highest = 0;
    // About six draws for each of the 32768 values; the fixed seed makes the outcome the same on
    // every run.
    for (int i = 0; i < 200000; ++i) {
        const int value = Sys::Rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, Sys::kRandMax);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // The whole range is reached, not just a part of it.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, Sys::kRandMax);
}

TEST(RandomTest, ReseedingRepeatsTheSequence)
{
    Sys::SeedRandom(12345);
    std::vector<int> first;
    for (int i = 0; i < 16; ++i) {
        first.push_back(Sys::Rand());
    }
    Sys::SeedRandom(12345);
    for (int value : first) {
        EXPECT_EQ(Sys::Rand(), value);
    }
}
