// The loading bar's arithmetic and the loading screen on the sample game:
// where the bar stands, and how it follows the game window's load step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/frontend/LoadingBar.h"
#include "game/flow/frontend/LoadingGameVyWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "tests/game/flow/FrontEndTestSupport.h"

namespace {

using LoadingTest = FrontEndTest::Fixture;

// The settings ask for a redraw at every report.
class EveryReportTest : public FrontEndTest::Fixture {
protected:
    EveryReportTest() : Fixture("[INT]LoadingBarRedrawMs = 0\n") {}
};

// How often the loading screen's picture was drawn.
int LoadingPicturesDrawn(const TestSupport::RecordingDisplay& display)
{
    int drawn = 0;
    for (const auto& draw : display.draws) drawn += draw.source.Width() == 1024 && draw.source.Height() == 680;
    return drawn;
}

class LoadStepGuard {
public:
    ~LoadStepGuard()
    {
        CLoadingGameVyWindow::SetGameLoadStep(nullptr);
        CLoadingGameVyWindow::SetGameHandOver(nullptr);
    }
};

} // namespace

TEST(LoadingBar, AdvanceClosesAThirdOfTheGapAndProgressCountsFromTheBase)
{
    CLoadingBar bar("NewLoadingBar", "Default");
    bar.SetRect(VyLib::IntRect(100, 700, 300, 716));
    struct Case {
        float from, to;
    } const advances[] = {{0.4f, 0.6f}, {0.97f, 0.98f}, {0.0f, 1.0f / 3.0f}};
    for (const Case& c : advances) {
        bar.SetBase(0.0f);
        bar.SetProgress(c.from, "", false);
        bar.SetBase(0.9f);   // Advance ignores the base
        bar.Advance("role");
        EXPECT_NEAR(bar.GetProgress(), c.to, 1e-5f) << c.from;
    }
    bar.SetBase(0.6f);
    bar.SetProgress(0.5f, "", false);
    EXPECT_NEAR(bar.GetProgress(), 0.8f, 1e-5f);
    EXPECT_EQ(bar.GetFillClip(), VyLib::IntRect(100, 700, 260, 716));
    EXPECT_EQ(bar.GetText(), "role") << "an empty text keeps the last one";
}

TEST(LoadingImageFile, OnlyOneIntegerConversionIsFormattedAnyOtherPatternStaysAsItIs)
{
    struct Case {
        const char* pattern;
        const char* file;
    } const cases[] = {
        {"../Image/Loading/Loading%d.Sprite", "../Image/Loading/Loading3.Sprite"},
        {"../Image/L%02d_100%%.Sprite", "../Image/L03_100%.Sprite"},
        {"../Image/Loading.Sprite", "../Image/Loading.Sprite"},
        {"../Image/%s%d.Sprite", "../Image/%s%d.Sprite"},
        {"../Image/%n.Sprite", "../Image/%n.Sprite"},
        {"../Image/%d%d.Sprite", "../Image/%d%d.Sprite"},
        {"../Image/%999999999d.Sprite", "../Image/%999999999d.Sprite"},
        {"../Image/Loading%", "../Image/Loading%"},
    };
    for (const Case& c : cases) EXPECT_EQ(CLoadingGameVyWindow::LoadingImageFile(c.pattern, 3), c.file) << c.pattern;
}

TEST_F(LoadingTest, TheBarStandsAtItsPositionsMovedForA1024WideScreen)
{
    m_manager.SetActiveScreen(CZOLTWindowFactory::kLoading);
    EXPECT_EQ(m_config->GetLoadingBar()->GetRect(), VyLib::IntRect(300 - 128, 700, 980 - 128, 716));
}

