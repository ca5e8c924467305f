// CComposeShopWindow and CComposeWindow: composing two pieces of equipment
// into one. The compose shop holds the inputs (the first piece, the second
// piece and a catalyst, all taken out of the hero's bag or equipment while
// they lie there) beside the inventory and the equipment window; its
// compose button opens the compose dialog, where the effect rows of both
// pieces are dragged into the result, which is a copy of the second piece
// with the rows the player picked and as many rows as the second piece
// plus the catalyst's extra rows (at most ten).
//
// Composing is one transaction: the new item is stored and handed to the
// hero before the inputs are destroyed; when either step fails the new
// item is dropped and the inputs stay in the shop (and go back to the hero
// when the shop closes).
//
// Slots, rows and icons are placed relative to their window, so they line
// up on any screen size. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/math/IntGeometry.h"
#include "game/data/ItemData.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CComposeWindow;
class CGameEquipWindow;
class CGameItemWindow;

class CComposeShopWindow : public CVyWindow {
public:
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kSlotSize = 36;
    static constexpr int32_t kFadeTime = 200;

    CComposeShopWindow();
    ~CComposeShopWindow() override;

    void SetEquipWindow(CGameEquipWindow* window);
    void SetItemWindow(CGameItemWindow* window);
    void SetComposeWindow(CComposeWindow* window) { m_dialog = window; }
    // How the shop reads and sets whether the game's interface (HUD, minimap,
    // main menu) is shown; the game window hands them over.
    void SetInterfaceHooks(std::function<bool()> isShown, std::function<void(bool, float)> setShown)
    {
        m_isUIShown = std::move(isShown);
        m_setUIShown = std::move(setShown);
    }
    void Close();
    void ReturnItems();
    void Reset();
    // The slot under a screen point, -1 none.
    int32_t SlotAt(int32_t x, int32_t y) const;
    // The slot's rectangle on the screen.
    VyLib::IntRect SlotRect(int32_t slot) const;
    // Puts the item into the slot under the last mouse position when it fits.
    bool AddToSlot(int32_t itemId);
    bool AddToSlotAt(int32_t itemId, int32_t slot);
    // Takes the piece the hero wears in the equipment slot into the input
    // slot when it fits there; it goes back to that equipment slot (while it
    // stays empty) when the shop gives its inputs back.
    bool TakeWornPiece(int32_t equipSlot, int32_t slot);
    // Enabled when both pieces are of one equip kind and a catalyst lies there.
    void UpdateComposeButton();
    // Opens the dialog with the three inputs (the compose button).
    void StartCompose();

    void OnUpdate(uint32_t time) override;

    int32_t GetSlotItem(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? m_slots[size_t(slot)] : -1; }
    // Forgets the catalyst that a successful compose used up.
    void UseUpCatalyst();
    CButtonSubWindow* GetComposeButton() const { return m_composeButton; }
    CButtonSubWindow* GetCloseButton() const { return m_closeButton; }

private:
    int32_t DragSourceValue(int32_t itemId);
    void OnShow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnAfterPaint(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);
    void OnSideRightPress(VyMouseEventArg* arg);
    void OnClick(VyEventArg* arg);
    void ShowSides(bool show, int32_t fade);
    // Slots whose item is gone (used up or destroyed) become empty.
    void ForgetGoneItems();

    CGameEquipWindow* m_equipWindow = nullptr;
    CGameItemWindow* m_itemWindow = nullptr;
    CComposeWindow* m_dialog = nullptr;
    CButtonSubWindow* m_composeButton = nullptr;   // children, owned by the tree
    CButtonSubWindow* m_closeButton = nullptr;
    std::function<bool()> m_isUIShown;
    std::function<void(bool, float)> m_setUIShown;
    bool m_uiWasShown = false;
    // Open from the script's show to the close: the shop hides and shows
    // itself around the dialog in between.
    bool m_open = false;
    std::array<int32_t, kSlotCount> m_slots{{-1, -1, -1}};
    // The hero's equipment slot each input was taken off, -1 from the bag.
    std::array<int32_t, kSlotCount> m_wornIn{{-1, -1, -1}};
};

class CComposeWindow : public CVyWindow {
public:
    static constexpr int32_t kSourceRows = 20;
    static constexpr int32_t kRowsPerColumn = 10;
    static constexpr int32_t kMostEffects = 11;
    static constexpr int32_t kRowWidth = 168;
    static constexpr int32_t kRowHeight = 36;
    static constexpr int32_t kRowStep = 37;
    static constexpr int32_t kEmptyEffect = 99;

    CComposeWindow();
    ~CComposeWindow() override;

    // {item record (null), new item id, 0, icon id} after a compose.
    EventHandlerList<VyEventArg> resultEvent;

    void SetComposeShop(CComposeShopWindow* shop) { m_shop = shop; }
    void SetSources(int32_t firstId, int32_t secondId, int32_t extraRows);
    // The source row under a window-relative point, -1 none.
    int32_t RowAt(int32_t x, int32_t y) const;
    // The result row under a window-relative point, -1 none.
    int32_t ResultRowAt(int32_t x, int32_t y) const;
    // Places a source row into a result row (what a drop does).
    bool PlaceRow(int32_t sourceRow, int32_t resultRow);
    // The new item id, -1 when nothing was made (the inputs are untouched then).
    int32_t Compose();
    void Reset();
    // The OK and Cancel buttons.
    void Confirm();
    void Cancel();

    const ItemData& GetResult() const { return m_result; }
    const std::map<int32_t, int32_t>& GetPlacements() const { return m_placements; }
    // The effect a source row shows, null for none.
    const ItemEffectRow* SourceEffect(int32_t row) const;
    VyLib::IntPos RowPosition(int32_t row) const { return m_rowPositions[size_t(row)]; }
    int32_t ResultRowCount() const;

    // Window-relative layout.
    static int32_t ColumnX(int32_t column);
    static int32_t RowY(int32_t row);
    static VyLib::IntPos HomeOf(int32_t sourceRow);

private:
    void OnShow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnAfterPaint(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnButton(VyEventArg* arg);

    CComposeShopWindow* m_shop = nullptr;
    std::array<VyLib::IntPos, kSourceRows> m_rowPositions{};
    ItemData m_first;
    ItemData m_second;
    bool m_hasSources = false;
    int32_t m_firstId = -1;
    int32_t m_secondId = -1;
    ItemData m_result;
    int32_t m_draggedRow = -1;
    int32_t m_extraRows = 0;
    std::map<int32_t, int32_t> m_placements;
};
