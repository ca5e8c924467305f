// The title screen on the sample game: the intro movies and how presses skip
// them, the menu and the difficulty choice with its locked expert button,
// and the options window opened over the title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Source/Video/MoviePlayer.h"
#include "engine/app/CursorManager.h"
#include "engine/app/EngineAdapter.h"
#include "engine/graphics/ImageRecord.h"
#include "engine/graphics/ImageSetFile.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/FrontEndTestSupport.h"

using FrontEndTest::g_tick;

namespace {

// Walks the title screen through its states by hand: a test sets a state, sends presses, clicks or
// keys, runs single frames, then reads the state, the visible buttons, the sounds, the log or the
// draws. The fixture makes the title by activating its screen and keeps a plain pointer to it,
// which goes stale once the title is destroyed, so RemakeTitle fetches it anew. Tests of the menu
// go through ToMenu first, and a change that fades needs Settle before its result is read. The
// intro tests add a movie player and an engine that notes the shadow switch, both put in place
// before the options load.
class TitleTest : public FrontEndTest::Fixture {
protected:
    explicit TitleTest(const std::string& settings = std::string()) : Fixture(settings) {}
    // Activating the screen is what makes the title, so it comes before the lookup. The cast gives
    // null for a missing screen or one of another type; the failed assertion then keeps the test
    // body from running with a null m_title.
    void SetUp() override
    {
        Fixture::SetUp();
        m_manager.SetActiveScreen(CZOLTWindowFactory::kTitle);
        m_title = dynamic_cast<CTitleVyWindow*>(m_manager.FindScreen(CZOLTWindowFactory::kTitle));
        ASSERT_NE(m_title, nullptr);
    }
    // The title let go while another screen shows (a game), then made
    // again by the factory.
    bool RemakeTitle()
    {
        // Added when missing, since a test may remake the title several times and the other screen
        // stays in the manager between the calls.
        if (!m_manager.FindScreen(kOtherScreen)) m_manager.AddScreen(kOtherScreen, new CVyWindow);
        m_manager.SetActiveScreen(kOtherScreen);
        m_manager.QueueScreenDestroy(CZOLTWindowFactory::kTitle);
        // The destroy is merely queued above, and this frame carries it out. If the title still
        // stood afterwards, activating it would show the old object again, so the method gives up
        // with false.
        Frame();
        if (m_manager.FindScreen(CZOLTWindowFactory::kTitle)) return false;
        m_manager.SetActiveScreen(CZOLTWindowFactory::kTitle);
        // The old pointer refers to a destroyed window by now, so callers must use m_title and no
        // copy taken before the call.
        m_title = dynamic_cast<CTitleVyWindow*>(m_manager.FindScreen(CZOLTWindowFactory::kTitle));
        return m_title != nullptr;
    }
    // Into the main menu, its buttons faded in.
    void ToMenu()
    {
        m_title->SetState(CTitleVyWindow::kMenu);
        Settle();
    }
    void Settle()
    {
        // Fifteen frames give the fades time to finish. A click or a visibility check made sooner
        // could meet a button half way between two states.
        for (int i = 0; i < 15; ++i) Frame();
    }
    // A child that does not exist reads as not visible, so a false result alone does not show that
    // the button is there.
    bool Visible(const char* name) const
    {
        const CVyWindow* child = m_title->FindChild(name);
        return child && child->IsVisible();
    }
    // Draws of a whole-screen picture (the title backgrounds) at the origin.
    int BackgroundDraws()
    {
        // Draws gathered by earlier frames are dropped, so the count covers this one render.
        m_display.draws.clear();
        m_manager.Render();
        int n = 0;
        // The comparison adds 1 or 0. A background must start at (0, 0) and take a 1024 x 768
        // source; the same picture drawn in the middle of a larger screen is not counted.
        for (const auto& draw : m_display.draws)
            n += draw.x == 0 && draw.y == 0 && draw.source.Width() == 1024 && draw.source.Height() == 768;
        return n;
    }

