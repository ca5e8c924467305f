// The sample game's fight, headless: the hero's swing against a grey wolf
// of the village through the sample's tables, attacks and formula script,
// until the wolf dies, drops its pelt and is swept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <map>
#include <sstream>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "game/data/Attack.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/AIFactory.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/game/roles/SampleRoles.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class WolfFight : public ::testing::Test {
protected:
    WolfFight()
    {
        std::srand(7);
        EXPECT_TRUE(data.LoadAll());
        EXPECT_EQ(scripts.LoadScript(ScriptSlot::kCombatFormula, "../Data/Lua/combatFormula.lua"), 2);
        state.SetState(1);
        CCombatRole::SetHitObserver([this](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
            log << clock.Now() << " ms: " << attack.attackerId << " -> " << target.GetRoleId() << " skill "
                << (attack.skill ? attack.skill->code : -1) << " code " << hit.code << " HP " << hit.delta << "\n";
            ++codes[hit.code];
            if (hit.code >= kHitCodeHit && hit.delta < 0) ++landedOn[target.GetRoleId()];
        });
    }
    ~WolfFight() override { CCombatRole::SetHitObserver(nullptr); }

    void Frame(int32_t ms)
    {
        clock.Step(ms);
        for (const auto& entry : roles.GetRoles()) entry.second->Update(clock.Now());
        attacks.Update();
        roles.Update();
    }

    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(80, 60)};
    CGameDataManager data;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    CGameStateController state;
    CRoleManager roles;
    CAttackManager attacks;
    CAIFactory factory;
    std::ostringstream log;
    std::map<int32_t, int32_t> codes;
    std::map<int32_t, int32_t> landedOn;
};

TEST_F(WolfFight, TheHerosSwingKillsAWolfThatBitesBackAndTheDeadWolfDropsItsPeltAndIsSwept)
{
    ASSERT_NE(attacks.FindAttackData(1), nullptr) << "the sample's attacks";
    CMainRole* hero = roles.CreateMainRole(0, 1, -1);
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(wolf, nullptr);
    ASSERT_TRUE(RoleTest::TeachSampleFirstSkills(scripts, *hero));
    hero->SetMapPosition(VyLib::IntPos(200, 300));
    wolf->SetMapPosition(VyLib::IntPos(345, 300));
    // Under its controller from the sample's AI list, as the village binds it.
    setup.config.LoadAIParams("../Data/AIList.txt");
    wolf->SetAI(wolf->GetRoleParam()->aiCode);
    ASSERT_NE(wolf->GetAI(), nullptr);
    // The sample's wolf always drops its pelt (the elder's task wants
    // three), its first drop.
    ASSERT_EQ(wolf->GetAttributes().dropItems[0], 4002);
    const int32_t wolfId = wolf->GetRoleId();
    const int32_t peltId = data.GetNextItemId();
    // The left button's combo is bound as a click binds it.
    hero->SetBindSkill(hero->GetLeftSkill());
    ASSERT_EQ(hero->GetBindSkill(), 80);
    // The clicks on the wolf: the hero walks up to it and swings; clicks
    // in rhythm while a swing runs chain the combo's cuts. The wolf hunts
    // the hero: it closes in and bites whenever it can.
    ASSERT_TRUE(hero->AttackRole(wolfId));
    EXPECT_FALSE(hero->AttackRole(hero->GetRoleId())) << "not himself";
    bool dead = false;
    for (int32_t t = 0; t < 60000 && !dead; t += 20) {
        if (t % 200 == 0) {
            hero->QueueCombo();
            hero->AttackRole(wolfId);
        }
        Frame(20);
        dead = wolf->IsDead();
    }
    RecordProperty("fight", log.str());
    std::printf("%s", log.str().c_str());
    ASSERT_TRUE(dead);
    EXPECT_LE(std::abs(hero->GetPosition().x - wolf->GetPosition().x), 90) << "they closed in";
    EXPECT_GT(codes[kHitCodeHit] + codes[kHitCodeCritical], 1);
    EXPECT_GT(landedOn[hero->GetRoleId()], 0) << "the wolf bit back";
    EXPECT_GT(landedOn[wolfId], 1);
    EXPECT_EQ(wolf->GetCurrentAction(), 20);
    VyLib::IntPos pelt;
    EXPECT_TRUE(world.map->GetDropItemPosition(peltId, pelt)) << "the pelt lies on the ground";
    EXPECT_LE(std::abs(pelt.x - wolf->GetPosition().x), 40);
    ASSERT_NE(data.FindItem(peltId), nullptr);
    EXPECT_EQ(data.FindItem(peltId)->baseCode, 4002);
    for (int32_t t = 0; t < 2100; t += 20) Frame(20);
    EXPECT_EQ(roles.FindRole(wolfId), nullptr) << "swept 2000 ms after its death";
    EXPECT_EQ(hero->GetAttackTargetId(), -1) << "the command ended with the wolf";
    for (const char* cut : {"skill 11 ", "skill 12 ", "skill 13 "})
        EXPECT_NE(log.str().find(cut), std::string::npos) << "the combo's cuts: " << cut;
    EXPECT_TRUE(attacks.GetRunningAttacks().size() <= 1u) << "only the hero's last swing may still run";
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}

