// Numbers of the 2-D effect manager: the images a value becomes in the two
// styles, rows and their alignment, the number animations (stagger, hops,
// fades, scale, stop) and their drawing, and the floating texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/TextTable.h"
#include "engine/files/TextTableReader.h"
#include "tests/effects/screen/Effect2DTestSupport.h"
#include "tests/support/FixedWidthFont.h"

using Effect2DTest::Row;
using Effect2DTest::World;

namespace {

using Names = std::vector<std::string>;

// Ids here are what the style rows point at. Kind 2 is a numbered sequence whose length follows
// the bracket, so "D[10" stands for D0 to D9. Kind 3 is one image and kind 0 a sprite, which can't
// be shown as a number. Changing an id means changing the parameters in Tables() as well.
const char* const kResources =
    "// id kind preload name\n"
    "1 2 0 D[10\n"
    "2 3 0 Plus\n"
    "3 3 0 Minus\n"
    "4 3 0 Lead\n"
    "5 3 0 Trail\n"
    "10 3 0 U10\n"
    "11 3 0 U100\n"
    "12 3 0 U1000\n"
    "13 3 0 U10000\n"
    "20 3 0 Miss\n"
    "21 0 0 ../Effect/none.Sprite\n"
    "22 2 0 Seq[3\n"
    "23 2 0 Whole[1\n";

class Effect2DNumbersTest : public ::testing::Test {
protected:
    Effect2DNumbersTest()
    {
        // Digits are 10 wide and every other image 8, all 20 high. The widths and offsets the
        // tests expect are computed from these sizes.
        for (int d = 0; d < 10; ++d) world.AddImage("D" + std::to_string(d), 10, 20);
        for (const char* name : {"Plus", "Minus", "Lead", "Trail", "U10", "U100", "U1000", "U10000", "Miss"})
            world.AddImage(name, 8, 20);
    }
    void Tables(const std::string& extra = "")
    {
        // In style 200 the parameters are the resource ids of the leading, plus, minus and
        // trailing images; -1 leaves one out. Style 201 has none, and its start x of 1 centres the
        // row. Style 205 adds the units for 10, 100, 1000 and 10000. Event 100 holds alpha 255 for
        // 100 ms, then fades to 0 over the next 100; 150 is of a kind that doesn't animate
        // numbers.
        world.Tables(Row(200, 20, 1, "4,2,3,5", 0) +
                         Row(201, 20, 1, "-1,-1,-1,-1", 0, 0, 0, {1, 0}) +
                         Row(205, 21, 1, "-1,-1,-1,-1,10,11,12,13", 0) +
                         Row(100, 13, -1, "0,255,0,100,100", 200) + Row(150, 1, -1, "0", 100) + extra,
                     kResources);
    }
    Names NamesOf(int32_t styleEvent, int32_t value)
    {
        Names names;
        // Only the first element of the style's event is asked for names. An id without an event
        // makes at() throw, so a mistyped style fails the test instead of giving an empty list.
        EXPECT_TRUE(world.manager->NumberImageNames(world.manager->GetEvents().at(styleEvent)[0], value, names));
        return names;
    }
    // Throws when the row is gone, so a test that expects removal counts the id in
    // GetNumberGroups() instead.
    const NumberGroup& Group(int32_t id) { return world.manager->GetNumberGroups().at(id); }

    World world;
};

} // namespace

TEST_F(Effect2DNumbersTest, ChineseNumeralsShowTheirPlaceUnits)
{
    // Rules the cases pin down: a leading ten drops its 1 (15 is U10 D5) though 12 in 120000 keeps
    // it; a run of zeros inside a number shows as one D0 (10005); zeros at the end show nothing
    // (1000 is D1 U1000).
    Tables();
    const struct {
        int32_t value;
        Names names;
    } cases[] = {
        {10, {"U10"}},
        {15, {"U10", "D5"}},
        {105, {"D1", "U100", "D0", "D5"}},
        {1000, {"D1", "U1000"}},
        {120000, {"D1", "U10", "D2", "U10000"}},
        {10005, {"D1", "U10000", "D0", "D5"}},
        {7, {"D7"}},
    };
    for (const auto& c : cases) EXPECT_EQ(NamesOf(205, c.value), c.names) << c.value;
}

