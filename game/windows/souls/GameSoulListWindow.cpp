/*
 * Shows the hero's souls a page at a time, offers them to the drag-and-drop manager and uses one
 * after a confirmation. Painting, hit testing and the scroll range all rest on the list that
 * Entries builds anew from the host, so an index holds good only until the souls change. OnUpdate
 * sets the scroll limit and the hovered index, OnPaint turns that index into a soul code, and
 * OnAfterSubWndPaint shows the info board for it. A press hands the drag manager a callback that
 * takes the soul, and a double click stores the pending soul that OnConfirm uses.
 */
#include "game/windows/souls/GameSoulListWindow.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/SoulData.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/souls/SoulWindowHost.h"
#include "gui/DragDropManager.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScreenPlacement.h"
#include "gui/ScrollBarSubWindow.h"

namespace {

// UI positions: the scroll bar and its size, the grid and a cell, an icon,
// the confirmation box's size.
constexpr int32_t kScrollBarPosition = 141, kScrollBarSizePosition = 142, kGridPosition = 144;
constexpr int32_t kCellPosition = 145, kIconSizePosition = 146, kConfirmSizePosition = 181;
constexpr int32_t kCountStyle = 181, kConfirmText = 72;
constexpr int32_t kReturnedSound = 3039, kNotUsableSound = 3042, kRefusedSound = 3079;
constexpr int32_t kPageSize = CGameSoulListWindow::kColumns * CGameSoulListWindow::kRows;

// Null when there is no game data or it does not know the code. Entries relies on this to leave
// unknown souls out.
const SoulData* Soul(int32_t code)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data ? data->FindSoulData(code) : nullptr;
}

// The icon id is soulCol3, resolved by the config. With a null result OnPaint skips the icon but
// still draws the count.
const ImageRecord* SoulIcon(int32_t code)
{
    const SoulData* soul = Soul(code);
    const CGameConfig* config = GetGameConfig();
    return soul && config ? config->GetIconImage(soul->soulCol3) : nullptr;
}

} // namespace

CGameSoulListWindow::CGameSoulListWindow(CSoulWindowHost* host) : m_host(host)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("SoulListBack") : nullptr;
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);
    SetAcceptFocus(false);
    const std::string up[3] = {"ZOLTScrollUp", "ZOLTScrollUp", "ZOLTScrollUp"};
    const std::string down[3] = {"ZOLTScrollDown", "ZOLTScrollDown", "ZOLTScrollDown"};
    const std::string pad[3] = {"ZOLTScrollPad", "ZOLTScrollPad", "ZOLTScrollPad"};
    m_scrollBar = new CScrollBarSubWindow(up, down, pad, "ZOLTScrollBack", "Default");
    const VyLib::IntPos barAt = UIPosition(kScrollBarPosition), barSize = UIPosition(kScrollBarSizePosition);
    m_scrollBar->SetRect(barAt.x, barAt.y, barAt.x + barSize.x, barAt.y + barSize.y);
    m_scrollBar->SetRange(0, 0);
    m_scrollBar->SetPosition(0);
    AddChild(m_scrollBar, false);
    const VyLib::IntPos origin = UIPosition(kGridPosition), cell = UIPosition(kCellPosition);
    m_grid.Init(origin.x, origin.y, kColumns, kRows, cell.x, cell.y, true);
    // The box stands over the pages, a child of the game window once that
    // adopts it (SetConfirmBoxParent); until then a child of the list.
    m_confirmBox = new CMessageBoxSubWindow("", 2, "PublicMessageWindowBoard", true, true, "GamePublicOKBtn",
                                            "GamePublicCancelBtn");
    AddChild(m_confirmBox, false);
    m_confirmBox->SetDisplayParam(6);
    m_confirmBox->Show(false, 0);
    AddEventHandler(m_confirmBox->okEvent, this, &CGameSoulListWindow::OnConfirm);
    AddEventHandler(m_confirmBox->cancelEvent, this, &CGameSoulListWindow::OnRefuse);
    AddEventHandler(paintEvent, this, &CGameSoulListWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CGameSoulListWindow::OnAfterSubWndPaint);
    AddEventHandler(showEvent, this, &CGameSoulListWindow::OnShow);
    AddEventHandler(hideEvent, this, &CGameSoulListWindow::OnHide);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameSoulListWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameSoulListWindow::OnRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CGameSoulListWindow::OnRightRelease);
    AddMouseEventHandler(doubleClickEvent, this, &CGameSoulListWindow::OnDoubleClick);
}

CGameSoulListWindow::~CGameSoulListWindow()
{
    // Each child is detached from whatever parent it has now, which for the box may be the game
    // window. Deleting it while still attached would leave that parent with a dangling child
    // pointer.
    for (CVyWindow* child : {static_cast<CVyWindow*>(m_scrollBar), static_cast<CVyWindow*>(m_confirmBox)}) {
        if (CVyWindow* parent = child->GetParent()) parent->RemoveChild(child);
        delete child;
    }
}

