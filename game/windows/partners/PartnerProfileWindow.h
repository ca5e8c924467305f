// CPartnerProfileWindow: the partners page's profile of the partner the
// list shows: head, name, level, experience, attributes, the two equipment
// slots (5 and 6) and the active buffs. Items dragged from the inventory
// are worn or used by the partner; the two slots' items trade places when
// one is dragged onto the other. With a preview item the attributes that
// would change show their difference.
//
// It reads and changes the partner only through its host. Main thread only.
#pragma once
#include <cstdint>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CPartnerWindowHost;

class CPartnerProfileWindow : public CVyWindow {
public:
    static constexpr int32_t kInventoryDrag = 1, kPartnerEquipDrag = 3;

    explicit CPartnerProfileWindow(CPartnerWindowHost* host);
    ~CPartnerProfileWindow() override;

    void OnUpdate(uint32_t time) override;

    // The role id shown, -1 for none.
    void SetPartner(int32_t roleId) { m_partner = roleId; }
    int32_t GetPartner() const { return m_partner; }
    // Kept only for an item worn in the partner's slots (equipment kind 11).
    void SetPreviewItem(int32_t itemId);
    int32_t GetPreviewItem() const { return m_previewItem; }
    int32_t GetHoveredSlot() const { return m_hoveredSlot; }
    // Equipment slot 5 or 6 under the screen point, -1 for none.
    int32_t SlotAt(int32_t x, int32_t y) const;
    // What a drop of that kind and value on the slot does (sounds included).
    bool DropOn(int32_t kind, int32_t value, int32_t slot);

private:
    void OnPaint(VyEventArg* arg);
    void OnAfterSubWndPaint(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnMove(VyMouseEventArg* arg);

    CPartnerWindowHost* m_host;
    CGridLayout m_grid;
    int32_t m_hoveredSlot = -1;
    int32_t m_previewItem = -1;
    int32_t m_partner = -1;
};
