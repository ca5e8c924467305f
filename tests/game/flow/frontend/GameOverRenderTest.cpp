// The end of a game in the program under Xvfb, on a copy of the sample data
// root: a new game enters the village, a script ends it with a result of 1,
// the score screen shows its picture and statistics (read from story flags
// that the test's managers answer), a mouse release returns to the title's
// main menu with every manager of the game gone, and a second game starts,
// reaches the village again and is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <OGRE/OgreColourValue.h>
#include <ois/OISMouse.h>

#include "engine/app/EngineAdapter.h"
#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/services/StoryServices.h"
#include "game/flow/frontend/GameOverVyWindow.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/map/MapManager.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "gui/VyWindowManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/flow/ApplicationDriver.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using RenderTest::Near;
using RenderTest::Rgb;

// The program's managers, with story flags for the statistics.
class FlagManagers : public CStoryServices {
public:
    int32_t GetEventFlagValue(int32_t flag) const override
    {
        switch (flag) {
        case 200: return 98765;   // score
        case 201: return 3725;    // play time
        case 202: return 42;
        default: return 0;
        }
    }
};

struct ManagersScope {
    explicit ManagersScope(CStoryServices& story)
    {
        CGameServices services = ProgramGameServices();
        services.story = &story;
        SetGameServices(&services);
    }
    ~ManagersScope() { SetGameServices(nullptr); }
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The title's new game on the easy difficulty, up to the village.
void StartGame(ApplicationDriver& driver, CTitleVyWindow& title)
{
    title.SetState(CTitleVyWindow::kMenu);
    driver.FramesFor(400);   // the buttons fade in
    driver.Click(532, 440);  // "New game"
    ASSERT_EQ(title.GetState(), CTitleVyWindow::kDifficulty);
    driver.FramesFor(400);
    driver.Click(532, 380);  // "Easy"
    ASSERT_TRUE(driver.FramesUntil([] {
        const CMapManager* maps = GetMapManager();
        return GetGameArea() && maps && maps->GetCurrentMapId() == 1 && !GetGameArea()->IsMapChangePending();
    })) << "the game reaches the village";
    driver.SkipIntroStory();
}

} // namespace

