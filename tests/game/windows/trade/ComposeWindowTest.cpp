/*
 * Checks composing two pieces of equipment and a catalyst into a new item, across the shop window
 * that holds the inputs and the dialog where rows are arranged. The shop hands its three inputs to
 * the dialog when composing starts, and the dialog's OK or Cancel leads back to the shop. A source
 * row is named by a number, from 0 for the first piece and from 10 for the second. What the tests
 * watch most closely is that no input is lost: the result must be stored before the inputs are
 * destroyed.
 */
#include "game/windows/trade/ComposeShopWindow.h"

#include <gtest/gtest.h>

#include "gui/ButtonSubWindow.h"
#include "tests/game/windows/trade/TradeTestSupport.h"

namespace {

class ComposeTest : public TradeTest::Field {
protected:
    ComposeTest()
    {
        // Each window needs the other, one to open the dialog and one to return to the shop, so
        // they are joined before either is used.
        shop.SetComposeWindow(&dialog);
        dialog.SetComposeShop(&shop);
        shop.Show(false, 0);
        dialog.Show(false, 0);
    }
    // A blade (or another base) with the fixed first effect and the given
    // composable rows {type, param1, value}.
    int32_t Piece(int32_t code, const std::vector<ItemEffectRow>& rows)
    {
        ItemData item = *data.manager.FindItemBase(code);
        // Cuts the copied base down to its first row, so that the rows after it are exactly those
        // the test asked for.
        item.effectRows.resize(1);
        for (ItemEffectRow row : rows) {
            // The row is a copy, so the caller's list keeps its own odds.
            row.odds = 50;
            item.effectRows.push_back(row);
        }
        return data.manager.AddItemInstance(item);
    }
    int32_t SlotOf(int32_t code) const
    {
        // The search goes by base code and not by id, so of two pieces of one base it finds the
        // one in the lower slot.
        for (int32_t i = 0; i < hero->GetBagSize(); ++i)
            if (hero->GetBagItemCount(i) > 0 && hero->GetBag()[size_t(i)].baseCode == code) return i;
        return -1;
    }
    // Puts the three inputs into the shop, taken out of the bag as a drop would.
    void Load(int32_t first, int32_t second, int32_t catalyst)
    {
        const int32_t ids[3] = {first, second, catalyst};
        for (int32_t slot = 0; slot < 3; ++slot) {
            // Each input is taken out again before the next one comes in. Two blades share the
            // code 1101, and with both in the bag SlotOf could return the wrong one.
            ASSERT_TRUE(hero->GainItem(ids[slot]));
            ASSERT_EQ(hero->RemoveBagItem(SlotOf(data.manager.FindItem(ids[slot])->baseCode)), ids[slot]);
            ASSERT_TRUE(shop.AddToSlotAt(ids[slot], slot)) << slot;
        }
        shop.UpdateComposeButton();
    }

