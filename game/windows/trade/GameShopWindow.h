// CGameShopWindow: one shop's goods for the hero to buy and the place the
// hero's items are sold. A shop (code and the hero's level) is a record of
// the game data with up to two shelves shown behind two tab buttons; the
// selected shelf's first forty goods fill an 8 x 5 grid. A press on goods
// opens the quantity dialog to buy; items dragged from the inventory (or
// Ctrl-clicked there) are sold. While the shop is open the inventory and
// the equipment window stand beside it and the game clock stands still.
//
// Buying and selling are transactions: the hero pays only for the goods he
// received and is paid only for the items that left his bag; stock falls
// by what was sold (goods whose data stock is 999 never run out).
//
// Placement comes from interface positions 400 to 411. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CGameEquipWindow;
class CGameItemWindow;
class CQuantityConfirmSubWindow;
class CScrollBarSubWindow;
struct EquipSkillData;
struct ShopData;

class CGameShopWindow : public CVyWindow {
public:
    static constexpr int32_t kTabCount = 2;
    static constexpr int32_t kColumns = 8;
    static constexpr int32_t kRows = 5;
    static constexpr int32_t kEquipSkillShelf = 4;
    static constexpr int32_t kEndlessStock = 999;
    static constexpr int32_t kFadeTime = 200;
    enum Purpose : int32_t { kNoPurpose = 0, kBuying = 1, kSelling = 2 };

    CGameShopWindow();
    ~CGameShopWindow() override;

    bool OpenShop(int32_t shopCode);
    void Close();
    void SetEquipWindow(CGameEquipWindow* window);
    void SetItemWindow(CGameItemWindow* window);
    void SetContext(CQuantityConfirmSubWindow* dialog) { m_dialog = dialog; }
    // How the shop reads and sets whether the game's interface is shown.
    void SetInterfaceHooks(std::function<bool()> isShown, std::function<void(bool, float)> setShown)
    {
        m_isUIShown = std::move(isShown);
        m_setUIShown = std::move(setShown);
    }
    bool SellBagItem(int32_t bagSlot);
    bool IsQuickSellKeyDown() const { return m_quickSell; }
    void OnUpdate(uint32_t time) override;

    // Opens the quantity dialog for goods g of the selected shelf; false
    // (sound 3063) when the hero cannot pay for one.
    bool BuyGoods(int32_t goods);
    // The dialog's answer.
    void OnDialogResult(VyEventArg* arg);
    void SelectShelf(int32_t tab);
    // Price of one unit of goods g of the selected shelf.
    int32_t UnitPrice(int32_t goods) const;

    int32_t GetShopCode() const { return m_shopCode; }
    const ShopData* GetShopData() const { return m_shop; }
    int32_t GetSelectedShelf() const { return m_selectedShelf; }
    int32_t GetShelfType() const { return m_shelfType; }
    int32_t GetPurpose() const { return m_purpose; }
    // The shelf index tab t shows, -1 none.
    int32_t GetTabShelf(int32_t tab) const { return tab >= 0 && tab < kTabCount ? m_tabShelves[size_t(tab)] : -1; }
    CButtonSubWindow* GetTab(int32_t tab) const { return m_tabs[size_t(tab)]; }
    CButtonSubWindow* GetCloseButton() const { return m_closeButton; }
    const CGridLayout& GetGrid() const { return m_grid; }
    CQuantityConfirmSubWindow* GetDialog() const { return m_dialog; }
    CGameItemWindow* GetItemWindow() const { return m_itemWindow; }

    // The fields of an equipment-skill record the shop shows.
    static int32_t EquipSkillPrice(const EquipSkillData& record);
    static int32_t EquipSkillIcon(const EquipSkillData& record);

private:
    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnPaintBoard(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);
    void OnSideRightPress(VyMouseEventArg* arg);
    void OnClick(VyEventArg* arg);
    // The note says why the count stops at `high` (empty for none).
    void ShowDialog(int32_t low, int32_t high, int32_t ref, int32_t price, int32_t quantityStyle, int32_t totalStyle,
                    const std::string& note);
    void BindDialog(bool bind);
    int32_t GoodsCount() const;

    CGridLayout m_grid;
    CScrollBarSubWindow* m_scroll = nullptr;   // children, owned by the tree
    CGameEquipWindow* m_equipWindow = nullptr;
    CGameItemWindow* m_itemWindow = nullptr;
    CQuantityConfirmSubWindow* m_dialog = nullptr;
    CQuantityConfirmSubWindow* m_boundDialog = nullptr;
    ShopData* m_shop = nullptr;
    int32_t m_shopCode = -1;
    int32_t m_shelfType = 0;
    int32_t m_selectedShelf = -1;
    int32_t m_selectedTab = -1;
    std::array<CButtonSubWindow*, kTabCount> m_tabs{};
    std::array<int32_t, kTabCount> m_tabShelves{{-1, -1}};
    CButtonSubWindow* m_closeButton = nullptr;
    int32_t m_hoveredCell = -1;
    std::function<bool()> m_isUIShown;
    std::function<void(bool, float)> m_setUIShown;
    bool m_uiWasShown = true;
    int32_t m_purpose = kNoPurpose;
    bool m_quickSell = false;
};
