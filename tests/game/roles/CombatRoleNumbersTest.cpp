// What a combat role shows over itself through the 2-D effect manager: the
// numbers of its HP and MP changes, and the texts and damage numbers of the
// hits it takes, each with the events and number styles of its case.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/screen/Effect2DHost.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/files/TextTableReader.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/CombatRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/RecordingDisplay.h"

namespace {

using Loader = CGameDataTableLoader;

// RoleParam gives 100 HP and 50 MP on top of the table's values, so the losses of 30 HP and 7 MP
// tested below stay far from emptying the wolf.
const char* const kFormulas = R"(
function RoleBasicParam(r) end
function RoleParam(r) r.maxHP = r.maxHP + 100; r.maxMP = r.maxMP + 50 end
function CombatRoleType(r) return r.level end
function RageTime(r) return 200 end
)";

// roleCode level str inner vit speed con nextLevelExp expValue skillPointValue
// moneyRange dropItems dropOdds roleCol13 roleCol14 roleCol15 dropMode roleCol17 blockTime skills
const char* const kRoleTable = "101 1 6 0 5 9 4 0 20 1 5,15 0 0 0,0,0 0,0,0 1200 0 1 300 3\n";
// code level duration name strength stateSprite modFlag effectName effectValue effects
const char* const kSetTable = "2 1 10000 Poison -10 7 0 null 0.0 6,0,-10,2,1000\n";

// Every number event one fade; every style the same digits and signs, so
// that the event names the case.
std::string EffectTable()
{
    // One row for each event code the cases below expect. The rows differ only in that code, so a
    // wrong event can come only from the role's own choice.
    std::string text;
    for (int32_t event : {100, 101, 102, 103, 105, 106, 112, 113, 114, 115, 116, 118})
        text += std::to_string(event) + " fade 13 -1 0,255,0,100,100 500 0 0 0 0 0 0 0 1\n";
    // The styles look the same and no case checks which one was used. They only have to exist for
    // a number to be put together.
    for (int32_t style : {200, 201, 202, 203, 208, 209, 210, 211})
        text += std::to_string(style) + " style 20 1 -1,2,3,-1 0 0 0 1 0 0 0 0 1\n";
    return text;
}
// The last column must match the images the fixture adds to the clock's graphics: the five words,
// and D followed by a digit for the figures.
const char* const kResources = "1 2 0 D[10\n2 3 0 Plus\n3 3 0 Minus\n206 3 0 Block\n207 3 0 Miss\n214 3 0 Kill\n";

// The roles' files in the script root: actions and parameters.
struct RoleFiles {
    // The fixture declares this right after root, so both files are written before the later
    // members and before a role is made.
    explicit RoleFiles(const ScriptTest::ScriptDataRoot& root)
    {
        root.AddRawFile("Data/Action/test.txt", "0 stand 1.0 -1\n1 walk 2.0 -1\n20 die 1.0\n");
        root.AddRawFile("Data/RoleParam.txt", RoleTest::kRoleParamTable);
    }
};

// The defaults stand for nothing shown: no event and no images.
struct Shown {
    int32_t event = -1;
    size_t images = 0;
    VyLib::IntPos anchor;
};

