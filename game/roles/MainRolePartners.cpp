// The hero's partners: one record per partner code, of which at most one
// partner stands in the field as a role. Calling makes the role from the
// record; withdrawing writes the role back into the record and deletes it.
#include <algorithm>

#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/FormulaBridge.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/MainRoleSupport.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"

namespace {

using MainRoleSupport::GameTime;
using MainRoleSupport::PlaySound;

// Moves partners between stored records and one live role, with the record's state deciding what
// may happen next. The role manager creates and removes the role; the hero keeps only a pointer
// and an id, which can go stale, so methods that change things call LivePartner before they touch
// the role. Two kinds of lock exist: m_lockedPartner names a partner that WithdrawPartner will not
// take from the field, while the locked states in a record bar a partner from being called.
constexpr int32_t kPartnerAddedSound = 3084;
constexpr int32_t kPartnerRemovedSound = 3085;
constexpr int32_t kCatchRadius = 80;
constexpr int32_t kFallenWithdrawDelay = 2000;
constexpr int32_t kStandSearchRadius = 10;

} // namespace

PartnerRecord* CMainRole::PartnerRecordOf(int32_t code)
{
    const auto found = m_partners.find(code);
    return found == m_partners.end() ? nullptr : &found->second;
}

const PartnerRecord* CMainRole::FindPartnerRecord(int32_t code) const
{
    const auto found = m_partners.find(code);
    return found == m_partners.end() ? nullptr : &found->second;
}

// A partner already owned is left as it is, without a sound. One that was removed earlier gets its
// old record back, equipment included, and keeps its experience, HP and MP only if the level is
// the same.
void CMainRole::AddPartner(int32_t code, int32_t level)
{
    if (code < 0) return;
    PartnerRecord* record = PartnerRecordOf(code);
    if (record && record->state != kPartnerNotOwned) return;
    if (record) {
        if (record->level != level) {
            record->level = level;
            // Zero HP tells SpawnPartner to leave the new role the HP and MP it was created with.
            record->exp = record->HP = record->MP = 0;
        }
        record->cooldownEnd = 0;
        record->state = kPartnerAvailable;
    } else {
        PartnerRecord fresh;
        fresh.state = kPartnerAvailable;
        fresh.code = code;
        fresh.level = level;
        m_partners[code] = fresh;
    }
    PlaySound(kPartnerAddedSound);
}

void CMainRole::RemovePartner(int32_t code)
{
    LivePartner();
    PartnerRecord* record = PartnerRecordOf(code);
    if (!record) return;
    // The lock must go first, because WithdrawPartner does nothing for the locked partner.
    if (code == m_lockedPartner) m_lockedPartner = -1;
    if (m_currentPartner && m_currentPartner->GetCode() == code) WithdrawPartner();
    record = PartnerRecordOf(code);
    // This must follow the withdrawal, which writes its own state and the worn equipment into the
    // record.
    record->state = kPartnerNotOwned;
    for (int32_t* equip : {&record->equip5, &record->equip6}) {
        // A piece the bag refuses stays with the record: nothing is lost.
        if (*equip != -1 && PutItemInBag(-1, *equip)) *equip = -1;
    }
    PlaySound(kPartnerRemovedSound);
}

int32_t CMainRole::GetPartnerState(int32_t code) const
{
    const PartnerRecord* record = FindPartnerRecord(code);
    return record ? record->state : -1;
}

int32_t CMainRole::GetPartnerLevel(int32_t code) const
{
    const PartnerRecord* record = FindPartnerRecord(code);
    return record ? record->level : 0;
}

// The live role is changed along with the record, because WithdrawPartner later copies the role's
// level and experience back over it.
void CMainRole::ChangePartnerLevel(int32_t code, int32_t level)
{
    LivePartner();
    PartnerRecord* record = PartnerRecordOf(code);
    if (!record || record->level == level) return;
    record->level = level;
    record->exp = 0;
    CPartnerRole* partner = m_currentPartner;
    if (!partner || partner->GetCode() != code) return;
    // Upward one level-up at a time, with what each shows; a level the
    // table lacks (or a lowering) is set at once.
    while (partner->GetLevel() < level) {
        const int32_t before = partner->GetLevel();
        partner->LevelUp();
        // A level-up that changes nothing would keep this loop running forever, so the level is
        // then set directly.
        if (partner->GetLevel() == before) {
            partner->SetLevel(level, true);
            break;
        }
    }
    if (partner->GetLevel() > level) partner->SetLevel(level, true);
    partner->SetEXP(0);
}

