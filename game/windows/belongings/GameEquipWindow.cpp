/*
 * Shows the hero's equipment, attributes, states and preview model, and lets the player spend
 * ability points, drag equipment and switch weapons. Slots 0..6 are equipment and 7..8 equipment
 * skills; CellOf maps a slot to a grid cell, and SlotRect and SlotAt build on it, so icons and hit
 * tests agree. Updates and mouse moves keep the hovered slot current for the information board.
 * The compared item and skill are set from outside, and DrawComparison caches the preview made for
 * them. A press begins a drag; a release ends it through DropOnSlot or switches the weapon.
 */
#include "game/windows/belongings/GameEquipWindow.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameDataRecords.h"
#include "game/data/ItemData.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/CollectionData.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/WindowSound.h"
#include "game/windows/belongings/BelongingsSupport.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"

namespace {

// UI positions.
constexpr int32_t kFirstGridOrigin = 14, kSecondGridOrigin = 15, kThirdGridOrigin = 16, kIconSize = 17;
constexpr int32_t kCellSize = 18, kPreviewPosition = 19, kStatesPosition = 21;
constexpr int32_t kDrawLayer = 4, kBoardLayer = 6;
constexpr int32_t kRowStep = 22;
constexpr uint32_t kDimmed = 0x7fffffff, kPlain = 0xffffffff, kNegativeRate = 0xffa238c0, kWorse = 0xffff0000;

// Text styles.
constexpr int32_t kTitleStyle = 44, kLevelStyle = 30, kExpStyle = 31, kNextExpStyle = 32, kPointsStyle = 33;
constexpr int32_t kBaseStyle = 34, kBaseDiffStyle = 35, kHpMpStyle = 36, kHpMpDiffStyle = 37;
constexpr int32_t kFightStyle = 38, kFightDiffStyle = 39, kRateStyle = 40, kRateDiffStyle = 41;
constexpr int32_t kHealingStyle = 42, kSpeedStyle = 43;

// Sounds.
constexpr int32_t kPointSound = 3018, kEquipFailedSound = 3019, kEquippedSound = 3020;
constexpr int32_t kBookFailedSound = 3022, kBookSetSound = 3023;

constexpr int32_t kFadeTime = 200;
constexpr float kTilt = -0.16666667f;
constexpr float kTurnPerSecond = 10.0f;

// State icons: at most this many, one per state group, four to a row.
constexpr int32_t kMostStates = 16, kStatesPerRow = 4, kStateStep = 40, kStateHover = 38;
constexpr int32_t kStateGroups = 24;
// Indexed by state group and added to the icon's place when the sprite is drawn. The hover square
// in DrawStates does not use it, so changing an offset moves the picture only.
const VyLib::IntPos kStateOffset[kStateGroups] = {
    {-17, -15}, {-17, -15}, {-17, -13}, {0, 0},     {-15, -15}, {-17, -15}, {-17, -15}, {-17, -15},
    {-17, -13}, {-17, -15}, {-17, -15}, {-17, -15}, {-15, -13}, {-17, -13}, {-17, -13}, {-11, -13},
    {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0}};
constexpr int32_t kStateModifierType = 9;

// Turns an attribute index, as held in kAttributeOfRow, into its field. Index 4, like any other
// outside 0..3, gives con.
int32_t& BaseAttribute(RoleData& r, int32_t index)
{
    switch (index) {
    case 0: return r.str;
    case 1: return r.inner;
    case 2: return r.vit;
    case 3: return r.speed;
    default: return r.con;
    }
}
// The cast only lets both overloads share one switch; the value is copied out and the record is
// not written.
int32_t BaseAttribute(const RoleData& r, int32_t index) { return BaseAttribute(const_cast<RoleData&>(r), index); }

// One number to draw. The member pointer picks the field from whichever RoleData is at hand, so
// one table can read both the current and the previewed attributes; dy is added to the window's
// top.
struct FieldAt {
    int32_t RoleData::*field;
    int32_t style;
    int32_t dy;
};
// Rows are counted afresh for each style in steps of 22, so 88 is the fifth row of kFightStyle.
const FieldAt kFightFields[] = {{&RoleData::attack, kFightStyle, 0}, {&RoleData::defend, kFightStyle, 22},
                                {&RoleData::agility, kFightStyle, 66}, {&RoleData::innerAttack, kFightStyle, 88},
                                {&RoleData::moveSpeed, kSpeedStyle, 0}, {&RoleData::attackSpeed, kSpeedStyle, 22},
                                {&RoleData::HPHealing, kHealingStyle, 0}, {&RoleData::MPHealing, kHealingStyle, 22}};
const FieldAt kRateFields[] = {{&RoleData::hitRate, kRateStyle, 0}, {&RoleData::dodge, kRateStyle, 22},
                               {&RoleData::critical, kRateStyle, 44}, {&RoleData::blockRate, kRateStyle, 66}};
// DrawComparison uses this table twice: for the differences it draws and for the key that tells
// when the preview is out of date. A field added here therefore joins both.
const FieldAt kDiffFields[] = {{&RoleData::maxHP, kHpMpDiffStyle, 0},    {&RoleData::maxMP, kHpMpDiffStyle, 22},
                               {&RoleData::attack, kFightDiffStyle, 0},  {&RoleData::defend, kFightDiffStyle, 22},
                               {&RoleData::agility, kFightDiffStyle, 66}, {&RoleData::innerAttack, kFightDiffStyle, 88},
                               {&RoleData::hitRate, kRateDiffStyle, 0},  {&RoleData::dodge, kRateDiffStyle, 22},
                               {&RoleData::critical, kRateDiffStyle, 44}, {&RoleData::blockRate, kRateDiffStyle, 66}};

// A missing button is logged and returned as null. The window keeps that null and tests for it at
// each use, so it still works without the button.
CButtonSubWindow* FindButton(CVyWindow* window, const std::string& name)
{
    CButtonSubWindow* button = dynamic_cast<CButtonSubWindow*>(window->FindChild(name));
    if (!button) LogLine("Equipment window: the layout has no button \"%s\"", name.c_str());
    return button;
}

} // namespace

