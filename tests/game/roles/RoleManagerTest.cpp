/*
 * Runs the role manager and the roles it makes against a small data root, fake models and a clock
 * that moves only when stepped. The fixture writes the data files, enters the root's bin directory
 * and builds the services, and each test then creates roles through the manager. Time-dependent
 * behaviour is driven by stepping the clock and then updating the manager or a role. Results are
 * read back from the manager's lookups, the scene's registered objects, the fake models, the
 * recorded draws or a log. The flag reader with its flags, the display pointer and the written
 * texts live outside a single test body, so tests that use them reset or clear them.
 */
#include <gtest/gtest.h>

#include <memory>

#include <cstring>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/text/Font.h"
#include "engine/text/TextTable.h"
#include "engine/math/GameMath.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/RoleMessage.h"
#include "game/data/RoleDataLuaProxy.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/PictureFileWriter.h"

namespace {

// The files the roles read, in a data root of their own.
struct DataRoot {
    DataRoot()
    {
        // The odd rows are deliberate: action 5 has no animation, action 7 has an empty item in
        // its sound list, and walk has speed 2.0 so that the table's factor shows up in the speed
        // and length checks.
        dir.Write("Data/Action/test.txt", "// id animation speed sounds\n0 stand 1.0 -1\n1 walk 2.0 -1\n20 die 1.0\n5 N/A 1.0\n7 hit 1.0 3,,4\n");
        // Row 301 holds three entries: flag 7 between 5 and 2, an entry with flag -1 that sets no
        // condition, and flag 8 between 0 and 9. The doubled -1 between 20 and 21 must yield two
        // groups and no empty third one.
        dir.Write("Data/NPCDialog.txt",
                  "// code entries: flag,low,high,dialogs (-1 between groups)\n"
                  "301 7,5,2,10,11 -1,0,0,20,-1,-1,21 8,0,9,30\n"
                  "302 -1,0,0,40\n"
                  "303 -1,0,0,50,,51\n");
        // Gives the root a bin directory, which the fixture makes its working directory; paths
        // such as "../Data/RoleParam.txt" resolve from there.
        dir.Write("bin/.keep", "");
        dir.Write("Data/RoleParam.txt", RoleTest::kRoleParamTable);
    }
    TestSupport::ScratchDir dir;
};

// The order of the members matters, as they are built from top to bottom. The data must be written
// before the working directory changes into it, and both must be in place before RoleSetup, whose
// constructor reads the role parameters by relative path. The manager comes last, so it is
// destroyed first, while the map, the scene and the clock still exist.
class RoleManagerTest : public ::testing::Test {
protected:
    DataRoot root;
    TestSupport::WorkingDir cwd{root.dir / "bin"};
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(40, 30)};
    CRoleManager roles;
};

TEST_F(RoleManagerTest, IdsAreNextOrExplicitAndNeverReused)
{
    // These take ids 0, 1 and 2. The explicit 7 that follows moves the next id to 8, which the NPC
    // gets; after 8 is removed the next enemy gets 9, not the freed 8.
    for (int i = 0; i < 3; ++i) ASSERT_NE(roles.CreateEnemy(101, 1, -1), nullptr);
    CEnemyRole* seven = roles.CreateEnemy(101, 1, 7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->GetId(), 7);
    EXPECT_EQ(roles.CreateNPC(301, -1)->GetId(), 8);
    roles.RemoveRole(8);
    EXPECT_EQ(roles.FindRole(8), nullptr);
    EXPECT_EQ(roles.CreateEnemy(102, 2, -1)->GetId(), 9);
    // A lower explicit id leaves the next id alone; a taken one is refused.
    EXPECT_EQ(roles.CreateAlly(101, 1, 5)->GetId(), 5);
    EXPECT_EQ(roles.GetNextRoleId(), 10);
    EXPECT_EQ(roles.CreateEnemy(101, 1, 7), nullptr);
    EXPECT_EQ(roles.FindRole(7), seven);
    // As an argument to the create calls -1 asks for the next id; in a lookup it matches no role.
    EXPECT_EQ(roles.FindRole(-1), nullptr);
    // Ids 0, 1, 2, 5 and 7 all carry code 101 at this point; the lookup gives id 0, the lowest and
    // the first made.
    EXPECT_EQ(roles.FindRoleByCode(101), roles.FindRole(0));
    EXPECT_EQ(roles.FindRoleByCode(555), nullptr);
}

