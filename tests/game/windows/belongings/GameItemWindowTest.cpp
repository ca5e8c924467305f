/*
 * Drives the bag window with simulated mouse presses, moves and releases, then reads the outcome
 * from the hero's bag, the map's dropped items and the list of sounds played. The fixture base
 * supplies the hero, the data tables, the world, the drag manager and the mouse helpers, which all
 * the window tests here share. Positions are computed from the window's corner, so a visible cell
 * number and a bag slot number are separate things: scrolling or a tab changes which slot a cell
 * stands for.
 */
#include "game/windows/belongings/GameItemWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "game/roles/MainRoleRecords.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "gui/ButtonSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "tests/game/windows/belongings/BelongingsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The sort test relies on the order of these codes: 1001, 1005, 2001 puts the sword first, then
// the charm, then the potion. The tab test relies on each belonging to a different tab.
constexpr int32_t kPotion = 2001, kSword = 1001, kCharm = 1005;
constexpr int32_t kLeft = 552, kTop = 134;

class ItemWindowTest : public BelongingsTest::Fixture {
protected:
    // The window must stand at the same corner that Cell and DropZone add their offsets to, or
    // every simulated click misses.
    ItemWindowTest() { items = Place(new CGameItemWindow, kLeft, kTop); }

    // The screen centre of the visible cell.
    static VyLib::IntPos Cell(int32_t cell)
    {
        // Eight columns of 48 pixels, the grid starting 12 right of and 50 below the window's
        // corner; 24 is half a cell. Cell 33 is column 1 of row 4, so the point is (636, 400).
        return VyLib::IntPos(kLeft + 12 + cell % 8 * 48 + 24, kTop + 50 + cell / 8 * 48 + 24);
    }
    // The point (658, 462) lies below the five visible rows, which end at y 424.
    static VyLib::IntPos DropZone() { return VyLib::IntPos(kLeft + 106, kTop + 328); }

    CGameItemWindow* items = nullptr;
};

TEST(ItemWindowCells, TheAllTabShowsWholeRowsToTheLastItemAtLeastFiveButNoMoreThanTheBagHolds)
{
    // The last item is a slot number and -1 means an empty bag. Slot 40 needs 41 cells, which
    // rounds up to six rows of 8, 48. The bag size caps the result even in mid-row: slot 44 would
    // round to 48, but a bag of 45 shows 45.
    const struct {
        int32_t bagSize, lastItem, cells;
    } cases[] = {
        {200, -1, 40}, {200, 0, 40}, {200, 39, 40}, {200, 40, 48}, {200, 41, 48},
        {200, 47, 48}, {200, 48, 56}, {30, -1, 30}, {30, 29, 30},  {45, 44, 45},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGameItemWindow::AllTabCellCount(c.bagSize, c.lastItem), c.cells)
            << "bag " << c.bagSize << ", last item in slot " << c.lastItem;
}

TEST_F(ItemWindowTest, AnEmptyBagShowsFortyCellsAndAnItemInSlotFortyOneFortyEightThatScrollOneRow)
{
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(items->GetShownSlots().size(), 40u);
    EXPECT_EQ(items->GetScrollMaximum(), 0);

    // Slot 41 is in the sixth row (41 / 8 = 5), one more than the five that fit, hence a scroll
    // maximum of 1.
    PutInBag(kPotion, 41);
    Frame();
    ASSERT_EQ(items->GetShownSlots().size(), 48u);
    EXPECT_EQ(items->GetShownSlots()[41], 41);
    EXPECT_EQ(items->GetScrollMaximum(), 1);
    // Scrolled down a row, slot 41 stands in the visible cell 33.
    items->GetScrollBar()->SetPosition(1);
    EXPECT_EQ(items->SlotAt(Cell(33).x, Cell(33).y), 41);
    EXPECT_EQ(items->SlotAt(Cell(0).x, Cell(0).y), 8);
}

// The sample's item table as the game reads it (its source: the words of a
// name are parted by the ideographic space, which the table reader keeps).
std::string SampleItemTable()
{
    return TestSupport::ReadFileBytes(std::string(ZOLT_SOURCE_ROOT) + "/data/sample/gbk/Data/Table/ItemData.txt");
}

