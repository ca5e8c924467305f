// Attacks, headless, with the sample game's tables, attacks, bullets and
// formula script:
// - a battle tick: the hero and four allies against 100 foes (wolves that
//   bite, bandits that throw fans of knives, archers that shoot) on an open
//   map the size of the village, every role using its skill on the nearest
//   foe whenever it can (the hero through his click commands: a click on
//   the nearest foe each tick, his left button's combo); one tick is the
//   scene objects' update (every role's, and the bullets' flight), the
//   attack manager's (areas, hit tests, the formulas of every hit) and the
//   bullets' (their hit tests). Between ticks, untimed, foes that died are
//   replaced and a foe knocked out of its skill's reach steps back to its
//   place, so 100 fight at every tick. Time per tick with its median and
//   99th percentile; "hits_per_tick" (hits landed), "resolved_per_tick"
//   (every resolved hit, misses and blocks too) and "skills_used_per_tick"
//   say that the battle is the one asked for.
// - 1,000 attack areas (eight sample points each) fired in one tick against
//   100 roles: the hit tests and the hits they land.
// Models are stand-ins that draw nothing; effects and sounds have no
// manager, so they start nothing: what is measured is the combat rules. A
// failed formula call ends the run with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

#include "bench/DataRoots.h"
#include "bench/NullModel.h"
#include "effects/objects/Vy3DObj.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/Attack.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/bullets/BulletManager.h"
#include "game/data/bullets/MeshBullet.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleModel.h"
#include "game/roles/SceneObjManager.h"
#include "platform/MessageBox.h"
#include "script/LuaScriptManager.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// A model that draws nothing, whose actions last a second and never end.
class TimedNullModel : public NullModel {
public:
    float GetAnimationLength(const char*) override { return 1.0f; }
    bool IsAnimationDone() override { return false; }
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// The sample game headless: its data root, tables, formula script, attack
// and bullet managers, an open map and the role manager (made before the
// script is loaded: it installs the role classes the formulas take). A
// message box (a failed script call) is counted, not shown.
struct Battlefield {
    Battlefield()
    {
        Sys::SetMessageBoxSink([this](const Sys::MessageBoxRequest&) {
            ++messageBoxes;
            return Sys::MessageBoxResult::Ok;
        });
        graphics = std::make_unique<CGraphicsManager>(Tick);
        files = std::make_unique<CPackFileSystem>();
        config = std::make_unique<CGameConfig>();
        config->LoadRoleParams("../Data/RoleParam.txt");
        SetRoleModelLoader([](const std::string&) { return std::make_shared<TimedNullModel>(); });
        SetBulletMeshLoader([](const std::string&) { return std::make_shared<TimedNullModel>(); });
        data = std::make_unique<CGameDataManager>();
        ready = folder.ok && data->LoadAll();
        state = std::make_unique<CGameStateController>();
        state->SetState(1);
        maps = std::make_unique<CMapManager>();
        auto map = std::make_unique<CZOLTMap>();
        map->SetPictureSize(2048, 1536);
        map->SetViewAngle(45.0f);
        maps->AdoptMap(1, std::move(map));
        scene = std::make_unique<CSceneObjManager>();
        roles = std::make_unique<CRoleManager>();
        scripts = std::make_unique<CLuaScriptManager>();
        ready = ready && scripts->LoadScript(2, "../Data/Lua/combatFormula.lua") == 2;
        attacks = std::make_unique<CAttackManager>();
        bullets = std::make_unique<CBulletManager>();
        ready = ready && bullets->LoadData() && attacks->FindAttackData(1) != nullptr;
    }
    ~Battlefield()
    {
        bullets->Clear();
        attacks->Clear();
        bullets.reset();
        attacks.reset();
        roles.reset();
        scene.reset();
        maps.reset();
        state.reset();
        scripts.reset();
        data.reset();
        SetBulletMeshLoader(nullptr);
        SetRoleModelLoader(nullptr);
        config.reset();
        files.reset();
        graphics.reset();
        Sys::SetMessageBoxSink(nullptr);
    }

    // The run is skipped when a script call failed: its battle was not the one asked for.
    bool ReportScriptFailures(benchmark::State& run) const
    {
        if (messageBoxes == 0) return false;
        const std::string why = std::to_string(messageBoxes) + " script calls failed";
        run.SkipWithError(why.c_str());
        return true;
    }

