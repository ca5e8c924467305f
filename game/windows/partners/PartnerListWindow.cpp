/*
 * Keeps a row of partner cells in step with the host's data and runs the choice, call and
 * withdrawal of a partner. Showing the window rebuilds the code list and the selection; from there
 * the click handlers and the show handler meet in one step that turns the selected code into a
 * role id, after which the fight button is refreshed. Each update works out the cooldown frames
 * and the portrait, and the paint handlers draw from those stored results. The shown role id and
 * code are set and cleared together, and a role spawned for showing has to be given back to the
 * host before its id is forgotten.
 */
#include "game/windows/partners/PartnerListWindow.h"

#include <cstdio>

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/WindowSound.h"
#include "game/windows/partners/PartnerProfileWindow.h"
#include "game/windows/partners/PartnerWindowHost.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ScreenPlacement.h"

namespace {

// UI positions: the portrait, the grid's origin and cell, a head's size,
// a slot button in its cell, the window's size, the fight button.
constexpr int32_t kPortraitPosition = 556, kGridPosition = 557, kCellPosition = 558, kHeadSizePosition = 559;
constexpr int32_t kSlotButtonPosition = 560, kWindowSizePosition = 561, kFightPosition = 562;
constexpr int32_t kSelectSound = 3052, kCallSound = 3053, kWithdrawSound = 3054;
constexpr const char* kPortraitSetName = "PartnerPortrait";
constexpr const char* kCooldownSprite = "../Effect/cooldown.Sprite";

// States as the host reports them; zero or less means the partner is not owned. A value without a
// name here, such as 4, gets neither a mark nor a lock when painted.
enum PartnerState : int32_t { kFallenLocked = 1, kFallen = 2, kLocked = 3, kForced = 5, kInField = 6 };

const ImageRecord* Image(const std::string& name, const char* set = nullptr)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return graphics ? graphics->FindImage(name, set) : nullptr;
}

// The format must take exactly one int: "HeadImage%d" with 6003 gives "HeadImage6003". Results
// longer than 63 characters are cut.
std::string Numbered(const char* format, int32_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Replaces the images of states 0 to 2 from one stem, so "PartnerFightBtn" also needs images
// ending in Hover and Down. State 3 keeps the image it had.
void SetButtonImages(CButtonSubWindow* button, const char* stem)
{
    const std::string name = stem;
    button->SetStateImage(0, name, "Default");
    button->SetStateImage(1, name + "Hover", "Default");
    button->SetStateImage(2, name + "Down", "Default");
}

} // namespace

CPartnerListWindow::CPartnerListWindow(CPartnerWindowHost* host) : m_host(host)
{
    const VyLib::IntPos size = UIPosition(kWindowSizePosition);
    SetRect(0, 0, size.x, size.y);
    SetProperty("CaptureMouseOutsideWindow", "1");
    SetAcceptFocus(false);
    const VyLib::IntPos origin = UIPosition(kGridPosition), cell = UIPosition(kCellPosition);
    m_grid.Init(origin.x, origin.y, kCellCount, 1, cell.x, cell.y, true);
    const VyLib::IntPos fight = UIPosition(kFightPosition);
    m_fightButton = new CButtonSubWindow("PartnerGo", "PartnerFightBtn", "PartnerFightBtnHover", "PartnerFightBtnDown",
                                         fight.x, fight.y, true, "Default");
    AddChild(m_fightButton, false);
    AddEventHandler(m_fightButton->buttonClickEvent, this, &CPartnerListWindow::OnFightClick);
    const VyLib::IntPos offset = UIPosition(kSlotButtonPosition);
    for (int32_t i = 0; i < kCellCount; ++i) {
        const VyLib::IntPos at = m_grid.GetCellPos(i).Offset(offset.x, offset.y);
        m_slotButtons[i] = new CButtonSubWindow("partnerframe", "NullFrame", "SelPartnerFrame", "DeadPartnerFrame",
                                                at.x, at.y, true, "Default");
        m_slotButtons[i]->SetStateImage(3, "NullFrame", "Default");
        AddChild(m_slotButtons[i], false);
        AddEventHandler(m_slotButtons[i]->buttonClickEvent, this, &CPartnerListWindow::OnSlotClick);
    }
    // One sprite per cell, because each cell stands at its own frame. Without a graphics manager
    // the pointers stay null, which updating and painting both test for.
    if (CGraphicsManager* graphics = GetGraphicsManager())
        for (auto& sprite : m_cooldowns) sprite = graphics->CreateSprite(kCooldownSprite, true, 0);
    AddEventHandler(paintEvent, this, &CPartnerListWindow::OnPaint);
    // The selection frame has its own event because it must be drawn after the slot buttons, which
    // are child windows.
    AddEventHandler(afterSubWndPaintEvent, this, &CPartnerListWindow::OnAfterSubWndPaint);
    AddEventHandler(showEvent, this, &CPartnerListWindow::OnShow);
    AddEventHandler(hideEvent, this, &CPartnerListWindow::OnHide);
    AddMouseEventHandler(doubleClickEvent, this, &CPartnerListWindow::OnDoubleClick);
}

