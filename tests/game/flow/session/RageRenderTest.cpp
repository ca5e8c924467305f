// Rage in the running sample game, driven by real X input: the hero cuts a
// village wolf with clicks (each cut fills some of the MOR gauge), the gauge
// is topped up to full, V starts rage: the flash shows while the game clock
// stands, then the time bar counts down while the game runs at the sample's
// raging speed, and rage ends by itself with the speed back to normal. The
// steps of the global script and the display's states go to the test's
// output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "effects/screen/Effect2DHost.h"
#include "effects/screen/RageDisplay.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/RageController.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::OwnXServer;
using RenderTest::Xdotool;

Ogre::ColourValue At(const Ogre::Image& image, int32_t x, int32_t y)
{
    return image.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
}

std::string Describe(const Ogre::ColourValue& c)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
    return text;
}

} // namespace

TEST(RageRenderTest, AFullGaugeAndVStartRageItsFlashAndTimeBarShowTheGameSlowsAndRageEndsOnTime)
{
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    CZOLTApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    CGameWindow* game = nullptr;
    ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
    auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
    CMapManager* maps = GetMapManager();
    for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
    ASSERT_EQ(maps->GetCurrentMapId(), 1) << "the new game starts in the village";
    CZOLTMap* village = maps->GetCurrentMap();
    CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles->GetMainRole();
    ASSERT_NE(hero, nullptr);
    CActionRole* wolf = nullptr;
    for (int i = 0; i < 50 && !wolf; ++i) {
        for (const auto& entry : roles->GetRoles())
            if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == 101) wolf = entry.second;
        if (!wolf) frames(1);
    }
    ASSERT_NE(wolf, nullptr) << "the village's wolves";
    const VyLib::IntPos wolfAt = wolf->GetPosition();
    hero->SetMapPosition(
        maps->GetCurrentWalkHelp()->FindStandPosition(*hero, VyLib::IntPos(wolfAt.x - 160, wolfAt.y), 40, false));
    CGameArea* area = game->GetGameArea();
    area->GetCamera()->SetFollowRole(hero->GetId(), true);
    frames(5);

    const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
    ASSERT_NE(ogre, nullptr);
    const std::string window = std::to_string(ogre->GetRenderWindowHandle());
    ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);

    // The fight: clicks in rhythm on the wolf until the gauge has filled
    // some way or the wolf is down.
    EXPECT_EQ(hero->GetMOR(), 0);
    auto* fighter = dynamic_cast<CCombatRole*>(wolf);
    ASSERT_NE(fighter, nullptr);
    for (int i = 0; i < 1500 && hero->GetMOR() < 20 && !fighter->IsDead(); ++i) {
        if (i % 12 == 0) {
            const VyLib::IntRect* body = wolf->GetRect();
            ASSERT_EQ(Xdotool(server.display, "mousemove --window " + window + " " +
                                                  std::to_string(village->MapXToScreenX((body->left + body->right) / 2)) +
                                                  " " +
                                                  std::to_string(village->MapYToScreenY((body->top + body->bottom) / 2))),
                      0);
            ASSERT_EQ(Xdotool(server.display, "click 1"), 0);
        }
        frames(1);
    }
    EXPECT_GE(hero->GetMOR(), 10) << "the cuts fill the gauge";
    // A wolf that fell is announced, with its spirit: the notices hold the
    // game until they are closed.
    SessionTest::CloseNotices(application, *game, 20, 40);
    // The fight is over: the hero stops cutting and the pack holds still (a
    // cut or a bite after rage would put some MOR back into the gauge that
    // rage has emptied).
    hero->ForceStop(true);
    for (const auto& entry : roles->GetRoles())
        if (entry.second->GetRoleKind() == kRoleEnemy) {
            entry.second->SetAIPaused(true);
            entry.second->StopIfMoving();
        }
    // A full gauge without a long fight.
    hero->SetMOR(100);
    frames(2);

    CGraphicsManager* graphics = GetGraphicsManager();
    const int32_t normalSpeed = graphics->GetTimeScale();
    CRageDisplay& display = area->GetRageController()->GetDisplay();
    std::string states;
    int32_t lastState = -1;
    const uint32_t realStart = graphics->GetRealTime();
    auto noteState = [&] {
        if (display.GetState() == lastState) return;
        lastState = display.GetState();
        states += "state " + std::to_string(lastState) + " at " + std::to_string(graphics->GetRealTime() - realStart) +
                  " ms real, game time " + std::to_string(graphics->GetGameTime()) + "\n";
    };
    ASSERT_EQ(Xdotool(server.display, "key v"), 0);
    for (int i = 0; i < 100 && !display.IsActive(); ++i) frames(1);
    ASSERT_TRUE(display.IsActive()) << "V started rage";
    EXPECT_TRUE(hero->IsRaging());
    noteState();
    EXPECT_EQ(display.GetState(), CRageDisplay::kStartShow);
    EXPECT_EQ(graphics->GetTimeScale(), 0) << "the game stands during the flash";

    // The flash: its white-hot core at the middle of the screen, fire around.
    const VyLib::IntPos screen = GetEffect2DHost().GetScreenSize();
    frames(8);
    noteState();
    ASSERT_EQ(display.GetState(), CRageDisplay::kStartShow);
    ogre->GetRenderWindow()->writeContentsToFile("rage_flash.png");
    const Ogre::Image flash = RenderTest::LoadPng("rage_flash.png");
    // Over a grid round the middle, as the numbers of the fight's last hits
    // may stand on a point or two of it.
    int white = 0;
    for (int32_t dy = -8; dy <= 8; dy += 8)
        for (int32_t dx = -40; dx <= 40; dx += 10) {
            const Ogre::ColourValue c = At(flash, screen.x / 2 + dx, screen.y / 2 + dy);
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    EXPECT_GE(white, 14) << "white core at " << white << " of 27 points, middle "
                         << Describe(At(flash, screen.x / 2, screen.y / 2));
    const Ogre::ColourValue fire = At(flash, screen.x / 2 + 150, screen.y / 2);
    EXPECT_TRUE(fire.r > 0.9f && fire.b < 0.35f) << "fire " << Describe(fire);

    // The count-down: the bar under the middle, full at first.
    for (int i = 0; i < 400 && display.GetState() == CRageDisplay::kStartShow; ++i) {
        frames(1);
        noteState();
    }
    ASSERT_EQ(display.GetState(), CRageDisplay::kCountDown);
    EXPECT_EQ(graphics->GetTimeScale(), normalSpeed * 60 / 100) << "the sample's raging speed";
    frames(3);
    ogre->GetRenderWindow()->writeContentsToFile("rage_bar_full.png");
    const int32_t barLeft = (screen.x - 408) / 2, barTop = screen.y * 4 / 5;
    const Ogre::Image full = RenderTest::LoadPng("rage_bar_full.png");
    for (const int32_t x : {barLeft + 10, barLeft + 390}) {
        const Ogre::ColourValue c = At(full, x, barTop + 10);
        EXPECT_TRUE(c.r > 0.9f && c.g < 0.75f && c.b < 0.3f) << "the bar at " << x << " " << Describe(c);
    }
    const Ogre::ColourValue frame = At(full, (screen.x - 420) / 2, barTop + 14);
    EXPECT_TRUE(frame.r > 0.8f && frame.g > 0.65f && frame.b < 0.5f) << "the gold frame " << Describe(frame);

    // Half way the right end shows the empty trough.
    const uint32_t countDownEnd = display.GetGameDeadline();
    for (int i = 0; i < 2000 && static_cast<uint32_t>(graphics->GetGameTime()) + 4000 < countDownEnd; ++i) frames(1);
    ogre->GetRenderWindow()->writeContentsToFile("rage_bar_half.png");
    const Ogre::Image half = RenderTest::LoadPng("rage_bar_half.png");
    const Ogre::ColourValue left = At(half, barLeft + 10, barTop + 10);
    const Ogre::ColourValue right = At(half, barLeft + 390, barTop + 10);
    EXPECT_TRUE(left.r > 0.9f && left.b < 0.3f) << "still full at the left " << Describe(left);
    EXPECT_TRUE(right.r < 0.4f && right.g < 0.2f) << "emptied at the right " << Describe(right);

    // Rage runs out by itself.
    for (int i = 0; i < 3000 && display.IsActive(); ++i) {
        frames(1);
        noteState();
    }
    EXPECT_FALSE(display.IsActive());
    EXPECT_FALSE(hero->IsRaging());
    EXPECT_EQ(hero->GetMOR(), 0);
    EXPECT_EQ(graphics->GetTimeScale(), normalSpeed) << "the speed before rage is back";
    const std::string steps = ScriptTest::GlobalText(GetLuaScriptManager()->GetState(0), "g_rageSteps");
    std::printf("%s%s\n", states.c_str(), steps.c_str());
    EXPECT_EQ(steps, "StartRage 60;RageStartShow;RageCountDown;RageSelectOver;RageEndShow;")
        << "a rage that runs out closes through its end show, not \"EndRage\"";
    EXPECT_NE(states.find("state 3"), std::string::npos);
    EXPECT_NE(states.find("state 5"), std::string::npos);
    EXPECT_NE(states.find("state 0"), std::string::npos);
}
