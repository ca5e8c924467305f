// The 2-D effects in the running sample game, under Xvfb: a hit's damage
// number shown over a wolf of the village and a miss over the hero, as the
// roles show what the attack code reports, the wolf's death with
// its burst, and the scripts' screen effects (a quake, the wide-screen bars,
// the scene colour) started by script commands. Screenshots are read back
// and the pixels that matter counted.
#include <gtest/gtest.h>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "effects/screen/Effect2DManager.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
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
#include "game/windows/IconMessageBoxSubWindow.h"
#include "gui/VyWindowManager.h"
#include "script/LuaScriptManager.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"

namespace {

using Pixel = std::function<bool(const Ogre::ColourValue&)>;

// Pixels of the box around (cx, cy) that the test accepts.
int CountPixels(const Ogre::Image& shot, int32_t cx, int32_t cy, int32_t halfWidth, int32_t halfHeight,
                const Pixel& wanted)
{
    int count = 0;
    for (int32_t y = std::max(0, cy - halfHeight); y <= std::min(767, cy + halfHeight); ++y)
        for (int32_t x = std::max(0, cx - halfWidth); x <= std::min(1023, cx + halfWidth); ++x)
            if (wanted(shot.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0))) ++count;
    return count;
}

bool White(const Ogre::ColourValue& c) { return c.r > 0.92f && c.g > 0.92f && c.b > 0.92f; }
bool Gold(const Ogre::ColourValue& c) { return c.r > 0.75f && c.g > 0.6f && c.b < 0.45f && c.r > c.b + 0.35f; }
bool Grey(const Ogre::ColourValue& c)
{
    return c.r > 0.65f && c.r < 0.85f && std::abs(c.r - c.g) < 0.06f && std::abs(c.g - c.b) < 0.06f;
}
bool Black(const Ogre::ColourValue& c) { return c.r < 0.05f && c.g < 0.05f && c.b < 0.05f; }

} // namespace

