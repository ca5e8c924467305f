/*
 * Shows the hero's bag as a scrolling grid of icons with filter tabs, and lets items be dragged,
 * sorted, thrown on the ground, equipped or used. The grid works through m_shown, a list of bag
 * slot numbers: painting, hit tests and the info board turn a cell into a list index with the
 * scroll row, and the list gives the bag slot. RebuildList refills it after a tab change, a sort,
 * a drop, a use or a change of the hero's refresh count. Presses start drags, releases end them in
 * DropOnGround or DropOnCell, and the current target, hero or partner, decides who gets equipment.
 */
#include "game/windows/belongings/GameItemWindow.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"
#include "gui/ScrollBarSubWindow.h"

namespace {

// UI positions.
constexpr int32_t kGridTopLeft = 501, kGridBottomRight = 502, kIconSize = 503, kFirstTab = 505;
constexpr int32_t kScrollTopLeft = 510, kScrollBottomRight = 511, kDropTopLeft = 512, kDropBottomRight = 513;
constexpr int32_t kSortPosition = 514;
constexpr int32_t kDrawLayer = 4, kBoardLayer = 6;
constexpr int32_t kCountStyle = 51, kMoneyStyle = 52;
constexpr uint32_t kTabLightColour = 0x5fffffff;
constexpr int32_t kReserved = 200;
// Half the side of the square around the hero in which a thrown item lands.
constexpr int32_t kGroundSpread = 100;

// Sounds.
constexpr int32_t kSortSound = 3026, kTabSound = 3027, kThrownSound = 3028, kNothingThrownSound = 3029;
constexpr int32_t kMovedSound = 3030, kEquippedSound = 3020, kPackedSound = 3021, kEquipFailedSound = 3019;
constexpr int32_t kNotUsableSound = 3034;

// Indexed by tab. The constructor gives these to the tabs as their starting look, which is why the
// first entry is already the pressed picture.
const char* const kTabImage[CGameItemWindow::kTabCount] = {"ItemWindowAllBtnDown", "EquipItemBtn", "MinorItemBtn",
                                                           "MediItemBtn", "MissionItemBtn"};
// The looks SelectTab gives to the tab being chosen; the order must match kTabImage.
const char* const kTabSelectedImage[CGameItemWindow::kTabCount] = {
    "ItemWindowAllBtnDown", "EquipItemBtnSel", "MinorItemBtnSel", "MediItemBtnSel", "MissionItemBtnSel"};

// Sets the three states together. Passing one name three times makes the button look the same
// whether idle, hovered or pressed, which is how the tabs keep a steady picture.
void SetFaces(CButtonSubWindow* button, const char* normal, const char* hover, const char* down)
{
    button->SetStateImage(CButtonSubWindow::kNormal, normal, "Default");
    button->SetStateImage(CButtonSubWindow::kHover, hover, "Default");
    button->SetStateImage(CButtonSubWindow::kDown, down, "Default");
}

// Both arguments are ids of UI positions, not coordinates; each id supplies one corner.
VyLib::IntRect RectOf(int32_t topLeft, int32_t bottomRight)
{
    const VyLib::IntPos a = UIPosition(topLeft), b = UIPosition(bottomRight);
    return VyLib::IntRect(a.x, a.y, b.x, b.y);
}

// A missing item counts as having no price. TakeForGround uses this to keep bag items with a price
// of 0 or less from being thrown away.
bool HasPrice(const ItemData* item) { return item && item->price > 0; }

// Null when there is no item or no configuration, so callers must cope with an item that has no
// picture.
const ImageRecord* IconOf(const ItemData* item)
{
    const CGameConfig* config = GetGameConfig();
    return item && config ? config->GetIconImage(item->iconId) : nullptr;
}

// Equipment of kind 11 goes under the minor tab instead of the equipment tab, and kinds 0 and 5 go
// under the medicine tab. The mission tab takes what is neither equipment nor one of those two
// kinds. When a kind moves from one tab to another, change both tests, or the item is listed twice
// or appears under the all tab alone. The all tab falls to the default, because RebuildList never
// asks about it.
bool InTab(int32_t tab, const ItemData& item)
{
    switch (tab) {
    case CGameItemWindow::kEquipTab: return item.IsEquipment() && item.equipKind != 11;
    case CGameItemWindow::kMinorTab: return item.equipKind == 11;
    case CGameItemWindow::kMediTab: return item.equipKind == 0 || item.equipKind == 5;
    case CGameItemWindow::kMissionTab: return !item.IsEquipment() && item.equipKind != 0 && item.equipKind != 5;
    default: return false;
    }
}

} // namespace

