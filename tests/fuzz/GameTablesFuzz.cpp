// Feeds arbitrary bytes to the readers of the game configuration's tables:
// the map list, the role parameters, the role bones, the AI list and the
// introduction texts. The first byte chooses the table; the rest is the file.
// A table reads or is refused without reading out of bounds; what it reads
// keeps its rows' promises (a role's range smaller first), and a repeated
// introduction id is the one error that table throws.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "game/flow/config/GameConfig.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static CPackFileSystem files;
    const std::string path = WriteScratchFile(".txt", data + 1, size - 1);
    CGameConfig config;
    switch (data[0] % 5) {
    case 0:
        config.LoadMapList(path);
        for (const auto& map : config.GetMaps()) FuzzCheck(config.GetMapInfo(map.first) == &map.second);
        FuzzCheck(config.GetMapInfo(INT32_MIN) || !config.GetMessage().empty());
        break;
    case 1:
        config.LoadRoleParams(path);
        // Read twice: rows update the codes they name.
        config.LoadRoleParams(path);
        for (int32_t code : {0, 1, 101, -1, INT32_MAX})
            if (const RoleParam* role = config.GetRoleParam(code)) FuzzCheck(role->range[0] <= role->range[1]);
        break;
    case 2:
        config.LoadRoleBoneMap(path);
        break;
    case 3:
        config.LoadAIParams(path);
        for (int32_t code : {0, 1, 2, -1}) config.GetAIParam(code);
        break;
    case 4:
        try {
            config.LoadIntroductions(path);
        } catch (const char* error) {
            FuzzCheck(std::strcmp(error, "Use Same Introduce ID in Introduce.dat!") == 0);
        }
        for (int32_t id : {0, 1, 2, -1}) config.GetText(id);
        break;
    }
    return 0;
}
