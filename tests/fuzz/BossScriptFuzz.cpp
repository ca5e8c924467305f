// Loads arbitrary bytes as a boss's script (AI code 100) into an AI slot and
// drives the boss through a few frames: the script's "InitAI", "AIAction",
// "AIAttacked" and "AIDie" run with the boss's CLuaRole, whose methods the
// script calls with whatever arguments it likes (the seeds call each one).
// Whatever the script does (loops, targets roles that are gone, adds
// sub-AIs of any code, rebinds or drops its own controller), every call
// must end within the AI slots' budget without touching freed memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/files/PackFileSystem.h"
#include "effects/objects/Vy3DObj.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleModel.h"
#include "game/roles/SceneObjManager.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/LuaAI.h"
#include "platform/MessageBox.h"
#include "script/LuaScriptManager.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/game/map/MapTestSupport.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

LuaStateLimits FuzzLimits()
{
    LuaStateLimits limits;
    limits.memoryCap = size_t(8) << 20;
    limits.aiInstructionBudget = 200'000;
    limits.aiTimeLimitMs = 200;
    return limits;
}

// A model that does nothing.
class QuietModel : public VyLib::CVy3DObj {
public:
    void SetPosition(int32_t, int32_t, float) override {}
    void Update(uint32_t) override {}
    void SetScale(float) override {}
    void Rotate(float, float, float, float, bool) override {}
    void ResetTurn(bool) override {}
    std::shared_ptr<VyLib::CVy3DObj> Clone() override { return nullptr; }
    void SetOrientation(const Ogre::Quaternion&) override {}
    void SetVisible(bool) override {}
    void PlayAnimation(const char*, bool, int32_t, float, bool) override {}
    void PauseAnimations(bool) override {}
    bool IsAnimationDone() override { return true; }
    float GetAnimationLength(const char*) override { return 1.0f; }
    int32_t GetObjectKind() const override { return 0; }
    Ogre::Entity* GetEntity() const override { return nullptr; }
    Ogre::SceneNode* GetSceneNode() const override { return nullptr; }
    void DetachFromBone(const std::string&) override {}
    void AttachToBone(const std::string&, const std::shared_ptr<VyLib::CVy3DObj>&) override {}
    void SetTint(float, float, float, int32_t) override {}
    void GetTint(float*, float*, float*, int32_t*) const override {}
    void SetDiffuse(float, float, float, float) override {}
    void GetDiffuse(float*, float*, float*, float*) const override {}
    void SetQueryFlags(uint32_t) override {}
};

struct World {
    World()
    {
        char pattern[] = "/tmp/zolt_boss_fuzz_XXXXXX";
        FuzzCheck(mkdtemp(pattern) != nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/bin");
        std::filesystem::create_directories(folder + "/Data/Lua");
        std::ofstream(folder + "/Data/Action.txt") << "0 stand 1.0 -1\n1 walk 1.0 -1\n";
        std::ofstream(folder + "/Data/RoleParam.txt")
            << "101 wolf wolf 1.0 200 20,10 0,100 ../Data/Action.txt 30,30 1\n"
               "102 fox wolf 1.0 200 20,10 0,100 ../Data/Action.txt 30,30 1\n";
        // Sub-AIs a script may add: built-in, a condition row, a ring, the
        // boss itself.
        std::ofstream(folder + "/Data/AI.txt") << "100 boss 200\n5 phases 103 500 2 -1 100\n6 mood 101 6 50 2\n";
        Sys::SetMessageBoxSink([](const Sys::MessageBoxRequest&) { return Sys::MessageBoxResult::Ok; });
        origin = std::filesystem::current_path().string();
        Enter();
        files.SetDataRoot(folder);
        config.LoadRoleParams("../Data/RoleParam.txt");
        config.LoadAIParams("../Data/AI.txt");
        SetRoleModelLoader([](const std::string&) { return std::make_shared<QuietModel>(); });
        std::unique_ptr<CZOLTMap> map = MapTest::MapFromArt(MapTest::OpenArt(40, 30));
        maps.AdoptMap(1, std::move(map));
        maps.GetCurrentWalkHelp()->SetObjectQuery(&scene);
        Leave();
    }
    // The game's paths are relative to its bin/ folder; libFuzzer's to where
    // it started.
    void Enter() { FuzzCheck(chdir((folder + "/bin").c_str()) == 0); }
    void Leave() { FuzzCheck(chdir(origin.c_str()) == 0); }
    ~World()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string origin;
    CGraphicsManager graphics{Tick};
    CPackFileSystem files;
    CGameConfig config;
    CMapManager maps;
    CSceneObjManager scene;
    CLuaScriptManager scripts{FuzzLimits()};
};

void Frame(World& world, CRoleManager& roles, int32_t ms)
{
    g_tick += static_cast<uint32_t>(ms);
    world.graphics.UpdateFrameTime(1000, 1000000);
    const int32_t now = world.graphics.GetGameTime();
    // Roles may go while others update: update by id, each found again.
    for (int32_t id = 0; id < 64; ++id)
        if (CActionRole* role = roles.FindRole(id)) role->Update(now);
    roles.Update();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    // Text only: a precompiled chunk runs unchecked in this Lua.
    if (size > 0 && data[0] == 0x1b) return 0;
    {
        std::ofstream out(world.folder + "/Data/Lua/boss100AI.out", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    world.Enter();
    {
        CRoleManager roles;
        CAIFactory factory;
        CEnemyRole* boss = roles.CreateEnemy(101, 1, -1);
        CPartnerRole* prey = roles.CreatePartner(102, 1, -1);
        FuzzCheck(boss && prey);
        boss->SetMapPosition(VyLib::IntPos(150, 150));
        prey->SetMapPosition(VyLib::IntPos(250, 180));
        const int32_t bossId = boss->GetId();
        boss->SetAI(100);
        for (int i = 0; i < 6; ++i) Frame(world, roles, 120);
        if (auto* again = dynamic_cast<CEnemyRole*>(roles.FindRole(bossId))) {
            if (CRoleAIController* ai = again->GetAI()) ai->Attacked(*again, prey->GetId(), 30, 200);
            if (CRoleAIController* ai = again->GetAI()) ai->SetTarget(prey);
            Frame(world, roles, 120);
            if (auto* still = dynamic_cast<CEnemyRole*>(roles.FindRole(bossId))) still->Die(g_tick, -1);
        }
        Frame(world, roles, 120);
    }
    world.Leave();
    // Every AI slot is given back with its controller.
    for (int32_t slot = ScriptSlot::kFirstAI; slot <= ScriptSlot::kLastAI; ++slot)
        FuzzCheck(!world.scripts.HasScript(slot));
    return 0;
}