// Sets up a role world together with a real effect manager, so that the tests can call a role's
// methods and read the resulting rows out of the manager.
class CombatRoleNumbersTest : public ::testing::Test {
protected:
    CombatRoleNumbersTest()
    {
        // The role row, the poison row and the formulas must be in place before Wolf() makes a
        // role from them.
        data.Read(&Loader::ReadRoleTable, kRoleTable).Read(&Loader::ReadDefaultModTable, kSetTable);
        scripts.LoadScript(ScriptSlot::kCombatFormula, root.AddScript("combatFormula", kFormulas));
        state.SetState(1);
        clock.graphics.SetDisplay(&display);
        std::vector<std::string> names{"Plus", "Minus", "Block", "Miss", "Kill"};
        for (int d = 0; d < 10; ++d) names.push_back("D" + std::to_string(d));
        // Three colour bytes and one alpha byte for each pixel of an 8 by 12 image, all at full
        // value. The tests count images and never look at pixels.
        const std::vector<uint8_t> colour(8 * 12 * 3, 0xff), alpha(8 * 12, 0xff);
        for (const std::string& name : names)
            clock.graphics.AddImageFromPixels(colour.data(), alpha.data(), 8, 12, name, "Default");
        // The host is set before the manager is made and cleared after it is gone, so the manager
        // has a host for its whole life.
        SetEffect2DHost(&host);
        effects = std::make_unique<CEffect2DManager>();
        CTextTableReader list, resources;
        list.OpenFromString(EffectTable());
        resources.OpenFromString(kResources);
        effects->ReadTables(&list, &resources);
    }
    ~CombatRoleNumbersTest() override
    {
        // The host is a member and outlives this body, but the pointer given to SetEffect2DHost
        // would not notice its end. So the manager goes first and the pointer is cleared after it.
        effects.reset();
        SetEffect2DHost(nullptr);
    }

    // 101 is the code of the one row in kRoleTable.
    CEnemyRole* Wolf() { return roles.CreateEnemy(101, 1, -1); }
    // The newest row and the event that animates it; event -1 when none.
    Shown Newest() const
    {
        Shown shown;
        const auto& groups = effects->GetNumberGroups();
        if (groups.empty()) return shown;
        // The groups are in an ordered map, so the last one has the highest id. It is the newest
        // as long as ids grow.
        const auto group = std::prev(groups.end());
        shown.images = group->second.images.size();
        shown.anchor = group->second.anchor;
        // An animation keeps the id of the group it moves in its first parameter. If none points
        // at the group, event stays -1.
        for (const auto& animation : effects->GetNumberAnimations())
            if (animation.second.p[0] == group->first) shown.event = animation.second.eventId;
        return shown;
    }

    ScriptTest::ScriptDataRoot root;
    RoleFiles files{root};
    TestSupport::RecordingDisplay display;   // outlives the images of the clock's graphics
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(40, 30)};
    GameDataFromText data;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    CGameStateController state;
    CRoleManager roles;
    CEffect2DHost host;
    std::unique_ptr<CEffect2DManager> effects;
};

} // namespace

TEST_F(CombatRoleNumbersTest, HPAndMPChangesShowTheirNumbersAtTheHead)
{
    CEnemyRole* wolf = Wolf();
    ASSERT_NE(wolf, nullptr);
    // The y axis grows downwards, so the head is the position less the height.
    const VyLib::IntPos head(wolf->GetPosition().x, wolf->GetPosition().y - wolf->GetHeight());
    const struct {
        const char* what;
        int32_t (CCombatRole::*change)(int32_t);
        int32_t delta, event;
        size_t images;   // the sign and the digits
    } cases[] = {
        {"HP lost", &CCombatRole::ChangeHP, -30, 113, 3},
        {"HP gained", &CCombatRole::ChangeHP, 25, 102, 3},
        {"MP lost", &CCombatRole::ChangeMP, -7, 114, 2},
        {"MP gained", &CCombatRole::ChangeMP, 7, 103, 2},
    };
    // Each loss comes before its gain so that the gain has room: 30 HP lost and 25 regained leave
    // at least 5 missing, and the full 25 is reported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = effects->GetNumberGroups().size();
        EXPECT_EQ((wolf->*c.change)(c.delta), c.delta);
        ASSERT_EQ(effects->GetNumberGroups().size(), before + 1);
        const Shown shown = Newest();
        EXPECT_EQ(shown.event, c.event);
        EXPECT_EQ(shown.images, c.images);
        EXPECT_EQ(shown.anchor, head);
    }
    const size_t shown = effects->GetNumberGroups().size();
    // The 5 HP still missing make this first call a real change, which adds the one row allowed
    // below. The second finds the HP full and adds none.
    wolf->ChangeHP(500);   // to the full
    wolf->ChangeHP(500);
    wolf->ChangeMP(0);
    EXPECT_EQ(effects->GetNumberGroups().size(), shown + 1) << "a change that changes nothing shows nothing";
}