// Builds the grid, scroll bar, drop zone and buttons from UI positions, then hooks up the events.
// The window takes its size from the background picture; without that picture no size is set here.
// The child windows are created with new and belong to this object, which deletes them in its
// destructor.
CGameItemWindow::CGameItemWindow()
{
    SetAcceptFocus(false);
    m_grid.InitFromRect(RectOf(kGridTopLeft, kGridBottomRight), kColumns, kVisibleRows, true);

    const std::string up[3] = {"ZOLTScrollUp", "ZOLTScrollUp", "ZOLTScrollUp"};
    const std::string down[3] = {"ZOLTScrollDown", "ZOLTScrollDown", "ZOLTScrollDown"};
    const std::string pad[3] = {"ZOLTScrollPad", "ZOLTScrollPad", "ZOLTScrollPad"};
    m_scrollBar = new CScrollBarSubWindow(up, down, pad, "ZOLTScrollBack", "Default");
    m_scrollBar->SetRect(RectOf(kScrollTopLeft, kScrollBottomRight));
    m_scrollBar->SetRange(0, 0);
    m_scrollBar->SetPosition(0);
    AddChild(m_scrollBar, false);

    m_dropZone = RectOf(kDropTopLeft, kDropBottomRight);

    const VyLib::IntPos sortAt = UIPosition(kSortPosition);
    m_sortButton = new CButtonSubWindow("SortItems", "ItemWindowSortBtn", "ItemWindowSortBtnHover",
                                        "ItemWindowSortBtnDown", sortAt.x, sortAt.y, true, "Default");
    AddChild(m_sortButton, false);
    AddEventHandler(m_sortButton->buttonClickEvent, this, &CGameItemWindow::OnButtonClick);
    for (int32_t i = 0; i < kTabCount; ++i) {
        // The tabs use consecutive position ids starting at 505, so tab 2 stands at position 507.
        // A sixth tab would run into 510, the scroll bar's corner.
        const VyLib::IntPos at = UIPosition(kFirstTab + i);
        m_tabs[i] = new CButtonSubWindow("", kTabImage[i], kTabImage[i], kTabImage[i], at.x, at.y, true, "Default");
        AddChild(m_tabs[i], false);
        AddEventHandler(m_tabs[i]->buttonClickEvent, this, &CGameItemWindow::OnButtonClick);
    }

    if (const CGraphicsManager* graphics = GetGraphicsManager())
        if (const ImageRecord* back = graphics->FindImage("ItemWindowBack"))
            SetRect(0, 0, back->GetWidth(), back->GetHeight());

    AddEventHandler(showEvent, this, &CGameItemWindow::OnShowWindow);
    AddEventHandler(paintEvent, this, &CGameItemWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CGameItemWindow::OnAfterChildrenPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CGameItemWindow::OnMouseMoved);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameItemWindow::OnLeftPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameItemWindow::OnLeftRelease);
    AddMouseEventHandler(doubleClickEvent, this, &CGameItemWindow::OnDoubleClick);
    // Room for a usual list up front; RebuildList reserves more if the bag is larger.
    m_shown.reserve(kReserved);
}

CGameItemWindow::~CGameItemWindow()
{
    std::vector<CVyWindow*> parts{m_scrollBar, m_sortButton};
    parts.insert(parts.end(), std::begin(m_tabs), std::end(m_tabs));
    for (CVyWindow* part : parts) {
        // Each part is taken out of the child list before it is deleted, so the base class is not
        // left holding a pointer to a dead window.
        RemoveChild(part);
        delete part;
    }
}

// Looked up anew on each call and not kept, so a replaced hero is noticed at once. Callers must
// handle null.
CMainRole* CGameItemWindow::Hero() const
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

// At most one target is set at a time. Setting either clears the other, even when the argument is
// null, so passing null here leaves no target at all. The window does not own the pointer, and the
// caller has to replace it before the role goes away.
void CGameItemWindow::SetTargetHero(CMainRole* hero)
{
    m_targetHero = hero;
    m_targetPartner = nullptr;
}

