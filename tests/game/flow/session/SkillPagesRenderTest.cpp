// The skill tree and the system menu in the running sample game, under Xvfb
// and through real X input: S opens the skill pages; the green "+" beside
// Iron Body spends the hero's skill point and the slot shows the skill
// learnt, in full colour with its level; the main menu's system button
// opens the system page, whose Save, Load and Collection buttons bring up
// the save/load window in each mode and the collection window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/skills/GameSkillWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/session/VillagePlay.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {


// The skill this test buys. The code looks up its slot in the tree by this value and reads its
// level from the hero with it.
constexpr int32_t kIronBody = 203;


// The mean brightness of the rectangle.
float Brightness(const Ogre::Image& image, const VyLib::IntRect& r)
{
    // Each pixel counts as the plain average of its three channels, on a scale from 0 to 1: a
    // pixel of 0.9, 0.8 and 0.7 adds 0.8. Right and bottom are exclusive, and the divisor is the
    // rectangle's area, so the rectangle must not be empty and must lie inside the image.
    float sum = 0.0f;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const Ogre::ColourValue c = image.getColourAt(uint32_t(x), uint32_t(y), 0);
            sum += (c.r + c.g + c.b) / 3.0f;
        }
    return sum / float((r.right - r.left) * (r.bottom - r.top));
}

VyLib::IntRect Grown(const VyLib::IntRect& r, int32_t by)
{
    // Moves each edge outward by the given amount, so width and height grow by twice that: 10, 10,
    // 20, 20 grown by 2 becomes 8, 8, 22, 22. Zero gives the rectangle back as it is.
    return VyLib::IntRect(r.left - by, r.top - by, r.right + by, r.bottom + by);
}

} // namespace