CPartnerListWindow::~CPartnerListWindow()
{
    // Comes first because it may call the host to remove the role made for showing, so the host
    // must outlive this window.
    DropShownRole();
    ReleasePortrait();
    for (CButtonSubWindow*& button : m_slotButtons) {
        // Taken out of the child list before deletion, so that the list never holds a dangling
        // pointer.
        RemoveChild(button);
        delete button;
    }
    RemoveChild(m_fightButton);
    delete m_fightButton;
    if (CGraphicsManager* graphics = GetGraphicsManager())
        for (auto& sprite : m_cooldowns)
            if (sprite) graphics->RemoveSprite(sprite);
}

const CSpriteAnim* CPartnerListWindow::GetCooldownSprite(int32_t i) const
{
    return i >= 0 && i < kCellCount ? m_cooldowns[i].get() : nullptr;
}

// Compares role ids afresh on each call, so the answer follows the host. With nothing shown it is
// false, whatever the host returns for an empty field.
bool CPartnerListWindow::ShownIsInField() const
{
    return m_shownRole != -1 && m_host && m_shownRole == m_host->GetFieldPartnerRole();
}

void CPartnerListWindow::OnShow(VyEventArg*)
{
    m_codes.clear();
    m_selected = -1;
    if (!m_host) return;
    const int32_t field = m_host->GetFieldPartnerCode();
    int32_t owned = 0;
    // Example: with 6000 to 6006 owned and 6006 in the field, the cells first fill with 6000 to
    // 6004, 6005 is passed over, and 6006 then replaces 6004 in the last cell.
    for (int32_t code = kFirstCode; code <= kLastCode; ++code) {
        if (m_host->GetPartnerState(code) <= 0) continue;
        ++owned;
        // Five cells: the first five owned, the one in the field always
        // among them (in the last cell when it comes later).
        if (static_cast<int32_t>(m_codes.size()) < kCellCount)
            m_codes.push_back(code);
        else if (code == field)
            m_codes.back() = code;
    }
    if (owned > kCellCount) LogLine("Partner list: %d partners owned, the list shows %d", owned, kCellCount);
    for (size_t i = 0; i < m_codes.size(); ++i)
        if (m_codes[i] == field) m_selected = static_cast<int32_t>(i);
    // With no listed partner in the field the first cell is chosen; with no partners at all -1
    // remains, which makes the next step drop any shown role.
    if (m_selected == -1) m_selected = m_codes.empty() ? -1 : 0;
    for (int32_t i = 0; i < kCellCount; ++i)
        m_slotButtons[i]->SetState(i < static_cast<int32_t>(m_codes.size()) ? CButtonSubWindow::kNormal
                                                                              : CButtonSubWindow::kDisabled);
    SelectShownPartner();
    // Needed although SelectShownPartner refreshes too: that method returns early when the partner
    // is already shown, while its state may have changed.
    RefreshFightButton();
}

// OnUpdate does nothing while the window is hidden, so the portrait and the profile's partner have
// to be cleared here.
void CPartnerListWindow::OnHide(VyEventArg*)
{
    DropShownRole();
    m_selected = -1;
    ReleasePortrait();
    if (m_profile) m_profile->SetPartner(-1);
}

void CPartnerListWindow::DropShownRole()
{
    // A role in the field belongs to the running game and must survive; just the one spawned for
    // showing is removed. The test needs the id, so it runs before the reset below.
    if (m_shownRole != -1 && m_host && !ShownIsInField()) m_host->RemoveRole(m_shownRole);
    m_shownRole = -1;
    m_shownCode = -1;
}