TEST_F(ItemWindowTest, ADoubleClickWearsEveryPieceOfEquipmentOfTheSample)
{
    data.Read(&CGameDataTableLoader::ReadItemTable, SampleItemTable());
    items->SetTargetHero(hero);
    int32_t pieces = 0;
    for (const auto& [code, base] : data.manager.GetItemBases()) {
        // Equipment with slot -1 has no place to be worn, so it isn't counted.
        if (!base.IsEquipment() || base.GetEquipSlot() == -1) continue;
        ++pieces;
        const int32_t id = PutInBag(code, 0);
        Frame();
        // Two press and release pairs on one spot with no frame between them make the double
        // click.
        for (int i = 0; i < 2; ++i) {
            Press(Cell(0).x, Cell(0).y);
            Release(Cell(0).x, Cell(0).y);
        }
        EXPECT_FALSE(base.IsUsable()) << code << " " << base.name << ": a double click would use it";
        EXPECT_EQ(hero->GetEquip(base.GetEquipSlot()), id) << code << " " << base.name << " is worn";
        EXPECT_NE(data.manager.FindItem(id), nullptr) << code << " " << base.name << " is not used up";
        // Off again, for the next piece of the same slot.
        hero->ChangeEquip(base.GetEquipSlot(), -1);
        Frame(600);
    }
    // Without this count the test would pass on an item table that read as empty, since the loop
    // would check nothing.
    EXPECT_GE(pieces, 6) << "the sample's sword, armour, ring, boots, charm and knife";
}

TEST_F(ItemWindowTest, TheTabsListTheirKindOfItemsInBagOrder)
{
    PutInBag(kCharm, 3);
    PutInBag(kPotion, 5);
    PutInBag(kSword, 7);
    const struct {
        int32_t tab;
        std::vector<int32_t> slots;
    } cases[] = {{CGameItemWindow::kEquipTab, {7}},
                 {CGameItemWindow::kMinorTab, {3}},
                 {CGameItemWindow::kMediTab, {5}},
                 {CGameItemWindow::kMissionTab, {}}};
    for (const auto& c : cases) {
        items->SelectTab(c.tab);
        EXPECT_EQ(items->GetShownSlots(), c.slots) << "tab " << c.tab;
    }
}

TEST_F(ItemWindowTest, AnItemWithoutAPriceStaysInTheBagWhenDroppedOnTheDropZone)
{
    data.Read(&CGameDataTableLoader::ReadItemTable, "2009 Keepsake drop_bottle 0.5 null 0 0,0,0,0,0 6 21 0 209 1\n");
    const int32_t keepsake = PutInBag(2009, 0);
    const int32_t sword = PutInBag(kSword, 1);
    Frame();

    // A refused drop must leave the item in slot 0, put nothing on the ground and still end the
    // drag.
    DragTo(Cell(0), DropZone());
    EXPECT_EQ(hero->GetBagItemCount(0), 1);
    EXPECT_FALSE(world.map->HasDropItem(keepsake));
    EXPECT_EQ(sounds, std::vector<int32_t>{3029});
    EXPECT_FALSE(drag.IsDragging());

    // A priced one is thrown on the ground beside the hero.
    sounds.clear();
    DragTo(Cell(1), DropZone());
    EXPECT_EQ(hero->FindBagSlot(sword), -1);
    ASSERT_TRUE(world.map->HasDropItem(sword));
    const VyLib::IntPos at = world.map->GetDropItems().at(sword).position;
    // The exact landing spot is left open: up to 100 pixels from 200 on each axis will do.
    EXPECT_LE(std::abs(at.x - 200), 100);
    EXPECT_LE(std::abs(at.y - 200), 100);
    EXPECT_EQ(sounds, std::vector<int32_t>{3028});
}

TEST_F(ItemWindowTest, DraggingBetweenCellsMovesSwapsOrRefusesAStack)
{
    const int32_t sword = PutInBag(kSword, 0);
    const int32_t charm = PutInBag(kCharm, 2);
    Frame();

    // An empty target cell takes the sword; the next drag ends on the charm's cell, so the two
    // change places. Both play the same sound.
    DragTo(Cell(0), Cell(5));
    EXPECT_EQ(hero->FindBagSlot(sword), 5);
    DragTo(Cell(5), Cell(2));
    EXPECT_EQ(hero->FindBagSlot(sword), 2);
    EXPECT_EQ(hero->FindBagSlot(charm), 5);
    EXPECT_EQ(sounds, (std::vector<int32_t>{3030, 3030}));

    sounds.clear();
    DragTo(Cell(2), Cell(2));
    EXPECT_EQ(hero->FindBagSlot(sword), 2);
    EXPECT_EQ(sounds, std::vector<int32_t>{kDragRefusedSound});

    // On the Equip tab a cell beyond the listed items holds nothing to swap with.
    sounds.clear();
    items->SelectTab(CGameItemWindow::kEquipTab);
    // The tab lists only the sword's bag slot, so the visible cell 0 now stands for slot 2.
    ASSERT_EQ(items->GetShownSlots(), std::vector<int32_t>{2});
    DragTo(Cell(0), Cell(20));
    EXPECT_EQ(hero->FindBagSlot(sword), 2);
    EXPECT_EQ(sounds, std::vector<int32_t>{kDragRefusedSound});
}

