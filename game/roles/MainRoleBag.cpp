// The hero's belongings: the bag and the index of held item instances,
// equipment and the modifiers it gives, money, experience and level-ups,
// ability points, souls, prescriptions and the stacked items.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "effects/effect/EffectManager.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "engine/math/GameMath.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/records/SaveManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/MainRoleSupport.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace {

using MainRoleSupport::CountForScore;
using MainRoleSupport::GameData;
using MainRoleSupport::Saturate;
using MainRoleSupport::PlaySound;

constexpr int32_t kLevelUpSound = 3081;
constexpr int32_t kSoulUsedSound = 3041;
const char* const kLevelUpEffects[] = {"../Effect/c4-shengji-quan.effect", "../Effect/c4-shengji-xye.effect"};

// Forwards one number to a script function in the kNameTitle slot; without a script manager the
// call does nothing.
void CallTitle1(const char* name, double value)
{
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->CallVoid1A(ScriptSlot::kNameTitle, name, value);
}

// Equipment modifier kinds 0-5 as modifier types.
int32_t EquipKindToType(int32_t kind)
{
    // Kind 3 becomes type 9 and the other listed kinds keep their number. A kind outside 0-5 gives
    // -1, which ApplyEquipModifiers skips.
    static const int32_t kTypes[] = {0, 1, 2, 9, 4, 5};
    return kind >= 0 && kind < 6 ? kTypes[kind] : -1;
}

} // namespace

// ---- The bag

bool CMainRole::IsBagSlotEmpty(int32_t slot) const
{
    // The count alone decides whether a slot is empty: taking the last unit leaves the old codes
    // in the entry. Out-of-range slots also count as empty, so after a false result m_bag can be
    // indexed without another bounds check.
    return slot < 0 || slot >= GetBagSize() || m_bag[size_t(slot)].count <= 0;
}

// The result is an instance id for an item held singly and a base code for a stack; IsPlainSlot
// tells the two apart. An empty or invalid slot gives -1.
int32_t CMainRole::GetBagItemCode(int32_t slot) const
{
    if (IsBagSlotEmpty(slot)) return -1;
    const BagEntry& e = m_bag[size_t(slot)];
    return e.itemId != -1 ? e.itemId : e.baseCode;
}

const ItemData* CMainRole::GetBagItem(int32_t slot) const
{
    const CGameDataManager* data = GameData();
    if (IsBagSlotEmpty(slot) || !data) return nullptr;
    const BagEntry& e = m_bag[size_t(slot)];
    return e.itemId != -1 ? data->FindItem(e.itemId) : data->FindItemBase(e.baseCode);
}

int32_t CMainRole::GetBagItemCount(int32_t slot) const
{
    return IsBagSlotEmpty(slot) ? 0 : m_bag[size_t(slot)].count;
}

// Equipment does not stack, so its limit is 1. An unknown code or missing game data gives 0, which
// PlaceInBag takes as a refusal.
int32_t CMainRole::MaxStack(int32_t baseCode) const
{
    const CGameDataManager* data = GameData();
    const ItemData* base = data ? data->FindItemBase(baseCode) : nullptr;
    if (!base) return 0;
    return data->IsEquipment(base) ? 1 : kStackLimit;
}

int32_t CMainRole::GetSlotMaxStack(int32_t slot) const
{
    return IsBagSlotEmpty(slot) ? 0 : MaxStack(m_bag[size_t(slot)].baseCode);
}

bool CMainRole::IsPlainSlot(int32_t slot) const { return !IsBagSlotEmpty(slot) && m_bag[size_t(slot)].itemId == -1; }

// Finds only entries that store their own instance id. Stacks store -1, so a negative id is
// refused up front; otherwise it would match the first stack.
int32_t CMainRole::FindBagSlot(int32_t itemId) const
{
    if (itemId < 0) return -1;
    for (size_t i = 0; i < m_bag.size(); ++i)
        if (m_bag[i].count > 0 && m_bag[i].itemId == itemId) return static_cast<int32_t>(i);
    return -1;
}

// Counts the ids in m_itemIndex, not the bag slots. The index holds one id per unit, stacked units
// included, so this is the number of units held.
int32_t CMainRole::GetRoleHasItemCount(int32_t baseCode) const
{
    const auto found = m_itemIndex.find(baseCode);
    return found == m_itemIndex.end() ? 0 : static_cast<int32_t>(found->second.size());
}

// Asks about room for a single unit. An occupied slot must hold the same base code and be below
// its limit, so a slot holding equipment is refused.
bool CMainRole::CanPutInSlot(int32_t slot, int32_t baseCode) const
{
    if (slot < 0 || slot >= GetBagSize()) return false;
    if (IsBagSlotEmpty(slot)) return true;
    const BagEntry& e = m_bag[size_t(slot)];
    return e.baseCode == baseCode && e.count < MaxStack(baseCode);
}

bool CMainRole::CanPutInSlotOf(int32_t slot, int32_t targetSlot) const
{
    return !IsBagSlotEmpty(slot) && CanPutInSlot(targetSlot, m_bag[size_t(slot)].baseCode);
}

// Shifts the entries before the first hole up by one and leaves those behind it in place: A, B,
// empty, C becomes new, A, B, C. A full bag grows first, up to kMostBagSlots. The entry passed in
// must not live in m_bag, since growing may move it and the shift overwrites it.
bool CMainRole::InsertAtFront(const BagEntry& entry)
{
    size_t hole = 0;
    while (hole < m_bag.size() && m_bag[hole].count > 0) ++hole;
    if (hole == m_bag.size()) {
        if (m_bag.size() >= size_t(kMostBagSlots)) return false;
        const size_t grown = std::min(m_bag.size() + kBagGrowth, size_t(kMostBagSlots));
        m_bag.reserve(grown);
        m_bag.resize(grown);
    }
    for (size_t i = hole; i > 0; --i) m_bag[i] = m_bag[i - 1];
    m_bag[0] = entry;
    return true;
}

