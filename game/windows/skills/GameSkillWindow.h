// CGameSkillWindow: the skill tree, one of the two skill pages of the main
// menu. Nineteen fixed slots, each for one skill code, show the hero's
// skill: its icon, level, lock and experience marks, or the level-1 record
// dimmed for a skill his levels list but he has not learned, or the
// unknown-skill picture. A small button per slot spends a skill point on
// it; it stands only while the hero has a point and can raise the skill.
// Hovering a slot or button shows the information board; a known skill
// dragged from its slot can be dropped on the HUD's hot keys and skill
// icons; a double click uses it.
//
// Placement comes from interface positions 430 + slot (slots), 470 (a
// slot's size), 471 (button offset), 472-474 (experience bar and frame
// offsets) and text styles 81 (level digits) and 83 (skill points).
// The window owns its buttons; the host is the caller's and outlives it.
// Main thread only.
#pragma once
#include <cstdint>
#include <set>

#include "engine/math/IntGeometry.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CSkillWindowHost;
struct SkillData;

class CGameSkillWindow : public CVyWindow {
public:
    static constexpr int32_t kSlotCount = 19;
    static constexpr int32_t kSlotSkills[kSlotCount] = {221, 203, 214, 205, 204, 220, 217, 206, 207, 209,
                                                        215, 218, 208, 211, 210, 219, 216, 212, 213};
    static constexpr int32_t kSkillDragKind = 6;
    static constexpr int32_t kFadeTime = 200;
    static constexpr uint32_t kDimmed = 0x7fffffff;

    explicit CGameSkillWindow(CSkillWindowHost* host);
    ~CGameSkillWindow() override;

    void OnUpdate(uint32_t time) override;

    // The slot under the point relative to the window; -1 for none.
    int32_t SlotAt(int32_t x, int32_t y) const;
    VyLib::IntRect GetSlotRect(int32_t slot) const;
    int32_t GetHoveredSlot() const { return m_hoveredSlot; }
    int32_t GetHoveredButton() const { return m_hoveredButton; }
    CButtonSubWindow* GetAddButton(int32_t slot) const;
    const std::set<int32_t>& GetLearnableSkills() const { return m_learnable; }
    // The record the slot shows (the hero's, or the dimmed level-1 record of
    // a learnable skill); null for the unknown-skill picture.
    const SkillData* GetShownRecord(int32_t slot, bool* dimmed = nullptr) const;

private:
    void OnPaint(VyEventArg* arg);
    void OnAfterChildrenPaint(VyEventArg* arg);
    void OnMouseMove(VyMouseEventArg* arg);
    void OnPress(VyMouseEventArg* arg);
    void OnRelease(VyMouseEventArg* arg);
    void OnDoubleClick(VyMouseEventArg* arg);
    void OnAddClick(VyEventArg* arg);
    void OnButtonHover(VyEventArg* arg);
    void OnButtonLeave(VyEventArg* arg);
    void DrawSlot(int32_t slot, int32_t x, int32_t y);
    int32_t ButtonSlot(const CVyWindow* window) const;
    // The slot under the last mouse point; -1 while a drag is under way.
    int32_t HoverFromMouse() const;
    void UpdateButtons();

    int32_t m_hoveredSlot = -1;
    int32_t m_hoveredButton = -1;
    VyLib::IntPos m_slotPositions[kSlotCount];
    CButtonSubWindow* m_addButtons[kSlotCount] = {};
    std::set<int32_t> m_learnable;
    CSkillWindowHost* m_host;
};
