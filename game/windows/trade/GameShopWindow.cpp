/*
 * Runs a shop in which the hero buys goods from tabbed shelves and sells items from the bag.
 * OpenShop must pick the shop record before the window is shown, because OnShow builds the tabs
 * from it and OnHide drops it again. A press on goods or a bag item dropped here leads to BuyGoods
 * or SellBagItem; both record a purpose and open the shared quantity dialog, and OnDialogResult
 * then carries out the trade. Single bag items skip the dialog and are sold at once. While open,
 * the window also holds the game clock and brings up the item and equipment windows beside it.
 */
#include "game/windows/trade/GameShopWindow.h"

#include <algorithm>
#include <vector>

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
#include "game/windows/trade/QuantityConfirmSubWindow.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/VyWindowManager.h"
#include "game/windows/trade/TradeSupport.h"

namespace {

using Trade::Hero;
using Trade::Data;
using Trade::Base;
using Trade::Icon;

// Interface position numbers, read in different ways: kShopAt, kItemWindowAt and kEquipWindowAt
// are offsets from the screen centre, kDialogAt is an offset from this window's corner, and
// kCellSize, kIconSize and kTabStep are extents rather than places.
constexpr int32_t kScrollTopLeft = 400, kScrollBottomRight = 401, kGridOrigin = 402, kCellSize = 403,
                  kIconSize = 404, kTabAt = 405, kTabStep = 406, kItemWindowAt = 407, kShopAt = 408,
                  kEquipWindowAt = 409, kDialogAt = 410, kCloseAt = 411;
// kDialogSound is the answer when the dialog closes without a trade; kRefusedDropSound is for a
// drag let go here that did not start in the bag.
constexpr int32_t kTabSound = 3059, kSoldSound = 3060, kUnsellableSound = 3061, kBoughtSound = 3062,
                  kTooDearSound = 3063, kDialogSound = 3067, kRefusedDropSound = 3079;
constexpr int32_t kBuyQuantityStyle = 320, kSellQuantityStyle = 321, kBuyTotalStyle = 322, kSellTotalStyle = 323;
// Shelf type whose goods are looked up as items and may be prescriptions the hero already knows;
// see OpenShop.
constexpr int32_t kItemShelf = 3;
// "Not enough gold for more", under the quantity the hero can pay for.
constexpr int32_t kTooDearText = 68;
// Key codes polled in OnUpdate; holding either one turns quick selling on.
constexpr int32_t kLeftCtrl = 29, kRightCtrl = 157;
// Tint for sold-out goods: the top byte is 0x7f instead of 0xff, so the icon is drawn at about
// half strength.
constexpr uint32_t kHalfTransparent = 0x7fffffff;

// Looks up the level 1 record, so price and icon do not depend on the level the hero has reached.
// Null without game data.
const EquipSkillData* SkillRecord(int32_t code)
{
    const CGameDataManager* data = Data();
    return data ? data->FindEquipSkillData(code, 1) : nullptr;
}

// Turns an interface position into a screen point by counting from the middle of the screen. On a
// 1024 x 768 screen an offset of (-300, -200) gives (212, 184).
VyLib::IntPos Centred(int32_t position)
{
    const VyLib::IntPos screen = ScreenSize(), at = UIPosition(position);
    return VyLib::IntPos(screen.x / 2 + at.x, screen.y / 2 + at.y);
}

// Counts entries, not stock: a shelf whose goods are all sold out still gets its tab.
bool HasGoods(const ShopShelf& shelf) { return !shelf.items.empty(); }

} // namespace

// The base price of an equipment skill sits in column eqCol9; UnitPrice applies the shop's factor
// to it.
int32_t CGameShopWindow::EquipSkillPrice(const EquipSkillData& record) { return record.eqCol9; }
int32_t CGameShopWindow::EquipSkillIcon(const EquipSkillData& record) { return BookIconId(record); }

