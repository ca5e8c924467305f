// The program's screens as a player finds them, for the end-to-end tests
// that drive the real executable: where the title's, the system menu's and
// the save window's buttons stand, the ways from the start to the title and
// into the village, and what a screenshot shows of the hero, the wolves and
// an enemy under the pointer.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <OGRE/OgreImage.h>
#include <OGRE/OgreLogManager.h>
#include <OGRE/OgreRoot.h>

#include <filesystem>
#include <memory>

#include "tests/game/flow/ProgramProcess.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace FrontEndTest {

using RenderTest::Near;
using RenderTest::Rgb;

inline size_t Find(const std::string& log, const char* text)
{
    const size_t at = log.find(text);
    EXPECT_NE(at, std::string::npos) << "missing from the log: " << text;
    return at;
}

// Menu buttons (160 by 40) from (452, 420) in steps of 52; difficulty buttons
// from (452, 360) in steps of 48; the options window (640 by 420) centred.
constexpr int kButtonX = 532, kStartY = 440, kOptionsY = 420 + 2 * 52 + 20, kExitY = 420 + 4 * 52 + 20;
constexpr int kEasyY = 380;
constexpr int kOptionsLeft = 192, kOptionsTop = 174;

// From the program's start to its title menu: the intro clicked away, the
// buttons faded in. False (with the log) when it does not get there.
inline testing::AssertionResult ReachTitleMenu(const Program& program)
{
    if (!program.WaitForLog("Title: warning movie") || !program.WaitForWindow())
        return testing::AssertionFailure() << "no window: " << program.Log();
    for (int i = 0; i < 40 && program.Log().find("Title: main menu") == std::string::npos; ++i)
        program.Click(900, 700);
    if (!program.WaitForLog("Title: main menu")) return testing::AssertionFailure() << "no menu: " << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return testing::AssertionSuccess();
}

// Escape skips the intro story that opens a new game (once: a second key
// would open the system page).
inline testing::AssertionResult SkipIntroStory(const Program& program)
{
    const char* const over = "LuaLog: the story is over";
    for (int i = 0; i < 100 && program.Log().find(over) == std::string::npos; ++i) {
        if (i % 30 == 0) program.Key("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (program.Log().find(over) == std::string::npos)
        return testing::AssertionFailure() << "the intro story goes on: " << program.Log();
    // The story's line closes and the interface fades back in.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    return testing::AssertionSuccess();
}

// From the program's start to the village of a new game on the easy
// difficulty, chosen by clicks on the title, past the intro story.
inline testing::AssertionResult ReachVillage(const Program& program)
{
    const testing::AssertionResult menu = ReachTitleMenu(program);
    if (!menu) return menu;
    program.Click(kButtonX, kStartY);
    if (!program.WaitForLog("Title: difficulty choice")) return testing::AssertionFailure() << "no difficulty choice";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    program.Click(kButtonX, kEasyY);
    if (!program.WaitForLog("LuaLog: entered the village"))
        return testing::AssertionFailure() << "not in the village: " << program.Log();
    if (!program.WaitForLog("LuaLog: the intro story begins"))
        return testing::AssertionFailure() << "no intro story: " << program.Log();
    return SkipIntroStory(program);
}

// Where roles of a colour may stand: the middles of the colour's pixels
// within 50 pixels of the 40-pixel squares that hold most of them (30 or
// more), between the HUD's panels, at most three, 80 pixels apart or more,
// the fullest first.
inline std::vector<std::pair<int, int>> ColourOnScreen(const Ogre::Image& shot,
                                                       const std::function<bool(int, int, int)>& colour)
{
    const auto is = [&shot, &colour](int x, int y) {
        const uint32_t c = Rgb(shot, x, y);
        return colour(static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xff), static_cast<int>(c & 0xff));
    };
    constexpr int kTop = 130, kBottom = 700, kCell = 40, kColumns = 1024 / kCell + 1;
    std::vector<std::pair<int, int>> cells;   // {count, index}
    std::vector<int> counts(static_cast<size_t>(kColumns * (768 / kCell + 1)), 0);
    for (int y = kTop; y < kBottom; ++y)
        for (int x = 0; x < 1024; ++x)
            if (is(x, y)) ++counts[static_cast<size_t>(y / kCell * kColumns + x / kCell)];
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] >= 30) cells.emplace_back(counts[i], static_cast<int>(i));
    std::sort(cells.rbegin(), cells.rend());
    std::vector<std::pair<int, int>> spots;
    for (const auto& cell : cells) {
        const int cx = cell.second % kColumns * kCell + kCell / 2, cy = cell.second / kColumns * kCell + kCell / 2;
        long sx = 0, sy = 0, n = 0;
        for (int y = std::max(kTop, cy - 50); y < std::min(kBottom, cy + 50); ++y)
            for (int x = std::max(0, cx - 50); x < std::min(1024, cx + 50); ++x)
                if (is(x, y)) sx += x, sy += y, ++n;
        const std::pair<int, int> spot{static_cast<int>(sx / n), static_cast<int>(sy / n)};
        bool apart = true;
        for (const auto& other : spots)
            apart = apart && std::abs(other.first - spot.first) + std::abs(other.second - spot.second) >= 80;
        if (apart) spots.push_back(spot);
        if (spots.size() == 3) break;
    }
    return spots;
}

