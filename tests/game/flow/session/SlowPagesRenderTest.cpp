// The main menu's pages at a low frame rate, driven by real X input
// (xdotool) through the whole program, each frame a quarter of a second
// after the last (longer than a page's fade), as on a machine under heavy
// load. The keys and clicks of a player there: the items page's key with a
// click on its close button sent with it, the same key again, Escape with a
// click on an empty row of the save list (the system page opens in save
// mode, the player's last), then the missions, souls, equipment and system
// pages. A click sent with the key that opens a page, on a spot where the
// page not drawn yet has a control, does not act on it: the page stays
// open and no slot is saved. The first frame drawn after each key shows the
// page as it stands once open (its windows and its title; the page before
// it gone). Once drawn, the page takes the same click: the row saves the
// game.
#include <gtest/gtest.h>

#include <OGRE/OgreImage.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/session/SystemPageRenderFixture.h"
#include "tests/game/flow/session/VillagePlay.h"

namespace {

// The empty slot the click sent with Escape lands on (scroll at the top).
constexpr int32_t kRow = 10;
// Where the pointer rests between clicks: the village's grass, beside every
// page and away from the HUD, the minimap and the main menu.
const VyLib::IntPos kRest(40, 200);

// The minimap's name bar in the top right corner: the minimap, no page,
// steps aside for the pages in its own time.
const VyLib::IntRect kMiniMapBar(1024 - 240, 0, 1024, 48);

VyLib::IntPos Middle(const VyLib::IntRect& r) { return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Where the click sent with the key lands.
enum class ClickOn { kNothing, kCloseButton, kEmptyRow };

struct Step {
    const char* name;
    const char* key;   // xdotool's name of the key
    ClickOn click;
    int32_t page;      // the page open after the step, 0 none
};

class SlowPagesRenderTest : public SessionTest::SystemPageRenderFixture {
protected:
    void SetUp() override
    {
        SystemPageRenderFixture::SetUp();
        if (HasFatalFailure()) return;
        // The player saved last time he opened the system page: it opens in
        // save mode, its list where it stands once open.
        play.Key("t");
        ASSERT_TRUE(frame->GetCurrentPage() == 7 && system->GetAlpha() == 255);
        play.Click(Middle(system->GetSaveButton()->GetAbsRect()));
        ASSERT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode);
        play.Key("Escape");
        ASSERT_FALSE(frame->IsVisible());
        play.Move(kRest);
    }

    // One frame (update and draw) a quarter of a second after the last.
    void SlowFrame()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        play.application.Tick();
        play.application.RenderFrame();
    }
    // The key, and the click with it in the same go (no frame between them).
    void Send(const Step& s)
    {
        std::string args = std::string("key ") + s.key;
        if (s.click != ClickOn::kNothing) {
            const VyLib::IntPos at = s.click == ClickOn::kCloseButton ? Middle(frame->GetCloseButton()->GetAbsRect())
                                                                      : SessionTest::RowPoint(*list, kRow);
            args += " mousemove --window " + play.Window() + " " + std::to_string(at.x) + " " +
                    std::to_string(at.y) + " click 1";
        }
        ASSERT_EQ(play.Xdo(args), 0);
    }
};

} // namespace

TEST_F(SlowPagesRenderTest, APageTakesNoClickBeforeItIsDrawnAndItsFirstFrameShowsItWhole)
{
    const Step steps[] = {
        {"items_with_a_click_on_the_close_button", "e", ClickOn::kCloseButton, 2},
        {"items_again", "e", ClickOn::kNothing, 0},
        {"escape_with_a_click_on_an_empty_row", "Escape", ClickOn::kEmptyRow, 7},
        {"missions", "q", ClickOn::kNothing, 6},
        {"souls", "i", ClickOn::kNothing, 3},
        {"equipment", "c", ClickOn::kNothing, 1},
        {"system", "t", ClickOn::kNothing, 7},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Send(step);
        SlowFrame();
        const Ogre::Image first = play.Shot(std::string("slow_") + step.name + "_first.png");
        ASSERT_EQ(frame->GetCurrentPage(), step.page) << "the click sent with the key acted on the page";
        ASSERT_EQ(frame->IsVisible() && !frame->IsFadingOut(), step.page != 0);
        // The page once its fades are long over (the game's clock stands
        // while it is open: nothing else moves), the pointer back at rest
        // (a row under it shows lit a frame later).
        play.Move(kRest);
        play.Frames(30);
        if (step.page == 0) continue;
        const Ogre::Image settled = play.Shot(std::string("slow_") + step.name + "_settled.png");
        const int changed = SessionTest::ChangedPixels(first, settled, VyLib::IntRect(0, 0, 1024, 768)) -
                            SessionTest::ChangedPixels(first, settled, kMiniMapBar);
        EXPECT_LT(changed, 1500) << "the first frame after the key shows the page as it stands";
    }
    saves->FinishSlotWrites();
    saves->ReadSlotHeaders();
    EXPECT_EQ(saves->GetSaveSlot(), -1);
    EXPECT_EQ(CSaveLoadVyWindow::StateOfSlot(kRow), CSaveLoadVyWindow::kEmpty)
        << "no save through the page before it was drawn";

    // Drawn, the system page's list takes the click: the row saves.
    ASSERT_EQ(system->GetMode(), CGameSystemWindow::kSaveMode);
    play.Click(SessionTest::RowPoint(*list, kRow));
    CIconMessageBoxSubWindow* notice = play.game->GetIconMessageBox();
    for (int i = 0; i < 200 && !notice->IsVisible(); ++i) play.Frames(1);
    EXPECT_TRUE(notice->IsVisible()) << "\"Game saved.\"";
    saves->FinishSlotWrites();
    saves->ReadSlotHeaders();
    EXPECT_EQ(CSaveLoadVyWindow::StateOfSlot(kRow), CSaveLoadVyWindow::kOccupied);
    EXPECT_FALSE(frame->IsVisible() && !frame->IsFadingOut()) << "the save closed the menu";
}
