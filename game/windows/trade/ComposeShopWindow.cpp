/*
 * Combines two pieces of equipment of the same kind and a catalyst into a new item. The shop takes
 * the three items from the hero into m_slots, and m_wornIn remembers where a worn piece came from.
 * StartCompose hides the shop and passes the ids to the dialog, where effect rows of both pieces
 * are dragged onto the rows of the result. Confirm creates the item, gives it to the hero and only
 * then removes the inputs; Cancel hands them back through the shop. Both end in the shop's Reset,
 * which brings it back on screen. While in the slots, items still exist in the game data but not
 * with the hero, so each way out must return them or remove them.
 */
#include "game/windows/trade/ComposeShopWindow.h"

#include <algorithm>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/belongings/GameEquipWindow.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"
#include "script/LuaScriptManager.h"
#include "game/windows/trade/TradeSupport.h"

namespace {

using Trade::Hero;
using Trade::Data;
using Trade::Item;
using Trade::Icon;

// The first three are offsets from the screen centre, resolved by Centred; the close button's
// position is used as it stands.
constexpr int32_t kItemWindowAt = 407, kShopAt = 408, kEquipWindowAt = 409, kCloseAt = 411;
constexpr int32_t kRefusedDropSound = 3079, kTakenOffSound = 3021;
constexpr int32_t kCatalystClass = 9;
// Slot k's top-left in the shop: 119 pixels apart in one row.
constexpr int32_t kSlotLeft = 40, kSlotStep = 119, kSlotTop = 60;
constexpr int32_t kComposeButtonX = 190, kComposeButtonY = 190;

// The kinds allowed in slots 0 and 1. That both pieces are of the same kind is checked later, by
// UpdateComposeButton.
bool IsComposablePiece(int32_t equipKind)
{
    return equipKind == 4 || equipKind == 1 || equipKind == 3 || equipKind == 10;
}

VyLib::IntPos Centred(int32_t position)
{
    const VyLib::IntPos screen = ScreenSize(), at = UIPosition(position);
    // On a 1024 x 768 screen an offset of (-100, 50) gives (512 - 100, 384 + 50) = (412, 434).
    return VyLib::IntPos(screen.x / 2 + at.x, screen.y / 2 + at.y);
}

} // namespace

// ---- The compose shop

CComposeShopWindow::CComposeShopWindow()
{
    SetAcceptFocus(false);
    SetCaptureMouseOutside(true);
    CGraphicsManager* graphics = GetGraphicsManager();
    // The image sets must be loaded before the background is looked up, as the window takes its
    // size from it. The destructor unloads the same two sets.
    if (graphics) {
        graphics->LoadImageSet("../Image/Compose.imageData", "Default");
        graphics->LoadImageSet("../Image/ComposeShop.imageData", "Default");
    }
    const ImageRecord* back = graphics ? graphics->FindImage("IMG_ComposeShopBack") : nullptr;
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);

    m_composeButton = new CButtonSubWindow("StartCompose", "IMG_ComposeBtnNm", "IMG_ComposeBtnHv", "IMG_ComposeBtnDn",
                                           kComposeButtonX, kComposeButtonY, true, "Default");
    // Disabled until UpdateComposeButton finds a complete set of inputs.
    m_composeButton->SetState(CButtonSubWindow::kDisabled);
    const VyLib::IntPos closeAt = UIPosition(kCloseAt);
    m_closeButton = new CButtonSubWindow("ComposeShopClose", "ShopCloseBtn", "ShopCloseBtnHover", "ShopCloseBtnDown",
                                         closeAt.x, closeAt.y, true, "Default");
    for (CButtonSubWindow* button : {m_composeButton, m_closeButton}) {
        AddChild(button, true);
        AddEventHandler(button->buttonClickEvent, this, &CComposeShopWindow::OnClick);
    }
    AddEventHandler(showEvent, this, &CComposeShopWindow::OnShow);
    AddEventHandler(paintEvent, this, &CComposeShopWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CComposeShopWindow::OnAfterPaint);
    AddMouseEventHandler(lButtonPressEvent, this, &CComposeShopWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CComposeShopWindow::OnRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CComposeShopWindow::OnRightRelease);
}

