// The boss AI's frame: the sample alpha wolf's script (AI code 100) stalking
// a target across the sample village, one CLuaAI update (the script object's
// tick and the typed call of "AIAction") against a bare protected call of the
// same Lua function with the same script object, in the same state. vs_plain
// is the bare call's rate over ours (goal: at least 1 / 1.5). Both run on the
// same terms: the host gives each of its calls a whole instruction and time
// budget, and so does the bench each bare call (the state's count hook runs
// under both); bare calls sharing one budget over a batch would run out of
// its time whenever the machine is slow.
#include <benchmark/benchmark.h>

extern "C" {
#include <lua.h>
}

#include <filesystem>
#include <memory>
#include <string>

#include "bench/NullModel.h"
#include "bench/PairedTiming.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/WalkGrid.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleModel.h"
#include "game/roles/SceneObjManager.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/LuaAI.h"
#include "script/LuaScriptManager.h"
#include "script/LuaStateLimits.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

void BM_BossAIUpdateAgainstABareCallOfItsAction(benchmark::State& state)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    {
        std::filesystem::current_path(std::filesystem::path(ZOLT_SAMPLE_DATA_ROOT) / "bin");
        CGraphicsManager graphics(Tick);
        CPackFileSystem files;
        RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg");
        CMapManager maps;
        auto village = std::make_unique<CZOLTMap>();
        village->SetPictureSize(4096, 3072);
        auto grid = std::make_unique<CWalkGrid>(4096, 3072, 10, 10);
        const bool gridLoaded = grid->Load("village.wgm");
        village->SetWalkGrid(std::move(grid));
        maps.AdoptMap(1, std::move(village));
        CSceneObjManager scene;
        maps.GetCurrentWalkHelp()->SetObjectQuery(&scene);
        CGameConfig config;
        config.LoadRoleParams("../Data/RoleParam.txt");
        config.LoadAIParams("../Data/AIList.txt");
        SetRoleModelLoader([](const std::string&) { return std::make_shared<NullModel>(); });
        CLuaScriptManager scripts;
        CRoleManager roles;
        CAIFactory factory;

        CEnemyRole* boss = roles.CreateEnemy(105, 5, -1);
        CPartnerRole* prey = roles.CreatePartner(201, 1, -1);
        if (boss && prey) {
            boss->SetMapPosition(VyLib::IntPos(700, 650));
            prey->SetMapPosition(VyLib::IntPos(900, 700));
            boss->SetAI(100);
            boss->SetAITarget(prey->GetId());
        }
        auto* ai = boss ? dynamic_cast<CLuaAI*>(boss->GetAI()) : nullptr;
        lua_State* lua = ai ? scripts.GetState(ai->GetScriptSlot()) : nullptr;
        if (!gridLoaded) {
            state.SkipWithError("the sample village's walk grid did not load");
        } else if (!lua) {
            state.SkipWithError("the sample boss script did not start");
        } else {
            const CLuaRole* me = ai->GetContext();
            LuaStateBounds& bounds = ScriptLimits::BoundsOf(lua);
            constexpr int kBatch = 200;
            int32_t now = 1000;
            int64_t plainFailures = 0;
            std::string plainError;
            BenchSupport::TimePaired(
                state, kBatch,
                [&] {
                    for (int i = 0; i < kBatch; ++i) ai->Update(*boss, now += 16);
                },
                [&] {
                    for (int i = 0; i < kBatch; ++i) {
                        lua_getglobal(lua, "AIAction");
                        lua_rawgetp(lua, LUA_REGISTRYINDEX, me);
                        ScriptLimits::StartBudget(bounds);
                        if (lua_pcall(lua, 1, 0, 0) != LUA_OK) {
                            if (plainError.empty()) {
                                const char* text = lua_tostring(lua, -1);
                                plainError = text ? text : "(no message)";
                            }
                            lua_pop(lua, 1);
                            ++plainFailures;
                        }
                    }
                });
            // A call that failed stopped short of the work it was timed for.
            if (scripts.GetFailedCallCount() != 0 || plainFailures != 0) {
                const std::string why = std::to_string(scripts.GetFailedCallCount()) + " of the host's and " +
                                        std::to_string(plainFailures) + " of the bare calls of the boss's script failed" +
                                        (plainError.empty() ? std::string() : "; the first bare one: " + plainError);
                state.SkipWithError(why.c_str());
            }
        }
        SetRoleModelLoader(nullptr);
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_BossAIUpdateAgainstABareCallOfItsAction)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
