// The HUD's input: the information board over what is hovered, drags that
// start on hot keys, drops on hot keys, skill icons and the partner's head,
// the pop-up skill lists and double clicks.
#include <functional>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameStateController.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/hud/RoleStateHost.h"
#include "game/windows/hud/RoleStateWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"

namespace {

// Sounds of the HUD's input.
constexpr int32_t kPartnerRefusedSound = 3034;
constexpr int32_t kRightSkillSetSound = 3046, kRightSkillRefusedSound = 3047;
constexpr int32_t kLeftSkillSetSound = 3050, kLeftSkillRefusedSound = 3051;
constexpr int32_t kListOpenedSound = 3072, kListClosedSound = 3073;
constexpr int32_t kItemKeySetSound = 3076, kSoulKeySetSound = 3077, kLowerKeySetSound = 3078;
constexpr int32_t kKeyRefusedSound = 3079;

// Half-open: with left 10 and right 20, x = 10 is inside and x = 20 is not. Neighbours sharing an
// edge never both claim a pixel, and an empty rectangle contains nothing.
bool Inside(const VyLib::IntRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

VyLib::IntPos Plus(const VyLib::IntPos& a, const VyLib::IntPos& b) { return VyLib::IntPos(a.x + b.x, a.y + b.y); }


bool IsSkillKind(int32_t kind)
{
    return kind == CRoleStateWindow::kSkillDrag || kind == CRoleStateWindow::kSkillDrag2;
}

} // namespace

// While a drag runs, the manager's own kind counts. Once the manager has ended it, the drop
// callbacks and DragValue still need the kind, so ReleaseDrag saves it in m_dropKind before
// calling Drop; without that, DragValue could not tell which row the key came from.
int32_t CRoleStateWindow::DragKind() const
{
    const CDragDropManager* drag = GetDragDropManager();
    if (drag && drag->IsDragging()) return drag->GetDragSource();
    return m_dropKind;
}

// Takes a screen point. The lower grid and the pop-up list are tested relative to the window's
// corner, the other panels in screen coordinates. A missing image or host just drops its own test.
bool CRoleStateWindow::Covers(int32_t x, int32_t y) const
{
    const VyLib::IntRect& abs = GetAbsRect();
    if (Inside(abs, x, y)) return true;
    const int32_t lx = x - abs.left, ly = y - abs.top;
    if (m_lowerGrid.HitTest(lx, ly) >= 0) return true;
    const CGraphicsManager* gm = GetGraphicsManager();
    if (const ImageRecord* bar = gm ? gm->FindImage("BottomHotKeys") : nullptr) {
        // Drawn at the foot of the screen, as the paint handler places it.
        const int32_t left = abs.left + bar->offsetX, top = ScreenSize().y + bar->offsetY;
        if (Inside(VyLib::IntRect(left, top, left + bar->GetWidth(), top + bar->GetHeight()), x, y)) return true;
    }
    if (m_openList != kNoList && Inside(m_popupRect, lx, ly)) return true;
    HudPartner partner;
    return m_host && m_host->GetPartner(partner) && Inside(GetPartnerHeadRect(), x, y);
}

void CRoleStateWindow::ClearHover()
{
    m_hoveredSkill = -1;
    m_hoveredObject = -1;
    m_hoveredKind = 0;
    m_boardAlign = 0;
}

// Opening sets the remembered count to the largest size_t, which no real list can reach, so a
// comparison with it cannot pass for unchanged. RebuildList then runs at once. kNoList merely
// closes.
void CRoleStateWindow::OpenList(int32_t list)
{
    m_openList = list;
    if (list == kLeftList) m_leftList.clear(), m_leftCount = static_cast<size_t>(-1);
    if (list == kRightList) m_rightList.clear(), m_rightCount = static_cast<size_t>(-1);
    if (list != kNoList) RebuildList(list == kRightList);
}

void CRoleStateWindow::OnAfterSubWndPaint(VyEventArg*)
{
    CGraphicsManager* gm = GetGraphicsManager();
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    if (!gm || !board || !m_host) return;
    const CGameStateController* c = GetGameStateController();
    // With the clock stopped the board goes to layer 6 instead of 4. The layer is state shared by
    // all drawing, hence the reset to 4 at the end.
    gm->SetDrawLayer(c && c->IsClockStopped() ? 6 : 4);
    if (m_hoveredSkill != -1) {
        if (const SkillData* skill = m_host->GetHeroSkill(m_hoveredSkill))
            board->ShowSkill(skill, m_boardPos.x, m_boardPos.y, m_host->GetSkillLevel(m_hoveredSkill), m_boardAlign,
                             false);
    }
    if (m_hoveredObject != -1) {
        // The kind picks the lookup for the code: 1 goes to FindItemBase, 2 to FindItem and 4 to
        // the soul data. A code that is not found, or another kind, shows no board.
        const ItemData* item = m_hoveredKind == 1   ? data->FindItemBase(m_hoveredObject)
                               : m_hoveredKind == 2 ? data->FindItem(m_hoveredObject)
                                                    : nullptr;
        if (item)
            board->ShowItem(item, m_boardPos.x, m_boardPos.y, m_boardAlign, -1.0f, false);
        else if (m_hoveredKind == 4 && data->FindSoulData(m_hoveredObject))
            board->ShowSoul(m_hoveredObject, m_boardPos.x, m_boardPos.y, m_boardAlign);
    }
    gm->SetDrawLayer(4);
}

// The first hit decides what the board describes: upper keys, open list, lower keys, right icon,
// left icon. The list comes before the lower keys so that it wins where it overlaps them. Grids
// take window coordinates, the icon rectangles screen coordinates. Empty keys do not count as
// hits.
void CRoleStateWindow::OnMouseMove(VyMouseEventArg* arg)
{
    if (!arg || IsHalted() || !m_host) return;
    const VyLib::IntPos origin(GetAbsRect().left, GetAbsRect().top);
    const int32_t lx = arg->x - origin.x, ly = arg->y - origin.y;
    HudShortcut slot;
    const int32_t upper = m_upperGrid.HitTest(lx, ly);
    if (upper >= 0 && upper < kUpperKeys && Shortcut(kFirstUpperKey + upper, slot) && slot.kind != 0) {
        m_hoveredObject = slot.code;
        m_hoveredKind = slot.kind;
        m_hoveredSkill = -1;
        m_boardPos = Plus(Plus(m_upperGrid.GetCellPos(upper), origin), UIPosition(225));
        m_boardAlign = 0;
        return;
    }
    // Every later case hovers a skill, so the object is cleared first; a leftover would put a
    // second board on the screen.
    m_hoveredObject = -1;
    m_hoveredKind = 0;
    if (m_openList != kNoList) {
        const bool right = m_openList == kRightList;
        const CGridLayout& grid = right ? m_rightGrid : m_leftGrid;
        const std::vector<int32_t>& list = right ? m_rightList : m_leftList;
        const int32_t cell = grid.HitTest(lx, ly);
        if (cell >= 0 && cell < static_cast<int32_t>(list.size())) {
            m_hoveredSkill = list[static_cast<size_t>(cell)];
            m_boardPos = Plus(Plus(grid.GetCellPos(cell), origin), UIPosition(227));
            m_boardAlign = 0;
            return;
        }
    }
    const int32_t lower = m_lowerGrid.HitTest(lx, ly);
    if (lower >= 0 && lower < kLowerKeys && Shortcut(kFirstLowerKey + lower, slot) && slot.kind != 0) {
        // ReleaseDrag lets just skills and other lower keys onto this row, so the code is hovered
        // as a skill.
        m_hoveredSkill = slot.code;
        m_boardPos = Plus(Plus(m_lowerGrid.GetCellPos(lower), origin), UIPosition(226));
        m_boardAlign = 2;
        return;
    }
    HudHeroState hero;
    const bool haveHero = m_host->GetHero(hero);
    if (haveHero && hero.rightSkill != -1 && Inside(m_rightIcon, arg->x, arg->y)) {
        m_hoveredSkill = hero.rightSkill;
        m_boardPos = Plus(VyLib::IntPos(m_rightIcon.left, m_rightIcon.top), UIPosition(227));
        m_boardAlign = 0;
        return;
    }
    if (haveHero && hero.leftSkill != -1 && Inside(m_leftIcon, arg->x, arg->y)) {
        m_hoveredSkill = hero.leftSkill;
        m_boardPos = Plus(VyLib::IntPos(m_leftIcon.left, m_leftIcon.top), UIPosition(227));
        m_boardAlign = 0;
        return;
    }
    m_hoveredSkill = -1;
    m_boardAlign = 0;
    // Leaving the pop-up closes the list. Filled lower keys and icons with a skill have returned
    // earlier, so the pointer can rest on the icon that opened the list without closing it.
    if (m_openList != kNoList && !Inside(m_popupRect, lx, ly)) m_openList = kNoList;
}

// The source callback handed to BeginDrag. It reads the slot when called, not when the drag began,
// so a key rebound in between gives its present code. Cells count within their row: cell 2 is key
// 4 in the upper row and key 61 in the lower. An empty key gives -1.
int32_t CRoleStateWindow::DragValue(int32_t cell) const
{
    const int32_t kind = DragKind();
    HudShortcut slot;
    if (kind == kUpperKeyDrag) {
        if (cell < 0 || cell >= kUpperKeys || !Shortcut(kFirstUpperKey + cell, slot)) return -1;
    } else if (kind == kLowerKeyDrag) {
        if (cell < 0 || cell >= kLowerKeys || !Shortcut(kFirstLowerKey + cell, slot)) return -1;
    } else {
        return -1;
    }
    return slot.kind == 0 ? -1 : slot.code;
}

void CRoleStateWindow::OnLButtonPress(VyMouseEventArg* arg)
{
    if (!arg || IsHalted() || !m_host) return;
    const VyLib::IntPos origin(GetAbsRect().left, GetAbsRect().top);
    const int32_t lx = arg->x - origin.x, ly = arg->y - origin.y;
    CDragDropManager* drag = GetDragDropManager();
    const CGameConfig* config = GetGameConfig();
    // The drag's value is the cell within the row, not the key number; DragValue and DropOnHotKey
    // add the row's first key again. Pressing an empty key starts no drag, but the press is still
    // consumed.
    auto begin = [&](int32_t cell, int32_t key, int32_t kind) {
        HudShortcut slot;
        if (drag && Shortcut(key, slot) && slot.kind != 0)
            drag->BeginDrag(cell, kind, [this](int32_t value) { return DragValue(value); },
                            config ? config->GetIconImage(slot.icon) : nullptr, nullptr);
        arg->continueFlag = false;
    };
    const int32_t upper = m_upperGrid.HitTest(lx, ly);
    if (upper >= 0 && upper < kUpperKeys) return begin(upper, kFirstUpperKey + upper, kUpperKeyDrag);
    if (m_openList != kNoList) {
        const bool right = m_openList == kRightList;
        const int32_t cell = (right ? m_rightGrid : m_leftGrid).HitTest(lx, ly);
        // Nothing is chosen yet: the skill under the pointer is taken in OnLButtonRelease.
        if (cell >= 0 && cell < static_cast<int32_t>((right ? m_rightList : m_leftList).size())) {
            arg->continueFlag = false;
            return;
        }
    }
    const int32_t lower = m_lowerGrid.HitTest(lx, ly);
    if (lower >= 0 && lower < kLowerKeys) return begin(lower, kFirstLowerKey + lower, kLowerKeyDrag);
    for (const bool right : {true, false}) {
        if (!Inside(right ? m_rightIcon : m_leftIcon, arg->x, arg->y)) continue;
        const int32_t list = right ? kRightList : kLeftList;
        if (m_openList == list) {
            m_openList = kNoList;
            PlayWindowSound(kListClosedSound);
        } else {
            OpenList(list);
            PlayWindowSound(kListOpenedSound);
        }
        arg->continueFlag = false;
        return;
    }
}

// Needs a running drag, which OnLButtonRelease has checked. Returns true when the release hit one
// of this window's targets, even if the drop was refused; false leaves the drag as it is and the
// event free to go on.
bool CRoleStateWindow::ReleaseDrag(const VyMouseEventArg& arg, const VyLib::IntPos& local)
{
    CDragDropManager* drag = GetDragDropManager();
    const int32_t kind = drag->GetDragSource();
    // The manager ends the drag before the target hears of it.
    m_dropKind = kind;
    const auto cancel = [&](int32_t sound) {
        drag->CancelDrag(true);
        PlayWindowSound(sound);
        return true;
    };
    HudPartner partner;
    if (m_host->GetPartner(partner) && Inside(GetPartnerHeadRect(), arg.x, arg.y)) {
        if (kind != kUpperKeyDrag) return cancel(kPartnerRefusedSound);
        if (!drag->Drop([this](int32_t v, CDragDropManager::SourceCallback s) { return DropOnPartnerHead(v, s); }))
            PlayWindowSound(kPartnerRefusedSound);
        return true;
    }
    const int32_t upper = m_upperGrid.HitTest(local.x, local.y);
    if (upper >= 0 && upper < kUpperKeys) {
        // Keeps the rows apart: the upper one takes inventory items, souls and its own keys, the
        // lower one skills and its own keys. DropOnHotKey does not check the row of the target, so
        // an exchange between rows is stopped here.
        if (kind != kInventoryDrag && kind != kUpperKeyDrag && kind != kSoulDrag) return cancel(kKeyRefusedSound);
        const int32_t key = kFirstUpperKey + upper;
        const bool done = drag->Drop(
            [this, key](int32_t v, CDragDropManager::SourceCallback s) { return DropOnHotKey(v, s, key); });
        PlayWindowSound(!done ? kKeyRefusedSound : kind == kSoulDrag ? kSoulKeySetSound : kItemKeySetSound);
        return true;
    }
    for (const bool right : {true, false}) {
        if (!Inside(right ? m_rightIcon : m_leftIcon, arg.x, arg.y)) continue;
        if (!IsSkillKind(kind) && kind != kLowerKeyDrag) return cancel(kKeyRefusedSound);
        const bool done = drag->Drop(
            [this, right](int32_t v, CDragDropManager::SourceCallback s) { return DropOnSkillIcon(v, s, right); });
        PlayWindowSound(right ? (done ? kRightSkillSetSound : kRightSkillRefusedSound)
                              : (done ? kLeftSkillSetSound : kLeftSkillRefusedSound));
        return true;
    }
    const int32_t lower = m_lowerGrid.HitTest(local.x, local.y);
    if (lower >= 0 && lower < kLowerKeys) {
        if (!IsSkillKind(kind) && kind != kLowerKeyDrag) return cancel(kKeyRefusedSound);
        const int32_t key = kFirstLowerKey + lower;
        const bool done = drag->Drop(
            [this, key](int32_t v, CDragDropManager::SourceCallback s) { return DropOnHotKey(v, s, key); });
        PlayWindowSound(done ? kLowerKeySetSound : kKeyRefusedSound);
        return true;
    }
    return false;
}

// Ends either a drag or a choice from the open list. A running drag returns in any case, so
// releasing it over the list does not also pick a skill there.
void CRoleStateWindow::OnLButtonRelease(VyMouseEventArg* arg)
{
    if (!arg || IsHalted() || !m_host) return;
    const VyLib::IntPos origin(GetAbsRect().left, GetAbsRect().top);
    const VyLib::IntPos local(arg->x - origin.x, arg->y - origin.y);
    CDragDropManager* drag = GetDragDropManager();
    if (drag && drag->IsDragging()) {
        if (ReleaseDrag(*arg, local)) arg->continueFlag = false;
        return;
    }
    if (m_openList == kNoList) return;
    const bool right = m_openList == kRightList;
    const std::vector<int32_t>& list = right ? m_rightList : m_leftList;
    const int32_t cell = (right ? m_rightGrid : m_leftGrid).HitTest(local.x, local.y);
    if (cell < 0 || cell >= static_cast<int32_t>(list.size())) return;
    const int32_t choice = list[static_cast<size_t>(cell)];
    if (right)
        m_host->SetRightSkill(choice);
    else
        m_host->SetLeftSkill(choice);
    if (drag) drag->CancelDrag(true);
    ClearHover();
    m_openList = kNoList;
    HudHeroState hero;
    // The host may turn the skill down, so the hero is read back and the sound tells whether the
    // choice took. The list is closed either way.
    const bool taken = m_host->GetHero(hero) && (right ? hero.rightSkill : hero.leftSkill) == choice;
    PlayWindowSound(right ? (taken ? kRightSkillSetSound : kRightSkillRefusedSound)
                          : (taken ? kLeftSkillSetSound : kLeftSkillRefusedSound));
    arg->continueFlag = false;
}

// The drag is cancelled before any other test, so a right click ends it even while IsHalted holds.
// The list closes only if the release falls on a cell of its grid.
void CRoleStateWindow::OnRButtonRelease(VyMouseEventArg* arg)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (!arg || m_openList == kNoList) return;
    const VyLib::IntPos origin(GetAbsRect().left, GetAbsRect().top);
    const CGridLayout& grid = m_openList == kRightList ? m_rightGrid : m_leftGrid;
    if (grid.HitTest(arg->x - origin.x, arg->y - origin.y) < 0) return;
    m_openList = kNoList;
    arg->continueFlag = false;
}

