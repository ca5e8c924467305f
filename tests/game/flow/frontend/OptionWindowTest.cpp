// The options window on the sample game's layout: the buttons show the
// current values, clicks change them in the game configuration, the volume
// bars and mute boxes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/graphics/ImageRecord.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/frontend/OptionWindow.h"
#include "gui/ButtonSubWindow.h"
#include "script/DialogBoard.h"
#include "tests/game/flow/FrontEndTestSupport.h"

namespace {

class OptionTest : public FrontEndTest::Fixture {
protected:
    explicit OptionTest(const std::string& settings = std::string()) : Fixture(settings) {}
    // The settings file is read before the global objects are made, as the
    // program does at start.
    void BeforeGlobalObjects() override { m_config->LoadOptions(); }
    void SetUp() override
    {
        Fixture::SetUp();
        m_screen = new CVyWindow;
        m_screen->SetRect(0, 0, 1024, 768);
        ASSERT_TRUE(m_manager.AddScreen(20, m_screen));
        m_manager.SetActiveScreen(20);
        m_options = m_config->GetOptionWindow();
        m_screen->AddChild(m_options, false);
        m_options->Show(false, 0);
        m_options->MoveTo(100, 50);
        m_options->Show(true, 0);
    }
    int32_t State(const char* name) const
    {
        auto* button = dynamic_cast<CButtonSubWindow*>(m_options->FindChild(name));
        return button ? button->GetState() : -99;
    }
    // Clicks the middle of the named button.
    void ClickButton(const char* name)
    {
        const VyLib::IntRect& r = m_options->FindChild(name)->GetAbsRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The options written to the settings file, as the exit writes them:
    // the value of the key (-1 when absent).
    int32_t Written(const std::string& key)
    {
        EXPECT_TRUE(m_config->SaveOptions());
        CConfigFile file;
        file.LoadFromString(TestSupport::ReadFileBytes(m_dir / "GameCFG.vycfg"), true);
        int32_t value = -1;
        file.GetInt(key, value);
        return value;
    }
    // The window closed and opened again and drawn: where the knob of the
    // volume bar whose top is at y stands (-1 when not drawn).
    int32_t KnobAfterReopening(int32_t barTop)
    {
        m_options->Show(false, 0);
        m_options->Show(true, 0);
        m_display.draws.clear();
        Frame();
        const ImageRecord* knob = m_graphics.FindImage("VolumeBtn");
        if (!knob) return -1;
        for (const TestSupport::SurfaceDraw& d : m_display.draws)
            if (d.surface == knob->surface.get() && d.y == barTop - 6 + knob->offsetY) return d.x - knob->offsetX;
        return -1;
    }

    CVyWindow* m_screen = nullptr;
    COptionWindow* m_options = nullptr;
};

// Bars at (190, 344) and (190, 380), 200 by 12; mute boxes at (150, 340) and (150, 376).
constexpr int32_t kWx = 100, kWy = 50;

} // namespace

TEST_F(OptionTest, OnShowEachGroupDisablesTheButtonOfItsCurrentValue)
{
    EXPECT_EQ(State("WindowedBtn"), 3);
    EXPECT_EQ(State("FullScreenBtn"), 0);
    EXPECT_EQ(State("ParticleOpenBtn"), 3);
    m_config->SetDialogSpeed(0);
    m_options->Show(false, 0);
    m_options->Show(true, 0);
    EXPECT_EQ(State("ImmediateBtn"), 3) << "text speed 0";
    EXPECT_EQ(State("Voice1Btn"), 3);
    EXPECT_EQ(m_options->GetMode(), "OutOfGame");
}

// A first start (a settings file without "DialogSpeed") lights the text
// speed the game uses, one of the page's choices, and so does the file the
// game writes back at exit.
class FreshOptionTest : public OptionTest {};
class WrittenBackOptionTest : public OptionTest {
protected:
    WrittenBackOptionTest() : OptionTest("[INT]DialogSpeed = 0\n") {}
};

TEST_F(FreshOptionTest, AFirstStartLightsTheTextSpeedTheGameUses)
{
    EXPECT_EQ(m_config->GetDialogBoard()->GetRevealSpeed(), 0) << "the text shows at once: the \"Immediate\" choice";
    EXPECT_EQ(State("ImmediateBtn"), 3);
    for (const char* name : {"SlowBtn", "MiddleBtn", "FastBtn"}) EXPECT_EQ(State(name), 0) << name;
    ASSERT_TRUE(m_config->SaveOptions());
    EXPECT_NE(TestSupport::ReadFileBytes((m_dir / "GameCFG.vycfg")).find("[INT]DialogSpeed = 0"), std::string::npos)
        << "written back as the choice";
}

TEST_F(WrittenBackOptionTest, TheSpeedTheGameWroteBackIsLitAgain)
{
    EXPECT_EQ(m_config->GetDialogBoard()->GetRevealSpeed(), 0);
    EXPECT_EQ(State("ImmediateBtn"), 3);
}

// The difficulty is chosen when a game starts and only shown here: at the
// title the row stands empty; in a game the row shows that game's
// difficulty alone, so no button offers a choice it cannot make, and none
// names the expert level before a finished game unlocks it.
TEST_F(OptionTest, TheDifficultyRowShowsTheGamesDifficultyAloneAndNothingAtTheTitle)
{
    const char* const row[] = {"DifficultyLabel", "EasyBtn", "NormalBtn", "HardBtn", "ExpertBtn"};
    const auto shown = [&] {
        std::string names;
        for (const char* name : row) {
            const CVyWindow* child = m_options->FindChild(name);
            EXPECT_NE(child, nullptr) << name;
            if (child && child->IsVisible()) names += std::string(names.empty() ? "" : " ") + name;
        }
        return names;
    };
    EXPECT_EQ(shown(), "") << "the title: no game, no difficulty";

    ASSERT_TRUE(m_manager.AddScreen(CZOLTWindowFactory::kGame, new CVyWindow));
    const struct {
        int32_t difficulty;
        const char* names;
        const char* button;
    } cases[] = {{-1, "DifficultyLabel EasyBtn", "EasyBtn"},
                 {1, "DifficultyLabel HardBtn", "HardBtn"},
                 {2, "DifficultyLabel ExpertBtn", "ExpertBtn"}};
    for (const auto& c : cases) {
        m_config->SetDifficulty(c.difficulty);
        m_options->Show(false, 0);
        m_options->Show(true, 0);
        EXPECT_EQ(shown(), c.names) << c.difficulty;
        EXPECT_EQ(State(c.button), 3) << c.difficulty;
        EXPECT_EQ(m_options->GetMode(), "InGame");
    }
}

TEST_F(OptionTest, AClickSetsTheValueAndSwapsTheStatesInItsGroup)
{
    ClickButton("SlowBtn");
    EXPECT_EQ(m_config->GetDialogSpeed(), 200);
    EXPECT_EQ(State("SlowBtn"), 3);
    EXPECT_EQ(State("ImmediateBtn"), 0);
    EXPECT_TRUE(Played(3007));
    ClickButton("ParticleCloseBtn");
    EXPECT_FALSE(m_config->IsParticleEnabled());
    EXPECT_EQ(State("ParticleOpenBtn"), 0);
    EXPECT_EQ(State("ParticleCloseBtn"), 3);
    EXPECT_TRUE(Played(3006));
    ClickButton("NoVoiceBtn");
    EXPECT_EQ(m_config->GetVoiceStyle(), -1);
    // A value no button stands for leaves the whole group clickable.
    m_config->SetDialogSpeed(75);
    m_options->Show(false, 0);
    m_options->Show(true, 0);
    for (const char* name : {"SlowBtn", "MiddleBtn", "FastBtn", "ImmediateBtn"}) EXPECT_EQ(State(name), 0) << name;
}

TEST_F(OptionTest, AVolumeBarRunsFromZeroAtItsLeftEdgeToAHundredAtItsRight)
{
    Press(kWx + 190, kWy + 344 + 5);
    EXPECT_FLOAT_EQ(m_config->GetMusicVolume(), 0.0f);
    Press(kWx + 190 + 199, kWy + 344 + 5);
    EXPECT_FLOAT_EQ(m_config->GetMusicVolume(), 1.0f) << "the last half percent";
    Press(kWx + 190 + 100, kWy + 344 + 5);
    EXPECT_FLOAT_EQ(m_config->GetMusicVolume(), 0.5f);
    Press(kWx + 190 + 200, kWy + 344 + 5);   // just outside
    EXPECT_FLOAT_EQ(m_config->GetMusicVolume(), 0.5f);
    EXPECT_TRUE(Played(3009));
    EXPECT_EQ(COptionWindow::BarPercent(390, 190, 200), 100);
    EXPECT_EQ(COptionWindow::BarPercent(180, 190, 200), 0);
    EXPECT_EQ(COptionWindow::BarPercent(250, 190, 0), 0) << "a bar without width";
}

// Each place of a volume bar sets a whole percent, and what it sets is
// kept: the settings file written at exit holds it, the next start reads
// the same volume from it, and the knob drawn once the window is opened
// again stands where a press sets that value again. Together the places of
// a bar set every value from 0 to 100.
TEST_F(OptionTest, EveryPlaceOnAVolumeBarSetsTheValueTheSettingsKeep)
{
    ASSERT_TRUE(HasSound());
    struct Bar {
        const char* name;
        int32_t top;
        const char* key;
        float (CGameConfig::*volume)() const;
    };
    const Bar bars[] = {{"music", kWy + 344, "MusicVolume", &CGameConfig::GetMusicVolume},
                        {"sound", kWy + 380, "SoundVolume", &CGameConfig::GetSoundVolume}};
    std::set<int32_t> everyValue;
    for (int32_t v = 0; v <= 100; ++v) everyValue.insert(v);
    for (const Bar& bar : bars) {
        std::set<int32_t> written;
        for (int32_t place = 0; place < 200; ++place) {
            const std::string where = std::string(bar.name) + " bar at " + std::to_string(place);
            Press(kWx + 190 + place, bar.top + 5);
            const float set = (m_config.get()->*bar.volume)();
            const int32_t kept = Written(bar.key);
            written.insert(kept);
            // A start reads the kept percent so.
            EXPECT_EQ(set, static_cast<float>(kept) / 100.0f) << where;
            const int32_t knob = KnobAfterReopening(bar.top);
            ASSERT_NE(knob, -1) << where;
            Press(knob, bar.top + 5);
            EXPECT_EQ((m_config.get()->*bar.volume)(), set) << where << ": the knob shows the value";
        }
        EXPECT_EQ(written, everyValue) << bar.name;
    }
}

TEST_F(OptionTest, TheMuteBoxesSwitchAndTheMusicBarUnmutes)
{
    m_config->SetMusicVolume(0.5f);
    Press(kWx + 155, kWy + 345);
    EXPECT_FALSE(m_config->IsMusicOn());
    EXPECT_FLOAT_EQ(m_config->GetMusicVolume(), 0.0f);
    EXPECT_TRUE(Played(3008));
    Press(kWx + 190 + 50, kWy + 344 + 5);
    EXPECT_TRUE(m_config->IsMusicOn());
    EXPECT_FLOAT_EQ(m_config->GetMusicVolume(), 0.25f);
    Press(kWx + 155, kWy + 345);
    Press(kWx + 155, kWy + 345);
    EXPECT_FLOAT_EQ(m_config->GetMusicVolume(), 0.25f) << "unmuting restores the volume";
}
