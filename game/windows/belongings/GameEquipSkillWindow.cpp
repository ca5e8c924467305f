/*
 * Draws the hero's learned equipment skills in three grids and turns mouse input into drags and
 * slot changes. RebuildLists fills one list of codes per group, and cells numbered across the
 * groups index into those lists, so painting, hit tests and drags share one order. HoverAt sets
 * the hovered cell and skill, which OnPaint reads for the information board. The lists hold codes
 * only; levels and records are asked of the hero at each use.
 */
#include "game/windows/belongings/GameEquipSkillWindow.h"

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/MainRoleRecords.h"
#include "game/roles/RoleManager.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/belongings/BelongingsSupport.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"

namespace {

// UI positions: the icon size, then each group's top-left and bottom-right.
constexpr int32_t kIconSize = 353, kFirstGroupCorner = 354;
constexpr int32_t kDrawLayer = 4, kBoardLayer = 6;
constexpr int32_t kLevelStyle = 257;
constexpr uint32_t kDimmed = 0x7fffffff, kPlain = 0xffffffff;
// Above the 12 cells of the largest group, at which RebuildLists stops, so filling a list never
// reallocates it.
constexpr size_t kReserved = 40;

constexpr int32_t kTakenOutSound = 3024, kBookFailedSound = 3022, kBookSetSound = 3023;

// Gives 8, 12 and 8 for groups 0, 1 and 2. The group is not checked, so it must be in that range.
int32_t CellCount(int32_t group) { return CGameEquipSkillWindow::kGroupColumns[group] * CGameEquipSkillWindow::kGroupRows; }

} // namespace

CGameEquipSkillWindow::CGameEquipSkillWindow()
{
    SetAcceptFocus(false);
    for (int32_t g = 0; g < kGroupCount; ++g) {
        // Each group takes two consecutive positions: 354 and 355 for group 0, 356 and 357 for
        // group 1, 358 and 359 for group 2.
        const VyLib::IntPos a = UIPosition(kFirstGroupCorner + 2 * g), b = UIPosition(kFirstGroupCorner + 1 + 2 * g);
        m_grids[g].InitFromRect(VyLib::IntRect(a.x, a.y, b.x, b.y), kGroupColumns[g], kGroupRows, true);
        m_lists[g].reserve(kReserved);
    }
    if (const CGraphicsManager* graphics = GetGraphicsManager())
        if (const ImageRecord* back = graphics->FindImage("BookWindowBack"))
            SetRect(0, 0, back->GetWidth(), back->GetHeight());
    AddEventHandler(showEvent, this, &CGameEquipSkillWindow::OnShowWindow);
    AddEventHandler(paintEvent, this, &CGameEquipSkillWindow::OnPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CGameEquipSkillWindow::OnMouseMoved);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameEquipSkillWindow::OnLeftPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameEquipSkillWindow::OnLeftRelease);
    AddMouseEventHandler(doubleClickEvent, this, &CGameEquipSkillWindow::OnDoubleClick);
}

CGameEquipSkillWindow::~CGameEquipSkillWindow() = default;

CMainRole* CGameEquipSkillWindow::Hero() const
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

// Adds the cells of the groups already passed to the grid's own cell number: cell 5 of group 1
// becomes 8 + 5 = 13.
int32_t CGameEquipSkillWindow::CellAt(int32_t x, int32_t y) const
{
    int32_t before = 0;
    for (int32_t g = 0; g < kGroupCount; ++g) {
        const int32_t cell = m_grids[g].HitTest(x, y);
        if (cell >= 0) return cell + before;
        before += CellCount(g);
    }
    return -1;
}

// Reverses the numbering of CellAt by taking off one group's cells at a time. Cell 21 becomes 13
// after group 0 and 1 after group 1, so it is entry 1 of group 2.
bool CGameEquipSkillWindow::GroupEntry(int32_t cell, int32_t& group, int32_t& entry) const
{
    if (cell < 0) return false;
    for (group = 0; group < kGroupCount; ++group) {
        if (cell < CellCount(group)) {
            entry = cell;
            return true;
        }
        cell -= CellCount(group);
    }
    return false;
}

