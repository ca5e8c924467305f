// Components on their own: the handle boxes and their hit test, the grown
// hit rectangle, moving a subtree, deselecting and drawing.
#include <gtest/gtest.h>

#include <memory>

#include "gui/ImageFrame.h"
#include "gui/editor/GuiEditorComponents.h"
#include "tests/gui/editor/EditorTestSupport.h"

using VyLib::CBaseComponent;
using VyLib::CGuiEditorComBtn;
using VyLib::CGuiEditorComWindow;
using VyLib::IntRect;

namespace {

// Pins down the geometry and state of editor components without an editor or a live window behind
// them. The first tests give one component a fixed rectangle and probe points around its edges, so
// a change of a single pixel in the hit test or the drawn boxes shows up. Later ones link
// components by hand into a small tree and check that moving, deselecting and drawing reach down
// through it. Only the drawing test needs the fixture, whose display records what was drawn.
struct HandleCase {
    int32_t x, y;
    int32_t handle;
};

// A component at (100, 200)-(300, 260): middle x 200, middle y 230.
const IntRect kRect(100, 200, 300, 260);

} // namespace

TEST(BaseComponentTest, HandleHitsAreStrictAndTheCornersTwoFourAndSixReachOutward)
{
    CGuiEditorComWindow component;
    component.SetOwnRect(kRect);
    // Points come in pairs around a limit, one just inside and one exactly on it. The bottom-left
    // handle is drawn from x 100, yet 96 hits and 95 does not, so its hit area starts 5 pixels
    // outside the drawn box. The top-left handle does not reach out: 101 hits and 100 misses.
    const HandleCase cases[] = {
        {105, 205, 0},   {101, 201, 0},   {100, 205, -1},  {110, 205, -1},   // top-left, and its edges
        {105, 230, 1},   {105, 225, -1},  {105, 226, 1},                      // left middle: 225 < y < 235
        {105, 255, 2},   {96, 255, 2},    {95, 255, -1},   {96, 264, 2},      // bottom-left reaches out
        {96, 265, -1},   {200, 255, 3},   {195, 255, -1},  {200, 260, -1},    // bottom middle
        {295, 255, 4},   {304, 264, 4},   {305, 255, -1},                     // bottom-right reaches out
        {295, 230, 5},   {300, 230, -1},                                      // right middle
        {295, 205, 6},   {304, 196, 6},   {304, 195, -1},                     // top-right reaches out
        {200, 205, 7},   {200, 200, -1},  {200, 199, -1},                     // top middle
        {200, 230, -1},                                                       // the middle holds none
    };
    for (const HandleCase& c : cases)
        EXPECT_EQ(component.HitHandle(c.x, c.y), c.handle) << "at " << c.x << "," << c.y;
}

// The last two arguments are half sizes: 5 and 5 give a box 10 by 10. Corner boxes lie wholly
// inside the rectangle, while the middle ones are centred along their edge, so the top middle runs
// from 200 - 5 to 200 + 5.
TEST(BaseComponentTest, DrawnHandleBoxesAreTenPixelsSquareAtTheCornersAndMiddles)
{
    // The index is the handle number, running from the top-left corner down the left side, along
    // the bottom, up the right side and back to the top middle. The resize states use the same
    // numbers.
    const IntRect expected[8] = {{100, 200, 110, 210}, {100, 225, 110, 235}, {100, 250, 110, 260},
                                 {195, 250, 205, 260}, {290, 250, 300, 260}, {290, 225, 300, 235},
                                 {290, 200, 300, 210}, {195, 200, 205, 210}};
    for (int32_t handle = 0; handle < 8; ++handle)
        EXPECT_EQ(CBaseComponent::HandleBox(kRect, handle, 5, 5), expected[handle]) << "handle " << handle;
}

TEST(BaseComponentTest, TheGrownRectangleHoldsPointsUpToFourPixelsOutside)
{
    CGuiEditorComWindow component;
    component.SetOwnRect(kRect);
    // The corner at (100, 200) still holds a point 4 pixels out both ways, (96, 196), while 5
    // pixels out on one axis alone is enough to miss.
    EXPECT_TRUE(component.ContainsWithMargin(96, 196));
    EXPECT_FALSE(component.ContainsWithMargin(95, 230));
    EXPECT_TRUE(component.ContainsWithMargin(304, 264));
    EXPECT_FALSE(component.ContainsWithMargin(200, 265));
}

