/*
 * Draws the hero's status panel, shortcut slots, skill icons and partner bar, and keeps their
 * animations in step with the game. OnUpdate fetches a fresh HudHeroState from the host and turns
 * it into sprite, button and combo state; OnPaint fetches it again and draws from that state, so
 * an update has to run before a change shows. Button clicks go back to the host as requests.
 * Positions come from UIPosition ids, some relative to the window, others to the screen's size, so
 * mind which kind a rectangle holds before adding the window's origin.
 */
#include "game/windows/hud/RoleStateWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "effects/screen/Effect2DManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/data/GameDataRecords.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameStateController.h"
#include "game/windows/hud/RoleStateHost.h"
#include "gui/ButtonSubWindow.h"
#include "gui/DragDropManager.h"
#include "gui/ScreenPlacement.h"

namespace {

constexpr const char* kCooldownSprite = "../Effect/cooldown.Sprite";
constexpr uint32_t kTranslucent = 0x7fffffff;
constexpr uint32_t kWhite = 0xffffffff;
// Must stay in ascending order, because ComboMilestone stops at the first value above the count.
// Each value also forms the name of a sprite file, so a new entry needs a matching combo sprite.
// Between 100 and 300 there is no further step.
constexpr int32_t kMilestones[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 300};

// Gives null without a graphics manager, so users of the stored sprites test them first.
std::shared_ptr<CSpriteAnim> Sprite(const char* file)
{
    CGraphicsManager* gm = GetGraphicsManager();
    return gm ? gm->CreateSprite(file, true, 0) : nullptr;
}

const ImageRecord* Image(const char* name)
{
    const CGraphicsManager* gm = GetGraphicsManager();
    return gm ? gm->FindImage(name) : nullptr;
}

// A negative icon id means no icon and gives null, as does a missing config.
const ImageRecord* Icon(int32_t iconId)
{
    const CGameConfig* config = GetGameConfig();
    return config && iconId >= 0 ? config->GetIconImage(iconId) : nullptr;
}

VyLib::IntRect Moved(const VyLib::IntRect& r, const VyLib::IntPos& by)
{
    return VyLib::IntRect(r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y);
}

VyLib::IntPos Plus(const VyLib::IntPos& a, const VyLib::IntPos& b) { return VyLib::IntPos(a.x + b.x, a.y + b.y); }

// A cooldown sprite plays once over what is left of the cooldown.
void StartCooldown(CSpriteAnim* sprite, int32_t remaining)
{
    // The update calls this again and again with a shrinking remainder. Restarting a playing
    // sprite would hold it near its first frame, so the remainder counts just once, at the start.
    if (!sprite || sprite->IsPlaying()) return;
    sprite->Play(1);
    sprite->SetPlayTime(remaining);
}

// Without a state controller the clock counts as running, so the window still works on its own.
bool GameClockRuns()
{
    const CGameStateController* c = GetGameStateController();
    return !c || !c->IsClockStopped();
}

} // namespace

