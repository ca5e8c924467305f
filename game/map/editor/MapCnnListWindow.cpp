/*
 * Lists the connections of a table it does not own, one line with id and owner map for each that
 * passes the conditions. Refresh takes the table, runs the ids through the active filters, sorts
 * them with the current sorter and refills the list box. Clicks on the heads change only the
 * sorter and the order, while Enter in a condition box reads the conditions and calls Refresh.
 * m_selectedIndex points into m_ids, so the selected id is saved before the order changes and
 * found again afterwards.
 */
#include "game/map/editor/MapCnnListWindow.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/EditBoxSubWindow.h"
#include "gui/ImageFrame.h"
#include "gui/ListBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"

namespace {

const char kIdHead[] = "Id";
const char kMapHead[] = "Map";
const char kSearchTitle[] = "---- Search conditions ----";
const char* const kLabels[CMapCnnListWindow::kFilterCount] = {"Id:", "Map:", "From:", "To:", "Flag:"};

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kWhite = 0xffffffff;
const VyLib::IntRect kListRect(20, 30, 180, 260);

} // namespace

const VyLib::IntRect CMapCnnListWindow::kIdHeadBox(20, 14, 90, 30);
const VyLib::IntRect CMapCnnListWindow::kMapHeadBox(100, 14, 170, 30);

CMapCnnListWindow::CMapCnnListWindow() : m_background(std::make_unique<CImageFrame>("BackBoard", 1))
{
    m_name = "MapCnnListWindow";
    SetRect(0, 0, kWidth, kHeight);
    // Sorters and filters are picked by index. A filter's index has to match its condition box and
    // label, because OnConditionKey hands the text of box i to filter i.
    m_sorters[kById] = std::make_unique<CnnSorter>();
    m_sorters[kByIdDescending] = std::make_unique<CnnReverseSorter>();
    m_sorters[kByMap] = std::make_unique<CnnMapSorter>();
    m_sorters[kByMapDescending] = std::make_unique<CnnReverseMapSorter>();
    m_filters[kIdMatch] = std::make_unique<IdMatchFilter>();
    m_filters[kWithinMap] = std::make_unique<WithinMapFilter>();
    m_filters[kShareSource] = std::make_unique<ShareSourceFilter>();
    m_filters[kShareTarget] = std::make_unique<ShareTargetFilter>();
    m_filters[kEventFlag] = std::make_unique<EventFlagFilter>();

    m_list = new CListBoxSubWindow;
    m_list->SetRect(kListRect);
    m_list->SetRowHeight(kRowHeight);
    AddChild(m_list, true);
    for (int32_t i = 0; i < kFilterCount; ++i) {
        auto* box = new CEditBoxSubWindow;
        // The boxes stand 25 pixels apart: the first begins at y 285, the fifth at 385.
        box->SetRect(90, 285 + 25 * i, 180, 305 + 25 * i);
        box->SetFontName("BaseSmallTextType");
        box->SetMaxLength(11);
        AddChild(box, true);
        AddKeyEventHandler(box->keyPressEvent, this, &CMapCnnListWindow::OnConditionKey);
        m_conditionBoxes[static_cast<size_t>(i)] = box;
    }
    // Left of the list, where the other map-editing list keeps its first button.
    m_addButton = new CButtonSubWindow("AddCnnBtn", "AddAttackBtn", "AddAttackBtn", "AddAttackBtn", 0, 30, true);
    AddChild(m_addButton, true);

    AddEventHandler(paintEvent, this, &CMapCnnListWindow::OnPaint);
    AddMouseEventHandler(lButtonPressEvent, this, &CMapCnnListWindow::OnLeftButtonPress);
    AddMouseEventHandler(doubleClickEvent, this, &CMapCnnListWindow::OnDoubleClick);
    AddMouseEventHandler(m_list->doubleClickEvent, this, &CMapCnnListWindow::OnDoubleClick);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CMapCnnListWindow::OnKeepMouse);
    AddMouseEventHandler(rButtonPressEvent, this, &CMapCnnListWindow::OnKeepMouse);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CMapCnnListWindow::OnKeepMouse);
    AddMouseEventHandler(mouseMoveEvent, this, &CMapCnnListWindow::OnIgnoreMouse);
    AddMouseEventHandler(mouseWheelEvent, this, &CMapCnnListWindow::OnIgnoreMouse);
    // A click on a row can be noticed here and in the window's left press; TakeListSelection lets
    // the first one through and drops the other.
    AddEventHandler(m_list->selectionEvent, this, &CMapCnnListWindow::OnListSelect);
    AddEventHandler(m_addButton->buttonClickEvent, this, &CMapCnnListWindow::OnAddClick);
}

