/*
 * Binds a soul to an equipment item, or takes one out again, in a window of item and soul slots
 * beside the hero's worn gear. The slots share one array, m_slots, of item ids and soul codes,
 * with -1 for empty. A press starts a drag whose callback fetches the content; a release hit-tests
 * the point and passes the drop to DropItem or DropSoul. RefreshButtonsAndMirrors then sets the
 * buttons and fills the result slots with previews, which become real only when a button click
 * changes the item's soul. Hiding the window or releasing the right button hands the contents back
 * through the host.
 */
#include "game/windows/souls/GameSoulBindingWindow.h"

#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/data/SoulData.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/souls/SoulWindowHost.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"

namespace {

// UI positions: the two buttons, a slot's size, the slots, a hero cell's
// size and the first hero cell.
constexpr int32_t kBindButtonPosition = 800, kCancelButtonPosition = 801, kCellSizePosition = 802;
// Indexed by item slot, so the order must match the slot constants used with m_slots. The numbers
// are not one run: 808 is the second soul slot.
constexpr int32_t kItemSlotPositions[CGameSoulBindingWindow::kItemSlots] = {804, 805, 806, 807, 809};
constexpr int32_t kSoulSlotPositions[CGameSoulBindingWindow::kSoulSlots] = {803, 808};
constexpr int32_t kHeroCellSizePosition = 810, kFirstHeroCellPosition = 811;
constexpr int32_t kEquipFailSound = 3019, kEquipOkSound = 3020, kPlacedSound = 3032, kSoulPlacedSound = 3040;
constexpr int32_t kBoundSound = 3043, kUnboundSound = 3044, kRefusedSound = 3079;
constexpr int32_t kWornKind = 11, kReleaseClass = 9;
// The two colours differ only in the top byte, 0x7f against 0xff. The faded one marks previews.
constexpr uint32_t kFaded = 0x7fffffff, kOpaque = 0xffffffff;

const CGameDataManager* Data() { return CGameDataManager::GetSingletonPtr(); }

// Gives null for an empty slot's -1 as well as for an unknown id, so callers can pass a slot's
// content without checking it first.
const ItemData* Item(int32_t id)
{
    const CGameDataManager* data = Data();
    return data && id >= 0 ? data->FindItem(id) : nullptr;
}

const SoulData* Soul(int32_t code)
{
    const CGameDataManager* data = Data();
    return data && code >= 0 ? data->FindSoulData(code) : nullptr;
}

const ImageRecord* Icon(int32_t iconId)
{
    const CGameConfig* config = GetGameConfig();
    return config ? config->GetIconImage(iconId) : nullptr;
}

// Null at any step, be it a missing item, config or icon, comes out as null, and the painting code
// skips it.
const ImageRecord* ItemIcon(int32_t id)
{
    const ItemData* item = Item(id);
    return item ? Icon(item->iconId) : nullptr;
}

// A soul's picture is the icon its record names in column 3.
const ImageRecord* SoulIcon(int32_t code)
{
    const SoulData* soul = Soul(code);
    return soul ? Icon(soul->soulCol3) : nullptr;
}

// The class alone is not enough: classParams[3] must be 1 for the item to save the soul when it is
// unbound.
bool IsReleaseItem(const ItemData* item)
{
    return item && item->itemClass == kReleaseClass && item->classParams[3] == 1;
}

// Turns a corner and a size into a rectangle: (10, 20) with size (36, 36) gives (10, 20, 46, 56).
VyLib::IntRect Cell(const VyLib::IntPos& at, const VyLib::IntPos& size)
{
    return VyLib::IntRect(at.x, at.y, at.x + size.x, at.y + size.y);
}

} // namespace

