/*
 * Draws one partner's profile and turns mouse drags over it into equip, use and swap requests. The
 * window holds a role id and no copy of the partner's data: painting, starting a drag and swapping
 * slots each fetch a fresh PartnerProfile from the host, and give up when that fails. OnMove and
 * OnUpdate keep m_hoveredSlot current for the information board that OnAfterSubWndPaint draws
 * above the rest. A drag begins in OnPress and ends in OnRelease, which leaves the outcome to
 * DropOn. Hiding the window forgets the partner, so SetPartner has to be called again for the next
 * showing.
 */
#include "game/windows/partners/PartnerProfileWindow.h"

#include <cstdio>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/partners/PartnerWindowHost.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"

namespace {

// UI positions: the grid's origin, a slot's size, a cell, the name, the
// head's place and size, the first buff icon.
constexpr int32_t kGridPosition = 550, kSlotSizePosition = 551, kCellPosition = 552, kNamePosition = 553;
constexpr int32_t kHeadPosition = 554, kHeadSizePosition = 555, kBuffPosition = 563;
constexpr int32_t kLevelStyle = 280, kExpStyle = 281, kNextExpStyle = 282, kBaseStyle = 283, kBaseDiffStyle = 284;
constexpr int32_t kVitalStyle = 285, kVitalDiffStyle = 286, kCombatStyle = 287, kCombatDiffStyle = 288;
constexpr int32_t kEquipOkSound = 3020, kEquipFailSound = 3019, kUseFailSound = 3034, kRefusedSound = 3079;
constexpr int32_t kRowStep = 22, kBuffCell = 40, kMaxBuffs = 16, kWornKind = 11;
constexpr uint32_t kLossColour = 0xffff0000;
// One pixel offset per icon kind, added to the buff cell's corner when the sprite is drawn.
// OnPaint indexes this table directly, so its kind check and the table's length of 16 must change
// together.
constexpr int32_t kIconOffsets[16][2] = {{-17, -15}, {-17, -15}, {-17, -13}, {0, 0},     {-15, -15}, {-17, -15},
                                         {-17, -15}, {-17, -15}, {-17, -13}, {-17, -15}, {-17, -15}, {-17, -15},
                                         {-15, -13}, {-17, -13}, {-17, -13}, {-11, -13}};

// A negative id, which is how an empty slot is stored, gives null here without a lookup, so
// callers may pass equip values unchecked.
const ItemData* Item(int32_t itemId)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data && itemId >= 0 ? data->FindItem(itemId) : nullptr;
}

// Null covers an empty slot, an unknown item and a missing configuration alike; the paint code
// then leaves the slot bare.
const ImageRecord* IconOf(int32_t itemId)
{
    const ItemData* item = Item(itemId);
    const CGameConfig* config = GetGameConfig();
    return item && config ? config->GetIconImage(item->iconId) : nullptr;
}

// The format must take exactly one int. The buffer holds 63 characters and the terminator;
// snprintf cuts off anything longer.
std::string Numbered(const char* format, int32_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Draws nothing for a zero difference, so only attributes that the preview item changes get a
// number. Losses are red; gains keep the style's own colour.
void DrawDifference(CGraphicsManager* graphics, int32_t style, int32_t x, int32_t y, int32_t difference)
{
    if (difference == 0) return;
    graphics->DrawStyledTextColored(difference < 0 ? kLossColour : CGraphicsManager::kStyleColour, style, x, y,
                                    difference);
}

} // namespace

CPartnerProfileWindow::CPartnerProfileWindow(CPartnerWindowHost* host) : m_host(host)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const ImageRecord* back = graphics ? graphics->FindImage("PartnerProfileBack") : nullptr;
    // Without the graphics manager or the background image the window gets a size of zero instead
    // of failing.
    SetRect(0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0);
    // The grid is laid out relative to the window, so code that needs screen positions adds the
    // window's corner to GetCellPos.
    const VyLib::IntPos origin = UIPosition(kGridPosition), cell = UIPosition(kCellPosition);
    m_grid.Init(origin.x, origin.y, 2, 1, cell.x, cell.y, true);
    SetAcceptFocus(false);
    AddEventHandler(paintEvent, this, &CPartnerProfileWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CPartnerProfileWindow::OnAfterSubWndPaint);
    AddEventHandler(showEvent, this, &CPartnerProfileWindow::OnShow);
    AddEventHandler(hideEvent, this, &CPartnerProfileWindow::OnHide);
    AddMouseEventHandler(lButtonPressEvent, this, &CPartnerProfileWindow::OnPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CPartnerProfileWindow::OnRelease);
    AddMouseEventHandler(mouseMoveEvent, this, &CPartnerProfileWindow::OnMove);
}

