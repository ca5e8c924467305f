// How the boards of the running sample game look over the village, under
// Xvfb: the compose dialog, the collection (opened from the system page)
// and the story's dialog box are whole boards through which nothing of the
// map, the title's picture or a movie shows; the trader's tooltip lists the
// rows the hunting knife comes with; the compose dialog's effect rows read
// light on their dark plates. Each view is kept as a screenshot
// ("looks_<view>.png").
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/roles/MainRole.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/GridLayout.h"
#include "gui/ScreenPlacement.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/game/flow/session/VillagePlay.h"

namespace {

constexpr int32_t kKnife = 1006, kSword = 1001, kSpark = 3005;
constexpr int32_t kTrader = 2;
// The sample's pictures: the compose dialog's board, the collection's
// monster board, the dialog box's parchment, a plate behind an effect row,
// the tooltip's sure rows and the compose tags' light blue.
constexpr uint32_t kComposeBoard = 0x301012, kMonsterBoard = 0x101828, kParchment = 0xf0e4c8;
constexpr uint32_t kRowPlate = 0x603820, kSureRow = 0x78e678, kTagBlue = 0xbcd0ff;

VyLib::IntPos Centre(const VyLib::IntRect& r) { return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Whole: every pixel of the box shows the board's own colour (within a
// shade), whatever lies behind it.
::testing::AssertionResult Whole(const Ogre::Image& shot, const VyLib::IntRect& box, uint32_t board)
{
    const int area = box.Width() * box.Height();
    if (area <= 0) return ::testing::AssertionFailure() << "an empty box";
    const int near = RenderTest::CountNear(shot, box, board, 3);
    if (near == area) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << area - near << " of " << area << " pixels of (" << box.left << ","
                                         << box.top << ")-(" << box.right << "," << box.bottom
                                         << ") are not the board's colour";
}

// Takes the item of that base code out of the hero's bag: its instance id.
int32_t TakeFromBag(CMainRole& hero, int32_t code)
{
    for (int32_t slot = 0; slot < hero.GetBagSize(); ++slot)
        if (hero.GetBagItemCount(slot) > 0 && hero.GetBag()[size_t(slot)].baseCode == code)
            return hero.RemoveBagItem(slot);
    return -1;
}

// The smith's compose dialog over the village: the hunting knife (its
// first row "Attack +6"), then the iron sword and a spark on the anvil.
::testing::AssertionResult OpenComposeDialog(SessionTest::VillagePlay& play)
{
    for (const int32_t code : {kKnife, kSword, kSpark})
        if (!play.hero->AddItem(code)) return ::testing::AssertionFailure() << "no room for " << code;
    play.CloseNotices();
    play.game->EnterComposeWindow();
    play.Frames(40);
    CComposeShopWindow* smithy = play.game->GetComposeShopWindow();
    if (!smithy->IsVisible()) return ::testing::AssertionFailure() << "the anvil is not shown";
    int32_t slot = 0;
    for (const int32_t code : {kKnife, kSword, kSpark}) {
        const int32_t id = TakeFromBag(*play.hero, code);
        if (id == -1 || !smithy->AddToSlotAt(id, slot++))
            return ::testing::AssertionFailure() << code << " does not lie on the anvil";
    }
    smithy->UpdateComposeButton();
    if (smithy->GetComposeButton()->GetState() == CButtonSubWindow::kDisabled)
        return ::testing::AssertionFailure() << "the compose button stays off";
    play.Click(Centre(smithy->GetComposeButton()->GetAbsRect()));
    play.Move(1010, 300);
    play.Frames(20);
    if (!play.game->GetComposeWindow()->IsVisible()) return ::testing::AssertionFailure() << "no compose dialog";
    return ::testing::AssertionSuccess();
}

class WindowLooksRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(play.Start());
        play.PauseEnemies();
        GetGameStateController()->SetState(1);
        ASSERT_TRUE(play.Focus());
        play.CloseNotices();
        play.Move(1010, 300);
    }

    SessionTest::VillagePlay play;
};

} // namespace

