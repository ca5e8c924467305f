// Texts and numbers drawn from per-character images, plain and by text
// style, against a display that records which surface lands where.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks texts and numbers put together from one image per character. The fixture registers images
// of known sizes with a facade whose display records its draws; a test then compares the returned
// rectangle with the expected one, and the recorded draws, turned into Placed values by Drawn,
// with a list. The free drawing functions take no facade and work through the one that
// GetGraphicsManager returns, so a CGraphicsManager must be alive when they are called. The styled
// calls also need the text table that LoadTables fills.
struct Placed {
    std::string image;   // the surface's name, which for these images is the image's
    int32_t x, y;
    uint32_t colour;

    bool operator==(const Placed& o) const { return image == o.image && x == o.x && y == o.y && colour == o.colour; }
};

// Lets a failed comparison print readable values. The switch back to std::dec matters because
// std::hex stays in force on the stream.
std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << p.image << " at (" << p.x << ", " << p.y << ") colour " << std::hex << p.colour << std::dec;
}

class ImageTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics.SetDisplay(&display);
        // Digits 10 x 14, the minus sign 6 wide; "A" 10 x 12 and "B" 8 x 16
        // for texts whose images differ in size.
        for (char c = '0'; c <= '9'; ++c) AddImage(std::string("Num") + c, 10, 14);
        AddImage("Num-", 6, 14);
        AddImage("ChA", 10, 12);
        AddImage("ChB", 8, 16);
    }

    void AddImage(const std::string& name, int32_t width, int32_t height)
    {
        // Three colour bytes per pixel, all zero: the tests look at names, sizes and tints, not at
        // the picture.
        const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
        // A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(graphics.AddImageFromPixels(pixels.data(), nullptr, width, height, name, "Default"));
    }

    // Fills the facade's text table from memory: first the strings, then the styles that refer to
    // them by name.
    void LoadTables(const char* strings, const char* styles)
    {
        graphics.LoadStrings("../NoSuchFile.txt");   // creates the table
        CTextTableReader s;
        s.OpenFromString(strings);
        graphics.GetTextTable()->ReadStrings(s);
        CTextTableReader t;
        t.OpenFromString(styles);
        graphics.GetTextTable()->ReadStyles(t);
    }

    // What was drawn, image names without the set that the surface names add.
    std::vector<Placed> Drawn() const
    {
        std::vector<Placed> placed;
        for (const TestSupport::SurfaceDraw& d : display.draws) {
            std::string name = d.name;
            // Turns "Num1Default" into "Num1". The subtraction is unsigned, so a recorded name
            // must be at least as long as the set's.
            name.resize(name.size() - std::string("Default").size());
            placed.push_back({name, d.x, d.y, d.colour});
        }
        return placed;
    }

    // Declared before the facade and therefore destroyed after it, since the facade is given a
    // pointer to it.
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics;
};

const uint32_t kWhite = 0xffffffff;

TEST_F(ImageTextTest, ImagesStandSpacingApartInARectangleOneSpacingWider)
{
    // Digits 10 wide with spacing 2 stand 12 apart, and the width is 2 + 3 * 12 = 38.
    const VyLib::IntRect area = DrawImageText("123", "Num", 100, 50, 2, kWhite, 0);
    EXPECT_EQ(VyLib::IntRect(100, 50, 138, 64), area);
    const std::vector<Placed> expected = {
        {"Num1", 100, 50, kWhite}, {"Num2", 112, 50, kWhite}, {"Num3", 124, 50, kWhite}};
    EXPECT_EQ(expected, Drawn());
}

TEST_F(ImageTextTest, AlignmentMovesTheWholeRectangle)
{
    // "AB" with spacing 1: 1 + 11 + 9 = 21 wide, 16 high (the taller image).
    struct Case {
        int32_t alignment;
        int32_t left;
    };
    // 1 centres: 21 / 2 is cut to 10, giving 90. 2 puts the right end at x: 100 - 21 = 79. Other
    // values, negative ones too, count as left.
    const Case cases[] = {{0, 100}, {1, 90}, {2, 79}, {3, 100}, {-1, 100}};
    for (const Case& c : cases) {
        display.draws.clear();
        const VyLib::IntRect area = DrawImageText("AB", "Ch", 100, 20, 1, kWhite, c.alignment);
        EXPECT_EQ(VyLib::IntRect(c.left, 20, c.left + 21, 36), area) << "alignment " << c.alignment;
        const std::vector<Placed> expected = {{"ChA", c.left, 20, kWhite}, {"ChB", c.left + 11, 20, kWhite}};
        EXPECT_EQ(expected, Drawn()) << "alignment " << c.alignment;
    }
}

