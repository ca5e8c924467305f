// CGameMissionHost: the mission host of a running game. The missions reach
// through it the registry, the roles and the names of the game data, the
// main menu's mission button, the play state and the interface sounds. The
// game window installs it for its life; everything is looked up when
// asked, so a manager that is absent answers as no game would.
//
// The hero has no bag, souls, skill levels, money or experience yet: their
// counts read 0 and a payment is written to the log until they join.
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
    int32_t GetRoleLevel(int32_t roleCode) const override;
    void ChangeHeroMoney(int32_t amount) override;
    void AddHeroExp(int32_t exp) override;
    std::string GetRoleName(int32_t roleCode) const override;
    std::string GetItemName(int32_t itemCode) const override;
    std::string GetMapName(int32_t mapId) const override;
    void BlinkMissionButton() override;
    bool MayShowNotices() const override;
    void PlaySound(int32_t id) override;

private:
    CGameWindow& m_window;
    CGameServices m_services;
};
