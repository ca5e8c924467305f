// The title in the program under Xvfb, on a copy of the sample data root:
// "New game" asks for the difficulty under its heading, which stands
// centred over the difficulty buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <OGRE/OgreImage.h>

#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "gui/VyWindowManager.h"
#include "tests/game/flow/ApplicationDriver.h"
#include "tests/support/LinkedDataRoot.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The sample's amber plaque behind the word "Difficulty".
constexpr uint32_t kHeading = 0xa05020;

} // namespace

TEST(TitleRenderTest, TheDifficultyHeadingStandsCentredOverItsButtons)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    StartedApplication program("title_");
    ASSERT_TRUE(program.started) << program.application.GetStartError();
    CZOLTApplication& application = program.application;
    ApplicationDriver& driver = program.driver;
    auto* title = dynamic_cast<CTitleVyWindow*>(application.GetWindowManager()->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    title->SetState(CTitleVyWindow::kMenu);
    driver.FramesFor(400);   // the buttons fade in
    CVyWindow* start = title->FindChild("StartGame");
    ASSERT_NE(start, nullptr);
    driver.ClickIn(start->GetAbsRect());
    ASSERT_EQ(title->GetState(), CTitleVyWindow::kDifficulty);
    driver.Move(1010, 740);
    driver.FramesFor(400);
    const Ogre::Image asked = driver.Shot("difficulty.png");
    ASSERT_EQ(asked.getWidth(), 1024u) << "no screenshot";

    // The heading's plaque above the first button: in each row the longest
    // run of its colour (a falling leaf is far shorter); the plaque's edges
    // are the middle ones of the rows it crosses, whatever leaf lies on it.
    CVyWindow* easy = title->FindChild("EasyBtn");
    ASSERT_NE(easy, nullptr);
    const VyLib::IntRect button = easy->GetAbsRect();
    std::vector<int> lefts, rights;
    for (int y = std::max(0, button.top - 80); y < button.top; ++y) {
        int bestLeft = 0, bestLength = 0;
        for (int x = 0, run = 0; x < 1024; ++x) {
            run = RenderTest::Near(RenderTest::Rgb(asked, x, y), kHeading, 12) ? run + 1 : 0;
            if (run > bestLength) {
                bestLength = run;
                bestLeft = x - run + 1;
            }
        }
        if (bestLength < 120) continue;
        lefts.push_back(bestLeft);
        rights.push_back(bestLeft + bestLength);
    }
    ASSERT_GE(lefts.size(), 8u) << "the heading shows above the buttons";
    std::sort(lefts.begin(), lefts.end());
    std::sort(rights.begin(), rights.end());
    const int left = lefts[lefts.size() / 2], right = rights[rights.size() / 2];
    const int headingCentre = (left + right) / 2, buttonCentre = (button.left + button.right) / 2;
    EXPECT_NEAR(headingCentre, buttonCentre, 2) << "the heading spans " << left << ".." << right << ", the buttons "
                                                << button.left << ".." << button.right;
}