// A bag below kMostBagSlots can still grow, so it has room whatever it holds. At the limit, one
// free slot or one unfilled stack of the code is needed.
bool CMainRole::BagHasRoomFor(int32_t baseCode) const
{
    if (m_bag.size() < size_t(kMostBagSlots)) return true;
    const int32_t most = MaxStack(baseCode);
    for (const BagEntry& e : m_bag)
        if (e.count <= 0 || (e.baseCode == baseCode && e.count < most)) return true;
    return false;
}

// Places all units or none, and each success raises m_bagRevision. It writes bag entries only: the
// caller keeps m_itemIndex in step through IndexItem. A negative slot leaves the choice of place
// to the code below.
bool CMainRole::PlaceInBag(int32_t baseCode, int32_t itemId, int32_t slot, int32_t count)
{
    const int32_t most = MaxStack(baseCode);
    if (count <= 0 || most <= 0) return false;
    // A named slot takes the whole count or refuses it; nothing spills into other slots. The sum
    // is formed in 64 bits so that a huge count cannot wrap past the limit check.
    if (slot >= 0) {
        if (slot >= GetBagSize()) return false;
        BagEntry& e = m_bag[size_t(slot)];
        if (e.count > 0) {
            if (e.baseCode != baseCode || int64_t(e.count) + count > most) return false;
            e.count += count;
        } else {
            if (most < count) return false;
            e = BagEntry{baseCode, itemId, count};
        }
        ++m_bagRevision;
        return true;
    }
    // Front insertion is for single items and for the first unit of a code. AddToBag indexes an
    // item only after placing it, so the first unit still finds a held count of 0 here.
    if (m_autoInsert && (most == 1 || GetRoleHasItemCount(baseCode) == 0) && count <= most) {
        if (!InsertAtFront(BagEntry{baseCode, itemId, count})) return false;
        ++m_bagRevision;
        return true;
    }
    // Stacking: the slots of the base code with room first, then empty
    // ones, then new slots at the end.
    std::vector<size_t> chosen;
    // Room is added up before any entry is written, so a refusal leaves the bag as it was. The
    // search stops once there is enough room, which means only the last chosen slot can end up
    // partly filled.
    int64_t room = 0;
    for (size_t i = 0; i < m_bag.size() && room < count; ++i)
        if (m_bag[i].count > 0 && m_bag[i].baseCode == baseCode && m_bag[i].count < most) {
            chosen.push_back(i);
            room += most - m_bag[i].count;
        }
    for (size_t i = 0; i < m_bag.size() && room < count; ++i)
        if (m_bag[i].count <= 0) {
            chosen.push_back(i);
            room += most;
        }
    if (room < count) {
        // Rounds up to whole slots. With a limit of 10, 15 units to place and room for 3, this is
        // (15 - 3 + 9) / 10 = 2 new slots.
        const size_t extra = static_cast<size_t>((count - room + most - 1) / most);
        const size_t first = m_bag.size();
        if (first + extra > size_t(kMostBagSlots)) return false;
        m_bag.resize(first + extra);
        for (size_t i = 0; i < extra; ++i) chosen.push_back(first + i);
    }
    // Every chosen slot but the last is filled to the limit, and the last takes the rest. In the
    // example above, a stack of 7 takes 3, the first new slot takes 10 and the second takes 2.
    int32_t left = count;
    for (size_t k = 0; k < chosen.size(); ++k) {
        BagEntry& e = m_bag[chosen[k]];
        const int32_t held = e.count > 0 ? e.count : 0;
        const int32_t put = k + 1 == chosen.size() ? left : most - held;
        e = BagEntry{baseCode, itemId, held + put};
        left -= put;
    }
    ++m_bagRevision;
    return true;
}

// Both codes must match, so stacks are removed by passing -1 as the item id. As with PlaceInBag,
// the whole count goes or nothing does, and the index is left to the caller.
bool CMainRole::RemoveFromBag(int32_t baseCode, int32_t itemId, int32_t count)
{
    if (count <= 0) return false;
    std::vector<size_t> chosen;
    int64_t sum = 0;
    // Walks from the last slot to the first, so the rear stacks are used up before the front ones.
    // The decrement inside the condition lets the unsigned index reach 0 without wrapping in the
    // body.
    for (size_t i = m_bag.size(); i-- > 0 && sum < count;)
        if (m_bag[i].count > 0 && m_bag[i].baseCode == baseCode && m_bag[i].itemId == itemId) {
            chosen.push_back(i);
            sum += m_bag[i].count;
        }
    if (sum < count) return false;
    int32_t left = count;
    // All chosen slots but the last are emptied, and the last gives up the remainder. Taking 5
    // from stacks of 2 and 4 empties the first, leaves 3 to take and keeps 1 in the second. A
    // positive count that was met guarantees that chosen is not empty.
    for (size_t k = 0; k + 1 < chosen.size(); ++k) {
        left -= m_bag[chosen[k]].count;
        m_bag[chosen[k]].count = 0;
    }
    m_bag[chosen.back()].count -= left;
    ++m_bagRevision;
    return true;
}

// Takes units from this one slot, or none if it holds too few. m_bagRevision rises only when the
// slot runs empty, not when a stack merely shrinks.
bool CMainRole::TakeFromSlot(int32_t slot, int32_t count)
{
    if (IsBagSlotEmpty(slot) || count <= 0 || m_bag[size_t(slot)].count < count) return false;
    BagEntry& e = m_bag[size_t(slot)];
    e.count -= count;
    if (e.count <= 0) ++m_bagRevision;
    return true;
}

// Places the units at the target before taking them from the source, so a refused target leaves
// the source whole. The index needs no update, as the hero holds the same units before and after.
bool CMainRole::MoveSlotItems(int32_t slot, int32_t targetSlot, int32_t count)
{
    if (IsBagSlotEmpty(slot) || m_bag[size_t(slot)].count < count || slot == targetSlot) return false;
    // A copy, not a reference: PlaceInBag may resize m_bag, which would leave a reference
    // dangling.
    const BagEntry e = m_bag[size_t(slot)];
    const bool wasAuto = m_autoInsert;
    // With a negative target, front insertion would shift the entries, and slot would no longer
    // name the source when TakeFromSlot runs.
    m_autoInsert = false;
    bool moved = PlaceInBag(e.baseCode, e.itemId, targetSlot, count);
    if (moved) moved = TakeFromSlot(slot, count);
    m_autoInsert = wasAuto;
    return moved;
}

