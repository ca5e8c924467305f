// The hero's item use: an item acts by its use kind, each base code cools
// down from its last use, and a used item leaves the bag and the index of
// held items. The partner's side of an item the hero gives it is here too:
// both share the kinds that act on a combat role.
#include <algorithm>
#include <memory>

#include "engine/files/LogSystem.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/data/ItemData.h"
#include "game/roles/MainRole.h"
#include "game/roles/MainRoleSupport.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"

namespace {

using MainRoleSupport::CountForScore;
using MainRoleSupport::GameData;
using MainRoleSupport::GameTime;
using MainRoleSupport::PlaySound;
using MainRoleSupport::Saturate;

// Uses by item id, by base code and by bag slot all meet in UseHeldItem, which looks the item up,
// checks that it is held, lets it act through UseItemEffect and only then takes it away.
// UseItemOnPartner runs the same sequence with the partner's UseItem as the acting step. A refusal
// at any check returns false before the bag, the index or the score has changed, so the order of
// check, act and remove must be kept.
constexpr int32_t kItemUsedSound = 3033;

// The values are matched against the item data's use kind. Five of them act in ApplyRoleUse;
// kUsePrescription is handled in UseItemEffect for the hero and kUseRevival in
// CPartnerRole::UseItem, so each of these two is refused on the other side.
enum UseKind : int32_t {
    kUseHealth = 1,
    kUseHealthPercent = 2,
    kUseMorale = 4,
    kUseBuffs = 5,
    kUseDefaultSet = 6,
    kUseRevival = 7,
    kUsePrescription = 8,
};

// Each buff is copied into an object of its own, so the role does not share the item's data.
void ApplyBuffs(CCombatRole& role, const ItemData& item, uint32_t now, int32_t duration)
{
    for (const CombatModifier& buff : item.Buffs())
        role.ApplyBadBuffer(now, duration, std::make_shared<CombatModifier>(buff));
}

// The kinds that act on any combat role; false for the others.
bool ApplyRoleUse(CCombatRole& role, const ItemData& item, uint32_t now)
{
    const int32_t a = item.UseValue(0), b = item.UseValue(1);
    switch (item.UseKind()) {
    case kUseHealth:
        role.ChangeHP(FormulaModHPChange(&role, a));
        role.ChangeMP(FormulaModMPChange(&role, b));
        return true;
    case kUseHealthPercent:
        // The product is widened to 64 bits before the division: 30 percent of a maximum of 5000
        // is 150000 / 100 = 1500.
        role.ChangeHP(Saturate(int64_t(role.GetMaxHP()) * a / 100));
        role.ChangeMP(Saturate(int64_t(role.GetMaxMP()) * b / 100));
        return true;
    case kUseMorale: role.GainMOR(a); return true;
    case kUseBuffs: ApplyBuffs(role, item, now, a); return true;
    case kUseDefaultSet: {
        const CGameDataManager* data = GameData();
        const DefaultModData* set = data ? data->FindDefaultModData(a, b) : nullptr;
        if (set) {
            role.ApplyBadBuffer(now, set->duration, std::make_shared<CombatModifier>(CombatModifier{9, a, b, 0, 0}));
            ApplyBuffs(role, item, now, set->duration);
        }
        return true;
    }
    default: return false;
    }
}

} // namespace

bool CMainRole::HoldsInBag(int32_t baseCode, int32_t itemId) const
{
    return std::any_of(m_bag.begin(), m_bag.end(), [&](const BagEntry& e) {
        return e.count > 0 && e.baseCode == baseCode && e.itemId == itemId;
    });
}

// The cooldown is stamped only after the item has acted, so a refused use costs no waiting time.
// With a last use at 10000 and a cooldown of 3000, a call at 12999 is refused and one at 13000
// goes through; the sum is taken in 64 bits so that it cannot overflow.
bool CMainRole::UseItemEffect(const ItemData& item, int32_t now)
{
    const auto last = m_itemCooldowns.find(item.baseCode);
    if (last != m_itemCooldowns.end() && int64_t(now) < int64_t(last->second) + item.UseCooldown()) return false;
    if (item.UseKind() == kUsePrescription) {
        const int32_t code = item.UseValue(0);
        if (GetPrescriptionLevel(code) == 0) LearnPrescription(code);
    } else if (!ApplyRoleUse(*this, item, static_cast<uint32_t>(now))) {
        return false;
    }
    m_itemCooldowns[item.baseCode] = now;
    if (!item.IsClass8()) PlaySound(kItemUsedSound);
    return true;
}