// The sample game speaks English: its combo counter shows plain digits and
// the word after them ("12 COMBO"), no place units.
TEST_F(Effect2DNumbersTest, TheSamplesComboCounterReadsItsDigitsThenItsWord)
{
    const std::string sample = std::string(ZOLT_SOURCE_ROOT) + "/data/sample/pack/Data/";
    // Reads the shipped tables instead of the fixture's, so a change to event 205 or its resources
    // in the sample data shows up here.
    world.Tables(TestSupport::ReadFileBytes(sample + "Effect2DList.txt"),
                 TestSupport::ReadFileBytes(sample + "Effect2DResList.txt"));
    const struct {
        int32_t value;
        Names names;
    } cases[] = {
        {2, {"DmgGold2", "WordCombo"}},
        {12, {"DmgGold1", "DmgGold2", "WordCombo"}},
        {100, {"DmgGold1", "DmgGold0", "DmgGold0", "WordCombo"}},
    };
    for (const auto& c : cases) EXPECT_EQ(NamesOf(205, c.value), c.names) << c.value;
}

TEST_F(Effect2DNumbersTest, PlainDigitsReadLeadingSignDigitsTrailing)
{
    Tables();
    EXPECT_EQ(NamesOf(200, -305), (Names{"Lead", "Minus", "D3", "D0", "D5", "Trail"}));
    EXPECT_EQ(NamesOf(200, 42), (Names{"Lead", "Plus", "D4", "D2", "Trail"}));
    EXPECT_EQ(NamesOf(200, 0), (Names{"Lead", "D0", "Trail"})) << "zero has no sign";
    // The magnitude 2147483648 doesn't fit an int32_t, so simply negating the value would
    // overflow. Style 201 has no sign image, which leaves just the ten digits.
    EXPECT_EQ(NamesOf(201, INT32_MIN), (Names{"D2", "D1", "D4", "D7", "D4", "D8", "D3", "D6", "D4", "D8"}));
}

TEST_F(Effect2DNumbersTest, ResourcesExpandToTheirImageNames)
{
    Tables();
    Names names;
    // Names are appended to one list across the calls. A sequence of length 1 keeps its name
    // whole, bracket included, while the sprite (21), -1 and the unknown id 99 add nothing.
    for (int32_t id : {22, 23, 20, 21, -1, 99}) world.manager->ExpandResource(id, names);
    EXPECT_EQ(names, (Names{"Seq0", "Seq1", "Seq2", "Whole[1", "Miss"}));
}

TEST_F(Effect2DNumbersTest, ANumberedSequenceNeverNamesMoreImagesThanAByteHolds)
{
    world.Tables(Row(1, 13, -1, "0", 100), "1 2 0 Huge[2000000000\n");
    Names names;
    world.manager->ExpandResource(1, names);
    // Each name ends in a single character counted up from '0', which is 48. The last one a byte
    // can hold is 255, so the list stops at 256 - 48 = 208 names however large the length in the
    // table is.
    ASSERT_EQ(names.size(), static_cast<size_t>(256 - '0'));
    EXPECT_EQ(names.back(), std::string("Huge") + static_cast<char>(255));
}

TEST_F(Effect2DNumbersTest, MissingEventsResourcesAndKindsShowNothing)
{
    Tables();
    const VyLib::IntPos at(0, 0);
    // Each refusal returns -1 and must leave no row behind: the event is unknown, the image or
    // style is unknown, or the resource or style has the wrong kind.
    EXPECT_EQ(world.manager->ShowRoleNumber(99, 20, at, true, 1), -1);
    EXPECT_EQ(world.manager->ShowRoleNumber(100, 99, at, true, 1), -1);
    EXPECT_EQ(world.manager->ShowRoleNumber(100, 21, at, true, 1), -1) << "a sprite is no image";
    EXPECT_EQ(world.manager->ShowNumberEffect(99, 200, 5, at, true, 0), -1);
    EXPECT_EQ(world.manager->ShowNumberEffect(100, 99, 5, at, true, 0), -1);
    EXPECT_EQ(world.manager->ShowNumberEffect(100, 100, 5, at, true, 0), -1) << "a style of another kind";
    EXPECT_TRUE(world.manager->GetNumberGroups().empty());
    // The first row that succeeds gets id 0, so the six refusals above used up no ids. That makes
    // 0 a valid id, and callers have to compare with -1.
    EXPECT_EQ(world.manager->ShowRoleNumber(100, 20, at, true, 1), 0);
    EXPECT_EQ(world.manager->ShowNumberEffect(100, 200, 5, at, true, 0), 1) << "rows count up from 0";
}

