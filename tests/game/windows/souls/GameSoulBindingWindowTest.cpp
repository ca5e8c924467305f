/*
 * Drives the soul binding window with the mouse and checks what ends up in its slots, on the hero
 * and in the list of sounds played. Items and souls arrive by drags, either begun straight on the
 * drag manager, as if from the bag or the soul list, or begun by pressing inside the window.
 * Binding and cancelling then run through the buttons, and closing the window hands what is left
 * in it to the hero. The hero is a set of maps in memory, so each test can compare what was taken
 * with what was given back.
 */
#include <gtest/gtest.h>

#include "game/windows/souls/GameSoulBindingWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/windows/souls/SoulWindowsTestSupport.h"

namespace {

using Slot = CGameSoulBindingWindow::Slot;
using WindowsTest::EventLog;

// The window at (200, 100): item slots 0-4 and soul slots 0-1 in a row of
// 40 px cells, the hero's five equipment cells below, the buttons under
// the slots.
const char* const kPositions =
    "800\t20,200\n801\t120,200\n802\t36,36\n803\t20,80\n808\t260,80\n"
    "804\t20,20\n805\t260,20\n806\t20,140\n807\t80,140\n809\t260,140\n"
    "810\t36,36\n811\t20,300\n812\t70,300\n813\t120,300\n814\t170,300\n815\t220,300\n";

class GameSoulBindingWindowTest : public SoulTest::Fixture {
protected:
    void SetUp() override
    {
        SoulTest::Fixture::SetUp();
        LoadPositions(kPositions);
        AddImage("SoulBindingBack", 320, 360);
        // Two stems with three states each make six images, from "BindingBtn" and
        // "BindingBtnHover" to "DecompoundBtnDown".
        for (const char* stem : {"BindingBtn", "DecompoundBtn"})
            for (const char* state : {"", "Hover", "Down"}) AddImage(std::string(stem) + state, 80, 30);
        window = new CGameSoulBindingWindow(&hero);
        game->AddChild(window, true);
        window->MoveTo(200, 100);
        window->Show(true, 0);
    }
    // A drag of the kind from outside (value query as given) released over the point.
    void DropAt(const VyLib::IntPos& at, int32_t value, int32_t kind, CDragDropManager::SourceCallback query)
    {
        // The drag starts on the manager itself, so no source window has to exist. A failed
        // assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(drag.BeginDrag(value, kind, std::move(query), nullptr, nullptr));
        Move(at.x, at.y);
        Release(at.x, at.y);
    }
    void DragWithin(const VyLib::IntPos& from, const VyLib::IntPos& to)
    {
        // The press lands on the window's own slot or cell, so the window has to start the drag
        // itself, unlike in DropAt. When it refuses, the release simply has nothing to drop.
        Move(from.x, from.y);
        Press(from.x, from.y);
        Move(to.x, to.y);
        Release(to.x, to.y);
    }
    void SoulFromList(int32_t soul, const VyLib::IntPos& at)
    {
        // Running the query is what takes the soul: it lowers the hero's count and gives 0, or -1
        // when the hero has none. A refused drop must therefore never run it.
        DropAt(at, soul, CGameSoulBindingWindow::kSoulListDrag,
               [this](int32_t code) { return hero.RemoveOneSoul(code) ? 0 : -1; });
    }
    void ItemFromBag(int32_t bagSlot, const VyLib::IntPos& at)
    {
        // This query takes nothing, unlike the one for souls; removing the item from the bag is
        // left to the window.
        DropAt(at, bagSlot, CGameSoulBindingWindow::kInventoryDrag, [](int32_t) { return 1; });
    }
    void ClickButton(CButtonSubWindow* button)
    {
        // The step lets the window bring the button's state up to date with its slots before the
        // click.
        Step(10);
        const VyLib::IntRect r = button->GetAbsRect();
        Move(r.left + 5, r.top + 5);
        Click(r.left + 5, r.top + 5);
    }