// Being in the index is not enough: the bag must hold a matching entry too. With plain set, that
// entry is looked for by base code alone, as UseItemByCode needs.
bool CMainRole::UseHeldItem(int32_t itemId, bool plain)
{
    const CGameDataManager* data = GameData();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (!item) return false;
    const int32_t base = item->baseCode;
    const auto held = m_itemIndex.find(base);
    if (held == m_itemIndex.end() || std::find(held->second.begin(), held->second.end(), itemId) == held->second.end())
        return false;
    // Bag entries of stackable items carry -1 instead of an item id. HoldsInBag compares ids
    // exactly, so the same value must serve the check here and the removal below.
    const int32_t inSlot = plain || MaxStack(base) >= 2 ? -1 : itemId;
    // The item acts only when the bag can give it up.
    if (!HoldsInBag(base, inSlot) || !UseItemEffect(*item, GameTime())) return false;
    UnindexItem(base, itemId);
    RemoveFromBag(base, inSlot, 1);
    LogLine("the hero uses item %d (code %d, %s): HP %d/%d, MP %d/%d", itemId, base, item->name.c_str(), GetHP(),
            GetMaxHP(), GetMP(), GetMaxMP());
    CountForScore("UseItem", base);
    FireItemEvent(base, itemId, -1);
    return true;
}

bool CMainRole::UseItemById(int32_t itemId) { return UseHeldItem(itemId, false); }

bool CMainRole::UseItemByCode(int32_t baseCode)
{
    const int32_t id = NewestHeldItem(baseCode);
    return id != -1 && UseHeldItem(id, true);
}

// The entry's values are passed on by value, so the use may remove the entry while it runs.
bool CMainRole::UseBagItem(int32_t slot)
{
    if (IsBagSlotEmpty(slot)) return false;
    const BagEntry& e = m_bag[size_t(slot)];
    return e.itemId == -1 ? UseItemByCode(e.baseCode) : UseItemById(e.itemId);
}

// Gives the time the cooldown ends and its length: a last use at 10000 with a cooldown of 3000
// gives {13000, 3000}. The end may already lie in the past. A code not used yet gives an end of 0,
// and an unknown one gives {0, 0}.
std::pair<int32_t, int32_t> CMainRole::GetItemCooldown(int32_t baseCode) const
{
    const CGameDataManager* data = GameData();
    const ItemData* base = data ? data->FindItemBase(baseCode) : nullptr;
    if (!base) return {0, 0};
    const int32_t cooldown = base->UseCooldown();
    const auto last = m_itemCooldowns.find(baseCode);
    if (last == m_itemCooldowns.end()) return {0, cooldown};
    return {Saturate(int64_t(last->second) + cooldown), cooldown};
}

// The hero's own cooldown for the code is neither checked nor started on this path.
bool CMainRole::UseItemOnPartner(int32_t baseCode, CPartnerRole* partner)
{
    if (!partner || baseCode < 0) return false;
    const int32_t id = NewestHeldItem(baseCode);
    const CGameDataManager* data = GameData();
    const ItemData* item = id != -1 && data ? data->FindItem(id) : nullptr;
    if (!item) return false;
    const int32_t inSlot = MaxStack(baseCode) >= 2 ? -1 : id;
    if (!HoldsInBag(baseCode, inSlot) || !partner->UseItem(*item)) return false;
    UnindexItem(baseCode, id);
    RemoveFromBag(baseCode, inSlot, 1);
    LogLine("the hero gives item %d (code %d) to partner %d: HP %d/%d", id, baseCode, partner->GetCode(),
            partner->GetHP(), partner->GetMaxHP());
    CountForScore("UseItem", baseCode);
    FireItemEvent(baseCode, id, -1);
    PlaySound(kItemUsedSound);
    return true;
}

void CMainRole::UseAutoItems()
{
    // Using an item takes it off the list, so the walk goes over a copy.
    const std::vector<int32_t> items = m_autoUseItems;
    for (const int32_t id : items) UseItemById(id);
}

bool CPartnerRole::UseItem(const ItemData& item)
{
    const CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    const int32_t state = hero ? hero->GetPartnerState(GetCode()) : -1;
    const bool revival = item.UseKind() == kUseRevival;
    // Revival items work only while the partner's state is fallen or lower, and the other kinds
    // only above that; a mismatch either way refuses the item.
    if (revival != (state <= kPartnerFallen)) return false;
    if (revival) {
        // A flat amount plus a share of the maximum: values 50 and 20 with a maximum of 1000 give
        // 50 + 200 = 250, which then passes through the formula.
        ChangeHP(FormulaModHPChange(this, Saturate(item.UseValue(0) + int64_t(GetMaxHP()) * item.UseValue(1) / 100)));
        ChangeMP(FormulaModMPChange(this, Saturate(item.UseValue(2) + int64_t(GetMaxMP()) * item.UseValue(3) / 100)));
    } else if (!ApplyRoleUse(*this, item, static_cast<uint32_t>(GameTime()))) {
        return false;
    }
    // The hero's record is kept in step, since SpawnPartner restores HP and MP from it.
    if (hero) hero->SetPartnerHPMP(GetCode(), GetHP(), GetMP());
    return true;
}