CComposeShopWindow::~CComposeShopWindow()
{
    // The game keeps running after the shop goes: what lay in it is the hero's.
    ReturnItems();
    // The side windows are not the shop's and go on firing events after it is gone, so its
    // handlers must come off. Both windows, if set, must still be alive here.
    if (m_equipWindow) m_equipWindow->rButtonPressEvent.Remove(this, &CComposeShopWindow::OnSideRightPress);
    if (m_itemWindow) m_itemWindow->rButtonPressEvent.Remove(this, &CComposeShopWindow::OnSideRightPress);
    if (CGraphicsManager* graphics = GetGraphicsManager()) {
        graphics->UnloadImageSet("../Image/Compose.imageData", "Default");
        graphics->UnloadImageSet("../Image/ComposeShop.imageData", "Default");
    }
}

void CComposeShopWindow::SetEquipWindow(CGameEquipWindow* window)
{
    // The pointer is kept for moving and showing the window along with the shop, and for unhooking
    // the handler in the destructor. Null means the shop works without this side.
    m_equipWindow = window;
    if (window) AddMouseEventHandler(window->rButtonPressEvent, this, &CComposeShopWindow::OnSideRightPress);
}

void CComposeShopWindow::SetItemWindow(CGameItemWindow* window)
{
    m_itemWindow = window;
    if (window) AddMouseEventHandler(window->rButtonPressEvent, this, &CComposeShopWindow::OnSideRightPress);
}

void CComposeShopWindow::ShowSides(bool show, int32_t fade)
{
    for (CVyWindow* side : {static_cast<CVyWindow*>(m_equipWindow), static_cast<CVyWindow*>(m_itemWindow)})
        if (side && side->IsVisible() != show) side->Show(show, fade);
}

VyLib::IntRect CComposeShopWindow::SlotRect(int32_t slot) const
{
    // The three slots start 40, 159 and 278 pixels from the shop's left edge.
    const int32_t left = m_absRect.left + kSlotLeft + kSlotStep * slot, top = m_absRect.top + kSlotTop;
    return VyLib::IntRect(left, top, left + kSlotSize, top + kSlotSize);
}

int32_t CComposeShopWindow::SlotAt(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const VyLib::IntRect r = SlotRect(i);
        // All slots share one row, so a miss in height for the first slot is a miss for all of
        // them. The edges count as inside.
        if (y < r.top || y > r.bottom) return -1;
        if (x >= r.left && x <= r.right) return i;
    }
    return -1;
}

bool CComposeShopWindow::AddToSlotAt(int32_t itemId, int32_t slot)
{
    const ItemData* item = Item(itemId);
    // Refuses an id the game data does not know, an occupied slot, and the -1 that SlotAt gives
    // for a point between slots.
    if (!item || slot < 0 || slot >= kSlotCount || m_slots[size_t(slot)] != -1) return false;
    // Slot 2 takes the catalyst, the other two take equipment.
    const bool fits = slot == 2 ? item->itemClass == kCatalystClass : IsComposablePiece(item->equipKind);
    if (!fits) return false;
    m_slots[size_t(slot)] = itemId;
    // The item is taken as not worn; TakeWornPiece fills this in afterwards. Nothing is removed
    // from the hero here, so the caller must have taken the item out or do so on success.
    m_wornIn[size_t(slot)] = -1;
    return true;
}

bool CComposeShopWindow::TakeWornPiece(int32_t equipSlot, int32_t slot)
{
    CMainRole* hero = Hero();
    const int32_t id = hero ? hero->GetEquip(equipSlot) : -1;
    // The slot is tried before the piece comes off, so a piece that does not fit simply stays on
    // the hero.
    if (id == -1 || !AddToSlotAt(id, slot)) return false;
    hero->ChangeEquip(equipSlot, -1);
    // Must follow AddToSlotAt, which resets this entry. ReturnItems reads it to put the piece back
    // on.
    m_wornIn[size_t(slot)] = equipSlot;
    PlayWindowSound(kTakenOffSound);
    return true;
}

bool CComposeShopWindow::AddToSlot(int32_t itemId)
{
    const VyLib::IntPos mouse = GetMousePos();
    // The slot is the one under the mouse at the moment of the call. As with AddToSlotAt, the item
    // is not taken away from its holder.
    return AddToSlotAt(itemId, SlotAt(mouse.x, mouse.y));
}