CGameEquipWindow::CGameEquipWindow()
{
    const CGameConfig* config = GetGameConfig();
    std::string layout;
    if (!config || !config->GetResourceFile().GetStringTo("EquipmentWndXML", layout))
        LogLine("Equipment window: no layout under \"EquipmentWndXML\"");
    else
        LoadLayout(layout);
    SetAcceptFocus(false);

    // The buttons come from the layout, so they can only be looked up after it has been loaded.
    m_rotateLeft = FindButton(this, "RoleRotateLeft");
    m_rotateRight = FindButton(this, "RoleRotateRight");
    for (int32_t k = 0; k < kAddPointButtons; ++k) {
        char name[32];
        // The number in the name is also the index into kAttributeOfRow, so the layout's numbering
        // and that table have to agree on which button raises which attribute.
        std::snprintf(name, sizeof name, "AddPointBtn%d", k);
        m_addPoint[k] = FindButton(this, name);
    }
    // The rotate buttons share the handler, but a click on them only cancels a running drag there;
    // the turning itself is done in OnUpdate from the button state.
    for (CButtonSubWindow* button : {m_rotateLeft, m_rotateRight})
        if (button) AddEventHandler(button->buttonClickEvent, this, &CGameEquipWindow::OnButtonClick);
    for (CButtonSubWindow* button : m_addPoint)
        if (button) AddEventHandler(button->buttonClickEvent, this, &CGameEquipWindow::OnButtonClick);

    const VyLib::IntPos cell = UIPosition(kCellSize);
    const int32_t origins[3] = {kFirstGridOrigin, kSecondGridOrigin, kThirdGridOrigin};
    // One column each: five cells for slots 0..4, two for the rings and two for the equipment
    // skills. CellOf relies on these counts.
    const int32_t rows[3] = {5, 2, 2};
    for (int32_t g = 0; g < 3; ++g) {
        const VyLib::IntPos at = UIPosition(origins[g]);
        m_grids[g].Init(at.x, at.y, 1, rows[g], cell.x, cell.y, true);
    }

    AddEventHandler(showEvent, this, &CGameEquipWindow::OnShowWindow);
    AddEventHandler(paintEvent, this, &CGameEquipWindow::OnPaint);
    AddEventHandler(afterSubWndPaintEvent, this, &CGameEquipWindow::OnAfterChildrenPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CGameEquipWindow::OnMouseMoved);
    AddMouseEventHandler(lButtonPressEvent, this, &CGameEquipWindow::OnLeftPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CGameEquipWindow::OnLeftRelease);
}

CGameEquipWindow::~CGameEquipWindow() = default;

