/*
 * Holds the collected name titles, the collected monster pictures and the named counters in memory
 * and mirrors them in one records file. Construction reads the list tables and then the file. A
 * new title or picture is stored, announced through the notice sink and written at once, while a
 * changed counter stays in memory until the next SaveEternalRecord. New entries are refused when
 * the file has no slot left for them. Failed writes are logged once for a cause and then counted,
 * and the counts are logged when a write succeeds or the object is destroyed.
 */
#include "game/flow/records/CollectionData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/text/SafeFormat.h"
#include "game/flow/records/EternalRecord.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/config/GameConfig.h"
#include "platform/Path.h"
#include "platform/SafeFile.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

namespace {

CCollectionData* g_collectionData = nullptr;

constexpr const char* kSaveFolder = "../Save";

// Cuts a name to the bytes the file can store, so that a key in memory equals the one read back
// later. Names that agree in those bytes are one record: with a limit of 8, "gameEndCount" would
// be kept as "gameEndC".
std::string RecordKey(const std::string& name) { return name.substr(0, EternalRecord::kNameBytes); }

std::string Lookup(const std::map<int32_t, std::string>& table, int32_t id)
{
    const auto found = table.find(id);
    return found == table.end() ? std::string() : found->second;
}

// One list table: ids in file order, column 1 and column 2 texts where given.
// False when the table does not open.
bool ReadList(const char* key, std::vector<int32_t>& ids, std::map<int32_t, std::string>& column1,
              std::map<int32_t, std::string>& column2)
{
    const CGameConfig* config = GetGameConfig();
    std::string file;
    if (!config || !config->GetResourceFile().GetStringTo(key, file)) return false;
    CTextTableReader table;
    if (!table.Open(file)) return false;
    while (table.ReadRow()) {
        if (table.GetColumnCount() == 0) continue;
        std::string text;
        table.GetColumn(0, text);
        const int32_t id = static_cast<int32_t>(std::atoi(text.c_str()));
        // An id without this column gets no map entry, and AddMonsterRecord relies on that to
        // refuse pictures that have no name. For an id listed twice the later text wins, while the
        // id list keeps both.
        if (table.GetColumn(1, text)) column1[id] = text;
        if (table.GetColumn(2, text)) column2[id] = text;
        ids.push_back(id);
    }
    return true;
}

} // namespace

CCollectionData* GetCollectionData() { return g_collectionData; }

CCollectionData::CCollectionData()
{
    g_collectionData = this;
    LoadLists();
    LoadEternalRecord();
}

CCollectionData::~CCollectionData()
{
    EndFailures("the program ended");
    // If a newer object has taken over the global pointer, it is left alone.
    if (g_collectionData == this) g_collectionData = nullptr;
}

void CCollectionData::LoadLists()
{
    // A missing title table stops here: the eternal file is read all the same.
    if (!ReadList("NameTitleListFile", m_titleIds, m_titleTexts, m_titleNames)) return;
    // The column order differs between the tables: titles have the text in column 1 and the name
    // in column 2, monsters the other way round.
    ReadList("MonsterPicFile", m_monsterIds, m_monsterNames, m_monsterTexts);
}

void CCollectionData::LoadEternalRecord()
{
    // What a killed write of the records left goes; none of this process
    // is under way while they load.
    const Sys::StaleTemporaries stale = Sys::RemoveStaleTemporaries(kRecordPath);
    if (stale.removed) LogLine("Removed %zu temporary files of records writes that did not end", stale.removed);
    if (stale.left)
        LogLine("%zu names of temporary files of records writes that did not end are no plain files; they stay",
                stale.left);
    std::FILE* file = Sys::OpenFile(kRecordPath, "rb");
    // No file means no records yet: everything stays empty and nothing is marked as damaged.
    if (!file) return;
    // One byte more than a record tells a too-long file from a whole one.
    std::vector<uint8_t> bytes(EternalRecord::kFileSize + 1);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    EternalRecord record;
    // A damaged file does not end the loading, and the loops below take over what could be read.
    // The flag makes the next save put the file aside before writing a new one.
    if (!ReadEternalRecord(bytes.data(), size, record)) {
        m_fileDamaged = true;
        LogLine("The records file %s is damaged (%u bytes); what it holds is read and the file is kept aside "
                "before it is next written",
                kRecordPath, static_cast<unsigned>(size));
    }
    for (int32_t i = 0; i < record.count; ++i) m_gameRecords[record.Name(static_cast<size_t>(i))] = record.values[static_cast<size_t>(i)];
    // Negative ids mark empty slots and are passed over.
    for (int32_t id : record.titleIds)
        if (id > -1) m_collectedTitles.insert(id);
    for (int32_t id : record.monsterIds)
        if (id > -1) m_collectedMonsters.insert(id);
}