void CComposeShopWindow::UpdateComposeButton()
{
    const ItemData* first = Item(m_slots[0]);
    const ItemData* second = Item(m_slots[1]);
    // Two pieces of kind 4 with a catalyst are ready; one of kind 4 and one of kind 1 are not. For
    // slot 2 the id is enough, as AddToSlotAt lets in nothing but the catalyst class.
    const bool ready = first && second && first->equipKind == second->equipKind && m_slots[2] != -1;
    if (ready)
        m_composeButton->SetEnabled(true);
    else if (m_composeButton->GetState() != CButtonSubWindow::kDisabled)
        m_composeButton->SetState(CButtonSubWindow::kDisabled);
}

void CComposeShopWindow::ReturnItems()
{
    CMainRole* hero = Hero();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const int32_t id = m_slots[i], worn = m_wornIn[i];
        // Without a hero the items stay in their slots instead of being dropped.
        if (id == -1 || !hero) continue;
        // A piece taken off the hero is worn again where it was.
        const bool back = worn != -1 && hero->GetEquip(worn) == -1 && hero->ChangeEquip(worn, id);
        // The piece goes back on only if its equipment slot is still empty; otherwise, or if
        // equipping fails, the hero gains it as an ordinary item. The slot is cleared only after
        // one of the two has worked, so a refused item is still held and a later call tries again.
        if (back || hero->GainItem(id)) {
            m_slots[i] = -1;
            m_wornIn[i] = -1;
        }
    }
}

// Empties slots whose item no longer exists in the game data. After a successful composition this
// is what clears slots 0 and 1, as Confirm removes those items from the data without touching the
// slots.
void CComposeShopWindow::ForgetGoneItems()
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (!Item(m_slots[i])) {
            m_slots[i] = -1;
            m_wornIn[i] = -1;
        }
}

void CComposeShopWindow::UseUpCatalyst()
{
    if (m_slots[2] == -1) return;
    // The item is destroyed, not returned, and the slot is cleared with it so that ReturnItems
    // cannot offer it to the hero again.
    if (CGameDataManager* data = Data()) data->RemoveItem(m_slots[2]);
    m_slots[2] = -1;
    m_wornIn[2] = -1;
}

// Brings back what StartCompose hid once the dialog is done. The compose button stays disabled
// until the next UpdateComposeButton, which runs on a release over the shop.
void CComposeShopWindow::Reset()
{
    ShowSides(true, 0);
    if (!IsVisible()) Show(true, 0);
    m_composeButton->Show(true, 0);
    m_closeButton->Show(true, 0);
    m_composeButton->SetState(CButtonSubWindow::kDisabled);
    // What the hero could not take back stays here rather than vanish.
    ForgetGoneItems();
}

void CComposeShopWindow::Close()
{
    // Pairs with the hold taken in OnShow. It is released even when the shop itself is hidden
    // behind the dialog, since that hold lasts through the whole composition.
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(this, false);
    // Items go back first; ForgetGoneItems then clears entries whose item is gone, while an item
    // the hero refused keeps its slot.
    ReturnItems();
    ForgetGoneItems();
    m_composeButton->SetState(CButtonSubWindow::kDisabled);
    // Remembered so that a second Close does not show the interface again.
    const bool wasOpen = m_open;
    m_open = false;
    if (m_dialog && m_dialog->IsVisible()) m_dialog->Show(false, 0);
    // While the dialog is up the shop and its sides are already hidden and need no fade.
    if (IsVisible()) {
        Show(false, kFadeTime);
        ShowSides(false, kFadeTime);
    }
    if (wasOpen && m_setUIShown && m_uiWasShown) m_setUIShown(true, float(kFadeTime));
}

void CComposeShopWindow::OnShow(VyEventArg*)
{
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(this, true);
    // The shop is shown again each time the dialog ends, with m_open still set. Were the state
    // read again then, the interface the shop itself had hidden would count as hidden before, and
    // Close would not bring it back.
    if (!m_open) {
        m_open = true;
        m_uiWasShown = m_isUIShown && m_isUIShown();
        if (m_uiWasShown && m_setUIShown) m_setUIShown(false, float(kFadeTime));
    }
    const VyLib::IntPos shop = Centred(kShopAt);
    MoveTo(shop.x, shop.y);
    if (m_itemWindow) {
        const VyLib::IntPos at = Centred(kItemWindowAt);
        m_itemWindow->MoveTo(at.x, at.y);
        m_itemWindow->Show(true, kFadeTime);
    }
    if (m_equipWindow) {
        const VyLib::IntPos at = Centred(kEquipWindowAt);
        m_equipWindow->MoveTo(at.x, at.y);
        m_equipWindow->Show(true, kFadeTime);
    }
}

void CComposeShopWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    if (m_itemWindow && m_itemWindow->IsVisible()) m_itemWindow->SetTargetHero(Hero());
}

int32_t CComposeShopWindow::DragSourceValue(int32_t itemId)
{
    // OnPress hands this to the drag manager as the source callback; until it is called the item
    // stays in its slot. The worn place is forgotten too, because the item now belongs to whoever
    // took it.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i] == itemId) {
            m_slots[i] = -1;
            m_wornIn[i] = -1;
        }
    UpdateComposeButton();
    return 0;
}

void CComposeShopWindow::OnPress(VyMouseEventArg* arg)
{
    if (!arg) return;
    const int32_t slot = SlotAt(arg->x, arg->y);
    // A press on an empty slot or between the slots starts no drag.
    if (slot == -1 || m_slots[size_t(slot)] == -1) return;
    CDragDropManager* drag = GetDragDropManager();
    if (!drag) return;
    const ItemData* item = Item(m_slots[size_t(slot)]);
    drag->BeginDrag(m_slots[size_t(slot)], kDragComposeInput,
                    [this](int32_t value) { return DragSourceValue(value); }, item ? Icon(item->iconId) : nullptr,
                    nullptr);
    arg->continueFlag = false;
}

void CComposeShopWindow::OnRelease(VyMouseEventArg* arg)
{
    if (!arg || !m_absRect.Contains(VyLib::IntPos(arg->x, arg->y))) return;
    arg->continueFlag = false;
    CDragDropManager* drag = GetDragDropManager();
    CMainRole* hero = Hero();
    const int32_t slot = SlotAt(arg->x, arg->y);
    if (drag && drag->IsDragging()) {
        const int32_t kind = drag->GetDragSource();
        if (kind == kDragBagSlot && hero) {
            drag->Drop([this, hero, slot](int32_t bagSlot, const CDragDropManager::SourceCallback&) {
                // The item must leave the bag for its id to be known, so the fit is tested
                // afterwards. If it is refused, including a drop between the slots, it goes back
                // into the same bag slot.
                const int32_t id = hero->RemoveBagItem(bagSlot);
                if (id == -1) return false;
                if (AddToSlotAt(id, slot)) return true;
                hero->PutItemInBag(bagSlot, id);
                return false;
            });
        } else if (kind == kDragEquipSlot && hero) {
            drag->Drop([this, slot](int32_t equipSlot, const CDragDropManager::SourceCallback&) {
                // Here the fit is tested before the piece comes off, so there is nothing to put
                // back on failure.
                return TakeWornPiece(equipSlot, slot);
            });
        } else {
            // Also reached when one of the shop's own items is released over the shop: the drag
            // ends and the item keeps its slot.
            drag->CancelDrag(true);
            PlayWindowSound(kRefusedDropSound);
        }
    }
    // Runs after each release over the shop, whether or not something was dropped, so the button
    // follows the slots.
    UpdateComposeButton();
}

void CComposeShopWindow::OnRightRelease(VyMouseEventArg* arg)
{
    if (!IsVisible() || !arg || !m_absRect.Contains(VyLib::IntPos(arg->x, arg->y))) return;
    arg->continueFlag = false;
    Close();
}

void CComposeShopWindow::OnSideRightPress(VyMouseEventArg*)
{
    // The handler stays on the side windows for the shop's whole life, so right presses made there
    // while the shop is hidden must be ignored.
    if (IsVisible()) Close();
}

void CComposeShopWindow::StartCompose()
{
    if (!m_dialog) return;
    // Hides everything without calling Close: the items stay in the slots, the clock stays held
    // and m_open stays set until the dialog hands control back through Reset.
    ShowSides(false, 0);
    m_composeButton->Show(false, 0);
    m_closeButton->Show(false, 0);
    Show(false, 0);
    const ItemData* catalyst = Item(m_slots[2]);
    // The catalyst's first class parameter is the number of effect rows it adds to the result.
    // SetSources must come before Show, because the dialog's OnShow reads the row count it
    // prepares.
    m_dialog->SetSources(m_slots[0], m_slots[1], catalyst ? catalyst->classParams[0] : 0);
    m_dialog->Show(true, 0);
}

