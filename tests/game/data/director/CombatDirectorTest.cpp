// The combat director on a small open map (10 x 10 pixel cells) with the
// role manager, spawn tables given as text and the story flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/LogSystem.h"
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

// Checks how a combat director creates, counts and removes roles on a map. The fixture writes
// small role and action tables into a scratch folder, makes its bin the working folder, and builds
// the map, the flags, the role manager and the director on top. Tests feed spawn rows in as text,
// call Start and then Begin, and pass the time to Update by hand, so a round happens just when a
// test asks for it. Results are read back from the role manager, which the helpers filter by kind
// and code, and from the director's born positions.
struct DataRoot {
    DataRoot()
    {
        dir.Write("Data/Action/test.txt", "// id animation speed sounds\n0 stand 1.0 -1\n1 walk 2.0 -1\n20 die 1.0\n");
        // An empty file is enough to make the bin folder exist, which the fixture's cwd member
        // then enters.
        dir.Write("bin/.keep", "");
        dir.Write("Data/RoleParam.txt", RoleTest::kRoleParamTable);
    }
    TestSupport::ScratchDir dir;
};

// 60 x 40 cells; a wall block from cell x 12 to 30 over the whole height
// except the last five rows.
std::vector<std::string> Art()
{
    std::vector<std::string> art = MapTest::OpenArt(60, 40);
    // In pixels the block covers x 120 to 309 and y 0 to 349, leaving a strip open at y 350 to
    // 399. Points used below, such as (215, 100) inside and (250, 370) beneath, depend on these
    // bounds.
    for (size_t row = 0; row < 35; ++row)
        for (size_t cell = 12; cell <= 30; ++cell) art[row][cell] = '#';
    return art;
}

class CombatDirectorTest : public ::testing::Test {
protected:
    // Runs after the members are built. The fixed seed gives each test the same random sequence,
    // so spread, odds and facings repeat from run to run.
    CombatDirectorTest() { Sys::SeedRandom(7); }

    // Lists ids in the order the role manager iterates them; a code of -1 accepts any code. Dead
    // roles are listed too until they are removed, so a size is not a count of the living.
    std::vector<int32_t> IdsOf(int32_t kind, int32_t code = -1) const
    {
        std::vector<int32_t> ids;
        for (const auto& entry : roles.GetRoles())
            if (entry.second->GetRoleKind() == kind && (code == -1 || entry.second->GetCode() == code))
                ids.push_back(entry.first);
        return ids;
    }
    // Gives null both for an id that is gone and for a role that is no fighter, such as an NPC.
    CCombatRole* Fighter(int32_t id) const { return dynamic_cast<CCombatRole*>(roles.FindRole(id)); }
    // Uses the fighter unchecked, so the id must name a combat role still on the map. The body
    // stays in the role manager; tests that need it gone remove it afterwards.
    void Kill(int32_t id) { Fighter(id)->Die(clock.Now(), -1); }

    // Members are built from here downwards and destroyed in reverse. The tables must be written
    // before cwd enters bin, and the director goes away before the roles, flags, data and map it
    // was built after.
    DataRoot root;
    TestSupport::WorkingDir cwd{root.dir / "bin"};
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{Art()};
    GameDataFromText data;
    CEventFlagManager flags;
    CRoleManager roles;
    CCombatDirector director;
};

// ---- Born positions

