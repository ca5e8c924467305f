// The program from its first frame, end to end: the real executable on an X
// server of the test's own, driven by xdotool, on a copy of the sample data
// root whose settings it may write. First run: the intro is clicked away,
// the title shows, the options open, the music volume is set on its bar,
// the options close and the exit button ends the program, which writes the
// settings. Second run: the setting is back, a new game is chosen with a
// difficulty, the loading screen runs and the game enters the village with
// the hero in the middle of the view and the connection marker over the
// gate beside him; a wolf under the mouse shows its
// health bar; a click walks the hero through the west gate into the forest,
// whose cut-scene's line Return moves on; there the alpha wolf waits and
// shows its health bar under the pointer.
// Another run kills a village wolf by clicks, sees its collection notice,
// leaves through the system menu and finds the wolf turning in the title's
// collection.
// Print Screen takes a shot at each step; pixels and the log's order are
// checked.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>
#include <OGRE/OgreLogManager.h>
#include <OGRE/OgreRoot.h>

#include "tests/game/flow/ProgramProcess.h"
#include "tests/game/flow/ProgramScreens.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

using RenderTest::Near;
using RenderTest::OwnXServer;
using RenderTest::Rgb;
using namespace FrontEndTest;

class FrontEndRenderTest : public ProgramRunTest {
protected:
    FrontEndRenderTest() : ProgramRunTest("front_end_ogre.log") {}
};

