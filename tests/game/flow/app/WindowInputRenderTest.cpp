// A screen built from the sample layout, driven by real X input: xdotool
// clicks its button, rests the pointer on it until its tooltip shows, and
// presses Print Screen on an X server of the test's own (xdotool needs the
// display number, which xvfb-run hides). The image sets, fonts and tooltip
// frame are the program's own, made by its start-up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/graphics/GraphicsManager.h"
#include "engine/app/OgreEngineAdapter.h"
#include "game/flow/app/ZOLTApplication.h"
#include <OGRE/OgreColourValue.h>

#include "gui/ButtonSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/VyWindowManager.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::OwnXServer;
using RenderTest::Xdotool;

class SampleScreen : public CVyWindow {
public:
    SampleScreen()
    {
        LoadLayout("../Data/gui/SampleWnd.xml");
        BindChildEvent(this, "OkBtn", "OnButtonClickEvent", &SampleScreen::OnOk);
        AddEventHandler(paintEvent, this, &SampleScreen::OnPaint);
    }
    void OnOk(VyEventArg*) { ++clicks; }
    void OnPaint(VyEventArg*)
    {
        GetGraphicsManager()->DrawImageByNameStretched("WhiteSquare", VyLib::IntRect(200, 150, 824, 600), 0xffc0c8d0);
    }
    int clicks = 0;
};

uint32_t Channel(float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); }

} // namespace

TEST(WindowInputRenderTest, XdotoolClicksTheLayoutsButtonItsTooltipShowsAndPrintScreenSavesIt)
{
    OwnXServer server;
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.display.empty());
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    std::remove("screenshot_1.png");

    {
        CZOLTApplication application;
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        CVyWindowManager* manager = application.GetWindowManager();
        auto* screen = new SampleScreen;
        ASSERT_TRUE(manager->AddScreen(50, screen));
        ASSERT_EQ(manager->SetActiveScreen(50), screen);
        auto* scroll = dynamic_cast<CScrollBarSubWindow*>(screen->FindChild("SampleScroll"));
        ASSERT_NE(scroll, nullptr);
        scroll->SetPosition(30);
        auto* button = dynamic_cast<CButtonSubWindow*>(screen->FindChild("OkBtn"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetAbsRect(), VyLib::IntRect(432, 364, 592, 404));

        auto frames = [&application](int n) {
            for (int i = 0; i < n; ++i) {
                application.Tick();
                application.RenderFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        frames(3);
        const auto* ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        const std::string window = std::to_string(ogre->GetRenderWindowHandle());
        ASSERT_EQ(Xdotool(server.display, "windowfocus --sync " + window), 0);
        ASSERT_EQ(Xdotool(server.display, "mousemove --window " + window + " 500 380 click 1"), 0);
        for (int i = 0; i < 100 && screen->clicks == 0; ++i) frames(1);
        EXPECT_EQ(screen->clicks, 1);
        frames(3);
        EXPECT_EQ(button->GetState(), CButtonSubWindow::kHover);

        // The pointer rests on the button: after the window's tooltip time
        // the manager shows the layout's text in the tooltip frame.
        for (int i = 0; i < 300 && manager->GetTooltipOwner() != button; ++i) frames(1);
        ASSERT_EQ(manager->GetTooltipOwner(), button);
        EXPECT_EQ(manager->GetTooltipText(), "Press to go on");
        const VyLib::IntRect tip = manager->GetTooltipRect();
        EXPECT_LT(tip.bottom, 364) << "above the button";
        frames(2);

        ASSERT_EQ(Xdotool(server.display, "key Print"), 0);
        for (int i = 0; i < 100 && !TestSupport::PathExistsForTest("screenshot_1.png"); ++i) frames(1);
        ASSERT_TRUE(TestSupport::PathExistsForTest("screenshot_1.png"));

        // The shot: a light one-pixel border at the frame's top, a dark face,
        // white letters on it, and the screen's light grey just outside.
        const Ogre::Image shot = RenderTest::LoadPng("screenshot_1.png");
        ASSERT_EQ(shot.getWidth(), 1024u);
        auto grey = [&shot](int32_t x, int32_t y) {
            const Ogre::ColourValue c = shot.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
            return (Channel(c.r) + Channel(c.g) + Channel(c.b)) / 3;
        };
        const int32_t midX = (tip.left + tip.right) / 2;
        EXPECT_GT(grey(midX, tip.top), 0xb0u) << "border";
        EXPECT_GT(grey(midX, tip.top - 3), 0xb0u) << "screen above the tooltip";
        int dark = 0, white = 0, inside = 0;
        for (int32_t y = tip.top + 2; y < tip.bottom - 2; ++y) {
            for (int32_t x = tip.left + 2; x < tip.right - 2; ++x) {
                const uint32_t g = grey(x, y);
                ++inside;
                if (g < 0x40) ++dark;
                if (g > 0xd0) ++white;
            }
        }
        EXPECT_GT(dark, inside / 2) << "the frame's face";
        EXPECT_GT(white, 20) << "the tooltip's letters";
    }

    const std::string png = TestSupport::ReadFileBytes("screenshot_1.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    std::rename("screenshot_1.png", "window_input_screenshot.png");
}
