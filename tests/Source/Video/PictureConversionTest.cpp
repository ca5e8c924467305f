// The picture conversion's vector forms against the scalar reference: on
// planes of every value and every chroma layout, and on the pictures of a
// movie written here in code, each channel stays within one level of the
// reference and alpha is 255; the reference itself gives the studio-range
// colours their full-range values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Source/Video/PictureConversion.h"
#include "Source/Video/TheoraDecoder.h"
#include "tools/datagen/OggMediaWriter.h"

using Video::PictureConverter;
using Video::YCbCrPicture;

namespace {

// Three planes of a frame with a margin around the shown picture, filled
// from a seeded generator with every byte value.
struct Planes {
    Planes(int frameWidth, int frameHeight, int shiftX, int shiftY, uint32_t seed)
    {
        std::mt19937 random(seed);
        for (int p = 0; p < 3; ++p) {
            width[p] = p == 0 ? frameWidth : (frameWidth + (1 << shiftX) - 1) >> shiftX;
            height[p] = p == 0 ? frameHeight : (frameHeight + (1 << shiftY) - 1) >> shiftY;
            bytes[p].resize(static_cast<size_t>(width[p] * height[p]));
            for (uint8_t& b : bytes[p]) b = static_cast<uint8_t>(random());
        }
        this->shiftX = shiftX;
        this->shiftY = shiftY;
    }
    YCbCrPicture Picture(int x, int y, int w, int h) const
    {
        YCbCrPicture picture;
        for (int p = 0; p < 3; ++p) {
            picture.plane[p] = bytes[p].data();
            picture.stride[p] = width[p];
        }
        picture.chromaShiftX = shiftX;
        picture.chromaShiftY = shiftY;
        picture.x = x;
        picture.y = y;
        picture.width = w;
        picture.height = h;
        return picture;
    }
    std::vector<uint8_t> bytes[3];
    int width[3], height[3];
    int shiftX, shiftY;
};

// The largest difference of any channel between two RGBA pictures, and
// whether every alpha is 255.
struct Difference {
    int largest = 0;
    bool opaque = true;
};
Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height, int pitch)
{
    Difference d;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t at = static_cast<size_t>(y * pitch + x * 4 + c);
                d.largest = std::max(d.largest, std::abs(a[at] - b[at]));
                if (c == 3) d.opaque = d.opaque && a[at] == 255 && b[at] == 255;
            }
    return d;
}

// The forms this processor has besides the reference.
std::vector<PictureConverter> VectorForms()
{
    std::vector<PictureConverter> forms;
    std::vector<uint8_t> probe(64 * 4);
    const Planes planes(16, 2, 1, 1, 1);
    for (PictureConverter form : {PictureConverter::kSse2, PictureConverter::kAvx2})
        if (Video::ConvertPictureWith(form, planes.Picture(0, 0, 16, 2), probe.data(), 64)) forms.push_back(form);
    return forms;
}

const char* NameOf(PictureConverter form) { return form == PictureConverter::kAvx2 ? "AVX2" : "SSE2"; }

TEST(PictureConversionTest, EveryVectorFormStaysWithinOneLevelOfTheReferenceWhateverTheLayout)
{
    const std::vector<PictureConverter> forms = VectorForms();
    ASSERT_FALSE(forms.empty()) << "SSE2 is part of every 64-bit x86 processor";
    struct Case {
        const char* what;
        int frameWidth, frameHeight, shiftX, shiftY, x, y, width, height;
    };
    // Widths that end between vector steps, pictures offset in the frame,
    // and a picture that starts half-way through a chroma sample.
    const Case cases[] = {
        {"4:2:0 whole frame", 640, 48, 1, 1, 0, 0, 640, 48},
        {"4:2:0 width 70 offset (2, 3)", 96, 48, 1, 1, 2, 3, 70, 38},
        {"4:2:0 odd left edge", 96, 48, 1, 1, 5, 1, 61, 40},
        {"4:2:2", 128, 32, 1, 0, 0, 0, 113, 32},
        {"4:4:0 offset (1, 1)", 96, 32, 0, 1, 1, 1, 70, 29},
        {"4:4:4", 128, 32, 0, 0, 3, 2, 121, 29},
        {"narrower than one step", 16, 16, 1, 1, 0, 0, 7, 5},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            const Planes planes(c.frameWidth, c.frameHeight, c.shiftX, c.shiftY, seed);
            const YCbCrPicture picture = planes.Picture(c.x, c.y, c.width, c.height);
            // A pitch wider than the row: nothing may be written past it.
            const int pitch = c.width * 4 + 12;
            std::vector<uint8_t> reference(static_cast<size_t>(pitch * c.height), 0x5a);
            Video::ConvertPictureReference(picture, reference.data(), pitch);
            for (PictureConverter form : forms) {
                SCOPED_TRACE(std::string(c.what) + ", " + NameOf(form) + ", seed " + std::to_string(seed));
                std::vector<uint8_t> converted(reference.size(), 0x5a);
                ASSERT_TRUE(Video::ConvertPictureWith(form, picture, converted.data(), pitch));
                const Difference d = Compare(converted, reference, c.width, c.height, pitch);
                EXPECT_LE(d.largest, 1);
                EXPECT_TRUE(d.opaque);
                for (int y = 0; y < c.height; ++y)
                    for (int x = c.width * 4; x < pitch; ++x)
                        ASSERT_EQ(converted[static_cast<size_t>(y * pitch + x)], 0x5a) << "past the row at " << y;
            }
        }
    }
}