void CGameItemWindow::SetTargetPartner(CPartnerRole* partner)
{
    m_targetPartner = partner;
    m_targetHero = nullptr;
}

// Counted in rows, so it must be multiplied by kColumns to get an index into m_shown.
int32_t CGameItemWindow::GetScrollPosition() const { return m_scrollBar->GetPosition(); }

// Hovering is switched off during a drag, so while a bag item is carried its source slot is
// reported instead. A drag from elsewhere yields -1 once the hover has been refreshed.
int32_t CGameItemWindow::GetHoverOrDragSlot() const
{
    const CDragDropManager* drag = GetDragDropManager();
    if (drag && drag->IsDragging() && drag->GetDragSource() == kDragBagSlot) return drag->GetDragIndex();
    return m_hoveredSlot;
}

// Takes screen coordinates and returns a bag slot, not a cell number; -1 means no cell or a cell
// past the end of the list. With 4 columns, scroll row 2 and cell 3, the index is 3 + 4 * 2 = 11,
// and m_shown[11] is the answer.
int32_t CGameItemWindow::SlotAt(int32_t x, int32_t y) const
{
    const int32_t cell = m_grid.HitTest(x - m_absRect.left, y - m_absRect.top);
    if (cell < 0) return -1;
    const int64_t at = int64_t(cell) + int64_t(kColumns) * GetScrollPosition();
    return at >= 0 && at < int64_t(m_shown.size()) ? m_shown[size_t(at)] : -1;
}

// Length of the all tab: up to the last filled slot, rounded up to a full row, at least one page,
// but never more than the bag holds. Suppose 4 columns and 20 visible cells. With a bag of 60 and
// the last item in slot 21, n goes from 22 to 24 and 24 is returned; with the last item in slot 5,
// n becomes 8 and the result is 20. A bag of 22 with its last item in slot 21 gives 22. An empty
// bag passes -1, so n starts at 0.
int32_t CGameItemWindow::AllTabCellCount(int32_t bagSize, int32_t lastItemSlot)
{
    int32_t n = lastItemSlot + 1;
    if (n % kColumns != 0) n += kColumns - n % kColumns;
    if (bagSize < n) return bagSize;
    return n < kVisibleCells ? std::min(kVisibleCells, bagSize) : n;
}

// Ordering for SortBag: filled slots by base code, empty ones at the end. The test of a must come
// first: two empty entries then compare false both ways, as a strict ordering requires.
bool CGameItemWindow::SortsBefore(const BagEntry& a, const BagEntry& b)
{
    if (a.count <= 0) return false;
    if (b.count <= 0) return true;
    return a.baseCode < b.baseCode;
}

// Refills m_shown for the current tab. The all tab keeps empty slots as well, so they can serve as
// drop targets; the other tabs list only slots whose item passes InTab. Without a hero the list is
// left empty.
void CGameItemWindow::RebuildList()
{
    const size_t oldLength = m_shown.size();
    m_shown.clear();
    const CMainRole* hero = Hero();
    if (hero) {
        const int32_t size = hero->GetBagSize();
        m_shown.reserve(size_t(std::max(0, size)));
        if (m_tab == kAllTab) {
            int32_t last = -1;
            for (int32_t slot = 0; slot < size; ++slot) {
                m_shown.push_back(slot);
                if (!hero->IsBagSlotEmpty(slot)) last = slot;
            }
            // Trims the empty tail. AllTabCellCount never exceeds the bag size, so this cannot add
            // made-up slots of number 0.
            m_shown.resize(size_t(AllTabCellCount(size, last)));
        } else {
            for (int32_t slot = 0; slot < size; ++slot) {
                const ItemData* item = hero->GetBagItem(slot);
                if (item && InTab(m_tab, *item)) m_shown.push_back(slot);
            }
        }
        // Remembers the state this list was built from, so that OnUpdate does not build it again
        // until the hero's count moves on.
        m_seenRefresh = hero->GetItemRefreshCount();
    }
    if (m_shown.size() != oldLength) UpdateScrollRange();
}

