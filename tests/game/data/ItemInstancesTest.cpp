/*
 * Checks how item instances come out of the item, component and prescription tables: which effect
 * rows survive, what price results, which ids are given, and what shops, compositions, refines and
 * group draws hand back. The tables are read from text before each test, and instances are then
 * made through the manager with one roll for values and another for odds. Creation calls return an
 * id, or -1 on failure, which FindItem turns into the instance to inspect. Tests that need a
 * script formula load it into slot 2 first, since the item calls take no script object.
 */
#include <gtest/gtest.h>

#include "game/data/GameDataManager.h"
#include "platform/Random.h"
#include "script/LuaScriptManager.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using Loader = CGameDataTableLoader;

// Item 100: rows fixed / half / never, up to 3 rows. Item 101: the same
// rows capped at one. 102: a type-99 row, price 200. 103: a refine
// material asking for 3 extra effects. 104: equipment with two rolled rows.
const char* const kItems =
    "100\tSword\tm\t1.0\tp\t1\t0,2,0,0,0\t1\t1\t0\t1\t1\t5,0,10,100,0\t7,0,4,50,0\t8,0,1,0,0\n"
    "101\tCapped\tm\t1.0\tp\t1\t0,0,0,0,0\t1\t1\t0\t1\t1\t5,0,10,100,0\t7,0,4,50,0\t8,0,1,0,0\n"
    "102\tCharm\tm\t1.0\tp\t1\t0,0,0,0,0\t11\t1\t200\t1\t1\t99,0,0,100,0\n"
    "103\tWhetstone\tm\t1.0\tnull\t9\t1,1,3,0,0\t6\t1\t5\t1\t1\n"
    "104\tBlade\tm\t1.0\tp\t1\t0,4,0,0,0\t1\t1\t0\t1\t2\t5,0,10,100,0\t6,0,20,60,5\t7,1,30,60,5\n"
    "105\tRanged\tm\t1.0\tp\t1\t0,4,0,0,0\t1\t1\t0\t1\t1\t5,0,10,100,6\n";

class ItemInstancesTest : public ::testing::Test {
protected:
    // Must stay declared before the reference below, which is bound to a member of it.
    GameDataFromText data;
    CGameDataManager& manager = data.manager;

    void SetUp() override
    {
        data.Read(&Loader::ReadItemTable, kItems);
        // Rows 500 and 501 make item 104 from the listed materials. The row starting with -1 is
        // group 7, which draws item 100 or 101.
        data.Read(&Loader::ReadItemComponentTable, "500\t104\t103,1\t104,1\n501\t104\t100,2\n-1\t7\t100\t100,101\n");
        // The two number pairs are the value slice and the odds slice: 500 rolls values over 0 to
        // 100 with odds (0, 0), while 501 uses (50, 50) and (100, 100).
        data.Read(&Loader::ReadPrescriptionTable, "500\t0\tRefine\t1\t0\t0,100\t0,0\t1\t-1\t0\n"
                                                  "501\t0\tForge\t1\t0\t50,50\t100,100\t0\t-1\t0\n");
        // A fixed seed makes the statistical counts repeat from run to run.
        Sys::SeedRandom(1234);
    }

    // Counts, over many instances, how often each row type survives.
    std::map<int32_t, int> RowCounts(int32_t code, const RandomRangeFn& value, const RandomRangeFn& odds,
                                     int draws, size_t* mostRows = nullptr)
    {
        // The code must be one from the item table, because the found instance is used directly.
        // The caller sets mostRows to its starting value, as it is only raised here. The instances
        // stay in the manager afterwards.
        std::map<int32_t, int> counts;
        for (int i = 0; i < draws; ++i) {
            const ItemData* item = manager.FindItem(manager.CreateItem(code, value, odds));
            for (const ItemEffectRow& row : item->effectRows) ++counts[row.type];
            if (mostRows) *mostRows = std::max(*mostRows, item->effectRows.size());
        }
        return counts;
    }
};

TEST_F(ItemInstancesTest, RowsSurviveWithTheirOdds)
{
    const auto counts = RowCounts(100, UniformRoll(), UniformRoll(), 2000);
    EXPECT_EQ(2000, counts.at(5));
    // Half of 2000 draws is 1000 with a standard deviation of about 22, so a margin of 120 leaves
    // more than five deviations on either side.
    EXPECT_NEAR(1000, counts.at(7), 120);
    EXPECT_EQ(0u, counts.count(8));
}

TEST_F(ItemInstancesTest, TrimmingNeverRemovesAFixedRow)
{
    size_t mostRows = 0;
    // About half of the 500 draws keep the type-7 row as well and so exceed the cap of one.
    // Finding type 5 in 500 of 500 shows that the trimming picks the rolled row to drop.
    const auto counts = RowCounts(101, UniformRoll(), UniformRoll(), 500, &mostRows);
    EXPECT_EQ(1u, mostRows);
    EXPECT_EQ(500, counts.at(5));
    EXPECT_EQ(0u, counts.count(7));
}

