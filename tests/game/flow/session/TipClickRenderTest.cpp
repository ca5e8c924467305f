// A click that puts a tip away clicks nothing beneath it: the system menu's
// first tip stands over the save slots, and the click on it saves nothing
// and leaves the menu open. The tip's blue frame stands round the menu's
// buttons.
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
#include "gui/ButtonSubWindow.h"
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
    if (const char* keep = std::getenv("ZOLT_TEST_SHOT_DIR"))
        ogre.GetRenderWindow()->writeContentsToFile(std::string(keep) + "/" + name);
    return RenderTest::LoadPng(name);
}

} // namespace

TEST(TipClickRenderTest, TheClickThatPutsTheSystemMenusTipAwaySavesNothingIntoTheSlotBeneathIt)
{
    RenderTest::OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    CZOLTApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    CVyWindowManager* manager = application.GetWindowManager();
    CGameWindow* game = nullptr;
    ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
    auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
    auto framesUntil = [&frames](const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) frames(1);
        return done();
    };
    CMapManager* maps = GetMapManager();
    ASSERT_NE(maps, nullptr);
    ASSERT_TRUE(framesUntil([&] { return maps->GetCurrentMapId() == 1; }, 50));
    auto* ogre = dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter());
    ASSERT_NE(ogre, nullptr);
    CDialogBoard* board = GetDialogBoard();
    CTipsManager* tips = GetTipsManager();
    ASSERT_TRUE(board && tips);
    frames(30);
    SessionTest::CloseNotices(application, *game, 0);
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