TEST_F(Effect2DNumbersTest, ARowLaysItsImagesOutWithSpacingAndItsStylesAlignment)
{
    Tables();
    // Style 201 centres: "D1 D2" with spacing 3 is 23 wide.
    const int32_t id = world.manager->ShowNumberEffect(100, 201, 12, VyLib::IntPos(100, 50), false, 3);
    const NumberGroup& group = Group(id);
    ASSERT_EQ(group.images.size(), 2u);
    // Two digits of 10 and one gap of 3 make 23. Half of that in integers is 11, so the first
    // image starts at -11 and the second at -11 + 10 + 3 = 2. Added to x = 100 this draws them at
    // 89 and 102.
    EXPECT_EQ(group.width, 23);
    EXPECT_EQ(group.height, 20);
    EXPECT_EQ(group.images[0].xOffset, -11);
    EXPECT_EQ(group.images[1].xOffset, 2);
    const auto draws = world.DrawPhase(3);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].x, 89);
    EXPECT_EQ(draws[1].x, 102);
    EXPECT_EQ(draws[0].y, 50);
}

TEST_F(Effect2DNumbersTest, MissingImagesAreSkipped)
{
    Tables();
    const int32_t id = world.manager->ShowNumberEffect(100, 200, 7, VyLib::IntPos(0, 0), false, 0);
    EXPECT_EQ(Group(id).images.size(), 4u) << "Lead, Plus, D7, Trail";
    // The new resource 1 names X0 to X9, and no such images were added. The style still gives a
    // name for the 7, but no image is found for it, so the row exists under a valid id with
    // nothing in it.
    world.Tables(Row(100, 13, -1, "0,255,0,100,100", 200) + Row(300, 20, 1, "-1,-1,-1,-1", 0), "1 2 0 X[10\n");
    const int32_t none = world.manager->ShowNumberEffect(100, 300, 7, VyLib::IntPos(0, 0), false, 0);
    EXPECT_TRUE(Group(none).images.empty());
    EXPECT_TRUE(world.DrawPhase(3).empty());
}

TEST_F(Effect2DNumbersTest, ARowWithoutNumberAnimationsGoesInTheFirstUpdate)
{
    Tables();
    // Event 150 starts no number animation. The row is still created and keeps its id until the
    // next update, which removes rows that have no animation left.
    world.manager->ShowRoleNumber(150, 20, VyLib::IntPos(0, 0), true, 1);
    EXPECT_EQ(world.manager->GetNumberGroups().size(), 1u);
    world.Step(1);
    EXPECT_TRUE(world.manager->GetNumberGroups().empty());
}

TEST_F(Effect2DNumbersTest, AFadeHoldsThenFadesAndTheRowGoesWhenItEnds)
{
    Tables();
    const int32_t id = world.manager->ShowRoleNumber(100, 20, VyLib::IntPos(0, 0), true, 1);
    world.Step(50);
    EXPECT_EQ(Group(id).images[0].colour >> 24, 255u);
    // 150 ms in, 50 of the 100 ms of fading have passed. 255 x 50 / 100 is cut to 127, and 255 -
    // 127 gives 128.
    world.Step(100);
    EXPECT_EQ(Group(id).images[0].colour >> 24, 128u) << "halfway, 255 - 255 x 50 / 100 in integers";
    // At 201 ms the 200 ms duration is exceeded and the animation is dropped. The row itself goes
    // one update later, so its id can still be looked up in between.
    world.Step(51);
    EXPECT_EQ(world.manager->GetNumberAnimations().size(), 0u);
    EXPECT_EQ(world.manager->GetNumberGroups().count(id), 1u) << "the row outlives its last animation by a frame";
    world.Step(1);
    EXPECT_EQ(world.manager->GetNumberGroups().count(id), 0u);
}

TEST_F(Effect2DNumbersTest, ANegativeStaggerStartsTheLastImageFirstAndLengthensTheAnimation)
{
    // A constant alpha of 100 shows which images have started.
    Tables(Row(110, 13, -1, "0,100,100,5000,0,0,0,-100", 500));
    const int32_t id = world.manager->ShowNumberEffect(110, 201, 1234, VyLib::IntPos(0, 0), false, 0);
    // Images that haven't started keep their full alpha of 255, which tells them from the started
    // ones at 100.
    const auto alphas = [&] {
        std::vector<uint32_t> out;
        for (const NumberImage& image : Group(id).images) out.push_back(image.colour >> 24);
        return out;
    };
    // With a stagger of -100 the last of the four digits waits 0 ms and those before it 100, 200
    // and 300. At 1 ms only the 4 has started, at 101 ms the 3 as well.
    world.Step(1);
    EXPECT_EQ(alphas(), (std::vector<uint32_t>{255, 255, 255, 100}));
    world.Step(100);
    EXPECT_EQ(alphas(), (std::vector<uint32_t>{255, 255, 100, 100}));
    world.Step(199);
    EXPECT_EQ(alphas(), (std::vector<uint32_t>{100, 100, 100, 100})) << "the first 300 ms later";
    // The 500 ms of the row are lengthened by the longest wait, 3 x 100. At exactly 800 ms the
    // animation is still listed, and the next millisecond ends it.
    world.Step(500);
    EXPECT_EQ(world.manager->GetNumberAnimations().size(), 1u) << "800 ms in all";
    world.Step(1);
    EXPECT_TRUE(world.manager->GetNumberAnimations().empty());
}

