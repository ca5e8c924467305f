/*
 * Shows the skill tree as fixed slots, each tied to one skill code through kSlotSkills, and lets
 * the player spend points, drag skills and use them. GetShownRecord decides how a slot looks: the
 * hero's own record, a dimmed first-level record for a learnable skill, or nothing. OnUpdate
 * refreshes the hovered slot and fades the add buttons in or out to match what the host allows.
 * Painting runs in two passes, the slots first and the information board after the child buttons.
 * Levels, points and experience are read from the host each time, while the set of learnable
 * skills is read once, in the constructor.
 */
#include "game/windows/skills/GameSkillWindow.h"

#include <algorithm>
#include <string>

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

constexpr int32_t kSkillPointSound = 3045, kUseRefusedSound = 3048;
// Slot positions run on from 430, one per slot, so slot 3 uses 433. More than 40 slots would run
// into 470, which is the slot size.
constexpr int32_t kFirstSlotPosition = 430, kSlotSize = 470, kButtonOffset = 471;
constexpr int32_t kExpBarBack = 472, kExpBarFrom = 473, kTrueFrame = 474;
constexpr int32_t kLevelStyle = 81, kPointStyle = 83;
// Skills of this type have no experience to show, and neither it nor type 0
// (attacks) is used by double click.
constexpr int32_t kNoExpType = 3, kAttackType = 0;
constexpr int32_t kExpLevel = 7, kTrueLevel = 8, kExpWhole = 100;
constexpr uint32_t kWhite = 0xffffffff;

VyLib::IntPos Plus(const VyLib::IntPos& a, const VyLib::IntPos& b) { return VyLib::IntPos(a.x + b.x, a.y + b.y); }

// Shared by the press, release, double click and add button handlers, which all end a running drag
// before anything else.
void CancelDrag()
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
}

bool Dragging()
{
    const CDragDropManager* drag = GetDragDropManager();
    return drag && drag->IsDragging();
}

// Null stands for a missing skill, a negative icon id or no configuration, so callers can pass a
// record without checking it.
const ImageRecord* Icon(const SkillData* skill)
{
    const CGameConfig* config = GetGameConfig();
    return config && skill && skill->iconId >= 0 ? config->GetIconImage(skill->iconId) : nullptr;
}

CItemInfoBoard* Board()
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data ? data->GetItemInfoBoard() : nullptr;
}

} // namespace

CGameSkillWindow::CGameSkillWindow(CSkillWindowHost* host) : m_host(host)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("SkillTreeWindowBack") : nullptr;
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);
    const VyLib::IntPos buttonOffset = UIPosition(kButtonOffset);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        m_slotPositions[i] = UIPosition(kFirstSlotPosition + i);
        // The add button sits at the same offset from its slot in all slots, relative to the
        // window.
        const VyLib::IntPos at = Plus(m_slotPositions[i], buttonOffset);
        auto* button = new CButtonSubWindow("AddSkillPointBtn", "SmallAddPointBtn", "SmallAddPointBtnHover",
                                            "SmallAddPointBtnDown", at.x, at.y, false, "Default");
        m_addButtons[i] = button;
        AddChild(button, false);
        AddEventHandler(button->buttonClickEvent, this, &CGameSkillWindow::OnAddClick);
        AddEventHandler(button->buttonHoverEvent, this, &CGameSkillWindow::OnButtonHover);
        AddEventHandler(button->buttonLeaveEvent, this, &CGameSkillWindow::OnButtonLeave);
    }
    // Taken once, so skills that become learnable later are not added to this set while the window
    // lives. A skill the hero already has does not depend on it.
    if (m_host) m_learnable = m_host->GetLearnableSkills();
    AddEventHandler(paintEvent, this, &CGameSkillWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CGameSkillWindow::OnAfterChildrenPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CGameSkillWindow::OnMouseMove);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameSkillWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameSkillWindow::OnRelease);
    AddMouseEventHandler(doubleClickEvent, this, &CGameSkillWindow::OnDoubleClick);
}