void CComposeShopWindow::OnClick(VyEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    // Ends a running drag first, so that no drag of a slot's item outlives the return or the
    // composition of that item.
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (arg->window == m_closeButton)
        Close();
    else if (arg->window == m_composeButton)
        StartCompose();
}

void CComposeShopWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    // The shop draws nothing while the dialog stands in its place.
    if (!graphics || (m_dialog && m_dialog->IsVisible())) return;
    graphics->SetDrawLayer(4);
    graphics->DrawImageByName("IMG_ComposeShopBack", m_absRect.left, m_absRect.top, 0xffffffff);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const ItemData* item = Item(m_slots[size_t(i)]);
        if (const ImageRecord* icon = item ? Icon(item->iconId) : nullptr)
            graphics->DrawImageStretched(icon, SlotRect(i), 0xffffffff);
    }
}

void CComposeShopWindow::OnAfterPaint(VyEventArg*)
{
    const CDragDropManager* drag = GetDragDropManager();
    CGraphicsManager* graphics = GetGraphicsManager();
    const CGameDataManager* data = Data();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    // No board during a drag, where it would cover the slots the player is aiming at.
    if (!IsVisible() || !graphics || !board || (drag && drag->IsDragging())) return;
    const VyLib::IntPos mouse = GetMousePos();
    const int32_t slot = SlotAt(mouse.x, mouse.y);
    if (slot == -1 || m_slots[size_t(slot)] == -1) return;
    const VyLib::IntRect r = SlotRect(slot);
    graphics->SetDrawLayer(6);
    board->ShowItem(Item(m_slots[size_t(slot)]), r.right, r.top, 0, -1.0f, false);
    graphics->SetDrawLayer(4);
}

// ---- The compose dialog

namespace {

// Left edges, relative to the dialog, of the first piece's rows, the second piece's rows and the
// result's rows.
constexpr int32_t kColumnX[3] = {158, 379, 686};
constexpr int32_t kFirstRowY = 138;
constexpr int32_t kIconY = 85;
constexpr int32_t kIconSizeAt = 503;
// The text style of an effect row's label.
constexpr int32_t kRowTagStyle = 170;
constexpr int32_t kEquipSound = 3037, kItemSound = 3038;
constexpr int32_t kGlobalSlot = 0, kNameTitleSlot = 400;

} // namespace

CComposeWindow::CComposeWindow()
{
    SetAcceptFocus(false);
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("IMG_ComposeBack") : nullptr;
    const int32_t w = back ? back->GetWidth() : 0, h = back ? back->GetHeight() : 0;
    const CGameConfig* config = GetGameConfig();
    // Falls back to 1024 x 768 when there is no config.
    const int32_t screenW = config ? config->GetScreenWidth() : 1024, screenH = config ? config->GetScreenHeight() : 768;
    // The right edge is the left edge plus the width, so an odd width is kept: 801 on a 1024
    // screen runs from 512 - 400 = 112 to 913.
    SetRect(screenW / 2 - w / 2, screenH / 2 - h / 2, screenW / 2 - w / 2 + w, screenH / 2 - h / 2 + h);
    // The buttons come from the layout, so it must be loaded before they are looked up by name. A
    // button the layout lacks is skipped.
    LoadLayout("../Data/gui/Compose.xml");
    for (const char* name : {"WND_CpsOKBtn", "WND_CpsCancelBtn"})
        if (auto* button = dynamic_cast<CButtonSubWindow*>(FindChild(name)))
            AddEventHandler(button->buttonClickEvent, this, &CComposeWindow::OnButton);
    AddEventHandler(showEvent, this, &CComposeWindow::OnShow);
    AddEventHandler(paintEvent, this, &CComposeWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CComposeWindow::OnAfterPaint);
    AddMouseEventHandler(lButtonPressEvent, this, &CComposeWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CComposeWindow::OnRelease);
    Reset();
}

CComposeWindow::~CComposeWindow() = default;

// A column out of range is clamped to the nearest one; RowY has no such limit.
int32_t CComposeWindow::ColumnX(int32_t column) { return kColumnX[std::clamp(column, 0, 2)]; }
int32_t CComposeWindow::RowY(int32_t row) { return kFirstRowY + kRowStep * row; }

