/*
 * Builds the two tool panels of the map editor's walk grid and keeps each panel's tool in step
 * with its list boxes. A change of selection in a list runs the panel's OnSelectionChange, which
 * writes the chosen row data into the tool, rebuilds the description and then fires OnToolChanged.
 * The shared base supplies the list boxes, the board drawing and the mouse handling. Row texts and
 * row values come from parallel tables, and the opening rows are looked up from the values the
 * tool starts with.
 */
#include "game/map/editor/WGMEditCustomWindow.h"

#include "engine/graphics/GraphicsManager.h"
#include "game/map/editor/WalkRegionEdit.h"
#include "gui/ImageFrame.h"
#include "gui/ListBoxSubWindow.h"

namespace {

// GBK texts.
const char kBrushType[] = "Brush";
const char kFillType[] = "Fill";
const char kEraser[] = "Eraser";
const char kErase[] = "Erase";
const char kDiamond[] = "Diamond";
const char kPie[] = "Circle";
const char kSquare[] = "Square";
const char kEightWay[] = "8-way";
const char kFourWay[] = "4-way";
const char kBrushTitle[] = "Custom brush";
const char kFillTitle[] = "Custom fill";
const char kShapeLabel[] = "Shape";
const char kSizeLabel[] = "Size";
const char kBrushTypeLabel[] = "Brush type";
const char kFillTypeLabel[] = "Fill type";

// Each text table runs parallel to the data table below it: row i shows texts[i] and carries
// data[i]. The row count is taken from the data table, so a text table with fewer entries would be
// read past its end.
const char* const kShapeTexts[] = {kDiamond, kPie, kSquare};
const int32_t kShapeData[] = {CBrushEditCustomWindow::kDiamond, CBrushEditCustomWindow::kPie,
                              CBrushEditCustomWindow::kSquare};
const char* const kSizeTexts[] = {"8", "7", "6", "5", "4", "3", "2", "1"};
const int32_t kSizeData[] = {8, 7, 6, 5, 4, 3, 2, 1};
const char* const kBrushTypeTexts[] = {kEraser, kBrushType};
// The data is the value handed to the tool's SetValue: 0 paints obstacles, 1 erases them. The fill
// types further down use the same two values.
const int32_t kBrushTypeData[] = {1, 0};
const char* const kConnectivityTexts[] = {kEightWay, kFourWay};
const int32_t kConnectivityData[] = {8, 4};
const char* const kFillTypeTexts[] = {kErase, kFillType};
const int32_t kFillTypeData[] = {1, 0};

constexpr uint32_t kBlack = 0xff000000;

// The row whose data is the value; -1 when none.
int32_t RowOf(const int32_t* data, int32_t count, int32_t value)
{
    // The row number is not the value: size 1 is found at row 7, because the sizes run from 8 down
    // to 1.
    for (int32_t i = 0; i < count; ++i)
        if (data[i] == value) return i;
    return -1;
}

// Takes the array by reference so that its length is deduced at compile time; a plain pointer
// would not compile here.
template <size_t N>
constexpr int32_t Count(const int32_t (&)[N])
{
    return static_cast<int32_t>(N);
}

} // namespace

// ---- Base ---------------------------------------------------------------------------

CWGMEditCustomWindow::CWGMEditCustomWindow() : m_frame(std::make_unique<CImageFrame>("PublicBoard", 1))
{
    m_acceptFocus = false;
    m_caption = true;
    SetRect(0, 0, kWidth, kHeight);
    // Press, release and move stop at the panel, so a click on its board does not also paint the
    // map cells beneath it.
    AddMouseEventHandler(lButtonPressEvent, this, &CWGMEditCustomWindow::OnKeepMouse);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CWGMEditCustomWindow::OnKeepMouse);
    AddMouseEventHandler(mouseMoveEvent, this, &CWGMEditCustomWindow::OnKeepMouse);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CWGMEditCustomWindow::OnKeepMouse);
    AddMouseEventHandler(rButtonPressEvent, this, &CWGMEditCustomWindow::OnRightPress);
}

