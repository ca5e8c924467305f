/*
 * Fills the game-data manager's tables from tab-like row tables and one shop XML, both found
 * through keys of a resource registry. LoadTables opens the files in a fixed order and hands each
 * open table to a reader method, which writes straight into the manager's maps. LoadMapSpawnTables
 * reads the four spawn tables into local maps first, swaps them in together and then rebuilds the
 * per-map indexes that point into them. While rows are read, Expect queues codes that name records
 * of other tables; CheckReferences looks them up and so has to run after those tables are filled.
 * A missing key, an unreadable file or refused shop XML ends a load with false, while bad cells
 * only add lines to the shared report.
 */
#include "game/data/GameDataTableLoader.h"

#include <algorithm>
#include <climits>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/files/XmlText.h"
#include "tinyxml.h"
#include "game/data/GameDataManager.h"

namespace {

// Column names, as the table headers of the data files write them.
const char* const kRoleColumns[] = {
    "roleCode", "level", "str", "inner", "vit", "speed", "con", "nextLevelExp", "expValue",
    "skillPointValue", "moneyRange", "dropItems", "dropOdds", "roleCol13", "roleCol14", "roleCol15",
    "dropMode", "roleCol17", "blockTime", "skills"};
// The last name, "effect", stands for a column that may repeat: the reader treats the 12 names
// before it as fixed and reads each cell from index 12 on as one more effect. The default modifier
// and equipment skill lists end the same way.
const char* const kItemColumns[] = {
    "itemCode", "name", "mapMesh", "mapMeshScale", "partMesh", "itemClass", "classParams",
    "equipKind", "iconId", "price", "textId", "grade", "effect"};
// The positions here must match the literal indexes in ReadSkillTable, since names are used for
// reports and the cells are fetched by number. "skillEntry" is the repeating last column.
const char* const kSkillColumns[] = {
    "skillCode", "level", "name", "case", "skillParams", "MP", "type", "cooldown", "skillCol8",
    "skillCol9", "skillCol10", "skillCol11", "iconId", "skillCol13", "skillCol14", "skillCol15",
    "attackType", "skillCol17", "requireMOR", "skillCol19", "skillCol20", "skillEntry"};
const char* const kPrescriptionColumns[] = {
    "code", "level", "name", "prescCol3", "prescCol4", "valueRange", "oddsRange", "refine",
    "prescCol8", "prescCol9"};
// Only the first eight columns are required. A row may end there and describe no slot; "slot",
// "slotText" and the repeating "effect" come after them.
const char* const kSoulColumns[] = {
    "soulCode", "name", "roleCode", "soulCol3", "textId", "soulType", "soulCol6", "soulParams",
    "slot", "slotText", "effect"};
const char* const kDefaultModColumns[] = {
    "code", "level", "duration", "name", "strength", "stateSprite", "modFlag", "effectName",
    "effectValue", "effect"};
const char* const kMapObjectColumns[] = {
    "objectCode", "resourceName", "objKind", "objParams", "objScale", "objCol5", "objCol6",
    "objCol7", "flagBit0", "flagBit1", "objCol10", "objCol11", "objCol12"};
const char* const kEquipSkillColumns[] = {
    "code", "level", "name", "eqCol3", "eqCol4", "eqCol5", "eqCol6", "eqCol7", "eqCol8", "eqCol9",
    "eqCol10", "effect"};
// The four spawn tables share their first five columns, row id through position. ReadSpawnStart
// relies on this, so a column inserted among them has to go into all four tables and shift its
// indexes too.
const char* const kEnemyColumns[] = {
    "rowId", "mapId", "flagIndex", "flagRange", "position", "roleCode", "count", "levelRange",
    "spreadRadius", "enemyCol9", "aiCode"};
const char* const kAutoObjColumns[] = {
    "rowId", "mapId", "flagIndex", "flagRange", "position", "objectCode", "maxCreate", "autoCol7",
    "autoCol8", "objectParam", "autoCol10", "autoParams"};
const char* const kNPCColumns[] = {
    "rowId", "mapId", "flagIndex", "flagRange", "position", "roleCode", "facing", "hidden", "aiCode"};
const char* const kLairColumns[] = {
    "rowId", "mapId", "flagIndex", "flagRange", "position", "roleCode", "levelRange", "totalCount",
    "aliveLimit", "perRound", "intervalMs", "oddsPercent", "radius", "aiCode", "lairCol14"};

// Takes the length from the array's type, so it works on the name arrays above but not on the `c`
// pointers the readers use, which no longer carry a length.
template <size_t N>
constexpr int CountOf(const char* const (&)[N]) { return static_cast<int>(N); }

// One past the highest role-state sprite: ReadDefaultModTable accepts 0 to 23, plus -1 for none.
constexpr int kRoleStateSpriteCount = 24;

// A facing is one of eight directions, 0 to 7, or -1, which the readers' reports describe as
// random.
bool IsFacing(int32_t value) { return value >= -1 && value <= 7; }

// Reads the columns that enemies, map objects, NPCs and lairs have in common. It is a template
// because the four record types share field names here rather than a base that this code could
// use. The caller reads column 0 itself, since the row id is needed to find the record first.
template <typename Record>
void ReadSpawnStart(CTableRowReader& row, Record& record, const char* const* columns)
{
    row.Int(1, columns[1], record.mapId);
    row.Int(2, columns[2], record.flagIndex);
    // The last argument is true for ranges, here and for the level ranges of enemies and lairs,
    // and false for the position, whose two numbers are independent coordinates.
    row.Pair(3, columns[3], record.flagMin, record.flagMax, true);
    row.Pair(4, columns[4], record.posX, record.posY, false);
}

// Builds the lookup from map id to (row id, record pointer). The pointers aim at the nodes of
// `table`; a std::map keeps its nodes in place when others are inserted and when it is swapped,
// but an index must be rebuilt once its table holds different nodes.
template <typename Record>
void RebuildIndex(std::map<int32_t, Record>& table, CGameDataManager::MapIndex<Record>& index)
{
    // The old entries may point at records that have just been swapped out, so they are dropped
    // before new ones are added.
    index.clear();
    for (auto& entry : table) index.emplace(entry.second.mapId, std::make_pair(entry.first, &entry.second));
}

// The value of a tag of an item effect line: after `tag`, up to the
// terminator (or the end of the line). npos when the tag is missing.
size_t ReadTag(const std::string& line, size_t from, const char* tag, char terminator, std::string& value)
{
    // The search starts at `from` and only goes forward, which is what makes the order of the tags
    // in a line matter. For "ID:12 ITEMEFFECT:x" with tag "ID:" and a space as terminator, the tag
    // is at 0, the value starts at 3 and ends at 5, so the value is "12" and 5 is returned.
    size_t at = line.find(tag, from);
    if (at == std::string::npos) return std::string::npos;
    size_t start = at + std::char_traits<char>::length(tag);
    size_t end = line.find(terminator, start);
    value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Returns the terminator's own position, not the one after it. A value that runs to the end of
    // the line gives the line's size, which still counts as found; a search for a further tag from
    // there then fails.
    return end == std::string::npos ? line.size() : end;
}

} // namespace

