// The message box and the list box drawn through the real engine under Xvfb
// with the sample game's interface pictures: where their boards, buttons,
// selection bar, scroll bar and text land on the screenshot.
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/ButtonSubWindow.h"
#include "gui/FontFace.h"
#include "gui/ListBoxSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/VyWindowManager.h"
#include "gui/VyWindowFactory.h"
#include "tests/support/RenderTestSupport.h"

namespace {

using RenderTest::Near;
using RenderTest::Rgb;

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

class NoScreens : public CVyWindowFactory {
public:
    CVyWindow* CreateWindow(int32_t) override { return nullptr; }
};

class BoxesRenderTest : public RenderTest::OgreRenderTest {
protected:
    BoxesRenderTest() : OgreRenderTest("boxes render test") {}

    void SetUp() override
    {
        OgreRenderTest::SetUp();
        if (HasFatalFailure()) return;
        graphics->SetDisplay(display);
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
        ASSERT_TRUE(graphics->LoadImageSet("../Image/PublicGUI.imageData", "Default"));
        graphics->SetFontFactory(CFontFace::Create);
        ASSERT_TRUE(graphics->LoadFont("BaseTextType", "..\\Gui\\wqy-microhei.ttc", 14));
        graphics->SetDefaultFont("BaseTextType");
        manager = std::make_unique<CVyWindowManager>(&factory);
        manager->SetScreenSize(RenderTest::kWidth, RenderTest::kHeight);
        screen = new CVyWindow;
        screen->SetRect(0, 0, RenderTest::kWidth, RenderTest::kHeight);
        ASSERT_TRUE(manager->AddScreen(1, screen));
        manager->SetActiveScreen(1);
    }
    void ReleaseEngineObjects() override
    {
        manager.reset();
        graphics.reset();
    }
    // Lets fades end, then draws and renders one frame.
    Ogre::Image Frame(const std::string& shot)
    {
        g_tick += 500;
        manager->Update(g_tick);
        manager->Render();
        EXPECT_TRUE(adapter->RenderOneFrame());
        return Screenshot(shot);
    }
    // Pixels of the rectangle near the colour.
    static int Count(const Ogre::Image& shot, int left, int top, int right, int bottom, uint32_t rgb, int tolerance = 24)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += Near(Rgb(shot, x, y), rgb, tolerance);
        return n;
    }

    std::unique_ptr<CGraphicsManager> graphics = std::make_unique<CGraphicsManager>(Tick);
    NoScreens factory;
    std::unique_ptr<CVyWindowManager> manager;
    CVyWindow* screen = nullptr;
};

} // namespace

TEST_F(BoxesRenderTest, AMessageBoxDrawsItsFramedBoardItsTextAndItsTwoButtons)
{
    auto* box = new CMessageBoxSubWindow("", 2, "", false, true, "", "");
    box->SetRect(300, 200, 700, 400);   // 400 by 200
    screen->AddChild(box, true);
    box->Show(false, 0);
    box->ShowMessage("Leave the game?");
    const Ogre::Image shot = Frame("message_box.png");
    ASSERT_EQ(shot.getWidth(), 1024u);

    // The board: its light face (nearly opaque over the black) inside, its
    // brown border on the edge, nothing drawn outside it.
    EXPECT_TRUE(Near(Rgb(shot, 500, 240), 0xdacfb5, 12)) << std::hex << Rgb(shot, 500, 240);
    EXPECT_TRUE(Near(Rgb(shot, 400, 260), 0xdacfb5, 12)) << std::hex << Rgb(shot, 400, 260);
    EXPECT_TRUE(Near(Rgb(shot, 300, 300), 0x805030, 12)) << std::hex << Rgb(shot, 300, 300);
    EXPECT_TRUE(Near(Rgb(shot, 500, 200), 0x805030, 12)) << std::hex << Rgb(shot, 500, 200);
    EXPECT_TRUE(Near(Rgb(shot, 296, 300), 0x000000, 4));
    EXPECT_TRUE(Near(Rgb(shot, 500, 404), 0x000000, 4));
    // The OK button (green) centred a quarter across, the Cancel button (red)
    // three quarters across, two thirds down.
    const CButtonSubWindow* ok = box->GetOKButton();
    const CButtonSubWindow* cancel = box->GetCancelButton();
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ((ok->GetAbsRect().left + ok->GetAbsRect().right) / 2, 400);
    EXPECT_EQ((cancel->GetAbsRect().left + cancel->GetAbsRect().right) / 2, 600);
    EXPECT_GT(Count(shot, 330, 320, 470, 380, 0x408030), 3000) << "the OK button's face";
    EXPECT_GT(Count(shot, 530, 320, 670, 380, 0x903020), 3000) << "the Cancel button's face";
    // The text in black, centred, a quarter of the width below the top.
    const int ink = Count(shot, 320, 290, 680, 320, 0x000000, 60);
    EXPECT_GT(ink, 60) << "the text's ink";
    EXPECT_EQ(Count(shot, 380, 215, 620, 290, 0x000000, 60), 0) << "nothing above the text";
    int left = 1024, right = 0;
    for (int y = 290; y < 320; ++y)
        for (int x = 320; x < 680; ++x)
            if (Near(Rgb(shot, x, y), 0x000000, 60)) left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR((left + right) / 2, 500, 6) << left << " to " << right;
}

TEST_F(BoxesRenderTest, AListBoxDrawsItsRowsTheSelectionBarAndAScrollBarWhenTheRowsDoNotFit)
{
    auto* list = new CListBoxSubWindow;
    list->SetRect(200, 200, 500, 300);   // five rows of 20
    screen->AddChild(list, true);
    for (int i = 0; i < 3; ++i) list->AddItem("Row " + std::to_string(i), i);
    list->SetSelectedIndex(1);
    const Ogre::Image shot = Frame("list_box.png");
    ASSERT_EQ(shot.getWidth(), 1024u);

    // The selection bar stretched over row 1 only; rows 0 and 2 show the board.
    EXPECT_GT(Count(shot, 210, 222, 490, 238, 0xe0b060), 3000) << "the selection bar";
    EXPECT_EQ(Count(shot, 210, 202, 490, 218, 0xe0b060), 0);
    EXPECT_EQ(Count(shot, 210, 242, 490, 258, 0xe0b060), 0);
    EXPECT_TRUE(Near(Rgb(shot, 350, 250), 0xdacfb5, 12)) << std::hex << Rgb(shot, 350, 250);
    EXPECT_TRUE(Near(Rgb(shot, 350, 280), 0xdacfb5, 12)) << std::hex << Rgb(shot, 350, 280);
    // Each row's text in black from the box's left edge, none below the last row.
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(Count(shot, 203, 200 + row * 20, 260, 220 + row * 20, 0x000000, 60), 15) << "row " << row;
    EXPECT_EQ(Count(shot, 210, 262, 300, 284, 0x000000, 60), 0);
    EXPECT_FALSE(list->GetScrollBar()->IsVisible());
    EXPECT_EQ(Count(shot, 488, 200, 512, 300, 0xa0b0c8, 12), 0) << "no scroll bar";

    // Eight rows do not fit: the scroll bar shows on the right edge.
    for (int i = 3; i < 8; ++i) list->AddItem("Row " + std::to_string(i), i);
    const Ogre::Image scrolled = Frame("list_box_scrolled.png");
    EXPECT_TRUE(list->GetScrollBar()->IsVisible());
    EXPECT_GT(Count(scrolled, 488, 200, 512, 300, 0xa0b0c8, 12), 100) << "the scroll bar's thumb";
}
