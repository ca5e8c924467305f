// Combat roles of the sample game (its role table, default sets and formula
// script, a wolf of level 3):
// - one whole attribute rebuild of a combat role carrying three buffs,
//   paired in the same run with the two bare Lua calls it makes
//   ("RoleBasicParam" and "RoleParam" on a wolf's proxy through the plain
//   Lua C API, on the same state), batch against batch in turns (see
//   bench/PairedTiming.h). The goal is at most 1.5 times the bare calls:
//   "vs_plain" (our rate over theirs) at least 0.67;
// - the same two calls through the formula bridge and the script host
//   alone, so that the host's share of a rebuild shows;
// - 100 roles each carrying 20 modifiers (flat and per-cent buffs, default
//   sets with their periodic effects, immunities, a stun) for one game
//   minute of 16 ms ticks: the time per tick, with its median and 99th
//   percentile; a modifier whose time is over is given again, so that each
//   role carries 20 throughout and the ends, the new buffs and their
//   rebuilds are part of it.
// Models draw nothing; no effect or sound is started.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/DataRoots.h"
#include "bench/FrameTiming.h"
#include "bench/NullModel.h"
#include "bench/PairedTiming.h"
#include "effects/objects/Vy3DObj.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleModel.h"
#include "script/LuaScriptCall.h"
#include "script/LuaScriptManager.h"
#include "script/LuaStateLimits.h"
#include "game/data/RoleDataLuaProxy.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// The sample game's tables, role list and formula script. The role manager
// is made before the script is loaded: it installs the role classes the
// formulas take.
struct Arena {
    Arena()
    {
        RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg");
        config = std::make_unique<CGameConfig>();
        config->LoadRoleParams("../Data/RoleParam.txt");
        SetRoleModelLoader([](const std::string&) { return std::make_shared<NullModel>(); });
        data = std::make_unique<CGameDataManager>();
        roles = std::make_unique<CRoleManager>();
        scripts = std::make_unique<CLuaScriptManager>();
        ok = folder.ok && data->LoadAll() && scripts->LoadScript(2, "../Data/Lua/combatFormula.lua") == 2;
    }
    ~Arena()
    {
        roles.reset();
        scripts.reset();
        data.reset();
        SetRoleModelLoader(nullptr);
        config.reset();
    }

    BenchSupport::WorkingFolder folder{BenchSupport::SampleBin()};
    CGraphicsManager graphics{Tick};
    CPackFileSystem files;
    std::unique_ptr<CGameConfig> config;
    std::unique_ptr<CGameDataManager> data;
    std::unique_ptr<CRoleManager> roles;
    std::unique_ptr<CLuaScriptManager> scripts;
    bool ok = false;
};

// What the two formulas fill, back to the table's zeros, so that repeated
// bare calls work on the same numbers as a rebuild does.
void ClearDerived(RoleData& a)
{
    a.maxHP = a.maxMP = a.attack = a.defend = a.innerAttack = a.innerDefend = a.hitRate = a.dodge = 0;
    a.attackSpeed = a.critical = a.HPRecover = a.MPRecover = a.blockRate = a.stealHP = a.attribute20 = 0;
    a.agility = a.HPHealing = a.MPHealing = 0;
    a.str = 9;
    a.inner = 0;
    a.vit = 8;
    a.speed = 10;
    a.con = 6;
}

// The two formula calls on the wolf's proxy through the plain Lua C API;
// false when one failed. Each starts a whole budget of the state, as each
// call of the host does: calls sharing one would run out of its time on a
// slow enough machine.
bool BareFormulaCalls(lua_State* lua, int proxy)
{
    bool ok = true;
    LuaStateBounds& bounds = ScriptLimits::BoundsOf(lua);
    for (const char* name : {"RoleBasicParam", "RoleParam"}) {
        lua_getglobal(lua, name);
        lua_rawgeti(lua, LUA_REGISTRYINDEX, proxy);
        ScriptLimits::StartBudget(bounds);
        if (lua_pcall(lua, 1, 0, 0) != LUA_OK) {
            lua_pop(lua, 1);
            ok = false;
        }
    }
    return ok;
}