    CComposeShopWindow shop;
    CComposeWindow dialog;
};

TEST_F(ComposeTest, SlotsTakeTheirKindsAndTheButtonWantsOneKindAndACatalyst)
{
    const int32_t blade = Piece(1101, {}), axe = Piece(1102, {}), ring = NewItem(1201), herb = NewItem(4001),
                  spark = NewItem(5001), blade2 = Piece(1101, {});
    EXPECT_FALSE(shop.AddToSlotAt(ring, 0)) << "rings are not composed";
    EXPECT_FALSE(shop.AddToSlotAt(herb, 1));
    EXPECT_FALSE(shop.AddToSlotAt(blade, 2)) << "the third slot is the catalyst's";
    EXPECT_FALSE(shop.AddToSlotAt(spark, 0));
    // Works only because the refused attempts above left slot 0 empty.
    ASSERT_TRUE(shop.AddToSlotAt(blade, 0));
    EXPECT_FALSE(shop.AddToSlotAt(blade2, 0)) << "a filled slot";
    ASSERT_TRUE(shop.AddToSlotAt(axe, 1));
    ASSERT_TRUE(shop.AddToSlotAt(spark, 2));
    shop.UpdateComposeButton();
    EXPECT_EQ(shop.GetComposeButton()->GetState(), CButtonSubWindow::kDisabled) << "a blade and an axe";
}

TEST_F(ComposeTest, TheResultKeepsTheSecondPieceWithEmptyRowsAndTheCatalystsExtraRows)
{
    const int32_t first = Piece(1101, {{1, 3, 5}}), second = Piece(1101, {{1, 4, 6}, {1, 5, 7}});
    struct Case {
        int extra;
        size_t effects;
    };
    // The result has the fixed row, the second piece's two rows and the catalyst's extra ones: 1 +
    // 2 + 0 = 3 and 1 + 2 + 2 = 5. With 40 extra the sum would be 43, but the item stops at 11.
    for (const Case c : {Case{0, 3}, Case{2, 5}, Case{40, 11}}) {
        dialog.SetSources(first, second, c.extra);
        const ItemData& result = dialog.GetResult();
        ASSERT_EQ(result.effectRows.size(), c.effects) << c.extra;
        EXPECT_EQ(result.effectRows[0].value, 12) << "the fixed first effect stays";
        for (size_t k = 1; k < c.effects; ++k) EXPECT_EQ(result.effectRows[k].type, 99) << k;
        // The fixed effect is not a row that can be filled, so the count is one less than the
        // item's effects: 2, 4 and 10.
        EXPECT_EQ(dialog.ResultRowCount(), int32_t(c.effects) - 1);
    }
}

TEST_F(ComposeTest, RowsPlacedOnTheResultExchangeAndTheSameEffectIsNeverTakenTwice)
{
    const int32_t first = Piece(1101, {{1, 3, 5}, {1, 4, 9}}), second = Piece(1101, {{1, 4, 6}, {1, 5, 7}});
    dialog.SetSources(first, second, 1);
    ASSERT_EQ(dialog.ResultRowCount(), 3);
    EXPECT_FALSE(dialog.PlaceRow(5, 0)) << "the first piece has no sixth row";
    ASSERT_TRUE(dialog.PlaceRow(0, 0));
    ASSERT_TRUE(dialog.PlaceRow(10, 0)) << "the second piece's first row takes the taken result row";
    // The map goes from result row to source row, so this says that source row 10 lies on result
    // row 0.
    EXPECT_EQ(dialog.GetPlacements(), (std::map<int32_t, int32_t>{{0, 10}}));
    EXPECT_EQ(dialog.RowPosition(0).x, CComposeWindow::HomeOf(0).x) << "the occupant went home";
    EXPECT_EQ(dialog.RowPosition(10).x, CComposeWindow::ColumnX(2));

    // Source row 1 is {1, 4, 9} and the placed row 10 is {1, 4, 6}. Type and parameter agree and
    // the value is not compared, so row 10 leaves result row 0 although row 1 was dropped on a
    // different one.
    ASSERT_TRUE(dialog.PlaceRow(1, 1));
    EXPECT_EQ(dialog.GetPlacements(), (std::map<int32_t, int32_t>{{1, 1}}))
        << "type 1 parameter 4 is the same effect as the placed one: that one went home";
    // The row is picked up and dropped by the mouse: result column, row 2.
    dialog.MoveTo(0, 0);
    EXPECT_EQ(dialog.ResultRowAt(CComposeWindow::ColumnX(2) + 5, CComposeWindow::RowY(2) + 5), 2);
    // Source row 11 is the second piece's second row. A point 36 px down is still inside it, while
    // 169 px across, on the next line, is already past its edge.
    EXPECT_EQ(dialog.RowAt(CComposeWindow::ColumnX(1) + 5, CComposeWindow::RowY(1) + 36), 11);
    EXPECT_EQ(dialog.RowAt(CComposeWindow::ColumnX(1) + 169, CComposeWindow::RowY(1) + 5), -1);
}

TEST_F(ComposeTest, OkStoresTheNewItemWithThePlacedRowsBeforeTheInputsGo)
{
    const int32_t first = Piece(1101, {{1, 3, 5}}), second = Piece(1101, {{1, 4, 6}});
    const int32_t spark = NewItem(5001);
    Load(first, second, spark);
    ASSERT_NE(shop.GetComposeButton()->GetState(), CButtonSubWindow::kDisabled);
    shop.StartCompose();
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_FALSE(shop.IsVisible());
    // The first piece's only row goes to result row 1, which is index 2 of the item's effects
    // because index 0 holds the fixed one.
    ASSERT_TRUE(dialog.PlaceRow(0, 1));
    dialog.Confirm();

    EXPECT_EQ(data.manager.FindItem(first), nullptr);
    EXPECT_EQ(data.manager.FindItem(second), nullptr);
    EXPECT_EQ(data.manager.FindItem(spark), nullptr) << "the catalyst is used up";
    EXPECT_EQ(BagContents(), (std::vector<std::pair<int32_t, int32_t>>{{1101, 1}}));
    // The result is the last item created, so its id is one below the next to be given out.
    const ItemData* made = hero->GetBagItem(hero->FindBagSlot(data.manager.GetNextItemId() - 1));
    ASSERT_NE(made, nullptr);
    // One fixed row, one for the second piece's row and two from the catalyst.
    ASSERT_EQ(made->effectRows.size(), 4u);
    EXPECT_EQ(made->effectRows[1].type, 99) << "a row left empty stays empty";
    EXPECT_EQ(made->effectRows[2].param1, 3);
    EXPECT_EQ(made->effectRows[3].type, 99);
    for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(shop.GetSlotItem(slot), -1);
    EXPECT_TRUE(shop.IsVisible()) << "back to the shop";
    EXPECT_NE(Heard().find("AddEquipComposeCount"), std::string::npos);
}

TEST_F(ComposeTest, AResultTheBagRefusesLeavesBothInputsInTheShop)
{
    // A second piece of a base the data no longer holds: the bag has no
    // stack size for the result and refuses it.
    ItemData stray = *data.manager.FindItemBase(1101);
    stray.baseCode = 7777;
    const int32_t first = Piece(1101, {{1, 3, 5}}), second = data.manager.AddItemInstance(stray),
                  spark = NewItem(5001);
    // The slots are filled directly because Load first passes each input through the bag, which
    // would refuse the stray piece.
    ASSERT_TRUE(shop.AddToSlotAt(first, 0));
    ASSERT_TRUE(shop.AddToSlotAt(second, 1));
    ASSERT_TRUE(shop.AddToSlotAt(spark, 2));
    // Read before composing, this is the id the result will get, so the test can look for it
    // afterwards.
    const int32_t next = data.manager.GetNextItemId();
    shop.StartCompose();
    dialog.Confirm();
    EXPECT_NE(data.manager.FindItem(first), nullptr);
    EXPECT_NE(data.manager.FindItem(second), nullptr);
    EXPECT_NE(data.manager.FindItem(spark), nullptr);
    EXPECT_EQ(data.manager.FindItem(next), nullptr) << "the refused result is dropped";
    EXPECT_NE(hero->FindBagSlot(first), -1) << "the first piece went back to the hero";
    EXPECT_EQ(shop.GetSlotItem(1), second) << "the piece the bag refuses stays in the shop";
}

TEST_F(ComposeTest, CancelAndClosingGiveEveryInputBack)
{
    const int32_t first = Piece(1101, {{1, 3, 5}}), second = Piece(1101, {{1, 4, 6}}), spark = NewItem(5001);
    Load(first, second, spark);
    shop.StartCompose();
    dialog.Cancel();
    // The contents are pairs of base code and count, so the two blades show as one entry of 2
    // although their ids differ.
    EXPECT_EQ(BagContents(), (std::vector<std::pair<int32_t, int32_t>>{{1101, 2}, {5001, 1}}));

    // Looked up by id this time, since two blades with the same code are in the bag.
    const int32_t first2 = hero->RemoveBagItem(hero->FindBagSlot(first));
    ASSERT_TRUE(shop.AddToSlotAt(first2, 0));
    // Showing the shop is what stops the clock, so closing it has to start the clock again as well
    // as return the input.
    shop.Show(true, 0);
    EXPECT_TRUE(state.IsClockStopped());
    shop.Close();
    EXPECT_NE(hero->FindBagSlot(first), -1);
    EXPECT_EQ(shop.GetSlotItem(0), -1);
    EXPECT_FALSE(state.IsClockStopped()) << "the clock runs again";
}

} // namespace
