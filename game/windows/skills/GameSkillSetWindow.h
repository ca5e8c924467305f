// CGameSkillSetWindow: the second skill page of the main menu. It lists the
// hero's combo skills (the skills that gain experience by use) on two tabs,
// sword (codes below 85) and palm (85 and above), one row of six cells:
// each with its icon (full colour while bound to a mouse button, dimmed
// otherwise), its experience bar and its level; hovering a cell shows the
// information board.
//
// The row holds six cells whatever the hero knows: skills of a tab beyond
// the sixth are not shown (and logged once per opening).
//
// Placement comes from interface positions 372 (a cell's hover size), 373
// (the row's corner), 374 (a cell's size), 377 and 378 (the experience
// bar's corners in a cell) and text style 85 (the level). The window owns
// its two tab buttons; the host is the caller's. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CSkillWindowHost;
struct SkillData;

class CGameSkillSetWindow : public CVyWindow {
public:
    enum Tab : int32_t { kSwordTab = 0, kPalmTab = 1 };
    static constexpr int32_t kCellCount = 6;
    static constexpr int32_t kFirstPalmSkill = 85;
    static constexpr int32_t kComboCase = 10;
    static constexpr uint32_t kDimmed = 0x7fffffff;

    explicit CGameSkillSetWindow(CSkillWindowHost* host);
    ~CGameSkillSetWindow() override;

    void OnUpdate(uint32_t time) override;

    void SelectTab(int32_t tab);
    int32_t GetTab() const { return m_tab; }
    const std::vector<int32_t>& GetListedSkills() const { return m_listed; }
    // The skills of the current tab in the cells, in list order (at most
    // six).
    std::vector<int32_t> GetTabSkills() const;
    int32_t GetHoveredCell() const { return m_hoveredCell; }
    const CGridLayout& GetGrid() const { return m_grid; }
    CButtonSubWindow* GetSwordButton() const { return m_swordButton; }
    CButtonSubWindow* GetPalmButton() const { return m_palmButton; }

private:
    void OnShowWindow(VyEventArg* arg);
    void OnPaint(VyEventArg* arg);
    void OnMouseMove(VyMouseEventArg* arg);
    void OnCancelDrag(VyMouseEventArg* arg);
    void OnTabClick(VyEventArg* arg);
    int32_t HoverFromMouse() const;
    void DrawCell(int32_t cell, int32_t skill);

    CGridLayout m_grid;
    int32_t m_hoveredCell = -1;
    std::vector<int32_t> m_listed;
    CButtonSubWindow* m_swordButton = nullptr;
    CButtonSubWindow* m_palmButton = nullptr;
    int32_t m_tab = kSwordTab;
    CSkillWindowHost* m_host;
};
