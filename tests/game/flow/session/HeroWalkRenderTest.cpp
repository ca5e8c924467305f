// A running game on the sample data, driven by real X input: a new game
// starts in the village, xdotool clicks the ground, and the hero walks there
// through the program's whole path (OIS, the window manager, the game
// window, the game area's click step, the hero's walk), with the click
// marker drawn at his goal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "gui/VyWindowManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::OwnXServer;
using RenderTest::Xdotool;

} // namespace

TEST(HeroWalkRenderTest, AClickOnTheVillageGroundWalksTheHeroThereUnderTheClickMarker)
{
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.display.empty());
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    {
        CZOLTApplication application;
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        CGameWindow* game = nullptr;
        ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
        auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
        CMapManager* maps = GetMapManager();
        ASSERT_NE(maps, nullptr);
        for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
        ASSERT_EQ(maps->GetCurrentMapId(), 1) << "the new game starts in the village";
        CZOLTMap* village = maps->GetCurrentMap();
        CMainRole* hero = GetRoleManager()->GetMainRole();
        ASSERT_NE(hero, nullptr) << "the data load makes the hero";
        const VyLib::IntPos start =
            maps->GetCurrentWalkHelp()->FindStandPosition(*hero, VyLib::IntPos(1024, 1024), 40, false);
        hero->SetMapPosition(start);
        CGameArea* area = game->GetGameArea();
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        frames(5);
        ASSERT_FALSE(area->IsInputBlocked());

        // The goal: free ground 240 pixels to the right of the hero.
        const VyLib::IntPos wanted(start.x + 240, start.y + 60);
        const VyLib::IntPos goal = maps->GetCurrentWalkHelp()->FindStandPosition(*hero, wanted, 40, false);
        const int32_t sx = village->MapXToScreenX(goal.x);
        const int32_t sy = village->MapYToScreenY(goal.y);
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        const std::string window = std::to_string(ogre->GetRenderWindowHandle());
        ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);
        ASSERT_EQ(Xdotool(server.display, "mousemove --window " + window + " " + std::to_string(sx) + " " +
                                              std::to_string(sy) + " click 1"),
                  0);
        for (int i = 0; i < 100 && !hero->IsMoving(); ++i) frames(1);
        ASSERT_TRUE(hero->IsMoving()) << "the click reached the hero";
        // The pointer's position reaches the game within a few pixels.
        const VyLib::IntPos marker = area->GetMarkerPosition();
        EXPECT_LE(std::abs(marker.x - goal.x) + std::abs(marker.y - goal.y), 16) << marker.x << "," << marker.y;
        EXPECT_FALSE(area->IsMouseHeld()) << "the click's release let the button go";
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("hero_walk_marker.png");
        for (int i = 0; i < 400 && hero->IsMoving(); ++i) frames(1);
        EXPECT_FALSE(hero->IsMoving());
        const VyLib::IntPos at = hero->GetPosition();
        EXPECT_LE(std::abs(at.x - marker.x) + std::abs(at.y - marker.y), 4) << at.x << "," << at.y;
        frames(2);
        ogre->GetRenderWindow()->writeContentsToFile("hero_walk_arrived.png");
        const int32_t footX = village->MapXToScreenX(at.x);
        const int32_t footY = village->MapYToScreenY(at.y);

        // While he walks, the marker's ring (red first, a hole in its middle)
        // lies on the goal.
        const Ogre::Image shot = RenderTest::LoadPng("hero_walk_marker.png");
        int ringPixels = 0;
        for (int32_t y = sy - 20; y <= sy + 20; ++y)
            for (int32_t x = sx - 30; x <= sx + 30; ++x) {
                const Ogre::ColourValue c = shot.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
                if (c.r > 0.85f && c.b < 0.4f) ++ringPixels;
            }
        EXPECT_GT(ringPixels, 30) << "the click marker";

        // Where he stands, the 3-D scene shows him (the sample hero is blue
        // on the green village): the scene follows the view.
        const Ogre::Image arrived = RenderTest::LoadPng("hero_walk_arrived.png");
        int heroPixels = 0;
        for (int32_t y = footY - 110; y <= footY + 10; ++y)
            for (int32_t x = footX - 30; x <= footX + 30; ++x) {
                const Ogre::ColourValue c =
                    arrived.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
                if (c.b > c.g + 0.15f && c.b > c.r + 0.15f) ++heroPixels;
            }
        EXPECT_GT(heroPixels, 200) << "the hero at " << footX << "," << footY;
    }
}
