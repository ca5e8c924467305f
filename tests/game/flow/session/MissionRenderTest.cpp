// The elder's missions in a running sample game: answering his question
// gives "clear the wolves" and "bring three pelts" (a notice box pops up and
// the main menu's mission button blinks), each of the two wolves' deaths is
// reported as the game reports a kill (the progress shows in the message
// bar), the solved mission raises its flag, the elder pays when the hero
// comes back to his yard (the hero's gold and experience grow by the
// mission's reward), and the mission page lists the unpaid pelts and the
// paid wolves. Then three pelts put into the hero's bag solve the pelts,
// which the elder pays for too.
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

using RenderTest::CountNear;

namespace {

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
    // Past the fade-in, and shot in the frame that drew it whole: a count of
    // frames on a loaded machine may run on into the fade-out.
    for (int i = 0; i < 400 && missions->GetPopFadeColour() >> 24 != 0xff; ++i) frames(1);
    ASSERT_EQ(missions->GetPopFadeColour() >> 24, 0xffu) << "the received notice shows whole";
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
    // The shot once the bar has slid in, while it stays (two seconds of game
    // time, which a loaded machine's frames run through in few frames).
    for (int i = 0; i < 200 && missions->IsSlideShown() && missions->GetSlideOffset() != 0; ++i) frames(1);
    ASSERT_TRUE(missions->IsSlideShown());
    ASSERT_EQ(missions->GetSlideOffset(), 0);
    ogre->GetRenderWindow()->writeContentsToFile("mission_progress.png");
    const Ogre::Image progressShot = RenderTest::LoadPng("mission_progress.png");
    const VyLib::IntRect bar(1024 / 2 - 250, 768 / 2 - 220 - 18, 1024 / 2 + 250, 768 / 2 - 220 + 18);
    EXPECT_GT(CountNear(progressShot, bar, 0x201810, 40), 500) << "the message bar";

    wolves[1]->Die(now(), hero->GetId());
    EXPECT_EQ(missions->GetMissionPtr(1)->GetState(), kMissionSolved);
    // The spirit the wolf leaves is announced by a notice that holds the
    // game (and the flags it writes) until it is closed.
    frames(3);
    for (int i = 0; i < 100 && GetEventFlagManager()->GetEventFlagValue(13) != 1; ++i) {
        if (CIconMessageBoxSubWindow* box = game->GetIconMessageBox())
            if (box->IsVisible()) box->FireClose();
        frames(1);
    }
    EXPECT_EQ(GetEventFlagManager()->GetEventFlagValue(13), 1) << "the solve function's flag";
    EXPECT_EQ(missions->GetMissionPtr(2)->GetState(), kMissionActive) << "no pelts in a bag yet";

    // Back in the elder's yard: he pays, once: 100 gold and 50 experience
    // (the hero's level may rise with it).
    struct Purse {
        int32_t money, level, exp;
    };
    const auto purse = [hero] { return Purse{hero->GetMoney(), hero->GetLevel(), hero->GetEXP()}; };
    const auto expectPaid = [&](const Purse& before, int32_t money, int32_t exp, const char* what) {
        const Purse now = purse();
        EXPECT_EQ(now.money, before.money + money) << what << ": the gold in the purse";
        EXPECT_TRUE(now.level > before.level || now.exp == before.exp + exp)
            << what << ": experience " << before.exp << " at level " << before.level << ", now " << now.exp
            << " at level " << now.level;
    };
    const auto backInTheYard = [&] {
        hero->ForceStop(true);
        hero->x = 540;
        hero->y = 780;
        frames(5);
        hero->x = 420;
        hero->y = 720;
    };
    const Purse beforeWolves = purse();
    backInTheYard();
    for (int i = 0; i < 20 && missions->GetMissionPtr(1)->GetState() != kMissionPaid; ++i) frames(1);
    EXPECT_EQ(missions->GetMissionPtr(1)->GetState(), kMissionPaid);
    EXPECT_EQ(missions->GetMissionPtr(1)->GetPaidOrder(), 1);
    expectPaid(beforeWolves, 100, 50, "the wolves");
    clearDialogs();
    const Purse afterWolves = purse();
    backInTheYard();
    frames(5);
    EXPECT_EQ(missions->GetMissionPtr(1)->GetPaidOrder(), 1) << "a second return pays nothing";
    EXPECT_EQ(purse().money, afterWolves.money);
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

    ASSERT_TRUE(game->OpenMainMenu(-1));
    frames(20);

    // Three wolf pelts gathered into the bag: the mission counts the bag,
    // not the pickings, so two pelts are 2/3 and the third solves it.
    constexpr int32_t kPelt = 4002;
    CMission* pelts = missions->GetMissionPtr(2);
    ASSERT_EQ(pelts->GetProgress(), hero->GetRoleHasItemCount(kPelt));
    for (int i = pelts->GetProgress(); i < 2; ++i) ASSERT_TRUE(hero->AddItem(kPelt));
    EXPECT_EQ(pelts->GetProgress(), 2);
    EXPECT_EQ(pelts->GetState(), kMissionActive);
    ASSERT_TRUE(hero->AddItem(kPelt));
    EXPECT_EQ(pelts->GetProgress(), 3);
    EXPECT_EQ(pelts->GetState(), kMissionSolved);
    frames(3);
    EXPECT_EQ(GetEventFlagManager()->GetEventFlagValue(15), 1) << "the pelts' solve function's flag";
    const Purse beforePelts = purse();
    ASSERT_TRUE(hero->AddItem(kPelt));
    backInTheYard();
    for (int i = 0; i < 20 && pelts->GetState() != kMissionPaid; ++i) frames(1);
    EXPECT_EQ(pelts->GetState(), kMissionPaid);
    expectPaid(beforePelts, 60, 30, "the pelts");
    EXPECT_EQ(hero->GetRoleHasItemCount(kPelt), 1) << "the elder takes the three pelts he pays for, no more";
    clearDialogs();

    const CLogSystem* log = GetLogSystem();
    ASSERT_NE(log, nullptr);
    const std::string lines = ReadFile(log->GetFileName());
    for (const char* line : {"mission 1: the elder asks to clear the wolves", "mission 1: the wolves are cleared",
                             "mission 1: the elder pays for the wolves", "mission 2: three pelts gathered",
                             "mission 2: the elder pays for the pelts"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
}
