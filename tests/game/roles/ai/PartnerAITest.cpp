// The sample healer's controller, the script of AI code 110, on an open
// field through the sample's tables, attacks and formula script: the hero
// calls the healer, whose parameter row binds the script; the script finds
// the hero as "MyMainRole" (here a stand-in of the command layer's object
// with the one property the script reads).
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

extern "C" {
#include <lua.h>
}
#include <luabind/luabind.hpp>

#include "engine/files/PackFileSystem.h"
#include "game/data/Attack.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/RoleDataLuaProxy.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/LuaAI.h"
#include "platform/Random.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t kHealer = 201;
constexpr int32_t kWolf = 101;

// "MyMainRole" as the scripts see it: the hero's role proxy as "data".
struct HeroStandIn {
    // Looks the hero up at each read and keeps no pointer, so a script sees nil when there is no
    // manager or no hero.
    CRoleDataLuaProxy* Data() const
    {
        const CRoleManager* roles = GetRoleManager();
        CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
        return hero ? hero->GetLuaProxy() : nullptr;
    }
};

// Sets up the sample's tables, formula script and AI list before the hero is made, then leaves
// each test to call a partner and place the wolves. Distances in the tests count from the hero at
// (600, 600).
class PartnerAI : public ::testing::Test {
protected:
    PartnerAI()
    {
        // A fixed seed makes the fights run the same way each time, so counts of hits can be
        // relied on.
        Sys::SeedRandom(5);
        // EXPECT is used here because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(data.LoadAll());
        EXPECT_EQ(scripts.LoadScript(ScriptSlot::kCombatFormula, "../Data/Lua/combatFormula.lua"), 2);
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) {
            static HeroStandIn standIn;
            luabind::module(state)[luabind::class_<HeroStandIn>("CMainRole").property("data", &HeroStandIn::Data)];
            luabind::globals(state)["MyMainRole"] = &standIn;
        });
        setup.config.LoadAIParams("../Data/AIList.txt");
        state.SetState(1);
        // Negative changes are losses of HP, so healing does not count as a hit. The observer is
        // shared by all combat roles and captures this fixture, which is why the destructor must
        // clear it.
        CCombatRole::SetHitObserver([this](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
            if (hit.delta < 0) ++hurt[attack.attackerId][target.GetRoleId()];
        });
        hero = roles.CreateMainRole(0, 1, -1);
        hero->SetMapPosition(VyLib::IntPos(600, 600));
    }
    ~PartnerAI() override { CCombatRole::SetHitObserver(nullptr); }

    // One frame in fixed order: the clock, the roles, their attacks, then the role manager. The
    // roles are copied to a list first, since an update that adds or removes a role would disturb
    // a walk over the manager's own map.
    void Frame(int32_t ms)
    {
        clock.Step(ms);
        std::vector<CActionRole*> all;
        for (const auto& entry : roles.GetRoles()) all.push_back(entry.second);
        for (CActionRole* role : all) role->Update(clock.Now());
        attacks.Update();
        roles.Update();
    }
    // Runs whole frames of 20 ms and rounds up, so 50 would run three of them.
    void RunFor(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 20) Frame(20);
    }
    // The healer called to the hero's side, with its controller from its
    // parameter row.
    CPartnerRole* CallHealer()
    {
        // The hero must own the partner before he can call it. The healer is then moved 60 px to
        // his left, to (540, 600) at the start, so its first position is known. A null result is
        // passed on for the test to assert.
        hero->AddPartner(kHealer, 1);
        EXPECT_TRUE(hero->CallPartner(kHealer));
        CPartnerRole* partner = hero->GetCurrentPartner();
        if (partner) partner->SetMapPosition(VyLib::IntPos(hero->GetPosition().x - 60, hero->GetPosition().y));
        return partner;
    }
    // A wolf that stands where it is put (no controller) and lasts.
    CEnemyRole* StandingWolf(const VyLib::IntPos& at)
    {
        CEnemyRole* wolf = roles.CreateEnemy(kWolf, 1, -1);
        wolf->SetMapPosition(at);
        // The maximum is raised first so that the HP set next fits under it. With this much the
        // wolf outlasts a fight and stays a valid target.
        wolf->GetAttributes().maxHP = 100000;
        wolf->SetHP(100000);
        return wolf;
    }
    static CLuaAI* ScriptOf(const CActionRole& role) { return dynamic_cast<CLuaAI*>(role.GetAI()); }
    std::string Global(const CActionRole& role, const char* name)
    {
        const CLuaAI* ai = ScriptOf(role);
        lua_State* lua = ai ? scripts.GetState(ai->GetScriptSlot()) : nullptr;
        return lua ? ScriptTest::GlobalText(lua, name) : std::string("<no script>");
    }
    // Squared, so limits are compared as 150 * 150 and the like.
    int64_t Distance2(const CActionRole* a, const CActionRole* b) const
    {
        return world.map->DistanceSquared(a->GetPosition(), b->GetPosition());
    }
    // Gives -1 both when the script has no target and when the role has no Lua controller.
    int32_t TargetOf(const CActionRole& role) const
    {
        const CLuaAI* ai = ScriptOf(role);
        const CActionRole* target = ai ? ai->GetTarget() : nullptr;
        return target ? target->GetId() : -1;
    }

    // Members are built in this order and destroyed in reverse. The data root comes first because
    // the rest reads paths relative to it, and the roles go before the script manager whose slots
    // their controllers use.
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(200, 120)};
    CGameDataManager data;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    CGameStateController state;
    CRoleManager roles;
    CAttackManager attacks;
    CAIFactory factory;
    CMainRole* hero = nullptr;
    // Hits that took HP: attacker -> target -> count.
    std::map<int32_t, std::map<int32_t, int32_t>> hurt;
};

