// Reads the game-data files into a CGameDataManager.
//
// The thirteen table files and the shop XML are read in a fixed order, then
// the four map spawn tables; each file is named by a key of the resource
// registry and read through the pack file system. Rows are written through
// their key: a record is created with its defaults when absent, a later row
// of the same key overwrites the fields it carries, replaces the integer
// lists it carries and appends its effect cells.
//
// A file that cannot be read (or whose key the registry lacks) ends the
// load; the tables read so far stay. The four spawn files are read into new
// tables, which replace the old ones together with their per-map indexes
// only when all four were read: a missing one leaves every spawn table and
// index as it was, so that no index points at a replaced row. Problems inside a file (short rows,
// malformed numbers, indexes out of range, codes no table defines) never
// stop the load: the row is read by the table rules and the problem goes
// to the report with its file, row and column.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/data/MapSpawnData.h"
#include "game/data/TableRowReader.h"

class CConfigFile;
class CGameDataManager;
class CTextTableReader;

class CGameDataTableLoader {
public:
    CGameDataTableLoader(CGameDataManager& manager, const CConfigFile& registry);

    // The thirteen files of the tables in their load order.
    bool LoadTables();
    // The four spawn files, then the per-map indexes.
    bool LoadMapSpawnTables();
    // Reports every code that a loaded row names and no loaded table defines.
    void CheckReferences();
    const CLoadReport& GetReport() const { return m_report; }

    // One file each, from a table already opened (tests give text directly).
    void ReadRoleTable(CTextTableReader& table);
    void ReadItemTable(CTextTableReader& table);
    void ReadItemEffectTable(CTextTableReader& table);
    void ReadPublicDropTable(CTextTableReader& table);
    void ReadSkillTable(CTextTableReader& table);
    void ReadAttackSetTable(CTextTableReader& table);
    // False when the text is not an XML document with a root element.
    bool ReadShopXml(const std::string& text, const std::string& path);
    void ReadPrescriptionTable(CTextTableReader& table);
    void ReadItemComponentTable(CTextTableReader& table);
    void ReadSoulTable(CTextTableReader& table);
    void ReadDefaultModTable(CTextTableReader& table);
    void ReadMapObjectTable(CTextTableReader& table);
    void ReadEquipSkillTable(CTextTableReader& table);
    // The spawn readers replace their table, and its per-map index, with
    // the rows read.
    void ReadMapEnemyTable(CTextTableReader& table);
    void ReadMapAutoObjTable(CTextTableReader& table);
    void ReadMapNPCTable(CTextTableReader& table);
    void ReadMapLairTable(CTextTableReader& table);

private:
    enum class RefKind { Item, Skill, Role, MapObject, EquipSkill };
    struct PendingRef {
        RefKind kind;
        int32_t code;
        std::string where;
    };

    bool OpenTable(const char* key, CTextTableReader& table);
    void ReadMapEnemyRows(CTextTableReader& table, std::map<int32_t, MapEnemyData>& rows);
    void ReadMapAutoObjRows(CTextTableReader& table, std::map<int32_t, MapAutoObjData>& rows);
    void ReadMapNPCRows(CTextTableReader& table, std::map<int32_t, MapNPCData>& rows);
    void ReadMapLairRows(CTextTableReader& table, std::map<int32_t, MapEnemyLairData>& rows);
    void RebuildMapIndexes();
    void Expect(RefKind kind, int32_t code, std::string where);

    CGameDataManager& m_manager;
    const CConfigFile& m_registry;
    CLoadReport m_report;
    std::vector<PendingRef> m_refs;
};
