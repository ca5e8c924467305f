// The script commands that reach the combat director. Roles go back to the
// scripts as role ids, -1 for none; without a director every command does
// nothing and answers -1 or 0.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/data/GameDataManager.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/roles/RoleKinds.h"

namespace {

// Fetched on each call and not kept, because there may be no director at the time. Each command
// tests the result before using it.
CCombatDirector* Director() { return CCombatDirector::GetSingletonPtr(); }

// Lets a director call that made no role pass straight through as -1, so the commands need no null
// test of their own on the role.
int32_t IdOf(const CActionRole* role) { return role ? role->GetId() : -1; }

const CGameDataManager* GameData() { return CGameDataManager::GetSingletonPtr(); }

// Every row of a spawn table from first to last, inclusive, ascending. Only
// the rows that exist are visited, so a range as wide as the integers costs
// what the table holds; the ids are taken first, as a row's step may add to
// the game.
template <class Table, class Op>
void ForRows(const Table& table, int32_t first, int32_t last, Op op)
{
    // A reversed range visits no row; the bounds are not swapped.
    if (first > last) return;
    std::vector<int32_t> rows;
    // With rows 3, 7 and 12 in the table, a range of 5 to 12 starts at 7 and collects 7 and 12.
    // The walk depends on the table being ordered by row id, since it stops at the first id past
    // the last.
    for (auto it = table.lower_bound(first); it != table.end() && it->first <= last; ++it) rows.push_back(it->first);
    for (int32_t row : rows) op(row);
}

int32_t AddNPC(CLuaEventExecutor*, int32_t code, int32_t x, int32_t y, int32_t direction)
{
    CCombatDirector* director = Director();
    // The position is tested before the director, so a bad coordinate is reported to the script
    // even when there is no director to add the role.
    if (!CommandSupport::OnMap("AddNPC", x, y)) return -1;
    return director ? IdOf(director->AddNPC(code, x, y, direction)) : -1;
}

int32_t AddEnemy(CLuaEventExecutor*, int32_t code, int32_t x, int32_t y, int32_t level)
{
    CCombatDirector* director = Director();
    if (!CommandSupport::OnMap("AddEnemy", x, y)) return -1;
    return director ? IdOf(director->AddEnemy(code, x, y, level, 0)) : -1;
}

int32_t AddAlly(CLuaEventExecutor*, int32_t code, int32_t x, int32_t y, int32_t level)
{
    CCombatDirector* director = Director();
    if (!CommandSupport::OnMap("AddAlly", x, y)) return -1;
    return director ? IdOf(director->AddAlly(code, x, y, level)) : -1;
}

// The first and the last enemy made, as a point of role ids ((-1, -1): none).
VyLib::IntPos AddEnemyGroup(CLuaEventExecutor*, int32_t code, int32_t level, int32_t levelSpread, int32_t x,
                            int32_t y, int32_t spread, int32_t count)
{
    CCombatDirector* director = Director();
    // Here the director is tested first, so without one a bad point or spread goes unreported. A
    // spread of 0 is accepted and a negative one is refused.
    if (!director || !CommandSupport::OnMap("AddEnemyGroup", x, y) ||
        !CommandSupport::InRange("AddEnemyGroup", "spread", spread, 0, CommandSupport::kMapCoordinateLimit))
        return VyLib::IntPos(-1, -1);
    // The level range in 64 bits: a script's spread may reach past the integers.
    auto clamp = [](int64_t value) {
        // Level 10 with a spread of 3 gives 7 to 13. Level 2147483647 with a spread of 1 would
        // give an upper end of 2147483648, which is held at 2147483647 instead of wrapping round
        // to a negative level.
        return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    const CCombatDirector::EnemyRange made =
        director->AddEnemyGroup(code, clamp(int64_t{level} - levelSpread), clamp(int64_t{level} + levelSpread), x, y,
                                spread, count);
    // Only the two ends of the group go back to the script. A null end becomes -1 through IdOf.
    return VyLib::IntPos(IdOf(made.first), IdOf(made.second));
}

void BindRoleAI(CLuaEventExecutor*, int32_t roleId, int32_t aiCode)
{
    if (CCombatDirector* director = Director()) director->BindRoleAI(roleId, aiCode);
}

int32_t AddBornPos(CLuaEventExecutor*, int32_t code, int32_t level, int32_t radius, int32_t x, int32_t y)
{
    CCombatDirector* director = Director();
    // The radius may go down to -1, one lower than the spread of AddEnemyGroup. Anything below
    // that is reported and answered with -1, the same value as for a missing director.
    if (!CommandSupport::OnMap("AddBornPos", x, y) ||
        !CommandSupport::InRange("AddBornPos", "radius", radius, -1, CommandSupport::kMapCoordinateLimit))
        return -1;
    // The script gives a single level, which fills both level arguments, so a spawn point made by
    // this command has no level spread.
    return director ? director->AddBornPos(code, level, level, radius, x, y, -1) : -1;
}

void SetBornPosParam(CLuaEventExecutor*, int32_t id, int32_t aliveLimit, int32_t intervalMs, int32_t oddsPercent,
                     int32_t perRound)
{
    // The second argument is fixed at 0; a script cannot choose it through this command.
    if (CCombatDirector* director = Director())
        director->SetBornPosParam(id, 0, aliveLimit, intervalMs, oddsPercent, perRound);
}

void SetBornPosStop(CLuaEventExecutor*, int32_t id, bool stop)
{
    if (CCombatDirector* director = Director()) director->SetBornPosStop(id, stop);
}

void SetBornPosAI(CLuaEventExecutor*, int32_t id, int32_t aiCode)
{
    if (CCombatDirector* director = Director()) director->SetBornPosAI(id, aiCode);
}

void RemoveBornPos(CLuaEventExecutor*, int32_t id)
{
    if (CCombatDirector* director = Director()) director->RemoveBornPos(id);
}

void ClearAllBornPos(CLuaEventExecutor*)
{
    if (CCombatDirector* director = Director()) director->ClearAllBornPos();
}

void Buff(CLuaEventExecutor*, int32_t roleId, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3,
          int32_t p4)
{
    if (CCombatDirector* director = Director()) director->Buff(roleId, duration, type, p1, p2, p3, p4);
}

void MassBuff(CLuaEventExecutor*, int32_t code, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3,
              int32_t p4)
{
    if (CCombatDirector* director = Director()) director->MassBuff(code, duration, type, p1, p2, p3, p4);
}

// Gives null without game data or when the lookup finds no row for the code and level pair. Both
// default-buff commands test for that and then do nothing, without reporting it to the script.
const DefaultModData* FindSet(int32_t setCode, int32_t setLevel)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data ? data->FindDefaultModData(setCode, setLevel) : nullptr;
}

void DefaultBuff(CLuaEventExecutor*, int32_t roleId, int32_t setCode, int32_t setLevel)
{
    CCombatDirector* director = Director();
    const DefaultModData* set = FindSet(setCode, setLevel);
    // The duration comes from the set's row and not from the script. Code 12 at level 3 with a row
    // duration of 5000 becomes Buff(roleId, 5000, 9, 12, 3, 0, 0): type 9 carries the set's code
    // and level in the first two parameters.
    if (director && set) director->Buff(roleId, set->duration, 9, setCode, setLevel, 0, 0);
}

void MassDefaultBuff(CLuaEventExecutor*, int32_t code, int32_t setCode, int32_t setLevel)
{
    CCombatDirector* director = Director();
    const DefaultModData* set = FindSet(setCode, setLevel);
    // The same type 9 call with the same parameter layout as DefaultBuff, so a change to one has
    // to be made in the other too.
    if (director && set) director->MassBuff(code, set->duration, 9, setCode, setLevel, 0, 0);
}

void AddAutoNPC(CLuaEventExecutor*, int32_t first, int32_t last, bool ignoreCondition)
{
    CCombatDirector* director = Director();
    const CGameDataManager* data = GameData();
    // The lambda captures by reference, which holds because ForRows runs it before returning and
    // keeps no copy. The director is tested beforehand, as the lambda uses it unchecked for each
    // row.
    if (director && data) ForRows(data->GetMapNPCs(), first, last, [&](int32_t row) { director->AddAutoNPC(row, ignoreCondition); });
}

void AddAutoEnemy(CLuaEventExecutor*, int32_t first, int32_t last, bool ignoreCondition)
{
    CCombatDirector* director = Director();
    const CGameDataManager* data = GameData();
    if (director && data) ForRows(data->GetMapEnemies(), first, last, [&](int32_t row) { director->AddAutoEnemy(row, ignoreCondition); });
}

void AddAutoMapObj(CLuaEventExecutor*, int32_t first, int32_t last, bool ignoreCondition)
{
    CCombatDirector* director = Director();
    const CGameDataManager* data = GameData();
    if (director && data) ForRows(data->GetMapAutoObjs(), first, last, [&](int32_t row) { director->AddAutoMapObj(row, ignoreCondition); });
}

void AddAutoBornPos(CLuaEventExecutor*, int32_t first, int32_t last, bool ignoreCondition)
{
    CCombatDirector* director = Director();
    const CGameDataManager* data = GameData();
    // Spawn points are rows of the lair table, so first and last are lair row ids and not the ids
    // that AddBornPos returns.
    if (director && data) ForRows(data->GetMapLairs(), first, last, [&](int32_t row) { director->AddAutoBornPos(row, ignoreCondition); });
}

void ResetAutoBornPos(CLuaEventExecutor*, int32_t first, int32_t last)
{
    CCombatDirector* director = Director();
    const CGameDataManager* data = GameData();
    // Unlike the enemy and object resets, this one goes through the director, so it needs both the
    // director and the game data.
    if (director && data) ForRows(data->GetMapLairs(), first, last, [&](int32_t row) { director->ResetAutoBornPos(row); });
}

void ResetMapAutoBornPos(CLuaEventExecutor*, int32_t mapId)
{
    CCombatDirector* director = Director();
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!director || !data) return;
    // The table can hold several entries for one map id, and equal_range spans them all. A map id
    // without entries gives an empty range, and nothing is reset.
    const auto range = data->GetMapAutoBornPosTable().equal_range(mapId);
    // An entry pairs a lair row id with further data. Only the id is needed here, as the director
    // does the reset itself.
    for (auto it = range.first; it != range.second; ++it) director->ResetAutoBornPos(it->second.first);
}