void CMainRole::SetPartnerHPMP(int32_t code, int32_t hp, int32_t mp)
{
    if (PartnerRecord* record = PartnerRecordOf(code)) {
        record->HP = hp;
        record->MP = mp;
    }
}

// Slots other than 5 and 6 are ignored. While the partner is in the field a change made only here
// does not last: WithdrawPartner overwrites both from the role.
void CMainRole::SetPartnerRecordEquip(int32_t code, int32_t slot, int32_t itemId)
{
    PartnerRecord* record = PartnerRecordOf(code);
    if (!record) return;
    if (slot == 5) record->equip5 = itemId;
    if (slot == 6) record->equip6 = itemId;
}

// The pair is the end time and the length of the cooldown. A length of -1 marks a partner that is
// unknown or whose state is fallen or lower.
std::pair<int32_t, int32_t> CMainRole::GetPartnerCooldown(int32_t code) const
{
    const PartnerRecord* record = FindPartnerRecord(code);
    if (!record || record->state <= kPartnerFallen) return {0, -1};
    return {record->cooldownEnd, FormulaPartnerCoolDownTime(code)};
}

void CMainRole::ClearPartnerCoolDown(int32_t code)
{
    if (PartnerRecord* record = PartnerRecordOf(code)) record->cooldownEnd = 0;
}

bool CMainRole::CanCallPartner(int32_t code) const
{
    const PartnerRecord* record = FindPartnerRecord(code);
    if (!record) return false;
    // The partner already in the field passes before the lock, state and cooldown are looked at;
    // its state is no longer kPartnerAvailable, so the later test would turn it away.
    if (const CPartnerRole* partner = GetCurrentPartner(); partner && partner->GetCode() == code) return true;
    if (m_lockedPartner != -1 && m_lockedPartner != code) return false;
    if (record->state != kPartnerAvailable) return false;
    return GameTime() >= record->cooldownEnd;
}

// Only builds the role: the record's state and m_currentPartner stay untouched, so the caller must
// either take the role on or remove it.
CPartnerRole* CMainRole::SpawnPartner(int32_t code)
{
    const PartnerRecord* record = FindPartnerRecord(code);
    CRoleManager* roles = GetRoleManager();
    if (!record || !roles) return nullptr;
    CPartnerRole* role = roles->CreatePartner(code, record->level, -1);
    if (!role) return nullptr;
    role->SetEXP(record->exp);
    if (record->HP > 0) {
        role->SetHP(record->HP);
        role->SetMP(record->MP);
    }
    role->SetEquip(5, record->equip5);
    role->SetEquip(6, record->equip6);
    return role;
}

// A code of -1 picks the first partner in the map's order that can be called, which may be the one
// already in the field. If none can, the code stays -1 and the check below decides.
bool CMainRole::CallPartner(int32_t code)
{
    LivePartner();
    if (code == -1)
        for (const auto& entry : m_partners)
            if (CanCallPartner(entry.first)) {
                code = entry.first;
                break;
            }
    if (!CanCallPartner(code)) return false;
    if (m_currentPartner && m_currentPartner->GetCode() == code) return true;
    // The new role is made before the old one is withdrawn, so a failed creation leaves the
    // present partner in place.
    CPartnerRole* role = SpawnPartner(code);
    if (!role) return false;
    WithdrawPartner();
    // A locked partner in the field could not be withdrawn: the new one
    // does not join it.
    if (m_currentPartner) {
        if (CRoleManager* roles = GetRoleManager()) roles->RemoveRole(role->GetRoleId());
        return false;
    }
    m_currentPartner = role;
    m_currentPartnerId = role->GetRoleId();
    CatchPartner(kCatchRadius);
    const CGameConfig* config = GetGameConfig();
    if (const RoleParam* param = config ? config->GetRoleParam(code) : nullptr)
        if (param->aiCode != -1) role->SetAI(param->aiCode);
    PartnerRecordOf(code)->state = kPartnerInField;
    LogLine("the hero calls partner %d (level %d)", code, role->GetLevel());
    return true;
}