// Brings the shown role in line with m_selected. An index outside the code list counts as no
// selection.
void CPartnerListWindow::SelectShownPartner()
{
    if (m_selected < 0 || m_selected >= static_cast<int32_t>(m_codes.size()) || !m_host) {
        DropShownRole();
        RefreshFightButton();
        return;
    }
    const int32_t code = m_codes[m_selected];
    // Keeps the existing role when the same cell is picked again, instead of removing and
    // respawning it.
    if (m_shownRole != -1 && m_shownCode == code) return;
    DropShownRole();
    // The partner in the field is shown through its own role, so no second copy of it is spawned.
    if (m_host->GetFieldPartnerCode() == code)
        m_shownRole = m_host->GetFieldPartnerRole();
    else
        m_shownRole = m_host->SpawnPartnerForShow(code);
    // If no role could be had, the code is cleared as well, so the early return above cannot match
    // and the next call tries again.
    m_shownCode = m_shownRole == -1 ? -1 : code;
    RefreshFightButton();
}

void CPartnerListWindow::RefreshFightButton()
{
    if (m_shownRole == -1 || !m_host) {
        m_fightButton->Show(false, 0);
        return;
    }
    // The fade starts only from hidden; later refreshes change images and enabled state without
    // restarting it.
    if (!m_fightButton->IsVisible()) m_fightButton->Show(true, kFadeTime);
    if (ShownIsInField()) {
        SetButtonImages(m_fightButton, "PartnerWithdrawBtn");
        // A partner in the forced state cannot be withdrawn, so the button shows but is disabled.
        m_fightButton->SetEnabled(m_host->GetPartnerState(m_shownCode) != kForced);
    } else {
        SetButtonImages(m_fightButton, "PartnerFightBtn");
        m_fightButton->SetEnabled(m_host->CanCallPartner(m_shownCode));
    }
}

void CPartnerListWindow::OnFightClick(VyEventArg*)
{
    if (!m_host || m_shownRole == -1) return;
    if (ShownIsInField()) {
        m_host->WithdrawPartner();
        // The role was the partner's in the field and is gone with it.
        m_shownRole = -1;
        // Both ids are cleared directly, not through DropShownRole: once the host no longer
        // reports this role as the field's, that method would ask it to remove a role already
        // gone.
        m_shownCode = -1;
        PlayWindowSound(kWithdrawSound);
    } else {
        // Copied first, because DropShownRole resets m_shownCode to -1 before the call is made.
        const int32_t code = m_shownCode;
        // The role made for showing gives way to the one called.
        if (m_host->CanCallPartner(code)) DropShownRole();
        m_host->CallPartner(code);
        PlayWindowSound(kCallSound);
    }
    // After a drop this finds the partner again: by its field role if the call took effect,
    // otherwise by spawning a new role for showing.
    SelectShownPartner();
    RefreshFightButton();
}

// One handler serves all the slot buttons and tells them apart by the window pointer in the event.
void CPartnerListWindow::OnSlotClick(VyEventArg* arg)
{
    for (int32_t i = 0; i < kCellCount; ++i)
        if (arg && arg->window == m_slotButtons[i]) {
            m_selected = i;
            SelectShownPartner();
            PlayWindowSound(kSelectSound);
            return;
        }
}

void CPartnerListWindow::OnDoubleClick(VyMouseEventArg* arg)
{
    if (!arg || !m_host) return;
    const VyLib::IntRect& r = GetAbsRect();
    // The grid works in window coordinates, so the window's screen position is subtracted. The
    // range check below rejects both misses and cells without a partner.
    const int32_t cell = m_grid.HitTest(arg->x - r.left, arg->y - r.top);
    if (cell < 0 || cell >= static_cast<int32_t>(m_codes.size())) return;
    const int32_t code = m_codes[cell];
    // Only the shown partner's own spawned role has to make way. Calling a partner from another
    // cell leaves m_selected as it is.
    if (m_shownCode == code && !ShownIsInField() && m_host->CanCallPartner(code)) DropShownRole();
    m_host->CallPartner(code);
    SelectShownPartner();
    RefreshFightButton();
}

// m_portrait points into the loaded set, so it is nulled along with the unload. The empty name
// makes the next update load the set anew.
void CPartnerListWindow::ReleasePortrait()
{
    if (!m_portraitSet.empty())
        if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->UnloadImageSet(m_portraitSet, kPortraitSetName);
    m_portraitSet.clear();
    m_portrait = nullptr;
}

void CPartnerListWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    if (!IsVisible() || !m_host) return;
    SetZOrder(1);
    const int32_t now = m_host->GetGameTime();
    for (int32_t i = 0; i < kCellCount; ++i) {
        CSpriteAnim* sprite = m_cooldowns[i].get();
        // Decided again on every update; OnPaint draws a cooldown only where this ends up true.
        m_cooldownShown[i] = false;
        if (i >= static_cast<int32_t>(m_codes.size()) || !sprite) continue;
        const std::pair<int32_t, int32_t> cooldown = m_host->GetPartnerCooldown(m_codes[i]);
        // The pair is the end time and the length; a length of -1 means held, shown as a still
        // first frame.
        if (cooldown.second == -1) {
            sprite->Reset();
            sprite->SetCurrentFrame(0);
            m_cooldownShown[i] = true;
        } else if (now < cooldown.first) {
            const int32_t frameTime = sprite->SetPlayTime(cooldown.second);
            const int32_t start = cooldown.first - cooldown.second;
            // Example: end 10000 and length 4000 give start 6000; at 7000 with a frame time of 100
            // the sprite stands at frame 10. A frame time of zero falls back to frame 0.
            sprite->SetCurrentFrame(frameTime > 0 ? (now - start) / frameTime : 0);
            m_cooldownShown[i] = true;
        } else {
            sprite->Reset();
        }
    }
    // Sent on every update, so the profile follows the selection; while the profile is hidden it
    // gets -1.
    if (m_profile) m_profile->SetPartner(m_profile->IsVisible() ? m_shownRole : -1);
    if (m_shownRole == -1) {
        ReleasePortrait();
        return;
    }
    std::string format;
    const CGameConfig* config = GetGameConfig();
    if (!config || !config->GetResourceFile().GetStringTo("RolePortraitFile", format)) return;
    const std::string file = Numbered(format.c_str(), m_shownCode);
    // This runs every update, so the set is loaded only when the file name changes. The new name
    // is stored after the release, which clears it.
    if (file != m_portraitSet) {
        ReleasePortrait();
        if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->LoadImageSet(file, kPortraitSetName);
        m_portraitSet = file;
    }
    m_portrait = Image("image1", kPortraitSetName);
}

void CPartnerListWindow::OnPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || !m_host) return;
    const VyLib::IntRect& r = GetAbsRect();
    if (m_portrait) {
        graphics->SetDrawLayer(3);
        const VyLib::IntPos at = UIPosition(kPortraitPosition);
        graphics->DrawImage(m_portrait, r.left + at.x, r.top + at.y, 0xffffffff);
    }
    graphics->SetDrawLayer(4);
    const VyLib::IntPos size = UIPosition(kHeadSizePosition);
    const ImageRecord* lock = Image("PublicLockIcon");
    for (size_t i = 0; i < m_codes.size() && i < static_cast<size_t>(kCellCount); ++i) {
        const VyLib::IntPos cell = m_grid.GetCellPos(static_cast<int32_t>(i));
        const VyLib::IntRect box(r.left + cell.x, r.top + cell.y, r.left + cell.x + size.x, r.top + cell.y + size.y);
        if (const ImageRecord* head = Image(Numbered("HeadImage%d", m_codes[i]))) graphics->DrawImageStretched(head, box, 0xffffffff);
        if (m_cooldownShown[i] && m_cooldowns[i]) graphics->DrawSpriteInRect(m_cooldowns[i].get(), box, 0xffffffff);
        const int32_t state = m_host->GetPartnerState(m_codes[i]);
        // Both fallen states share one mark, as do forced and in field. The lock is decided
        // separately below, so a forced partner gets mark and lock, and a merely locked one just
        // the lock.
        const char* mark = state == kFallenLocked || state == kFallen ? "PartnerDead"
                           : state == kForced || state == kInField   ? "PartnerFight"
                                                                     : nullptr;
        if (mark) graphics->DrawImageByName(mark, box.left, box.top, 0xffffffff);
        if (lock && (state == kFallenLocked || state == kLocked || state == kForced))
            graphics->DrawImage(lock, box.left + 18, box.top + 20, 0xffffffff);
    }
}

void CPartnerListWindow::OnAfterSubWndPaint(VyEventArg*)
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics || m_selected < 0) return;
    graphics->SetDrawLayer(6);
    const VyLib::IntRect& r = GetAbsRect();
    const VyLib::IntPos at = m_grid.GetCellPos(m_selected).Offset(r.left, r.top);
    const VyLib::IntPos offset = UIPosition(kSlotButtonPosition);
    graphics->DrawImageByName("CurPartnerFrame", at.x + offset.x, at.y + offset.y, 0xffffffff);
    // Returns to the layer OnPaint left set, so later drawing does not stay on layer 6.
    graphics->SetDrawLayer(4);
}