// One of the two slots may be empty, which makes the swap a plain move. Two empty slots are
// refused.
bool CMainRole::SwapBagSlots(int32_t a, int32_t b)
{
    if (a < 0 || b < 0 || a >= GetBagSize() || b >= GetBagSize() || (IsBagSlotEmpty(a) && IsBagSlotEmpty(b)))
        return false;
    std::swap(m_bag[size_t(a)], m_bag[size_t(b)]);
    ++m_bagRevision;
    return true;
}

// The predicate must be a strict weak ordering, as std::stable_sort demands. It is also handed
// empty entries, so it has to decide where they go. Entries it ranks as equal keep their order.
void CMainRole::SortBag(const std::function<bool(const BagEntry&, const BagEntry&)>& before)
{
    if (!before) return;
    std::stable_sort(m_bag.begin(), m_bag.end(), before);
    ++m_bagRevision;
}

// New ids go to the back of the list; NewestHeldItem and LoseItem rely on this to find the latest
// one.
void CMainRole::IndexItem(int32_t baseCode, int32_t itemId) { m_itemIndex[baseCode].push_back(itemId); }

void CMainRole::UnindexItem(int32_t baseCode, int32_t itemId)
{
    auto found = m_itemIndex.find(baseCode);
    if (found == m_itemIndex.end()) return;
    std::vector<int32_t>& ids = found->second;
    // Searches from the back, so the newest match goes. A reverse iterator's base points one
    // element past the one it refers to, hence the step with std::next before erasing.
    const auto at = std::find(ids.rbegin(), ids.rend(), itemId);
    if (at != ids.rend()) ids.erase(std::next(at).base());
    // Dropping the empty list keeps codes without items out of the index. The erase destroys the
    // vector behind ids, so ids must not be used after this line.
    if (ids.empty()) m_itemIndex.erase(found);
    m_autoUseItems.erase(std::remove(m_autoUseItems.begin(), m_autoUseItems.end(), itemId), m_autoUseItems.end());
}

int32_t CMainRole::NewestHeldItem(int32_t baseCode) const
{
    const auto found = m_itemIndex.find(baseCode);
    return found == m_itemIndex.end() || found->second.empty() ? -1 : found->second.back();
}

// The count is positive for a gain and negative for a loss. AddStackItem reports a whole batch
// with -1 as the item id. The argument lives on the stack, so a listener must not keep the pointer
// after Fire returns.
void CMainRole::FireItemEvent(int32_t baseCode, int32_t itemId, int32_t count)
{
    VyEventArg arg;
    arg.param = baseCode;
    arg.param2 = itemId;
    arg.param3 = count;
    OnItemEvent.Fire(&arg);
}

// Shared by GainItem, AddItem and AddStackItem. A single item keeps its id in the bag entry; a
// stacked one is entered as -1 and its id lives only in the index. No event is fired here, so that
// AddStackItem can report a batch at once.
bool CMainRole::AddToBag(int32_t baseCode, int32_t itemId)
{
    const int32_t most = MaxStack(baseCode);
    if (!PlaceInBag(baseCode, most < 2 ? itemId : -1, -1, 1)) return false;
    IndexItem(baseCode, itemId);
    const CGameDataManager* data = GameData();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (item && item->IsClass8()) m_autoUseItems.push_back(itemId);
    return true;
}

// Takes in an instance that already exists. On failure the instance is left alone, unlike in
// AddItem, which removes the one it has just created.
bool CMainRole::GainItem(int32_t itemId)
{
    const CGameDataManager* data = GameData();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    // An id already held is not taken twice.
    if (!item || (MaxStack(item->baseCode) < 2 && FindBagSlot(itemId) != -1)) return false;
    const int32_t base = item->baseCode;
    if (!AddToBag(base, itemId)) return false;
    LogLine("the hero gains item %d (code %d, %s)", itemId, base, item->name.c_str());
    FireItemEvent(base, itemId, 1);
    return true;
}

// Creates a fresh instance from two random rolls and hands it to the bag. If the bag refuses, the
// instance is removed again, so no item is left in the game data without a holder.
bool CMainRole::AddItem(int32_t baseCode)
{
    CGameDataManager* data = GameData();
    if (!data || !data->FindItemBase(baseCode)) return false;
    const int32_t id = data->CreateItem(baseCode, UniformRoll(), UniformRoll());
    if (id < 0) return false;
    if (!AddToBag(baseCode, id)) {
        data->RemoveItem(id);
        return false;
    }
    FireItemEvent(baseCode, id, 1);
    return true;
}

// Takes one unit of the code and returns its id, or -1 if none could be taken. Equipment is tried
// from the oldest id on; a stack loses a unit and gives up its newest id. The instance itself is
// not deleted here.
int32_t CMainRole::LoseItem(int32_t baseCode)
{
    const auto found = m_itemIndex.find(baseCode);
    if (found == m_itemIndex.end() || found->second.empty()) return -1;
    int32_t id = -1;
    if (MaxStack(baseCode) == 1) {
        for (const int32_t held : found->second)
            if (RemoveFromBag(baseCode, held, 1)) {
                id = held;
                break;
            }
    } else if (RemoveFromBag(baseCode, -1, 1)) {
        id = found->second.back();
    }
    if (id == -1) return -1;
    // Must come after the search loop: unindexing changes, and may destroy, the list that the loop
    // walks through.
    UnindexItem(baseCode, id);
    FireItemEvent(baseCode, id, -1);
    return id;
}