TEST_F(PartnerAI, TheCalledHealerRunsItsScriptAndKeepsToTheHeroWhereverHeGoes)
{
    CPartnerRole* healer = CallHealer();
    ASSERT_NE(healer, nullptr);
    ASSERT_NE(ScriptOf(*healer), nullptr) << "its parameter row names the script's AI code";
    EXPECT_EQ(ScriptOf(*healer)->GetScriptPath(), "../Data/Lua/boss110AI.lua");
    RunFor(1000);
    EXPECT_NE(Global(*healer, "g_actions"), "0");
    const VyLib::IntPos stood = healer->GetPosition();
    EXPECT_EQ(stood, VyLib::IntPos(540, 600)) << "beside the hero it stays";

    // The hero is set down at each place at once, the first 660 px from the healer, and the healer
    // has six seconds to come within 150 px.
    for (const VyLib::IntPos& to : {VyLib::IntPos(1200, 600), VyLib::IntPos(900, 1000), VyLib::IntPos(300, 300)}) {
        hero->SetMapPosition(to);
        RunFor(6000);
        EXPECT_LE(Distance2(healer, hero), 150 * 150) << "caught up with the hero at " << to.x << "," << to.y;
    }
    EXPECT_EQ(TargetOf(*healer), -1);
    // Any box means that a script or a load failed, and its text is put into the test's output.
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(PartnerAI, ThePartnerTheScriptDrivesIsNamedInItsLogLinesByItsOwnName)
{
    // The healer and the ranger share the controller; each writes its name.
    for (const auto& partner : {std::make_pair(kHealer, "Healer"), std::make_pair(6000, "Ranger")}) {
        hero->AddPartner(partner.first, 1);
        ASSERT_TRUE(hero->CallPartner(partner.first));
        const CPartnerRole* called = hero->GetCurrentPartner();
        ASSERT_NE(called, nullptr);
        RunFor(100);
        EXPECT_EQ(Global(*called, "g_name"), partner.second);
    }
}

// From the hero, the wolves stand 240, 120 and 700 px away. The nearest was made second, so
// picking the first in the list would choose the wrong one.
TEST_F(PartnerAI, TheHealerFightsTheFoeNearestTheHeroAndTurnsOnWhoeverBitesHim)
{
    // The first wolf made (the lowest id) stands farther from the hero.
    CEnemyRole* far = StandingWolf(VyLib::IntPos(840, 600));
    CEnemyRole* near = StandingWolf(VyLib::IntPos(600, 720));
    CEnemyRole* beyond = StandingWolf(VyLib::IntPos(1300, 600));
    CPartnerRole* healer = CallHealer();
    ASSERT_NE(healer, nullptr);
    RunFor(100);
    EXPECT_EQ(TargetOf(*healer), near->GetId());
    RunFor(4000);
    EXPECT_GT(hurt[healer->GetId()][near->GetId()], 0) << "it walked up and struck";
    EXPECT_EQ(hurt[healer->GetId()][far->GetId()], 0);
    EXPECT_EQ(hurt[healer->GetId()][beyond->GetId()], 0) << "a foe far from the hero is left alone";

    // A wolf hunting under its controller bites the hero: the healer turns on it.
    CEnemyRole* hunter = roles.CreateEnemy(kWolf, 1, -1);
    hunter->SetMapPosition(VyLib::IntPos(450, 500));
    // A created wolf has no controller until one is bound, so the code from its parameter row is
    // set by hand.
    hunter->SetAI(hunter->GetRoleParam()->aiCode);
    hunter->SetAITarget(hero->GetId());
    // Ends in the frame of the first bite, or after 10 seconds without one, so the healer's change
    // of target is checked right after its cause.
    for (int32_t t = 0; t < 10000 && hurt[hunter->GetId()][hero->GetId()] == 0; t += 20) Frame(20);
    ASSERT_GT(hurt[hunter->GetId()][hero->GetId()], 0) << "the hunter bit the hero";
    EXPECT_EQ(TargetOf(*healer), hunter->GetId());
    EXPECT_EQ(Global(*healer, "g_switches"), "1");
    // Counted from here, so that the check asks for new strikes after the switch.
    const int32_t before = hurt[healer->GetId()][hunter->GetId()];
    RunFor(4000);
    EXPECT_GT(hurt[healer->GetId()][hunter->GetId()], before) << "and strikes it";

    // The hero leaves the fight: once its foe is far from him, the healer goes back to him.
    hunter->SetAI(-1);
    hero->SetMapPosition(VyLib::IntPos(1500, 1100));
    RunFor(8000);
    EXPECT_EQ(TargetOf(*healer), -1);
    EXPECT_LE(Distance2(healer, hero), 150 * 150);
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(PartnerAI, AHiddenHealerStandsStillAndFollowsAgainOnceShown)
{
    CPartnerRole* healer = CallHealer();
    ASSERT_NE(healer, nullptr);
    RunFor(200);
    hero->HidePartner(true);
    const VyLib::IntPos stood = healer->GetPosition();
    const std::string actions = Global(*healer, "g_actions");
    hero->SetMapPosition(VyLib::IntPos(1200, 600));
    // Both the hero's move and a foe 50 px from him would draw a running controller, so standing
    // still shows that it is paused.
    StandingWolf(VyLib::IntPos(1250, 600));
    RunFor(3000);
    EXPECT_EQ(healer->GetPosition(), stood);
    EXPECT_FALSE(healer->IsMoving());
    EXPECT_EQ(Global(*healer, "g_actions"), actions) << "a paused controller is not asked";
    hero->HidePartner(false);
    // The limit is wider than the usual 150 px because the healer may be busy with the wolf
    // instead of standing beside the hero.
    RunFor(6000);
    EXPECT_LE(Distance2(healer, hero), 300 * 300) << "with the hero (and the wolf beside him) again";
}

} // namespace
