// CGameDataManager owns every static game-data table of a running game,
// the item instances created during play, the item information board and
// the 24 role-state sprites (the marks shown over a role while a state such
// as a buff is on it).
//
// Tables are ordered maps holding their records by value; a (code, level)
// key orders by code, then level, so the levels of one code are adjacent.
// Lookups return a pointer into a table, or null, and never insert; the
// pointers stay valid until the next load. Apart from shop stock, the
// records composing creates and the counters of the spawn rows, nobody
// changes the tables after loading.
//
// One instance per game: the constructor registers it (GetSingleton), the
// destructor clears it. Loading reads the files the resource registry
// names; every problem found in them is written to the log and kept in the
// load report, one line naming file, row and column. The role-state sprites
// are made when the manager is, through the graphics facade, and play
// endlessly on the real clock; a sprite file that does not load leaves its
// state without a sprite and is logged.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/data/GameDataRecords.h"
#include "game/data/ItemData.h"
#include "game/data/MapSpawnData.h"
#include "game/data/SoulData.h"

class CConfigFile;
class CItemInfoBoard;
class CSpriteAnim;

// A value or odds roll of item creation: a number between lo and hi.
using RandomRangeFn = std::function<int(int lo, int hi)>;
// RandomInt: uniform over the whole range, either order.
RandomRangeFn UniformRoll();
// Draws only from the per-cent slice [p, q] of any range it is asked for.
RandomRangeFn PercentRangeRoll(int p, int q);

class CGameDataManager {
public:
    using CodeLevel = std::pair<int32_t, int32_t>;
    template <typename Record>
    using MapIndex = std::multimap<int32_t, std::pair<int32_t, Record*>>;

    CGameDataManager();
    ~CGameDataManager();
    CGameDataManager(const CGameDataManager&) = delete;
    CGameDataManager& operator=(const CGameDataManager&) = delete;

    static CGameDataManager& GetSingleton();
    static CGameDataManager* GetSingletonPtr();

    // Reads every table file named by the game configuration's resource
    // registry, then the map spawn tables. A file that cannot be read ends
    // the load; the tables read so far stay. True when everything was read.
    bool LoadAll();
    bool LoadAll(const CConfigFile& registry);
    // The four map spawn tables and their per-map indexes.
    bool LoadMapData(const CConfigFile& registry);
    // Problems found by the loads since construction, one line each.
    const std::vector<std::string>& GetLoadReport() const;

    const ItemData* FindItem(int32_t instanceId) const;
    const ItemData* FindItemBase(int32_t itemCode) const;
    // Searches down to level -1, then up from 0 to 99; the level found is
    // written back (99 when nothing is found).
    const RoleData* FindRoleData(int32_t roleCode, int32_t& level) const;
    // Searches down to level -1.
    const SkillData* FindSkillData(int32_t skillCode, int32_t level) const;
    const SkillData* FindSkillDataLevel(int32_t skillCode, int32_t level, int32_t& foundLevel) const;
    const AttackSetData* FindAttackSetData(int32_t code) const;
    ShopData* FindShopData(int32_t shopCode, int32_t shopLevel);
    // Search down to level 0.
    const PrescriptionData* FindPrescription(int32_t code, int32_t level) const;
    const EquipSkillData* FindEquipSkillData(int32_t code, int32_t level) const;
    const ItemComponentData* FindItemComponentData(int32_t componentCode) const;
    const std::vector<std::pair<int32_t, int32_t>>* FindComponentMaterials(int32_t productCode) const;
    const ItemComponentGroup* FindItemComponentGroup(int32_t groupCode) const;
    const SoulData* FindSoulData(int32_t soulCode) const;
    // Exact key only.
    const DefaultModData* FindDefaultModData(int32_t code, int32_t level) const;
    // The name of the lowest level from -1 to 9999 of the code.
    const std::string* FindDefaultModName(int32_t code) const;
    const PublicDropItemData* FindPublicDropItemData(int32_t code) const;
    const MapObjectData* FindMapObjectData(int32_t code) const;

    MapEnemyData* FindMapEnemyData(int32_t rowId);
    MapAutoObjData* FindMapAutoObjData(int32_t rowId);
    MapNPCData* FindMapNPCData(int32_t rowId);
    MapEnemyLairData* FindMapEnemyLairData(int32_t rowId);
    // Rows of each map in ascending row id, by map id.
    MapIndex<MapEnemyData>& GetMapAutoEnemyTable() { return m_mapEnemyIndex; }
    MapIndex<MapAutoObjData>& GetMapAutoObjTable() { return m_mapAutoObjIndex; }
    MapIndex<MapNPCData>& GetMapAutoNPCTable() { return m_mapNPCIndex; }
    MapIndex<MapEnemyLairData>& GetMapAutoBornPosTable() { return m_mapLairIndex; }