TEST_F(ItemInstancesTest, PercentRollsDrawOnlyFromTheirSlice)
{
    // Only the odds roll is narrowed. At the bottom of the range the 50 percent row is lost in 300
    // of 300 draws, and at the top it is kept in 300 of 300.
    EXPECT_EQ(0u, RowCounts(100, UniformRoll(), PercentRangeRoll(0, 0), 300).count(7));
    EXPECT_EQ(300, RowCounts(100, UniformRoll(), PercentRangeRoll(100, 100), 300).at(7));
    for (int i = 0; i < 50; ++i) {
        // Item 105 has value 10 with a spread of 6, so the range is 4 to 16. The slice (50, 50)
        // lands on its middle, 4 + 12 / 2 = 10, on every draw.
        EXPECT_EQ(10, manager.FindItem(manager.CreateItem(105, PercentRangeRoll(50, 50), UniformRoll()))
                          ->effectRows[0].value);
        const int v = manager.FindItem(manager.CreateItem(105, PercentRangeRoll(0, 100), UniformRoll()))
                          ->effectRows[0].value;
        EXPECT_TRUE(v >= 4 && v <= 16) << v;
    }
}

TEST_F(ItemInstancesTest, InstanceIdsCountUpAndAreNeverReused)
{
    // An unknown base code fails before an id is taken, so the next id is still 0.
    EXPECT_EQ(-1, manager.CreateItem(999, UniformRoll(), UniformRoll()));
    EXPECT_EQ(0, manager.GetNextItemId());
    const int32_t a = manager.CreateItem(100, UniformRoll(), UniformRoll());
    manager.RemoveItem(a);
    EXPECT_EQ(nullptr, manager.FindItem(a));
    // Removing an instance does not give its id back: the first item had id 0, and the next one
    // gets 1 although 0 is free.
    EXPECT_EQ(a + 1, manager.CreateItem(100, UniformRoll(), UniformRoll()));
    EXPECT_EQ(100, manager.FindItem(a + 1)->baseCode);
}

TEST_F(ItemInstancesTest, ARolledPriceAddsATenthForEachBonusRow)
{
    ScriptTest::ScriptDataRoot root;
    CLuaScriptManager scripts;
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("combatFormula",
                                                      "function RandomEquipPriceFactor(v, lo, hi, odds) return 0.5 end")));
    const ItemData* charm = manager.FindItem(manager.CreateItem(102, UniformRoll(), UniformRoll()));
    // The factor 0.5 turns the base price 200 into 100, and the one type-99 row, kept at odds 100,
    // adds a tenth of 200.
    EXPECT_EQ(200 / 2 + 20, charm->price);
    scripts.UnloadAll();
    // With the formula unloaded the factor part is 0, and only the 20 of the bonus row remains.
    EXPECT_EQ(20, manager.FindItem(manager.CreateItem(102, UniformRoll(), UniformRoll()))->price);
}

TEST_F(ItemInstancesTest, ShopsRestockAndHandOutShelfItems)
{
    ShopData shop;
    shop.shelves.resize(2);
    // The last two numbers are the current and the full stock, so restocking raises 0 to 3 and 1
    // to 2.
    shop.shelves[0].items = {ShopItem{100, 0, 3}, ShopItem{104, 1, 2}};
    shop.shelves[1].itemType = 4;
    shop.shelves[1].items = {ShopItem{2001, 0, 9}};
    shop.Restock();
    EXPECT_EQ(3, shop.shelves[0].items[0].stock);
    EXPECT_EQ(2, shop.shelves[0].items[1].stock);
    EXPECT_EQ(9, shop.shelves[1].items[0].stock);

    // A shelf of type 4 hands back the entry's own code instead of the id of a new instance.
    EXPECT_EQ(2001, shop.CreateShelfItem(1, 0));
    // The pairs lie just outside the valid range: shelves -1 and 2 of two, entry 2 of a shelf with
    // two entries, and entry -1.
    for (auto [shelf, entry] : {std::pair{-1, 0}, {2, 0}, {0, 2}, {1, -1}}) EXPECT_EQ(-1, shop.CreateShelfItem(shelf, entry));
    // The default odds slice (0, 0) keeps only the fixed rows.
    const ItemData* bought = manager.FindItem(shop.CreateShelfItem(0, 0));
    ASSERT_NE(nullptr, bought);
    ASSERT_EQ(1u, bought->effectRows.size());
    EXPECT_EQ(5, bought->effectRows[0].type);
}