TEST_F(CombatDirectorTest, ADefaultBornPositionKeepsOneEnemyAliveAndWaitsItsIntervalAfterADeath)
{
    // The arguments are role code, lowest and highest level, spread, x, y and id, where -1 asks
    // for the next free id. Limits and interval are left at their defaults.
    const int32_t id = director.AddBornPos(101, 2, 2, 30, 450, 150, -1);
    director.Update(1000);
    EXPECT_TRUE(roles.GetRoles().empty()) << "idle: no round";
    director.Start();
    director.Update(1000);
    EXPECT_TRUE(roles.GetRoles().empty()) << "armed: no round";
    director.Begin();
    // The first round does not wait: the time is only 1000, less than the interval of 5000, and
    // the enemy appears.
    director.Update(1000);
    ASSERT_EQ(IdsOf(kRoleEnemy).size(), 1u);
    const int32_t first = IdsOf(kRoleEnemy)[0];
    EXPECT_EQ(Fighter(first)->GetLevel(), 2);
    const VyLib::IntPos at = roles.FindRole(first)->GetPosition();
    // The bound is the spread of 30 plus 50 pixels, so x may lie from 370 to 530, well clear of
    // the wall that ends at 309.
    EXPECT_LE(std::abs(at.x - 450), 30 + 50);
    EXPECT_LE(std::abs(at.y - 150), 30 + 50);
    // This round makes nobody but still counts as one: it moves the last round to 7000, so the
    // next is due at 7000 + 5000 = 12000. Counted from 1000, the update at 11999 would already
    // have spawned.
    director.Update(7000);
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 1u) << "one alive is the limit";

    Kill(first);
    // The death is counted at once, with no update in between.
    EXPECT_EQ(director.GetBornPos(id)->deadCount, 1);
    roles.RemoveRole(first);
    director.Update(11999);
    EXPECT_TRUE(IdsOf(kRoleEnemy).empty()) << "5000 ms after the last round, not yet";
    director.Update(12000);
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 1u);

    // Paused: no round and the round time stays; afterwards at once.
    director.SetPauseCombat(true);
    roles.RemoveRole(IdsOf(kRoleEnemy)[0]);
    // 8000 ms have passed since the round at 12000, so only the pause holds this one back.
    director.Update(20000);
    EXPECT_TRUE(IdsOf(kRoleEnemy).empty());
    EXPECT_EQ(director.GetBornPos(id)->lastRun, 12000u);
    director.SetPauseCombat(false);
    // lastRun is still 12000, so the round is already overdue and runs at the first update after
    // the pause.
    director.Update(20001);
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 1u);
    // Stopped and restarted: a round at the next update, interval or not.
    roles.RemoveRole(IdsOf(kRoleEnemy)[0]);
    director.SetBornPosStop(id, true);
    director.Update(30000);
    EXPECT_TRUE(IdsOf(kRoleEnemy).empty());
    director.SetBornPosStop(id, false);
    director.Update(30001);
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 1u);
}

TEST_F(CombatDirectorTest, RoundsFollowTheLimitsOddsAndAttemptsOfAPosition)
{
    // A limit of 0 means no limit. In the last case rounds of two give 2, then 1, then none, which
    // makes 3; in the one before, the first round stops at 2 of its 5 attempts and later rounds
    // find the limit still reached.
    struct Case {
        const char* name;
        int32_t totalLimit, aliveLimit, odds, perRound, rounds;
        size_t expected;
    };
    const Case cases[] = {
        {"odds 0 never spawn", 0, 0, 0, 3, 3, 0},
        {"odds above 100 always spawn", 0, 0, 150, 2, 2, 4},
        {"three attempts a round without an alive limit", 0, 0, 100, 3, 2, 6},
        {"the alive limit stops a round", 0, 2, 100, 5, 3, 2},
        {"the total limit stops the position", 3, 0, 100, 2, 4, 3},
    };
    for (const Case& c : cases) {
        director.Start();
        director.Begin();
        // Added after Start, because Start on a running director drops the positions it has.
        const int32_t id = director.AddBornPos(101, 1, 1, 40, 450, 100, -1);
        director.SetBornPosParam(id, c.totalLimit, c.aliveLimit, 1000, c.odds, c.perRound);
        // Updates come at 1000, 2000 and so on, exactly the interval of 1000 apart, so each one is
        // a round.
        for (int32_t round = 0; round < c.rounds; ++round) director.Update(1000u + 1000u * static_cast<uint32_t>(round));
        EXPECT_EQ(IdsOf(kRoleEnemy).size(), c.expected) << c.name;
        EXPECT_EQ(director.GetBornPos(id)->roleIds.size(), c.expected) << c.name;
        director.Reset();
        // Reset forgets the positions but leaves their enemies standing, so they have to be
        // removed here or the next case would count them.
        director.MassRemoveRole(-1, -1);
    }
}

