// A click that puts a tip away clicks nothing beneath it: the system menu's
// first tip stands over the save slots, and the click on it saves nothing
// and leaves the menu open. A right click on a tip puts it away too (the
// shop's first-visit tip), and the next right click closes the shop.
#include <gtest/gtest.h>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>
#include <OGRE/OgreRenderWindow.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "engine/app/OgreEngineAdapter.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "gui/ButtonSubWindow.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/TipsManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The system menu's tip ("System menu: save, load and change the options
// here.").
constexpr int32_t kSystemMenuTip = 1;
// The trader's shop and its first-visit tip.
constexpr int32_t kTraderShop = 2;
constexpr int32_t kShopTip = 2;

std::set<std::string> SaveFiles(const fs::path& root)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root / "Save", error)) names.insert(entry.path().filename());
    return names;
}

// The program's picture, kept also in ZOLT_TEST_SHOT_DIR when it is set.
Ogre::Image Shot(const COgreEngineAdapter& ogre, const std::string& name)
{
    ogre.GetRenderWindow()->writeContentsToFile(name);
    RenderTest::KeepShot(name);
    return RenderTest::LoadPng(name);
}

} // namespace

// A new game in the village of a data root and an X server of its own, its
// notices closed: the tips' board and manager at hand.
class TipClickRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(server.pid, 0);
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        manager = application.GetWindowManager();
        ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
        maps = GetMapManager();
        ASSERT_NE(maps, nullptr);
        ASSERT_TRUE(framesUntil([this] { return maps->GetCurrentMapId() == 1; }, 50));
        ogre = dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        board = GetDialogBoard();
        tips = GetTipsManager();
        ASSERT_TRUE(board && tips);
        frames(30);
        SessionTest::CloseNotices(application, *game, 0);
    }

    void frames(int n) { SessionTest::RunFrames(application, n); }
    bool framesUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i) frames(1);
        return done();
    }

    RenderTest::OwnXServer server;
    RenderTest::UseDisplay useDisplay{server.display};
    TestSupport::OwnDataRoot workingDir;
    CZOLTApplication application;
    CVyWindowManager* manager = nullptr;
    CGameWindow* game = nullptr;
    CMapManager* maps = nullptr;
    COgreEngineAdapter* ogre = nullptr;
    CDialogBoard* board = nullptr;
    CTipsManager* tips = nullptr;
};

