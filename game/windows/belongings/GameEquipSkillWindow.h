// CGameEquipSkillWindow: the equipment-skill book. Every equipment skill the
// hero has learned, in three groups by the skill's kind, with its level;
// skills in an equipment-skill slot are drawn plainly, the others half
// transparent. A skill is dragged from the book (kDragEquipSkillBook) onto
// an equipment-skill slot, double-clicked into a free slot, or dragged out
// of a slot back onto the book to take it out.
//
// Book cells are numbered across the groups: group 0 cells 0..7, group 1
// cells 8..19, group 2 cells 20..27. Skills beyond a group's cells are not
// shown; a skill without a record at its level or of an unknown kind is
// skipped (both with a log line). The lists are rebuilt at every show.
// Created once per game by the game window's load step. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CMainRole;

class CGameEquipSkillWindow : public CVyWindow {
public:
    static constexpr int32_t kGroupCount = 3;
    static constexpr int32_t kGroupColumns[kGroupCount] = {2, 3, 2};
    static constexpr int32_t kGroupRows = 4;

    CGameEquipSkillWindow();
    ~CGameEquipSkillWindow() override;

    void OnUpdate(uint32_t time) override;

    // Relative to the window; -1 outside every group.
    int32_t CellAt(int32_t x, int32_t y) const;
    // -1 for a negative or empty cell.
    int32_t SkillAt(int32_t cell) const;
    // The dragged book code while a book drag is under way, else the
    // hovered skill; -1 none.
    int32_t GetHoverOrDragSkill() const;
    int32_t GetHoveredCell() const { return m_hoveredCell; }
    int32_t GetHoveredSkill() const { return m_hoveredSkill; }
    const std::vector<int32_t>& GetGroupList(int32_t group) const { return m_lists[group]; }
    // The cell's position relative to the window.
    VyLib::IntPos CellPosition(int32_t cell) const;
    // Refills the three lists from the hero's learned skills.
    void RebuildLists();

private:
    CMainRole* Hero() const;
    void HoverAt(int32_t x, int32_t y);
    void OnShowWindow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnMouseMoved(VyMouseEventArg* arg);
    void OnLeftPress(VyMouseEventArg* arg);
    void OnLeftRelease(VyMouseEventArg* arg);
    void OnDoubleClick(VyMouseEventArg* arg);
    // The group and the entry of a book cell; false for no cell.
    bool GroupEntry(int32_t cell, int32_t& group, int32_t& entry) const;

    CGridLayout m_grids[kGroupCount];
    int32_t m_hoveredCell = -1;
    int32_t m_hoveredSkill = -1;
    std::vector<int32_t> m_lists[kGroupCount];
};
