// CPartnerListWindow: the partners page's list. Five cells show the heads of
// the partners the hero owns (codes 6000 to 6019) with their state and
// cooldown; one is selected and its partner is shown: the partner in the
// field, or a role made only for showing, which lives while it is selected
// and the window is open. The fight button calls the shown partner or
// withdraws the one in the field; a double click on a cell calls its
// partner. A large portrait of the shown partner stands beside the cells.
//
// The window owns its buttons and sprites; it reads and changes partners
// only through its host, and tells the profile window (when given) which
// role to show. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GridLayout.h"
#include "gui/VyWindow.h"

class CButtonSubWindow;
class CPartnerProfileWindow;
class CPartnerWindowHost;
class CSpriteAnim;
struct ImageRecord;

class CPartnerListWindow : public CVyWindow {
public:
    static constexpr int32_t kCellCount = 5;
    static constexpr int32_t kFirstCode = 6000, kLastCode = 6019;
    static constexpr int32_t kFadeTime = 200;

    explicit CPartnerListWindow(CPartnerWindowHost* host);
    ~CPartnerListWindow() override;

    void OnUpdate(uint32_t time) override;

    void SetProfileWindow(CPartnerProfileWindow* profile) { m_profile = profile; }
    // The role id of the partner shown, -1 when none.
    int32_t GetSelectedPartner() const { return m_shownRole; }
    int32_t GetSelected() const { return m_selected; }
    const std::vector<int32_t>& GetCodes() const { return m_codes; }
    CButtonSubWindow* GetFightButton() const { return m_fightButton; }
    CButtonSubWindow* GetSlotButton(int32_t i) const { return i >= 0 && i < kCellCount ? m_slotButtons[i] : nullptr; }
    // Whether cooldown sprite i is drawn (running or held still).
    bool IsCooldownShown(int32_t i) const { return i >= 0 && i < kCellCount && m_cooldownShown[i]; }
    const CSpriteAnim* GetCooldownSprite(int32_t i) const;
    const std::string& GetPortraitSet() const { return m_portraitSet; }

private:
    void OnPaint(VyEventArg* arg);
    void OnAfterSubWndPaint(VyEventArg* arg);
    void OnShow(VyEventArg* arg);
    void OnHide(VyEventArg* arg);
    void OnDoubleClick(VyMouseEventArg* arg);
    void OnFightClick(VyEventArg* arg);
    void OnSlotClick(VyEventArg* arg);
    void SelectShownPartner();
    void DropShownRole();
    void RefreshFightButton();
    void ReleasePortrait();
    bool ShownIsInField() const;

    CPartnerWindowHost* m_host;
    CGridLayout m_grid;
    CButtonSubWindow* m_slotButtons[kCellCount] = {};
    CButtonSubWindow* m_fightButton = nullptr;
    std::shared_ptr<CSpriteAnim> m_cooldowns[kCellCount];
    bool m_cooldownShown[kCellCount] = {};
    int32_t m_shownRole = -1;
    int32_t m_shownCode = -1;
    int32_t m_selected = -1;
    std::vector<int32_t> m_codes;
    const ImageRecord* m_portrait = nullptr;
    std::string m_portraitSet;
    CPartnerProfileWindow* m_profile = nullptr;
};