// Sizes the window to its background picture, or to 0 by 0 when graphics or picture are missing.
// The slot positions are read once here, whereas sizes and hero cells are looked up at each use.
CGameSoulBindingWindow::CGameSoulBindingWindow(CSoulWindowHost* host) : m_host(host)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("SoulBindingBack") : nullptr;
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);
    SetAcceptFocus(false);
    const VyLib::IntPos bind = UIPosition(kBindButtonPosition), cancel = UIPosition(kCancelButtonPosition);
    m_bindButton = new CButtonSubWindow("BindSoul", "BindingBtn", "BindingBtnHover", "BindingBtnDown", bind.x + 5,
                                        bind.y, true, "Default");
    m_cancelButton = new CButtonSubWindow("CancelBinding", "DecompoundBtn", "DecompoundBtnHover", "DecompoundBtnDown",
                                          cancel.x + 5, cancel.y, true, "Default");
    AddChild(m_bindButton, false);
    AddChild(m_cancelButton, false);
    AddEventHandler(m_bindButton->buttonClickEvent, this, &CGameSoulBindingWindow::OnBindClick);
    AddEventHandler(m_cancelButton->buttonClickEvent, this, &CGameSoulBindingWindow::OnCancelClick);
    for (int32_t i = 0; i < kItemSlots; ++i) m_itemSlotPos[i] = UIPosition(kItemSlotPositions[i]);
    for (int32_t j = 0; j < kSoulSlots; ++j) m_soulSlotPos[j] = UIPosition(kSoulSlotPositions[j]);
    AddEventHandler(paintEvent, this, &CGameSoulBindingWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CGameSoulBindingWindow::OnAfterSubWndPaint);
    AddEventHandler(showEvent, this, &CGameSoulBindingWindow::OnShow);
    AddEventHandler(hideEvent, this, &CGameSoulBindingWindow::OnHide);
    AddEventHandler(hidingEvent, this, &CGameSoulBindingWindow::OnHide);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameSoulBindingWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameSoulBindingWindow::OnRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CGameSoulBindingWindow::OnRightRelease);
    // Must come after both buttons are created, since it sets their states through the pointers.
    RefreshButtonsAndMirrors();
}

CGameSoulBindingWindow::~CGameSoulBindingWindow()
{
    // The window owns its buttons. They are detached before deletion so that the child list does
    // not keep dangling pointers.
    for (CButtonSubWindow* button : {m_bindButton, m_cancelButton}) {
        RemoveChild(button);
        delete button;
    }
}

// Finds the slot an item may go into, or -1 if none. With wanted at -1 the item chooses: one with
// a soul goes to unbinding, one of the release class to the release slot, anything else to
// binding. A drop on a result slot counts as a drop on the input slot beside it. The choice is
// then checked, so a release-class item whose classParams[3] is not 1 still ends with -1.
int32_t CGameSoulBindingWindow::SlotForItem(const ItemData* item, int32_t wanted) const
{
    if (!item || item->equipKind == kWornKind) return -1;
    const bool hasSoul = item->soulCode != -1;
    if (wanted == -1)
        wanted = hasSoul ? kUnbindItem : item->itemClass == kReleaseClass ? kReleaseItem : kBindItem;
    else if (wanted == kBindResult)
        wanted = kBindItem;
    else if (wanted == kUnbindResult)
        wanted = kUnbindItem;
    if (wanted == kUnbindItem) return hasSoul ? kUnbindItem : -1;
    if (wanted == kReleaseItem) return IsReleaseItem(item) ? kReleaseItem : -1;
    if (wanted != kBindItem || !item->IsEquipment() || hasSoul) return -1;
    // A soul already waiting limits the items: its record must have an entry for the item's slot.
    // SoulFits makes the same check from the other side.
    if (m_slots[kBindSoul] != -1) {
        const SoulData* soul = Soul(m_slots[kBindSoul]);
        if (!soul || !soul->HasEntryForItemSlot(item)) return -1;
    }
    return kBindItem;
}

// With no item waiting any soul code passes, even one without a record; the pairing is checked
// when an item is put in.
bool CGameSoulBindingWindow::SoulFits(int32_t soul) const
{
    if (m_slots[kBindItem] == -1) return true;
    const SoulData* record = Soul(soul);
    return record && record->HasEntryForItemSlot(Item(m_slots[kBindItem]));
}

// True when unbinding now would destroy the soul: OnCancelClick frees it only if a release item
// lies in its slot.
bool CGameSoulBindingWindow::IsSoulAtRisk() const
{
    return m_slots[kUnbindItem] != -1 && m_slots[kReleaseItem] == -1;
}

