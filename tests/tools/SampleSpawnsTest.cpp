// The sample game's enemy groups as the combat director places them: every
// row of the sample's spawn table that makes more than one enemy, with the
// sample's role parameters, on open ground of the row's map. The director
// puts every member of a group on the same point beside the row's position;
// only the stand search, which keeps the roles' walk sizes apart, separates
// them, so the members must stand at least a body's width apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/files/PackFileSystem.h"
#include "game/data/director/CombatDirector.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "platform/Random.h"
#include "script/EventFlagManager.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

std::string SampleSource(const std::string& path)
{
    return TestSupport::ReadFileBytes(std::string(ZOLT_SOURCE_ROOT) + "/data/sample/" + path);
}

struct SampleRoles {
    SampleRoles()
    {
        dir.Write("Data/RoleParam.txt", SampleSource("pack/Data/RoleParam.txt"));
        for (const char* action : {"Humanoid", "Wolf"})
            dir.Write(std::string("Data/Action/") + action + ".txt",
                      SampleSource(std::string("pack/Data/Action/") + action + ".txt"));
        dir.Write("bin/.keep", "");
    }
    TestSupport::ScratchDir dir;
};

} // namespace

TEST(SampleSpawns, TheMembersOfEveryEnemyGroupStandABodyApart)
{
    Sys::SeedRandom(7);
    SampleRoles root;
    TestSupport::WorkingDir cwd(root.dir / "bin");
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    // Open ground of 2000 by 1500 pixels in 10-pixel cells, as the sample maps' cells.
    RoleTest::MapWorld world(MapTest::OpenArt(200, 150));
    GameDataFromText data;
    data.Read(&CGameDataTableLoader::ReadMapEnemyTable, SampleSource("pack/Data/Table/MapEnemy.txt"));
    CEventFlagManager flags;
    CRoleManager roles;
    CCombatDirector director;

    int groups = 0;
    for (const auto& entry : data.manager.GetMapEnemies()) {
        const MapEnemyData& row = entry.second;
        if (row.remaining < 2) continue;
        ++groups;
        world.Adopt(MapTest::OpenArt(200, 150), row.mapId);
        const CCombatDirector::EnemyRange made = director.AddAutoEnemy(entry.first, true);
        ASSERT_TRUE(made.first && made.second) << "row " << entry.first;
        std::vector<const CActionRole*> group;
        for (int32_t id = made.first->GetId(); id <= made.second->GetId(); ++id)
            if (const CActionRole* role = roles.FindRole(id)) group.push_back(role);
        EXPECT_EQ(static_cast<int32_t>(group.size()), row.remaining) << "row " << entry.first;
        const RoleParam* param = setup.config.GetRoleParam(row.roleCode);
        ASSERT_NE(param, nullptr);
        const double body = std::max(param->size[0], param->size[1]);
        for (size_t a = 0; a < group.size(); ++a)
            for (size_t b = a + 1; b < group.size(); ++b) {
                const VyLib::IntPos pa = group[a]->GetPosition(), pb = group[b]->GetPosition();
                EXPECT_GE(std::hypot(pa.x - pb.x, pa.y - pb.y), body)
                    << "row " << entry.first << ": " << param->name << "s at " << pa.x << "," << pa.y << " and "
                    << pb.x << "," << pb.y;
            }
        director.MassRemoveRole(-1, -1);
    }
    EXPECT_GE(groups, 2) << "the village's wolves and the forest's wolves";
}