// A null host is tolerated: updating, painting and button clicks return early without one.
CRoleStateWindow::CRoleStateWindow(CRoleStateHost* host) : m_host(host)
{
    SetAcceptFocus(false);
    SetCaptureMouseOutside(true);
    const ImageRecord* status = Image("MainRoleStatus");
    // The window is as large as the status image, or empty when that image is missing.
    SetRect(0, 0, status ? status->GetWidth() : 0, status ? status->GetHeight() : 0);

    const CGameConfig* config = GetGameConfig();
    std::string layout;
    // The layout has to be loaded before the lookups below, which search the children by name.
    // Either button stays null when the layout has no such child or it is of another type, and
    // later uses check for that.
    if (config && config->GetResourceFile().GetStringTo("RoleStateWndXML", layout)) LoadLayout(layout);
    m_rageButton = dynamic_cast<CButtonSubWindow*>(FindChild("RageBtn"));
    m_storeButton = dynamic_cast<CButtonSubWindow*>(FindChild("StoreSkillBtn"));
    if (m_rageButton) {
        // Starting disabled matters: OnUpdate lights the fire on the change from disabled to
        // normal, so a hero who already has 100 on the first update still gets it.
        m_rageButton->SetStateImage(CButtonSubWindow::kDisabled, "RageBtn", "Default");
        m_rageButton->SetState(CButtonSubWindow::kDisabled);
    }

    const VyLib::IntPos iconSize = UIPosition(201);
    const VyLib::IntPos left = UIPosition(204), right = UIPosition(205);
    // Both rectangles are laid out for a window at 0,0. OnScreenResize then shifts them along with
    // the window, which leaves them in screen coordinates; DrawSkills therefore draws them without
    // adding the origin.
    m_leftIcon = VyLib::IntRect(left.x, left.y, left.x + iconSize.x, left.y + iconSize.y);
    m_rightIcon = VyLib::IntRect(right.x, right.y, right.x + iconSize.x, right.y + iconSize.y);

    const VyLib::IntPos cell = UIPosition(203), upper = UIPosition(206), lower = UIPosition(207);
    const VyLib::IntPos screen = ScreenSize();
    m_upperGrid.Init(upper.x, upper.y, kUpperKeys, 1, cell.x - 4, cell.y, true);
    // The lower row hangs off the bottom of the screen, hence the added screen height;
    // OnScreenResize lays it out again when that height changes.
    m_lowerGrid.Init(lower.x, lower.y + screen.y, kLowerKeys, 1, cell.x, cell.y, true);
    const VyLib::IntPos listCell = UIPosition(219);
    // Single-cell placeholders; RebuildList gives the grids their real shape once it knows how
    // many skills there are.
    m_leftGrid.Init(0, 0, 1, 1, listCell.x, listCell.y, true);
    m_rightGrid.Init(0, 0, 1, 1, listCell.x, listCell.y, true);

    m_abilityButton = std::make_unique<CButtonSubWindow>("AbilityPointBtn", "AddSkillPointBtn",
                                                         "AddSkillPointBtnHover", "AddSkillPointBtnDown", 0, 0, false);
    m_skillButton = std::make_unique<CButtonSubWindow>("SkillPointBtn", "AddSkillPointBtn", "AddSkillPointBtnHover",
                                                       "AddSkillPointBtnDown", 0, 0, false);
    AddChild(m_abilityButton.get(), false);
    AddChild(m_skillButton.get(), false);
    // The two layout buttons may be null and are skipped; the two made here exist by now.
    for (CButtonSubWindow* button : {m_rageButton, m_storeButton, m_abilityButton.get(), m_skillButton.get()}) {
        if (!button) continue;
        AddEventHandler(button->buttonClickEvent, this, &CRoleStateWindow::OnButtonClick);
        AddEventHandler(button->buttonPressEvent, this, &CRoleStateWindow::OnButtonPress);
    }

    // Has to follow the icon rectangles above, since it moves them by the distance the window
    // travels from 0,0.
    OnScreenResize(screen.x, screen.y);
    const VyLib::IntPos ability = UIPosition(76), skill = UIPosition(77);
    m_abilityButton->MoveTo(ability.x, ability.y);
    m_skillButton->MoveTo(skill.x, skill.y);

    AddEventHandler(paintEvent, this, &CRoleStateWindow::OnPaint);
    AddEventHandler(hideEvent, this, &CRoleStateWindow::OnHide);
    AddEventHandler(afterSubWndPaintEvent, this, &CRoleStateWindow::OnAfterSubWndPaint);
    AddMouseEventHandler(mouseMoveEvent, this, &CRoleStateWindow::OnMouseMove);
    AddMouseEventHandler(lButtonPressEvent, this, &CRoleStateWindow::OnLButtonPress);
    AddMouseEventHandler(lButtonReleaseEvent, this, &CRoleStateWindow::OnLButtonRelease);
    AddMouseEventHandler(rButtonReleaseEvent, this, &CRoleStateWindow::OnRButtonRelease);
    AddMouseEventHandler(doubleClickEvent, this, &CRoleStateWindow::OnDoubleClick);
    // RebuildList clears and refills these on each update while a list is open; clear keeps the
    // capacity, so the refill seldom allocates.
    m_leftList.reserve(10);
    m_rightList.reserve(20);

    m_leftCooldown = Sprite(kCooldownSprite);
    m_rightCooldown = Sprite(kCooldownSprite);
    // One sprite per slot, as the slots cool down independently of each other.
    for (auto& sprite : m_upperCooldowns) sprite = Sprite(kCooldownSprite);
    for (auto& sprite : m_lowerCooldowns) sprite = Sprite(kCooldownSprite);
    m_expSprite = Sprite("../Effect/Exp.Sprite");
    m_rageFire = Sprite("../Effect/MORfire.Sprite");
}

