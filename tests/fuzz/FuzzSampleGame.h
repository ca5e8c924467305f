// A headless running game over the sample data for the fuzz targets that
// reach into play: the sample copied into a scratch folder, the program's
// own managers, a game area entered on the village. Scripts run with small
// limits. Made again every so many inputs by its user (StartArea), so that
// what the inputs added does not pile up across the run.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameArea.h"
#include "game/roles/RoleModel.h"
#include "gui/VyWindowManager.h"
#include "platform/MessageBox.h"
#include "script/LuaScriptManager.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/RecordingDisplay.h"

namespace FuzzSample {

namespace fs = std::filesystem;

inline LuaStateLimits FuzzLimits()
{
    LuaStateLimits limits;
    limits.memoryCap = size_t(16) << 20;
    limits.instructionBudget = 2'000'000;
    limits.timeLimitMs = 2000;
    return limits;
}

// The sample game copied into a scratch folder, with a running game on its
// village. Made again every so many inputs, so that what the scripts added
// does not pile up across the run.
// The clock a game of Step runs on: it moves only when stepped.
inline uint32_t& SteppedTick()
{
    static uint32_t tick = 1000;
    return tick;
}

struct Game {
    // `stepped`: the game clock moves only with Step, so that timed work
    // (an attack's areas, a lair's rounds) comes in a set number of frames.
    explicit Game(bool stepped = false)
    {
        char pattern[] = "/tmp/zolt_fuzz_game_XXXXXX";
        FuzzCheck(mkdtemp(pattern) != nullptr);
        folder = pattern;
        for (const auto& entry : fs::directory_iterator(ZOLT_SAMPLE_DATA_ROOT)) {
            const std::string name = entry.path().filename().string();
            if (name == "bin" || name == "Save") continue;
            fs::copy(entry.path(), fs::path(folder) / name, fs::copy_options::recursive);
        }
        fs::create_directories(fs::path(folder) / "Save");
        fs::create_directories(fs::path(folder) / "bin");
        // The game reads its data relative to the working folder, libFuzzer
        // its corpus and its crash files relative to the one it started in:
        // each run enters the game's folder and leaves it again, and a crash
        // inside finds libFuzzer's folders through a link.
        origin = fs::current_path().string();
        if (fs::exists(fs::path(origin) / "build-fuzz"))
            fs::create_directory_symlink(fs::path(origin) / "build-fuzz", fs::path(folder) / "bin" / "build-fuzz");
        Enter();
        Sys::SetMessageBoxSink([](const Sys::MessageBoxRequest&) { return Sys::MessageBoxResult::Ok; });
        SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
        files = std::make_unique<CPackFileSystem>();
        graphics = stepped ? std::make_unique<CGraphicsManager>([] { return SteppedTick(); })
                           : std::make_unique<CGraphicsManager>();
        graphics->SetDisplay(&display);
        windows = std::make_unique<CVyWindowManager>(nullptr);
        config = std::make_unique<CGameConfig>();
        config->CreateGlobalObjects();
        std::string mapList;
        if (config->GetResourceFile().GetStringTo("MapListFile", mapList)) config->LoadMapList(mapList);
        scripts = std::make_unique<CLuaScriptManager>(FuzzLimits());
        scripts->SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        executor = std::make_unique<CLuaEventExecutor>();
        StartArea();
        Leave();
    }

    void Enter() { FuzzCheck(chdir((folder + "/bin").c_str()) == 0); }
    void Leave() { FuzzCheck(chdir(origin.c_str()) == 0); }

    void StartArea()
    {
        area.reset();
        area = std::make_unique<CGameArea>();
        FuzzCheck(area->LoadData() == 100);
        area->RequestMapChange(1);
        Frame();
    }

    // One frame of `ms` on the stepped clock.
    void Step(uint32_t ms)
    {
        SteppedTick() += ms;
        graphics->UpdateFrameTime(60, 10);
        Frame();
    }

    void Frame()
    {
        if (area->IsMapChangePending()) area->SetMapReady();
        area->UpdateSession();
    }

    std::string folder;
    std::string origin;
    TestSupport::RecordingDisplay display;
    std::unique_ptr<CPackFileSystem> files;
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CVyWindowManager> windows;
    std::unique_ptr<CGameConfig> config;
    std::unique_ptr<CLuaScriptManager> scripts;
    std::unique_ptr<CLuaEventExecutor> executor;
    std::unique_ptr<CGameArea> area;
    int runs = 0;
};


} // namespace FuzzSample