CGameDataTableLoader::CGameDataTableLoader(CGameDataManager& manager, const CConfigFile& registry)
    : m_manager(manager), m_registry(registry)
{
}

// Queues a code for CheckReferences instead of looking it up now, because its table may be read
// later: roles name items and skills before either table is loaded. `where` is kept as text since
// the row it describes is gone by then.
void CGameDataTableLoader::Expect(RefKind kind, int32_t code, std::string where)
{
    // Zero is not skipped here. Callers whose columns use 0 for an empty place, such as the role
    // drop items, have to filter it out before calling.
    if (code < 0) return; // -1 names nothing
    m_refs.push_back(PendingRef{kind, code, std::move(where)});
}

// Goes from registry key to file path to open table. Both ways to fail are reported here with the
// key, so callers just return false.
bool CGameDataTableLoader::OpenTable(const char* key, CTextTableReader& table)
{
    const std::string* name = m_registry.GetString(key);
    if (!name) {
        m_report.Add(std::string("resource registry: no key \"") + key + "\"; the game-data load stops here");
        return false;
    }
    if (!table.Open(*name)) {
        m_report.Add("cannot read \"" + *name + "\" (registry key \"" + key + "\"): " + table.GetOpenError() +
                     "; the game-data load stops here");
        return false;
    }
    return true;
}

// Loads everything but the spawn tables and stops at the first file that cannot be opened or
// parsed. Tables read before that point stay in the manager, so a false result means partly filled
// data. It neither clears the manager's maps nor calls CheckReferences; both are left to the
// caller.
bool CGameDataTableLoader::LoadTables()
{
    using Reader = void (CGameDataTableLoader::*)(CTextTableReader&);
    // Pairs a registry key with the member function that reads its table, so one loop can do the
    // opening and the error exit for a whole list.
    struct TableFile {
        const char* key;
        Reader read;
    };
    // The item table has to come before the item effects: an effect line looks up its item base by
    // code, and with the order turned round each code would be reported as having no row and get a
    // default base.
    static const TableFile kBeforeShops[] = {
        {"RoleDataFile", &CGameDataTableLoader::ReadRoleTable},
        {"ItemDataFile", &CGameDataTableLoader::ReadItemTable},
        {"ItemEffectFile", &CGameDataTableLoader::ReadItemEffectTable},
        {"PublicDropItemFile", &CGameDataTableLoader::ReadPublicDropTable},
        {"SkillDataFile", &CGameDataTableLoader::ReadSkillTable},
        {"AttackSetDataFile", &CGameDataTableLoader::ReadAttackSetTable},
    };
    // These readers queue references or fill tables of their own, so they do not depend on each
    // other's order; the order still decides which missing file is reported first.
    static const TableFile kAfterShops[] = {
        {"PrescriptionDataFile", &CGameDataTableLoader::ReadPrescriptionTable},
        {"ItemComponentFile", &CGameDataTableLoader::ReadItemComponentTable},
        {"SoulDataFile", &CGameDataTableLoader::ReadSoulTable},
        {"DefaultModDataFile", &CGameDataTableLoader::ReadDefaultModTable},
        {"MapObjectDataFile", &CGameDataTableLoader::ReadMapObjectTable},
        {"EquipSkillDataFile", &CGameDataTableLoader::ReadEquipSkillTable},
    };

    // A new reader object for each file keeps row numbers and column state from one table out of
    // the next.
    for (const TableFile& file : kBeforeShops) {
        CTextTableReader table;
        if (!OpenTable(file.key, table)) return false;
        (this->*file.read)(table);
    }

    // The shops are the one XML file in the list, so they bypass OpenTable and are read whole into
    // memory before parsing.
    std::string shopPath;
    if (!m_registry.GetStringTo("ShopDataXML", shopPath)) {
        m_report.Add("resource registry: no key \"ShopDataXML\"; the game-data load stops here");
        return false;
    }
    CPackFileSystem* files = GetPackFileSystem();
    std::string xml;
    // The pack file system may be absent. The test for null comes first, and the report below
    // picks its reason in the same way, so GetLastError is not called on a null pointer.
    if (!files || !files->ReadWholeFile(shopPath, xml)) {
        m_report.Add("cannot read \"" + shopPath + "\" (registry key \"ShopDataXML\"): " +
                     (files ? files->GetLastError() : std::string("no pack file system")) +
                     "; the game-data load stops here");
        return false;
    }
    if (!ReadShopXml(xml, shopPath)) return false;

    for (const TableFile& file : kAfterShops) {
        CTextTableReader table;
        if (!OpenTable(file.key, table)) return false;
        (this->*file.read)(table);
    }
    return true;
}