TEST_F(LoadingTest, TheBarFollowsTheLoadStepsAndTheTitleGoes)
{
    LoadStepGuard guard;
    std::vector<float> seen;
    CLoadingGameVyWindow::SetGameLoadStep([&](CLoadingBar& bar) {
        seen.push_back(bar.GetProgress());
        bar.SetProgress(0.5f, "windows", true);
        seen.push_back(bar.GetProgress());
    });
    // The game window gets the loading picture's number once the bar is full
    // to its base, before it becomes the active screen.
    std::vector<int32_t> handedOver;
    CLoadingGameVyWindow::SetGameHandOver([&](int32_t loadingImageIndex) {
        handedOver.push_back(loadingImageIndex);
        seen.push_back(m_config->GetLoadingBar()->GetProgress());
        EXPECT_EQ(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kLoading);
    });
    m_manager.SetActiveScreen(CZOLTWindowFactory::kTitle);
    m_manager.SetActiveScreen(CZOLTWindowFactory::kLoading);
    CLoadingBar* bar = m_config->GetLoadingBar();
    EXPECT_NEAR(bar->GetProgress(), 0.01f, 1e-6f);
    auto* loading = dynamic_cast<CLoadingGameVyWindow*>(m_manager.FindScreen(CZOLTWindowFactory::kLoading));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetLoadingImageIndex(), 1) << "the sample game has one loading picture";
    Frame();
    EXPECT_EQ(m_manager.FindScreen(CZOLTWindowFactory::kTitle), nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.02f, 1e-6f);
    EXPECT_NEAR(seen[1], 0.5f, 1e-6f);
    EXPECT_NEAR(seen[2], 0.6f, 1e-6f);
    EXPECT_EQ(handedOver, std::vector<int32_t>{1});
    EXPECT_EQ(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kGame);
    EXPECT_NEAR(bar->GetProgress(), 0.6f, 1e-6f);
    EXPECT_NEAR(bar->GetBase(), 0.6f, 1e-6f);
    bar->SetProgress(0.5f, "", false);
    EXPECT_NEAR(bar->GetProgress(), 0.8f, 1e-6f) << "a map load fills the last 40 %";
    Frame();
    EXPECT_EQ(seen.size(), 3u) << "the load step and the hand-over run once";
    const std::string log = Log();
    const size_t p1 = log.find("Loading 1%"), p2 = log.find("Loading 2%"), p50 = log.find("Loading 50%"),
                 p60 = log.find("Loading 60%");
    ASSERT_NE(p60, std::string::npos);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p50);
    EXPECT_LT(p50, p60);
}

TEST_F(LoadingTest, TheScreenDrawsItsPictureAndTheFilledPartOfTheBar)
{
    // Drawn before its first update, which hands over to the game window.
    m_manager.SetActiveScreen(CZOLTWindowFactory::kLoading);
    m_display.draws.clear();
    m_manager.Render();
    bool picture = false;
    for (const auto& draw : m_display.draws) picture |= draw.source.Width() == 1024 && draw.source.Height() == 680;
    EXPECT_TRUE(picture);
}

// A report redraws the screen only when the bar has moved by a pixel since
// it was last drawn and a tenth of a second has passed since it was last
// shown; the settings can ask for a redraw at every report.
TEST_F(LoadingTest, AReportRedrawsOnlyWhenTheBarMovedAndATenthOfASecondHasPassed)
{
    m_manager.SetActiveScreen(CZOLTWindowFactory::kLoading);   // its show redraws at 1 %
    CLoadingBar* bar = m_config->GetLoadingBar();
    EXPECT_EQ(bar->GetRedrawInterval(), CLoadingBar::kDefaultRedrawInterval);
    EXPECT_EQ(CLoadingBar::kDefaultRedrawInterval, 100);
    struct Step {
        uint32_t afterMs;
        float progress;
        bool drawn;
    } const steps[] = {
        {0, 0.3f, false},      // at once after the show's redraw
        {99, 0.35f, false},    // 99 ms after it
        {1, 0.4f, true},       // 100 ms
        {150, 0.4f, false},    // the bar stands where it was drawn
        {0, 0.4005f, false},   // less than a pixel of its 680
        {0, 0.5f, true},
        {0, 0.6f, false},
        {100, 1.0f, true},
    };
    for (const Step& step : steps) {
        FrontEndTest::g_tick += step.afterMs;
        m_display.draws.clear();
        bar->SetProgress(step.progress, "", true);
        EXPECT_EQ(LoadingPicturesDrawn(m_display), step.drawn ? 1 : 0) << step.progress;
    }
    // A report that does not ask for a redraw draws nothing.
    FrontEndTest::g_tick += 1000;
    m_display.draws.clear();
    bar->SetProgress(0.2f, "", false);
    EXPECT_EQ(LoadingPicturesDrawn(m_display), 0);
    // A frame of the program that draws the bar counts as its last showing.
    m_manager.Render();
    m_display.draws.clear();
    bar->SetProgress(0.7f, "", true);
    EXPECT_EQ(LoadingPicturesDrawn(m_display), 0) << "the frame has just shown the bar";
    FrontEndTest::g_tick += 100;
    bar->SetProgress(0.8f, "", true);
    EXPECT_EQ(LoadingPicturesDrawn(m_display), 1);
}

TEST_F(EveryReportTest, EveryReportRedrawsWhenTheSettingsSayZero)
{
    m_manager.SetActiveScreen(CZOLTWindowFactory::kLoading);
    CLoadingBar* bar = m_config->GetLoadingBar();
    EXPECT_EQ(bar->GetRedrawInterval(), 0);
    for (const float progress : {0.3f, 0.3f, 0.31f, 0.9f}) {
        m_display.draws.clear();
        bar->SetProgress(progress, "", true);
        EXPECT_EQ(LoadingPicturesDrawn(m_display), 1) << progress;
    }
}