// Source rows are numbered through both pieces: the first kRowsPerColumn belong to the first piece
// in column 0, the rest to the second in column 1. This is where a row lies when it is not placed
// in the result.
VyLib::IntPos CComposeWindow::HomeOf(int32_t sourceRow)
{
    return sourceRow < kRowsPerColumn ? VyLib::IntPos(ColumnX(0), RowY(sourceRow))
                                      : VyLib::IntPos(ColumnX(1), RowY(sourceRow - kRowsPerColumn));
}

void CComposeWindow::Reset()
{
    for (int32_t r = 0; r < kSourceRows; ++r) m_rowPositions[size_t(r)] = HomeOf(r);
    m_first = ItemData();
    m_second = ItemData();
    m_result = ItemData();
    m_hasSources = false;
    m_firstId = m_secondId = -1;
    m_draggedRow = -1;
    m_placements.clear();
    m_extraRows = 0;
}

void CComposeWindow::SetSources(int32_t firstId, int32_t secondId, int32_t extraRows)
{
    // Clears the earlier session first, so if either item is missing the dialog is left without
    // sources and Compose refuses to run.
    Reset();
    const CGameDataManager* data = Data();
    const ItemData* first = data ? data->FindItem(firstId) : nullptr;
    const ItemData* second = data ? data->FindItem(secondId) : nullptr;
    if (!first || !second) return;
    m_firstId = firstId;
    m_secondId = secondId;
    // The dialog works on copies, so arranging rows changes nothing in the game data.
    m_first = *first;
    m_second = *second;
    m_hasSources = true;
    m_extraRows = extraRows;
    // The result is the second piece with its effect row 0 kept and all later rows emptied, plus
    // the catalyst's rows up to kMostEffects. A second piece with 4 rows and a catalyst worth 2
    // gives 6 rows if the limit allows, 5 of them free to fill.
    m_result = *second;
    for (size_t k = 1; k < m_result.effectRows.size(); ++k) m_result.effectRows[k] = ItemEffectRow{kEmptyEffect};
    for (int32_t k = 0; k < extraRows && int32_t(m_result.effectRows.size()) < kMostEffects; ++k)
        m_result.effectRows.push_back(ItemEffectRow{kEmptyEffect});
}

int32_t CComposeWindow::ResultRowCount() const
{
    // Row 0 is fixed and cannot be filled, so it does not count. The lower bound covers an item
    // with no effect rows, where the difference would be -1.
    return std::max(0, int32_t(m_result.effectRows.size()) - 1);
}

const ItemEffectRow* CComposeWindow::SourceEffect(int32_t row) const
{
    if (!m_hasSources || row < 0 || row >= kSourceRows) return nullptr;
    const ItemData& piece = row < kRowsPerColumn ? m_first : m_second;
    // The added 1 skips the piece's fixed row 0: source row 0 is the first piece's effectRows[1],
    // and row kRowsPerColumn is the second piece's effectRows[1]. Rows the piece does not have
    // give null.
    const size_t index = size_t(row % kRowsPerColumn) + 1;
    return index < piece.effectRows.size() ? &piece.effectRows[index] : nullptr;
}

// Tests the home places, not where the rows are drawn now, so a row already moved to the result is
// still found at its empty home. OnPress sorts that case out.
int32_t CComposeWindow::RowAt(int32_t x, int32_t y) const
{
    int32_t first = -1;
    if (x >= ColumnX(0) && x <= ColumnX(0) + kRowWidth) first = 0;
    else if (x >= ColumnX(1) && x <= ColumnX(1) + kRowWidth) first = kRowsPerColumn;
    if (first == -1) return -1;
    for (int32_t i = 0; i < kRowsPerColumn; ++i)
        if (y >= RowY(i) && y <= RowY(i) + kRowHeight) return first + i;
    return -1;
}

int32_t CComposeWindow::ResultRowAt(int32_t x, int32_t y) const
{
    if (x < ColumnX(2) || x > ColumnX(2) + kRowWidth) return -1;
    // Only rows the result really has can be hit, so a drop below the last one misses.
    for (int32_t j = 0; j < ResultRowCount(); ++j)
        if (y >= RowY(j) && y <= RowY(j) + kRowHeight) return j;
    return -1;
}