// One row is one (role code, level) record. The map's operator[] makes the record with its
// defaults or returns the existing one, so a repeated key writes over the same record instead of
// adding a second.
void CGameDataTableLoader::ReadRoleTable(CTextTableReader& table)
{
    const char* const* c = kRoleColumns;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = 0, level = 0;
        row.Key(0, c[0], code);
        row.Key(1, c[1], level);
        RoleData& r = m_manager.m_roles[{code, level}];
        // Passes the name of the first missing column. With 5 cells the name is c[5], "speed"; the
        // min with 19 keeps the index inside the array when the row is complete or longer. The
        // other readers build this argument the same way.
        row.RequireColumns(CountOf(kRoleColumns), c[std::min(row.GetColumnCount(), 19)]);
        row.Int(2, c[2], r.str);
        row.Int(3, c[3], r.inner);
        row.Int(4, c[4], r.vit);
        row.Int(5, c[5], r.speed);
        row.Int(6, c[6], r.con);
        row.Int(7, c[7], r.nextLevelExp);
        row.Int(8, c[8], r.expValue);
        row.Int(9, c[9], r.skillPointValue);
        row.IntArray(10, c[10], r.moneyRange, 2);
        // A drop item of 0 is an empty place and is not queued, as Expect would let it through and
        // it would be looked up as an item.
        if (row.IntArray(11, c[11], r.dropItems, 10))
            for (int i = 0; i < 10; ++i)
                if (r.dropItems[i] > 0) Expect(RefKind::Item, r.dropItems[i], row.Where(11, c[11]));
        row.IntArray(12, c[12], r.dropOdds, 10);
        row.IntArray(13, c[13], r.roleCol13, 3);
        row.IntArray(14, c[14], r.roleCol14, 3);
        row.Int(15, c[15], r.roleCol15);
        row.Int(16, c[16], r.dropMode);
        row.Int(17, c[17], r.roleCol17);
        row.Int(18, c[18], r.blockTime);
        // The order of the list is kept, because the first skill is the role's default one.
        if (row.IntList(19, c[19], r.skills))
            for (int32_t skill : r.skills) Expect(RefKind::Skill, skill, row.Where(19, c[19]));
    }
}

// Reads the fixed item columns, then one effect from each remaining cell. Which list the effects
// go to depends on whether the item is equipment.
void CGameDataTableLoader::ReadItemTable(CTextTableReader& table)
{
    const char* const* c = kItemColumns;
    // Leaves out the trailing "effect" name, so a row without effects is still complete. The value
    // also serves as the index of that name and of the first effect cell.
    const int fixedColumns = CountOf(kItemColumns) - 1;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = 0;
        row.Key(0, c[0], code);
        ItemData& item = m_manager.m_itemBases[code];
        item.baseCode = code;
        row.RequireColumns(fixedColumns, c[std::min(row.GetColumnCount(), fixedColumns)]);
        row.Text(1, c[1], item.name);
        row.Text(2, c[2], item.mapMesh);
        row.Float(3, c[3], item.mapMeshScale);
        row.Text(4, c[4], item.partMesh);
        row.Int(5, c[5], item.itemClass);
        row.IntArray(6, c[6], item.classParams, 5);
        row.Int(7, c[7], item.equipKind);
        row.Int(8, c[8], item.iconId);
        row.Int(9, c[9], item.price);
        row.Int(10, c[10], item.textId);
        row.Int(11, c[11], item.grade);
        // A row with 14 cells has effects in columns 12 and 13; a row with 12 never enters the
        // loop. The report name stays c[12] for all of them because the name array has no entry
        // beyond it.
        for (int column = fixedColumns; column < row.GetColumnCount(); ++column) {
            CombatModifier cell;
            row.Effect(column, c[fixedColumns], cell);
            // The question is asked only now that the fixed columns are in the record. Equipment
            // keeps the plain type and four parameters as effect rows, while other items keep the
            // modifier itself.
            if (item.IsEquipment())
                item.effectRows.push_back(ItemEffectRow{cell.type, cell.param1, cell.param2, cell.param3, cell.param4});
            else
                item.modifiers.push_back(cell);
        }
    }
}

// Adds the effect and texture fields to item bases that ReadItemTable has already made. The lines
// are tagged text rather than columns, so this reader works on the raw line and not through
// CTableRowReader.
void CGameDataTableLoader::ReadItemEffectTable(CTextTableReader& table)
{
    struct Tag {
        const char* name;
        char terminator;
    };
    // The order is the order the tags must have in a line, and also the order of `values` below: 0
    // is the ID, 5 the texture scale and 6 the texture. The bracketed values may contain spaces
    // because they end at the bracket.
    static const Tag kTags[] = {
        {"ID:", ' '}, {"ITEMEFFECT:", ' '}, {"BINDEFFECT:", ' '}, {"BONE1:[", ']'},
        {"BONE2:[", ']'}, {"TEXTURESCALE:[", ']'}, {"TEXTURE:[", ']'},
    };
    constexpr int kTagCount = static_cast<int>(sizeof(kTags) / sizeof(kTags[0]));
    while (table.ReadRow()) {
        const std::string& line = table.GetLine();
        // Lines without an ID tag, such as headings or blank lines, are passed over without a
        // report.
        if (line.find("ID:") == std::string::npos) continue;
        std::string values[kTagCount];
        size_t at = 0;
        int missing = -1;
        // Each search goes on from where the last value ended, and the loop stops at the first tag
        // not found. That tag may be absent or may stand earlier in the line, hence the wording of
        // the report.
        for (int i = 0; i < kTagCount && missing < 0; ++i) {
            at = ReadTag(line, at, kTags[i].name, kTags[i].terminator, values[i]);
            if (at == std::string::npos) missing = i;
        }
        const std::string where = CLoadReport::Where(table.GetPath(), table.GetRowNumber(), -1, nullptr);
        if (missing >= 0) {
            m_report.Add(where + ": tag \"" + kTags[missing].name + "\" missing or out of order; the line is skipped");
            // Skipping happens before the item is touched, so a line with a missing tag changes no
            // field at all.
            continue;
        }
        bool whole = false;
        int32_t code = ParseLeadingInt(values[0], whole);
        if (!whole) m_report.Add(where + " (ID): \"" + values[0] + "\" is not a whole number; read as " + std::to_string(code));
        int32_t scale = ParseLeadingInt(values[5], whole);
        if (!whole)
            m_report.Add(where + " (TEXTURESCALE): \"" + values[5] + "\" is not a whole number; read as " +
                         std::to_string(scale));
        // The lookup uses find rather than operator[] so that a code without an item row can be
        // reported before a base is made for it.
        auto found = m_manager.m_itemBases.find(code);
        if (found == m_manager.m_itemBases.end()) {
            m_report.Add(where + " (ID): item code " + std::to_string(code) +
                         " has no row in the item table; an item base with default fields is made for it");
            found = m_manager.m_itemBases.emplace(code, ItemData()).first;
        }
        ItemData& item = found->second;
        item.itemEffect = values[1];
        item.bindEffect = values[2];
        item.bone1 = values[3];
        item.bone2 = values[4];
        // The file gives the scale in per cent: 150 becomes 1.5.
        item.textureScale = static_cast<float>(scale) / 100.0f;
        item.texture = values[6];
    }
}