CPartnerProfileWindow::~CPartnerProfileWindow() = default;

// An unknown item or one of another equipment kind clears the current preview instead of leaving
// the old one in place.
void CPartnerProfileWindow::SetPreviewItem(int32_t itemId)
{
    const ItemData* item = Item(itemId);
    m_previewItem = item && item->equipKind == kWornKind ? itemId : -1;
}

// Cell 0 answers as slot 5 and cell 1 as slot 6; other code subtracts 5 again to index equip. The
// comparisons are strict, so the border pixels do not count: a slot at x 100 that is 30 wide
// reacts from 101 to 129.
int32_t CPartnerProfileWindow::SlotAt(int32_t x, int32_t y) const
{
    const VyLib::IntPos size = UIPosition(kSlotSizePosition);
    const VyLib::IntRect& r = GetAbsRect();
    for (int32_t cell = 0; cell < 2; ++cell) {
        const VyLib::IntPos at = m_grid.GetCellPos(cell).Offset(r.left, r.top);
        if (x > at.x && x < at.x + size.x && y > at.y && y < at.y + size.y) return 5 + cell;
    }
    return -1;
}

// Clears what the last showing left behind. A preview item set before the show event is lost, so
// it has to be set afterwards.
void CPartnerProfileWindow::OnShow(VyEventArg*)
{
    m_hoveredSlot = -1;
    m_previewItem = -1;
}

// With no partner, painting stops after the background, and presses and drops do nothing to a
// role.
void CPartnerProfileWindow::OnHide(VyEventArg*) { m_partner = -1; }

void CPartnerProfileWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    const CDragDropManager* drag = GetDragDropManager();
    // Worked out again on each update, so the hover also follows changes that come without a mouse
    // move, such as the end of a drag. While something is dragged no slot counts as hovered, which
    // keeps the information board away.
    m_hoveredSlot = drag && drag->IsDragging() ? -1 : SlotAt(m_mouseX, m_mouseY);
}

void CPartnerProfileWindow::OnMove(VyMouseEventArg* arg)
{
    if (!arg) return;
    const CDragDropManager* drag = GetDragDropManager();
    m_hoveredSlot = drag && drag->IsDragging() ? -1 : SlotAt(arg->x, arg->y);
}

void CPartnerProfileWindow::OnPress(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    // Any drag still running is given up before a new one may start, even when the press misses
    // both slots.
    if (drag) drag->CancelDrag(true);
    if (arg) arg->continueFlag = false;
    PartnerProfile profile;
    if (!arg || !drag || !m_host || m_partner == -1 || !m_host->GetProfile(m_partner, -1, profile)) return;
    const int32_t slot = SlotAt(arg->x, arg->y);
    // The slot test must come first: -1 would index equip at -6. An empty slot starts no drag.
    if (slot == -1 || profile.equip[slot - 5] == -1) return;
    // Copied so that the callback below keeps asking about the role the drag began with, even if
    // the window is given another partner meanwhile.
    const int32_t partner = m_partner;
    drag->BeginDrag(
        slot, kPartnerEquipDrag,
        [this, partner](int32_t value) {
            // The item is read from the host at the time of the call, not remembered from the
            // press, so a change during the drag is seen. A failed read or a value other than 5 or
            // 6 yields -1, the same as an empty slot.
            PartnerProfile now;
            if (!m_host || (value != 5 && value != 6) || !m_host->GetProfile(partner, -1, now)) return -1;
            return now.equip[value - 5];
        },
        IconOf(profile.equip[slot - 5]), nullptr);
}