bool CComposeWindow::PlaceRow(int32_t sourceRow, int32_t resultRow)
{
    const ItemEffectRow* effect = SourceEffect(sourceRow);
    if (!effect || resultRow < 0 || resultRow >= ResultRowCount()) return false;
    // Keeps two rules: a source row is placed at most once, and no two placed effects share both
    // type and param1. If result row 0 holds source row 2 and a like effect from source row 5 goes
    // to result row 1, row 2 is sent home and only row 5 remains.
    for (auto it = m_placements.begin(); it != m_placements.end();) {
        const ItemEffectRow* placed = SourceEffect(it->second);
        if (it->second == sourceRow || (placed && placed->type == effect->type && placed->param1 == effect->param1)) {
            m_rowPositions[size_t(it->second)] = HomeOf(it->second);
            it = m_placements.erase(it);
        } else {
            ++it;
        }
    }
    auto occupant = m_placements.find(resultRow);
    // A different effect already in the target row goes home before the entry is overwritten;
    // otherwise it would stay drawn in the result without counting.
    if (occupant != m_placements.end()) m_rowPositions[size_t(occupant->second)] = HomeOf(occupant->second);
    m_placements[resultRow] = sourceRow;
    m_rowPositions[size_t(sourceRow)] = VyLib::IntPos(ColumnX(2), RowY(resultRow));
    return true;
}

// Builds the item and registers it in the game data, but gives it to no one. The caller must hand
// the id to the hero or remove the item again; -1 means nothing usable was made.
int32_t CComposeWindow::Compose()
{
    CGameDataManager* data = Data();
    if (!data || !m_hasSources) return -1;
    ItemData made = m_result;
    for (const auto& [resultRow, sourceRow] : m_placements) {
        const ItemEffectRow* effect = SourceEffect(sourceRow);
        // Result row 0 is effectRows[1], because the fixed row comes first. Rows the player left
        // free stay empty.
        if (effect && size_t(resultRow) + 1 < made.effectRows.size()) made.effectRows[size_t(resultRow) + 1] = *effect;
    }
    // Comes after the rows are filled in, so that the price is worked out from the finished item.
    data->ComputeRandomEquipPrice(made);
    const int32_t id = data->AddItemInstance(made);
    if (!data->FindItem(id)) return -1;
    PlayWindowSound(made.IsEquipment() ? kEquipSound : kItemSound);
    return id;
}

void CComposeWindow::Confirm()
{
    CGameDataManager* data = Data();
    CMainRole* hero = Hero();
    const int32_t id = Compose();
    // A valid id implies that the game data was there, so data is not checked again inside this
    // branch.
    if (id != -1 && hero && hero->GainItem(id)) {
        LogLine("Compose: item %d and item %d made item %d", m_firstId, m_secondId, id);
        // The inputs go only once the new item is the hero's.
        data->RemoveItem(m_firstId);
        data->RemoveItem(m_secondId);
        // Must run before the shop's Reset, or the catalyst would still be lying in its slot.
        if (m_shop) m_shop->UseUpCatalyst();
        if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->CallFunction(kGlobalSlot, "EquipComposeSucc");
        Show(false, 0);
        const ItemData* item = data->FindItem(id);
        // Listeners get the new item's id in param and its icon id, or -1, in param3.
        VyEventArg arg;
        arg.window = this;
        arg.param = id;
        arg.param3 = item ? item->iconId : -1;
        resultEvent.Fire(&arg);
        if (CLuaScriptManager* scripts = GetLuaScriptManager())
            scripts->CallFunction(kNameTitleSlot, "AddEquipComposeCount");
        Reset();
        if (m_shop) m_shop->Reset();
        return;
    }
    // The hero could not take the new item: it is destroyed, and Cancel returns the untouched
    // inputs, so there are never both.
    if (id != -1 && data) data->RemoveItem(id);
    Cancel();
}

void CComposeWindow::Cancel()
{
    Show(false, 0);
    // Return first, then Reset: the shop comes back with empty slots, except for an item the hero
    // could not take.
    if (m_shop) m_shop->ReturnItems();
    Reset();
    if (m_shop) m_shop->Reset();
}

void CComposeWindow::OnButton(VyEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    // Every sender other than the OK button, a missing one included, counts as a cancel.
    if (arg->window && arg->window->GetName() == "WND_CpsOKBtn")
        Confirm();
    else
        Cancel();
}