// Where wolves may stand: grey pixels (a wolf's colour; the save point's
// statue is grey too).
inline std::vector<std::pair<int, int>> GreyOnScreen(const Ogre::Image& shot)
{
    return ColourOnScreen(shot, [](int r, int g, int b) {
        return r > 90 && r < 220 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
    });
}

// The frame of the health bar an enemy under the pointer shows at the top
// of the screen.
inline bool EnemyBarShown(const Ogre::Image& shot)
{
    int frame = 0;
    for (int y = 16; y < 42; ++y)
        for (int x = 380; x < 640; ++x) frame += Near(Rgb(shot, x, y), 0xe0d0a0);
    return frame > 300;
}

// The HP bar's red on its row of the HUD (208 pixels when full).
inline int HeroHpPixels(const Ogre::Image& shot)
{
    int red = 0;
    for (int x = 72; x < 280; ++x) {
        const uint32_t c = Rgb(shot, x, 15);
        red += (c >> 16) > 150 && ((c >> 8) & 0xff) < 90 && (c & 0xff) < 90;
    }
    return red;
}


// The system menu (640 by 480) stands at the screen centre plus (-320, -210);
// its exit, options, load and save buttons (200 by 40) down its left column
// from (12, 16) in steps of 50; its confirmation box (400 by 200) at
// (120, 140), whose yes button (100 by 32) stands a quarter across, two
// thirds down.
constexpr int kSystemLeft = 192, kSystemTop = 174;
constexpr int kSystemButtonStep = 50;
constexpr int kSystemExitX = kSystemLeft + 12 + 100, kSystemExitY = kSystemTop + 16 + 20;
constexpr int kBoxLeft = kSystemLeft + 120, kBoxTop = kSystemTop + 140;
constexpr int kYesX = kBoxLeft + 100, kYesY = kBoxTop + 132 + 16;