TEST_F(Effect2DNumbersTest, TwoHopsAddTheirOffsetsAndTwoFadesMultiply)
{
    // Linear hops up (direction 2) over a first bump of 200 ms and 40 px;
    // fades held at 128.
    Tables(Row(120, 16, -1, "0,2,200,0,40,0,0,0", 1000) + Row(120, 16, -1, "0,2,200,0,40,0,0,0", 1000) +
           Row(121, 13, -1, "0,128,128,5000,0", 1000) + Row(121, 13, -1, "0,128,128,5000,0", 1000));
    const int32_t hop = world.manager->ShowRoleNumber(120, 20, VyLib::IntPos(0, 0), false, 1);
    const int32_t fade = world.manager->ShowRoleNumber(121, 20, VyLib::IntPos(0, 0), false, 1);
    // A bump of 200 ms climbs for its first 100, so 50 ms gives half of 40 px, and two hops add up
    // to 40; up is negative. The fades multiply as fractions: 128 x 128 / 255 is about 64.
    world.Step(50);
    EXPECT_FLOAT_EQ(Group(hop).images[0].offsetY, -40.0f) << "each hop rises 20 px after 50 ms";
    EXPECT_EQ(Group(fade).images[0].colour >> 24, 64u);
}

TEST_F(Effect2DNumbersTest, TheRowMovesFromItsStartToItsEndOverTheDuration)
{
    // The alpha stays at 255, so only the row's start (0, 0) and end (0, -40) show. After 100 of
    // 400 ms a quarter of the way is done, which is -10.
    Tables(Row(130, 13, -1, "0,255,255,5000,0", 400, 0, 0, {0, 0}, {0, -40}));
    const int32_t id = world.manager->ShowRoleNumber(130, 20, VyLib::IntPos(0, 0), false, 1);
    world.Step(100);
    EXPECT_FLOAT_EQ(Group(id).images[0].offsetY, -10.0f);
    // At exactly 400 ms the row has reached its end and still exists; it would take a later update
    // to remove it.
    world.Step(300);
    EXPECT_FLOAT_EQ(Group(id).images[0].offsetY, -40.0f);
}

TEST_F(Effect2DNumbersTest, AGroupAnchoredScaleGrowsTheRowAboutItsCentre)
{
    // 200 % at once, anchored on the middle of the whole row (p7 = 0).
    Tables(Row(140, 12, -1, "0,50,50,200,200,200,200,0", 0, 1, -1));
    // The endless loop is what keeps an animation of zero duration alive long enough to be drawn.
    world.manager->ShowNumberEffect(140, 201, 12, VyLib::IntPos(100, 100), false, 0);
    world.Step(1);
    const auto draws = world.DrawPhase(3);
    ASSERT_EQ(draws.size(), 2u);
    // The row is 20 wide, centred on 100: it becomes 40 wide about 100.
    EXPECT_EQ(draws[0].x, 80);
    EXPECT_EQ(draws[1].x, 100);
    EXPECT_FLOAT_EQ(draws[0].scaleX, 2.0f);
    // y is the top of the row: 20 high from 100, its middle is 110. Doubled to 40 about that
    // middle, it starts at 90.
    EXPECT_EQ(draws[0].y, 90);
}

TEST_F(Effect2DNumbersTest, AStopEndsEveryAnimationOfTheRow)
{
    Tables(Row(160, 13, -1, "0,255,255,0,0", 1000, 1, -1) + Row(161, 15, -1, "0", 0));
    const int32_t id = world.manager->ShowRoleNumber(160, 20, VyLib::IntPos(0, 0), false, 1);
    world.Step(5000);
    EXPECT_EQ(world.manager->GetNumberGroups().count(id), 1u) << "an endless loop keeps the row";
    // The stop is itself shown on the row, through the id ShowRoleNumber returned. Two updates
    // follow because a row outlives its animations by one.
    world.manager->ShowComboEffect(161, id);
    world.Step(1);
    world.Step(1);
    EXPECT_EQ(world.manager->GetNumberGroups().count(id), 0u);
    world.manager->ShowComboEffect(160, id);
    EXPECT_TRUE(world.manager->GetNumberAnimations().empty()) << "a gone row takes no animation";
}