TEST_F(ItemInstancesTest, ComponentsMatchTheirMaterialsInOrderOnly)
{
    ScriptTest::ScriptDataRoot root;
    CLuaScriptManager scripts;
    ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("combatFormula",
                                                      "function ComponentLevel(g, w, n) return g * 100 + w * 10 + n end")));
    EXPECT_EQ(500, manager.FindComponentProduct({{103, 1}, {104, 1}}));
    // The reversed pair misses recipe 500, so the result is the negated script level. Grades 2 and
    // 1 arrive as g = 2, the higher one, and w = 3, their sum, with n = 2, which gives -232.
    EXPECT_EQ(-(2 * 100 + 3 * 10 + 2), manager.FindComponentProduct({{104, 1}, {103, 1}}));
    // An unknown material counts as grade 0.
    EXPECT_EQ(-(1 * 100 + 1 * 10 + 2), manager.FindComponentProduct({{999, 4}, {100, 1}}));
}

TEST_F(ItemInstancesTest, ComposingMakesTheProductOfThePrescription)
{
    const int32_t made = manager.ComposeItem(501, 0);
    ASSERT_NE(-1, made);
    EXPECT_EQ(104, manager.FindItem(made)->baseCode);
    // (100, 100) odds keep every row; the (50, 50) value slice keeps values.
    const int32_t forged = manager.ComposeEquipment(501, 0, {});
    ASSERT_EQ(3u, manager.FindItem(forged)->effectRows.size());
    // Row 1 is the type-6 row with value 20 and spread 5, and the middle of 15 to 25 is 20 again.
    EXPECT_EQ(20, manager.FindItem(forged)->effectRows[1].value);
    EXPECT_EQ(-1, manager.ComposeItem(777, 0)) << "no component: no product";
}

TEST_F(ItemInstancesTest, ARefineThatCannotReachItsEffectsFailsAndKeepsItsInputs)
{
    // Odds of (100, 100) keep both rolled rows on the blade, so the refine fails through its own
    // odds and not for lack of effects to carry over.
    const int32_t blade = manager.CreateItem(104, UniformRoll(), PercentRangeRoll(100, 100));
    const int32_t stone = manager.CreateItem(103, UniformRoll(), UniformRoll());
    // Prescription 500 rolls odds from the slice (0, 0): no extra effect
    // ever survives, while the material asks for min(3, 2) of them.
    const int32_t next = manager.GetNextItemId();
    EXPECT_EQ(-1, manager.ComposeEquipment(500, 0, {blade, stone}));
    EXPECT_NE(nullptr, manager.FindItem(blade));
    EXPECT_NE(nullptr, manager.FindItem(stone));
    // The failed attempts did use up ids. The loop after this checks that no half-made product is
    // left behind under one of them.
    EXPECT_GT(manager.GetNextItemId(), next);
    for (int32_t id = next; id < manager.GetNextItemId(); ++id) EXPECT_EQ(nullptr, manager.FindItem(id));
    // A refine without its material is refused as well.
    EXPECT_EQ(-1, manager.ComposeEquipment(500, 0, {blade}));
}

TEST_F(ItemInstancesTest, ARefineCarriesTheEquipmentsValuesAndEffects)
{
    // Reading prescription 500 again replaces the row from SetUp, now with odds that keep the
    // rolled rows.
    data.Read(&Loader::ReadPrescriptionTable, "500\t0\tRefine\t1\t0\t0,100\t100,100\t1\t-1\t0\n");
    // This is a copy, so the changes below leave the base item in the table as it was.
    ItemData blade = *manager.FindItemBase(104);
    // The table gives this row value 10 without a spread, so 33 in the product can only come from
    // this instance.
    blade.effectRows[0].value = 33;
    blade.effectRows[1] = ItemEffectRow{6, 0, 24, 60, 5};
    blade.effectRows.pop_back();
    const int32_t bladeId = manager.AddItemInstance(blade);
    const int32_t stone = manager.CreateItem(103, UniformRoll(), UniformRoll());
    // Either order of the inputs: the class-9 item is the material.
    for (auto inputs : {std::vector<int32_t>{bladeId, stone}, std::vector<int32_t>{stone, bladeId}}) {
        const ItemData* product = manager.FindItem(manager.ComposeEquipment(500, 0, inputs));
        ASSERT_NE(nullptr, product);
        ASSERT_EQ(2u, product->effectRows.size());
        EXPECT_EQ(33, product->effectRows[0].value) << "fixed values come from the equipment";
        EXPECT_EQ(24, product->effectRows[1].value) << "rolled effects come from the equipment";
    }
}

TEST_F(ItemInstancesTest, GroupItemsAreDrawnWithTheGroupsOdds)
{
    for (int i = 0; i < 20; ++i) {
        // Group 7 has odds of 100, so each of the 20 draws must yield an item.
        const ItemData* item = manager.FindItem(manager.CreateGroupItem(7));
        ASSERT_NE(nullptr, item);
        EXPECT_TRUE(item->baseCode == 100 || item->baseCode == 101);
    }
    EXPECT_EQ(-1, manager.CreateGroupItem(8));
}

} // namespace