// Screen coordinates, unlike m_itemSlotPos, which is relative to the window. A slot at x 100 and
// 40 wide, in a window whose left edge is 300, has its centre at 420.
VyLib::IntPos CGameSoulBindingWindow::ItemSlotCentre(int32_t i) const
{
    const VyLib::IntPos size = UIPosition(kCellSizePosition);
    return m_itemSlotPos[i].Offset(GetAbsRect().left + size.x / 2, GetAbsRect().top + size.y / 2);
}

VyLib::IntPos CGameSoulBindingWindow::SoulSlotCentre(int32_t j) const
{
    const VyLib::IntPos size = UIPosition(kCellSizePosition);
    return m_soulSlotPos[j].Offset(GetAbsRect().left + size.x / 2, GetAbsRect().top + size.y / 2);
}

VyLib::IntPos CGameSoulBindingWindow::HeroCellCentre(int32_t s) const
{
    const VyLib::IntPos size = UIPosition(kHeroCellSizePosition);
    return UIPosition(kFirstHeroCellPosition + s).Offset(GetAbsRect().left + size.x / 2, GetAbsRect().top + size.y / 2);
}

// Takes a point relative to the window. A slot sets one output to its index and leaves the other
// at -1; a hero cell s sets both to -s - 2, because -1 already means no hit. Cell 0 becomes -2 and
// cell 3 becomes -5.
void CGameSoulBindingWindow::HitTest(int32_t x, int32_t y, int32_t& item, int32_t& soul) const
{
    item = soul = -1;
    const VyLib::IntPos size = UIPosition(kCellSizePosition);
    for (int32_t i = 0; i < kItemSlots; ++i)
        if (PointInRect(x, y, Cell(m_itemSlotPos[i], size))) {
            item = i;
            return;
        }
    for (int32_t j = 0; j < kSoulSlots; ++j)
        if (PointInRect(x, y, Cell(m_soulSlotPos[j], size))) {
            soul = j;
            return;
        }
    const VyLib::IntPos heroSize = UIPosition(kHeroCellSizePosition);
    // Cell 1 is not tested, so the gear in equip slot 1 cannot be hovered, dragged or dropped on
    // here.
    for (int32_t s : {0, 2, 3, 4})
        if (PointInRect(x, y, Cell(UIPosition(kFirstHeroCellPosition + s), heroSize))) {
            item = soul = -s - 2;
            return;
        }
}

// Brings buttons and previews in line with the input slots. A preview is the input's own id copied
// into the result slot, so equal ids mean that the result is not real yet. With item 5000 and soul
// 12 waiting, the bind result also reads 5000.
void CGameSoulBindingWindow::RefreshButtonsAndMirrors()
{
    // A finished bind result goes to the hero before a soul put in alone
    // clears the slot it lies in.
    if (m_slots[kBindResult] != -1 && m_slots[kBindItem] == -1 && m_slots[kBindSoul] != -1 && m_host) {
        m_host->GainItem(m_slots[kBindResult]);
        m_slots[kBindResult] = -1;
    }
    const bool bindReady = m_slots[kBindItem] != -1 && m_slots[kBindSoul] != -1;
    m_bindButton->SetState(bindReady ? CButtonSubWindow::kNormal : CButtonSubWindow::kDisabled);
    m_cancelButton->SetState(m_slots[kUnbindItem] != -1 ? CButtonSubWindow::kNormal : CButtonSubWindow::kDisabled);
    // With only one input filled there is nothing to preview. With both empty neither branch runs,
    // so a finished result stays until it is taken or replaced.
    if (bindReady)
        m_slots[kBindResult] = m_slots[kBindItem];
    else if (m_slots[kBindItem] != -1 || m_slots[kBindSoul] != -1)
        m_slots[kBindResult] = -1;
    // The freed soul is read from the item's record and is a preview too while the item lies here.
    // Once the unbind slot is empty, both values are left as they are.
    if (m_slots[kUnbindItem] != -1) {
        m_slots[kUnbindResult] = m_slots[kUnbindItem];
        const ItemData* item = Item(m_slots[kUnbindItem]);
        m_slots[kFreedSoul] = item ? item->soulCode : -1;
    }
}