// Builds the fixed parts once: grid, scroll bar, tabs and close button. Whatever depends on the
// shop, such as tab images and shelf choice, waits for OnShow.
CGameShopWindow::CGameShopWindow()
{
    SetAcceptFocus(false);
    // Mouse events arrive from outside the window as well, so the mouse handlers below must test
    // m_absRect themselves before they act or stop the event.
    SetCaptureMouseOutside(true);
    SetProperty("CaptureMouseOutsideWindow", "1");
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("ShopWindowBack") : nullptr;
    // Without the background image the window gets an empty rectangle instead of failing.
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);

    const VyLib::IntPos origin = UIPosition(kGridOrigin), cell = UIPosition(kCellSize);
    m_grid.Init(origin.x, origin.y, kColumns, kRows, cell.x, cell.y, true);
    const std::string up[3] = {"ZOLTScrollUp", "ZOLTScrollUp", "ZOLTScrollUp"};
    const std::string down[3] = {"ZOLTScrollDown", "ZOLTScrollDown", "ZOLTScrollDown"};
    const std::string pad[3] = {"ZOLTScrollPad", "ZOLTScrollPad", "ZOLTScrollPad"};
    m_scroll = new CScrollBarSubWindow(up, down, pad, "ZOLTScrollBack", "Default");
    const VyLib::IntPos a = UIPosition(kScrollTopLeft), b = UIPosition(kScrollBottomRight);
    m_scroll->SetRect(a.x, a.y, b.x, b.y);
    m_scroll->SetRange(0, 0);
    AddChild(m_scroll, true);

    const VyLib::IntPos tabAt = UIPosition(kTabAt), tabStep = UIPosition(kTabStep);
    for (int32_t i = 0; i < kTabCount; ++i) {
        // The ShopBtn0 images only fill the constructor's arguments; OnShow replaces them with
        // those of the shelf type given to the tab.
        auto* tab = new CButtonSubWindow("ShopBtns", "ShopBtn0", "ShopBtn0", "ShopBtn0Sel", tabAt.x + tabStep.x * i,
                                         tabAt.y + tabStep.y * i, false, "Default");
        m_tabs[size_t(i)] = tab;
        AddChild(tab, true);
        AddEventHandler(tab->buttonClickEvent, this, &CGameShopWindow::OnClick);
    }
    const VyLib::IntPos closeAt = UIPosition(kCloseAt);
    m_closeButton = new CButtonSubWindow("ShopClose", "ShopCloseBtn", "ShopCloseBtnHover", "ShopCloseBtnDown",
                                         closeAt.x, closeAt.y, true, "Default");
    AddChild(m_closeButton, true);
    AddEventHandler(m_closeButton->buttonClickEvent, this, &CGameShopWindow::OnClick);

    AddEventHandler(showEvent, this, &CGameShopWindow::OnShow);
    AddEventHandler(hideEvent, this, &CGameShopWindow::OnHide);
    AddEventHandler(paintEvent, this, &CGameShopWindow::OnPaint);
    AddEventHandler(paintEvent, this, &CGameShopWindow::OnPaintBoard);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameShopWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameShopWindow::OnRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CGameShopWindow::OnRightRelease);
}

// Takes back what the neighbours hold of this window: the dialog's result handler, the right press
// handlers and the quick sell callback, which captures this. The side windows must still be alive
// here, as their pointers are used.
CGameShopWindow::~CGameShopWindow()
{
    BindDialog(false);
    if (m_equipWindow) m_equipWindow->rButtonPressEvent.Remove(this, &CGameShopWindow::OnSideRightPress);
    if (m_itemWindow) {
        m_itemWindow->rButtonPressEvent.Remove(this, &CGameShopWindow::OnSideRightPress);
        m_itemWindow->SetQuickSell(nullptr);
    }
}

// A right press on the equipment window closes the shop through OnSideRightPress. Null is accepted
// and leaves the shop without that neighbour.
void CGameShopWindow::SetEquipWindow(CGameEquipWindow* window)
{
    m_equipWindow = window;
    if (window) AddMouseEventHandler(window->rButtonPressEvent, this, &CGameShopWindow::OnSideRightPress);
}

