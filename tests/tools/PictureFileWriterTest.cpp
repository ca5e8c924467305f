/*
 * Writes pictures as image set and sprite files into strings, reads them back with the engine's
 * own readers and compares the result with the source. The list from Pictures() feeds both round
 * trips and the packet walk, so a picture added there is tried in all three. A round trip cannot
 * show how the bytes are packed, so the walk and the fixed 300-byte run check the output of
 * EncodeRunLength directly. The last test pins the text of the image index.
 */
#include "tools/datagen/PictureFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/ImageSetFile.h"
#include "engine/graphics/RunLengthCode.h"
#include "engine/graphics/SpriteFile.h"

namespace {

// The pointer holds only while the string lives unchanged, so the tests keep the file in a named
// local.
const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Pictures that exercise every packet shape: long repeats beyond 128, short
// literals between repeats, literal stretches beyond 128, single pixels.
std::vector<Picture> Pictures()
{
    std::vector<Picture> out;
    // The four bytes ff, 12, 34 and 56 all differ, so a swapped channel shows.
    out.emplace_back(1, 1, 0xff123456);
    out.emplace_back(300, 2, 0x80808080);   // repeats of 128, 128, 44 per plane

    Picture noise(37, 11);
    // A fixed seed gives the same pixels at each call; the unsigned arithmetic wraps without
    // undefined behaviour.
    uint32_t seed = 12345;
    for (uint32_t& p : noise.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = seed;
    }
    out.push_back(noise);   // all literals, stretches above 128

    Picture mixed(40, 40, 0);
    mixed.FillCircle(20, 20, 15, 0xffff8000);
    mixed.FrameRect(0, 0, 40, 40, 0x7f00ff00);
    // Breaks up the colour along row 20; x ends at 39, so x * 5 reaches 195 and stays within the
    // blue byte.
    for (int x = 0; x < 40; x += 3) mixed.Set(x, 20, 0xff000000 | static_cast<uint32_t>(x * 5));
    out.push_back(mixed);
    return out;
}

TEST(PictureFileWriter, ImageSetRoundTripKeepsEveryPixelAndRectangle)
{
    for (const Picture& picture : Pictures()) {
        // For the 1 x 1 picture both rectangles are equal, and both must still come back.
        const std::vector<VyLib::IntRect> rects = {{0, 0, picture.width, picture.height}, {0, 0, 1, 1}};
        const std::string file = WriteImageSetFile(picture, rects);
        CImageSetFile reader;
        ASSERT_TRUE(reader.LoadFromMemory(Data(file), file.size())) << reader.GetError();
        ASSERT_EQ(picture.width, reader.GetWidth());
        ASSERT_EQ(picture.height, reader.GetHeight());
        EXPECT_EQ(rects, reader.GetRects());
        for (int32_t y = 0; y < picture.height; ++y) {
            for (int32_t x = 0; x < picture.width; ++x) {
                const size_t i = static_cast<size_t>(y) * picture.width + x;
                // Colour is stored blue, green, red: 0xff123456 has the colour bytes 56, 34, 12
                // and the alpha ff. The casts keep the shift by 24 out of the sign bit of int.
                const uint32_t decoded = static_cast<uint32_t>(reader.GetAlpha()[i]) << 24 |
                                         static_cast<uint32_t>(reader.GetColour()[i * 3 + 2]) << 16 |
                                         static_cast<uint32_t>(reader.GetColour()[i * 3 + 1]) << 8 |
                                         reader.GetColour()[i * 3];
                ASSERT_EQ(picture.At(x, y), decoded) << "pixel " << x << "," << y << " of " << picture.width << "x"
                                                     << picture.height;
            }
        }
    }
}

TEST(PictureFileWriter, SpriteRoundTripKeepsFramesOffsetsAndPixels)
{
    SpriteSource sprite;
    sprite.blendMode = 1;
    sprite.offsetX = -32;
    sprite.offsetY = 7;
    sprite.frameTime = 66;
    for (const Picture& picture : Pictures()) sprite.frames.push_back({-1, 2, picture});
    sprite.frames.push_back({5, 5, Picture()});
    const std::string file = WriteSpriteFile(sprite);

    CSpriteFile reader;
    ASSERT_TRUE(reader.LoadFromMemory(Data(file), file.size())) << reader.GetError();
    EXPECT_EQ(1, reader.GetBlendMode());
    EXPECT_EQ(-32, reader.GetHeader().offsetX);
    EXPECT_EQ(66, reader.GetHeader().frameTime);
    ASSERT_EQ(static_cast<int32_t>(sprite.frames.size()), reader.GetFrameCount());
    for (int32_t i = 0; i < reader.GetFrameCount(); ++i) {
        const Picture& picture = sprite.frames[static_cast<size_t>(i)].picture;
        EXPECT_EQ(picture.width, reader.GetFrame(i).width);
        EXPECT_EQ(picture.ColourPlane(), reader.GetColour(i)) << "frame " << i;
        EXPECT_EQ(picture.AlphaPlane(), reader.GetAlpha(i)) << "frame " << i;
    }
}

TEST(PictureFileWriter, EncoderKeepsPacketsWithinTheRules)
{
    for (const Picture& picture : Pictures()) {
        for (size_t valueSize : {size_t(3), size_t(1)}) {
            const std::vector<uint8_t> plane = valueSize == 3 ? picture.ColourPlane() : picture.AlphaPlane();
            const std::string code = EncodeRunLength(plane.data(), plane.size(), valueSize);
            size_t s = 0;
            while (s < code.size()) {
                const int c = static_cast<int8_t>(code[s]);
                ASSERT_NE(-128, c);
                // A control byte c of 0 or more is followed by c + 1 literal values, a negative
                // one by a single value to repeat. With 3-byte values, c = 1 advances 1 + 2 * 3 =
                // 7 bytes and c = -43 advances 4. A last packet cut short would carry s past the
                // end.
                s += 1 + (c >= 0 ? static_cast<size_t>(c + 1) * valueSize : valueSize);
            }
            EXPECT_EQ(code.size(), s);
        }
    }
}

TEST(PictureFileWriter, EncodesALongRunAsFullRepeatPackets)
{
    const std::vector<uint8_t> plane(300, 7);
    const std::string code = EncodeRunLength(plane.data(), plane.size(), 1);
    // A negative control byte c stands for 1 - c copies, so the packets give 128 + 128 + 44 = 300.
    EXPECT_EQ(std::string("\x81\x07\x81\x07\xd5\x07", 6), code);   // -127, -127, -43
}

TEST(PictureFileWriter, IndexHoldsANameAndTwoOffsetsPerLine)
{
    EXPECT_EQ("Button 0 0\r\nIcon -4 12\r\n", WriteImageIndex({{"Button", 0, 0}, {"Icon", -4, 12}}));
}

} // namespace
