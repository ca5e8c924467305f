/*
 * Lookup, loading and lifetime code of the game-data manager. The two-part keys order by code and
 * then level, so one binary search finds the nearest level of a code, and the finders differ
 * mainly in how far they may fall back. Loading is handed to a CGameDataTableLoader built for that
 * call, which gets this manager to fill and whose report lines are copied out before it goes.
 * Until a load has run, lookups in the tables simply miss.
 */
#include "game/data/GameDataManager.h"

#include "engine/files/ConfigFile.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/data/GameDataTableLoader.h"
#include "game/flow/config/GameConfig.h"
#include "game/windows/ItemInfoBoard.h"

namespace {

CGameDataManager* g_gameDataManager = nullptr;

// The return type follows the constness of the table, so a const method gets a pointer to const
// and a non-const one gets a record it may change.
template <typename Table, typename Key>
auto FindIn(Table& table, const Key& key) -> decltype(&table.begin()->second)
{
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// The record of (code, level), or else of the highest level below it down to
// `lowest`, found in one search of the ordered table; the level of the hit
// (or the last one that would be tried, stepping down) is written back.
template <typename Table>
auto FindDownward(Table& table, int32_t code, int32_t& level, int32_t lowest) -> decltype(&table.begin()->second)
{
    // At or below the floor only the exact key is tried and the level stays as given: with floor
    // 0, asking for level -1 still finds a record stored at -1.
    if (level <= lowest) return FindIn(table, std::make_pair(code, level));
    // This is the first key past the wanted one, so the key before it is the nearest at or below.
    // With levels 1, 5 and 9, asking for 7 lands on 9, steps back to 5 and writes back 5.
    auto it = table.upper_bound(std::make_pair(code, level));
    if (it != table.begin()) {
        --it;
        // The step back can land on another code, or on this code below the floor; both count as a
        // miss.
        if (it->first.first == code && it->first.second >= lowest) {
            level = it->first.second;
            return &it->second;
        }
    }
    level = lowest;
    return nullptr;
}

// The record of the lowest level above `level` up to `highest`, in one
// search; the level of the hit (or `highest`) is written back.
template <typename Table>
auto FindUpward(Table& table, int32_t code, int32_t& level, int32_t highest) -> decltype(&table.begin()->second)
{
    // Nothing can lie above, so the level stays untouched here, unlike in the miss at the end.
    if (level >= highest) return nullptr;
    auto it = table.upper_bound(std::make_pair(code, level));
    if (it != table.end() && it->first.first == code && it->first.second <= highest) {
        level = it->first.second;
        return &it->second;
    }
    level = highest;
    return nullptr;
}

} // namespace

CGameDataManager::CGameDataManager()
{
    // Registered before the board and the sprites are made, so GetSingletonPtr already answers
    // while they are being built.
    g_gameDataManager = this;
    m_infoBoard = std::make_unique<CItemInfoBoard>();
    CreateRoleStateSprites();
}

CGameDataManager::~CGameDataManager()
{
    m_infoBoard.reset();
    // This drops only the manager's share; a sprite still held by a caller of GetRoleStateSprite
    // lives on.
    for (auto& sprite : m_roleStateSprites) sprite.reset();
    // If another manager has registered itself since, its registration is kept.
    if (g_gameDataManager == this) g_gameDataManager = nullptr;
}

void CGameDataManager::CreateRoleStateSprites()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) {
        LogLine("Role-state sprites: no graphics manager, so no state shows a sprite");
        return;
    }
    for (int32_t index = 0; index < kRoleStateCount; ++index) {
        const std::string file = "../Image/RoleState/RoleState" + std::to_string(index) + ".Sprite";
        std::shared_ptr<CSpriteAnim> sprite = graphics->CreateSprite(file, false, 0);
        if (!sprite) {
            LogLine("%s: role-state sprite %d cannot be loaded; that state shows no sprite", file.c_str(), index);
            continue;
        }
        sprite->Play(-1);
        m_roleStateSprites[static_cast<size_t>(index)] = std::move(sprite);
    }
}

std::shared_ptr<CSpriteAnim> CGameDataManager::GetRoleStateSprite(int32_t index) const
{
    if (index < 0 || index >= kRoleStateCount) {
        LogLine("Role-state sprite %d asked for: the states are 0 to %d", index, kRoleStateCount - 1);
        return nullptr;
    }
    return m_roleStateSprites[static_cast<size_t>(index)];
}

// Needs a living manager, as the pointer is not tested; where there may be none, use
// GetSingletonPtr and check for null.
CGameDataManager& CGameDataManager::GetSingleton() { return *g_gameDataManager; }
CGameDataManager* CGameDataManager::GetSingletonPtr() { return g_gameDataManager; }

bool CGameDataManager::LoadAll()
{
    CGameConfig* config = GetGameConfig();
    if (!config) {
        LogLine("Game data: no game configuration, so no resource registry to name the table files");
        return false;
    }
    return LoadAll(config->GetResourceFile());
}

bool CGameDataManager::LoadAll(const CConfigFile& registry)
{
    CGameDataTableLoader loader(*this, registry);
    // The spawn tables are read only if the main tables succeeded. The reference check and the
    // copying of the report run either way, so a failed load still leaves its lines.
    bool complete = loader.LoadTables() && loader.LoadMapSpawnTables();
    loader.CheckReferences();
    for (const std::string& line : loader.GetReport().Lines()) m_loadReport.push_back(line);
    return complete;
}

