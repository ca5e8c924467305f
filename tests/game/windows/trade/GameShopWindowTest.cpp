/*
 * Opens shops read from XML and checks what buying and selling do to the hero's gold, bag and
 * skills and to the shop's stock. BuyGoods and SellBagItem put the question to the quantity
 * dialog, and the deal is done when the dialog's resultEvent brings the answer; a single item is
 * sold without asking. No buttons are clicked here: Answer plays the part of the player. A test
 * has to call Open before it trades, as that loads the shop and hands it the dialog.
 */
#include "game/windows/trade/GameShopWindow.h"

#include <gtest/gtest.h>

#include "game/data/GameDataRecords.h"
#include "game/windows/trade/QuantityConfirmSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/windows/trade/TradeTestSupport.h"

namespace {

// itemCode name mapMesh mapMeshScale partMesh itemClass classParams equipKind iconId price textId grade
const char* const kShopItems = "4005 Lamp drop_lamp 0.5 null 0 0,0,0,0,0 0 44 100 405 1\n"
                               "6001 Brew_Recipe drop_scroll 0.5 null 8 50,0,0,0,0 0 60 40 601 1\n"
                               "4006 Keepsake drop_lamp 0.5 null 0 0,0,0,0,0 0 45 70 406 0\n";

// Shop 5 from level 0: lamps (5), endless potions, the brew's recipe; an
// empty shelf, then herbs and pelts on shelves of their own.
const char* const kShops = R"(<Shops>
  <ShopData shopCode="5" shopLevel="0" shopBuyFactor="1.0" shopSellFactor="0.5">
    <ShopShelf itemType="3">
      <ShopItem itemCode="4005" itemCount="5"/>
      <ShopItem itemCode="2001" itemCount="999"/>
      <ShopItem itemCode="6001" itemCount="1"/>
    </ShopShelf>
    <ShopShelf itemType="3"/>
    <ShopShelf itemType="3"><ShopItem itemCode="4001" itemCount="9"/></ShopShelf>
    <ShopShelf itemType="3"><ShopItem itemCode="4002" itemCount="9"/></ShopShelf>
  </ShopData>
  <ShopData shopCode="6" shopLevel="0" shopBuyFactor="1.0" shopSellFactor="0.5">
    <ShopShelf itemType="3"><ShopItem itemCode="4005" itemCount="5"/></ShopShelf>
    <ShopShelf itemType="4">
      <ShopItem itemCode="1" itemCount="1"/>
      <ShopItem itemCode="2" itemCount="1"/>
    </ShopShelf>
  </ShopData>
</Shops>)";

// Shop 6's equipment skills: code level name kind col4 col5 exp col7 icon
// price text effect.
const char* const kShopBooks = "1 1 Keen 0 0 0,0,0,0,0 -1 0 51 120 0 1,6,3,0,0\n"
                               "2 1 Hide 0 0 0,0,0,0,0 -1 0 52 60 0 1,7,5,0,0\n";

class ShopWindowTest : public TradeTest::Field {
protected:
    ShopWindowTest()
    {
        data.Read(&CGameDataTableLoader::ReadItemTable, kShopItems)
            .Read(&CGameDataTableLoader::ReadEquipSkillTable, kShopBooks);
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed read is reported
        // here and the test still runs on.
        EXPECT_TRUE(data.loader.ReadShopXml(kShops, "shops.xml"));
        // The note the dialog shows when the gold runs short.
        root.AddRawFile("Strings.txt", "68\tShort\n");
        clock.graphics.LoadStrings("..\\Strings.txt");
        hero->ChangeMoney(250);
        // Hidden, as the game window makes them.
        dialog.Show(false, 0);
        shop.Show(false, 0);
    }
    // The shop opened as the script command opens it.
    void Open(int32_t code = 5)
    {
        // A failed ASSERT leaves this function alone; the test that called Open carries on.
        ASSERT_TRUE(shop.OpenShop(code));
        shop.SetContext(&dialog);
        shop.Show(true, 0);
    }
    // Answers the open question: ok is 1 for OK and 0 for Cancel. The quantity goes through
    // SetQuantity, which holds it within the range the shop has set, and the tests read the
    // outcome as soon as Fire returns.
    void Answer(int32_t ok, int32_t quantity)
    {
        dialog.SetQuantity(quantity);
        VyEventArg arg;
        arg.param = ok;
        dialog.resultEvent.Fire(&arg);
    }
    // Looks at the first shelf and needs an open shop; goods on other shelves are read through
    // GetShopData directly.
    int32_t Stock(int32_t goods) const { return shop.GetShopData()->shelves[0].items[size_t(goods)].stock; }

    // Declared before the shop, which is given its address: members are destroyed in reverse
    // order, so the dialog outlives the shop.
    CQuantityConfirmSubWindow dialog;
    CGameShopWindow shop;
};