// Takes one unit from this very slot. For a stack, the newest indexed id of the code stands for
// that unit. The id is settled before the slot is touched, so a code without an id leaves the bag
// unchanged.
int32_t CMainRole::RemoveBagItem(int32_t slot)
{
    if (IsBagSlotEmpty(slot)) return -1;
    const BagEntry e = m_bag[size_t(slot)];
    const int32_t id = e.itemId != -1 ? e.itemId : NewestHeldItem(e.baseCode);
    if (id == -1 || !TakeFromSlot(slot, 1)) return -1;
    UnindexItem(e.baseCode, id);
    FireItemEvent(e.baseCode, id, -1);
    return id;
}

// Returns an existing instance to the bag, at the given slot if possible. Front insertion is
// switched off meanwhile, so other entries keep their slots, and the old setting is restored
// whether or not the item was placed.
bool CMainRole::PutItemInBag(int32_t slot, int32_t itemId)
{
    const CGameDataManager* data = GameData();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (!item) return false;
    const int32_t base = item->baseCode;
    const int32_t most = MaxStack(base);
    const bool wasAuto = m_autoInsert;
    m_autoInsert = false;
    // An item whose code is already held joins an unfilled stack in preference to an empty slot.
    // Sent to empty slot 4 while slot 2 holds an unfilled stack, it lands in slot 2. Equipment
    // finds no such stack and keeps the slot asked for.
    if (most > 0 && GetRoleHasItemCount(base) > 0 && (IsBagSlotEmpty(slot) || !CanPutInSlot(slot, base)))
        for (int32_t i = 0; i < GetBagSize(); ++i)
            if (!IsBagSlotEmpty(i) && CanPutInSlot(i, base)) {
                slot = i;
                break;
            }
    const bool placed = PlaceInBag(base, most < 2 ? itemId : -1, slot, 1);
    if (placed) IndexItem(base, itemId);
    m_autoInsert = wasAuto;
    if (placed && item->itemClass == 9) FireItemEvent(base, itemId, 1);
    return placed;
}

int32_t CMainRole::GetPendingStackCount(int32_t baseCode) const
{
    const auto found = m_stackedItems.find(baseCode);
    return found == m_stackedItems.end() ? 0 : found->second;
}

// Counts both waiting lists: the instances in m_gatheredItems and the bare counts in
// m_stackedItems. PushStackItem and PushStackCalculatedItem hold this sum against
// kMostPendingItems.
int32_t CMainRole::GetPendingItemCount() const
{
    int64_t total = static_cast<int64_t>(m_gatheredItems.size());
    for (const auto& entry : m_stackedItems) total += entry.second;
    return Saturate(total);
}

// Records a count without creating items; AddStackItem creates them later. A negative count
// withdraws waiting units but stops at zero: with 3 waiting, -5 is clamped to -3.
void CMainRole::PushStackItem(int32_t baseCode, int32_t count)
{
    const int32_t had = GetPendingStackCount(baseCode);
    const int64_t room = std::min<int64_t>(kMostPendingOfACode - had, int64_t(kMostPendingItems) - GetPendingItemCount());
    // The upper bound is held at 0 or more because std::clamp is undefined when its lower bound
    // exceeds the upper one, which a negative room could cause.
    const int64_t pending = had + std::clamp<int64_t>(count, -int64_t(had), std::max<int64_t>(0, room));
    if (pending == 0 && had == 0) return;
    m_stackedItems[baseCode] = static_cast<int32_t>(pending);
}

// Merges the ids from all the places read below into one set, so an id found in both bag and index
// appears once. The -1 of empty equipment slots and of stacks is filtered out. A new member that
// stores item ids has to be added here too.
void CMainRole::CollectHeldItems(std::unordered_set<int32_t>& held) const
{
    const auto add = [&held](int32_t id) {
        if (id >= 0) held.insert(id);
    };
    for (const int32_t id : m_equip) add(id);
    for (const int32_t id : m_gatheredDrops) add(id);
    for (const BagEntry& entry : m_bag)
        if (entry.count > 0) add(entry.itemId);
    for (const auto& entry : m_itemIndex)
        for (const int32_t id : entry.second) add(id);
    for (const auto& gathered : m_gatheredItems) add(gathered.second);
    for (const auto& partner : m_partners) {
        add(partner.second.equip5);
        add(partner.second.equip6);
    }
    if (const CPartnerRole* partner = GetCurrentPartner())
        for (int32_t slot = 0; slot < CPartnerRole::kEquipSlotCount; ++slot) add(partner->GetEquip(slot));
}

// Queues an instance that already exists, whereas PushStackItem only raises a count. Nothing is
// queued for an unknown id or once the pending limit is reached.
void CMainRole::PushStackCalculatedItem(int32_t itemId)
{
    const CGameDataManager* data = GameData();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (item && GetPendingItemCount() < kMostPendingItems) m_gatheredItems.emplace_back(item->baseCode, itemId);
}

// Moves everything waiting into the bag, then reports it. Instances that the bag refuses are
// removed from the game data, and both lists end up empty.
void CMainRole::AddStackItem(bool showSummary)
{
    CGameDataManager* data = GameData();
    if ((m_stackedItems.empty() && m_gatheredItems.empty()) || !data) return;
    for (auto& entry : m_stackedItems) {
        int32_t added = 0;
        for (; added < entry.second; ++added) {
            const int32_t id = data->CreateItem(entry.first, UniformRoll(), UniformRoll());
            if (id < 0) break;
            if (!AddToBag(entry.first, id)) {
                data->RemoveItem(id);
                break;
            }
        }
        // The wish is overwritten with what really arrived, since the summary and the events below
        // read these counts. If 5 were waiting and the bag refused the fourth, 3 remain here.
        entry.second = added;
    }
    // Runs after the creation loop on purpose: these units raise the same counts, and that loop
    // would otherwise create them a second time.
    for (const auto& gathered : m_gatheredItems) {
        if (AddToBag(gathered.first, gathered.second))
            ++m_stackedItems[gathered.first];
        else
            data->RemoveItem(gathered.second);
    }
    m_gatheredItems.clear();
    if (showSummary) {
        HeroGatherEventArg arg;
        for (const auto& entry : m_stackedItems)
            if (entry.second > 0) {
                arg.items.push_back(entry);
                arg.param += entry.second;
            }
        if (arg.param > 0) OnGatherEvent.Fire(&arg);
    }
    for (const auto& entry : m_stackedItems)
        if (entry.second > 0) FireItemEvent(entry.first, -1, entry.second);
    m_stackedItems.clear();
}

