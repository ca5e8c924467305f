// The title screen on the sample game: the intro movies and how presses skip
// them, the menu and the difficulty choice with its locked expert button,
// and the options window opened over the title.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/SpriteAnim.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/FrontEndTestSupport.h"

using FrontEndTest::g_tick;

namespace {

class TitleTest : public FrontEndTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_manager.SetActiveScreen(CZOLTWindowFactory::kTitle);
        m_title = dynamic_cast<CTitleVyWindow*>(m_manager.FindScreen(CZOLTWindowFactory::kTitle));
        ASSERT_NE(m_title, nullptr);
    }
    // Into the main menu, its buttons faded in.
    void ToMenu()
    {
        m_title->SetState(CTitleVyWindow::kMenu);
        Settle();
    }
    void Settle()
    {
        for (int i = 0; i < 15; ++i) Frame();
    }
    bool Visible(const char* name) const
    {
        const CVyWindow* child = m_title->FindChild(name);
        return child && child->IsVisible();
    }
    // Draws of a whole-screen picture (the title backgrounds) at the origin.
    int BackgroundDraws()
    {
        m_display.draws.clear();
        m_manager.Render();
        int n = 0;
        for (const auto& draw : m_display.draws)
            n += draw.x == 0 && draw.y == 0 && draw.source.Width() == 1024 && draw.source.Height() == 768;
        return n;
    }

    CTitleVyWindow* m_title = nullptr;
};

// Menu buttons step down by 52 from (452, 420); difficulty buttons by 48 from (452, 360).
constexpr int32_t kStart = 420 + 10, kOptions = 420 + 2 * 52 + 10, kEasy = 360 + 10, kExpert = 360 + 3 * 48 + 10;
constexpr int32_t kButtonX = 452 + 20;

} // namespace

TEST_F(TitleTest, WithoutInputTheIntroEndsInTheMenuWithTheTitleMusic)
{
    m_title->SetState(CTitleVyWindow::kWarningMovie);
    for (int i = 0; i < 3 && m_title->GetState() != CTitleVyWindow::kMenu; ++i) Frame();
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kMenu) << "each movie of the sample ends at once headless";
    const std::string log = Log();
    const size_t warning = log.find("Title: warning movie"), logo = log.find("Title: logo movie"),
                 menu = log.find("Title: main menu");
    ASSERT_NE(menu, std::string::npos);
    EXPECT_LT(warning, logo);
    EXPECT_LT(logo, menu);
    ASSERT_TRUE(HasSound());
    EXPECT_EQ(m_config->GetPendingMusicId(), CTitleVyWindow::kTitleMusic);
    Settle();
    for (const char* name : {"StartGame", "LoadGame", "OptionGame", "Collection", "ExitGame"}) EXPECT_TRUE(Visible(name)) << name;
    EXPECT_EQ(BackgroundDraws(), 1);
    EXPECT_NE(m_particles.FindNamedEntry("mapParticle"), nullptr) << "the falling leaves";
}

TEST_F(TitleTest, TheLeavesComeBackAfterAMapChangeTookThemAndStayAwayWithParticlesOff)
{
    ToMenu();
    ASSERT_TRUE(m_particles.RemoveEmitter("mapParticle"));
    Frame();
    EXPECT_NE(m_particles.FindNamedEntry("mapParticle"), nullptr);
    m_config->SetParticleEnabled(false);
    ASSERT_TRUE(m_particles.RemoveEmitter("mapParticle"));
    Frame();
    EXPECT_EQ(m_particles.FindNamedEntry("mapParticle"), nullptr);
}

TEST_F(TitleTest, TheFirstPressStopsAMovieAndTheSecondOpensTheMenu)
{
    m_title->SetState(CTitleVyWindow::kWarningMovie);
    Press(500, 300);
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kWarningMovie);
    Frame();
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kLogoMovie);
    Press(500, 300);
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kMenu);
}

TEST_F(TitleTest, KeysDoNotSkipTheIntro)
{
    m_title->SetState(CTitleVyWindow::kWarningMovie);
    m_title->OnKeyPress(CTitleVyWindow::kEscapeKey);
    m_title->OnKeyPress(28);
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kWarningMovie);
}

TEST_F(TitleTest, StartOffersThreeDifficultiesUntilAGameHasBeenFinished)
{
    ToMenu();
    Click(kButtonX, kStart);
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kDifficulty);
    Settle();
    EXPECT_TRUE(HasSound()) << "OpenAL Soft's null device";
    EXPECT_TRUE(Played(3000));
    EXPECT_FALSE(Visible("StartGame"));
    EXPECT_TRUE(Visible("EasyBtn"));
    EXPECT_TRUE(Visible("HardBtn"));
    EXPECT_FALSE(Visible("ExpertBtn")) << "locked: no game finished yet";
    Click(kButtonX, kExpert);
    EXPECT_EQ(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kTitle);
    EXPECT_EQ(BackgroundDraws(), 1) << "the darker background behind the choice";
}

TEST_F(TitleTest, ARightPressLeavesTheDifficultyChoiceAndEscapeDoesNot)
{
    ToMenu();
    Click(kButtonX, kStart);
    m_title->OnKeyPress(CTitleVyWindow::kEscapeKey);
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kDifficulty);
    EXPECT_TRUE(NotPlayed(3001));
    Press(10, 10, OIS::MB_Right);
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kMenu);
    EXPECT_TRUE(Played(3001));
    Settle();
    EXPECT_TRUE(Visible("StartGame"));
    EXPECT_FALSE(Visible("EasyBtn"));
}

TEST_F(TitleTest, ChoosingADifficultyStoresItAndOpensTheLoadingScreen)
{
    ToMenu();
    Click(kButtonX, kStart);
    Settle();
    Click(kButtonX, kEasy);
    EXPECT_EQ(m_config->GetDifficulty(), -1);
    EXPECT_EQ(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kLoading);
    Frame();
    EXPECT_EQ(m_manager.FindScreen(CZOLTWindowFactory::kTitle), nullptr) << "the loading screen let the title go";
    EXPECT_EQ(m_config->GetOptionWindow()->GetParent(), nullptr);
}

TEST_F(TitleTest, TheOptionsOpenCentredHideTheMenuAndCloseOnEscape)
{
    ToMenu();
    Click(kButtonX, kOptions);
    COptionWindow* options = m_config->GetOptionWindow();
    ASSERT_TRUE(options->IsVisible());
    EXPECT_EQ(options->GetAbsRect(), VyLib::IntRect(192, 174, 832, 594));
    Frame();
    EXPECT_FALSE(Visible("StartGame")) << "hidden at once while a shared window is open";
    EXPECT_EQ(BackgroundDraws(), 1);
    m_title->OnKeyPress(CTitleVyWindow::kEscapeKey);
    EXPECT_TRUE(Played(3001));
    Settle();
    EXPECT_FALSE(options->IsVisible());
    EXPECT_TRUE(Visible("StartGame"));
}
