/*
 * Checks how a combat role builds its fighting values from a table row, a Lua formula script and
 * the modifiers it holds. The fixture loads tables and formulas, then a test makes a wolf, applies
 * modifiers with ApplyBadBuffer and reads the rebuilt values back. Time moves when a test steps
 * the shared clock, so buffs end and drains tick at chosen milliseconds. The expected numbers
 * follow from the small tables and formulas at the top, so changing a row there shifts many of
 * them.
 */
#include "game/roles/CombatRole.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/session/GameStateController.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "game/data/RoleDataLuaProxy.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using Loader = CGameDataTableLoader;
using ModifierPtr = std::shared_ptr<CombatModifier>;

// The type decides what the other numbers mean. As used here, type 0 adds to a base value (0
// strength, 2 vitality), 1 to a derived one (0 maximum HP, 1 maximum MP, 2 attack, 3 defence, 10
// HP recovery), 6 is a periodic change, 7 a dispel, 8 an immunity and 9 a set given by code and
// level.
ModifierPtr Make(int32_t type, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0)
{
    return std::make_shared<CombatModifier>(CombatModifier{type, p1, p2, p3, p4});
}

// The formulas add to what the table and the modifiers put in the record.
const char* const kFormulas = R"(
function RoleBasicParam(r) r.str = r.str + r.level end
function RoleParam(r)
    r.maxHP = r.maxHP + 100 + r.vit * 10
    r.maxMP = r.maxMP + 50 + r.inner * 5
    r.attack = r.attack + r.str * 2
    r.defend = r.defend + r.vit
end
function CombatRoleType(r) return r.level end
function RageTime(r) return 200 end
)";

// roleCode level str inner vit speed con nextLevelExp expValue skillPointValue
// moneyRange dropItems dropOdds roleCol13 roleCol14 roleCol15 dropMode roleCol17 blockTime skills
const char* const kRoleTable = "0 1 10 8 10 6 8 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1\n"
                               "101 1 6 0 5 9 4 0 20 1 5,15 0 0 0,0,0 0,0,0 1200 0 1 300 3\n"
                               "101 3 9 0 8 10 6 0 45 1 10,30 0 0 0,0,0 0,0,0 1200 0 3 300 3\n";

// code level duration name strength stateSprite modFlag effectName effectValue effects
const char* const kSetTable = "1 1 30000 Might 10 3 0 null 0.0 0,0,5,0,0\n"
                              "2 1 10000 Poison -10 7 0 null 0.0 6,0,-10,2,1000 0,2,-4,0,0\n"
                              "4 1 5000 Slow -5 9 0 null 0.0 1,13,-50,0,0\n"
                              "5 1 5000 Plain 1 -1 0 null 0.0 1,2,1,0,0\n";

// The roles' files in the script root: actions and parameters.
struct RoleFiles {
    explicit RoleFiles(const ScriptTest::ScriptDataRoot& root)
    {
        root.AddRawFile("Data/Action/test.txt", "0 stand 1.0 -1\n1 walk 2.0 -1\n20 die 1.0\n");
        root.AddRawFile("Data/RoleParam.txt", RoleTest::kRoleParamTable);
    }
};

// The plain wolf of level 1 is the base of most expected values: strength 6 + 1 = 7, vitality 5,
// so maximum HP 100 + 5 * 10 = 150, maximum MP 50, attack 7 * 2 = 14 and defence 5.
class CombatRoleTest : public ::testing::Test {
protected:
    CombatRoleTest()
    {
        data.Read(&Loader::ReadRoleTable, kRoleTable).Read(&Loader::ReadDefaultModTable, kSetTable);
        scripts.LoadScript(ScriptSlot::kCombatFormula, root.AddScript("combatFormula", kFormulas));
        state.SetState(1);
    }

    CEnemyRole* Wolf(int32_t level = 1) { return roles.CreateEnemy(101, level, -1); }
    uint32_t Now() const { return static_cast<uint32_t>(clock.Now()); }
    // One frame of `ms` for the role.
    void Step(CCombatRole* role, int32_t ms)
    {
        // The clock moves first so that the role sees the new time. The whole span is a single
        // update, however long it is.
        clock.Step(ms);
        role->Update(clock.Now());
    }