void CMainRole::WithdrawPartner()
{
    LivePartner();
    if (!m_currentPartner || m_currentPartner->GetCode() == m_lockedPartner) return;
    CPartnerRole* role = m_currentPartner;
    const int32_t code = role->GetCode();
    HidePartner(true);
    if (PartnerRecord* record = PartnerRecordOf(code)) {
        const bool dead = role->IsDead();
        record->state = dead ? kPartnerFallen : kPartnerAvailable;
        // The cooldown runs from the withdrawal, not from the call: withdrawn at 50000 with a
        // cooldown of 30000, the partner can be called again from 80000.
        record->cooldownEnd = GameTime() + FormulaPartnerCoolDownTime(code);
        record->level = role->GetLevel();
        record->exp = role->GetEXP();
        record->MP = role->GetMP();
        // A dead partner is stored with 1 HP because SpawnPartner restores HP and MP only when the
        // stored HP is above 0.
        record->HP = dead ? 1 : role->GetHP();
        record->equip5 = role->GetEquip(5);
        record->equip6 = role->GetEquip(6);
    }
    // Everything needed from the role has been read by now; the hero's pointer is cleared before
    // the role is removed.
    m_currentPartner = nullptr;
    if (CRoleManager* roles = GetRoleManager()) roles->RemoveRole(role->GetRoleId());
}

// Lifts the lock just long enough for WithdrawPartner to act, then sets it again, so that
// RaisePartner still knows to bring this partner back by force.
void CMainRole::WithdrawFallenPartner(int32_t code)
{
    if (code != m_lockedPartner) {
        WithdrawPartner();
        return;
    }
    m_lockedPartner = -1;
    WithdrawPartner();
    m_lockedPartner = code;
}

// Clears the obstacles in CanCallPartner one by one: a fallen state, a locked state, the cooldown
// and a lock held by another partner. It then restores the partner in the field to full HP and MP
// and pins it there.
bool CMainRole::ForceCallPartner(int32_t code)
{
    LivePartner();
    const PartnerRecord* record = FindPartnerRecord(code);
    if (!record || record->state < 1) return false;
    RaisePartner(code);
    UnlockPartner(code);
    ClearPartnerCoolDown(code);
    // Moving the lock before the call does two things: CanCallPartner accepts this code, and a
    // partner locked until now becomes free for CallPartner to withdraw.
    m_lockedPartner = code;
    const bool called = CallPartner(code);
    if (m_currentPartner) {
        m_currentPartner->SetHP(m_currentPartner->GetMaxHP());
        m_currentPartner->SetMP(m_currentPartner->GetMaxMP());
        // CallPartner has set kPartnerInField for a new role; kPartnerForced replaces it so that
        // UnlockPartner knows to release m_lockedPartner.
        if (PartnerRecord* own = PartnerRecordOf(m_currentPartner->GetCode())) own->state = kPartnerForced;
    }
    return called;
}

// Bars a partner from being called. The one named by m_lockedPartner is exempt, and so are
// partners not owned.
void CMainRole::LockPartner(int32_t code)
{
    LivePartner();
    PartnerRecord* record = PartnerRecordOf(code);
    if (!record || record->state <= 0 || code == m_lockedPartner) return;
    if (m_currentPartner && m_currentPartner->GetCode() == code) WithdrawPartner();
    // A withdrawal just above has rewritten the state to fallen or available, so both tests must
    // come after it.
    if (record->state == kPartnerFallen) record->state = kPartnerFallenLocked;
    if (record->state == kPartnerAvailable) record->state = kPartnerLocked;
}

// Undoes both kinds of lock. A forced partner stays in the field but can be withdrawn again, while
// a barred one returns to the fallen or available state it had before.
void CMainRole::UnlockPartner(int32_t code)
{
    PartnerRecord* record = PartnerRecordOf(code);
    if (!record) return;
    if (record->state == kPartnerForced) {
        m_lockedPartner = -1;
        record->state = kPartnerInField;
    } else if (record->state == kPartnerFallenLocked) {
        record->state = kPartnerFallen;
    } else if (record->state == kPartnerLocked) {
        record->state = kPartnerAvailable;
    }
}