// The press on a filled key has already begun a drag, so it is cancelled before the key is used;
// otherwise the release could end in a drop.
void CRoleStateWindow::OnDoubleClick(VyMouseEventArg* arg)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (!arg || IsHalted() || !m_host) return;
    const VyLib::IntPos origin(GetAbsRect().left, GetAbsRect().top);
    const int32_t lx = arg->x - origin.x, ly = arg->y - origin.y;
    const int32_t upper = m_upperGrid.HitTest(lx, ly);
    const int32_t lower = m_lowerGrid.HitTest(lx, ly);
    if (upper >= 0 && upper < kUpperKeys)
        m_host->UseShortcut(kFirstUpperKey + upper);
    else if (lower >= 0 && lower < kLowerKeys)
        m_host->UseShortcut(kFirstLowerKey + lower);
    else
        return;
    arg->continueFlag = false;
}

// For items, skills and souls, success is judged by reading the slot again: the key must now hold
// what was dropped. Slot kinds are 1 or 2 for items, 3 for skills and 4 for souls. An inventory
// drag's value is a bag slot, so its item code is looked up for the comparison.
bool CRoleStateWindow::DropOnHotKey(int32_t value, const std::function<int32_t(int32_t)>& source, int32_t key)
{
    const int32_t kind = DragKind();
    HudShortcut target;
    if (kind == kInventoryDrag) {
        m_host->BindBagSlotShortcut(key, value);
        return Shortcut(key, target) && (target.kind == 1 || target.kind == 2) &&
               target.code == m_host->GetBagItemCode(value);
    }
    if (IsSkillKind(kind)) {
        m_host->BindSkillLevelShortcut(key, value, source ? source(value) : 0);
        return Shortcut(key, target) && target.kind == 3 && target.code == value;
    }
    if (kind == kSoulDrag) {
        m_host->BindSoulShortcut(key, value);
        return Shortcut(key, target) && target.kind == 4 && target.code == value;
    }
    if (kind != kUpperKeyDrag && kind != kLowerKeyDrag) return false;
    // A dragged hot key changes places with the target. Upper cell 2 (key 4) dropped on cell 0
    // (key 2) gives key 4 what key 2 held, or clears it with -1 and kind 0 if that was empty, and
    // key 2 takes the dragged object. A key dropped on itself keeps its content.
    const int32_t object = source ? source(value) : -1;
    if (object == -1) return false;
    const int32_t sourceKey = value + (kind == kUpperKeyDrag ? kFirstUpperKey : kFirstLowerKey);
    HudShortcut from;
    // Read before anything is written: the first BindShortcut overwrites the source key, and its
    // old kind is still needed for the second.
    if (!Shortcut(sourceKey, from)) return false;
    if (Shortcut(key, target) && target.kind != 0)
        m_host->BindShortcut(sourceKey, target.code, target.kind);
    else
        m_host->BindShortcut(sourceKey, -1, 0);
    m_host->BindShortcut(key, object, from.kind);
    return true;
}