// ---- Equipment

int32_t CMainRole::GetEquip(int32_t slot) const { return slot >= 0 && slot < kEquipSlotCount ? m_equip[slot] : -1; }

// Overwrites the slot without returning the old piece to the bag; EquipFromBag and PackEquip see
// to that around the call. An id of -1 clears the slot.
bool CMainRole::ChangeEquip(int32_t slot, int32_t itemId)
{
    if (slot < 0 || slot >= kEquipSlotCount) return false;
    m_equip[slot] = itemId;
    // The hero (and the equipment page's preview) wears it at once, also
    // while a page holds the game still.
    const int32_t part = EquipSlotToPart(slot);
    // Slots 0 and 1 are the two weapons, of which the hero shows only the active one. A change to
    // the other weapon leaves the mesh alone.
    if (part != -1 && (slot > 1 || slot == m_activeWeapon)) SetPartMesh(part, itemId);
    RecalcAttributes(false);
    return true;
}

// Weapon slot 1 can be chosen only when something is in it; slot 0 may be empty. The recalculation
// is needed because CollectModifiers counts the active weapon alone.
bool CMainRole::SwitchWeapon(int32_t weaponSlot)
{
    if ((weaponSlot != 0 && weaponSlot != 1) || weaponSlot == m_activeWeapon || (weaponSlot == 1 && m_equip[1] == -1))
        return false;
    m_activeWeapon = weaponSlot;
    SetPartMesh(0, m_equip[weaponSlot]);
    RecalcAttributes(false);
    return true;
}

bool CMainRole::EquipFromBag(int32_t bagSlot, int32_t targetSlot)
{
    const CGameDataManager* data = GameData();
    if (IsBagSlotEmpty(bagSlot) || !data || m_bag[size_t(bagSlot)].itemId == -1) return false;
    const int32_t id = m_bag[size_t(bagSlot)].itemId;
    const ItemData* item = data->FindItem(id);
    if (!item || !item->IsEquipment()) return false;
    int32_t slot = item->GetEquipSlot();
    if (slot < 0 || slot >= kEquipSlotCount) return false;
    // Pieces for slot 5 also fit slot 6. Without a target, slot 6 is used only if 5 is taken and 6
    // is free; with both taken, the piece in slot 5 is replaced.
    if (targetSlot != -1) {
        if (targetSlot == 6 && slot == 5) slot = 6;
        if (targetSlot != slot) return false;
    } else if (slot == 5 && m_equip[5] != -1 && m_equip[6] == -1) {
        slot = 6;
    }
    const int32_t old = m_equip[slot];
    // The worn piece goes back into the freed slot; should the bag refuse
    // it, nothing is changed.
    const BagEntry before = m_bag[size_t(bagSlot)];
    // A failed PutItemInBag changes no bag entry, so restoring this one slot, the index, the
    // auto-use list and the revision undoes the removal.
    const auto indexBefore = m_itemIndex;
    const auto autoBefore = m_autoUseItems;
    const int32_t revisionBefore = m_bagRevision;
    // The new piece leaves first, so the worn one finds a free slot even in a full bag.
    if (RemoveBagItem(bagSlot) != id) return false;
    if (old != -1 && !PutItemInBag(bagSlot, old)) {
        m_bag[size_t(bagSlot)] = before;
        m_itemIndex = indexBefore;
        m_autoUseItems = autoBefore;
        m_bagRevision = revisionBefore;
        return false;
    }
    LogLine("the hero equips item %d (%s) in slot %d", id, item->name.c_str(), slot);
    ChangeEquip(slot, id);
    CountForScore("EquipItem", item->baseCode);
    return true;
}

// An empty slot counts as success. The bag takes the piece before the slot is cleared, so the item
// has a place at each step.
bool CMainRole::PackEquip(int32_t slot)
{
    if (slot < 0 || slot >= kEquipSlotCount) return false;
    const int32_t id = m_equip[slot];
    if (id == -1) return true;
    const CGameDataManager* data = GameData();
    const ItemData* item = data ? data->FindItem(id) : nullptr;
    if (!item) return false;
    const bool wasAuto = m_autoInsert;
    m_autoInsert = false;
    const int32_t most = MaxStack(item->baseCode);
    const bool placed = PlaceInBag(item->baseCode, most < 2 ? id : -1, -1, 1);
    m_autoInsert = wasAuto;
    // A refused piece stays worn: it is not destroyed.
    if (!placed) return false;
    IndexItem(item->baseCode, id);
    ChangeEquip(slot, -1);
    return true;
}

// Puts the item on for one recalculation, copies the result into record, then restores the worn
// piece and recalculates again. It writes m_equip directly, as ChangeEquip would also change the
// visible mesh. Returns the slot used, or -1 with record untouched if the item does not fit or is
// already worn there.
int32_t CMainRole::PreviewEquipAttributes(int32_t itemId, RoleData& record)
{
    const CGameDataManager* data = GameData();
    const ItemData* item = data ? data->FindItem(itemId) : nullptr;
    if (!item || !item->IsEquipment()) return -1;
    int32_t slot = item->GetEquipSlot();
    if (slot < 0 || slot >= kEquipSlotCount) return -1;
    if (slot == 5 && m_equip[5] != -1 && m_equip[6] == -1) slot = 6;
    if (m_equip[slot] == itemId) return -1;
    const int32_t hp = GetHP(), mp = GetMP(), mor = GetMOR();
    const int32_t worn = m_equip[slot];
    const int32_t weapon = m_activeWeapon;
    m_equip[slot] = itemId;
    // The inactive weapon adds no modifiers, so a previewed weapon has to be the active one for
    // its values to show.
    if (slot < 2) m_activeWeapon = slot;
    RecalcAttributes(false);
    record = GetAttributes();
    m_equip[slot] = worn;
    m_activeWeapon = weapon;
    RecalcAttributes(false);
    // Set back after both recalculations, so that a preview does not alter the hero's current HP,
    // MP and MOR.
    SetHP(hp);
    SetMP(mp);
    SetMOR(mor);
    return slot;
}