TEST_F(RoleManagerTest, ARoleThatCannotBeSetUpLeavesNoTrace)
{
    EXPECT_EQ(roles.CreateEnemy(-1, 1, -1), nullptr);
    // Row 999 names the model "missing", for which the fixture's loader returns null, so this
    // fails later than a code without a row would.
    EXPECT_EQ(roles.CreateEnemy(999, 1, -1), nullptr);   // model does not load
    EXPECT_EQ(roles.CreateNPC(4242, -1), nullptr);        // no parameter row
    EXPECT_TRUE(roles.GetRoles().empty());
    EXPECT_TRUE(world.scene.GetRegistered().empty());
    // A failed creation uses up no id: the next role would still get 0.
    EXPECT_EQ(roles.GetNextRoleId(), 0);
}

TEST_F(RoleManagerTest, CreatedRolesAreRegisteredAndSetUpByKind)
{
    CMainRole* hero = roles.CreateMainRole(1, 1, -1);
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    CNPCRole* elder = roles.CreateNPC(301, -1);
    ASSERT_TRUE(hero && wolf && elder);
    EXPECT_EQ(roles.GetMainRole(), hero);
    EXPECT_EQ(world.scene.GetRegistered().size(), 3u);
    // The cast to a reference throws if a role carries anything but a FakeModel, so a wrong model
    // type fails the test instead of reading stray memory.
    const auto flags = [](const CActionRole* role) {
        return dynamic_cast<const RoleTest::FakeModel&>(*role->GetModel()).queryFlags;
    };
    // The setup collects models in the order they are loaded, so index 0 belongs to the hero, made
    // first, and index 1 to the wolf.
    EXPECT_EQ(setup.models[0]->queryFlags, 2u) << "the hero's parts";
    EXPECT_EQ(flags(wolf), 8u);
    EXPECT_EQ(flags(elder), 16u);
    EXPECT_EQ(wolf->GetMoveSpeed(), 200);
    EXPECT_EQ(elder->GetRoleName(), "role301");
    EXPECT_EQ(wolf->blockLevel, 1);
    EXPECT_TRUE(wolf->hittable);
    EXPECT_FLOAT_EQ(wolf->GetFacing(), DirectionToAngle(0));
    // Creation itself starts the stand animation, once; the action test further down depends on
    // that.
    EXPECT_EQ(setup.models[1]->played, (std::vector<std::string>{"stand"}));

    // A new hero replaces the old one.
    CMainRole* second = roles.CreateMainRole(1, 1, -1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(roles.GetMainRole(), second);
    // The first hero was the first role made and so had id 0. The scene count stays at 3 because
    // the old hero is unregistered as the new one is registered.
    EXPECT_EQ(roles.FindRole(0), nullptr);
    EXPECT_EQ(world.scene.GetRegistered().size(), 3u);
}

TEST_F(RoleManagerTest, EachKindTakesItsKindAndSide)
{
    // The braces evaluate their items in order, so the roles are created from top to bottom. The
    // enemy and the ally share code 101, which shows that kind and side come from the create call
    // and not from the parameter row.
    const struct {
        CActionRole* role;
        int32_t kind;
        int32_t side;
    } cases[] = {
        {roles.CreateMainRole(1, 1, -1), kRoleMain, 1},
        {roles.CreateEnemy(101, 1, -1), kRoleEnemy, 2},
        {roles.CreatePartner(201, 1, -1), kRolePartner, 1},
        {roles.CreateAlly(101, 1, -1), kRoleAlly, 1},
        {roles.CreateNPC(301, -1), kRoleNPC, 0},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.role, nullptr) << c.kind;
        EXPECT_EQ(c.role->GetRoleKind(), c.kind);
        EXPECT_EQ(c.role->GetSide(), c.side) << "kind " << c.kind;
    }
}

