/*
 * Checks the sprite file reader against files built in memory by WriteSpriteFile. ThreeFrames
 * supplies the good sprite; the tests read it back, cut it short, or overwrite single 32-bit
 * fields with PatchI32 before loading. Refusals are recognised by a fragment of GetError, and a
 * failed load must leave no frames. The last test loads by path from a scratch directory instead.
 */
#include "engine/graphics/SpriteFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/PackFileSystem.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

// The pointer is valid only while the string lives and is not resized.
const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Overwrites four bytes in place, lowest byte first, without changing the file's length. The
// offset must leave room for all four. Shifting as unsigned keeps negative values well defined: -2
// is written as fe ff ff ff.
void PatchI32(std::string& bytes, size_t offset, int32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
}

// Three frames, the middle one without a picture, negative offsets.
SpriteSource ThreeFrames()
{
    SpriteSource s;
    s.blendMode = 1;
    s.offsetX = -16;
    s.offsetY = -20;
    s.frameTime = 80;
    SpriteFrameSource a;
    a.offsetX = -3;
    a.offsetY = 2;
    a.picture = Picture(3, 2, 0xff102030);
    a.picture.Set(1, 1, 0x80ffffff);
    // Left at its defaults: the frame still gets a record in the file, but its picture sizes are
    // zero.
    SpriteFrameSource empty;
    SpriteFrameSource c;
    c.offsetX = 5;
    c.offsetY = -7;
    c.picture = Picture(4, 5, 0x00000000);
    c.picture.FillRect(1, 1, 3, 4, 0xff00ff00);
    s.frames = {a, empty, c};
    return s;
}

TEST(SpriteFile, ReadsHeaderRecordsAndEveryFramesPlanes)
{
    const SpriteSource source = ThreeFrames();
    std::string file = WriteSpriteFile(source);
    // The low byte 01 equals the source's blend mode, so a reader that took the whole field would
    // fail the check below.
    PatchI32(file, 0, 0x12345601);   // only the lowest byte counts
    CSpriteFile reader;
    ASSERT_TRUE(reader.LoadFromMemory(Data(file), file.size())) << reader.GetError();
    EXPECT_EQ(1, reader.GetBlendMode());
    EXPECT_EQ(-16, reader.GetHeader().offsetX);
    EXPECT_EQ(-20, reader.GetHeader().offsetY);
    EXPECT_EQ(80, reader.GetHeader().frameTime);
    ASSERT_EQ(3, reader.GetFrameCount());

    EXPECT_EQ(-3, reader.GetFrame(0).offsetX);
    EXPECT_EQ(source.frames[0].picture.ColourPlane(), reader.GetColour(0));
    EXPECT_EQ(source.frames[0].picture.AlphaPlane(), reader.GetAlpha(0));

    EXPECT_FALSE(reader.GetFrame(1).HasPicture());
    EXPECT_TRUE(reader.GetColour(1).empty());

    // The frame after the empty one is still in step.
    EXPECT_EQ(-7, reader.GetFrame(2).offsetY);
    EXPECT_EQ(source.frames[2].picture.ColourPlane(), reader.GetColour(2));
    EXPECT_EQ(source.frames[2].picture.AlphaPlane(), reader.GetAlpha(2));
}

TEST(SpriteFile, RefusesEveryTruncationOfAGoodFile)
{
    const std::string file = WriteSpriteFile(ThreeFrames());
    // Stops one byte short of the full size, so even losing the last byte must be refused. Size 0
    // covers empty input.
    for (size_t size = 0; size < file.size(); ++size) {
        CSpriteFile reader;
        EXPECT_FALSE(reader.LoadFromMemory(Data(file), size)) << "cut to " << size << " bytes";
        EXPECT_EQ(0, reader.GetFrameCount());
    }
}

// One field overwritten in the good file: value goes to the byte offset, and error is a fragment
// the message must contain.
struct Damage {
    const char* name;
    size_t offset;
    int32_t value;
    const char* error;
};

class SpriteFileDamage : public ::testing::TestWithParam<Damage> {};