// Sets how many rows can be scrolled and pulls the position back if the list became shorter.
// Everything fitting on one page gives a range of 0.
void CGameItemWindow::UpdateScrollRange()
{
    const int32_t n = int32_t(m_shown.size());
    if (n <= kVisibleCells) {
        m_scrollMaximum = 0;
        m_scrollBar->SetRange(0, 0);
        m_scrollBar->SetPosition(0);
        return;
    }
    // Index of the last used row less the rows below the top one. With 4 columns, 5 visible rows
    // and 21 entries: 20 / 4 - 4 = 1, so one step brings the last entry into view.
    const int32_t most = (n - 1) / kColumns - (kVisibleRows - 1);
    m_scrollMaximum = most;
    m_scrollBar->SetRange(0, most);
    if (m_scrollBar->GetPosition() > most) m_scrollBar->SetPosition(most);
}

// Ignores the current tab and numbers out of range. The scroll position is not reset, only limited
// to the new list's range.
void CGameItemWindow::SelectTab(int32_t tab)
{
    if (tab == m_tab || tab < 0 || tab >= kTabCount) return;
    // The all tab needs its idle pictures named here, since its entry in kTabImage is the pressed
    // one.
    if (m_tab == kAllTab)
        SetFaces(m_tabs[m_tab], "ItemWindowAllBtn", "ItemWindowAllBtnHover", "ItemWindowAllBtnDown");
    else
        SetFaces(m_tabs[m_tab], kTabImage[m_tab], kTabImage[m_tab], kTabImage[m_tab]);
    SetFaces(m_tabs[tab], kTabSelectedImage[tab], kTabSelectedImage[tab], kTabSelectedImage[tab]);
    m_tab = tab;
    RebuildList();
}

void CGameItemWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    // Set again on every update so that the wheel area follows the window when it is moved.
    m_scrollBar->SetWheelRect(GetAbsRect());
    const CMainRole* hero = Hero();
    if (hero && hero->GetItemRefreshCount() != m_seenRefresh) {
        RebuildList();
        m_hoveredSlot = -1;
    }
    // Must precede the hit test below, which depends on the scroll position being within range.
    UpdateScrollRange();
    const CDragDropManager* drag = GetDragDropManager();
    // Worked out again here as well as on mouse moves, because scrolling or a rebuilt list can put
    // another item under a mouse that stands still.
    m_hoveredSlot = drag && drag->IsDragging() ? -1 : SlotAt(m_mouseX, m_mouseY);
}

void CGameItemWindow::OnShowWindow(VyEventArg*)
{
    m_hoveredSlot = -1;
    RebuildList();
}

void CGameItemWindow::OnMouseMoved(VyMouseEventArg* arg)
{
    if (!arg) return;
    const CDragDropManager* drag = GetDragDropManager();
    m_hoveredSlot = drag && drag->IsDragging() ? -1 : SlotAt(arg->x, arg->y);
}

// True for a slot listed under the current tab, even when its row is scrolled out of view.
bool CGameItemWindow::IsShown(int32_t slot) const
{
    return slot >= 0 && std::find(m_shown.begin(), m_shown.end(), slot) != m_shown.end();
}

void CGameItemWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(kDrawLayer);
    const VyLib::IntPos corner(m_absRect.left, m_absRect.top);
    graphics->DrawImageByName("ItemWindowBack", corner.x, corner.y, 0xffffffff);
    const CMainRole* hero = Hero();
    if (!hero) return;
    const VyLib::IntPos iconSize = UIPosition(kIconSize);
    // Half of the space left over, which centres the icon in its cell: a 40 wide cell with a 32
    // wide icon gives dx = 4.
    const int32_t dx = (m_grid.GetCellWidth() - iconSize.x) / 2, dy = (m_grid.GetCellHeight() - iconSize.y) / 2;
    const int64_t first = int64_t(kColumns) * GetScrollPosition();
    for (int32_t i = 0; i < kVisibleCells && first + i < int64_t(m_shown.size()); ++i) {
        const int32_t slot = m_shown[size_t(first + i)];
        const ItemData* item = hero->GetBagItem(slot);
        if (!item) continue;
        const VyLib::IntPos cell = m_grid.GetCellPos(i);
        const VyLib::IntRect icon(corner.x + cell.x + dx, corner.y + cell.y + dy, corner.x + cell.x + dx + iconSize.x,
                                  corner.y + cell.y + dy + iconSize.y);
        if (const ImageRecord* image = IconOf(item)) graphics->DrawImageStretched(image, icon, 0xffffffff);
        const int32_t count = hero->GetBagItemCount(slot);
        // The number is drawn just for slots that can hold more than one piece; a stackable item
        // shows it even at a count of 1.
        if (count > 0 && hero->GetSlotMaxStack(slot) > 1)
            graphics->DrawNumberStyled(kCountStyle, count, "TinyLightBlueNum", icon.left, icon.top);
    }
    graphics->DrawStyledText(kMoneyStyle, m_absRect.right, m_absRect.top, hero->GetMoney());
}

