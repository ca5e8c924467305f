// CGameItemWindow: the hero's bag as a grid of item icons, eight columns by
// five visible rows with a scroll bar, five filter tabs (All, Equip, Minor,
// Medi, Mission), a sort button and the hero's money. Items are dragged
// between cells (kDragBagSlot), onto other windows and onto the drop zone,
// which throws them on the ground beside the hero; a double click uses or
// equips an item; the hovered item shows on the information board.
//
// The bag and every operation on it belong to the hero; the window lists
// bag slot indices and calls those operations. Equipment and usable items
// go to the target hero or the target partner (at most one is set): the
// page frame, the shop and the compose shop set the target every frame
// while they show the window. The shop also sets the price factor the
// board shows prices with, adds its close handler to rButtonPressEvent, and
// hands a quick-sell callback that a left press tries first.
//
// Created once per game by the game window's load step. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CMainRole;
class CPartnerRole;
class CScrollBarSubWindow;
struct BagEntry;

class CGameItemWindow : public CVyWindow {
public:
    enum Tab : int32_t { kAllTab = 0, kEquipTab, kMinorTab, kMediTab, kMissionTab, kTabCount };
    static constexpr int32_t kColumns = 8;
    static constexpr int32_t kVisibleRows = 5;
    static constexpr int32_t kVisibleCells = kColumns * kVisibleRows;
    static constexpr float kNoPrice = -1.0f;

    CGameItemWindow();
    ~CGameItemWindow() override;

    void OnUpdate(uint32_t time) override;

    void SetTargetHero(CMainRole* hero);
    void SetTargetPartner(CPartnerRole* partner);
    CMainRole* GetTargetHero() const { return m_targetHero; }
    CPartnerRole* GetTargetPartner() const { return m_targetPartner; }
    void SetPriceFactor(float factor) { m_priceFactor = factor; }
    float GetPriceFactor() const { return m_priceFactor; }
    // Called with the pressed bag slot while a shop sells on a quick-sell
    // press; true when the slot was sold (then no drag starts).
    void SetQuickSell(std::function<bool(int32_t)> sell) { m_quickSell = std::move(sell); }

    // The dragged bag slot while a bag drag is under way, else the hovered
    // slot; -1 none.
    int32_t GetHoverOrDragSlot() const;
    int32_t GetHoveredSlot() const { return m_hoveredSlot; }
    // The bag slot shown under the screen point; -1 outside the grid or
    // beyond the shown slots.
    int32_t SlotAt(int32_t x, int32_t y) const;

    void SelectTab(int32_t tab);
    int32_t GetCurrentTab() const { return m_tab; }
    void RebuildList();
    void UpdateScrollRange();
    const std::vector<int32_t>& GetShownSlots() const { return m_shown; }
    int32_t GetScrollPosition() const;
    int32_t GetScrollMaximum() const { return m_scrollMaximum; }

    CScrollBarSubWindow* GetScrollBar() const { return m_scrollBar; }
    CButtonSubWindow* GetTabButton(int32_t tab) const { return tab >= 0 && tab < kTabCount ? m_tabs[tab] : nullptr; }
    CButtonSubWindow* GetSortButton() const { return m_sortButton; }
    const VyLib::IntRect& GetDropZone() const { return m_dropZone; }
    const CGridLayout& GetGrid() const { return m_grid; }

    // The number of cells the All tab shows: whole rows up to the row of
    // the last non-empty slot (-1 none), at least five rows, never more
    // than the bag has slots.
    static int32_t AllTabCellCount(int32_t bagSize, int32_t lastItemSlot);
    // The sort's order: empty slots last, the rest by base code.
    static bool SortsBefore(const BagEntry& a, const BagEntry& b);

private:
    CMainRole* Hero() const;
    void OnShowWindow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnAfterChildrenPaint(VyEventArg* arg);
    void OnMouseMoved(VyMouseEventArg* arg);
    void OnLeftPress(VyMouseEventArg* arg);
    void OnLeftRelease(VyMouseEventArg* arg);
    void OnDoubleClick(VyMouseEventArg* arg);
    void OnButtonClick(VyEventArg* arg);
    int32_t DragValue(int32_t slot) const;
    // The item id thrown on the ground for the drag, -1 none.
    int32_t TakeForGround(int32_t code, int32_t value, const std::function<int32_t(int32_t)>& query);
    bool DropOnGround(int32_t code, int32_t value, const std::function<int32_t(int32_t)>& query);
    bool DropOnCell(int32_t code, int32_t value, int32_t target, const std::function<int32_t(int32_t)>& query);
    void UseOrEquip(int32_t slot);
    bool IsShown(int32_t slot) const;

    CGridLayout m_grid;
    CScrollBarSubWindow* m_scrollBar = nullptr;
    VyLib::IntRect m_dropZone;
    int32_t m_hoveredSlot = -1;
    CButtonSubWindow* m_sortButton = nullptr;
    CButtonSubWindow* m_tabs[kTabCount] = {};
    int32_t m_tab = kAllTab;
    std::vector<int32_t> m_shown;
    int32_t m_scrollMaximum = 0;
    int32_t m_seenRefresh = 0;
    CMainRole* m_targetHero = nullptr;
    CPartnerRole* m_targetPartner = nullptr;
    float m_priceFactor = kNoPrice;
    std::function<bool(int32_t)> m_quickSell;
};