int32_t CGameEquipSkillWindow::SkillAt(int32_t cell) const
{
    int32_t group = 0, entry = 0;
    // The call has to come first: for a cell past the last group it fails with group left at 3,
    // which must not index m_lists.
    if (!GroupEntry(cell, group, entry) || entry >= int32_t(m_lists[group].size())) return -1;
    return m_lists[group][size_t(entry)];
}

VyLib::IntPos CGameEquipSkillWindow::CellPosition(int32_t cell) const
{
    int32_t group = 0, entry = 0;
    return GroupEntry(cell, group, entry) ? m_grids[group].GetCellPos(entry) : VyLib::IntPos(0, 0);
}

int32_t CGameEquipSkillWindow::GetHoverOrDragSkill() const
{
    const CDragDropManager* drag = GetDragDropManager();
    // HoverAt clears the hover during a drag, so the dragged skill has to come from the manager.
    // The source is checked because other sources drag slots or item ids, not book codes.
    if (drag && drag->IsDragging() && drag->GetDragSource() == kDragEquipSkillBook) return drag->GetDragIndex();
    return m_hoveredSkill;
}

void CGameEquipSkillWindow::RebuildLists()
{
    for (std::vector<int32_t>& list : m_lists) list.clear();
    const CMainRole* hero = Hero();
    // The lists are already empty here, so without a hero the book shows nothing rather than old
    // skills.
    if (!hero) return;
    // The book map is ordered by code.
    for (const auto& [code, record] : hero->GetBooks()) {
        if (record.level <= 0) continue;
        const EquipSkillData* book = hero->GetEquipSkillData(code);
        const int32_t kind = book ? BookKindOf(*book) : -1;
        // The kind indexes both the lists and the column table below, so it has to be in range
        // before either is used.
        if (kind < 0 || kind >= kGroupCount) {
            LogLine("Equipment-skill book: skill %d at level %d has %s; not listed", code, record.level,
                    book ? "a kind without a group" : "no record");
            continue;
        }
        // Stopping here keeps each listed skill on a real cell. As codes arrive in ascending
        // order, a full group keeps its lowest ones.
        if (int32_t(m_lists[kind].size()) >= CellCount(kind)) {
            LogLine("Equipment-skill book: group %d shows %d skills; skill %d is not shown", kind, CellCount(kind),
                    code);
            continue;
        }
        m_lists[kind].push_back(code);
    }
}

void CGameEquipSkillWindow::OnShowWindow(VyEventArg*)
{
    // The old hover may not match the lists about to be rebuilt; the next HoverAt sets it again.
    m_hoveredCell = m_hoveredSkill = -1;
    RebuildLists();
}

void CGameEquipSkillWindow::HoverAt(int32_t x, int32_t y)
{
    const CDragDropManager* drag = GetDragDropManager();
    if (drag && drag->IsDragging()) {
        m_hoveredCell = m_hoveredSkill = -1;
        return;
    }
    // The mouse position is made relative to the window, as the grids were laid out that way.
    m_hoveredCell = CellAt(x - m_absRect.left, y - m_absRect.top);
    m_hoveredSkill = SkillAt(m_hoveredCell);
}

void CGameEquipSkillWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    // Repeated here so that the hover also follows a pointer at rest, for example when a drag ends
    // without a mouse move.
    HoverAt(m_mouseX, m_mouseY);
}

void CGameEquipSkillWindow::OnMouseMoved(VyMouseEventArg* arg)
{
    if (arg) HoverAt(arg->x, arg->y);
}

void CGameEquipSkillWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(kDrawLayer);
    const int32_t left = m_absRect.left, top = m_absRect.top;
    graphics->DrawImageByName("BookWindowBack", left, top, kPlain);
    const CMainRole* hero = Hero();
    if (!hero) return;
    // The position entry serves as an extent here: x is the icon's width and y its height.
    const VyLib::IntPos size = UIPosition(kIconSize);
    for (int32_t g = 0; g < kGroupCount; ++g)
        for (size_t i = 0; i < m_lists[g].size() && int32_t(i) < CellCount(g); ++i) {
            const int32_t code = m_lists[g][i];
            const VyLib::IntPos cell = m_grids[g].GetCellPos(int32_t(i));
            const EquipSkillData* book = hero->GetEquipSkillData(code);
            if (const ImageRecord* icon = book ? BelongingsIcon(BookIconId(*book)) : nullptr)
                graphics->DrawImageStretched(
                    icon, VyLib::IntRect(left + cell.x, top + cell.y, left + cell.x + size.x, top + cell.y + size.y),
                    hero->IsEquipSkill(code) ? kPlain : kDimmed);
            // Drawn whether or not an icon was found, so a skill without a picture still shows its
            // level.
            graphics->DrawNumberStyled(kLevelStyle, hero->GetEquipSkillLevel(code), "TinyDarkBlueNum", left + cell.x,
                                       top + cell.y);
        }
    // The hovered skill on the information board, beside its cell.
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    const EquipSkillData* hovered = m_hoveredSkill != -1 ? hero->GetEquipSkillData(m_hoveredSkill) : nullptr;
    if (!board || !hovered) return;
    const VyLib::IntPos cell = CellPosition(m_hoveredCell);
    // The board gets its own layer, and the window's layer is set again afterwards for whatever is
    // drawn next.
    graphics->SetDrawLayer(kBoardLayer);
    board->ShowEquipSkill(m_hoveredSkill, hovered, hero->GetEquipSkillLevel(m_hoveredSkill),
                          hero->GetBookExp(m_hoveredSkill), left + cell.x, top + cell.y, 5, -1.0f, false);
    graphics->SetDrawLayer(kDrawLayer);
}

void CGameEquipSkillWindow::OnLeftPress(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    // Comes before the checks, so a press ends a running drag even when it begins no new one.
    if (drag) drag->CancelDrag(true);
    const CMainRole* hero = Hero();
    if (!arg || !drag || !hero) return;
    const int32_t code = SkillAt(CellAt(arg->x - m_absRect.left, arg->y - m_absRect.top));
    if (code == -1 || hero->GetEquipSkillLevel(code) <= 0) return;
    const EquipSkillData* book = hero->GetEquipSkillData(code);
    // The drag carries the skill code, not the cell, so the query receives a code. It looks the
    // hero up when called and answers 0 without one. The callback holds this window's pointer, so
    // the window has to outlive the drag.
    drag->BeginDrag(code, kDragEquipSkillBook,
                    [this](int32_t value) {
                        const CMainRole* owner = Hero();
                        return owner ? owner->GetEquipSkillLevel(value) : 0;
                    },
                    book ? BelongingsIcon(BookIconId(*book)) : nullptr, {});
}

void CGameEquipSkillWindow::OnLeftRelease(VyMouseEventArg* arg)
{
    if (arg) arg->continueFlag = false;
    CDragDropManager* drag = GetDragDropManager();
    if (!drag || !drag->IsDragging()) return;
    // Only a book coming out of an equipment-skill slot has a meaning here; a skill dragged from
    // the book itself is refused like the rest.
    if (drag->GetDragSource() != kDragEquipSkillSlot) {
        drag->CancelDrag(true);
        PlayWindowSound(kDragRefusedSound);
        return;
    }
    // The dropped value is the slot index 0 or 1, and the code -1 empties that slot. The result
    // tells the manager whether the drop was taken.
    drag->Drop([this](int32_t slot, const CDragDropManager::SourceCallback&) {
        CMainRole* hero = Hero();
        const bool done = hero && hero->ChangeEquipSkill(slot, -1);
        PlayWindowSound(done ? kTakenOutSound : kDragRefusedSound);
        return done;
    });
}

void CGameEquipSkillWindow::OnDoubleClick(VyMouseEventArg* arg)
{
    if (!arg) return;
    arg->continueFlag = false;
    // The press belonging to the double click may have begun a drag of the same skill, which must
    // not go on once the skill is set.
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    CMainRole* hero = Hero();
    const int32_t code = SkillAt(CellAt(arg->x - m_absRect.left, arg->y - m_absRect.top));
    if (!hero || code == -1 || hero->GetEquipSkillLevel(code) <= 0) return;
    PlayWindowSound(hero->SetEquipSkillSlot(code, true, -1) ? kBookSetSound : kBookFailedSound);
}
