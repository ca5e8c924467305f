// How the boards of the running sample game look over the village, under
// Xvfb: the compose dialog, the collection (opened from the system page),
// the story's dialog box, the pages' boards, the hero's portrait, the
// options board and a speaker's name strip are whole boards through which
// nothing of the map, the title's picture or a movie shows; the trader's
// tooltip lists the rows the hunting knife comes with, and no goods board
// stands round the question how many; the buy box's note that the gold stops
// the count stands clear of its labels; the compose dialog's effect rows
// read light on their dark plates; a number bitten just before a page opens
// stands not over the page. Each view is kept as a screenshot
// ("looks_<view>.png").
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/ImageRecord.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/ItemInfoBoard.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "game/windows/trade/QuantityConfirmSubWindow.h"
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
// The pages' boards: the equipment page, the hero's portrait, a page's
// title, the bag, the book, the souls' and the partners' boards, the skill
// tree and the skill sets; the options board; the speaker's name strip.
constexpr uint32_t kEquipBoard = 0x1a1a22, kPortraitPlate = 0x203048, kTitlePlate = 0x302418;
constexpr uint32_t kBagBoard = 0x201a14, kBookBoard = 0x141c24, kSoulBoard = 0x181410;
constexpr uint32_t kTreeBoard = 0xe8dcb8, kSetBoard = 0x202838, kOptionsBoard = 0x382418, kNameStrip = 0x503018;
// The hero's hurt digits.
constexpr uint32_t kHurtRed = 0xff4040;
// The buy box's labels and its note that the gold stops the count.
constexpr uint32_t kLabelInk = 0xe0f0ff, kNoteInk = 0xffaa5a;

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

// What stands behind a box is far from the board's colour in most of its
// pixels: a board one could see through would not pass as whole there.
::testing::AssertionResult Behind(const Ogre::Image& scene, const VyLib::IntRect& box, uint32_t board)
{
    const int area = box.Width() * box.Height();
    const int near = RenderTest::CountNear(scene, box, board, 40);
    if (area > 0 && near * 4 < area) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << near << " of " << area << " pixels behind (" << box.left << ","
                                         << box.top << ")-(" << box.right << "," << box.bottom
                                         << ") are near the board's colour already";
}

