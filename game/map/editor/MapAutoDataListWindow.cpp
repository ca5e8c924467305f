/*
 * Keeps a map of rows by auto id and shows a filtered, sorted view of it in a list box. Owner
 * calls change m_rows; Refresh then rebuilds m_visibleIds, the ordered ids behind the list lines,
 * and the list itself. m_selectedIndex is a position in m_visibleIds, so code that reorders or
 * refills the view first saves the selected id and then looks it up again. User selections come in
 * through TakeListSelection, and the owner hears of them through events. A lost selection is
 * noticed in OnUpdate, on the next frame.
 */
#include "game/map/editor/MapAutoDataListWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ImageFrame.h"
#include "gui/ListBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"

namespace {

const char kAutoIdHead[] = "Auto id";
const char kFlagIdHead[] = "Flag id";
const char kDataIdHead[] = "Data id";
const char kSearchTitle[] = "-------  Search conditions  -------";
const char* const kSearchLabels[3] = {"Auto id:", "Flag id:", "Data id:"};
// Parts the columns of a row: as wide as an ideograph.
const char kColumnGap[] = "  ";
const char kAdded[] = " roles/objects added.";
const char kDone[] = "Edit done. It cannot be undone.";

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kWhite = 0xffffffff;
const VyLib::IntRect kListRect(20, 30, 230, 260);
const VyLib::IntRect kSearchRects[3] = {{140, 285, 230, 305}, {140, 310, 230, 330}, {140, 335, 230, 355}};
// The row column that belongs to the search box at the same index; column 1 has no box.
const int32_t kSearchColumns[3] = {0, 2, 3};

std::string Padded(int32_t value, int width)
{
    char text[24];
    // The width is a minimum, so a longer number widens the line instead of being cut. The buffer
    // holds any 32-bit value at the widths used here.
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

// The row under a point of the list box (scrolled rows counted), or -1
// when the point lies outside it.
int32_t RowAt(const CListBoxSubWindow& list, int32_t x, int32_t y)
{
    const VyLib::IntRect& r = list.GetAbsRect();
    if (!PointInRect(x, y, r)) return -1;
    // A point 35 pixels below the list's top is in row 35 / 16 = 2; with the scroll bar at 10 it
    // becomes row 12. The result can lie past the last item, which the caller has to check.
    int32_t row = (y - r.top) / CMapAutoDataListWindow::kRowHeight;
    const CScrollBarSubWindow* bar = list.GetScrollBar();
    if (bar && bar->IsVisible()) row += bar->GetPosition();
    return row;
}

} // namespace

const VyLib::IntRect CMapAutoDataListWindow::kHeadBoxes[3] = {{20, 10, 80, 30}, {95, 10, 155, 30}, {170, 10, 230, 30}};

// An unknown column reads as 0, and so does the -1 of a filter that is off. IsActive therefore has
// to be asked before Accepts, or an off filter would compare its value with 0.
int32_t AutoDataRow::Column(int32_t column) const
{
    switch (column) {
    case 0: return autoId;
    case 1: return value;
    case 2: return flagId;
    case 3: return dataId;
    default: return 0;
    }
}

void AutoDataFilter::SetFromText(int32_t textColumn, const std::string& text)
{
    // The test looks at the characters and not at their order: "12-3" passes and is read as 12.
    // Turning the filter off leaves the old value in place, which has no effect while the column
    // is -1.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) {
        column = -1;
        return;
    }
    column = textColumn;
    value = std::atoi(text.c_str());
}

std::string AutoDataResultText(int32_t count)
{
    if (count > 0) return std::to_string(count) + kAdded;
    if (count == 0) return kDone;
    return std::string();
}

// ---- Life ------------------------------------------------------------------------------