    // Must differ from the title's id, or RemakeTitle would find the title here and add no other
    // screen.
    static constexpr int32_t kOtherScreen = 20;
    CTitleVyWindow* m_title = nullptr;
};

// Hands out numbered cursors and remembers the one shown.
class FakeCursors : public ICursorDevice {
public:
    // Counts up before returning, so the first handle is 1 and 0 keeps meaning that no cursor was
    // set.
    Handle CreateCursor(const Sys::CursorImage&) override { return ++next; }
    void FreeCursor(Handle) override {}
    void SetCursor(Handle cursor) override { shown = cursor; }
    Handle GetCursor() const override { return shown; }
    Handle next = 0;
    Handle shown = 0;
};

// Records the shadow switch; everything else does nothing.
class ShadowEngine : public CEngineAdapter {
public:
    bool Setup(Sys::NativeWindow) override { return true; }
    bool OnWindowMessage(const Sys::WindowMessage&) override { return false; }
    void SaveScreenshot(const char*) override {}
    bool RenderOneFrame() override { return true; }
    void SetAmbientLight(int32_t, int32_t, int32_t) override {}
    void SetShadowsEnabled(bool on) override { shadows = on; }
    bool IsShadowsEnabled() override { return shadows; }
    // Starts off, so finding it on at the start of an intro test proves that the loaded setting
    // reached this engine.
    bool shadows = false;
};

// The title with the program's movie player over an engine whose shadows
// the settings switch on. Without a running engine each movie ends as soon
// as it starts, so a press before a frame is a press during that movie.
class IntroTest : public TitleTest {
protected:
    IntroTest() : TitleTest("[INT]Shadow = 1\n") {}
    // The engine and the movie player maker are set before the options load, so that Shadow = 1
    // finds an engine to switch. The maker borrows m_engine from the fixture and does not own it.
    void BeforeGlobalObjects() override
    {
        m_config->SetEngineAdapter(&m_engine);
        m_config->SetMoviePlayerMaker([this] { return std::make_shared<CMoviePlayer>(&m_engine); });
        m_config->LoadOptions();
    }

    ShadowEngine m_engine;
};

// Menu buttons step down by 52 from (452, 420); difficulty buttons by 48 from (452, 360).
constexpr int32_t kStart = 420 + 10, kOptions = 420 + 2 * 52 + 10, kEasy = 360 + 10, kExpert = 360 + 3 * 48 + 10;
// Twenty pixels inside the left edge, so x = 472. With the heights above, Start is clicked at y =
// 430, Options at 534, Easy at 370 and Expert at 514.
constexpr int32_t kButtonX = 452 + 20;

} // namespace

TEST_F(TitleTest, WithoutInputTheIntroEndsInTheMenuWithTheTitleMusic)
{
    m_title->SetState(CTitleVyWindow::kWarningMovie);
    // Stops at the first frame that shows the menu; three frames are the limit, so a stuck movie
    // fails the check below and does not hang the test.
    for (int i = 0; i < 3 && m_title->GetState() != CTitleVyWindow::kMenu; ++i) Frame();
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kMenu) << "each movie of the sample ends at once headless";
    const std::string log = Log();
    const size_t warning = log.find("Title: warning movie"), logo = log.find("Title: logo movie"),
                 menu = log.find("Title: main menu");
    // The menu line needs its own check: a missing text gives npos, the largest value, and the
    // comparison of logo with menu would then pass. A missing warning or logo line fails the
    // comparisons by itself.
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
    // The removal must succeed, which also shows that the leaves were running before.
    ASSERT_TRUE(m_particles.RemoveEmitter("mapParticle"));
    Frame();
    EXPECT_NE(m_particles.FindNamedEntry("mapParticle"), nullptr);
    m_config->SetParticleEnabled(false);
    // Switching particles off leaves the running emitter alone, as this removal still finds it.
    // What the setting stops is the title making a new one in the next frame.
    ASSERT_TRUE(m_particles.RemoveEmitter("mapParticle"));
    Frame();
    EXPECT_EQ(m_particles.FindNamedEntry("mapParticle"), nullptr);
}

// A data root without the title's particle script: the title comes up with
// its menu, without the leaves, and the log says why once.
TEST_F(TitleTest, WithoutItsParticleScriptTheTitleComesUpAndSaysSoOnce)
{
    // Taken away before the menu opens, because the title looks for the script from then on.
    ASSERT_TRUE(m_files.RemoveArchive(TestSupport::SampleDataRoot() + "/ZOLTData.pak"));
    ToMenu();
    for (const char* name : {"StartGame", "LoadGame", "OptionGame", "Collection", "ExitGame"}) EXPECT_TRUE(Visible(name)) << name;
    EXPECT_EQ(m_particles.FindNamedEntry("mapParticle"), nullptr);
    const std::string log = Log();
    const std::string line =
        "Title: Cannot open file for input! (../Particle/titleautumn.txt); the title shows without its particles";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The first and last match are the same place, so the line stands once although ToMenu ran
    // fifteen frames without the leaves.
    EXPECT_EQ(log.find(line), log.rfind(line));
}

