#include "game/flow/session/GameMissionHost.h"

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/roles/CombatRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/WindowSound.h"
#include "script/MissionManager.h"

CGameMissionHost::CGameMissionHost(CGameWindow& window, const CGameServices& services)
    : m_window(window), m_services(services)
{
    SetMissionHost(this);
}

CGameMissionHost::~CGameMissionHost()
{
    if (&GetMissionHost() == this) SetMissionHost(nullptr);
}

std::string CGameMissionHost::GetResourceString(const std::string& key) const
{
    const CGameConfig* config = GetGameConfig();
    std::string file;
    if (config) config->GetResourceFile().GetStringTo(key, file);
    return file;
}

int32_t CGameMissionHost::GetRoleLevel(int32_t roleCode) const
{
    const CRoleManager* roles = GetRoleManager();
    const auto* role = roles ? dynamic_cast<const CCombatRole*>(roles->FindRoleByCode(roleCode)) : nullptr;
    return role ? role->GetLevel() : 0;
}

void CGameMissionHost::ChangeHeroMoney(int32_t amount) { LogLine("Mission reward: money %d", amount); }

void CGameMissionHost::AddHeroExp(int32_t exp) { LogLine("Mission reward: experience %d", exp); }

std::string CGameMissionHost::GetRoleName(int32_t roleCode) const
{
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = config ? config->GetRoleParam(roleCode) : nullptr;
    return param ? param->name : std::string();
}

std::string CGameMissionHost::GetItemName(int32_t itemCode) const
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* item = data ? data->FindItemBase(itemCode) : nullptr;
    return item ? item->name : std::string();
}

std::string CGameMissionHost::GetMapName(int32_t mapId) const
{
    CGameConfig* config = GetGameConfig();
    const MapInfo* map = config ? config->GetMapInfo(mapId) : nullptr;
    return map ? map->displayName : std::string();
}

void CGameMissionHost::BlinkMissionButton()
{
    if (CGameMainMenu* menu = m_window.GetMainMenu()) menu->SetButtonBlink(CMissionManager::kMissionButton, true);
}

bool CGameMissionHost::MayShowNotices() const
{
    return !m_services.play->IsHalted() && !m_services.play->IsClockStopped();
}

void CGameMissionHost::PlaySound(int32_t id) { PlayWindowSound(id); }
