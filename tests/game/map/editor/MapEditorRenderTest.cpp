// The map editor in a running game, end to end under an X server of the
// test's own: a new game starts in the village on a copy of the sample data
// root whose settings turn the developer keys on; real X input (xdotool)
// opens the editor with F11 over the village, picks a bigger brush on its
// panel, paints a wall across the hero's straight way to a point, saves the
// grid with S and Enter through the path dialog, reloads it with R and
// closes the editor with F11; then a click on that point walks the hero
// there round the wall's end, and the editor opened half way shows him by
// the wall's end. Screenshots at each step are checked where their pixels
// matter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <OGRE/OgreImage.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/WalkGrid.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/map/editor/InputTextBoxSubWindow.h"
#include "game/map/editor/MapEditorSwitch.h"
#include "game/map/editor/MapEditorWindow.h"
#include "game/map/editor/WGMEditCustomWindow.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "gui/ListBoxSubWindow.h"
#include "gui/VyWindowManager.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"

namespace fs = std::filesystem;

namespace {

using RenderTest::Rgb;

struct Channels {
    int r, g, b;
};

Channels Split(uint32_t rgb)
{
    return {static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff)};
}

// How many pixels of the box are reddened: red well above green and blue.
int RedPixels(const Ogre::Image& shot, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Channels c = Split(Rgb(shot, x, y));
            count += c.r > c.g + 40 && c.r > c.b + 40;
        }
    return count;
}

class Game {
public:
    Game(CZOLTApplication& application, const std::string& display) : m_application(application), m_display(display)
    {
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            m_application.Tick();
            m_application.RenderFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // xdotool on the game's window, then frames for the input to arrive.
    void Do(const std::string& args, int frames = 3)
    {
        EXPECT_EQ(RenderTest::Xdotool(m_display, args), 0) << args;
        Frames(frames);
    }
    void MoveTo(int x, int y, int frames = 2)
    {
        Do("mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y), frames);
    }
    Ogre::Image Shot(const std::string& name)
    {
        Frames(2);
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(m_application.GetEngineAdapter());
        if (!ogre) return Ogre::Image();
        ogre->GetRenderWindow()->writeContentsToFile(name);
        RenderTest::KeepShot(name, "map_editor_" + name);
        return RenderTest::LoadPng(name);
    }

    std::string m_window;

private:
    CZOLTApplication& m_application;
    std::string m_display;
};

} // namespace

TEST(MapEditorRenderTest, AWallPaintedSavedAndReloadedOverTheVillageSendsTheHeroRoundIt)
{
    RenderTest::OwnXServer server;
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.display.empty());
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::ScratchDir dir;
    const fs::path root = TestSupport::MakeLinkedDataRoot(dir);
    {
        std::ofstream settings(root / "GameCFG.vycfg", std::ios::app);
        settings << "[INT]LayoutEditor = 1\n";
    }
    TestSupport::WorkingDir workingDir((root / "bin").string());
    {
        CZOLTApplication application;
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        Game game(application, server.display);
        CGameWindow* screen = nullptr;
        ASSERT_TRUE(SessionTest::EnterNewGame(application, screen));
        CMapManager* maps = GetMapManager();
        ASSERT_NE(maps, nullptr);
        for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) game.Frames(1);
        ASSERT_EQ(maps->GetCurrentMapId(), 1) << "the new game starts in the village";
        CZOLTMap* village = maps->GetCurrentMap();
        CMainRole* hero = GetRoleManager()->GetMainRole();
        ASSERT_NE(hero, nullptr);

        // The hero on open ground with open ground 240 pixels to his right.
        const VyLib::IntPos start = maps->GetCurrentWalkHelp()->FindStandPosition(*hero, {1024, 1000}, 40, false);
        hero->SetMapPosition(start);
        const VyLib::IntPos goal(start.x + 240, start.y);
        ASSERT_TRUE(maps->GetCurrentWalkHelp()->CanWalkStraight(*hero, goal)) << "a straight way before the wall";
        CGameArea* area = screen->GetGameArea();
        area->GetCamera()->SetFollowRole(hero->GetId(), true);
        game.Frames(5);
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        game.m_window = std::to_string(ogre->GetRenderWindowHandle());
        game.Do("windowfocus --sync " + game.m_window);
        const Ogre::Image before = game.Shot("before.png");
        ASSERT_EQ(before.getWidth(), 1024u);