CMapAutoDataListWindow::CMapAutoDataListWindow() : m_board(std::make_unique<CImageFrame>("BackBoard", 1))
{
    m_name = "MapAutoDataListWindow";
    SetRect(0, 0, kWidth, kHeight);
    m_list = new CListBoxSubWindow;
    m_list->SetRect(kListRect);
    m_list->SetRowHeight(kRowHeight);
    AddChild(m_list, true);
    // Both buttons carry the same window name; the handler tells them apart
    // by the sender.
    m_addButton = new CButtonSubWindow("AddCnnBtn", "AddAttackBtn", "AddAttackBtn", "AddAttackBtn", 0, 30, true);
    m_deleteButton = new CButtonSubWindow("AddCnnBtn", "DelBtn", "DelBtn", "DelBtn", 0, 60, true);
    AddChild(m_addButton, true);
    AddChild(m_deleteButton, true);
    for (size_t i = 0; i < m_searchBoxes.size(); ++i) {
        m_searchBoxes[i] = new CEditBoxSubWindow;
        m_searchBoxes[i]->SetRect(kSearchRects[i]);
        m_searchBoxes[i]->SetFontName("BaseSmallTextType");
        // Eleven characters are enough for the longest 32-bit number, -2147483648.
        m_searchBoxes[i]->SetMaxLength(11);
        AddChild(m_searchBoxes[i], true);
        AddKeyEventHandler(m_searchBoxes[i]->keyPressEvent, this, &CMapAutoDataListWindow::OnEditKey);
    }
    for (AutoDataFilter& filter : m_filters) filter.rows = &m_rows;

    AddEventHandler(paintEvent, this, &CMapAutoDataListWindow::Draw);
    AddMouseEventHandler(lButtonPressEvent, this, &CMapAutoDataListWindow::OnLeftButtonPress);
    AddMouseEventHandler(doubleClickEvent, this, &CMapAutoDataListWindow::OnDoubleClick);
    // The window and the list share one handler, which decides by the point of the click whether
    // it concerns the list.
    AddMouseEventHandler(m_list->doubleClickEvent, this, &CMapAutoDataListWindow::OnDoubleClick);
    // A selection can arrive here and through the window's left press. TakeListSelection ignores a
    // row it has already taken, so the owner hears of it once.
    AddEventHandler(m_list->selectionEvent, this, &CMapAutoDataListWindow::OnListSelect);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CMapAutoDataListWindow::OnKeepMouse);
    AddMouseEventHandler(rButtonPressEvent, this, &CMapAutoDataListWindow::OnKeepMouse);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CMapAutoDataListWindow::OnKeepMouse);
    AddMouseEventHandler(mouseMoveEvent, this, &CMapAutoDataListWindow::OnIgnoreMouse);
    AddMouseEventHandler(mouseWheelEvent, this, &CMapAutoDataListWindow::OnIgnoreMouse);
    AddEventHandler(m_addButton->buttonClickEvent, this, &CMapAutoDataListWindow::OnButtonClick);
    AddEventHandler(m_deleteButton->buttonClickEvent, this, &CMapAutoDataListWindow::OnButtonClick);
}

CMapAutoDataListWindow::~CMapAutoDataListWindow() = default;

// ---- Rows ---------------------------------------------------------------------------------

bool CMapAutoDataListWindow::AddRow(int32_t autoId, int32_t value, int32_t flagId, int32_t dataId)
{
    // An existing id keeps its old row: emplace does not overwrite it.
    return m_rows.emplace(autoId, AutoDataRow{autoId, value, flagId, dataId}).second;
}

bool CMapAutoDataListWindow::UpdateRow(int32_t autoId, int32_t value, int32_t flagId, int32_t dataId)
{
    auto it = m_rows.find(autoId);
    if (it == m_rows.end()) return false;
    // The row is replaced as a whole, and its autoId stays equal to its key in the map.
    it->second = AutoDataRow{autoId, value, flagId, dataId};
    return true;
}

// The id stays in m_visibleIds until Refresh. Sort and FillList look rows up with at, which throws
// for a missing id, so call Refresh before the view is sorted or filled again.
bool CMapAutoDataListWindow::RemoveRow(int32_t autoId) { return m_rows.erase(autoId) != 0; }

// Unlike the single-row calls, this empties the view at once. It fires no event itself; OnUpdate
// reports the lost selection.
void CMapAutoDataListWindow::ClearRows()
{
    m_rows.clear();
    m_visibleIds.clear();
    m_list->Clear();
    m_selectedIndex = -1;
}

int32_t CMapAutoDataListWindow::GetSelectedId() const
{
    // -1 stands for no selection throughout the class, so it cannot serve as the auto id of a
    // selectable row.
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int32_t>(m_visibleIds.size())) return -1;
    return m_visibleIds[static_cast<size_t>(m_selectedIndex)];
}

std::string CMapAutoDataListWindow::FormatLine(const AutoDataRow& row)
{
    // The fields take 6 + 2 + 5 + 4 + 6 = 23 characters. The wider gap before the data id helps to
    // bring it under its head.
    return Padded(row.autoId, 6) + kColumnGap + Padded(row.flagId, 5) + kColumnGap + kColumnGap +
           Padded(row.dataId, 6);
}

