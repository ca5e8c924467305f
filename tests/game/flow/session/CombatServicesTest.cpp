/*
 * Checks that clearing the combat services for a map change removes the flying bullets but not the
 * prototypes they were made from. CCombatServices is handed no manager, so the test fires its
 * barrage through the same singleton.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/data/bullets/BulletManager.h"
#include "game/data/bullets/MeshBullet.h"
#include "game/flow/session/services/CombatServices.h"
#include "tests/game/roles/RoleTestSupport.h"

namespace {

// The smallest set of tables that can fire: one trajectory, one mesh bullet and one barrage, all
// under id 1.
BulletTables OneBullet()
{
    BulletTables t;
    t.trajectories[1].velocity[0] = 100.0f;
    t.bullets[1].type = BulletData::kMeshBullet;
    t.bullets[1].name = "dart";
    t.barrages[1].phases = {{0, 1}};
    return t;
}

} // namespace

TEST(CombatServices, AMapChangeRemovesTheFlyingBulletsAndKeepsThePrototypes)
{
    // The loader is shared by the whole process. The fake spares the test a real mesh, and it is
    // taken out again at the end so that later tests do not get it.
    SetBulletMeshLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
    {
        // A game area of an earlier test leaves its manager until the
        // application's exit; a second one would take its place and lose it.
        std::unique_ptr<CBulletManager> own;
        if (!CBulletManager::GetSingletonPtr()) own = std::make_unique<CBulletManager>();
        CBulletManager& bullets = CBulletManager::GetSingleton();
        bullets.SetTables(OneBullet());
        ASSERT_TRUE(bullets.FireBarrage(1, 1, 3, {10, 10}, 0.0f, {100, 10}, 0, nullptr, 100, 0, 0, ""));
        // Without bullets in flight first, the empty list after the clearing would prove nothing.
        ASSERT_EQ(bullets.GetBullets().size(), 3u);
        CCombatServices services;
        services.ClearForMapChange();
        EXPECT_TRUE(bullets.GetBullets().empty());
        EXPECT_EQ(bullets.GetPrototypeCount(), 1u) << "the prototypes last the whole game";
    }
    SetBulletMeshLoader(nullptr);
}
