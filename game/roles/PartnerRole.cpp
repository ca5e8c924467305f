// CPartnerRole: the hero's companion in the field: experience and levels,
// equipment, the stand-by action, and the hero's hits told to its controller.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "effects/effect/EffectManager.h"
#include "effects/objects/Vy3DObj.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/math/GameMath.h"
#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/data/SoulData.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRoleSupport.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleKindsSupport.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/RoleAIController.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

using namespace RoleKindsSupport;
using MainRoleSupport::Saturate;

namespace {

constexpr const char* kLevelUpEffects[] = {"../Effect/c4-shengji-quan.effect", "../Effect/c4-shengji-xye.effect"};
// The map on which roles are drawn at half their size.
constexpr int32_t kHalfScaleMap = 600;
// A bound of the level-ups one gain may bring, as for the hero.
constexpr int32_t kMostLevelsAtOnce = CMainRole::kMostLevelsAtOnce;

// Null without a role manager, and callers also treat a missing hero as a normal case.
CMainRole* Hero()
{
    const CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

// Equipment effect kinds 0, 1, 3, 4, 5 as modifier types; -1 for the rest.
int32_t EquipEffectType(int32_t kind)
{
    // The numbers carry over unchanged except for 3, which becomes 9. CollectModifiers skips rows
    // that give -1.
    switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 9;
    case 4: return 4;
    case 5: return 5;
    default: return -1;
    }
}

} // namespace

void CPartnerRole::StartAI(CRoleAIController* ai) { StartController(*this, ai); }
void CPartnerRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CPartnerRole::UpdateAI(int32_t now) { UpdateController(*this, now); }

// The hit is dropped, not kept for later, when there is no controller, the AI is paused or the
// hero is missing.
void CPartnerRole::OnHeroAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    CRoleAIController* ai = GetAI();
    CMainRole* hero = Hero();
    if (ai && !m_aiPaused && hero) ai->Attacked(*hero, attackerId, damage, hurtTime);
}

// ---- The frame

void CPartnerRole::Update(int32_t now)
{
    // A start of 0 means the wait has not begun; without this the first frame would measure the
    // interval from time zero.
    if (m_standByStart == 0) {
        m_standByStart = now;
        m_standByInterval = StandByInterval(m_standByInterval);
    }
    CCombatRole::Update(now);
    const uint32_t time = static_cast<uint32_t>(now);
    if (GetCurrentAction() == 0 && !IsMoving() && !IsAttacking(time) && !IsInHurtWindow(time) && !IsStunned() &&
        StandByDue(now, m_standByStart, m_standByInterval)) {
        PlayAction(6, false, 1.0f, 0, 1);
        // The next interval is worked out from the time just waited, so it must be computed before
        // m_standByStart is overwritten. The lower bound keeps a short result from repeating the
        // action too soon.
        m_standByInterval = std::max(kShortestStandByInterval, StandByInterval(now - m_standByStart));
        m_standByStart = now;
    }
    if (VyLib::CVy3DObj* model = GetModel(); model && m_roleParam) {
        const CMapManager* maps = GetMapManager();
        // Tested each frame and applied to the record's own scale, so entering or leaving that map
        // needs no extra step and the halving never builds up.
        const bool half = maps && maps->GetCurrentMapId() == kHalfScaleMap;
        model->SetScale(half ? m_roleParam->scale * 0.5f : m_roleParam->scale);
    }
}

// Lets the partner share the hero's place: the hero is struck from m_blockers, and the place stays
// blocked only if someone else is left there. The list must already hold the blockers of this
// query.
bool CPartnerRole::FilterStandSpace(bool blocked, const VyLib::IntPos& position, int32_t radius)
{
    (void)position, (void)radius;
    if (!blocked) return false;
    const CWalkRole* hero = Hero();
    m_blockers.erase(std::remove(m_blockers.begin(), m_blockers.end(), hero), m_blockers.end());
    return !m_blockers.empty();
}

// Movement is stopped and the attack window cleared in either case; cancelAttack decides just
// whether the attack itself is cancelled as well.
void CPartnerRole::ForceStop(bool cancelAttack)
{
    if (cancelAttack) CancelAttack(-1);
    StopIfMoving();
    SetAttackWindow(0, 0);
    RecalcAttributes(false);
}

void CPartnerRole::OnDeath(int32_t killerId)
{
    (void)killerId;
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid1A(ScriptSlot::kNameTitle, "PartnerDead", GetCode());
}

// ---- Experience and levels