void CMapAutoDataListWindow::Refresh()
{
    for (AutoDataFilter& filter : m_filters) filter.rows = &m_rows;
    // The id must be read before m_visibleIds is cleared, since the selected index means nothing
    // without the old order.
    const int32_t selected = GetSelectedId();
    m_visibleIds.clear();
    for (const auto& entry : m_rows) {
        bool accepted = true;
        // A row has to pass all the active filters; with none active, the whole map is listed.
        for (const AutoDataFilter& filter : m_filters)
            if (filter.IsActive() && !filter.Accepts(entry.second)) accepted = false;
        if (accepted) m_visibleIds.push_back(entry.first);
    }
    Sort();
    FillList();
    Reselect(selected);
}

void CMapAutoDataListWindow::Sort()
{
    if (m_visibleIds.size() < 2) return;
    const int32_t column = m_sortColumn;
    const bool ascending = m_ascending;
    const AutoDataRows& rows = m_rows;
    // Equal values keep the order they had: ascending auto id after a Refresh, the previous order
    // after a click on a head. Descending swaps the operands instead of negating the result,
    // because a comparison that is true for equal values would break the sort.
    std::stable_sort(m_visibleIds.begin(), m_visibleIds.end(), [&](int32_t a, int32_t b) {
        const int32_t va = rows.at(a).Column(column), vb = rows.at(b).Column(column);
        return ascending ? va < vb : vb < va;
    });
}

void CMapAutoDataListWindow::FillList()
{
    m_list->Clear();
    // The auto id goes along as the item's data, from which OnDoubleClick reads it back.
    for (int32_t id : m_visibleIds) m_list->AddItem(FormatLine(m_rows.at(id)), id);
}

void CMapAutoDataListWindow::Reselect(int32_t autoId)
{
    // The window's index is settled before the list's, so if the list reports the change,
    // TakeListSelection finds no difference.
    m_selectedIndex = -1;
    if (autoId != -1) {
        auto it = std::find(m_visibleIds.begin(), m_visibleIds.end(), autoId);
        if (it != m_visibleIds.end()) m_selectedIndex = static_cast<int32_t>(it - m_visibleIds.begin());
    }
    m_list->SetSelectedIndex(m_selectedIndex);
}

void CMapAutoDataListWindow::Fire(EventHandlerList<VyEventArg>& list, int32_t autoId)
{
    // The argument lives on the stack, so handlers must not keep its address.
    VyEventArg arg;
    arg.window = this;
    arg.param = autoId;
    list.Fire(&arg);
}

// ---- Frame --------------------------------------------------------------------------------

void CMapAutoDataListWindow::OnUpdate(uint32_t)
{
    if (m_selectedIndex != -1) {
        // Only a disabled button is set to normal; another state, such as hover or pressed, is
        // left alone.
        for (CButtonSubWindow* button : {m_addButton, m_deleteButton})
            if (button->GetState() == CButtonSubWindow::kDisabled) button->SetState(CButtonSubWindow::kNormal);
        return;
    }
    m_deleteButton->SetState(CButtonSubWindow::kDisabled);
    // The add button's state serves as the memory of the last frame: while it is not yet disabled,
    // the loss of the selection is news. Later frames find it disabled and stay silent.
    if (m_addButton->GetState() != CButtonSubWindow::kDisabled) {
        m_addButton->SetState(CButtonSubWindow::kDisabled);
        Fire(SelectionClearedEvents, -1);
    }
}

void CMapAutoDataListWindow::Draw(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const int32_t left = m_absRect.left, top = m_absRect.top;
    m_board->Draw(m_absRect, kWhite, 0, 4);
    graphics->SetFont("BaseSmallTextType");
    graphics->DrawText(left + 20, top, kAutoIdHead, kBlack, 0, 0);
    graphics->DrawText(left + 100, top, kFlagIdHead, kBlack, 0, 0);
    graphics->DrawText(left + 180, top, kDataIdHead, kBlack, 0, 0);
    if (m_sortColumn >= 0 && m_sortColumn <= 3) {
        // Columns 0, 2 and 3 give 45, 120 and 195, which is 25 pixels right of the left edge of
        // each head's hit box. The subtraction closes the gap left by the undisplayed column 1.
        const int32_t x = 45 + 75 * m_sortColumn - (m_sortColumn > 1 ? 75 : 0);
        graphics->DrawImageByName(m_ascending ? "MinorUpperArrow" : "MinorDownArrow", left + x, top + 20, kWhite);
    }
    graphics->DrawText(left + 20, top + 258, kSearchTitle, kBlack, 0, 0);
    for (int32_t i = 0; i < 3; ++i) graphics->DrawText(left + 20, top + 283 + 25 * i, kSearchLabels[i], kBlack, 0, 0);
}

// ---- Mouse --------------------------------------------------------------------------------

