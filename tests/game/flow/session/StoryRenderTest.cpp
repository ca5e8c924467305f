// The sample game's story in a running game: the village's elder talks
// over two pages and asks a question in a bubble with his portrait; the
// answer to hear the story plays the village's movie with its timed line;
// the system menu's tip, switched on by the answer, shows the first time the
// menu opens and never again; entering the forest plays its cut-scene (the
// camera looks ahead, the hero walks in and speaks, a wait) to
// "OnScheduleOver", after which the camera is the hero's again.
#include <gtest/gtest.h>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "engine/app/OgreEngineAdapter.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScheduleManager.h"
#include "script/TipsManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Pixels of the elder's portrait background (0x2c4a30) inside a rectangle.
int PortraitPixels(const Ogre::Image& shot, const VyLib::IntRect& r)
{
    int count = 0;
    for (int32_t y = std::max(0, r.top); y < std::min<int32_t>(RenderTest::kHeight, r.bottom); ++y)
        for (int32_t x = std::max(0, r.left); x < std::min<int32_t>(RenderTest::kWidth, r.right); ++x) {
            const Ogre::ColourValue c = shot.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
            if (std::abs(c.r * 255 - 0x2c) < 12 && std::abs(c.g * 255 - 0x4a) < 12 && std::abs(c.b * 255 - 0x30) < 12)
                ++count;
        }
    return count;
}

} // namespace