void CPartnerProfileWindow::OnRelease(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    if (arg) arg->continueFlag = false;
    if (!arg || !drag || !drag->IsDragging()) return;
    const int32_t kind = drag->GetDragSource();
    // Drags from other windows are cancelled here with the refusal sound and do not reach DropOn.
    if (kind != kInventoryDrag && kind != kPartnerEquipDrag) {
        drag->CancelDrag(true);
        PlayWindowSound(kRefusedSound);
        return;
    }
    // May be -1 when the release misses both slots. That is passed on, because a bag item can be
    // dropped anywhere on the window, while a swap needs a slot.
    const int32_t slot = SlotAt(arg->x, arg->y);
    drag->Drop([this, kind, slot](int32_t value, CDragDropManager::SourceCallback) { return DropOn(kind, value, slot); });
}

// The result tells the drag manager whether the drop was taken. For a bag drag the value is a bag
// slot; for a partner drag it is the equipment slot the drag came from.
bool CPartnerProfileWindow::DropOn(int32_t kind, int32_t value, int32_t slot)
{
    if (!m_host || m_partner == -1) return false;
    if (kind == kInventoryDrag) {
        const ItemData* item = m_host->GetBagItem(value);
        if (!item) return false;
        if (item->IsEquipment()) {
            // A drop on slot 5 or 6 asks for that slot; anywhere else on the window sends -1,
            // naming no slot.
            const bool ok = m_host->EquipFromBag(m_partner, value, slot == 5 || slot == 6 ? slot : -1);
            PlayWindowSound(ok ? kEquipOkSound : kEquipFailSound);
            return ok;
        }
        // Reached only by items that are not equipment. Success makes no sound here; only a
        // refusal does.
        if (item->IsUsable()) {
            const bool ok = m_host->UseItemOnPartner(m_partner, item->baseCode);
            if (!ok) PlayWindowSound(kUseFailSound);
            return ok;
        }
        PlayWindowSound(kRefusedSound);
        return false;
    }
    // Dropping a slot's item back on its own slot, or beside both slots, falls through to the
    // refusal below.
    if (kind == kPartnerEquipDrag && (value == 5 || value == 6) && (slot == 5 || slot == 6) && value != slot) {
        PartnerProfile profile;
        if (!m_host->GetProfile(m_partner, -1, profile)) return false;
        // Both ids are read before either write, since the first write replaces what the second
        // needs. With 100 in slot 5 and 200 in slot 6, dragging 5 onto 6 writes 100 to slot 6 and
        // then 200 to slot 5. If slot 6 was empty, slot 5 is written with -1.
        const int32_t moved = profile.equip[value - 5], other = profile.equip[slot - 5];
        const bool a = m_host->SetPartnerEquip(m_partner, slot, moved);
        const bool b = m_host->SetPartnerEquip(m_partner, value, other);
        PlayWindowSound(a || b ? kEquipOkSound : kEquipFailSound);
        return a || b;
    }
    PlayWindowSound(kRefusedSound);
    return false;
}

void CPartnerProfileWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(4);
    const VyLib::IntRect& r = GetAbsRect();
    const int32_t x = r.left, y = r.top;
    graphics->DrawImageByName("PartnerProfileBack", x, y, 0xffffffff);
    PartnerProfile p;
    // The background is already drawn at this point, so a missing partner shows as an empty page.
    if (!m_host || m_partner == -1 || !m_host->GetProfile(m_partner, -1, p)) return;
    const VyLib::IntPos head = UIPosition(kHeadPosition), headSize = UIPosition(kHeadSizePosition);
    // The pictures are named after the partner's code from the profile, not after the run-time
    // role id in m_partner.
    graphics->DrawImageByNameStretched(Numbered("HeadImage%d", p.code),
                                       VyLib::IntRect(x + head.x, y + head.y, x + head.x + headSize.x,
                                                      y + head.y + headSize.y),
                                       0xffffffff);
    const VyLib::IntPos name = UIPosition(kNamePosition);
    graphics->DrawImageByName(Numbered("RoleName%d", p.code), x + name.x, y + name.y, 0xffffffff);
    const VyLib::IntPos slotSize = UIPosition(kSlotSizePosition);
    for (int32_t cell = 0; cell < 2; ++cell)
        if (const ImageRecord* icon = IconOf(p.equip[cell])) {
            const VyLib::IntPos at = m_grid.GetCellPos(cell).Offset(x, y);
            graphics->DrawImageStretched(icon, VyLib::IntRect(at.x, at.y, at.x + slotSize.x, at.y + slotSize.y),
                                         0xffffffff);
        }
    graphics->DrawStyledText(kLevelStyle, x, y, p.level);
    graphics->DrawStyledText(kExpStyle, x, y, p.exp);
    graphics->DrawStyledText(kNextExpStyle, x, y, p.nextExp);
    // All five rows share one style and are moved down by 22 each, so the fourth attribute (i = 3)
    // is drawn 66 below the first. The difference rows further down use the same step to stay
    // level with these.
    for (int32_t i = 0; i < 5; ++i) graphics->DrawStyledText(kBaseStyle, x, y + i * kRowStep, p.base[i]);
    graphics->DrawStyledText(kVitalStyle, x, y, p.hp, p.maxHp);
    graphics->DrawStyledText(kVitalStyle, x, y + kRowStep, p.mp, p.maxMp);
    for (int32_t i = 0; i < 4; ++i) graphics->DrawStyledText(kCombatStyle, x, y + i * kRowStep, p.combat[i]);
    PartnerProfile preview;
    // A second profile is fetched with the preview item on and compared with the first. A base
    // value of 50 that becomes 57 shows 7; one that falls to 45 shows -5 in red. For health and
    // mana only the maximums are compared.
    if (m_previewItem != -1 && m_host->GetProfile(m_partner, m_previewItem, preview)) {
        for (int32_t i = 0; i < 5; ++i) DrawDifference(graphics, kBaseDiffStyle, x, y + i * kRowStep, preview.base[i] - p.base[i]);
        DrawDifference(graphics, kVitalDiffStyle, x, y, preview.maxHp - p.maxHp);
        DrawDifference(graphics, kVitalDiffStyle, x, y + kRowStep, preview.maxMp - p.maxMp);
        for (int32_t i = 0; i < 4; ++i)
            DrawDifference(graphics, kCombatDiffStyle, x, y + i * kRowStep, preview.combat[i] - p.combat[i]);
    }
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const VyLib::IntPos first = UIPosition(kBuffPosition);
    for (size_t i = 0; i < p.buffs.size() && i < static_cast<size_t>(kMaxBuffs); ++i) {
        const int32_t kind = p.buffs[i].iconKind;
        // Guards the offset table. The position comes from i, so a skipped buff leaves its cell
        // empty and the later ones do not move up.
        if (kind < 0 || kind >= 16) continue;
        // Three icons to a row, 40 apart: the fifth buff (i = 4) lands in column 1, row 1, which
        // is 40 right and 40 down from the first.
        const int32_t cx = x + first.x + static_cast<int32_t>(i % 3) * kBuffCell;
        const int32_t cy = y + first.y + static_cast<int32_t>(i / 3) * kBuffCell;
        if (data)
            if (std::shared_ptr<CSpriteAnim> sprite = data->GetRoleStateSprite(kind))
                graphics->DrawSprite(sprite.get(), cx + kIconOffsets[kind][0], cy + kIconOffsets[kind][1], 1.0f, 1.0f,
                                     0xffffffff);
        // The name appears just below the cell under the mouse, and does so even if the sprite
        // could not be found.
        if (m_mouseX >= cx && m_mouseX < cx + kBuffCell && m_mouseY >= cy && m_mouseY < cy + kBuffCell)
            graphics->DrawText(cx + 2, cy + kBuffCell, p.buffs[i].name.c_str(), 0xffffffff, 0, 0);
    }
}

// Draws the information board for the hovered slot after the child windows have painted, so that
// they do not cover it.
void CPartnerProfileWindow::OnAfterSubWndPaint(VyEventArg*)
{
    PartnerProfile p;
    if (m_hoveredSlot == -1 || !m_host || m_partner == -1 || !m_host->GetProfile(m_partner, -1, p)) return;
    const int32_t itemId = p.equip[m_hoveredSlot - 5];
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    CGraphicsManager* graphics = GetGraphicsManager();
    // An empty slot holds -1, for which Item gives null, so hovering it shows no board. All the
    // early returns come before the layer is raised, so none leaves it at 6.
    if (!Item(itemId) || !board || !graphics) return;
    graphics->SetDrawLayer(6);
    const VyLib::IntRect& r = GetAbsRect();
    const VyLib::IntPos cell = m_grid.GetCellPos(m_hoveredSlot - 5), origin = UIPosition(kGridPosition);
    board->ShowItem(Item(itemId), cell.x + r.left + origin.x, cell.y + r.top, 0, -1.0f, false);
    graphics->SetDrawLayer(4);
}