TEST_F(FrontEndRenderTest, TitleOptionsKeptAcrossARestartAndANewGameReachesTheVillage)
{

    int setVolume = -1;
    {
        Program program(root / "bin", server.display);
        ASSERT_TRUE(ReachTitleMenu(program));

        const Ogre::Image title = program.Shot("title.png");
        ASSERT_EQ(title.getWidth(), 1024u) << "no screenshot";
        // The sun (a falling leaf may cover a point or two), and leaves in
        // the sky, where the picture itself has no yellow or orange.
        int sun = 0;
        for (int dx : {-40, -20, 0, 20, 40}) sun += Near(Rgb(title, 780 + dx, 300), 0xf0d070);
        EXPECT_GE(sun, 3) << "the sun";
        int leafPixels = 0;
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 1024; ++x) {
                const uint32_t c = Rgb(title, x, y);
                leafPixels += (c >> 16) > 0xa0 && ((c >> 8) & 0xff) > 0x60;
            }
        EXPECT_GT(leafPixels, 30) << "falling leaves";
        EXPECT_TRUE(Near(Rgb(title, 452 + 80, 420 + 4), 0x3060a0)) << std::hex << Rgb(title, 532, 424)
                                                                    << " the start button";

        program.Click(kButtonX, kOptionsY);
        ASSERT_TRUE(program.WaitForLog("Title: options opened"));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const Ogre::Image options = program.Shot("options.png");
        ASSERT_EQ(options.getWidth(), 1024u) << "no screenshot";
        EXPECT_TRUE(Near(Rgb(options, kOptionsLeft + 20, kOptionsTop + 380), 0x382418))
            << std::hex << Rgb(options, kOptionsLeft + 20, kOptionsTop + 380) << " the options board";
        EXPECT_FALSE(Near(Rgb(options, 532, 424), 0x3060a0)) << "the menu hides under the options";
        // Each group's chosen value stands out brightest in a gold frame
        // (windowed, shadows off), the others show the plain face.
        const int rowDisplay = kOptionsTop + 50, rowShadows = kOptionsTop + 82, full = kOptionsLeft + 150,
                  windowed = kOptionsLeft + 230;
        EXPECT_TRUE(Near(Rgb(options, windowed + 4, rowDisplay + 20), 0xf8e0a8, 12))
            << std::hex << Rgb(options, windowed + 4, rowDisplay + 20) << " the chosen value";
        EXPECT_TRUE(Near(Rgb(options, windowed, rowDisplay + 12), 0xf0c060, 12)) << "its gold frame";
        EXPECT_TRUE(Near(Rgb(options, full + 4, rowDisplay + 20), 0xc0a070, 12))
            << std::hex << Rgb(options, full + 4, rowDisplay + 20) << " the other value";
        // A button's label lies inside it, centred, clear of its bottom edge:
        // its black ink (darker than the board around) within the button.
        for (const int left : {full, windowed}) {
            for (const int top : {rowDisplay, rowShadows}) {
                int highest = 1 << 20, lowest = -1;
                for (int y = top - 6; y < top + 30; ++y)
                    for (int x = left + 3; x < left + 69; ++x)
                        if (Near(Rgb(options, x, y), 0x000000, 24)) highest = std::min(highest, y), lowest = std::max(lowest, y);
                ASSERT_GE(lowest, 0) << "no label at " << left << "," << top;
                EXPECT_GE(highest, top + 2) << "at " << left << "," << top;
                EXPECT_LE(lowest, top + 21) << "at " << left << "," << top;
                EXPECT_NEAR((highest + lowest) / 2.0, top + 12, 3.5) << "at " << left << "," << top;
            }
        }

        // The music bar (200 by 12 at 190, 344 in the window) takes a press
        // where it is drawn: on its top row, not one row above it.
        const auto volumeLines = [&program] {
            const std::string log = program.Log();
            size_t n = 0;
            for (size_t at = log.find("Options: music volume "); at != std::string::npos;
                 at = log.find("Options: music volume ", at + 1))
                ++n;
            return n;
        };
        program.Click(kOptionsLeft + 190 + 20, kOptionsTop + 344 - 1);
        EXPECT_EQ(volumeLines(), 0u) << "a press above the bar";
        program.Click(kOptionsLeft + 190 + 20, kOptionsTop + 344);
        EXPECT_TRUE(program.WaitForLog("Options: music volume 1")) << "a press on the bar's top row";
        program.Click(kOptionsLeft + 190 + 20, kOptionsTop + 344 + 12);
        EXPECT_EQ(volumeLines(), 1u) << "a press below the bar";
        // Half way along the bar.
        program.Click(kOptionsLeft + 190 + 100, kOptionsTop + 344 + 6);
        for (int i = 0; i < 100 && volumeLines() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(volumeLines(), 2u);
        const std::string afterVolume = program.Log();
        setVolume = std::atoi(afterVolume.c_str() + afterVolume.rfind("Options: music volume ") + 22);
        EXPECT_NEAR(setVolume, 50, 8);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Ogre::Image volume = program.Shot("music_volume.png");
        ASSERT_EQ(volume.getWidth(), 1024u) << "no screenshot";
        const int barY = kOptionsTop + 344 + 6;
        EXPECT_TRUE(Near(Rgb(volume, kOptionsLeft + 190 + 60, barY), 0x40c0f0))
            << std::hex << Rgb(volume, kOptionsLeft + 190 + 60, barY) << " the filled part";
        EXPECT_FALSE(Near(Rgb(volume, kOptionsLeft + 190 + 160, barY), 0x40c0f0)) << "the empty part";

        program.Xdotool("key Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const Ogre::Image closed = program.Shot("options_closed.png");
        ASSERT_EQ(closed.getWidth(), 1024u) << "no screenshot";
        EXPECT_TRUE(Near(Rgb(closed, 452 + 80, 420 + 4), 0x3060a0)) << "the menu is back";

        program.Click(kButtonX, kExitY);
        EXPECT_TRUE(program.WaitForExit(20));
        const std::string log = program.Log();
        const size_t warning = Find(log, "Title: warning movie"), menu = Find(log, "Title: main menu"),
                     opened = Find(log, "Title: options opened"), music = Find(log, "Options: music volume "),
                     exit = Find(log, "Title: exit");
        EXPECT_LT(warning, menu);
        EXPECT_LT(menu, opened);
        EXPECT_LT(opened, music);
        EXPECT_LT(music, exit);
    }
    const std::string settings = TestSupport::ReadFileBytes((root / "GameCFG.vycfg").string());
    EXPECT_NE(settings.find("[INT]MusicVolume = " + std::to_string(setVolume)), std::string::npos) << settings;

    {
        Program program(root / "bin", server.display);
        ASSERT_TRUE(ReachTitleMenu(program));
        program.Click(kButtonX, kStartY);
        ASSERT_TRUE(program.WaitForLog("Title: difficulty choice"));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const Ogre::Image choice = program.Shot("difficulty.png");
        ASSERT_EQ(choice.getWidth(), 1024u) << "no screenshot";
        EXPECT_TRUE(Near(Rgb(choice, 532, 364), 0x40a0a0)) << std::hex << Rgb(choice, 532, 364) << " easy";
        EXPECT_FALSE(Near(Rgb(choice, 532, 364 + 3 * 48), 0xc04080)) << "expert is locked";
        program.Click(kButtonX, kEasyY);
        // The loading screen hands over to the game at once, so its picture
        // is not held still for a shot here: the log shows its steps.
        // The global script's game start asks for the village; its script
        // logs the arrival.
        ASSERT_TRUE(program.WaitForLog("LuaLog: entered the village")) << program.Log();
        // The intro story opens the new game over the village; Escape skips it.
        ASSERT_TRUE(program.WaitForLog("LuaLog: the intro story begins")) << program.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const Ogre::Image intro = program.Shot("intro_story.png");
        ASSERT_EQ(intro.getWidth(), 1024u) << "no screenshot";
        // The movie's night-blue sky fills the screen; its line stands in the
        // pale dialog box near the bottom.
        int sky = 0, box = 0;
        for (int x = 100; x < 924; x += 8) {
            const uint32_t above = Rgb(intro, x, 120), below = Rgb(intro, x, 660);
            sky += (above & 0xff) > 120 && (above >> 16) < 90;
            box += (below >> 16) > 200 && ((below >> 8) & 0xff) > 190 && (below & 0xff) > 150;
        }
        EXPECT_GT(sky, 90) << "the movie's sky";
        EXPECT_GT(box, 70) << "the intro's line";
        ASSERT_TRUE(SkipIntroStory(program));
        const Ogre::Image village = program.Shot("village.png");
        ASSERT_EQ(village.getWidth(), 1024u) << "no screenshot";
        // The village's open ground is green 150 (+-3) under a gradient whose
        // red grows to the right (about 1 for 26 map pixels); its roofs are
        // red-brown. Over a grid of probes most pixels are one of the two,
        // and the ground on the right is redder than on the left.
        int probes = 0, ground = 0, roof = 0;
        long redLeft = 0, redRight = 0;
        int left = 0, right = 0;
        for (int y = 16; y < 768; y += 32) {
            for (int x = 16; x < 1024; x += 32) {
                ++probes;
                const uint32_t c = Rgb(village, x, y);
                const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xff),
                          b = static_cast<int>(c & 0xff);
                if (g >= 144 && g <= 156 && r >= 34 && r <= 206 && b >= 14 && b <= 166) {
                    ++ground;
                    if (x < 512) {
                        redLeft += r;
                        ++left;
                    } else {
                        redRight += r;
                        ++right;
                    }
                } else if (r >= 110 && r <= 165 && g >= 40 && g <= 70 && b >= 20 && b <= 50) {
                    ++roof;
                }
            }
        }
        EXPECT_GT((ground + roof) * 10, probes * 7) << ground << " ground and " << roof << " roof of " << probes;
        EXPECT_GT(ground * 2, probes) << "mostly open ground";
        ASSERT_GT(left, 0);
        ASSERT_GT(right, 0);
        // 512 screen pixels apart: about 20 red units.
        EXPECT_GT(redRight / right - redLeft / left, 10) << redLeft / left << " left, " << redRight / right << " right";
        // The hero (a blue figure) stands where the new game put him, in the
        // middle of the view the camera holds on him; the map has no blue.
        int heroPixels = 0;
        for (int y = 240; y < 420; ++y)
            for (int x = 440; x < 584; ++x) {
                const uint32_t c = Rgb(village, x, y);
                const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xff),
                          b = static_cast<int>(c & 0xff);
                heroPixels += b > 90 && b > r + 40 && b > g + 20;
            }
        EXPECT_GT(heroPixels, 150) << "the hero in the middle of the screen";
        // The west gate beside the start (its trigger centred on map 210, 780,
        // screen 182, 384) shows the connection marker: a cyan ring on the
        // ground with a light over it, drawn additively, so its pixels are
        // brighter in green and blue than anything of the map.
        const auto markerPixels = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint32_t c = Rgb(village, x, y);
                    n += ((c >> 8) & 0xff) > 225 && (c & 0xff) > 200;
                }
            return n;
        };
        EXPECT_GT(markerPixels(82, 304, 282, 444), 150) << "the marker over the west gate";
        EXPECT_LT(markerPixels(600, 420, 1000, 700), 20) << "nothing like it away from a connection";

        // The village's wolves start up and right of the hero (the spawn
        // table's row, placed by the combat director) and come for him; under
        // the mouse one shows its health bar at the top of the screen and a
        // yellow ring at its feet. The mouse goes where the grey of a wolf
        // is seen (the rest of the scene has no grey), again while they move.
        int barFrame = 0, ring = 0;
        // A wolf biting the hero may stand in the glow of his blessing: the
        // pointer waits for one in the open.
        for (int attempt = 0; attempt < 30 && (barFrame <= 300 || ring <= 30); ++attempt) {
            const Ogre::Image look = program.Shot("village_wolves.png");
            ASSERT_EQ(look.getWidth(), 1024u) << "no screenshot";
            long sumX = 0, sumY = 0, grey = 0;
            for (int y = 120; y < 600; ++y)
                for (int x = 300; x < 1000; ++x) {
                    const uint32_t c = Rgb(look, x, y);
                    const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xff),
                              b = static_cast<int>(c & 0xff);
                    if (r > 90 && r < 220 && std::abs(r - g) < 12 && std::abs(g - b) < 12) {
                        sumX += x, sumY += y, ++grey;
                    }
                }
            if (grey <= 100) {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                continue;
            }
            const int wx = static_cast<int>(sumX / grey), wy = static_cast<int>(sumY / grey);
            program.Xdotool("mousemove " + std::to_string(wx) + " " + std::to_string(wy));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const Ogre::Image hover = program.Shot("village_hover.png");
            ASSERT_EQ(hover.getWidth(), 1024u) << "no screenshot";
            barFrame = ring = 0;
            for (int y = 16; y < 42; ++y)
                for (int x = 380; x < 640; ++x) barFrame += Near(Rgb(hover, x, y), 0xe0d0a0);
            for (int y = std::max(0, wy - 60); y < std::min(768, wy + 80); ++y)
                for (int x = std::max(0, wx - 90); x < std::min(1024, wx + 90); ++x)
                    ring += Near(Rgb(hover, x, y), 0xf0e040);
        }
        EXPECT_GT(barFrame, 300) << "the health bar's frame";
        EXPECT_GT(ring, 30) << "the ring under the wolf";

        const std::string log = program.Log();
        const size_t chosen = Find(log, "Title: difficulty -1 chosen"), start = Find(log, "Loading 1%"),
                     window = Find(log, "Loading 2%"), loaded = Find(log, "Loading 59%"),
                     started = Find(log, "LuaLog: game started"), changed = Find(log, "LuaLog: ChangeMap 1"),
                     entered = Find(log, "LuaLog: entered the village");
        EXPECT_LT(chosen, start);
        EXPECT_LT(start, window);
        EXPECT_LT(window, loaded);
        EXPECT_LT(loaded, started);
        EXPECT_LT(started, changed);
        EXPECT_LT(changed, entered) << "the global hook runs before the map's own";
        EXPECT_EQ(log.find("Script call"), std::string::npos) << "every hook of the way ran";
        EXPECT_EQ(log.find("LoadScript:"), std::string::npos) << "every script loaded";

        // A click on the west gate walks the hero into the forest; Return
        // moves its cut-scene's line on.
        program.Click(182, 384);
        ASSERT_TRUE(program.WaitForLog("LuaLog: ChangeMap 2", 30)) << program.Log();
        for (int i = 0; i < 300 && program.Log().find("LuaLog: the forest's cut-scene is over") == std::string::npos;
             ++i) {
            if (i % 10 == 9) program.Key("Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(program.WaitForLog("LuaLog: the forest's cut-scene is over")) << program.Log();
        // The hero stands on the forest's west bank, where the way from the
        // village comes in (the alpha wolf keeps to its den in the far
        // east, which the adventure's play reaches).
        const Ogre::Image look = program.Shot("forest.png");
        ASSERT_EQ(look.getWidth(), 1024u) << "no screenshot";
        const std::pair<int, int> hero = HeroOnScreen(look);
        EXPECT_GE(hero.first, 0) << "the hero in view";
        EXPECT_LT(hero.first, 512) << "on the west bank";
        const std::string after = program.Log();
        const size_t forest = Find(after, "LuaLog: ChangeMap 2"), phase = Find(after, "LuaLog: Alpha wolf: phase 1"),
                     scene = Find(after, "LuaLog: the forest's cut-scene is over");
        EXPECT_LT(entered, forest);
        EXPECT_LT(phase, scene);
        EXPECT_LT(forest, scene);
        EXPECT_EQ(after.find("Script call"), std::string::npos) << "every hook of the way ran";
    }
}


