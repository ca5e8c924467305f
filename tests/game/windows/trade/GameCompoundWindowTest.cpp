/*
 * Drives the compound window through its operations and follows the hero's items. The usual path
 * is to fill the bag, select a prescription, let TakeMaterials move a set of components from the
 * bag into the window's cells, call Refresh, raise the count with StepCount and finish with
 * CompoundNow. Materials leave the bag when they enter the cells, so bag counts show what each
 * step took or gave back.
 */
#include "game/windows/trade/GameCompoundWindow.h"

#include <gtest/gtest.h>

#include "gui/ButtonSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "tests/game/windows/trade/TradeTestSupport.h"

namespace {

using Bag = std::vector<std::pair<int32_t, int32_t>>;

class CompoundWindowTest : public TradeTest::Field {
protected:
    CompoundWindowTest()
    {
        for (int32_t code : {50, 51, 52}) hero->LearnPrescription(code);
        AddEventHandler(window.obtainedEvent, this, &CompoundWindowTest::OnObtained);
    }
    void OnObtained(VyEventArg* arg) { obtained.push_back(arg->param); }

    CGameCompoundWindow window;
    std::vector<int32_t> obtained;
};

TEST_F(CompoundWindowTest, APrescriptionWhoseProductCannotBeMadeLeavesTheBagAsItWas)
{
    Give(4004, 4);
    // The herb is no part of prescription 52, so it has to stay in the bag while three of the four
    // stones move out and back.
    Give(4001, 1);
    const Bag before = BagContents();
    ASSERT_TRUE(window.SelectPrescription(52));
    ASSERT_TRUE(window.TakeMaterials(52));
    EXPECT_EQ(Has(4004), 1) << "three stones lie in the window";
    window.Refresh();
    EXPECT_EQ(window.GetProduct(), 9999);

    EXPECT_EQ(window.CompoundNow(), -1);
    EXPECT_EQ(BagContents(), before) << "the stones came back";
    for (const auto& cell : window.GetCells()) EXPECT_TRUE(cell.Empty());
    EXPECT_EQ(obtained, std::vector<int32_t>{-1}) << "the failure is still told";
    EXPECT_EQ(window.GetSelectedPrescription(), -1);
}

TEST_F(CompoundWindowTest, ACompoundOfCountThreeUsesThreeSetsAndGivesThreePotions)
{
    // A set is two herbs. Taking the first leaves 5 of the 7 in the bag, and the steps to counts 2
    // and 3 leave 3 and then 1.
    Give(4001, 7);
    ASSERT_TRUE(window.SelectPrescription(50));
    ASSERT_TRUE(window.TakeMaterials(50));
    window.Refresh();
    window.StepCount(true);
    window.StepCount(true);
    EXPECT_EQ(window.GetCount(), 3);
    EXPECT_EQ(window.GetCells()[3].items.size(), 6u) << "the last empty cell takes the herbs";
    EXPECT_EQ(Has(4001), 1);

    const int32_t made = window.CompoundNow();
    ASSERT_NE(made, -1);
    EXPECT_EQ(Has(2001), 3);
    EXPECT_EQ(Has(4001), 1);
    EXPECT_EQ(data.manager.FindItem(made)->baseCode, 2001);
    for (const auto& cell : window.GetCells()) EXPECT_TRUE(cell.Empty());
    EXPECT_EQ(window.GetCount(), 0);
    // The script hook hears a running count, 1 and then 2, so the potions are gained one at a
    // time.
    EXPECT_NE(Heard().find("CompoundGetItem 2001 1\nCompoundGetItem 2001 2\n"), std::string::npos) << Heard();
}

TEST_F(CompoundWindowTest, AnEquipmentProductIsMadeOnceAndTheSetsBeyondTheFirstGoBack)
{
    Give(4001, 3);
    Give(3002, 3);
    ASSERT_TRUE(window.SelectPrescription(51));
    ASSERT_TRUE(window.TakeMaterials(51));
    window.Refresh();
    // Each step adds a herb and a fang to the cells. One sword uses up one set, so two of each
    // come back.
    window.StepCount(true);
    window.StepCount(true);
    ASSERT_EQ(window.GetCount(), 3);
    ASSERT_EQ(Has(4001) + Has(3002), 0);

    ASSERT_NE(window.CompoundNow(), -1);
    EXPECT_EQ(Has(1001), 1);
    EXPECT_EQ(Has(4001), 2);
    EXPECT_EQ(Has(3002), 2);
}

TEST_F(CompoundWindowTest, StepsWrapBetweenOneAndTheLargestCountTheBagAllows)
{
    Give(4001, 6);
    ASSERT_TRUE(window.SelectPrescription(50));
    ASSERT_TRUE(window.TakeMaterials(50));
    window.Refresh();
    // Two herbs lie in the cells and four in the bag, which makes 1 + 4 / 2 = 3.
    EXPECT_EQ(window.MaxCount(50), 3) << "the set in the cells counts as the first";
    window.StepCount(false);
    EXPECT_EQ(window.GetCount(), 3) << "down from 1 jumps to the most";
    EXPECT_EQ(Has(4001), 0);
    window.StepCount(true);
    EXPECT_EQ(window.GetCount(), 1) << "up from the most wraps to 1";
    EXPECT_EQ(Has(4001), 4);
}

TEST_F(CompoundWindowTest, MaterialsFindTheirCellsByKind)
{
    const int32_t ring = NewItem(1201), pebble = NewItem(4003), blade = NewItem(1101), axe = NewItem(1102);
    EXPECT_FALSE(window.AddMaterial(ring, -1)) << "rings are refused";
    EXPECT_FALSE(window.AddMaterial(pebble, -1)) << "an item without a price is refused";
    // The second argument asks for a cell, and -1 leaves the choice to the window. Blade and axe
    // both ask for cell 1 and the axe ends up in cell 3; herbs and pelt then use up the cells
    // left, so the fang has nowhere to go.
    ASSERT_TRUE(window.AddMaterial(blade, 1));
    EXPECT_TRUE(window.AddMaterial(axe, 1)) << "a taken cell is forgotten";
    EXPECT_EQ(window.GetCells()[3].items, std::vector<int32_t>{axe}) << "two pieces never share a cell";
    const int32_t herb = NewItem(4001), herb2 = NewItem(4001), pelt = NewItem(4002), fang = NewItem(3002);
    EXPECT_TRUE(window.AddMaterial(herb, -1));
    EXPECT_TRUE(window.AddMaterial(herb2, -1));
    EXPECT_EQ(window.GetCells()[2].items, (std::vector<int32_t>{herb, herb2})) << "a stack keeps to its cell";
    EXPECT_TRUE(window.AddMaterial(pelt, -1));
    EXPECT_FALSE(window.AddMaterial(fang, -1)) << "a fifth kind finds no cell";
}

TEST_F(CompoundWindowTest, HidingTheWindowPutsTheMaterialsBackIntoTheBag)
{
    Give(4001, 2);
    window.Show(true, 0);
    ASSERT_TRUE(window.SelectPrescription(50));
    ASSERT_TRUE(window.TakeMaterials(50));
    ASSERT_EQ(Has(4001), 0);
    window.Show(false, 0);
    EXPECT_EQ(Has(4001), 2);
    EXPECT_EQ(window.GetSelectedPrescription(), -1);
}

TEST_F(CompoundWindowTest, MaterialsWithoutASelectionFindTheirPrescription)
{
    Give(4001, 1);
    Give(3002, 1);
    // No prescription is selected. One herb is too little for 50, which needs two, and 51 also
    // wants a fang; adding the fang completes 51.
    ASSERT_TRUE(window.AddMaterial(hero->LoseItem(4001), -1));
    window.Refresh();
    EXPECT_EQ(window.GetCompoundButton()->GetState(), CButtonSubWindow::kDisabled) << "a herb alone makes nothing";
    ASSERT_TRUE(window.AddMaterial(hero->LoseItem(3002), -1));
    window.Refresh();
    EXPECT_EQ(window.GetProduct(), 1001);
    EXPECT_NE(window.GetCompoundButton()->GetState(), CButtonSubWindow::kDisabled);
    EXPECT_NE(window.CompoundNow(), -1);
    EXPECT_EQ(BagContents(), (Bag{{1001, 1}}));
}

TEST_F(CompoundWindowTest, TheListScrollsOnceThereAreMoreThanFourRowsOfEight)
{
    // The fixture's hero knows three; each case learns more up to its total.
    struct Case {
        int known;
        int most;
    };
    // New codes start at 100 + learned: 103 to 131 bring the total to 32, 132 makes 33, and 133 to
    // 140 make 41.
    int learned = 3;
    for (const Case c : {Case{32, 0}, Case{33, 1}, Case{41, 2}}) {
        std::string rows;
        for (int code = 100 + learned; code < 100 + c.known; ++code)
            rows += std::to_string(code) + " 0 R 0 0 0,0 0,0 0 1 0\n";
        data.Read(&CGameDataTableLoader::ReadPrescriptionTable, rows);
        for (int code = 100 + learned; code < 100 + c.known; ++code) hero->LearnPrescription(code);
        learned = c.known;
        ASSERT_EQ(window.KnownPrescriptions().size(), size_t(c.known));
        // Position 99 is past the end, so Refresh must leave the last position allowed: 33 known
        // fill five rows of eight, one more than fits, and 41 fill six.
        window.GetScrollBar()->SetPosition(99);
        window.Refresh();
        EXPECT_EQ(window.GetScrollBar()->GetPosition(), c.most) << c.known << " known";
    }
}

} // namespace