TEST_F(CombatDirectorTest, OnlyDeathsCountTowardTheTotalLimit)
{
    director.Start();
    director.Begin();
    const int32_t id = director.AddBornPos(101, 1, 1, 40, 450, 100, -1);
    // A total of 3, no alive limit, and three sure attempts every 1000 ms.
    director.SetBornPosParam(id, 3, 0, 1000, 100, 3);
    director.Update(1000);
    std::vector<int32_t> made = IdsOf(kRoleEnemy);
    ASSERT_EQ(made.size(), 3u);
    roles.RemoveRole(made[0]);   // gone, not dead: forgotten
    // Two alive and none dead leave room for one, so only one of the three attempts makes an
    // enemy.
    director.Update(2000);
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 3u) << "spawns again";
    EXPECT_EQ(director.GetBornPos(id)->deadCount, 0);
    Kill(made[1]);
    roles.RemoveRole(made[1]);
    // The dead one keeps its place in the total after its body is removed: 1 dead + 2 alive = 3,
    // so nothing spawns.
    director.Update(3000);
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 2u) << "one dead and two alive reach the limit";
}

TEST_F(CombatDirectorTest, BornPositionIdsCountUpAndAnIdInUseIsReplaced)
{
    EXPECT_EQ(director.AddBornPos(101, 1, 1, 10, 450, 100, -1), 0);
    EXPECT_EQ(director.AddBornPos(101, 1, 1, 10, 450, 100, -1), 1);
    EXPECT_EQ(director.AddBornPos(102, 1, 1, 10, 450, 100, 7), 7);
    // The next id is one past the highest used so far, so after 7 comes 8, and the numbers 2 to 6
    // are skipped.
    EXPECT_EQ(director.AddBornPos(101, 1, 1, 10, 450, 100, -1), 8);
    EXPECT_EQ(director.AddBornPos(101, 1, 1, 10, 450, 100, 3), 3);
    EXPECT_EQ(director.GetNextBornPosId(), 9) << "a lower id leaves the next id";
    director.Start();
    director.Begin();
    director.Update(1000);
    // One enemy for each of the positions 0, 1, 3, 7 and 8, which keep the default of one alive.
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 5u);
    // Replacing position 7 keeps its enemy on the map.
    EXPECT_EQ(director.AddBornPos(101, 1, 1, 10, 450, 100, 7), 7);
    EXPECT_EQ(director.GetBornPos(7)->roleCode, 101);
    EXPECT_EQ(IdsOf(kRoleEnemy, 102).size(), 1u);
    // A map change clears the positions but not the ids.
    director.Reset();
    EXPECT_TRUE(director.GetBornPositions().empty());
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 5u) << "their enemies stay";
    // The counter goes on from 9 after a reset instead of starting again at 0.
    EXPECT_EQ(director.AddBornPos(101, 1, 1, 10, 450, 100, -1), 9);
}

// ---- Placing roles

TEST_F(CombatDirectorTest, AnEnemyIsPlacedRightOfThePointThenLeftOfItOrNotAtAll)
{
    // Right of (250, 370) lies open ground below the wall block.
    CEnemyRole* low = director.AddEnemy(101, 250, 370, 1, 30);
    ASSERT_NE(low, nullptr);
    // The last argument is the distance to the side: 250 + 30 = 280, with y unchanged.
    EXPECT_EQ(low->GetPosition(), VyLib::IntPos(280, 370));
    // Right of (150, 150) is inside the wall block; left of it is open.
    CEnemyRole* left = director.AddEnemy(101, 150, 150, 1, 100);
    ASSERT_NE(left, nullptr);
    // 150 + 100 = 250 lies within the wall's 120 to 309, so 150 - 100 = 50 is taken.
    EXPECT_EQ(left->GetPosition(), VyLib::IntPos(50, 150));
    // Both sides inside the wall: nothing stays behind.
    const size_t before = roles.GetRoles().size();
    // With a distance of 0 both sides are the same point, x 210, inside the wall.
    EXPECT_EQ(director.AddEnemy(101, 210, 150, 1, 0), nullptr);
    EXPECT_EQ(roles.GetRoles().size(), before);
    EXPECT_EQ(director.AddEnemy(4242, 450, 150, 1, 0), nullptr) << "unknown code";
}