    ScriptTest::ScriptDataRoot root;
    // Members are built in this order, so the files are in the script root before setup is
    // constructed, and roles is destroyed while the clock, tables and scripts still exist.
    RoleFiles files{root};
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(40, 30)};
    GameDataFromText data;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    CGameStateController state;
    CRoleManager roles;
};

// Strength is raised before RoleParam uses it: attack is 12 * 2 = 24. Vitality 8 gives 100 + 8 *
// 10 = 180 HP.
TEST_F(CombatRoleTest, ARoleCarriesItsTableRowAndTheFormulaValues)
{
    CEnemyRole* wolf = Wolf(3);
    ASSERT_NE(wolf, nullptr);
    const RoleData& a = wolf->GetAttributes();
    EXPECT_EQ(wolf->GetLevel(), 3);
    EXPECT_EQ(a.str, 12) << "9 from the table, 3 from RoleBasicParam";
    EXPECT_EQ(a.maxHP, 180);
    EXPECT_EQ(a.attack, 24);
    EXPECT_EQ(a.defend, 8);
    EXPECT_EQ(a.expValue, 45);
    EXPECT_EQ(a.moveSpeed, 200) << "the move speed of the role list";
    EXPECT_EQ(wolf->GetMoveSpeed(), 200);
    EXPECT_EQ(wolf->GetHP(), 180);
    EXPECT_EQ(wolf->GetMP(), 50);
    EXPECT_EQ(wolf->GetType(), 3);
    EXPECT_EQ(wolf->GetRageTime(), 2000);
    EXPECT_EQ(wolf->GetTurnSpeed(), 1200);
    EXPECT_EQ(wolf->GetDefaultSkill(), 3);
    wolf->SetDefaultSkill(99);
    EXPECT_EQ(wolf->GetDefaultSkill(), 3) << "a skill the wolf does not know";
    CEnemyRole* missing = Wolf(2);
    EXPECT_EQ(missing->GetLevel(), 1) << "level 2 falls back to 1";
    EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].caption);
}

// An unforced rebuild keeps the missing amount. At 100 of 150 HP, 50 are missing, so a maximum of
// 200 gives 150. Setting HP to 100 then makes 100 missing, which an unforced rebuild leaves and a
// forced one fills. MP stays 20 short of 50 in the same way.
TEST_F(CombatRoleTest, AForcedRebuildFillsHPAndMPAnUnforcedOneKeepsWhatIsMissing)
{
    struct Case {
        bool forced;
        int32_t hp, mp;
    } const cases[] = {{true, 200, 50}, {false, 100, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced ? "forced" : "unforced");
        CEnemyRole* wolf = Wolf();
        wolf->SetHP(100);
        wolf->SetMP(30);
        wolf->ApplyBadBuffer(Now(), 0, Make(1, 0, 50));   // maxHP +50, for good
        EXPECT_EQ(wolf->GetMaxHP(), 200);
        EXPECT_EQ(wolf->GetHP(), 150) << "the buff rebuilds unforced: 50 HP are still missing";
        wolf->SetHP(100);
        wolf->RecalcAttributes(c.forced);
        EXPECT_EQ(wolf->GetHP(), c.hp);
        EXPECT_EQ(wolf->GetMP(), c.mp);
        EXPECT_EQ(wolf->GetMaxHP(), 200) << "the buff is counted once";
    }
}

// The buff ends in the frame whose time reaches start + 3000: at 2999 ms attack still has its 25,
// one millisecond later it is plain again.
TEST_F(CombatRoleTest, ABuffEndsAtItsExactTime)
{
    CEnemyRole* wolf = Wolf();
    const int32_t attack = wolf->GetAttributes().attack;
    wolf->ApplyBadBuffer(Now(), 3000, Make(1, 2, 25));
    EXPECT_EQ(wolf->GetAttributes().attack, attack + 25);
    Step(wolf, 2999);
    EXPECT_EQ(wolf->GetAttributes().attack, attack + 25);
    Step(wolf, 1);
    EXPECT_EQ(wolf->GetAttributes().attack, attack);
    EXPECT_TRUE(wolf->GetTimedModifiers().empty());
}

