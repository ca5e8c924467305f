// A small world for the controller tests: a data root with the role table
// of the role tests, an open current map, the role manager and the AI
// factory; Frame(ms) runs every role's frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/PackFileSystem.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/AIFactory.h"
#include "platform/Random.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace AITest {

struct DataRoot {
    explicit DataRoot(const std::string& aiList)
    {
        // Creates the bin directory, which World makes the working directory so that paths
        // starting with "../Data" resolve inside the scratch root.
        dir.Write("bin/.keep", "");
        dir.Write("Data/Action/test.txt", "0 stand 1.0 -1\n1 walk 2.0 -1\n6 idle 1.0 -1\n");
        dir.Write("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        dir.Write("Data/AI.txt", aiList);
    }
    TestSupport::ScratchDir dir;
};

class World {
public:
    explicit World(const std::string& aiList, const std::vector<std::string>& art = MapTest::OpenArt(80, 60))
        : root(aiList), world(art)
    {
        // A fixed seed makes the random draws of the controllers the same on each run.
        Sys::SeedRandom(1);
        setup.config.LoadAIParams("../Data/AI.txt");
    }

    void Frame(int32_t ms)
    {
        clock.Step(ms);
        // The roles are copied out first, so one created during an update does not disturb the
        // loop and gets its own first update in the next frame.
        std::vector<CActionRole*> all;
        for (const auto& entry : roles.GetRoles()) all.push_back(entry.second);
        for (CActionRole* role : all) role->Update(clock.Now());
    }
    void RunFor(int32_t ms)
    {
        // Time moves in whole 20 ms frames and is rounded up: RunFor(50) runs three frames, 60 ms.
        for (int32_t t = 0; t < ms; t += 20) Frame(20);
    }
    CEnemyRole* Enemy(const VyLib::IntPos& at, int32_t code = 101)
    {
        CEnemyRole* role = roles.CreateEnemy(code, 1, -1);
        role->SetMapPosition(at);
        return role;
    }
    CNPCRole* NPC(const VyLib::IntPos& at)
    {
        CNPCRole* role = roles.CreateNPC(301, -1);
        role->SetMapPosition(at);
        return role;
    }

    // The order of the members matters: root writes the files, then cwd enters its bin directory,
    // and both are done before the constructor body loads the AI list by relative path.
    DataRoot root;
    TestSupport::WorkingDir cwd{root.dir / "bin"};
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world;
    CRoleManager roles;
    CAIFactory factory;
};

} // namespace AITest
