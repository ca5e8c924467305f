// Feeds arbitrary bytes to the readers of archives, settings files, text
// tables and the string and text-style tables, and to the game-data table
// loaders with the four map spawn tables. The first byte chooses the
// reader; the rest is the file. Nothing may be read or written out of
// bounds, no buffer may exceed the pack file system's size limit, and what
// fails must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/text/TextTable.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameDataTableLoader.h"
#include "platform/ZipArchive.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzScratchFile.h"

namespace {

// Every entry of the archive, read whole and in pieces.
void ReadArchive(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratchFile(".pak", data, size);
    CPackFileSystem fs;
    fs.SetSizeLimit(1u << 22);
    fs.SetArchivePassword("FuzzPassword16ch");
    if (!fs.AddArchive(path)) {
        FuzzCheck(!fs.GetLastError().empty());
        return;
    }
    CZipArchive zip;
    try {
        zip.Open(path);
    } catch (const CZipException&) {
        return;
    }
    const uint32_t count = std::min<uint32_t>(zip.GetCount(), 64);
    for (uint32_t i = 0; i < count; ++i) {
        CZipFileHeader header;
        if (!zip.GetFileInfo(static_cast<uint16_t>(i), header) || header.name.empty()) continue;
        const std::string name = "../" + header.name;
        std::string whole;
        if (fs.ReadWholeFile(name, whole))
            FuzzCheck(whole.size() <= fs.GetSizeLimit());
        else
            FuzzCheck(!fs.GetLastError().empty());
        const int32_t handle = fs.Open(name, "rb");
        if (handle < 0) continue;
        char buffer[64];
        int32_t total = 0;
        for (int32_t got; (got = fs.Read(handle, buffer, sizeof(buffer))) > 0;) total += got;
        FuzzCheck(total == fs.GetSize(handle));
        fs.Seek(handle, 0, 2);
        FuzzCheck(fs.Read(handle, buffer, 1) == 0);
        fs.Close(handle);
    }
}

void ReadTableRows(const std::string& text)
{
    CTextTableReader table;
    table.OpenFromString(text);
    std::string column;
    while (table.ReadRow()) {
        FuzzCheck(table.GetColumnCount() >= 0);
        for (int i = 0; i < table.GetColumnCount(); ++i) FuzzCheck(table.GetColumn(i, column) && !column.empty());
        FuzzCheck(table.GetLine().size() < CTextTableReader::kLineBufferSize);
    }
}

using Reader = void (CGameDataTableLoader::*)(CTextTableReader&);
const Reader kGameDataReaders[] = {
    &CGameDataTableLoader::ReadRoleTable,         &CGameDataTableLoader::ReadItemTable,
    &CGameDataTableLoader::ReadItemEffectTable,   &CGameDataTableLoader::ReadPublicDropTable,
    &CGameDataTableLoader::ReadSkillTable,        &CGameDataTableLoader::ReadAttackSetTable,
    &CGameDataTableLoader::ReadPrescriptionTable, &CGameDataTableLoader::ReadItemComponentTable,
    &CGameDataTableLoader::ReadSoulTable,         &CGameDataTableLoader::ReadDefaultModTable,
    &CGameDataTableLoader::ReadMapObjectTable,    &CGameDataTableLoader::ReadEquipSkillTable,
    &CGameDataTableLoader::ReadMapEnemyTable,     &CGameDataTableLoader::ReadMapAutoObjTable,
    &CGameDataTableLoader::ReadMapNPCTable,       &CGameDataTableLoader::ReadMapLairTable,
};
constexpr size_t kGameDataReaderCount = sizeof(kGameDataReaders) / sizeof(kGameDataReaders[0]);

void ReadGameDataTable(size_t which, const std::string& text)
{
    CConfigFile registry;
    CGameDataManager manager;
    CGameDataTableLoader loader(manager, registry);
    CTextTableReader table;
    table.OpenFromString(text);
    (loader.*kGameDataReaders[which])(table);
    loader.CheckReferences();
    // Lookups at the ends of the level range end at once.
    int32_t level = INT32_MAX;
    manager.FindRoleData(1, level);
    level = INT32_MIN;
    manager.FindRoleData(1, level);
    manager.FindSkillData(1, INT32_MAX);
    manager.FindPrescription(1, INT32_MAX);
    manager.FindEquipSkillData(1, INT32_MAX);
    // A spawn table's per-map index points at its own rows, on their map.
    auto indexKeepsRows = [&manager](auto& index, auto find) {
        for (const auto& entry : index)
            FuzzCheck(entry.second.second == (manager.*find)(entry.second.first) &&
                      entry.second.second->mapId == entry.first);
    };
    indexKeepsRows(manager.GetMapAutoEnemyTable(), &CGameDataManager::FindMapEnemyData);
    indexKeepsRows(manager.GetMapAutoObjTable(), &CGameDataManager::FindMapAutoObjData);
    indexKeepsRows(manager.GetMapAutoNPCTable(), &CGameDataManager::FindMapNPCData);
    indexKeepsRows(manager.GetMapAutoBornPosTable(), &CGameDataManager::FindMapEnemyLairData);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    const std::string text(reinterpret_cast<const char*>(file), fileSize);
    const size_t choice = data[0] % (4 + kGameDataReaderCount);
    if (choice == 3) {
        // String table and text styles from one text: styles name strings.
        CTextTable strings;
        CTextTableReader rows;
        rows.OpenFromString(text);
        strings.ReadStrings(rows);
        rows.OpenFromString(text);
        strings.ReadStyles(rows);
        for (int32_t id : {0, 1, -1, INT32_MAX}) strings.GetStyleString(id);
    } else if (choice == 0) {
        ReadArchive(file, fileSize);
    } else if (choice == 1) {
        CConfigFile config;
        config.LoadFromString(text, true);
    } else if (choice == 2) {
        ReadTableRows(text);
    } else {
        ReadGameDataTable(choice - 4, text);
    }
    return 0;
}