// Offsets: header 0-23, records at 24, 48, 72 (width at +8, colour size at
// +16), first colour block at 96.
TEST_P(SpriteFileDamage, IsRefusedWithTheOffsetAndReason)
{
    const Damage& d = GetParam();
    std::string file = WriteSpriteFile(ThreeFrames());
    PatchI32(file, d.offset, d.value);
    CSpriteFile reader;
    EXPECT_FALSE(reader.LoadFromMemory(Data(file), file.size()));
    EXPECT_NE(std::string::npos, reader.GetError().find(d.error)) << reader.GetError();
}

// Frame 0 is 3 x 2, so its colour plane is 18 bytes and its alpha plane 6; a colour size of 17 or
// a width of 30000 breaks that agreement. Frame 1 is empty, so an alpha size of 1 contradicts it.
// A block's length counts its own four-byte field, which is why 0 is below the minimum of 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteFileDamage,
    ::testing::Values(Damage{"NegativeFrameCount", 8, -2, "offset 8: frame count -2 is negative"},
                      Damage{"HugeFrameCount", 8, 100000000, "frame records need more bytes"},
                      Damage{"ColourSizeNotMatchingTheFrame", 24 + 16, 17, "offset 24: frame 0 of 3 x 2"},
                      Damage{"WidthNotMatchingThePlaneSizes", 24 + 8, 30000, "offset 24: frame 0"},
                      Damage{"PictureSizesOnAnEmptyFrame", 48 + 20, 1, "offset 48: frame 1"},
                      Damage{"NegativeWidthWithPlaneSizes", 24 + 8, -3, "offset 24: frame 0"},
                      Damage{"ColourBlockPastTheEnd", 96, 70000, "offset 96: frame 0 colour block of 70000"},
                      Damage{"ColourBlockBelowItsOwnField", 96, 0, "frame 0 colour block length 0 is below 4"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Width times height times three does not fit 64 bits: refused, not wrapped.
TEST(SpriteFile, RefusesAFrameWhosePictureSizeOverflows)
{
    std::string file = WriteSpriteFile(ThreeFrames());
    // With both sides at 2147483647 the product is about 1.38e19, above the signed 64-bit maximum
    // of about 9.22e18.
    PatchI32(file, 24 + 8, INT32_MAX);
    PatchI32(file, 24 + 12, INT32_MAX);
    CSpriteFile reader;
    EXPECT_FALSE(reader.LoadFromMemory(Data(file), file.size()));
    EXPECT_NE(std::string::npos, reader.GetError().find("offset 24: frame 0")) << reader.GetError();
}

TEST(SpriteFile, RefusesAFrameWhoseCodeFillsLessThanItsPlane)
{
    SpriteSource source = ThreeFrames();
    std::string file = WriteSpriteFile(source);
    // Frame 2 claims one more row than its code holds.
    PatchI32(file, 72 + 12, 6);
    // The plane sizes grow with the height, from 60 to 72 and from 20 to 24, so the record agrees
    // with itself. The mismatch then shows only when the colour block, which still codes 60 bytes,
    // is decoded.
    PatchI32(file, 72 + 16, 4 * 6 * 3);
    PatchI32(file, 72 + 20, 4 * 6);
    CSpriteFile reader;
    EXPECT_FALSE(reader.LoadFromMemory(Data(file), file.size()));
    EXPECT_NE(std::string::npos, reader.GetError().find("frame 2 colour block")) << reader.GetError();
}

TEST(SpriteFile, LoadsThroughThePackFileSystemAndRefusesAMissingFile)
{
    TestSupport::ScratchDir dir;
    // Declared after dir, so it is destroyed first, while the scratch directory still exists.
    TestSupport::WorkingDir cwd(dir.Path());
    CPackFileSystem fs;
    dir.Write("Effect/ring.Sprite", WriteSpriteFile(ThreeFrames()));
    CSpriteFile reader;
    // The file was written with a forward slash and is asked for with a backslash; both must name
    // the same entry.
    EXPECT_TRUE(reader.Load("Effect\\ring.Sprite"));
    EXPECT_EQ(3, reader.GetFrameCount());
    // Reuses the loaded reader on purpose: a failed load must also drop the three frames of the
    // earlier one.
    EXPECT_FALSE(reader.Load("Effect\\none.Sprite"));
    EXPECT_EQ(0, reader.GetFrameCount());
}

} // namespace