TEST_F(TitleTest, TheFirstPressStopsAMovieAndTheSecondOpensTheMenu)
{
    m_title->SetState(CTitleVyWindow::kWarningMovie);
    Press(500, 300);
    // The press stops the movie but leaves the state as it is; the next frame notices the end and
    // moves on to the logo movie.
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kWarningMovie);
    Frame();
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kLogoMovie);
    // The second press since the intro began. It opens the menu at once, with no frame in between.
    Press(500, 300);
    EXPECT_EQ(m_title->GetState(), CTitleVyWindow::kMenu);
}

TEST_F(TitleTest, KeysDoNotSkipTheIntro)
{
    m_title->SetState(CTitleVyWindow::kWarningMovie);
    // No frame runs in this test, since a frame would end the movie by itself and hide whether a
    // key had done it.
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
    // Clicks the place where the expert button would stand, (472, 514). A hidden button must not
    // take the click, so the title stays the active screen.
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
    // Checked before the right press, which plays this same sound when it goes back to the menu.
    EXPECT_TRUE(NotPlayed(3001));
    // The point (10, 10) lies away from the buttons, so it is the right button that goes back and
    // not the place of the press.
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
    // Easy is stored as -1, and it is stored by the click itself, before any frame runs.
    EXPECT_EQ(m_config->GetDifficulty(), -1);
    EXPECT_EQ(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kLoading);
    // The title outlives the click and goes in this frame. After it m_title must not be used, so
    // the checks ask the manager and the configuration.
    Frame();
    EXPECT_EQ(m_manager.FindScreen(CZOLTWindowFactory::kTitle), nullptr) << "the loading screen let the title go";
    // The option window belongs to the configuration and is shared between screens; it must be
    // detached from the title, or it would keep a parent that is gone.
    EXPECT_EQ(m_config->GetOptionWindow()->GetParent(), nullptr);
}

TEST_F(TitleTest, TheOptionsOpenCentredHideTheMenuAndCloseOnEscape)
{
    ToMenu();
    Click(kButtonX, kOptions);
    COptionWindow* options = m_config->GetOptionWindow();
    ASSERT_TRUE(options->IsVisible());
    // The window is 640 x 420: (1024 - 640) / 2 = 192 and (768 - 420) / 2 = 174.
    EXPECT_EQ(options->GetAbsRect(), VyLib::IntRect(192, 174, 832, 594));
    // The title hides its buttons in a frame after the window opens, not in the click.
    Frame();
    EXPECT_FALSE(Visible("StartGame")) << "hidden at once while a shared window is open";
    EXPECT_EQ(BackgroundDraws(), 1);
    // The key goes to the title, which closes the window lying over it; the title itself stays in
    // the menu.
    m_title->OnKeyPress(CTitleVyWindow::kEscapeKey);
    EXPECT_TRUE(Played(3001));
    Settle();
    EXPECT_FALSE(options->IsVisible());
    EXPECT_TRUE(Visible("StartGame"));
}

// A switch to full screen (the options' "Full" button) gives the title the
// desktop's size: its picture is drawn in the middle of it, and its buttons
// and the options window over it move there too.
TEST_F(TitleTest, ANewScreenSizeMovesTheButtonsAndTheOpenOptionsToItsMiddle)
{
    ToMenu();
    Click(kButtonX, kOptions);
    COptionWindow* options = m_config->GetOptionWindow();
    ASSERT_TRUE(options->IsVisible());
    const VyLib::IntRect start = m_title->FindChild("StartGame")->GetAbsRect();
    m_manager.SetScreenSize(1920, 1080);
    // The same 640 x 420 window on the new screen: (1920 - 640) / 2 = 640 and (1080 - 420) / 2 =
    // 330.
    EXPECT_EQ(options->GetAbsRect(), VyLib::IntRect(640, 330, 1280, 750)) << "the options in the middle";
    // Buttons move by half of the added size: (1920 - 1024) / 2 = 448 across and (1080 - 768) / 2
    // = 156 down.
    EXPECT_EQ(m_title->FindChild("StartGame")->GetAbsRect(), start.Offset(448, 156));
    // The difficulty buttons are hidden in the menu but must move as well, or they would appear at
    // the old place later.
    EXPECT_EQ(m_title->FindChild("EasyBtn")->GetAbsRect().left - 448, 452) << "the difficulties too";
    // Returning to the first size must give the exact old places, so no shift may add up over
    // several changes.
    m_manager.SetScreenSize(1024, 768);
    EXPECT_EQ(options->GetAbsRect(), VyLib::IntRect(192, 174, 832, 594)) << "and back";
    EXPECT_EQ(m_title->FindChild("StartGame")->GetAbsRect(), start);
}