CRoleStateWindow::~CRoleStateWindow()
{
    // The window's smart pointers own these two buttons, so they leave the child list before the
    // members are destroyed; otherwise the list would hold dangling pointers.
    RemoveChild(m_abilityButton.get());
    RemoveChild(m_skillButton.get());
}

// The width goes unused here. Calling this twice with the same size is harmless: the second time
// the distance is zero and the grid gets the same values.
void CRoleStateWindow::OnScreenResize(int32_t, int32_t height)
{
    const VyLib::IntPos at = UIPosition(200);
    const VyLib::IntRect& rect = GetRect();
    // Worked out before MoveTo changes the window's place. For a move from 0,0 to 10,500 an icon
    // at 50,20 ends up at 60,520.
    const int32_t dx = at.x - rect.left, dy = at.y - rect.top;
    if (dx != 0 || dy != 0) {
        MoveTo(at.x, at.y);
        m_leftIcon = Moved(m_leftIcon, VyLib::IntPos(dx, dy));
        m_rightIcon = Moved(m_rightIcon, VyLib::IntPos(dx, dy));
    }
    const VyLib::IntPos cell = UIPosition(203), lower = UIPosition(207);
    // Done even when the window stayed put, because the height can change without moving it.
    m_lowerGrid.Init(lower.x, lower.y + height, kLowerKeys, 1, cell.x, cell.y, true);
}

// Maps experience to a frame index from 0 to frameCount - 1, so the sprite can serve as a gauge.
// With no frames the result is 0.
int32_t CRoleStateWindow::ExperienceFrame(int32_t exp, int32_t levelUpExp, int32_t frameCount)
{
    // At the last level there is no next level to fill towards.
    if (levelUpExp <= 0) return std::max(frameCount - 1, 0);
    // The product is formed in 64 bits, since large experience values times the frame count could
    // overflow 32. With 50 of 200 and 40 frames it gives 10; a full 200 gives 40, which the clamp
    // lowers to 39.
    const int64_t frame = static_cast<int64_t>(exp) * frameCount / levelUpExp;
    return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, std::max(frameCount - 1, 0)));
}

// Finds the highest milestone above last and not above count, or 0 when there is none. From 8 to
// 23 the loop passes 10 and 20 and stops at 30, so the answer is 20 and 10 is skipped; from 20 to
// 25 it is 0.
int32_t CRoleStateWindow::ComboMilestone(int32_t last, int32_t count)
{
    int32_t found = 0;
    for (int32_t milestone : kMilestones) {
        if (milestone > count) break;
        if (milestone > last) found = milestone;
    }
    return found;
}