// The spawn-table rows back to their first state: an enemy row's enemies
// left back to its count, an automatic map object's counts back to where
// they started.
void ResetEnemyRow(MapEnemyData& row) { row.remaining = row.count; }

void ResetAutoObjRow(MapAutoObjData& row)
{
    row.created = 0;
    row.autoReserved = 0;
    // The working copy is refilled from autoCol7, which this function leaves alone: with autoCol7
    // at 5, a copy that has changed to 2 goes back to 5.
    row.autoCol7Copy = row.autoCol7;
}

void ResetAutoEnemy(CLuaEventExecutor*, int32_t first, int32_t last)
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    // Changes the table's rows without asking the director, so it takes effect even when there is
    // none. The dereference relies on FindMapEnemyData finding each id that GetMapEnemies lists.
    if (data) ForRows(data->GetMapEnemies(), first, last, [&](int32_t row) { ResetEnemyRow(*data->FindMapEnemyData(row)); });
}

void ResetMapAutoEnemy(CLuaEventExecutor*, int32_t mapId)
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return;
    const auto range = data->GetMapAutoEnemyTable().equal_range(mapId);
    // The per-map entry holds a pointer to the row itself, so no second lookup by id is made. That
    // pointer must be valid for each entry, as it is not tested.
    for (auto it = range.first; it != range.second; ++it) ResetEnemyRow(*it->second.second);
}