// Runs after the child windows are painted, so the tab light and the info board lie over the
// buttons and not beneath them.
void CGameItemWindow::OnAfterChildrenPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    if (m_tab != kAllTab)
        if (const ImageRecord* light = graphics->FindImage("ItemWindowHoverLight")) {
            const VyLib::IntRect& tab = m_tabs[m_tab]->GetAbsRect();
            graphics->DrawImage(light, (tab.left + tab.right) / 2 - light->GetWidth() / 2,
                                (tab.top + tab.bottom) / 2 - light->GetHeight() / 2, kTabLightColour);
        }
    const CMainRole* hero = Hero();
    const ItemData* item = hero && m_hoveredSlot >= 0 ? hero->GetBagItem(m_hoveredSlot) : nullptr;
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    if (!item || !board) return;
    const auto at = std::find(m_shown.begin(), m_shown.end(), m_hoveredSlot);
    // The reverse of SlotAt: list index back to visible cell. A negative result or one beyond the
    // page means the hovered slot is scrolled out of view, and no board is shown.
    const int64_t cell = int64_t(at - m_shown.begin()) - int64_t(kColumns) * GetScrollPosition();
    if (at == m_shown.end() || cell < 0 || cell >= kVisibleCells) return;
    const VyLib::IntPos pos = m_grid.GetCellPos(int32_t(cell));
    graphics->SetDrawLayer(kBoardLayer);
    board->ShowItem(item, m_absRect.left + pos.x + 50, m_absRect.top + pos.y, 0, m_priceFactor, true);
    // Puts the layer back, so that whatever is drawn next does not end up on the board's layer.
    graphics->SetDrawLayer(kDrawLayer);
}

void CGameItemWindow::OnButtonClick(VyEventArg* arg)
{
    // Any drag ends before the bag is sorted or the tab changes, because the drag carries a slot
    // number that may hold another item after sorting.
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (!arg) return;
    if (arg->window == m_sortButton) {
        if (CMainRole* hero = Hero()) hero->SortBag(&CGameItemWindow::SortsBefore);
        // Needed even though the bag size is unchanged: under a filtered tab the matching items
        // now lie in other slots.
        RebuildList();
        PlayWindowSound(kSortSound);
        return;
    }
    for (int32_t i = 0; i < kTabCount; ++i)
        if (arg->window == m_tabs[i]) {
            SelectTab(i);
            PlayWindowSound(kTabSound);
        }
}

// Answers how many pieces a drag from this slot carries: the full count for a plain slot, 1 for
// other filled slots, 0 for an empty one. DropOnCell hands this number to MoveSlotItems.
int32_t CGameItemWindow::DragValue(int32_t slot) const
{
    const CMainRole* hero = Hero();
    if (!hero || hero->IsBagSlotEmpty(slot)) return 0;
    return hero->IsPlainSlot(slot) ? hero->GetBagItemCount(slot) : 1;
}

void CGameItemWindow::OnLeftPress(VyMouseEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    const int32_t slot = SlotAt(arg->x, arg->y);
    CMainRole* hero = Hero();
    if (slot == -1 || !hero || hero->IsBagSlotEmpty(slot)) return;
    CDragDropManager* drag = GetDragDropManager();
    // The quick-sell callback is asked first. If it returns true it has dealt with the press, and
    // no drag may start from that slot.
    if (m_quickSell && m_quickSell(slot)) {
        if (drag) drag->CancelDrag(true);
        return;
    }
    if (drag)
        drag->BeginDrag(slot, kDragBagSlot, [this](int32_t value) { return DragValue(value); },
                        IconOf(hero->GetBagItem(slot)), {});
}