void CRoleStateWindow::OnUpdate(uint32_t time)
{
    CVyWindow::OnUpdate(time);
    HudHeroState hero;
    // Without a hero the sprites, buttons and combo keep their last state.
    if (!m_host || !m_host->GetHero(hero)) return;
    const CGameStateController* controller = GetGameStateController();
    CGraphicsManager* gm = GetGraphicsManager();
    // Two clocks are in use: game time for skill readiness and the combo, real time for the moment
    // charging stopped, which DrawBars compares with real time as well.
    const uint32_t now = gm ? static_cast<uint32_t>(gm->GetGameTime()) : 0;
    const uint32_t realNow = gm ? gm->GetRealTime() : time;

    if (m_rageButton) {
        if (hero.mor < 100) {
            m_rageButton->SetState(CButtonSubWindow::kDisabled);
            if (m_rageFire) m_rageFire->Reset();
        } else if (m_rageButton->GetState() == CButtonSubWindow::kDisabled) {
            // Reached just on leaving the disabled state. Setting it on each update would
            // overwrite the states the mouse gives the button and restart the fire.
            m_rageButton->SetState(CButtonSubWindow::kNormal);
            if (m_rageFire) m_rageFire->Play(-1);
        }
    }
    const bool playing = !controller || controller->IsPlaying();
    if (hero.chargeEnabled && playing) {
        if (m_storeButton) m_storeButton->SetStateImage(CButtonSubWindow::kNormal, "StoreSkillBtn", "Default");
        m_chargeReleaseTime = 0;
    } else {
        if (m_storeButton) m_storeButton->SetStateImage(CButtonSubWindow::kNormal, "StoreSkillBtnDown", "Default");
        // Zero means that no release is noted. The time is stamped once, on the first update that
        // finds charging off or the game not playing, and DrawBars runs its short animation from
        // it.
        if (m_chargeReleaseTime == 0) m_chargeReleaseTime = realNow;
    }
    if (IsHalted()) ClearHover();

    // Refilled while open, so a skill gained or lost meanwhile shows up without reopening the
    // list.
    if (m_openList != kNoList) RebuildList(m_openList == kRightList);

    const int32_t sides[2] = {hero.leftSkill, hero.rightSkill};
    CSpriteAnim* sideSprites[2] = {m_leftCooldown.get(), m_rightCooldown.get()};
    for (int i = 0; i < 2; ++i) {
        if (sides[i] == -1 || !sideSprites[i]) continue;
        const uint32_t ready = m_host->GetSkillReadyTime(sides[i]);
        // The times are unsigned, so the difference below may be taken only when ready lies after
        // now. With ready at 12000 and now at 9500 the sprite plays over 2500.
        if (ready == 0 || ready <= now)
            sideSprites[i]->Reset();
        else
            StartCooldown(sideSprites[i], static_cast<int32_t>(ready - now));
    }
    for (int32_t i = 0; i < kUpperKeys + kLowerKeys; ++i) {
        // One index runs over both rows: the first kUpperKeys values are the upper keys, and index
        // kUpperKeys is the first lower key. DrawHotKeys splits it the same way.
        const int32_t key = i < kUpperKeys ? kFirstUpperKey + i : kFirstLowerKey + i - kUpperKeys;
        CSpriteAnim* sprite = i < kUpperKeys ? m_upperCooldowns[i].get() : m_lowerCooldowns[i - kUpperKeys].get();
        HudShortcut slot;
        if (!sprite || !Shortcut(key, slot)) continue;
        if (slot.remaining > 0)
            StartCooldown(sprite, slot.remaining);
        else
            sprite->Reset();
    }

    if (m_expSprite)
        m_expSprite->SetCurrentFrame(ExperienceFrame(hero.exp, hero.levelUpExp, m_expSprite->GetFrameCount()));
    UpdateCombo(hero, now);

    const bool clockRuns = GameClockRuns();
    const bool ability = hero.abilityPoints > 0 && clockRuns, skill = hero.skillPoints > 0 && clockRuns;
    // Show is called on a change alone, so that the fade is not started anew with each update.
    // Both buttons also go away while the game clock is stopped.
    if (m_abilityButton->IsVisible() != ability) m_abilityButton->Show(ability, kFadeTime);
    if (m_skillButton->IsVisible() != skill) m_skillButton->Show(skill, kFadeTime);
}