// Applies the item's own effect rows and then the modifiers of its bound soul, if it has one. Only
// modifiers that ApplyStandingModifier reports as kept are remembered in m_equipModifiers.
void CMainRole::ApplyEquipModifiers(const ItemData& item)
{
    for (const ItemEffectRow& row : item.effectRows) {
        const int32_t type = EquipKindToType(row.type);
        if (type < 0) continue;
        auto modifier = std::make_shared<CombatModifier>(CombatModifier{type, row.param1, row.value, 0, 0});
        if (ApplyStandingModifier(modifier, kModifierConditional).kept) m_equipModifiers.push_back(modifier);
    }
    if (const SoulSlot* soul = item.GetBoundSoulEntry())
        for (const CombatModifier& m : soul->modifiers) {
            auto modifier = std::make_shared<CombatModifier>(m);
            if (ApplyStandingModifier(modifier, kModifierConditional).kept) m_equipModifiers.push_back(modifier);
        }
}

// Adds the spent points to the attributes it finds, so they must have been reset beforehand; a
// second run on the same values would count the points twice. The equipment modifiers follow, then
// those of the books.
void CMainRole::CollectModifiers(bool forced)
{
    if (forced) AddRoleDataSkills(true);
    m_equipModifiers.clear();
    RoleData& attributes = GetAttributes();
    // The order of these pointers gives the index into m_attributePoints, and thereby the
    // attribute numbers that AddPoint and ResetAbilityPoint accept.
    int32_t* const base[kBaseAttributeCount] = {&attributes.str, &attributes.inner, &attributes.vit,
                                                &attributes.speed, &attributes.con};
    for (int32_t i = 0; i < kBaseAttributeCount; ++i) *base[i] = Saturate(int64_t(*base[i]) + m_attributePoints[i]);
    const CGameDataManager* data = GameData();
    const ItemData* weapon = data && m_equip[m_activeWeapon] != -1 ? data->FindItem(m_equip[m_activeWeapon]) : nullptr;
    SetProjectileCode(weapon ? weapon->ProjectileCode() : -1);
    if (!data) return;
    for (int32_t slot = 0; slot < kEquipSlotCount; ++slot) {
        if (m_equip[slot] == -1 || (slot < 2 && slot != m_activeWeapon)) continue;
        if (const ItemData* item = data->FindItem(m_equip[slot])) ApplyEquipModifiers(*item);
    }
    ApplyBookModifiers();
}

// ---- Money

int32_t CMainRole::RollBonus(int32_t kind) const
{
    // Each bonus of this kind is rolled separately, and the amounts of those that hit are added
    // up. A chance of 30 hits when the roll from 0 to 99 is below 30. Two calls can differ, so a
    // result needed twice must be stored.
    int32_t sum = 0;
    const auto range = GetModifierStores().bonuses.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        if (std::rand() % 100 < it->second.chance) sum = Saturate(int64_t(sum) + RandomInt(it->second.from, it->second.to));
    return sum;
}

int32_t CMainRole::ChangeMoney(int32_t delta)
{
    // Bonuses apply to gains alone. A gain of 200 with a 10 percent bonus and a flat 5 becomes 200
    // * 110 / 100 + 5 = 225, and that is the amount returned.
    if (delta > 0) delta = Saturate(int64_t(delta) * (RollBonus(0) + 100) / 100 + RollBonus(2));
    m_money = Saturate(int64_t(m_money) + delta);
    CallTitle1("ChangeMoney", delta);
    return delta;
}

// The percentage is of the money held now and gets no bonuses: -25 with 1000 in hand takes 250.
int32_t CMainRole::ChangeMoneyByPercent(int32_t percent)
{
    const int32_t change = Saturate(int64_t(percent) * m_money / 100);
    m_money = Saturate(int64_t(m_money) + change);
    // The name-title script hears of the change, as from ChangeMoney.
    CallTitle1("ChangeMoney", change);
    return change;
}

// ---- Experience and level-ups

int32_t CMainRole::AddExp(int32_t amount)
{
    // Bonuses and the combo formula raise gains only. An amount of 0 skips them but still runs the
    // level loop, which UseConsumable relies on.
    if (amount > 0)
        amount = FormulaHitCountsExp(GetComboHits(), Saturate(int64_t(amount) * (RollBonus(1) + 100) / 100 + RollBonus(3)), m_exp,
                                     GetLevelUpEXP());
    m_exp = Saturate(int64_t(m_exp) + amount);
    const int32_t levelBefore = GetLevel();
    // A level-up that brings no level (a level the table lacks: the data
    // report names it) ends the climb, however much is left.
    for (int32_t gained = 0; gained < kMostLevelsAtOnce && GetLevelUpEXP() >= 0 && m_exp >= GetLevelUpEXP(); ++gained) {
        const int32_t level = GetLevel();
        LevelUp();
        if (GetLevel() == level) break;
    }
    // The partner gets half of the amount after the bonuses, rounded down: 101 gives 50.
    if (CPartnerRole* partner = LivePartner(); partner && amount > 0) partner->AddEXP(amount / 2);
    AddBookExp(amount);
    // Done once after the climb rather than at each level. The level-up event comes later still,
    // so its listeners find the final level and attributes, and several levels at once fire a
    // single event.
    RebuildSkillPassives();
    RecalcAttributes(false);
    if (GetLevel() > levelBefore) {
        VyEventArg arg;
        arg.param = GetCode();
        arg.param2 = GetLevel();
        OnLevelUpEvent.Fire(&arg);
    }
    return amount;
}

