// Collecting across games in the program under Xvfb, on a copy of the
// sample data root: a wolf killed in a game is announced and collected, the
// finished game's score screen counts it, and back on the title the
// collection window shows the wolf's model turning in its preview. A kill
// whose records cannot be written shows the player that they were not
// saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <OGRE/OgreImage.h>
#include <ois/OISMouse.h>

#include "engine/app/EngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/frontend/GameOverVyWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/roles/CombatRole.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "gui/VyWindowManager.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/flow/ApplicationDriver.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWolfCode = 101;

int CountDiffering(const Ogre::Image& a, const Ogre::Image& b, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += !RenderTest::Near(RenderTest::Rgb(a, x, y), RenderTest::Rgb(b, x, y));
    return n;
}

int CountUnlike(const Ogre::Image& image, uint32_t colour, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += !RenderTest::Near(RenderTest::Rgb(image, x, y), colour, 30);
    return n;
}

} // namespace

TEST(CollectionRenderTest, AWolfKilledInAGameTurnsInTheCollectionsPreviewAfterwards)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    StartedApplication program("collection_");
    ASSERT_TRUE(program.started) << program.application.GetStartError();
    CZOLTApplication& application = program.application;
    ApplicationDriver& driver = program.driver;
    const fs::path& root = program.root;
    CVyWindowManager* windows = application.GetWindowManager();
    auto* title = dynamic_cast<CTitleVyWindow*>(windows->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    CCollectionData* records = GetCollectionData();
    ASSERT_NE(records, nullptr);
    ASSERT_FALSE(records->HasMonsterRecord(kWolfCode));

    // A new game on the easy difficulty, up to the village.
    title->SetState(CTitleVyWindow::kMenu);
    driver.FramesFor(400);
    driver.Click(532, 440);
    driver.FramesFor(400);
    driver.Click(532, 380);
    ASSERT_TRUE(driver.FramesUntil([] {
        const CMapManager* maps = GetMapManager();
        return GetGameArea() && maps && maps->GetCurrentMapId() == 1 && !GetGameArea()->IsMapChangePending();
    })) << "the game reaches the village";
    driver.SkipIntroStory();
    driver.FramesFor(300);

    // A wolf of the village falls to the hero.
    CRoleManager* roles = GetRoleManager();
    CCombatRole* wolf = nullptr;
    for (const auto& entry : roles->GetRoles())
        if (auto* role = dynamic_cast<CCombatRole*>(entry.second))
            if (role->GetCode() == kWolfCode && !role->IsDead()) wolf = role;
    ASSERT_NE(wolf, nullptr) << "the village has wolves";
    auto* game = dynamic_cast<CGameWindow*>(windows->FindScreen(CZOLTWindowFactory::kGame));
    ASSERT_NE(game, nullptr);
    const size_t notices = game->GetIconMessageCount();
    wolf->Die(static_cast<int32_t>(GetGraphicsManager()->GetGameTime()), roles->GetMainRole()->GetId());
    driver.Frames(3);
    EXPECT_TRUE(records->HasMonsterRecord(kWolfCode)) << "the kill collects the wolf's picture";
    // Announced, and so is the spirit the young wolf leaves.
    EXPECT_EQ(game->GetIconMessageCount(), notices + 2) << "and announces it";
    EXPECT_TRUE(fs::exists(root / "Save" / "eternal.dat"));
    // The notices hold the game until the player closes them; the kill's
    // count in the story flags lands when the game goes on.
    ASSERT_TRUE(game->GetIconMessageBox()->IsVisible());
    for (int i = 0; i < 200 && game->GetIconMessageCount() > notices; ++i) {
        if (game->GetIconMessageBox()->IsVisible()) game->GetIconMessageBox()->FireClose();
        driver.Frames(1);
    }
    EXPECT_EQ(game->GetIconMessageCount(), notices);
    driver.FramesFor(500);
    ASSERT_NE(GetEventFlagManager(), nullptr);
    EXPECT_EQ(GetEventFlagManager()->GetEventFlagValue(203), 1) << "the kill counts among the enemies defeated";
    const Ogre::Image announced = driver.Shot("announced.png");
    ASSERT_EQ(announced.getWidth(), 1024u);

    // The finished game's score screen counts the kill.
    lua_State* state = GetLuaScriptManager()->GetState(CGameArea::kGlobalSlot);
    ASSERT_EQ(luaL_loadstring(state, "MyEventExecutor:EndGame(1)"), 0);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0) << lua_tostring(state, -1);
    auto* gameOver = dynamic_cast<CGameOverVyWindow*>(windows->FindScreen(CGameOverVyWindow::kScreenId));
    ASSERT_NE(gameOver, nullptr);
    EXPECT_EQ(gameOver->Value(203), 1) << "enemies defeated";
    driver.FramesUntil([&] {
        if (game->GetIconMessageBox() && game->GetIconMessageBox()->IsVisible()) driver.Click(500, 600);
        return !gameOver->IsInGameView();
    }, 8);
    driver.Frames(3);
    driver.Shot("score.png");
    driver.Click(500, 600);
    ASSERT_EQ(windows->GetActiveScreenId(), CZOLTWindowFactory::kTitle);
    title = dynamic_cast<CTitleVyWindow*>(windows->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    driver.FramesFor(500);

    // The title's collection: the wolf's row, then its model turning.
    CVyWindow* button = title->FindChild("Collection");
    ASSERT_NE(button, nullptr);
    driver.ClickIn(button->GetAbsRect());
    CCollectionWindow* collection = GetGameConfig()->GetCollectionWindow();
    ASSERT_TRUE(collection->IsVisible());
    driver.FramesFor(300);
    driver.ClickIn(collection->MonsterRow(0));
    ASSERT_EQ(collection->GetSelectedMonster(), 0);
    ASSERT_NE(collection->GetPreview(), nullptr);
    driver.FramesFor(200);
    const Ogre::Image first = driver.Shot("wolf_first.png");
    driver.FramesFor(1200);
    const Ogre::Image later = driver.Shot("wolf_later.png");
    ASSERT_EQ(first.getWidth(), 1024u);
    // The preview stands on the back board around its foot point (640, 560).
    const uint32_t board = RenderTest::Rgb(first, 380, 130);
    EXPECT_GT(CountUnlike(first, board, 440, 330, 840, 580), 1500) << "the wolf's model on the board";
    EXPECT_GT(CountDiffering(first, later, 440, 330, 840, 580), 300) << "the model has turned";
}