CMainRole* CGameEquipWindow::Hero() const
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

// Slots 0, 2, 3, 4 stand in the first grid's cells 0..3 and the second
// weapon (slot 1) in its otherwise unused cell 4; the rings 5, 6 in the
// second grid; the equipment-skill slots in the third.
const CGridLayout* CGameEquipWindow::CellOf(int32_t slot, int32_t& cell) const
{
    switch (slot) {
    case 0: cell = 0; return &m_grids[0];
    case 1: cell = 4; return &m_grids[0];
    case 2: case 3: case 4: cell = slot - 1; return &m_grids[0];
    case 5: case 6: cell = slot - 5; return &m_grids[1];
    case 7: case 8: cell = slot - 7; return &m_grids[2];
    default: return nullptr;
    }
}

// The rectangle is relative to the window, and an unknown slot gives a default one. It has the
// icon's size, not the cell's, so SlotAt finds no slot in any space a cell leaves beside its icon.
VyLib::IntRect CGameEquipWindow::SlotRect(int32_t slot) const
{
    int32_t cell = 0;
    const CGridLayout* grid = CellOf(slot, cell);
    if (!grid) return VyLib::IntRect();
    const VyLib::IntPos at = grid->GetCellPos(cell), size = UIPosition(kIconSize);
    return VyLib::IntRect(at.x, at.y, at.x + size.x, at.y + size.y);
}

// Takes the same coordinates as the mouse events and makes them relative first. The comparisons
// are strict, so a point on a slot's edge misses it. Should rectangles overlap, the earlier slot
// in the list wins, and slot 1 comes after the other cells of its grid.
int32_t CGameEquipWindow::SlotAt(int32_t x, int32_t y) const
{
    const int32_t rx = x - m_absRect.left, ry = y - m_absRect.top;
    for (int32_t slot : {0, 2, 3, 4, 1, 5, 6, 7, 8}) {
        const VyLib::IntRect r = SlotRect(slot);
        if (rx > r.left && rx < r.right && ry > r.top && ry < r.bottom) return slot;
    }
    return -1;
}

// Answers the query of the drags begun in OnLeftPress. The value is a slot index whose meaning
// depends on the drag source, so the source is read at the time of the call; -1 stands for no
// hero, no manager or a foreign source.
int32_t CGameEquipWindow::DragValue(int32_t value) const
{
    const CMainRole* hero = Hero();
    const CDragDropManager* drag = GetDragDropManager();
    if (!hero || !drag) return -1;
    if (drag->GetDragSource() == kDragEquipSlot) return hero->GetEquip(value);
    if (drag->GetDragSource() == kDragEquipSkillSlot) return hero->GetEquipSkill(value);
    return -1;
}

// Has to be called again after a change of the hero's ability points, as the buttons do not follow
// by themselves. Show is called only where the visibility differs, so a button already in the
// wanted state does not fade again.
void CGameEquipWindow::RefreshAddPointButtons()
{
    const CMainRole* hero = Hero();
    const bool show = hero && hero->GetAbilityPoint() > 0;
    for (CButtonSubWindow* button : m_addPoint)
        if (button && button->IsVisible() != show) button->Show(show, kFadeTime);
}

void CGameEquipWindow::OnShowWindow(VyEventArg*)
{
    if (CMainRole* hero = Hero()) {
        hero->ResetPreviewRotation();
        // The tilt is applied at the first show that finds a hero; the flag keeps later shows from
        // applying it again.
        if (!m_previewTilted) {
            hero->RotatePreviewModel(1.0f, 0.0f, 0.0f, kTilt);
            m_previewTilted = true;
        }
    }
    RefreshAddPointButtons();
    // Clears what the last showing left, so no board or difference appears until hover and
    // compared values are set anew.
    m_hoveredSlot = m_comparedItem = m_comparedSkill = -1;
}

void CGameEquipWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    CMainRole* hero = Hero();
    const CGraphicsManager* graphics = GetGraphicsManager();
    if (hero && graphics) {
        // Scales the turn by the frame's duration so that the speed does not depend on the frame
        // rate: a delta of 20 gives 10 * 20 / 1000 = 0.2.
        const float turn = kTurnPerSecond * float(graphics->GetRealFrameDelta()) / 1000.0f;
        // The state is polled at each update, so the model keeps turning while the button is held.
        // If both are down, the left one wins.
        if (m_rotateLeft && m_rotateLeft->GetState() == CButtonSubWindow::kDown)
            hero->RotatePreviewModel(0.0f, 0.0f, 1.0f, turn);
        else if (m_rotateRight && m_rotateRight->GetState() == CButtonSubWindow::kDown)
            hero->RotatePreviewModel(0.0f, 0.0f, 1.0f, -turn);
    }
    const CDragDropManager* drag = GetDragDropManager();
    // During a drag no slot counts as hovered, which also keeps the information board away.
    m_hoveredSlot = drag && drag->IsDragging() ? -1 : SlotAt(m_mouseX, m_mouseY);
}

void CGameEquipWindow::OnMouseMoved(VyMouseEventArg* arg)
{
    if (!arg) return;
    const CDragDropManager* drag = GetDragDropManager();
    m_hoveredSlot = drag && drag->IsDragging() ? -1 : SlotAt(arg->x, arg->y);
}

void CGameEquipWindow::OnButtonClick(VyEventArg* arg)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    CMainRole* hero = Hero();
    if (!arg || !hero) return;
    for (int32_t k = 0; k < kAddPointButtons; ++k) {
        // A button absent from the layout is null and is passed over. A click from a rotate button
        // matches none of these and falls out of the loop.
        if (!m_addPoint[k] || arg->window != m_addPoint[k]) continue;
        // A button still fading out takes no point the hero does not have.
        if (hero->GetAbilityPoint() <= 0) return;
        // The attribute is raised and the point taken before the refresh, so spending the last
        // point makes the buttons fade out at once.
        hero->AddPoint(1, kAttributeOfRow[k]);
        hero->AddAbilityPoint(-1);
        RefreshAddPointButtons();
        PlayWindowSound(kPointSound);
        return;
    }
}

void CGameEquipWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    graphics->SetDrawLayer(kDrawLayer);
    const int32_t left = m_absRect.left, top = m_absRect.top;
    graphics->DrawImageByName("EquipWindowBack", left, top, kPlain);
    CMainRole* hero = Hero();
    if (!hero) return;

    const CGameConfig* config = GetGameConfig();
    const CCollectionData* records = config ? config->GetRecords() : nullptr;
    if (records && config->GetUsingName() >= 0 && records->HasNameTitleRecord(config->GetUsingName()))
        graphics->DrawStyledText(kTitleStyle, left, top, records->GetNameTitleName(config->GetUsingName()).c_str());

    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    for (int32_t slot = 0; slot < CMainRole::kEquipSlotCount; ++slot) {
        const int32_t id = hero->GetEquip(slot);
        // An empty slot (-1), an unknown item and a missing icon all end in a null icon, and the
        // slot is left blank.
        const ItemData* item = id != -1 && data ? data->FindItem(id) : nullptr;
        const ImageRecord* icon = item ? BelongingsIcon(item->iconId) : nullptr;
        if (!icon) continue;
        // Slots 0 and 1 are the two weapons; the one not in use is drawn half transparent.
        const bool idleWeapon = slot <= 1 && slot != hero->GetActiveWeapon();
        graphics->DrawImageStretched(icon, SlotRect(slot).Offset(left, top), idleWeapon ? kDimmed : kPlain);
    }
    for (int32_t i = 0; i < 2; ++i) {
        const EquipSkillData* book = hero->GetEquipSkill(i) != -1 ? hero->GetEquipSkillData(hero->GetEquipSkill(i))
                                                                   : nullptr;
        if (const ImageRecord* icon = book ? BelongingsIcon(BookIconId(*book)) : nullptr)
            graphics->DrawImageStretched(icon, SlotRect(kFirstSkillSlot + i).Offset(left, top), kPlain);
    }
    const VyLib::IntPos preview = UIPosition(kPreviewPosition);
    hero->DrawPreviewModel(left + preview.x, top + preview.y);

    graphics->DrawStyledText(kLevelStyle, left, top, hero->GetLevel());
    graphics->DrawStyledText(kExpStyle, left, top, hero->GetEXP());
    graphics->DrawStyledText(kNextExpStyle, left, top, hero->GetLevelUpEXP());
    graphics->DrawStyledText(kPointsStyle, left, top, hero->GetAbilityPoint());
    DrawAttributes(*hero);
    DrawComparison(*hero);
    DrawStates(*hero);
}