// A spawn row and a born position at the largest int with the largest
// spread: the points are worked out without overflowing and kept on the
// map, so the enemies stand on it, the row's one in the lower right corner
// (right of the point comes first).
TEST_F(CombatDirectorTest, CentresAndSpreadsAtTheLargestIntStayOnTheMap)
{
    data.Read(&CGameDataTableLoader::ReadMapEnemyTable,
              "4 1 -1 0,0 2147483647,2147483647 101 1 1,1 2147483647 0 0\n");
    const CCombatDirector::EnemyRange made = director.AddAutoEnemy(4, false);
    ASSERT_NE(made.first, nullptr);
    const VyLib::IntPos corner = made.first->GetPosition();
    // The map is 600 x 400 pixels, so these bounds are the last 100 pixels in each direction.
    EXPECT_GE(corner.x, 500);
    EXPECT_LT(corner.x, 600);
    EXPECT_GE(corner.y, 300);
    EXPECT_LT(corner.y, 400);

    director.Start();
    director.Begin();
    uint32_t now = 10000;
    // The smallest int is written as a difference because 2147483648 does not fit an int; as a
    // plain literal it would have a wider type than the other element, and the list would not
    // compile.
    for (const int32_t extreme : {2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(extreme);
        // Clears the row's enemy, and on the second pass the first position's, so that the count
        // below sees just the new one.
        director.MassRemoveRole(-1, -1);
        const int32_t id = director.AddBornPos(101, 1, 1, 2147483647, extreme, extreme, -1);
        director.Update(now += 10000);
        const std::vector<int32_t> spawned = IdsOf(kRoleEnemy);
        ASSERT_EQ(spawned.size(), 1u);
        const VyLib::IntPos at = roles.FindRole(spawned[0])->GetPosition();
        EXPECT_TRUE(at.x >= 0 && at.x < 600 && at.y >= 0 && at.y < 400) << at.x << "," << at.y;
        // Without the stop this position would spawn again on the next pass, since its enemy is
        // removed there, and two enemies would be found instead of one.
        director.SetBornPosStop(id, true);
    }
}

// ---- Spawn-table rows

TEST_F(CombatDirectorTest, AnAutoEnemyRowCountsItsDeadDown)
{
    // rowId mapId flag range position code count levels spread col9 ai
    data.Read(&CGameDataTableLoader::ReadMapEnemyTable,
              "4 1 -1 0,0 450,100 101 2 1,3 20 0 0\n"
              "5 2 -1 0,0 450,100 101 2 1,3 20 0 0\n");
    const CCombatDirector::EnemyRange made = director.AddAutoEnemy(4, false);
    ASSERT_TRUE(made.first && made.second);
    EXPECT_NE(made.first, made.second);
    // The slot holds the row's id, and the kill below lowers the remaining count of that same row.
    EXPECT_EQ(made.first->GetDirectorSlot(), 4);
    EXPECT_EQ(made.second->GetDirectorSlot(), 4);
    EXPECT_EQ(director.AddAutoEnemy(5, true).first, nullptr) << "another map's row";
    EXPECT_EQ(data.manager.FindMapEnemyData(4)->remaining, 2) << "creating does not count";

    Kill(made.first->GetId());
    EXPECT_EQ(data.manager.FindMapEnemyData(4)->remaining, 1);
    // The second enemy is removed alive, which is no death, so the row's remaining count stays at
    // 1.
    director.MassRemoveRole(-1, -1);
    director.AddAutoEnemy(4, false);
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 1u) << "one fewer on the next entry";
    Kill(IdsOf(kRoleEnemy)[0]);
    director.MassRemoveRole(-1, -1);
    EXPECT_EQ(director.AddAutoEnemy(4, false).first, nullptr) << "used up";
    EXPECT_TRUE(roles.GetRoles().empty());
}

