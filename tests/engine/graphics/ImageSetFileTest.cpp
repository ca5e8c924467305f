/*
 * Checks that CImageSetFile reads a picture and its rectangles from files that WriteImageSetFile
 * builds in memory. Good files are read whole with LoadFromMemory, or opened with OpenMemory and
 * then taken in blocks of rows, and must give back the planes of the source Picture. Bad files are
 * made from good ones by cutting, by overwriting one field or by splicing two together, and must
 * be refused with a reason. The last tests go through Load in a scratch directory and also look at
 * what reaches the log.
 */
#include "engine/graphics/ImageSetFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

// The pointer is good only while the string lives unchanged, so the tests keep the file in a named
// local for as long as the reader uses it.
const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Overwrites four bytes in little-endian order, so 60000 becomes 60 EA 00 00. The cast to unsigned
// gives negative values their two's-complement bytes. The offset must leave four bytes inside the
// string.
void PatchI32(std::string& bytes, size_t offset, int32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
}

// 6 x 4: a red left half with a transparent column, a blue right half.
Picture SmallPicture()
{
    Picture p(6, 4, 0xff0000ff);
    p.FillRect(0, 0, 3, 4, 0xffff0000);
    // Column 2 has alpha 0 but keeps a colour of its own, so the comparisons also show that colour
    // under transparent pixels survives.
    p.FillRect(2, 0, 3, 4, 0x00123456);
    return p;
}

// Left, top, right, bottom, with right and bottom exclusive: the second rectangle ends at 6,
// exactly the picture's width, and is still valid.
const std::vector<VyLib::IntRect> kRects = {{0, 0, 3, 4}, {3, 1, 6, 3}};

TEST(ImageSetFile, ReadsRectanglesAndBothPlanes)
{
    const std::string file = WriteImageSetFile(SmallPicture(), kRects);
    CImageSetFile reader;
    ASSERT_TRUE(reader.LoadFromMemory(Data(file), file.size())) << reader.GetError();
    EXPECT_EQ(6, reader.GetWidth());
    EXPECT_EQ(4, reader.GetHeight());
    ASSERT_EQ(2, reader.GetRectCount());
    EXPECT_EQ(VyLib::IntRect(3, 1, 6, 3), reader.GetRects()[1]);
    EXPECT_EQ(SmallPicture().ColourPlane(), reader.GetColour());
    EXPECT_EQ(SmallPicture().AlphaPlane(), reader.GetAlpha());
    // Blue, green, red: the red pixel's bytes are 00 00 FF.
    EXPECT_EQ(0x00, reader.GetColour()[0]);
    EXPECT_EQ(0xFF, reader.GetColour()[2]);
}

TEST(ImageSetFile, ReadsThePictureARowBlockAtATimeAsWhole)
{
    const std::string file = WriteImageSetFile(SmallPicture(), kRects);
    const std::vector<uint8_t> colour = SmallPicture().ColourPlane(), alpha = SmallPicture().AlphaPlane();
    // Four rows in blocks of 3 leave a last block of one row, so the reader must carry its place
    // in both planes from call to call.
    for (const int32_t block : {1, 3, 4}) {
        CImageSetFile reader;
        ASSERT_TRUE(reader.OpenMemory(Data(file), file.size())) << reader.GetError();
        EXPECT_TRUE(reader.GetColour().empty()) << "nothing is decoded before the rows are read";
        ASSERT_EQ(2, reader.GetRectCount());
        std::vector<uint8_t> c, a;
        for (int32_t top = 0; top < 4; top += block) {
            const int32_t n = std::min(block, 4 - top);
            std::vector<uint8_t> rowsColour(6 * n * 3), rowsAlpha(6 * n);
            ASSERT_TRUE(reader.ReadRows(n, rowsColour.data(), rowsAlpha.data())) << block << " " << top;
            c.insert(c.end(), rowsColour.begin(), rowsColour.end());
            a.insert(a.end(), rowsAlpha.begin(), rowsAlpha.end());
        }
        EXPECT_EQ(colour, c) << block;
        EXPECT_EQ(alpha, a) << block;
        // One row of colour is 6 * 3 = 18 bytes, which is also ample for a row of alpha.
        uint8_t spare[18] = {};
        EXPECT_FALSE(reader.ReadRows(1, spare, spare)) << "no row is left";
    }
    // More rows than the picture has: refused, nothing written.
    CImageSetFile reader;
    ASSERT_TRUE(reader.OpenMemory(Data(file), file.size()));
    // The buffers have room for the five rows asked for, and the 0xEE filling would reveal a
    // write.
    std::vector<uint8_t> c(6 * 5 * 3, 0xEE), a(6 * 5, 0xEE);
    EXPECT_FALSE(reader.ReadRows(5, c.data(), a.data()));
    EXPECT_EQ(c, std::vector<uint8_t>(6 * 5 * 3, 0xEE));
}

