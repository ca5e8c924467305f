// A click goes where the player made it, whatever just closed or just opened
// over it, driven by real X input (xdotool) through the whole program: the
// elder's talk closed with Return and a click sent with that very Return (no
// frame between them), or while his board still fades out, walks the hero to
// the ground clicked or opens the chest clicked, while the click that closes
// the talk itself does that alone; the system page opened with
// its key takes a click on "Exit game" in the first frame that draws the
// page (still fading in), and asks "Quit to title?" at once, also when the
// player looked at the saves on the title before.
#include <gtest/gtest.h>

#include <OGRE/OgreImage.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "game/flow/session/CursorPicker.h"
#include "game/flow/session/GameArea.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/MapObj.h"
#include "game/roles/SceneItem.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "gui/ButtonSubWindow.h"
#include "gui/VyWindowManager.h"
#include "gui/MessageBoxSubWindow.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "tests/game/flow/session/VillagePlay.h"

namespace {

// The sample's elder (role code) and the village's chest (map object code).
constexpr int32_t kElder = 301;
constexpr int32_t kChest = 1;
// His question answered: the elder's talk is one page (a reminder of his
// tasks).
constexpr int32_t kElderAnsweredFlag = 11;
// The string of the system page's question ("Quit to title?").
constexpr int32_t kQuitText = 70;

VyLib::IntPos Middle(const VyLib::IntRect& r) { return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Pixels of the rectangle (screen) that the test accepts.
template <class Accept>
int CountPixels(const Ogre::Image& shot, const VyLib::IntRect& r, Accept accept)
{
    int count = 0;
    for (int32_t y = std::max(0, r.top); y < std::min<int32_t>(r.bottom, int32_t(shot.getHeight())); ++y)
        for (int32_t x = std::max(0, r.left); x < std::min<int32_t>(r.right, int32_t(shot.getWidth())); ++x)
            if (accept(RenderTest::Rgb(shot, x, y))) ++count;
    return count;
}

// The sample hero is blue on the green village.
bool HeroBlue(uint32_t c)
{
    const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    return b > g + 38 && b > r + 38;
}

// The hero's figure standing at the map point, on the screenshot.
int HeroPixelsAt(const Ogre::Image& shot, const CZOLTMap& map, const VyLib::IntPos& at)
{
    const int32_t x = map.MapXToScreenX(at.x), y = map.MapYToScreenY(at.y);
    return CountPixels(shot, VyLib::IntRect(x - 30, y - 110, x + 30, y + 10), HeroBlue);
}

// What the click sent with (or right after) the closing Return aims at.
enum class Aim { kGround, kChest };

struct CloseCase {
    const char* name;
    Aim aim;
    // Frames run between the Return and the click: 0 sends both at once.
    int framesBetween;
    // No Return: the click closes the talk itself, its button held over
    // the aim for a few frames (it does that alone).
    bool clickCloses = false;
};

// The test runner names a case by its name alone.
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

// The village of a new game, its wolves held still and its notices closed,
// with the program's window taking the keyboard.
class ClickAfterCloseRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(play.StartProgram());
        ASSERT_TRUE(play.Focus());
        OnTitle();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(play.EnterVillage());
        play.PauseEnemies();
        play.CloseNotices();
        maps = GetMapManager();
        village = maps->GetCurrentMap();
        area = play.game->GetGameArea();
        board = GetDialogBoard();
        ASSERT_TRUE(village && area && board);
    }

    // What the player does on the title before the new game.
    virtual void OnTitle() {}
    bool FramesUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i) play.Frames(1);
        return done();
    }
    VyLib::IntPos OnScreen(const VyLib::IntPos& mapPoint) const
    {
        return VyLib::IntPos(village->MapXToScreenX(mapPoint.x), village->MapYToScreenY(mapPoint.y));
    }
    VyLib::IntPos StandNear(const VyLib::IntPos& wanted) const
    {
        return maps->GetCurrentWalkHelp()->FindStandPosition(*play.hero, wanted, 40, false);
    }

    SessionTest::VillagePlay play;
    CMapManager* maps = nullptr;
    CZOLTMap* village = nullptr;
    CGameArea* area = nullptr;
    CDialogBoard* board = nullptr;
};

class ClickAfterTalkRenderTest : public ClickAfterCloseRenderTest,
                                 public ::testing::WithParamInterface<CloseCase> {};

} // namespace

