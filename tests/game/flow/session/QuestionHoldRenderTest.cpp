// A question holds its page: in the running sample game, each question of
// the system page ("Overwrite this save?", "Load this save?", "Quit to
// title?") and the save/load window's question on the title is opened, and
// a click lands where every other button of the page stands (the system
// page's buttons, the main menu's bar, the page's close button, a slot row,
// the scroll bar's arrows, the title's buttons). Nothing of the page acts:
// the mode, the slot files and the question stay as they were. Then the
// question's own "Yes" does what it asked: the overwrite writes the slot,
// the quit goes to the title, the load loads the overwritten game. Clicks
// go through the window manager, as the program's input does.
#include <gtest/gtest.h>

#include <OGRE/OgreImage.h>
#include <OGRE/OgreRenderWindow.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/app/OgreEngineAdapter.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/VyWindowManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Every slot file by name, with its bytes.
std::map<std::string, std::string> SaveFiles(const fs::path& root)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root / "Save", error))
        files[entry.path().filename().string()] = TestSupport::ReadFileBytes(entry.path().string());
    return files;
}

// A point of the rectangle that lies in none of the avoided ones (the
// question's own buttons), nearest its centre; false when there is none.
bool PointOn(const VyLib::IntRect& r, const std::vector<VyLib::IntRect>& avoid, VyLib::IntPos& at)
{
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int32_t d = 0; d < 200; d += 2)
        for (int32_t dy = -d; dy <= d; dy += 2)
            for (int32_t dx = -d; dx <= d; dx += 2) {
                const int32_t x = cx + dx, y = cy + dy;
                if (x < r.left + 1 || x >= r.right - 1 || y < r.top + 1 || y >= r.bottom - 1) continue;
                bool free = true;
                for (const VyLib::IntRect& a : avoid) free = free && !PointInRect(x, y, a);
                if (!free) continue;
                at = VyLib::IntPos(x, y);
                return true;
            }
    return false;
}

// The save/load window's rows (380 by 26) from (226, 48) of the window.
VyLib::IntPos RowPoint(const CVyWindow& list, int32_t row)
{
    return VyLib::IntPos(list.GetAbsRect().left + 226 + 200, list.GetAbsRect().top + 48 + row * 26 + 13);
}

struct Target {
    std::string name;
    VyLib::IntRect rect;
};

class QuestionDriver {
public:
    QuestionDriver(CZOLTApplication& application, const COgreEngineAdapter& ogre)
        : m_application(application), m_ogre(ogre), m_manager(application.GetWindowManager())
    {
    }
    void Frames(int n) { SessionTest::RunFrames(m_application, n); }
    bool FramesUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }
    void Key(OIS::KeyCode key)
    {
        m_manager->keyPressed(OIS::KeyEvent(nullptr, key, 0));
        m_manager->keyReleased(OIS::KeyEvent(nullptr, key, 0));
        Frames(1);
    }
    void Click(const VyLib::IntPos& at, OIS::MouseButtonID button = OIS::MB_Left)
    {
        OIS::MouseState state;
        state.X.abs = at.x;
        state.Y.abs = at.y;
        m_manager->mouseMoved(OIS::MouseEvent(nullptr, state));
        Frames(1);
        m_manager->mousePressed(OIS::MouseEvent(nullptr, state), button);
        Frames(1);
        m_manager->mouseReleased(OIS::MouseEvent(nullptr, state), button);
        Frames(2);
    }
    void Wheel(const VyLib::IntPos& at, int32_t step)
    {
        OIS::MouseState state;
        state.X.abs = at.x;
        state.Y.abs = at.y;
        state.Z.rel = step;
        m_manager->mouseMoved(OIS::MouseEvent(nullptr, state));
        Frames(2);
    }
    void ClickIn(const VyLib::IntRect& r) { Click(VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2)); }
    // Clicks every target where it does not stand under the question's own
    // buttons, with a few frames after each; the names of those clicked.
    std::vector<std::string> ClickEach(const std::vector<Target>& targets, const CMessageBoxSubWindow& question)
    {
        std::vector<VyLib::IntRect> avoid;
        for (const CButtonSubWindow* own : {question.GetOKButton(), question.GetCancelButton()})
            if (own) avoid.push_back(own->GetAbsRect());
        std::vector<std::string> clicked;
        for (const Target& target : targets) {
            VyLib::IntPos at;
            if (!PointOn(target.rect, avoid, at)) continue;
            Click(at);
            Frames(3);
            clicked.push_back(target.name);
        }
        return clicked;
    }
    Ogre::Image Shot(const std::string& name)
    {
        m_ogre.GetRenderWindow()->writeContentsToFile(name);
        if (const char* keep = std::getenv("ZOLT_TEST_SHOT_DIR"))
            m_ogre.GetRenderWindow()->writeContentsToFile(std::string(keep) + "/" + name);
        return RenderTest::LoadPng(name);
    }

