// Bullets in flight, headless: one game step of 2,000 bullets circling over
// a field of 100 foes (the scene-object manager's step, which flies every
// bullet, then the bullet manager's, which tests each against the role
// layer, hands out the hits and ends the bullets that hit), time per step
// with its median and 99th percentile, and the heap allocations a step makes
// once the numbers have been seen (goal 0). Between the timed steps, bullets
// that hit are replaced and the foes' health is topped up (a fallen foe is
// raised), so 2,000 (as many as the game lets fly at once) are in flight
// and 100 foes can be hit at every step:
// "hits_per_step" says how many bullets ended on a foe. A hit is resolved
// as the game resolves it (the role takes the attack; without the formula
// script its damage comes from the defaults). The meshes are stand-ins that
// draw nothing: what is measured is the flight, the hit tests and the
// hits, not drawing, effects or the formula script.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/NullModel.h"
#include "effects/objects/Vy3DObj.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/Attack.h"
#include "game/data/GameDataRecords.h"
#include "game/data/bullets/BulletManager.h"
#include "game/data/bullets/MeshBullet.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleModel.h"
#include "game/roles/SceneObjManager.h"
#include "tests/support/AllocationCounter.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

constexpr int kBullets = static_cast<int>(CBulletManager::kMostBulletsAlive);
constexpr int kFoes = 100;
// The field: 10 x 10 foes 300 px apart.
constexpr int kFieldLeft = 200, kFieldTop = 200, kSpacing = 300;

// One bullet code (a small mesh, no splash), one barrage of unlimited life
// whose trajectory circles: 240 px/s held, turned by a sideways pull that
// follows the velocity (a circle of 160 px).
BulletTables Tables()
{
    BulletTables t;
    TrajectoryData circle;
    circle.code = 1;
    circle.velocity[0] = 240.0f;
    circle.acceleration[1] = 360.0f;
    circle.flags = TrajectoryData::kAccelerationFollowsVelocity | TrajectoryData::kHoldSpeed;
    t.trajectories[1] = circle;
    BulletData bullet;
    bullet.code = 1;
    bullet.type = BulletData::kMeshBullet;
    bullet.name = "dart";
    bullet.halfSize = 4;
    t.bullets[1] = bullet;
    BarrageData barrage;
    barrage.code = 1;
    barrage.targetHeight = -999.0f;
    barrage.phases = {{0, 1}};
    t.barrages[1] = barrage;
    return t;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void BM_Step2000BulletsOver100Foes(benchmark::State& state)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(ZOLT_SAMPLE_DATA_ROOT) / "bin");
    {
        CGraphicsManager graphics{Tick};
        CPackFileSystem files;
        CGameConfig config;
        config.LoadRoleParams("../Data/RoleParam.txt");
        SetRoleModelLoader([](const std::string&) { return std::make_shared<NullModel>(); });
        SetBulletMeshLoader([](const std::string&) { return std::make_shared<NullModel>(); });
        CMapManager maps;
        auto map = std::make_unique<CZOLTMap>();
        map->SetPictureSize(4096, 3072);
        map->SetViewAngle(45.0f);
        maps.AdoptMap(1, std::move(map));
        CSceneObjManager scene;
        CRoleManager roles;
        CMainRole* hero = roles.CreateMainRole(0, 1, -1);
        std::vector<CEnemyRole*> foes;
        for (int i = 0; i < kFoes; ++i)
            if (CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1)) {
                wolf->SetMapPosition(VyLib::IntPos(kFieldLeft + (i % 10) * kSpacing, kFieldTop + (i / 10) * kSpacing));
                foes.push_back(wolf);
            }
        CBulletManager bullets;
        bullets.SetTables(Tables());
        if (!hero || foes.size() != static_cast<size_t>(kFoes)) {
            state.SkipWithError("the roles could not be created");
        } else {
            hero->SetMapPosition(VyLib::IntPos(4000, 3000));
            SkillData skill;
            const auto attack = std::make_shared<CAttack>(nullptr, &skill, hero->GetId(), -1, 0, 0.0f, 1.0f, 1.0f,
                                                          VyLib::IntPos(0, 0));
            std::mt19937 random(5);
            std::uniform_int_distribution<int32_t> x(kFieldLeft - 150, kFieldLeft + 9 * kSpacing + 150);
            std::uniform_int_distribution<int32_t> y(kFieldTop - 150, kFieldTop + 9 * kSpacing + 150);
            std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
            auto refill = [&] {
                for (size_t i = 0; i < foes.size(); ++i) {
                    if (foes[i]->IsDead()) {
                        const VyLib::IntPos at = foes[i]->GetPosition();
                        roles.RemoveRole(foes[i]->GetRoleId());
                        foes[i] = roles.CreateEnemy(101, 1, -1);
                        if (!foes[i]) return false;
                        foes[i]->SetMapPosition(at);
                    }
                    foes[i]->SetHP(foes[i]->GetMaxHP());
                }
                while (bullets.GetBullets().size() < static_cast<size_t>(kBullets)) {
                    const size_t flying = bullets.GetBullets().size();
                    const VyLib::IntPos from(x(random), y(random));
                    const float a = turn(random);
                    const VyLib::IntPos to(from.x + static_cast<int32_t>(100.0f * std::cos(a)),
                                           from.y + static_cast<int32_t>(100.0f * std::sin(a)));
                    bullets.FireBarrage(1, 1, 1, from, 40.0f, to, graphics.GetGameTime(), attack, 100, 0, 0, "");
                    if (bullets.GetBullets().size() == flying) return false;   // no bullet fired
                }
                return true;
            };
            auto step = [&] {
                g_tick += 16;
                graphics.UpdateFrameTime(60, 10);
                scene.Update();
                bullets.Update(static_cast<uint32_t>(graphics.GetGameTime()));
            };
            // Warm-up: the grid, the lists and the caches reach their sizes.
            bool refilled = true;
            for (int i = 0; i < 60; ++i) {
                refilled = refilled && refill();
                step();
            }
            std::vector<double> micros;
            micros.reserve(1 << 16);
            int64_t allocations = 0, hits = 0;
            for (auto _ : state) {
                state.PauseTiming();
                refilled = refilled && refill();
                state.ResumeTiming();
                const int64_t before = TestSupport::AllocationCount();
                const auto start = std::chrono::steady_clock::now();
                step();
                const auto end = std::chrono::steady_clock::now();
                allocations += TestSupport::AllocationCount() - before;
                hits += kBullets - static_cast<int64_t>(bullets.GetBullets().size());
                if (micros.size() < micros.capacity())
                    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            }
            if (!refilled) state.SkipWithError("a fallen foe or a bullet could not be replaced");
            // Bullets that never hit in a second of steps measured no hit
            // tests that found anything (the library's first short runs of a
            // step or so prove nothing either way).
            else if (hits == 0 && state.iterations() >= 60) state.SkipWithError("no bullet hit a foe");
            const double steps = static_cast<double>(state.iterations());
            state.counters["median_us"] = Percentile(micros, 0.5);
            state.counters["p99_us"] = Percentile(micros, 0.99);
            state.counters["allocations_per_step"] = static_cast<double>(allocations) / steps;
            state.counters["hits_per_step"] = static_cast<double>(hits) / steps;
            state.counters["bullets"] = kBullets;
            state.SetItemsProcessed(state.iterations() * kBullets);
        }
        bullets.Clear();
        SetBulletMeshLoader(nullptr);
        SetRoleModelLoader(nullptr);
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_Step2000BulletsOver100Foes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