void CComposeWindow::OnShow(VyEventArg*)
{
    // Shows one frame for each row that can be filled and hides the others, so the row count must
    // be final before the dialog is shown.
    for (int32_t i = 0; i < kRowsPerColumn; ++i)
        if (CVyWindow* frame = FindChild("WND_BlankBtn" + std::to_string(i))) frame->Show(i < ResultRowCount(), 0);
}

void CComposeWindow::OnPress(VyMouseEventArg* arg)
{
    if (!arg) return;
    const int32_t row = RowAt(arg->x - m_absRect.left, arg->y - m_absRect.top);
    if (row == -1 || !SourceEffect(row)) return;
    // A placed row cannot be picked up again from its empty home. It returns there only when
    // PlaceRow displaces it or the dialog is reset.
    for (const auto& placement : m_placements)
        if (placement.second == row) return;
    m_draggedRow = row;
    arg->continueFlag = false;
}

void CComposeWindow::OnRelease(VyMouseEventArg* arg)
{
    if (!arg || m_draggedRow == -1) return;
    const int32_t row = m_draggedRow;
    m_draggedRow = -1;
    const int32_t target = ResultRowAt(arg->x - m_absRect.left, arg->y - m_absRect.top);
    // A release outside the result rows, or a refused placement, sends the row back to its home.
    if (target == -1 || !PlaceRow(row, target)) m_rowPositions[size_t(row)] = HomeOf(row);
    arg->continueFlag = false;
}

void CComposeWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const CGameDataManager* data = Data();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    graphics->SetDrawLayer(4);
    graphics->DrawImageByName("IMG_ComposeBack", m_absRect.left, m_absRect.top, 0xffffffff);
    if (m_hasSources) {
        const VyLib::IntPos size = UIPosition(kIconSizeAt);
        graphics->SetDrawLayer(6);
        // The third icon is the second piece's again, since the result is built on that piece.
        const ItemData* pieces[3] = {&m_first, &m_second, &m_second};
        for (int32_t k = 0; k < 3; ++k)
            if (const ImageRecord* icon = Icon(pieces[k]->iconId)) {
                const int32_t x = m_absRect.left + ColumnX(k), y = m_absRect.top + kIconY;
                graphics->DrawImageStretched(icon, VyLib::IntRect(x, y, x + size.x, y + size.y), 0xffffffff);
            }
    }
    const VyLib::IntPos mouse = GetMousePos();
    for (int32_t r = 0; r < kSourceRows; ++r) {
        const ItemEffectRow* effect = SourceEffect(r);
        if (!effect) continue;
        VyLib::IntPos at(m_absRect.left + m_rowPositions[size_t(r)].x, m_absRect.top + m_rowPositions[size_t(r)].y);
        // The dragged row follows the mouse instead of its stored position, held near its middle:
        // with the mouse at (500, 300) it is drawn at (417, 285). It is drawn on layer 6, the
        // resting rows on layer 5.
        if (r == m_draggedRow) at = VyLib::IntPos(mouse.x - 83, mouse.y - 15);
        graphics->SetDrawLayer(r == m_draggedRow ? 6 : 5);
        graphics->DrawImageByName("IMG_AttriGridBtnNm", at.x, at.y, 0xffffffff);
        if (board) board->DrawModifierTag(*effect, at.x, at.y, kRowTagStyle);
    }
    graphics->SetDrawLayer(4);
}

void CComposeWindow::OnAfterPaint(VyEventArg*)
{
    const CGameDataManager* data = Data();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!board || !graphics || m_draggedRow != -1 || !m_hasSources) return;
    const VyLib::IntPos mouse = GetMousePos();
    const int32_t x = mouse.x - m_absRect.left, y = mouse.y - m_absRect.top;
    // The info board answers to the strip of the icons, 36 pixels high from kIconY. Only the two
    // source icons have one; the result's icon shows nothing.
    if (y < kIconY || y > kIconY + 36) return;
    graphics->SetDrawLayer(6);
    if (x >= ColumnX(0) && x <= ColumnX(0) + 36)
        board->ShowItem(&m_first, m_absRect.left + ColumnX(0) + 36, m_absRect.top + kIconY, 0, -1.0f, false);
    else if (x >= ColumnX(1) && x <= ColumnX(1) + 36)
        board->ShowItem(&m_second, m_absRect.left + ColumnX(1) + 36, m_absRect.top + kIconY, 0, -1.0f, false);
    graphics->SetDrawLayer(4);
}