TEST_F(Effect2DNumbersTest, RowsOnTheMapAreDrawnOnlyWithAMap)
{
    Tables();
    // Rows placed on the map are shifted by the view when drawn: 300 - 100 = 200 and 300 - 50 =
    // 250. The test changes only the host's map flag afterwards, so the row itself stays and is
    // just not drawn.
    world.host.view = VyLib::IntPos(100, 50);
    world.manager->ShowRoleNumber(100, 20, VyLib::IntPos(300, 300), true, 1);
    auto draws = world.DrawPhase(3);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].x, 200);
    EXPECT_EQ(draws[0].y, 250);
    EXPECT_TRUE(world.DrawPhase(4).empty());
    world.host.hasMap = false;
    EXPECT_TRUE(world.DrawPhase(3).empty());
}

TEST_F(Effect2DNumbersTest, AFloatingTextRevealsFromTheLeftThenFadesAndGoes)
{
    Tables();
    world.AddImage("PublicSimpleBoard4", 4, 4);
    // Reset comes first because make_unique would otherwise build the second manager while the
    // first still exists. The new one is made after the board's image has been added.
    world.manager.reset();
    world.manager = std::make_unique<CEffect2DManager>();
    const uint32_t start = world.graphics.GetRealTime();
    world.manager->AddFloatingText("Fireball", 300, 200, start, 1200, false);
    world.Step(200);
    auto draws = world.DrawPhase(3);
    ASSERT_FALSE(draws.empty()) << "the board";
    EXPECT_EQ(draws[0].colour >> 24, 0xbfu) << "the board is at most three quarters opaque";
    // 900 of 1200 ms have passed, so 200 of the last 500 are gone and the board must be fainter
    // than its peak. The following step reaches 1201 ms, past the end.
    world.Step(700);
    draws = world.DrawPhase(3);
    ASSERT_FALSE(draws.empty());
    EXPECT_LT(draws[0].colour >> 24, 0xbfu) << "fading in its last 500 ms";
    world.Step(301);
    EXPECT_TRUE(world.manager->GetFloatingTexts().empty());
}

// A skill's floating name is drawn in its text style's font (a big one): its
// board, and with it the reveal's clip, is measured in that font, whatever
// smaller font is current. Measured in the current font, it would stand
// narrower and cut the name short.
TEST_F(Effect2DNumbersTest, AFloatingTextsBoardIsMeasuredInItsStylesFontNotInTheCurrentOne)
{
    Tables();
    world.AddImage("PublicSimpleBoard4", 4, 4);
    world.graphics.SetFontFactory(TestSupport::MakeFixedWidthFont);
    ASSERT_TRUE(world.graphics.LoadFont("Big", "big", 32));       // 16 px a character
    ASSERT_TRUE(world.graphics.LoadFont("Small", "small", 20));   // 10 px a character
    world.graphics.SetFontSlot(0, "Big");
    world.graphics.SetFontSlot(2, "Small");
    // Has to come before GetTextTable() is used below, since the style is read into that table.
    world.graphics.LoadStrings("../NoSuchFile.txt");   // the facade's text table, empty
    CTextTableReader styles;
    styles.OpenFromString("128 FloatingName 0,0 255,255,255 1 0\n");   // centred, the big font
    world.graphics.GetTextTable()->ReadStyles(styles);
    // Makes the smaller font current on purpose: "Fireball" would be 80 px wide in it, against 128
    // in the style's font, so a wrong measurement can't go unnoticed.
    world.graphics.SetFont("Small");
    world.manager.reset();
    world.manager = std::make_unique<CEffect2DManager>();
    world.manager->AddFloatingText("Fireball", 300, 200, world.graphics.GetRealTime(), 1200, false);
    world.Step(200);
    const auto draws = world.DrawPhase(3);
    ASSERT_FALSE(draws.empty()) << "the board";
    const TestSupport::SurfaceDraw& board = draws[0];
    constexpr int32_t kWidth = 8 * 16;
    EXPECT_EQ(board.x, 300 - kWidth / 2) << "centred on the name as the big font writes it";
    // The board is a stretched image, so its width on screen is the source width times the scale.
    // Adding 0.5 before the cast rounds to the nearest pixel and absorbs float error.
    EXPECT_EQ(static_cast<int32_t>(static_cast<float>(board.source.Width()) * board.scaleX + 0.5f), kWidth);
}
