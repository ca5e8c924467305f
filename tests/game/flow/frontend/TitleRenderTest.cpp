// The title in the program under Xvfb, on a copy of the sample data root:
// "New game" asks for the difficulty under its heading, which stands
// centred over the difficulty buttons; after a game left in the forest it
// shows its own falling leaves again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <OGRE/OgreImage.h>

#include "effects/particles/ParticleManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/windows/GameSystemWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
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

// A game left in the forest: the title it returns to shows its own falling
// leaves, not the forest's motes, which went with the game.
TEST(TitleRenderTest, TheTitleAfterAGameLeftInTheForestShowsItsLeaves)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    StartedApplication program("title_");
    ASSERT_TRUE(program.started) << program.application.GetStartError();
    ApplicationDriver& driver = program.driver;
    CVyWindowManager* windows = program.application.GetWindowManager();
    auto* title = dynamic_cast<CTitleVyWindow*>(windows->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    CParticleManager* particles = GetParticleManager();
    ASSERT_NE(particles, nullptr);
    // The frame picture of the particle effect running under the title's name.
    const auto shownFrame = [particles]() -> std::string {
        const VyParticleEmitter* emitter = particles->FindNamedEntry("mapParticle");
        if (!emitter || emitter->GetSequences().empty()) return "none";
        return emitter->GetSequences()[0]->frameNames[0];
    };

    // A new game on the easy difficulty, into the village, then the forest.
    title->SetState(CTitleVyWindow::kMenu);
    driver.FramesFor(400);
    for (const char* button : {"StartGame", "EasyBtn"}) {
        CVyWindow* shown = title->FindChild(button);
        ASSERT_NE(shown, nullptr) << button;
        driver.ClickIn(shown->GetAbsRect());
        driver.FramesFor(400);
    }
    const auto onMap = [](int32_t id) {
        const CMapManager* maps = GetMapManager();
        return GetGameArea() && maps && maps->GetCurrentMapId() == id && !GetGameArea()->IsMapChangePending();
    };
    ASSERT_TRUE(driver.FramesUntil([&] { return onMap(1); })) << "the game reaches the village";
    driver.SkipIntroStory();
    driver.FramesFor(300);
    ASSERT_TRUE(GetGameArea()->RequestMapChange(2));
    ASSERT_TRUE(driver.FramesUntil([&] { return onMap(2); })) << "the game reaches the forest";
    // The forest's cut-scene: Return moves its lines on until the game plays.
    ASSERT_TRUE(driver.FramesUntil([&] {
        driver.Key(OIS::KC_RETURN);
        driver.Frames(20);
        return GetGameStateController()->GetState() == 1;
    })) << "the forest's cut-scene ends";
    driver.FramesFor(300);
    EXPECT_NE(shownFrame().find("mote"), std::string::npos) << "the forest shows its motes: " << shownFrame();
    driver.Shot("forest.png");

    // Left by the system page's exit.
    auto* game = dynamic_cast<CGameWindow*>(windows->FindScreen(CZOLTWindowFactory::kGame));
    ASSERT_NE(game, nullptr);
    CGameSystemWindow* system = game->GetSystemWindow();
    ASSERT_TRUE(driver.FramesUntil([&] {
        if (!system->IsVisible()) driver.Key(OIS::KC_ESCAPE);
        driver.Frames(20);
        return system->IsVisible() && system->GetAlpha() == 255;
    }, 10)) << "Escape opens the system page";
    driver.ClickIn(system->GetExitButton()->GetAbsRect());
    CMessageBoxSubWindow* quit = system->GetConfirmBox();
    ASSERT_TRUE(driver.FramesUntil([&] { return quit->IsVisible() && quit->GetAlpha() == 255; }, 5));
    driver.ClickIn(quit->GetOKButton()->GetAbsRect());
    ASSERT_TRUE(driver.FramesUntil([&] { return windows->FindScreen(CZOLTWindowFactory::kGame) == nullptr; }, 5))
        << "the game ends";
    title = dynamic_cast<CTitleVyWindow*>(windows->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    driver.FramesFor(800);
    EXPECT_NE(shownFrame().find("leaf"), std::string::npos) << "the title runs its leaves: " << shownFrame();

    // Where the effect's particles are, the title shows leaves in autumn
    // colours (red clearly over green, green over blue), no glow that adds
    // green to the sky or the hill.
    const Ogre::Image shot = driver.Shot("after_forest.png");
    ASSERT_EQ(shot.getWidth(), 1024u) << "no screenshot";
    const VyParticleEmitter* emitter = particles->FindNamedEntry("mapParticle");
    ASSERT_NE(emitter, nullptr);
    ASSERT_FALSE(emitter->GetSequences().empty());
    const CParticleEventSequence& shown = *emitter->GetSequences()[0];
    int autumn = 0, other = 0;
    for (int32_t i = 0; i < shown.pool->GetCapacity(); ++i) {
        if (!shown.pool->IsAlive(i)) continue;
        const CParticle& p = *shown.pool->GetAt(i);
        const int32_t x = static_cast<int32_t>(p.position.x + p.size.x / 2);
        const int32_t y = static_cast<int32_t>(p.position.y + p.size.y / 2);
        if (x < 2 || y < 2 || x > 1021 || y > 765 || p.colour.a < 0.9f) continue;
        const Ogre::ColourValue c = shot.getColourAt(static_cast<size_t>(x), static_cast<size_t>(y), 0);
        const bool leaf = c.r > 0.4f && c.r > c.g + 0.03f && c.g + 0.02f >= c.b;
        (leaf ? autumn : other) += 1;
    }
    EXPECT_GE(autumn, 20) << "leaves over the title";
    EXPECT_LE(other, autumn / 10) << "particles that show no leaf";
}