// Relies on OnPaint having found a graphics manager: the pointer is used untested here, as it is
// in DrawComparison and DrawStates.
void CGameEquipWindow::DrawAttributes(const CMainRole& hero)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t left = m_absRect.left, top = m_absRect.top;
    const RoleData& a = hero.GetAttributes();
    for (int32_t k = 0; k < kAddPointButtons; ++k)
        graphics->DrawStyledText(kBaseStyle, left, top + k * kRowStep, BaseAttribute(a, kAttributeOfRow[k]));
    graphics->DrawStyledText(kHpMpStyle, left, top, hero.GetHP(), a.maxHP);
    graphics->DrawStyledText(kHpMpStyle, left, top + kRowStep, hero.GetMP(), a.maxMP);
    for (const FieldAt& f : kFightFields) graphics->DrawStyledText(f.style, left, top + f.dy, a.*f.field);
    for (const FieldAt& f : kRateFields) {
        const int32_t value = a.*f.field;
        // A rate can be negative; it then gets its own colour in place of the style's.
        graphics->DrawStyledTextColored(value < 0 ? kNegativeRate : CGraphicsManager::kStyleColour, f.style, left,
                                        top + f.dy, value);
    }
}

void CGameEquipWindow::DrawComparison(CMainRole& hero)
{
    if (m_comparedItem == -1 && m_comparedSkill == -1) return;
    const RoleData& now = hero.GetAttributes();
    // The key gathers the hero's current attributes and equipment at each paint. The preview is
    // worked out again only when the key, the item or the skill has changed, so a resting pointer
    // does not repeat that work, yet a level gained or a ring changed meanwhile still refreshes
    // the numbers.
    m_comparisonKey.clear();
    for (int32_t k = 0; k < kAddPointButtons; ++k) m_comparisonKey.push_back(BaseAttribute(now, kAttributeOfRow[k]));
    for (const FieldAt& f : kDiffFields) m_comparisonKey.push_back(now.*f.field);
    for (int32_t slot = 0; slot < CMainRole::kEquipSlotCount; ++slot) m_comparisonKey.push_back(hero.GetEquip(slot));
    Comparison& c = m_comparison;
    if (c.item != m_comparedItem || c.skill != m_comparedSkill || c.key != m_comparisonKey) {
        c.item = m_comparedItem;
        c.skill = m_comparedSkill;
        // A compared skill goes before a compared item. The result is stored even when it is -1,
        // so something that cannot be worn is not tried again at each paint.
        c.slot = m_comparedSkill != -1 ? hero.PreviewBookAttributes(m_comparedSkill, c.preview)
                                       : hero.PreviewEquipAttributes(m_comparedItem, c.preview);
        c.key = m_comparisonKey;
    }
    // No slot would take the item or skill, so the preview holds nothing to show.
    if (c.slot == -1) return;
    const RoleData& preview = c.preview;
    CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t left = m_absRect.left, top = m_absRect.top;
    // Equal values draw nothing. An attack of 100 that would become 120 shows 20 in the style's
    // colour; one that would become 90 shows -10 in kWorse.
    auto draw = [&](int32_t style, int32_t y, int32_t diff) {
        if (diff != 0)
            graphics->DrawStyledTextColored(diff < 0 ? kWorse : CGraphicsManager::kStyleColour, style, left, y, diff);
    };
    for (int32_t k = 0; k < kAddPointButtons; ++k)
        draw(kBaseDiffStyle, top + k * kRowStep,
             BaseAttribute(preview, kAttributeOfRow[k]) - BaseAttribute(now, kAttributeOfRow[k]));
    for (const FieldAt& f : kDiffFields) draw(f.style, top + f.dy, preview.*f.field - now.*f.field);
}