// The hover is worked out from the last mouse position at each update, and cleared during a drag
// so that no information board covers the drop target.
void CGameSoulBindingWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    const CDragDropManager* drag = GetDragDropManager();
    if (drag && drag->IsDragging())
        m_hoverItem = m_hoverSoul = -1;
    else
        HitTest(m_mouseX - GetAbsRect().left, m_mouseY - GetAbsRect().top, m_hoverItem, m_hoverSoul);
    RefreshButtonsAndMirrors();
}

// Empties a slot and returns its id, or -1 if there is nothing to take. It also serves as the drag
// callback, so it runs when a drop asks for the item and not at the press.
int32_t CGameSoulBindingWindow::TakeItemSlot(int32_t slot)
{
    if (slot < 0 || slot >= kItemSlots || m_slots[slot] == -1) return -1;
    // A preview may not be taken: the same item would then be in the input slot and in the
    // player's hand.
    if (slot == kBindResult && m_slots[kBindResult] == m_slots[kBindItem]) return -1;
    if (slot == kUnbindResult && m_slots[kUnbindResult] == m_slots[kUnbindItem]) return -1;
    const int32_t id = m_slots[slot];
    m_slots[slot] = -1;
    // These must be cleared here, since RefreshButtonsAndMirrors fills them only while the unbind
    // item is present and does not clear them.
    if (slot == kUnbindItem) m_slots[kUnbindResult] = m_slots[kFreedSoul] = -1;
    RefreshButtonsAndMirrors();
    return id;
}

// Soul slot 0 is the soul to bind and 1 the freed soul. Any other number gives -1.
int32_t CGameSoulBindingWindow::TakeSoulSlot(int32_t slot)
{
    const int32_t index = slot == 0 ? kBindSoul : slot == 1 ? kFreedSoul : -1;
    if (index == -1 || m_slots[index] == -1) return -1;
    // While the item still waits to be unbound, the soul shown belongs to it and cannot be taken.
    if (index == kFreedSoul && m_slots[kUnbindItem] != -1) return -1;
    const int32_t soul = m_slots[index];
    m_slots[index] = -1;
    RefreshButtonsAndMirrors();
    return soul;
}

// A waiting item goes back to the bag and its preview is dropped first. Whatever then remains in
// the result slot is a finished item and is handed over in its own right.
void CGameSoulBindingWindow::EmptyBindItems()
{
    if (!m_host) return;
    if (m_slots[kBindItem] != -1) {
        m_host->PutItemInBag(-1, m_slots[kBindItem]);
        if (m_slots[kBindResult] == m_slots[kBindItem]) m_slots[kBindResult] = -1;
        m_slots[kBindItem] = -1;
    }
    if (m_slots[kBindResult] != -1) m_host->GainItem(m_slots[kBindResult]);
    m_slots[kBindResult] = -1;
}

void CGameSoulBindingWindow::EmptyBindSoul()
{
    if (m_slots[kBindSoul] != -1 && m_host) m_host->ChangeSoulCount(m_slots[kBindSoul], 1);
    m_slots[kBindSoul] = -1;
}

// Clearing the two previews together with the waiting item keeps the lines below from handing out
// the item a second time, or a soul that is still bound. After a finished unbinding the input slot
// is empty, and soul and item are given separately.
void CGameSoulBindingWindow::EmptyUnbindItems()
{
    if (!m_host) return;
    if (m_slots[kUnbindItem] != -1) {
        m_host->PutItemInBag(-1, m_slots[kUnbindItem]);
        m_slots[kUnbindItem] = m_slots[kUnbindResult] = m_slots[kFreedSoul] = -1;
    }
    if (m_slots[kFreedSoul] != -1) m_host->ChangeSoulCount(m_slots[kFreedSoul], 1);
    if (m_slots[kUnbindResult] != -1) m_host->GainItem(m_slots[kUnbindResult]);
    m_slots[kFreedSoul] = m_slots[kUnbindResult] = -1;
}

void CGameSoulBindingWindow::EmptyReleaseItem()
{
    if (m_slots[kReleaseItem] != -1 && m_host) m_host->PutItemInBag(-1, m_slots[kReleaseItem]);
    m_slots[kReleaseItem] = -1;
}