// Each button is removed from the child list before it is deleted, so the window base is not left
// with a dangling pointer. The loop variable is a reference, which lets the array entry itself be
// set to null.
CGameSkillWindow::~CGameSkillWindow()
{
    for (CButtonSubWindow*& button : m_addButtons) {
        RemoveChild(button);
        delete button;
        button = nullptr;
    }
}

CButtonSubWindow* CGameSkillWindow::GetAddButton(int32_t slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_addButtons[slot] : nullptr;
}

// The rectangle is relative to the window. A slot out of range gives an empty one, which no point
// can hit.
VyLib::IntRect CGameSkillWindow::GetSlotRect(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotCount) return VyLib::IntRect(0, 0, 0, 0);
    const VyLib::IntPos at = m_slotPositions[slot], size = UIPosition(kSlotSize);
    return VyLib::IntRect(at.x, at.y, at.x + size.x, at.y + size.y);
}

// Expects a point relative to the window. Left and top edges count and right and bottom do not, so
// slots that touch do not share a pixel; where slots overlap, the lower index wins.
int32_t CGameSkillWindow::SlotAt(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const VyLib::IntRect rect = GetSlotRect(i);
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return i;
    }
    return -1;
}

// Looks for the hero's own record first, since only that one reflects the level reached. A
// learnable skill falls back to its level 1 data and sets dimmed; any other gives null. The flag
// is cleared up front, so callers can read it after every outcome.
const SkillData* CGameSkillWindow::GetShownRecord(int32_t slot, bool* dimmed) const
{
    if (dimmed) *dimmed = false;
    if (!m_host || slot < 0 || slot >= kSlotCount) return nullptr;
    const int32_t code = kSlotSkills[slot];
    if (const SkillData* own = m_host->GetHeroSkill(code)) return own;
    if (!m_learnable.count(code)) return nullptr;
    if (dimmed) *dimmed = true;
    return m_host->FindSkillData(code, 1);
}

int32_t CGameSkillWindow::HoverFromMouse() const
{
    if (Dragging()) return -1;
    const VyLib::IntPos mouse = GetMousePos();
    return SlotAt(mouse.x - m_absRect.left, mouse.y - m_absRect.top);
}

// Finds the slot from the window that sent an event. A null or foreign window gives -1.
int32_t CGameSkillWindow::ButtonSlot(const CVyWindow* window) const
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (window && window == m_addButtons[i]) return i;
    return -1;
}

void CGameSkillWindow::UpdateButtons()
{
    // False without a host, which also keeps the loop below from calling through a null one.
    const bool hasPoint = m_host && m_host->HasHero() && m_host->GetSkillPoint() > 0;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        CButtonSubWindow* button = m_addButtons[i];
        const bool wanted = hasPoint && m_host->CanAddSkillLevel(kSlotSkills[i]);
        // A button that is fading out counts as hidden. Without that, it would be told to hide
        // again on every update until the fade ended, and one wanted again in mid-fade would not
        // be brought back.
        const bool shown = button->IsVisible() && !button->IsFadingOut();
        if (wanted == shown) continue;
        button->Show(wanted, kFadeTime);
        // A button being hidden gives up its hover at once instead of waiting for a leave event,
        // so its information board goes away with it.
        if (!wanted && m_hoveredButton == i) m_hoveredButton = -1;
    }
}

void CGameSkillWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    // Done on each update as well as on moves, so the board returns after a drag ends even if the
    // mouse stays put.
    m_hoveredSlot = HoverFromMouse();
    UpdateButtons();
}

void CGameSkillWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    const int32_t x = m_absRect.left, y = m_absRect.top;
    graphics->SetDrawLayer(4);
    graphics->DrawImageByName("SkillTreeWindowBack", x, y, kWhite);
    if (!m_host || !m_host->HasHero()) return;
    graphics->DrawStyledText(kPointStyle, x, y, m_host->GetSkillPoint());
    for (int32_t i = 0; i < kSlotCount; ++i) DrawSlot(i, x, y);
}