// Reads lists of item codes with their odds. The two vectors are matched by position.
void CGameDataTableLoader::ReadPublicDropTable(CTextTableReader& table)
{
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = 0;
        row.Key(0, "dropListCode", code);
        PublicDropItemData& drop = m_manager.m_publicDrops[code];
        // Column 0 holds the key, so a row with one cell lacks the item codes first and a row with
        // two lacks the odds.
        row.RequireColumns(3, row.GetColumnCount() == 1 ? "itemCodes" : "odds");
        if (row.IntList(1, "itemCodes", drop.itemCodes))
            for (int32_t item : drop.itemCodes)
                if (item > 0) Expect(RefKind::Item, item, row.Where(1, "itemCodes"));
        row.IntList(2, "odds", drop.odds);
        // Missing odds are filled with 1 so that an index into the codes is also good for the
        // odds: three codes with the odds 50 give 50, 1, 1. Surplus odds are kept, so loops should
        // run over itemCodes.
        if (drop.odds.size() < drop.itemCodes.size()) drop.odds.resize(drop.itemCodes.size(), 1);
    }
}

// One row is one (skill code, level) record. The code is also stored in the record, while the
// level lives only in the key.
void CGameDataTableLoader::ReadSkillTable(CTextTableReader& table)
{
    const char* const* c = kSkillColumns;
    const int fixedColumns = CountOf(kSkillColumns) - 1;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = 0, level = 0;
        row.Key(0, c[0], code);
        row.Key(1, c[1], level);
        SkillData& s = m_manager.m_skills[{code, level}];
        s.code = code;
        row.RequireColumns(fixedColumns, c[std::min(row.GetColumnCount(), fixedColumns)]);
        row.Text(2, c[2], s.name);
        row.Int(3, c[3], s.skillCase);
        row.IntArray(4, c[4], s.skillParams, 5);
        row.Int(5, c[5], s.MP);
        row.Int(6, c[6], s.type);
        row.Int(7, c[7], s.cooldown);
        row.Int(8, c[8], s.skillCol8);
        row.Int(9, c[9], s.skillCol9);
        row.Int(10, c[10], s.skillCol10);
        row.Int(11, c[11], s.skillCol11);
        row.Int(12, c[12], s.iconId);
        row.IntArray(13, c[13], s.skillCol13, 5);
        row.IntArray(14, c[14], s.skillCol14, 5);
        row.Int(15, c[15], s.skillCol15);
        int32_t attackType = 0;
        // Goes through a local because the cell holds two facts. Bit 8 becomes attackTypeFlag and
        // is removed from the number: 11 gives the flag and attack type 3, while 3 gives attack
        // type 3 without setting the flag.
        if (row.Int(16, c[16], attackType)) {
            if (attackType & 8) {
                s.attackTypeFlag = true;
                attackType &= ~8;
            }
            s.attackType = attackType;
        }
        row.Int(17, c[17], s.skillCol17);
        row.Int(18, c[18], s.requireMOR);
        row.Int(19, c[19], s.skillCol19);
        row.Int(20, c[20], s.skillCol20);
        // Each cell from index 21 on becomes one entry, in column order.
        for (int column = fixedColumns; column < row.GetColumnCount(); ++column) {
            std::vector<int32_t> numbers = row.Numbers(column, c[fixedColumns]);
            // The limit of 7 is the size of SkillEntry::values and has to change with it. A longer
            // cell is reported and its first seven numbers are still used.
            if (numbers.size() > 7)
                row.Report(column, c[fixedColumns],
                           std::to_string(numbers.size()) + " numbers where at most 7 fit; the rest are ignored");
            SkillEntry entry;
            // A shorter cell leaves the remaining values at 0: with two numbers, values[2] to
            // values[6] stay 0.
            for (size_t i = 0; i < numbers.size() && i < 7; ++i) entry.values[i] = numbers[i];
            s.skillEntries.push_back(entry);
        }
    }
}

// The two lists are stored as read. Unlike the public drops, nothing here brings them to the same
// length, so a reader of attackParams has to check its size.
void CGameDataTableLoader::ReadAttackSetTable(CTextTableReader& table)
{
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = 0;
        row.Key(0, "code", code);
        AttackSetData& set = m_manager.m_attackSets[code];
        row.RequireColumns(3, row.GetColumnCount() == 1 ? "attackCodes" : "attackParams");
        row.IntList(1, "attackCodes", set.attackCodes);
        row.IntList(2, "attackParams", set.attackParams);
    }
}

// One row is one (code, level) recipe record; the two ranges are stored as per cents, just as they
// stand in the row.
void CGameDataTableLoader::ReadPrescriptionTable(CTextTableReader& table)
{
    const char* const* c = kPrescriptionColumns;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = -1, level = 0;
        row.Key(0, c[0], code);
        row.Key(1, c[1], level);
        PrescriptionData& p = m_manager.m_prescriptions[{code, level}];
        row.RequireColumns(CountOf(kPrescriptionColumns), c[std::min(row.GetColumnCount(), 9)]);
        row.Text(2, c[2], p.name);
        row.Int(3, c[3], p.prescCol3);
        row.Int(4, c[4], p.prescCol4);
        row.IntArray(5, c[5], p.valueRange, 2);
        row.IntArray(6, c[6], p.oddsRange, 2);
        int32_t refine = 0;
        // Only 1 means true. Any other number, 2 or -1 included, makes it false, and a cell that
        // could not be read leaves the field as it was.
        if (row.Int(7, c[7], refine)) p.refine = refine == 1;
        row.Int(8, c[8], p.prescCol8);
        row.Int(9, c[9], p.prescCol9);
    }
}

