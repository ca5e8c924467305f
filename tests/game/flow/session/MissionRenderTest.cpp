// The elder's missions in a running sample game: answering his question
// gives "clear the wolves" and "bring three pelts" (a notice box pops up and
// the main menu's mission button blinks), each of the two wolves' deaths is
// reported as the game reports a kill (the progress shows in the message
// bar), the solved mission raises its flag, the elder pays when the hero
// comes back to his yard, and the mission page lists the unpaid pelts and
// the paid wolves. The mission functions' log lines are checked.
#include <gtest/gtest.h>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/StoryServices.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/GameMissionWindow.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "script/MissionManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Pixels of the colour (within the tolerance) in a box of the picture.
int CountNear(const Ogre::Image& shot, const VyLib::IntRect& box, uint32_t rgb, int tolerance)
{
    int count = 0;
    for (int32_t y = std::max(0, box.top); y < std::min(RenderTest::kHeight, box.bottom); ++y)
        for (int32_t x = std::max(0, box.left); x < std::min(RenderTest::kWidth, box.right); ++x)
            if (RenderTest::Near(RenderTest::Rgb(shot, x, y), rgb, tolerance)) ++count;
    return count;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample's mission page and notice box.
constexpr uint32_t kPage = 0x2c2218;

} // namespace

