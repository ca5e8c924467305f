// The AI on the sample village: 100 wolves under the sample's wolf
// controller (chase, route planning, go home, bite readiness) hunting the
// hero and his partner, half the pack after each, while the two keep
// walking about the open ground below the houses. One logic tick is the
// scene-object update (every role's walk and, at its end, its controller)
// and the role manager; time per tick on one core, median and 99th
// percentile.
//
// A hunt is a round of two seconds (120 ticks): before it, untimed, the
// pack is spread round its prey, each wolf 250 to 350 ground pixels from
// the one it hunts (inside its chase distance, outside its last rush) on
// a free spot, and given its controller afresh. In two seconds a wolf runs
// some 240 pixels, so the pack is closing in, not standing packed round the
// prey (100 wolves on one patch of ground mostly stand in each other's way,
// and a pack that has caught up stands to bite): "moving_roles_per_tick"
// says how many of the 102 roles walk in an average tick. Left out: the
// bites themselves (no attack system; the attacks benchmark has them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/DataRoots.h"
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

constexpr int kWolves = 100;
constexpr int kTicksPerHunt = 120;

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

    // A free spot `near` to `far` ground pixels from `centre` (the map's
    // vertical scale applied), or (-1, -1).
    VyLib::IntPos RandomSpotAround(CWalkRole& role, const VyLib::IntPos& centre, float near, float far)
    {
        const float scale = maps.GetCurrentMap()->GetScaleValue();
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), radius(near, far);
        for (int tries = 0; tries < 10000; ++tries) {
            const float a = angle(random), r = radius(random);
            const VyLib::IntPos p(centre.x + static_cast<int32_t>(r * std::cos(a)),
                                  centre.y + static_cast<int32_t>(r * std::sin(a) * scale));
            if (help->CanStandAt(role, p)) return p;
        }
        return VyLib::IntPos(-1, -1);
    }

    // First: the members after it open the sample's files.
    BenchSupport::WorkingFolder folder{BenchSupport::SampleBin()};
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

void BM_Tick100WolvesHuntingHeroAndPartnerOnTheVillage_TwoSecondHunts(benchmark::State& state)
{
    Sys::SeedRandom(5);
    Village village;
    if (!village.ok) {
        state.SkipWithError("the sample village's walk grid did not load");
        return;
    }
    const VyLib::IntRect ground(100, 560, 900, 760);
    CRoleManager roles;
    CMainRole* hero = roles.CreateMainRole(0, 1, -1);
    CPartnerRole* partner = roles.CreatePartner(201, 1, -1);
    if (!hero || !partner) {
        state.SkipWithError("the hero or the partner could not be created");
        return;
    }
    const VyLib::IntPos heroAt = village.RandomOpenPoint(*hero, ground);
    const VyLib::IntPos partnerAt = village.RandomOpenPoint(*partner, ground);
    if (heroAt == VyLib::IntPos(-1, -1) || partnerAt == VyLib::IntPos(-1, -1)) {
        state.SkipWithError("no open ground for the hero and the partner");
        return;
    }
    hero->SetMapPosition(heroAt);
    partner->SetMapPosition(partnerAt);
    std::vector<CEnemyRole*> wolves;
    for (int i = 0; i < kWolves; ++i)
        if (CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1)) wolves.push_back(wolf);
    if (wolves.size() != kWolves) {
        state.SkipWithError("the wolves could not be created");
        return;
    }
    bool placed = true;
    auto spreadThePack = [&] {
        // Out of the way first, so that the free spots are looked for
        // among the wolves already spread, not where the last hunt ended.
        for (size_t i = 0; i < wolves.size(); ++i)
            wolves[i]->SetMapPosition(VyLib::IntPos(3000 + static_cast<int32_t>(i % 10) * 60,
                                                    2000 + static_cast<int32_t>(i / 10) * 60));
        for (size_t i = 0; i < wolves.size(); ++i) {
            CEnemyRole* wolf = wolves[i];
            CActionRole* prey = i % 2 == 0 ? static_cast<CActionRole*>(hero) : static_cast<CActionRole*>(partner);
            const VyLib::IntPos at = village.RandomSpotAround(*wolf, prey->GetPosition(), 250.0f, 350.0f);
            if (at == VyLib::IntPos(-1, -1)) placed = false;
            wolf->StopIfMoving();
            wolf->SetMapPosition(at);
            wolf->SetAI(wolf->GetRoleParam()->aiCode);
            wolf->SetAITarget(prey->GetId());
            placed = placed && wolf->GetAI();
        }
    };
    int64_t frames = 0, moving = 0, preyMoving = 0;
    BenchSupport::TimeFrames(
        state, kTicksPerHunt,
        [&] {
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
            preyMoving += (hero->IsMoving() ? 1 : 0) + (partner->IsMoving() ? 1 : 0);
            ++frames;
        },
        spreadThePack);
    if (!placed) {
        state.SkipWithError("the pack could not be spread round its prey or given its controller");
        return;
    }
    // A pack that never moves measured no hunt.
    if (moving == preyMoving) {
        state.SkipWithError("no wolf of the pack moved");
        return;
    }
    state.counters["moving_roles_per_tick"] = static_cast<double>(moving) / static_cast<double>(frames);
    state.counters["roles"] = static_cast<double>(roles.GetRoles().size());
}
BENCHMARK(BM_Tick100WolvesHuntingHeroAndPartnerOnTheVillage_TwoSecondHunts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
