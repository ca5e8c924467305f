// CGameMissionHost: the mission host of a running game. The missions reach
// through it the registry, the roles and the names of the game data, the
// main menu's mission button, the play state and the interface sounds. The
// game window installs it for its life; everything is looked up when
// asked, so a manager that is absent answers as no game would.
//
// The counts a mission follows (items in the bag, skill levels, souls) and
// its rewards (money, experience) are the hero's own, through the hero's
// operations; without a hero they read 0 and a reward goes nowhere.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "game/flow/session/services/GameServices.h"
#include "script/MissionHost.h"

class CGameWindow;

class CGameMissionHost : public CMissionHost {
public:
    CGameMissionHost(CGameWindow& window, const CGameServices& services);
    ~CGameMissionHost() override;
    CGameMissionHost(const CGameMissionHost&) = delete;
    CGameMissionHost& operator=(const CGameMissionHost&) = delete;

    std::string GetResourceString(const std::string& key) const override;
    int32_t GetHeroItemCount(int32_t itemCode) const override;
    int32_t GetHeroSkillLevel(int32_t skillCode) const override;
    int32_t GetRoleLevel(int32_t roleCode) const override;
    int32_t GetHeroSoulCount(int32_t soulCode) const override;
    void ChangeHeroMoney(int32_t amount) override;
    void AddHeroExp(int32_t exp) override;
    std::string GetRoleName(int32_t roleCode) const override;
    std::string GetItemName(int32_t itemCode) const override;
    std::string GetSkillName(int32_t skillCode) const override;
    std::string GetSoulName(int32_t soulCode) const override;
    std::string GetMapName(int32_t mapId) const override;
    void BlinkMissionButton() override;
    bool MayShowNotices() const override;
    void PlaySound(int32_t id) override;

private:
    CGameWindow& m_window;
    CGameServices m_services;
};
