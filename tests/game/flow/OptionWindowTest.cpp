// The options window on the sample game's layout: the buttons show the
// current values, clicks change them, the volume bars and mute boxes, and
// the options kept across a restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/files/ConfigFile.h"
#include "game/flow/FrontEndSeam.h"
#include "game/flow/OptionWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/FrontEndTestSupport.h"

namespace {

// Puts the options window at (100, 50) under a plain screen window, so a test's pointer position
// is that offset (kWx, kWy) plus a place in the layout. Input goes through the base fixture's
// clicks and presses; results are read back from the button states and from FrontEndSeam.
class OptionTest : public FrontEndTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_screen = new CVyWindow;
        m_screen->SetRect(0, 0, 1024, 768);
        ASSERT_TRUE(m_manager.AddScreen(20, m_screen));
        m_manager.SetActiveScreen(20);
        m_options = m_config->GetOptionWindow();
        m_screen->AddChild(m_options, false);
        // Hidden while it is moved, then shown, because showing is what sets the button states
        // from the current values.
        m_options->Show(false, 0);
        m_options->MoveTo(100, 50);
        m_options->Show(true, 0);
    }
    // Gives -99 when the name is missing or is no button, so a misspelt name fails the comparison
    // instead of crashing.
    int32_t State(const char* name) const
    {
        auto* button = dynamic_cast<CButtonSubWindow*>(m_options->FindChild(name));
        return button ? button->GetState() : -99;
    }
    // Clicks the middle of the named button.
    void ClickButton(const char* name)
    {
        // The name must exist in the layout. The rectangle is absolute, so kWx and kWy are not
        // added here.
        const VyLib::IntRect& r = m_options->FindChild(name)->GetAbsRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    CVyWindow* m_screen = nullptr;
    COptionWindow* m_options = nullptr;
};

// Bars at (190, 344) and (190, 380), 200 by 12; mute boxes at (150, 340) and (150, 376).
constexpr int32_t kWx = 100, kWy = 50;

} // namespace

TEST_F(OptionTest, OnShowEachGroupDisablesTheButtonOfItsCurrentValue)
{
    // State 3 is the disabled button of the value in force; 0 is one that can be clicked.
    EXPECT_EQ(State("WindowedBtn"), 3);
    EXPECT_EQ(State("FullScreenBtn"), 0);
    EXPECT_EQ(State("ParticleOpenBtn"), 3);
    EXPECT_EQ(State("ImmediateBtn"), 3) << "text speed 0 at start";
    EXPECT_EQ(State("Voice1Btn"), 3);
    EXPECT_EQ(m_options->GetMode(), "OutOfGame");
}

TEST_F(OptionTest, AClickSetsTheValueAndSwapsTheStatesInItsGroup)
{
    ClickButton("SlowBtn");
    EXPECT_EQ(FrontEndSeam::GetDialogSpeed(), 200);
    EXPECT_EQ(State("SlowBtn"), 3);
    EXPECT_EQ(State("ImmediateBtn"), 0);
    EXPECT_TRUE(Played(3007));
    ClickButton("ParticleCloseBtn");
    EXPECT_FALSE(FrontEndSeam::IsParticleEnabled());
    EXPECT_EQ(State("ParticleOpenBtn"), 0);
    EXPECT_EQ(State("ParticleCloseBtn"), 3);
    EXPECT_TRUE(Played(3006));
    ClickButton("NoVoiceBtn");
    EXPECT_EQ(FrontEndSeam::GetVoiceStyle(), -1);
    // A value no button stands for leaves the whole group clickable.
    FrontEndSeam::SetDialogSpeed(75);
    // The setter above bypasses the window, so it is hidden and shown again to read the new speed.
    m_options->Show(false, 0);
    m_options->Show(true, 0);
    for (const char* name : {"SlowBtn", "MiddleBtn", "FastBtn", "ImmediateBtn"}) EXPECT_EQ(State(name), 0) << name;
}

