// CGameHudHost: the HUD's view of the running game: the hero through the
// role manager, the shortcut slots of the game area and the game window's
// main menu. Made and owned by the game window. Main thread only.
#pragma once
#include "game/flow/session/services/GameServices.h"
#include "game/windows/hud/RoleStateHost.h"

class CGameWindow;

class CGameHudHost : public CRoleStateHost {
public:
    CGameHudHost(CGameWindow* window, const CGameServices& services);

    bool GetHero(HudHeroState& hero) const override;
    const SkillData* GetHeroSkill(int32_t skill) const override;
    int32_t GetSkillLevel(int32_t skill) const override;
    uint32_t GetSkillReadyTime(int32_t skill) const override;
    std::vector<int32_t> GetSkillCodes() const override;
    bool IsLeftChargeSkill(int32_t skill) const override;
    bool IsRightChargeSkill(int32_t skill) const override;
    bool IsComboOrNormalSkill(int32_t skill) const override;
    void SetLeftSkill(int32_t skill) override;
    void SetRightSkill(int32_t skill) override;

    bool GetShortcut(int32_t key, HudShortcut& slot) const override;
    void BindShortcut(int32_t key, int32_t code, int32_t kind) override;
    void BindBagSlotShortcut(int32_t key, int32_t bagSlot) override;
    void BindSkillLevelShortcut(int32_t key, int32_t skill, int32_t level) override;
    void BindSoulShortcut(int32_t key, int32_t soul) override;
    void UseShortcut(int32_t key) override;
    int32_t GetBagItemCode(int32_t bagSlot) const override;
    int32_t GetItemCount(int32_t itemCode) const override;
    int32_t GetSoulCount(int32_t soul) const override;

    bool GetPartner(HudPartner& partner) const override;
    bool UseItemOnPartner(int32_t itemCode) override;

    void TryStartRage() override;
    void SetChargeEnabled(bool on) override;
    void OpenMainMenu(int32_t button) override;

private:
    CGameWindow* m_window;
    CGameServices m_services;
};