void CGameShopWindow::SetItemWindow(CGameItemWindow* window)
{
    m_itemWindow = window;
    if (!window) return;
    AddMouseEventHandler(window->rButtonPressEvent, this, &CGameShopWindow::OnSideRightPress);
    // The item window asks this callback with a bag slot. It answers true only if the shop is
    // visible, Ctrl was down at the last update, and SellBagItem either sold the item or opened
    // the quantity dialog.
    window->SetQuickSell([this](int32_t slot) { return IsVisible() && m_quickSell && SellBagItem(slot); });
}

// Chooses the shop for the next show, using level 0 when there is no hero. An unknown code returns
// false and leaves the former choice in place. Goods the hero has already learned are marked sold
// out.
bool CGameShopWindow::OpenShop(int32_t shopCode)
{
    CGameDataManager* data = Data();
    const CMainRole* hero = Hero();
    ShopData* shop = data ? data->FindShopData(shopCode, hero ? hero->GetLevel() : 0) : nullptr;
    if (!shop) return false;
    m_shop = shop;
    m_shopCode = shopCode;
    if (!hero) return true;
    for (ShopShelf& shelf : shop->shelves)
        for (ShopItem& goods : shelf.items) {
            if (shelf.itemType == kItemShelf) {
                const ItemData* base = Base(goods.itemCode);
                // For such an item the first use value is the prescription code. If the hero's
                // level in it is above 0, the stock becomes 0, which makes the icon pale and lets
                // BuyGoods refuse it.
                if (base && base->IsClass8() && hero->GetPrescriptionLevel(base->UseValue(0)) > 0) goods.stock = 0;
            } else if (shelf.itemType == kEquipSkillShelf && hero->GetEquipSkillLevel(goods.itemCode) > 0) {
                goods.stock = 0;
            }
        }
    return true;
}

// Starts the fade of the shop and its side windows and puts the rest of the interface back as
// OnShow found it. The final clean-up of the state is left to OnHide.
void CGameShopWindow::Close()
{
    if (!IsVisible()) return;
    Show(false, kFadeTime);
    // Closed, it holds the game no more while it fades out.
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(this, false);
    if (m_itemWindow) m_itemWindow->Show(false, kFadeTime);
    if (m_equipWindow) m_equipWindow->Show(false, kFadeTime);
    if (m_dialog) m_dialog->Show(false, 0);
    const bool shown = m_isUIShown && m_isUIShown();
    // Acts only when the state differs from the remembered one, so an interface that was visible
    // before the shop opened is not faded needlessly.
    if (m_setUIShown && shown != m_uiWasShown) m_setUIShown(m_uiWasShown, float(kFadeTime));
}

// Attaches or detaches the result handler. The bound dialog is remembered apart from m_dialog, so
// the handler is removed from the dialog that really has it even if m_dialog has changed since.
// Removing first also keeps repeated calls from subscribing twice.
void CGameShopWindow::BindDialog(bool bind)
{
    if (m_boundDialog) RemoveEventHandler(m_boundDialog->resultEvent, this, &CGameShopWindow::OnDialogResult);
    m_boundDialog = nullptr;
    if (bind && m_dialog) {
        AddEventHandler(m_dialog->resultEvent, this, &CGameShopWindow::OnDialogResult);
        m_boundDialog = m_dialog;
    }
}