TEST_F(ImageTextTest, ImagesAreTintedWithTheCurrentColour)
{
    // The pushed colour is multiplied in channel by channel: half-transparent white over opaque
    // red gives half-transparent red.
    graphics.PushColor(0x80ffffff);
    DrawImageText("A", "Ch", 0, 0, 0, 0xffff0000, 0);
    graphics.PopColor();
    ASSERT_EQ(1u, display.draws.size());
    EXPECT_EQ(0x80ff0000u, display.draws[0].colour);
}

TEST_F(ImageTextTest, AMissingCharacterImageDrawsNothingAndGivesMinusOnes)
{
    // "12x3" is the telling case: images for 1 and 2 exist, yet nothing may be drawn, so the whole
    // text has to be looked up before the first draw.
    const char* const texts[] = {"12x3", "A", "AB "};
    for (const char* text : texts) {
        EXPECT_EQ(kNoImageRect, DrawImageText(text, "Num", 10, 10, 1, kWhite, 0)) << text;
        EXPECT_TRUE(display.draws.empty()) << text;
    }
    // Centred on purpose: alignment must not shift the rectangle that reports failure.
    EXPECT_EQ(kNoImageRect, DrawImageText("1", "NoSuchPrefix", 10, 10, 1, kWhite, 1));
    EXPECT_TRUE(display.draws.empty());
}

TEST_F(ImageTextTest, AnEmptyTextIsOneSpacingWideAndDrawsNothing)
{
    // No characters leave the one spacing of 4, from 5 to 9, and a height of 0.
    EXPECT_EQ(VyLib::IntRect(5, 6, 9, 6), DrawImageText("", "Num", 5, 6, 4, kWhite, 0));
    EXPECT_TRUE(display.draws.empty());
}

TEST_F(ImageTextTest, NumbersArePaddedWithZerosToTheWidth)
{
    // The last argument is the least number of characters: 7 becomes "007", 3 * 10 = 30 wide.
    const VyLib::IntRect area = DrawNumberImages(7, "Num", 0, 0, 0, kWhite, 0, 3);
    EXPECT_EQ(VyLib::IntRect(0, 0, 30, 14), area);
    const std::vector<Placed> expected = {{"Num0", 0, 0, kWhite}, {"Num0", 10, 0, kWhite}, {"Num7", 20, 0, kWhite}};
    EXPECT_EQ(expected, Drawn());
}