// The keys of GetTimedModifiers are end times. A duration of 0 or -5 is stored as UINT32_MAX, so
// it has no end, while a set given -1 takes the 30000 of its table row.
TEST_F(CombatRoleTest, DurationsOfNothingLastForeverAndASetTakesItsOwn)
{
    CEnemyRole* wolf = Wolf();
    const uint32_t start = Now();
    wolf->ApplyBadBuffer(start, 0, Make(0, 2, 1));
    wolf->ApplyBadBuffer(start, -5, Make(0, 2, 1));
    wolf->ApplyBadBuffer(start, -1, Make(9, 1, 1));
    wolf->ApplyBadBuffer(start, 500, Make(0, 3, 1));
    wolf->ApplyBadBuffer(start, 500, Make(0, 3, 2));
    std::multiset<uint32_t> ends;
    for (const auto& entry : wolf->GetTimedModifiers()) ends.insert(entry.first);
    EXPECT_EQ(ends.count(UINT32_MAX), 2u);
    EXPECT_EQ(ends.count(start + 30000), 1u) << "the set's own duration";
    EXPECT_EQ(ends.count(start + 500), 2u) << "two debuffs ending together are both kept";
    Step(wolf, 60000);
    EXPECT_EQ(wolf->GetTimedModifiers().size(), 2u);
}

// A third parameter above 0 wins over the caller's duration, be that shorter or longer. If it is 0
// the caller's value counts, and a 0 there too means for good.
TEST_F(CombatRoleTest, AReceivedModifierWithADurationOfItsOwnRunsForItWhateverTheCallerGives)
{
    struct Case {
        int32_t given;      // the caller's duration
        int32_t own;        // the modifier's, its third parameter
        int32_t lasts;      // ms; -1 for good
    } const cases[] = {{0, 5000, 5000}, {-1, 5000, 5000}, {2000, 5000, 5000}, {9000, 5000, 5000}, {0, 0, -1},
                       {2000, 0, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "given " << c.given << ", own " << c.own);
        CEnemyRole* wolf = Wolf();
        const int32_t str = wolf->GetAttributes().str;
        wolf->ApplyBadBuffer(Now(), c.given, Make(0, 0, 7, c.own));
        EXPECT_EQ(wolf->GetAttributes().str, str + 7) << "counted once";
        EXPECT_EQ(wolf->GetTimedModifiers().size(), 1u);
        const int32_t until = c.lasts < 0 ? 20000 : c.lasts;
        Step(wolf, until - 1);
        EXPECT_EQ(wolf->GetAttributes().str, str + 7);
        Step(wolf, 1);
        EXPECT_EQ(wolf->GetAttributes().str, c.lasts < 0 ? str + 7 : str);
        roles.RemoveRole(wolf->GetId());
    }
}

// A wolf whose own modifiers offer themselves under key pairs as each
// rebuild collects them, as a modifier rule would.
class KeyedWolf : public CEnemyRole {
public:
    // The two keys form the pair. compare and identity are parameter indexes from 0: with compare
    // 1 and identity 0, plus(2, 9) is ranked by its 9 and is of kind 2. An identity of -1 tells no
    // kinds apart.
    struct Offer {
        int32_t key1, key2;
        ModifierPtr modifier;
        int32_t compare, identity;
    };
    std::vector<Offer> offers;

protected:
    void CollectModifiers(bool forced) override
    {
        // The offers have to be added again at each rebuild, because the keyed pairs start empty.
        CEnemyRole::CollectModifiers(forced);
        for (const Offer& o : offers) AddKeyedModifier(o.key1, o.key2, o.modifier, o.compare, o.identity);
    }
};