void CMainRole::LevelUp()
{
    const int32_t level = Saturate(int64_t(GetLevel()) + 1);
    // The cost is read before SetLevel, so it is that of the level being left. With 130 held and a
    // cost of 100, 30 carry over. The max keeps a negative cost from adding experience.
    m_exp = Saturate(int64_t(m_exp) - std::max(0, GetLevelUpEXP()));
    if (CEffect2DManager* effects = GetEffect2DManager()) {
        const VyLib::IntPos head = GetHeadPosition();
        effects->ShowRoleNumber(107, 211, head, true, 1);
    }
    if (CEffectManager* effects = GetEffectManager())
        for (const char* file : kLevelUpEffects)
            if (EffectHandle effect = effects->ShowEffect(file, true, 1.0f)) AttachEffect(effect, 0, 0, 0);
    PlaySound(kLevelUpSound);
    SetLevel(level, false);
    AddRoleDataSkills(false);
    // Both formulas are given the hero after SetLevel, so they work from the new level.
    AddAbilityPoint(FormulaLevelUpAbilityPoint(this));
    AddSkillPoint(FormulaLevelUpSkillPoint(this));
    LogLine("the hero reaches level %d", GetLevel());
}

void CMainRole::OnKillEnemy(int32_t enemyId, int32_t killerId)
{
    const CRoleManager* roles = GetRoleManager();
    CActionRole* found = roles ? roles->FindRole(enemyId) : nullptr;
    if (!found) return;
    auto* enemy = dynamic_cast<CCombatRole*>(found);
    int32_t money = 0;
    if (enemy) {
        const RoleData& a = enemy->GetAttributes();
        // Both rewards are worked out before AddExp, which may raise the hero's level and so
        // change what the second formula sees.
        const int32_t e = FormulaEXP(a.expValue, this, enemy);
        const int32_t s = FormulaSkillPoint(a.skillPointValue, this, enemy);
        money = RandomInt(a.moneyRange[0], a.moneyRange[1]);
        AddExp(e);
        AddSkillPoint(s);
        const CPartnerRole* partner = LivePartner();
        // A kill by the partner earns the partner's money bonuses first; ChangeMoney then adds the
        // hero's own. With 20 percent from the partner, 100 becomes 120 before the hero's bonuses.
        if (money > 0 && partner && killerId == partner->GetRoleId())
            money = Saturate(int64_t(money) * (partner->RollBonus(0) + 100) / 100 + partner->RollBonus(2));
        ChangeMoney(money);
    }
    VyEventArg arg;
    arg.param = found->GetCode();
    arg.param2 = enemyId;
    arg.param3 = killerId;
    OnKillEnemyEvent.Fire(&arg);
    const CGameDataManager* data = GameData();
    if (!enemy || !data) return;
    const RoleData& a = enemy->GetAttributes();
    for (int i = 0; i < 3; ++i) {
        const SoulData* soul = data->FindSoulData(a.roleCol13[i]);
        if (!soul) continue;
        // The chance is in ten-thousandths: 500 with a factor of 1.5 gives 750, or 7.5 percent.
        // The three souls are rolled separately, so one kill can yield several.
        const int32_t chance = static_cast<int32_t>(float(a.roleCol14[i]) * GetSoulFactor(soul->soulType));
        if (std::rand() % 10000 < chance) GainSoulFromKill(a.roleCol13[i], enemy);
    }
}

// ---- Ability points

int32_t CMainRole::AddAbilityPoint(int32_t amount)
{
    // The bonus is rolled for gains only, and the return value includes it. A negative amount
    // spends points and does not make the menu button blink.
    if (amount > 0) amount = Saturate(int64_t(amount) + RollBonus(4));
    m_abilityPoints = Saturate(int64_t(m_abilityPoints) + amount);
    if (amount > 0) BlinkMenuButton(kEquipMenuButton);
    return amount;
}

int32_t CMainRole::GetAttributePoint(int32_t attribute) const
{
    return attribute >= 0 && attribute < kBaseAttributeCount ? m_attributePoints[attribute] : 0;
}

// Raises the attribute without touching m_abilityPoints, so any payment is the caller's business;
// UseConsumable grants points this way without a charge.
bool CMainRole::AddPoint(int32_t amount, int32_t attribute)
{
    if (attribute < 0 || attribute >= kBaseAttributeCount) return false;
    m_attributePoints[attribute] = Saturate(int64_t(m_attributePoints[attribute]) + amount);
    RecalcAttributes(false);
    if (CLuaScriptManager* scripts = GetLuaScriptManager()) scripts->CallFunction(ScriptSlot::kNameTitle, "AddPoint");
    return true;
}

// Turns spent points back into ability points, for one attribute or, with -1, for all. If the pool
// changed, worn equipment is packed as well; a piece the bag refuses stays on.
bool CMainRole::ResetAbilityPoint(int32_t attribute)
{
    if (attribute < -1 || attribute >= kBaseAttributeCount) return false;
    const int32_t before = m_abilityPoints;
    for (int32_t i = 0; i < kBaseAttributeCount; ++i) {
        if (attribute != -1 && i != attribute) continue;
        AddAbilityPoint(m_attributePoints[i]);
        m_attributePoints[i] = 0;
    }
    if (m_abilityPoints != before)
        for (int32_t slot = 0; slot < kEquipSlotCount; ++slot) PackEquip(slot);
    RecalcAttributes(false);
    return true;
}

bool CMainRole::CheckNameTitleCondition(int32_t condition) const
{
    // Condition 97: every save slot holds a game.
    if (condition != kEverySlotSavedCondition) return false;
    CSaveManager* saves = GetSaveManager();
    if (!saves) return false;
    for (int32_t slot = 0; slot < CSaveManager::kSlotCount; ++slot)
        if (saves->GetSlotHeader(slot).IsEmpty()) return false;
    return true;
}

// ---- Souls

bool CMainRole::ChangeSoulCount(int32_t soulCode, int32_t count)
{
    // Unknown codes and counts below 1 are refused before the map is indexed, because operator[]
    // would create an entry for them.
    const CGameDataManager* data = GameData();
    if (soulCode < 0 || count <= 0 || !data || !data->FindSoulData(soulCode)) return false;
    m_souls[soulCode] = Saturate(int64_t(m_souls[soulCode]) + count);
    return true;
}