// Works in two passes: the first reduces the timed modifiers to one entry per state group, the
// second lays those entries out as icons. The icon places depend on the number of groups, so they
// cannot be settled before the first pass is done.
void CGameEquipWindow::DrawStates(const CMainRole& hero)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!data) return;
    struct Collected {
        int32_t group;
        uint32_t end;
        const DefaultModData* record;
    };
    std::vector<Collected> collected;
    for (const auto& [end, modifier] : hero.GetTimedModifiers()) {
        if (!modifier || modifier->type != kStateModifierType) continue;
        const DefaultModData* record = data->FindDefaultModData(modifier->param1, modifier->param2);
        // A negative group marks a state without an icon; it is passed over without a log line.
        if (!record || record->stateSprite < 0) continue;
        // The group indexes kStateOffset below, so only 0..23 may get through.
        if (record->stateSprite >= kStateGroups) {
            LogLine("Equipment window: state group %d of state %d has no icon (0-%d)", record->stateSprite,
                    modifier->param1, kStateGroups - 1);
            continue;
        }
        bool known = false;
        for (Collected& c : collected)
            if (c.group == record->stateSprite) {
                known = true;
                // Of several states in one group, the one that ends last supplies the record and
                // thus the name, while the icon keeps its place. With ends 900 and 1200 the second
                // is kept; on equal ends the first stays.
                if (end > c.end) c = Collected{record->stateSprite, end, record};
            }
        // Once 16 groups are held, a new one is dropped, but the loop above still updates those
        // already there.
        if (!known && int32_t(collected.size()) < kMostStates) collected.push_back({record->stateSprite, end, record});
    }
    const VyLib::IntPos base = UIPosition(kStatesPosition);
    for (size_t i = 0; i < collected.size(); ++i) {
        // Entry 6 stands in column 6 % 4 = 2 and row 6 / 4 = 1, so it is moved by 80 across and 40
        // down.
        const int32_t x = m_absRect.left + base.x + int32_t(i % kStatesPerRow) * kStateStep;
        const int32_t y = m_absRect.top + base.y + int32_t(i / kStatesPerRow) * kStateStep;
        const VyLib::IntPos offset = kStateOffset[collected[i].group];
        // Without a sprite no picture is drawn, but the name still appears under the pointer.
        if (std::shared_ptr<CSpriteAnim> sprite = data->GetRoleStateSprite(collected[i].group))
            graphics->DrawSprite(sprite.get(), x + offset.x, y + offset.y, 1.0f, 1.0f, kPlain);
        // The hover square is 38 wide in steps of 40, so neighbouring squares do not touch and at
        // most one name is shown.
        if (m_mouseX >= x && m_mouseX < x + kStateHover && m_mouseY >= y && m_mouseY < y + kStateHover)
            graphics->DrawText(x + kStateStep, y + kStateStep, collected[i].record->name.c_str(), kPlain, 0, 0);
    }
}

// Draws the information board only after the child windows have painted, so that the buttons do
// not cover it.
void CGameEquipWindow::OnAfterChildrenPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    const CMainRole* hero = Hero();
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CItemInfoBoard* board = data ? data->GetItemInfoBoard() : nullptr;
    // The board was fetched through data, so a board that is present also means data may be used
    // below.
    if (!graphics || !hero || !board || m_hoveredSlot == -1) return;
    const VyLib::IntRect cell = SlotRect(m_hoveredSlot);
    // The first grid's cell width serves for slots of all three grids, because the constructor
    // gave them the same cell size.
    const int32_t x = cell.left + m_absRect.left + m_grids[0].GetCellWidth(), y = cell.top + m_absRect.top;
    graphics->SetDrawLayer(kBoardLayer);
    if (m_hoveredSlot < kFirstSkillSlot) {
        const int32_t id = hero->GetEquip(m_hoveredSlot);
        if (const ItemData* item = id != -1 ? data->FindItem(id) : nullptr)
            board->ShowItem(item, x, y, m_hoveredSlot >= 5 ? 1 : 0, -1.0f, false);
    } else {
        // Slots 7 and 8 become the hero's equipment-skill indexes 0 and 1.
        const int32_t code = hero->GetEquipSkill(m_hoveredSlot - kFirstSkillSlot);
        if (const EquipSkillData* book = code != -1 ? hero->GetEquipSkillData(code) : nullptr)
            board->ShowEquipSkill(code, book, hero->GetEquipSkillLevel(code), hero->GetBookExp(code), x, y, 2, -1.0f,
                                  false);
    }
    graphics->SetDrawLayer(kDrawLayer);
}