// A skill drag brings the code itself; a lower key is asked for it through the callback. Code -1,
// or one that IsComboOrNormalSkill rejects, changes nothing. Success means the hero, read back,
// now has the skill.
bool CRoleStateWindow::DropOnSkillIcon(int32_t value, const std::function<int32_t(int32_t)>& source, bool right)
{
    const int32_t kind = DragKind();
    int32_t code = -1;
    if (IsSkillKind(kind))
        code = value;
    else if (kind == kLowerKeyDrag && source)
        code = source(value);
    if (code == -1 || !m_host->IsComboOrNormalSkill(code)) return false;
    if (right)
        m_host->SetRightSkill(code);
    else
        m_host->SetLeftSkill(code);
    HudHeroState hero;
    return m_host->GetHero(hero) && (right ? hero.rightSkill : hero.leftSkill) == code;
}

// The callback gives just a code, so the slot is read as well for its kind. Kind 1 alone goes to
// the partner; kind 2, souls and empty keys are refused before the host is asked to use anything.
bool CRoleStateWindow::DropOnPartnerHead(int32_t value, const std::function<int32_t(int32_t)>& source)
{
    HudPartner partner;
    if (!m_host->GetPartner(partner) || DragKind() != kUpperKeyDrag) return false;
    const int32_t object = source ? source(value) : -1;
    HudShortcut slot;
    if (object == -1 || !Shortcut(kFirstUpperKey + value, slot) || slot.kind != 1) return false;
    return m_host->UseItemOnPartner(object);
}