TEST(GameOverRenderTest, AFinishedGameShowsItsScoreAndAReleaseReturnsToTheTitleForANewGame)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    setenv("ZOLT_MESSAGEBOX", "stderr", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string testFolder = fs::current_path().string();
    TestSupport::ScratchDir dir;
    const fs::path root = TestSupport::MakeLinkedDataRoot(dir);
    TestSupport::WorkingDir workingDir((root / "bin").string());
    FlagManagers flags;
    ManagersScope installed(flags);

    CZOLTApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    ApplicationDriver driver(application, testFolder, "game_over_");
    CVyWindowManager* windows = application.GetWindowManager();
    auto* title = dynamic_cast<CTitleVyWindow*>(windows->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartGame(driver, *title));
    driver.FramesFor(300);
    const size_t roles = GetRoleManager()->GetRoles().size();

    // The script command ends the game with a result of 1.
    CLuaScriptManager* scripts = GetLuaScriptManager();
    ASSERT_NE(scripts, nullptr);
    lua_State* state = scripts->GetState(CGameArea::kGlobalSlot);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(luaL_loadstring(state, "MyEventExecutor:EndGame(1)"), 0);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0) << lua_tostring(state, -1);
    EXPECT_EQ(windows->GetActiveScreenId(), CGameOverVyWindow::kScreenId);
    auto* gameOver = dynamic_cast<CGameOverVyWindow*>(windows->FindScreen(CGameOverVyWindow::kScreenId));
    ASSERT_NE(gameOver, nullptr);
    EXPECT_EQ(gameOver->GetMode(), 1);

    // Half way into the fade the village still shows through the black.
    driver.FramesFor(1400);
    EXPECT_TRUE(gameOver->IsInGameView());
    driver.FramesUntil([gameOver] { return !gameOver->IsInGameView(); }, 5);
    driver.Frames(3);
    const Ogre::Image score = driver.Shot("score.png");
    ASSERT_EQ(score.getWidth(), 1024u) << "no screenshot";
    // The gold emblem's ring and centre around the dark blue.
    EXPECT_TRUE(Near(Rgb(score, 512, 140), 0xf0c040)) << std::hex << Rgb(score, 512, 140);
    EXPECT_TRUE(Near(Rgb(score, 512 + 85, 140), 0xf0c040)) << std::hex << Rgb(score, 597, 140);
    EXPECT_TRUE(Near(Rgb(score, 512 + 55, 140), 0x102040, 16)) << std::hex << Rgb(score, 567, 140);
    // The score's gold digits in its cell (right of its label); the other
    // cells' digits are white or light blue.
    int gold = 0, light = 0;
    for (int y = 300; y < 356; ++y)
        for (int x = 300; x < 440; ++x) gold += Near(Rgb(score, x, y), 0xffc83c, 40);
    for (int y = 356; y < 412; ++y)
        for (int x = 300; x < 440; ++x) light += Near(Rgb(score, x, y), 0xa0dcff, 40);
    EXPECT_GT(gold, 200) << "the score in big gold digits";
    EXPECT_GT(light, 60) << "the play time in light blue digits";

    // A release: the title's main menu, the game and everything it made gone.
    driver.Click(500, 600);
    EXPECT_EQ(windows->GetActiveScreenId(), CZOLTWindowFactory::kTitle);
    driver.Frames(2);
    title = dynamic_cast<CTitleVyWindow*>(windows->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetState(), CTitleVyWindow::kMenu);
    EXPECT_EQ(windows->FindScreen(CZOLTWindowFactory::kGame), nullptr);
    EXPECT_EQ(windows->FindScreen(CGameOverVyWindow::kScreenId), nullptr);
    EXPECT_EQ(GetGameArea(), nullptr);
    EXPECT_EQ(GetMapManager(), nullptr);
    EXPECT_EQ(GetRoleManager(), nullptr);
    EXPECT_EQ(GetSceneObjManager(), nullptr);
    EXPECT_EQ(GetGameStateController(), nullptr);
    driver.FramesFor(500);
    const Ogre::Image menu = driver.Shot("title_again.png");
    ASSERT_EQ(menu.getWidth(), 1024u) << "no screenshot";
    EXPECT_TRUE(Near(Rgb(menu, 532, 424), 0x3060a0)) << std::hex << Rgb(menu, 532, 424) << " the start button";

    // A second game starts afresh and enters the village again with the
    // same roles; this time the hero dies.
    ASSERT_NO_FATAL_FAILURE(StartGame(driver, *title));
    driver.FramesFor(300);
    EXPECT_EQ(GetRoleManager()->GetRoles().size(), roles);
    const Ogre::Image village = driver.Shot("village_again.png");
    ASSERT_EQ(village.getWidth(), 1024u) << "no screenshot";
    state = scripts->GetState(CGameArea::kGlobalSlot);
    ASSERT_EQ(luaL_loadstring(state, "MyEventExecutor:EndGame(-1)"), 0);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0) << lua_tostring(state, -1);
    gameOver = dynamic_cast<CGameOverVyWindow*>(windows->FindScreen(CGameOverVyWindow::kScreenId));
    ASSERT_NE(gameOver, nullptr);
    driver.FramesUntil([gameOver] { return !gameOver->IsInGameView(); }, 5);
    driver.Frames(3);
    const Ogre::Image lost = driver.Shot("lost.png");
    ASSERT_EQ(lost.getWidth(), 1024u) << "no screenshot";
    // The red emblem's ring and cross on the dark red.
    EXPECT_TRUE(Near(Rgb(lost, 512 + 150, 330), 0xc02020)) << std::hex << Rgb(lost, 662, 330);
    EXPECT_TRUE(Near(Rgb(lost, 512, 330), 0xc02020)) << std::hex << Rgb(lost, 512, 330);
    EXPECT_TRUE(Near(Rgb(lost, 512 + 60, 330 + 60), 0x300808, 16)) << std::hex << Rgb(lost, 572, 390);
    ASSERT_NE(GetGameConfig()->GetCurrentMusic(), nullptr);
    EXPECT_EQ(GetGameConfig()->GetCurrentMusic()->id, CGameOverVyWindow::kLostMusic);
    driver.Click(500, 600);
    driver.Frames(2);
    EXPECT_EQ(windows->GetActiveScreenId(), CZOLTWindowFactory::kTitle);
    EXPECT_EQ(GetGameArea(), nullptr);

    const std::string log = TestSupport::ReadFileBytes(GetLogSystem()->GetFileName());
    EXPECT_EQ(Count(log, "LuaLog: entered the village"), 2u) << log;
    EXPECT_EQ(Count(log, "Game over: mode 1"), 1u);
    EXPECT_EQ(Count(log, "Game over: mode -1"), 1u);
    EXPECT_EQ(log.find("Script call"), std::string::npos) << "every hook of the way ran";
}