TEST(BaseComponentTest, MovingAComponentMovesItsWholeSubtreeAndDeselectingClearsIt)
{
    CGuiEditorComWindow parent, child;
    CGuiEditorComBtn grandchild;
    parent.SetOwnRect(IntRect(0, 0, 400, 300));
    child.SetOwnRect(IntRect(10, 10, 200, 100));
    grandchild.SetOwnRect(IntRect(20, 20, 60, 40));
    // Parent and child links are two separate calls, so both are made for each pair. The
    // components live on the stack, and the tree only links them.
    parent.AddChild(&child);
    child.SetParent(&parent);
    child.AddChild(&grandchild);
    grandchild.SetParent(&child);
    parent.SetSelected(true);
    // The parent and the grandchild are selected but the child between them is not, so Deselect
    // has to pass through an unselected component to reach the last one.
    grandchild.SetSelected(true);

    // Rectangles are absolute, which is why a move must shift each descendant by the same amount:
    // the grandchild's (20, 20) becomes (25, 17). The parent above stays put.
    child.Move(5, -3);
    EXPECT_EQ(parent.GetRect(), IntRect(0, 0, 400, 300));
    EXPECT_EQ(child.GetRect(), IntRect(15, 7, 205, 97));
    EXPECT_EQ(grandchild.GetRect(), IntRect(25, 17, 65, 37));

    parent.Deselect();
    EXPECT_FALSE(parent.IsSelected());
    EXPECT_FALSE(grandchild.IsSelected());
}

TEST(BaseComponentTest, KindsAndLabelsFollowTheirClasses)
{
    std::unique_ptr<CBaseComponent> components[] = {
        std::make_unique<VyLib::CGuiEditorComWindow>(),   std::make_unique<VyLib::CGuiEditorComBtn>(),
        std::make_unique<VyLib::CGuiEditorComEditBox>(),  std::make_unique<VyLib::CGuiEditorComListBox>(),
        std::make_unique<VyLib::CGuiEditorComMsgBox>(),   std::make_unique<VyLib::CGuiEditorComScrollBar>()};
    // Kinds are not consecutive: 4 is skipped between the list box and the message box, so the
    // array index cannot stand in for the kind.
    const int32_t kinds[] = {0, 1, 2, 3, 5, 6};
    const char* labels[] = {"Window", "Button", "EditBox", "ListBox", "MsgBox", "ScrollBar"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(components[i]->GetKind(), kinds[i]);
        EXPECT_EQ(components[i]->GetKindLabel(), labels[i]);
        // A new component starts hidden, so whoever creates one must call SetShown before it can
        // draw.
        EXPECT_FALSE(components[i]->IsShown());
    }
}

class BaseComponentDrawTest : public EditorTest::Fixture {};

TEST_F(BaseComponentDrawTest, ASelectedComponentDrawsItsFrameAndEightHandlesOpaqueAndOthersFaint)
{
    // A frame is built from nine pictures numbered 0 to 8, and they must be registered before the
    // CImageFrame that names them is made.
    for (int piece = 0; piece < 9; ++piece) AddImage("testframe" + std::to_string(piece), 2, 2);
    const CImageFrame frame("testframe", 1);
    CGuiEditorComWindow parent, child, hidden;
    parent.SetOwnRect(kRect);
    child.SetOwnRect(IntRect(120, 210, 180, 240));
    hidden.SetOwnRect(IntRect(200, 210, 280, 240));
    parent.AddChild(&child);
    // This child is linked but SetShown is never called on it, so it must add nothing to the faint
    // frames counted below.
    parent.AddChild(&hidden);
    parent.SetShown(true);
    child.SetShown(true);
    parent.SetSelected(true);

    m_display.draws.clear();
    parent.Draw(frame);
    // Top-left corner pieces (drawn at their own size) mark every frame.
    std::vector<std::pair<int32_t, int32_t>> opaque, faint;
    for (const auto& draw : m_display.draws) {
        // Piece 0 occurs once in each frame, so counting it counts frames, and its position is the
        // frame's top-left corner.
        if (draw.name != "testframe0Default") continue;
        (draw.colour == 0xffffffff ? opaque : faint).emplace_back(draw.x, draw.y);
    }
    ASSERT_EQ(faint.size(), 1u) << "the shown child only";
    EXPECT_EQ(faint[0], std::make_pair(120, 210));
    ASSERT_EQ(opaque.size(), 9u) << "the frame and its eight handles";
    EXPECT_EQ(opaque[0], std::make_pair(100, 200));
    // The frame itself comes first in the list, which is why handle n is looked up at 1 + n.
    for (int32_t handle = 0; handle < 8; ++handle) {
        const IntRect box = CBaseComponent::HandleBox(kRect, handle, 5, 5);
        EXPECT_EQ(opaque[1 + handle], std::make_pair(box.left, box.top)) << "handle " << handle;
    }
    // The child drew before its parent.
    size_t childAt = 0, parentAt = 0;
    for (size_t i = 0; i < m_display.draws.size(); ++i) {
        if (m_display.draws[i].name != "testframe0Default") continue;
        if (m_display.draws[i].x == 120) childAt = i;
        // Handle 0 also has its corner at (100, 200). Taking only the first match keeps the index
        // of the parent's frame rather than that of the handle drawn after it.
        if (m_display.draws[i].x == 100 && m_display.draws[i].y == 200 && parentAt == 0) parentAt = i;
    }
    EXPECT_LT(childAt, parentAt);

    m_display.draws.clear();
    // The child is still marked as shown, so an empty list proves that a hidden parent stops the
    // whole subtree.
    parent.SetShown(false);
    parent.Draw(frame);
    EXPECT_TRUE(m_display.draws.empty()) << "a component not shown draws nothing, nor do its children";
}
