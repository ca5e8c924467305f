// Item instances, shops and composition of CGameDataManager.
#include <algorithm>

#include "engine/math/GameMath.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "platform/Random.h"

namespace {

// A refine that asks for more extra effects than any roll gives must end.
constexpr int kMaxRefineAttempts = 1000;

} // namespace

RandomRangeFn UniformRoll()
{
    return [](int lo, int hi) { return RandomInt(lo, hi); };
}

// The bounds p and q are captured by value, so the returned function may outlive this call.
RandomRangeFn PercentRangeRoll(int p, int q)
{
    return [p, q](int lo, int hi) { return RandomIntInPercentRange(lo, hi, p, q); };
}

// Copies the base and, for equipment, rolls which effect rows stay and how far their values move.
// Gives the new instance id, or -1 when the base is unknown or the instances are full; other items
// are stored as plain copies.
int32_t CGameDataManager::CreateItem(int32_t baseCode, const RandomRangeFn& valueRoll, const RandomRangeFn& oddsRoll)
{
    const ItemData* base = FindItemBase(baseCode);
    if (!base || ItemInstancesFull()) return -1;
    ItemData item = *base;
    if (item.IsEquipment()) {
        std::vector<ItemEffectRow> kept;
        for (ItemEffectRow row : item.effectRows) {
            // A roll of 1 to 100 becomes r from 99 down to 0, so a higher roll keeps more rows.
            // Odds of 30 keep a row for r 0 to 29, that is for rolls of 71 to 100; odds of 100
            // hold for every such roll.
            const int r = 100 - oddsRoll(1, 100);
            if (r >= row.odds) continue;
            if (row.range > 0) row.value += valueRoll(-row.range, row.range);
            kept.push_back(row);
        }
        item.effectRows = std::move(kept);

        // The second class value plus one limits the rows: with 2 the cap is 3, and five kept rows
        // lose two. Rows of odds 100 are never picked for removal, so the list can stay above the
        // cap when nothing else is left.
        const int32_t cap = item.classParams[1] + 1;
        const int32_t excess = static_cast<int32_t>(item.effectRows.size()) - cap;
        for (int32_t i = 0; i < excess; ++i) {
            std::vector<size_t> trimmable;
            for (size_t k = 0; k < item.effectRows.size(); ++k)
                if (item.effectRows[k].odds != 100) trimmable.push_back(k);
            if (trimmable.empty()) break;
            item.effectRows.erase(item.effectRows.begin() + trimmable[Sys::Rand() % trimmable.size()]);
        }
        // Priced only after the trimming, because the price follows the rows that remain. A base
        // without a price keeps 0.
        if (item.price > 0) ComputeRandomEquipPrice(item);
    }
    return AddItemInstance(item);
}

int32_t CGameDataManager::AddItemInstance(const ItemData& item)
{
    const int32_t id = m_nextItemId++;
    m_itemInstances[id] = item;
    return id;
}

// Puts an instance back under its given id with its stored effects instead of rolling new ones. An
// instance already held under that id is overwritten.
bool CGameDataManager::RestoreItemInstance(int32_t id, int32_t baseCode, const std::vector<ItemEffectRow>& effects,
                                           int32_t soulCode)
{
    const ItemData* base = FindItemBase(baseCode);
    if (!base || id < 0) return false;
    ItemData item = *base;
    item.effectRows = effects;
    item.soulCode = soulCode;
    // The price follows the rolled effects, as it did when the item was made.
    if (item.IsEquipment() && item.price > 0) ComputeRandomEquipPrice(item);
    m_itemInstances[id] = std::move(item);
    // Keeps the counter past every restored id: restoring 50 while the next id is 10 makes it 51,
    // so a later new item cannot overwrite the restored one.
    if (id >= m_nextItemId) m_nextItemId = id + 1;
    return true;
}

void CGameDataManager::RemoveItem(int32_t instanceId)
{
    m_itemInstances.erase(instanceId);
    // The script mark goes with the item, so the set keeps no id whose instance was removed.
    m_madeForScript.erase(instanceId);
}

