// A question holds its page: in the running sample game, each question of
// the system page ("Overwrite this save?", "Load this save?", "Quit to
// title?") and the save/load window's question on the title is opened, and
// a click lands where every other button of the page stands (the system
// page's buttons, the main menu's bar, the page's close button, a slot row,
// the scroll bar's arrows, the title's buttons), and every key the game
// binds is pressed (the page keys, the shortcut keys 1..0 and F1..F10, V,
// X, Space, M, Enter). Nothing of the page or the game acts: the page, the
// mode, the slot files, the hero's potions and the question stay as they
// were. Escape answers No: the question goes, the page stays, nothing is
// written. Then the question's own "Yes" does what it asked: the overwrite
// writes the slot, the quit goes to the title, the load loads the
// overwritten game. A question answered holds nothing while it fades out:
// a click right after the answer acts. Clicks and keys go through the
// window manager, as the program's input does.
#include <gtest/gtest.h>

#include <memory>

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
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/minimap/GameMiniMap.h"
#include "gui/ButtonSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "gui/VyWindowManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using SessionTest::RowPoint;

// The sample's healing potion, three of which the village puts on key 1.
constexpr int32_t kPotion = 2001;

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
    // A click with no frame between its move, press and release: the real
    // clock stands still, so a fade that runs when it starts still runs
    // when it ends.
    void ClickNow(const VyLib::IntRect& r)
    {
        OIS::MouseState state;
        state.X.abs = (r.left + r.right) / 2;
        state.Y.abs = (r.top + r.bottom) / 2;
        m_manager->mouseMoved(OIS::MouseEvent(nullptr, state));
        m_manager->mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        m_manager->mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    }
    // Presses and lets go of the key with no frame after it.
    void KeyNow(OIS::KeyCode key)
    {
        m_manager->keyPressed(OIS::KeyEvent(nullptr, key, 0));
        m_manager->keyReleased(OIS::KeyEvent(nullptr, key, 0));
    }
    // Presses (and lets go of) each key, a frame after each.
    void Keys(const std::vector<OIS::KeyCode>& keys)
    {
        for (OIS::KeyCode key : keys) Key(key);
    }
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
        RenderTest::KeepShot(name);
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

// Every key the game binds but Escape: the main menu's page keys, the
// shortcut keys 1..0 and F1..F10, rage, the charge, the dash, the minimap;
// and Enter, which no question takes for Yes.
std::vector<OIS::KeyCode> GameKeys()
{
    std::vector<OIS::KeyCode> keys = {OIS::KC_T, OIS::KC_I, OIS::KC_E, OIS::KC_Q, OIS::KC_S, OIS::KC_P, OIS::KC_C};
    for (int k = OIS::KC_1; k <= OIS::KC_0; ++k) keys.push_back(static_cast<OIS::KeyCode>(k));
    for (int k = OIS::KC_F1; k <= OIS::KC_F10; ++k) keys.push_back(static_cast<OIS::KeyCode>(k));
    for (OIS::KeyCode key : {OIS::KC_V, OIS::KC_X, OIS::KC_SPACE, OIS::KC_M, OIS::KC_RETURN}) keys.push_back(key);
    return keys;
}

// What a key behind a question could change in the game: the main menu's
// page, the minimap, the last key the game heard, and the hero's potions,
// charge, mana, place and shortcut slots.
struct GameKeyState {
    bool pageShown = false;
    int32_t page = -1;
    int32_t menuButton = -1;
    bool minimapExpanded = false;
    uint8_t lastKey = 0;
    int32_t potions = -1;
    bool charge = false;
    int32_t mp = -1;
    VyLib::IntPos place;
    std::vector<int32_t> slots;