// Prepares a visit: holds the clock, places the three windows, binds the dialog and deals the
// shelves out to the tabs. Without a shop no tab appears and the price factor is -1.
void CGameShopWindow::OnShow(VyEventArg*)
{
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(this, true);
    m_quickSell = false;
    // Remembered for Close. With no m_isUIShown callback the interface counts as shown, so nothing
    // is switched on here.
    m_uiWasShown = !m_isUIShown || m_isUIShown();
    if (!m_uiWasShown && m_setUIShown) m_setUIShown(true, float(kFadeTime));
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
    if (m_dialog && m_dialog->IsVisible()) m_dialog->Show(false, 0);
    BindDialog(true);

    // Maps each tab to a shelf index, -1 meaning unused. Empty shelves are skipped, so the two
    // differ: if shelf 0 is empty and shelves 1 and 2 have goods, tab 0 holds 1 and tab 1 holds 2.
    m_tabShelves = {{-1, -1}};
    int32_t tab = 0;
    const int32_t shelves = m_shop ? int32_t(m_shop->shelves.size()) : 0;
    for (int32_t i = 0; i < shelves; ++i) {
        const ShopShelf& shelf = m_shop->shelves[size_t(i)];
        if (!HasGoods(shelf)) continue;
        // Two tabs: the shelves with goods beyond them are not shown.
        if (tab >= kTabCount) {
            LogLine("shop %d: shelf %d has no tab and is not shown", m_shopCode, i);
            continue;
        }
        const std::string image = "ShopBtn" + std::to_string(shelf.itemType);
        CButtonSubWindow* button = m_tabs[size_t(tab)];
        button->SetStateImage(CButtonSubWindow::kNormal, image, "Default");
        button->SetStateImage(CButtonSubWindow::kHover, image, "Default");
        button->SetStateImage(CButtonSubWindow::kDown, image + "Sel", "Default");
        // The disabled state carries the selected picture because SelectShelf marks the current
        // tab by disabling it.
        button->SetStateImage(CButtonSubWindow::kDisabled, image + "Sel", "Default");
        button->SetState(CButtonSubWindow::kNormal);
        button->Show(true, kFadeTime);
        m_tabShelves[size_t(tab)] = i;
        ++tab;
    }
    // The argument is a tab, not a shelf index. OnHide resets the selection to -1, so a new visit
    // starts on the first tab.
    if (m_selectedShelf == -1 && tab > 0) SelectShelf(0);
    if (m_itemWindow) m_itemWindow->SetPriceFactor(m_shop ? m_shop->sellFactor : -1.0f);
}

// Forgets the visit, also when the window was hidden by some way other than Close; that is why the
// clock is released here too.
void CGameShopWindow::OnHide(VyEventArg*)
{
    m_quickSell = false;
    for (CButtonSubWindow* tab : m_tabs) tab->Show(false, 0);
    m_tabShelves = {{-1, -1}};
    m_selectedShelf = -1;
    m_selectedTab = -1;
    m_shelfType = 0;
    m_shop = nullptr;
    m_shopCode = -1;
    BindDialog(false);
    // The dialog is forgotten after BindDialog has detached from it. It has to be set again before
    // the next show, or BuyGoods refuses and only single bag items can be sold.
    m_dialog = nullptr;
    if (m_itemWindow) m_itemWindow->SetPriceFactor(-1.0f);
    if (CGameStateController* controller = GetGameStateController()) controller->HoldClock(this, false);
}

// Switches to the shelf behind a tab. An unused tab or a missing shop changes nothing. The old tab
// must be set back to normal before m_selectedTab is overwritten, or it would keep the selected
// look.
void CGameShopWindow::SelectShelf(int32_t tab)
{
    const int32_t shelf = GetTabShelf(tab);
    if (!m_shop || shelf < 0 || shelf >= int32_t(m_shop->shelves.size())) return;
    if (m_selectedTab >= 0) m_tabs[size_t(m_selectedTab)]->SetState(CButtonSubWindow::kNormal);
    m_tabs[size_t(tab)]->SetState(CButtonSubWindow::kDisabled);
    m_selectedTab = tab;
    m_selectedShelf = shelf;
    m_shelfType = m_shop->shelves[size_t(shelf)].itemType;
}

void CGameShopWindow::OnClick(VyEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    if (arg->window == m_closeButton) {
        Close();
        return;
    }
    for (int32_t i = 0; i < kTabCount; ++i)
        if (arg->window == m_tabs[size_t(i)]) {
            // A drag begun before the click is called off, so it does not carry on over another
            // shelf.
            if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
            SelectShelf(i);
            PlayWindowSound(kTabSound);
        }
}