TEST_F(RoleManagerTest, DeadEnemiesAndAlliesGoTwoSecondsAfterTheirDeath)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    CAllyRole* ally = roles.CreateAlly(101, 1, -1);
    CMainRole* hero = roles.CreateMainRole(1, 1, -1);
    const int32_t t = clock.Now();
    wolf->Die(t, -1);
    ally->Die(t, -1);
    hero->Die(t, -1);
    // A living wolf has block level 1; death drops it to 0 at once, well before the role is
    // removed.
    EXPECT_EQ(wolf->blockLevel, 0);
    EXPECT_EQ(setup.models[0]->played.back(), "die");
    // The limit is exclusive: at exactly 2000 ms after the death all three roles are still there,
    // and at 2016 ms the enemy and the ally are gone. The dead hero stays.
    clock.Step(2000);
    roles.Update();
    EXPECT_EQ(roles.GetRoles().size(), 3u);
    clock.Step(16);
    roles.Update();
    EXPECT_EQ(roles.GetRoles().size(), 1u);
    EXPECT_EQ(roles.GetMainRole(), hero);
    EXPECT_EQ(world.scene.GetRegistered().size(), 1u);
}

TEST_F(RoleManagerTest, AMapChangeKeepsTheHeroAndThePartners)
{
    // The hero and the partner get explicit ids 3 and 4, so the others take 5, 6 and 7. The ally
    // is removed although it is on the hero's side: kind decides here, not side.
    roles.CreateMainRole(1, 1, 3);
    roles.CreatePartner(201, 1, 4);
    roles.CreateEnemy(101, 1, -1);
    roles.CreateNPC(301, -1);
    roles.CreateAlly(101, 1, -1);
    roles.RemoveMapRoles();
    ASSERT_EQ(roles.GetRoles().size(), 2u);
    EXPECT_NE(roles.FindRole(3), nullptr);
    EXPECT_NE(roles.FindRole(4), nullptr);
    EXPECT_EQ(world.scene.GetRegistered().size(), 2u);
}

TEST_F(RoleManagerTest, TextsOfOneRoleStackAndExpire)
{
    CNPCRole* elder = roles.CreateNPC(301, -1);
    elder->SetMapPosition(VyLib::IntPos(200, 300));
    roles.ShowRoleText(elder, "a", 0xffffffff, clock.Now(), 0);
    roles.ShowRoleText(elder, "b", 0xffffffff, clock.Now(), 0);
    // A text without a role is dropped, so the count below is 2 and not 3.
    roles.ShowRoleText(nullptr, "c", 0xffffffff, clock.Now(), 0);
    ASSERT_EQ(roles.GetRoleTexts().size(), 2u);
    auto it = roles.GetRoleTexts().begin();
    EXPECT_EQ(it->second.position.y, 200);
    // The second text of the same role starts 16 pixels below the first so that they do not
    // overlap.
    EXPECT_EQ(std::next(it)->second.position.y, 216);
    clock.Step(100);
    roles.Update();
    // Texts rise with time: 100 ms take the first one from 200 to 190.
    EXPECT_EQ(roles.GetRoleTexts().begin()->second.position.y, 190);
    // Brings the age of both texts to 601 ms, by which time they must be gone.
    clock.Step(501);
    roles.Update();
    EXPECT_TRUE(roles.GetRoleTexts().empty());
}

// Zero at start and shared by the whole program run, so a test that sets a flag puts it back.
int g_flags[1000];
// A plain function, because the flag reader is installed as a function pointer. The flag is used
// as an index unchecked and must lie in 0 to 999.
int ReadFlag(int flag) { return g_flags[flag]; }

