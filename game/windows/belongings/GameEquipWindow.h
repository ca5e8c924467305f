// CGameEquipWindow: the hero's character page. The seven equipment slots and
// the two equipment-skill slots as icons, a turning 3-D view of the hero,
// the name title in use, level, experience, ability points with five
// buttons that spend them on the base attributes, the base and derived
// attributes, and what a hovered item or equipment skill would change.
// Items and skills are dragged onto and off the slots (kDragEquipSlot,
// kDragEquipSkillSlot); a click on a weapon cell makes it the active one.
//
// Window slots: 0 and 1 the weapons, 2..6 the other equipment, 7 and 8 the
// equipment-skill slots 0 and 1. The second weapon (slot 1) stands in the
// first column's otherwise unused fifth cell, so it can be dragged and
// clicked to make it the active weapon; the weapon not in use is dimmed.
//
// The layout comes from the file under the resource key "EquipmentWndXML".
// The page frame and the shop set the compared values every frame while
// the window is visible, and the shop adds its close handler to
// rButtonPressEvent. Created once per game by the game window's load step.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "game/data/GameDataRecords.h"
#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CMainRole;
struct RoleData;

class CGameEquipWindow : public CVyWindow {
public:
    static constexpr int32_t kSlotCount = 9;
    static constexpr int32_t kFirstSkillSlot = 7;
    static constexpr int32_t kAddPointButtons = 5;
    // Row k of the page shows (and button k raises) this base attribute.
    static constexpr int32_t kAttributeOfRow[kAddPointButtons] = {0, 2, 4, 3, 1};

    CGameEquipWindow();
    ~CGameEquipWindow() override;

    void OnUpdate(uint32_t time) override;

    void SetComparedItem(int32_t itemId) { m_comparedItem = itemId; }
    void SetComparedEquipSkill(int32_t bookCode) { m_comparedSkill = bookCode; }
    int32_t GetComparedItem() const { return m_comparedItem; }
    int32_t GetComparedEquipSkill() const { return m_comparedSkill; }

    // The window slot whose icon rectangle holds the screen point; -1 none.
    int32_t SlotAt(int32_t x, int32_t y) const;
    int32_t GetHoveredSlot() const { return m_hoveredSlot; }
    // The icon rectangle of a window slot relative to the window; empty for
    // a slot without a cell.
    VyLib::IntRect SlotRect(int32_t slot) const;
    // The value query of this window's drags.
    int32_t DragValue(int32_t value) const;

    CButtonSubWindow* GetRotateButton(bool left) const { return left ? m_rotateLeft : m_rotateRight; }
    CButtonSubWindow* GetAddPointButton(int32_t k) const
    {
        return k >= 0 && k < kAddPointButtons ? m_addPoint[k] : nullptr;
    }
    bool IsPreviewTilted() const { return m_previewTilted; }

private:
    CMainRole* Hero() const;
    void OnShowWindow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnAfterChildrenPaint(VyEventArg* arg);
    void OnMouseMoved(VyMouseEventArg* arg);
    void OnLeftPress(VyMouseEventArg* arg);
    void OnLeftRelease(VyMouseEventArg* arg);
    void OnButtonClick(VyEventArg* arg);
    void RefreshAddPointButtons();
    bool DropOnSlot(int32_t code, int32_t value, int32_t slot, const std::function<int32_t(int32_t)>& query);
    void DrawAttributes(const CMainRole& hero);
    void DrawComparison(CMainRole& hero);
    void DrawStates(const CMainRole& hero);
    const CGridLayout* CellOf(int32_t slot, int32_t& cell) const;

    CButtonSubWindow* m_rotateLeft = nullptr;
    CButtonSubWindow* m_rotateRight = nullptr;
    CButtonSubWindow* m_addPoint[kAddPointButtons] = {};
    CGridLayout m_grids[3];
    int32_t m_hoveredSlot = -1;
    bool m_previewTilted = false;
    int32_t m_comparedItem = -1;
    int32_t m_comparedSkill = -1;
    // The compared attributes as last worked out. Working them out puts the
    // piece on the hero and recalculates him twice through the formula
    // script, so it is done again only when what is compared, the hero's
    // own attributes or his equipment change, not every frame.
    struct Comparison {
        int32_t item = -1;
        int32_t skill = -1;
        int32_t slot = -1;
        std::vector<int32_t> key;
        RoleData preview;
    };
    Comparison m_comparison;
    std::vector<int32_t> m_comparisonKey;
};
