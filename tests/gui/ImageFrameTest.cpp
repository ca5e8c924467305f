/*
 * Tests where the pieces of an image frame go and how they are drawn. The layout tests hand
 * CImageFrame piece sizes and a rectangle through Layout, so they need neither images nor a
 * display. The drawing test adds images to the shared fixture, draws two frames and turns the
 * recorded draws back into screen rectangles, which must match in order, surface and colour. The
 * nine-piece frame is checked both ways, with the same sizes and places.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/graphics/ImageRecord.h"
#include "gui/ImageFrame.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using VyLib::IntPos;
using VyLib::IntRect;

// Copies the sizes into an array of kMaxPieces entries, so given must not be longer than that;
// entries past its end keep the default IntPos. The marker strip tests rely on the default marker
// and look for piece 4.
std::vector<FramePiece> Layout(uint32_t kind, const std::vector<IntPos>& given, const IntRect& dest,
                               int32_t position = 0, int32_t marker = 4)
{
    IntPos sizes[CImageFrame::kMaxPieces];
    for (size_t i = 0; i < given.size(); ++i) sizes[i] = given[i];
    std::vector<FramePiece> out;
    CImageFrame::LayoutPieces(kind, sizes, dest, position, marker, out);
    return out;
}

TEST(ImageFrameTest, NinePieceFrameKeepsCornersAndStretchesTheRest)
{
    // The corners differ in size, so each expected edge shows which piece set it. The right column
    // starts at 300 - 12 = 288 below the top-right corner, but the bottom-right corner starts at
    // 300 - 13 = 287. The middle runs from the inner point of the top-left corner, 110 and 208, to
    // that of the bottom-right one, 287 and 344. The bottom edge starts at 110, from the top-left
    // width of 10 and not the bottom-left's 11.
    const std::vector<IntPos> sizes = {{10, 8}, {4, 8}, {12, 9}, {10, 4}, {4, 4}, {12, 4}, {11, 7}, {4, 7}, {13, 6}};
    const auto pieces = Layout(1, sizes, IntRect(100, 200, 300, 350));
    ASSERT_EQ(pieces.size(), 9u);
    const IntRect expected[9] = {
        {100, 200, 110, 208}, {110, 200, 288, 208}, {288, 200, 300, 209},
        {100, 208, 110, 343}, {110, 208, 287, 344}, {288, 209, 300, 344},
        {100, 343, 111, 350}, {110, 343, 287, 350}, {287, 344, 300, 350},
    };
    const bool stretched[9] = {false, true, false, true, true, true, false, true, false};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(pieces[i].piece, i);
        EXPECT_EQ(pieces[i].dest, expected[i]) << "piece " << i;
        EXPECT_EQ(pieces[i].stretched, stretched[i]) << "piece " << i;
    }
}

TEST(ImageFrameTest, BarsUseTheirFirstPieceForThickness)
{
    // The far side given across the bar, 999, has no effect: the width is 10 + 6 = 16 here and the
    // height 20 + 9 = 29 in the horizontal bar. The middle piece fills what the ends leave, from
    // 20 + 5 = 25 to 120 - 7 = 113.
    const std::vector<IntPos> sizes = {{6, 5}, {6, 1}, {6, 7}};
    const auto vertical = Layout(3, sizes, IntRect(10, 20, 999, 120));
    ASSERT_EQ(vertical.size(), 3u);
    EXPECT_EQ(vertical[0].dest, IntRect(10, 20, 16, 25));
    EXPECT_EQ(vertical[1].dest, IntRect(10, 25, 16, 113));
    EXPECT_EQ(vertical[2].dest, IntRect(10, 113, 16, 120));

    const std::vector<IntPos> across = {{5, 9}, {1, 9}, {7, 9}};
    const auto horizontal = Layout(5, across, IntRect(10, 20, 110, 999));
    ASSERT_EQ(horizontal.size(), 3u);
    EXPECT_EQ(horizontal[0].dest, IntRect(10, 20, 15, 29));
    EXPECT_EQ(horizontal[1].dest, IntRect(15, 20, 103, 29));
    EXPECT_EQ(horizontal[2].dest, IntRect(103, 20, 110, 29));
}

TEST(ImageFrameTest, KindsWithoutDrawingAndUnknownKindsDrawNothing)
{
    const std::vector<IntPos> sizes(9, IntPos(4, 4));
    for (uint32_t kind : {0u, 2u, 4u, 7u, 100u})
        EXPECT_TRUE(Layout(kind, sizes, IntRect(0, 0, 50, 50)).empty()) << "kind " << kind;
    // The count depends on the kind alone: kind 6 reports nine, though the strip tests below get
    // at most five pieces back.
    EXPECT_EQ(CImageFrame::PieceCountOf(7), 0);
    EXPECT_EQ(CImageFrame::PieceCountOf(5), 3);
    EXPECT_EQ(CImageFrame::PieceCountOf(6), 9);
}

TEST(ImageFrameTest, MarkerStripClampsTheMarkerBetweenTheEnds)
{
    // Ends 10 and 20 wide, marker 8 wide, strip 200 wide.
    const std::vector<IntPos> sizes = {{10, 5}, {1, 5}, {1, 5}, {20, 5}, {8, 5}};
    struct Case {
        int32_t position;
        int32_t markerLeft;
        size_t pieceCount;
    };
    // The marker's left edge is held between 10, where the left end stops, and 200 - 20 - 8 = 172.
    // At either limit the filler on that side has no width and is left out, so four pieces come
    // back instead of five.
    const Case cases[] = {{50, 50, 5}, {0, 10, 4}, {500, 172, 4}};
    for (const Case& c : cases) {
        const auto pieces = Layout(6, sizes, IntRect(0, 0, 200, 30), c.position);
        ASSERT_EQ(pieces.size(), c.pieceCount) << c.position;
        const auto marker = std::find_if(pieces.begin(), pieces.end(), [](const FramePiece& p) { return p.piece == 4; });
        ASSERT_NE(marker, pieces.end());
        // The marker and both ends take the strip's height of 30, not their own 5.
        EXPECT_EQ(marker->dest, IntRect(c.markerLeft, 0, c.markerLeft + 8, 30)) << c.position;
        EXPECT_EQ(pieces.front().dest, IntRect(0, 0, 10, 30));
        EXPECT_EQ(pieces.back().dest, IntRect(180, 0, 200, 30));
    }
}

TEST(ImageFrameTest, NarrowMarkerStripShrinksEndsAndMarkerTogether)
{
    // 10 + 20 + 10 = 40 pixels of pieces in a 20-pixel strip: half size.
    const std::vector<IntPos> sizes = {{10, 5}, {1, 5}, {1, 5}, {20, 5}, {10, 5}};
    // Halved, the ends take 5 and 10 pixels and the marker 5. Its lowest and highest places are
    // then both 5, so position 30 is pulled back to 5 and neither side has room for a filler.
    const auto pieces = Layout(6, sizes, IntRect(0, 0, 20, 30), 30);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].dest, IntRect(0, 0, 5, 30));
    EXPECT_EQ(pieces[1].piece, 4);
    EXPECT_EQ(pieces[1].dest, IntRect(5, 0, 10, 30));
    EXPECT_EQ(pieces[2].dest, IntRect(10, 0, 20, 30));
}

class ImageFrameDrawTest : public GuiTest::Fixture {
protected:
    // Each draw as the rectangle it covers on the screen, with its piece.
    struct Covered {
        // Compared only as an identity, to tell which image was drawn.
        const void* surface;
        IntRect rect;
        uint32_t colour;
        bool operator==(const Covered& o) const { return surface == o.surface && rect == o.rect && colour == o.colour; }
    };
    std::vector<Covered> Drawn() const
    {
        std::vector<Covered> out;
        for (const auto& d : m_display.draws) {
            // Adding 0.5 before the cast rounds to the nearest pixel; a product of 177.9999 from
            // the float scale would otherwise count as 177.
            const int32_t w = static_cast<int32_t>(d.source.Width() * d.scaleX + 0.5f);
            const int32_t h = static_cast<int32_t>(d.source.Height() * d.scaleY + 0.5f);
            out.push_back({d.surface, IntRect(d.x, d.y, d.x + w, d.y + h), d.colour});
        }
        return out;
    }
    // The surface that holds the piece of that name.
    const void* SurfaceOf(const std::string& name) const
    {
        const ImageRecord* image = m_graphics.FindImage(name);
        return image ? image->surface.get() : nullptr;
    }
};

TEST_F(ImageFrameDrawTest, DrawsEveryPieceOverItsPlaceInTheFramesColourAndSkipsMissingOnes)
{
    const IntPos nine[9] = {{10, 8}, {4, 8}, {12, 9}, {10, 4}, {4, 4}, {12, 4}, {11, 7}, {4, 7}, {13, 6}};
    for (int i = 0; i < 9; ++i) AddImage("Board" + std::to_string(i), nine[i].x, nine[i].y);
    AddImage("Bar0", 6, 5);
    AddImage("Bar2", 6, 7);   // "Bar1" is missing

    // This colour multiplies the frame's channel by channel: 0x80ffffff becomes the 0x80808080
    // expected below, and the bar's 0xffffffff becomes 0xff808080. It stays in force for both
    // frames.
    m_graphics.PushColor(0xff808080);
    CImageFrame frame("Board", 1);
    frame.Draw(IntRect(100, 200, 300, 350), 0x80ffffff, 0, 4);
    const IntRect places[9] = {
        {100, 200, 110, 208}, {110, 200, 288, 208}, {288, 200, 300, 209},
        {100, 208, 110, 343}, {110, 208, 287, 344}, {288, 209, 300, 344},
        {100, 343, 111, 350}, {110, 343, 287, 350}, {287, 344, 300, 350},
    };
    std::vector<Covered> expected;
    for (int i = 0; i < 9; ++i) expected.push_back({SurfaceOf("Board" + std::to_string(i)), places[i], 0x80808080});
    EXPECT_EQ(Drawn(), expected);

    m_display.draws.clear();
    CImageFrame bar("Bar", 3);
    bar.Draw(IntRect(10, 20, 999, 120), 0xffffffff, 0, 4);
    // The last piece keeps its place at 120 - 7 = 113 and the span from 25 to 113 stays bare, so a
    // missing image does not move its neighbours.
    EXPECT_EQ(Drawn(), (std::vector<Covered>{{SurfaceOf("Bar0"), IntRect(10, 20, 16, 25), 0xff808080},
                                             {SurfaceOf("Bar2"), IntRect(10, 113, 16, 120), 0xff808080}}));
    EXPECT_NE(Log().find("Image frame piece Bar1 is missing"), std::string::npos);
    m_graphics.PopColor();
}

} // namespace
