/*
 * Shows the hero's combo skills as a row of cells, filtered by the chosen tab. The show event
 * takes a snapshot of the matching skill codes into m_listed and selects the sword tab;
 * GetTabSkills cuts that list down to the current tab's cells whenever it is needed. Painting asks
 * the host for each skill's record, level and experience, so those stay current while the list
 * itself waits for the next show event. The hovered cell is worked out from the mouse on moves and
 * updates, and OnPaint uses it to place the information board. Drags are neither started nor
 * accepted here.
 */
#include "game/windows/skills/GameSkillSetWindow.h"

#include <string>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameDataRecords.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/skills/SkillWindowHost.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"

namespace {

constexpr int32_t kTabSound = 3027;
constexpr int32_t kHoverSize = 372, kRowCorner = 373, kCellSize = 374, kExpFrom = 377, kExpTo = 378;
constexpr int32_t kLevelStyle = 85;
constexpr uint32_t kWhite = 0xffffffff;

VyLib::IntPos Plus(const VyLib::IntPos& a, const VyLib::IntPos& b) { return VyLib::IntPos(a.x + b.x, a.y + b.y); }

// All three button states get the same picture, so a tab's look tells whether it is selected and
// does not change under the mouse.
void SetFaces(CButtonSubWindow* button, const char* image)
{
    for (int32_t state : {CButtonSubWindow::kNormal, CButtonSubWindow::kHover, CButtonSubWindow::kDown})
        button->SetStateImage(state, image, "Default");
}

} // namespace

CGameSkillSetWindow::CGameSkillSetWindow(CSkillWindowHost* host) : m_host(host)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("SkillSetWindowBack") : nullptr;
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);
    const VyLib::IntPos corner = UIPosition(kRowCorner), cell = UIPosition(kCellSize);
    // One row of cells, positioned relative to the window; drawing adds the window's corner.
    m_grid.Init(corner.x, corner.y, kCellCount, 1, cell.x, cell.y, true);
    m_listed.reserve(kCellCount);
    // The tabs hang off the row's corner, so moving the row moves them too. With the corner at
    // (100, 80) the sword tab is at (49, 55) and the palm tab at (49, 95).
    const VyLib::IntPos sword = Plus(corner, VyLib::IntPos(-51, -25)), palm = Plus(corner, VyLib::IntPos(-51, 15));
    m_swordButton = new CButtonSubWindow("m_SwordSkillBtn", "SwordSkill", "SwordSkill", "SwordSkillDown", sword.x,
                                         sword.y, true, "Default");
    m_palmButton = new CButtonSubWindow("m_SwordSkillBtn", "PalmSkill", "PalmSkill", "PalmSkillDown", palm.x, palm.y,
                                        true, "Default");
    for (CButtonSubWindow* button : {m_swordButton, m_palmButton}) {
        AddChild(button, false);
        AddEventHandler(button->buttonClickEvent, this, &CGameSkillSetWindow::OnTabClick);
    }
    AddEventHandler(showEvent, this, &CGameSkillSetWindow::OnShowWindow);
    AddEventHandler(paintEvent, this, &CGameSkillSetWindow::OnPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CGameSkillSetWindow::OnMouseMove);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameSkillSetWindow::OnCancelDrag);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameSkillSetWindow::OnCancelDrag);
    AddMouseEventHandler(doubleClickEvent, this, &CGameSkillSetWindow::OnCancelDrag);
}

// The buttons were created here with new, so each is taken out of the child list before it is
// deleted; otherwise the list would keep a dangling pointer.
CGameSkillSetWindow::~CGameSkillSetWindow()
{
    for (CButtonSubWindow* button : {m_swordButton, m_palmButton}) {
        RemoveChild(button);
        delete button;
    }
}

// Values other than the two tabs are ignored and the current tab stays. The selected tab wears its
// Down picture and the other its plain one.
void CGameSkillSetWindow::SelectTab(int32_t tab)
{
    if (tab != kSwordTab && tab != kPalmTab) return;
    m_tab = tab;
    SetFaces(m_swordButton, tab == kSwordTab ? "SwordSkillDown" : "SwordSkill");
    SetFaces(m_palmButton, tab == kPalmTab ? "PalmSkillDown" : "PalmSkill");
}

std::vector<int32_t> CGameSkillSetWindow::GetTabSkills() const
{
    std::vector<int32_t> shown;
    for (const int32_t code : m_listed) {
        // Keeps a code when its side of the boundary matches the tab. On the palm tab 85 is kept
        // and 84 skipped; on the sword tab it is the other way round.
        if ((code >= kFirstPalmSkill) != (m_tab == kPalmTab)) continue;
        // One row of cells: what does not fit is not shown.
        if (static_cast<int32_t>(shown.size()) == kCellCount) break;
        shown.push_back(code);
    }
    return shown;
}