// The file mixes two kinds of row, told apart by the sign of the first cell. Zero or above is a
// component with its product and materials; below zero marks a group, whose code is in the second
// cell.
void CGameDataTableLoader::ReadItemComponentTable(CTextTableReader& table)
{
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t first = 0;
        row.Key(0, "componentCode", first);
        // In a group row the first cell is just the marker and its value is not stored. The branch
        // ends with continue, so the component map gets no record under a negative code.
        if (first < 0) {
            int32_t groupCode = 0;
            row.Key(1, "groupCode", groupCode);
            ItemComponentGroup& group = m_manager.m_componentGroups[groupCode];
            group.groupCode = groupCode;
            // The names apply to group rows only, since columns 1 onward mean something else in a
            // component row.
            static const char* const kGroupColumns[] = {"componentCode", "groupCode", "odds", "itemCodes"};
            row.RequireColumns(4, kGroupColumns[std::min(row.GetColumnCount(), 3)]);
            row.Int(2, "odds", group.odds);
            if (row.IntList(3, "itemCodes", group.itemCodes))
                for (int32_t item : group.itemCodes) Expect(RefKind::Item, item, row.Where(3, "itemCodes"));
            continue;
        }
        ItemComponentData& component = m_manager.m_itemComponents[first];
        row.RequireColumns(2, "productCode");
        if (row.Int(1, "productCode", component.productCode))
            Expect(RefKind::Item, component.productCode, row.Where(1, "productCode"));
        // The materials take the rest of the row, one "code,count" cell each.
        for (int column = 2; column < row.GetColumnCount(); ++column) {
            std::vector<int32_t> numbers = row.Numbers(column, "material");
            // A cell with any other amount of numbers is dropped alone; the materials before and
            // after it are still taken.
            if (numbers.size() != 2) {
                row.Report(column, "material", "\"" + row.Cell(column) +
                                                   "\" is not an item code and a count joined by a comma; the cell is skipped");
                continue;
            }
            component.materials.emplace_back(numbers[0], numbers[1]);
            Expect(RefKind::Item, numbers[0], row.Where(column, "material"));
        }
        // Pairs compare by first and then second, so (7,1), (3,2), (3,1) become (3,1), (3,2),
        // (7,1). Sorting the whole list also covers materials left by an earlier row with the same
        // code. Code that adds materials later has to sort again to keep this order.
        std::sort(component.materials.begin(), component.materials.end());
    }
}

// A soul may take several rows, each with the same code and a different slot. They meet in one
// record: the general columns are written again by each row, while a slot is filled only by the
// row that names it.
void CGameDataTableLoader::ReadSoulTable(CTextTableReader& table)
{
    const char* const* c = kSoulColumns;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = 0;
        row.Key(0, c[0], code);
        SoulData& soul = m_manager.m_souls[code];
        row.RequireColumns(8, c[std::min(row.GetColumnCount(), 7)]);
        row.Text(1, c[1], soul.name);
        row.Int(2, c[2], soul.roleCode);
        row.Int(3, c[3], soul.soulCol3);
        row.Int(4, c[4], soul.textId);
        row.Int(5, c[5], soul.soulType);
        row.Int(6, c[6], soul.soulCol6);
        row.IntArray(7, c[7], soul.soulParams, 5);
        int32_t slot = -1;
        row.Int(8, c[8], slot);
        // The check has to come before `slots[slot]`, which is a plain index. A slot of -1 is the
        // normal way to say that the row has no slot and is not reported; other values outside the
        // range are.
        if (slot < 0 || slot >= SoulData::kSlotCount) {
            if (slot != -1)
                row.Report(8, c[8], "slot " + std::to_string(slot) + " is outside 0-7; the rest of the row is ignored");
            continue;
        }
        SoulSlot& entry = soul.slots[slot];
        if (!row.Text(9, c[9], entry.text)) row.Report(9, c[9], "short row: the slot has no text");
        // Effects start at column 10, behind the slot's text, and are added to the slot rather
        // than replacing what it has.
        for (int column = 10; column < row.GetColumnCount(); ++column) {
            CombatModifier cell;
            row.Effect(column, c[10], cell);
            entry.modifiers.push_back(cell);
        }
    }
}

// One row is one (code, level) modifier set: fixed columns first, then one modifier per remaining
// cell.
void CGameDataTableLoader::ReadDefaultModTable(CTextTableReader& table)
{
    const char* const* c = kDefaultModColumns;
    const int fixedColumns = CountOf(kDefaultModColumns) - 1;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = -1, level = -1;
        row.Key(0, c[0], code);
        row.Key(1, c[1], level);
        DefaultModData& set = m_manager.m_defaultMods[{code, level}];
        row.RequireColumns(fixedColumns, c[std::min(row.GetColumnCount(), fixedColumns)]);
        row.Int(2, c[2], set.duration);
        row.TextOrNull(3, c[3], set.name);
        row.Int(4, c[4], set.strength);
        // Read into a local so that the record never holds an unchecked number. A sprite of 24 or
        // of -2 is reported and stored as -1, and one from -1 to 23 is stored as it is.
        int32_t sprite = set.stateSprite;
        if (row.Int(5, c[5], sprite)) {
            if (sprite < -1 || sprite >= kRoleStateSpriteCount) {
                row.Report(5, c[5], "role-state sprite " + std::to_string(sprite) + " is outside -1..23; read as -1 (none)");
                sprite = -1;
            }
            set.stateSprite = sprite;
        }
        row.Int(6, c[6], set.modFlag);
        // Uses Text where the set's name uses TextOrNull, because DefaultModData keeps the word
        // "null" as its own mark for no effect.
        row.Text(7, c[7], set.effectName);
        row.Float(8, c[8], set.effectValue);
        for (int column = fixedColumns; column < row.GetColumnCount(); ++column) {
            CombatModifier cell;
            row.Effect(column, c[fixedColumns], cell);
            set.modifiers.push_back(cell);
        }
    }
}