void CGameEquipWindow::OnLeftPress(VyMouseEventArg* arg)
{
    CDragDropManager* drag = GetDragDropManager();
    // Done before the checks, so a press anywhere in the window ends a drag left running.
    if (drag) drag->CancelDrag(true);
    const CMainRole* hero = Hero();
    if (!arg || !hero || !drag) return;
    const int32_t slot = SlotAt(arg->x, arg->y);
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    // The callback keeps this window's pointer, so the window has to outlive the drag.
    auto query = [this](int32_t value) { return DragValue(value); };
    // The drag carries the slot, not the item id; a drop site learns the id through the query. A
    // press outside the slots gives -1, which fails both branches, so no drag begins.
    if (slot >= 0 && slot < kFirstSkillSlot && hero->GetEquip(slot) != -1) {
        const ItemData* item = data ? data->FindItem(hero->GetEquip(slot)) : nullptr;
        drag->BeginDrag(slot, kDragEquipSlot, query, item ? BelongingsIcon(item->iconId) : nullptr, {});
    } else if (slot >= kFirstSkillSlot && hero->GetEquipSkill(slot - kFirstSkillSlot) != -1) {
        const EquipSkillData* book = hero->GetEquipSkillData(hero->GetEquipSkill(slot - kFirstSkillSlot));
        // Here the value counts from 0, as ChangeEquipSkill expects: slot 8 is dragged as 1.
        drag->BeginDrag(slot - kFirstSkillSlot, kDragEquipSkillSlot, query,
                        book ? BelongingsIcon(BookIconId(*book)) : nullptr, {});
    }
}

// Applies one dropped value and plays the matching sound. What the value means depends on the
// code: a book's skill code, a bag slot or an equipment slot. The slot may be -1 when the release
// was over the window but on no slot.
bool CGameEquipWindow::DropOnSlot(int32_t code, int32_t value, int32_t slot,
                                  const std::function<int32_t(int32_t)>& query)
{
    CMainRole* hero = Hero();
    if (!hero) return false;
    if (code == kDragEquipSkillBook) {
        const int32_t index = slot - kFirstSkillSlot;
        // Slots 7 and 8 give index 0 and 1 and take the book directly. Elsewhere the index is
        // negative, for example 3 - 7 = -4, and the hero picks a place instead.
        const bool done = index == 0 || index == 1 ? hero->ChangeEquipSkill(index, value)
                                                   : hero->SetEquipSkillSlot(value, true, -1);
        PlayWindowSound(done ? kBookSetSound : kBookFailedSound);
        return done;
    }
    bool done = false;
    if (code == kDragBagSlot) {
        // A bag item may be let go anywhere in the window: off the equipment slots, -1 is passed
        // in place of a slot.
        done = hero->EquipFromBag(value, slot >= 0 && slot < kFirstSkillSlot ? slot : -1);
    } else if (code == kDragEquipSlot && (value == 5 || value == 6) && (slot == 5 || slot == 6) && slot != value) {
        // Swaps the two rings. Both ids are read before either slot is written, or the first
        // change would lose one. With ring A in slot 5 dragged onto ring B in slot 6, slot 5 gets
        // B and then slot 6 gets A; if the first change fails, the second is not tried.
        const int32_t moved = query ? query(value) : hero->GetEquip(value);
        const int32_t other = hero->GetEquip(slot);
        done = hero->ChangeEquip(value, other) && hero->ChangeEquip(slot, moved);
    }
    // Equipment dragged from this window that is not such a swap arrives here undone and gets the
    // failure sound.
    PlayWindowSound(done ? kEquippedSound : kEquipFailedSound);
    return done;
}

void CGameEquipWindow::OnLeftRelease(VyMouseEventArg* arg)
{
    if (!arg) return;
    CDragDropManager* drag = GetDragDropManager();
    // Found before the drop because both the drop and the weapon switch below need it; the
    // callback takes a copy.
    const int32_t slot = SlotAt(arg->x, arg->y);
    bool dropped = false;
    if (drag && drag->IsDragging()) {
        const int32_t code = drag->GetDragSource();
        switch (code) {
        case kDragBagSlot: case kDragEquipSlot: case kDragReserved5: case kDragEquipSkillBook:
            dropped = drag->Drop([this, code, slot](int32_t value, const CDragDropManager::SourceCallback& query) {
                return DropOnSlot(code, value, slot, query);
            });
            break;
        default:
            // Drags with no use here end at once, with the general refusal sound rather than the
            // one for failed equipping.
            drag->CancelDrag(true);
            PlayWindowSound(kDragRefusedSound);
        }
    }
    // Pressing a filled weapon slot begins a drag that DropOnSlot turns down when released on the
    // same slot, so a plain click still switches to that weapon. After a successful drop, such as
    // a bag weapon put into the slot, no switch follows.
    if (!dropped && (slot == 0 || slot == 1))
        if (CMainRole* hero = Hero()) hero->SwitchWeapon(slot);
}