void CMapAutoDataListWindow::TakeListSelection()
{
    const int32_t row = m_list->GetSelectedIndex();
    // Rows without a visible id behind them are refused, so the event carries the id of a listed
    // row.
    if (row == -1 || row == m_selectedIndex || row >= static_cast<int32_t>(m_visibleIds.size())) return;
    m_selectedIndex = row;
    Fire(RowSelectedEvents, GetSelectedId());
}

void CMapAutoDataListWindow::OnLeftButtonPress(VyMouseEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    // The head boxes are relative to the window, while the list's rectangle below is tested with
    // the unshifted point.
    const int32_t x = arg->x - m_absRect.left, y = arg->y - m_absRect.top;
    for (int32_t i = 0; i < 3; ++i) {
        if (!PointInRect(x, y, kHeadBoxes[i])) continue;
        const int32_t column = kHeadColumns[i];
        // A second click on the same head turns the direction round; a click on another head keeps
        // the current one.
        if (column == m_sortColumn) m_ascending = !m_ascending;
        m_sortColumn = column;
        const int32_t selected = GetSelectedId();
        Sort();
        FillList();
        Reselect(selected);
        return;
    }
    if (!PointInRect(arg->x, arg->y, m_list->GetAbsRect())) {
        // The list box also hears presses outside itself, so its selection is set back to the
        // window's.
        m_list->SetSelectedIndex(m_selectedIndex);
        return;
    }
    TakeListSelection();
}

void CMapAutoDataListWindow::OnListSelect(VyEventArg*) { TakeListSelection(); }

void CMapAutoDataListWindow::OnDoubleClick(VyMouseEventArg* arg)
{
    // The list box hears presses outside itself too: a quick second click
    // elsewhere in the window (a column head, a search box) is no double
    // click of the list and goes on to its window.
    const int32_t row = arg ? RowAt(*m_list, arg->x, arg->y) : -1;
    // A null argument also ends here, which makes the use of arg below possible.
    if (row == -1) return;
    arg->continueFlag = false;
    // In a short list, a point below the last line gives a row number past the items and activates
    // nothing.
    if (m_list->GetSelectedIndex() == -1 || row >= m_list->GetItemCount()) return;
    // The owner hears of a new selection before the activation of the same row.
    TakeListSelection();
    Fire(RowActivatedEvents, m_list->GetSelectedData());
}

void CMapAutoDataListWindow::OnKeepMouse(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
}

// The continue flag stays as it was, so the event is not held back here.
void CMapAutoDataListWindow::OnIgnoreMouse(VyMouseEventArg*) {}

// ---- Buttons and search ----------------------------------------------------------------------

void CMapAutoDataListWindow::OnButtonClick(VyEventArg* arg)
{
    if (!arg) return;
    if (arg->window == m_addButton) {
        // Adding starts by dropping the selection. No event fires here: the next OnUpdate finds
        // the selection gone, disables the buttons and fires SelectionClearedEvents.
        m_selectedIndex = -1;
        m_list->SetSelectedIndex(-1);
        return;
    }
    if (arg->window != m_deleteButton) return;
    const int32_t autoId = GetSelectedId();
    if (autoId == -1) return;
    m_rows.erase(autoId);
    // The search cannot fail, because GetSelectedId has just taken the id from this vector.
    m_visibleIds.erase(std::find(m_visibleIds.begin(), m_visibleIds.end(), autoId));
    FillList();
    m_selectedIndex = -1;
    // The row is already gone from the map and the view when the owner hears of it, so only the
    // event's param still carries the id. The cleared selection is reported separately by
    // OnUpdate.
    Fire(RowDeletedEvents, autoId);
}

void CMapAutoDataListWindow::OnEditKey(VyKeyEventArg* arg)
{
    if (!arg) return;
    const auto box = std::find(m_searchBoxes.begin(), m_searchBoxes.end(), arg->window);
    if (box == m_searchBoxes.end()) return;
    if (arg->key != kEnterKey && arg->key != kPadEnterKey) {
        // Other keys go on as the window's own key presses, with the window as the sender in place
        // of the box.
        VyKeyEventArg passed;
        passed.key = arg->key;
        passed.window = this;
        keyPressEvent.Fire(&passed);
        return;
    }
    // Enter in one box applies all three texts together. The filter index is the column number,
    // while the box index skips column 1, whose filter stays off.
    m_filters[0].SetFromText(kSearchColumns[0], m_searchBoxes[0]->GetText());
    m_filters[1].SetFromText(1, std::string());
    m_filters[2].SetFromText(kSearchColumns[1], m_searchBoxes[1]->GetText());
    m_filters[3].SetFromText(kSearchColumns[2], m_searchBoxes[2]->GetText());
    Refresh();
}