TEST_F(IntroTest, EverySkipPathOfTheIntroGivesTheShadowsBackAndSavesThem)
{
    // Presses before each frame, until the menu opens.
    struct Case {
        const char* path;
        int pressesDuringWarning;
        int pressesDuringLogo;
    };
    const Case cases[] = {
        {"no press: both movies end by themselves", 0, 0},
        {"a press in the warning movie, the logo movie ends by itself", 1, 0},
        {"a press in each movie", 1, 1},
        {"the warning movie ends, a press in the logo movie", 0, 1},
        {"two presses in the warning movie", 2, 0},
    };
    ASSERT_TRUE(m_engine.shadows) << "Shadow = 1";
    ASSERT_NE(m_config->GetMoviePlayer(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new title for each case, so that presses counted by an earlier intro cannot skip this
        // one.
        ASSERT_TRUE(RemakeTitle());
        m_title->SetState(CTitleVyWindow::kWarningMovie);
        EXPECT_FALSE(m_engine.shadows) << "off while the movie plays";
        for (int i = 0; i < c.pressesDuringWarning; ++i) Press(500, 300);
        // Two presses have opened the menu already, so the frame is run just when the warning
        // movie is still the state. For one press each: the press stops the warning movie, this
        // frame starts the logo movie, and the next press opens the menu.
        if (m_title->GetState() == CTitleVyWindow::kWarningMovie) Frame();
        if (m_title->GetState() == CTitleVyWindow::kLogoMovie)
            for (int i = 0; i < c.pressesDuringLogo; ++i) Press(500, 300);
        for (int i = 0; i < 3 && m_title->GetState() != CTitleVyWindow::kMenu; ++i) Frame();
        ASSERT_EQ(m_title->GetState(), CTitleVyWindow::kMenu);
        EXPECT_TRUE(m_engine.shadows);
        ASSERT_TRUE(m_config->SaveOptions());
        // Shadows are off merely for the movie's time; the saved settings must still hold the
        // player's own choice.
        EXPECT_NE(TestSupport::ReadFileBytes("../GameCFG.vycfg").find("[INT]Shadow = 1"), std::string::npos);
    }
}

TEST_F(TitleTest, ATitleMadeAgainAfterAGameShowsCursor0)
{
    FakeCursors device;
    CCursorManager cursors("../Data/CursorList.txt", device);
    cursors.SetCursor(0);
    const ICursorDevice::Handle arrow = device.shown;
    cursors.SetCursor(1);
    // The two cursors must differ, or the check after the remake would pass without the title
    // having set anything.
    ASSERT_NE(device.shown, arrow) << "a game's cursor";
    // The title is not handed the cursor manager; it finds the one that exists, so the manager
    // must be made before this call.
    ASSERT_TRUE(RemakeTitle());
    EXPECT_EQ(device.shown, arrow);
    EXPECT_NE(arrow, 0u);
}

TEST_F(TitleTest, AHoveredOrPressedMenuButtonChangesOnlyItsMarkerLeftOfTheLabel)
{
    CImageSetFile set;
    ASSERT_TRUE(set.Load("../Image/Title.imageData"));
    // The blue, green and red of a pixel of a named image of the set.
    auto pixel = [&](const char* name, int32_t x, int32_t y) {
        const ImageRecord* image = m_graphics.FindImage(name, "Default");
        EXPECT_NE(image, nullptr) << name;
        if (!image) return 0u;
        // The colours lie row by row with three bytes a pixel. In a set 1024 wide, pixel (1, 1) of
        // an image at left 10, top 2 starts at (3 * 1024 + 11) * 3 = 9249.
        const size_t at = (static_cast<size_t>(image->source.top + y) * set.GetWidth() + image->source.left + x) * 3;
        return static_cast<uint32_t>(set.GetColour()[at]) | set.GetColour()[at + 1] << 8 | set.GetColour()[at + 2] << 16;
    };
    for (const char* stem : {"StartGameBtn", "LoadGameBtn", "OptionSettingBtn", "CollectionBtn", "EndGameBtn", "EasyBtn",
                             "NormalBtn", "HardBtn", "ExpertBtn"}) {
        const std::string normal = stem, hover = normal + "Hover", down = normal + "Down";
        int markerChanges = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 160; ++x) {
                const uint32_t n = pixel(normal.c_str(), x, y);
                for (const std::string& other : {hover, down}) {
                    if (pixel(other.c_str(), x, y) == n) continue;
                    // The marker takes the first 30 columns; a difference at x = 30 or beyond
                    // would mean that the label itself changes.
                    EXPECT_LT(x, 30) << other << " differs at " << x << "," << y << ", in the label";
                    // Hover and pressed pictures share this count, so a pixel that differs in both
                    // counts twice.
                    ++markerChanges;
                }
            }
        EXPECT_GT(markerChanges, 20) << stem << ": the states look apart";
    }
}