void CGameDataManager::MarkMadeForScript(int32_t instanceId)
{
    if (m_itemInstances.count(instanceId)) m_madeForScript.insert(instanceId);
}

void CGameDataManager::ComputeRandomEquipPrice(ItemData& item) const
{
    const ItemData* base = FindItemBase(item.baseCode);
    if (!base) return;
    int32_t sumMax = 0, sumMin = 0, sumValue = 0;
    double factor = 0.0, bonus = 0.0;
    for (const ItemEffectRow& row : item.effectRows) {
        int32_t baseValue = 0;
        // Base rows are matched by type and first parameter, not by position, since rolling may
        // have dropped rows. The last match counts; without one the base value is 0.
        for (const ItemEffectRow& baseRow : base->effectRows)
            if (baseRow.type == row.type && baseRow.param1 == row.param1) baseValue = baseRow.value;
        // Each row of type 99 adds a flat tenth of the base price, whatever its odds or value.
        // Rows of odds below 100 are rated one by one, while the fixed rows are summed and rated
        // together after the loop.
        if (row.type == 99) {
            bonus += 0.1;
        } else if (row.odds < 100) {
            factor += FormulaRandomEquipPriceFactor(row.value, baseValue - row.range, baseValue + row.range, row.odds);
        } else {
            sumMax += baseValue + row.range;
            sumMin += baseValue - row.range;
            sumValue += row.value;
        }
    }
    if (sumMax == 0) sumMax = 1;
    factor += FormulaRandomEquipPriceFactor(sumValue, sumMin, sumMax, 100);
    // With a base price of 200, a factor of 1.5 and two rows of type 99 the price is 300 + 40 =
    // 340. The fraction is cut off, and the result is at least 1.
    const int32_t price = static_cast<int32_t>(base->price * factor + base->price * bonus);
    item.price = price <= 0 ? 1 : price;
}

void CGameDataManager::ReloadShop(int32_t shopCode)
{
    for (int32_t level = 0; level <= 99; ++level) {
        // Looked up with find, so levels the shop does not have are passed over and not created.
        auto it = m_shops.find({shopCode, level});
        if (it != m_shops.end()) it->second.Restock();
    }
}

void ShopData::Restock()
{
    for (ShopShelf& shelf : shelves)
        for (ShopItem& entry : shelf.items) entry.stock = entry.itemCount;
}

int32_t ShopData::CreateShelfItem(int32_t shelf, int32_t entry) const
{
    if (shelf < 0 || shelf >= static_cast<int32_t>(shelves.size())) return -1;
    const ShopShelf& s = shelves[shelf];
    if (entry < 0 || entry >= static_cast<int32_t>(s.items.size())) return -1;
    // Shelves of type 4 hand out the item code itself and create nothing; other shelves return the
    // id of a newly rolled instance. The caller must know the shelf type to read the result.
    if (s.itemType == 4) return s.items[entry].itemCode;
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return -1;
    return data->CreateItem(s.items[entry].itemCode, PercentRangeRoll(s.randValMin, s.randValMax),
                            PercentRangeRoll(s.randOddsMin, s.randOddsMax));
}

int32_t CGameDataManager::FindComponentProduct(const std::vector<std::pair<int32_t, int32_t>>& materials) const
{
    // The lists must agree in codes, counts and order; the same materials in another order do not
    // match.
    for (const auto& [code, component] : m_itemComponents)
        if (component.materials == materials) return code;
    int32_t maxGrade = 0, weighted = 0;
    for (const auto& [itemCode, count] : materials) {
        const ItemData* base = FindItemBase(itemCode);
        const int32_t grade = base ? base->grade : 0;
        maxGrade = std::max(maxGrade, grade);
        weighted += grade * count;
    }
    // Without a match the result is the negated component level. Three items of grade 2 and one of
    // grade 4 give a maximum of 4, a weighted sum of 10 and a size of 2, since entries are counted
    // and not pieces.
    return -FormulaComponentLevel(maxGrade, weighted, static_cast<int32_t>(materials.size()));
}