        // F11: the editor over the village.
        game.Do("key F11", 4);
        CMapEditorSwitch* editors = GetMapEditorSwitch();
        ASSERT_TRUE(editors && editors->IsOpen());
        CMapEditorWindow* editor = editors->GetEditorWindow();
        EXPECT_EQ(editor->GetMapId(), 1);
        EXPECT_EQ(editor->GetGridPath(), "village.wgm");
        const Ogre::Image open = game.Shot("open.png");
        // The houses and trees in view are washed red; the open ground is not.
        const CWalkGrid& grid = *village->GetWalkGrid();
        int blockedInView = 0, reddened = 0, openReddened = 0;
        for (int sy = 60; sy < 560; sy += 10)
            for (int sx = 10; sx < 700; sx += 10) {
                const int cx = village->ScreenXToMapX(sx) / 10, cy = village->ScreenYToMapY(sy) / 10;
                const Channels now = Split(Rgb(open, sx, sy)), was = Split(Rgb(before, sx, sy));
                const bool redder = now.r - now.g > was.r - was.g + 30;
                if (!grid.IsWalkable(cx, cy)) {
                    ++blockedInView;
                    reddened += redder;
                } else {
                    openReddened += redder;
                }
            }
        EXPECT_GT(blockedInView, 20) << "blocked cells in view";
        EXPECT_GT(reddened, blockedInView * 9 / 10);
        EXPECT_LT(openReddened, 10);
        const VyLib::IntRect panel = editor->GetBrushPanel()->GetAbsRect();
        EXPECT_TRUE(editor->GetBrushPanel()->IsVisible());
        EXPECT_FALSE(RenderTest::Near(Rgb(open, panel.left + 60, panel.top + 30), Rgb(before, panel.left + 60, panel.top + 30), 8))
            << "the brush panel's board";

        // A square brush of four: the fifth row of the size list.
        CListBoxSubWindow* sizes = editor->GetBrushPanel()->GetSizeList();
        const VyLib::IntRect sizeRect = sizes->GetAbsRect();
        game.MoveTo(sizeRect.left + 12, sizeRect.top + 4 * 20 + 10);
        game.Do("click 1");
        EXPECT_EQ(sizes->GetSelectedData(), 4);

        // The wall: 24 cells long, across the way, a drag from its top end
        // to its bottom end.
        const int32_t wallX = start.x + 120, wallTop = start.y - 120, wallBottom = start.y + 120;
        const int32_t sx = village->MapXToScreenX(wallX);
        const int32_t top = village->MapYToScreenY(wallTop), bottom = village->MapYToScreenY(wallBottom);
        game.MoveTo(sx, top);
        game.Do("mousedown 1");
        for (int32_t y = top; y <= bottom; y += 15) game.MoveTo(sx, y, 1);
        game.MoveTo(sx, bottom);
        game.Do("mouseup 1");
        EXPECT_TRUE(editor->HasUnsavedEdits());
        EXPECT_EQ(editor->GetUndoDepth(), 1u) << "one stroke";
        for (int32_t y = wallTop + 10; y < wallBottom - 10; y += 10)
            EXPECT_FALSE(editor->GetGrid()->IsWalkable(wallX / 10, y / 10)) << y;
        EXPECT_TRUE(village->GetWalkGrid()->IsWalkable(wallX / 10, start.y / 10)) << "not yet the game's";
        game.MoveTo(100, 600);
        const Ogre::Image painted = game.Shot("painted.png");
        EXPECT_GT(RedPixels(painted, sx - 10, top + 10, sx + 10, bottom - 10), (bottom - top - 20) * 20 * 9 / 10)
            << "the wall drawn red";
        EXPECT_LT(RedPixels(painted, sx - 80, top + 10, sx - 50, bottom - 10), 20) << "the ground beside it is not";

        // S asks for the path (the grid's own), Enter saves.
        game.Do("key s", 4);
        CInputTextBoxSubWindow* dialog = editor->GetInputDialog();
        ASSERT_TRUE(dialog->IsVisible());
        EXPECT_EQ(dialog->GetText(), "village.wgm");
        const Ogre::Image asked = game.Shot("asked.png");
        int light = 0;
        for (int y = 360; y < 460; y += 4)
            for (int x = 320; x < 704; x += 4) {
                const Channels c = Split(Rgb(asked, x, y));
                light += c.r > 0xc0 && c.g > 0xc0 && c.b > 0xa0;
            }
        EXPECT_GT(light, 1500) << "the dialog's board";
        game.Do("key Return", 4);
        EXPECT_FALSE(dialog->IsVisible());
        EXPECT_FALSE(editor->HasUnsavedEdits()) << editor->GetStatus();
        ASSERT_TRUE(fs::exists(root / "bin" / "village.wgm"));
        EXPECT_FALSE(fs::exists(root / "bin" / "village.wgm.tmp"));

