// The layout editor in the running program, end to end: the real executable
// on an X server of the test's own, driven by xdotool, on a copy of the
// sample data root whose settings turn the editor's key on. On the title
// menu F12 opens the editor; the start button is selected and dragged, and
// its property panel is opened and closed; the context menu cancels the
// selection, the title screen is selected and "save xml" asks for a path,
// which is typed; F12 closes the editor and the program exits. The saved layout is then read back by the window
// framework in this process and drawn through the engine: the button is
// where it was dragged to. Print Screen takes a shot at each step.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <OGRE/OgreImage.h>

#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/VyWindow.h"
#include "tests/game/flow/ProgramProcess.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using RenderTest::Near;
using RenderTest::Rgb;

using FrontEndTest::Program;

// The title's menu buttons (160 by 40) from (452, 420) in steps of 52.
constexpr int kStartLeft = 452, kStartTop = 420, kExitTop = 420 + 4 * 52;
constexpr uint32_t kStartFace = 0x3060a0;
// The editor's wash: white at 0x22 over everything it covers.
uint32_t Washed(uint32_t rgb)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (rgb >> shift) & 0xff;
        out |= (c + (255 - c) * 0x22 / 255) << shift;
    }
    return out;
}

// How many pixels of the box are lighter than `level` in every channel, and
// how many darker than 0x50 in every channel.
std::pair<int, int> LightAndDark(const Ogre::Image& shot, int left, int top, int right, int bottom, uint32_t level)
{
    int light = 0, dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t c = Rgb(shot, x, y);
            const uint32_t r = c >> 16, g = (c >> 8) & 0xff, b = c & 0xff;
            light += r > level && g > level && b > level;
            dark += r < 0x50 && g < 0x50 && b < 0x50;
        }
    return {light, dark};
}

} // namespace

class LayoutEditorRenderTest : public RenderTest::OgreRenderTest {
protected:
    LayoutEditorRenderTest() : OgreRenderTest("layout editor render test") {}

    void SetUp() override
    {
        OgreRenderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_GT(server.pid, 0);
        ASSERT_FALSE(server.display.empty());
        root = TestSupport::MakeLinkedDataRoot(dir);
        std::ofstream settings(root / "GameCFG.vycfg", std::ios::app);
        settings << "[INT]LayoutEditor = 1\n";
    }

    void ReleaseEngineObjects() override
    {
        reloaded.reset();
        graphics.reset();
    }

    RenderTest::OwnXServer server;
    TestSupport::ScratchDir dir;
    fs::path root;
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CVyWindow> reloaded;
};

