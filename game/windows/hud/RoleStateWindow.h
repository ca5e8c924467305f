// CRoleStateWindow: the HUD of a running game, always shown. The hero's HP,
// MP and MOR bars, the experience gauge (the charge gauge while the charge
// mode is on), his level, the left and right skill with their cooldowns,
// fourteen hot keys (six upper ones on the keys 1-6, eight lower ones on
// F1-F8), the combo counter, the partner's head with its HP bar, the rage
// and store-skill buttons and two buttons shown while unspent ability or
// skill points exist.
//
// It is also where the player binds things to hot keys by drag and drop,
// picks the left and right skill from pop-up lists, uses a hot key by double
// click and gives an item to the partner by dropping it on his head
// (RoleStateWindowInput.cpp).
//
// Its layout comes from the registry's "RoleStateWndXML"; every placement
// is an interface position by id (200-234, 76, 77). What it shows and does
// goes through its host (CRoleStateHost). Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CRoleStateHost;
class CSpriteAnim;
struct HudHeroState;
struct HudShortcut;

class CRoleStateWindow : public CVyWindow {
public:
    static constexpr int32_t kUpperKeys = 6, kLowerKeys = 8;
    static constexpr int32_t kFirstUpperKey = 2, kFirstLowerKey = 59;
    // Drag kinds: the inventory, a skill, the soul list, the two hot-key rows
    // and a skill of another list.
    enum DragKind : int32_t {
        kInventoryDrag = 1, kSkillDrag = 6, kSoulDrag = 7, kUpperKeyDrag = 10, kLowerKeyDrag = 11, kSkillDrag2 = 12
    };
    enum SkillList : int32_t { kNoList = 0, kLeftList = 1, kRightList = 2 };
    static constexpr int32_t kFadeTime = 200;
    static constexpr int32_t kComboStep = 40;
    // Main-menu buttons of the ability and skill point buttons.
    static constexpr int32_t kEquipPage = 6, kSkillPage = 3;

    explicit CRoleStateWindow(CRoleStateHost* host);
    ~CRoleStateWindow() override;

    void OnScreenResize(int32_t width, int32_t height) override;
    void OnUpdate(uint32_t time) override;

    // The frame of the experience gauge for the values (the sprite's frame
    // count given); the last level shows the gauge full.
    static int32_t ExperienceFrame(int32_t exp, int32_t levelUpExp, int32_t frameCount);
    // The combo milestone reached past `last` up to `count`; 0 for none.
    static int32_t ComboMilestone(int32_t last, int32_t count);

    // Drop targets (the drag-and-drop manager's current kind decides).
    bool DropOnHotKey(int32_t value, const std::function<int32_t(int32_t)>& source, int32_t key);
    bool DropOnSkillIcon(int32_t value, const std::function<int32_t(int32_t)>& source, bool right);
    bool DropOnPartnerHead(int32_t value, const std::function<int32_t(int32_t)>& source);
    // The object code of the hot key a drag of the current kind came from.
    int32_t DragValue(int32_t cell) const;