// Runs of one colour and of changing colours, with alpha runs that end
// elsewhere, read as 4-byte pixels in blocks of every size: each pixel is
// its colour's red, green, blue and its alpha, as the planes hold them.
TEST(ImageSetFile, ReadsThePictureAsFourBytePixelsARowBlockAtATime)
{
    Picture picture(37, 9, 0xff204060);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 10; x < 30; ++x)
            picture.Set(x, y, (static_cast<uint32_t>(x * 7 + y) << 24) | (static_cast<uint32_t>(x * 13) << 16) |
                                  (static_cast<uint32_t>(y * 29) << 8) | static_cast<uint32_t>(x ^ y));
    picture.FillRect(31, 2, 36, 7, 0x80ff0000);
    const std::string file = WriteImageSetFile(picture, {{0, 0, 37, 9}});
    // The expected planes come from the same Picture that was written, so the check does not
    // repeat the colour formula.
    const std::vector<uint8_t> colour = picture.ColourPlane(), alpha = picture.AlphaPlane();
    // Blocks of 2 and 4 both end with a single row, as 9 is 4 + 4 + 1.
    for (const int32_t block : {1, 2, 4, 9}) {
        CImageSetFile reader;
        ASSERT_TRUE(reader.OpenMemory(Data(file), file.size())) << reader.GetError();
        std::vector<uint8_t> pixels;
        for (int32_t top = 0; top < 9; top += block) {
            const int32_t n = std::min(block, 9 - top);
            std::vector<uint8_t> rows(37 * n * 4, 0xEE);
            ASSERT_TRUE(reader.ReadPixelRows(n, rows.data())) << block << " " << top;
            pixels.insert(pixels.end(), rows.begin(), rows.end());
        }
        ASSERT_EQ(pixels.size(), 37u * 9 * 4);
        // The background 0xff204060 lies in the colour plane as 60 40 20 and must come out as 20
        // 40 60 FF.
        for (size_t i = 0; i < 37u * 9; ++i) {
            // The planes hold blue, green, red.
            ASSERT_EQ(pixels[i * 4], colour[i * 3 + 2]) << "pixel " << i << ", blocks of " << block;
            ASSERT_EQ(pixels[i * 4 + 1], colour[i * 3 + 1]) << "pixel " << i;
            ASSERT_EQ(pixels[i * 4 + 2], colour[i * 3]) << "pixel " << i;
            ASSERT_EQ(pixels[i * 4 + 3], alpha[i]) << "pixel " << i;
        }
        uint8_t spare[37 * 4] = {};
        EXPECT_FALSE(reader.ReadPixelRows(1, spare)) << "no row is left";
    }
}

TEST(ImageSetFile, ReadsThePictureOfAFileWithoutRectangles)
{
    // A count of zero is valid; the colour block then follows the 12-byte header directly.
    const std::string file = WriteImageSetFile(SmallPicture(), {});
    CImageSetFile reader;
    ASSERT_TRUE(reader.LoadFromMemory(Data(file), file.size())) << reader.GetError();
    EXPECT_EQ(0, reader.GetRectCount());
    EXPECT_EQ(6u * 4 * 3, reader.GetColour().size());
}

TEST(ImageSetFile, RefusesEveryTruncationOfAGoodFile)
{
    const std::string file = WriteImageSetFile(SmallPicture(), kRects);
    // Runs over each proper prefix, the empty one included. Even 44 bytes, which hold the header
    // and both rectangles complete, must leave the reader without rectangles or colour.
    for (size_t size = 0; size < file.size(); ++size) {
        CImageSetFile reader;
        EXPECT_FALSE(reader.LoadFromMemory(Data(file), size)) << "cut to " << size << " bytes";
        EXPECT_FALSE(reader.GetError().empty());
        EXPECT_TRUE(reader.GetColour().empty());
        EXPECT_EQ(0, reader.GetRectCount());
    }
}

struct Damage {
    // Becomes part of the gtest name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Rectangle n starts at 12 + 16 * n, with left, top, right and bottom in that order; the right
    // edge of rectangle 1 is therefore at 28 + 8.
    size_t offset;      // of the 32-bit field to overwrite
    int32_t value;
    const char* error;  // expected in the reason
};

class ImageSetFileDamage : public ::testing::TestWithParam<Damage> {};

// Offsets in a file of two rectangles: header 0-11, rectangles 12-43,
// colour length 44.
TEST_P(ImageSetFileDamage, IsRefusedWithTheOffsetAndReason)
{
    const Damage& d = GetParam();
    std::string file = WriteImageSetFile(SmallPicture(), kRects);
    // Only one field differs from a good file, so the reason given can be traced to that field.
    PatchI32(file, d.offset, d.value);
    CImageSetFile reader;
    EXPECT_FALSE(reader.LoadFromMemory(Data(file), file.size()));
    EXPECT_NE(std::string::npos, reader.GetError().find(d.error)) << reader.GetError();
}