void CMainRole::RaisePartner(int32_t code)
{
    PartnerRecord* record = PartnerRecordOf(code);
    if (!record || (record->state != kPartnerFallenLocked && record->state != kPartnerFallen)) return;
    // This step relies on the numbering of the states, so renumbering them would break it.
    record->state += 2;
    // ForceCallPartner calls back into this method, but by then the state has been raised and the
    // check above ends the second pass.
    if (code == m_lockedPartner) ForceCallPartner(code);
}

void CMainRole::HidePartner(bool hide)
{
    LivePartner();
    if (!m_currentPartner) return;
    if (hide) {
        m_currentPartner->SetAIPaused(true);
        m_currentPartner->ForceStop(true);
    } else {
        m_currentPartner->SetAIPaused(false);
    }
    m_currentPartner->SetVisible(!hide);
}

// Aims at a random point in a square around the hero and asks the map for a place to stand near
// it. For a hero at (500, 400) and a radius of 80, x lies between 420 and 580 and y between 320
// and 480. On failure the partner keeps its position but has already been stopped.
bool CMainRole::CatchPartner(int32_t radius)
{
    LivePartner();
    if (!m_currentPartner) return false;
    m_currentPartner->ForceStop(true);
    const VyLib::IntPos here = GetPosition();
    const VyLib::IntPos p(RandomInt(here.x - radius, here.x + radius), RandomInt(here.y - radius, here.y + radius));
    CMapManager* maps = GetMapManager();
    CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr;
    if (!help) return false;
    const VyLib::IntPos at = help->FindStandPosition(*m_currentPartner, p, kStandSearchRadius, true);
    if (at == VyLib::IntPos(-1, -1)) return false;
    m_currentPartner->SetMapPosition(at);
    return true;
}

// The pointer is only compared with what the role manager finds under the id, not followed, so a
// stale one does no harm. Being const, this method leaves the stale pointer for LivePartner to
// clear.
CPartnerRole* CMainRole::GetCurrentPartner() const
{
    const CRoleManager* roles = GetRoleManager();
    return m_currentPartner && roles && roles->FindRole(m_currentPartnerId) == m_currentPartner ? m_currentPartner
                                                                                               : nullptr;
}

CPartnerRole* CMainRole::LivePartner()
{
    if (!m_currentPartner) return nullptr;
    // A partner removed behind the hero's back (a script clearing the
    // field) leaves its record available.
    const CRoleManager* roles = GetRoleManager();
    if (roles && roles->FindRole(m_currentPartnerId) == m_currentPartner) return m_currentPartner;
    m_currentPartner = nullptr;
    // The code cannot be read from a role that is gone, so the records are searched for the states
    // that mean being in the field.
    for (auto& entry : m_partners)
        if (entry.second.state == kPartnerInField || entry.second.state == kPartnerForced)
            entry.second.state = kPartnerAvailable;
    return nullptr;
}

int32_t CMainRole::GetPartnerCode() const
{
    const CPartnerRole* partner = GetCurrentPartner();
    return partner ? partner->GetCode() : -1;
}

CRoleDataLuaProxy* CMainRole::GetPartnerData()
{
    CPartnerRole* partner = LivePartner();
    return partner ? partner->GetLuaProxy() : nullptr;
}

int32_t CMainRole::CountPartners() const
{
    return static_cast<int32_t>(std::count_if(m_partners.begin(), m_partners.end(),
                                              [](const auto& entry) { return entry.second.state > 0; }));
}

void CMainRole::NotifyAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    if (CPartnerRole* partner = LivePartner()) partner->OnHeroAttacked(attackerId, damage, hurtTime);
}

// The saved pointer is used only once LivePartner has confirmed it. A partner that died at 10000
// is withdrawn from 12000 on, even if it is locked.
void CMainRole::UpdatePartner(int32_t now)
{
    CPartnerRole* partner = m_currentPartner;
    if (!partner) return;
    if (!LivePartner()) return;
    if (partner->IsDead() && now - partner->GetDeathTime() >= kFallenWithdrawDelay)
        WithdrawFallenPartner(partner->GetCode());
}
