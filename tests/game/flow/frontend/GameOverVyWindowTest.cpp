// The game-over screen on the sample data without a window: its timing
// (the game in view, the fade to black, the picture), the statistics read
// from story flags and drawn in image digits, and the release that returns
// to the title's main menu.
#include "game/flow/frontend/GameOverVyWindow.h"

#include <map>
#include <string>
#include <vector>

#include "engine/graphics/SpriteAnim.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/services/PlayServices.h"
#include "game/flow/session/services/StoryServices.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "tests/game/flow/FrontEndTestSupport.h"
#include "tests/game/flow/GameStepRecorder.h"

namespace {

// The story's and the play state's answers from fields; the calls that
// matter here are noted.
class Managers : public CStoryServices, public CPlayServices {
public:
    CGameServices Services()
    {
        CGameServices services = ProgramGameServices();
        services.story = this;
        services.play = this;
        return services;
    }

    std::vector<std::string> log;
    std::map<int32_t, int32_t> flags;
    bool dialogOver = true;
    bool halted = false;

    int32_t GetEventFlagValue(int32_t flag) const override
    {
        const auto it = flags.find(flag);
        return it == flags.end() ? 0 : it->second;
    }
    bool IsDialogOver() const override { return dialogOver; }
    bool IsHalted() const override { return halted; }
    void AdvanceDialog() override { log.push_back("advance dialog"); }
    void HideDialogBoard() override { log.push_back("hide dialog board"); }
    void DrawDialogBoard() override { log.push_back("draw dialog board"); }
    void CallScript(int32_t slot, const char* name, const std::vector<double>&) override
    {
        log.push_back("call " + std::to_string(slot) + " " + name);
    }
};

// The game screen behind: counts its updates and paints.
class GameScreen : public CVyWindow {
public:
    GameScreen() { AddEventHandler(paintEvent, this, &GameScreen::OnPaint); }
    void OnUpdate(uint32_t) override { ++updates; }
    void OnPaint(VyEventArg*) { ++paints; }
    int updates = 0;
    int paints = 0;
};

// A game-over screen over a game screen, with the calls the screens make
// going to `ManagersT`.
template <class ManagersT>
class GameOverFixture : public FrontEndTest::Fixture {
protected:
    // Makes the game screen active, then the game-over screen over it.
    void ShowOver(CVyWindow* game)
    {
        ASSERT_TRUE(m_manager.AddScreen(CZOLTWindowFactory::kGame, game));
        m_manager.SetActiveScreen(CZOLTWindowFactory::kGame);
        if (auto* window = dynamic_cast<CGameWindow*>(game)) window->LoadStep();
        m_manager.SetActiveScreen(CGameOverVyWindow::kScreenId);
        m_screen = dynamic_cast<CGameOverVyWindow*>(m_manager.FindScreen(CGameOverVyWindow::kScreenId));
        ASSERT_NE(m_screen, nullptr) << "the factory makes the game-over screen";
    }
    void TearDown() override
    {
        // An id without a screen is active while the screens go; the game
        // goes before the managers it calls.
        m_manager.SetActiveScreen(2);
        for (int32_t id : {0, 4, 8}) m_manager.QueueScreenDestroy(id);
        m_manager.Update(FrontEndTest::g_tick);
        SetGameServices(nullptr);
        Fixture::TearDown();
    }
    // A frame at the time since the mode was set.
    void FrameAt(uint32_t since)
    {
        FrontEndTest::g_tick = m_start + since;
        m_display.draws.clear();
        m_manager.Update(FrontEndTest::g_tick);
        m_manager.Render();
    }
    void SetMode(int32_t mode)
    {
        m_start = FrontEndTest::g_tick;
        m_screen->SetMode(mode);
    }

