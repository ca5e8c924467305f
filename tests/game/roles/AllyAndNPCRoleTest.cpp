/*
 * Checks how allies and non-player characters use their role table rows, their AI controllers and
 * their stand-by actions. The fixture reads a small role table, then a test creates a role, lets
 * time run with Play and looks at the role, its controller or its fake model. The noting
 * controller writes starts, stops and hits to a shared log, which the tests compare with whole
 * expected lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/data/Attack.h"
#include "tests/game/roles/RoleKindsSupport.h"

namespace {

// Role 301 has rows for levels 0 (Slash), 2 (Whirl) and 3 (Pierce), and a
// level 5 (Knock) beyond the ally's; role 105's level-1 row lists no skill
// but its level 0 knows Pierce and Slash.
constexpr const char* kAllyRows = "301 0 5 0 0 6 7 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1\n"
                                  "301 2 5 0 0 6 7 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 2\n"
                                  "301 3 5 0 0 6 7 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 8\n"
                                  "301 5 5 0 0 6 7 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 9\n"
                                  "105 0 5 0 0 6 7 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 8,1\n"
                                  "105 1 5 0 0 6 7 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300\n";

class AllyAndNPCRoleTest : public RoleKindsTest::KindsField {
protected:
    // The rows must be in place before a test creates its role, since an ally takes its skills
    // from them by role and level.
    AllyAndNPCRoleTest() { data.Read(&CGameDataTableLoader::ReadRoleTable, kAllyRows); }
};

TEST_F(AllyAndNPCRoleTest, AnAllyLearnsTheSkillsOfItsLevelsRowsAndKeepsThemThroughRebuilds)
{
    CAllyRole* ally = roles.CreateAlly(301, 3, -1);
    ASSERT_NE(ally, nullptr);
    EXPECT_EQ(ally->GetSkills(), (std::map<int32_t, int32_t>{{1, 1}, {2, 1}, {8, 1}})) << "each at level 1";
    EXPECT_EQ(ally->GetDefaultSkill(), 8) << "the first of its own record's list";
    ally->RecalcAttributes(false);
    for (int32_t skill : {1, 2, 8}) EXPECT_NE(ally->GetSkill(skill), nullptr) << skill;
    EXPECT_EQ(ally->GetSkill(9), nullptr) << "a level above its own";
}

TEST_F(AllyAndNPCRoleTest, AnAllyWhoseRecordListsNoSkillTakesItsLowestKnownAsDefault)
{
    // Role 105 knows 8 and 1, listed in that order on its level 0 row. With no list on its own
    // level 1 row the lowest number becomes the default, not the first one listed.
    CAllyRole* ally = roles.CreateAlly(105, 1, -1);
    ASSERT_NE(ally, nullptr);
    EXPECT_EQ(ally->GetDefaultSkill(), 1);
}

TEST_F(AllyAndNPCRoleTest, AHitOnAnAllyReachesItsRunningController)
{
    CAllyRole* ally = roles.CreateAlly(301, 3, -1);
    ASSERT_NE(ally, nullptr);
    ally->SetMapPosition(VyLib::IntPos(300, 200));
    ally->SetAI(kNoting);
    CEnemyRole* wolf = Wolf(260, 200);
    CAttack bite(nullptr, wolf->GetSkill(3), wolf->GetRoleId(), -1, Now(), 0.0f, 1.0f, 1.0f, wolf->GetPosition());
    const int32_t full = ally->GetHP();
    ally->TakeAttack(bite, 100, 0);
    // The damage is taken from the HP really lost, so the line fits whatever the formulas make of
    // the bite.
    const std::string heard = std::to_string(ally->GetId()) + " hit by " + std::to_string(wolf->GetId()) + " for " +
                              std::to_string(full - ally->GetHP());
    EXPECT_EQ(std::count(log.begin(), log.end(), heard), 1);
    Play(10);
    EXPECT_GT(Noting(ally)->updates, 0) << "the outer update reaches the hook";
}

TEST_F(AllyAndNPCRoleTest, ACharacterCallsTheHooksOnlySoAFightingControllerLeavesItIdle)
{
    CNPCRole* elder = roles.CreateNPC(301, -1);
    ASSERT_NE(elder, nullptr);
    elder->SetAI(kNoting);
    EXPECT_EQ(log, std::vector<std::string>{"start " + std::to_string(elder->GetId())});
    EXPECT_EQ(Noting(elder)->GetTarget(), hero) << "it turns to the hero";
    Play(20);
    EXPECT_EQ(Noting(elder)->updates, 2);
    log.clear();
    elder->SetAI(kFighting);
    Play(20);
    EXPECT_EQ(log, std::vector<std::string>{"stop " + std::to_string(elder->GetId())})
        << "the old controller's hook stops; the fighting one is never updated";
}

TEST_F(AllyAndNPCRoleTest, AnIdleCharacterTakesItsStandByActionAtTheScriptsIntervalsAndStandsAgain)
{
    CNPCRole* elder = roles.CreateNPC(301, -1);
    ASSERT_NE(elder, nullptr);
    auto* model = dynamic_cast<RoleTest::FakeModel*>(elder->GetModel());
    ASSERT_NE(model, nullptr);
    Play(4010);
    EXPECT_EQ(elder->GetCurrentAction(), 6);
    model->done = true;
    Play(20);
    EXPECT_EQ(elder->GetCurrentAction(), 0) << "the played-out action gives way to standing";
    // Taken back before the next interval ends, or the second stand-by action would count as
    // played out at once.
    model->done = false;
    // 4010 + 20 + 3900 ms bring the time to 7930 ms, just short of the second interval's end near
    // 8000; the 200 ms after that pass it.
    Play(3900);
    EXPECT_EQ(elder->GetCurrentAction(), 0);
    Play(200);
    EXPECT_EQ(elder->GetCurrentAction(), 6) << "a character keeps the script's interval of 4 s";
}

} // namespace