// Paints from the back forwards: the experience bar or frame, the icon over it, the level number,
// then the lock. OnPaint has already checked the graphics manager, the host and the hero.
void CGameSkillWindow::DrawSlot(int32_t slot, int32_t x, int32_t y)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t code = kSlotSkills[slot];
    const VyLib::IntPos at(x + m_slotPositions[slot].x, y + m_slotPositions[slot].y);
    const VyLib::IntPos size = UIPosition(kSlotSize);
    const VyLib::IntRect rect(at.x, at.y, at.x + size.x, at.y + size.y);
    bool dimmed = false;
    const SkillData* record = GetShownRecord(slot, &dimmed);
    if (!record) {
        graphics->DrawImageByNameStretched("PublicUnknownIcon", rect, kWhite);
        return;
    }
    const int32_t level = m_host->GetSkillLevel(code);
    const uint32_t colour = dimmed ? kDimmed : kWhite;
    // Levels that skill points buy show no marks; the others grow by use.
    if (record->skillCol9 == -1) {
        // A skill without experience gets no bar at level 7 and no frame either, because the frame
        // needs level 8.
        if (level == kExpLevel && record->type != kNoExpType) {
            const VyLib::IntPos back = Plus(at, UIPosition(kExpBarBack));
            graphics->DrawImageByName("SkillExpBarBack", back.x, back.y, kWhite);
            // Both corners are moved in by 3 pixels so that the fill lies inside its background.
            // With the slot at (50, 60) and position 473 at (2, 30), the first corner is (55, 93).
            const VyLib::IntPos from = Plus(Plus(at, UIPosition(kExpBarFrom)), VyLib::IntPos(3, 3));
            const VyLib::IntPos to = Plus(back, VyLib::IntPos(3, 3));
            // Capped so that the fill cannot run past its end: 130 experience is drawn as 100 of
            // 100.
            const int32_t exp = std::min(m_host->GetSkillExp(code), kExpWhole);
            DrawImageClipped(from, to, exp, kExpWhole, "SkillExpBar", 0, kWhite);
        } else if (level == kTrueLevel) {
            const VyLib::IntPos frame = Plus(at, UIPosition(kTrueFrame));
            graphics->DrawImageByName("TrueSkillFrame", frame.x, frame.y, kWhite);
        }
    }
    // A record whose icon the icon set lacks still shows its level and lock.
    if (const ImageRecord* icon = Icon(record)) graphics->DrawImageStretched(icon, rect, colour);
    if (level > 0) graphics->DrawNumberStyled(kLevelStyle, level, "TinyDarkBlueNum", at.x, at.y);
    // The lock marks a skill not yet learnt that cannot be raised now. One at level 0 that could
    // take a point stays unlocked, even if the hero has no points left.
    if (level < 1 && !m_host->CanAddSkillLevel(code)) graphics->DrawImageByNameStretched("PublicLockIcon", rect, kWhite);
}

// Draws the board after the add buttons so that it covers them. A hovered slot takes precedence
// over a hovered button.
void CGameSkillWindow::OnAfterChildrenPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    CItemInfoBoard* board = Board();
    if (!graphics || !board || !m_host) return;
    graphics->SetDrawLayer(6);
    if (m_hoveredSlot >= 0) {
        if (const SkillData* record = GetShownRecord(m_hoveredSlot)) {
            // The board is placed 40 pixels right of the slot's left edge, level with its top.
            const VyLib::IntPos at = m_slotPositions[m_hoveredSlot];
            board->ShowSkill(record, at.x + m_absRect.left + 40, at.y + m_absRect.top,
                             m_host->GetSkillLevel(kSlotSkills[m_hoveredSlot]), 1, false);
        }
    } else if (m_hoveredButton >= 0) {
        const int32_t code = kSlotSkills[m_hoveredButton];
        const int32_t level = m_host->GetSkillLevel(code);
        // A button previews what the point would buy. For a skill the hero has at level 3 that is
        // the level 4 record, and when there is no further record no board appears. For a skill
        // not yet learnt it is the level 1 record that the slot shows.
        const SkillData* next = m_host->GetHeroSkill(code) ? m_host->FindSkillData(code, level + 1)
                                                           : GetShownRecord(m_hoveredButton);
        const VyLib::IntRect& button = m_addButtons[m_hoveredButton]->GetAbsRect();
        if (next) board->ShowSkill(next, button.right, button.bottom, level + 1, 1, true);
    }
    graphics->SetDrawLayer(4);
}

