// CGameSoulBindingWindow: binds a soul to an equipment item, and cancels a
// binding, which frees the soul only when a release item is given.
//
// Seven slots hold what the player put in, all taken out of the hero's
// bag, equipment or souls: 0 the item to bind, 1 the bind result (mirrors
// slot 0 while a soul waits in 5; holds the bound item after binding),
// 2 the item to free, 3 the release item, 4 the freed item (mirrors 2;
// holds the result after cancelling), 5 the soul to bind, 6 the freed soul
// (mirrors the soul of 2; holds it after cancelling, -1 when lost).
// Everything goes back to the hero when the window starts to hide (a
// page change fades it out: nothing of the hero's waits out the fade in a
// window a save cannot see) or is right-clicked. The hero's equipment
// cells take part in dragging.
//
// The window owns its buttons; it changes the hero only through its host
// and an item's soul through the game data. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/math/IntGeometry.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CSoulWindowHost;
struct ItemData;

class CGameSoulBindingWindow : public CVyWindow {
public:
    enum Slot : int32_t {
        kBindItem = 0, kBindResult, kUnbindItem, kReleaseItem, kUnbindResult, kBindSoul, kFreedSoul, kSlotCount
    };
    // Drag kinds begun or taken here.
    enum DragKind : int32_t {
        kInventoryDrag = 1, kHeroEquipDrag = 2, kSoulListDrag = 7, kItemSlotDrag = 8, kSoulSlotDrag = 9,
        kCompoundDrag = 14
    };
    static constexpr int32_t kItemSlots = 5, kSoulSlots = 2, kHeroCells = 5;

    explicit CGameSoulBindingWindow(CSoulWindowHost* host);
    ~CGameSoulBindingWindow() override;

    void OnUpdate(uint32_t time) override;

    // Fired with param = the item id, param2 = the soul code.
    EventHandlerList<VyEventArg> boundEvents;
    EventHandlerList<VyEventArg> unboundEvents;

    int32_t GetSlot(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? m_slots[slot] : -1; }
    // The slot the item goes to for a drop on `wanted` (-1: none under the
    // mouse); -1 when it does not fit.
    int32_t SlotForItem(const ItemData* item, int32_t wanted) const;
    // The hit test of a window-relative point: an item slot (0..4) in
    // `item`, a soul slot (0..1) in `soul`, or -(equipment slot) - 2 in both.
    void HitTest(int32_t x, int32_t y, int32_t& item, int32_t& soul) const;
    CButtonSubWindow* GetBindButton() const { return m_bindButton; }
    CButtonSubWindow* GetCancelButton() const { return m_cancelButton; }
    // The screen centre of item slot i, soul slot j, hero equipment cell s.
    VyLib::IntPos ItemSlotCentre(int32_t i) const;
    VyLib::IntPos SoulSlotCentre(int32_t j) const;
    VyLib::IntPos HeroCellCentre(int32_t s) const;
    // Whether the soul would be lost by cancelling now (the lock shows).
    bool IsSoulAtRisk() const;

    // Drops (the drag-and-drop manager's value query given); true when
    // something changed.
    bool DropItem(int32_t kind, int32_t value, int32_t item, int32_t soul,
                  const std::function<int32_t(int32_t)>& query);
    bool DropSoul(int32_t kind, int32_t value, const std::function<int32_t(int32_t)>& query);

private:
    void OnPaint(VyEventArg* arg);
    void OnAfterSubWndPaint(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnRightRelease(VyMouseEventArg* arg);
    void OnBindClick(VyEventArg* arg);
    void OnCancelClick(VyEventArg* arg);
    void RefreshButtonsAndMirrors();
    bool PlaceItem(int32_t slot, int32_t itemId);
    bool SoulFits(int32_t soul) const;
    int32_t TakeItemSlot(int32_t slot);
    int32_t TakeSoulSlot(int32_t slot);
    void EmptyBindItems();
    void EmptyBindSoul();
    void EmptyUnbindItems();
    void EmptyReleaseItem();
    void EmptyAll();
    bool EquipFromWindow(int32_t itemId, int32_t fromSlot);

    CSoulWindowHost* m_host;
    CButtonSubWindow* m_bindButton = nullptr;
    CButtonSubWindow* m_cancelButton = nullptr;
    int32_t m_slots[kSlotCount] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t m_hoverItem = -1;
    int32_t m_hoverSoul = -1;
    VyLib::IntPos m_itemSlotPos[kItemSlots];
    VyLib::IntPos m_soulSlotPos[kSoulSlots];
};