// Number of goods that can be reached, at most one page of the grid. It is 0 without a shop or
// selected shelf, so an index below it also proves that m_shop and the shelf can be used; the
// other methods rely on this.
int32_t CGameShopWindow::GoodsCount() const
{
    if (!m_shop || m_selectedShelf < 0 || m_selectedShelf >= int32_t(m_shop->shelves.size())) return 0;
    return std::min<int32_t>(int32_t(m_shop->shelves[size_t(m_selectedShelf)].items.size()), kColumns * kRows);
}

// Price of one piece on the selected shelf, or 0 for a bad index or unknown record. The fraction
// is cut off: a base of 25 with a factor of 0.5 gives 12.
int32_t CGameShopWindow::UnitPrice(int32_t goods) const
{
    if (goods < 0 || goods >= GoodsCount()) return 0;
    const ShopItem& entry = m_shop->shelves[size_t(m_selectedShelf)].items[size_t(goods)];
    int32_t base = 0;
    if (m_shelfType == kEquipSkillShelf) {
        if (const EquipSkillData* record = SkillRecord(entry.itemCode)) base = EquipSkillPrice(*record);
    } else if (const ItemData* item = Base(entry.itemCode)) {
        base = item->price;
    }
    return static_cast<int32_t>(base * m_shop->buyFactor);
}

// Fills the shared dialog for either kind of trade and places it relative to the shop. The caller
// must have checked m_dialog and set m_purpose, since ref is a goods index when buying but a bag
// slot when selling.
void CGameShopWindow::ShowDialog(int32_t low, int32_t high, int32_t ref, int32_t price, int32_t quantityStyle,
                                 int32_t totalStyle, const std::string& note)
{
    m_dialog->SetLimitNote(note);
    m_dialog->SetBoardImage("ShopQuantityBack");
    m_dialog->SetRange(low, high);
    m_dialog->SetQuantity(1);
    m_dialog->SetItemRef(ref);
    m_dialog->SetUnitPrice(price);
    m_dialog->SetQuantityStyle(quantityStyle);
    m_dialog->SetTotalStyle(totalStyle);
    m_dialog->SetDigitPrefix("SmallCyanNum");
    const VyLib::IntPos at = UIPosition(kDialogAt);
    m_dialog->MoveTo(m_absRect.left + at.x, m_absRect.top + at.y);
    m_dialog->Show(true, kFadeTime);
}

// Opens the question of how many to buy; no money or goods move until OnDialogResult. Returns true
// only if the dialog was opened.
bool CGameShopWindow::BuyGoods(int32_t goods)
{
    if (goods < 0 || goods >= GoodsCount() || !m_dialog) return false;
    const ShopItem& entry = m_shop->shelves[size_t(m_selectedShelf)].items[size_t(goods)];
    if (entry.stock <= 0) return false;
    const CMainRole* hero = Hero();
    const int32_t price = UnitPrice(goods);
    const int32_t money = hero ? hero->GetMoney() : 0;
    // A price of 0 or less is turned away like one that is too high, which also keeps the division
    // below from dividing by zero.
    if (price <= 0 || money < price) {
        PlayWindowSound(kTooDearSound);
        return false;
    }
    m_purpose = kBuying;
    // When the money stops the count before the stock does, the dialog says so.
    const int32_t affordable = money / price;
    CGraphicsManager* graphics = GetGraphicsManager();
    const std::string note = affordable < entry.stock && graphics ? graphics->GetString(kTooDearText) : std::string();
    // The upper limit is the smaller of stock and purse. With 100 gold, a price of 30 and a stock
    // of 10, the limit is 3 and the note appears; with a stock of 2 the limit is 2 and there is no
    // note.
    ShowDialog(0, std::min(entry.stock, affordable), goods, price, kBuyQuantityStyle, kBuyTotalStyle, note);
    return true;
}