TEST_F(TipClickRenderTest, TheClickThatPutsTheSystemMenusTipAwaySavesNothingIntoTheSlotBeneathIt)
{
    tips->SetTipEnabled(true, kSystemMenuTip);
    const std::set<std::string> savesBefore = SaveFiles(workingDir.Root());

    // The menu opens its list in the mode the list was last in: save, as
    // after a save at the statue. Escape opens it, and the tip shows over
    // the list.
    CSaveLoadVyWindow* slots = GetGameConfig()->GetSaveLoadWindow();
    ASSERT_NE(slots, nullptr);
    slots->SetSaveMode(1);
    manager->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    manager->keyReleased(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    ASSERT_TRUE(framesUntil([&] { return !board->IsDialogOver(); }, 50)) << "the tip with the menu";
    ASSERT_EQ(tips->GetCurrentTip(), kSystemMenuTip);
    ASSERT_TRUE(framesUntil([&] { return board->IsBoxReady() && board->IsTextRevealed(); }, 300));
    // The village is a battle map: the tip holds the mouse for its first
    // second of real time.
    const CGraphicsManager* graphics = GetGraphicsManager();
    ASSERT_TRUE(framesUntil([&] { return graphics->GetRealTime() > board->GetInputLockUntil(); }, 300));
    frames(5);
    CGameSystemWindow* system = game->GetSystemWindow();
    ASSERT_TRUE(system->IsVisible());
    ASSERT_TRUE(slots->IsVisible() && slots->GetSaveMode() != 0) << "the save list";

    // A point of the tip's box over the list's rows (the sample's list
    // stands at 226..606, 48..464 of the window); the list, which follows
    // the pointer under the tip, names the slot row there.
    const VyLib::IntRect box = board->GetBoxRect();
    const VyLib::IntRect list = slots->GetAbsRect();
    const VyLib::IntRect rows(std::max(box.left, list.left + 226), std::max(box.top, list.top + 48),
                              std::min(box.right, list.left + 606), std::min(box.bottom, list.top + 464));
    ASSERT_TRUE(rows.left < rows.right && rows.top < rows.bottom)
        << "the tip's box " << box.left << "," << box.top << "," << box.right << "," << box.bottom
        << " stands over the list at " << list.left << "," << list.top;
    OIS::MouseState mouse;
    mouse.X.abs = (rows.left + rows.right) / 2;
    mouse.Y.abs = (rows.top + rows.bottom) / 2;
    manager->mouseMoved(OIS::MouseEvent(nullptr, mouse));
    frames(2);
    ASSERT_GE(slots->GetHoverRow(), 1) << "a slot's row under the tip";
    const int32_t row = slots->GetHoverRow();
    const Ogre::Image withTip = Shot(*ogre, "tip_over_slots.png");
    // The tip's blue frame stands round the menu's five buttons, just
    // outside them, and runs over none of the windows beside them: not over
    // the buttons' faces, nor the slot list.
    const VyLib::IntRect buttons(system->GetExitButton()->GetAbsRect().left,
                                 system->GetExitButton()->GetAbsRect().top,
                                 system->GetCollectionButton()->GetAbsRect().right,
                                 system->GetCollectionButton()->GetAbsRect().bottom);
    const VyLib::IntRect frame = tips->CurrentFrameRect();
    EXPECT_TRUE(frame.left < buttons.left && frame.top < buttons.top && frame.right > buttons.right &&
                frame.bottom > buttons.bottom && frame.left >= buttons.left - 8 && frame.right <= buttons.right + 8)
        << "the frame " << frame.left << "," << frame.top << "," << frame.right << "," << frame.bottom
        << " round the buttons " << buttons.left << "," << buttons.top << "," << buttons.right << ","
        << buttons.bottom;
    const uint32_t kBlue = 0x2a7cff;
    auto blue = [&](const VyLib::IntRect& r) { return RenderTest::CountNear(withTip, r, kBlue, 40); };
    const int32_t height = buttons.Height();
    EXPECT_GT(blue(VyLib::IntRect(buttons.left - 4, buttons.top, buttons.left, buttons.bottom)), height)
        << "down the buttons' left";
    EXPECT_GT(blue(VyLib::IntRect(buttons.right, buttons.top, buttons.right + 4, buttons.bottom)), height)
        << "down the buttons' right";
    EXPECT_GT(blue(VyLib::IntRect(buttons.left, buttons.top - 4, buttons.right, buttons.top)), buttons.Width())
        << "along their top";
    EXPECT_EQ(blue(buttons), 0) << "nothing over the buttons";
    EXPECT_EQ(blue(VyLib::IntRect(list.left + 226, list.top, list.right, list.bottom)), 0) << "nor over the list";

    manager->mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    manager->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    ASSERT_TRUE(framesUntil([&] { return board->IsDialogOver() && tips->IsIdle(); }, 50)) << "the click read the tip";
    frames(40);
    const Ogre::Image after = Shot(*ogre, "tip_clicked_away.png");
    EXPECT_EQ(SaveFiles(workingDir.Root()), savesBefore) << "no slot was saved into (row " << row << ")";
    EXPECT_EQ(slots->GetPendingSlot(), -1);
    EXPECT_FALSE(slots->GetConfirmBox()->IsVisible()) << "nor asked about";
    EXPECT_TRUE(system->IsVisible()) << "the menu stays open";
    EXPECT_TRUE(slots->IsVisible());
    EXPECT_TRUE(game->GetMainMenuPage()->IsVisible());
    // On screen: the list's dark page where the tip stood.
    int page = 0;
    for (int32_t y = rows.top; y < rows.bottom; y += 2)
        for (int32_t x = rows.left; x < rows.right; x += 2) {
            const Ogre::ColourValue c = after.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
            page += std::abs(c.r * 255 - 0x2c) < 10 && std::abs(c.g * 255 - 0x22) < 10 && std::abs(c.b * 255 - 0x18) < 10;
        }
    EXPECT_GT(page, (rows.Width() / 2) * (rows.Height() / 2) / 3) << "the slots' page still shows there";

    // The same point, clicked again with the tip gone, is the slot's.
    manager->mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    manager->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    EXPECT_TRUE(framesUntil(
        [&] { return slots->GetConfirmBox()->IsVisible() || SaveFiles(workingDir.Root()) != savesBefore; }, 100))
        << "the slot takes a click of its own";
}

TEST_F(TipClickRenderTest, ARightClickPutsTheShopsTipAwayAndTheNextClosesTheShop)
{

    // The shop opens (as the trader's talk opens it) with its tip, which
    // the village's script switches on as it first opens.
    tips->SetTipEnabled(true, kShopTip);
    ASSERT_TRUE(game->EnterShop(kTraderShop));
    CGameShopWindow* shop = game->GetShopWindow();
    ASSERT_TRUE(framesUntil([&] { return !board->IsDialogOver(); }, 50)) << "the tip with the shop";
    ASSERT_EQ(tips->GetCurrentTip(), kShopTip);
    ASSERT_TRUE(framesUntil([&] { return board->IsBoxReady() && board->IsTextRevealed(); }, 300));
    // Clicks right after a board opens are not taken; this one comes later.
    const CGraphicsManager* graphics = GetGraphicsManager();
    ASSERT_TRUE(framesUntil([&] { return graphics->GetRealTime() > board->GetInputLockUntil(); }, 300));
    frames(5);
    ASSERT_TRUE(shop->IsVisible());
    const VyLib::IntRect box = board->GetBoxRect();
    const VyLib::IntRect shopRect = shop->GetAbsRect();
    const Ogre::Image withTip = Shot(*ogre, "shop_tip.png");
    // The tip's board on screen: its parchment over the box's middle.
    const VyLib::IntRect boxMiddle(box.left + box.Width() / 4, box.top + box.Height() / 4,
                                   box.right - box.Width() / 4, box.bottom - box.Height() / 4);
    auto parchment = [&](const Ogre::Image& shot) {
        int n = 0;
        for (int32_t y = boxMiddle.top; y < boxMiddle.bottom; y += 2)
            for (int32_t x = boxMiddle.left; x < boxMiddle.right; x += 2) {
                const uint32_t c = RenderTest::Rgb(shot, x, y);
                // Light and warm: the parchment (text ink aside).
                n += ((c >> 16) & 0xff) > 0xb0 && ((c >> 8) & 0xff) > 0x90 && (c & 0xff) < ((c >> 16) & 0xff);
            }
        return n * 400 / std::max(1, boxMiddle.Width() * boxMiddle.Height());
    };
    ASSERT_GT(parchment(withTip), 40) << "the tip's board shows (per cent of its middle)";
    // Its blue frame along the top of the goods (8 cells of 30 from 22, 52
    // of the shop), cut to the shop: none of it beside or below the shop,
    // over the main menu's bar.
    auto blue = [&](const VyLib::IntRect& r) { return RenderTest::CountNear(withTip, r, 0x2a7cff, 40); };
    const int32_t goodsLeft = shopRect.left + 22, goodsTop = shopRect.top + 52;
    EXPECT_GT(blue(VyLib::IntRect(goodsLeft, goodsTop - 4, goodsLeft + 8 * 30 - 2, goodsTop)), 8 * 30)
        << "along the goods' top";
    EXPECT_EQ(blue(VyLib::IntRect(shopRect.right, shopRect.top, shopRect.right + 100, shopRect.bottom + 60)), 0)
        << "nothing beside the shop";
    EXPECT_EQ(blue(VyLib::IntRect(shopRect.left, shopRect.bottom, shopRect.right, shopRect.bottom + 60)), 0)
        << "nothing below it";

    // A right click over the shop, on the tip: the tip goes, the shop stays.
    OIS::MouseState mouse;
    mouse.X.abs = (shopRect.left + shopRect.right) / 2;
    mouse.Y.abs = (shopRect.top + shopRect.bottom) / 2;
    ASSERT_TRUE(PointInRect(mouse.X.abs, mouse.Y.abs, board->GetAbsRect())) << "the board covers the screen";
    manager->mouseMoved(OIS::MouseEvent(nullptr, mouse));
    frames(2);
    manager->mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Right);
    frames(1);
    manager->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Right);
    ASSERT_TRUE(framesUntil([&] { return board->IsDialogOver() && tips->IsIdle(); }, 50))
        << "the right click put the tip away";
    frames(40);
    EXPECT_FALSE(board->IsVisible());
    EXPECT_TRUE(shop->IsVisible()) << "the click was the tip's alone";
    const Ogre::Image tipGone = Shot(*ogre, "shop_tip_right_clicked.png");
    EXPECT_LT(parchment(tipGone), 10) << "no tip on screen";
    // The shop's dark page where its goods stand.
    EXPECT_GT(RenderTest::CountNear(tipGone,
                                    VyLib::IntRect(shopRect.left + 4, shopRect.bottom - 14, shopRect.right - 30,
                                                   shopRect.bottom - 4),
                                    0x402818, 40),
              100)
        << "the shop on screen";

    // The next right click is the shop's: it closes.
    manager->mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Right);
    frames(1);
    manager->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Right);
    ASSERT_TRUE(framesUntil([&] { return !shop->IsVisible(); }, 50)) << "the right click closed the shop";
    frames(20);
    const Ogre::Image closed = Shot(*ogre, "shop_right_clicked.png");
    EXPECT_LT(RenderTest::CountNear(closed,
                                    VyLib::IntRect(shopRect.left + 4, shopRect.bottom - 14, shopRect.right - 30,
                                                   shopRect.bottom - 4),
                                    0x402818, 12),
              100)
        << "the shop is gone from the screen";
}