// Builds the whole record anew from memory, so the file never depends on its earlier contents.
// Returns true only once the file is written; both failures go through WriteFailed, which tells
// the sink.
bool CCollectionData::SaveEternalRecord()
{
    EternalRecord record = EternalRecord::Empty();
    size_t slot = 0;
    for (int32_t id : m_collectedTitles) {
        if (slot == record.titleIds.size()) break;
        record.titleIds[slot++] = id;
    }
    slot = 0;
    for (int32_t id : m_collectedMonsters) {
        if (slot == record.monsterIds.size()) break;
        record.monsterIds[slot++] = id;
    }
    slot = 0;
    for (const auto& [name, value] : m_gameRecords) {
        if (slot == EternalRecord::kRecordSlots) break;
        // Copies at most kNameBytes and adds no terminator, so a name of the full length fills its
        // field to the last byte.
        name.copy(record.names[slot].data(), EternalRecord::kNameBytes);
        record.values[slot] = value;
        ++slot;
    }
    // The number of name and value pairs in use; loading reads only that many.
    record.count = static_cast<int32_t>(slot);

    if (m_fileDamaged) {
        m_damagedCopy = Sys::KeepFileAside(kRecordPath, "damaged");
        // An empty result counts as a failure only while the file still exists. If it is gone
        // there is nothing to preserve and the write goes on. After a failure the flag stays set,
        // so the next save tries again.
        if (m_damagedCopy.empty() && Sys::PathExists(kRecordPath)) {
            const int cause = errno;
            if (FirstFailureOf("kept aside", cause))
                LogLine("The damaged records file %s could not be kept aside (%s); it is not overwritten", kRecordPath,
                        std::strerror(cause));
            return WriteFailed(SaveFailureOf(cause));
        }
        // Cleared before the write below, so a failure there does not make the next save look for
        // a damaged file again.
        m_fileDamaged = false;
        if (!m_damagedCopy.empty()) LogLine("The damaged records file was kept as %s", m_damagedCopy.c_str());
    }
    Sys::MakeDirectory(kSaveFolder);
    std::string error;
    if (!Sys::WriteFileSafely(kRecordPath, WriteEternalRecord(record), &error)) {
        // Copied first, because the logging that follows may change errno.
        const int cause = errno;
        if (FirstFailureOf("written", cause))
            LogLine("The records file %s was not written (%s); the old file is kept", kRecordPath, error.c_str());
        return WriteFailed(SaveFailureOf(cause));
    }
    EndFailures("a write succeeded");
    m_lastWriteFailure = SaveFailure::None;
    return true;
}

// Tells whether a failure is new and should be logged. Five failures of one step with one error
// number give one true and four repeats, and EndFailures later reports "4 more times". The step is
// compared by its text, not by its pointer.
bool CCollectionData::FirstFailureOf(const char* step, int errorNumber)
{
    for (FailureCause& cause : m_failureCauses)
        if (std::strcmp(cause.step, step) == 0 && cause.errorNumber == errorNumber) {
            ++cause.repeats;
            return false;
        }
    if (m_failureCauses.size() < kFailureCausesKept) {
        m_failureCauses.push_back(FailureCause{step, errorNumber, 0});
        return true;
    }
    // Causes beyond the kept number share one counter. Its old value is tested, so only the first
    // of them is logged; after three, EndFailures reports the two that were not.
    return m_otherCauseFailures++ == 0;
}

void CCollectionData::EndFailures(const char* how)
{
    for (const FailureCause& cause : m_failureCauses)
        if (cause.repeats > 0)
            LogLine("The records file %s was not %s %lld more time%s for the same cause (%s) before %s", kRecordPath,
                    cause.step, static_cast<long long>(cause.repeats), cause.repeats == 1 ? "" : "s",
                    std::strerror(cause.errorNumber), how);
    if (m_otherCauseFailures > 1)
        LogLine("The records file %s failed %lld more times for further causes, not logged, before %s", kRecordPath,
                static_cast<long long>(m_otherCauseFailures - 1), how);
    m_failureCauses.clear();
    m_otherCauseFailures = 0;
}

// None is turned into Other, so a failed write can never be read as a success. The result is false
// in every case, which lets callers return it directly.
bool CCollectionData::WriteFailed(SaveFailure failure)
{
    m_lastWriteFailure = failure == SaveFailure::None ? SaveFailure::Other : failure;
    if (m_writeFailureSink) m_writeFailureSink(m_lastWriteFailure);
    return false;
}

// An unknown record reads as 0, the same as one stored with 0.
int32_t CCollectionData::GetGameRecord(const std::string& name) const
{
    const auto found = m_gameRecords.find(RecordKey(name));
    return found == m_gameRecords.end() ? 0 : found->second;
}

