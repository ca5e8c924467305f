// The map spawn tables (characters, enemy groups, lairs, automatic map
// objects), as a modder's files would come, read into a running game over
// the sample data, which then enters the village and plays a few frames:
// the director places what the tables say, never more roles than a map's
// tables may, and the lairs spawn. The input holds the four tables one
// after the other, each ended by a NUL byte.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/files/TextTableReader.h"
#include "game/data/GameDataManager.h"
#include "game/data/GameDataTableLoader.h"
#include "game/data/director/CombatDirector.h"
#include "game/map/MapManager.h"
#include "game/roles/RoleManager.h"
#include "tests/fuzz/FuzzSampleGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzSample::Game* game = new FuzzSample::Game;
    game->Enter();
    if (++game->runs % 100 == 0) game->StartArea();
    CGameDataManager* manager = CGameDataManager::GetSingletonPtr();
    FuzzCheck(manager != nullptr);
    CGameDataTableLoader loader(*manager, game->config->GetResourceFile());
    using Read = void (CGameDataTableLoader::*)(CTextTableReader&);
    const Read reads[] = {&CGameDataTableLoader::ReadMapNPCTable, &CGameDataTableLoader::ReadMapEnemyTable,
                          &CGameDataTableLoader::ReadMapLairTable, &CGameDataTableLoader::ReadMapAutoObjTable};
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (const Read read : reads) {
        const size_t end = std::min(input.find('\0', at), input.size());
        CTextTableReader table;
        table.OpenFromString(at < input.size() ? input.substr(at, end - at) : std::string());
        (loader.*read)(table);
        at = end + 1;
    }
    // Out of the village and into it again: the entry places the rows.
    game->area->RequestMapChange(2);
    game->Frame();
    game->area->RequestMapChange(1);
    game->Frame();
    const CMapManager* maps = GetMapManager();
    FuzzCheck(maps && maps->GetCurrentMapId() == 1);
    const CRoleManager* roles = GetRoleManager();
    FuzzCheck(roles && roles->GetMainRole());
    for (int frame = 0; frame < 3; ++frame) game->Frame();
    game->Leave();
    return 0;
}