bool CMainRole::AddSoul(int32_t soulCode, int32_t count)
{
    if (!ChangeSoulCount(soulCode, count)) return false;
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->ShowRoleNumber(117, 212, GetHeadPosition(), true, 1);
    HeroSoulEventArg arg;
    arg.param = soulCode;
    arg.param2 = count;
    arg.param3 = m_souls[soulCode];
    OnSoulEvent.Fire(&arg);
    return true;
}

// Works like AddSoul for a single soul, but also names the slain enemy as the event's source.
void CMainRole::GainSoulFromKill(int32_t soulCode, const CActionRole* enemy)
{
    if (!ChangeSoulCount(soulCode, 1)) return;
    if (CEffect2DManager* effects = GetEffect2DManager()) effects->ShowRoleNumber(117, 212, GetHeadPosition(), true, 1);
    HeroSoulEventArg arg;
    arg.source = enemy;
    arg.param = soulCode;
    arg.param2 = 1;
    arg.param3 = m_souls[soulCode];
    OnSoulEvent.Fire(&arg);
}

bool CMainRole::RemoveOneSoul(int32_t soulCode)
{
    auto found = m_souls.find(soulCode);
    if (found == m_souls.end()) return false;
    // An entry is erased once its count falls below 1, so a code found in m_souls stands for at
    // least one soul.
    if (--found->second < 1) m_souls.erase(found);
    return true;
}

// soulCol6 selects the effect and soulParams supplies its numbers. A value of 0 marks a soul that
// cannot be used, and it is then not spent.
bool CMainRole::UseConsumable(int32_t soulCode)
{
    const CGameDataManager* data = GameData();
    const SoulData* soul = data ? data->FindSoulData(soulCode) : nullptr;
    if (!soul || soul->soulCol6 == 0 || !RemoveOneSoul(soulCode)) return false;
    const int32_t* s = soul->soulParams;
    switch (soul->soulCol6) {
    case 1: AddExp(s[0]); break;
    case 2:
        // Lifts the experience to the cost of the next level, then lets AddExp(0) run the level
        // loop. With 40 held and a cost of 100, it becomes 100 and the level follows. Experience
        // already above the cost is kept.
        m_exp = std::max(m_exp, GetLevelUpEXP());
        AddExp(0);
        break;
    case 3:
        ChangeHP(FormulaModHPChange(this, s[0]));
        ChangeMP(FormulaModMPChange(this, s[1]));
        GainMOR(s[2]);
        break;
    case 4:
        // The parameters are percentages of the maximum: 25 with a maximum of 800 HP restores 200.
        ChangeHP(Saturate(int64_t(GetMaxHP()) * s[0] / 100));
        ChangeMP(Saturate(int64_t(GetMaxMP()) * s[1] / 100));
        break;
    case 5: AddSkillPoint(s[0]); break;
    case 6: AddAbilityPoint(s[0]); break;
    case 7:
        for (int32_t i = 0; i < kBaseAttributeCount; ++i) AddPoint(s[i], i);
        break;
    default: return false;
    }
    PlaySound(kSoulUsedSound);
    return true;
}

// The row under -1 applies to every kind and multiplies with the kind's own row: 1.5 and 2 give 3.
// Asking for kind -1 itself uses that row once. Without rows the factor is 1.
float CMainRole::GetSoulFactor(int32_t soulKind) const
{
    const std::map<int32_t, float>& table = GetModifierStores().multipliers[1];
    float factor = 1.0f;
    if (const auto any = table.find(-1); any != table.end()) factor *= any->second;
    if (const auto own = table.find(soulKind); own != table.end() && soulKind != -1) factor *= own->second;
    return factor;
}

// Same rule as GetSoulFactor, read from the first multiplier table and keyed by item class.
float CMainRole::GetDropFactor(int32_t itemClass) const
{
    const std::map<int32_t, float>& table = GetModifierStores().multipliers[0];
    float factor = 1.0f;
    if (const auto any = table.find(-1); any != table.end()) factor *= any->second;
    if (const auto own = table.find(itemClass); own != table.end() && itemClass != -1) factor *= own->second;
    return factor;
}

// ---- Prescriptions

int32_t CMainRole::GetPrescriptionLevel(int32_t code) const
{
    // Level 0 covers both an unknown prescription and one still short of its first level;
    // GetPrescriptionProgress can show the difference.
    const auto found = m_prescriptions.find(code);
    return found == m_prescriptions.end() ? 0 : found->second.level;
}

int32_t CMainRole::GetPrescriptionProgress(int32_t code) const
{
    const auto found = m_prescriptions.find(code);
    return found == m_prescriptions.end() ? 0 : found->second.progress;
}

// Each call adds one step of progress and, if there is a row for the current level, that row's
// prescCol9 to the running total.
void CMainRole::LearnPrescription(int32_t code)
{
    if (code < 0) return;
    PrescriptionRecord& record = m_prescriptions[code];
    ++record.progress;
    const CGameDataManager* data = GameData();
    const PrescriptionData* row = data ? data->FindPrescription(code, record.level) : nullptr;
    if (!row) return;
    m_prescriptionTotal = Saturate(int64_t(m_prescriptionTotal) + row->prescCol9);
    // prescCol8 is the number of steps this level takes. With 3, the third call raises the level
    // and resets the progress. Only reaching level 1 fires the event; later levels pass silently.
    if (row->prescCol8 > 0 && record.progress >= row->prescCol8) {
        ++record.level;
        record.progress = 0;
        if (record.level == 1) {
            VyEventArg arg;
            arg.param = code;
            arg.param2 = 1;
            OnPrescriptionEvent.Fire(&arg);
        }
        return;
    }
    // With -1 at level 0 no record is kept, though the total has already grown. The erase
    // invalidates record, so nothing may use it afterwards.
    if (row->prescCol8 == -1 && record.level == 0) m_prescriptions.erase(code);
}