// Refreshes once at the end, so that half-emptied slots are not taken for a new state in between.
void CGameSoulBindingWindow::EmptyAll()
{
    EmptyBindItems();
    EmptyBindSoul();
    EmptyUnbindItems();
    EmptyReleaseItem();
    RefreshButtonsAndMirrors();
}

// Accepts only the three input slots; a result slot or -1 gives false and changes nothing. The old
// content is handed back before the new id is written, so a replaced item is not lost.
bool CGameSoulBindingWindow::PlaceItem(int32_t slot, int32_t itemId)
{
    if (slot == kBindItem)
        EmptyBindItems();
    else if (slot == kUnbindItem)
        EmptyUnbindItems();
    else if (slot == kReleaseItem)
        EmptyReleaseItem();
    else
        return false;
    m_slots[slot] = itemId;
    RefreshButtonsAndMirrors();
    return true;
}

bool CGameSoulBindingWindow::EquipFromWindow(int32_t itemId, int32_t fromSlot)
{
    const ItemData* item = Item(itemId);
    const int32_t slot = item ? item->GetEquipSlot() : -1;
    if (!m_host || slot < 0) return false;
    // Read before the change, because afterwards the slot holds the new item and the old one could
    // not be returned to the bag.
    const int32_t previous = m_host->GetEquip(slot);
    if (m_host->ChangeEquip(slot, itemId)) {
        if (previous != -1) m_host->PutItemInBag(-1, previous);
        return true;
    }
    PlaceItem(SlotForItem(item, fromSlot), itemId);
    return false;
}

// Handles an item drop; item and soul are the outputs of HitTest. Each kind of drag gives up its
// item in its own way, so the order of checking, placing and removing differs from branch to
// branch.
bool CGameSoulBindingWindow::DropItem(int32_t kind, int32_t value, int32_t item, int32_t soul,
                                      const std::function<int32_t(int32_t)>& query)
{
    if (!m_host) return false;
    const bool heroCell = item <= -2 && item == soul;
    // Undoes HitTest's coding: -6 is equip slot 4.
    const int32_t heroSlot = heroCell ? -item - 2 : -1;
    // A drop beside the item slots leaves the target at -1, and SlotForItem then chooses by the
    // item itself.
    const int32_t target = item >= 0 ? item : -1;
    if (kind == kInventoryDrag) {
        if (heroCell) return m_host->EquipFromBag(value, heroSlot);
        // The item is checked while it is still in the bag, so a refused one does not move.
        const int32_t k = SlotForItem(m_host->GetBagItem(value), target);
        if (k < 0) return false;
        const int32_t id = m_host->RemoveBagItem(value);
        if (id == -1) return false;
        if (PlaceItem(k, id)) return true;
        // Back to the bag place it came from.
        m_host->PutItemInBag(value, id);
        return false;
    }
    if (kind == kHeroEquipDrag) {
        if (heroCell || !query) return false;
        // The drag started in OnPress only reads the worn item here. The equip slot is emptied
        // below, once the item has found a place.
        const int32_t id = query(value);
        const int32_t k = SlotForItem(Item(id), target);
        if (k < 0 || !PlaceItem(k, id)) return false;
        m_host->ChangeEquip(value, -1);
        return true;
    }
    if (kind == kItemSlotDrag) {
        if (value < 0 || value >= kItemSlots) return false;
        if (heroCell) {
            // Checked before the callback empties the slot. Release items and items without an
            // equip slot cannot be worn.
            const ItemData* record = Item(m_slots[value]);
            if (value == kReleaseItem || !record || record->GetEquipSlot() < 0) return false;
            const int32_t id = query ? query(value) : TakeItemSlot(value);
            return id != -1 && EquipFromWindow(id, value);
        }
        // Dropped where it came from: a success that leaves the slot as it was.
        if (target == value) return true;
        if (target == -1 && soul != -1) return false;
        // Within the window only results move on. A freshly bound item dropped beside the slots,
        // for instance, goes to the unbind slot because it now has a soul.
        if (value != kBindResult && value != kUnbindResult) return false;
        const int32_t id = query ? query(value) : TakeItemSlot(value);
        if (id == -1) return false;
        const int32_t k = SlotForItem(Item(id), target);
        if (k >= 0 && PlaceItem(k, id)) return true;
        // Written directly, since PlaceItem does not accept result slots.
        m_slots[value] = id;
        return false;
    }
    if (kind == kCompoundDrag) {
        const ItemData* record = Item(value);
        if (heroCell) {
            // The item must be dropped on the cell of its own equip slot.
            if (!record || record->GetEquipSlot() != heroSlot) return false;
            const int32_t previous = m_host->GetEquip(heroSlot);
            if (!m_host->ChangeEquip(heroSlot, value)) return false;
            if (previous != -1) m_host->PutItemInBag(-1, previous);
            // The source is told to give up the item only after the hero has accepted it, so a
            // refusal leaves the source alone.
            if (query) query(value);
            return true;
        }
        const int32_t k = SlotForItem(record, target);
        if (k < 0 || !PlaceItem(k, value)) return false;
        if (query) query(value);
        return true;
    }
    return false;
}