TEST_F(FrontEndRenderTest, EscapeOpensTheSystemMenuWhoseExitLeadsBackToTheTitle)
{
    Program program(root / "bin", server.display);
    ASSERT_TRUE(ReachVillage(program));

    program.Xdotool("key Escape");
    ASSERT_TRUE(program.WaitForLog("Main menu: page 7")) << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));   // the page fades in
    const Ogre::Image page = program.Shot("system_menu.png");
    ASSERT_EQ(page.getWidth(), 1024u) << "no screenshot";
    // Left of the labels: the flat faces of the exit (red) and options
    // (orange) buttons, and the main-menu bar's system button, selected
    // (its pressed, darker grey).
    EXPECT_TRUE(Near(Rgb(page, kSystemLeft + 18, kSystemTop + 22), 0xa03030))
        << std::hex << Rgb(page, kSystemLeft + 18, kSystemTop + 22) << " the exit button";
    EXPECT_TRUE(Near(Rgb(page, kSystemLeft + 18, kSystemTop + 22 + kSystemButtonStep), 0xa06030))
        << std::hex << Rgb(page, kSystemLeft + 18, kSystemTop + 22 + kSystemButtonStep) << " the options button";
    EXPECT_TRUE(Near(Rgb(page, 1024 - 48 + 3, 768 - 56 + 3), 0x3e3e3e))
        << std::hex << Rgb(page, 1024 - 48 + 3, 768 - 56 + 3) << " the main menu's system button";

    // The options window, hosted by the system menu where the title shows
    // it; its buttons hide until the page opens again.
    program.Click(kSystemExitX, kSystemExitY + kSystemButtonStep);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Ogre::Image options = program.Shot("system_options.png");
    ASSERT_EQ(options.getWidth(), 1024u) << "no screenshot";
    EXPECT_TRUE(Near(Rgb(options, kOptionsLeft + 20, kOptionsTop + 380), 0x382418))
        << std::hex << Rgb(options, kOptionsLeft + 20, kOptionsTop + 380) << " the options board";
    program.Xdotool("key Escape");
    ASSERT_TRUE(program.WaitForLog("Main menu: page 0")) << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    program.Xdotool("key Escape");
    for (int i = 0; i < 100 && Count(program.Log(), "Main menu: page 7") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    program.Click(kSystemExitX, kSystemExitY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Ogre::Image confirm = program.Shot("exit_confirmation.png");
    ASSERT_EQ(confirm.getWidth(), 1024u) << "no screenshot";
    EXPECT_TRUE(Near(Rgb(confirm, kBoxLeft + 12, kBoxTop + 12), 0xe8dcc0))
        << std::hex << Rgb(confirm, kBoxLeft + 12, kBoxTop + 12) << " the confirmation's board";
    EXPECT_TRUE(Near(Rgb(confirm, kYesX - 44, kYesY), 0x408030))
        << std::hex << Rgb(confirm, kYesX - 44, kYesY) << " its yes button";
    // The question fits its line above the buttons: no ink left of the yes button.
    int besideButtons = 0;
    for (int y = kYesY - 14; y < kYesY + 14; ++y)
        for (int x = kYesX - 92; x < kYesX - 54; ++x) besideButtons += Near(Rgb(confirm, x, y), 0x000000, 60);
    EXPECT_EQ(besideButtons, 0) << "the question runs on beside the buttons";

    program.Click(kYesX, kYesY);
    ASSERT_TRUE(program.WaitForLog("System menu: exit to the title")) << program.Log();
    ASSERT_TRUE(program.WaitForLog("Game window: closed")) << program.Log();
    for (int i = 0; i < 100 && Count(program.Log(), "Title: main menu") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));   // the menu fades in
    const Ogre::Image title = program.Shot("back_to_title.png");
    ASSERT_EQ(title.getWidth(), 1024u) << "no screenshot";
    EXPECT_TRUE(Near(Rgb(title, 452 + 80, 420 + 4), 0x3060a0)) << std::hex << Rgb(title, 532, 424)
                                                                << " the title's start button";
    EXPECT_FALSE(Near(Rgb(title, kSystemLeft + 18, kSystemTop + 22), 0xa03030)) << "the system menu is gone";
    // The options window the game borrowed is the title's again.
    program.Click(kButtonX, kOptionsY);
    ASSERT_TRUE(program.WaitForLog("Title: options opened"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const Ogre::Image titleOptions = program.Shot("options_after_game.png");
    ASSERT_EQ(titleOptions.getWidth(), 1024u) << "no screenshot";
    EXPECT_TRUE(Near(Rgb(titleOptions, kOptionsLeft + 20, kOptionsTop + 380), 0x382418))
        << std::hex << Rgb(titleOptions, kOptionsLeft + 20, kOptionsTop + 380) << " the options board";

    const std::string log = program.Log();
    EXPECT_EQ(Count(log, "Title: main menu"), 2u) << "the title's menu is back, without the movies";
    EXPECT_EQ(Count(log, "Title: warning movie"), 1u);
    const size_t exit = Find(log, "System menu: exit to the title"), closed = Find(log, "Game window: closed"),
                 menu = log.rfind("Title: main menu");
    EXPECT_LT(exit, menu);
    EXPECT_LT(exit, closed);
    EXPECT_EQ(log.find("Script call"), std::string::npos) << "every hook of the way ran";
}


// Saving in the village from the system menu, leaving, and loading the slot
// from the title of a new run: the hero stands where he stood, with the
// potions he had left.
TEST_F(FrontEndRenderTest, AGameSavedInTheVillageLoadsFromTheTitleAfterARestart)
{
    std::pair<int, int> start{-1, -1}, saved{-1, -1};
    {
        Program program(root / "bin", server.display);
        ASSERT_TRUE(ReachVillage(program));
        const Ogre::Image first = program.Shot("save_start.png");
        ASSERT_EQ(first.getWidth(), 1024u) << "no screenshot";
        start = HeroOnScreen(first);

        // One potion drunk (two left), then a walk to the left, away from
        // the healing shrine: the view stops at the map's west edge, so the hero
        // leaves the middle of the screen.
        program.Key("1");
        program.Click(300, 620);
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        const Ogre::Image walked = program.Shot("save_walked.png");
        ASSERT_EQ(walked.getWidth(), 1024u) << "no screenshot";
        saved = HeroOnScreen(walked);
        ASSERT_GE(saved.first, 0) << "the hero in view";
        EXPECT_GT(std::abs(saved.first - start.first), 80) << "the hero walked off: " << start.first << " "
                                                            << saved.first;

        program.Key("Escape");
        ASSERT_TRUE(program.WaitForLog("Main menu: page 7")) << program.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        program.Click(kSystemExitX, kSystemExitY + 3 * kSystemButtonStep);   // save
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const Ogre::Image slots = program.Shot("save_slots.png");
        ASSERT_EQ(slots.getWidth(), 1024u) << "no screenshot";
        program.Click(kSlotRowX, SlotRowY(kGameSlotsTop, 1));
        ASSERT_TRUE(program.WaitForLog("Save/load: save into slot 1")) << program.Log();
        for (int i = 0; i < 100 && !fs::exists(root / "Save" / "ZOLT1.sav"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(root / "Save" / "ZOLT1.sav")) << program.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const Ogre::Image notice = program.Shot("saved.png");
        ASSERT_EQ(notice.getWidth(), 1024u) << "no screenshot";
        // The notice's dark board across the middle of the screen, wider
        // than its one line of text.
        int dark = 0;
        for (int x = 330; x < 700; x += 10) {
            const uint32_t c = Rgb(notice, x, 350);
            dark += ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) < 180;
        }
        EXPECT_GE(dark, 30) << "the saved game's notice board";

        // Out through the system menu's exit, then the title's.
        ASSERT_TRUE(QuitThroughTheTitle(program));
    }

    Program program(root / "bin", server.display);
    ASSERT_TRUE(OpenLoadAtTheTitle(program));
    program.MoveTo(kSlotRowX, SlotRowY(kTitleSlotsTop, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Ogre::Image list = program.Shot("load_slots.png");
    ASSERT_EQ(list.getWidth(), 1024u) << "no screenshot";
    // Slot 1's picture of the village (its green ground) in the frame at
    // (62, 306) of the window; slot 2 is empty.
    int green = 0;
    for (int y = kTitleSlotsTop + 306; y < kTitleSlotsTop + 406; y += 4)
        for (int x = kSlotsLeft + 62; x < kSlotsLeft + 162; x += 4) {
            const uint32_t c = Rgb(list, x, y);
            green += ((c >> 8) & 0xff) > 120 && ((c >> 8) & 0xff) > (c >> 16) && ((c >> 8) & 0xff) > (c & 0xff);
        }
    EXPECT_GT(green, 200) << "the village in slot 1's picture";

    program.Click(kSlotRowX, SlotRowY(kTitleSlotsTop, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    program.Click(kSlotsLeft + 120 + 100, kTitleSlotsTop + 140 + 132 + 16);   // yes
    ASSERT_TRUE(program.WaitForLog("Save/load: load slot 1")) << program.Log();
    ASSERT_TRUE(program.WaitForLog("LuaLog: back in the village with", 30)) << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Ogre::Image loaded = program.Shot("loaded.png");
    ASSERT_EQ(loaded.getWidth(), 1024u) << "no screenshot";
    const std::pair<int, int> there = HeroOnScreen(loaded);
    EXPECT_NEAR(there.first, saved.first, 16) << "where he stood (a new game puts him at " << start.first << ")";
    EXPECT_NEAR(there.second, saved.second, 16);

    const std::string log = program.Log();
    EXPECT_NE(log.find("LuaLog: back in the village with 2 healing potions"), std::string::npos) << log;
    EXPECT_EQ(log.find("LuaLog: entered the village"), std::string::npos) << "a loaded game does not enter anew";
    EXPECT_EQ(log.find("LuaLog: the intro story begins"), std::string::npos) << "nor replay the intro story";
    const size_t opened = Find(log, "Title: load opened"), chosen = Find(log, "Save/load: load slot 1"),
                 back = Find(log, "LuaLog: back in the village");
    EXPECT_LT(opened, chosen);
    EXPECT_LT(chosen, back);
    EXPECT_EQ(log.find("damaged"), std::string::npos);
    EXPECT_EQ(log.find("LoadGame:"), std::string::npos) << "every part of the save came back";
    program.Xdotool("key Escape");
}


// A wolf killed by the player's clicks is collected with a notice; after
// the game, the title's collection shows the wolf's model turning.
TEST_F(FrontEndRenderTest, AWolfKilledByClicksIsAnnouncedAndTurnsInTheTitlesCollection)
{
    Program program(root / "bin", server.display);
    ASSERT_TRUE(ReachVillage(program));

    // The wolves come for the hero; the pointer looks for one by its grey
    // and clicks where it brings up an enemy's health bar, again and again,
    // a potion when the HP bar runs low, until the kill is collected.
    const char* const collected = "Collection: monster 101 collected";
    const auto collectedYet = [&] { return program.Log().find(collected) != std::string::npos; };
    bool killed = false;
    for (int round = 0; round < 150 && !(killed = collectedYet()); ++round) {
        const Ogre::Image look = program.Shot("collect_fight.png");
        ASSERT_EQ(look.getWidth(), 1024u) << "no screenshot";
        // A key closes the notice at once (a click only after a second).
        if ((killed = collectedYet())) break;
        if (HeroHpPixels(look) < 70) program.Key("1");
        for (const std::pair<int, int>& spot : GreyOnScreen(look)) {
            program.MoveTo(spot.first, spot.second);
            const Ogre::Image aim = program.Shot("collect_aim.png");
            if (!EnemyBarShown(aim)) continue;
            if ((killed = collectedYet())) break;
            program.Xdotool("click 1");
            program.Pause();
            break;
        }
    }
    ASSERT_TRUE(killed) << program.Log();
    // The notice holds the game until it is clicked away.
    int dark = 0;
    for (int attempt = 0; attempt < 10 && dark < 30; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Ogre::Image notice = program.Shot("collect_notice.png");
        ASSERT_EQ(notice.getWidth(), 1024u) << "no screenshot";
        dark = 0;
        for (int x = 330; x < 700; x += 10) {
            const uint32_t c = Rgb(notice, x, 350);
            dark += ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) < 180;
        }
    }
    EXPECT_GE(dark, 30) << "the collection's notice board";
    program.Click(512, 384);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Out through the system menu's exit, then the title's collection.
    ASSERT_TRUE(LeaveToTitle(program));
    program.Click(kButtonX, kCollectionY);
    ASSERT_TRUE(program.WaitForLog("Title: collection opened")) << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    program.Click(kFirstMonsterX, kFirstMonsterY);
    ASSERT_TRUE(program.WaitForLog("Collection: monster 101 shown")) << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Ogre::Image first = program.Shot("collect_wolf_first.png");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const Ogre::Image later = program.Shot("collect_wolf_later.png");
    ASSERT_EQ(first.getWidth(), 1024u) << "no screenshot";
    ASSERT_EQ(later.getWidth(), 1024u) << "no screenshot";
    // The wolf's grey model on the preview's dark board, turning.
    int model = 0, turned = 0;
    const uint32_t board = Rgb(first, 380, 130);
    for (int y = 330; y < 580; ++y)
        for (int x = 440; x < 840; ++x) {
            model += !Near(Rgb(first, x, y), board, 30);
            turned += !Near(Rgb(first, x, y), Rgb(later, x, y));
        }
    EXPECT_GT(model, 1500) << "the wolf's model on the board";
    EXPECT_GT(turned, 300) << "the model has turned";

    const std::string log = program.Log();
    const size_t kill = Find(log, collected), left = Find(log, "System menu: exit to the title"),
                 opened = Find(log, "Title: collection opened"), shown = Find(log, "Collection: monster 101 shown");
    EXPECT_LT(kill, left);
    EXPECT_LT(left, opened);
    EXPECT_LT(opened, shown);
    EXPECT_EQ(log.find("Script call"), std::string::npos) << "every hook of the way ran";
    program.Xdotool("key Escape");
}
