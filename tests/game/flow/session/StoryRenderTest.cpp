// The sample game's story in a running game: the village's elder talks
// over two pages and asks a question in a bubble with his portrait; the
// answer to hear the story plays the village's movie with its timed line;
// the system menu's tip, switched on by the answer, shows the first time the
// menu opens and never again; two shops in a row give the interface back as
// it was before the first; entering the forest shows its banner (a one-shot
// script's story animation) and plays its cut-scene (the camera looks ahead
// and closes in, the alpha wolf howls under a gold burst and holds still,
// the hero walks in, turns to it and speaks in a glow, a wait) to
// "OnScheduleOver", after which the camera is the hero's again and the
// fight goes on.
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

#include "effects/screen/Effect2DManager.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/graphics/KeyFrameAnim.h"
#include "engine/math/GameMath.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/trade/GameShopWindow.h"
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
#include "script/ScriptSlot.h"
#include "script/StoryHost.h"
#include "script/TipsManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

using RenderTest::CountNear;

namespace {

// The forest's alpha wolf, its howl (action) and the howl's burst (2-D
// effect).
constexpr int32_t kAlphaWolf = 105, kHowlAction = 4, kHowlEffect = 55;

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
        frames(1);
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
    // A tip on the battle map holds the keys for its first second.
    const CGraphicsManager* graphics = GetGraphicsManager();
    ASSERT_TRUE(framesUntil([&] { return graphics->GetRealTime() > board->GetInputLockUntil(); }, 300));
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

    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);

    // Two shops one after the other while the interface is hidden: each
    // shows it, and closing the second hides it again, as it was before the
    // first. The shop counts as shown for the story's host meanwhile.
    hero->AddExp(hero->GetLevelUpEXP());   // shop 1 serves from level 1
    ASSERT_GE(hero->GetLevel(), 1);
    game->SetHideUI(false, 0.0f);
    ASSERT_TRUE(game->EnterShop(2));
    frames(25);
    EXPECT_TRUE(game->IsUIShown()) << "a shop shows the interface";
    EXPECT_TRUE(GetStoryHost().IsShopVisible());
    ASSERT_TRUE(game->EnterShop(1));
    frames(25);
    EXPECT_EQ(game->GetShopWindow()->GetShopCode(), 1);
    EXPECT_TRUE(game->GetShopWindow()->IsVisible());
    game->GetShopWindow()->Close();
    frames(25);
    EXPECT_FALSE(game->GetShopWindow()->IsVisible());
    EXPECT_FALSE(GetStoryHost().IsShopVisible());
    EXPECT_FALSE(game->IsUIShown()) << "the interface is hidden again, as before the first shop";
    game->SetHideUI(true, 0.0f);
    frames(5);

    // Into the forest through the village's way there: the cut-scene.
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

    // First the banner: a one-shot script queues the opening animation as a
    // story, over a black screen, and its slot is free again at once.
    ASSERT_TRUE(framesUntil([&] { return play->GetState() == 2; }, 100)) << "the banner plays as a story";
    EXPECT_FALSE(scripts->HasScript(ScriptSlot::kFirstOneShot));
    const std::shared_ptr<CKeyFrameAnim> banner = GetGraphicsManager()->GetAnimation("../Image/Opening.xml");
    ASSERT_EQ(banner->GetTracks().size(), 2u);
    // Faded in, the star on its way across (from x 392 to 612).
    ASSERT_TRUE(framesUntil(
        [&] {
            return banner->GetState() == CKeyFrameAnim::kPlaying && banner->GetTracks()[0]->GetCurrent().alpha > 230 &&
                   banner->GetTracks()[1]->GetCurrent().x > 480;
        },
        300))
        << "the banner fades in";
    ogre->GetRenderWindow()->writeContentsToFile("story_forest_banner.png");
    const VyLib::IntRect bannerRect(412, 364, 612, 404);
    EXPECT_GT(CountNear(RenderTest::LoadPng("story_forest_banner.png"), bannerRect, 0x402060, 24),
              bannerRect.Width() * bannerRect.Height() / 3)
        << "the banner's purple";
    ASSERT_TRUE(framesUntil([&] { return play->GetState() != 2; }, 400)) << "the banner ends";

    ASSERT_TRUE(framesUntil([&] { return play->GetState() == 3; }, 300))
        << "the cut-scene starts; the hero at " << hero->x << "," << hero->y << ", region "
        << scripts->GetIntVariable(1, "g_lastEvent") << ", flag 22 " << GetEventFlagManager()->GetEventFlagValue(22)
        << ", pending " << GetScheduleManager()->GetPending().size() << ", state " << play->GetState()
        << ", menu " << play->IsMenuOpen() << ", halted " << play->IsHalted() << ", clock stopped "
        << play->IsClockStopped() << ", page " << game->GetMainMenuPage()->IsVisible() << ", system "
        << game->GetSystemWindow()->IsVisible();
    CScheduleManager* schedule = GetScheduleManager();
    ASSERT_NE(schedule, nullptr);
    const CActionRole* alpha = GetRoleManager()->FindRoleByCode(kAlphaWolf);
    ASSERT_NE(alpha, nullptr);
    CEffect2DManager* effects = GetEffect2DManager();
    ASSERT_NE(effects, nullptr);

    // The alpha wolf howls under a gold burst while the camera closes in.
    const auto howling = [&] {
        for (const auto& element : effects->GetRunningElements())
            if (element.second.eventId == kHowlEffect && element.second.state == kEffectRunning) return true;
        return false;
    };
    ASSERT_TRUE(framesUntil(howling, 600)) << "the howl's burst";
    EXPECT_EQ(alpha->GetCurrentAction(), kHowlAction) << "the wolf howls";
    frames(15);
    EXPECT_GT(game->GetZoomValue(), 1.05f) << "the camera closes in";
    ogre->GetRenderWindow()->writeContentsToFile("story_forest_howl.png");
    VyLib::IntPos wolfOnScreen;
    ASSERT_TRUE(GetStoryHost().MapToScreen(alpha->GetPosition(), wolfOnScreen));
    const VyLib::IntRect aroundWolf(wolfOnScreen.x - 120, wolfOnScreen.y - 160, wolfOnScreen.x + 120,
                                    wolfOnScreen.y + 60);
    EXPECT_GT(CountNear(RenderTest::LoadPng("story_forest_howl.png"), aroundWolf, 0xf0d020, 40), 150)
        << "the burst's gold over the wolf at " << wolfOnScreen.x << "," << wolfOnScreen.y;

    // The hero walks in, turns to the wolf and speaks, glowing.
    bool spoke = false, facedTheWolf = false, glowed = false;
    float facing = 0.0f, toTheWolf = 0.0f;
    const bool over = framesUntil(
        [&] {
            if (!board->IsDialogOver() && board->IsBoxReady() && !spoke) {
                spoke = !board->GetCurrent().text.empty();
                facing = hero->GetFacing();
                toTheWolf = AngleBetweenPoints(alpha->GetPosition(), hero->GetPosition());
                facedTheWolf = std::fabs(AngleDifference(facing, toTheWolf)) < 0.15f;
                frames(5);
                glowed = effects->GetRoleElements(CEffect2DManager::kFlashList).count(hero->GetId()) != 0;
                ogre->GetRenderWindow()->writeContentsToFile("story_forest_line.png");
            }
            if (!board->IsDialogOver() && board->IsBoxReady() && board->IsTextRevealed()) key(OIS::KC_RETURN);
            return scripts->GetIntVariable(1, "g_scheduleOver") == 1;
        },
        1500);
    ASSERT_TRUE(over) << "\"OnScheduleOver\" in the forest's script";
    EXPECT_TRUE(spoke) << "the hero's line on the way";
    EXPECT_TRUE(facedTheWolf) << "the hero faces " << facing << ", the wolf lies at " << toTheWolf;
    EXPECT_TRUE(glowed) << "the line's glow on the hero";
    VyLib::IntPos heroOnScreen;
    ASSERT_TRUE(GetStoryHost().MapToScreen(hero->GetPosition(), heroOnScreen));
    const VyLib::IntRect aroundHero(heroOnScreen.x - 40, heroOnScreen.y - 110, heroOnScreen.x + 40, heroOnScreen.y + 10);
    EXPECT_GT(CountNear(RenderTest::LoadPng("story_forest_line.png"), aroundHero, 0xf0e040, 60), 200)
        << "the hero, gold with the glow, at " << heroOnScreen.x << "," << heroOnScreen.y;
    EXPECT_LT(std::abs(hero->x - 360) + std::abs(hero->y - 620), 40) << "the hero walked in";
    frames(2);
    EXPECT_NE(play->GetState(), 3) << "the play state is given back";
    EXPECT_EQ(game->GetGameArea()->GetCamera()->GetFollowRoleId(), hero->GetId());
    EXPECT_FLOAT_EQ(game->GetZoomValue(), 1.0f) << "the camera's zoom is back";
    EXPECT_FALSE(CCombatDirector::GetSingleton().IsPaused()) << "the fight goes on";
    frames(20);
    EXPECT_EQ(scripts->GetIntVariable(1, "g_scheduleOver"), 1) << "once";
}