// Ends a drag over this window. Sources listed in the switch go to the ground or to a cell,
// depending on the mouse position; others are cancelled with the refusal sound.
void CGameItemWindow::OnLeftRelease(VyMouseEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    CDragDropManager* drag = GetDragDropManager();
    if (!drag || !drag->IsDragging()) return;
    const int32_t code = drag->GetDragSource();
    switch (code) {
    case kDragBagSlot: case kDragEquipSlot: case kDragPartnerEquip: case kDragReserved5: case kDragBindingItem:
    case kDragCompoundResult: case kDragComposeInput: {
        const int32_t x = arg->x - m_absRect.left, y = arg->y - m_absRect.top;
        // The comparisons are strict, so a release exactly on the zone's edge counts as a drop on
        // the cells.
        const bool inZone = x > m_dropZone.left && x < m_dropZone.right && y > m_dropZone.top && y < m_dropZone.bottom;
        if (inZone)
            drag->Drop([this, code](int32_t value, const CDragDropManager::SourceCallback& query) {
                return DropOnGround(code, value, query);
            });
        else {
            // May be -1 when the mouse is over no listed cell; DropOnCell receives that value as
            // it is.
            const int32_t target = SlotAt(arg->x, arg->y);
            drag->Drop([this, code, target](int32_t value, const CDragDropManager::SourceCallback& query) {
                return DropOnCell(code, value, target, query);
            });
        }
        return;
    }
    default:
        drag->CancelDrag(true);
        PlayWindowSound(kDragRefusedSound);
    }
}

// Takes the dragged item away from its source and returns its id, or -1 if nothing was taken. What
// value means depends on the source: a bag slot, an equipment slot, or for a compound result the
// item id itself.
int32_t CGameItemWindow::TakeForGround(int32_t code, int32_t value, const std::function<int32_t(int32_t)>& query)
{
    CMainRole* hero = Hero();
    switch (code) {
    case kDragBagSlot: {
        if (!hero || hero->IsBagSlotEmpty(value) || !HasPrice(hero->GetBagItem(value))) return -1;
        const int32_t id = hero->RemoveBagItem(value);
        RebuildList();
        return id;
    }
    case kDragEquipSlot: {
        // The id has to be asked for before the slot is cleared by ChangeEquip with -1; afterwards
        // the slot no longer tells what it held. The partner case keeps the same order.
        const int32_t id = query ? query(value) : -1;
        return hero && id != -1 && hero->ChangeEquip(value, -1) ? id : -1;
    }
    case kDragPartnerEquip: {
        if (!m_targetPartner) return -1;
        const int32_t id = query ? query(value) : -1;
        return id != -1 && m_targetPartner->SetEquip(value, -1) ? id : -1;
    }
    case kDragBindingItem: return query ? query(value) : -1;
    case kDragCompoundResult:
        // The answer is not used. The call lets the source know that its result has been taken.
        if (query) query(value);
        return value;
    default: return -1;
    }
}

bool CGameItemWindow::DropOnGround(int32_t code, int32_t value, const std::function<int32_t(int32_t)>& query)
{
    // Compose inputs cannot be thrown. The range test relies on the numeric order of the drag
    // codes, so a new code placed between these two is let through to TakeForGround, which refuses
    // codes it does not know.
    if (code == kDragComposeInput || code < kDragBagSlot || code > kDragCompoundResult) return false;
    const int32_t id = TakeForGround(code, value, query);
    if (id == -1) {
        PlayWindowSound(kNothingThrownSound);
        return false;
    }
    PlayWindowSound(kThrownSound);
    const CMainRole* hero = Hero();
    const CMapManager* maps = GetMapManager();
    if (CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr) {
        const VyLib::IntPos at = hero ? hero->GetPosition() : VyLib::IntPos(0, 0);
        // Scatters the item so that several thrown pieces do not pile up on one point. For a hero
        // at x = 1000 the range is 900 to 1100.
        map->AddSceneItem(id, VyLib::IntPos(RandomInt(at.x - kGroundSpread, at.x + kGroundSpread),
                                            RandomInt(at.y - kGroundSpread, at.y + kGroundSpread)));
    }
    return true;
}