    static GameKeyState Of(const CGameWindow& game)
    {
        GameKeyState s;
        s.pageShown = game.GetMainMenuPage()->IsVisible();
        s.page = game.GetMainMenuPage()->GetCurrentPage();
        s.menuButton = game.GetMainMenu()->GetSelectedButton();
        s.minimapExpanded = game.GetMiniMap()->IsExpanded();
        const CGameArea* area = game.GetGameArea();
        s.lastKey = area->GetLastKey();
        if (const CMainRole* hero = GetRoleManager()->GetMainRole()) {
            s.potions = hero->GetRoleHasItemCount(kPotion);
            s.charge = hero->GetReadyFlag();
            s.mp = hero->GetMP();
            s.place = hero->GetPosition();
        }
        for (int key : {OIS::KC_1, OIS::KC_F1})
            if (const CGameArea::ShortcutSlot* slot = area->GetShortcutSlot(key)) {
                s.slots.push_back(slot->kind);
                s.slots.push_back(slot->code);
                s.slots.push_back(slot->remaining);
            }
        return s;
    }
    bool operator==(const GameKeyState& o) const
    {
        return pageShown == o.pageShown && page == o.page && menuButton == o.menuButton &&
               minimapExpanded == o.minimapExpanded && lastKey == o.lastKey && potions == o.potions &&
               charge == o.charge && mp == o.mp && place.x == o.place.x && place.y == o.place.y && slots == o.slots;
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

// The new game of the sample in the village, its notices closed, with a
// first save in slot 1 made from the system page's save list (which closes
// the menu). The title goes as the loading screen takes it away: the one
// that shows when the game ends is made anew.
::testing::AssertionResult StartWithSlotOne(CZOLTApplication& application, QuestionDriver& driver,
                                            CGameWindow*& game, const fs::path& root)
{
    CVyWindowManager* manager = application.GetWindowManager();
    ::testing::AssertionResult entered = SessionTest::EnterNewGame(application, game);
    if (!entered) return entered;
    if (!manager->QueueScreenDestroy(CZOLTWindowFactory::kTitle)) return ::testing::AssertionFailure() << "no title";
    CMapManager* maps = GetMapManager();
    if (!driver.FramesUntil([&] { return maps->GetCurrentMapId() == 1; }, 50))
        return ::testing::AssertionFailure() << "the village did not load";
    driver.Frames(30);
    SessionTest::CloseNotices(application, *game, 0);
    CSaveLoadVyWindow* list = GetGameConfig()->GetSaveLoadWindow();
    CGameSystemWindow* system = game->GetSystemWindow();
    list->SetSaveMode(1);
    driver.Key(OIS::KC_ESCAPE);
    if (!driver.FramesUntil([&] { return system->IsVisible() && list->IsVisible(); }, 50))
        return ::testing::AssertionFailure() << "Escape did not open the system page";
    driver.Frames(20);
    if (system->GetMode() != CGameSystemWindow::kSaveMode)
        return ::testing::AssertionFailure() << "the system page is not in save mode";
    driver.Click(RowPoint(*list, 1));
    if (!driver.FramesUntil([&] { return SaveFiles(root).count("ZOLT1.sav") > 0; }, 100))
        return ::testing::AssertionFailure() << "slot 1 was not saved";
    driver.Frames(20);
    if (system->IsVisible()) return ::testing::AssertionFailure() << "the save did not close the menu";
    SessionTest::CloseNotices(application, *game, 50);   // "Saved."
    return ::testing::AssertionSuccess();
}

// The program started on an X server and a data root of its own.
class QuestionHoldRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(server.pid, 0);
        application.SetNoLoop(true);
        ASSERT_TRUE(application.Start(false)) << application.GetStartError();
        manager = application.GetWindowManager();
        ogre = dynamic_cast<COgreEngineAdapter*>(application.GetEngineAdapter());
        ASSERT_NE(ogre, nullptr);
        questions = std::make_unique<QuestionDriver>(application, *ogre);
    }

    RenderTest::OwnXServer server;
    RenderTest::UseDisplay useDisplay{server.display};
    TestSupport::OwnDataRoot workingDir;
    const fs::path root = workingDir.Root();
    CZOLTApplication application;
    CVyWindowManager* manager = nullptr;
    COgreEngineAdapter* ogre = nullptr;
    std::unique_ptr<QuestionDriver> questions;
    CGameWindow* game = nullptr;
};

} // namespace