void ResetAutoObj(CLuaEventExecutor*, int32_t first, int32_t last)
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    // Like ResetAutoEnemy, it works on the data alone, and FindMapAutoObjData must find each id
    // taken from GetMapAutoObjs.
    if (data)
        ForRows(data->GetMapAutoObjs(), first, last, [&](int32_t row) { ResetAutoObjRow(*data->FindMapAutoObjData(row)); });
}

void ResetMapAutoObj(CLuaEventExecutor*, int32_t mapId)
{
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data) return;
    const auto range = data->GetMapAutoObjTable().equal_range(mapId);
    for (auto it = range.first; it != range.second; ++it) ResetAutoObjRow(*it->second.second);
}

int32_t GetAutoBornPosId(CLuaEventExecutor*, int32_t lairRowId)
{
    CCombatDirector* director = Director();
    // The argument is a row id of the lair table, the same kind of id that AddAutoBornPos takes
    // its range in. The answer is -1 without a director.
    return director ? director->GetAutoBornPosId(lairRowId) : -1;
}

void RefreshAutoNPC(CLuaEventExecutor*, bool all)
{
    if (CCombatDirector* director = Director()) director->RefreshAutoNPC(all);
}

void RefreshAutoEnemy(CLuaEventExecutor*, bool all)
{
    if (CCombatDirector* director = Director()) director->RefreshAutoEnemy(all);
}

