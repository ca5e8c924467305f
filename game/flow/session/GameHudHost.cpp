/*
 * Answers the HUD's questions about the running game and passes its commands on. Reads fill the
 * caller's structs or return plain values. The hero is looked up again through the role manager on
 * each call that needs him, so no hero pointer is kept between frames. Shortcut calls go through
 * the window to its game area, while item counts, soul counts and the rage start go to the hero
 * service. A missing hero, window or game area turns a read into a neutral answer and a command
 * into nothing.
 */
#include "game/flow/session/GameHudHost.h"

#include "game/data/GameDataRecords.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"

namespace {

// Null both while there is no role manager and while it has no main role, so callers test the
// result before using it.
CMainRole* Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

} // namespace

CGameHudHost::CGameHudHost(CGameWindow* window, const CGameServices& services) : m_window(window), m_services(services)
{
}

// Copies the hero's values in one go. A false return leaves the caller's state as it was, so its
// numbers must not be taken as current.
bool CGameHudHost::GetHero(HudHeroState& state) const
{
    const CMainRole* hero = Hero();
    if (!hero) return false;
    state.hp = hero->GetHP();
    state.maxHp = hero->GetMaxHP();
    state.mp = hero->GetMP();
    state.maxMp = hero->GetMaxMP();
    state.mor = hero->GetMOR();
    state.exp = hero->GetEXP();
    state.levelUpExp = hero->GetLevelUpEXP();
    state.level = hero->GetLevel();
    state.hitCount = hero->GetComboHits();
    state.comboValidTime = hero->GetHitComboValidTime();
    state.chargeEnabled = hero->GetReadyFlag();
    state.chargePercent = hero->GetChargePercent();
    state.abilityPoints = hero->GetAbilityPoint();
    state.skillPoints = hero->GetSkillPoint();
    state.leftSkill = hero->GetLeftSkill();
    state.rightSkill = hero->GetRightSkill();
    return true;
}

const SkillData* CGameHudHost::GetHeroSkill(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetSkill(skill) : nullptr;
}

int32_t CGameHudHost::GetSkillLevel(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetSkillLevel(skill) : 0;
}

// Takes the first half of the hero's cooldown pair; 0 stands in when there is no hero.
uint32_t CGameHudHost::GetSkillReadyTime(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetSkillCooldown(skill).first : 0;
}

// The codes are the keys of the hero's skill container, in its own iteration order. Without a hero
// the list is empty.
std::vector<int32_t> CGameHudHost::GetSkillCodes() const
{
    std::vector<int32_t> codes;
    if (const CMainRole* hero = Hero())
        for (const auto& entry : hero->GetSkills()) codes.push_back(entry.first);
    return codes;
}

bool CGameHudHost::IsLeftChargeSkill(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero && hero->IsLeftChargeSkill(skill);
}

bool CGameHudHost::IsRightChargeSkill(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero && hero->IsRightChargeSkill(skill);
}

bool CGameHudHost::IsComboOrNormalSkill(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero && hero->IsComboOrNormalSkill(skill);
}

void CGameHudHost::SetLeftSkill(int32_t skill)
{
    if (CMainRole* hero = Hero()) hero->SetLeftSkill(skill);
}

void CGameHudHost::SetRightSkill(int32_t skill)
{
    if (CMainRole* hero = Hero()) hero->SetRightSkill(skill);
}

// The slot is written only after window, area and key have led to a slot record; on false it keeps
// its old contents.
bool CGameHudHost::GetShortcut(int32_t key, HudShortcut& slot) const
{
    const CGameArea* area = m_window ? m_window->GetGameArea() : nullptr;
    const CGameArea::ShortcutSlot* found = area ? area->GetShortcutSlot(key) : nullptr;
    if (!found) return false;
    slot.kind = found->kind;
    slot.code = found->code;
    slot.icon = found->icon;
    slot.remaining = found->remaining;
    return true;
}

void CGameHudHost::BindShortcut(int32_t key, int32_t code, int32_t kind)
{
    CGameArea* area = m_window ? m_window->GetGameArea() : nullptr;
    if (!area) return;
    // Binding the empty kind clears the key. The key is first turned into a slot index, because
    // InitShortcutSlot takes a slot and not a key; -1 means the key has no slot, and then nothing
    // is touched.
    if (kind == CGameArea::kNoShortcut) {
        const int32_t slot = CGameArea::ShortcutSlotOfKey(key);
        if (slot != -1) area->InitShortcutSlot(slot);
        return;
    }
    area->BindShortcut(key, code, kind);
}

void CGameHudHost::BindBagSlotShortcut(int32_t key, int32_t bagSlot)
{
    if (CGameArea* area = m_window ? m_window->GetGameArea() : nullptr) area->BindBagSlotShortcut(key, bagSlot);
}

void CGameHudHost::BindSkillLevelShortcut(int32_t key, int32_t skill, int32_t level)
{
    if (CGameArea* area = m_window ? m_window->GetGameArea() : nullptr) area->BindSkillLevelShortcut(key, skill, level);
}

void CGameHudHost::BindSoulShortcut(int32_t key, int32_t soul)
{
    if (CGameArea* area = m_window ? m_window->GetGameArea() : nullptr) area->BindRecordShortcut(key, soul);
}

void CGameHudHost::UseShortcut(int32_t key)
{
    if (CGameArea* area = m_window ? m_window->GetGameArea() : nullptr) area->UseShortcutKey(key);
}

// Without a hero the answer is -1, not 0.
int32_t CGameHudHost::GetBagItemCode(int32_t bagSlot) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetBagItemCode(bagSlot) : -1;
}

// The counts come from the hero service, not from Hero(), so the services given to the constructor
// must hold one.
int32_t CGameHudHost::GetItemCount(int32_t itemCode) const { return m_services.hero->HeroItemCount(itemCode); }

int32_t CGameHudHost::GetSoulCount(int32_t soul) const { return m_services.hero->HeroSoulCount(soul); }

// False covers both no hero and a hero without a current partner; the caller's struct is then left
// untouched.
bool CGameHudHost::GetPartner(HudPartner& partner) const
{
    const CMainRole* hero = Hero();
    const CPartnerRole* role = hero ? hero->GetCurrentPartner() : nullptr;
    if (!role) return false;
    partner.roleCode = role->GetCode();
    partner.hp = role->GetHP();
    partner.maxHp = role->GetMaxHP();
    return true;
}

bool CGameHudHost::UseItemOnPartner(int32_t itemCode)
{
    CMainRole* hero = Hero();
    return hero && hero->UseItemOnPartner(itemCode, hero->GetCurrentPartner());
}

void CGameHudHost::TryStartRage() { m_services.hero->HeroTryStartRage(); }

void CGameHudHost::SetChargeEnabled(bool on)
{
    if (CMainRole* hero = Hero()) hero->SetChargeEnabled(on);
}

void CGameHudHost::OpenMainMenu(int32_t button)
{
    if (m_window) m_window->OpenMainMenu(button);
}