        // R reloads the saved file into the game; F11 closes the editor.
        game.Do("key r", 4);
        EXPECT_FALSE(village->GetWalkGrid()->IsWalkable(wallX / 10, start.y / 10)) << editor->GetStatus();
        EXPECT_FALSE(maps->GetCurrentWalkHelp()->CanWalkStraight(*hero, goal));
        game.Do("key F11", 4);
        EXPECT_FALSE(editors->IsOpen());

        // A click on the goal: the hero walks round the wall's end.
        const int32_t gx = village->MapXToScreenX(goal.x), gy = village->MapYToScreenY(goal.y);
        game.Do("mousemove --window " + game.m_window + " " + std::to_string(gx) + " " + std::to_string(gy) +
                    " click 1",
                1);
        for (int i = 0; i < 100 && !hero->IsMoving(); ++i) game.Frames(1);
        ASSERT_TRUE(hero->IsMoving()) << "the click reached the hero";
        const CWalkGrid& reloaded = *village->GetWalkGrid();
        int32_t farthest = 0, onWall = 0;
        VyLib::IntPos seen = hero->GetPosition();
        bool looked = false;
        for (int i = 0; i < 1500 && hero->IsMoving(); ++i) {
            game.Frames(1);
            seen = hero->GetPosition();
            farthest = std::max(farthest, std::abs(seen.y - start.y));
            onWall += !reloaded.IsWalkable(seen.x / 10, seen.y / 10);
            if (looked || std::abs(seen.y - start.y) < 110) continue;
            // Half way round: the editor shows the wall and the hero at its end.
            looked = true;
            game.Do("key F11", 2);
            ASSERT_TRUE(editors->IsOpen());
            const Ogre::Image detour = game.Shot("detour.png");
            seen = hero->GetPosition();
            const int32_t wx = village->MapXToScreenX(wallX);
            const int32_t wt = village->MapYToScreenY(wallTop + 20), wb = village->MapYToScreenY(wallBottom - 20);
            EXPECT_GT(RedPixels(detour, wx - 10, wt, wx + 10, wb), (wb - wt) * 20 * 9 / 10) << "the wall";
            const int32_t hx = village->MapXToScreenX(seen.x), hy = village->MapYToScreenY(seen.y);
            int blue = 0;
            for (int32_t y = hy - 100; y <= hy; ++y)
                for (int32_t x = hx - 25; x <= hx + 25; ++x) {
                    const Channels c = Split(Rgb(detour, x, y));
                    blue += c.b > c.g + 38 && c.b > c.r + 38;
                }
            EXPECT_GT(blue, 200) << "the hero at " << hx << "," << hy << ", off the wall's span";
            EXPECT_TRUE(hy < village->MapYToScreenY(wallTop) + 15 || hy > village->MapYToScreenY(wallBottom) - 15)
                << "by the wall's end, not across it";
            game.Do("key F11", 2);
        }
        EXPECT_TRUE(looked);
        EXPECT_FALSE(hero->IsMoving());
        EXPECT_EQ(onWall, 0) << "never on a blocked cell";
        EXPECT_GE(farthest, 120) << "round the end of the wall";
        EXPECT_LE(std::abs(seen.x - goal.x) + std::abs(seen.y - goal.y), 16) << seen.x << "," << seen.y;
        const Ogre::Image arrived = game.Shot("arrived.png");
        // The sample hero is blue on the green village, at his feet's place.
        const int32_t fx = village->MapXToScreenX(seen.x), fy = village->MapYToScreenY(seen.y);
        int heroPixels = 0;
        for (int32_t y = fy - 110; y <= fy + 10; ++y)
            for (int32_t x = fx - 30; x <= fx + 30; ++x) {
                const Channels c = Split(Rgb(arrived, x, y));
                heroPixels += c.b > c.g + 38 && c.b > c.r + 38;
            }
        EXPECT_GT(heroPixels, 200) << "the hero beyond the wall at " << fx << "," << fy;
    }
}