TEST_F(ShopWindowTest, MoneyFor2LampsAllows0To2AndOkPaysForWhatWasBought)
{
    Open();
    ASSERT_EQ(hero->GetMoney(), 250);
    ASSERT_TRUE(shop.BuyGoods(0));
    EXPECT_EQ(dialog.GetMinimum(), 0);
    // Five lamps are in stock, but 250 gold at 100 each pays for two, and the smaller number sets
    // the limit.
    EXPECT_EQ(dialog.GetMaximum(), 2);
    EXPECT_EQ(dialog.GetQuantity(), 1);
    EXPECT_EQ(dialog.GetUnitPrice(), 100);
    EXPECT_EQ(dialog.GetItemRef(), 0);
    Answer(1, 2);
    EXPECT_EQ(Has(4005), 2);
    EXPECT_EQ(hero->GetMoney(), 50);
    EXPECT_EQ(Stock(0), 3);
    EXPECT_EQ(sounds.back(), 3062);
    // The reference held the index of the goods while the question was open; -1 means nothing is
    // being asked.
    EXPECT_EQ(dialog.GetItemRef(), -1);

    EXPECT_FALSE(shop.BuyGoods(0)) << "50 does not buy a lamp";
    EXPECT_EQ(sounds.back(), 3063);
}

TEST_F(ShopWindowTest, TheDialogSaysSoWhenTheGoldStopsTheCountBeforeTheStock)
{
    Open();
    // The note depends on which limit is reached first. Gold stops the lamps at 2 of 5 and the
    // potions at 25, while 250 gold would pay for six recipes at 40 and the stock of one stops the
    // count, so no note is set.
    const struct {
        const char* goods;
        int32_t index;
        const char* note;
    } cases[] = {{"lamps: gold for 2 of 5", 0, "Short"},
                 {"endless potions: gold for 25", 1, "Short"},
                 {"the recipe: the one in stock is affordable", 2, ""}};
    for (const auto& c : cases) {
        ASSERT_TRUE(shop.BuyGoods(c.index)) << c.goods;
        EXPECT_EQ(dialog.GetLimitNote(), c.note) << c.goods;
        // Cancelling keeps the gold at 250, which the next case counts on.
        Answer(0, 0);
    }
    // The note shows once the count stands where the gold stops it.
    ASSERT_TRUE(shop.BuyGoods(0));
    EXPECT_FALSE(dialog.IsLimitNoteShown()) << "one of two";
    dialog.SetQuantity(2);
    EXPECT_TRUE(dialog.IsLimitNoteShown());
    Answer(0, 0);
    // Selling says nothing of gold.
    Give(4001, 3);
    // Selling goes by bag slot and not by item code, so the slot of the herbs is looked up first.
    // Three of them make a stack, which brings up the dialog.
    int32_t herbs = -1;
    for (int32_t i = 0; i < hero->GetBagSize() && herbs == -1; ++i)
        if (hero->GetBagItemCount(i) > 0 && hero->GetBag()[size_t(i)].baseCode == 4001) herbs = i;
    ASSERT_TRUE(shop.SellBagItem(herbs));
    EXPECT_EQ(dialog.GetLimitNote(), "");
}

TEST_F(ShopWindowTest, AShelfOfEquipmentSkillsSellsThemAtTheirRecordsPriceOnceEach)
{
    Open(6);
    shop.SelectShelf(1);
    ASSERT_EQ(shop.GetShelfType(), CGameShopWindow::kEquipSkillShelf);
    // On this shelf an item code names an equipment skill, and the price of 120 comes from the
    // skill's own row. The gold would pay for two, so the stock sets the maximum of 1.
    ASSERT_TRUE(shop.BuyGoods(0));
    EXPECT_EQ(dialog.GetUnitPrice(), 120);
    EXPECT_EQ(dialog.GetMaximum(), 1) << "one in stock";
    Answer(1, 1);
    EXPECT_EQ(hero->GetEquipSkillLevel(1), 1) << "the book holds it";
    EXPECT_EQ(hero->GetMoney(), 130);
    // The 130 gold left would still pay the 120, so it is the empty stock that refuses.
    EXPECT_FALSE(shop.BuyGoods(0)) << "sold out";
    // Opened again, a skill the hero has is sold out from the start.
    shop.Show(false, 0);
    Open(6);
    shop.SelectShelf(1);
    EXPECT_EQ(shop.GetShopData()->shelves[1].items[0].stock, 0);
    EXPECT_EQ(shop.GetShopData()->shelves[1].items[1].stock, 1);
}

TEST_F(ShopWindowTest, GoodsOfStock999NeverRunOut)
{
    Open();
    ASSERT_TRUE(shop.BuyGoods(1));
    EXPECT_EQ(dialog.GetMaximum(), 25) << "250 at 10";
    Answer(1, 3);
    EXPECT_EQ(Has(2001), 3);
    EXPECT_EQ(Stock(1), 999);
    EXPECT_EQ(hero->GetMoney(), 220);
}