// Rolls the displayed number up to the hit count. m_comboCount is the target, m_shownCombo the
// number reached so far, and m_comboStepTime the time of the last step, 0 while no roll is under
// way.
void CRoleStateWindow::UpdateCombo(const HudHeroState& hero, uint32_t now)
{
    const int32_t n = hero.hitCount;
    if (n != m_comboCount) {
        if (n == 0) {
            // A hit count back at 0 does not cut the roll short: the target stays until the shown
            // number has reached it, unless the valid time runs out first.
            if (m_shownCombo >= m_comboCount) m_comboCount = 0;
        } else {
            // A smaller count that is not zero belongs to a new combo, so after 12 a count of 3
            // rolls up from 0 again.
            if (n < m_comboCount || m_comboCount == 0) m_shownCombo = 0;
            m_comboCount = n;
            // Each change of a running count renews the time the combo stays valid.
            m_comboTime = now;
        }
    }
    CEffect2DManager* effects = GetEffect2DManager();
    // This branch also runs on updates without a combo, so it must bear repeating; the test
    // against -1 lets the number effect be closed just once.
    if (m_comboCount == 0 || m_comboTime + static_cast<uint32_t>(hero.comboValidTime) < now) {
        m_shownCombo = 0;
        m_comboTime = 0;
        m_comboStepTime = 0;
        if (m_comboEffect != -1 && effects) effects->ShowComboEffect(122, m_comboEffect);
        m_comboEffect = -1;
        m_comboSprite.reset();
        // Lets the next combo earn the early milestones again.
        m_lastMilestone = 0;
        return;
    }
    if (m_shownCombo < m_comboCount) {
        const int32_t before = m_shownCombo;
        // The first step comes at once, without waiting for kComboStep to pass.
        if (m_comboStepTime == 0) {
            m_shownCombo += 1;
            m_comboStepTime = now;
        } else {
            const int32_t steps = static_cast<int32_t>((now - m_comboStepTime) / kComboStep);
            m_shownCombo += steps;
            // Advances by whole steps rather than to now, so the remainder carries over. If a step
            // were 50, then 130 elapsed would make 2 steps and leave 30 for the next update.
            m_comboStepTime += static_cast<uint32_t>(steps) * kComboStep;
        }
        // A long frame can yield more steps than there are hits left.
        m_shownCombo = std::min(m_shownCombo, m_comboCount);
        // A combo of a single hit shows no number. The previous number effect is closed before the
        // next one replaces it, as only one id is kept.
        if (m_shownCombo != before && m_comboCount > 1 && effects) {
            if (m_comboEffect != -1) effects->ShowComboEffect(121, m_comboEffect);
            const VyLib::IntPos at = Plus(UIPosition(229), VyLib::IntPos(ScreenSize().x, 0));
            m_comboEffect = effects->ShowNumberEffect(120, 205, m_shownCombo, at, false, 2);
        }
        // Back to 0, so the next hit starts its roll with an immediate step.
        if (m_shownCombo >= m_comboCount) m_comboStepTime = 0;
    }
    // Goes by the real count, not the rolling number, so the sprite can appear before the number
    // gets there.
    if (m_lastMilestone < m_comboCount) {
        if (const int32_t milestone = ComboMilestone(m_lastMilestone, m_comboCount)) {
            char file[64];
            std::snprintf(file, sizeof file, "../Effect/combo%d.sprite", milestone);
            m_comboSprite = Sprite(file);
            if (m_comboSprite) m_comboSprite->Play(-1);
        }
        // Holds the count that was checked, not the milestone found. After 23 the search goes on
        // above 23 and next finds 30.
        m_lastMilestone = m_comboCount;
    }
}

// Uses the host without a test, so a caller must make sure there is one; OnUpdate has done so. The
// list is refilled on each call, but the grid is laid out anew just when its length changes.
void CRoleStateWindow::RebuildList(bool right)
{
    std::vector<int32_t>& list = right ? m_rightList : m_leftList;
    size_t& previous = right ? m_rightCount : m_leftCount;
    list.clear();
    for (int32_t code : m_host->GetSkillCodes()) {
        if (!m_host->GetHeroSkill(code)) continue;
        if (right ? m_host->IsRightChargeSkill(code) : m_host->IsLeftChargeSkill(code)) list.push_back(code);
    }
    CGridLayout& grid = right ? m_rightGrid : m_leftGrid;
    if (list.size() != previous) {
        previous = list.size();
        const int32_t count = static_cast<int32_t>(list.size());
        const VyLib::IntPos cell = UIPosition(219);
        const VyLib::IntPos at = right ? UIPosition(218) : UIPosition(217);
        // The grid is four columns wide. Going back two cells centres the left list on its anchor,
        // and four cells make the right list end at its anchor: with cells 40 wide they span -80
        // to 80 and -160 to 0.
        const int32_t back = (right ? 4 : 2) * cell.x;
        // Rows are rounded up: 5 skills give (5 + 3) / 4 = 2 rows, 4 give one, and an empty list
        // gives none.
        grid.Init(at.x - back, at.y, 4, (count + 3) / 4, cell.x, cell.y, true);
        // The cells have moved, so the old hover may no longer match what lies under the mouse.
        m_hoveredSkill = -1;
    }
    const VyLib::IntPos first = grid.GetCellPos(0);
    const VyLib::IntRect bounds(first.x, first.y, first.x + grid.GetColumns() * grid.GetCellWidth(),
                                first.y + grid.GetRows() * grid.GetCellHeight());
    const VyLib::IntRect& r = right ? m_rightIcon : m_leftIcon;
    const VyLib::IntRect& abs = GetAbsRect();
    // The icon rectangle is in screen coordinates and the grid in window coordinates, so the
    // window's origin is taken off before the two are joined.
    const VyLib::IntRect icon = Moved(r, VyLib::IntPos(-abs.left, -abs.top));
    m_popupRect = VyLib::IntRect(std::min(bounds.left, icon.left) - 10, std::min(bounds.top, icon.top) - 5,
                                 bounds.right + 30, bounds.bottom + 20);
}