// Handles a drop on bag slot target. Each case sets done, and the shared end plays the sound and
// rebuilds the list on success. A case that breaks early leaves done false and so ends as a
// refused drop.
bool CGameItemWindow::DropOnCell(int32_t code, int32_t value, int32_t target,
                                 const std::function<int32_t(int32_t)>& query)
{
    CMainRole* hero = Hero();
    bool done = false;
    int32_t sound = kMovedSound;
    switch (code) {
    case kDragBagSlot:
        if (!hero || value == target) break;
        // Under a filtered tab both slots must hold something; there the cells are matching items,
        // not free places in the bag.
        if (m_tab != kAllTab && (hero->IsBagSlotEmpty(value) || hero->IsBagSlotEmpty(target))) break;
        // If the target accepts the dragged item, the number of pieces given by the drag query is
        // moved; otherwise the two slots trade contents.
        if (hero->CanPutInSlotOf(value, target))
            done = hero->MoveSlotItems(value, target, query ? query(value) : 0);
        else
            done = hero->SwapBagSlots(value, target);
        break;
    case kDragEquipSlot:
        // The hero's own equipment is accepted only while he is the current target, not while the
        // window serves a partner.
        if (!hero || m_targetHero != hero) break;
        if (hero->IsBagSlotEmpty(target)) {
            done = hero->PackEquip(value);
            sound = kPackedSound;
        } else {
            // On a filled cell the bag item goes into the equipment slot the drag came from; on an
            // empty one, the equipment is packed into the bag.
            done = hero->EquipFromBag(target, value);
            sound = kEquippedSound;
        }
        break;
    case kDragPartnerEquip:
        if (!m_targetPartner || !hero) break;
        if (hero->IsBagSlotEmpty(target)) {
            done = m_targetPartner->Unequip(value);
            sound = kPackedSound;
        } else {
            done = m_targetPartner->EquipFromMainBag(target, value);
            sound = kEquippedSound;
        }
        break;
    case kDragBindingItem: {
        if (!hero) break;
        const int32_t id = query ? query(value) : -1;
        const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
        const ItemData* item = data && id != -1 ? data->FindItem(id) : nullptr;
        // If the chosen slot cannot take this item, target becomes -1, the same value as for a
        // release over no cell, and no particular slot is asked for.
        if (item && !hero->CanPutInSlot(target, item->baseCode)) target = -1;
        done = id != -1 && hero->PutItemInBag(target, id);
        break;
    }
    case kDragCompoundResult: case kDragComposeInput:
        if (!hero) break;
        done = hero->PutItemInBag(target, value);
        // The source is told only after the bag has accepted the item, so a failed drop leaves it
        // with its item.
        if (done && query) query(value);
        break;
    case kDragReserved5: break;
    default: return false;
    }
    if (!done) {
        PlayWindowSound(kDragRefusedSound);
        return false;
    }
    RebuildList();
    PlayWindowSound(sound);
    return true;
}

void CGameItemWindow::OnDoubleClick(VyMouseEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    // The presses of a double click can themselves have started a drag, which must not go on while
    // the item is used up or equipped.
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    UseOrEquip(SlotAt(arg->x, arg->y));
}

// With a partner as target, equipment goes to the partner and usable items are applied to the
// partner. Otherwise the hero uses the item, and he equips it only when he is the target. An item
// that is neither usable nor equipment does nothing and makes no sound.
void CGameItemWindow::UseOrEquip(int32_t slot)
{
    CMainRole* hero = Hero();
    const ItemData* item = hero ? hero->GetBagItem(slot) : nullptr;
    if (!item) return;
    if (m_targetPartner) {
        if (item->IsEquipment())
            PlayWindowSound(m_targetPartner->EquipFromMainBag(slot, -1) ? kEquippedSound : kEquipFailedSound);
        else if (item->IsUsable() && !hero->UseItemOnPartner(item->baseCode, m_targetPartner))
            PlayWindowSound(kNotUsableSound);
    } else if (item->IsUsable()) {
        if (!hero->UseBagItem(slot)) PlayWindowSound(kNotUsableSound);
    } else if (item->IsEquipment() && m_targetHero == hero) {
        PlayWindowSound(hero->EquipFromBag(slot, -1) ? kEquippedSound : kEquipFailedSound);
    }
    // Done after failures too; the item may have been used up or exchanged, which changes what the
    // current tab lists.
    RebuildList();
}