TEST_F(OptionTest, AVolumeBarRunsFromZeroAtItsLeftEdgeToJustUnderOne)
{
    // The value is the distance from the bar's left edge over its width: (190 - 190) / 200 = 0
    // here, and (389 - 190) / 200 = 0.995 on the last pixel.
    Press(kWx + 190, kWy + 344 + 5);
    EXPECT_FLOAT_EQ(FrontEndSeam::GetMusicVolume(), 0.0f);
    Press(kWx + 190 + 199, kWy + 344 + 5);
    EXPECT_FLOAT_EQ(FrontEndSeam::GetMusicVolume(), 199.0f / 200.0f);
    Press(kWx + 190 + 200, kWy + 344 + 5);   // just outside
    EXPECT_FLOAT_EQ(FrontEndSeam::GetMusicVolume(), 199.0f / 200.0f);
    EXPECT_TRUE(Played(3009));
    // The formula itself reaches (390 - 190) / 200 = 1; a press cannot, since x 390 is already off
    // the bar.
    EXPECT_FLOAT_EQ(COptionWindow::BarValue(390, 190, 200), 1.0f);
}

TEST_F(OptionTest, TheMuteBoxesSwitchAndTheMusicBarUnmutes)
{
    // Starts above zero, so the 0 read after the press must come from muting.
    FrontEndSeam::SetMusicVolume(0.5f);
    Press(kWx + 155, kWy + 345);
    EXPECT_FALSE(FrontEndSeam::IsMusicOn());
    EXPECT_FLOAT_EQ(FrontEndSeam::GetMusicVolume(), 0.0f);
    EXPECT_TRUE(Played(3008));
    // 50 of 200 pixels gives 0.25, and the press also switches the music back on.
    Press(kWx + 190 + 50, kWy + 344 + 5);
    EXPECT_TRUE(FrontEndSeam::IsMusicOn());
    EXPECT_FLOAT_EQ(FrontEndSeam::GetMusicVolume(), 0.25f);
    // The first press mutes, the second unmutes; what returns is the bar's 0.25, not the 0.5 set
    // at the start.
    Press(kWx + 155, kWy + 345);
    Press(kWx + 155, kWy + 345);
    EXPECT_FLOAT_EQ(FrontEndSeam::GetMusicVolume(), 0.25f) << "unmuting restores the volume";
}

TEST(OptionsAcrossARestart, ChangedOptionsAreWrittenAtExitAndReadAtTheNextStart)
{
    TestSupport::ScratchDir dir;
    TestSupport::WorkingDir cwd(FrontEndTest::MakeRoot(dir, "[INT]MusicVolume = 40\n[INT]UseParticle = 1\n"));
    CPackFileSystem files;
    {
        // The inner block matters: the options are written when this object goes, which must
        // happen before the file is read below.
        CGameConfig config;
        config.CreateGlobalObjects();
        FrontEndSeam::LoadOptions();
        // The file holds whole percents: 40 is read as 0.4, and 0.75 is written as 75.
        EXPECT_FLOAT_EQ(FrontEndSeam::GetMusicVolume(), 0.4f);
        FrontEndSeam::SetMusicVolume(0.75f);
        FrontEndSeam::SetParticleEnabled(false);
        FrontEndSeam::SetDialogSpeed(50);
    }
    const std::string written = TestSupport::ReadFileBytes(dir / "GameCFG.vycfg");
    EXPECT_NE(written.find("[INT]MusicVolume = 75"), std::string::npos) << written;
    EXPECT_NE(written.find("[INT]ApplicationWidth = 1024"), std::string::npos) << "other keys are kept";
    {
        CGameConfig config;
        FrontEndSeam::LoadOptions();
        EXPECT_FLOAT_EQ(FrontEndSeam::GetMusicVolume(), 0.75f);
        EXPECT_FALSE(FrontEndSeam::IsParticleEnabled());
        EXPECT_EQ(FrontEndSeam::GetDialogSpeed(), 50);
    }
}