// The hero's clicks as the game area's click step makes them on a role:
// the button binds its skill, then the hero goes for the role.
class HeroCommands : public WolfFight {
protected:
    void SetUp() override
    {
        hero = roles.CreateMainRole(0, 1, -1);
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(RoleTest::TeachSampleFirstSkills(scripts, *hero));
        hero->SetMapPosition(VyLib::IntPos(200, 300));
    }
    void Click(int32_t roleId)
    {
        hero->SetBindSkill(hero->GetLeftSkill());
        hero->QueueCombo();
        hero->AttackRole(roleId);
    }
    // The skill of each attack the hero starts over ms of frames.
    void Watch(int32_t ms, std::vector<int32_t>& started, const std::function<void()>& eachFrame = nullptr)
    {
        for (int32_t t = 0; t < ms; t += 20) {
            if (eachFrame) eachFrame();
            Frame(20);
            // A new attack may reuse the old one's memory: its start tells them apart.
            const std::shared_ptr<CAttack>& attack = hero->GetCurrentAttack();
            if (attack && (attack.get() != m_last || hero->GetAttackStart() != m_lastStart)) {
                m_last = attack.get();
                m_lastStart = hero->GetAttackStart();
                started.push_back(attack->skill ? attack->skill->code : -1);
            }
        }
    }
    uint32_t Now() const { return static_cast<uint32_t>(clock.Now()); }

    CMainRole* hero = nullptr;
    const CAttack* m_last = nullptr;
    uint32_t m_lastStart = 0;
};

TEST_F(HeroCommands, ClicksWhileACutRunsChainTheCombosCutsAndTheChainStartsAgainAfterItsLast)
{
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    ASSERT_NE(wolf, nullptr);
    wolf->SetMapPosition(VyLib::IntPos(290, 300));
    const int32_t id = wolf->GetRoleId();
    // The wolf outlasts the test.
    auto clickAndHeal = [&] {
        wolf->SetHP(wolf->GetMaxHP());
        Click(id);
    };
    std::vector<int32_t> started;
    // The first cut after the button's skill was bound leaves the chain
    // where it was, so the next click repeats it; then each click made
    // while a cut runs chains the next, and after the third the chain
    // starts again.
    for (int i = 0; i < 600 && started.size() < 5; ++i) Watch(20, started, clickAndHeal);
    EXPECT_EQ(started, (std::vector<int32_t>{11, 11, 12, 13, 11}));
    // The clicks stop while the first cut runs: the chain is over when the
    // cut ends, and the next click starts at the first cut again.
    for (int i = 0; i < 200 && hero->IsAttacking(Now()); ++i) Watch(20, started, [&] { wolf->SetHP(wolf->GetMaxHP()); });
    Watch(40, started);
    EXPECT_EQ(hero->GetComboIndex(), -1) << "the attack ended without a queued click";
    started.clear();
    Click(id);
    for (int i = 0; i < 100 && started.empty(); ++i) Watch(20, started);
    EXPECT_EQ(started, (std::vector<int32_t>{11}));
    // Clicks with nothing running go nowhere in the chain: no attack, no queue.
    for (int i = 0; i < 200 && hero->IsAttacking(Now()); ++i) Watch(20, started);
    hero->QueueCombo();
    EXPECT_FALSE(hero->IsComboQueued());
}

TEST_F(HeroCommands, TheRageSkillIsKeptOnlyWhenTheHeroKnowsARageSkill)
{
    hero->SetRageSkill(815);
    EXPECT_EQ(hero->GetRageSkill(), -1) << "not learned yet";
    hero->LearnSkill(815);
    hero->LearnSkill(801);
    hero->SetRageSkill(801);
    EXPECT_EQ(hero->GetRageSkill(), -1) << "a technical is no rage skill";
    hero->SetRageSkill(815);
    EXPECT_EQ(hero->GetRageSkill(), 815);
}