private:
    CZOLTApplication& m_application;
    const COgreEngineAdapter& m_ogre;
    CVyWindowManager* m_manager;
};

// The buttons of the system page, the main menu's bar and the page's close
// button, the list's slot row 1 and its scroll bar's arrows.
std::vector<Target> SystemPageTargets(CGameWindow& game, const CSaveLoadVyWindow& list)
{
    CGameSystemWindow* system = game.GetSystemWindow();
    std::vector<Target> targets = {
        {"exit", system->GetExitButton()->GetAbsRect()},
        {"options", system->GetOptionButton()->GetAbsRect()},
        {"load", system->GetLoadButton()->GetAbsRect()},
        {"save", system->GetSaveButton()->GetAbsRect()},
        {"collection", system->GetCollectionButton()->GetAbsRect()},
        {"close", game.GetMainMenuPage()->GetCloseButton()->GetAbsRect()},
    };
    for (int32_t i = 0; i < CGameMainMenu::kButtonCount; ++i)
        if (CButtonSubWindow* button = game.GetMainMenu()->GetButton(i))
            targets.push_back({"menu " + std::to_string(i), button->GetAbsRect()});
    const VyLib::IntPos row = RowPoint(list, 1);
    targets.push_back({"slot row 1", VyLib::IntRect(row.x - 20, row.y - 6, row.x + 20, row.y + 6)});
    targets.push_back({"scroll up", list.GetScrollBar()->GetUpButton()->GetAbsRect()});
    targets.push_back({"scroll down", list.GetScrollBar()->GetDownButton()->GetAbsRect()});
    return targets;
}

// What a click behind the question could change on the system page.
struct SystemPageState {
    int32_t mode = -1;
    int32_t saveMode = -1;
    int32_t pendingSlot = -1;
    int32_t scroll = -1;
    std::map<std::string, std::string> files;

    static SystemPageState Of(CGameWindow& game, const CSaveLoadVyWindow& list, const fs::path& root)
    {
        SystemPageState s;
        s.mode = game.GetSystemWindow()->GetMode();
        s.saveMode = list.GetSaveMode();
        s.pendingSlot = list.GetPendingSlot();
        s.scroll = list.GetScrollBar()->GetPosition();
        s.files = SaveFiles(root);
        return s;
    }
};

// Pixels of the question's board where a page button stands: the board is
// drawn over the button, so they are the board's.
int BoardOverButton(const Ogre::Image& shot, const VyLib::IntRect& board, const VyLib::IntRect& button,
                    uint32_t boardColour)
{
    // Inside the board's edge lines.
    const VyLib::IntRect both(std::max(board.left + 4, button.left), std::max(board.top + 4, button.top),
                              std::min(board.right - 4, button.right), std::min(board.bottom - 4, button.bottom));
    if (both.left >= both.right || both.top >= both.bottom) return -1;
    return RenderTest::CountNear(shot, both, boardColour, 3) * 100 / (both.Width() * both.Height());
}

} // namespace