// Measured from the middle of the screen and not from the window, so no origin is added.
// DrawPartner paints the head into this same rectangle.
VyLib::IntRect CRoleStateWindow::GetPartnerHeadRect() const
{
    const int32_t half = ScreenSize().x / 2;
    const VyLib::IntPos at = UIPosition(220), size = UIPosition(221);
    return VyLib::IntRect(at.x + half, at.y, at.x + half + size.x, at.y + size.y);
}

void CRoleStateWindow::OnPaint(VyEventArg*)
{
    HudHeroState hero;
    CGraphicsManager* gm = GetGraphicsManager();
    if (!gm || !m_host || !m_host->GetHero(hero)) return;
    const CGameStateController* controller = GetGameStateController();
    // State 1 alone leaves the slots unlocked; without a controller nothing is locked.
    const bool locked = controller && controller->GetState() != 1;
    const VyLib::IntPos origin(GetAbsRect().left, GetAbsRect().top);

    gm->SetDrawLayer(5);
    DrawHotKeys(origin, locked);
    gm->SetDrawLayer(4);
    DrawBars(hero, origin, locked);
    DrawSkills(hero, origin, locked);

    // Uses the same limit of 100 at which OnUpdate starts the fire.
    if (hero.mor >= 100 && m_rageFire) {
        const VyLib::IntPos at = Plus(origin, UIPosition(234));
        gm->DrawSprite(m_rageFire.get(), at.x, at.y, 1.0f, 1.0f, kWhite);
    }
    if (GameClockRuns()) {
        DrawPartner();
        if (m_comboSprite) {
            const VyLib::IntPos at = UIPosition(232);
            gm->DrawSprite(m_comboSprite.get(), ScreenSize().x + at.x, at.y, 1.0f, 1.0f, kWhite);
        }
    }
    gm->SetDrawLayer(4);
}

// Works in two passes: icons, cooldowns and locks first, then the counts of the upper row, so that
// no later icon can cover a number.
void CRoleStateWindow::DrawHotKeys(const VyLib::IntPos& origin, bool locked)
{
    CGraphicsManager* gm = GetGraphicsManager();
    const ImageRecord* back = Image("HotKeyBack");
    const ImageRecord* lock = Image("PublicLockIcon");
    const VyLib::IntPos lowerSize = UIPosition(202);
    VyLib::IntRect upperRects[kUpperKeys];
    for (int32_t i = 0; i < kUpperKeys + kLowerKeys; ++i) {
        const bool upper = i < kUpperKeys;
        const int32_t cell = upper ? i : i - kUpperKeys;
        const VyLib::IntPos at = Plus(origin, upper ? m_upperGrid.GetCellPos(cell) : m_lowerGrid.GetCellPos(cell));
        const VyLib::IntRect rect = upper ? VyLib::IntRect(at.x + 2, at.y + 2, at.x + 30, at.y + 30)
                                          : VyLib::IntRect(at.x + 2, at.y + 2, at.x + lowerSize.x + 2,
                                                           at.y + lowerSize.y + 2);
        if (upper) upperRects[i] = rect;
        HudShortcut slot;
        const int32_t key = upper ? kFirstUpperKey + cell : kFirstLowerKey + cell;
        // A key without a slot, an empty slot and an icon without an image all end up with the
        // plain background.
        const ImageRecord* icon = Shortcut(key, slot) && slot.kind != 0 ? Icon(slot.icon) : nullptr;
        if (icon)
            gm->DrawImageStretched(icon, rect, kWhite);
        else if (back)
            gm->DrawImage(back, rect.left, rect.top, kWhite);
        const CSpriteAnim* cooldown = upper ? m_upperCooldowns[cell].get() : m_lowerCooldowns[cell].get();
        if (cooldown && cooldown->IsPlaying()) gm->DrawSpriteInRect(cooldown, rect, kTranslucent);
        // The lock appears on the lower row alone.
        if (!upper && locked && lock) gm->DrawImageStretched(lock, rect, kWhite);
    }
    for (int32_t i = 0; i < kUpperKeys; ++i) {
        HudShortcut slot;
        if (!Shortcut(kFirstUpperKey + i, slot) || slot.kind == 0) continue;
        // Kind 1 shows how many of the item the hero has and kind 4 the souls, with a negative
        // count taken as 0. The other kinds pass 0.
        const int32_t count = slot.kind == 1 ? m_host->GetItemCount(slot.code)
                              : slot.kind == 4 ? std::max(m_host->GetSoulCount(slot.code), 0)
                                               : 0;
        gm->DrawNumberStyled(221, count, "TinyLightBlueNum", upperRects[i].left, upperRects[i].top);
    }
}

