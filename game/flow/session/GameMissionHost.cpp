/*
 * Gives the missions their view of a running game: names from the configuration and game data,
 * counts from the hero service, levels from the role manager, and rewards paid straight to the
 * hero role. Constructing the object installs it as the global mission host and destroying it
 * withdraws it, so the window it refers to must outlive it. Managers are looked up again at each
 * call, and a missing manager or record gives an empty string, 0 or no action.
 */
#include "game/flow/session/GameMissionHost.h"

#include "engine/files/ConfigFile.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/WindowSound.h"
#include "script/MissionManager.h"

namespace {

// Null stands for both no role manager and no hero in it. Callers fetch the pointer for each use
// and keep none between calls.
CMainRole* Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

} // namespace

CGameMissionHost::CGameMissionHost(CGameWindow& window, const CGameServices& services)
    : m_window(window), m_services(services)
{
    SetMissionHost(this);
}

CGameMissionHost::~CGameMissionHost()
{
    // Withdraws only itself: if host B was installed while A still lived, destroying A leaves B in
    // place, where an unconditional reset would remove it.
    if (&GetMissionHost() == this) SetMissionHost(nullptr);
}

std::string CGameMissionHost::GetResourceString(const std::string& key) const
{
    const CGameConfig* config = GetGameConfig();
    std::string file;
    if (config) config->GetResourceFile().GetStringTo(key, file);
    return file;
}

int32_t CGameMissionHost::GetHeroItemCount(int32_t itemCode) const { return m_services.hero->HeroItemCount(itemCode); }

int32_t CGameMissionHost::GetHeroSkillLevel(int32_t skillCode) const
{
    return m_services.hero->HeroSkillLevel(skillCode);
}

int32_t CGameMissionHost::GetRoleLevel(int32_t roleCode) const
{
    const CRoleManager* roles = GetRoleManager();
    // The code may belong to a role that is not a CCombatRole; the cast then gives null and the
    // level reads 0, just as when no role has the code.
    const auto* role = roles ? dynamic_cast<const CCombatRole*>(roles->FindRoleByCode(roleCode)) : nullptr;
    return role ? role->GetLevel() : 0;
}

int32_t CGameMissionHost::GetHeroSoulCount(int32_t soulCode) const { return m_services.hero->HeroSoulCount(soulCode); }

void CGameMissionHost::ChangeHeroMoney(int32_t amount)
{
    if (CMainRole* hero = Hero()) hero->ChangeMoney(amount);
}

void CGameMissionHost::AddHeroExp(int32_t exp)
{
    if (CMainRole* hero = Hero()) hero->AddExp(exp);
}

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

std::string CGameMissionHost::GetSkillName(int32_t skillCode) const
{
    // The skill's name as its highest level's record gives it.
    constexpr int32_t kTopLevel = 99;
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const SkillData* skill = data ? data->FindSkillData(skillCode, kTopLevel) : nullptr;
    return skill ? skill->name : std::string();
}

std::string CGameMissionHost::GetSoulName(int32_t soulCode) const
{
    ShortcutObject soul;
    // The name is read only when DescribeSoul succeeds; after a failure whatever stands in soul is
    // ignored.
    return m_services.hero->DescribeSoul(soulCode, soul) ? soul.name : std::string();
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
    // Either state alone holds notices back: a game that is not halted but whose clock is stopped
    // still answers false.
    return !m_services.play->IsHalted() && !m_services.play->IsClockStopped();
}

void CGameMissionHost::PlaySound(int32_t id) { PlayWindowSound(id); }