TEST(QuestionHoldRenderTest, EachQuestionHoldsItsPageAndItsYesDoesWhatItAsked)
{
    RenderTest::OwnXServer server;
    ASSERT_GT(server.pid, 0);
    RenderTest::UseDisplay useDisplay(server.display);
    TestSupport::OwnDataRoot workingDir;
    const fs::path root = workingDir.Root();
    CZOLTApplication application;
    application.SetNoLoop(true);
    ASSERT_TRUE(application.Start(false)) << application.GetStartError();
    CVyWindowManager* manager = application.GetWindowManager();
    auto* ogre = dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter());
    ASSERT_NE(ogre, nullptr);
    QuestionDriver driver(application, *ogre);
    CGameWindow* game = nullptr;
    ASSERT_TRUE(SessionTest::EnterNewGame(application, game));
    // The title goes as the loading screen takes it away: the one that
    // shows when the game ends is made anew.
    ASSERT_TRUE(manager->QueueScreenDestroy(CZOLTWindowFactory::kTitle));
    CMapManager* maps = GetMapManager();
    ASSERT_TRUE(driver.FramesUntil([&] { return maps->GetCurrentMapId() == 1; }, 50));
    driver.Frames(30);
    SessionTest::CloseNotices(application, *game, 0);
    CSaveLoadVyWindow* list = GetGameConfig()->GetSaveLoadWindow();
    CSaveManager* saves = GetSaveManager();
    ASSERT_TRUE(list && saves);
    CGameSystemWindow* system = game->GetSystemWindow();
    auto openMenu = [&] {
        driver.Key(OIS::KC_ESCAPE);
        return driver.FramesUntil([&] { return system->IsVisible() && list->IsVisible(); }, 50);
    };
    auto asked = [&](const CMessageBoxSubWindow* box) {
        return driver.FramesUntil([&] { return box->IsVisible() && box->GetAlpha() == 255; }, 50);
    };

    // A first save into the empty slot 1, from the save list.
    list->SetSaveMode(1);
    ASSERT_TRUE(openMenu());
    driver.Frames(20);
    ASSERT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode);
    driver.Click(RowPoint(*list, 1));
    ASSERT_TRUE(driver.FramesUntil([&] { return SaveFiles(root).count("ZOLT1.sav") > 0; }, 100)) << "slot 1 saved";
    driver.Frames(20);
    ASSERT_FALSE(system->IsVisible()) << "the save closed the menu";
    SessionTest::CloseNotices(application, *game, 50);   // "Saved."
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    const int32_t firstMoney = hero->GetMoney();
    hero->ChangeMoney(321);
    const int32_t overwrittenMoney = hero->GetMoney();
    ASSERT_NE(firstMoney, overwrittenMoney);

    // "Overwrite this save?": the page's buttons, the bar, the close button,
    // a row and the arrows do nothing under it, nor the wheel.
    ASSERT_TRUE(openMenu());
    driver.Frames(20);
    ASSERT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode);
    driver.Click(RowPoint(*list, 1));
    CMessageBoxSubWindow* question = list->GetConfirmBox();
    ASSERT_TRUE(asked(question)) << "an occupied slot asks before it is written over";
    const std::string overwriteText = question->GetText();
    const Ogre::Image overwriteShot = driver.Shot("question_overwrite.png");
    // The board is drawn over the page's buttons it covers (its dark
    // board, not the buttons' faces).
    const VyLib::IntRect board = question->GetAbsRect();
    int covered = 0;
    for (const CButtonSubWindow* button : {system->GetLoadButton(), system->GetSaveButton(),
                                           system->GetCollectionButton()}) {
        const int share = BoardOverButton(overwriteShot, board, button->GetAbsRect(), 0x181410);
        if (share < 0) continue;
        ++covered;
        EXPECT_GE(share, 99) << button->GetName() << ": the question stands over it";
    }
    EXPECT_GT(covered, 0) << "the question stands over some of the page's buttons";
    SystemPageState before = SystemPageState::Of(*game, *list, root);
    ASSERT_EQ(before.pendingSlot, 1);
    const std::vector<std::string> clicked = driver.ClickEach(SystemPageTargets(*game, *list), *question);
    driver.Wheel(RowPoint(*list, 3), -120);
    EXPECT_GE(clicked.size(), 14u);
    SystemPageState after = SystemPageState::Of(*game, *list, root);
    EXPECT_EQ(after.mode, before.mode) << "the page's mode";
    EXPECT_EQ(after.saveMode, before.saveMode);
    EXPECT_EQ(after.pendingSlot, 1);
    EXPECT_EQ(after.scroll, before.scroll) << "the list did not scroll";
    EXPECT_TRUE(after.files == before.files) << "no slot was written";
    EXPECT_TRUE(question->IsVisible() && !question->IsFadingOut()) << "the question stands";
    EXPECT_EQ(question->GetText(), overwriteText);
    EXPECT_TRUE(system->IsVisible() && game->GetMainMenuPage()->IsVisible()) << "the page stays open";
    EXPECT_FALSE(GetGameConfig()->GetCollectionWindow()->IsVisible());
    EXPECT_EQ(manager->FindScreen(CZOLTWindowFactory::kGame), game) << "the game goes on";
    EXPECT_EQ(saves->GetLoadSlot(), -1) << "nothing is to be loaded";
    // Yes writes the slot over, and loads nothing.
    driver.ClickIn(question->GetOKButton()->GetAbsRect());
    ASSERT_TRUE(driver.FramesUntil([&] { return SaveFiles(root)["ZOLT1.sav"] != before.files["ZOLT1.sav"]; }, 100))
        << "slot 1 written over";
    driver.Frames(20);
    EXPECT_EQ(saves->GetLoadSlot(), -1);
    EXPECT_EQ(manager->FindScreen(CZOLTWindowFactory::kGame), game);
    EXPECT_FALSE(system->IsVisible()) << "the save closed the menu";
    SessionTest::CloseNotices(application, *game, 50);

    // "Load this save?" on the load page: the same clicks change nothing;
    // No closes it.
    ASSERT_TRUE(openMenu());
    driver.Frames(20);
    driver.ClickIn(system->GetLoadButton()->GetAbsRect());
    driver.Frames(10);
    ASSERT_EQ(system->GetMode(), CGameSystemWindow::kLoadMode);
    driver.Click(RowPoint(*list, 1));
    ASSERT_TRUE(asked(question)) << "an occupied slot asks before it is loaded";
    driver.Shot("question_load.png");
    before = SystemPageState::Of(*game, *list, root);
    driver.ClickEach(SystemPageTargets(*game, *list), *question);
    after = SystemPageState::Of(*game, *list, root);
    EXPECT_EQ(after.mode, CGameSystemWindow::kLoadMode);
    EXPECT_EQ(after.saveMode, 0);
    EXPECT_EQ(after.pendingSlot, 1);
    EXPECT_EQ(after.scroll, before.scroll);
    EXPECT_TRUE(after.files == before.files);
    EXPECT_TRUE(question->IsVisible() && !question->IsFadingOut());
    EXPECT_EQ(saves->GetLoadSlot(), -1);
    EXPECT_EQ(manager->FindScreen(CZOLTWindowFactory::kGame), game);
    driver.ClickIn(question->GetCancelButton()->GetAbsRect());
    driver.Frames(20);
    EXPECT_FALSE(question->IsVisible());
    EXPECT_TRUE(system->IsVisible()) << "No leaves the page open";

    // "Quit to title?": the system page's own question.
    driver.ClickIn(system->GetExitButton()->GetAbsRect());
    CMessageBoxSubWindow* quit = system->GetConfirmBox();
    ASSERT_TRUE(asked(quit));
    const Ogre::Image quitShot = driver.Shot("question_quit.png");
    covered = 0;
    for (const CButtonSubWindow* button : {system->GetLoadButton(), system->GetSaveButton(),
                                           system->GetCollectionButton()}) {
        // Its parchment, whole: nothing of the buttons shows through it.
        const int share = BoardOverButton(quitShot, quit->GetAbsRect(), button->GetAbsRect(), 0xe8dcc0);
        if (share < 0) continue;
        ++covered;
        EXPECT_GE(share, 99) << button->GetName() << ": the question stands over it";
    }
    EXPECT_GT(covered, 0);
    before = SystemPageState::Of(*game, *list, root);
    driver.ClickEach(SystemPageTargets(*game, *list), *quit);
    after = SystemPageState::Of(*game, *list, root);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.saveMode, before.saveMode);
    EXPECT_TRUE(after.files == before.files);
    EXPECT_TRUE(quit->IsVisible() && !quit->IsFadingOut());
    EXPECT_FALSE(question->IsVisible()) << "no slot was asked about behind it";
    EXPECT_TRUE(system->IsVisible());
    EXPECT_FALSE(GetGameConfig()->GetCollectionWindow()->IsVisible());
    // Yes goes to the title.
    driver.ClickIn(quit->GetOKButton()->GetAbsRect());
    ASSERT_TRUE(driver.FramesUntil(
        [&] { return manager->FindScreen(CZOLTWindowFactory::kGame) == nullptr; }, 100))
        << "the game ends";
    auto* title = dynamic_cast<CTitleVyWindow*>(manager->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    game = nullptr;
    driver.Frames(40);
    EXPECT_TRUE(title->IsVisible()) << "the title";

    // The title's "Load" and its question over the title's buttons; Yes
    // loads the game written over above.
    CVyWindow* loadButton = title->FindChild("LoadGame");
    ASSERT_NE(loadButton, nullptr);
    ASSERT_TRUE(driver.FramesUntil([&] { return loadButton->IsVisible() && loadButton->GetAlpha() == 255; }, 200));
    driver.ClickIn(loadButton->GetAbsRect());
    ASSERT_TRUE(driver.FramesUntil([&] { return list->IsVisible() && list->GetAlpha() == 255; }, 50));
    ASSERT_EQ(list->GetSaveMode(), 0);
    driver.Click(RowPoint(*list, 1));
    ASSERT_TRUE(asked(question));
    driver.Shot("question_title_load.png");
    std::vector<Target> titleTargets;
    for (const char* name : {"StartGame", "LoadGame", "OptionGame", "Collection", "ExitGame"})
        if (CVyWindow* button = title->FindChild(name))
            if (button->IsVisible()) titleTargets.push_back({name, button->GetAbsRect()});
    const VyLib::IntPos row = RowPoint(*list, 1);
    titleTargets.push_back({"slot row 1", VyLib::IntRect(row.x - 20, row.y - 6, row.x + 20, row.y + 6)});
    titleTargets.push_back({"scroll down", list->GetScrollBar()->GetDownButton()->GetAbsRect()});
    const std::map<std::string, std::string> filesAtTitle = SaveFiles(root);
    const int32_t scroll = list->GetScrollBar()->GetPosition();
    driver.ClickEach(titleTargets, *question);
    EXPECT_TRUE(question->IsVisible() && !question->IsFadingOut());
    EXPECT_EQ(list->GetSaveMode(), 0);
    EXPECT_EQ(list->GetPendingSlot(), 1);
    EXPECT_EQ(list->GetScrollBar()->GetPosition(), scroll);
    EXPECT_TRUE(SaveFiles(root) == filesAtTitle);
    EXPECT_FALSE(GetGameConfig()->GetOptionWindow()->IsVisible()) << "the title's options did not open";
    EXPECT_FALSE(GetGameConfig()->GetCollectionWindow()->IsVisible());
    EXPECT_EQ(manager->FindScreen(CZOLTWindowFactory::kGame), nullptr) << "no game started";
    ASSERT_TRUE(title->IsVisible());
    driver.ClickIn(question->GetOKButton()->GetAbsRect());
    ASSERT_TRUE(driver.FramesUntil(
        [&] {
            game = dynamic_cast<CGameWindow*>(manager->FindScreen(CZOLTWindowFactory::kGame));
            // The managers of the new game.
            return game && game->IsVisible() && GetRoleManager() && GetRoleManager()->GetMainRole() &&
                   GetMapManager() && GetMapManager()->GetCurrentMapId() == 1;
        },
        1500))
        << "the load starts the saved game";
    driver.Frames(10);
    EXPECT_EQ(GetRoleManager()->GetMainRole()->GetMoney(), overwrittenMoney)
        << "the game written over, with the hero's money of the overwrite";
}
