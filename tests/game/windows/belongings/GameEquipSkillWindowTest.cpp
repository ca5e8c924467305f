/*
 * Tests the page that lists the hero's equipment skill books in three groups. Books come from a
 * small table, the hero learns some of them, and the page is reopened so that its lists match what
 * he knows. The tests then ask which book sits in which cell, and move books between the page and
 * the hero's skill slots by double click and by drag, judging the outcome by the hero's slots, the
 * sounds played and the log.
 */
#include "game/windows/belongings/GameEquipSkillWindow.h"

#include <gtest/gtest.h>

#include "game/data/GameDataTableLoader.h"
#include "game/windows/belongings/DragSourceKind.h"
#include "game/windows/belongings/GameEquipWindow.h"
#include "tests/game/windows/belongings/BelongingsTestSupport.h"

namespace {

// The equipment page stands at x = 32 and its layout is 400 wide, so it ends at 432, where the
// book page begins; a drag between them never starts or ends on an overlap.
constexpr int32_t kLeft = 432, kTop = 134;

// code level name kind value1 value2 nextExp rate icon price col10 effect:
// nine passive books (1-9), a growing one (20), one with an icon the icon
// set lacks (21), one of a kind without a group (30).
std::string BookRows()
{
    // The kind, the number after the name, decides the group: 0, 1 and 2 go to groups 0, 1 and 2,
    // while 5 has none. Icon 51 is among the pictures the fixture adds, 999 is not.
    std::string rows;
    for (int32_t code = 1; code <= 9; ++code)
        rows += std::to_string(code) + " 1 Book" + std::to_string(code) + " 0 0 0,0,0,0,0 -1 0 51 0 0 1,6,3,0,0\n";
    rows += "20 1 Growing 1 0 0,0,0,0,0 -1 0 51 0 0 1,7,5,0,0\n";
    rows += "21 1 Faceless 2 0 0,0,0,0,0 -1 0 999 0 0 1,7,5,0,0\n";
    rows += "30 1 Stray 5 0 0,0,0,0,0 -1 0 51 0 0 1,7,5,0,0\n";
    return rows;
}

class BookTest : public BelongingsTest::Fixture {
protected:
    BookTest()
    {
        // The table has to be read before any book is learned, since the hero is given books by
        // code and level.
        data.Read(&CGameDataTableLoader::ReadEquipSkillTable, BookRows());
        book = Place(new CGameEquipSkillWindow, kLeft, kTop);
    }
    void Learn(std::initializer_list<int32_t> codes)
    {
        for (int32_t code : codes) hero->AddEquipSkill(code, 1);
        // The page was already shown when it was placed, before these books were learned, so it is
        // closed and opened again to list them.
        book->Show(false, 0);
        book->Show(true, 0);
    }
    VyLib::IntPos Cell(int32_t cell) const
    {
        // CellPosition counts from the window's corner; the mouse needs screen coordinates, and 10
        // more pixels each way land inside the icon.
        const VyLib::IntPos at = book->CellPosition(cell);
        return VyLib::IntPos(kLeft + at.x + 10, kTop + at.y + 10);
    }

    CGameEquipSkillWindow* book = nullptr;
};

TEST_F(BookTest, TheNinthPassiveBookIsNotShownAndTheLogSaysSo)
{
    Learn({1, 2, 3, 4, 5, 6, 7, 8, 9, 20});
    EXPECT_EQ(book->GetGroupList(0), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(book->GetGroupList(1), std::vector<int32_t>{20});
    // Cells are numbered through all groups, with fixed room for each: group 0 has cells 0 to 7,
    // so book 20 is in cell 8 however few books come before it.
    EXPECT_EQ(book->SkillAt(7), 8);
    EXPECT_EQ(book->SkillAt(8), 20) << "the second group's first cell";
    EXPECT_EQ(book->SkillAt(9), -1);
    EXPECT_EQ(book->SkillAt(-1), -1);
    EXPECT_EQ(book->SkillAt(28), -1);
    EXPECT_NE(Log().find("skill 9 is not shown"), std::string::npos) << Log();
    Mouse(Cell(7).x, Cell(7).y);
    EXPECT_EQ(book->GetHoverOrDragSkill(), 8);
}

TEST_F(BookTest, ABookWithAnUnknownIconIsListedWithoutAPictureAndOneWithoutAGroupIsSkipped)
{
    Learn({21, 30});
    EXPECT_EQ(book->GetGroupList(2), std::vector<int32_t>{21});
    EXPECT_TRUE(book->GetGroupList(0).empty());
    EXPECT_TRUE(book->GetGroupList(1).empty());
    EXPECT_NE(Log().find("skill 30 at level 1 has a kind without a group"), std::string::npos) << Log();
    Paint();   // no icon to draw for book 21, and nothing read beyond the groups
    // Group 2 begins at cell 20, after 8 cells for group 0 and 12 for group 1, even though both
    // are empty here.
    EXPECT_EQ(book->SkillAt(20), 21);
}

TEST_F(BookTest, ADoubleClickPutsABookInAFreeSlotAndDraggingItBackTakesItOut)
{
    Learn({1, 2});
    VyMouseEventArg at;
    at.x = Cell(1).x;
    at.y = Cell(1).y;
    book->doubleClickEvent.Fire(&at);
    EXPECT_TRUE(hero->IsEquipSkill(2));
    EXPECT_EQ(sounds, std::vector<int32_t>{3023});

    // From the equipment window's skill slot back onto the book.
    sounds.clear();
    // The double click chose the slot itself, so the test looks up which of the two holds book 2.
    const int32_t slot = hero->GetEquipSkill(0) == 2 ? 0 : 1;
    ASSERT_TRUE(drag.BeginDrag(slot, kDragEquipSkillSlot, [this](int32_t s) { return hero->GetEquipSkill(s); },
                               nullptr, {}));
    // Only cells 0 and 1 hold books, so this drops on an empty cell: the book need not return to
    // its own place.
    Mouse(Cell(4).x, Cell(4).y);
    Release(Cell(4).x, Cell(4).y);
    EXPECT_FALSE(hero->IsEquipSkill(2));
    EXPECT_EQ(sounds, std::vector<int32_t>{3024});

    // Any other drag is refused.
    sounds.clear();
    ASSERT_TRUE(drag.BeginDrag(3, kDragBagSlot, [](int32_t) { return 1; }, nullptr, {}));
    Release(Cell(4).x, Cell(4).y);
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(sounds, std::vector<int32_t>{kDragRefusedSound});
}

TEST_F(BookTest, ABookDraggedOntoAnEquipmentSkillSlotSitsThereAndTheBookComparesItBeforehand)
{
    Learn({20});
    auto* equip = Place(new CGameEquipWindow, 32, 134);
    RoleData preview;
    EXPECT_EQ(hero->PreviewBookAttributes(20, preview), 0);
    // Window slots 0 to 6 hold worn pieces and 7 and 8 the skill slots, so window slot 8 is the
    // hero's skill slot 1.
    const VyLib::IntRect skillSlot = equip->SlotRect(8);
    const VyLib::IntPos target(32 + skillSlot.left + 10, 134 + skillSlot.top + 10);
    DragTo(Cell(8), target);
    EXPECT_EQ(hero->GetEquipSkill(1), 20);
    EXPECT_EQ(sounds, std::vector<int32_t>{3023});
    EXPECT_EQ(hero->PreviewBookAttributes(20, preview), -1) << "already set";
    EXPECT_EQ(hero->PreviewBookAttributes(77, preview), -1) << "no such book";
}

} // namespace
