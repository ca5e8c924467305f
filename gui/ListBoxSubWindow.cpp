/*
 * Keeps the rows of a list, paints the visible ones and turns presses into a selection. Adding or
 * removing rows, a new row height and a resize go through Layout, which decides whether the scroll
 * bar shows and how far it runs. OnPress and OnPaint both take the bar's position as the index of
 * the first visible row, so a press hits the row painted there.
 */
#include "gui/ListBoxSubWindow.h"

#include "engine/graphics/GraphicsManager.h"
#include "engine/math/IntGeometry.h"
#include "gui/ImageFrame.h"
#include "gui/ScrollBarSubWindow.h"

CListBoxSubWindow::CListBoxSubWindow()
    : m_frame(new CImageFrame("PublicBoard", 1)), m_scrollBar(new CScrollBarSubWindow)
{
    m_captureMouseOutside = true;
    m_scrollBar->Show(false, 0);
    AddChild(m_scrollBar, false);
    AddEventHandler(paintEvent, this, &CListBoxSubWindow::OnPaint);
    AddMouseEventHandler(lButtonPressEvent, this, &CListBoxSubWindow::OnPress);
    AddEventHandler(resizeEvent, this, &CListBoxSubWindow::OnResize);
}

CListBoxSubWindow::~CListBoxSubWindow()
{
    delete m_frame;
    // Detach the bar before deleting it, so the child list does not keep a pointer to a dead
    // window.
    RemoveChild(m_scrollBar);
    delete m_scrollBar;
}

bool CListBoxSubWindow::ScrollBarShown() const { return m_scrollBar->IsVisible(); }

void CListBoxSubWindow::Layout()
{
    const int32_t W = m_rect.Width(), H = m_rect.Height();
    const int32_t n = static_cast<int32_t>(m_items.size());
    // The bar is 20 wide and straddles the right edge: in a box 200 wide it runs from 190 to 210,
    // covering the last 10 pixels of the rows.
    m_scrollBar->SetRect(W - 10, 0, W + 10, H);
    // Whole rows only: a height of 105 with rows of 20 gives a page of 5.
    const int32_t page = m_rowHeight > 0 ? H / m_rowHeight : 0;
    // Multiplied in 64 bits, so a long list of tall rows cannot overflow the comparison.
    if (m_rowHeight > 0 && static_cast<int64_t>(H) < static_cast<int64_t>(n) * m_rowHeight) {
        m_scrollBar->Show(true, 0);
        m_scrollBar->SetPosition(0);
        m_scrollBar->SetLineStep(1);
        m_scrollBar->SetPageStep(page);
        // The last position still shows a full page: 12 rows with a page of 5 give a range of 0 to
        // 7, and position 7 shows rows 7 to 11.
        m_scrollBar->SetRange(0, n - page);
        m_scrollBar->SetWheelRect(m_absRect);
    } else {
        m_scrollBar->Show(false, 0);
    }
}

void CListBoxSubWindow::OnResize(VyEventArg*) { Layout(); }

void CListBoxSubWindow::AddItem(const std::string& text, int32_t data)
{
    m_items.push_back({text, data});
    Layout();
}

void CListBoxSubWindow::RemoveItem(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_items.size())) return;
    m_items.erase(m_items.begin() + index);
    // Keeps the selection on the same item: with row 4 selected, removing row 2 makes it 3.
    // Removing the selected row itself clears the selection without firing the event.
    if (m_selectedIndex == index) m_selectedIndex = -1;
    else if (m_selectedIndex > index) --m_selectedIndex;
    Layout();
}

void CListBoxSubWindow::Clear()
{
    m_selectedIndex = -1;
    m_items.clear();
    Layout();
}

void CListBoxSubWindow::SetSelectedIndex(int32_t index)
{
    m_selectedIndex = index >= 0 && index < static_cast<int32_t>(m_items.size()) ? index : -1;
}

std::string CListBoxSubWindow::GetSelectedText() const { return GetItemText(m_selectedIndex); }

// A selected row whose data is 0 gives the same result as no selection; GetSelectedIndex tells
// them apart.
int32_t CListBoxSubWindow::GetSelectedData() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int32_t>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(m_selectedIndex)].data;
}

void CListBoxSubWindow::SetRowHeight(int32_t height)
{
    m_rowHeight = height;
    Layout();
}

// The row count does not change, so no Layout is needed and the scroll position and selection
// stay.
void CListBoxSubWindow::SetItem(const std::string& text, int32_t data, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_items.size())) return;
    m_items[static_cast<size_t>(index)] = {text, data};
}

std::string CListBoxSubWindow::GetItemText(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(index)].text;
}

void CListBoxSubWindow::OnPress(VyMouseEventArg* arg)
{
    // A row height of 0 would divide by zero below.
    if (!arg || m_rowHeight <= 0) return;
    VyLib::IntRect active = m_absRect;
    const bool scrolled = ScrollBarShown();
    // Leaves out the strip that the scroll bar covers, so a press on the bar selects nothing.
    if (scrolled) active.right -= 10;
    if (!PointInRect(arg->x, arg->y, active)) return;
    // A press 45 pixels below the top with rows of 20 is visible row 2; at scroll position 3 it
    // selects row 5.
    int32_t row = (arg->y - m_absRect.top) / m_rowHeight;
    if (scrolled) row += m_scrollBar->GetPosition();
    if (row < 0 || row >= static_cast<int32_t>(m_items.size()) || row == m_selectedIndex) return;
    // Stored before the event fires, so handlers that ask the box already get the new row. The
    // argument is a local and must not be kept after Fire returns.
    m_selectedIndex = row;
    VyEventArg selection;
    selection.window = this;
    selection.param = row;
    selectionEvent.Fire(&selection);
}

void CListBoxSubWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    if (m_frame) m_frame->Draw(m_absRect, 0xffffffff, 0, 4);
    const int32_t n = static_cast<int32_t>(m_items.size());
    const bool scrolled = ScrollBarShown();
    const int32_t first = scrolled ? m_scrollBar->GetPosition() : 0;
    const int32_t count = scrolled ? m_scrollBar->GetPageStep() : n;
    if (m_selectedIndex >= 0) {
        const int32_t visible = m_selectedIndex - first;
        // A selected row scrolled out of view gets a negative offset or one past the page, and its
        // bar is skipped.
        if (visible >= 0 && visible < n && (!scrolled || visible < count)) {
            const VyLib::IntRect bar(m_absRect.left, m_absRect.top + visible * m_rowHeight, m_absRect.right,
                                     m_absRect.top + (visible + 1) * m_rowHeight);
            // Drawn before the texts, so the selected row's text lies on top of the bar.
            graphics->DrawImageByNameStretched("PublicBtn", bar, 0xffffffff);
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = first + i;
        // Keeps the index inside m_items when a page reaches past the last row.
        if (row < 0 || row >= n) break;
        graphics->DrawText(m_absRect.left, m_absRect.top + i * m_rowHeight, m_items[static_cast<size_t>(row)].text.c_str(),
                           0xff000000, 0, 0);
    }
}