int32_t CGameDataManager::ComposeItem(int32_t code, int32_t level)
{
    const PrescriptionData& prescription = m_prescriptions[{code, level}];
    const ItemComponentData& component = m_itemComponents[code];
    // The prescription narrows only the value roll; the odds are rolled over the full range.
    return CreateItem(component.productCode,
                      PercentRangeRoll(prescription.valueRange[0], prescription.valueRange[1]), UniformRoll());
}

int32_t CGameDataManager::ComposeEquipment(int32_t code, int32_t level, const std::vector<int32_t>& inputs)
{
    const PrescriptionData prescription = m_prescriptions[{code, level}];
    const int32_t productCode = m_itemComponents[code].productCode;
    const RandomRangeFn valueRoll = PercentRangeRoll(prescription.valueRange[0], prescription.valueRange[1]);
    const RandomRangeFn oddsRoll = PercentRangeRoll(prescription.oddsRange[0], prescription.oddsRange[1]);
    if (!prescription.refine) return CreateItem(productCode, valueRoll, oddsRoll);

    if (inputs.size() < 2) return -1;
    const ItemData* first = FindItem(inputs[0]);
    const ItemData* second = FindItem(inputs[1]);
    if (!first || !second) return -1;
    // The inputs are only read: the compose window removes them after a success.
    const ItemData material = second->itemClass == 9 ? *second : *first;
    const ItemData equipment = second->itemClass == 9 ? *first : *second;

    int32_t need = material.classParams[2];
    if (need > 0) {
        int32_t rolled = 0;
        if (const ItemData* equipmentBase = FindItemBase(equipment.baseCode))
            for (const ItemEffectRow& row : equipmentBase->effectRows)
                if (row.odds < 100) ++rolled;
        // A base with two rows of odds below 100 can give at most two extra effects, so a need of
        // 3 is lowered to 2.
        need = std::min(need, rolled);
    }

    int32_t product = -1;
    for (int attempt = 0; attempt < kMaxRefineAttempts; ++attempt) {
        product = CreateItem(productCode, valueRoll, oddsRoll);
        if (product < 0) return -1;
        if (FindItem(product)->CountExtraEffects() >= need) break;
        // A product with too few extra effects is removed before the next attempt, so that
        // rejected ones do not fill the instance table. Their ids stay used up.
        RemoveItem(product);
        product = -1;
    }
    if (product < 0) return -1;

    ItemData& result = m_itemInstances[product];
    // Carries the old values over to the fixed rows, pairing rows by position up to the shorter
    // list. This must come before the extra rows are exchanged, which shifts positions.
    if (material.classParams[0] == 1)
        for (size_t k = 0; k < result.effectRows.size() && k < equipment.effectRows.size(); ++k)
            if (result.effectRows[k].odds > 99) result.effectRows[k].value = equipment.effectRows[k].value;
    // Exchanges the newly rolled extra rows for those of the old equipment; the fixed rows stay in
    // front.
    if (material.classParams[1] == 1) {
        result.effectRows.erase(std::remove_if(result.effectRows.begin(), result.effectRows.end(),
                                               [](const ItemEffectRow& row) { return row.odds < 100; }),
                                result.effectRows.end());
        for (const ItemEffectRow& row : equipment.effectRows)
            if (row.odds < 100) result.effectRows.push_back(row);
    }
    return product;
}

int32_t CGameDataManager::CreateGroupItem(int32_t groupCode)
{
    const int r = Sys::Rand() % 100;
    auto it = m_componentGroups.find(groupCode);
    // Odds of 30 succeed for r 0 to 29. The test for an empty list also protects the modulo below
    // from a zero divisor.
    if (it == m_componentGroups.end() || it->second.itemCodes.empty() || r >= it->second.odds) return -1;
    const std::vector<int32_t>& codes = it->second.itemCodes;
    return CreateItem(codes[Sys::Rand() % codes.size()], UniformRoll(), UniformRoll());
}