// A modder's tables for one map: three hundred characters and ten groups of
// two hundred wolves. Entering places the most roles the tables may, says
// in the log what was left out, and stops at once when the window closes.
TEST_F(CombatDirectorTest, AMapsTablesPlaceAtMostTheirShareOfRolesAndStopWhenTheWindowCloses)
{
    root.dir.Write("bin/log/.keep", "");
    CLogSystem log;
    std::string npcs, wolves;
    for (int32_t row = 1; row <= 300; ++row)
        npcs += std::to_string(row) + " 1 -1 0,0 " + std::to_string(100 + row % 50) + ",370 301 -1 0 0\n";
    for (int32_t row = 1; row <= 10; ++row) wolves += std::to_string(row) + " 1 -1 0,0 450,100 101 200 1,3 20 0 0\n";
    data.Read(&CGameDataTableLoader::ReadMapNPCTable, npcs).Read(&CGameDataTableLoader::ReadMapEnemyTable, wolves);

    int32_t asked = 0;
    // The callback is asked before each role: it says yes five times and no the sixth, which
    // leaves five roles and a result of false.
    EXPECT_FALSE(director.PlaceTableRoles(1, [&asked] { return ++asked <= 5; })) << "the window closed";
    EXPECT_EQ(roles.GetRoles().size(), 5u) << "nothing placed after the close";
    roles.RemoveMapRoles();

    EXPECT_TRUE(director.PlaceTableRoles(1, [] { return true; }));
    EXPECT_EQ(roles.GetRoles().size(), size_t(CCombatDirector::kMaxTableRoles));
    EXPECT_TRUE(IdsOf(kRoleEnemy).empty()) << "the characters came first and took every place";
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    // Of the 300 character rows 256 are placed and 44 are not; with the 10 wolf rows that makes
    // 54.
    EXPECT_NE(text.find("Map 1: its spawn tables try at most 256 roles; 54 rows are left out or cut"),
              std::string::npos)
        << text;
}

// A thousand rows of two hundred wolves standing inside a wall: none finds a
// place, yet each is created (its model loaded) before it is removed. The
// tables stop after their share of tries and say so once.
TEST_F(CombatDirectorTest, RolesThatFindNoPlaceCountTowardsTheTablesShare)
{
    root.dir.Write("bin/log/.keep", "");
    CLogSystem log;
    std::string wolves;
    // With a spread of 0 both sides of the point are x 215, inside the wall, so no wolf can stand.
    for (int32_t row = 1; row <= 1000; ++row) wolves += std::to_string(row) + " 1 -1 0,0 215,100 101 200 1,3 0 0 0\n";
    data.Read(&CGameDataTableLoader::ReadMapEnemyTable, wolves);

    const int32_t firstId = roles.GetNextRoleId();
    EXPECT_TRUE(director.PlaceTableRoles(1, [] { return true; }));
    // Removed roles leave no trace in the role list, but each one used up an id, so the ids handed
    // out show how many were tried.
    EXPECT_LE(roles.GetNextRoleId() - firstId, CCombatDirector::kMaxTableRoles) << "roles tried";
    EXPECT_LE(roles.GetRoles().size(), size_t(CCombatDirector::kMaxTableRoles));
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    // Row 1 uses 200 of the 256 tries and row 2 is cut after 56, so rows 2 to 1000 are the 999
    // reported.
    const std::string line = "Map 1: its spawn tables try at most 256 roles; 999 rows are left out or cut";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "said once";
}

