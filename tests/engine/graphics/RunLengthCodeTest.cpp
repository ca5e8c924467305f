/*
 * Checks the run-length decoder on small hand-written codes. The table cases compare
 * DecodeRunLength's verdict and, on success, its bytes; the bound test decodes into a buffer sized
 * by MaxDecodedRunLength. The cursor test sizes a plane with RunLengthDecodedSize, fills it with
 * DecodeRunLength3 and uses it as the reference for CRunLengthCursor's pieces.
 */
#include "engine/graphics/RunLengthCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Takes ints so that control bytes can be written as signed numbers; -127 is stored as 0x81.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

struct DecodeCase {
    // Becomes the test's name suffix, so it must be unique and a valid gtest name.
    const char* name;
    size_t valueSize;
    std::vector<uint8_t> code;
    size_t planeSize;
    bool ok;
    std::vector<uint8_t> plane;   // expected, when ok
};

class RunLengthDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(RunLengthDecode, DecodesOrRefusesAsTheCodeSays)
{
    const DecodeCase& c = GetParam();
    // The 0xEE filler makes a byte the decoder skipped show up in the comparison, which zeros
    // could hide. After a refusal the plane's contents are not compared.
    std::vector<uint8_t> plane(c.planeSize, 0xEE);
    const bool ok = DecodeRunLength(c.code.data(), c.code.size(), plane.data(), plane.size(), c.valueSize);
    EXPECT_EQ(c.ok, ok);
    if (c.ok && ok) {
        EXPECT_EQ(c.plane, plane);
    }
}

std::vector<uint8_t> Repeat(std::vector<uint8_t> value, size_t times)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), value.begin(), value.end());
    return out;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A control byte n of 0 or more is followed by n + 1 literal values; a negative n repeats the next
// value 1 - n times. So {2, 10, 20, 30, -3, 255} gives three literals and four times 255, seven
// bytes. The code must fill the plane exactly: running out, overrunning and leftover code are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunLengthDecode,
    ::testing::Values(
        DecodeCase{"OneRepeatOf128PixelsFillsFromFourBytes", 3, Bytes({-127, 1, 2, 3}), 128 * 3, true,
                   Repeat(Bytes({1, 2, 3}), 128)},
        DecodeCase{"LiteralOfOneThenRepeatOfTwoGivesThreePixels", 3, Bytes({0, 9, 8, 7, -1, 1, 2, 3}), 9, true,
                   Bytes({9, 8, 7, 1, 2, 3, 1, 2, 3})},
        DecodeCase{"AlphaLiteralAndRepeat", 1, Bytes({2, 10, 20, 30, -3, 255}), 7, true,
                   Bytes({10, 20, 30, 255, 255, 255, 255})},
        DecodeCase{"ControlByteMinus128Repeats129Times", 1, Bytes({-128, 5}), 129, true, Repeat(Bytes({5}), 129)},
        DecodeCase{"EmptyCodeFillsAnEmptyPlane", 3, {}, 0, true, {}},
        DecodeCase{"LiteralCutShortBySourceEnd", 3, Bytes({1, 1, 2, 3, 4}), 6, false, {}},
        DecodeCase{"RepeatWithoutItsValue", 3, Bytes({-5, 1, 2}), 18, false, {}},
        DecodeCase{"RepeatWritingPastThePlane", 1, Bytes({-9, 1}), 5, false, {}},
        DecodeCase{"LiteralWritingPastThePlane", 1, Bytes({3, 1, 2, 3, 4}), 3, false, {}},
        DecodeCase{"PlaneLeftPartlyUnwritten", 1, Bytes({-1, 1}), 3, false, {}},
        DecodeCase{"CodeAfterThePlaneIsFull", 1, Bytes({-1, 1, 0, 7}), 2, false, {}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(RunLengthBound, NoPlaneLargerThanTheBoundDecodesFromThatMuchCode)
{
    // Four bytes of 3-byte code: at most one repeat of 129 pixels.
    EXPECT_EQ(129u * 3, MaxDecodedRunLength(4, 3));
    EXPECT_EQ(0u, MaxDecodedRunLength(3, 3));
    // Two bytes make one repeat, so five bytes hold two whole repeats and the odd byte adds
    // nothing.
    EXPECT_EQ(2u * 129, MaxDecodedRunLength(5, 1));
    // Control byte -128 gives the longest repeat, 129 pixels, so this code reaches the bound of
    // 387 bytes exactly.
    const std::vector<uint8_t> code = Concat(Bytes({-128, 1, 2, 3}), {});
    std::vector<uint8_t> plane(MaxDecodedRunLength(code.size(), 3));
    EXPECT_TRUE(DecodeRunLength3(code.data(), code.size(), plane.data(), plane.size()));
}

// Read piece by piece, the stream gives what it gives whole; a stream cut
// short stops a piece where the code ends.
TEST(RunLengthCursor, PiecesOfAnySizeGiveTheWholeDecoding)
{
    // Five repeats, two literals, 128 repeats and one literal: 136 pixels, 408 bytes. Pieces of 9
    // bytes end inside the first repeat, so the cursor must remember its place within a run.
    const std::vector<uint8_t> code = Bytes({-4, 1, 2, 3, 1, 7, 8, 9, 4, 5, 6, -127, 10, 11, 12, 0, 13, 14, 15});
    const size_t plane = RunLengthDecodedSize(code.data(), code.size(), 3);
    ASSERT_EQ(plane, (5u + 2 + 128 + 1) * 3);
    std::vector<uint8_t> whole(plane);
    ASSERT_TRUE(DecodeRunLength3(code.data(), code.size(), whole.data(), whole.size()));
    for (const size_t piece : {3u, 6u, 9u, 300u, 408u}) {
        CRunLengthCursor cursor(code.data(), code.size(), 3);
        std::vector<uint8_t> read;
        for (size_t at = 0; at < plane; at += piece) {
            // The last piece may be shorter: at 300 bytes a piece, the second holds 108.
            std::vector<uint8_t> part(std::min(piece, plane - at));
            ASSERT_TRUE(cursor.Next(part.data(), part.size())) << piece << " at " << at;
            read.insert(read.end(), part.begin(), part.end());
        }
        EXPECT_EQ(whole, read) << piece;
        uint8_t more[3];
        EXPECT_FALSE(cursor.Next(more, 3)) << "the stream is over";
    }
    CRunLengthCursor halves(code.data(), code.size(), 3);
    uint8_t odd[4];
    EXPECT_FALSE(halves.Next(odd, 4)) << "a piece of part of a value";
    // The control byte promises three pixels, nine bytes, but only five follow; the size query
    // reports this as SIZE_MAX.
    const std::vector<uint8_t> cut = Bytes({2, 1, 2, 3, 4, 5});
    EXPECT_EQ(RunLengthDecodedSize(cut.data(), cut.size(), 3), SIZE_MAX);
    CRunLengthCursor cutShort(cut.data(), cut.size(), 3);
    uint8_t nine[9];
    EXPECT_FALSE(cutShort.Next(nine, 9));
}

} // namespace