TEST_F(CombatRoleTest, OfModifiersOfferedUnderAKeyPairTheRebuildKeepsOneOfAKindByTheSignOfTheSecondKey)
{
    auto* wolf = new KeyedWolf;
    ASSERT_TRUE(roles.InitRole(wolf, 101, -1));
    wolf->SetLevel(1, true);
    const int32_t attack = wolf->GetAttributes().attack, defend = wolf->GetAttributes().defend;
    // Type 1 adds to a derived value: 2 attack, 3 defence.
    const auto plus = [](int32_t value, int32_t amount) { return Make(1, value, amount); };
    struct Case {
        const char* what;
        std::vector<KeyedWolf::Offer> offers;
        int32_t attack, defend;   // above the plain wolf's
    };
    // In the fourth case 7 replaces 5 for attack, while the 4 for defence is another kind and
    // stays beside it. In the fifth 9 beats 5 although they raise different values. Different
    // pairs do not compete, so 5 + 3 = 8.
    const Case cases[] = {
        {"a positive second key keeps the larger", {{1, 1, plus(2, 5), 1, 0}, {1, 1, plus(2, 9), 1, 0}}, 9, 0},
        {"a negative one the smaller", {{1, -1, plus(2, 5), 1, 0}, {1, -1, plus(2, 9), 1, 0}}, 5, 0},
        {"zero the first", {{1, 0, plus(2, 9), 1, 0}, {1, 0, plus(2, 5), 1, 0}}, 9, 0},
        {"another kind joins the pair",
         {{1, 1, plus(2, 5), 1, 0}, {1, 1, plus(3, 4), 1, 0}, {1, 1, plus(2, 7), 1, 0}}, 7, 4},
        {"without an identity the pair holds one", {{1, 1, plus(2, 5), 1, -1}, {1, 1, plus(3, 9), 1, -1}}, 0, 9},
        {"pairs of other keys each keep theirs", {{1, 1, plus(2, 5), 1, 0}, {2, 1, plus(2, 3), 1, 0}}, 8, 0},
        {"a compare index outside the parameters replaces nothing",
         {{1, 1, plus(2, 5), 7, 0}, {1, 1, plus(2, 9), 7, 0}}, 5, 0},
    };
    for (const Case& c : cases) {
        wolf->offers = c.offers;
        wolf->RecalcAttributes(false);
        EXPECT_EQ(wolf->GetAttributes().attack - attack, c.attack) << c.what;
        EXPECT_EQ(wolf->GetAttributes().defend - defend, c.defend) << c.what;
    }
    wolf->offers.clear();
    wolf->RecalcAttributes(false);
    EXPECT_TRUE(wolf->GetKeyedModifiers().empty()) << "each rebuild starts without a pair";
    EXPECT_EQ(wolf->GetAttributes().attack, attack);
}

// The maximum falls to 150 - 145 = 5 while 140 HP are missing, which would leave -135. The rebuild
// stops at 1, so the next update finds no dead wolf.
TEST_F(CombatRoleTest, ARebuildNeverKills)
{
    CEnemyRole* wolf = Wolf();
    wolf->SetHP(10);
    wolf->ApplyBadBuffer(Now(), 1000, Make(1, 0, -145));
    EXPECT_EQ(wolf->GetMaxHP(), 5);
    EXPECT_EQ(wolf->GetHP(), 1) << "5 + 10 - 150 would be below 1";
    Step(wolf, 16);
    EXPECT_FALSE(wolf->IsDead());
}

// For type 17 the first parameter picks the gauge (0 HP, 1 MP) and the sign of the second the side
// of the threshold. The last two are the percentages at the low and the high end of the range:
// full MP gives 300, no HP gives 200.
TEST_F(CombatRoleTest, AGaugeInPerCentOfNoMaximumReadsNothing)
{
    CEnemyRole* wolf = Wolf();
    wolf->ApplyBadBuffer(Now(), 0, Make(17, 0, -50, 200, 100));   // HP at 50 per cent or less
    wolf->ApplyBadBuffer(Now(), 0, Make(17, 1, 10, 100, 300));    // MP at 10 per cent or more
    EXPECT_FLOAT_EQ(wolf->GetConditionDamageFactor(), 3.0f) << "full HP: no HP ramp; MP at 100 per cent: 300";
    // Both maximums drop to 0. A share of nothing has to count as 0 per cent instead of dividing
    // by zero, which meets the HP condition but not the MP one.
    wolf->ApplyBadBuffer(Now(), 0, Make(1, 0, -150));
    wolf->ApplyBadBuffer(Now(), 0, Make(1, 1, -50));
    ASSERT_EQ(wolf->GetMaxHP(), 0);
    ASSERT_EQ(wolf->GetMaxMP(), 0);
    EXPECT_FLOAT_EQ(wolf->GetConditionDamageFactor(), 2.0f) << "0 per cent of HP; no MP share";
}