// One row is one map object. The two flag cells are packed into a single field, and the name-like
// columns accept "null" except objCol10, which is read as plain text.
void CGameDataTableLoader::ReadMapObjectTable(CTextTableReader& table)
{
    const char* const* c = kMapObjectColumns;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = 0;
        row.Key(0, c[0], code);
        MapObjectData& object = m_manager.m_mapObjects[code];
        row.RequireColumns(CountOf(kMapObjectColumns), c[std::min(row.GetColumnCount(), 12)]);
        row.TextOrNull(1, c[1], object.resourceName);
        row.Int(2, c[2], object.objKind);
        row.IntArray(3, c[3], object.objParams, 4);
        row.Float(4, c[4], object.objScale);
        row.Int(5, c[5], object.objCol5);
        row.Int(6, c[6], object.objCol6);
        row.IntArray(7, c[7], object.objCol7, 5);
        // Starts from zero because the bits below are only ever added. Cells 1 and 1 give 3, 0 and
        // 1 give 2, and a cell with a number other than 1 sets nothing.
        object.objFlags = 0;
        int32_t bit = 0;
        if (row.Int(8, c[8], bit) && bit == 1) object.objFlags |= 1;
        bit = 0;
        if (row.Int(9, c[9], bit) && bit == 1) object.objFlags |= 2;
        row.Text(10, c[10], object.objCol10);
        row.TextOrNull(11, c[11], object.objCol11);
        row.TextOrNull(12, c[12], object.objCol12);
    }
}

// One row is one (code, level) equipment skill. This is the only table here that refuses rows with
// a negative key.
void CGameDataTableLoader::ReadEquipSkillTable(CTextTableReader& table)
{
    const char* const* c = kEquipSkillColumns;
    const int fixedColumns = CountOf(kEquipSkillColumns) - 1;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t code = -1, level = -1;
        row.Key(0, c[0], code);
        row.Key(1, c[1], level);
        // The test stands before the operator[] lookup, which would otherwise create a record for
        // the refused key. When both numbers are negative the report names the code column.
        if (code < 0 || level < 0) {
            row.Report(code < 0 ? 0 : 1, code < 0 ? c[0] : c[1], "code or level below 0; the row is skipped");
            continue;
        }
        EquipSkillData& skill = m_manager.m_equipSkills[{code, level}];
        row.RequireColumns(fixedColumns, c[std::min(row.GetColumnCount(), fixedColumns)]);
        row.Text(2, c[2], skill.name);
        row.Int(3, c[3], skill.eqCol3);
        row.Int(4, c[4], skill.eqCol4);
        row.IntArray(5, c[5], skill.eqCol5, 5);
        row.Int(6, c[6], skill.eqCol6);
        row.Int(7, c[7], skill.eqCol7);
        row.Int(8, c[8], skill.eqCol8);
        row.Int(9, c[9], skill.eqCol9);
        row.Int(10, c[10], skill.eqCol10);
        for (int column = fixedColumns; column < row.GetColumnCount(); ++column) {
            CombatModifier cell;
            row.Effect(column, c[fixedColumns], cell);
            skill.modifiers.push_back(cell);
        }
    }
}

// Replaces all four spawn tables and their indexes, or returns false with the manager's tables and
// indexes untouched.
bool CGameDataTableLoader::LoadMapSpawnTables()
{
    // Read into new tables first: the per-map indexes point into the tables,
    // so tables and indexes are replaced together or not at all.
    std::map<int32_t, MapEnemyData> enemies;
    std::map<int32_t, MapAutoObjData> objects;
    std::map<int32_t, MapNPCData> characters;
    std::map<int32_t, MapEnemyLairData> lairs;
    // Generic in the row type, as each of the four readers fills a map of a different record. The
    // caller's local map is passed by reference and not the manager's.
    auto read = [this](const char* key, auto readRows, auto& rows) {
        CTextTableReader table;
        if (!OpenTable(key, table)) return false;
        (this->*readRows)(table, rows);
        return true;
    };
    // The || chain stops at the first table that cannot be opened, so at most one such failure is
    // reported per call.
    if (!read("MapEnemyDataFile", &CGameDataTableLoader::ReadMapEnemyRows, enemies) ||
        !read("MapAutoObjDataFile", &CGameDataTableLoader::ReadMapAutoObjRows, objects) ||
        !read("MapNPCDataFile", &CGameDataTableLoader::ReadMapNPCRows, characters) ||
        !read("MapEnemyLairFile", &CGameDataTableLoader::ReadMapLairRows, lairs))
        return false;
    // The swaps move the previous tables into the locals, where they live until the return. The
    // old indexes therefore still point at live records until RebuildMapIndexes replaces them.
    m_manager.m_mapEnemies.swap(enemies);
    m_manager.m_mapAutoObjs.swap(objects);
    m_manager.m_mapNPCs.swap(characters);
    m_manager.m_mapLairs.swap(lairs);
    RebuildMapIndexes();
    return true;
}

// Replaces the enemy table alone from an open reader. Rows go into a new map first, so old rows
// that are no longer in the file disappear, and the index is rebuilt while the old records are
// still held by `rows`.
void CGameDataTableLoader::ReadMapEnemyTable(CTextTableReader& table)
{
    std::map<int32_t, MapEnemyData> rows;
    ReadMapEnemyRows(table, rows);
    m_manager.m_mapEnemies.swap(rows);
    RebuildIndex(m_manager.m_mapEnemies, m_manager.m_mapEnemyIndex);
}

// Same steps as for the enemies: read apart, swap, then rebuild just this table's index.
void CGameDataTableLoader::ReadMapAutoObjTable(CTextTableReader& table)
{
    std::map<int32_t, MapAutoObjData> rows;
    ReadMapAutoObjRows(table, rows);
    m_manager.m_mapAutoObjs.swap(rows);
    RebuildIndex(m_manager.m_mapAutoObjs, m_manager.m_mapAutoObjIndex);
}

// Replaces the NPC table and its index; the other three spawn tables keep theirs.
void CGameDataTableLoader::ReadMapNPCTable(CTextTableReader& table)
{
    std::map<int32_t, MapNPCData> rows;
    ReadMapNPCRows(table, rows);
    m_manager.m_mapNPCs.swap(rows);
    RebuildIndex(m_manager.m_mapNPCs, m_manager.m_mapNPCIndex);
}

// Replaces the lair table and its index. The rebuild must follow the swap, or the index would list
// the old lairs.
void CGameDataTableLoader::ReadMapLairTable(CTextTableReader& table)
{
    std::map<int32_t, MapEnemyLairData> rows;
    ReadMapLairRows(table, rows);
    m_manager.m_mapLairs.swap(rows);
    RebuildIndex(m_manager.m_mapLairs, m_manager.m_mapLairIndex);
}