TEST_P(ClickAfterTalkRenderTest, TheClickActsAsTheElderTalkCloses)
{
    const CloseCase& c = GetParam();
    CActionRole* elder = play.roles->FindRoleByCode(kElder);
    ASSERT_NE(elder, nullptr) << "the elder in the village";
    CMapObj* chest = SessionTest::FindMapObject(*village, kChest);
    ASSERT_NE(chest, nullptr);
    ASSERT_EQ(village->GetDropItems().size(), 0u);
    GetEventFlagManager()->SetFlagDirect(kElderAnsweredFlag, 1);
    // The player's quickest text speed: the line shows whole at once.
    board->SetRevealSpeed(0);

    // The hero a step below the elder, the view on him.
    const VyLib::IntPos elderAt = elder->GetPosition();
    play.hero->SetMapPosition(StandNear(VyLib::IntPos(elderAt.x + 20, elderAt.y + 110)));
    area->GetCamera()->SetFollowRole(play.hero->GetId(), true);
    play.Frames(10);

    // A click on the elder: the hero walks up and talks.
    const VyLib::IntPos elderPoint = OnScreen(Middle(*elder->GetRect()));
    play.Move(elderPoint);
    ASSERT_EQ(area->GetCursorPicker()->GetHoveredRole(), elder->GetId()) << "the pointer on the elder";
    ASSERT_EQ(play.Xdo("click 1"), 0);
    ASSERT_TRUE(FramesUntil([&] { return board->IsOpen() && board->IsBoxReady() && board->IsTextRevealed(); }, 400))
        << "the elder talks";
    // A talk holds the clicks for its first second; Return turns its pages
    // up to the last.
    const CGraphicsManager* graphics = GetGraphicsManager();
    ASSERT_TRUE(FramesUntil([&] { return graphics->GetRealTime() > board->GetInputLockUntil(); }, 400));
    for (int page = 0; page < 5 && board->GetQueue().size() > 1; ++page) {
        play.Key("Return", 3);
        ASSERT_TRUE(FramesUntil([&] { return board->IsBoxReady() && board->IsTextRevealed(); }, 100));
    }
    play.Frames(3);
    ASSERT_EQ(board->GetQueue().size(), 1u) << "the talk's last page";
    ASSERT_TRUE(board->IsOpen());
    ASSERT_TRUE(area->IsInputBlocked()) << "the talk holds the game";

    // The aim: free ground well away from the hero, or the chest.
    const VyLib::IntPos heroAt = play.hero->GetPosition();
    VyLib::IntPos goal, aimAt;
    if (c.aim == Aim::kGround) {
        goal = StandNear(VyLib::IntPos(heroAt.x + 200, heroAt.y + 80));
        aimAt = OnScreen(goal);
    } else {
        const VyLib::IntRect r = *chest->GetRect();
        aimAt = OnScreen(VyLib::IntPos((r.left + r.right) / 2, r.top + (r.bottom - r.top) / 3));
    }
    const Ogre::Image before = play.Shot(std::string("talk_") + c.name + "_before.png");
    const std::string click = "mousemove --window " + play.Window() + " " + std::to_string(aimAt.x) + " " +
                              std::to_string(aimAt.y) + " click 1";
    if (c.clickCloses) {
        play.Move(aimAt);
        ASSERT_EQ(play.Xdo("mousedown 1"), 0);
        play.Frames(3);
        ASSERT_TRUE(board->IsDialogOver()) << "the press closed the talk";
        ASSERT_TRUE(board->IsVisible() && board->IsFadingOut());
        ASSERT_EQ(play.Xdo("mouseup 1"), 0);
        play.Frames(100);
        EXPECT_EQ(village->GetDropItems().size(), 0u) << "the chest stays shut";
        const VyLib::IntPos at = play.hero->GetPosition();
        EXPECT_LE(std::abs(at.x - heroAt.x) + std::abs(at.y - heroAt.y), 4) << "the hero stays";
        const Ogre::Image after = play.Shot(std::string("talk_") + c.name + "_after.png");
        EXPECT_GT(HeroPixelsAt(after, *village, at), 200) << "the hero where he talked";
        EXPECT_FALSE(board->IsVisible());
        return;
    }
    if (c.framesBetween == 0) {
        // One go: X delivers the key and the click to the same frame.
        ASSERT_EQ(play.Xdo("key Return " + click), 0);
        play.Frames(1);
        EXPECT_TRUE(board->IsDialogOver()) << "Return closed the talk";
    } else {
        ASSERT_EQ(play.Xdo("key Return"), 0);
        play.Frames(c.framesBetween);
        ASSERT_TRUE(board->IsDialogOver()) << "Return closed the talk";
        ASSERT_TRUE(board->IsVisible() && board->IsFadingOut()) << "its board still fades out";
        ASSERT_EQ(play.Xdo(click), 0);
        play.Frames(1);
    }

    if (c.aim == Aim::kGround) {
        ASSERT_TRUE(FramesUntil([&] { return play.hero->IsMoving(); }, 2)) << "the click walks the hero at once";
        const VyLib::IntPos marker = area->GetMarkerPosition();
        EXPECT_LE(std::abs(marker.x - goal.x) + std::abs(marker.y - goal.y), 16) << marker.x << "," << marker.y;
        ASSERT_TRUE(FramesUntil([&] { return !play.hero->IsMoving(); }, 400));
        const VyLib::IntPos at = play.hero->GetPosition();
        EXPECT_LE(std::abs(at.x - goal.x) + std::abs(at.y - goal.y), 20) << at.x << "," << at.y;
        play.Frames(3);
        const Ogre::Image after = play.Shot(std::string("talk_") + c.name + "_walked.png");
        // The screen shows him where he was sent.
        EXPECT_GT(HeroPixelsAt(after, *village, at), 200) << "the hero at his goal";
    } else {
        ASSERT_TRUE(FramesUntil([&] { return village->GetDropItems().size() == 3; }, 400))
            << "the hero walks up to the chest and opens it";
        play.Frames(10);
        const Ogre::Image after = play.Shot(std::string("talk_") + c.name + "_opened.png");
        // What the chest gave lies on the ground in front of it, where the
        // ground showed before.
        for (const auto& entry : village->GetDropItems()) {
            const auto* item = dynamic_cast<const CSceneItem*>(entry.second.object.get());
            ASSERT_NE(item, nullptr);
            const VyLib::IntRect r = *item->GetRect();
            const VyLib::IntPos a = OnScreen(VyLib::IntPos(r.left, r.top)), b = OnScreen(VyLib::IntPos(r.right, r.bottom));
            EXPECT_GT(SessionTest::ChangedPixels(before, after, VyLib::IntRect(a.x, a.y, b.x, b.y)), 20)
                << "item " << entry.first << " on the ground at " << a.x << "," << a.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ClickAfterTalkRenderTest,
    ::testing::Values(CloseCase{"ground_with_return", Aim::kGround, 0}, CloseCase{"chest_with_return", Aim::kChest, 0},
                      CloseCase{"chest_while_fading", Aim::kChest, 3},
                      CloseCase{"click_that_closes_over_the_chest", Aim::kChest, 0, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

namespace {

// The player looked at the saves on the title before starting: the title's
// list, pressed, stands in front of the windows beside it, and the system
// page of the game then hosts it.
class ClickOnOpeningPageRenderTest : public ClickAfterCloseRenderTest {
protected:
    void OnTitle() override
    {
        CVyWindowManager* manager = play.application.GetWindowManager();
        auto* title = dynamic_cast<CTitleVyWindow*>(manager->FindScreen(CZOLTWindowFactory::kTitle));
        ASSERT_NE(title, nullptr);
        // The intro movies, skipped by clicks.
        for (int i = 0; i < 10 && title->GetState() != CTitleVyWindow::kMenu; ++i) play.Click(VyLib::IntPos(512, 700));
        ASSERT_EQ(title->GetState(), CTitleVyWindow::kMenu);
        CVyWindow* load = title->FindChild("LoadGame");
        ASSERT_NE(load, nullptr);
        ASSERT_TRUE(FramesUntil([&] { return load->IsVisible() && load->GetAlpha() == 255; }, 300));
        play.Click(Middle(load->GetAbsRect()));
        CSaveLoadVyWindow* list = GetGameConfig()->GetSaveLoadWindow();
        ASSERT_TRUE(FramesUntil([&] { return list->IsVisible() && list->GetAlpha() == 255; }, 100));
        // The list's heading.
        const VyLib::IntRect& r = list->GetAbsRect();
        play.Click(VyLib::IntPos((r.left + r.right) / 2 + 100, r.top + 20));
        play.Frames(5);
        play.Shot("title_saves.png");
    }
};

} // namespace

// The system page's key opens it fading in; a click on "Exit game" in the
// first frame that draws the page asks "Quit to title?" at once.
TEST_F(ClickOnOpeningPageRenderTest, TheFirstClickOnExitGameInThePagesFirstFrameAsks)
{
    CGameSystemWindow* system = play.game->GetSystemWindow();
    CButtonSubWindow* exit = system->GetExitButton();
    CMessageBoxSubWindow* quit = system->GetConfirmBox();
    ASSERT_FALSE(system->IsVisible());
    ASSERT_EQ(play.Xdo("key t"), 0);
    play.Frames(1);
    ASSERT_TRUE(system->IsVisible() && exit->IsVisible()) << "the page is drawn";
    ASSERT_LT(system->GetAlpha(), 255) << "the page fades in";
    const VyLib::IntPos exitPoint = Middle(exit->GetAbsRect());
    ASSERT_EQ(play.Xdo("mousemove --window " + play.Window() + " " + std::to_string(exitPoint.x) + " " +
                       std::to_string(exitPoint.y) + " click 1"),
              0);
    play.Frames(1);
    ASSERT_TRUE(PointInRect(exitPoint.x, exitPoint.y, exit->GetAbsRect())) << "the click stood on the button";
    EXPECT_TRUE(quit->IsVisible() && !quit->IsFadingOut()) << "the first click asks";
    CGraphicsManager* graphics = GetGraphicsManager();
    EXPECT_EQ(quit->GetText(), graphics->GetString(kQuitText));
    ASSERT_TRUE(FramesUntil([&] { return quit->IsVisible() && quit->GetAlpha() == 255; }, 50));
    const Ogre::Image asked = play.Shot("system_first_click_asks.png");
    // The question's parchment where it asks, over the page.
    const VyLib::IntRect box = quit->GetAbsRect();
    EXPECT_GT(RenderTest::CountNear(asked, VyLib::IntRect(box.left + 8, box.top + 8, box.right - 8, box.bottom - 8),
                                    0xe8dcc0, 24),
              box.Width() * box.Height() / 4)
        << "the question on screen";
}

namespace {

// A window over the village that holds the game, and the point a click
// closes it at.
struct HolderCase {
    const char* name;
    std::function<CVyWindow*(SessionTest::VillagePlay&)> open;
    std::function<VyLib::IntPos(CVyWindow&)> closeAt;
};

void PrintTo(const HolderCase& c, std::ostream* out) { *out << c.name; }

class ClickThatClosesRenderTest : public ClickAfterCloseRenderTest,
                                  public ::testing::WithParamInterface<HolderCase> {};

} // namespace

// The click that closes a window holding the game (its close button, or a
// notice anywhere) closes it and does nothing behind it: the hero stays
// where he stands.
TEST_P(ClickThatClosesRenderTest, TheClickClosesTheWindowAlone)
{
    GetGameStateController()->SetState(1);
    CVyWindow* window = GetParam().open(play);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return window->IsVisible() && window->GetAlpha() == 255; }, 100));
    // A notice takes clicks from its first second on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    play.Frames(2);
    ASSERT_TRUE(GetGameStateController()->IsClockHeld()) << "the window holds the game";
    const VyLib::IntPos standing = play.hero->GetPosition();
    play.Click(GetParam().closeAt(*window));
    ASSERT_TRUE(FramesUntil([&] { return !window->IsVisible(); }, 100)) << "the click closes it";
    play.Frames(60);
    EXPECT_EQ(play.hero->GetPosition(), standing) << "the hero walked to the point clicked";
}

INSTANTIATE_TEST_SUITE_P(
    Holders, ClickThatClosesRenderTest,
    ::testing::Values(
        HolderCase{"anvil",
                   [](SessionTest::VillagePlay& play) -> CVyWindow* {
                       play.game->EnterComposeWindow();
                       return play.game->GetComposeShopWindow();
                   },
                   [](CVyWindow& w) {
                       return Middle(static_cast<CComposeShopWindow&>(w).GetCloseButton()->GetAbsRect());
                   }},
        HolderCase{"items_page",
                   [](SessionTest::VillagePlay& play) -> CVyWindow* {
                       play.Key("e");
                       return play.game->GetMainMenuPage();
                   },
                   [](CVyWindow& w) {
                       return Middle(static_cast<CMainMenuSubWindow&>(w).GetCloseButton()->GetAbsRect());
                   }},
        HolderCase{"notice",
                   [](SessionTest::VillagePlay& play) -> CVyWindow* {
                       play.game->PushIconMessage("A notice", -1, std::string(), -1, 0);
                       return play.game->GetIconMessageBox();
                   },
                   [](CVyWindow& w) { return Middle(w.GetAbsRect()); }}),
    [](const ::testing::TestParamInfo<HolderCase>& info) { return std::string(info.param.name); });