TEST_F(CombatDirectorTest, HugeCountsFromATableAreCutInsteadOfExhaustingTheGame)
{
    // A damaged row asks for two billion enemies at once.
    data.Read(&CGameDataTableLoader::ReadMapEnemyTable, "4 1 -1 0,0 450,100 101 2000000000 1,3 20 0 0\n");
    director.AddAutoEnemy(4, false);
    // As many as find room, and never more than a group holds.
    EXPECT_GT(IdsOf(kRoleEnemy).size(), 0u);
    EXPECT_LE(IdsOf(kRoleEnemy).size(), size_t(CCombatDirector::kMaxGroupSize));
    director.MassRemoveRole(-1, -1);

    // A born position that tries two billion times a round, never spawning.
    director.Start();
    director.Begin();
    const int32_t id = director.AddBornPos(101, 1, 1, 40, 450, 100, -1);
    director.SetBornPosParam(id, 0, 0, 1000, 0, 2000000000);
    // The cut is made when the value is stored, so a round does not meet the huge number; a
    // negative one is stored as 0.
    EXPECT_EQ(director.GetBornPos(id)->perRound, CCombatDirector::kMaxSpawnsPerRound);
    director.SetBornPosParam(id, 0, 0, 1000, 0, -5);
    EXPECT_EQ(director.GetBornPos(id)->perRound, 0);
}

TEST_F(CombatDirectorTest, RefreshingCharactersAfterAFlagChangeSwapsOnlyTheRowsThatChanged)
{
    // rowId mapId flag range position code facing hidden ai
    data.Read(&CGameDataTableLoader::ReadMapNPCTable,
              "1 1 5 1,1 100,370 301 2 0 0\n"
              "2 1 -1 0,0 450,100 301 -1 1 0\n"
              "3 1 5 0,0 500,300 301 4 0 0\n");
    for (int32_t row = 1; row <= 3; ++row) director.AddAutoNPC(row, false);
    // Row 2 is made before row 3, so it comes first in the list; the checks by index below rely on
    // that.
    std::vector<int32_t> before = IdsOf(kRoleNPC);
    ASSERT_EQ(before.size(), 2u) << "flag 5 is 0: rows 2 and 3";
    CNPCRole* hidden = dynamic_cast<CNPCRole*>(roles.FindRole(before[0]));
    EXPECT_EQ(hidden->GetAutoNPCId(), 2);
    EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(roles.FindRole(before[1])->GetPosition(), VyLib::IntPos(500, 300)) << "placed with no search";

    // With flag 5 at 1, row 1's range 1,1 holds and row 3's range 0,0 no longer does. Row 2 has
    // flag index -1, which means no condition.
    flags.SetFlagDirect(5, 1);
    director.RefreshAutoNPC(false);
    std::vector<int32_t> after = IdsOf(kRoleNPC);
    ASSERT_EQ(after.size(), 2u);
    // The same id proves that the role was kept; one made again would have a new id.
    EXPECT_EQ(after[0], before[0]) << "row 2 is left as it was";
    EXPECT_EQ(roles.FindRole(before[1]), nullptr) << "row 3 no longer holds";
    EXPECT_EQ(dynamic_cast<CNPCRole*>(roles.FindRole(after[1]))->GetAutoNPCId(), 1);

    director.RefreshAutoNPC(true);
    EXPECT_EQ(IdsOf(kRoleNPC).size(), 2u);
    EXPECT_EQ(roles.FindRole(after[0]), nullptr) << "all: everything made anew";
}

TEST_F(CombatDirectorTest, ARowWhoseFlagIndexNamesNoFlagWaitsForAScriptThatIgnoresItsCondition)
{
    struct Case {
        int32_t flagIndex;
        bool made;
    };
    // -1 means no condition, and 0 to 999 name flags, which read 0 and so fit the range 0,0. 1000
    // is the first index past the end, and -2 is not taken for -1.
    const Case cases[] = {{-1, true}, {0, true}, {999, true}, {1000, false}, {-2, false}, {2147483647, false}};
    int32_t rowId = 10;
    for (const Case& c : cases) {
        // rowId mapId flag range position code facing hidden ai; every flag reads 0.
        data.Read(&CGameDataTableLoader::ReadMapNPCTable, std::to_string(rowId) + " 1 " +
                                                               std::to_string(c.flagIndex) +
                                                               " 0,0 100,370 301 2 0 0\n");
        EXPECT_EQ(director.AddAutoNPC(rowId, false) != nullptr, c.made) << "flag index " << c.flagIndex;
        // Passing true skips the condition, so even a row with an impossible index is made.
        EXPECT_NE(director.AddAutoNPC(rowId, true), nullptr) << "flag index " << c.flagIndex;
        ++rowId;
    }
}