// Fills the map it is given and does not touch the manager's tables, which lets LoadMapSpawnTables
// and ReadMapEnemyTable share it.
void CGameDataTableLoader::ReadMapEnemyRows(CTextTableReader& table, std::map<int32_t, MapEnemyData>& rows)
{
    const char* const* c = kEnemyColumns;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t id = -1;
        row.Key(0, c[0], id);
        MapEnemyData& e = rows[id];
        row.RequireColumns(CountOf(kEnemyColumns), c[std::min(row.GetColumnCount(), 10)]);
        ReadSpawnStart(row, e, c);
        // The role is checked later by code alone: any level of it will do, since the level is
        // picked from a range.
        if (row.Int(5, c[5], e.roleCode)) Expect(RefKind::Role, e.roleCode, row.Where(5, c[5]));
        row.Int(6, c[6], e.count);
        row.Pair(7, c[7], e.levelMin, e.levelMax, true);
        row.Int(8, c[8], e.spreadRadius);
        row.Int(9, c[9], e.enemyCol9);
        row.Int(10, c[10], e.aiCode);
        // `remaining` does not come from the file. It starts at the full count and has to be set
        // after column 6 has been read.
        e.remaining = e.count;
    }
}

// Fills `rows` with map objects to create, one for each row id, and sets the fields that the file
// does not carry.
void CGameDataTableLoader::ReadMapAutoObjRows(CTextTableReader& table, std::map<int32_t, MapAutoObjData>& rows)
{
    const char* const* c = kAutoObjColumns;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t id = -1;
        row.Key(0, c[0], id);
        MapAutoObjData& o = rows[id];
        row.RequireColumns(CountOf(kAutoObjColumns), c[std::min(row.GetColumnCount(), 11)]);
        ReadSpawnStart(row, o, c);
        if (row.Int(5, c[5], o.objectCode)) Expect(RefKind::MapObject, o.objectCode, row.Where(5, c[5]));
        row.Int(6, c[6], o.maxCreate);
        row.Int(7, c[7], o.autoCol7);
        row.Int(8, c[8], o.autoCol8);
        // Begins with the record's own value and is stored only after the range check, so a facing
        // such as 8 is reported and becomes -1 without ever being in the record.
        int32_t facing = o.objectParam;
        if (row.Int(9, c[9], facing)) {
            if (!IsFacing(facing)) {
                row.Report(9, c[9], "facing " + std::to_string(facing) + " is outside -1..7; read as -1 (random)");
                facing = -1;
            }
            o.objectParam = facing;
        }
        row.Int(10, c[10], o.autoCol10);
        row.IntArray(11, c[11], o.autoParams, 5);
        // These three are starting values, not columns. autoCol7Copy takes the number just read,
        // so it has to follow the read of column 7.
        o.created = 0;
        o.autoCol7Copy = o.autoCol7;
        o.autoReserved = 0;
    }
}

// Fills `rows` with NPCs, one for each row id. There is no count to set up here, unlike in the
// enemy and lair rows.
void CGameDataTableLoader::ReadMapNPCRows(CTextTableReader& table, std::map<int32_t, MapNPCData>& rows)
{
    const char* const* c = kNPCColumns;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t id = -1;
        row.Key(0, c[0], id);
        MapNPCData& n = rows[id];
        row.RequireColumns(CountOf(kNPCColumns), c[std::min(row.GetColumnCount(), 8)]);
        ReadSpawnStart(row, n, c);
        row.Int(5, c[5], n.roleCode);
        // The same rule as for map objects: -1 to 7 is kept, anything else is reported and read as
        // -1.
        int32_t facing = n.facing;
        if (row.Int(6, c[6], facing)) {
            if (!IsFacing(facing)) {
                row.Report(6, c[6], "facing " + std::to_string(facing) + " is outside -1..7; read as -1 (random)");
                facing = -1;
            }
            n.facing = facing;
        }
        row.Int(7, c[7], n.hidden);
        row.Int(8, c[8], n.aiCode);
    }
}

// Fills `rows` with lairs, which have a total, a limit of living enemies and a number per round,
// each stored without being compared with the others.
void CGameDataTableLoader::ReadMapLairRows(CTextTableReader& table, std::map<int32_t, MapEnemyLairData>& rows)
{
    const char* const* c = kLairColumns;
    CTableRowReader row(table, m_report);
    while (row.Next()) {
        int32_t id = -1;
        row.Key(0, c[0], id);
        MapEnemyLairData& l = rows[id];
        row.RequireColumns(CountOf(kLairColumns), c[std::min(row.GetColumnCount(), 14)]);
        ReadSpawnStart(row, l, c);
        if (row.Int(5, c[5], l.roleCode)) Expect(RefKind::Role, l.roleCode, row.Where(5, c[5]));
        row.Pair(6, c[6], l.levelMin, l.levelMax, true);
        row.Int(7, c[7], l.totalCount);
        row.Int(8, c[8], l.aliveLimit);
        row.Int(9, c[9], l.perRound);
        row.Int(10, c[10], l.intervalMs);
        row.Int(11, c[11], l.oddsPercent);
        row.Int(12, c[12], l.radius);
        row.Int(13, c[13], l.aiCode);
        row.Int(14, c[14], l.lairCol14);
        // Starts the lair's counter at its total, after column 7 has been read.
        l.remaining = l.totalCount;
    }
}

// Needed after any step that replaces the records of all four tables. It reads no file and may be
// called again at no harm, since each index is cleared first.
void CGameDataTableLoader::RebuildMapIndexes()
{
    RebuildIndex(m_manager.m_mapEnemies, m_manager.m_mapEnemyIndex);
    RebuildIndex(m_manager.m_mapAutoObjs, m_manager.m_mapAutoObjIndex);
    RebuildIndex(m_manager.m_mapNPCs, m_manager.m_mapNPCIndex);
    RebuildIndex(m_manager.m_mapLairs, m_manager.m_mapLairIndex);
}

