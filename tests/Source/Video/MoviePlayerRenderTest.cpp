// The movie player in a real window (run under Xvfb): the sample game's
// intro movie from the archive is drawn stretched over the screen, its
// first picture checked by the pixels of a screenshot; it ends on the real
// clock; a missing movie ends at once; shadows are off while a movie plays.
#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Source/Video/MovieLogic.h"
#include "Source/Video/MoviePlayer.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/RenderTestSupport.h"

namespace {

uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

class MoviePlayerRenderTest : public RenderTest::OgreRenderTest {
protected:
    MoviePlayerRenderTest() : OgreRenderTest("movie render test") {}

    void SetUp() override
    {
        g_tick = 1000;
        graphics = std::make_unique<CGraphicsManager>(Tick);
        OgreRenderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(RegisterArchiveList(packFileSystem, "../GameData.dat", "../GameCFG.vycfg"), 1);
        player = std::make_unique<CMoviePlayer>(adapter.get());
    }
    void ReleaseEngineObjects() override
    {
        player.reset();
        graphics.reset();
    }

    // Lets the decoding worker catch up while the clock stands.
    bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000; ++i) {
            player->BlitFrameCheck();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CMoviePlayer> player;
};

TEST_F(MoviePlayerRenderTest, TheIntroMovieFillsTheScreenAndEndsOnTheRealClock)
{
    adapter->SetShadowsEnabled(true);
    player->SetFile("../Video/warning.ogv");
    player->Play();
    player->Forward(0.5f);
    ASSERT_TRUE(player->IsPlaying());
    EXPECT_FALSE(adapter->IsShadowsEnabled());
    Ogre::MovieLogic* logic = player->GetMovieLogic();
    ASSERT_EQ(logic->GetVideoWidth(), 160);
    ASSERT_EQ(logic->GetVideoHeight(), 120);
    ASSERT_TRUE(WaitFor([&] { return logic->GetClip()->GetShownFrame() == 0; }));

    // 160 x 120 stretched by 6.4: six colour bars across, a white square
    // at the left, half-way down.
    graphics->SetDrawLayer(3);
    player->Draw(VyLib::IntRect(0, 0, 1024, 768));
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image shot = Screenshot("movie.png");
    struct Probe {
        int x, y;
        float r, g, b;
        const char* what;
    };
    const Probe probes[] = {
        {100, 150, 1, 0, 0, "red bar"},   {260, 150, 1, 1, 0, "yellow bar"}, {420, 150, 0, 1, 0, "green bar"},
        {770, 150, 0, 0, 1, "blue bar"}, {100, 380, 1, 1, 1, "white square"}, {960, 700, 1, 0, 1, "magenta bar"},
    };
    for (const Probe& p : probes) {
        const Ogre::ColourValue c = shot.getColourAt(static_cast<size_t>(p.x), static_cast<size_t>(p.y), 0);
        EXPECT_NEAR(c.r, p.r, 0.15) << p.what;
        EXPECT_NEAR(c.g, p.g, 0.15) << p.what;
        EXPECT_NEAR(c.b, p.b, 0.15) << p.what;
    }

    // Two seconds of movie: playing at 1.9 s, ended after 2 s.
    g_tick += 1950;
    ASSERT_TRUE(WaitFor([&] { return logic->GetClip()->GetShownFrame() == 29; }));
    EXPECT_TRUE(player->IsPlaying());
    g_tick += 100;
    EXPECT_TRUE(WaitFor([&] { return !player->IsPlaying(); }));
    player->Stop();
    EXPECT_TRUE(adapter->IsShadowsEnabled());
    EXPECT_FALSE(logic->HasClip());

    // Played again from the start, the same file draws its new texture.
    player->Play();
    ASSERT_TRUE(player->IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return logic->GetClip()->GetShownFrame() == 0; }));
    player->Draw(VyLib::IntRect(0, 0, 512, 384));
    ASSERT_TRUE(adapter->RenderOneFrame());
    const Ogre::Image again = Screenshot("movie-again.png");
    const Ogre::ColourValue red = again.getColourAt(50, 75, 0), outside = again.getColourAt(700, 600, 0);
    EXPECT_GT(red.r, 0.85f);
    EXPECT_LT(red.g + red.b, 0.3f);
    EXPECT_LT(outside.r + outside.g + outside.b, 0.1f) << "nothing drawn outside the rectangle";
    player->Stop();
}

TEST_F(MoviePlayerRenderTest, AMissingOrDamagedMovieEndsAtOnce)
{
    adapter->SetShadowsEnabled(true);
    for (const char* file : {"../Video/nothing.ogv", "../Data/SoundList.txt", "../Sound/Button.ogg"}) {
        SCOPED_TRACE(file);
        player->SetFile(file);
        player->Play();
        EXPECT_FALSE(player->IsPlaying());
        player->BlitFrameCheck();
        player->Draw(VyLib::IntRect(0, 0, 1024, 768));
        EXPECT_FALSE(adapter->IsShadowsEnabled());
        player->Stop();
        EXPECT_TRUE(adapter->IsShadowsEnabled());
    }
    // Pause and resume keep the same clip until Stop.
    player->SetFile("../Video/logo0.ogv");
    player->Play();
    ASSERT_TRUE(player->IsPlaying());
    player->Pause();
    player->SetFile("../Video/warning.ogv");
    player->Play();
    EXPECT_EQ(player->GetMovieLogic()->GetMovieName(), "../Video/logo0.ogv");
    EXPECT_FALSE(player->GetMovieLogic()->IsPaused());
    player->Stop();
}

} // namespace
