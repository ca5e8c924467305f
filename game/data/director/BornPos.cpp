/*
 * Runs one spawner: a round that is due creates enemies of a single role code and puts them on
 * free standing places near random points. Run decides whether and how often to call Spawn, which
 * draws its points from RandomPoint and notes the new id. A death comes back through RemoveRole,
 * whose count feeds the total limit of later rounds.
 */
#include "game/data/director/BornPos.h"

#include "engine/math/GameMath.h"
#include "game/data/GameDataManager.h"
#include "game/data/director/CombatDirector.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "platform/Random.h"

namespace {

constexpr int32_t kSpawnTries = 10;
const VyLib::IntPos kNoPlace(-1, -1);

} // namespace

void BornPos::Run(uint32_t now)
{
    if (!active) return;
    // With lastRun 10000 and intervalMs 5000 the next round is due at 15000; a lastRun of 0 skips
    // the wait.
    if (lastRun != 0 && now < lastRun + static_cast<uint32_t>(intervalMs)) return;
    lastRun = now;
    const CRoleManager* roles = GetRoleManager();
    // Ids whose role has gone without a death report are dropped here, which frees a living slot
    // but leaves deadCount as it is.
    roleIds.remove_if([roles](int32_t id) { return !roles || !roles->FindRole(id); });
    int32_t alive = static_cast<int32_t>(roleIds.size());
    for (int32_t attempt = 0; attempt < perRound; ++attempt) {
        // With totalLimit 5, three dead and two living end the round. A failed draw below still
        // uses up its attempt.
        if (totalLimit > 0 && deadCount + alive >= totalLimit) break;
        if (aliveLimit > 0 && alive >= aliveLimit) break;
        if (Sys::Rand() % 100 < oddsPercent) {
            Spawn();
            alive = static_cast<int32_t>(roleIds.size());
        }
    }
}

void BornPos::SetActive(bool value)
{
    if (active == value) return;
    active = value;
    lastRun = 0;
}

void BornPos::Spawn()
{
    CRoleManager* roles = GetRoleManager();
    if (!roles) return;
    // The role comes before its place because the search takes the role itself; a failed search
    // must therefore remove it again.
    CEnemyRole* role = roles->CreateEnemy(roleCode, RandomInt(levelMin, levelMax), -1);
    if (!role) return;
    VyLib::IntPos place = kNoPlace;
    for (int32_t attempt = 0; attempt < kSpawnTries && place == kNoPlace; ++attempt)
        place = CCombatDirector::FindStandPlace(*role, RandomPoint());
    if (place == kNoPlace) {
        roles->RemoveRole(role->GetId());
        return;
    }
    role->MoveTo(place.x, place.y, false);
    const int32_t ai = aiCode == 0 ? CCombatDirector::DefaultAICode(roleCode) : aiCode;
    if (ai != -1) role->SetAI(ai);
    roleIds.push_back(role->GetId());
}

VyLib::IntPos BornPos::RandomPoint() const
{
    if (radius == -1) {
        const CMapManager* maps = GetMapManager();
        const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
        const int32_t width = map ? map->GetPixelWidth() : 0;
        const int32_t height = map ? map->GetPixelHeight() : 0;
        const int32_t py = RandomInt(1, height - 2);
        const int32_t px = RandomInt(1, width - 2);
        return VyLib::IntPos(px, py);
    }
    // The square round the centre, worked out in 64 bits and kept on the map.
    const VyLib::IntPos low = CCombatDirector::ClampToMap(int64_t{x} - radius, int64_t{y} - radius);
    const VyLib::IntPos high = CCombatDirector::ClampToMap(int64_t{x} + radius, int64_t{y} + radius);
    const int32_t py = RandomInt(low.y, high.y);
    const int32_t px = RandomInt(low.x, high.x);
    return VyLib::IntPos(px, py);
}

bool BornPos::RemoveRole(int32_t roleId)
{
    for (auto it = roleIds.begin(); it != roleIds.end(); ++it) {
        if (*it != roleId) continue;
        ++deadCount;
        roleIds.erase(it);
        // Lowering the lair row too lets a position made from it later start with what is left.
        if (lairId != -1) {
            CGameDataManager* data = CGameDataManager::GetSingletonPtr();
            if (MapEnemyLairData* row = data ? data->FindMapEnemyLairData(lairId) : nullptr) --row->remaining;
        }
        return true;
    }
    return false;
}