void RefreshAutoLair(CLuaEventExecutor*, bool all)
{
    if (CCombatDirector* director = Director()) director->RefreshAutoLair(all);
}

void RefreshAutoMapObj(CLuaEventExecutor*, bool all)
{
    if (CCombatDirector* director = Director()) director->RefreshAutoMapObj(all);
}

void SetPauseCombat(CLuaEventExecutor*, bool pause)
{
    if (CCombatDirector* director = Director()) director->SetPauseCombat(pause);
}

void MassHideRole(CLuaEventExecutor*, bool hide, int32_t kind, int32_t code, int32_t exceptedId)
{
    if (CCombatDirector* director = Director()) director->MassHideRole(hide, kind, code, exceptedId);
}

void MassRemoveRole(CLuaEventExecutor*, int32_t kind, int32_t code)
{
    if (CCombatDirector* director = Director()) director->MassRemoveRole(kind, code);
}

int32_t GetRoleCount(CLuaEventExecutor*, int32_t kind, int32_t code)
{
    CCombatDirector* director = Director();
    // A count answers 0 without a director, not -1, so a script that waits for the last role to be
    // gone sees none left.
    return director ? director->GetRoleCount(kind, code) : 0;
}

} // namespace

// The template argument is the function that runs and the string is the name scripts call.
// Commands that check their arguments repeat that name in the calls to OnMap and InRange, so a
// rename has to reach those too, or the error lines show the old name. The unnamed first parameter
// of each function is the command object, which none of them uses.
ExecutorClass& AddDirectorCommands(ExecutorClass& commands)
{
    return commands.def<&AddNPC>("AddNPC")
        .def<&AddEnemy>("AddEnemy")
        .def<&AddAlly>("AddAlly")
        .def<&AddEnemyGroup>("AddEnemyGroup")
        .def<&BindRoleAI>("BindRoleAI")
        .def<&AddBornPos>("AddBornPos")
        .def<&SetBornPosParam>("SetBornPosParam")
        .def<&SetBornPosStop>("SetBornPosStop")
        .def<&SetBornPosAI>("SetBornPosAI")
        .def<&RemoveBornPos>("RemoveBornPos")
        .def<&ClearAllBornPos>("ClearAllBornPos")
        .def<&Buff>("Buff")
        .def<&MassBuff>("MassBuff")
        .def<&DefaultBuff>("DefaultBuff")
        .def<&MassDefaultBuff>("MassDefaultBuff")
        .def<&AddAutoNPC>("AddAutoNPC")
        .def<&AddAutoEnemy>("AddAutoEnemy")
        .def<&AddAutoMapObj>("AddAutoMapObj")
        .def<&AddAutoBornPos>("AddAutoBornPos")
        .def<&ResetAutoEnemy>("ResetAutoEnemy")
        .def<&ResetMapAutoEnemy>("ResetMapAutoEnemy")
        .def<&ResetAutoObj>("ResetAutoObj")
        .def<&ResetMapAutoObj>("ResetMapAutoObj")
        .def<&ResetAutoBornPos>("ResetAutoBornPos")
        .def<&ResetMapAutoBornPos>("ResetMapAutoBornPos")
        .def<&GetAutoBornPosId>("GetAutoBornPosId")
        .def<&RefreshAutoNPC>("RefreshAutoNPC")
        .def<&RefreshAutoEnemy>("RefreshAutoEnemy")
        .def<&RefreshAutoLair>("RefreshAutoLair")
        .def<&RefreshAutoMapObj>("RefreshAutoMapObj")
        .def<&SetPauseCombat>("SetPauseCombat")
        .def<&MassHideRole>("MassHideRole")
        .def<&MassRemoveRole>("MassRemoveRole")
        .def<&GetRoleCount>("GetRoleCount");
}
