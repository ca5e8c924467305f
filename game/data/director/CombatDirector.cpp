/*
 * Fills the current map with roles, map objects and born positions, made singly for callers or
 * from spawn-table rows whose flag condition holds. What is made from a row carries that row's id,
 * and the refresh methods use it to decide what to keep, remove or make again. Born positions only
 * spawn in Update, after Start and then Begin, and while combat is not paused. Enemy deaths arrive
 * in OnEnemyDeath and lower the remaining count of the table row or the born position they belong
 * to, so later placements make fewer.
 */
#include "game/data/director/CombatDirector.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/CombatModifier.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "gui/EventHandler.h"
#include "script/EventFlagManager.h"

namespace {

constexpr int32_t kStandRadius = 10;
// BornPos.cpp compares the result of FindStandPlace with its own constant of this value, so the
// two must stay equal.
const VyLib::IntPos kNoPlace(-1, -1);

CGameDataManager* GameData() { return CGameDataManager::GetSingletonPtr(); }

// A fighter made by `create`, put on the first free standing place found
// near one of the points in turn and given its code's default AI unless that
// is -1; nothing stays behind when no place is found.
template <class Role, class Create>
Role* AddFighter(Create create, std::initializer_list<VyLib::IntPos> points)
{
    CRoleManager* roles = GetRoleManager();
    // The role has to exist before the search, which takes the role itself, so every way out
    // without a place must remove it.
    Role* role = roles ? create(*roles) : nullptr;
    if (!role) return nullptr;
    VyLib::IntPos place = kNoPlace;
    for (const VyLib::IntPos& at : points)
        if (place == kNoPlace) place = CCombatDirector::FindStandPlace(*role, at);
    if (place == kNoPlace) {
        roles->RemoveRole(role->GetId());
        return nullptr;
    }
    role->MoveTo(place.x, place.y, false);
    const int32_t ai = CCombatDirector::DefaultAICode(role->GetCode());
    if (ai != -1) role->SetAI(ai);
    return role;
}

// In both arguments -1 stands for any: kind -1 with code 7 matches all roles of code 7, whatever
// their kind.
bool Matches(const CActionRole& role, int32_t kind, int32_t code)
{
    return (code == -1 || role.GetCode() == code) && (kind == -1 || role.GetRoleKind() == kind);
}

// Ids first: removing a role must not break the walk over the role table.
template <class Pred>
std::vector<int32_t> RoleIdsWhere(Pred pred)
{
    std::vector<int32_t> ids;
    if (const CRoleManager* roles = GetRoleManager())
        for (const auto& entry : roles->GetRoles())
            if (pred(*entry.second)) ids.push_back(entry.first);
    return ids;
}

void RemoveRoles(const std::vector<int32_t>& ids)
{
    if (CRoleManager* roles = GetRoleManager())
        for (const int32_t id : ids) roles->RemoveRole(id);
}

// The rows of the current map in an index, in ascending row id.
template <class Record>
std::vector<int32_t> CurrentMapRows(const CGameDataManager::MapIndex<Record>& index)
{
    std::vector<int32_t> rows;
    const CMapManager* maps = GetMapManager();
    if (!maps) return rows;
    const auto range = index.equal_range(maps->GetCurrentMapId());
    for (auto it = range.first; it != range.second; ++it) rows.push_back(it->second.first);
    // Sorting makes the order in which rows are added again independent of the order the index
    // holds them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A kept object's row: true (keep and collect) unless the row exists and
// its condition fails.
template <class Record>
bool KeepOnRefresh(const Record* row)
{
    // A row that can't be found counts as kept, so what was made from it stays until a refresh of
    // everything.
    return !row || CCombatDirector::RowConditionHolds(*row);
}

template <class Record, class Add>
void ReAddRows(const CGameDataManager::MapIndex<Record>& index, const std::vector<int32_t>& kept, Add add)
{
    // One kept role is enough to hold back its whole row. If two of a row's five enemies are still
    // in the role table, the row is not filled up. The same row id may stand in the list several
    // times, which does no harm.
    for (const int32_t row : CurrentMapRows(index))
        if (std::find(kept.begin(), kept.end(), row) == kept.end()) add(row);
}

// Removes the roles made from spawn-table rows (`rowOf` gives a role's row
// id, -1 for none) whose row no longer holds, or all of them, and makes the
// current map's rows anew that no kept role stands for.
template <class Record, class RowOf, class FindRow, class Add>
void RefreshRoles(bool all, const CGameDataManager::MapIndex<Record>& index, RowOf rowOf, FindRow findRow, Add add)
{
    std::vector<int32_t> kept;
    std::vector<int32_t> removed;
    if (const CRoleManager* roles = GetRoleManager())
        for (const auto& entry : roles->GetRoles()) {
            const int32_t rowId = rowOf(*entry.second);
            if (rowId == -1) continue;
            // With `all` set nothing is kept, so each row of the current map is tried again below.
            if (!all && KeepOnRefresh(findRow(rowId)))
                kept.push_back(rowId);
            else
                removed.push_back(entry.first);
        }
    // Removal waits until the walk over the role table has ended, and comes before the rows are
    // added again so that old and new roles of a row don't exist side by side.
    RemoveRoles(removed);
    ReAddRows(index, kept, add);
}

// Registered while a director exists: every new enemy reports its death.
void SubscribeDeath(EventHandlerList<VyEventArg>& deathEvents)
{
    // The subscriber is a plain function without an object, so it looks the director up for each
    // new enemy.
    if (CCombatDirector* director = CCombatDirector::GetSingletonPtr())
        AddEventHandler(deathEvents, director, &CCombatDirector::OnEnemyDeath);
}

} // namespace

CCombatDirector::CCombatDirector() { CEnemyRole::SetDeathSubscriber(&SubscribeDeath); }

CCombatDirector::~CCombatDirector()
{
    // Cleared first, so that no enemy made from here on is tied to this director; the walk then
    // unties those that exist.
    CEnemyRole::SetDeathSubscriber(nullptr);
    // Enemies that outlive the director must not call into it.
    if (const CRoleManager* roles = GetRoleManager())
        for (const auto& entry : roles->GetRoles())
            if (auto* enemy = dynamic_cast<CEnemyRole*>(entry.second))
                enemy->deathEvents.Remove(this, &CCombatDirector::OnEnemyDeath);
}

// Tells whether a row's event flag lies within its bounds, both included. The bounds may come in
// either order: flagMin 5 and flagMax 2 accept 2 to 5. A flagIndex of -1 means no condition.
bool CCombatDirector::RowConditionHolds(const MapSpawnRow& row)
{
    if (row.flagIndex == -1) return true;
    // An index that names no flag is a broken condition, not a flag reading
    // 0: such a row waits for a script that ignores its condition.
    if (row.flagIndex < 0 || row.flagIndex >= CEventFlagManager::kFlagCount) return false;
    const CEventFlagManager* flags = GetEventFlagManager();
    // Without a flag manager the flag reads 0, so bounds of 0 to 3 hold and bounds of 1 to 3 do
    // not.
    const int32_t value = flags ? flags->GetEventFlagValue(row.flagIndex) : 0;
    return value >= std::min(row.flagMin, row.flagMax) && value <= std::max(row.flagMin, row.flagMax);
}

// Without a map manager no row is on the current map, so the methods that make things from rows
// refuse them all.
bool CCombatDirector::RowOnCurrentMap(const MapSpawnRow& row)
{
    const CMapManager* maps = GetMapManager();
    return maps && row.mapId == maps->GetCurrentMapId();
}

// Gives the no-place value when there is no current map or no walk help for it; callers must test
// for that before moving the role.
VyLib::IntPos CCombatDirector::FindStandPlace(CActionRole& role, const VyLib::IntPos& at)
{
    const CMapManager* maps = GetMapManager();
    CZOLTWalkHelpMap* help = maps ? maps->GetCurrentWalkHelp() : nullptr;
    return help ? help->FindStandPosition(role, at, kStandRadius, true) : kNoPlace;
}

// Takes 64-bit values so that callers can add or subtract a radius without overflow. On a map 800
// pixels wide, 750 + 100 = 850 becomes 799.
VyLib::IntPos CCombatDirector::ClampToMap(int64_t x, int64_t y)
{
    const CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    int64_t right = std::numeric_limits<int32_t>::max(), bottom = right;
    int64_t left = std::numeric_limits<int32_t>::min(), top = left;
    // The size test keeps the lower bound from passing the upper one, which std::clamp does not
    // allow: a width of 0 would give bounds of 0 and -1. Without a usable map only the int32_t
    // range limits the result.
    if (map && map->GetPixelWidth() > 0 && map->GetPixelHeight() > 0) {
        left = top = 0;
        right = map->GetPixelWidth() - 1;
        bottom = map->GetPixelHeight() - 1;
    }
    return VyLib::IntPos(static_cast<int32_t>(std::clamp(x, left, right)), static_cast<int32_t>(std::clamp(y, top, bottom)));
}

// Gives -1 when the configuration or the role code is missing, which AddFighter and BornPos::Spawn
// take as leaving the AI unset.
int32_t CCombatDirector::DefaultAICode(int32_t roleCode)
{
    const CGameConfig* config = GetGameConfig();
    const RoleParam* param = config ? config->GetRoleParam(roleCode) : nullptr;
    return param ? param->aiCode : -1;
}

// ---- Lifecycle

void CCombatDirector::Start()
{
    // Starting again from the armed or running state drops all born positions, while those added
    // in the idle state are kept. Add them before the first Start or after the latest one.
    if (m_state != kIdle) Reset();
    m_paused = false;
    // Armed still spawns nothing: Update waits for Begin to move on to running.
    m_state = kArmed;
}

void CCombatDirector::Begin()
{
    // From the idle state this does nothing, so Start has to come first.
    if (m_state == kArmed) m_state = kRunning;
}

void CCombatDirector::Reset()
{
    // Only the positions go. Roles they have made stay on the map, and their later deaths find no
    // position to count them.
    m_state = kIdle;
    ClearAllBornPos();
}

void CCombatDirector::Update(uint32_t now)
{
    // A pause does not touch the positions' own clocks. One whose interval has run out by the end
    // of the pause makes a single round at the next update, however many intervals have passed.
    if (m_state != kRunning || m_paused) return;
    for (auto& entry : m_bornPositions) entry.second->Run(now);
}

// ---- Creating and binding roles

CNPCRole* CCombatDirector::AddNPC(int32_t code, int32_t x, int32_t y, int32_t direction)
{
    CRoleManager* roles = GetRoleManager();
    CNPCRole* role = roles ? roles->CreateNPC(code, -1) : nullptr;
    if (!role) return nullptr;
    // Unlike fighters, an NPC goes exactly where it is told, with no search for a free place and
    // no clamping to the map.
    role->MoveTo(x, y, false);
    role->TurnTo(DirectionToAngle(direction), true, 1200);
    role->SetAI(DefaultAICode(code));
    return role;
}

// Tries near x + spread first and near x - spread only if that fails: x 500 with spread 60 gives
// 560, then 440. Both are kept on the map, and y is not spread.
CEnemyRole* CCombatDirector::AddEnemy(int32_t code, int32_t x, int32_t y, int32_t level, int32_t spread)
{
    return AddFighter<CEnemyRole>([&](CRoleManager& roles) { return roles.CreateEnemy(code, level, -1); },
                                  {ClampToMap(int64_t{x} + spread, y), ClampToMap(int64_t{x} - spread, y)});
}

// Has one point to search round, the given one, which is not clamped. The result is null when no
// place is found there.
CAllyRole* CCombatDirector::AddAlly(int32_t code, int32_t x, int32_t y, int32_t level)
{
    return AddFighter<CAllyRole>([&](CRoleManager& roles) { return roles.CreateAlly(code, level, -1); },
                                 {VyLib::IntPos(x, y)});
}

CPartnerRole* CCombatDirector::AddPartner(int32_t code, int32_t x, int32_t y, int32_t level)
{
    return AddFighter<CPartnerRole>([&](CRoleManager& roles) { return roles.CreatePartner(code, level, -1); },
                                    {VyLib::IntPos(x, y)});
}

CCombatDirector::EnemyRange CCombatDirector::AddEnemyGroup(int32_t code, int32_t levelMin, int32_t levelMax,
                                                           int32_t x, int32_t y, int32_t spread, int32_t count)
{
    // Holds the first and the last enemy made: both null when none was, both the same when just
    // one was. Enemies that found no place are skipped, so the group may be smaller than asked.
    EnemyRange made(nullptr, nullptr);
    if (count > kMaxGroupSize) {
        LogLine("An enemy group of %d roles of code %d is cut to %d", count, code, kMaxGroupSize);
        count = kMaxGroupSize;
    }
    for (int32_t i = 0; i < count; ++i) {
        // The level is drawn anew for each enemy, so a group can mix levels.
        CEnemyRole* role = AddEnemy(code, x, y, RandomInt(levelMin, levelMax), spread);
        if (!role) continue;
        if (!made.first) made.first = role;
        made.second = role;
    }
    return made;
}

void CCombatDirector::BindRoleAI(int32_t roleId, int32_t aiCode)
{
    CRoleManager* roles = GetRoleManager();
    if (CActionRole* role = roles ? roles->FindRole(roleId) : nullptr) role->SetAI(aiCode);
}

// ---- Spawn-table rows

CNPCRole* CCombatDirector::AddAutoNPC(int32_t rowId, bool ignoreCondition)
{
    CGameDataManager* data = GameData();
    const MapNPCData* row = data ? data->FindMapNPCData(rowId) : nullptr;
    // ignoreCondition lifts only the flag condition; a row of another map is refused either way.
    if (!row || !RowOnCurrentMap(*row) || (!ignoreCondition && !RowConditionHolds(*row))) return nullptr;
    const int32_t direction = row->facing == -1 ? RandomInt(0, 7) : row->facing;
    CNPCRole* role = AddNPC(row->roleCode, row->posX, row->posY, direction);
    if (!role) return nullptr;
    role->SetVisible(row->hidden == 0);
    // AddNPC has already set the code's default AI, so a row value of 0 keeps that and any other
    // value replaces it.
    if (row->aiCode != 0) role->SetAI(row->aiCode);
    // RefreshAutoNPC finds the NPC's row through this id; without it a refresh would pass the NPC
    // over and make a second one.
    role->SetAutoNPCId(rowId);
    return role;
}

CCombatDirector::EnemyRange CCombatDirector::AddAutoEnemy(int32_t rowId, bool ignoreCondition, int32_t most)
{
    CGameDataManager* data = GameData();
    const MapEnemyData* row = data ? data->FindMapEnemyData(rowId) : nullptr;
    if (!row || row->remaining <= 0 || !RowOnCurrentMap(*row) || (!ignoreCondition && !RowConditionHolds(*row)))
        return EnemyRange(nullptr, nullptr);
    // A negative `most` asks for all that remain, otherwise the smaller number counts: 8 remaining
    // with `most` 3 tries 3. AddEnemyGroup may cut it further to its own limit.
    const EnemyRange made =
        AddEnemyGroup(row->roleCode, row->levelMin, row->levelMax, row->posX, row->posY, row->spreadRadius,
                      most < 0 ? row->remaining : std::min(row->remaining, most));
    if (made.first) {
        CRoleManager* roles = GetRoleManager();
        // Only the ends of the group are known, so this walks the ids between them and relies on
        // ids rising in the order of creation. Ids that belong to no combat role are skipped.
        for (int32_t id = made.first->GetId(); id <= made.second->GetId(); ++id) {
            auto* role = dynamic_cast<CCombatRole*>(roles->FindRole(id));
            if (!role) continue;
            if (row->aiCode != 0) role->SetAI(row->aiCode);
            // The slot ties the enemy to its row: OnEnemyDeath lowers that row's count through it,
            // and RefreshAutoEnemy finds the enemy by it.
            role->SetDirectorSlot(rowId);
        }
    }
    return made;
}

bool CCombatDirector::PlaceTableRoles(int32_t mapId, const std::function<bool()>& goOn)
{
    CGameDataManager* data = GameData();
    if (!data) return true;
    // Counts the roles tried, made or not: a role that finds no place has
    // still been created (its model loaded) before it is removed again.
    int32_t left = kMaxTableRoles;
    int32_t rowsLeftOut = 0;
    bool stopped = false;
    const auto npcs = data->GetMapAutoNPCTable().equal_range(mapId);
    for (auto it = npcs.first; it != npcs.second && !stopped; ++it) {
        // goOn is asked before each row, even one that is then passed over. Its first false ends
        // both loops and makes the result false; roles placed by then stay.
        stopped = goOn && !goOn();
        if (stopped) break;
        const MapNPCData* row = it->second.second;
        if (!row || !RowOnCurrentMap(*row) || !RowConditionHolds(*row)) continue;
        // Standing after the row checks, this counts only rows that would have been tried. The
        // loop goes on instead of ending so that the logged number is complete.
        if (left == 0) {
            ++rowsLeftOut;
            continue;
        }
        AddAutoNPC(it->second.first, false);
        --left;
    }
    const auto enemies = data->GetMapAutoEnemyTable().equal_range(mapId);
    for (auto it = enemies.first; it != enemies.second && !stopped; ++it) {
        stopped = goOn && !goOn();
        if (stopped) break;
        MapEnemyData& row = *it->second.second;
        // Rows with this value start full at each placement, and the refill comes before the
        // checks so that it also reaches rows now passed over. Other rows keep the count that
        // earlier deaths have left.
        if (row.enemyCol9 == 1) row.remaining = row.count;
        if (row.remaining <= 0 || !RowOnCurrentMap(row) || !RowConditionHolds(row)) continue;
        if (left == 0) {
            ++rowsLeftOut;
            continue;
        }
        // With 12 remaining and a budget of 7, at most 7 are tried. The rest stays in `remaining`,
        // which trying does not lower, so the row is counted as cut below.
        const int32_t tried = std::min({row.remaining, left, kMaxGroupSize});
        AddAutoEnemy(it->second.first, false, tried);
        left -= tried;
        if (tried < row.remaining) ++rowsLeftOut;
    }
    if (rowsLeftOut > 0)
        LogLine("Map %d: its spawn tables try at most %d roles; %d rows are left out or cut", static_cast<int>(mapId),
                kMaxTableRoles, static_cast<int>(rowsLeftOut));
    return !stopped;
}

int32_t CCombatDirector::AddAutoMapObj(int32_t rowId, bool ignoreCondition)
{
    CGameDataManager* data = GameData();
    const MapAutoObjData* row = data ? data->FindMapAutoObjData(rowId) : nullptr;
    if (!row || !row->MayCreate() || !RowOnCurrentMap(*row) || (!ignoreCondition && !RowConditionHolds(*row)))
        return -1;
    const CMapManager* maps = GetMapManager();
    CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    // An object code without data is refused before the map is asked to add anything.
    if (!map || !data->FindMapObjectData(row->objectCode)) return -1;
    const int32_t id = map->AddMapObject(row->objectCode, VyLib::IntPos(row->posX, row->posY), -1);
    if (id == -1) return -1;
    if (CMapSceneObject* object = map->GetMapObject(id)) {
        // The row id lets RefreshAutoMapObj recognise the object as made from this row.
        object->SetAutoObjId(rowId);
        object->TurnToDirection(row->objectParam);
    }
    return id;
}

int32_t CCombatDirector::AddAutoBornPos(int32_t lairRowId, bool ignoreCondition)
{
    CGameDataManager* data = GameData();
    const MapEnemyLairData* row = data ? data->FindMapEnemyLairData(lairRowId) : nullptr;
    if (!row || !row->MayCreate() || !RowOnCurrentMap(*row) || (!ignoreCondition && !RowConditionHolds(*row)))
        return -1;
    const int32_t id = AddBornPos(row->roleCode, row->levelMin, row->levelMax, row->radius, row->posX, row->posY, -1);
    // What remains becomes the total limit, since a new position starts with no deaths. If 4 of 10
    // have died, the row holds 6 and the new position may make 6 more.
    SetBornPosParam(id, row->remaining, row->aliveLimit, row->intervalMs, row->oddsPercent, row->perRound);
    SetBornPosAI(id, row->aiCode);
    // The position was added just above, so the lookup can't fail. The lair id makes
    // BornPos::RemoveRole lower the row along with its own count.
    GetBornPos(id)->lairId = lairRowId;
    return id;
}

int32_t CCombatDirector::GetAutoBornPosId(int32_t lairRowId) const
{
    // Positions without a lair carry -1, so asking for row -1 would find one of those; pass a real
    // row id.
    for (const auto& entry : m_bornPositions)
        if (entry.second->lairId == lairRowId) return entry.first;
    return -1;
}

void CCombatDirector::ResetAutoBornPos(int32_t lairRowId)
{
    CGameDataManager* data = GameData();
    MapEnemyLairData* row = data ? data->FindMapEnemyLairData(lairRowId) : nullptr;
    if (!row) return;
    // The row and a living position are set back together, or their counts would drift apart.
    // Enemies still alive keep counting: with a total of 10 and 2 alive, 8 more may come.
    row->remaining = row->totalCount;
    if (BornPos* position = GetBornPos(GetAutoBornPosId(lairRowId))) {
        position->totalLimit = row->totalCount;
        position->deadCount = 0;
    }
}

void CCombatDirector::RefreshAutoNPC(bool all)
{
    CGameDataManager* data = GameData();
    if (!data) return;
    // An NPC whose row id is -1 is outside the tables and is left alone, even when everything is
    // refreshed.
    RefreshRoles(
        all, data->GetMapAutoNPCTable(),
        [](const CActionRole& role) {
            const auto* npc = dynamic_cast<const CNPCRole*>(&role);
            return role.GetRoleKind() == kRoleNPC && npc ? npc->GetAutoNPCId() : -1;
        },
        [data](int32_t row) { return data->FindMapNPCData(row); }, [this](int32_t row) { AddAutoNPC(row, false); });
}

void CCombatDirector::RefreshAutoEnemy(bool all)
{
    CGameDataManager* data = GameData();
    if (!data) return;
    // A refresh does not refill the rows. If 2 of 5 enemies were killed, `remaining` is 3, and
    // refreshing everything makes 3 at most.
    RefreshRoles(
        all, data->GetMapAutoEnemyTable(),
        [](const CActionRole& role) {
            const auto* enemy = dynamic_cast<const CCombatRole*>(&role);
            return role.GetRoleKind() == kRoleEnemy && enemy ? enemy->GetDirectorSlot() : -1;
        },
        [data](int32_t row) { return data->FindMapEnemyData(row); }, [this](int32_t row) { AddAutoEnemy(row, false); });
}

void CCombatDirector::RefreshAutoLair(bool all)
{
    CGameDataManager* data = GameData();
    if (!data) return;
    std::vector<int32_t> kept;
    for (auto it = m_bornPositions.begin(); it != m_bornPositions.end();) {
        const int32_t lair = it->second->lairId;
        // Positions not made from a lair row are never touched by a refresh.
        if (lair == -1) {
            ++it;
        } else if (!all && KeepOnRefresh(data->FindMapEnemyLairData(lair))) {
            kept.push_back(lair);
            ++it;
        } else {
            // The erase hands back the next position, so the walk can go on. Enemies the position
            // has made are not removed with it.
            it = m_bornPositions.erase(it);
        }
    }
    ReAddRows(data->GetMapAutoBornPosTable(), kept, [this](int32_t row) { AddAutoBornPos(row, false); });
}

void CCombatDirector::RefreshAutoMapObj(bool all)
{
    CGameDataManager* data = GameData();
    const CMapManager* maps = GetMapManager();
    CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    if (!data || !map) return;
    std::vector<int32_t> kept;
    std::vector<int32_t> removed;
    for (const auto& entry : map->GetMapObjects()) {
        // An entry may hold no object; it is then treated like one made without a row.
        const int32_t rowId = entry.second.second ? entry.second.second->GetAutoObjId() : -1;
        if (rowId == -1) continue;
        if (!all && KeepOnRefresh(data->FindMapAutoObjData(rowId)))
            kept.push_back(rowId);
        else
            removed.push_back(entry.first);
    }
    // Objects are removed only after the walk, because removing them during it would change the
    // table being walked.
    for (const int32_t id : removed) map->RemoveMapObject(id);
    ReAddRows(data->GetMapAutoObjTable(), kept, [this](int32_t row) { AddAutoMapObj(row, false); });
}

// ---- Born positions

int32_t CCombatDirector::AddBornPos(int32_t code, int32_t levelMin, int32_t levelMax, int32_t radius, int32_t x,
                                    int32_t y, int32_t id)
{
    // With -1 the next unused number is taken. A given id replaces the position that has it and
    // moves the counter past it: id 7 while the counter is 3 makes the next one 8, so automatic
    // ids don't run into chosen ones.
    if (id == -1) {
        id = m_nextBornPosId++;
    } else {
        RemoveBornPos(id);
        m_nextBornPosId = std::max(m_nextBornPosId, id + 1);
    }
    m_bornPositions[id] = std::make_unique<BornPos>(code, levelMin, levelMax, radius, x, y);
    return id;
}

// The director keeps ownership, so the pointer is good only until the position is removed,
// replaced or cleared.
BornPos* CCombatDirector::GetBornPos(int32_t id) const
{
    const auto found = m_bornPositions.find(id);
    return found == m_bornPositions.end() ? nullptr : found->second.get();
}

void CCombatDirector::SetBornPosParam(int32_t id, int32_t totalLimit, int32_t aliveLimit, int32_t intervalMs,
                                      int32_t oddsPercent, int32_t perRound)
{
    BornPos* position = GetBornPos(id);
    if (!position) return;
    position->totalLimit = totalLimit;
    position->aliveLimit = aliveLimit;
    position->intervalMs = intervalMs;
    position->oddsPercent = oddsPercent;
    // Logged before the clamp so that the message shows the number asked for. A negative number
    // becomes 0, which means rounds that spawn nothing.
    if (perRound > kMaxSpawnsPerRound)
        LogLine("Born position %d: %d spawns per round are cut to %d", id, perRound, kMaxSpawnsPerRound);
    position->perRound = std::clamp(perRound, 0, kMaxSpawnsPerRound);
}

void CCombatDirector::SetBornPosStop(int32_t id, bool stop)
{
    // Stopping leaves the enemies already made alone. Resuming clears the last round's time, so a
    // round is due at the next running update.
    if (BornPos* position = GetBornPos(id)) position->SetActive(!stop);
}

void CCombatDirector::SetBornPosAI(int32_t id, int32_t aiCode)
{
    // Reaches only enemies spawned from now on; those already made keep their AI.
    if (BornPos* position = GetBornPos(id)) position->aiCode = aiCode;
}

void CCombatDirector::RemoveBornPos(int32_t id)
{
    m_bornPositions.erase(id);
}

void CCombatDirector::ClearAllBornPos() { m_bornPositions.clear(); }

// ---- Bulk operations

void CCombatDirector::Buff(int32_t roleId, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3,
                           int32_t p4)
{
    const CRoleManager* roles = GetRoleManager();
    CActionRole* role = roles ? roles->FindRole(roleId) : nullptr;
    auto* fighter = dynamic_cast<CCombatRole*>(role);
    // NPCs are ruled out by their kind, whatever the cast gives.
    if (!fighter || role->GetRoleKind() == kRoleNPC) return;
    const auto modifier = std::make_shared<CombatModifier>(CombatModifier{type, p1, p2, p3, p4});
    fighter->ApplyBadBuffer(CurrentGameTime(), duration, modifier);
}

void CCombatDirector::MassBuff(int32_t code, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3,
                               int32_t p4)
{
    const CRoleManager* roles = GetRoleManager();
    if (!roles) return;
    // All matching fighters share this one modifier object and the same start time, so a change to
    // the object would show in each of them. The code must match exactly; -1 is no wildcard here.
    const auto modifier = std::make_shared<CombatModifier>(CombatModifier{type, p1, p2, p3, p4});
    const uint32_t now = CurrentGameTime();
    for (const auto& entry : roles->GetRoles()) {
        CActionRole* role = entry.second;
        auto* fighter = dynamic_cast<CCombatRole*>(role);
        if (fighter && role->GetCode() == code && role->GetRoleKind() != kRoleNPC)
            fighter->ApplyBadBuffer(now, duration, modifier);
    }
}

void CCombatDirector::SetPauseCombat(bool pause)
{
    // The flag holds back the born positions in Update, while the walk below pauses the AI of the
    // enemies that exist at this moment. Allies and partners are not paused.
    m_paused = pause;
    if (const CRoleManager* roles = GetRoleManager())
        for (const auto& entry : roles->GetRoles())
            if (entry.second->GetRoleKind() == kRoleEnemy) entry.second->SetAIPaused(pause);
}

void CCombatDirector::MassHideRole(bool hide, int32_t kind, int32_t code, int32_t exceptedId)
{
    // exceptedId spares one role, for instance to keep a single speaker in view while the others
    // are hidden.
    if (const CRoleManager* roles = GetRoleManager())
        for (const auto& entry : roles->GetRoles())
            if (entry.first != exceptedId && Matches(*entry.second, kind, code)) entry.second->SetVisible(!hide);
}

void CCombatDirector::MassRemoveRole(int32_t kind, int32_t code)
{
    CRoleManager* roles = GetRoleManager();
    if (!roles) return;
    // With both arguments open the role manager clears the map's roles itself, instead of losing
    // them one by one by id.
    if (kind == -1 && code == -1) {
        roles->RemoveMapRoles();
        return;
    }
    RemoveRoles(RoleIdsWhere([kind, code](const CActionRole& role) { return Matches(role, kind, code); }));
}

int32_t CCombatDirector::GetRoleCount(int32_t kind, int32_t code) const
{
    const CRoleManager* roles = GetRoleManager();
    if (!roles) return 0;
    // This shortcut counts the whole role table, dead fighters included, while the filtered count
    // below leaves them out. With three enemies of which one is dead, asking for the enemy kind
    // gives 2.
    if (kind == -1 && code == -1) return static_cast<int32_t>(roles->GetRoles().size());
    int32_t count = 0;
    for (const auto& entry : roles->GetRoles()) {
        const CActionRole& role = *entry.second;
        if (!Matches(role, kind, code)) continue;
        const auto* fighter = dynamic_cast<const CCombatRole*>(&role);
        if (role.GetRoleKind() == kRoleNPC || !fighter || !fighter->IsDead()) ++count;
    }
    return count;
}

void CCombatDirector::OnEnemyDeath(VyEventArg* arg)
{
    const CRoleManager* roles = GetRoleManager();
    if (!arg || !roles) return;
    // The event carries the role id, and the role must still be in the table at this point, or the
    // death goes uncounted.
    const int32_t id = arg->param;
    const auto* role = dynamic_cast<const CCombatRole*>(roles->FindRole(id));
    if (!role) return;
    if (role->GetDirectorSlot() != -1) {
        CGameDataManager* data = GameData();
        if (MapEnemyData* row = data ? data->FindMapEnemyData(role->GetDirectorSlot()) : nullptr) --row->remaining;
        // An enemy of a table row belongs to no born position, so the search below is skipped.
        return;
    }
    // The first position that knows the id counts the death and ends the search. An enemy known to
    // none, such as one added singly, changes no count.
    for (auto& entry : m_bornPositions)
        if (entry.second->RemoveRole(id)) return;
}