void CRoleStateWindow::DrawBars(const HudHeroState& hero, const VyLib::IntPos& origin, bool locked)
{
    CGraphicsManager* gm = GetGraphicsManager();
    const auto at = [&](int32_t id) { return Plus(origin, UIPosition(id)); };
    // Drawn before the status panel, so that the panel's image lies over it.
    if (m_expSprite) {
        const VyLib::IntPos e = at(233);
        gm->DrawSprite(m_expSprite.get(), e.x, e.y, 1.0f, 1.0f, kWhite);
    }
    gm->DrawImageByName("MainRoleStatus", origin.x, origin.y, kWhite);
    gm->DrawImageByName("BottomHotKeys", GetAbsRect().left, ScreenSize().y, kWhite);
    DrawImageClipped(at(209), at(210), hero.hp, hero.maxHp, "NewHPBar", 0, kWhite);
    DrawImageClipped(at(211), at(212), hero.mp, hero.maxMp, "NewMPBar", 0, kWhite);
    DrawImageClipped(at(215), at(216), hero.mor, 100, "NewMORBar", 3, kWhite);
    if (!locked && hero.chargeEnabled) {
        DrawImageClipped(at(213), at(214), hero.chargePercent, 100, "StoreSkillBar", 0, kWhite);
    } else {
        // Time since OnUpdate noted the release. For the first 800 the bar is drawn twice, with 0
        // and 1 as the differing argument, each showing t of 1600: a quarter at 400, just under
        // half at 799. After that, or when locked, one full bar is drawn.
        const uint32_t t = (gm->GetRealTime() - m_chargeReleaseTime);
        if (!locked && t < 800) {
            DrawImageClipped(at(213), at(214), static_cast<int32_t>(t), 1600, "NewExpBar", 0, kWhite);
            DrawImageClipped(at(213), at(214), static_cast<int32_t>(t), 1600, "NewExpBar", 1, kWhite);
        } else {
            DrawImageClipped(at(213), at(214), 100, 100, "NewExpBar", 0, kWhite);
        }
    }
}

void CRoleStateWindow::DrawSkills(const HudHeroState& hero, const VyLib::IntPos& origin, bool locked)
{
    CGraphicsManager* gm = GetGraphicsManager();
    const ImageRecord* lock = Image("PublicLockIcon");
    const int32_t sides[2] = {hero.leftSkill, hero.rightSkill};
    const VyLib::IntRect* rects[2] = {&m_leftIcon, &m_rightIcon};
    const CSpriteAnim* cooldowns[2] = {m_leftCooldown.get(), m_rightCooldown.get()};
    for (int i = 0; i < 2; ++i) {
        const SkillData* skill = sides[i] == -1 ? nullptr : m_host->GetHeroSkill(sides[i]);
        if (!skill) continue;
        if (const ImageRecord* icon = Icon(skill->iconId)) gm->DrawImageStretched(icon, *rects[i], kWhite);
        if (cooldowns[i] && cooldowns[i]->IsPlaying()) gm->DrawSpriteInRect(cooldowns[i], *rects[i], kTranslucent);
        if (locked && lock) gm->DrawImageStretched(lock, *rects[i], kWhite);
    }
    if (m_openList != kNoList) {
        const bool right = m_openList == kRightList;
        const std::vector<int32_t>& list = right ? m_rightList : m_leftList;
        const CGridLayout& grid = right ? m_rightGrid : m_leftGrid;
        const VyLib::IntPos size = UIPosition(202);
        for (size_t i = 0; i < list.size(); ++i) {
            // The list dates from the last rebuild, so the skill is looked up again. One that is
            // gone leaves its cell empty and the others keep their places.
            const SkillData* skill = m_host->GetHeroSkill(list[i]);
            const ImageRecord* icon = skill ? Icon(skill->iconId) : nullptr;
            if (!icon) continue;
            const VyLib::IntPos at = Plus(origin, grid.GetCellPos(static_cast<int32_t>(i)));
            gm->DrawImageStretched(icon, VyLib::IntRect(at.x + 4, at.y + 4, at.x + size.x + 4, at.y + size.y + 4),
                                   kWhite);
        }
    }
    // The returned rectangle tells where the number landed, so the mark can sit directly to its
    // left however many digits there are. A left edge equal to kNoImageRect's means there is
    // nothing to attach to.
    const VyLib::IntRect level = gm->DrawNumberStyled(60, hero.level, "SmallCyanNum", origin.x, origin.y);
    if (const ImageRecord* mark = Image("SmallCyanLevelL"); mark && level.left != kNoImageRect.left)
        gm->DrawImage(mark, level.left - mark->GetWidth(), level.top, kWhite);
    // Spans from the first corner of the HP bar to the second corner of the charge bar. The HP and
    // MP figures appear while the mouse is inside, edges included.
    const VyLib::IntRect box(origin.x + UIPosition(209).x, origin.y + UIPosition(209).y, origin.x + UIPosition(214).x,
                             origin.y + UIPosition(214).y);
    const VyLib::IntPos mouse = GetMousePos();
    if (mouse.x >= box.left && mouse.x <= box.right && mouse.y >= box.top && mouse.y <= box.bottom) {
        gm->DrawStyledText(61, origin.x, origin.y, hero.hp, hero.maxHp);
        gm->DrawStyledText(62, origin.x, origin.y, hero.mp, hero.maxMp);
    }
}