// Type 16 sets a floor of 30 and lifts MOR by as much, 20 + 30 = 50. When it ends the 30 come off
// again, 30 - 30 = 0.
TEST_F(CombatRoleTest, TheMORFloorMovesMORWithIt)
{
    CEnemyRole* wolf = Wolf();
    wolf->SetMOR(20);
    wolf->ApplyBadBuffer(Now(), 1000, Make(16, 0, 30));
    EXPECT_EQ(wolf->GetMOR(), 50);
    wolf->SetMOR(10);
    EXPECT_EQ(wolf->GetMOR(), 30) << "not below the floor";
    Step(wolf, 1000);
    EXPECT_EQ(wolf->GetMOR(), 0);
    wolf->ApplyBadBuffer(Now(), 0, Make(11));
    wolf->ChangeMOR(40);
    EXPECT_EQ(wolf->GetMOR(), 0) << "MOR is locked";
}

// The drain is about one and a half points per tick of just over 100 ms. Its fraction is carried
// on: 1.5 takes 1 point, 3.0 in total takes 3.
TEST_F(CombatRoleTest, ANegativeRecoveryDrainsWholePointsInTurn)
{
    CEnemyRole* wolf = Wolf();
    wolf->ApplyBadBuffer(Now(), 0, Make(1, 10, -1500));
    const int32_t full = wolf->GetHP();
    Step(wolf, 101);
    EXPECT_EQ(wolf->GetHP(), full - 1);
    Step(wolf, 101);
    EXPECT_EQ(wolf->GetHP(), full - 3);
    Step(wolf, 50);
    EXPECT_EQ(wolf->GetHP(), full - 3) << "no regeneration within 100 ms";
}

// A rage needs MOR at 100, game state 1 and no rage already running. EndRage empties MOR and
// leaves the rage time at its full 2000.
TEST_F(CombatRoleTest, RageStartsOnceAtAFullGaugeAndItsEndEmptiesIt)
{
    CEnemyRole* wolf = Wolf();
    wolf->SetMOR(99);
    EXPECT_FALSE(wolf->TryStartRage());
    wolf->SetMOR(100);
    EXPECT_TRUE(wolf->TryStartRage());
    EXPECT_TRUE(wolf->IsRaging());
    EXPECT_FALSE(wolf->TryStartRage());
    wolf->GainMOR(-30);
    EXPECT_EQ(wolf->GetMOR(), 100) << "no MOR change while raging";
    wolf->EndRage();
    EXPECT_FALSE(wolf->IsRaging());
    EXPECT_EQ(wolf->GetMOR(), 0);
    EXPECT_EQ(wolf->GetRageTime(), 2000);
    state.SetState(0);
    wolf->SetMOR(100);
    EXPECT_FALSE(wolf->TryStartRage()) << "only in battle";
}

// The first parameter of type 8 names the type it refuses, here 6. A set is checked effect by
// effect: set 2 loses its bleeding, but its vitality change still applies, 5 - 4 = 1.
TEST_F(CombatRoleTest, AnImmunityRefusesWhatItCoversAndLeavesNoTrace)
{
    CEnemyRole* wolf = Wolf();
    wolf->ApplyBadBuffer(Now(), 5000, Make(8, 6, -1, 0, 100));
    const size_t held = wolf->GetTimedModifiers().size();
    wolf->ApplyBadBuffer(Now(), 5000, Make(6, 0, -10, 1, 500));
    EXPECT_EQ(wolf->GetTimedModifiers().size(), held);
    EXPECT_TRUE(wolf->GetModifierStores().periodic.empty());
    wolf->ApplyBadBuffer(Now(), 5000, Make(9, 2, 1));
    EXPECT_EQ(wolf->GetModifierStores().periodic.size(), 0u) << "the poison set's bleeding is refused too";
    EXPECT_EQ(wolf->GetAttributes().vit, 1) << "but not its vitality malus";
    Step(wolf, 5000);
    EXPECT_TRUE(wolf->GetModifierStores().immunities.empty()) << "the immunity ends with its buff";
    wolf->ApplyBadBuffer(Now(), 5000, Make(6, 0, -10, 1, 500));
    EXPECT_EQ(wolf->GetModifierStores().periodic.size(), 1u);
}