    ManagersT m_managers;
    CGameOverVyWindow* m_screen = nullptr;
    uint32_t m_start = 0;
};

class GameOverTest : public GameOverFixture<Managers> {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        const CGameServices services = m_managers.Services();
        SetGameServices(&services);
        ShowOver(m_game);
    }
    // The alpha of the black cover drawn this frame, -1 when it is not drawn
    // (the 16 x 16 "BlackBoard" stretched over the 1024 x 768 screen).
    int BlackAlpha() const
    {
        for (const auto& draw : m_display.draws)
            if (draw.scaleX == 64.0f && draw.scaleY == 48.0f) return static_cast<int>(draw.colour >> 24);
        return -1;
    }
    bool PictureDrawn() const
    {
        for (const auto& draw : m_display.draws)
            if (draw.source.Width() == 1024 && draw.source.Height() == 768) return true;
        return false;
    }
    // The characters of an image family drawn this frame inside the area,
    // left to right.
    std::string DrawnText(const std::string& prefix, const VyLib::IntRect& area) const
    {
        std::map<int32_t, char> byX;
        const std::string chars = "0123456789/:.%-";
        for (const auto& draw : m_display.draws) {
            if (draw.x < area.left || draw.x >= area.right || draw.y < area.top || draw.y >= area.bottom) continue;
            for (char c : chars) {
                const ImageRecord* image = m_graphics.FindImage(prefix + c);
                if (image && image->source == draw.source) byX[draw.x] = c;
            }
        }
        std::string text;
        for (const auto& [x, c] : byX) text += c;
        return text;
    }
    VyLib::IntRect Cell(const CGridLayout& grid, int32_t cell) const
    {
        const VyLib::IntPos at = grid.GetCellPos(cell);
        return VyLib::IntRect(at.x, at.y, at.x + grid.GetCellWidth(), at.y + grid.GetCellHeight());
    }

    GameScreen* m_game = new GameScreen;   // owned by the window manager
};

TEST_F(GameOverTest, LostGameStaysInViewFadesToBlackThenShowsTheGameOverPicture)
{
    ASSERT_NE(m_screen->GetPicture(), nullptr);
    EXPECT_EQ(m_screen->GetPicture()->GetName(), "../Image/GameOver/GameOver.Sprite");
    SetMode(CGameOverVyWindow::kLost);
    EXPECT_EQ(m_config->GetPendingMusicId(), CGameOverVyWindow::kLostMusic);
    EXPECT_EQ(m_screen->GetPicture()->GetName(), "../Image/GameOver/GameOver.Sprite");

    const struct {
        uint32_t since;
        bool inView;
        int black;   // -1: no cover
        bool picture;
    } steps[] = {
        {0, true, -1, false},   {999, true, -1, false}, {1000, true, 0, false},
        {1400, true, 127, false}, {1800, true, 255, false}, {1801, false, 255, true},
        {5000, false, 255, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.since);
        const int updates = m_game->updates, paints = m_game->paints;
        FrameAt(step.since);
        EXPECT_EQ(m_screen->IsInGameView(), step.inView);
        EXPECT_EQ(m_game->updates - updates, step.inView ? 1 : 0) << "the game goes on behind";
        EXPECT_EQ(m_game->paints - paints, step.inView ? 1 : 0);
        EXPECT_NEAR(BlackAlpha(), step.black, 1);
        EXPECT_EQ(PictureDrawn(), step.picture);
    }
    // Hidden, the screen lets its picture go.
    m_manager.SetActiveScreen(CZOLTWindowFactory::kGame);
    EXPECT_EQ(m_screen->GetPicture(), nullptr);
}