// Sells from a bag slot, reached by a drop on the shop or by quick sell. A single item goes at
// once, a stack opens the dialog. True means sold or asked, not always sold.
bool CGameShopWindow::SellBagItem(int32_t bagSlot)
{
    CMainRole* hero = Hero();
    CGameDataManager* data = Data();
    const ItemData* item = hero ? hero->GetBagItem(bagSlot) : nullptr;
    const int32_t count = hero ? hero->GetBagItemCount(bagSlot) : 0;
    // Stays 0 for an empty slot, an item that cannot be sold or a missing shop, so the one test
    // below covers these cases. Fractions are cut off, and an item worth less than 1 is refused.
    const int32_t price = item && item->CanBeSold() && count > 0 && m_shop
                              ? static_cast<int32_t>(item->price * m_shop->sellFactor)
                              : 0;
    if (price <= 0 || !data) {
        PlayWindowSound(kUnsellableSound);
        return false;
    }
    if (count == 1) {
        // Taken out of the bag first and paid for only when that worked; a failed removal leaves
        // the money as it was.
        const int32_t id = hero->RemoveBagItem(bagSlot);
        if (id == -1) {
            PlayWindowSound(kUnsellableSound);
            return false;
        }
        const int32_t code = item->baseCode;
        data->RemoveItem(id);
        hero->ChangeMoney(price);
        PlayWindowSound(kSoldSound);
        LogLine("Shop %d: sold 1 of %d for %d; money %d", m_shopCode, code, price, hero->GetMoney());
        return true;
    }
    if (!m_dialog) return false;
    m_purpose = kSelling;
    ShowDialog(0, count, bagSlot, price, kSellQuantityStyle, kSellTotalStyle, std::string());
    return true;
}

// Carries out the trade the dialog was opened for. A param of 1 is the confirmation; any other
// answer, or a quantity of 0, trades nothing and just closes the dialog with its plain sound.
void CGameShopWindow::OnDialogResult(VyEventArg* arg)
{
    int32_t sound = kDialogSound;
    CMainRole* hero = Hero();
    CGameDataManager* data = Data();
    const int32_t quantity = m_dialog ? m_dialog->GetQuantity() : 0;
    const int32_t ref = m_dialog ? m_dialog->GetItemRef() : -1;
    const int32_t price = m_dialog ? m_dialog->GetUnitPrice() : 0;
    if (arg && arg->param == 1 && quantity > 0 && hero && data) {
        if (m_purpose == kBuying && ref >= 0 && ref < GoodsCount()) {
            ShopItem& entry = m_shop->shelves[size_t(m_selectedShelf)].items[size_t(ref)];
            // What the hero can pay for now, and no more than is in stock.
            const int32_t affordable = price > 0 ? hero->GetMoney() / price : 0;
            // Limits are worked out afresh instead of trusting the dialog's range. Asking for 5
            // with 4 in stock and 70 gold at a price of 20 gives min(5, 4, 3) = 3.
            const int32_t wanted = std::min({quantity, entry.stock, affordable});
            int32_t received = 0;
            if (wanted > 0 && m_shelfType == kEquipSkillShelf) {
                // Skills are added in one call with the count and create no item, so there is no
                // full bag to handle.
                hero->AddEquipSkill(entry.itemCode, wanted);
                received = wanted;
            } else {
                // Items are made one by one, and the first failure ends the loop. An item the hero
                // cannot take is destroyed again, so it is neither kept nor charged.
                for (; received < wanted; ++received) {
                    const int32_t id = m_shop->CreateShelfItem(m_selectedShelf, ref);
                    if (id < 0) break;
                    if (!hero->GainItem(id)) {
                        data->RemoveItem(id);
                        break;
                    }
                }
            }
            if (received > 0) {
                // Only what was received counts. If 5 were wanted and 3 fitted at a price of 20,
                // the hero pays 60 and the stock drops by 3; endless goods keep their stock.
                if (entry.itemCount != kEndlessStock) entry.stock -= received;
                hero->ChangeMoney(-price * received);
                sound = kBoughtSound;
                LogLine("Shop %d: bought %d of %d for %d; money %d", m_shopCode, received, entry.itemCode,
                        price * received, hero->GetMoney());
            }
        } else if (m_purpose == kSelling) {
            int32_t sold = 0;
            const int32_t code = hero->GetBagItemCode(ref);
            // The code is compared before each removal, so the sale stops when the slot no longer
            // holds the kind of item it began with. Payment then covers only the number removed.
            for (; sold < quantity && hero->GetBagItemCode(ref) == code; ++sold) {
                const int32_t id = hero->RemoveBagItem(ref);
                if (id == -1) break;
                data->RemoveItem(id);
            }
            if (sold > 0) {
                hero->ChangeMoney(price * sold);
                sound = kSoldSound;
                LogLine("Shop %d: sold %d of %d for %d; money %d", m_shopCode, sold, code, price * sold,
                        hero->GetMoney());
            }
        }
        // Runs after a confirmed answer even if nothing changed hands.
        hero->UseAutoItems();
    }
    PlayWindowSound(sound);
    // Cleared so that a further result without a new question matches neither branch.
    m_purpose = kNoPurpose;
    if (m_dialog) {
        m_dialog->SetItemRef(-1);
        m_dialog->Hide();
    }
}

