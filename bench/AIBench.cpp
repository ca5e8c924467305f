// The AI on the sample village: 100 wolves under the sample's wolf
// controller (chase, route planning, go home, bite readiness) hunting the
// hero and his partner, who keep walking about the open ground below the
// houses, half the pack after each. One logic tick is the scene-object
// update (every role's walk and, at its end, its controller) and the role
// manager; time per tick on one core, median and 99th percentile.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/FrameTiming.h"
#include "bench/NullModel.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/WalkGrid.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleModel.h"
#include "game/roles/SceneObjManager.h"
#include "game/roles/ai/AIFactory.h"
#include "platform/Random.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

struct Village {
    Village()
    {
        std::filesystem::current_path(std::filesystem::path(ZOLT_SAMPLE_DATA_ROOT) / "bin");
        RegisterArchiveList(files, "../GameData.dat", "../GameCFG.vycfg");
        auto grid = std::make_unique<CWalkGrid>("village.wgm", 4096, 3072);
        ok = grid->GetWidth() > 0;
        auto village = std::make_unique<CZOLTMap>();
        village->SetPictureSize(4096, 3072);
        village->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
        village->SetWalkGrid(std::move(grid));
        village->SetViewCentre(512, 384, true);
        maps.AdoptMap(1, std::move(village));
        help = maps.GetCurrentWalkHelp();
        help->SetObjectQuery(&scene);
        config.LoadRoleParams("../Data/RoleParam.txt");
        config.LoadAIParams("../Data/AIList.txt");
        SetRoleModelLoader([](const std::string&) { return std::make_shared<NullModel>(); });
    }
    ~Village() { SetRoleModelLoader(nullptr); }

    VyLib::IntPos RandomOpenPoint(CWalkRole& role, const VyLib::IntRect& box)
    {
        for (int tries = 0; tries < 100000; ++tries) {
            const VyLib::IntPos p(std::uniform_int_distribution<int32_t>(box.left, box.right)(random),
                                  std::uniform_int_distribution<int32_t>(box.top, box.bottom)(random));
            if (help->CanStandAt(role, p)) return p;
        }
        return VyLib::IntPos(-1, -1);
    }

    CGraphicsManager graphics{Tick};
    CPackFileSystem files;
    CGameConfig config;
    CMapManager maps;
    CZOLTWalkHelpMap* help = nullptr;
    CSceneObjManager scene;
    CAIFactory factory;
    std::mt19937 random{7};
    bool ok = false;
};

void BM_Tick100WolvesHuntingHeroAndPartnerOnTheVillage(benchmark::State& state)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    {
        Sys::SeedRandom(5);
        Village village;
        if (!village.ok) {
            state.SkipWithError("the sample village's walk grid did not load");
            std::filesystem::current_path(previous);
            return;
        }
        const VyLib::IntRect ground(100, 560, 900, 760);
        CRoleManager roles;
        CMainRole* hero = roles.CreateMainRole(0, 1, -1);
        CPartnerRole* partner = roles.CreatePartner(201, 1, -1);
        if (!hero || !partner) {
            state.SkipWithError("the hero or the partner could not be created");
            std::filesystem::current_path(previous);
            return;
        }
        hero->SetMapPosition(village.RandomOpenPoint(*hero, ground));
        partner->SetMapPosition(village.RandomOpenPoint(*partner, ground));
        int placed = 0;
        for (int i = 0; i < 100; ++i) {
            CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
            if (!wolf) break;
            wolf->SetMapPosition(village.RandomOpenPoint(*wolf, ground));
            wolf->SetAI(wolf->GetRoleParam()->aiCode);
            wolf->SetAITarget(i % 2 == 0 ? hero->GetId() : partner->GetId());
            placed += wolf->GetAI() ? 1 : 0;
        }
        if (placed != 100) {
            state.SkipWithError("the wolves could not be created or given their controller");
            std::filesystem::current_path(previous);
            return;
        }
        int64_t frames = 0, moving = 0;
        BenchSupport::TimeFrames(state, 600, [&] {
            g_tick += 16;
            village.graphics.UpdateFrameTime(60, 10);
            village.scene.Update();
            roles.Update();
            for (CActionRole* prey : {static_cast<CActionRole*>(hero), static_cast<CActionRole*>(partner)})
                if (!prey->IsMoving()) {
                    const VyLib::IntPos to = village.RandomOpenPoint(*prey, ground);
                    prey->MoveTo(to.x, to.y, true);
                }
            for (const auto& entry : roles.GetRoles()) moving += entry.second->IsMoving() ? 1 : 0;
            ++frames;
        });
        state.counters["moving_roles_per_tick"] = static_cast<double>(moving) / static_cast<double>(frames);
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_Tick100WolvesHuntingHeroAndPartnerOnTheVillage)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