CMapCnnListWindow::~CMapCnnListWindow() = default;

// Nothing depends on the frame: the list changes through calls and events.
void CMapCnnListWindow::OnUpdate(uint32_t) {}

// ---- The list -----------------------------------------------------------------------------

std::string CMapCnnListWindow::FormatLine(int32_t id, int32_t ownerMap)
{
    char line[48];
    // The line is 6 + 10 = 16 characters wide unless a number needs more; the buffer has room for
    // two full 32-bit values.
    std::snprintf(line, sizeof line, "%6d%10d", id, ownerMap);
    return line;
}

void CMapCnnListWindow::Refresh(const MapConnectionTableMap* table)
{
    // The pointer is kept for later sorting and filling, so the table has to stay alive until
    // another Refresh replaces it. Null gives an empty list.
    m_table = table;
    // Only the current sorter gets the table now; UseSorter passes it to another one when that is
    // chosen.
    m_sorters[static_cast<size_t>(m_currentSorter)]->SetTable(table);
    for (auto& filter : m_filters) filter->SetTable(table);
    // This has to come before the ids are cleared, since GetSelectedId looks the index up in them.
    const int32_t remembered = GetSelectedId();
    m_ids.clear();
    if (m_table) {
        for (const auto& entry : *m_table) {
            // The conditions are joined by "and", and those that are off are passed over.
            const bool accepted = std::all_of(m_filters.begin(), m_filters.end(), [&](const auto& filter) {
                return !filter->IsActive() || filter->Accept(entry.first);
            });
            if (accepted) m_ids.push_back(entry.first);
        }
    }
    SortIds();
    FillList();
    m_selectedIndex = -1;
    if (remembered != -1) SelectId(remembered);
}

void CMapCnnListWindow::SortIds()
{
    if (m_ids.size() < 2) return;
    const CnnSorter& sorter = *m_sorters[static_cast<size_t>(m_currentSorter)];
    // The sort is stable, so ids that the sorter holds equal keep the order they had.
    std::stable_sort(m_ids.begin(), m_ids.end(), [&sorter](int32_t a, int32_t b) { return sorter.Compare(a, b); });
}

void CMapCnnListWindow::FillList()
{
    m_list->Clear();
    for (int32_t id : m_ids) {
        // An id that has left the table since the last Refresh is still listed, with -1 as its
        // map.
        int32_t owner = -1;
        if (m_table) {
            const auto it = m_table->find(id);
            if (it != m_table->end()) owner = it->second.ownerMap;
        }
        m_list->AddItem(FormatLine(id, owner), id);
    }
}

void CMapCnnListWindow::SelectId(int32_t id)
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    // An id that is not listed, such as the -1 of no selection, clears the selection in the window
    // and in the list.
    m_selectedIndex = it == m_ids.end() ? -1 : static_cast<int32_t>(it - m_ids.begin());
    m_list->SetSelectedIndex(m_selectedIndex);
}

int32_t CMapCnnListWindow::GetSelectedId() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int32_t>(m_ids.size())) return -1;
    return m_ids[static_cast<size_t>(m_selectedIndex)];
}

void CMapCnnListWindow::UseSorter(int32_t index)
{
    m_currentSorter = index;
    // The sorter may still hold the table of an earlier Refresh, or none, so it gets the current
    // one before it compares.
    m_sorters[static_cast<size_t>(index)]->SetTable(m_table);
    const int32_t remembered = GetSelectedId();
    if (m_ids.size() > 1) {
        SortIds();
        FillList();
    }
    SelectId(remembered);
}

void CMapCnnListWindow::Fire(EventHandlerList<VyEventArg>& list)
{
    VyEventArg arg;
    arg.window = this;
    // The id comes from the list box's own selection, which must already be on the row in question
    // when this is called.
    arg.param = m_list->GetSelectedData();
    list.Fire(&arg);
}

bool CMapCnnListWindow::TakeListSelection()
{
    const int32_t row = m_list->GetSelectedIndex();
    // True means a new row. With row 1 selected and row 3 clicked, the first call stores 3 and
    // returns true; a second call for the same click returns false, so onSelect fires once.
    if (row == -1 || row == m_selectedIndex) return false;
    m_selectedIndex = row;
    return true;
}