TEST_F(GameOverTest, DialogsAndForAFinishedGameAHaltKeepTheGameInView)
{
    const struct {
        int32_t mode;
        bool dialog, halted, inView;
    } cases[] = {
        {-1, true, false, true},
        {-1, false, true, false},   // a lost game ignores the halt
        {1, false, true, true},
        {2, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        m_managers.dialogOver = !c.dialog;
        m_managers.halted = c.halted;
        SetMode(c.mode);
        FrameAt(3000);
        EXPECT_EQ(m_screen->IsInGameView(), c.inView);
        EXPECT_EQ(BlackAlpha(), 255);
        EXPECT_EQ(PictureDrawn(), !c.inView);
    }
    EXPECT_EQ(m_config->GetPendingMusicId(), CGameOverVyWindow::kLostMusic);
}

TEST_F(GameOverTest, ValueReferencesNameStoryFlagsUpTo1000AndConstantsOtherwise)
{
    m_managers.flags = {{0, 7}, {200, 12}, {1000, 99}};
    const struct {
        int32_t reference, value;
    } cases[] = {{0, 7}, {200, 12}, {1000, 99}, {999, 0}, {-1, 0}, {-3, 2}, {1001, -1002}, {-2147483647 - 1, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(m_screen->Value(c.reference), c.value) << c.reference;
}

TEST_F(GameOverTest, FinishedGameShowsTheScorePictureWithItsStatisticsInImageDigits)
{
    m_managers.flags = {
        {200, 98765}, {201, 3725},              // score; play time 1 h 2 min 5 s
        {202, 42},    {203, -17},               // a negative count keeps its sign
        {120, 5},     {126, 5},   {216, 9},     // a count of a total
        {219, 3},     {220, 100},               // three in a hundred
        {221, 1},     {222, 3},                 // one third
        {223, 0},     {224, 4},                 // none of four
    };
    SetMode(1);
    ASSERT_NE(m_screen->GetPicture(), nullptr);
    EXPECT_EQ(m_screen->GetPicture()->GetName(), "../Image/GameOver/GameScore.Sprite");
    FrameAt(1500);
    EXPECT_EQ(DrawnText("ScoreNum", VyLib::IntRect(0, 0, 1024, 768)), "") << "no statistics before the picture";
    FrameAt(2000);
    EXPECT_TRUE(PictureDrawn());
    const CGridLayout& list = m_screen->GetListGrid();
    const CGridLayout& table = m_screen->GetTableGrid();
    // The sample's interface positions 900 to 903.
    EXPECT_EQ(list.GetCellPos(4), VyLib::IntPos(120, 300 + 4 * 56));
    EXPECT_EQ(table.GetCellPos(9), VyLib::IntPos(500 + 240, 296 + 38));

    EXPECT_EQ(DrawnText("ScoreBigNum", Cell(list, 0)), "98765");
    EXPECT_EQ(DrawnText("ScoreNum", Cell(list, 1)), "01:02:05");
    EXPECT_EQ(DrawnText("ScoreNum", Cell(list, 2)), "42");
    EXPECT_EQ(DrawnText("ScoreNum", Cell(list, 3)), "-17");
    EXPECT_EQ(DrawnText("ScoreNum", Cell(list, 4)), "0");
    EXPECT_EQ(DrawnText("ScoreSmallNum", Cell(table, 0)), "5");
    EXPECT_EQ(DrawnText("ScoreSmallNum", Cell(table, 7)), "5/9");
    EXPECT_EQ(DrawnText("ScoreSmallNum", Cell(table, 10)), "0/0");
    EXPECT_EQ(DrawnText("ScoreSmallNum", Cell(table, 12)), "3.0%");
    EXPECT_EQ(DrawnText("ScoreSmallNum", Cell(table, 13)), "33.3%");
    EXPECT_EQ(DrawnText("ScoreSmallNum", Cell(table, 14)), "0.0%");
}

// The four rates (hit, block, critical, kill) read a dash while the count
// they are a share of is 0: a game won by the whirlwind alone, whose blows
// are no swings, has no hit rate, neither 0 % nor 100 %, and a hero who was
// never struck has no block rate; the kill rate of its hits still shows.
TEST_F(GameOverTest, ARateOfACountStillAtNothingReadsADash)
{
    m_managers.flags = {
        {219, 0}, {220, 0},   // no swing
        {221, 0}, {222, 0},   // no blow taken
        {223, 0}, {224, 6},   // six hits, no critical
        {217, 2}, {218, 5},   // two of the whirlwind's five hits felled their foe
    };
    SetMode(1);
    FrameAt(2000);
    ASSERT_TRUE(PictureDrawn());
    const CGridLayout& table = m_screen->GetTableGrid();
    const struct {
        int32_t cell;
        const char* text;
    } rows[] = {{12, "-"}, {13, "-"}, {14, "0.0%"}, {15, "40.0%"}};
    for (const auto& row : rows)
        EXPECT_EQ(DrawnText("ScoreSmallNum", Cell(table, row.cell)), row.text) << "cell " << row.cell;
    // It is the count of the total that is 0: hits counted without a
    // swing give no rate either.
    m_managers.flags[219] = 3;
    FrameAt(2100);
    EXPECT_EQ(DrawnText("ScoreSmallNum", Cell(table, 12)), "-");
}

TEST_F(GameOverTest, ReleaseReturnsToTheTitleMenuOnlyOnceThePictureShows)
{
    auto release = [this] {
        Press(500, 400);
        Release(500, 400);
    };
    release();   // before the mode is set
    EXPECT_TRUE(m_managers.log.empty());
    EXPECT_EQ(m_manager.GetActiveScreenId(), CGameOverVyWindow::kScreenId);

    SetMode(-1);
    FrameAt(500);
    m_managers.dialogOver = false;
    release();
    EXPECT_EQ(m_managers.log, (std::vector<std::string>{"advance dialog"}));
    m_managers.dialogOver = true;
    release();
    EXPECT_EQ(m_managers.log.size(), 1u);
    EXPECT_EQ(m_manager.GetActiveScreenId(), CGameOverVyWindow::kScreenId);

    FrameAt(2000);
    release();
    EXPECT_EQ(m_managers.log,
              (std::vector<std::string>{"advance dialog", "call 0 ExitGameClearUp", "hide dialog board"}));
    EXPECT_EQ(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kTitle);
    auto* title = dynamic_cast<CTitleVyWindow*>(m_manager.FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetState(), CTitleVyWindow::kMenu) << "no intro movies again";
    // Both the game and this screen go between frames.
    FrameAt(2020);
    EXPECT_EQ(m_manager.FindScreen(CZOLTWindowFactory::kGame), nullptr);
    EXPECT_EQ(m_manager.FindScreen(CGameOverVyWindow::kScreenId), nullptr);
}

TEST_F(GameOverTest, KeyReleaseLeavesLikeAClickButTheScreenshotKeyKeepsTheScore)
{
    SetMode(1);
    FrameAt(2500);
    // The application keeps Print Screen for its pictures.
    m_manager.ReserveKey(OIS::KC_SYSRQ);
    m_manager.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_SYSRQ, 0));
    m_manager.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_SYSRQ, 0));
    EXPECT_EQ(m_manager.GetActiveScreenId(), CGameOverVyWindow::kScreenId) << "a picture taken of the score";
    m_manager.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_SPACE, 0));
    EXPECT_EQ(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kTitle);
}