// The pixels of the box, leaving out those of the hole, whose colours differ
// between the pictures.
int ChangedOutside(const Ogre::Image& a, const Ogre::Image& b, const VyLib::IntRect& box, const VyLib::IntRect& hole)
{
    int changed = 0;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x) {
            if (x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom) continue;
            changed += SessionTest::ChangedPixels(a, b, VyLib::IntRect(x, y, x + 1, y + 1));
        }
    return changed;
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
        ASSERT_TRUE(play.StartStill());
        play.Move(1010, 300);
    }

    // The trader's shop open with 100 gold in the bag, its tip read; `knife`
    // is the screen point on the knife among its goods.
    ::testing::AssertionResult OpenTradersShop(VyLib::IntPos& knife)
    {
        play.hero->ChangeMoney(100);
        if (!play.game->EnterShop(kTrader)) return ::testing::AssertionFailure() << "the trader's shop";
        play.Frames(40);
        CDialogBoard* tip = GetDialogBoard();
        for (int i = 0; i < 10 && !tip->IsDialogOver(); ++i) play.Key("Return", 30);
        const CGameShopWindow* shop = play.game->GetShopWindow();
        if (!shop->IsVisible()) return ::testing::AssertionFailure() << "the shop does not show";
        const std::vector<ShopItem>& goods = shop->GetShopData()->shelves[0].items;
        for (size_t i = 0; i < goods.size(); ++i) {
            if (goods[i].itemCode != kKnife) continue;
            const VyLib::IntPos at = shop->GetGrid().GetCellPos(int32_t(i));
            knife = VyLib::IntPos(shop->GetAbsRect().left + at.x + 12, shop->GetAbsRect().top + at.y + 12);
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the trader sells no knife";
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
    VyLib::IntPos knife;
    ASSERT_TRUE(OpenTradersShop(knife));
    CGameShopWindow* shop = play.game->GetShopWindow();
    play.Move(knife);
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

TEST_F(WindowLooksRenderTest, ThePagesBoardsThePortraitAndTheOptionsBoardHideTheVillageBehindThem)
{
    // The village with its roles, ground and houses, no page open.
    const Ogre::Image village = play.Shot("looks_village.png");
    CMainMenuSubWindow* frame = play.game->GetMainMenuPage();
    constexpr int32_t kPortrait = -1, kTitle = -2;
    // Main-menu buttons 6, 5, 4 and 3 open the equipment, items, souls and
    // skills pages. Each box is plain board, relative to its window.
    struct Case {
        int32_t button;
        const char* what;
        int32_t row;   // of the page table, or the portrait or the title
        VyLib::IntRect box;
        uint32_t board;
    } cases[] = {
        {6, "the equipment page", 0, VyLib::IntRect(300, 340, 388, 580), kEquipBoard},
        {6, "the portrait's plate over the roles", kPortrait, VyLib::IntRect(40, 4, 120, 30), kPortraitPlate},
        {6, "the portrait's plate beside the hero", kPortrait, VyLib::IntRect(4, 4, 28, 110), kPortraitPlate},
        {6, "the page's title", kTitle, VyLib::IntRect(8, 6, 120, 30), kTitlePlate},
        {5, "the bag", 1, VyLib::IntRect(330, 298, 420, 358), kBagBoard},
        {5, "the book", 2, VyLib::IntRect(6, 560, 114, 576), kBookBoard},
        {4, "the souls' Bind panel", 5, VyLib::IntRect(64, 110, 180, 170), kSoulBoard},
        {4, "the soul list", 4, VyLib::IntRect(10, 4, 90, 26), kSoulBoard},
        {3, "the skill tree", 6, VyLib::IntRect(230, 415, 470, 450), kTreeBoard},
        {3, "the skill sets", 7, VyLib::IntRect(80, 96, 450, 124), kSetBoard},
    };
    int32_t open = -1;
    Ogre::Image page;
    for (const Case& c : cases) {
        if (c.button != open) {
            if (open != -1) play.Key("Escape", 40);
            ASSERT_TRUE(play.game->OpenMainMenu(c.button)) << c.what;
            play.Frames(40);
            page = play.Shot("looks_page" + std::to_string(frame->GetCurrentPage()) + ".png");
            open = c.button;
        }
        VyLib::IntPos corner;
        if (c.row == kPortrait) {
            corner = frame->GetPortraitPosition();
        } else if (c.row == kTitle) {
            const VyLib::IntPos title = UIPosition(320);
            corner = VyLib::IntPos(RenderTest::kWidth / 2 + title.x, RenderTest::kHeight / 2 + title.y);
        } else {
            const CVyWindow* window = frame->GetRowWindow(c.row);
            ASSERT_TRUE(window && window->IsVisible()) << c.what;
            corner = VyLib::IntPos(window->GetAbsRect().left, window->GetAbsRect().top);
        }
        const VyLib::IntRect box(corner.x + c.box.left, corner.y + c.box.top, corner.x + c.box.right,
                                 corner.y + c.box.bottom);
        EXPECT_TRUE(Behind(village, box, c.board)) << c.what;
        EXPECT_TRUE(Whole(page, box, c.board)) << c.what;
    }
    play.Key("Escape", 40);

    // The options board, from the system page: its margins left of the
    // labels and right of the buttons.
    ASSERT_TRUE(play.game->OpenMainMenu(0));
    play.Frames(40);
    play.Click(Centre(play.game->GetSystemWindow()->GetOptionButton()->GetAbsRect()));
    play.Move(1010, 740);
    play.Frames(40);
    const CVyWindow* options = play.game->GetSystemWindow()->GetOptionWindow();
    ASSERT_TRUE(options->IsVisible());
    const Ogre::Image shown = play.Shot("looks_options.png");
    const VyLib::IntRect& o = options->GetAbsRect();
    for (const VyLib::IntRect& box : {VyLib::IntRect(o.left + 8, o.top + 40, o.left + 50, o.top + 410),
                                      VyLib::IntRect(o.left + 480, o.top + 40, o.left + 630, o.top + 400)}) {
        EXPECT_TRUE(Behind(village, box, kOptionsBoard)) << "behind the options";
        EXPECT_TRUE(Whole(shown, box, kOptionsBoard)) << "the options board";
    }
    play.Key("Escape", 40);
}

TEST_F(WindowLooksRenderTest, ASpeakersNameStripIsWholeOverAStorysMovie)
{
    // A line of the hero's over the village's movie, as a cut-scene shows it.
    lua_State* map = GetLuaScriptManager()->GetState(ScriptSlot::kMap);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(luaL_dostring(map, "MyEventExecutor:AddVideoToStoryPlayer('../Video/intro.ogv', true) "
                                 "MyEventExecutor:AddDialogToStoryPlayer(1020, 0)"),
              0)
        << lua_tostring(map, -1);
    CDialogBoard* board = GetDialogBoard();
    for (int i = 0; i < 600 && !(board->IsBoxReady() && board->IsTextRevealed()); ++i) play.Frames(1);
    ASSERT_TRUE(board->IsBoxReady() && board->IsTextRevealed()) << "the hero's line shows";
    play.Frames(30);
    const Ogre::Image story = play.Shot("looks_name_strip.png");
    // The strip as the board places it over its box; its right part, clear
    // of the name and inside its gold lines, is plain.
    const VyLib::IntRect box = board->GetBoxRect();
    const VyLib::IntPos across = UIPosition(296), down = UIPosition(297);
    const VyLib::IntRect strip(box.left + across.x, box.top + down.x, box.right + across.y, box.top + down.y);
    ASSERT_GT(strip.Width(), 300);
    EXPECT_TRUE(Behind(story, VyLib::IntRect(strip.left + 200, strip.top - 40, strip.right - 8, strip.top - 8),
                       kNameStrip))
        << "the movie above the strip";
    EXPECT_TRUE(Whole(story, VyLib::IntRect(strip.left + 200, strip.top + 4, strip.right - 8, strip.bottom - 4),
                      kNameStrip))
        << "the name strip";
    for (int i = 0; i < 10 && !board->IsDialogOver(); ++i) play.Key("Return", 30);
    play.Key("Escape", 40);
}

TEST_F(WindowLooksRenderTest, ANumberBittenJustBeforeAPageOpensStandsNotOverItAndGoesOnAfter)
{
    // A bite on the hero: his hurt digits rise over his head.
    const CZOLTMap* village = GetMapManager()->GetCurrentMap();
    ASSERT_NE(village, nullptr);
    const VyLib::IntPos feet = play.hero->GetPosition();
    const VyLib::IntPos head = village->MapToScreen(feet.x, feet.y - play.hero->GetHeight());
    const VyLib::IntRect above(head.x - 80, head.y - 90, head.x + 80, head.y + 40);
    play.hero->ShowHitResult(5, -88, 0);
    play.Frames(3);
    const Ogre::Image bitten = play.Shot("looks_bitten.png");
    ASSERT_GT(RenderTest::CountNear(bitten, above, kHurtRed), 20) << "the digits over the hero's head";

    // The system page opens over him in save mode: its slot list covers his
    // head, and no digit stands over the list while the page holds the game.
    ASSERT_TRUE(play.game->OpenMainMenu(0));
    play.Frames(40);
    const VyLib::IntRect list = play.game->GetSystemWindow()->GetSaveLoadWindow()->GetAbsRect();
    ASSERT_TRUE(list.left <= above.left && list.top <= above.top && above.right <= list.right &&
                above.bottom <= list.bottom)
        << "the slot list covers the hero's head";
    const Ogre::Image saving = play.Shot("looks_bitten_page.png");
    EXPECT_EQ(RenderTest::CountNear(saving, above, kHurtRed), 0) << "digits over the slot list";

    // Closed, the game runs on, and the digits with it from where they stood.
    play.Key("Escape", 1);
    for (int i = 0; i < 200 && GetGameStateController()->IsClockHeld(); ++i) play.Frames(1);
    ASSERT_FALSE(GetGameStateController()->IsClockHeld());
    play.Frames(1);
    const Ogre::Image after = play.Shot("looks_bitten_after.png");
    EXPECT_GT(RenderTest::CountNear(after, above, kHurtRed), 20) << "the digits go on after the page";
}

TEST_F(WindowLooksRenderTest, NoGoodsBoardStandsRoundTheQuantityQuestion)
{
    VyLib::IntPos knife;
    ASSERT_TRUE(OpenTradersShop(knife));
    CGameShopWindow* shop = play.game->GetShopWindow();
    const Ogre::Image idle = play.Shot("looks_shop_idle.png");

    // The knife under the pointer: its board stands beside it.
    play.Move(knife);
    play.Frames(10);
    const VyLib::IntRect tooltip = CGameDataManager::GetSingleton().GetItemInfoBoard()->GetLastRect();
    const int area = tooltip.Width() * tooltip.Height();
    ASSERT_GT(SessionTest::ChangedPixels(idle, play.Shot("looks_shop_hover.png"), tooltip), area / 2)
        << "the knife's board";

    // Clicked: the question how many comes up over the goods below the
    // knife and holds the mouse. No board stands round it: outside the
    // question, from the shop's left edge on (left of it the equipment
    // page's hero moves), the screen is as it was before the knife was
    // hovered.
    play.Click(knife);
    play.Frames(20);
    const CQuantityConfirmSubWindow* question = play.game->GetQuantityDialog();
    ASSERT_TRUE(question->IsVisible());
    const VyLib::IntRect asked = question->GetAbsRect();
    ASSERT_TRUE(tooltip.left < asked.right && asked.left < tooltip.right && tooltip.top < asked.bottom &&
                asked.top < tooltip.bottom)
        << "the question stands where the knife's board stood";
    const VyLib::IntRect right(shop->GetAbsRect().left, 0, RenderTest::kWidth, RenderTest::kHeight);
    EXPECT_EQ(ChangedOutside(idle, play.Shot("looks_shop_asking.png"), right, asked), 0)
        << "a board round the question";

    // Answered, the goods show their board again.
    play.Key("Escape", 30);
    ASSERT_FALSE(question->IsVisible());
    play.Move(knife.x + 1, knife.y);
    play.Frames(10);
    EXPECT_GT(SessionTest::ChangedPixels(idle, play.Shot("looks_shop_again.png"), tooltip), area / 2)
        << "the knife's board after the answer";
    shop->Close();
    play.Frames(40);
}

// The gold stops the count of potions: at the most the hero can pay for,
// the buy box says so, and the note stands clear of the board's labels
// ("Quantity", "Total"): none of their pale ink lies in the note's box.
TEST_F(WindowLooksRenderTest, TheBuyBoxsGoldNoteStandsClearOfItsLabels)
{
    VyLib::IntPos knife;
    ASSERT_TRUE(OpenTradersShop(knife));
    CGameShopWindow* shop = play.game->GetShopWindow();
    const VyLib::IntPos cell0 = shop->GetGrid().GetCellPos(0);
    play.Click(shop->GetAbsRect().left + cell0.x + 16, shop->GetAbsRect().top + cell0.y + 16);
    play.Frames(20);
    CQuantityConfirmSubWindow* question = play.game->GetQuantityDialog();
    ASSERT_TRUE(question->IsVisible());
    ASSERT_FALSE(question->GetLimitNote().empty()) << "the gold, not the stock, stops the count";
    play.Click(Centre(question->GetMaxButton()->GetAbsRect()));
    play.Frames(20);
    ASSERT_TRUE(question->IsLimitNoteShown());
    const Ogre::Image shot = play.Shot("looks_buy_box_gold_note.png");

    // The note's orange ink, and the labels' pale blue within its box (a
    // pixel round it), leaving out the buttons and their captions.
    const VyLib::IntRect box = question->GetAbsRect();
    VyLib::IntRect note(box.right, box.bottom, box.left, box.top);
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x) {
            if (!RenderTest::Near(RenderTest::Rgb(shot, x, y), kNoteInk)) continue;
            note = VyLib::IntRect(std::min(note.left, x), std::min(note.top, y), std::max(note.right, x + 1),
                                  std::max(note.bottom, y + 1));
        }
    ASSERT_GT(note.Width(), 60) << "the note is written";
    int labelInk = 0;
    for (int32_t y = note.top - 1; y < note.bottom + 1; ++y)
        for (int32_t x = note.left - 1; x < note.right + 1; ++x) {
            bool onButton = false;
            for (const CVyWindow* child : question->GetChildren()) {
                const VyLib::IntRect& r = child->GetAbsRect();
                onButton = onButton || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            }
            if (!onButton && RenderTest::Near(RenderTest::Rgb(shot, x, y), kLabelInk, 40)) ++labelInk;
        }
    EXPECT_EQ(labelInk, 0) << "a label's ink in the note's box (" << note.left << "," << note.top << ")-("
                           << note.right << "," << note.bottom << ")";
    play.Key("Escape", 30);
    shop->Close();
    play.Frames(40);
}