TEST(SkillPagesRenderTest, TheSkillTreeSpendsAPointByMouseAndTheSystemPageOpensSaveLoadAndCollection)
{
    SessionTest::VillagePlay play;
    ASSERT_TRUE(play.Start());
    CGameWindow* game = play.game;
    CMainRole* hero = play.hero;
    GetGameStateController()->SetState(1);
    GetGameStateController()->SetCanSaveGame(true);
    // The point a level-up would give.
    ASSERT_GT(hero->AddSkillPoint(1), 0);
    // Read after the grant, so that the check after the click sees exactly one point gone.
    const int32_t points = hero->GetSkillPoint();
    ASSERT_EQ(hero->GetSkillLevel(kIronBody), 0) << "seen in the hero's levels, not learnt";
    EXPECT_TRUE(game->GetMainMenu()->IsButtonBlinking(3)) << "the skills button blinks";
    play.Frames(5);

    ASSERT_TRUE(play.Focus());
    // The pointer is parked here before the first tree picture and again before the second, so the
    // two differ by the bought skill and not by what the pointer hovers over.
    play.Move(600, 650);

    // S opens the skill pages.
    ASSERT_EQ(play.Xdo("key s"), 0);
    // The key reaches the program through X, so the page may open some frames later; the loop
    // stops as soon as it does, and the assertion after it reports a page that never came.
    for (int i = 0; i < 30 && game->GetMainMenuPage()->GetCurrentPage() != 4; ++i) play.Frames(1);
    ASSERT_EQ(game->GetMainMenuPage()->GetCurrentPage(), 4);
    play.Frames(30);
    auto* tree = dynamic_cast<CGameSkillWindow*>(game->GetPageWindow(CMainMenuSubWindow::kSkillRow));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->IsVisible());
    EXPECT_TRUE(game->GetPageWindow(CMainMenuSubWindow::kSkillSetRow)->IsVisible());
    EXPECT_FALSE(game->GetMainMenu()->IsButtonBlinking(3)) << "opening the page ends the blinking";
    // Turns the skill's code into its slot index, which the add button and the slot rectangle are
    // both asked for by.
    int32_t slot = -1;
    for (int32_t i = 0; i < CGameSkillWindow::kSlotCount; ++i)
        if (CGameSkillWindow::kSlotSkills[i] == kIronBody) slot = i;
    CButtonSubWindow* add = tree->GetAddButton(slot);
    ASSERT_TRUE(add->IsVisible()) << "a point to spend on a skill that can take it";
    const VyLib::IntRect& treeRect = tree->GetAbsRect();
    const VyLib::IntRect slotRect = tree->GetSlotRect(slot);
    // The slot's rectangle is relative to the tree window, while the pictures cover the screen, so
    // the window's corner is added. With the window at 100, 50, a slot of 10, 20, 50, 60 lies at
    // 110, 70, 150, 110.
    const VyLib::IntRect onScreen(treeRect.left + slotRect.left, treeRect.top + slotRect.top,
                                  treeRect.left + slotRect.right, treeRect.top + slotRect.bottom);
    const Ogre::Image before = play.Shot("skilltree_open.png");
    // The tree's parchment stands where the page frame placed it.
    EXPECT_GT(Brightness(before, VyLib::IntRect(treeRect.left + 8, treeRect.bottom - 40, treeRect.left + 14,
                                                 treeRect.bottom - 34)),
              0.7f);

    const VyLib::IntRect& button = add->GetAbsRect();
    play.Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    EXPECT_EQ(hero->GetSkillLevel(kIronBody), 1) << "the point bought the first level";
    EXPECT_EQ(hero->GetSkillPoint(), points - 1);
    play.Move(600, 650);
    play.Frames(30);
    const Ogre::Image after = play.Shot("skilltree_point_spent.png");
    EXPECT_GT(SessionTest::ChangedPixels(before, after, onScreen), 400) << "dimmed before, full colour now";
    // A strip 20 wide and 16 high just right of the icon, 320 pixels in all, of which more than 30
    // must change.
    EXPECT_GT(SessionTest::ChangedPixels(before, after, VyLib::IntRect(onScreen.right, onScreen.top, onScreen.right + 20,
                                                          onScreen.top + 16)),
              30)
        << "the level beside the icon";

    // The main menu's system button (the rightmost, 0) opens the system page.
    CGameMainMenu* menu = game->GetMainMenu();
    ASSERT_NE(menu, nullptr);
    const VyLib::IntRect& systemButton = menu->GetButton(0)->GetAbsRect();
    play.Click((systemButton.left + systemButton.right) / 2, (systemButton.top + systemButton.bottom) / 2);
    play.Frames(30);
    ASSERT_EQ(game->GetMainMenuPage()->GetCurrentPage(), 7);
    CGameSystemWindow* system = game->GetSystemWindow();
    ASSERT_TRUE(system->IsVisible());
    EXPECT_FALSE(tree->IsVisible());
    CSaveLoadVyWindow* saveLoad = system->GetSaveLoadWindow();
    ASSERT_NE(saveLoad, nullptr);
    const Ogre::Image opened = play.Shot("system_opened.png");

    // Clicks the button's middle, then takes the pointer off it so that no hover look gets into
    // the next picture, and runs 30 frames for the page to settle.
    auto press = [&](CButtonSubWindow* b) {
        const VyLib::IntRect& r = b->GetAbsRect();
        play.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        play.Move(1010, 300);
        play.Frames(30);
    };
    press(system->GetSaveButton());
    EXPECT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode);
    EXPECT_TRUE(saveLoad->IsVisible());
    EXPECT_EQ(saveLoad->GetSaveMode(), 1);
    const Ogre::Image save = play.Shot("system_save.png");
    press(system->GetLoadButton());
    EXPECT_EQ(system->GetMode(), CGameSystemWindow::kLoadMode);
    EXPECT_TRUE(saveLoad->IsVisible());
    EXPECT_EQ(saveLoad->GetSaveMode(), 0);
    const Ogre::Image load = play.Shot("system_load.png");
    // Both buttons are compared between the save and load pictures, because switching mode must
    // release one and press the other.
    EXPECT_GT(SessionTest::ChangedPixels(save, load, Grown(system->GetSaveButton()->GetAbsRect(), 0)), 200)
        << "the save button no longer pressed";
    EXPECT_GT(SessionTest::ChangedPixels(save, load, Grown(system->GetLoadButton()->GetAbsRect(), 0)), 200)
        << "the load button pressed";

    CVyWindow* collection = GetGameConfig()->GetCollectionWindow();
    ASSERT_NE(collection, nullptr);
    press(system->GetCollectionButton());
    EXPECT_TRUE(collection->IsVisible());
    EXPECT_EQ(play.application.GetWindowManager()->GetFocusWindow(), collection);
    const Ogre::Image shown = play.Shot("system_collection.png");
    // The load picture is the baseline, being the last one taken before the collection button was
    // pressed.
    EXPECT_GT(SessionTest::ChangedPixels(load, shown, collection->GetAbsRect()), 20000) << "the collection over the page";
}