    // Item instances. Ids count up from 0 and are never reused.
    // A new instance of the base with its effect rows rolled; -1 for an
    // unknown code, or when kMostItemInstances instances exist already.
    static constexpr size_t kMostItemInstances = 65536;
    bool ItemInstancesFull() const { return m_itemInstances.size() >= kMostItemInstances; }
    int32_t CreateItem(int32_t baseCode, const RandomRangeFn& valueRoll, const RandomRangeFn& oddsRoll);
    int32_t AddItemInstance(const ItemData& item);
    void RemoveItem(int32_t instanceId);
    // An instance a script command made and handed to the script by its id
    // ("CreateItem"), which the script may keep to give later; the mark goes
    // with the instance.
    void MarkMadeForScript(int32_t instanceId);
    bool IsMadeForScript(int32_t instanceId) const { return m_madeForScript.count(instanceId) != 0; }
    void ComputeRandomEquipPrice(ItemData& item) const;
    // Restocks every level (0-99) of the shop.
    void ReloadShop(int32_t shopCode);
    // The component whose materials equal the list, else minus the formula
    // "ComponentLevel" of the materials.
    int32_t FindComponentProduct(const std::vector<std::pair<int32_t, int32_t>>& materials) const;
    int32_t ComposeItem(int32_t code, int32_t level);
    // Never consumes the inputs; -1 when nothing could be made.
    int32_t ComposeEquipment(int32_t code, int32_t level, const std::vector<int32_t>& inputs);
    int32_t CreateGroupItem(int32_t groupCode);
    int32_t GetNextItemId() const { return m_nextItemId; }
    // A saved game's instances: the table is emptied, then each comes back
    // under its id as a copy of its base with the saved effects and soul;
    // the next id stays past every restored one. False (nothing added) for
    // a base code the data does not hold.
    const std::map<int32_t, ItemData>& GetItemInstances() const { return m_itemInstances; }
    void ClearItemInstances()
    {
        m_itemInstances.clear();
        m_madeForScript.clear();
    }
    bool RestoreItemInstance(int32_t id, int32_t baseCode, const std::vector<ItemEffectRow>& effects,
                             int32_t soulCode);

    bool IsEquipment(const ItemData* item) const { return item && item->IsEquipment(); }
    // Binds the soul to the item instance (-1 frees it); false for an id
    // that names no instance.
    bool SetItemSoul(int32_t instanceId, int32_t soulCode);

    CItemInfoBoard* GetItemInfoBoard() const { return m_infoBoard.get(); }

    static constexpr int32_t kRoleStateCount = 24;
    // The sprite of role state 0-23, shared with the caller; null (and a log
    // line) outside that range, null when the state's file did not load.
    std::shared_ptr<CSpriteAnim> GetRoleStateSprite(int32_t index) const;

    // Whole tables, for the tools that list them.
    const std::map<int32_t, ItemData>& GetItemBases() const { return m_itemBases; }
    const std::map<CodeLevel, SkillData>& GetSkills() const { return m_skills; }
    const std::map<int32_t, AttackSetData>& GetAttackSets() const { return m_attackSets; }
    const std::map<CodeLevel, RoleData>& GetRoles() const { return m_roles; }
    const std::map<CodeLevel, ShopData>& GetShops() const { return m_shops; }
    const std::map<CodeLevel, PrescriptionData>& GetPrescriptions() const { return m_prescriptions; }
    const std::map<int32_t, ItemComponentData>& GetItemComponents() const { return m_itemComponents; }
    const std::map<int32_t, ItemComponentGroup>& GetComponentGroups() const { return m_componentGroups; }
    const std::map<int32_t, SoulData>& GetSouls() const { return m_souls; }
    const std::map<CodeLevel, DefaultModData>& GetDefaultMods() const { return m_defaultMods; }
    const std::map<int32_t, PublicDropItemData>& GetPublicDrops() const { return m_publicDrops; }
    const std::map<int32_t, MapObjectData>& GetMapObjects() const { return m_mapObjects; }
    const std::map<int32_t, MapEnemyData>& GetMapEnemies() const { return m_mapEnemies; }
    const std::map<int32_t, MapAutoObjData>& GetMapAutoObjs() const { return m_mapAutoObjs; }
    const std::map<int32_t, MapNPCData>& GetMapNPCs() const { return m_mapNPCs; }
    const std::map<int32_t, MapEnemyLairData>& GetMapLairs() const { return m_mapLairs; }
    const std::map<CodeLevel, EquipSkillData>& GetEquipSkills() const { return m_equipSkills; }

private:
    friend class CGameDataTableLoader;

    void CreateRoleStateSprites();

    int32_t m_nextItemId = 0;
    std::map<int32_t, ItemData> m_itemBases;
    std::map<int32_t, ItemData> m_itemInstances;
    std::unordered_set<int32_t> m_madeForScript;
    std::map<CodeLevel, SkillData> m_skills;
    std::map<int32_t, AttackSetData> m_attackSets;
    std::map<CodeLevel, RoleData> m_roles;
    std::map<CodeLevel, ShopData> m_shops;
    std::map<CodeLevel, PrescriptionData> m_prescriptions;
    std::map<int32_t, ItemComponentData> m_itemComponents;
    std::map<int32_t, ItemComponentGroup> m_componentGroups;
    std::map<int32_t, SoulData> m_souls;
    std::map<CodeLevel, DefaultModData> m_defaultMods;
    std::map<int32_t, PublicDropItemData> m_publicDrops;
    std::map<int32_t, MapObjectData> m_mapObjects;
    std::map<int32_t, MapEnemyData> m_mapEnemies;
    std::map<int32_t, MapAutoObjData> m_mapAutoObjs;
    std::map<int32_t, MapNPCData> m_mapNPCs;
    std::map<int32_t, MapEnemyLairData> m_mapLairs;
    std::map<CodeLevel, EquipSkillData> m_equipSkills;
    MapIndex<MapEnemyData> m_mapEnemyIndex;
    MapIndex<MapAutoObjData> m_mapAutoObjIndex;
    MapIndex<MapNPCData> m_mapNPCIndex;
    MapIndex<MapEnemyLairData> m_mapLairIndex;
    std::unique_ptr<CItemInfoBoard> m_infoBoard;
    std::array<std::shared_ptr<CSpriteAnim>, kRoleStateCount> m_roleStateSprites;

    std::vector<std::string> m_loadReport;
};