// Set 1 is given -1 and runs its table's 30000 ms; set 2 runs the 2500 it is given, not its own
// 10000. Maximum HP becomes 110, and with none missing HP follows it down. The bleeding takes 10
// per cent of 110 at 1000 and 2000 ms: 110, 99, 88.
TEST_F(CombatRoleTest, ASetBringsItsModifiersAndTakesThemAlongWhenItEnds)
{
    CEnemyRole* wolf = Wolf();
    const int32_t hp = wolf->GetHP();   // 150
    const int32_t str = wolf->GetAttributes().str;
    wolf->ApplyBadBuffer(Now(), -1, Make(9, 1, 1));
    wolf->ApplyBadBuffer(Now(), 2500, Make(9, 2, 1));
    EXPECT_EQ(wolf->GetAttributes().str, str + 5);
    EXPECT_EQ(wolf->GetAttributes().vit, 1);
    EXPECT_EQ(wolf->GetHP(), hp - 40) << "vitality -4 takes 40 maximum HP";
    Step(wolf, 1000);
    EXPECT_EQ(wolf->GetHP(), 110 - 11) << "10 per cent of the maximum each second";
    Step(wolf, 1000);
    EXPECT_EQ(wolf->GetHP(), 99 - 11);
    Step(wolf, 500);
    EXPECT_EQ(wolf->GetAttributes().vit, 5) << "the poison ended";
    EXPECT_EQ(wolf->GetMaxHP(), 150);
    const int32_t after = wolf->GetHP();
    Step(wolf, 1000);
    EXPECT_EQ(wolf->GetHP(), after) << "its bleeding ended with it";
    EXPECT_EQ(wolf->GetAttributes().str, str + 5) << "the might set runs on";
}

// Set 2 and the attack malus go, set 1 stays. Attack ends at (7 + 5) * 2 = 24, since the strength
// bonus still feeds the formula. The dispel acts within its own call, so no Step comes before the
// checks.
TEST_F(CombatRoleTest, ADispelTakesTheHarmfulBuffsAndWhatTheyBrought)
{
    CEnemyRole* wolf = Wolf();
    const int32_t str = wolf->GetAttributes().str;
    wolf->ApplyBadBuffer(Now(), 20000, Make(9, 1, 1));
    wolf->ApplyBadBuffer(Now(), 20000, Make(9, 2, 1));
    wolf->ApplyBadBuffer(Now(), 20000, Make(1, 2, -10));
    ASSERT_EQ(wolf->GetModifierStores().periodic.size(), 1u);
    wolf->ApplyBadBuffer(Now(), 1, Make(7, -1, -1, -1));
    EXPECT_EQ(wolf->GetTimedModifiers().size(), 1u) << "the dispel itself is not kept";
    EXPECT_EQ(wolf->GetAttributes().str, str + 5);
    EXPECT_EQ(wolf->GetAttributes().vit, 5);
    EXPECT_EQ(wolf->GetAttributes().attack, (str + 5) * 2);
    EXPECT_TRUE(wolf->GetModifierStores().periodic.empty());
}

// The drain takes 100 HP per 100 ms: 150, 50, then below 0. There the revival sets 50 per cent of
// 150 and is cleared, although its 60000 ms are far from over. The next tick takes 100 from 75,
// and nothing saves the wolf.
TEST_F(CombatRoleTest, APeriodicDrainKillsButARevivalSavesOnceAndIsUsedUp)
{
    CEnemyRole* wolf = Wolf();
    wolf->ApplyBadBuffer(Now(), 60000, Make(26, 0, 50, 0, 0));
    wolf->ApplyBadBuffer(Now(), 60000, Make(6, 6, -100, 0, 100));
    Step(wolf, 100);
    Step(wolf, 100);
    EXPECT_FALSE(wolf->IsDead());
    EXPECT_EQ(wolf->GetHP(), 75) << "revived with half its HP";
    EXPECT_FALSE(wolf->GetModifierStores().revive);
    for (int i = 0; i < 3 && !wolf->IsDead(); ++i) Step(wolf, 100);
    EXPECT_TRUE(wolf->IsDead()) << "the revival was used up";
    EXPECT_EQ(wolf->GetHP(), 0);
}