TEST(StoryRenderTest, TheElderTalksTheStoryPlaysTheForestSceneEndsAndATipShowsOnce)
{
    RenderTest::OwnXServer server;
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.display.empty());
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
    auto key = [manager](OIS::KeyCode code) {
        manager->keyPressed(OIS::KeyEvent(nullptr, code, 0));
        manager->keyReleased(OIS::KeyEvent(nullptr, code, 0));
    };
    CMapManager* maps = GetMapManager();
    ASSERT_NE(maps, nullptr);
    ASSERT_TRUE(framesUntil([&] { return maps->GetCurrentMapId() == 1; }, 50));
    CDialogBoard* board = GetDialogBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->AreTablesLoaded()) << "the game window's load step reads the dialog tables";
    CTipsManager* tips = GetTipsManager();
    ASSERT_NE(tips, nullptr) << "and makes the tips";
    CLuaScriptManager* scripts = GetLuaScriptManager();
    CGameStateController* play = GetGameStateController();
    auto* ogre = dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter());
    ASSERT_NE(ogre, nullptr);
    frames(30);

    // The elder (role 301) speaks: two pages of his first line, then his
    // second line (one page or more), then the question.
    GetRoleManager()->StartNPCDialog(301);
    ASSERT_FALSE(board->IsDialogOver());
    ASSERT_TRUE(framesUntil([&] { return board->IsBoxReady() && board->IsTextRevealed(); }, 300));
    EXPECT_EQ(board->GetCurrent().style, 1) << "a bubble, as the options ask";
    EXPECT_NE(board->GetBubbleRole(), -1) << "over the elder on the map";
    ogre->GetRenderWindow()->writeContentsToFile("story_elder.png");
    const VyLib::IntRect portrait =
        board->GetCurrent().side == DialogEntry::kRight ? board->RightPortraitRect() : board->LeftPortraitRect();
    const int portraitPixels = PortraitPixels(RenderTest::LoadPng("story_elder.png"), portrait);
    EXPECT_GT(portraitPixels, portrait.Width() * portrait.Height() / 4)
        << "the elder's portrait at " << portrait.left << "," << portrait.top;
    const size_t pages = board->GetQueue().size();
    EXPECT_GE(pages, 4u) << "the '@' page, the second line and the question";
    // The village is a battle map: a dialog opened in battle holds the keys
    // for its first second of real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(CDialogBoard::kInputLockTime + 100));
    frames(1);
    int advanced = 0;
    while (board->GetCurrent().selection == -1 && advanced < 20) {
        key(OIS::KC_RETURN);
        ++advanced;
        framesUntil([&] { return board->IsBoxReady() && board->IsTextRevealed(); }, 300);
    }
    ASSERT_EQ(board->GetCurrent().selection, 1);
    EXPECT_GE(advanced, 2);
    frames(2);
    ogre->GetRenderWindow()->writeContentsToFile("story_elder_question.png");

    // "Tell me": flag 11, the village's story.
    const VyLib::IntRect rows = board->GetOptionsRect();
    OIS::MouseState mouse;
    mouse.X.abs = rows.left + 10;
    mouse.Y.abs = rows.top + 10;
    manager->mouseMoved(OIS::MouseEvent(nullptr, mouse));
    manager->mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    manager->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    frames(2);
    // The elder's answer to the choice, then the story begins. The dialog
    // holds the battle map's clock, so the answer's flag is written once
    // the dialog is over.
    for (int i = 0; i < 10 && !board->IsDialogOver(); ++i) {
        framesUntil([&] { return board->IsBoxReady() && board->IsTextRevealed(); }, 300);
        key(OIS::KC_RETURN);
        frames(1);
    }
    EXPECT_TRUE(framesUntil([&] { return GetEventFlagManager()->GetEventFlagValue(11) == 1; }, 20));
    EXPECT_EQ(GetEventFlagManager()->GetEventFlagValue(12), 0);
    ASSERT_TRUE(framesUntil([&] { return play->GetState() == 2; }, 100)) << "the story plays";
    ASSERT_TRUE(framesUntil([&] { return !board->IsDialogOver(); }, 300)) << "its line half a second in";
    EXPECT_FALSE(board->GetCurrent().text.empty());
    EXPECT_EQ(play->GetState(), 2);
    framesUntil([&] { return board->IsBoxReady() && board->IsTextRevealed(); }, 300);
    ogre->GetRenderWindow()->writeContentsToFile("story_movie_line.png");
    key(OIS::KC_RETURN);
    frames(2);
    key(OIS::KC_ESCAPE);   // the movie may be skipped
    ASSERT_TRUE(framesUntil([&] { return play->GetState() != 2; }, 100));

    // The system menu's tip, once.
    frames(5);
    ASSERT_TRUE(tips->GetTips().count(1));
    EXPECT_TRUE(tips->GetTips().at(1).enabled) << "the answer switched it on";
    key(OIS::KC_ESCAPE);
    ASSERT_TRUE(framesUntil([&] { return !board->IsDialogOver(); }, 50)) << "the tip with the menu";
    EXPECT_EQ(tips->GetCurrentTip(), 1);
    EXPECT_EQ(tips->GetTips().at(1).shows, 1);
    framesUntil([&] { return board->IsBoxReady() && board->IsTextRevealed(); }, 300);
    ogre->GetRenderWindow()->writeContentsToFile("story_tip.png");
    key(OIS::KC_RETURN);
    ASSERT_TRUE(framesUntil([&] { return board->IsDialogOver() && tips->IsIdle(); }, 50));
    frames(10);
    EXPECT_TRUE(game->GetSystemWindow()->IsVisible()) << "the menu the player opened stays after its tip";
    key(OIS::KC_ESCAPE);
    ASSERT_TRUE(framesUntil([&] { return !game->GetMainMenuPage()->IsVisible(); }, 50));
    key(OIS::KC_ESCAPE);
    EXPECT_TRUE(framesUntil([&] { return game->GetSystemWindow()->IsVisible(); }, 50)) << "the menu again";
    frames(10);
    EXPECT_TRUE(board->IsDialogOver()) << "the tip has shown its once";
    EXPECT_EQ(tips->GetTips().at(1).shows, 1);
    key(OIS::KC_ESCAPE);
    ASSERT_TRUE(framesUntil([&] { return !game->GetMainMenuPage()->IsVisible(); }, 50));
    frames(5);

    // Into the forest through the village's way there: the cut-scene.
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    int32_t exit = -1, destination = -1;
    for (const int32_t connection : maps->GetCurrentMap()->GetConnections()) {
        const int32_t to = maps->PickDestination(*maps->GetConnection(connection));
        if (to >= 0 && maps->GetConnection(to) && maps->GetConnection(to)->ownerMap == 2) {
            exit = connection;
            destination = to;
        }
    }
    ASSERT_NE(destination, -1) << "the village has a way into the forest";
    GetMapHost().GoToMapConnect(destination, exit);
    ASSERT_TRUE(framesUntil([&] { return maps->GetCurrentMapId() == 2; }, 200));
    ASSERT_TRUE(framesUntil([&] { return play->GetState() == 3; }, 300))
        << "the cut-scene starts; the hero at " << hero->x << "," << hero->y << ", region "
        << scripts->GetIntVariable(1, "g_lastEvent") << ", flag 22 " << GetEventFlagManager()->GetEventFlagValue(22)
        << ", pending " << GetScheduleManager()->GetPending().size() << ", state " << play->GetState()
        << ", menu " << play->IsMenuOpen() << ", halted " << play->IsHalted() << ", clock stopped "
        << play->IsClockStopped() << ", page " << game->GetMainMenuPage()->IsVisible() << ", system "
        << game->GetSystemWindow()->IsVisible();
    CScheduleManager* schedule = GetScheduleManager();
    ASSERT_NE(schedule, nullptr);
    bool spoke = false;
    const bool over = framesUntil(
        [&] {
            if (!board->IsDialogOver() && board->IsBoxReady() && board->IsTextRevealed()) {
                spoke = spoke || !board->GetCurrent().text.empty();
                key(OIS::KC_RETURN);
            }
            return scripts->GetIntVariable(1, "g_scheduleOver") == 1;
        },
        1500);
    ASSERT_TRUE(over) << "\"OnScheduleOver\" in the forest's script";
    EXPECT_TRUE(spoke) << "the hero's line on the way";
    EXPECT_LT(std::abs(hero->x - 360) + std::abs(hero->y - 620), 40) << "the hero walked in";
    frames(2);
    EXPECT_NE(play->GetState(), 3) << "the play state is given back";
    EXPECT_EQ(game->GetGameArea()->GetCamera()->GetFollowRoleId(), hero->GetId());
    frames(20);
    EXPECT_EQ(scripts->GetIntVariable(1, "g_scheduleOver"), 1) << "once";
}