TEST_F(ShopWindowTest, OkWithQuantityZeroAndCancelChangeNothing)
{
    Open();
    // Pairs of answer and quantity: OK with nothing chosen, then Cancel with two chosen. Both must
    // end with the same sound and leave gold, bag and stock alone.
    const int32_t answers[][2] = {{1, 0}, {0, 2}};
    for (const auto& answer : answers) {
        ASSERT_TRUE(shop.BuyGoods(0));
        Answer(answer[0], answer[1]);
        EXPECT_EQ(sounds.back(), 3067);
        EXPECT_EQ(hero->GetMoney(), 250);
        EXPECT_EQ(Has(4005), 0);
        EXPECT_EQ(Stock(0), 5);
    }
}

TEST_F(ShopWindowTest, AKnownPrescriptionIsSoldOutAndCannotBeBought)
{
    // Learnt before the shop opens, since the stock is checked right after opening. The recipe
    // costs 40 of the hero's 250 gold, so the refusal below is not for want of money.
    hero->LearnPrescription(50);
    ASSERT_GT(hero->GetPrescriptionLevel(50), 0);
    Open();
    EXPECT_EQ(Stock(2), 0);
    EXPECT_FALSE(shop.BuyGoods(2));
    EXPECT_FALSE(dialog.IsVisible());
}

TEST_F(ShopWindowTest, TheHeroPaysOnlyForWhatHeCanStillAffordWhenHeAnswers)
{
    Open();
    ASSERT_TRUE(shop.BuyGoods(0));
    // The question was asked with 250 gold, enough for two lamps. The 150 left at the answer pay
    // for one, so the purchase has to count the gold again.
    hero->ChangeMoney(-100);
    Answer(1, 2);
    EXPECT_EQ(Has(4005), 1);
    EXPECT_EQ(hero->GetMoney(), 50);
    EXPECT_EQ(Stock(0), 4);
}

TEST_F(ShopWindowTest, SellingOneItemSkipsTheDialogAndAStackAsksHowMany)
{
    Open();
    Give(4002, 1);
    Give(4001, 7);
    const auto slotOf = [this](int32_t code) {
        for (int32_t i = 0; i < hero->GetBagSize(); ++i)
            if (hero->GetBagItemCount(i) > 0 && hero->GetBag()[size_t(i)].baseCode == code) return i;
        return -1;
    };
    // The shop's sell factor of 0.5 turns the pelt's price of 30 into 15 and the herb's 8 into 4.
    ASSERT_TRUE(shop.SellBagItem(slotOf(4002)));
    EXPECT_EQ(Has(4002), 0);
    EXPECT_EQ(hero->GetMoney(), 250 + 15);
    EXPECT_EQ(sounds.back(), 3060);
    EXPECT_FALSE(dialog.IsVisible());

    ASSERT_TRUE(shop.SellBagItem(slotOf(4001)));
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_EQ(dialog.GetMaximum(), 7);
    EXPECT_EQ(dialog.GetUnitPrice(), 4);
    Answer(1, 3);
    EXPECT_EQ(Has(4001), 4);
    EXPECT_EQ(hero->GetMoney(), 265 + 12);

    Give(4006, 1);
    EXPECT_FALSE(shop.SellBagItem(slotOf(4006))) << "an item of grade 0 is not sold";
    EXPECT_EQ(sounds.back(), 3061);
    EXPECT_EQ(Has(4006), 1);
}

TEST_F(ShopWindowTest, ShelvesBeyondTheTwoTabsAreLeftOutAndEmptyOnesGetNoTab)
{
    Open();
    EXPECT_EQ(shop.GetTabShelf(0), 0);
    EXPECT_EQ(shop.GetTabShelf(1), 2) << "the empty shelf 1 has no tab";
    EXPECT_TRUE(shop.GetTab(1)->IsVisible());
    EXPECT_EQ(shop.GetSelectedShelf(), 0);
    EXPECT_EQ(shop.GetTab(0)->GetState(), CButtonSubWindow::kDisabled) << "the selected tab shows its Sel face";
    // SelectShelf takes the number of a tab, not of a shelf: tab 1 stands for shelf 2 here because
    // the empty shelf is passed over.
    shop.SelectShelf(1);
    EXPECT_EQ(shop.GetSelectedShelf(), 2);
    EXPECT_EQ(shop.GetTab(0)->GetState(), CButtonSubWindow::kNormal);
    shop.SelectShelf(2);
    EXPECT_EQ(shop.GetSelectedShelf(), 2) << "there is no third tab";

    shop.Show(false, 0);
    EXPECT_EQ(shop.GetShopCode(), -1);
    EXPECT_FALSE(shop.GetTab(0)->IsVisible());
    EXPECT_FALSE(state.IsClockStopped());
}

// Closed, the shop fades out holding nothing: the game's clock runs at once.
TEST_F(ShopWindowTest, ClosingTheShopLetsTheClockRunAsItStartsFadingOut)
{
    Open();
    ASSERT_TRUE(state.IsClockStopped());
    // Close starts a fade and leaves the window visible for now, unlike Show(false, 0) in the
    // tests above, so the clock has to be let go before the window is gone.
    shop.Close();
    EXPECT_TRUE(shop.IsVisible() && shop.IsFadingOut());
    EXPECT_FALSE(state.IsClockStopped()) << "the clock runs while it fades";
}

} // namespace
