// Roles on the sample village: a logic tick of 100 wolves walking routes
// and planning a new route whenever they stop (scene-object update with
// every role's walk, detours round the others, then the role manager), time
// per tick on one core, once spread over the whole map (they seldom meet)
// and once crowded on an 800 x 200 patch, as a pack closing on the hero is
// (they keep standing in each other's way, so the detour search runs); and
// the depth sort of the role layer with 1,000 scene objects at fresh depths
// each draw.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/DataRoots.h"
#include "bench/NullModel.h"
#include "effects/objects/Vy3DObj.h"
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

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// The village's walk grid and picture size, its walk help and the managers.
struct Village {
    Village()
    {
        RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg");
        // Loaded on its own: a grid whose file is missing would stand there
        // all blocked, with its size.
        auto grid = std::make_unique<CWalkGrid>(4096, 3072, 10, 10);
        ok = folder.ok && grid->Load("village.wgm");
        auto village = std::make_unique<CZOLTMap>();
        village->SetPictureSize(4096, 3072);
        village->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
        village->SetWalkGrid(std::move(grid));
        village->SetViewCentre(512, 384, true);
        maps.AdoptMap(1, std::move(village));
        help = maps.GetCurrentWalkHelp();
        help->SetObjectQuery(&scene);
        config.LoadRoleParams("../Data/RoleParam.txt");
        SetRoleModelLoader([](const std::string&) { return std::make_shared<NullModel>(); });
    }
    ~Village() { SetRoleModelLoader(nullptr); }

    // A point of open ground in the box (edges included); (-1, -1) when
    // none turns up.
    VyLib::IntPos RandomOpenPoint(const VyLib::IntRect& box)
    {
        for (int tries = 0; tries < 100000; ++tries) {
            const VyLib::IntPos p(std::uniform_int_distribution<int32_t>(box.left, box.right)(random),
                                  std::uniform_int_distribution<int32_t>(box.top, box.bottom)(random));
            if (help->CanStandAt(probe, p)) return p;
        }
        return VyLib::IntPos(-1, -1);
    }

    // Only its footprint matters to CanStandAt.
    struct Probe : CWalkRole {
        int SceneObjKind() const override { return -1; }
        VyLib::IntPos GetPosition() const override { return VyLib::IntPos(); }
        VyLib::IntPos GetWalkSize() const override { return VyLib::IntPos(); }
        bool TestStandSpace(const VyLib::IntPos&, int) override { return false; }
        const std::vector<const CWalkRole*>& GetOverlapList() const override { return none; }
        std::vector<const CWalkRole*> none;
    } probe;

    // First: the members after it open the sample's files.
    BenchSupport::WorkingFolder folder{BenchSupport::SampleBin()};
    CGraphicsManager graphics{Tick};
    CPackFileSystem files;
    CGameConfig config;
    CMapManager maps;
    CZOLTWalkHelpMap* help = nullptr;
    CSceneObjManager scene;
    std::mt19937 random{7};
    bool ok = false;
};

void BM_Tick100WalkingRolesOnTheVillage(benchmark::State& state)
{
    Village village;
    if (!village.ok) {
        state.SkipWithError("the sample village's walk grid did not load");
        return;
    }
    // The whole map, or open ground below the village's houses.
    const VyLib::IntRect area = state.range(0) != 0 ? VyLib::IntRect(100, 560, 900, 760)
                                                    : VyLib::IntRect(40, 40, 4050, 3030);
    CRoleManager roles;
    std::vector<CEnemyRole*> wolves;
    for (int i = 0; i < 100; ++i) {
        CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
        const VyLib::IntPos at = village.RandomOpenPoint(area);
        if (!wolf || at == VyLib::IntPos(-1, -1)) break;
        wolf->SetMapPosition(at);
        wolves.push_back(wolf);
    }
    if (wolves.size() != 100) {
        state.SkipWithError("the wolves could not be created or placed");
        return;
    }
    int64_t plans = 0, moving = 0;
    for (auto _ : state) {
        g_tick += 16;
        village.graphics.UpdateFrameTime(60, 10);
        village.scene.Update();
        roles.Update();
        for (CEnemyRole* wolf : wolves)
            if (!wolf->IsMoving()) {
                const VyLib::IntPos target = village.RandomOpenPoint(area);
                wolf->MoveTo(target.x, target.y, true);
                ++plans;
            }
        for (CEnemyRole* wolf : wolves) moving += wolf->IsMoving() ? 1 : 0;
    }
    // Wolves that never walk in a second of ticks measure no walking (the
    // library's first short runs of a tick or so prove nothing either way).
    if (moving == 0 && state.iterations() >= 60) {
        state.SkipWithError("no wolf walked");
        return;
    }
    state.counters["plans_per_tick"] = static_cast<double>(plans) / static_cast<double>(state.iterations());
    state.counters["moving_roles_per_tick"] = static_cast<double>(moving) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Tick100WalkingRolesOnTheVillage)
    ->ArgName("crowded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// Scene objects that draw nothing, at a depth the benchmark sets.
class Marker : public CSceneObj {
public:
    Marker() : CSceneObj(0, true) {}
    void Draw(int32_t, int32_t, uint32_t) override {}
    bool Load(const std::string&) override { return true; }
    void Unload() override {}
};

void BM_DepthSort1000SceneObjects(benchmark::State& state)
{
    CGraphicsManager graphics(Tick);
    CMapManager maps;
    auto map = std::make_unique<CZOLTMap>();
    map->SetPictureSize(4096, 3072);
    maps.AdoptMap(1, std::move(map));
    CSceneObjManager scene;
    std::vector<std::unique_ptr<Marker>> markers;
    for (int i = 0; i < 1000; ++i) {
        markers.push_back(std::make_unique<Marker>());
        scene.AddObject(markers.back().get());
    }
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> depth(0, 3071);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& m : markers) m->y = depth(random);
        state.ResumeTiming();
        scene.DrawLayer(4);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DepthSort1000SceneObjects)->Unit(benchmark::kMicrosecond);

} // namespace