TEST_F(WindowLooksRenderTest, TheComposeDialogTheCollectionAndTheStorysBoxAreWholeBoards)
{
    // The compose dialog over the village's houses, roles and shrine: its
    // left margin and the gap before the result column are plain board.
    ASSERT_TRUE(OpenComposeDialog(play));
    const VyLib::IntRect dialog = play.game->GetComposeWindow()->GetAbsRect();
    const Ogre::Image composing = play.Shot("looks_compose.png");
    const int32_t second = dialog.left + CComposeWindow::ColumnX(1) + CComposeWindow::kRowWidth;
    EXPECT_TRUE(Whole(composing,
                      VyLib::IntRect(dialog.left + 12, dialog.top + 40, dialog.left + CComposeWindow::ColumnX(0) - 12,
                                     dialog.bottom - 50),
                      kComposeBoard))
        << "the dialog's left margin";
    EXPECT_TRUE(Whole(composing,
                      VyLib::IntRect(second + 8, dialog.top + 40, dialog.left + CComposeWindow::ColumnX(2) - 8,
                                     dialog.bottom - 50),
                      kComposeBoard))
        << "the gap before the result";
    play.game->GetComposeWindow()->Cancel();
    play.Frames(10);
    play.game->GetComposeShopWindow()->Close();
    play.Frames(40);

    // The collection, opened from the system page over the title's picture:
    // its monster board (no monster chosen) is plain.
    ASSERT_TRUE(play.game->OpenMainMenu(0));
    play.Frames(40);
    play.Click(Centre(play.game->GetSystemWindow()->GetCollectionButton()->GetAbsRect()));
    play.Move(1010, 740);
    play.Frames(40);
    CCollectionWindow* collection = GetGameConfig()->GetCollectionWindow();
    ASSERT_TRUE(collection->IsVisible());
    const Ogre::Image collected = play.Shot("looks_collection.png");
    const ImageRecord* back = GetGraphicsManager()->FindImage("MonsterPicBackBoard");
    ASSERT_NE(back, nullptr);
    const VyLib::IntPos backAt = UIPosition(624);
    const int32_t bx = collection->GetAbsRect().left + backAt.x, by = collection->GetAbsRect().top + backAt.y;
    EXPECT_TRUE(Whole(collected, VyLib::IntRect(bx + 8, by + 8, bx + back->GetWidth() - 8, by + back->GetHeight() - 8),
                      kMonsterBoard))
        << "the monster board";
    play.Key("Escape", 40);
    ASSERT_FALSE(collection->IsVisible());
    play.Key("Escape", 40);

    // The village's story: its movie with the first line over it. Below the
    // line the box is plain parchment, the movie nowhere in it.
    GetEventFlagManager()->SetFlagDirect(SessionTest::kIntroSeenFlag, 0);
    lua_State* map = GetLuaScriptManager()->GetState(ScriptSlot::kMap);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(luaL_dostring(map, "PlayIntroOnce()"), 0) << lua_tostring(map, -1);
    CDialogBoard* board = GetDialogBoard();
    for (int i = 0; i < 600 && !(board->IsBoxReady() && board->IsTextRevealed()); ++i) play.Frames(1);
    ASSERT_TRUE(board->IsBoxReady() && board->IsTextRevealed()) << "the story's first line shows";
    ASSERT_EQ(GetGameStateController()->GetState(), CGameStateController::kStory);
    play.Frames(30);
    const Ogre::Image story = play.Shot("looks_story.png");
    const VyLib::IntRect box = board->GetBoxRect();
    // The box's picture has clear bands above and below its body.
    EXPECT_TRUE(Whole(story,
                      VyLib::IntRect(box.left + 12, box.top + box.Height() / 2, box.right - 60,
                                     box.top + box.Height() * 3 / 4),
                      kParchment))
        << "the story's box";
    for (int i = 0; i < 10 && !board->IsDialogOver(); ++i) play.Key("Return", 30);
    play.Key("Escape", 40);
}

TEST_F(WindowLooksRenderTest, TheKnifesRowsShowInTheShopsTooltipAndReadLightOnTheAnvil)
{
    // The trader's goods: the knife under the pointer. Its board lists the
    // two rows every knife bought carries, in the green of sure rows, under
    // its price.
    play.hero->ChangeMoney(100);
    ASSERT_TRUE(play.game->EnterShop(kTrader));
    play.Frames(40);
    CDialogBoard* tip = GetDialogBoard();
    for (int i = 0; i < 10 && !tip->IsDialogOver(); ++i) play.Key("Return", 30);
    CGameShopWindow* shop = play.game->GetShopWindow();
    ASSERT_TRUE(shop->IsVisible());
    const std::vector<ShopItem>& goods = shop->GetShopData()->shelves[0].items;
    int32_t cell = -1;
    for (size_t i = 0; i < goods.size(); ++i)
        if (goods[i].itemCode == kKnife) cell = int32_t(i);
    ASSERT_NE(cell, -1) << "the trader sells the knife";
    const VyLib::IntPos at = shop->GetGrid().GetCellPos(cell);
    play.Move(shop->GetAbsRect().left + at.x + 12, shop->GetAbsRect().top + at.y + 12);
    play.Frames(10);
    const Ogre::Image tooltip = play.Shot("looks_shop_knife.png");
    const CItemInfoBoard* info = CGameDataManager::GetSingleton().GetItemInfoBoard();
    std::vector<std::string> rows;
    for (const CItemInfoBoard::Line& line : info->GetLines())
        if (line.style == 102 || line.style == 103) rows.push_back(line.text);
    EXPECT_EQ(rows, (std::vector<std::string>{"Hit+5", "Attack+6"})) << "the knife's fixed rows";
    // The list runs from the board's row 50, 6 px lower for the price.
    const VyLib::IntRect& r = info->GetLastRect();
    const VyLib::IntRect list(r.left + 12, r.top + 56, r.left + 120, r.top + 56 + 2 * CItemInfoBoard::kLineHeight);
    EXPECT_GT(RenderTest::CountNear(tooltip, VyLib::IntRect(list.left, list.top, list.right, list.top + 16), kSureRow,
                                    40),
              20)
        << "ink of the first row";
    EXPECT_GT(RenderTest::CountNear(tooltip, VyLib::IntRect(list.left, list.top + 16, list.right, list.bottom),
                                    kSureRow, 40),
              20)
        << "ink of the second row";
    shop->Close();
    play.Frames(40);

    // On the anvil the knife's row reads light blue on its dark plate.
    ASSERT_TRUE(OpenComposeDialog(play));
    CComposeWindow* composer = play.game->GetComposeWindow();
    const Ogre::Image composing = play.Shot("looks_compose_rows.png");
    const VyLib::IntRect dialog = composer->GetAbsRect();
    const VyLib::IntPos first = composer->RowPosition(0);
    const VyLib::IntRect plate(dialog.left + first.x, dialog.top + first.y, dialog.left + first.x + CComposeWindow::kRowWidth,
                               dialog.top + first.y + CComposeWindow::kRowHeight);
    EXPECT_GT(RenderTest::CountNear(composing, plate, kRowPlate, 8), plate.Width() * plate.Height() / 2)
        << "the plate behind the row";
    EXPECT_GT(RenderTest::CountNear(composing, plate, kTagBlue, 40), 40) << "the row's light ink";
    composer->Cancel();
    play.Frames(10);
}