namespace {

// A wolf killed while the records file cannot be written (a folder stands
// where it goes): after the kill's notices the box shows that the
// collection was not saved, and why, in ink of its own.
TEST(CollectionRenderTest, AWolfKilledWhileTheRecordsCannotBeWrittenShowsTheyWereNotSaved)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    StartedApplication program("collection_not_saved_");
    ASSERT_TRUE(program.started) << program.application.GetStartError();
    CZOLTApplication& application = program.application;
    ApplicationDriver& driver = program.driver;
    const fs::path& root = program.root;
    CVyWindowManager* windows = application.GetWindowManager();
    auto* title = dynamic_cast<CTitleVyWindow*>(windows->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    title->SetState(CTitleVyWindow::kMenu);
    driver.FramesFor(400);
    driver.Click(532, 440);
    driver.FramesFor(400);
    driver.Click(532, 380);
    ASSERT_TRUE(driver.FramesUntil([] {
        const CMapManager* maps = GetMapManager();
        return GetGameArea() && maps && maps->GetCurrentMapId() == 1 && !GetGameArea()->IsMapChangePending();
    })) << "the game reaches the village";
    driver.SkipIntroStory();
    driver.FramesFor(300);

    fs::create_directories(root / "Save" / "eternal.dat" / "kept");
    CRoleManager* roles = GetRoleManager();
    CCombatRole* wolf = nullptr;
    for (const auto& entry : roles->GetRoles())
        if (auto* role = dynamic_cast<CCombatRole*>(entry.second))
            if (role->GetCode() == kWolfCode && !role->IsDead()) wolf = role;
    ASSERT_NE(wolf, nullptr) << "the village has wolves";
    auto* game = dynamic_cast<CGameWindow*>(windows->FindScreen(CZOLTWindowFactory::kGame));
    ASSERT_NE(game, nullptr);
    wolf->Die(static_cast<int32_t>(GetGraphicsManager()->GetGameTime()), roles->GetMainRole()->GetId());
    driver.Frames(3);
    ASSERT_TRUE(GetCollectionData()->HasMonsterRecord(kWolfCode)) << "collected all the same";

    // The player closes the kill's notices up to the one that tells.
    const std::string told = "Your collection was not saved: its file could not be written.";
    const auto telling = [&] {
        const CGameWindow::IconMessage* front = game->GetFrontIconMessage();
        return front && front->entries.size() == 1 && front->entries[0].caption == told;
    };
    for (int i = 0; i < 200 && game->GetIconMessageCount() > 0 && !telling(); ++i) {
        if (game->GetIconMessageBox()->IsVisible()) game->GetIconMessageBox()->FireClose();
        driver.Frames(1);
    }
    ASSERT_TRUE(telling());
    driver.FramesFor(500);
    CIconMessageBoxSubWindow* box = game->GetIconMessageBox();
    ASSERT_TRUE(box->IsVisible());
    ASSERT_EQ(box->GetEntries().size(), 1u);
    EXPECT_EQ(box->GetEntries()[0].text, told);
    const VyLib::IntRect at = box->GetAbsRect();
    const Ogre::Image shown = driver.Shot("told.png");
    // The rest of the notices closed too, the box is gone.
    for (int i = 0; i < 200 && (game->GetIconMessageCount() > 0 || box->IsVisible()); ++i) {
        if (box->IsVisible() && !box->IsFadingOut()) box->FireClose();
        driver.Frames(1);
    }
    driver.FramesFor(600);
    ASSERT_FALSE(box->IsVisible());
    const Ogre::Image closed = driver.Shot("closed.png");
    const int left = std::max(0, at.left), top = std::max(0, at.top);
    const int right = std::min(int(shown.getWidth()), at.right), bottom = std::min(int(shown.getHeight()), at.bottom);
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    EXPECT_GT(CountDiffering(shown, closed, left, top, right, bottom), (right - left) * (bottom - top) / 4)
        << "the box is drawn";
    // Inside its frame, ink unlike the board: the words.
    const uint32_t board = RenderTest::Rgb(shown, left + 8, top + 8);
    EXPECT_GT(CountUnlike(shown, board, left + 8, top + 8, right - 8, bottom - 8), 300) << "the words are drawn";
}

} // namespace
