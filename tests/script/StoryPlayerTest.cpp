// The story player: a queued movie switches the game to the story state,
// timed dialogs pause it for as long as they show (that time does not count
// as story time), Escape skips only a skippable story, and the end gives the
// last play state back and tells the global script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"
#include "script/StoryHost.h"
#include "script/StoryPlayer.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

class FakeGame : public CStoryHost {
public:
    int32_t GetPlayState() const override { return state; }
    void SetPlayState(int32_t s) override
    {
        if (state != s) last = state;
        state = s;
    }
    void RestoreLastState() override { state = last; }
    bool StartMovie(const std::string& file) override
    {
        movies.push_back(file);
        playing = true;
        return true;
    }
    bool IsMoviePlaying() const override { return playing; }
    void PauseMovie() override { paused = true; }
    void ResumeMovie() override { paused = false; }
    void StopMovie() override { playing = false; }

    int32_t state = 1;
    int32_t last = 0;
    bool playing = false;
    bool paused = false;
    std::vector<std::string> movies;
};

class StoryPlayerTest : public ::testing::Test {
protected:
    StoryPlayerTest()
    {
        g_tick = 1000;
        graphics.UpdateFrameTime(60, 10);
        SetStoryHost(&game);
        for (int32_t id : {1, 2}) tables.dialogs[id].text = "Line " + std::to_string(id);
        board.SetTables(tables);
        scripts.LoadScript(ScriptSlot::kGlobalEvents,
                           root.AddScript("global", "over = 0\nfunction ShowStoryOver() over = over + 1 end"));
    }
    ~StoryPlayerTest() override { SetStoryHost(nullptr); }

    // One game frame of ms while the story plays.
    void Frame(int32_t ms = 10)
    {
        g_tick += static_cast<uint32_t>(ms);
        graphics.UpdateFrameTime(1000, 1000000);
        board.Update();
        if (game.state == 2) story.Update();
    }
    // Frames until the board shows something (at most the limit); the
    // story time that had passed then.
    int32_t FramesUntilDialog(int32_t limit)
    {
        for (int32_t i = 0; i < limit && board.IsDialogOver(); ++i) Frame();
        return graphics.GetGameTime() - static_cast<int32_t>(story.GetPlayClock());
    }
    void CloseDialog()
    {
        while (!board.IsDialogOver()) {
            g_tick += 10000;
            board.Update();
            board.Advance();
            board.Update();
        }
    }
    int32_t Over() { return scripts.GetIntVariable(ScriptSlot::kGlobalEvents, "over"); }

    ScriptTest::ScriptDataRoot root;
    CGraphicsManager graphics{Tick};
    FakeGame game;
    DialogTables tables;
    CDialogBoard board;
    CLuaScriptManager scripts;
    CStoryPlayer story;
};

TEST_F(StoryPlayerTest, TimedDialogsPauseTheMovieAndThePauseIsNotStoryTime)
{
    story.AddVideo("../Video/intro.ogv", true);
    story.AddDialog(1, 0);
    story.AddDialog(2, 400);
    EXPECT_EQ(game.state, 2);
    Frame();
    ASSERT_EQ(game.movies, std::vector<std::string>{"../Video/intro.ogv"});
    Frame();
    EXPECT_FALSE(board.IsDialogOver()) << "time 0 shows in the first frame after the clock starts";
    EXPECT_TRUE(game.paused);
    for (int i = 0; i < 100; ++i) Frame();   // a second with the line on screen
    EXPECT_TRUE(game.paused);
    CloseDialog();
    Frame();
    EXPECT_FALSE(game.paused);
    const int32_t shownAt = FramesUntilDialog(200);
    EXPECT_GT(shownAt, 400);
    EXPECT_LE(shownAt, 440) << "the second line after 400 ms of playing, not of waiting";
    CloseDialog();
    game.playing = false;   // the movie ends
    Frame();
    Frame();
    EXPECT_EQ(game.state, 1);
    EXPECT_EQ(Over(), 1);
    EXPECT_EQ(story.GetCurrentKind(), CStoryPlayer::kNone);
}

TEST_F(StoryPlayerTest, EscapeSkipsOnlyASkippableStoryAndLeavesTheRestQueued)
{
    story.AddVideo("a.ogv", false);
    Frame();
    story.Skip();
    EXPECT_EQ(game.state, 2) << "not skippable";
    EXPECT_TRUE(game.playing);
    story.AddAnimation("ani");
    EXPECT_FALSE(story.CanSkip()) << "an animation leaves skipping as the last movie set it";

    story.AddVideo("b.ogv", true);
    story.Skip();
    EXPECT_EQ(game.state, 1);
    EXPECT_FALSE(game.playing);
    EXPECT_EQ(Over(), 1);
    EXPECT_EQ(story.GetQueue().size(), 2u) << "the pieces behind stay queued";

    story.AddVideo("c.ogv", true);
    EXPECT_EQ(game.state, 2);
    Frame();
    EXPECT_EQ(story.GetCurrentKind(), CStoryPlayer::kAnimation) << "the queue plays on from where it was";
}

} // namespace