bool CGameDataManager::LoadMapData(const CConfigFile& registry)
{
    CGameDataTableLoader loader(*this, registry);
    bool complete = loader.LoadMapSpawnTables();
    loader.CheckReferences();
    // Lines are appended, so the report grows over repeated loads.
    for (const std::string& line : loader.GetReport().Lines()) m_loadReport.push_back(line);
    return complete;
}

const std::vector<std::string>& CGameDataManager::GetLoadReport() const { return m_loadReport; }

const ItemData* CGameDataManager::FindItem(int32_t instanceId) const { return FindIn(m_itemInstances, instanceId); }
const ItemData* CGameDataManager::FindItemBase(int32_t itemCode) const { return FindIn(m_itemBases, itemCode); }

bool CGameDataManager::SetItemSoul(int32_t instanceId, int32_t soulCode)
{
    const auto found = m_itemInstances.find(instanceId);
    if (found == m_itemInstances.end()) return false;
    found->second.soulCode = soulCode;
    return true;
}

const RoleData* CGameDataManager::FindRoleData(int32_t roleCode, int32_t& level) const
{
    // A miss from level 0 or above leaves the level at -1, which is where the upward search
    // starts. For a role with only levels 10 and 20, asking for 3 misses downward, then finds 10
    // and writes it back.
    const RoleData* found = FindDownward(m_roles, roleCode, level, -1);
    if (!found) found = FindUpward(m_roles, roleCode, level, 99);
    return found;
}

const SkillData* CGameDataManager::FindSkillData(int32_t skillCode, int32_t level) const
{
    return FindDownward(m_skills, skillCode, level, -1);
}

const SkillData* CGameDataManager::FindSkillDataLevel(int32_t skillCode, int32_t level, int32_t& foundLevel) const
{
    const SkillData* found = FindDownward(m_skills, skillCode, level, -1);
    // A miss gives -1 even if a lower level was asked for. A record stored at level -1 gives -1
    // too, so test the returned pointer to tell a hit from a miss.
    foundLevel = found ? level : -1;
    return found;
}

const AttackSetData* CGameDataManager::FindAttackSetData(int32_t code) const { return FindIn(m_attackSets, code); }

ShopData* CGameDataManager::FindShopData(int32_t shopCode, int32_t shopLevel)
{
    return FindDownward(m_shops, shopCode, shopLevel, -1);
}

const PrescriptionData* CGameDataManager::FindPrescription(int32_t code, int32_t level) const
{
    return FindDownward(m_prescriptions, code, level, 0);
}

const EquipSkillData* CGameDataManager::FindEquipSkillData(int32_t code, int32_t level) const
{
    return FindDownward(m_equipSkills, code, level, 0);
}

const ItemComponentData* CGameDataManager::FindItemComponentData(int32_t componentCode) const
{
    return FindIn(m_itemComponents, componentCode);
}

const std::vector<std::pair<int32_t, int32_t>>* CGameDataManager::FindComponentMaterials(int32_t productCode) const
{
    // A scan of the whole table, as it is keyed by component and not by product. If several
    // components make the product, the one with the lowest code wins.
    for (const auto& entry : m_itemComponents)
        if (entry.second.productCode == productCode) return &entry.second.materials;
    return nullptr;
}

const ItemComponentGroup* CGameDataManager::FindItemComponentGroup(int32_t groupCode) const
{
    return FindIn(m_componentGroups, groupCode);
}

const SoulData* CGameDataManager::FindSoulData(int32_t soulCode) const { return FindIn(m_souls, soulCode); }

const DefaultModData* CGameDataManager::FindDefaultModData(int32_t code, int32_t level) const
{
    return FindIn(m_defaultMods, std::make_pair(code, level));
}

const std::string* CGameDataManager::FindDefaultModName(int32_t code) const
{
    // Lands on the code's lowest level from -1 up, or on a later key if it has none. For code 7
    // with levels 3 and 8 it is (7, 3); without them it could be (8, 0), which is not below (7,
    // 10000) and gives null.
    auto it = m_defaultMods.lower_bound(std::make_pair(code, -1));
    if (it == m_defaultMods.end() || !(it->first < std::make_pair(code, 10000))) return nullptr;
    return &it->second.name;
}

const PublicDropItemData* CGameDataManager::FindPublicDropItemData(int32_t code) const
{
    return FindIn(m_publicDrops, code);
}

const MapObjectData* CGameDataManager::FindMapObjectData(int32_t code) const { return FindIn(m_mapObjects, code); }

// The spawn row finders return changeable records, because the rows carry counters that change
// during play.
MapEnemyData* CGameDataManager::FindMapEnemyData(int32_t rowId) { return FindIn(m_mapEnemies, rowId); }
MapAutoObjData* CGameDataManager::FindMapAutoObjData(int32_t rowId) { return FindIn(m_mapAutoObjs, rowId); }
MapNPCData* CGameDataManager::FindMapNPCData(int32_t rowId) { return FindIn(m_mapNPCs, rowId); }
MapEnemyLairData* CGameDataManager::FindMapEnemyLairData(int32_t rowId) { return FindIn(m_mapLairs, rowId); }