void CPartnerRole::AddEXP(int32_t amount)
{
    // Bonuses apply to gains only. Kind 1 is a percentage and kind 3 a flat amount added after it,
    // so the percentage does not enlarge it: 200 with rolls of 50 and 10 gives 200 * 150 / 100 +
    // 10 = 310.
    if (amount > 0) {
        const int32_t added = RollBonus(3);
        amount = Saturate(int64_t(amount) * (int64_t(RollBonus(1)) + 100) / 100 + added);
    }
    m_exp = Saturate(int64_t(m_exp) + amount);
    // Kept so that a climb of several levels rebuilds the passives and sends its event and script
    // call once, with the final level.
    const int32_t before = GetLevel();
    // A level-up that brings no level (a level the table lacks) ends the
    // climb, however much is left.
    for (int32_t gained = 0; gained < kMostLevelsAtOnce && GetLevelUpEXP() >= 0 && m_exp >= GetLevelUpEXP(); ++gained) {
        const int32_t level = GetLevel();
        // Pays for the level out of m_exp and leaves the rest for the next turn: 250 with prices
        // of 100 and then 120 leaves 150, then 30, for two levels.
        LevelUp();
        if (GetLevel() == level) break;
    }
    if (GetLevel() == before) return;
    RebuildSkillPassives();
    // The argument lives on the stack, so a listener must copy what it needs and not keep the
    // pointer.
    VyEventArg arg;
    arg.param = GetCode();
    arg.param2 = GetLevel();
    OnLevelUpEvent.Fire(&arg);
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        scripts->CallVoid2A(ScriptSlot::kNameTitle, "PartnerLevelUp", GetCode(), GetLevel());
}

void CPartnerRole::LevelUp()
{
    const int32_t level = Saturate(int64_t(GetLevel()) + 1);
    // The price is that of the level being left, so it is taken before SetLevel. A negative price
    // counts as 0 and cannot add experience.
    m_exp = Saturate(int64_t(m_exp) - std::max(0, GetLevelUpEXP()));
    if (CEffect2DManager* screen = GetEffect2DManager()) screen->ShowRoleNumber(107, 211, GetHeadPosition(), true, 1);
    if (CEffectManager* effects = GetEffectManager())
        for (const char* file : kLevelUpEffects)
            if (EffectHandle effect = effects->ShowEffect(file, true, 1.0f)) AttachEffect(effect, 0, 0, 0);
    MainRoleSupport::PlaySound(kLevelUpSound);
    SetLevel(level, false);
}

// ---- Equipment

int32_t CPartnerRole::GetEquip(int32_t slot) const
{
    // An empty slot and a slot out of range both read as -1.
    return slot >= 0 && slot < kEquipSlotCount ? m_equip[slot] : -1;
}

// Overwrites the slot without touching the bag, so the caller must first have found a place for
// the old piece. The hero's record of this partner is updated here too, which a direct write to
// m_equip would miss.
bool CPartnerRole::SetEquip(int32_t slot, int32_t itemId)
{
    if (slot < 0 || slot >= kEquipSlotCount) return false;
    m_equip[slot] = itemId;
    RecalcAttributes(false);
    if (CMainRole* hero = Hero()) hero->SetPartnerRecordEquip(GetCode(), slot, itemId);
    return true;
}

int32_t CPartnerRole::FreeSlotFor(int32_t slot) const
{
    // Slots 5 and 6 take the same kind of piece. The second is chosen only while 5 is worn and 6
    // is empty; with both worn the answer is 5, whose piece is then replaced.
    return slot == 5 && m_equip[5] != -1 && m_equip[6] == -1 ? 6 : slot;
}

bool CPartnerRole::EquipFromMainBag(int32_t bagSlot, int32_t targetSlot)
{
    CMainRole* hero = Hero();
    const ItemData* item = hero ? hero->GetBagItem(bagSlot) : nullptr;
    if (!item || !item->IsEquipment()) return false;
    // Read before the removal, to check afterwards that the piece taken out is the one examined
    // here.
    const int32_t itemId = hero->GetBag()[size_t(bagSlot)].itemId;
    if (itemId == -1) return false;
    int32_t slot = item->GetEquipSlot();
    if (targetSlot != -1) {
        // A piece made for slot 5 may also be sent to 6; any other mismatch with the requested
        // slot is refused.
        if (targetSlot == 6 && slot == 5) slot = 6;
        if (slot != targetSlot) return false;
    } else {
        slot = FreeSlotFor(slot);
    }
    if (slot != 5 && slot != 6) return false;
    const int32_t old = m_equip[slot];
    // Up to this point nothing has been changed, so the earlier refusals need no undoing.
    if (hero->RemoveBagItem(bagSlot) != itemId) return false;
    // The piece taken off goes where the new one lay; should the bag refuse
    // it, the new one goes back there and nothing changes hands.
    if (old != -1 && !hero->PutItemInBag(bagSlot, old)) {
        hero->PutItemInBag(bagSlot, itemId);
        return false;
    }
    SetEquip(slot, itemId);
    return true;
}