TEST_F(RoleManagerTest, NPCDialogsFollowTheFirstEntryWhoseFlagFits)
{
    std::vector<int32_t> said;
    roles.SetDialogSink([&](int32_t id) { said.push_back(id); });
    ASSERT_EQ(roles.GetNPCDialogs().count(301), 0u);   // no registry entry in this root
    ASSERT_TRUE(roles.LoadNPCDialogList("../Data/NPCDialog.txt"));
    const std::vector<NPCDialogEntry>& entries = roles.GetNPCDialogs().at(301);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].groups, (std::vector<std::vector<int32_t>>{{20}, {21}}));
    EXPECT_EQ(roles.GetNPCDialogs().at(303).at(0).groups, (std::vector<std::vector<int32_t>>{{50, 0, 51}}))
        << "an empty item of a list reads as 0";

    SetFlagValueReader(&ReadFlag);
    g_flags[7] = 3;   // between 5 and 2, bounds in either order
    // Flag 7 is 3, so the first entry fits each time. It has a single group of two dialogs, so 20
    // starts give 40 ids, 10 and 11 in turn.
    for (int i = 0; i < 20; ++i) roles.StartNPCDialog(301);
    EXPECT_EQ(said.size(), 40u);
    for (size_t i = 0; i < said.size(); i += 2) {
        EXPECT_EQ(said[i], 10);
        EXPECT_EQ(said[i + 1], 11);
    }
    said.clear();
    // 6 lies outside 2 to 5, so the first entry no longer fits. Each start now says one of the
    // second entry's two groups, each one dialog long: 40 starts give 40 ids, and both 20 and 21
    // must turn up among them.
    g_flags[7] = 6;   // the unconditional entry comes next
    for (int i = 0; i < 40; ++i) roles.StartNPCDialog(301);
    ASSERT_EQ(said.size(), 40u);
    EXPECT_NE(std::count(said.begin(), said.end(), 20), 0);
    EXPECT_NE(std::count(said.begin(), said.end(), 21), 0);
    // Flag 8 is 0 and would fit its range of 0 to 9, but the unconditional entry stands before it
    // in the row and ends the search.
    EXPECT_EQ(std::count(said.begin(), said.end(), 30), 0);   // never reached
    said.clear();
    roles.StartNPCDialog(555);
    EXPECT_TRUE(said.empty());
    // The reader outlives the fixture; without this later tests would still read their flags from
    // the array.
    SetFlagValueReader(nullptr);
    g_flags[7] = 0;
}

TEST_F(RoleManagerTest, TheScriptProxyReachesCombatRolesWhileTheyLive)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 3, -1);
    CNPCRole* elder = roles.CreateNPC(301, -1);
    CRoleDataLuaProxy proxy(*wolf);
    EXPECT_EQ(proxy.GetRole(), static_cast<ICombatRole*>(wolf));
    EXPECT_EQ(proxy.GetCode(), 101);
    EXPECT_EQ(proxy.GetLevel(), 3);
    CRoleDataLuaProxy none;
    none.SetRole(nullptr);
    EXPECT_EQ(none.GetRole(), nullptr);
    CRoleDataLuaProxy npc;
    (void)elder;
    EXPECT_EQ(npc.GetRole(), nullptr);
    // From here on only the proxy may be used, not the wolf pointer. The proxy notices that its
    // role is gone and answers with null and code 0.
    roles.RemoveRole(wolf->GetId());
    EXPECT_EQ(proxy.GetRole(), nullptr);
    EXPECT_EQ(proxy.GetCode(), 0);
}

TEST_F(RoleManagerTest, ActionsPlayOnceWhileLoopingAndReportUndefinedOnes)
{
    CNPCRole* elder = roles.CreateNPC(301, -1);
    // The model loaded last is the elder's. The setup shares ownership of it, so the reference
    // stays good throughout the test.
    RoleTest::FakeModel& model = *setup.models.back();
    // Drops the "stand" that creation played, so the list holds just what the calls below start.
    model.played.clear();
    EXPECT_FALSE(elder->PlayAction(0, true, 1.0f, 0, 1));   // stand already loops
    EXPECT_TRUE(elder->PlayAction(1, false, 1.5f, 0, 1));
    EXPECT_EQ(model.lastBlend, 150);
    // The speed asked for is multiplied by the one in the action table: 1.5 times walk's 2.0 gives
    // 3.0.
    EXPECT_FLOAT_EQ(model.lastSpeed, 3.0f);
    EXPECT_TRUE(elder->PlayAction(1, false, 1.0f, 0, 2));   // not looping: restarts
    EXPECT_EQ(model.lastBlend, 100);
    EXPECT_TRUE(elder->PlayAction(0, true, 1.0f, 0, 1));
    EXPECT_EQ(model.lastBlend, 400);
    EXPECT_EQ(model.played, (std::vector<std::string>{"walk", "walk", "stand"}));
    elder->SetAnimationPaused(true);
    // A paused role refuses the action and leaves its model alone; the count of 3 checked below
    // would show a play that slipped through.
    EXPECT_FALSE(elder->PlayAction(1, true, 1.0f, 0, 1));
    elder->SetAnimationPaused(false);
    elder->PlayAction(5, true, 1.0f, 0, 0);   // "N/A": nothing to play
    EXPECT_EQ(model.played.size(), 3u);
    // Action 66 has no row at all, which is reported, unlike action 5, whose row says there is
    // nothing to play.
    elder->PlayAction(66, true, 1.0f, 0, 0);
    EXPECT_STREQ(GetRoleMessage(), "Role 301 Called Undefined Action 66 To Play");
    // The fake model gives 2 seconds for every animation, and walk runs at speed 2.0, so the
    // action lasts 1 second. An undefined action has length 0 and speed 1.
    EXPECT_FLOAT_EQ(elder->GetActionLength(1), 1.0f);
    EXPECT_FLOAT_EQ(elder->GetActionLength(66), 0.0f);
    EXPECT_FLOAT_EQ(elder->GetActionSpeed(66), 1.0f);
    EXPECT_EQ(elder->GetActions().at(7).sounds, (std::vector<int32_t>{3, 0, 4})) << "an empty item reads as 0";
}