TEST_F(CombatDirectorTest, ACharacterRowWithoutAFacingTurnsAnewEachTimeItIsMade)
{
    data.Read(&CGameDataTableLoader::ReadMapNPCTable, "1 1 -1 0,0 100,370 301 -1 0 0\n");
    std::vector<float> facings;
    // A facing of -1 in the row is replaced by a random one. Two makes could happen to agree, so
    // twelve are made and two different values are enough.
    for (int i = 0; i < 12; ++i) {
        CNPCRole* npc = director.AddAutoNPC(1, false);
        ASSERT_NE(npc, nullptr);
        if (std::find(facings.begin(), facings.end(), npc->GetFacing()) == facings.end())
            facings.push_back(npc->GetFacing());
    }
    EXPECT_GT(facings.size(), 1u);
}

TEST_F(CombatDirectorTest, AnArmedDirectorRunsNoRoundsUntilItBegins)
{
    const int32_t again = director.AddBornPos(101, 1, 1, 30, 450, 100, -1);
    director.Update(1000);
    director.Start();
    director.Update(2000);
    EXPECT_TRUE(IdsOf(kRoleEnemy).empty());
    // Updates while idle or armed do not touch lastRun, so the time spent waiting is not taken for
    // rounds.
    EXPECT_EQ(director.GetBornPos(again)->lastRun, 0u);
    director.Begin();
    director.Update(3000);
    EXPECT_EQ(director.GetBornPos(again)->lastRun, 3000u);
    EXPECT_EQ(IdsOf(kRoleEnemy).size(), 1u);
    director.Begin();
    EXPECT_EQ(director.GetState(), CCombatDirector::kRunning) << "a running director stays running";
}

TEST_F(CombatDirectorTest, ALairRowMakesABornPositionWithItsBudget)
{
    // rowId mapId flag range position code levels total alive perRound interval odds radius ai col14
    data.Read(&CGameDataTableLoader::ReadMapLairTable, "2 1 -1 0,0 450,100 101 1,2 3 2 1 500 100 30 -1 1\n");
    director.Start();
    director.Begin();
    // The new position's id is not the row's id; GetAutoBornPosId leads from the row to the
    // position, or gives -1 when it has none.
    const int32_t id = director.AddAutoBornPos(2, false);
    ASSERT_NE(id, -1);
    const BornPos* position = director.GetBornPos(id);
    EXPECT_EQ(position->lairId, 2);
    EXPECT_EQ(position->totalLimit, 3);
    EXPECT_EQ(position->aliveLimit, 2);
    EXPECT_EQ(position->aiCode, -1);
    EXPECT_EQ(director.GetAutoBornPosId(2), id);
    director.Update(1000);
    ASSERT_EQ(IdsOf(kRoleEnemy).size(), 1u);
    director.Start();   // a running director starts over without its positions
    EXPECT_EQ(director.GetAutoBornPosId(2), -1);
    director.Begin();
    const int32_t again = director.AddAutoBornPos(2, false);
    director.Update(2000);
    ASSERT_EQ(director.GetBornPos(again)->roleIds.size(), 1u);
    // Taken from the position's own list, because an enemy of the dropped position may still be on
    // the map and its death would not belong here.
    Kill(director.GetBornPos(again)->roleIds.front());
    EXPECT_EQ(director.GetBornPos(again)->deadCount, 1);
    // A death is kept in two places: the position counts it up from 0 to 1 and the lair row counts
    // its budget down from 3 to 2. ResetAutoBornPos puts both back.
    EXPECT_EQ(data.manager.FindMapEnemyLairData(2)->remaining, 2);
    director.ResetAutoBornPos(2);
    EXPECT_EQ(data.manager.FindMapEnemyLairData(2)->remaining, 3);
    EXPECT_EQ(director.GetBornPos(again)->deadCount, 0);
}

// ---- Bulk operations