// Over a loaded game window, whose icon message box the screen waits for.
class GameOverOverAGameTest : public GameOverFixture<GameFlowTest::GameStepRecorder> {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        CGameArea::ResetMinuteTick();
        const CGameServices services = m_managers.Services();
        SetGameServices(&services);
        // The message box's board, which the sample game lacks: nine grey pieces.
        const std::vector<uint8_t> grey(8 * 8 * 3, 0x80);
        for (int piece = 0; piece < 9; ++piece)
            ASSERT_TRUE(m_graphics.AddImageFromPixels(grey.data(), nullptr, 8, 8,
                                                      "PublicMessageWindowBoard" + std::to_string(piece), "Default"));
        m_game = new CGameWindow(m_managers.Services());
        ShowOver(m_game);
    }
    // Draws after the black cover this frame (-1: no cover).
    int DrawsOverTheBlack() const
    {
        for (size_t i = 0; i < m_display.draws.size(); ++i)
            if (m_display.draws[i].scaleX == 64.0f && m_display.draws[i].scaleY == 48.0f)
                return static_cast<int>(m_display.draws.size() - i - 1);
        return -1;
    }

    CGameWindow* m_game = nullptr;   // owned by the window manager
};

TEST_F(GameOverOverAGameTest, AShownMessageKeepsTheGameInViewOverTheBlackUntilAReleaseClosesIt)
{
    CIconMessageBoxSubWindow* box = m_game->GetIconMessageBox();
    ASSERT_NE(box, nullptr);
    m_game->PushIconMessage("the last words", -1, "", -1, -1);
    ASSERT_TRUE(box->IsVisible());
    m_start = FrontEndTest::g_tick;
    m_screen->SetMode(CGameOverVyWindow::kLost);
    FrameAt(3000);
    EXPECT_TRUE(m_screen->IsInGameView()) << "the message is still to be read";
    EXPECT_GT(DrawsOverTheBlack(), 0) << "the message box over the black";

    Press(500, 400);
    Release(500, 400);
    EXPECT_EQ(m_manager.GetActiveScreenId(), CGameOverVyWindow::kScreenId) << "the release only closes the message";
    EXPECT_EQ(m_game->GetIconMessageCount(), 0u);
    FrameAt(3300);
    FrameAt(3600);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(m_screen->IsInGameView()) << "the game-over picture shows";
}

} // namespace