TEST(PictureConversionTest, TheReferenceGivesStudioRangeColoursTheirFullRangeValues)
{
    struct Case {
        uint8_t y, cb, cr;
        int r, g, b;
    };
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},       {235, 128, 128, 255, 255, 255}, {0, 128, 128, 0, 0, 0},
        {255, 128, 128, 255, 255, 255}, {81, 90, 240, 255, 0, 0},      {145, 54, 34, 0, 255, 1},
        {41, 240, 110, 0, 0, 255},     {126, 128, 128, 128, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + " " + std::to_string(c.cb) + " " + std::to_string(c.cr));
        const uint8_t luma[16] = {c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y};
        const uint8_t cb[8] = {c.cb, c.cb, c.cb, c.cb, c.cb, c.cb, c.cb, c.cb};
        const uint8_t cr[8] = {c.cr, c.cr, c.cr, c.cr, c.cr, c.cr, c.cr, c.cr};
        YCbCrPicture picture;
        picture.plane[0] = luma;
        picture.plane[1] = cb;
        picture.plane[2] = cr;
        picture.stride[0] = 16;
        picture.stride[1] = picture.stride[2] = 8;
        picture.width = 16;
        picture.height = 1;
        uint8_t rgba[64];
        Video::ConvertPictureReference(picture, rgba, 64);
        EXPECT_NEAR(rgba[0], c.r, 1);
        EXPECT_NEAR(rgba[1], c.g, 1);
        EXPECT_NEAR(rgba[2], c.b, 1);
        EXPECT_EQ(rgba[3], 255);
        uint8_t fast[64];
        Video::ConvertPicture(picture, fast, 64);
        for (int i = 0; i < 64; ++i) EXPECT_NEAR(fast[i], rgba[i], 1) << "byte " << i;
    }
}

// A movie whose picture is not a whole number of 16-pixel blocks, so the
// encoder offsets it in a larger frame.
constexpr int kMovieWidth = 150, kMovieHeight = 90, kMovieFrames = 12;
const std::string& OffsetMovie()
{
    static const std::string movie = [] {
        MediaWriter::MovieOptions options;
        options.width = kMovieWidth;
        options.height = kMovieHeight;
        options.frames = kMovieFrames;
        return MediaWriter::EncodeTheoraMovie(options, [](int f, int w, int h, std::vector<uint8_t>& rgb) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = &rgb[static_cast<size_t>((y * w + x) * 3)];
                    p[0] = static_cast<uint8_t>(x * 255 / w);
                    p[1] = static_cast<uint8_t>(y * 255 / h + f * 9);
                    p[2] = static_cast<uint8_t>((x ^ y) * 3 + f);
                }
        });
    }();
    return movie;
}

// Every picture the decoder converts (the player's form) against the
// reference on the same planes.
TEST(PictureConversionTest, TheDecodersPicturesMatchTheReferenceOnAGeneratedMovie)
{
    constexpr int kWidth = kMovieWidth, kHeight = kMovieHeight, kFrames = kMovieFrames;
    const std::string& movie = OffsetMovie();
    Video::COggTheoraDecoder decoder;
    ASSERT_TRUE(decoder.OpenMemory(movie.data(), movie.size())) << decoder.GetError();
    std::vector<uint8_t> shown(kWidth * kHeight * 4), reference(kWidth * kHeight * 4);
    double time = 0.0;
    int pictures = 0;
    while (decoder.NextFrame(time)) {
        SCOPED_TRACE("picture " + std::to_string(pictures));
        decoder.ConvertFrame(shown.data(), kWidth * 4);
        const Video::YCbCrPicture planes = decoder.GetPicture();
        ASSERT_EQ(planes.width, kWidth);
        ASSERT_EQ(planes.height, kHeight);
        Video::ConvertPictureReference(planes, reference.data(), kWidth * 4);
        const Difference d = Compare(shown, reference, kWidth, kHeight, kWidth * 4);
        EXPECT_LE(d.largest, 1);
        EXPECT_TRUE(d.opaque);
        ++pictures;
    }
    EXPECT_EQ(pictures, kFrames);
}