// Refreshes what follows the mouse and keyboard: the hovered goods, the comparisons shown in the
// equipment window and the quick sell flag.
void CGameShopWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    if (!IsVisible()) return;
    const CDragDropManager* drag = GetDragDropManager();
    const VyLib::IntPos mouse = GetMousePos();
    // While the quantity question shows it holds the mouse: no goods are
    // hovered, so no board of theirs stands round the question.
    const bool asking = m_dialog && m_dialog->IsVisible();
    m_hoveredCell = (drag && drag->IsDragging()) || asking
                        ? -1
                        : m_grid.HitTest(mouse.x - m_absRect.left, mouse.y - m_absRect.top);
    CMainRole* hero = Hero();
    if (m_equipWindow && m_equipWindow->IsVisible()) {
        // The equipment under the mouse or being dragged in the item window; -1 tells the
        // equipment window to compare nothing.
        int32_t compared = -1;
        if (m_itemWindow && hero) {
            const int32_t slot = m_itemWindow->GetHoverOrDragSlot();
            const ItemData* item = hero->GetBagItem(slot);
            if (item && item->IsEquipment()) compared = hero->GetBagItemCode(slot);
        }
        m_equipWindow->SetComparedItem(compared);
        int32_t skill = -1;
        if (m_shelfType == kEquipSkillShelf && m_hoveredCell >= 0 && m_hoveredCell < GoodsCount()) {
            const ShopItem& entry = m_shop->shelves[size_t(m_selectedShelf)].items[size_t(m_hoveredCell)];
            // Sold-out skills, including those the hero already knows, are not offered for
            // comparison.
            if (entry.stock > 0) skill = entry.itemCode;
        }
        m_equipWindow->SetComparedEquipSkill(skill);
    }
    if (m_itemWindow && m_itemWindow->IsVisible()) {
        m_itemWindow->SetTargetHero(hero);
        const CVyWindowManager* manager = GetWindowManager();
        m_quickSell = manager && (manager->IsKeyDown(kLeftCtrl) || manager->IsKeyDown(kRightCtrl));
    }
}

void CGameShopWindow::OnPress(VyMouseEventArg* arg)
{
    // The shop hears the mouse outside itself too: presses there belong to
    // the windows beside it.
    if (!arg || !m_absRect.Contains(VyLib::IntPos(arg->x, arg->y))) return;
    arg->continueFlag = false;
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (!m_shop || m_selectedShelf < 0) return;
    const int32_t cell = m_grid.HitTest(arg->x - m_absRect.left, arg->y - m_absRect.top);
    if (cell < 0) return;
    // The grid gives a cell of the visible page; each scroll step adds one row of kColumns.
    // BuyGoods rejects an index past the goods, so empty cells need no test here.
    BuyGoods(cell + kColumns * m_scroll->GetPosition());
}