TEST_F(HeroCommands, TheInitiativeTechnicalStrikesAnEnemyOnlyFromWhereItsFlankAllows)
{
    hero->LearnSkill(801);
    hero->SetInitiativeTechnicalSkill(3);
    EXPECT_EQ(hero->GetInitiativeTechnicalSkill(), -1) << "not a technical";
    hero->SetInitiativeTechnicalSkill(801);
    ASSERT_EQ(hero->GetInitiativeTechnicalSkill(), 801);
    struct Case {
        const char* where;
        int32_t dx, dy;
        bool struck;
    };
    // The wolf faces right (direction 2, angle 0); the sample's formula takes
    // angles of 120 degrees and more.
    const Case cases[] = {
        {"in front", 60, 0, false},
        {"at its side", 0, 60, false},
        {"behind it", -60, 0, true},
        {"behind it, a little aside", -60, 25, true},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
        ASSERT_NE(wolf, nullptr);
        const VyLib::IntPos at(500 + 400 * n++, 300);
        wolf->SetMapPosition(at);
        wolf->TurnTo(0.0f, true, 1200);
        hero->SetMapPosition(VyLib::IntPos(at.x + c.dx, at.y + c.dy));
        for (int i = 0; i < 200 && hero->IsAttacking(Now()); ++i) Frame(20);
        Frame(3100);
        EXPECT_EQ(hero->TechnicalAttack(wolf->GetRoleId()), c.struck) << c.where;
        EXPECT_EQ(hero->GetLastTechnicalTarget(), c.struck ? 101 : -1) << c.where;
        if (c.struck) {
            EXPECT_EQ(hero->GetCurrentSkill(), 801) << c.where;
            EXPECT_FALSE(hero->TechnicalAttack(wolf->GetRoleId())) << c.where << ": not while striking";
        }
        roles.RemoveRole(wolf->GetRoleId());
        hero->ForceStop(true);
    }
}

TEST_F(HeroCommands, AClickedCharacterIsWalkedUpToFacedAndTalkedToOnce)
{
    std::vector<int32_t> said;
    roles.SetDialogSink([&said](int32_t dialog) { said.push_back(dialog); });
    CActionRole* elder = roles.CreateNPC(301, -1);
    ASSERT_NE(elder, nullptr);
    elder->SetMapPosition(VyLib::IntPos(500, 300));
    std::vector<int32_t> talks;
    struct Listener {
        std::vector<int32_t>* talks;
        void OnTalk(VyEventArg* arg) { talks->push_back(arg->param); }
    } listener{&talks};
    AddEventHandler(hero->OnTalkEvent, &listener, &Listener::OnTalk);
    ASSERT_TRUE(hero->AttackRole(elder->GetId()));
    EXPECT_TRUE(hero->AttackRole(elder->GetId())) << "clicked again on the way";
    for (int i = 0; i < 300 && talks.empty(); ++i) Frame(20);
    ASSERT_EQ(talks, (std::vector<int32_t>{301}));
    const VyLib::IntPos h = hero->GetPosition(), e = elder->GetPosition();
    EXPECT_LE((h.x - e.x) * (h.x - e.x) + (h.y - e.y) * (h.y - e.y), 120 * 120 + 400) << "within 120";
    EXPECT_NEAR(hero->GetFacing(), 0.0f, 0.3f) << "the hero faces him (to the right)";
    EXPECT_EQ(elder->GetAICode(), 2) << "the character holds still while the hero talks";
    EXPECT_EQ(hero->GetAttackTargetId(), -1);
    EXPECT_EQ(said, (std::vector<int32_t>{100001})) << "the role manager picked his dialog (the sample's group 1)";
    for (int i = 0; i < 50; ++i) Frame(20);
    EXPECT_EQ(talks.size(), 1u) << "once";
}

TEST_F(HeroCommands, AHitComboEndsAfterTheFormulasValidTimeWithoutAHitAndIsReportedOnce)
{
    ASSERT_EQ(scripts.LoadScript(ScriptSlot::kNameTitle, "../Data/Lua/NameTitle.lua"), ScriptSlot::kNameTitle);
    lua_State* titles = scripts.GetState(ScriptSlot::kNameTitle);
    const int32_t start = clock.Now();
    hero->AddHits(1, start);
    // One hit lasts 850 ms by the formula; the second comes in time.
    Frame(600);
    hero->AddHits(1, clock.Now());
    EXPECT_EQ(hero->GetComboHits(), 2);
    // The sample's formula gives two hits 800 + 2 x 50 ms.
    Frame(880);
    EXPECT_EQ(hero->GetComboHits(), 2);
    EXPECT_EQ(ScriptTest::GlobalText(titles, "g_lastHitCombo"), "0");
    Frame(40);
    EXPECT_EQ(hero->GetComboHits(), 0);
    EXPECT_EQ(ScriptTest::GlobalText(titles, "g_lastHitCombo"), "2");
}

TEST_F(HeroCommands, TheStandByActionPlaysAfterTenSecondsIdleEvenWhenTheFormulaAsksForLess)
{
    // The sample's formula asks for 5000 ms; the hero waits 10000 all the same.
    bool played = false;
    int32_t idle = 0;
    while (idle < 12000 && !played) {
        Frame(20);
        idle += 20;
        played = hero->GetCurrentAction() == 6;
    }
    EXPECT_TRUE(played);
    EXPECT_GE(idle, 10000);
    EXPECT_LE(idle, 10040);
    // A walk keeps him busy: no stand-by while he moves.
    hero->MoveToPoint(400, 300, 0);
    for (int i = 0; i < 100; ++i) {
        Frame(20);
        EXPECT_NE(hero->GetCurrentAction(), 6);
    }
}

} // namespace