// The player converts each picture band by band as the decoder hands its
// rows on: every row of every picture comes, and the bands make the
// picture the whole conversion makes of the finished planes, byte for byte.
TEST(PictureConversionTest, RowsConvertedAsTheDecoderHandsThemOnMakeTheWholePicture)
{
    Video::COggTheoraDecoder decoder;
    ASSERT_TRUE(decoder.OpenMemory(OffsetMovie().data(), OffsetMovie().size())) << decoder.GetError();
    const int pitch = kMovieWidth * 4 + 8;
    std::vector<uint8_t> banded(static_cast<size_t>(pitch * kMovieHeight)), whole(banded.size());
    double time = 0.0;
    int pictures = 0;
    for (;;) {
        std::fill(banded.begin(), banded.end(), 0x5a);
        std::vector<int> handed(kMovieHeight, 0);
        int bands = 0;
        const bool got = decoder.NextFrame(time, [&](const YCbCrPicture& planes, int first, int end) {
            ASSERT_LE(0, first);
            ASSERT_LT(first, end);
            ASSERT_LE(end, kMovieHeight);
            for (int row = first; row < end; ++row) ++handed[static_cast<size_t>(row)];
            Video::ConvertPictureRows(planes, first, end, banded.data(), pitch);
            ++bands;
        });
        if (!got) break;
        SCOPED_TRACE("picture " + std::to_string(pictures));
        EXPECT_GT(bands, 1) << "a picture of 90 rows comes in bands";
        for (int row = 0; row < kMovieHeight; ++row) ASSERT_GE(handed[static_cast<size_t>(row)], 1) << "row " << row;
        Video::ConvertPicture(decoder.GetPicture(), whole.data(), pitch);
        for (int y = 0; y < kMovieHeight; ++y)
            ASSERT_EQ(0, std::memcmp(&banded[static_cast<size_t>(y * pitch)], &whole[static_cast<size_t>(y * pitch)],
                                     kMovieWidth * 4))
                << "row " << y;
        ++pictures;
    }
    EXPECT_EQ(pictures, kMovieFrames);
}

// Bands of rows in any order, each a row or a few, make the picture the
// whole conversion makes, in every form and chroma layout (a band may
// split the pair of rows that share a chroma row).
TEST(PictureConversionTest, BandsOfRowsInAnyOrderMakeTheWholePicture)
{
    struct Case {
        const char* what;
        int shiftX, shiftY, x, y, width, height;
    };
    const Case cases[] = {
        {"4:2:0", 1, 1, 2, 3, 70, 38}, {"4:2:0 odd left edge", 1, 1, 5, 1, 61, 40}, {"4:4:4", 0, 0, 3, 2, 121, 29}};
    std::vector<PictureConverter> forms = VectorForms();
    forms.push_back(PictureConverter::kReference);
    for (const Case& c : cases)
        for (PictureConverter form : forms) {
            SCOPED_TRACE(std::string(c.what) + ", form " + std::to_string(static_cast<int>(form)));
            const Planes planes(128, 48, c.shiftX, c.shiftY, 9);
            const YCbCrPicture picture = planes.Picture(c.x, c.y, c.width, c.height);
            const int pitch = c.width * 4;
            std::vector<uint8_t> whole(static_cast<size_t>(pitch * c.height)), banded(whole.size(), 0x5a);
            ASSERT_TRUE(Video::ConvertPictureWith(form, picture, whole.data(), pitch));
            // Bottom up in bands of 1 to 5 rows, as a decoder may hand them on.
            for (int end = c.height, size = 1; end > 0; size = size % 5 + 1) {
                const int first = std::max(0, end - size);
                ASSERT_TRUE(Video::ConvertPictureRowsWith(form, picture, first, end, banded.data(), pitch));
                end = first;
            }
            EXPECT_EQ(banded, whole);
        }
}

} // namespace