// The drop point is not passed in: a fitting soul lands in the bind slot wherever in the window it
// is released.
bool CGameSoulBindingWindow::DropSoul(int32_t kind, int32_t value, const std::function<int32_t(int32_t)>& query)
{
    if (!m_host) return false;
    if (kind == kSoulListDrag) {
        if (!SoulFits(value)) return false;
        // The source gives up the soul before the waiting one is returned; -1 from it stops the
        // drop with the slots unchanged.
        if (query && query(value) == -1) return false;
        EmptyBindSoul();
        m_slots[kBindSoul] = value;
        RefreshButtonsAndMirrors();
        return true;
    }
    if (kind == kSoulSlotDrag) {
        // The soul to bind is already in the only slot a soul can be dropped into.
        if (value == 0) return true;
        const int32_t soul = query ? query(value) : TakeSoulSlot(value);
        if (soul == -1) return false;
        if (!SoulFits(soul)) {
            // The callback has emptied the freed-soul slot by now, so a soul that does not fit the
            // waiting item is put back.
            m_slots[kFreedSoul] = soul;
            return false;
        }
        EmptyBindSoul();
        m_slots[kBindSoul] = soul;
        RefreshButtonsAndMirrors();
        return true;
    }
    return false;
}

// Ends any drag still under way, then starts one from the slot or hero cell under the mouse.
// Nothing is removed yet; the callback given to BeginDrag does that or reads the worn item when a
// drop calls it.
void CGameSoulBindingWindow::OnPress(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    if (drag) drag->CancelDrag(true);
    if (!arg || !drag) return;
    arg->continueFlag = false;
    int32_t item, soul;
    HitTest(arg->x - GetAbsRect().left, arg->y - GetAbsRect().top, item, soul);
    if (item >= 0 && m_slots[item] != -1) {
        // Previews cannot be picked up, by the same comparison as in TakeItemSlot.
        const bool mirror = (item == kBindResult && m_slots[kBindResult] == m_slots[kBindItem]) ||
                            (item == kUnbindResult && m_slots[kUnbindResult] == m_slots[kUnbindItem]);
        if (!mirror)
            drag->BeginDrag(item, kItemSlotDrag, [this](int32_t v) { return TakeItemSlot(v); }, ItemIcon(m_slots[item]),
                            nullptr);
    } else if (soul >= 0 && item == -1) {
        const int32_t index = soul == 0 ? kBindSoul : kFreedSoul;
        if (m_slots[index] != -1 && !(soul == 1 && m_slots[kUnbindItem] != -1))
            drag->BeginDrag(soul, kSoulSlotDrag, [this](int32_t v) { return TakeSoulSlot(v); }, SoulIcon(m_slots[index]),
                            nullptr);
    } else if (item <= -2 && m_host) {
        const int32_t slot = -item - 2;
        const int32_t equipped = m_host->GetEquip(slot);
        if (equipped != -1)
            drag->BeginDrag(slot, kHeroEquipDrag, [this](int32_t v) { return m_host ? m_host->GetEquip(v) : -1; },
                            ItemIcon(equipped), nullptr);
    }
}