TEST_F(CombatRoleNumbersTest, APoisonsTicksShowAsLostHP)
{
    CEnemyRole* wolf = Wolf();
    ASSERT_NE(wolf, nullptr);
    // The 2 and the 1 are the code and level of the row in kSetTable.
    wolf->ApplyBadBuffer(static_cast<uint32_t>(clock.Now()), -1, std::make_shared<CombatModifier>(CombatModifier{9, 2, 1}));
    effects->Update();
    // Counted after the poison is applied, so that only the tick's row makes the difference.
    const size_t before = effects->GetNumberGroups().size();
    const int32_t hp = wolf->GetHP();
    // 1000 ms is the last number in the poison's effects and brings exactly one tick.
    clock.Step(1000);
    wolf->Update(clock.Now());
    ASSERT_LT(wolf->GetHP(), hp);
    ASSERT_EQ(effects->GetNumberGroups().size(), before + 1);
    EXPECT_EQ(Newest().event, 113);
}

TEST_F(CombatRoleNumbersTest, EachHitResultShowsItsTextOrItsDamageNumber)
{
    CEnemyRole* wolf = Wolf();
    ASSERT_NE(wolf, nullptr);
    const VyLib::IntPos base = wolf->GetPosition();
    const VyLib::IntPos head(base.x, base.y - wolf->GetHeight());
    // Block, miss and instant kill show a single text image, even when a delta of -150 comes
    // along. Hits show the sign and two digits. The side turns 100 into 115 and 101 into 116,
    // while skill case 5 gives 112 on both sides.
    const struct {
        const char* what;
        int32_t side, code, delta, skillCase, event;
        size_t images;
    } cases[] = {
        {"block", 2, 3, 0, 0, 106, 1},
        {"miss", 2, 4, 0, 0, 105, 1},
        {"instant kill", 2, 7, -150, 0, 118, 1},
        {"hit", 2, 5, -42, 0, 100, 3},
        {"critical", 2, 6, -42, 0, 101, 3},
        {"technical skill", 2, 6, -42, 5, 112, 3},
        {"hit on the hero's side", 1, 5, -42, 0, 115, 3},
        {"critical on the hero's side", 1, 6, -42, 0, 116, 3},
        {"technical on the hero's side", 1, 5, -42, 5, 112, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wolf->SetSide(c.side);
        const int32_t id = wolf->ShowHitResult(c.code, c.delta, c.skillCase);
        ASSERT_GE(id, 0);
        const Shown shown = Newest();
        EXPECT_EQ(shown.event, c.event);
        EXPECT_EQ(shown.images, c.images);
        // Damage numbers may land anywhere in a box around the head, so only its bounds are
        // checked; the texts sit exactly at the head.
        if (c.code == 5 || c.code == 6) {
            EXPECT_GE(shown.anchor.x, base.x - 40);
            EXPECT_LE(shown.anchor.x, base.x + 10);
            EXPECT_GE(shown.anchor.y, base.y - wolf->GetHeight() - 20);
            EXPECT_LE(shown.anchor.y, base.y - (wolf->GetFootOffset() + wolf->GetHeight()) / 2);
        } else {
            EXPECT_EQ(shown.anchor, head);
        }
    }
    // Codes 0, 1, 2 and 8 show nothing, and the damage codes 5 and 6 need a negative delta: +20
    // and 0 both give -1 and no row.
    for (const auto& nothing : {std::vector<int32_t>{0, 0}, {1, 0}, {2, 0}, {8, 0}, {5, 20}, {6, 0}}) {
        const size_t before = effects->GetNumberGroups().size();
        EXPECT_EQ(wolf->ShowHitResult(nothing[0], nothing[1], 0), -1) << nothing[0] << " " << nothing[1];
        EXPECT_EQ(effects->GetNumberGroups().size(), before);
    }
}