TEST(ScreenEffectsRenderTest, AHitsNumberAKillsBurstAndTheScriptsScreenEffectsShowInTheVillage)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under Xvfb";
    setenv("ZOLT_MESSAGEBOX", "stderr", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    TestSupport::OwnDataRoot workingDir;
    CZOLTApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    CGameWindow* game = nullptr;
    ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
    auto frames = [&application](int n) {
        for (int i = 0; i < n; ++i) {
            application.Tick();
            application.RenderFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
    ASSERT_NE(ogre, nullptr);
    auto shoot = [&](const std::string& name) {
        ogre->GetRenderWindow()->writeContentsToFile(name);
        return RenderTest::LoadPng(name);
    };
    CMapManager* maps = GetMapManager();
    ASSERT_NE(maps, nullptr);
    for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
    ASSERT_EQ(maps->GetCurrentMapId(), 1) << "the new game starts in the village";
    CZOLTMap* village = maps->GetCurrentMap();
    CEffect2DManager* effects = GetEffect2DManager();
    ASSERT_NE(effects, nullptr) << "the game area made the manager";
    ASSERT_TRUE(effects->GetEvents().count(100) && effects->GetEvents().count(200)) << "the sample tables were read";

    // The hero on open ground with a wolf of the village beside him.
    CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles->GetMainRole();
    ASSERT_NE(hero, nullptr);
    CEnemyRole* wolf = nullptr;
    for (const auto& entry : roles->GetRoles())
        if (!wolf) wolf = dynamic_cast<CEnemyRole*>(entry.second);
    ASSERT_NE(wolf, nullptr) << "the village's spawn table places wolves";
    CZOLTWalkHelpMap* help = maps->GetCurrentWalkHelp();
    const VyLib::IntPos start = help->FindStandPosition(*hero, VyLib::IntPos(1024, 1024), 40, false);
    hero->SetMapPosition(start);
    wolf->SetMapPosition(help->FindStandPosition(*wolf, VyLib::IntPos(start.x + 220, start.y), 40, true));
    wolf->SetAIPaused(true);
    CGameArea* area = game->GetGameArea();
    area->GetCamera()->SetFollowRole(hero->GetId(), true);
    frames(5);

    // A landed hit on the wolf and a miss on the hero, shown by the roles
    // themselves as the attack code asks them to.
    const Ogre::Image before = shoot("screen_effects_before.png");
    const int32_t hitGroup = wolf->ShowHitResult(5, -1234, 0);
    ASSERT_GE(hitGroup, 0);
    const VyLib::IntPos number = effects->GetNumberGroups().at(hitGroup).anchor;
    const int32_t hx = village->MapXToScreenX(number.x), hy = village->MapYToScreenY(number.y);
    const int whiteBefore = CountPixels(before, hx, hy - 10, 60, 45, White);
    const int32_t missGroup = hero->ShowHitResult(4, 0, 0);
    ASSERT_GE(missGroup, 0);
    const VyLib::IntPos heroHead = effects->GetNumberGroups().at(missGroup).anchor;
    frames(4);
    const Ogre::Image hit = shoot("screen_effects_hit.png");
    const int whiteAfter = CountPixels(hit, hx, hy - 10, 60, 45, White);
    EXPECT_GT(whiteAfter - whiteBefore, 150) << "the damage digits over the wolf at " << hx << "," << hy;
    const int32_t mx = village->MapXToScreenX(heroHead.x), my = village->MapYToScreenY(heroHead.y);
    EXPECT_GT(CountPixels(hit, mx, my - 20, 60, 40, Grey) - CountPixels(before, mx, my - 20, 60, 40, Grey), 60)
        << "the miss over the hero";

    // The wolf dies: its death effects start on it, the burst over its head.
    const VyLib::IntPos foot = wolf->GetPosition();
    const int32_t wx = village->MapXToScreenX(foot.x), wy = village->MapYToScreenY(foot.y - wolf->GetHeight() - 10);
    const int goldBefore = CountPixels(hit, wx, wy, 70, 70, Gold);
    wolf->Die(static_cast<int32_t>(GetGraphicsManager()->GetGameTime()), hero->GetId());
    EXPECT_EQ(effects->GetRoleElements(CEffect2DManager::kFlashList).count(wolf->GetId()), 1u);
    EXPECT_EQ(effects->GetRoleElements(CEffect2DManager::kFadeList).count(wolf->GetId()), 1u);
    frames(2);
    const Ogre::Image kill = shoot("screen_effects_kill.png");
    EXPECT_GT(CountPixels(kill, wx, wy + 10, 70, 70, Gold) - goldBefore, 100) << "the kill's burst";
    // The wolf's picture is new to the records: its notice holds the game
    // until the player closes it (it comes up once the kill is counted).
    CIconMessageBoxSubWindow* box = game->GetIconMessageBox();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 50 && !box->IsVisible(); ++i) frames(1);
    EXPECT_TRUE(box->IsVisible()) << "the new monster's notice";
    // Each notice that follows (a title the kill earned) is closed too.
    for (int i = 0; i < 100 && (box->IsVisible() || GetGameStateController()->IsClockStopped()); ++i) {
        if (box->IsVisible()) box->FireClose();
        frames(1);
    }
    ASSERT_FALSE(GetGameStateController()->IsClockStopped()) << "the notices closed, the game runs";

    // The scripts: the ground quakes, the bars close in, the scene reddens;
    // as in a cut scene, the interface is hidden first.
    game->SetHideUI(false, 0.0f);
    lua_State* lua = GetLuaScriptManager()->GetState(0);
    ASSERT_NE(lua, nullptr);
    ASSERT_EQ(luaL_dostring(lua, "quaked = MyEventExecutor:AddEffect(50, 0, 0)\n"
                                 "MyEventExecutor:SetWidthScreen(0, 10, 10)\n"
                                 "MyEventExecutor:SetRenderColor(0, 255, 140, 140)\n"),
              0)
        << lua_tostring(lua, -1);
    bool shaken = false;
    for (int i = 0; i < 20; ++i) {
        frames(1);
        shaken = shaken || area->GetShakeOffset() != VyLib::IntPos(0, 0);
    }
    EXPECT_TRUE(shaken) << "the quake moves the view";
    int32_t r = 0, g = 0, b = 0;
    game->GetBaseColour(r, g, b);
    EXPECT_EQ(g, 140) << "the scene colour";
    const Ogre::Image bars = shoot("screen_effects_bars.png");
    EXPECT_EQ(CountPixels(bars, 512, 35, 500, 30, Black), 1001 * 61) << "the top bar, a tenth of the height";
    EXPECT_EQ(CountPixels(bars, 312, 768 - 36, 300, 30, Black), 601 * 61) << "the bottom bar, left of the menu";
    EXPECT_LT(CountPixels(bars, 512, 384, 500, 30, Black), 1001 * 61 / 2) << "the middle shows the scene";
    for (int i = 0; i < 70; ++i) frames(1);
    EXPECT_EQ(area->GetShakeOffset(), VyLib::IntPos(0, 0)) << "the quake is over";
}