TEST_F(QuestionHoldRenderTest, EachQuestionHoldsItsPageAndItsYesDoesWhatItAsked)
{
    QuestionDriver& driver = *questions;
    ASSERT_TRUE(StartWithSlotOne(application, driver, game, root));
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
    auto gone = [&](const CMessageBoxSubWindow* box) {
        return driver.FramesUntil([&] { return !box->IsVisible(); }, 50);
    };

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
    // The game's keys do nothing under it either: no page opens, the page
    // stays, no shortcut is used, no potion drunk. Escape answers No: the
    // question goes, the page stays, nothing is written.
    const GameKeyState keysBefore = GameKeyState::Of(*game);
    ASSERT_TRUE(keysBefore.pageShown);
    ASSERT_GT(keysBefore.potions, 0) << "the village's potions on key 1";
    driver.Keys(GameKeys());
    driver.Frames(5);
    EXPECT_TRUE(GameKeyState::Of(*game) == keysBefore) << "a key acted behind the question";
    SystemPageState keyed = SystemPageState::Of(*game, *list, root);
    EXPECT_EQ(keyed.mode, before.mode);
    EXPECT_EQ(keyed.saveMode, before.saveMode);
    EXPECT_EQ(keyed.pendingSlot, 1);
    EXPECT_EQ(keyed.scroll, before.scroll);
    EXPECT_TRUE(keyed.files == before.files) << "no slot was written";
    EXPECT_TRUE(question->IsVisible() && !question->IsFadingOut()) << "the question stands";
    EXPECT_EQ(question->GetText(), overwriteText);
    EXPECT_TRUE(system->IsVisible() && list->IsVisible()) << "the page stays";
    driver.Shot("question_overwrite_keys.png");
    driver.Key(OIS::KC_ESCAPE);
    EXPECT_TRUE(gone(question)) << "Escape answers No";
    driver.Frames(10);
    keyed = SystemPageState::Of(*game, *list, root);
    EXPECT_EQ(keyed.mode, CGameSystemWindow::kSaveMode);
    EXPECT_EQ(keyed.pendingSlot, -1) << "the slot no longer asked about";
    EXPECT_TRUE(keyed.files == before.files) << "No writes nothing";
    EXPECT_TRUE(GameKeyState::Of(*game) == keysBefore) << "Escape answered, and the page stays";
    EXPECT_TRUE(system->IsVisible() && list->IsVisible());
    EXPECT_EQ(saves->GetSaveSlot(), -1);
    driver.Shot("question_overwrite_no.png");
    // Asked again, for the clicks.
    driver.Click(RowPoint(*list, 1));
    ASSERT_TRUE(asked(question));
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
    const GameKeyState loadKeys = GameKeyState::Of(*game);
    driver.Keys(GameKeys());
    driver.ClickEach(SystemPageTargets(*game, *list), *question);
    EXPECT_TRUE(GameKeyState::Of(*game) == loadKeys) << "a key acted behind the question";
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
    // Keys: nothing; Escape answers No and the game goes on.
    const GameKeyState quitKeys = GameKeyState::Of(*game);
    driver.Keys(GameKeys());
    driver.Frames(5);
    EXPECT_TRUE(GameKeyState::Of(*game) == quitKeys) << "a key acted behind the question";
    EXPECT_TRUE(quit->IsVisible() && !quit->IsFadingOut());
    driver.Key(OIS::KC_ESCAPE);
    EXPECT_TRUE(gone(quit)) << "Escape answers No";
    driver.Frames(10);
    EXPECT_TRUE(GameKeyState::Of(*game) == quitKeys) << "the page stays";
    EXPECT_TRUE(system->IsVisible());
    EXPECT_EQ(manager->FindScreen(CZOLTWindowFactory::kGame), game) << "the game goes on";
    driver.ClickIn(system->GetExitButton()->GetAbsRect());
    ASSERT_TRUE(asked(quit));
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
    // The keys do nothing on the title either; Escape answers No and leaves
    // the list open (without the question it would close the list).
    driver.Keys(GameKeys());
    EXPECT_TRUE(question->IsVisible() && !question->IsFadingOut());
    EXPECT_EQ(list->GetPendingSlot(), 1);
    driver.Key(OIS::KC_ESCAPE);
    EXPECT_TRUE(gone(question)) << "Escape answers No";
    driver.Frames(10);
    EXPECT_TRUE(list->IsVisible() && !list->IsFadingOut()) << "the list stays";
    EXPECT_EQ(list->GetPendingSlot(), -1);
    EXPECT_EQ(saves->GetLoadSlot(), -1);
    EXPECT_EQ(manager->FindScreen(CZOLTWindowFactory::kGame), nullptr) << "no game started";
    driver.Click(RowPoint(*list, 1));
    ASSERT_TRUE(asked(question));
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

// A question answered fades out for 200 ms and holds nothing meanwhile: a
// click that lands right after the answer (no frame between them, so the
// fade still runs) acts. Load after No to "Quit to title?", Save after
// Escape to "Load this save?" (where the question's board stood over the
// button), and the slot row after No to "Overwrite this save?", which asks
// again.
TEST_F(QuestionHoldRenderTest, AClickRightAfterAnAnswerActs)
{
    QuestionDriver& driver = *questions;
    ASSERT_TRUE(StartWithSlotOne(application, driver, game, root));
    CSaveLoadVyWindow* list = GetGameConfig()->GetSaveLoadWindow();
    CSaveManager* saves = GetSaveManager();
    CGameSystemWindow* system = game->GetSystemWindow();
    CMessageBoxSubWindow* quit = system->GetConfirmBox();
    CMessageBoxSubWindow* question = list->GetConfirmBox();
    auto asked = [&](const CMessageBoxSubWindow* box) {
        return driver.FramesUntil([&] { return box->IsVisible() && box->GetAlpha() == 255; }, 50);
    };
    const std::map<std::string, std::string> files = SaveFiles(root);

    list->SetSaveMode(1);
    driver.Key(OIS::KC_ESCAPE);
    ASSERT_TRUE(driver.FramesUntil([&] { return system->IsVisible() && list->IsVisible(); }, 50));
    driver.Frames(20);
    ASSERT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode);

    // "Quit to title?", No, and at once Load.
    driver.ClickIn(system->GetExitButton()->GetAbsRect());
    ASSERT_TRUE(asked(quit));
    driver.ClickNow(quit->GetCancelButton()->GetAbsRect());
    ASSERT_TRUE(quit->IsFadingOut()) << "No answered it";
    driver.ClickNow(system->GetLoadButton()->GetAbsRect());
    EXPECT_TRUE(quit->IsFadingOut()) << "the click landed while it faded out";
    driver.Frames(20);
    driver.Shot("question_quit_then_load.png");
    EXPECT_EQ(system->GetMode(), CGameSystemWindow::kLoadMode) << "Load acted";
    EXPECT_EQ(list->GetSaveMode(), 0);
    EXPECT_FALSE(quit->IsVisible());
    EXPECT_TRUE(system->IsVisible());

    // "Load this save?", Escape, and at once Save where the board stood.
    driver.Click(RowPoint(*list, 1));
    ASSERT_TRUE(asked(question));
    driver.KeyNow(OIS::KC_ESCAPE);
    ASSERT_TRUE(question->IsFadingOut()) << "Escape answered it";
    driver.ClickNow(system->GetSaveButton()->GetAbsRect());
    EXPECT_TRUE(question->IsFadingOut()) << "the click landed while it faded out";
    driver.Frames(20);
    EXPECT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode) << "Save acted";
    EXPECT_EQ(list->GetSaveMode(), 1);
    EXPECT_FALSE(question->IsVisible());
    EXPECT_EQ(saves->GetLoadSlot(), -1) << "nothing is to be loaded";

    // "Overwrite this save?", No, and at once the same row: it asks again.
    driver.Click(RowPoint(*list, 1));
    ASSERT_TRUE(asked(question));
    driver.ClickNow(question->GetCancelButton()->GetAbsRect());
    ASSERT_TRUE(question->IsFadingOut()) << "No answered it";
    const VyLib::IntPos row = RowPoint(*list, 1);
    driver.ClickNow(VyLib::IntRect(row.x, row.y, row.x + 1, row.y + 1));
    EXPECT_TRUE(question->IsVisible() && !question->IsFadingOut()) << "the row's click asked again";
    EXPECT_EQ(list->GetPendingSlot(), 1);
    ASSERT_TRUE(asked(question));
    driver.Shot("question_asked_again.png");
    driver.KeyNow(OIS::KC_ESCAPE);
    driver.Frames(20);
    EXPECT_FALSE(question->IsVisible());
    EXPECT_TRUE(system->IsVisible());
    EXPECT_TRUE(SaveFiles(root) == files) << "no slot was written";
    EXPECT_EQ(saves->GetSaveSlot(), -1);
}