bool CPartnerRole::Unequip(int32_t slot)
{
    const int32_t old = GetEquip(slot);
    // Taking off nothing counts as success, also for a slot out of range.
    if (old == -1) return true;
    // A piece the bag has no room for stays worn.
    CMainRole* hero = Hero();
    // The bag must accept the piece before the slot is cleared; the other way round, a full bag
    // would lose it.
    if (!hero || !hero->PutItemInBag(-1, old)) return false;
    SetEquip(slot, -1);
    return true;
}

// Puts the item on for a moment, recalculates, copies the attributes and undoes it all. Returns
// the slot it would take, or -1 with out left untouched.
int32_t CPartnerRole::PreviewEquip(int32_t itemId, RoleData& out)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (!item || !item->IsEquipment()) return -1;
    const int32_t slot = FreeSlotFor(item->GetEquipSlot());
    if (slot < 0 || slot >= kEquipSlotCount) return -1;
    // Worn already (in either of the two slots of its kind): nothing to show.
    if (std::find(std::begin(m_equip), std::end(m_equip), itemId) != std::end(m_equip)) return -1;
    const int32_t hp = GetHP(), mp = GetMP(), mor = GetMOR();
    const int32_t old = m_equip[slot];
    // Written directly and not through SetEquip, so the hero's record of the partner never sees
    // the trial piece.
    m_equip[slot] = itemId;
    RecalcAttributes(false);
    out = GetAttributes();
    m_equip[slot] = old;
    RecalcAttributes(false);
    // Put back after the second recalculation, so that neither of the two can leave the partner's
    // current values altered by a mere preview.
    SetHP(hp);
    SetMP(mp);
    SetMOR(mor);
    return slot;
}

void CPartnerRole::OnRevived()
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return;
    for (int32_t slot = 0; slot < kEquipSlotCount; ++slot) {
        const ItemData* item = m_equip[slot] != -1 ? data->FindItem(m_equip[slot]) : nullptr;
        // Revival uses up worn pieces whose classParams[3] is 1; the others stay on.
        if (!item || item->classParams[3] != 1) continue;
        const int32_t id = m_equip[slot];
        // The id was copied above because this clears the slot. The piece comes off before its
        // data is removed, so neither the slot nor the hero's record still names it by then.
        SetEquip(slot, -1);
        data->RemoveItem(id);
    }
}

// ---- Modifiers

void CPartnerRole::AddEquipModifier(const CombatModifier& modifier)
{
    auto held = std::make_shared<CombatModifier>(modifier);
    // A modifier that is not kept after being applied is left out of the list.
    if (ApplyStandingModifier(held, kModifierConditional).kept) m_equipModifiers.emplace(held->type, held);
}

void CPartnerRole::CollectModifiers(bool forced)
{
    LearnRoleDataSkills(*this, forced);
    // The list is rebuilt from the worn pieces on each call; without clearing it, entries of
    // pieces already taken off would remain. If the game data is missing it stays empty.
    m_equipModifiers.clear();
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return;
    for (int32_t id : m_equip) {
        const ItemData* item = id != -1 ? data->FindItem(id) : nullptr;
        if (!item) continue;
        for (const ItemEffectRow& row : item->effectRows) {
            const int32_t type = EquipEffectType(row.type);
            if (type >= 0) AddEquipModifier(CombatModifier{type, row.param1, row.value, 0, 0});
        }
        // The soul's modifiers are passed on as they are, without the translation of kinds that
        // the item's own rows need.
        if (const SoulSlot* soul = item->GetBoundSoulEntry())
            for (const CombatModifier& modifier : soul->modifiers) AddEquipModifier(modifier);
    }
}

int32_t CPartnerRole::RollBonus(int32_t kind) const
{
    // Each bonus of the kind rolls its own chance, and those that hit add up: a certain 5 and a
    // 30% chance of 10 to 20 give 5, or 15 to 25. The remainder runs from 0 to 99, so a chance of
    // 100 always hits and 0 never does. Two calls may differ, so a caller should roll once and
    // keep the result.
    int64_t sum = 0;
    const auto range = GetModifierStores().bonuses.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        if (std::rand() % 100 < it->second.chance) sum += RandomInt(it->second.from, it->second.to);
    return Saturate(sum);
}