TEST_F(ImageTextTest, NumberTextsKeepTheSignFirstAndBoundTheWidth)
{
    struct Case {
        int32_t value;
        int32_t width;
        std::string text;
    };
    // The sign counts towards the width, so -7 at width 3 has one zero. Longer numbers are not
    // cut, and a negative width pads nothing. INT32_MIN has no positive counterpart in 32 bits, so
    // it checks how the digits are made. A width of 1000 stops at kMaxImageNumberDigits
    // characters.
    const Case cases[] = {
        {7, 3, "007"},
        {1234, 2, "1234"},
        {0, 0, "0"},
        {-7, 3, "-07"},
        {-7, 0, "-7"},
        {INT32_MIN, 0, "-2147483648"},
        {5, -4, "5"},
        {5, 1000, std::string(kMaxImageNumberDigits - 1, '0') + "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, ImageNumberText(c.value, c.width)) << c.value << " " << c.width;

    // The minus sign is an image like the digits; being 6 wide, it puts the 3 at x = 6.
    DrawNumberImages(-3, "Num", 0, 0, 0, kWhite, 0, 0);
    const std::vector<Placed> expected = {{"Num-", 0, 0, kWhite}, {"Num3", 6, 0, kWhite}};
    EXPECT_EQ(expected, Drawn());
}

// An id, the text, and the name by which a style refers to it.
const char* const kStrings =
    "1 Num NumPrefix\n"
    "2 Ch CharPrefix\n";
// After the id and the string's name come the offset, the colour as red, green and blue, the
// alignment, the spacing and the least number of digits. Columns left out take their defaults.
const char* const kStyles =
    "30 CharPrefix 5,6 255,0,0 2 3\n"     // right-aligned, spacing 3
    "31 NumPrefix 0,0 0,0,255 0 1 4\n"    // spacing 1, at least 4 digits
    "32 CharPrefix\n"                     // spacing 1 (the font slot's default)
    "33 NumPrefix 0,0 0,0,0 1 0 0\n";     // centred, no padding

TEST_F(ImageTextTest, StyledImageTextTakesPrefixOffsetSpacingColourAndAlignmentFromTheStyle)
{
    LoadTables(kStrings, kStyles);
    // Spacing 3: 3 + 13 + 11 = 27 wide, right end at 100 + 5.
    const VyLib::IntRect area = graphics.DrawImageTextStyled(30, "AB", 100, 50);
    // The offset (5, 6) moves the anchor to (105, 56). Right-aligned and 27 wide, the text starts
    // at 78, and "B" follows at 78 + 10 + 3 = 91.
    EXPECT_EQ(VyLib::IntRect(78, 56, 105, 72), area);
    const std::vector<Placed> expected = {{"ChA", 78, 56, 0xffff0000}, {"ChB", 91, 56, 0xffff0000}};
    EXPECT_EQ(expected, Drawn());

    display.draws.clear();
    // With the columns left out the offset is 0, the alignment left and the colour opaque black: 1
    // + 11 + 9 = 21 wide.
    EXPECT_EQ(VyLib::IntRect(0, 0, 21, 16), graphics.DrawImageTextStyled(32, "AB", 0, 0));
    EXPECT_EQ(0xff000000u, display.draws.at(0).colour);
}

TEST_F(ImageTextTest, StyledNumbersTakeTheirDigitCountFromTheShadowColumn)
{
    LoadTables(kStrings, kStyles);
    const VyLib::IntRect area = graphics.DrawNumberStyled(31, 42, "Num", 10, 20);
    // 42 is padded to "0042": 1 + 4 * 11 = 45 wide, from 10 to 55.
    EXPECT_EQ(VyLib::IntRect(10, 20, 55, 34), area);
    const uint32_t blue = 0xff0000ff;
    const std::vector<Placed> expected = {
        {"Num0", 10, 20, blue}, {"Num0", 21, 20, blue}, {"Num4", 32, 20, blue}, {"Num2", 43, 20, blue}};
    EXPECT_EQ(expected, Drawn());

    // The prefix is the caller's: the style's own string plays no part.
    display.draws.clear();
    EXPECT_EQ(kNoImageRect, graphics.DrawNumberStyled(31, 42, "Ch", 10, 20));
    EXPECT_TRUE(display.draws.empty());

    // Centred, spacing 0: "42" is 20 wide around x.
    EXPECT_EQ(VyLib::IntRect(40, 0, 60, 14), graphics.DrawNumberStyled(33, 42, "Num", 50, 0));
}

TEST_F(ImageTextTest, UnknownStylesDrawNothing)
{
    // Before any table exists, then with a table that lacks the id.
    EXPECT_EQ(kNoImageRect, graphics.DrawImageTextStyled(30, "AB", 0, 0));
    EXPECT_EQ(kNoImageRect, graphics.DrawNumberStyled(31, 1, "Num", 0, 0));
    LoadTables(kStrings, kStyles);
    EXPECT_EQ(kNoImageRect, graphics.DrawImageTextStyled(99, "AB", 0, 0));
    EXPECT_EQ(kNoImageRect, graphics.DrawNumberStyled(-1, 1, "Num", 0, 0));
    EXPECT_TRUE(display.draws.empty());
}

TEST(ImageText, WithoutAGraphicsFacadeNothingIsDrawn)
{
    // Uses no fixture, as that would create a facade. The ASSERT stops the test if one is still
    // alive, because the calls below would then prove nothing.
    ASSERT_EQ(nullptr, GetGraphicsManager());
    EXPECT_EQ(kNoImageRect, DrawImageText("1", "Num", 0, 0, 0, kWhite, 0));
    EXPECT_EQ(kNoImageRect, DrawNumberImages(1, "Num", 0, 0, 0, kWhite, 0, 2));
}

TEST(ImageText, TheSampleGameHasEveryDigitOfItsNumberFamilies)
{
    TestSupport::OwnDataRoot cwd;
    TestSupport::RecordedMessageBoxes boxes;
    CPackFileSystem fs;
    // Exactly one archive is expected. It is registered before the files below are asked for.
    ASSERT_EQ(1, RegisterArchiveList(fs, "../GameData.dat", "../GameCFG.vycfg"));
    CConfigFile registry;
    ASSERT_TRUE(registry.Load("../GameResource.vycfg", true));
    // The image set's path comes from the game's own registry, so this follows the data if the
    // file is moved there.
    const std::string* numbers = registry.GetString("NumbersFile");
    ASSERT_NE(nullptr, numbers);

    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics;
    graphics.SetDisplay(&display);
    ASSERT_TRUE(graphics.LoadImageSet(*numbers, "Default"));
    for (const char* prefix : {"TinyLightBlueNum", "TinyDarkBlueNum", "SmallCyanNum"}) {
        const VyLib::IntRect area = DrawImageText("0123456789", prefix, 0, 0, 1, kWhite, 0);
        // One missing digit is enough for kNoImageRect, so a single call vouches for a whole
        // family.
        EXPECT_NE(kNoImageRect, area) << prefix;
        EXPECT_GT(area.Height(), 0) << prefix;
    }
    EXPECT_NE(nullptr, graphics.FindImage("SmallCyanLevelL"));
    // Three prefixes of ten digits each; FindImage above adds no draw.
    EXPECT_EQ(30u, display.draws.size());
}

} // namespace