// Width 7 still contains both rectangles, so the fault shows only in decoding: the code yields 6 *
// 4 * 3 = 72 bytes where 7 * 4 * 3 = 84 are due. A right edge of 7 passes the width of 6, and a
// left edge of 4 passes the right edge of 3. The colour length counts its own four bytes, hence
// the lower limit of 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSetFileDamage,
    ::testing::Values(Damage{"NegativeRectangleCount", 0, -1, "offset 0: rectangle count -1 is negative"},
                      Damage{"HugeRectangleCount", 0, 0x7fffffff, "rectangles need more bytes"},
                      Damage{"NegativeWidth", 4, -6, "is negative"},
                      Damage{"WidthLargerThanTheColourCode", 4, 60000, "too short for its plane"},
                      Damage{"WiderPictureThanTheCodeFills", 4, 7, "does not decode into exactly"},
                      Damage{"RectangleBeyondThePicture", 28 + 8, 7, "offset 28: rectangle 1"},
                      Damage{"InvertedRectangle", 12, 4, "offset 12: rectangle 0"},
                      Damage{"ColourLengthBelowItsOwnField", 44, 3, "offset 44: colour block length 3 is below 4"},
                      Damage{"ColourLengthPastTheEnd", 44, 100000, "offset 44: colour block of 100000 bytes"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(ImageSetFile, RefusesAnAlphaBlockThatOverflowsItsPlane)
{
    // Two pictures of the same colour but different size: the alpha block of
    // the bigger one no longer fits the smaller plane.
    const std::string small = WriteImageSetFile(Picture(2, 2, 0xff000000), {});
    const std::string big = WriteImageSetFile(Picture(4, 4, 0xff000000), {});
    // Without rectangles the colour length stands at offset 12 and includes itself, so 12 plus the
    // length is where the alpha block starts. The two low bytes suffice for these tiny files, and
    // the casts keep bytes above 0x7F from turning negative.
    const size_t smallColourEnd = 12 + (static_cast<uint8_t>(small[12]) | static_cast<uint8_t>(small[13]) << 8);
    const size_t bigColourEnd = 12 + (static_cast<uint8_t>(big[12]) | static_cast<uint8_t>(big[13]) << 8);
    // The header and colour belong to the 2 x 2 picture and the alpha to the 4 x 4 one: 16 alpha
    // values for a plane of 4.
    const std::string spliced = small.substr(0, smallColourEnd) + big.substr(bigColourEnd);
    CImageSetFile reader;
    EXPECT_FALSE(reader.LoadFromMemory(Data(spliced), spliced.size()));
    EXPECT_NE(std::string::npos, reader.GetError().find("alpha block does not decode")) << reader.GetError();
}

class ImageSetFileOnDisk : public testing::Test {
protected:
    // Creates the log folder before a test constructs its CLogSystem.
    void SetUp() override { m_dir.Write("log/.keep", ""); }

    TestSupport::ScratchDir m_dir;
    // Declared after m_dir because it needs the path, and therefore destroyed first, so the
    // scratch directory is no longer current when it goes away.
    TestSupport::WorkingDir m_cwd{m_dir.Path()};
    CPackFileSystem m_fs;
};

TEST_F(ImageSetFileOnDisk, LoadsThroughThePackFileSystem)
{
    // Written with a forward slash but loaded with a backslash, so Load has to accept the
    // backslash form.
    m_dir.Write("Image/Set.imageData", WriteImageSetFile(SmallPicture(), kRects));
    CImageSetFile reader;
    EXPECT_TRUE(reader.Load("Image\\Set.imageData"));
    EXPECT_EQ(2, reader.GetRectCount());
}

TEST_F(ImageSetFileOnDisk, AMissingFileIsFalseWithoutALogLine)
{
    CLogSystem log;
    CImageSetFile reader;
    EXPECT_FALSE(reader.Load("Image\\None.imageData"));
    // A missing file is reported by the return value alone, unlike a damaged one.
    EXPECT_EQ(std::string::npos, TestSupport::ReadFileBytes(log.GetFileName()).find("None.imageData"));
}

TEST_F(ImageSetFileOnDisk, ADamagedFileIsLoggedWithItsNameAndReason)
{
    std::string file = WriteImageSetFile(SmallPicture(), kRects);
    // Thirty bytes end inside rectangle 1: the count of 2 calls for 32 bytes after the header and
    // 18 are there. The whole table is checked against the count, so the reason names offset 0 and
    // not 28.
    m_dir.Write("Image/Bad.imageData", file.substr(0, 30));
    CLogSystem log;
    CImageSetFile reader;
    EXPECT_FALSE(reader.Load("Image\\Bad.imageData"));
    EXPECT_NE(std::string::npos, TestSupport::ReadFileBytes(log.GetFileName())
                                     .find("Image\\Bad.imageData: damaged image-set file: offset 0"));
}

} // namespace
