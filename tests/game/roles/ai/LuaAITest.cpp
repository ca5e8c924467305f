/*
 * Runs small Lua boss scripts through a real role, controller and script manager, and reads back
 * the globals their hooks leave behind. Binding AI code 100 to a wolf loads the script into an AI
 * slot and runs InitAI before the call returns. From then on frames bring AIAction, hits bring
 * AIAttacked and death brings AIDie. The role, the script's context object and the slot have to
 * end together, so several tests drop or remove the role while a hook is still running. The last
 * part runs the sample game's compiled boss the same way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include "engine/math/GameMath.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/LuaAI.h"
#include "platform/Random.h"
#include "script/ScriptSlot.h"
#include "tests/game/roles/FightTestSupport.h"

namespace {

// A boss script that records what its hooks see in globals.
const char* const kRecordingBoss = R"(
g_actions = 0
g_attacked = ""
g_died = 0
function InitAI(me)
    g_init = me.data.id
    g_skills = me:GetSkillCount()
    g_first = me:GetSkillCode(0)
    g_before = me:GetSkillCode(-1)
    g_after = me:GetSkillCode(me:GetSkillCount())
end
function AIAction(me)
    g_actions = g_actions + 1
    if g_wait then me:Wait(g_wait); g_wait = nil end
end
function AIAttacked(hit, me, attacker, damage, hurtTime)
    g_attacked = hit.id .. ":" .. attacker .. ":" .. damage .. ":" .. hurtTime
end
function AIDie(me) g_died = g_died + 1 end
)";

class LuaAITest : public FightTest::Battlefield {
protected:
    LuaAITest()
    {
        // The one row maps code 100 to kind 200, the kind for which SetAI builds a CLuaAI. The
        // list must be loaded before a test binds the code.
        setup->config.LoadAIParams(root.AddRawFile("Data/AI.txt", "// code name kind\n100 boss 200\n"));
        clock.Step(100);
    }
    // The wolf with the boss script of code 100 bound.
    CEnemyRole* Boss(const char* source, int32_t x = 300, int32_t y = 200)
    {
        // The script has to be in the data root before SetAI, because InitAI runs inside that call
        // and tests read its globals without running a frame.
        root.AddScript("boss100AI", source);
        CEnemyRole* wolf = Wolf(x, y);
        wolf->SetAI(100);
        return wolf;
    }
    // Gives null both for a role without a controller and for one whose controller is of another
    // type, so tests check the result before relying on it.
    static CLuaAI* LuaAIOf(const CActionRole& role) { return dynamic_cast<CLuaAI*>(role.GetAI()); }
    // Looks the state up by slot at the time of the call. A pointer a test keeps from here is good
    // only as long as the slot holds that script.
    lua_State* StateOf(const CActionRole& role)
    {
        const CLuaAI* ai = LuaAIOf(role);
        return ai ? scripts.GetState(ai->GetScriptSlot()) : nullptr;
    }
    // A lost controller or slot gives a text that matches no expected value, so the comparison
    // fails with a readable message instead of a crash.
    std::string Global(const CActionRole& role, const char* name)
    {
        lua_State* state = StateOf(role);
        return state ? ScriptTest::GlobalText(state, name) : std::string("<no state>");
    }

    CAIFactory factory;
};

// Follows one boss from its start to its death. InitAI has already run when Boss returns, so the
// g_init group is checked before any frame. The wolf has one skill, so index 0 is the sole valid
// one, and both -1 and the count itself answer -1.
TEST_F(LuaAITest, ABossScriptLoadsIntoAnAISlotAndHearsItsHooksThroughItsLuaRole)
{
    CEnemyRole* wolf = Boss(kRecordingBoss);
    CLuaAI* ai = LuaAIOf(*wolf);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->GetScriptPath(), "../Data/Lua/boss100AI.lua");
    EXPECT_TRUE(ScriptSlot::IsAI(ai->GetScriptSlot()));
    EXPECT_EQ(Global(*wolf, "g_init"), std::to_string(wolf->GetId()));
    EXPECT_EQ(Global(*wolf, "g_skills"), "1");
    EXPECT_EQ(Global(*wolf, "g_first"), "3");
    EXPECT_EQ(Global(*wolf, "g_before"), "-1");
    EXPECT_EQ(Global(*wolf, "g_after"), "-1");

    // AIAction runs once in a frame, so two frames count 2.
    Frame(10);
    Frame(10);
    EXPECT_EQ(Global(*wolf, "g_actions"), "2");
    // "Wait" holds back the action hook, not the hit hook.
    lua_State* state = StateOf(*wolf);
    // The next action sees g_wait, counts itself as the third, calls Wait(500) and clears the
    // global. After 400 ms the count is still 3, and 200 ms later the 500 ms have passed and it
    // moves on.
    lua_pushinteger(state, 500);
    lua_setglobal(state, "g_wait");
    Frame(10);
    Run(400);
    EXPECT_EQ(Global(*wolf, "g_actions"), "3");
    // Called directly while the wait is still running. The arguments arrive in the script as
    // attacker 7, damage 25 and hurt time 300, behind the role's own data.
    ai->Attacked(*wolf, 7, 25, 300);
    EXPECT_EQ(Global(*wolf, "g_attacked"), std::to_string(wolf->GetId()) + ":7:25:300");
    Run(200);
    EXPECT_NE(Global(*wolf, "g_actions"), "3") << "the wait is over";

    ai->Stop(*wolf);
    EXPECT_EQ(Global(*wolf, "g_died"), "0") << "only a dead role's stop reaches AIDie";
    wolf->Die(clock.Now(), -1);
    EXPECT_EQ(Global(*wolf, "g_died"), "1") << "dying pauses the AI, which stops it";
    // A hook that fails leaves a message box, so an empty list shows that no hook reported an
    // error on the way.
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The target can be set from the script or from the role, and both sides must agree on it. The
// script stores the text "nil" itself when there is no target data, so the last check compares a
// value the hook really wrote.
TEST_F(LuaAITest, TheScriptsTargetFollowsTheRoleAndIsDroppedWhenItDies)
{
    CEnemyRole* wolf = Boss(R"(
function InitAI(me) end
function AIAction(me)
    if g_set then me.target = g_set; g_set = nil end
    g_target = me.target
    local data = me.targetData
    g_targetData = data and data.id or "nil"
end
)");
    CPartnerRole* fighter = Fighter(350, 200);
    lua_State* state = StateOf(*wolf);
    lua_pushinteger(state, fighter->GetId());
    lua_setglobal(state, "g_set");
    Frame(10);
    EXPECT_EQ(Global(*wolf, "g_target"), std::to_string(fighter->GetId()));
    EXPECT_EQ(Global(*wolf, "g_targetData"), std::to_string(fighter->GetId()));
    EXPECT_EQ(LuaAIOf(*wolf)->GetTarget(), fighter);

    // An unknown id does not leave the old target in place: the fighter was the target until now,
    // and the script reads -1 in the same hook that set 9999.
    lua_pushinteger(state, 9999);
    lua_setglobal(state, "g_set");
    Frame(10);
    EXPECT_EQ(Global(*wolf, "g_target"), "-1") << "no role has that id";

    wolf->SetAITarget(fighter->GetId());
    Frame(10);
    EXPECT_EQ(Global(*wolf, "g_target"), std::to_string(fighter->GetId())) << "the role's choice reaches the script";
    // The script still holds no pointer to act on after this: both the id and the data object are
    // cleared by the next frame.
    fighter->Die(clock.Now(), -1);
    Frame(10);
    EXPECT_EQ(Global(*wolf, "g_target"), "-1");
    EXPECT_EQ(Global(*wolf, "g_targetData"), "nil");
}

// Drives the context's clock by hand, without frames, so the period is checked to the millisecond.
// The timer is reset first, and all case times count from there.
TEST_F(LuaAITest, TimerTicsOncePerPeriodAfterAFullPeriod)
{
    CEnemyRole* wolf = Boss(kRecordingBoss);
    CLuaRole* me = LuaAIOf(*wolf)->GetContext();
    ASSERT_NE(me, nullptr);
    me->ResetTimer();
    const uint32_t start = static_cast<uint32_t>(clock.Now());
    struct Case {
        uint32_t at;
        bool tic;
    };
    // With a period of 1000, 999 is too early and 1000 tics. The second 2000 gives false because
    // that period has been spent, and 4100 gives a single tic although two periods have gone by
    // since 2000.
    const Case cases[] = {{0, false}, {500, false}, {999, false}, {1000, true}, {1500, false},
                          {2000, true}, {2000, false}, {4100, true}};
    for (const Case& c : cases) {
        me->Tick(start + c.at);
        EXPECT_EQ(me->Tic(1000), c.tic) << "at " << c.at;
    }
    EXPECT_EQ(me->Time(), 4100);
    EXPECT_FALSE(me->Tic(0)) << "a period of nothing never tics";
    EXPECT_FALSE(me->Tic(-5));
}

// The result of FindEnemyRadian carries its count in its size: -101 means nobody, a direction plus
// 100 means exactly one enemy, and a plain direction means several. Callers must sort these apart
// before using the value as an angle.
TEST_F(LuaAITest, EnemiesAreFoundByDistanceAndByTheArcThatCoversMostOfThem)
{
    CEnemyRole* wolf = Boss(kRecordingBoss);
    CLuaRole* me = LuaAIOf(*wolf)->GetContext();
    // The boss is the only role here, and it does not find itself.
    EXPECT_EQ(me->FindEnemy(300, 200, 300), -1);
    EXPECT_FLOAT_EQ(me->FindEnemyRadian(300, 90.0f), -101.0f);
    Wolf(320, 200);  // of its own side: never an enemy
    // One enemy 100 px away at the direction 0.5.
    CPartnerRole* near = Fighter(300 + int32_t(std::lround(100 * std::cos(0.5))), 200 - int32_t(std::lround(100 * std::sin(0.5))));
    EXPECT_EQ(me->FindEnemy(300, 200, 300), near->GetId());
    // The other wolf stands 20 px away, well inside the 50, so this also shows that its side is
    // tested and not just its distance.
    EXPECT_EQ(me->FindEnemy(300, 200, 50), -1);
    EXPECT_NEAR(me->FindEnemyRadian(300, 90.0f), 100.5f, 0.02f);
    // Two more to the left (pi): the widest arc covers those two.
    Fighter(200, 195);
    Fighter(200, 205);
    const float both = me->FindEnemyRadian(300, 60.0f);
    EXPECT_LT(both, 50.0f) << "more than one enemy covered";
    // Directions near pi may come out as 3.1 or -3.1. AngleDifference treats these as neighbours,
    // where a plain subtraction would give about 6.2.
    EXPECT_NEAR(std::fabs(AngleDifference(both, kPi)), 0.0f, 0.6f);
    EXPECT_FLOAT_EQ(me->FindEnemyRadian(300, 0.0f), -101.0f) << "an arc of nothing covers nobody";

    // Positions are measured from the boss at (300, 200): angle 0 adds 100 to x, and pi / 2 takes
    // 100 from y.
    EXPECT_EQ(me->RadianPos(0.0f, 100), VyLib::IntPos(400, 200));
    EXPECT_EQ(me->RadianPos(kPi / 2, 100).y, 100) << "up on the screen";
    EXPECT_NEAR(me->RadianFromTo(0, 100, 100, 100), 0.0f, 1e-6f);
    EXPECT_NEAR(me->RadianFromTo(0, 100, 0, 0), kPi / 2, 1e-6f);
    const VyLib::IntPos anywhere = me->MapRandPos();
    EXPECT_TRUE(anywhere.x >= 1 && anywhere.x <= 599 && anywhere.y >= 1 && anywhere.y <= 399);
}

// AddSubAI answers with the index that UseSubAI takes. The failed code 12345 uses up no index, so
// the next one added gets 0. Adding does not select, hence no current sub AI after InitAI.
TEST_F(LuaAITest, SubAIsAddedByTheScriptRunOnlyWhenTheScriptUsesThem)
{
    CEnemyRole* wolf = Boss(R"(
function InitAI(me)
    g_none = me:AddSubAI(12345)
    g_still = me:AddSubAI(2)
end
function AIAction(me)
    if g_use then me:UseSubAI(g_use); g_use = nil end
end
)");
    EXPECT_EQ(Global(*wolf, "g_none"), "-1") << "a code that builds nothing";
    EXPECT_EQ(Global(*wolf, "g_still"), "0");
    CLuaRole* me = LuaAIOf(*wolf)->GetContext();
    EXPECT_EQ(me->GetCurrentSubAI(), nullptr);
    lua_State* state = StateOf(*wolf);
    // Each value needs a frame of its own, because the hook uses g_use once and clears it. 7 and
    // -2 name no sub AI and must do no harm; the 0 that comes last selects the one added.
    for (int value : {7, -2, 0}) {
        lua_pushinteger(state, value);
        lua_setglobal(state, "g_use");
        Frame(10);
    }
    // Code 2 is not in the loaded list, yet it builds a controller, and it is a CNullAI.
    EXPECT_NE(dynamic_cast<CNullAI*>(me->GetCurrentSubAI()), nullptr);
    // -1 is the value that puts the sub AI away again and leaves the script alone in charge.
    lua_pushinteger(state, -1);
    lua_setglobal(state, "g_use");
    Frame(10);
    EXPECT_EQ(me->GetCurrentSubAI(), nullptr);
}

// The frame returns at all because the endless loop is cut off. g_calls is raised before the loop,
// so it counts how often the hook was entered. At 900 ms after the failure it is still 1, and at
// 1100 ms the second's pause is over and it is 2.
TEST_F(LuaAITest, ABossScriptThatLoopsForEverRunsOutOfItsBudgetAndWaitsBeforeItIsAskedAgain)
{
    CEnemyRole* wolf = Boss(R"(
g_calls = 0
function InitAI(me) end
function AIAction(me)
    g_calls = g_calls + 1
    while true do end
end
)");
    Frame(10);
    EXPECT_EQ(Global(*wolf, "g_calls"), "1");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    Run(900);
    EXPECT_EQ(Global(*wolf, "g_calls"), "1") << "a failed hook backs off for a second";
    Run(200);
    EXPECT_EQ(Global(*wolf, "g_calls"), "2");
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "the same failure is shown once";
}

// The controller is deleted by a function that its own script calls, so the native side must stay
// valid until the Lua call has unwound. It is tried from InitAI, where SetAI has not yet returned,
// and from AIAction.
TEST_F(LuaAITest, AScriptThatDropsItsOwnControllerMidCallReachesNothingDeleted)
{
    // Static because a Lua C function is a plain function pointer, and a lambda that becomes one
    // cannot capture a local.
    static CEnemyRole* s_wolf = nullptr;
    // Set before the scripts load, so that DropMyAI exists by the time InitAI calls it.
    scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) {
        lua_register(state, "DropMyAI", [](lua_State*) -> int {
            if (s_wolf) s_wolf->SetAI(-1);
            return 0;
        });
    });
    // Dropped while its first hook runs.
    root.AddScript("boss100AI", R"(
function InitAI(me) DropMyAI(); me:Wait(100); g_me = me end
function AIAction(me) end
)");
    s_wolf = Wolf(300, 200);
    s_wolf->SetAI(100);
    // SetAI(100) comes back with no controller, since InitAI dropped it on the way. The Wait after
    // the drop still ran on the context without an error.
    EXPECT_EQ(s_wolf->GetAI(), nullptr);
    for (int32_t slot = ScriptSlot::kFirstAI; slot <= ScriptSlot::kLastAI; ++slot) EXPECT_FALSE(scripts.HasScript(slot));
    // Dropped in the middle of its action.
    s_wolf = nullptr;
    // The pointer is null while Boss starts the script and is assigned when it returns, so the
    // drop comes from the first action.
    s_wolf = Boss(R"(
function InitAI(me) g_me = me end
function AIAction(me)
    DropMyAI()
    me:WalkTo(10, 10)
    me:AddSubAI(2)
    me.target = 0
    g_count = me:GetSkillCount()
    g_data = me.data == nil
end
)");
    CLuaAI* ai = LuaAIOf(*s_wolf);
    ASSERT_NE(ai, nullptr);
    // The slot number is read now because the controller is gone after the frame.
    const int32_t slot = ai->GetScriptSlot();
    Frame(10);
    EXPECT_EQ(s_wolf->GetAI(), nullptr);
    EXPECT_FALSE(s_wolf->IsMoving()) << "the script's order after the drop does nothing";
    EXPECT_FALSE(scripts.HasScript(slot)) << "the slot is given back once the call ends";
    // The static outlives this test, so it must not go on pointing at the wolf.
    s_wolf = nullptr;
}

// A boss that removes its own role from its action hook, as the scene
// objects' update reaches it: the role leaves the game at once for everyone
// who asks, and is deleted only once its update has ended.
TEST_F(LuaAITest, ABossThatRemovesItsOwnRoleMidUpdateLeavesTheGameAfterTheUpdate)
{
    scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) {
        lua_register(state, "RemoveRole", [](lua_State* lua) -> int {
            if (CRoleManager* manager = GetRoleManager())
                manager->RemoveRole(static_cast<int32_t>(luaL_checkinteger(lua, 1)));
            return 0;
        });
    });
    CEnemyRole* boss = Boss(R"(
function InitAI(me) end
function AIAction(me)
    local id = me.data.id
    RemoveRole(id)
    me:WalkTo(10, 10)
    if me.data == nil then g_after = "gone" end
end
)");
    CEnemyRole* other = Wolf(200, 200);
    const int32_t bossId = boss->GetId();
    const int32_t otherId = other->GetId();
    CLuaAI* ai = LuaAIOf(*boss);
    ASSERT_NE(ai, nullptr);
    // Taken while the controller is certainly there. It is read again before roles.Update, as the
    // state goes with the role.
    lua_State* state = StateOf(*boss);
    ASSERT_NE(state, nullptr);
    // The scene is stepped by itself so that the checks below fall between the role's update and
    // the manager's.
    clock.Step(10);
    world.scene.Update();
    EXPECT_EQ(roles.FindRole(bossId), nullptr) << "gone at once for the scripts and the game";
    EXPECT_EQ(ScriptTest::GlobalText(state, "g_after"), "gone") << "the rest of the hook reaches no role";
    // Compares addresses without touching the object: the scene must have let go of the boss
    // before it is deleted.
    for (CSceneObj* object : world.scene.GetRegistered()) EXPECT_NE(object, static_cast<CSceneObj*>(boss));
    roles.Update();
    // Further frames would reach the deleted boss if the scene or the manager still listed it.
    for (int32_t frame = 0; frame < 3; ++frame) {
        clock.Step(10);
        world.scene.Update();
        roles.Update();
    }
    EXPECT_EQ(roles.FindRole(otherId), other) << "the other wolf stays";
    EXPECT_EQ(roles.GetRoles().size(), 1u);
}

// The first pass notes the two values that follow seed 42. The generator is then seeded again, and
// both must come out in the same order although a boss is started before each draw.
TEST_F(LuaAITest, StartingABossAgainGivesBackItsSlotAndLeavesTheRandomSequenceAlone)
{
    Sys::SeedRandom(42);
    const int first = Sys::Rand();
    const int second = Sys::Rand();
    Sys::SeedRandom(42);
    CEnemyRole* wolf = Boss(kRecordingBoss);
    CLuaAI* ai = LuaAIOf(*wolf);
    EXPECT_EQ(Sys::Rand(), first) << "starting a boss does not seed the generator";
    const int32_t slot = ai->GetScriptSlot();
    // Started a second time with no stop in between, which must release the first slot and not
    // take one more on top.
    ai->Start(*wolf);
    EXPECT_TRUE(ScriptSlot::IsAI(ai->GetScriptSlot()));
    EXPECT_EQ(Sys::Rand(), second);
    int32_t held = 0;
    for (int32_t s = ScriptSlot::kFirstAI; s <= ScriptSlot::kLastAI; ++s) held += scripts.HasScript(s) ? 1 : 0;
    EXPECT_EQ(held, 1) << "the slot of the first start (" << slot << ") was given back";
    // Read anew, because the second start may have landed in a different slot from the first.
    const int32_t restarted = ai->GetScriptSlot();
    wolf->SetAI(-1);
    EXPECT_FALSE(scripts.HasScript(restarted)) << "a deleted boss AI gives back its slot";
}

// A boss whose script file is missing still takes an AI slot, holding no
// functions: the role stands, and each hook the game calls reports itself
// once (its box), however often it is called.
TEST_F(LuaAITest, AMissingBossScriptLeavesTheRoleStandingAndEachHookReportsItselfOnce)
{
    CEnemyRole* wolf = Wolf(300, 200);
    const VyLib::IntPos at = wolf->GetPosition();
    wolf->SetAI(100);
    CLuaAI* ai = LuaAIOf(*wolf);
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ScriptSlot::IsAI(ai->GetScriptSlot()));
    Run(100);
    ai->Attacked(*wolf, 1, 10, 100);
    ai->Attacked(*wolf, 1, 10, 100);
    EXPECT_EQ(wolf->GetPosition(), at);
    std::map<std::string, int> captions;
    // Boxes are counted by caption. A caption that never appeared reads as 0 from the map, so a
    // hook that stays silent fails the check as surely as one that reports twice.
    for (const auto& box : boxes.Boxes()) ++captions[box.caption];
    EXPECT_EQ(captions["Function \"InitAI\""], 1);
    EXPECT_EQ(captions["Function \"AIAttacked\""], 1) << "twice attacked, once shown";
}

} // namespace

namespace {

// The sample game's alpha wolf: its AI list row and its compiled script.
class SampleBossTest : public LuaAITest {
protected:
    SampleBossTest()
    {
        const std::string sample = TestSupport::SampleDataRoot();
        setup->config.LoadAIParams(
            root.AddRawFile("Data/AIList.txt", TestSupport::ReadFileBytes(sample + "/Data/AIList.txt")));
        // This is the sole boss script in the data root, so the controller has to fall back on the
        // compiled file when no source is there.
        root.AddRawFile("Data/Lua/boss100AI.out", TestSupport::ReadFileBytes(sample + "/Data/Lua/boss100AI.out"));
    }
};

// Walks the compiled script through its phases with g_phase as the marker: 1 while it waits and
// stalks, 2 from the first frame after its HP falls to 50.
TEST_F(SampleBossTest, TheAlphaWolfStalksThenHowlsRushesAndRestsOnceWounded)
{
    EXPECT_EQ(factory.GetAIKind(100), 200);
    CEnemyRole* wolf = Wolf(300, 200);
    wolf->SetAI(100);
    ASSERT_NE(LuaAIOf(*wolf), nullptr);
    EXPECT_EQ(Global(*wolf, "g_phase"), "1");
    Run(100);
    EXPECT_FALSE(wolf->IsMoving()) << "nobody in sight: it waits";

    CPartnerRole* prey = Fighter(500, 260);   // inside its den
    Run(600);
    EXPECT_EQ(Global(*wolf, "g_phase"), "1");
    EXPECT_TRUE(wolf->IsMoving()) << "it stalks its prey";
    EXPECT_EQ(LuaAIOf(*wolf)->GetTarget(), prey);
    const VyLib::IntPos before = wolf->GetPosition();

    wolf->SetHP(50);
    Frame(10);
    EXPECT_EQ(Global(*wolf, "g_phase"), "2");
    EXPECT_FALSE(wolf->IsMoving()) << "it stops to howl";
    Run(1100);
    EXPECT_TRUE(wolf->IsMoving()) << "then it rushes";
    // The prey stands to the right, at x 500, so a rush toward it must raise x.
    EXPECT_GT(wolf->GetPosition().x, before.x);
    // With the 10 and 1100 ms above, this comes to 4110 ms since the phase changed, just beyond
    // the four seconds.
    Run(3000);
    EXPECT_FALSE(wolf->IsMoving()) << "four seconds into its rage it rests";
    EXPECT_NE(dynamic_cast<CNullAI*>(LuaAIOf(*wolf)->GetContext()->GetCurrentSubAI()), nullptr);

    LuaAIOf(*wolf)->Attacked(*wolf, prey->GetId(), 10, 200);
    EXPECT_EQ(Global(*wolf, "g_hits"), "1");
    wolf->Die(clock.Now(), prey->GetId());
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