// A rebuild of a wolf carrying a flat and a per-cent buff and a set (a role
// rarely carries nothing), against the bare calls on another wolf.
void BM_RecalcAttributes_Wolf_ThreeBuffs_VsBareLuaCalls(benchmark::State& state)
{
    Arena arena;
    CEnemyRole* wolf = arena.ok ? arena.roles->CreateEnemy(101, 3, -1) : nullptr;
    CEnemyRole* bare = arena.ok ? arena.roles->CreateEnemy(101, 3, -1) : nullptr;
    if (!wolf || !bare) {
        state.SkipWithError("the sample game or its wolves did not load");
        return;
    }
    wolf->ApplyBadBuffer(1000, 0, std::make_shared<CombatModifier>(CombatModifier{1, 2, 12, 0, 0}));
    wolf->ApplyBadBuffer(1000, 0, std::make_shared<CombatModifier>(CombatModifier{5, 3, 20, 0, 0}));
    wolf->ApplyBadBuffer(1000, 0, std::make_shared<CombatModifier>(CombatModifier{9, 1, 1, 0, 0}));
    lua_State* lua = arena.scripts->GetState(2);
    ScriptCall::PushArg(lua, bare->GetLuaProxy());
    const int proxy = luaL_ref(lua, LUA_REGISTRYINDEX);
    ClearDerived(bare->GetAttributes());
    if (!BareFormulaCalls(lua, proxy)) {
        luaL_unref(lua, LUA_REGISTRYINDEX, proxy);
        state.SkipWithError("the formula script's calls fail");
        return;
    }
    constexpr int kBatch = 100;
    int64_t bareFailures = 0;
    BenchSupport::TimePaired(
        state, kBatch,
        [&] {
            for (int i = 0; i < kBatch; ++i) wolf->RecalcAttributes(false);
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                ClearDerived(bare->GetAttributes());
                bareFailures += BareFormulaCalls(lua, proxy) ? 0 : 1;
            }
        });
    benchmark::DoNotOptimize(wolf->GetAttributes().attack);
    luaL_unref(lua, LUA_REGISTRYINDEX, proxy);
    // A failed call stopped short of the work it was timed for.
    if (arena.scripts->GetFailedCallCount() != 0 || bareFailures != 0) state.SkipWithError("formula calls failed");
}
BENCHMARK(BM_RecalcAttributes_Wolf_ThreeBuffs_VsBareLuaCalls)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same two calls through the formula bridge and the script host: what
// of a rebuild's cost is the host's.
void BM_RoleBasicParamAndRoleParam_Wolf_ScriptHost(benchmark::State& state)
{
    Arena arena;
    CEnemyRole* wolf = arena.ok ? arena.roles->CreateEnemy(101, 3, -1) : nullptr;
    if (!wolf) {
        state.SkipWithError("the sample game or its wolf did not load");
        return;
    }
    for (auto _ : state) {
        ClearDerived(wolf->GetAttributes());
        FormulaRoleBasicParam(wolf);
        FormulaRoleParam(wolf);
    }
    benchmark::DoNotOptimize(wolf->GetAttributes().attack);
    state.SetItemsProcessed(state.iterations());
    if (arena.scripts->GetFailedCallCount() != 0 || wolf->GetAttributes().maxHP <= 0)
        state.SkipWithError("the formula calls failed");
}
BENCHMARK(BM_RoleBasicParamAndRoleParam_Wolf_ScriptHost)->UseRealTime();

// The modifiers a role carries: what each is and for how long (ms).
struct Carried {
    CombatModifier modifier;
    int32_t duration;
};
const Carried kCarried[20] = {
    {{1, 2, 12, 0, 0}, 8000},     {{1, 3, 5, 0, 0}, 12000},     {{0, 0, 3, 0, 0}, 20000},
    {{0, 2, 2, 0, 0}, 45000},     {{4, 0, 10, 0, 0}, 15000},    {{5, 0, 20, 0, 0}, 30000},
    {{5, 2, -10, 0, 0}, 9000},    {{9, 1, 1, 0, 0}, 30000},     {{9, 1, 2, 0, 0}, 25000},
    {{9, 2, 1, 0, 0}, 10000},     {{6, 0, 3, 3, 1000}, 60000},  {{6, 7, 1, 4, 500}, 40000},
    {{8, 12, -1, 0, 50}, 18000},  {{8, 6, -1, -1, 30}, 22000},  {{13, 2, 90, 0, -1}, 16000},
    {{16, 1, 120, 0, 0}, 14000},  {{14, 0, 1, 110, -1}, 35000}, {{17, 0, 50, 100, 150}, 50000},
    {{24, 1, 1, 30, 0}, 11000},   {{12, 3, 0, 0, 0}, 7000},
};

void BM_Tick100RolesCarrying20Modifiers_OneGameMinute(benchmark::State& state)
{
    Arena arena;
    if (!arena.ok) {
        state.SkipWithError("the sample game did not load");
        return;
    }
    std::vector<CEnemyRole*> wolves;
    for (int i = 0; i < 100; ++i)
        if (CEnemyRole* wolf = arena.roles->CreateEnemy(101, 1 + i % 3, -1)) wolves.push_back(wolf);
    if (wolves.size() != 100) {
        state.SkipWithError("the wolves could not be made");
        return;
    }
    // Each role's own modifiers, each given again once its time is over
    // (also when an immunity refused it).
    std::vector<std::vector<std::shared_ptr<CombatModifier>>> held(wolves.size());
    std::vector<std::vector<uint32_t>> due(wolves.size(), std::vector<uint32_t>(20, 0));
    for (auto& list : held)
        for (const Carried& c : kCarried) list.push_back(std::make_shared<CombatModifier>(c.modifier));
    std::mt19937 random(3);
    int64_t given = 0;
    auto carry = [&](size_t r, uint32_t now) {
        for (size_t k = 0; k < 20; ++k) {
            if (due[r][k] > now) continue;
            const int32_t duration = kCarried[k].duration + static_cast<int32_t>(random() % 1000);
            wolves[r]->ApplyBadBuffer(now, duration, held[r][k]);
            due[r][k] = now + static_cast<uint32_t>(duration);
            ++given;
        }
    };
    const uint32_t start = static_cast<uint32_t>(arena.graphics.GetGameTime());
    for (size_t r = 0; r < wolves.size(); ++r) carry(r, start);
    given = 0;
    BenchSupport::TimeFrames(state, 60000 / 16, [&] {
        g_tick += 16;
        arena.graphics.UpdateFrameTime(60, 10);
        const int32_t now = arena.graphics.GetGameTime();
        for (size_t r = 0; r < wolves.size(); ++r) {
            wolves[r]->Update(now);
            if (!wolves[r]->IsDead()) carry(r, static_cast<uint32_t>(now));
        }
    });
    if (arena.scripts->GetFailedCallCount() != 0) {
        state.SkipWithError("formula calls failed");
        return;
    }
    int64_t alive = 0;
    for (CEnemyRole* wolf : wolves) alive += wolf->IsDead() ? 0 : 1;
    state.counters["alive_at_end"] = static_cast<double>(alive);
    state.counters["buffs_given_per_minute"] =
        static_cast<double>(given) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_Tick100RolesCarrying20Modifiers_OneGameMinute)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
