// A world for bullet tests: a data root with the role parameters and two
// effect files, a current open map (10 x 10 pixel cells, no view angle),
// the role, scene-object, effect and bullet managers, fake bullet meshes
// and a hit resolution that records every hit handed to it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect/EffectManager.h"
#include "engine/files/PackFileSystem.h"
#include "game/data/Attack.h"
#include "game/data/GameDataRecords.h"
#include "game/data/bullets/BulletHitHandoff.h"
#include "game/data/bullets/BulletManager.h"
#include "game/data/bullets/MeshBullet.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace BulletTest {

// An effect of 400 ms without a mesh, and a spark for hits.
inline const char* const kSlowEffect =
    "<EffectInfo><Effect Name=\"slow\" File=\"\" TimeLength=\"400\" BindType=\"0\"/></EffectInfo>";
inline const char* const kSparkEffect =
    "<EffectInfo><Effect Name=\"spark\" File=\"\" TimeLength=\"100\" BindType=\"0\"/></EffectInfo>";

struct DataRoot {
    DataRoot()
    {
        dir.Write("Data/Action/test.txt", "0 stand 1.0 -1\n1 walk 2.0 -1\n20 die 1.0\n");
        dir.Write("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        dir.Write("Effect/slow.effect", kSlowEffect);
        dir.Write("Effect/spark.effect", kSparkEffect);
        dir.Write("bin/.keep", "");
    }
    TestSupport::ScratchDir dir;
};

struct Hit {
    int32_t role;
    int32_t power;
    int32_t hurtTime;
    bool operator==(const Hit& o) const { return role == o.role && power == o.power && hurtTime == o.hurtTime; }
};

// Trajectories: 1 straight on at 1000 px/s; 2 across (y) at 500 px/s.
// Bullets: 1 a mesh of half size 5; 2 a mesh of half size 5 that splashes
// 60 px; 3 an effect ("slow") that replays on its hit; 4 an effect that
// ends with its hit; 5 a mesh with a spark where it hits.
// Barrages: 1 one bullet straight at the target for 2 s; 2 a row of
// five 20 px apart across the shot; 3 a sphere; 4 with no life limit.
inline BulletTables Tables()
{
    BulletTables t;
    TrajectoryData straight;
    straight.code = 1;
    straight.velocity[0] = 1000.0f;
    t.trajectories[1] = straight;
    TrajectoryData across;
    across.code = 2;
    across.velocity[1] = 500.0f;
    t.trajectories[2] = across;

    auto bullet = [&t](int32_t code, int32_t type, const char* name, int32_t half, int32_t splash) {
        BulletData b;
        b.code = code;
        b.type = type;
        b.name = name;
        b.halfSize = half;
        b.splashRadius = splash;
        t.bullets[code] = b;
    };
    bullet(1, BulletData::kMeshBullet, "dart", 5, 0);
    bullet(2, BulletData::kMeshBullet, "dart", 5, 60);
    bullet(3, BulletData::kEffectBullet, "../Effect/slow.effect", 5, 0);
    t.bullets[3].hitPlay = "1";
    t.bullets[3].playName = "loop";
    bullet(4, BulletData::kEffectBullet, "../Effect/slow.effect", 5, 0);
    t.bullets[4].hitPlay = "null";
    bullet(5, BulletData::kMeshBullet, "dart", 5, 60);
    t.bullets[5].hitEffect = "../Effect/spark.effect";
    bullet(6, 2, "nothing", 5, 0);

    BarrageData one;
    one.code = 1;
    one.lifeTime = 2000;
    one.targetHeight = -999.0f;
    one.phases = {{0, 1}};
    t.barrages[1] = one;
    BarrageData row = one;
    row.code = 2;
    row.param = "20,0,1,0";
    row.mode = kEmitParallel + 16 * kLineRow;
    t.barrages[2] = row;
    BarrageData sphere = one;
    sphere.code = 3;
    sphere.mode = 16 * kLineSphere;
    t.barrages[3] = sphere;
    BarrageData forever = one;
    forever.code = 4;
    forever.lifeTime = -1;
    t.barrages[4] = forever;
    return t;
}

struct World {
    World()
    {
        SetBulletMeshLoader([this](const std::string& name) -> std::shared_ptr<VyLib::CVy3DObj> {
            if (name == "missing") return nullptr;
            auto model = std::make_shared<RoleTest::FakeModel>();
            meshes.push_back(model);
            return model;
        });
        SetBulletHitResolver([this](CCombatRole& role, CAttack&, int32_t power, int32_t hurtTime) {
            hits.push_back(Hit{role.GetId(), power, hurtTime});
            return hitResult;
        });
        bullets.SetTables(Tables());
        skill.skillCol10 = 42;
    }
    ~World()
    {
        bullets.Clear();
        SetBulletMeshLoader(nullptr);
        SetBulletHitResolver(nullptr);
    }

    // One frame: the scene objects (which fly the bullets), then the bullets' step.
    void Frame(int32_t ms = 16)
    {
        clock.Step(ms);
        world.scene.Update();
        bullets.Update(static_cast<uint32_t>(clock.Now()));
    }
    // Frames until no bullet flies (at most `limit` of them); the frames run.
    int32_t RunOut(int32_t limit = 400)
    {
        int32_t frames = 0;
        while (!bullets.GetBullets().empty() && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
    CEnemyRole* Enemy(int32_t x, int32_t y)
    {
        CEnemyRole* enemy = roles.CreateEnemy(101, 1, -1);
        if (enemy) enemy->SetMapPosition(VyLib::IntPos(x, y));
        return enemy;
    }
    CMainRole* Hero(int32_t x, int32_t y)
    {
        CMainRole* hero = roles.CreateMainRole(1, 1, -1);
        if (hero) hero->SetMapPosition(VyLib::IntPos(x, y));
        return hero;
    }
    // An attack of the role, as its skill would make it.
    std::shared_ptr<CAttack> AttackOf(const CActionRole* attacker)
    {
        return std::make_shared<CAttack>(nullptr, &skill, attacker ? attacker->GetId() : -1, -1, clock.Now(), 0.0f,
                                         1.0f, 1.0f, VyLib::IntPos(0, 0));
    }
    // One bullet of `bullet` from the launch point at height 40 toward the centre.
    bool Fire(int32_t barrage, int32_t bullet, int32_t count, VyLib::IntPos from, VyLib::IntPos to,
              const std::shared_ptr<CAttack>& attack = nullptr, int32_t power = 100, int32_t hurtTime = 0)
    {
        return bullets.FireBarrage(barrage, bullet, count, from, 40.0f, to, clock.Now(), attack, power, hurtTime, 0,
                                   std::string());
    }

    DataRoot root;
    TestSupport::WorkingDir cwd{root.dir / "bin"};
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(100, 60)};
    CRoleManager roles;
    CEffectManager effects;
    CBulletManager bullets;
    SkillData skill;
    std::vector<std::shared_ptr<RoleTest::FakeModel>> meshes;
    std::vector<Hit> hits;
    int32_t hitResult = kHitLanded;
};

} // namespace BulletTest