// Looks up the queued codes and reports those without a record. It changes no data: an unknown
// code stays in the record that names it, so code that uses it must still cope with a failed
// lookup.
void CGameDataTableLoader::CheckReferences()
{
    // Finds a code at any level in a table keyed by (code, level). The smallest possible level
    // makes lower_bound land on the code's first record. With the keys (4,9), (5,1), (6,0), code 5
    // lands on (5,1) and matches; without (5,1) it lands on (6,0), whose code differs.
    auto hasLevels = [](const auto& table, int32_t code) {
        auto it = table.lower_bound(std::make_pair(code, INT32_MIN));
        return it != table.end() && it->first.first == code;
    };
    for (const PendingRef& ref : m_refs) {
        bool known = false;
        const char* what = "";
        switch (ref.kind) {
        // Item bases made by ReadItemEffectTable count as known too, as they are in the same map.
        case RefKind::Item: known = m_manager.m_itemBases.count(ref.code) > 0; what = "item"; break;
        case RefKind::Skill: known = hasLevels(m_manager.m_skills, ref.code); what = "skill"; break;
        case RefKind::Role: known = hasLevels(m_manager.m_roles, ref.code); what = "role"; break;
        case RefKind::MapObject: known = m_manager.m_mapObjects.count(ref.code) > 0; what = "map object"; break;
        case RefKind::EquipSkill: known = hasLevels(m_manager.m_equipSkills, ref.code); what = "equipment skill"; break;
        }
        if (!known) m_report.Add(ref.where + ": unknown " + what + " code " + std::to_string(ref.code));
    }
    // Empties the queue so that a later load and check does not repeat these reports.
    m_refs.clear();
}

namespace {

// Reads an integer or float attribute; absent leaves `out` unchanged,
// malformed is reported with the element's place in the file.
class CXmlAttributeReader {
public:
    // Holds the path by reference, so the string has to outlive the reader; in ReadShopXml it is
    // the caller's argument.
    CXmlAttributeReader(CLoadReport& report, const std::string& path) : m_report(report), m_path(path) {}

    void Int(const TiXmlElement& element, const char* name, int32_t& out)
    {
        const char* text = element.Attribute(name);
        if (!text) return;
        bool whole = false;
        // `out` is written even when the text is malformed, and the report then says which value
        // was used. Only an absent attribute keeps the old value, which gives the record defaults
        // and the carried-over shop code their effect.
        out = ParseLeadingInt(text, whole);
        if (!whole) Report(element, name, std::string("\"") + text + "\" is not a whole number; read as " + std::to_string(out));
    }

    void Float(const TiXmlElement& element, const char* name, float& out)
    {
        const char* text = element.Attribute(name);
        if (!text) return;
        bool whole = false;
        out = ParseLeadingFloat(text, whole);
        if (!whole) Report(element, name, std::string("\"") + text + "\" is not a number; read as " + std::to_string(out));
    }

    // Names a place by path, row, column and a field such as "ShopItem itemCode". A null `name`
    // gives the element's name alone.
    std::string Where(const TiXmlElement& element, const char* name) const
    {
        std::string field = std::string(element.Value()) + (name ? std::string(" ") + name : std::string());
        return CLoadReport::Where(m_path, element.Row(), element.Column(), field.c_str());
    }

    void Report(const TiXmlElement& element, const char* name, const std::string& message)
    {
        m_report.Add(Where(element, name) + ": " + message);
    }

private:
    CLoadReport& m_report;
    const std::string& m_path;
};

} // namespace

// Turns the shop file into ShopData records: shops contain shelves and shelves contain items. The
// text is parsed whole before a shop is stored, so a file refused here leaves the manager's shops
// as they were.
bool CGameDataTableLoader::ReadShopXml(const std::string& text, const std::string& path)
{
    TiXmlDocument document;
    std::string refusal;
    if (!ParseXmlText(document, text, refusal)) {
        m_report.Add(path + ": " + refusal + "; the game-data load stops here");
        return false;
    }
    // A second check, for errors that the parser recorded in the document itself. Unlike a
    // refusal, these come with a row and a column.
    if (document.Error()) {
        m_report.Add(CLoadReport::Where(path, document.ErrorRow(), document.ErrorCol(), nullptr) + ": " +
                     document.ErrorDesc() + "; the game-data load stops here");
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        m_report.Add(path + ": no root element; the game-data load stops here");
        return false;
    }
    CXmlAttributeReader read(m_report, path);
    // The code and level carry over to the next element that leaves them out.
    int32_t shopCode = 0;
    // Declared outside the loop so that the values survive from one element to the next. After an
    // element with code 3 and level 1, one that gives only level 2 is stored under (3, 2). Before
    // a level is given it is -1.
    int32_t shopLevel = -1;
    for (const TiXmlElement* element = root->FirstChildElement("ShopData"); element;
         element = element->NextSiblingElement()) {
        ShopData shop;
        read.Int(*element, "shopCode", shopCode);
        read.Int(*element, "shopLevel", shopLevel);
        read.Float(*element, "shopBuyFactor", shop.buyFactor);
        read.Float(*element, "shopSellFactor", shop.sellFactor);
        for (const TiXmlElement* shelfElement = element->FirstChildElement("ShopShelf"); shelfElement;
             shelfElement = shelfElement->NextSiblingElement()) {
            ShopShelf shelf;
            // The type has to be read before the shelf's items, because it decides below which
            // table their codes are checked against.
            read.Int(*shelfElement, "itemType", shelf.itemType);
            read.Int(*shelfElement, "randValMin", shelf.randValMin);
            read.Int(*shelfElement, "randValMax", shelf.randValMax);
            read.Int(*shelfElement, "randOddsMin", shelf.randOddsMin);
            read.Int(*shelfElement, "randOddsMax", shelf.randOddsMax);
            for (const TiXmlElement* itemElement = shelfElement->FirstChildElement("ShopItem"); itemElement;
                 itemElement = itemElement->NextSiblingElement()) {
                ShopItem item;
                read.Int(*itemElement, "itemCode", item.itemCode);
                read.Int(*itemElement, "itemCount", item.itemCount);
                // A shop opens fully stocked; itemCount keeps the number that Restock goes back
                // to.
                item.stock = item.itemCount;
                // A shelf of equipment skills sells skills by their code.
                Expect(shelf.itemType == ShopShelf::kEquipSkillType ? RefKind::EquipSkill : RefKind::Item,
                       item.itemCode, read.Where(*itemElement, "itemCode"));
                shelf.items.push_back(item);
            }
            shop.shelves.push_back(std::move(shelf));
        }
        // Assignment replaces a shop already stored under the same code and level, shelves
        // included. This differs from the row tables, where a repeated key goes on writing into
        // the existing record.
        m_manager.m_shops[{shopCode, shopLevel}] = std::move(shop);
    }
    return true;
}
