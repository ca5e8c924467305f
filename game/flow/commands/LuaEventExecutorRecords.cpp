// The commands of the play clock and the cross-game records.
#include "game/flow/commands/LuaEventExecutor.h"

#include "game/flow/records/CollectionData.h"
#include "game/flow/records/SaveManager.h"

namespace {
const char* NameOf(const char* name) { return name ? name : ""; }
} // namespace

int32_t CLuaEventExecutor::GetTotalGameTime() const
{
    const CSaveManager* saves = GetSaveManager();
    return saves ? saves->GetPlaySeconds() : 0;
}

int32_t CLuaEventExecutor::GetGameRecord(const char* name) const
{
    const CCollectionData* records = GetCollectionData();
    return records ? records->GetGameRecord(NameOf(name)) : 0;
}

void CLuaEventExecutor::AddOneToGameRecord(const char* name)
{
    if (CCollectionData* records = GetCollectionData()) records->AddOneToGameRecord(NameOf(name));
}

void CLuaEventExecutor::SetGameRecord(const char* name, int32_t value)
{
    if (CCollectionData* records = GetCollectionData()) records->SetGameRecord(NameOf(name), value);
}

void CLuaEventExecutor::SaveEternalRecord()
{
    if (CCollectionData* records = GetCollectionData()) records->SaveEternalRecord();
}