void CGameSoulListWindow::SetConfirmBoxParent(CVyWindow* parent)
{
    // A null parent leaves the box where it is.
    if (parent) parent->AddChild(m_confirmBox, false);
}

std::vector<std::pair<int32_t, int32_t>> CGameSoulListWindow::Entries() const
{
    std::vector<std::pair<int32_t, int32_t>> entries;
    if (!m_host) return entries;
    // The host's map is in code order and the filter keeps that order, so painting and hit testing
    // agree on which soul stands in which cell.
    for (const auto& soul : m_host->GetSouls())
        if (Soul(soul.first)) entries.push_back(soul);
    return entries;
}

int32_t CGameSoulListWindow::HitIndex(int32_t x, int32_t y) const
{
    const VyLib::IntRect& r = GetAbsRect();
    const int32_t cell = m_grid.HitTest(x - r.left, y - r.top);
    // With the bar at row 2, grid cell 3 is entry 3 + 2 * 8 = 19. On a page that is not full the
    // result can lie past the last entry, so it must go through SoulAt before it is used as a
    // soul.
    return cell < 0 ? -1 : cell + m_scrollBar->GetPosition() * kColumns;
}

VyLib::IntPos CGameSoulListWindow::CellCentre(int32_t i) const
{
    const VyLib::IntPos at = m_grid.GetCellPos(i);
    return VyLib::IntPos(GetAbsRect().left + at.x + m_grid.GetCellWidth() / 2,
                         GetAbsRect().top + at.y + m_grid.GetCellHeight() / 2);
}

int32_t CGameSoulListWindow::SoulAt(int32_t index) const
{
    const auto entries = Entries();
    // Turns an index from an empty cell, or the -1 of a missed hit, into -1, so callers test a
    // single value.
    return index >= 0 && index < static_cast<int32_t>(entries.size()) ? entries[index].first : -1;
}

void CGameSoulListWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    const int32_t n = static_cast<int32_t>(Entries().size());
    if (n <= kPageSize) {
        m_scrollBar->SetRange(0, 0);
        m_scrollBar->SetPosition(0);
    } else {
        // The highest top row that still fills the page as far as it can: the last entry's row
        // less the 4 rows above it on screen. 41 souls give 40 / 8 - 4 = 1, 48 give 47 / 8 - 4 =
        // 1, and 49 give 48 / 8 - 4 = 2.
        const int32_t most = (n - 1) / kColumns - (kRows - 1);
        m_scrollBar->SetRange(0, most);
        // Souls can be used or dragged away while the list is scrolled down; without this the page
        // could start past the last entry.
        if (m_scrollBar->GetPosition() > most) m_scrollBar->SetPosition(most);
        m_scrollBar->SetWheelRect(GetAbsRect());
    }
    const CDragDropManager* drag = GetDragDropManager();
    // No cell counts as hovered during a drag, which also keeps the info board away.
    m_hoverIndex = drag && drag->IsDragging() ? -1 : HitIndex(m_mouseX, m_mouseY);
}

void CGameSoulListWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(4);
    const VyLib::IntRect& r = GetAbsRect();
    graphics->DrawImageByName("SoulListBack", r.left, r.top, 0xffffffff);
    // Cleared on each paint and set again below only if the hovered index is on this page and
    // holds a soul, so the board never shows a soul that has gone.
    m_hoverCode = -1;
    const auto entries = Entries();
    const int32_t first = m_scrollBar->GetPosition() * kColumns;
    const VyLib::IntPos icon = UIPosition(kIconSizePosition);
    for (int32_t i = first; i < static_cast<int32_t>(entries.size()) && i < first + kPageSize; ++i) {
        const VyLib::IntPos at = m_grid.GetCellPos(i - first).Offset(r.left, r.top);
        if (const ImageRecord* image = SoulIcon(entries[i].first))
            graphics->DrawImageStretched(image, VyLib::IntRect(at.x, at.y, at.x + icon.x, at.y + icon.y), 0xffffffff);
        if (entries[i].second > 1) graphics->DrawNumberStyled(kCountStyle, entries[i].second, "TinyLightBlueNum", at.x, at.y);
        if (i == m_hoverIndex) m_hoverCode = entries[i].first;
    }
}

void CGameSoulListWindow::OnAfterSubWndPaint(VyEventArg*)
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    CGraphicsManager* graphics = GetGraphicsManager();
    // The code comes from the last paint and the index from the last update, so both are checked.
    // The board also stays away while the confirmation box is up.
    if (!board || !graphics || m_hoverCode == -1 || m_confirmBox->IsVisible() || m_hoverIndex < 0) return;
    graphics->SetDrawLayer(6);
    // Back from entry to grid cell: entry 19 with the bar at row 2 is cell 19 - 16 = 3.
    const int32_t cell = m_hoverIndex - m_scrollBar->GetPosition() * kColumns;
    const VyLib::IntPos at = m_grid.GetCellPos(cell).Offset(GetAbsRect().left, GetAbsRect().top);
    board->ShowSoul(m_hoverCode, at.x, at.y, 8);
    // Puts back the layer that OnPaint works on, so that later drawing does not land on the
    // board's layer.
    graphics->SetDrawLayer(4);
}