// Writes its starts, stops and updates to a log under a name, so that one list shows the order of
// calls across several controllers.
class ProbeAI : public CRoleAIController {
public:
    explicit ProbeAI(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // Roles run clones of the registered prototype. A clone gets the same log pointer and name, so
    // its entries land in the test's log, but it starts without a target.
    std::unique_ptr<CRoleAIController> Clone() const override { return std::make_unique<ProbeAI>(m_log, m_name); }
    void Start(CActionRole&) override { m_log->push_back("start " + m_name); }
    void Stop(CActionRole&) override { m_log->push_back("stop " + m_name); }
    void DoUpdate(CActionRole&, int32_t) override { m_log->push_back("update " + m_name); }
    void SetTarget(CActionRole* target) override { m_target = target; }
    CActionRole* GetTarget() const override { return m_target; }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    CActionRole* m_target = nullptr;
};

TEST_F(RoleManagerTest, TemporaryAIsStandInForTheBoundOneAndTargetsAreLookedUpEachFrame)
{
    std::vector<std::string> log;
    // No call hands the factory to the roles; they reach its prototypes by code alone. Codes 1 and
    // 3 are known, and 77 is left out on purpose.
    CAIFactory factory;
    factory.RegisterPrototype(1, std::make_unique<ProbeAI>(&log, "chase"));
    factory.RegisterPrototype(3, std::make_unique<ProbeAI>(&log, "flee"));
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    CMainRole* hero = roles.CreateMainRole(1, 1, -1);

    wolf->PushTempAI(77);   // no controller, none running: nothing changes
    EXPECT_EQ(wolf->GetAI(), nullptr);
    wolf->SetAI(1);
    // The new controller is started before the bound one is stopped, hence "start flee" ahead of
    // "stop chase" in the log below.
    wolf->PushTempAI(3);
    EXPECT_EQ(wolf->GetAICode(), 3);
    // The role is given an id, not a pointer, and passes the role it finds to whichever controller
    // is running, here the temporary one.
    wolf->SetAITarget(hero->GetId());
    EXPECT_EQ(wolf->GetAI()->GetTarget(), hero);
    wolf->Update(clock.Now());
    wolf->PushTempAI(77);   // back to the bound one, not restarted
    wolf->Update(clock.Now());
    EXPECT_EQ(log, (std::vector<std::string>{"start chase", "start flee", "stop chase", "update flee", "stop flee",
                                             "update chase"}));
    // The next update looks the id up again, finds no role and sets the controller's target to
    // null, so it keeps no pointer to the removed hero.
    roles.RemoveRole(hero->GetId());
    wolf->Update(clock.Now());
    EXPECT_EQ(wolf->GetAI()->GetTarget(), nullptr);
    log.clear();
    // Pausing stops the controller, and the update that follows adds no "update chase" to the log.
    wolf->SetAIPaused(true);
    wolf->Update(clock.Now());
    EXPECT_EQ(log, (std::vector<std::string>{"stop chase"}));

    // The player steers the hero: a controller bound to it (a script can
    // bind one to any role id) is never started or run.
    CMainRole* player = roles.CreateMainRole(1, 1, -1);
    log.clear();
    player->SetAI(1);
    player->Update(clock.Now());
    player->SetAI(-1);
    // The message is evaluated only if the check fails, when the log has an entry, so front() is
    // not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
}

} // namespace