TEST_F(ItemWindowTest, TheSortPutsEveryEmptySlotAfterTheItemsByBaseCode)
{
    PutInBag(kPotion, 9);
    PutInBag(kCharm, 4);
    PutInBag(kSword, 30);
    VyEventArg click;
    click.window = items->GetSortButton();
    // The event is fired on the button itself, with the button as the sender, so no mouse position
    // is involved.
    items->GetSortButton()->buttonClickEvent.Fire(&click);
    EXPECT_EQ(hero->GetBagItemCode(0) == -1, false);
    EXPECT_EQ(hero->GetBagItem(0)->baseCode, kSword);
    EXPECT_EQ(hero->GetBagItem(1)->baseCode, kCharm);
    EXPECT_EQ(hero->GetBagItem(2)->baseCode, kPotion);
    for (int32_t slot = 3; slot < hero->GetBagSize(); ++slot) EXPECT_TRUE(hero->IsBagSlotEmpty(slot)) << slot;
    EXPECT_EQ(sounds, std::vector<int32_t>{3026});

    BagEntry empty, item{kSword, -1, 1};
    // A default BagEntry counts as empty. Two empty entries must not sort before each other,
    // because a sort's comparison has to be strict.
    EXPECT_TRUE(CGameItemWindow::SortsBefore(item, empty));
    EXPECT_FALSE(CGameItemWindow::SortsBefore(empty, item));
    EXPECT_FALSE(CGameItemWindow::SortsBefore(empty, empty));
}

TEST_F(ItemWindowTest, AComposeDragLeavesThroughACellButNotThroughTheDropZone)
{
    const int32_t charm = NewItem(kCharm);
    int32_t letGo = 0;
    // Counts how often the source is asked to give the item up. The answer 0 lets the drop on a
    // cell go through.
    auto query = [&](int32_t) { return ++letGo, 0; };
    ASSERT_TRUE(drag.BeginDrag(charm, kDragComposeInput, query, nullptr, {}));
    Mouse(DropZone().x, DropZone().y);
    Release(DropZone().x, DropZone().y);
    EXPECT_TRUE(sounds.empty()) << "refused without a sound";
    // The drop zone refuses before it asks the source, so the charm stays with the source.
    EXPECT_EQ(letGo, 0);
    EXPECT_FALSE(world.map->HasDropItem(charm));

    ASSERT_TRUE(drag.BeginDrag(charm, kDragComposeInput, query, nullptr, {}));
    Mouse(Cell(3).x, Cell(3).y);
    Release(Cell(3).x, Cell(3).y);
    EXPECT_EQ(hero->FindBagSlot(charm), 3);
    EXPECT_EQ(letGo, 1);
    EXPECT_EQ(sounds, std::vector<int32_t>{3030});
}

TEST_F(ItemWindowTest, TheHoverOrDragSlotFollowsTheMouseThenTheDraggedSlot)
{
    PutInBag(kSword, 2);
    PutInBag(kCharm, 6);
    Frame();
    Mouse(Cell(6).x, Cell(6).y);
    EXPECT_EQ(items->GetHoverOrDragSlot(), 6);
    Press(Cell(2).x, Cell(2).y);
    Mouse(Cell(6).x, Cell(6).y);
    // During a drag no slot counts as hovered, even with the mouse over the charm, so the dragged
    // slot 2 is the answer.
    EXPECT_EQ(items->GetHoveredSlot(), -1);
    EXPECT_EQ(items->GetHoverOrDragSlot(), 2);
    Mouse(10, 10);
    EXPECT_EQ(items->SlotAt(10, 10), -1);
}

} // namespace