// How often the text stands in the log.
inline size_t Count(const std::string& log, const std::string& text)
{
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// From the village back to the title's menu through the system menu's exit
// and its confirmation. Escape is pressed until the system page opens: a
// first key may only close a notice.
inline testing::AssertionResult LeaveToTitle(const Program& program)
{
    const size_t pages = Count(program.Log(), "Main menu: page 7"), menus = Count(program.Log(), "Title: main menu");
    for (int i = 0; i < 200 && Count(program.Log(), "Main menu: page 7") == pages; ++i) {
        if (i % 40 == 0) program.Key("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    program.Click(kSystemExitX, kSystemExitY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    program.Click(kYesX, kYesY);
    if (!program.WaitForLog("System menu: exit to the title"))
        return testing::AssertionFailure() << "not back at the title: " << program.Log();
    for (int i = 0; i < 100 && Count(program.Log(), "Title: main menu") == menus; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return testing::AssertionSuccess();
}


// The save/load window lies over the system menu's corner in a game and 40
// pixels above the screen's middle at the title (640 by 480: 192, 104); its
// rows (380 by 26) start at (226, 48) in it; its question box (400 by 200 at
// 120, 140) has its yes button a quarter across, two thirds down.
constexpr int kGameSlotsTop = kSystemTop, kTitleSlotsTop = 104, kSlotsLeft = 192;
constexpr int kSlotRowX = kSlotsLeft + 226 + 100;
inline int SlotRowY(int windowTop, int row) { return windowTop + 48 + row * 26 + 13; }
constexpr int kLoadY = 420 + 52 + 20;

// Where the hero (the only blue figure of the village) stands on the
// screen: the middle of his blue pixels above the main-menu bar; (-1, -1)
// when too few are seen.
inline std::pair<int, int> HeroOnScreen(const Ogre::Image& shot)
{
    // Below the HUD's upper panel (its MP bar is blue too) and above the
    // lower hot keys.
    long sx = 0, sy = 0, n = 0;
    for (int y = 130; y < 700; ++y)
        for (int x = 0; x < 1024; ++x) {
            const uint32_t c = Rgb(shot, x, y);
            const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xff),
                      b = static_cast<int>(c & 0xff);
            if (b > 90 && b > r + 40 && b > g + 20) sx += x, sy += y, ++n;
        }
    if (n < 150) return {-1, -1};
    return {static_cast<int>(sx / n), static_cast<int>(sy / n)};
}


// The collection window covers the screen; its first monster row stands at
// (180..260, 124..164), the preview's foot point at (640, 560).
constexpr int kCollectionY = 420 + 3 * 52 + 20;
constexpr int kFirstMonsterX = 220, kFirstMonsterY = 144;


// From a game out through the system menu and the title's exit; true when
// the program ended with status 0.
inline testing::AssertionResult QuitThroughTheTitle(Program& program)
{
    const testing::AssertionResult left = LeaveToTitle(program);
    if (!left) return left;
    program.Click(kButtonX, kExitY);
    if (!program.WaitForExit(20)) return testing::AssertionFailure() << "the program did not end";
    return testing::AssertionSuccess();
}

// From the program's start to the title's load window.
inline testing::AssertionResult OpenLoadAtTheTitle(const Program& program)
{
    const testing::AssertionResult menu = ReachTitleMenu(program);
    if (!menu) return menu;
    program.Click(kButtonX, kLoadY);
    if (!program.WaitForLog("Title: load opened")) return testing::AssertionFailure() << "no load window: " << program.Log();
    return testing::AssertionSuccess();
}

// Each run of the program: an X server of its own, an engine root of the
// test's own for its picture codec (the shots are read with it) and a data
// root of links with its own settings and working folder.
class ProgramRunTest : public testing::Test {
protected:
    explicit ProgramRunTest(const char* ogreLog) : m_ogreLog(ogreLog) {}
    void SetUp() override
    {
        ASSERT_GT(server.pid, 0);
        ASSERT_FALSE(server.display.empty());
        logs.createLog(m_ogreLog, true, false, true);
        engine = std::make_unique<Ogre::Root>("", "", "");
        engine->loadPlugin(std::string(ZOLT_OGRE_PLUGIN_DIR) + "/Codec_STBI");
        root = TestSupport::MakeLinkedDataRoot(dir);
    }

    RenderTest::OwnXServer server;
    Ogre::LogManager logs;
    std::unique_ptr<Ogre::Root> engine;
    TestSupport::ScratchDir dir;
    std::filesystem::path root;

private:
    const char* m_ogreLog;
};

} // namespace FrontEndTest
