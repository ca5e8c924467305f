// Start-up program of the game while the window and screens are being built:
// it starts the file system and the log, registers the resource archives and
// loads the settings and the resource registry, reports what it found, and
// ends. Run from the data root's bin/ folder.
#include <cstdio>

#include "engine/CodePage.h"
#include "engine/ConfigFile.h"
#include "engine/LogSystem.h"
#include "engine/PackFileSystem.h"

int main()
{
    CPackFileSystem packFileSystem;
    CLogSystem log;
    InitCodePageFlags();

    const int archives = RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg");
    CConfigFile settings;
    CConfigFile registry;
    const bool haveSettings = settings.Load("../GameCFG.vycfg", true);
    const bool haveRegistry = registry.Load("../GameResource.vycfg", true);

    int32_t width = 0, height = 0;
    settings.GetInt("ScreenWidth", width);
    settings.GetInt("ScreenHeight", height);
    LogLine("archives %d, settings %s, registry %s, screen %dx%d", archives, haveSettings ? "loaded" : "missing",
            haveRegistry ? "loaded" : "missing", width, height);

    std::printf("ZOLT: %d archive(s) registered; settings %s (screen %dx%d); resource registry %s.\n", archives,
                haveSettings ? "loaded" : "missing", width, height, haveRegistry ? "loaded" : "missing");
    std::printf("ZOLT: the window and the game are not built yet; see %s.\n", log.GetFileName().c_str());
    return haveSettings && haveRegistry && archives > 0 ? 0 : 1;
}