// Ends a drag over the shop. Only a drag from a bag slot is a sale; other sources are cancelled
// with the refusal sound.
void CGameShopWindow::OnRelease(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    if (!arg || !drag || !drag->IsDragging() || !m_absRect.Contains(VyLib::IntPos(arg->x, arg->y))) return;
    arg->continueFlag = false;
    if (drag->GetDragSource() == kDragBagSlot) {
        // The result of SellBagItem is handed back to the drag manager as the outcome of the drop.
        drag->Drop([this](int32_t slot, const CDragDropManager::SourceCallback&) { return SellBagItem(slot); });
        return;
    }
    drag->CancelDrag(true);
    PlayWindowSound(kRefusedDropSound);
}

// Closes on release inside the shop, whereas the side windows close it on press.
void CGameShopWindow::OnRightRelease(VyMouseEventArg* arg)
{
    if (!arg || !m_absRect.Contains(VyLib::IntPos(arg->x, arg->y))) return;
    arg->continueFlag = false;
    Close();
}

void CGameShopWindow::OnSideRightPress(VyMouseEventArg*)
{
    if (IsVisible()) Close();
}

// Paints the background and the icons of the selected shelf. Goods without a record or icon leave
// their cell empty, but keep their index so that presses still match.
void CGameShopWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(4);
    graphics->DrawImageByName("ShopWindowBack", m_absRect.left, m_absRect.top, 0xffffffff);
    const VyLib::IntPos size = UIPosition(kIconSize);
    for (int32_t i = 0; i < GoodsCount(); ++i) {
        const ShopItem& entry = m_shop->shelves[size_t(m_selectedShelf)].items[size_t(i)];
        int32_t iconId = -1;
        if (m_shelfType == kEquipSkillShelf) {
            if (const EquipSkillData* record = SkillRecord(entry.itemCode)) iconId = EquipSkillIcon(*record);
        } else if (const ItemData* item = Base(entry.itemCode)) {
            iconId = item->iconId;
        }
        const ImageRecord* icon = Icon(iconId);
        if (!icon) continue;
        const VyLib::IntPos at = m_grid.GetCellPos(i);
        const int32_t x = m_absRect.left + at.x, y = m_absRect.top + at.y;
        graphics->DrawImageStretched(icon, VyLib::IntRect(x, y, x + size.x, y + size.y),
                                     entry.stock < 1 ? kHalfTransparent : 0xffffffff);
    }
}

// Shows the information board beside the hovered goods. OnUpdate sets the hovered cell to -1
// during a drag or a quantity question, which keeps the board away then.
void CGameShopWindow::OnPaintBoard(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const CGameDataManager* data = Data();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    if (!graphics || !board || m_hoveredCell < 0 || m_hoveredCell >= GoodsCount()) return;
    const ShopItem& entry = m_shop->shelves[size_t(m_selectedShelf)].items[size_t(m_hoveredCell)];
    const VyLib::IntPos at = m_grid.GetCellPos(m_hoveredCell);
    const int32_t x = m_absRect.left + 40 + at.x, y = m_absRect.top + at.y;
    // Sold-out goods show no price.
    const float factor = entry.stock > 0 ? m_shop->buyFactor : 0.0f;
    // The board is drawn on layer 6 and the shop on layer 4; the layer is put back afterwards so
    // that later painting does not land on the board's layer.
    graphics->SetDrawLayer(6);
    if (m_shelfType == kEquipSkillShelf)
        board->ShowEquipSkill(entry.itemCode, SkillRecord(entry.itemCode), 1, 0, x, y, 0, factor, false);
    else
        board->ShowItem(Base(entry.itemCode), x, y, 0, factor, false);
    graphics->SetDrawLayer(4);
}