// Drops what is being dragged and plays a sound for the outcome, with a pair of its own for hero
// cells. Kinds this window does not know are cancelled.
void CGameSoulBindingWindow::OnRelease(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    if (arg) arg->continueFlag = false;
    if (!arg || !drag || !drag->IsDragging()) return;
    int32_t item, soul;
    HitTest(arg->x - GetAbsRect().left, arg->y - GetAbsRect().top, item, soul);
    const int32_t kind = drag->GetDragSource();
    if (kind == kInventoryDrag || kind == kHeroEquipDrag || kind == kItemSlotDrag || kind == kCompoundDrag) {
        const bool heroCell = item <= -2;
        const bool ok = drag->Drop([&](int32_t value, CDragDropManager::SourceCallback query) {
            return DropItem(kind, value, item, soul, query);
        });
        PlayWindowSound(heroCell ? (ok ? kEquipOkSound : kEquipFailSound) : (ok ? kPlacedSound : kRefusedSound));
    } else if (kind == kSoulListDrag || kind == kSoulSlotDrag) {
        const bool ok = drag->Drop(
            [&](int32_t value, CDragDropManager::SourceCallback query) { return DropSoul(kind, value, query); });
        PlayWindowSound(ok ? kSoulPlacedSound : kRefusedSound);
    } else {
        drag->CancelDrag(true);
        PlayWindowSound(kPlacedSound);
    }
    // Ends the drag after refused drops as well, so that none stays on the mouse.
    drag->CancelDrag(true);
    RefreshButtonsAndMirrors();
}

void CGameSoulBindingWindow::OnRightRelease(VyMouseEventArg*)
{
    // The drag goes first, as its callback may refer to a slot that is about to be emptied.
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    EmptyAll();
}

// Starts empty without handing anything back; that is done when the window hides.
void CGameSoulBindingWindow::OnShow(VyEventArg*)
{
    for (int32_t& slot : m_slots) slot = -1;
    RefreshButtonsAndMirrors();
}

// Connected to both the hide and the hiding event. The second call finds the slots empty and has
// nothing left to return.
void CGameSoulBindingWindow::OnHide(VyEventArg*) { EmptyAll(); }

// Turns the preview into a real result. If the data manager refuses the soul, both inputs stay
// where they are.
void CGameSoulBindingWindow::OnBindClick(VyEventArg*)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    const int32_t item = m_slots[kBindItem], soul = m_slots[kBindSoul];
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (item == -1 || soul == -1 || !data || !data->SetItemSoul(item, soul)) return;
    m_slots[kBindResult] = item;
    // Cleared before the event fires, so handlers find the finished state. For item 5000 and soul
    // 12 they get param 5000 and param2 12.
    m_slots[kBindItem] = m_slots[kBindSoul] = -1;
    VyEventArg arg;
    arg.window = this;
    arg.param = item;
    arg.param2 = soul;
    boundEvents.Fire(&arg);
    PlayWindowSound(kBoundSound);
    RefreshButtonsAndMirrors();
}

// Takes the soul out of the item. The item always becomes the result, but the soul is kept only if
// a release item is present.
void CGameSoulBindingWindow::OnCancelClick(VyEventArg*)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    const int32_t item = m_slots[kUnbindItem];
    const ItemData* record = Item(item);
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!record || !data) return;
    // Remembered before SetItemSoul clears it; the freed-soul slot and the event both need it.
    const int32_t soul = record->soulCode;
    m_slots[kUnbindResult] = item;
    // An empty release slot gives a null item and so -1: the soul is gone, though the event still
    // names it in param2.
    m_slots[kFreedSoul] = IsReleaseItem(Item(m_slots[kReleaseItem])) ? soul : -1;
    data->SetItemSoul(item, -1);
    // The release item is used up.
    m_slots[kUnbindItem] = m_slots[kReleaseItem] = -1;
    VyEventArg arg;
    arg.window = this;
    arg.param = item;
    arg.param2 = soul;
    unboundEvents.Fire(&arg);
    PlayWindowSound(kUnboundSound);
    RefreshButtonsAndMirrors();
}

void CGameSoulBindingWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(4);
    const VyLib::IntRect& r = GetAbsRect();
    graphics->DrawImageByName("SoulBindingBack", r.left, r.top, kOpaque);
    const VyLib::IntPos heroSize = UIPosition(kHeroCellSizePosition), size = UIPosition(kCellSizePosition);
    for (int32_t s = 0; s < kHeroCells && m_host; ++s)
        if (const ImageRecord* icon = ItemIcon(m_host->GetEquip(s)))
            graphics->DrawImageStretched(icon, Cell(UIPosition(kFirstHeroCellPosition + s), heroSize).Offset(r.left, r.top),
                                         kOpaque);
    for (int32_t i = 0; i < kItemSlots; ++i) {
        const ItemData* item = Item(m_slots[i]);
        const ImageRecord* icon = item ? Icon(item->iconId) : nullptr;
        if (!icon) continue;
        // These two slots are meant to hold an item with a soul, the others one without. An icon
        // whose state does not match is a preview and is drawn faded: a bind result fades until
        // its soul is bound, an unbind result until its soul is out.
        const bool resultSide = i == kBindResult || i == kUnbindItem;
        const bool hasSoul = item->soulCode != -1;
        graphics->DrawImageStretched(icon, Cell(m_itemSlotPos[i], size).Offset(r.left, r.top),
                                     resultSide != hasSoul ? kFaded : kOpaque);
    }
    for (int32_t j = 0; j < kSoulSlots; ++j) {
        const ImageRecord* icon = SoulIcon(m_slots[j == 0 ? kBindSoul : kFreedSoul]);
        if (!icon) continue;
        graphics->DrawImageStretched(icon, Cell(m_soulSlotPos[j], size).Offset(r.left, r.top),
                                     j == 1 && m_slots[kUnbindItem] != -1 ? kFaded : kOpaque);
    }
    // The lock lies over the freed-soul slot and is drawn last, so that it covers the faded soul.
    if (IsSoulAtRisk()) graphics->DrawImageByName("PublicLockIcon", r.left + m_soulSlotPos[1].x, r.top + m_soulSlotPos[1].y, kOpaque);
}

// Shows the information board for whatever is hovered. It uses draw layer 6 and sets layer 4 again
// before returning.
void CGameSoulBindingWindow::OnAfterSubWndPaint(VyEventArg*)
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!board || !graphics || (m_hoverItem == -1 && m_hoverSoul == -1)) return;
    graphics->SetDrawLayer(6);
    const VyLib::IntRect& r = GetAbsRect();
    if (m_hoverItem >= 0) {
        const ItemData* item = Item(m_slots[m_hoverItem]);
        if (item) {
            // The board shows the result: slot 1 with the waiting soul, the
            // items to bind, release and take back without theirs.
            ItemData shown = *item;
            // Changes a local copy only, so the preview does not touch the item's record.
            if (m_hoverItem == kBindResult && shown.soulCode == -1) shown.soulCode = m_slots[kBindSoul];
            if (m_hoverItem == kBindItem || m_hoverItem == kReleaseItem || m_hoverItem == kUnbindResult)
                shown.soulCode = -1;
            const VyLib::IntPos at = m_itemSlotPos[m_hoverItem];
            board->ShowItem(&shown, r.left + at.x, r.top + at.y, 2, -1.0f, false);
        }
    } else if (m_hoverSoul >= 0) {
        const int32_t soul = m_slots[m_hoverSoul == 0 ? kBindSoul : kFreedSoul];
        const VyLib::IntPos at = m_soulSlotPos[m_hoverSoul];
        if (soul != -1) board->ShowSoul(soul, r.left + at.x, r.top + at.y, 2);
    } else if (m_host) {
        // The hover code is negative, so subtracting it adds the cell number: -5 gives 811 + 5 - 2
        // = 814, the position of cell 3.
        const VyLib::IntPos at = UIPosition(kFirstHeroCellPosition - m_hoverItem - 2);
        if (const ItemData* item = Item(m_host->GetEquip(-m_hoverItem - 2)))
            board->ShowItem(item, r.left + at.x, r.top + at.y, 2, -1.0f, false);
    }
    graphics->SetDrawLayer(4);
}