TEST(MissionRenderTest, TheElderGivesTheWolvesAndPaysOnReturnWhileTheWindowListsBothMissions)
{
    RenderTest::OwnXServer server;
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.display.empty());
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    CZOLTApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    CGameWindow* game = nullptr;
    ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
    auto frames = [&application](int n) { SessionTest::RunFrames(application, n); };
    CMapManager* maps = GetMapManager();
    ASSERT_NE(maps, nullptr);
    for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) frames(1);
    ASSERT_EQ(maps->GetCurrentMapId(), 1);
    CMissionManager* missions = GetMissionManager();
    ASSERT_NE(missions, nullptr);
    ASSERT_NE(missions->FindMissionData(1), nullptr) << "the sample's mission table";
    auto* ogre = dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter());
    ASSERT_NE(ogre, nullptr);
    CDialogBoard* board = GetDialogBoard();
    ASSERT_NE(board, nullptr);
    auto clearDialogs = [&] {
        for (int i = 0; i < 40 && !board->IsDialogOver(); ++i) {
            board->Advance();
            frames(2);
        }
    };
    clearDialogs();

    // The elder's question answered ("I leave at once"): both tasks are given.
    GetEventFlagManager()->SetEventFlagValue(12, 1);
    frames(2);
    ASSERT_NE(missions->GetMissionPtr(1), nullptr);
    ASSERT_NE(missions->GetMissionPtr(2), nullptr);
    EXPECT_EQ(missions->GetMissionPtr(1)->GetState(), kMissionActive);
    EXPECT_TRUE(game->GetMainMenu()->IsButtonBlinking(CMissionManager::kMissionButton));
    for (int i = 0; i < 100 && !missions->IsPopShown(); ++i) frames(1);
    ASSERT_TRUE(missions->IsPopShown());
    frames(30);   // past the fade-in
    ogre->GetRenderWindow()->writeContentsToFile("mission_received.png");
    const VyLib::IntRect pop = missions->GetPopFrame() ? missions->GetPopFrame()->GetRect() : VyLib::IntRect();
    EXPECT_GT(pop.right, pop.left) << "the notice frame's pictures are loaded";
    EXPECT_GT(CountNear(RenderTest::LoadPng("mission_received.png"), pop, kPage, 20),
              (pop.right - pop.left) * (pop.bottom - pop.top) / 3)
        << "the received notice's box";

    // The two wolves fall to the hero; each kill's reward reaches the missions
    // through the game's handler of the hero's kill event.
    CRoleManager* roles = GetRoleManager();
    std::vector<CCombatRole*> wolves;
    for (const auto& entry : roles->GetRoles())
        if (entry.second->GetRoleKind() == kRoleEnemy && entry.second->GetCode() == 101)
            wolves.push_back(static_cast<CCombatRole*>(entry.second));
    ASSERT_EQ(wolves.size(), 2u);
    CMainRole* hero = roles->GetMainRole();
    const auto now = [] { return GetGraphicsManager()->GetGameTime(); };
    wolves[0]->Die(now(), hero->GetId());
    EXPECT_EQ(missions->GetMissionPtr(1)->GetProgress(), 1);
    for (int i = 0; i < 400 && !missions->IsSlideShown(); ++i) {
        // In a fresh data root the wolf's picture is new to the records: its
        // notice holds the game clock until it is closed.
        if (CIconMessageBoxSubWindow* box = game->GetIconMessageBox())
            if (box->IsVisible()) box->FireClose();
        frames(1);
    }
    ASSERT_TRUE(missions->IsSlideShown()) << "the progress in the message bar";
    frames(40);
    ogre->GetRenderWindow()->writeContentsToFile("mission_progress.png");
    const Ogre::Image progressShot = RenderTest::LoadPng("mission_progress.png");
    const VyLib::IntRect bar(1024 / 2 - 250, 768 / 2 - 220 - 18, 1024 / 2 + 250, 768 / 2 - 220 + 18);
    EXPECT_GT(CountNear(progressShot, bar, 0x201810, 40), 500) << "the message bar";

    wolves[1]->Die(now(), hero->GetId());
    EXPECT_EQ(missions->GetMissionPtr(1)->GetState(), kMissionSolved);
    frames(3);
    EXPECT_EQ(GetEventFlagManager()->GetEventFlagValue(13), 1) << "the solve function's flag";
    EXPECT_EQ(missions->GetMissionPtr(2)->GetState(), kMissionActive) << "no pelts in a bag yet";

    // Back in the elder's yard: he pays, once.
    hero->ForceStop(true);
    hero->x = 420;
    hero->y = 720;
    for (int i = 0; i < 20 && missions->GetMissionPtr(1)->GetState() != kMissionPaid; ++i) frames(1);
    EXPECT_EQ(missions->GetMissionPtr(1)->GetState(), kMissionPaid);
    EXPECT_EQ(missions->GetMissionPtr(1)->GetPaidOrder(), 1);
    clearDialogs();
    hero->x = 540;
    hero->y = 780;
    frames(5);
    hero->x = 420;
    hero->y = 720;
    frames(5);
    EXPECT_EQ(missions->GetMissionPtr(1)->GetPaidOrder(), 1) << "a second return pays nothing";
    clearDialogs();
    for (int i = 0; i < 600 && (missions->IsPopShown() || missions->IsSlideShown()); ++i) frames(1);

    // The mission page: the pelts unpaid on the left, the wolves paid on the right.
    ASSERT_TRUE(game->OpenMainMenu(CMissionManager::kMissionButton));
    frames(40);
    CGameMissionWindow* window = game->GetMissionWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetIncompleteList()->GetCodes(), std::vector<int32_t>{2});
    EXPECT_EQ(window->GetCompletedList()->GetCodes(), std::vector<int32_t>{1});
    EXPECT_FALSE(game->GetMainMenu()->IsButtonBlinking(CMissionManager::kMissionButton)) << "the page was opened";
    ogre->GetRenderWindow()->writeContentsToFile("mission_window.png");
    const Ogre::Image windowShot = RenderTest::LoadPng("mission_window.png");
    const VyLib::IntRect page = window->GetAbsRect();
    EXPECT_EQ(page.right - page.left, 600);
    EXPECT_GT(CountNear(windowShot, page, kPage, 20), 600 * 460 / 2) << "the window's page";
    for (const CMissionChildWindow* list : {window->GetIncompleteList(), window->GetCompletedList()}) {
        const VyLib::IntRect text = list->GetListRect().Offset(list->GetAbsRect().left, list->GetAbsRect().top);
        const VyLib::IntRect firstEntry(text.left, text.top, text.right, text.top + 40);
        const int area = (firstEntry.right - firstEntry.left) * (firstEntry.bottom - firstEntry.top);
        EXPECT_LT(CountNear(windowShot, firstEntry, kPage, 20), area * 19 / 20)
            << "ink of the first entry of " << list->GetName();
    }

    const CLogSystem* log = GetLogSystem();
    ASSERT_NE(log, nullptr);
    const std::string lines = ReadFile(log->GetFileName());
    for (const char* line :
         {"mission 1: the elder asks to clear the wolves", "mission 1: the wolves are cleared",
          "mission 1: the elder pays for the wolves", "Mission reward: money 100", "Mission reward: experience 50"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
    EXPECT_EQ(lines.find("the elder pays for the pelts"), std::string::npos);
}