// Rebuilds the list from the host. A skill learnt while the window is open is therefore not listed
// until the next show event.
void CGameSkillSetWindow::OnShowWindow(VyEventArg*)
{
    m_hoveredCell = -1;
    m_listed.clear();
    if (m_host)
        for (const int32_t code : m_host->GetKnownSkills()) {
            const SkillData* record = m_host->GetHeroSkill(code);
            // A known code without a hero record is left out, as is a skill of any other case.
            if (record && record->skillCase == kComboCase) m_listed.push_back(code);
        }
    int32_t counts[2] = {0, 0};
    // The tab values 0 and 1 serve as indexes into counts, so the Tab enum must keep them.
    for (const int32_t code : m_listed) ++counts[code >= kFirstPalmSkill ? kPalmTab : kSwordTab];
    for (int32_t tab : {kSwordTab, kPalmTab})
        if (counts[tab] > kCellCount)
            LogLine("Skill sets: %d %s skills, the row shows the first %d", counts[tab],
                    tab == kSwordTab ? "sword" : "palm", kCellCount);
    // Each opening starts on the sword tab, whatever was chosen last time. This also sets the
    // button pictures, which the constructor leaves unselected.
    SelectTab(kSwordTab);
}

// Returns the cell under the mouse, or -1 during a drag or off the cells. The cell may be one
// without a skill, so users must compare it with the number of skills shown.
int32_t CGameSkillSetWindow::HoverFromMouse() const
{
    const CDragDropManager* drag = GetDragDropManager();
    if (drag && drag->IsDragging()) return -1;
    const VyLib::IntPos mouse = GetMousePos();
    const int32_t x = mouse.x - m_absRect.left, y = mouse.y - m_absRect.top;
    const int32_t cell = m_grid.HitTest(x, y);
    if (cell < 0) return -1;
    const VyLib::IntPos at = m_grid.GetCellPos(cell), size = UIPosition(kHoverSize);
    // The grid finds the cell and the hover size then trims its right and bottom, leaving out the
    // gap to the next cell. With a cell at x 60 and a hover width of 32, x must be below 92.
    return x < at.x + size.x && y < at.y + size.y ? cell : -1;
}

void CGameSkillSetWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    // Repeated on each update because the window or the drag state can change while the mouse
    // stands still.
    m_hoveredCell = HoverFromMouse();
}

void CGameSkillSetWindow::OnMouseMove(VyMouseEventArg*) { m_hoveredCell = HoverFromMouse(); }

// Serves press, release and double click alike: any of them on this page ends a running drag
// without a drop.
void CGameSkillSetWindow::OnCancelDrag(VyMouseEventArg*)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
}

void CGameSkillSetWindow::OnTabClick(VyEventArg* arg)
{
    if (!arg) return;
    PlayWindowSound(kTabSound);
    // The sender tells the tabs apart: anything but the palm button selects the sword tab.
    SelectTab(arg->window == m_palmButton ? kPalmTab : kSwordTab);
}

// Relies on OnPaint having checked the graphics manager and the host; neither is tested again
// here.
void CGameSkillSetWindow::DrawCell(int32_t cell, int32_t skill)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const SkillData* record = m_host->GetHeroSkill(skill);
    if (!record) return;
    const VyLib::IntPos at = Plus(m_grid.GetCellPos(cell), VyLib::IntPos(m_absRect.left, m_absRect.top));
    const bool bound = skill == m_host->GetLeftSkill() || skill == m_host->GetRightSkill();
    const CGameConfig* config = GetGameConfig();
    // A missing icon skips only the picture; the experience bar and the level are still drawn.
    if (const ImageRecord* icon = config && record->iconId >= 0 ? config->GetIconImage(record->iconId) : nullptr)
        graphics->DrawImageStretched(
            icon, VyLib::IntRect(at.x, at.y, at.x + m_grid.GetCellWidth(), at.y + m_grid.GetCellHeight()),
            bound ? kWhite : kDimmed);
    int32_t target = record->skillParams[2], exp = m_host->GetSkillExp(skill);
    // A skill without a positive target gets 1 of 1, a full bar, which also keeps zero from being
    // used as the whole. Otherwise 30 experience towards a target of 120 is passed on as 30 of
    // 120.
    if (target < 1) target = exp = 1;
    DrawImageClipped(Plus(at, UIPosition(kExpFrom)), Plus(at, UIPosition(kExpTo)), exp, target, "SkillSetExpBar", 0,
                     kWhite);
    graphics->DrawStyledText(kLevelStyle, at.x, at.y, m_host->GetSkillLevel(skill));
}

void CGameSkillSetWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(4);
    graphics->DrawImageByName("SkillSetWindowBack", m_absRect.left, m_absRect.top, kWhite);
    if (!m_host || !m_host->HasHero()) return;
    const std::vector<int32_t> shown = GetTabSkills();
    for (size_t i = 0; i < shown.size(); ++i) DrawCell(static_cast<int32_t>(i), shown[i]);
    // Filters out both no hover and a cell past the last skill: with four skills shown, cells 4
    // and 5 bring up no board.
    if (m_hoveredCell < 0 || m_hoveredCell >= static_cast<int32_t>(shown.size())) return;
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    const SkillData* record = m_host->GetHeroSkill(shown[m_hoveredCell]);
    if (!board || !record) return;
    const VyLib::IntPos at = Plus(m_grid.GetCellPos(m_hoveredCell), VyLib::IntPos(m_absRect.left, m_absRect.top));
    // The board goes on a higher layer than the cells, and the layer is put back to 4 for whatever
    // draws next.
    graphics->SetDrawLayer(6);
    board->ShowSkill(record, at.x, at.y, m_host->GetSkillLevel(shown[m_hoveredCell]), 6, false);
    graphics->SetDrawLayer(4);
}