namespace {

TEST_F(RoleManagerTest, ShadowAlphaRoundsUpAndOverlayAlphaDown)
{
    TestSupport::RecordingDisplay display;
    clock.graphics.SetDisplay(&display);
    // Three bytes a pixel for a 4 by 4 image, 48 in all; the same block serves both images.
    const std::vector<uint8_t> pixels(4 * 4 * 3, 200);
    ASSERT_TRUE(clock.graphics.AddImageFromPixels(pixels.data(), nullptr, 4, 4, "SimpleShadow", "Default"));
    ASSERT_TRUE(clock.graphics.AddImageFromPixels(pixels.data(), nullptr, 4, 4, "EnemyBloodBar", "Default"));
    CMainRole* hero = roles.CreateMainRole(1, 1, -1);
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    hero->SetMapPosition(VyLib::IntPos(100, 100));
    wolf->SetMapPosition(VyLib::IntPos(200, 100));
    // Half of 255 is 127.5, which tells the two roundings apart: the wolf's shadow must come out
    // at 128 and its bar at 127.
    wolf->SetRenderColour(1, 1, 1, 0.5f);
    wolf->GetAttributes().maxHP = 100;
    wolf->SetHP(50);

    display.draws.clear();
    roles.DrawShadows();
    ASSERT_EQ(display.draws.size(), 2u);
    EXPECT_EQ(display.draws[0].colour >> 24, 255u);
    EXPECT_EQ(display.draws[1].colour >> 24, 128u);
    // The hero's foot ellipse (20 by 10) turned to face direction 0 stands
    // 10 wide and 20 high round its feet, drawn where the screen shows it.
    const VyLib::IntPos corner = world.map->MapToScreen(95, 90);
    EXPECT_EQ(display.draws[0].x, corner.x);
    EXPECT_EQ(display.draws[0].y, corner.y);

    display.draws.clear();
    roles.DrawRoleOverlays();
    ASSERT_EQ(display.draws.size(), 1u);   // the wolf's bar; the hero has none
    EXPECT_EQ(display.draws[0].colour >> 24, 127u);

    // A hidden role has neither shadow nor bar, so the one draw left from both calls is the hero's
    // shadow.
    wolf->SetVisible(false);
    display.draws.clear();
    roles.DrawShadows();
    roles.DrawRoleOverlays();
    EXPECT_EQ(display.draws.size(), 1u);
    // The display is local to this test while the graphics manager belongs to the fixture and
    // outlives it, so the pointer is taken back before the display goes.
    clock.graphics.SetDisplay(nullptr);
}

// A role scale that is no finite number would reach the 3-D engine, whose
// checks end the program at the new game: the row is logged and the role
// is made at scale 1.
TEST_F(RoleManagerTest, AScaleThatIsNoFiniteNumberIsLoggedAndTheRoleIsMadeAtScaleOne)
{
    root.dir.Write("bin/log/.keep", "");
    CLogSystem log;
    // The fixture read these parameters before there was a log; they are read again so that the
    // messages go to the one opened here.
    setup.config.LoadRoleParams("../Data/RoleParam.txt");
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    EXPECT_NE(text.find("Role parameter row 103: model scale nan is not a finite number, 1 taken"), std::string::npos)
        << text;
    // 1e39 is a valid number in text but beyond the largest float, about 3.4e38, so it is refused
    // like nan. Row 105 with 1.5 must pass without a message.
    EXPECT_NE(text.find("Role parameter row 104: model scale 1e39 is not a finite number, 1 taken"), std::string::npos);
    EXPECT_EQ(text.find("row 105"), std::string::npos);
    const struct {
        int32_t code;
        float scale;
    } cases[] = {{103, 1.0f}, {104, 1.0f}, {105, 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CEnemyRole* wolf = roles.CreateEnemy(c.code, 1, -1);
        ASSERT_NE(wolf, nullptr);
        // The back of the list is the model just loaded for this role, and it must have been given
        // the corrected scale.
        EXPECT_FLOAT_EQ(c.scale, setup.models.back()->scale);
    }
}

// A font that records what it is asked to write, for the overlays' names.
struct WrittenText {
    std::string text;
    int32_t x, y;
    uint32_t colour;
};
// Global because the fonts are made by the factory inside the graphics manager, where the test
// holds no pointer to them. It has to be cleared before each drawing that is checked.
std::vector<WrittenText> g_written;

// Measures text at a fixed 8 pixels a character and 12 high, so positions do not depend on a real
// font. Both the wide and the narrow text call record, so either route is seen.
class RecordingFont : public CFont {
public:
    int32_t DrawGlyph(VyLib::CDisplay*, char16_t, int32_t, int32_t, uint32_t, float) override { return 8; }
    void DrawTextW(VyLib::CDisplay*, const char16_t* text, size_t length, int32_t x, int32_t y, uint32_t colour,
                   int32_t, float) override
    {
        // Each 16-bit unit is cut down to one char, which keeps ASCII text such as "role301"
        // intact but no other characters.
        g_written.push_back({std::string(text, text + length), x, y, colour});
    }
    void DrawText(VyLib::CDisplay*, const char* text, int32_t x, int32_t y, uint32_t colour, int32_t, float) override
    {
        g_written.push_back({text, x, y, colour});
    }
    int32_t GetTextWidthW(const char16_t*, size_t length) override { return 8 * static_cast<int32_t>(length); }
    int32_t GetTextWidth(const char* text) override { return 8 * static_cast<int32_t>(std::strlen(text)); }
    int32_t GetCellHeight() const override { return 12; }
};

// The overlay the game draws over the role under the cursor (the role
// manager's, as the game area asks for the hovered role): an enemy's health
// bar filled by its health, a character's name in text style 3, and for an
// enemy that died an empty bar, nothing filled.
TEST_F(RoleManagerTest, TheHoverOverlayShowsAnEnemysHealthACharactersNameAndNothingFilledForTheDead)
{
    TestSupport::RecordingDisplay display;
    clock.graphics.SetDisplay(&display);
    // The bar is 100 pixels wide, so a share of health reads directly as pixels: 150 of 200 is 75.
    const std::vector<uint8_t> pixels(100 * 8 * 3, 200);
    ASSERT_TRUE(clock.graphics.AddImageFromPixels(pixels.data(), nullptr, 100, 8, "EnemyBloodBar", "Default"));
    // Must be set before LoadFont, which gets its font from it; the style row below then reaches
    // that font through slot 1.
    clock.graphics.SetFontFactory([](const std::string&, int32_t) -> std::unique_ptr<CFont> {
        return std::make_unique<RecordingFont>();
    });
    ASSERT_TRUE(clock.graphics.LoadFont("Names", "names", 12));
    clock.graphics.SetFontSlot(1, "Names");
    // There is no such file in the data root; the string and style rows are read from memory
    // instead.
    clock.graphics.LoadStrings("../NoSuchStrings.txt");
    CTextTableReader strings;
    strings.OpenFromString("1 %s NameText\n");
    clock.graphics.GetTextTable()->ReadStrings(strings);
    CTextTableReader styles;
    styles.OpenFromString("3 NameText 0,0 255,255,0 0 1\n");   // left-aligned, font slot 1
    clock.graphics.GetTextTable()->ReadStyles(styles);

    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    CNPCRole* elder = roles.CreateNPC(301, -1);
    CEnemyRole* fallen = roles.CreateEnemy(101, 1, -1);
    wolf->SetMapPosition(VyLib::IntPos(200, 150));
    elder->SetMapPosition(VyLib::IntPos(300, 150));
    fallen->SetMapPosition(VyLib::IntPos(100, 150));
    // Both enemies get the same health, so the empty bar of the fallen one can come only from its
    // death.
    for (CEnemyRole* enemy : {wolf, fallen}) {
        enemy->GetAttributes().maxHP = 200;
        enemy->SetHP(150);
    }
    fallen->Die(clock.Now(), -1);
    ASSERT_TRUE(fallen->IsDead());

    // The overlay point: the role on the screen, its height and half its foot
    // rectangle above its feet.
    auto overlayPoint = [&](const CActionRole& role) {
        const VyLib::IntPos screen = world.map->MapToScreen(role.x, role.y);
        return VyLib::IntPos(screen.x, screen.y - role.GetHeight() - role.rect.Height() / 2);
    };

    display.draws.clear();
    roles.DrawRoleOverlay(roles.FindRole(wolf->GetId()));
    ASSERT_EQ(1u, display.draws.size());
    const VyLib::IntPos wolfAt = overlayPoint(*wolf);
    EXPECT_EQ(wolfAt.x - 50, display.draws[0].x);
    EXPECT_EQ(wolfAt.y, display.draws[0].y);
    // The bar is centred on the overlay point, from -50 to +50. Three quarters of it, 75 pixels,
    // end at -50 + 75 = +25.
    EXPECT_EQ(VyLib::IntRect(wolfAt.x - 50, wolfAt.y, wolfAt.x + 25, wolfAt.y + 8), display.draws[0].clip)
        << "three quarters of the bar";
    EXPECT_EQ(0xFFu, display.draws[0].colour >> 24);

    display.draws.clear();
    g_written.clear();
    roles.DrawRoleOverlay(roles.FindRole(elder->GetId()));
    EXPECT_TRUE(display.draws.empty()) << "no bar over a character";
    ASSERT_EQ(1u, g_written.size());
    EXPECT_EQ("role301", g_written[0].text);
    EXPECT_EQ(overlayPoint(*elder), VyLib::IntPos(g_written[0].x, g_written[0].y));
    // The style's 255,255,0 with full alpha in the top byte.
    EXPECT_EQ(0xFFFFFF00u, g_written[0].colour);

    display.draws.clear();
    g_written.clear();
    roles.DrawRoleOverlay(roles.FindRole(fallen->GetId()));
    ASSERT_EQ(1u, display.draws.size());
    EXPECT_EQ(0, fallen->GetHP());
    // The bar's image is still drawn once for a dead enemy, with a clip of no width, so the draw
    // count is 1 and not 0.
    EXPECT_EQ(0, display.draws[0].clip.Width()) << "nothing of the bar is filled";
    EXPECT_TRUE(g_written.empty());
    clock.graphics.SetDisplay(nullptr);
}

TEST_F(RoleManagerTest, AMissingPortraitIsNullAndNamesItsFile)
{
    // This test writes no portrait for code 301, so the file named in the message does not exist.
    EXPECT_EQ(roles.GetHeadImage(301, 0), nullptr);
    EXPECT_STREQ(GetRoleMessage(), "Cant Open Role 301's HeadImage: ../Image/RoleFace/Role301.ImageData");
}

// The graphics manager keeps the portraits from game to game; the next
// game's role manager finds them there and does not read the set again.
TEST_F(RoleManagerTest, APortraitSetLoadedInAnEarlierGameIsNotReadAgain)
{
    root.dir.Write("bin/log/.keep", "");
    CLogSystem log;
    TestSupport::RecordingDisplay display;
    clock.graphics.SetDisplay(&display);
    // An 8 by 4 picture cut into two 4 by 4 images side by side, which the index file names image1
    // and image2.
    root.dir.Write("Image/RoleFace/Role301.ImageData", WriteImageSetFile(Picture(8, 4, 0xff00ff00), {{0, 0, 4, 4}, {4, 0, 8, 4}}));
    root.dir.Write("Image/RoleFace/Role301.imageIdx", "image1 0 0\r\nimage2 0 0\r\n");
    const ImageRecord* first = roles.GetHeadImage(301, 0);
    ASSERT_NE(first, nullptr);
    {
        // A second manager on the same graphics manager stands for the next game. Getting the
        // identical record pointer shows that the portrait was found there and not built anew.
        CRoleManager nextGame;
        EXPECT_EQ(nextGame.GetHeadImage(301, 0), first);
        EXPECT_NE(nextGame.GetHeadImage(301, 1), nullptr);
    }
    // Adding the set a second time would leave a "same image" line in the log, so its absence
    // shows that the files were read once.
    EXPECT_EQ(TestSupport::ReadFileBytes(log.GetFileName()).find("same image"), std::string::npos);
    clock.graphics.SetDisplay(nullptr);
}

} // namespace