void CRoleStateWindow::DrawPartner()
{
    HudPartner partner;
    if (!m_host->GetPartner(partner)) return;
    CGraphicsManager* gm = GetGraphicsManager();
    const int32_t half = ScreenSize().x / 2;
    char name[32];
    // The longest result is 9 letters plus 11 characters for a negative ten-digit code, which fits
    // in 32.
    std::snprintf(name, sizeof name, "HeadImage%d", partner.roleCode);
    // A missing head image leaves out the portrait; the HP bar is still drawn.
    if (const ImageRecord* head = Image(name)) gm->DrawImageStretched(head, GetPartnerHeadRect(), kWhite);
    const VyLib::IntPos back = UIPosition(222);
    gm->DrawImageByName("PartnerHPBarBack", back.x + half, back.y, kWhite);
    const VyLib::IntPos from = Plus(UIPosition(223), VyLib::IntPos(half, 0));
    const VyLib::IntPos to = Plus(UIPosition(224), VyLib::IntPos(half, 0));
    DrawImageClipped(from, to, partner.hp, partner.maxHp, "PartnerHPBar", 0, kWhite);
}

void CRoleStateWindow::OnButtonClick(VyEventArg* arg)
{
    // While the game is halted the click is ignored and continueFlag stays as it was.
    if (!arg || IsHalted() || !m_host) return;
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    arg->continueFlag = false;
    HudHeroState hero;
    if (arg->window == m_rageButton) {
        m_host->TryStartRage();
    } else if (arg->window == m_storeButton) {
        // Toggles the value the host reports now, not one remembered from the last update.
        if (m_host->GetHero(hero)) m_host->SetChargeEnabled(!hero.chargeEnabled);
    } else if (arg->window == m_abilityButton.get()) {
        m_host->OpenMainMenu(kEquipPage);
    } else if (arg->window == m_skillButton.get()) {
        m_host->OpenMainMenu(kSkillPage);
    }
}

// Ends a drag as soon as the button goes down, before the click arrives, and does so even while
// the game is halted.
void CRoleStateWindow::OnButtonPress(VyEventArg* arg)
{
    if (CDragDropManager* drag = GetDragDropManager()) drag->CancelDrag(true);
    if (arg) arg->continueFlag = false;
}

// Drops the display but keeps m_comboCount and m_comboTime. If the combo is still valid at the
// next update, its number rolls up from 0 again and its milestone sprite is shown once more.
void CRoleStateWindow::OnHide(VyEventArg*)
{
    if (m_comboEffect != -1)
        if (CEffect2DManager* effects = GetEffect2DManager()) effects->ShowComboEffect(121, m_comboEffect);
    m_comboEffect = -1;
    m_shownCombo = 0;
    m_comboStepTime = 0;
    m_lastMilestone = 0;
    m_comboSprite.reset();
}

// False both without a host and for a key without a slot; callers treat the two alike.
bool CRoleStateWindow::Shortcut(int32_t key, HudShortcut& slot) const { return m_host && m_host->GetShortcut(key, slot); }

bool CRoleStateWindow::IsHalted()
{
    const CGameStateController* c = GetGameStateController();
    return c && c->IsHalted();
}