void CGameSkillWindow::OnMouseMove(VyMouseEventArg*) { m_hoveredSlot = HoverFromMouse(); }

// A press on a skill the hero has starts a drag. Dimmed and unknown slots start none, because only
// GetHeroSkill is asked, not GetShownRecord.
void CGameSkillWindow::OnPress(VyMouseEventArg*)
{
    CancelDrag();
    const VyLib::IntPos mouse = GetMousePos();
    const int32_t slot = SlotAt(mouse.x - m_absRect.left, mouse.y - m_absRect.top);
    const SkillData* own = slot >= 0 && m_host ? m_host->GetHeroSkill(kSlotSkills[slot]) : nullptr;
    CDragDropManager* drag = GetDragDropManager();
    if (!own || !drag) return;
    // The callback captures the host and not the window, so it does not depend on the window still
    // existing; the host has to outlive the drag. It answers with the skill's current level.
    CSkillWindowHost* host = m_host;
    drag->BeginDrag(kSlotSkills[slot], kSkillDragKind, [host](int32_t code) { return host->GetSkillLevel(code); },
                    Icon(own), nullptr);
    // Takes the information board down at once instead of at the next update.
    m_hoveredSlot = -1;
}

void CGameSkillWindow::OnRelease(VyMouseEventArg*) { CancelDrag(); }

void CGameSkillWindow::OnDoubleClick(VyMouseEventArg*)
{
    // The press that belongs to a double click may have started a drag of this very skill; it must
    // end before the skill is used.
    CancelDrag();
    const VyLib::IntPos mouse = GetMousePos();
    const int32_t slot = SlotAt(mouse.x - m_absRect.left, mouse.y - m_absRect.top);
    const SkillData* own = slot >= 0 && m_host ? m_host->GetHeroSkill(kSlotSkills[slot]) : nullptr;
    // Attacks and skills of the type without experience are passed over silently; the refusal
    // sound is kept for a use that the host turns down.
    if (!own || own->type == kAttackType || own->type == kNoExpType) return;
    if (!m_host->UseSkill(kSlotSkills[slot])) PlayWindowSound(kUseRefusedSound);
}

void CGameSkillWindow::OnAddClick(VyEventArg* arg)
{
    CancelDrag();
    const int32_t slot = ButtonSlot(arg ? arg->window : nullptr);
    if (slot < 0 || !m_host) return;
    const int32_t code = kSlotSkills[slot];
    // Checked again at the click, because a button can still be on screen while it fades out after
    // the last point is gone or the skill can no longer be raised.
    if (!m_host->CanAddSkillLevel(code) || m_host->GetSkillPoint() <= 0) return;
    m_host->SpendSkillPoint(code);
    PlayWindowSound(kSkillPointSound);
}

void CGameSkillWindow::OnButtonHover(VyEventArg* arg) { m_hoveredButton = ButtonSlot(arg ? arg->window : nullptr); }

void CGameSkillWindow::OnButtonLeave(VyEventArg* arg)
{
    // Clears the hover only if the button being left is still the hovered one. If button 3 reports
    // its hover before button 2 reports its leave, 3 stays hovered.
    if (ButtonSlot(arg ? arg->window : nullptr) == m_hoveredButton) m_hoveredButton = -1;
}
