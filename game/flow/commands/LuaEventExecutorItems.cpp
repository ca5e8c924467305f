// The script commands of items and shops: new item instances and restocked
// shops. Without the game data they answer -1 and do nothing.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <string>
#include <unordered_set>

#include "game/data/GameDataManager.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"

namespace {

// The game data, when it has room for one more item instance.
CGameDataManager* DataWithRoom(const char* command)
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return nullptr;
    return CommandSupport::HasRoom(command, data->ItemInstancesFull(),
                                   "the game holds at most " + std::to_string(CGameDataManager::kMostItemInstances) +
                                       " items")
               ? data
               : nullptr;
}

// The new instance is the script's, by its id, until the script gives it.
int32_t MadeForScript(CGameDataManager& data, int32_t item)
{
    if (item >= 0) data.MarkMadeForScript(item);
    return item;
}

int32_t CreateItem(CLuaEventExecutor*, int32_t baseCode)
{
    CGameDataManager* data = DataWithRoom("CreateItem");
    return data ? MadeForScript(*data, data->CreateItem(baseCode, UniformRoll(), UniformRoll())) : -1;
}

// Each roll limited to its per-cent slice of the range it rolls over.
int32_t CreateItemWithRage(CLuaEventExecutor*, int32_t baseCode, int32_t valueMin, int32_t valueMax, int32_t oddsMin,
                           int32_t oddsMax)
{
    CGameDataManager* data = DataWithRoom("CreateItemWithRage");
    return data ? MadeForScript(*data, data->CreateItem(baseCode, PercentRangeRoll(valueMin, valueMax),
                                                        PercentRangeRoll(oddsMin, oddsMax)))
                : -1;
}

void ReloadShop(CLuaEventExecutor*, int32_t shopCode)
{
    if (CGameDataManager* data = CGameDataManager::GetSingletonPtr()) data->ReloadShop(shopCode);
}

} // namespace

void CLuaEventExecutor::CollectKeptItems(std::unordered_set<int32_t>& held) const
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return;
    for (const int32_t value : SavedVariableValues())
        if (data->IsMadeForScript(value)) held.insert(value);
}

ExecutorClass& AddItemCommands(ExecutorClass& commands)
{
    return commands.def<&CreateItem>("CreateItem")
        .def<&CreateItemWithRage>("CreateItemWithRage")
        .def<&ReloadShop>("ReloadShop");
}