    CGameSoulBindingWindow* window = nullptr;
};

TEST_F(GameSoulBindingWindowTest, ASoulIsBoundToTheWornSwordAndTheResultGoesBackToTheHero)
{
    hero.equip[3] = sword;
    hero.souls[1] = 2;
    // The window starts this drag from the equipment cell, so the sword must leave the hero as it
    // enters the slot and never be in both places.
    DragWithin(window->HeroCellCentre(3), window->ItemSlotCentre(Slot::kBindItem));
    EXPECT_EQ(window->GetSlot(Slot::kBindItem), sword);
    EXPECT_EQ(hero.equip[3], -1) << "taken off the hero";
    SoulFromList(1, window->SoulSlotCentre(0));
    EXPECT_EQ(window->GetSlot(Slot::kBindSoul), 1);
    EXPECT_EQ(hero.souls[1], 1) << "one soul taken from the list";
    EXPECT_EQ(window->GetSlot(Slot::kBindResult), sword) << "the result mirrors the item";
    Step(10);
    EXPECT_EQ(window->GetBindButton()->GetState(), CButtonSubWindow::kNormal);

    // Both slots hold the same id at this point, the result being only a mirror of the item. The
    // binding below still needs the sword in the item slot.
    DragWithin(window->ItemSlotCentre(Slot::kBindResult), window->ItemSlotCentre(Slot::kBindItem));
    EXPECT_EQ(window->GetSlot(Slot::kBindItem), sword) << "the mirror cannot be dragged";

    EventLog bound;
    AddEventHandler(window->boundEvents, &bound, &EventLog::On);
    ClickButton(window->GetBindButton());
    EXPECT_EQ(Item(sword)->soulCode, 1);
    EXPECT_EQ(bound.params, (std::vector<int32_t>{sword}));
    EXPECT_EQ(window->GetSlot(Slot::kBindItem), -1);
    EXPECT_EQ(window->GetSlot(Slot::kBindSoul), -1);
    EXPECT_EQ(window->GetSlot(Slot::kBindResult), sword);
    Step(10);
    EXPECT_EQ(window->GetBindButton()->GetState(), CButtonSubWindow::kDisabled);

    window->Show(false, 0);
    // The sword came off the hero's equipment, yet closing sends it through GainItem, so it lands
    // in the bag and not back in slot 3.
    EXPECT_EQ(hero.calls, (std::vector<std::string>{"gain " + std::to_string(sword)})) << "closing hands over the result";
    EXPECT_TRUE(hero.HasInBag(sword));
    // The whole list is compared, so the refused drag of the mirror must not have added a sound of
    // its own.
    EXPECT_EQ(sounds, (std::vector<int32_t>{3032, 3040, 3043}));
}

TEST_F(GameSoulBindingWindowTest, CancellingFreesTheSoulOnlyWithAReleaseStone)
{
    // Both passes share one window and one sword, so each has to reopen the window, empty the hero
    // and bind the soul again, since the pass before has freed it.
    for (const bool withStone : {true, false}) {
        SCOPED_TRACE(withStone ? "with the stone" : "without");
        window->Show(true, 0);
        hero.bag.clear();
        hero.souls.clear();
        ASSERT_TRUE(data.manager.SetItemSoul(sword, 1));
        hero.bag[3] = sword;
        if (withStone) hero.bag[4] = stone;
        // The sword must stay in bag slot 3 after this refusal, because the next drop takes it
        // from the same slot.
        ItemFromBag(3, window->ItemSlotCentre(Slot::kBindItem));
        EXPECT_EQ(window->GetSlot(Slot::kBindItem), -1) << "a bound item is not bound again";
        EXPECT_EQ(sounds.back(), 3079);
        ItemFromBag(3, window->ItemSlotCentre(Slot::kUnbindResult));
        EXPECT_EQ(window->GetSlot(Slot::kUnbindItem), sword) << "its result slot leads to the slot to free";
        EXPECT_EQ(window->GetSlot(Slot::kUnbindResult), sword);
        EXPECT_EQ(window->GetSlot(Slot::kFreedSoul), 1) << "its soul shows beside it";
        EXPECT_TRUE(window->IsSoulAtRisk()) << "the lock shows without a stone";
        if (withStone) {
            ItemFromBag(4, window->ItemSlotCentre(Slot::kReleaseItem));
            EXPECT_EQ(window->GetSlot(Slot::kReleaseItem), stone);
            EXPECT_FALSE(window->IsSoulAtRisk());
        }
        EventLog unbound;
        AddEventHandler(window->unboundEvents, &unbound, &EventLog::On);
        ClickButton(window->GetCancelButton());
        EXPECT_EQ(unbound.params, (std::vector<int32_t>{sword}));
        EXPECT_EQ(Item(sword)->soulCode, -1);
        EXPECT_EQ(window->GetSlot(Slot::kUnbindResult), sword);
        // With the stone the soul survives and waits in its slot; without it the sword is freed
        // all the same but the soul is gone.
        EXPECT_EQ(window->GetSlot(Slot::kFreedSoul), withStone ? 1 : -1);
        EXPECT_EQ(window->GetSlot(Slot::kReleaseItem), -1) << "the stone is used up";
        window->Show(false, 0);
        EXPECT_TRUE(hero.HasInBag(sword));
        EXPECT_FALSE(hero.HasInBag(stone));
        // Closing hands over the freed soul: from an emptied list the count goes to 1 with the
        // stone and stays 0 without.
        EXPECT_EQ(hero.souls.count(1) ? hero.souls[1] : 0, withStone ? 1 : 0);
        // The log ends with this pass while the window lives on, so the handler must go first or
        // the next cancel would call into a dead object.
        RemoveEventHandler(window->unboundEvents, &unbound, &EventLog::On);
    }
}

TEST_F(GameSoulBindingWindowTest, ItemsGoWhereTheyFitOrNowhere)
{
    ASSERT_TRUE(data.manager.SetItemSoul(plainStone, -1));
    const int32_t boundSword = data.manager.CreateItem(1001, UniformRoll(), UniformRoll());
    ASSERT_TRUE(data.manager.SetItemSoul(boundSword, 2));
    // The item is an index into the array below, with -1 for the unbound sword. The wanted slot is
    // -1 when no slot is asked for, and an expected slot of -1 means the item is refused.
    const struct {
        const char* what;
        int32_t item;
        int32_t wanted;
        int32_t slot;
    } cases[] = {
        {"a sword anywhere", -1, -1, Slot::kBindItem},
        {"a sword on the result", -1, Slot::kBindResult, Slot::kBindItem},
        {"a sword to be freed", -1, Slot::kUnbindItem, -1},
        {"a bound sword anywhere", 1, -1, Slot::kUnbindItem},
        {"a bound sword on the freed result", 1, Slot::kUnbindResult, Slot::kUnbindItem},
        {"a bound sword to bind", 1, Slot::kBindItem, -1},
        {"a charm", 2, -1, -1},
        {"the release stone", 3, -1, Slot::kReleaseItem},
        {"a stone that releases nothing", 4, -1, -1},
        {"the stone to bind", 3, Slot::kBindItem, -1},
    };
    const int32_t items[] = {sword, boundSword, charm, stone, plainStone};
    for (const auto& c : cases) {
        const int32_t id = c.item == -1 ? sword : items[c.item];
        EXPECT_EQ(window->SlotForItem(Item(id), c.wanted), c.slot) << c.what;
    }
    EXPECT_EQ(window->SlotForItem(nullptr, -1), -1);
}

TEST_F(GameSoulBindingWindowTest, ASoulWithoutAnEntryForTheItemStaysInTheList)
{
    hero.bag[0] = sword;
    hero.souls[2] = 1;
    // The item has to be in place first, because whether a soul fits is judged against it.
    ItemFromBag(0, window->ItemSlotCentre(Slot::kBindItem));
    SoulFromList(2, window->SoulSlotCentre(0));
    EXPECT_EQ(window->GetSlot(Slot::kBindSoul), -1);
    // Had the query run, the last soul would have been erased and this would read 0.
    EXPECT_EQ(hero.souls[2], 1) << "not taken";
    EXPECT_EQ(sounds.back(), 3079);
}

TEST_F(GameSoulBindingWindowTest, RefusedDragsLeaveTheirItemsWhereTheyWere)
{
    hero.bag[0] = sword;
    hero.bag[1] = stone;
    ItemFromBag(0, window->ItemSlotCentre(Slot::kBindItem));
    ItemFromBag(1, window->ItemSlotCentre(Slot::kReleaseItem));
    // Filling the two slots may play sounds too; clearing them leaves only those of the refused
    // drags to compare.
    sounds.clear();
    DragWithin(window->ItemSlotCentre(Slot::kReleaseItem), window->HeroCellCentre(0));
    EXPECT_EQ(window->GetSlot(Slot::kReleaseItem), stone) << "a stone is not worn";
    DragWithin(window->ItemSlotCentre(Slot::kBindItem), window->ItemSlotCentre(Slot::kUnbindItem));
    EXPECT_EQ(window->GetSlot(Slot::kBindItem), sword) << "the item to bind stays";
    EXPECT_EQ(sounds, (std::vector<int32_t>{3019, 3079}));

    DragWithin(window->ItemSlotCentre(Slot::kBindItem), window->HeroCellCentre(0));
    EXPECT_EQ(hero.equip[3], sword) << "worn again, in its own slot";
    EXPECT_EQ(window->GetSlot(Slot::kBindItem), -1);
    // The sword is back on the hero by now, so the stone is all that closing has to return.
    window->Show(false, 0);
    EXPECT_TRUE(hero.HasInBag(stone)) << "closing returns the rest";
}

TEST_F(GameSoulBindingWindowTest, AResultIsNotLostWhenASoulComesAloneAfterABinding)
{
    hero.bag[0] = sword;
    // Two souls are needed: one is spent by the binding and the other arrives afterwards.
    hero.souls[1] = 2;
    ItemFromBag(0, window->ItemSlotCentre(Slot::kBindItem));
    SoulFromList(1, window->SoulSlotCentre(0));
    ClickButton(window->GetBindButton());
    ASSERT_EQ(window->GetSlot(Slot::kBindResult), sword);
    // The item slot is empty now and the bound sword exists only in the result slot. A new soul
    // makes the window work out the result afresh, so the sword has to reach the hero before the
    // slot is overwritten.
    SoulFromList(1, window->SoulSlotCentre(0));
    EXPECT_EQ(window->GetSlot(Slot::kBindSoul), 1);
    EXPECT_TRUE(hero.HasInBag(sword)) << "the bound sword went to the hero before the slot was cleared";
}

} // namespace