    // For tests and the game window.
    int32_t GetOpenList() const { return m_openList; }
    const std::vector<int32_t>& GetListSkills(bool right) const { return right ? m_rightList : m_leftList; }
    const CGridLayout& GetListGrid(bool right) const { return right ? m_rightGrid : m_leftGrid; }
    const CGridLayout& GetUpperGrid() const { return m_upperGrid; }
    const CGridLayout& GetLowerGrid() const { return m_lowerGrid; }
    const VyLib::IntRect& GetSkillIconRect(bool right) const { return right ? m_rightIcon : m_leftIcon; }
    VyLib::IntRect GetPartnerHeadRect() const;
    // The screen point lies on one of its panels, which take the mouse and
    // stand over the game beneath: the status panel (its rectangle), the
    // hot-key bar along the foot of the screen, the open pop-up skill list
    // and the partner's head while a partner is called.
    bool Covers(int32_t x, int32_t y) const;
    int32_t GetHoveredSkill() const { return m_hoveredSkill; }
    int32_t GetHoveredShortcut() const { return m_hoveredObject; }
    int32_t GetHoveredShortcutKind() const { return m_hoveredKind; }
    const VyLib::IntPos& GetBoardPosition() const { return m_boardPos; }
    int32_t GetShownCombo() const { return m_shownCombo; }
    int32_t GetComboCount() const { return m_comboCount; }
    const CSpriteAnim* GetComboSprite() const { return m_comboSprite.get(); }
    const CSpriteAnim* GetExperienceSprite() const { return m_expSprite.get(); }
    CButtonSubWindow* GetRageButton() const { return m_rageButton; }
    CButtonSubWindow* GetStoreSkillButton() const { return m_storeButton; }
    CButtonSubWindow* GetAbilityPointButton() const { return m_abilityButton.get(); }
    CButtonSubWindow* GetSkillPointButton() const { return m_skillButton.get(); }

private:
    void OnPaint(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnButtonClick(VyEventArg* arg);
    void OnButtonPress(VyEventArg* arg);
    void UpdateCombo(const HudHeroState& hero, uint32_t now);
    void RebuildList(bool right);
    void DrawHotKeys(const VyLib::IntPos& origin, bool locked);
    void DrawBars(const HudHeroState& hero, const VyLib::IntPos& origin, bool locked);
    void DrawSkills(const HudHeroState& hero, const VyLib::IntPos& origin, bool locked);
    void DrawPartner();

    // Input (RoleStateWindowInput.cpp).
    void OnAfterSubWndPaint(VyEventArg* arg);
    void OnMouseMove(VyMouseEventArg* arg);
    void OnLButtonPress(VyMouseEventArg* arg);
    void OnLButtonRelease(VyMouseEventArg* arg);
    void OnRButtonRelease(VyMouseEventArg* arg);
    void OnDoubleClick(VyMouseEventArg* arg);
    bool ReleaseDrag(const VyMouseEventArg& arg, const VyLib::IntPos& local);
    void ClearHover();
    void OpenList(int32_t list);
    bool Shortcut(int32_t key, HudShortcut& slot) const;
    static bool IsHalted();
    // The kind of the drag under way, or of the one being dropped.
    int32_t DragKind() const;

    CRoleStateHost* m_host;
    CButtonSubWindow* m_rageButton = nullptr;    // from the layout; the tree owns it
    CButtonSubWindow* m_storeButton = nullptr;   // likewise
    CGridLayout m_upperGrid;
    CGridLayout m_lowerGrid;
    CGridLayout m_leftGrid;
    CGridLayout m_rightGrid;
    std::vector<int32_t> m_leftList;
    std::vector<int32_t> m_rightList;
    VyLib::IntRect m_leftIcon;
    VyLib::IntRect m_rightIcon;
    VyLib::IntRect m_popupRect;
    int32_t m_openList = kNoList;
    int32_t m_hoveredSkill = -1;
    int32_t m_hoveredObject = -1;
    int32_t m_hoveredKind = 0;
    VyLib::IntPos m_boardPos{0, 0};
    int32_t m_boardAlign = 0;
    int32_t m_shownCombo = 0;
    int32_t m_comboCount = 0;
    uint32_t m_comboTime = 0;
    uint32_t m_comboStepTime = 0;
    int32_t m_comboEffect = -1;
    uint32_t m_chargeReleaseTime = 0;
    int32_t m_lastMilestone = 0;
    std::shared_ptr<CSpriteAnim> m_leftCooldown;
    std::shared_ptr<CSpriteAnim> m_rightCooldown;
    std::shared_ptr<CSpriteAnim> m_upperCooldowns[kUpperKeys];
    std::shared_ptr<CSpriteAnim> m_lowerCooldowns[kLowerKeys];
    std::shared_ptr<CSpriteAnim> m_comboSprite;
    std::shared_ptr<CSpriteAnim> m_expSprite;
    std::shared_ptr<CSpriteAnim> m_rageFire;
    std::unique_ptr<CButtonSubWindow> m_abilityButton;
    std::unique_ptr<CButtonSubWindow> m_skillButton;
    size_t m_leftCount = 0, m_rightCount = 0;
    int32_t m_dropKind = -1;
};