// Defined here because the header only forward-declares CImageFrame, and unique_ptr needs the
// complete type to delete it.
CWGMEditCustomWindow::~CWGMEditCustomWindow() = default;

// The caller keeps the returned pointer just to read selections; the panels never delete the list
// themselves.
CListBoxSubWindow* CWGMEditCustomWindow::AddList(const VyLib::IntRect& rect, const char* const* texts,
                                                 const int32_t* data, int32_t count)
{
    auto* list = new CListBoxSubWindow;
    list->SetRect(rect);
    for (int32_t i = 0; i < count; ++i) list->AddItem(texts[i], data[i]);
    AddChild(list, true);
    return list;
}

void CWGMEditCustomWindow::FireToolChanged()
{
    // The argument lives on the stack, so a handler must not keep its address after it returns.
    // Its window field tells a listener shared by both panels which one changed.
    VyEventArg arg;
    arg.window = this;
    OnToolChanged.Fire(&arg);
}

// Comes first in both paint handlers: the board has to lie under the labels, and the font set here
// is the one they are drawn in.
void CWGMEditCustomWindow::DrawBoard() const
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    m_frame->Draw(m_absRect, 0xffffffff, 0, 4);
    graphics->SetFont("BaseSmallTextType");
}

void CWGMEditCustomWindow::OnKeepMouse(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
}

void CWGMEditCustomWindow::OnRightPress(VyMouseEventArg* arg)
{
    // The panel is only hidden, so its tool and the selected rows stay as they were for the next
    // time it is shown.
    Show(false, 0);
    if (arg) arg->continueFlag = false;
}

// ---- Brush panel ------------------------------------------------------------------------

CBrushEditCustomWindow::CBrushEditCustomWindow()
    : m_tool(std::make_unique<CBrushEdit>(std::make_unique<CSquareShape>(1), 0))
{
    m_name = "BrushEditCustomWindow";
    m_typeName = kBrushType;
    m_shapeList = AddList(VyLib::IntRect(15, 44, 95, 146), kShapeTexts, kShapeData, Count(kShapeData));
    m_sizeList = AddList(VyLib::IntRect(110, 44, 150, 146), kSizeTexts, kSizeData, Count(kSizeData));
    m_typeList = AddList(VyLib::IntRect(175, 44, 255, 146), kBrushTypeTexts, kBrushTypeData, Count(kBrushTypeData));
    // With the starting tool these pick row 2 (Square), row 7 (size 1) and row 1 (Brush). The
    // square shape and size 1 are repeated from the initialiser list, so a change there must be
    // made here too.
    m_shapeList->SetSelectedIndex(RowOf(kShapeData, Count(kShapeData), kSquare));
    m_sizeList->SetSelectedIndex(RowOf(kSizeData, Count(kSizeData), 1));
    m_typeList->SetSelectedIndex(RowOf(kBrushTypeData, Count(kBrushTypeData), m_tool->GetValue()));
    // Called directly because the selection handlers are attached only below; setting the opening
    // rows therefore does not remake the tool or fire OnToolChanged.
    UpdateDescription();
    for (CListBoxSubWindow* list : {m_shapeList, m_sizeList, m_typeList})
        AddEventHandler(list->selectionEvent, this, &CBrushEditCustomWindow::OnSelectionChange);
    AddEventHandler(paintEvent, this, &CBrushEditCustomWindow::OnPaint);
}

CBrushEditCustomWindow::~CBrushEditCustomWindow() = default;

CWalkRegionEdit* CBrushEditCustomWindow::GetEditTool() { return m_tool.get(); }