    BenchSupport::WorkingFolder folder{BenchSupport::SampleBin()};
    int64_t messageBoxes = 0;
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CPackFileSystem> files;
    std::unique_ptr<CGameConfig> config;
    std::unique_ptr<CGameDataManager> data;
    std::unique_ptr<CGameStateController> state;
    std::unique_ptr<CMapManager> maps;
    std::unique_ptr<CSceneObjManager> scene;
    std::unique_ptr<CRoleManager> roles;
    std::unique_ptr<CLuaScriptManager> scripts;
    std::unique_ptr<CAttackManager> attacks;
    std::unique_ptr<CBulletManager> bullets;
    bool ready = false;
};

constexpr int32_t kFoes = 100;
const VyLib::IntPos kCentre(1024, 768);

// The foes in rings round the party: wolves close, bandits and archers
// further out.
VyLib::IntPos FoePlace(int32_t i)
{
    const int32_t ring = i % 3;
    const float angle = static_cast<float>(i) * 0.2513274f;
    const float radius = ring == 0 ? 70.0f : ring == 1 ? 200.0f : 330.0f;
    return VyLib::IntPos(kCentre.x + static_cast<int32_t>(radius * std::cos(angle)),
                         kCentre.y + static_cast<int32_t>(radius * std::sin(angle) * 0.7f));
}

CEnemyRole* MakeFoe(CRoleManager& roles, int32_t i)
{
    static const int32_t kCodes[3] = {101, 102, 103};
    static const int32_t kLevels[3] = {1, 2, 2};
    CEnemyRole* foe = roles.CreateEnemy(kCodes[i % 3], kLevels[i % 3], -1);
    if (foe) foe->SetMapPosition(FoePlace(i));
    return foe;
}

void BM_BattleTickOfTheHeroFourAlliesAnd100Foes(benchmark::State& state)
{
    Battlefield field;
    if (!field.ready) {
        state.SkipWithError("the sample game could not be loaded");
        return;
    }
    CRoleManager& roles = *field.roles;
    std::vector<CCombatRole*> party;
    CMainRole* hero = roles.CreateMainRole(0, 1, -1);
    if (hero) {
        party.push_back(hero);
        // The hero fights as the player's clicks make him: the left
        // button's combo, a click on the nearest foe every tick.
        hero->SetBindSkill(hero->GetLeftSkill());
    }
    for (int32_t i = 0; i < 4; ++i)
        if (CAllyRole* ally = roles.CreateAlly(201, 1, -1)) party.push_back(ally);
    for (size_t i = 0; i < party.size(); ++i)
        party[i]->SetMapPosition(VyLib::IntPos(kCentre.x - 40 + static_cast<int32_t>(i) * 20, kCentre.y));
    std::vector<CEnemyRole*> foes(kFoes, nullptr);
    for (int32_t i = 0; i < kFoes; ++i) foes[i] = MakeFoe(roles, i);
    if (party.size() != 5 || std::count(foes.begin(), foes.end(), nullptr) != 0) {
        state.SkipWithError("the roles could not be created");
        return;
    }
    auto nearest = [](CCombatRole* self, const auto& others) -> CCombatRole* {
        CCombatRole* best = nullptr;
        int64_t bestDistance = INT64_MAX;
        for (CCombatRole* other : others) {
            if (!other || other->IsDead()) continue;
            const int64_t dx = other->GetPosition().x - self->GetPosition().x;
            const int64_t dy = other->GetPosition().y - self->GetPosition().y;
            if (dx * dx + dy * dy < bestDistance) bestDistance = dx * dx + dy * dy, best = other;
        }
        return best;
    };
    // The party does not fall: its HP is topped up between ticks. A foe
    // knocked back out of its skill's reach steps back to its place, as its
    // AI would walk it back: the battle stays the one asked for.
    auto refill = [&] {
        for (int32_t i = 0; i < kFoes; ++i) {
            if (!roles.FindRole(foes[i]->GetRoleId()) || foes[i]->IsDead()) {
                if (roles.FindRole(foes[i]->GetRoleId())) roles.RemoveRole(foes[i]->GetRoleId());
                foes[i] = MakeFoe(roles, i);
                continue;
            }
            const CCombatRole* target = nearest(foes[i], party);
            if (target && foes[i]->DistanceTo(target->GetRoleId()) > foes[i]->GetSkillRange(foes[i]->GetDefaultSkill()))
                foes[i]->SetMapPosition(FoePlace(i));
        }
        for (CCombatRole* member : party) member->SetHP(member->GetMaxHP());
    };
    std::vector<CCombatRole*> foeList(foes.begin(), foes.end());
    int64_t hits = 0, resolved = 0, started = 0;
    CCombatRole::SetHitObserver([&](const CCombatRole&, const CAttack&, const HitRecord& hit) {
        ++resolved;
        if (hit.code >= kHitCodeHit) ++hits;
    });
    auto tick = [&] {
        g_tick += 16;
        field.graphics->UpdateFrameTime(60, 10);
        const uint32_t now = static_cast<uint32_t>(field.graphics->GetGameTime());
        for (CCombatRole* member : party) {
            CCombatRole* target = nearest(member, foeList);
            if (!target) continue;
            if (member == hero) {
                hero->QueueCombo();
                hero->AttackRole(target->GetRoleId());
            } else if (!member->IsAttacking(now)) {
                started += member->UseSkill(member->GetDefaultSkill(), target->GetRoleId(), -1, -1, 1.0f, false);
            }
        }
        for (CEnemyRole* foe : foes)
            if (!foe->IsDead() && !foe->IsAttacking(now))
                if (CCombatRole* target = nearest(foe, party))
                    started += foe->UseSkill(foe->GetDefaultSkill(), target->GetRoleId(), -1, -1, 1.0f, false);
        // Every role's update and the bullets' flight, as the game's step runs them.
        field.scene->Update();
        field.attacks->Update();
        field.bullets->Update(now);
        roles.Update();
    };
    for (int i = 0; i < 120; ++i) {
        refill();
        foeList.assign(foes.begin(), foes.end());
        tick();
    }
    hits = resolved = started = 0;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    size_t inFlight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        foeList.assign(foes.begin(), foes.end());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        tick();
        const auto end = std::chrono::steady_clock::now();
        inFlight += field.bullets->GetBullets().size();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    CCombatRole::SetHitObserver(nullptr);
    if (field.ReportScriptFailures(state)) return;
    // A battle in which no skill started or no hit landed in a second of
    // ticks is not the battle asked for (the library's first short runs of
    // a tick or so prove nothing either way).
    if ((started == 0 || hits == 0) && state.iterations() >= 60) {
        state.SkipWithError(started == 0 ? "no role used a skill" : "no hit landed");
        return;
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["hits_per_tick"] = static_cast<double>(hits) / ticks;
    state.counters["resolved_per_tick"] = static_cast<double>(resolved) / ticks;
    state.counters["skills_used_per_tick"] = static_cast<double>(started) / ticks;
    state.counters["bullets_in_flight"] = static_cast<double>(inFlight) / ticks;
    state.counters["running_attacks"] = static_cast<double>(field.attacks->GetRunningAttacks().size());
}
BENCHMARK(BM_BattleTickOfTheHeroFourAlliesAnd100Foes)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_Fire1000AttackAreasAgainst100Roles(benchmark::State& state)
{
    Battlefield field;
    if (!field.ready) {
        state.SkipWithError("the sample game could not be loaded");
        return;
    }
    CRoleManager& roles = *field.roles;
    // 100 wolves on a 10 x 10 grid 60 px apart, 100 attackers of the
    // other side among them.
    std::vector<CCombatRole*> attackers;
    for (int32_t i = 0; i < 100; ++i) {
        if (CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1))
            wolf->SetMapPosition(VyLib::IntPos(400 + (i % 10) * 60, 300 + (i / 10) * 60));
        if (CAllyRole* ally = roles.CreateAlly(201, 1, -1)) {
            ally->SetMapPosition(VyLib::IntPos(430 + (i % 10) * 60, 330 + (i / 10) * 60));
            attackers.push_back(ally);
        }
    }
    // The whirlwind's data: eight points on a ring of 60 px.
    SkillData skill;
    skill.code = 2;
    skill.skillCase = 1;
    skill.skillParams[0] = 10;
    skill.skillParams[1] = -1;
    skill.skillParams[3] = 100;
    skill.skillCol10 = 2;
    skill.attackType = 1;
    if (attackers.size() != 100 || !field.attacks->FindAttackData(2)) {
        state.SkipWithError("the roles or the attack could not be made");
        return;
    }
    std::vector<std::shared_ptr<CAttack>> held;
    held.reserve(1000);
    int64_t landed = 0, made = 0;
    CCombatRole::SetHitObserver([&landed](const CCombatRole&, const CAttack&, const HitRecord& hit) {
        if (hit.code >= kHitCodeHit) ++landed;
    });
    for (auto _ : state) {
        state.PauseTiming();
        held.clear();
        field.attacks->Clear();
        for (const auto& entry : roles.GetRoles())
            if (auto* role = dynamic_cast<CCombatRole*>(entry.second)) role->SetHP(role->GetMaxHP());
        for (int32_t i = 0; i < 1000; ++i) {
            CCombatRole* attacker = attackers[static_cast<size_t>(i % 100)];
            held.push_back(field.attacks->CreateAttack(attacker->GetRoleId(), -1, attacker->GetPosition(),
                                                       0.0f, &skill, 1.0f, 100.0f, 1.0f, false));
            made += held.back() ? 1 : 0;
        }
        g_tick += 200;
        field.graphics->UpdateFrameTime(60, 100);
        state.ResumeTiming();
        field.attacks->Update();
    }
    CCombatRole::SetHitObserver(nullptr);
    held.clear();
    if (field.ReportScriptFailures(state)) return;
    if (made != 1000 * static_cast<int64_t>(state.iterations()) || landed == 0) {
        state.SkipWithError(landed == 0 ? "no attack area hit a role" : "attacks could not be made");
        return;
    }
    state.counters["hits_per_tick"] = static_cast<double>(landed) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Fire1000AttackAreasAgainst100Roles)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