void CGameSoulListWindow::OnShow(VyEventArg*)
{
    m_hoverIndex = m_hoverCode = -1;
    if (m_confirmBox->IsVisible()) m_confirmBox->Show(false, 0);
}

void CGameSoulListWindow::OnHide(VyEventArg*)
{
    if (m_confirmBox->IsVisible()) m_confirmBox->Show(false, 0);
}

void CGameSoulListWindow::OnPress(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    // Any drag still running ends first, even when the press then hits an empty cell.
    if (drag) drag->CancelDrag(true);
    if (!arg || !drag || !m_host) return;
    arg->continueFlag = false;
    const int32_t soul = SoulAt(HitIndex(arg->x, arg->y));
    if (soul == -1) return;
    // The press itself takes nothing from the hero. One soul goes when the callback is called, and
    // it answers -1 if the host could not remove it, so a target must check the answer before it
    // keeps the soul.
    drag->BeginDrag(soul, kSoulListDrag, [this](int32_t code) { return m_host && m_host->RemoveOneSoul(code) ? 0 : -1; },
                    SoulIcon(soul), nullptr);
}

void CGameSoulListWindow::OnRelease(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    if (arg) arg->continueFlag = false;
    if (!drag || !drag->IsDragging()) return;
    // Only souls from the binding window's slots are taken back. A soul dragged from this list and
    // released over it is cancelled like any foreign drag, so its count does not change.
    if (drag->GetDragSource() == kSoulSlotDrag) {
        const bool ok = drag->Drop([this](int32_t value, CDragDropManager::SourceCallback query) {
            // Calling the query makes the source give up its soul and yields the soul's code; -1
            // means there was nothing to give, and then no count is raised.
            const int32_t soul = query ? query(value) : -1;
            return soul != -1 && m_host && m_host->ChangeSoulCount(soul, 1);
        });
        PlayWindowSound(ok ? kReturnedSound : kRefusedSound);
    } else {
        drag->CancelDrag(true);
        PlayWindowSound(kRefusedSound);
    }
    drag->CancelDrag(true);
}

void CGameSoulListWindow::OnRightRelease(VyMouseEventArg*)
{
    if (m_confirmBox->IsVisible()) m_confirmBox->Show(false, 200);
}

void CGameSoulListWindow::OnDoubleClick(VyMouseEventArg* arg)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (!arg) return;
    // Stored before the usability check, so it may hold an unusable soul; the box is not opened
    // for that one.
    m_pendingSoul = SoulAt(HitIndex(arg->x, arg->y));
    const SoulData* soul = m_pendingSoul == -1 ? nullptr : Soul(m_pendingSoul);
    // A zero in soulCol6 marks a soul that cannot be used by itself.
    if (!soul || soul->soulCol6 == 0) {
        PlayWindowSound(kNotUsableSound);
        return;
    }
    CGraphicsManager* graphics = GetGraphicsManager();
    // Centred on the screen, in its parent's terms.
    const VyLib::IntPos size = UIPosition(kConfirmSizePosition), screen = ScreenSize();
    const CVyWindow* parent = m_confirmBox->GetParent();
    const VyLib::IntRect origin = parent ? parent->GetAbsRect() : VyLib::IntRect();
    // The box's rectangle is relative to its parent, so the parent's corner is subtracted. On a
    // screen 1024 wide, a box 300 wide under a parent at x = 100 gets left = 362 - 100 = 262.
    const int32_t left = (screen.x - size.x) / 2 - origin.left, top = (screen.y - size.y) / 2 - origin.top;
    m_confirmBox->SetRect(left, top, left + size.x, top + size.y);
    m_confirmBox->ShowMessage(graphics ? graphics->GetString(kConfirmText) : std::string());
    m_confirmBox->Show(true, 0);
}

void CGameSoulListWindow::OnConfirm(VyEventArg*)
{
    // The host decides at this moment whether the soul can still be used, since the hero's souls
    // may have changed while the box was open. Clearing the code afterwards keeps a second
    // confirmation from using another one.
    if (m_pendingSoul != -1 && m_host && !m_host->UseConsumable(m_pendingSoul)) PlayWindowSound(kNotUsableSound);
    m_pendingSoul = -1;
}

// Nothing to undo: no soul is taken before the confirmation, and the next double click overwrites
// the pending code.
void CGameSoulListWindow::OnRefuse(VyEventArg*) {}