TEST_F(LayoutEditorRenderTest, F12OpensTheEditorOnTheTitleAButtonDraggedAndSavedIsWhereTheReloadedLayoutShowsIt)
{
    VyLib::IntRect placed;
    {
        Program program(root / "bin", server.display);
        ASSERT_TRUE(program.WaitForLog("Title: warning movie") && program.WaitForWindow()) << program.Log();
        for (int i = 0; i < 40 && program.Log().find("Title: main menu") == std::string::npos; ++i)
            program.Click(900, 700);
        ASSERT_TRUE(program.WaitForLog("Title: main menu")) << program.Log();
        program.Pause(600);

        program.Key("F12");
        ASSERT_TRUE(program.WaitForLog("Layout editor: opened over \"TitleScreen\"")) << program.Log();
        program.Pause(200);
        const Ogre::Image open = program.Shot("open.png", "layout_editor_");
        ASSERT_EQ(open.getWidth(), 1024u) << "no screenshot";
        // The start button under the wash, its kind on a light plate at its
        // corner with black letters.
        EXPECT_TRUE(Near(Rgb(open, kStartLeft + 80, kStartTop + 35), Washed(kStartFace), 30))
            << std::hex << Rgb(open, kStartLeft + 80, kStartTop + 35);
        const auto label = LightAndDark(open, kStartLeft + 1, kStartTop + 1, kStartLeft + 50, kStartTop + 16, 0xa0);
        EXPECT_GT(label.first, 100) << "the plate";
        EXPECT_GT(label.second, 10) << "the letters of \"Button\"";

        // Select the start button, then drag it 200 right and 100 down.
        program.Click(kStartLeft + 80, kStartTop + 20);
        ASSERT_TRUE(program.WaitForLog("Layout editor: selected Button \"StartGame\"")) << program.Log();
        program.MoveTo(kStartLeft + 80, kStartTop + 20);
        program.Xdotool("mousedown 1");
        program.Pause();
        for (int step = 1; step <= 10; ++step)
            program.MoveTo(kStartLeft + 80 + step * 20, kStartTop + 20 + step * 10);
        program.Xdotool("mouseup 1");
        ASSERT_TRUE(program.WaitForLog("Layout editor: Button \"StartGame\" placed at ")) << program.Log();
        const std::string log = program.Log();
        const size_t at = log.find("placed at ", log.find("Layout editor: Button \"StartGame\"")) + 10;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "%d,%d,%d,%d", &placed.left, &placed.top, &placed.right,
                              &placed.bottom),
                  4);
        // The pointer's own motion may stray a few pixels from the real one.
        EXPECT_NEAR(placed.left, kStartLeft + 200, 10);
        EXPECT_NEAR(placed.top, kStartTop + 100, 10);
        EXPECT_EQ(placed.right - placed.left, 160);
        EXPECT_EQ(placed.bottom - placed.top, 40);

        const Ogre::Image moved = program.Shot("moved.png", "layout_editor_");
        ASSERT_EQ(moved.getWidth(), 1024u) << "no screenshot";
        EXPECT_TRUE(Near(Rgb(moved, placed.left + 80, placed.top + 35), Washed(kStartFace), 30))
            << std::hex << Rgb(moved, placed.left + 80, placed.top + 35) << " the button at its new place";
        EXPECT_FALSE(Near(Rgb(moved, kStartLeft + 80, kStartTop + 35), Washed(kStartFace), 30))
            << "nor at the old one";
        EXPECT_TRUE(Near(Rgb(moved, placed.right - 1, placed.top + 12), 0x2060ff, 40))
            << std::hex << Rgb(moved, placed.right - 1, placed.top + 12) << " the selection's blue frame";

        // The property panel of the button, from the menu's first item,
        // centred: the row names and the button's name and images in black
        // on white; Cancel closes it.
        program.Click(300, 200, 3);
        program.Click(350, 215);
        program.Pause(200);
        const Ogre::Image properties = program.Shot("properties.png", "layout_editor_");
        ASSERT_EQ(properties.getWidth(), 1024u) << "no screenshot";
        constexpr int kPanelLeft = 512 - 173, kPanelTop = 384 - 221;
        const auto names = LightAndDark(properties, kPanelLeft + 8, kPanelTop + 20, kPanelLeft + 124,
                                        kPanelTop + 240, 0xe0);
        EXPECT_GT(names.first, 15000) << "the white board behind the row names";
        EXPECT_GT(names.second, 100) << "the row names";
        for (int row : {0, 2, 3, 4}) {
            const int top = kPanelTop + 25 + 37 * row;
            const auto box = LightAndDark(properties, kPanelLeft + 131, top + 3, kPanelLeft + 319, top + 29, 0xd0);
            EXPECT_GT(box.second, 20) << "the text of row " << row;
        }
        program.Click(kPanelLeft + 255, kPanelTop + 421);

        // The menu at the pointer: "cancel selection", then the title itself
        // is selected and saved.
        program.Click(300, 200, 3);
        const Ogre::Image menu = program.Shot("menu.png", "layout_editor_");
        ASSERT_EQ(menu.getWidth(), 1024u) << "no screenshot";
        for (int item = 0; item < 10; ++item) {
            const auto face = LightAndDark(menu, 302, 202 + 30 * item, 398, 228 + 30 * item, 0xc0);
            EXPECT_GT(face.first, 900) << "item " << item << "'s light face";
            EXPECT_GT(face.second, 15) << "item " << item << "'s letters";
        }
        program.Click(350, 245);
        program.Click(100, 100);
        ASSERT_TRUE(program.WaitForLog("Layout editor: selected Window \"TitleScreen\"")) << program.Log();
        program.Click(100, 100, 3);
        program.Click(150, 100 + 7 * 30 + 15);
        program.Pause(300);
        const Ogre::Image asked = program.Shot("save.png", "layout_editor_");
        ASSERT_EQ(asked.getWidth(), 1024u) << "no screenshot";
        const auto board = LightAndDark(asked, 302 + 4, 318 + 4, 722 - 4, 318 + 36, 0xe0);
        EXPECT_GT(board.first, 4000) << "the save panel's white board";
        EXPECT_GT(board.second, 20) << "its heading";
        program.Key("--repeat 30 BackSpace");
        program.Xdotool("type --delay 40 ../EditedTitle.xml");
        program.Pause();
        program.Key("Return");
        ASSERT_TRUE(program.WaitForLog("Layout editor: saved \"TitleScreen\" to ../EditedTitle.xml")) << program.Log();

        program.Key("F12");
        ASSERT_TRUE(program.WaitForLog("Layout editor: closed")) << program.Log();
        program.Pause(200);
        const Ogre::Image closed = program.Shot("closed.png", "layout_editor_");
        ASSERT_EQ(closed.getWidth(), 1024u) << "no screenshot";
        EXPECT_TRUE(Near(Rgb(closed, placed.left + 80, placed.top + 35), kStartFace))
            << "the moved button stays for the rest of the run, without the wash";
        program.Click(kStartLeft + 80, kExitTop + 20);
        EXPECT_TRUE(program.WaitForExit(20)) << program.Log();
    }

    // The saved layout, read back and drawn with the game's pictures.
    const fs::path saved = root / "EditedTitle.xml";
    ASSERT_TRUE(fs::exists(saved));
    graphics = std::make_unique<CGraphicsManager>();
    graphics->SetDisplay(display);
    ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
    ASSERT_TRUE(graphics->LoadImageSet("../Image/PublicGUI.imageData", "Default"));
    ASSERT_TRUE(graphics->LoadImageSet("../Image/Title.imageData", "Default"));
    reloaded = std::make_unique<CVyWindow>();
    ASSERT_TRUE(reloaded->LoadLayout(saved.string()));
    EXPECT_EQ(reloaded->GetName(), "TitleScreen");
    const CVyWindow* start = reloaded->FindChild("StartGame");
    const CVyWindow* exit = reloaded->FindChild("ExitGame");
    ASSERT_TRUE(start && exit);
    EXPECT_EQ(start->GetAbsRect(), placed);
    EXPECT_EQ(exit->GetAbsRect(), VyLib::IntRect(kStartLeft, kExitTop, kStartLeft + 160, kExitTop + 40));
    ASSERT_NE(reloaded->FindChild("OptionWnd"), nullptr);
    EXPECT_FALSE(reloaded->FindChild("OptionWnd")->IsVisible());

    graphics->SetDrawLayer(3);
    reloaded->Render();
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("reloaded.png");
    ASSERT_EQ(shot.getWidth(), 1024u);
    EXPECT_TRUE(Near(Rgb(shot, placed.left + 80, placed.top + 35), kStartFace))
        << std::hex << Rgb(shot, placed.left + 80, placed.top + 35) << " the start button where it was dragged";
    EXPECT_TRUE(Near(Rgb(shot, kStartLeft + 80, kExitTop + 35), 0xa03030)) << "the exit button where it was";
}