// ---- Drawing ------------------------------------------------------------------------------

void CMapCnnListWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const int32_t left = m_absRect.left, top = m_absRect.top;
    m_background->Draw(m_absRect, kWhite, 0, 4);
    graphics->SetFont("BaseSmallTextType");
    graphics->DrawText(left + 20, top + 7, kIdHead, kBlack, 0, 0);
    graphics->DrawText(left + 100, top + 7, kMapHead, kBlack, 0, 0);
    const bool descending = m_currentSorter == kByIdDescending || m_currentSorter == kByMapDescending;
    const bool byMap = m_currentSorter == kByMap || m_currentSorter == kByMapDescending;
    // The arrow stands 40 pixels right of the left edge of its head's hit box: 20 + 40 = 60 for
    // the id, 100 + 40 = 140 for the map.
    graphics->DrawImageByName(descending ? "MinorDownArrow" : "MinorUpperArrow", left + (byMap ? 140 : 60), top + 18,
                              kWhite);
    graphics->DrawText(left + 20, top + 258, kSearchTitle, kBlack, 0, 0);
    for (int32_t i = 0; i < kFilterCount; ++i) graphics->DrawText(left + 20, top + 283 + 25 * i, kLabels[i], kBlack, 0, 0);
}

// ---- Mouse and keys ---------------------------------------------------------------------------

void CMapCnnListWindow::OnLeftButtonPress(VyMouseEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    const int32_t x = arg->x - m_absRect.left, y = arg->y - m_absRect.top;
    if (PointInRect(x, y, kIdHeadBox)) {
        // Coming from the other head, the order starts ascending; further clicks on the same head
        // alternate.
        UseSorter(m_currentSorter == kById ? kByIdDescending : kById);
        return;
    }
    if (PointInRect(x, y, kMapHeadBox)) {
        UseSorter(m_currentSorter == kByMap ? kByMapDescending : kByMap);
        return;
    }
    if (PointInRect(arg->x, arg->y, m_list->GetAbsRect()) && TakeListSelection()) Fire(onSelect);
}

void CMapCnnListWindow::OnListSelect(VyEventArg*)
{
    if (TakeListSelection()) Fire(onSelect);
}

void CMapCnnListWindow::OnDoubleClick(VyMouseEventArg* arg)
{
    // The list box hears presses outside itself too: a quick second click
    // elsewhere in the window (a column head, a search box) is no double
    // click of the list and goes on to its window.
    const VyLib::IntRect& r = m_list->GetAbsRect();
    if (!arg || !PointInRect(arg->x, arg->y, r)) return;
    arg->continueFlag = false;
    if (m_list->GetSelectedIndex() == -1) return;
    // A point 40 pixels below the list's top is in row 40 / 16 = 2, or row 7 with the scroll bar
    // at 5. Without the test below, the empty space under a short list would activate the selected
    // row.
    int32_t row = (arg->y - r.top) / kRowHeight;
    if (const CScrollBarSubWindow* bar = m_list->GetScrollBar(); bar && bar->IsVisible()) row += bar->GetPosition();
    if (row >= m_list->GetItemCount()) return;
    // A newly selected row is announced before it is activated.
    if (TakeListSelection()) Fire(onSelect);
    Fire(onActivate);
}

void CMapCnnListWindow::OnAddClick(VyEventArg* arg)
{
    // The button's argument is passed on unchanged, so the sender is the button here, whereas
    // onSelect and onActivate name the window.
    if (arg && arg->window == m_addButton) onAdd.Fire(arg);
}

void CMapCnnListWindow::OnConditionKey(VyKeyEventArg* arg)
{
    if (!arg) return;
    if (arg->key != kEnterKey && arg->key != kPadEnterKey) {
        // Keys other than Enter are fired again as the window's own, with the window as the
        // sender.
        VyKeyEventArg passed;
        passed.key = arg->key;
        passed.window = this;
        keyPressEvent.Fire(&passed);
        return;
    }
    // Enter in any box reads all of them, so edits left in the other boxes take effect too.
    for (int32_t i = 0; i < kFilterCount; ++i)
        m_filters[static_cast<size_t>(i)]->SetValueFromText(m_conditionBoxes[static_cast<size_t>(i)]->GetText());
    Refresh(m_table);
}

void CMapCnnListWindow::OnKeepMouse(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
}

// Leaves the continue flag alone, so moves and wheel turns are not held back here.
void CMapCnnListWindow::OnIgnoreMouse(VyMouseEventArg*) {}