void CCollectionData::AddOneToGameRecord(const std::string& name)
{
    const std::string key = RecordKey(name);
    // A new record starts at 0 and is raised to 1 below. When the table is full SetGameRecord
    // refuses it, the search then finds nothing, and nothing is counted.
    if (!m_gameRecords.count(key)) SetGameRecord(key, 0);
    const auto found = m_gameRecords.find(key);
    // A record a script set to the largest value stays there.
    if (found != m_gameRecords.end() && found->second < std::numeric_limits<int32_t>::max()) found->second += 1;
}

void CCollectionData::SetGameRecord(const std::string& name, int32_t value)
{
    const std::string key = RecordKey(name);
    const auto found = m_gameRecords.find(key);
    if (found != m_gameRecords.end()) {
        found->second = value;
        return;
    }
    // Only new names are refused; a record that already exists can still change when the table is
    // full.
    if (m_gameRecords.size() >= EternalRecord::kRecordSlots) {
        if (FirstRefusal(kRecordsFull))
            LogLine("The game records are full (%u); the record %s is not kept, nor any other new one",
                    static_cast<unsigned>(EternalRecord::kRecordSlots), key.c_str());
        return;
    }
    m_gameRecords.emplace(key, value);
}

// Keeps one bit for each kind, so a full titles table does not silence the message about full
// monster pictures. A kind of value 2 uses the mask 4.
bool CCollectionData::FirstRefusal(Full kind)
{
    const uint32_t bit = 1u << kind;
    if (m_fullLogged & bit) return false;
    m_fullLogged |= bit;
    return true;
}

void CCollectionData::AddNameTitleRecord(int32_t id)
{
    // -1 marks an empty slot in the file: no title can be stored under it.
    if (id < 0 || m_collectedTitles.count(id)) return;
    if (m_collectedTitles.size() >= EternalRecord::kTitleSlots) {
        if (FirstRefusal(kTitlesFull))
            LogLine("The name-title records are full; title %d is not kept, nor any other new one", id);
        return;
    }
    // Inserted before the notice and the script call: a script that grants the same title again
    // from "GetTitle" finds it held and returns, instead of recursing.
    m_collectedTitles.insert(id);
    PostNotice(kTitleNoticeString, GetNameTitleName(id), GetNameTitleText(id), kTitleNoticeSound);
    if (CLuaScriptManager* scripts = GetLuaScriptManager())
        if (scripts->HasScript(ScriptSlot::kNameTitle)) scripts->CallVoid1A(ScriptSlot::kNameTitle, "GetTitle", id);
    // Written after the script call, so counters the script changed go into the same write.
    SaveEternalRecord();
}

bool CCollectionData::HasNameTitleRecord(int32_t id) const { return m_collectedTitles.count(id) != 0; }
std::string CCollectionData::GetNameTitleName(int32_t id) const { return Lookup(m_titleNames, id); }
std::string CCollectionData::GetNameTitleText(int32_t id) const { return Lookup(m_titleTexts, id); }

void CCollectionData::AddMonsterRecord(int32_t id)
{
    // Unlike a title, a picture must be named in the list table; when that table did not load, no
    // new picture is accepted.
    if (id < 0 || !m_monsterNames.count(id) || m_collectedMonsters.count(id)) return;
    if (m_collectedMonsters.size() >= EternalRecord::kMonsterSlots) {
        if (FirstRefusal(kMonstersFull))
            LogLine("The monster-picture records are full; picture %d is not kept, nor any other new one", id);
        return;
    }
    m_collectedMonsters.insert(id);
    LogLine("Collection: monster %d collected", id);
    PostNotice(kMonsterNoticeString, GetMonsterName(id), std::string(), kMonsterNoticeSound);
    SaveEternalRecord();
}

void CCollectionData::PostNotice(int32_t stringId, const std::string& name, const std::string& attached,
                                 int32_t sound) const
{
    if (!m_noticeSink) return;
    CGraphicsManager* graphics = GetGraphicsManager();
    // Without a graphics manager the notice is the bare name. With a format of "Found %s!" the
    // name "Bat" gives "Found Bat!".
    const std::string format = graphics ? graphics->GetString(stringId) : std::string("%s");
    // The format is data: it gets the name only where it asks for a text.
    char text[512];
    const FormatArg arg = MakeFormatArg(name);
    FormatChecked(text, sizeof text, format.c_str(), &arg, 1);
    m_noticeSink(text, attached, sound);
}

bool CCollectionData::HasMonsterRecord(int32_t id) const { return m_collectedMonsters.count(id) != 0; }
std::string CCollectionData::GetMonsterName(int32_t id) const { return Lookup(m_monsterNames, id); }
std::string CCollectionData::GetMonsterText(int32_t id) const { return Lookup(m_monsterTexts, id); }