// Serves all three lists and rereads each of them, whichever one changed. The brush object itself
// stays and only its shape and value are replaced, so a pointer obtained from GetEditTool remains
// valid.
void CBrushEditCustomWindow::OnSelectionChange(VyEventArg*)
{
    const int32_t size = m_sizeList->GetSelectedData();
    std::unique_ptr<CEditShape> shape;
    switch (m_shapeList->GetSelectedData()) {
    case kSquare: shape = std::make_unique<CSquareShape>(size); break;
    case kPie: shape = std::make_unique<CPieShape>(size); break;
    case kDiamond: shape = std::make_unique<CDiamondShape>(size); break;
    // A code outside the three shapes leaves the tool, the description and the listeners
    // untouched.
    default: return;
    }
    m_tool->SetShape(std::move(shape));
    m_tool->SetValue(m_typeList->GetSelectedData());
    UpdateDescription();
    // Fired last, so that listeners find the new shape, value and description already in place.
    FireToolChanged();
}

void CBrushEditCustomWindow::UpdateDescription()
{
    // The opening selection gives "Square Brush #1".
    m_description = m_shapeList->GetSelectedText() + " " + m_typeList->GetSelectedText() + " #" +
                     m_sizeList->GetSelectedText();
    m_typeName = m_typeList->GetSelectedText();
}

void CBrushEditCustomWindow::OnPaint(VyEventArg*)
{
    DrawBoard();
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const int32_t left = m_absRect.left, top = m_absRect.top;
    graphics->DrawText(left + 10, top, kBrushTitle, kBlack, 0, 0);
    graphics->DrawText(left + 15, top + 22, kShapeLabel, kBlack, 0, 0);
    graphics->DrawText(left + 110, top + 22, kSizeLabel, kBlack, 0, 0);
    graphics->DrawText(left + 175, top + 22, kBrushTypeLabel, kBlack, 0, 0);
}

// ---- Fill panel ---------------------------------------------------------------------------

CFloodEditCustomWindow::CFloodEditCustomWindow() : m_tool(std::make_unique<CFloodEdit>(0))
{
    m_name = "FloodEditCustomWindow";
    m_typeName = kFillType;
    m_connectivityList = AddList(VyLib::IntRect(20, 44, 150, 146), kConnectivityTexts, kConnectivityData,
                                 Count(kConnectivityData));
    m_typeList = AddList(VyLib::IntRect(175, 44, 255, 146), kFillTypeTexts, kFillTypeData, Count(kFillTypeData));
    // Connectivity is read back from the tool instead of being repeated here: 4 selects row 1, 8
    // selects row 0. The fill value 0 likewise selects row 1, Fill.
    m_connectivityList->SetSelectedIndex(
        RowOf(kConnectivityData, Count(kConnectivityData), m_tool->GetConnectivity()));
    m_typeList->SetSelectedIndex(RowOf(kFillTypeData, Count(kFillTypeData), m_tool->GetValue()));
    UpdateDescription();
    for (CListBoxSubWindow* list : {m_connectivityList, m_typeList})
        AddEventHandler(list->selectionEvent, this, &CFloodEditCustomWindow::OnSelectionChange);
    AddEventHandler(paintEvent, this, &CFloodEditCustomWindow::OnPaint);
}

CFloodEditCustomWindow::~CFloodEditCustomWindow() = default;

CWalkRegionEdit* CFloodEditCustomWindow::GetEditTool() { return m_tool.get(); }

// Both settings are written again on a change in either list, and the event follows once tool and
// description agree.
void CFloodEditCustomWindow::OnSelectionChange(VyEventArg*)
{
    m_tool->SetValue(m_typeList->GetSelectedData());
    m_tool->SetConnectivity(m_connectivityList->GetSelectedData());
    UpdateDescription();
    FireToolChanged();
}

void CFloodEditCustomWindow::UpdateDescription()
{
    m_description = m_connectivityList->GetSelectedText() + m_typeList->GetSelectedText();
    m_typeName = m_typeList->GetSelectedText();
}

void CFloodEditCustomWindow::OnPaint(VyEventArg*)
{
    DrawBoard();
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const int32_t left = m_absRect.left, top = m_absRect.top;
    graphics->DrawText(left + 10, top, kFillTitle, kBlack, 0, 0);
    graphics->DrawText(left + 20, top + 22, kSizeLabel, kBlack, 0, 0);
    graphics->DrawText(left + 175, top + 22, kFillTypeLabel, kBlack, 0, 0);
}