TEST_F(CombatDirectorTest, KindAndCodeFiltersCountHideAndRemove)
{
    CMainRole* hero = roles.CreateMainRole(1, 1, -1);
    CEnemyRole* deadWolf = director.AddEnemy(101, 450, 100, 1, 0);
    CEnemyRole* wolf = director.AddEnemy(101, 450, 200, 1, 0);
    ASSERT_TRUE(hero && deadWolf && wolf);
    ASSERT_NE(director.AddEnemy(102, 450, 300, 1, 0), nullptr);
    ASSERT_NE(director.AddNPC(301, 100, 100, 0), nullptr);
    ASSERT_NE(director.AddAlly(101, 500, 100, 1), nullptr);
    ASSERT_NE(director.AddPartner(201, 500, 200, 1), nullptr);
    Kill(deadWolf->GetId());

    struct Count {
        int32_t kind, code, expected;
    };
    // With both filters open all seven roles count, the dead wolf too. With a kind or a code given
    // the dead are left out: enemies are the living wolf and the 102, and code 101 is that wolf
    // and the ally.
    for (const Count& c : {Count{-1, -1, 7}, Count{1, -1, 2}, Count{1, 101, 1}, Count{2, 301, 1}, Count{-1, 101, 2},
                           Count{0, -1, 1}, Count{3, 999, 0}})
        EXPECT_EQ(director.GetRoleCount(c.kind, c.code), c.expected) << c.kind << " " << c.code;

    // The last argument is the id to spare, so six of the seven roles are hidden.
    director.MassHideRole(true, -1, -1, hero->GetId());
    size_t hidden = 0;
    for (const auto& entry : roles.GetRoles()) hidden += entry.second->visible ? 0 : 1;
    EXPECT_EQ(hidden, 6u);
    EXPECT_TRUE(hero->visible);

    director.MassRemoveRole(1, 101);
    EXPECT_EQ(roles.GetRoles().size(), 5u) << "both code-101 enemies, the dead one too";
    EXPECT_EQ(director.GetRoleCount(4, 101), 1) << "the ally of that code stays";
    director.MassRemoveRole(-1, -1);
    // The open filter takes the 102 enemy, the NPC and the ally, but not the main role or
    // partners.
    EXPECT_EQ(roles.GetRoles().size(), 2u) << "the hero and the partner stay";
    EXPECT_EQ(IdsOf(kRolePartner).size(), 1u);
}

TEST_F(CombatDirectorTest, BuffsReachFightersOnly)
{
    CEnemyRole* wolf = director.AddEnemy(101, 450, 100, 1, 0);
    CEnemyRole* other = director.AddEnemy(101, 450, 200, 1, 0);
    CNPCRole* elder = director.AddNPC(301, 100, 100, 0);
    ASSERT_TRUE(wolf && other && elder);
    // A modifier without a duration of its own runs for the buff's.
    director.Buff(wolf->GetId(), 3000, 4, 1, 2, 0, 4);
    // Neither an NPC nor an id that names no role is an error; both calls simply have no effect.
    director.Buff(elder->GetId(), 3000, 4, 1, 2, 0, 4);
    director.Buff(77, 3000, 4, 1, 2, 0, 4);
    ASSERT_EQ(wolf->GetTimedModifiers().size(), 1u);
    const CombatModifier expected{4, 1, 2, 0, 4};
    EXPECT_EQ(*wolf->GetTimedModifiers().begin()->second, expected);
    // Modifiers are filed under the time they end, here now + 3000.
    EXPECT_EQ(wolf->GetTimedModifiers().begin()->first, static_cast<uint32_t>(clock.Now()) + 3000u);
    // The 0 stands where Buff was given 3000. It does not mean an immediate end: on the first wolf
    // this modifier sorts after the one ending at now + 3000, which is why it is read from the
    // back.
    director.MassBuff(101, 0, 5, 0, 0, 0, 0);
    ASSERT_EQ(other->GetTimedModifiers().size(), 1u);
    // This compares the pointers, not the values, so two equal copies would fail.
    EXPECT_EQ(other->GetTimedModifiers().begin()->second, wolf->GetTimedModifiers().rbegin()->second)
        << "one shared modifier";
}

} // namespace
