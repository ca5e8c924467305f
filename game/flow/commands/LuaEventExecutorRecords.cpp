// The commands of the play clock and the cross-game records (game
// records by name, name titles and monsters seen). Without the records
// they do nothing and answer 0 or false.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include "game/flow/records/CollectionData.h"
#include "game/flow/records/SaveManager.h"

namespace {

// Passes script calls on to the collection data, and to the save manager for the play time. Record
// names arrive from Lua as C strings that may be null, so the three commands that take one send it
// through NameOf first. The clock and game record commands are members of CLuaEventExecutor, while
// those for titles and monsters are local functions; AddRecordCommands registers both kinds side
// by side.
const char* NameOf(const char* name) { return name ? name : ""; }

void AddNameTitleRecord(CLuaEventExecutor*, int32_t titleId)
{
    if (CCollectionData* records = GetCollectionData()) records->AddNameTitleRecord(titleId);
}

bool HasNameTitleRecord(CLuaEventExecutor*, int32_t titleId)
{
    const CCollectionData* records = GetCollectionData();
    return records && records->HasNameTitleRecord(titleId);
}

void AddMonsterRecord(CLuaEventExecutor*, int32_t monsterCode)
{
    if (CCollectionData* records = GetCollectionData()) records->AddMonsterRecord(monsterCode);
}

bool HasMonsterRecord(CLuaEventExecutor*, int32_t monsterCode)
{
    const CCollectionData* records = GetCollectionData();
    return records && records->HasMonsterRecord(monsterCode);
}

} // namespace

int32_t CLuaEventExecutor::GetTotalGameTime() const
{
    const CSaveManager* saves = GetSaveManager();
    // The play time is in seconds and is kept by the save manager, so it is available even without
    // collection data.
    return saves ? saves->GetPlaySeconds() : 0;
}

int32_t CLuaEventExecutor::GetGameRecord(const char* name) const
{
    const CCollectionData* records = GetCollectionData();
    return records ? records->GetGameRecord(NameOf(name)) : 0;
}

void CLuaEventExecutor::AddOneToGameRecord(const char* name)
{
    // NameOf swaps a null pointer for a valid C string, so the records are not handed a null name.
    if (CCollectionData* records = GetCollectionData()) records->AddOneToGameRecord(NameOf(name));
}

void CLuaEventExecutor::SetGameRecord(const char* name, int32_t value)
{
    if (CCollectionData* records = GetCollectionData()) records->SetGameRecord(NameOf(name), value);
}

void CLuaEventExecutor::SaveEternalRecord()
{
    // None of the commands above calls this; a script that wants the records saved at a given
    // moment asks for it.
    if (CCollectionData* records = GetCollectionData()) records->SaveEternalRecord();
}

ExecutorClass& AddRecordCommands(ExecutorClass& commands)
{
    // Members bind directly; the local functions take the executor as an unused first parameter so
    // that they can be bound as methods too.
    return commands.def<&CLuaEventExecutor::GetTotalGameTime>("GetTotalGameTime")
        .def<&CLuaEventExecutor::GetGameRecord>("GetGameRecord")
        .def<&CLuaEventExecutor::AddOneToGameRecord>("AddOneToGameRecord")
        .def<&CLuaEventExecutor::SetGameRecord>("SetGameRecord")
        .def<&CLuaEventExecutor::SaveEternalRecord>("SaveEternalRecord")
        .def<&AddNameTitleRecord>("AddNameTitleRecord")
        .def<&HasNameTitleRecord>("HasNameTitleRecord")
        .def<&AddMonsterRecord>("AddMonsterRecord")
        .def<&HasMonsterRecord>("HasMonsterRecord");
}