// The time passed in picks the icon: whole seconds modulo the number of different states. With
// sprites 3, 7 and 9, second 3 gives 3 % 3 = 0, the first again. Set 5 has sprite -1 and takes no
// turn.
TEST_F(CombatRoleTest, StateIconsTakeTurnsOnceASecond)
{
    CEnemyRole* wolf = Wolf();
    EXPECT_EQ(wolf->GetStateIcon(0), -1);
    wolf->ApplyBadBuffer(Now(), 3000, Make(9, 1, 1));
    wolf->ApplyBadBuffer(Now(), 4000, Make(9, 2, 1));
    wolf->ApplyBadBuffer(Now(), 4500, Make(9, 5, 1));   // no state to show
    wolf->ApplyBadBuffer(Now(), 5000, Make(9, 4, 1));
    wolf->ApplyBadBuffer(Now(), 6000, Make(9, 1, 1));   // a state already shown
    const int32_t expected[] = {3, 7, 9, 3, 7};
    for (int32_t second = 0; second < 5; ++second)
        EXPECT_EQ(wolf->GetStateIcon(static_cast<uint32_t>(second * 1000 + 999)), expected[second]) << second;
    // The first set 1 and set 2 are over now, which leaves 9 and then 3, from the set 1 that ends
    // at 6000.
    Step(wolf, 4000);
    EXPECT_EQ(wolf->GetStateIcon(0), 9) << "the might set (still on for 2 s) and the slow set remain";
    EXPECT_EQ(wolf->GetStateIcon(1000), 3);
}

// The script counts its calls in a global. The might set is not harmful and the wolf is not the
// hero, so one call remains.
TEST_F(CombatRoleTest, TheHeroCallsTheNameTitleHookForHarmfulBuffsOnly)
{
    CMainRole* hero = roles.CreateMainRole(1, 1, -1);
    ASSERT_NE(hero, nullptr);
    scripts.LoadScript(ScriptSlot::kNameTitle,
                       root.AddScript("NameTitle", "bad = 0 function GetBadBuffer() bad = bad + 1 end"));
    hero->ApplyBadBuffer(Now(), 1000, Make(9, 2, 1));
    hero->ApplyBadBuffer(Now(), 1000, Make(9, 1, 1));
    CEnemyRole* wolf = Wolf();
    wolf->ApplyBadBuffer(Now(), 1000, Make(9, 2, 1));
    EXPECT_EQ(ScriptTest::GlobalText(scripts.GetState(ScriptSlot::kNameTitle), "bad"), "1");
}

// The script holds the proxy in a global beyond the life of the role, so a read has to notice that
// the role is gone. The sum is 206 before the removal and -1 after it.
TEST_F(CombatRoleTest, AProxyKeptByAScriptReadsNothingOnceItsRoleIsGone)
{
    CEnemyRole* wolf = Wolf(3);
    scripts.LoadScript(ScriptSlot::kGlobalEvents, root.AddScript("keep", R"(
        function Keep(r) kept = r end
        function Read() return kept.attack + kept.HP + kept.level + kept.curSkill end
        function Gone() return kept.pos == nil and not kept.rage and kept.attackRange == -1 end
        function Same(a, b, c) return a == b end
    )"));
    scripts.CallVoid1D(ScriptSlot::kGlobalEvents, "Keep", wolf->GetLuaProxy());
    EXPECT_EQ(scripts.CallInt0(ScriptSlot::kGlobalEvents, "Read"), 24 + 180 + 3 - 1);
    // Two proxy objects of one role must compare equal in Lua, so equality goes by the role. This
    // one is destroyed after the role has been removed.
    CRoleDataLuaProxy other(*wolf);
    EXPECT_TRUE(scripts.CallBool3A(ScriptSlot::kGlobalEvents, "Same", wolf->GetLuaProxy(), &other, nullptr));
    roles.RemoveRole(wolf->GetId());
    EXPECT_EQ(scripts.CallInt0(ScriptSlot::kGlobalEvents, "Read"), -1);
    EXPECT_TRUE(scripts.CallBool3B(ScriptSlot::kGlobalEvents, "Gone", 0, 0, 0));
    EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].caption);
}

} // namespace
