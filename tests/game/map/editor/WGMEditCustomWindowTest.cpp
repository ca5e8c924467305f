// The walk tools' panels: the rows they open on, what a click on a row does
// to their tool, their description and their event, and which mouse events
// they keep.
#include "game/map/editor/WGMEditCustomWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/map/editor/EditShape.h"
#include "game/map/editor/WalkRegionEdit.h"
#include "gui/ListBoxSubWindow.h"
#include "tests/game/map/editor/MapEditorTestSupport.h"

namespace {

// The labels as the lists show them and as the descriptions are put together from them. Brush and
// Fill write 0, which blocks a cell; Eraser and Erase write 1, which opens it.
const std::string kSquare = "Square", kPie = "Circle";
const std::string kBrush = "Brush", kEraser = "Eraser";
const std::string kFill = "Fill", kErase = "Erase";
const std::string kFourWay = "4-way", kEightWay = "8-way";

class PanelTest : public MapEditorTest::Fixture {
protected:
    // Logs tool changes from the panel, and counts left and right presses that reach the screen
    // behind it. A mouse count of 0 therefore means the panel kept the press for itself.
    template <class Panel>
    Panel* Place(Panel* panel)
    {
        panel->MoveTo(100, 100);
        m_screen->AddChild(panel, true);
        AddEventHandler(panel->OnToolChanged, &m_events, &MapEditorTest::EventLog::Note);
        AddMouseEventHandler(m_screen->lButtonPressEvent, &m_events, &MapEditorTest::EventLog::NoteMouse);
        AddMouseEventHandler(m_screen->rButtonPressEvent, &m_events, &MapEditorTest::EventLog::NoteMouse);
        return panel;
    }
    // The centre of a row of a list (rows 20 pixels high).
    static VyLib::IntPos RowCentre(const CListBoxSubWindow& list, int32_t row)
    {
        // Counts rows from the top edge of the list as it is drawn, so row 3 is at 70 pixels down
        // whatever the list is scrolled to.
        const VyLib::IntRect& r = list.GetAbsRect();
        return VyLib::IntPos(r.left + 15, r.top + 20 * row + 10);
    }

    MapEditorTest::EventLog m_events;
};

} // namespace

// The panel measures 270 by 160 from (100, 100). Its selected rows must agree with the brush it
// has already made, not merely with each other.
TEST_F(PanelTest, TheBrushPanelOpensOnTheRowsOfItsOneCellSquareBrush)
{
    auto* panel = Place(new CBrushEditCustomWindow);
    EXPECT_EQ(panel->GetRect(), VyLib::IntRect(100, 100, 370, 260));
    EXPECT_EQ(panel->GetTypeName(), kBrush);
    EXPECT_EQ(panel->GetDescription(), kSquare + " " + kBrush + " #1");
    EXPECT_EQ(panel->GetShapeList()->GetSelectedText(), kSquare);
    EXPECT_EQ(panel->GetSizeList()->GetSelectedData(), 1);
    EXPECT_EQ(panel->GetTypeList()->GetSelectedData(), 0);
    CBrushEdit* brush = panel->GetBrush();
    ASSERT_EQ(panel->GetEditTool(), brush);
    EXPECT_NE(dynamic_cast<const CSquareShape*>(brush->GetShape()), nullptr);
    EXPECT_EQ(brush->GetValue(), 0);
    // The brush works out its cells without a grid, so null is enough here; a square of size 1
    // gives just the pressed cell.
    EXPECT_EQ(brush->OnPress(4, 4, nullptr)->changes.size(), 1u);
    EXPECT_EQ(panel->GetShapeList()->GetAbsRect(), VyLib::IntRect(115, 144, 195, 246));
    EXPECT_EQ(panel->GetTypeList()->GetAbsRect(), VyLib::IntRect(275, 144, 355, 246));
}

// Three clicks change shape, size and type in turn. Each keeps the choices made before it, so the
// description ends with all three, and each sends one event with the panel as its sender.
TEST_F(PanelTest, ClickingRowsRemakesTheBrushAndTellsTheOwnerEachTime)
{
    auto* panel = Place(new CBrushEditCustomWindow);
    const VyLib::IntPos pie = RowCentre(*panel->GetShapeList(), 1);
    Click(pie.x, pie.y);
    EXPECT_EQ(panel->GetDescription(), kPie + " " + kBrush + " #1");
    EXPECT_NE(dynamic_cast<const CPieShape*>(panel->GetBrush()->GetShape()), nullptr);
    const VyLib::IntPos two = RowCentre(*panel->GetSizeList(), 3);   // "5": the size list scrolls at its top
    Click(two.x, two.y);
    // The eraser is the top row while the panel opens on the brush, so this click is a real change
    // and sends the third event.
    const VyLib::IntPos eraser = RowCentre(*panel->GetTypeList(), 0);
    Click(eraser.x, eraser.y);
    EXPECT_EQ(panel->GetDescription(), kPie + " " + kEraser + " #5");
    EXPECT_EQ(panel->GetTypeName(), kEraser);
    ASSERT_EQ(m_events.params.size(), 3u);
    for (CVyWindow* sender : m_events.senders) EXPECT_EQ(sender, panel);
    std::unique_ptr<WalkEditOp> edit = panel->GetBrush()->OnPress(10, 10, nullptr);
    ASSERT_NE(edit, nullptr);
    // 1 + 4 * (5 + 4 + 4 + 4 + 3): the cells within five of the centre.
    EXPECT_EQ(edit->changes.size(), 81u);
    for (const WalkCellChange& change : edit->changes) EXPECT_EQ(change.value, 1);
    EXPECT_EQ(m_events.mouse, 0) << "the panel keeps the presses on its lists";
}

// Both lists open on a row other than the top one, so clicking row 0 in each changes the tool
// twice and sends two events. The two labels are joined directly, as in "4-wayFill".
TEST_F(PanelTest, TheFillPanelSetsNeighboursAndValueAndDescribesThemWithoutASeparator)
{
    auto* panel = Place(new CFloodEditCustomWindow);
    EXPECT_EQ(panel->GetDescription(), kFourWay + kFill);
    EXPECT_EQ(panel->GetFlood()->GetConnectivity(), 4);
    EXPECT_EQ(panel->GetFlood()->GetValue(), 0);
    const VyLib::IntPos eight = RowCentre(*panel->GetConnectivityList(), 0);
    Click(eight.x, eight.y);
    const VyLib::IntPos erase = RowCentre(*panel->GetTypeList(), 0);
    Click(erase.x, erase.y);
    EXPECT_EQ(panel->GetFlood()->GetConnectivity(), 8);
    EXPECT_EQ(panel->GetFlood()->GetValue(), 1);
    EXPECT_EQ(panel->GetDescription(), kEightWay + kErase);
    EXPECT_EQ(panel->GetTypeName(), kErase);
    EXPECT_EQ(m_events.params.size(), 2u);
}

TEST_F(PanelTest, ARightPressHidesThePanelAndGoesNoFurther)
{
    auto* panel = Place(new CBrushEditCustomWindow);
    // Height 110 is inside the panel, which starts at 100, but above its lists, which start at
    // 144. This checks the bare board, which must keep presses just as the lists do.
    Click(120, 110);   // on the board, off the lists
    Press(120, 110, OIS::MB_Right);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(m_events.mouse, 0);
    // The same press at the same point now reaches the screen. It also proves that the handlers
    // work, so the zero before it was the panel's doing.
    Press(120, 110, OIS::MB_Right);
    EXPECT_EQ(m_events.mouse, 1) << "hidden, it lets the screen have the press";
}
