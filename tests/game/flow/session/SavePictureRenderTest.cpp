// A save's picture shows the game, not the page it was made from: in the
// running sample game, driven by real X input (xdotool), a save made from
// the system page's list, one made from the list the save statue opens, and
// an autosave made while the system page closes (its picture asked for)
// each write a slot whose 100 x 100 picture, read back from the slot file's
// header, is the village as it stood before the page opened: close to a
// picture of the screen taken then, far from one taken while the page
// stands over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/EngineAdapter.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameArea.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/game/flow/session/SystemPageRenderFixture.h"
#include "tests/game/flow/session/VillagePlay.h"

namespace {

using Picture = std::vector<uint32_t>;
constexpr int32_t kSide = 100;
// Where the pointer rests: the village's grass, beside the pages.
const VyLib::IntPos kRest(40, 200);

VyLib::IntPos Middle(const VyLib::IntRect& r) { return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The screen as the saves take it: 100 x 100, each pixel the mean of the
// screen's under it.
Picture Capture(CZOLTApplication& application)
{
    Picture p(size_t(kSide) * kSide, 0);
    application.GetEngineAdapter()->CaptureImage(p.data(), kSide, kSide);
    return p;
}

// The slot's picture as its file's header holds it.
Picture SlotPicture(CSaveManager& saves, int32_t slot)
{
    saves.FinishSlotWrites();
    EXPECT_TRUE(saves.ReadSlotHeaders());
    const auto& bytes = saves.GetSlotHeader(slot).thumbnail;
    Picture p(size_t(kSide) * kSide, 0);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 | uint32_t(bytes[i * 4 + 2]) << 16;
    return p;
}

// Percent of the pixels whose colours differ between the pictures.
int PercentDiffering(const Picture& a, const Picture& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff));
        if (d > 48) ++differing;
    }
    return differing * 100 / int(a.size());
}

class SavePictureRenderTest : public SessionTest::SystemPageRenderFixture {
protected:
    void SetUp() override
    {
        SystemPageRenderFixture::SetUp();
        if (HasFatalFailure()) return;
        play.Move(kRest);
        play.Frames(10);
    }
    // The system page open in save mode, whole on the screen.
    ::testing::AssertionResult SystemPageSaving()
    {
        for (int i = 0; i < 60 && !(system->IsVisible() && system->GetAlpha() == 255 && list->GetAlpha() == 255); ++i)
            play.Frames(1);
        if (!(system->IsVisible() && list->IsVisible() && list->GetAlpha() == 255))
            return ::testing::AssertionFailure() << "the system page with its list";
        if (system->GetMode() != CGameSystemWindow::kSaveMode)
            play.Click(Middle(system->GetSaveButton()->GetAbsRect()));
        play.Move(kRest);
        if (system->GetMode() != CGameSystemWindow::kSaveMode) return ::testing::AssertionFailure() << "no save mode";
        return ::testing::AssertionSuccess();
    }
};

struct SaveCase {
    const char* name;
    int32_t slot;
    // Opens the page the save is made from.
    std::function<void(SessionTest::VillagePlay&)> open;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class ManualSavePictureRenderTest : public SavePictureRenderTest, public ::testing::WithParamInterface<SaveCase> {};

} // namespace

TEST_P(ManualSavePictureRenderTest, TheSavesPictureIsTheGameBeforeThePageOpened)
{
    const SaveCase& c = GetParam();
    const Picture game = Capture(play.application);
    c.open(play);
    ASSERT_TRUE(SystemPageSaving());
    const Picture page = Capture(play.application);
    ASSERT_GE(PercentDiffering(game, page), 20) << "the page stands over much of the game";
    ASSERT_EQ(CSaveLoadVyWindow::StateOfSlot(c.slot), CSaveLoadVyWindow::kEmpty);

    play.Click(SessionTest::RowPoint(*list, c.slot));
    play.Frames(5);
    ASSERT_EQ(CSaveLoadVyWindow::StateOfSlot(c.slot), CSaveLoadVyWindow::kOccupied) << "the row saved";
    const Picture saved = SlotPicture(*saves, c.slot);
    EXPECT_LE(PercentDiffering(saved, game), 3) << "the picture is the game before the page opened";
    EXPECT_GE(PercentDiffering(saved, page), 20) << "the picture is not the page";

    // Once the page is gone, a save's picture is the screen again: the
    // view moved on with the hero, far from where the page opened.
    for (int i = 0; i < 60 && frame->IsVisible(); ++i) play.Frames(1);
    ASSERT_FALSE(frame->IsVisible());
    CMapManager* maps = GetMapManager();
    const VyLib::IntPos at = play.hero->GetPosition();
    play.hero->SetMapPosition(
        maps->GetCurrentWalkHelp()->FindStandPosition(*play.hero, VyLib::IntPos(at.x + 400, at.y + 150), 60, false));
    play.game->GetGameArea()->GetCamera()->SetFollowRole(play.hero->GetId(), true);
    play.Frames(30);
    const Picture later = Capture(play.application);
    ASSERT_GE(PercentDiffering(later, game), 10) << "the view moved on";
    ASSERT_TRUE(saves->SaveGame(c.slot + 1));
    EXPECT_LE(PercentDiffering(SlotPicture(*saves, c.slot + 1), later), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, ManualSavePictureRenderTest,
    ::testing::Values(SaveCase{"system_page", 1, [](SessionTest::VillagePlay& play) { play.Key("t", 1); }},
                      // What the statue's script asks of the game window.
                      SaveCase{"save_statue", 3, [](SessionTest::VillagePlay& play) { play.game->ResetMainMenu(false); }}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// The autosave's picture asked for, an autosave made while the system page
// fades out (the game runs again as it starts closing) shows the game.
TEST_F(SavePictureRenderTest, AnAutosaveWhileThePageClosesShowsTheGame)
{
    GetGameConfig()->SetAutoSaveSnapShot(true);
    const Picture game = Capture(play.application);
    play.Key("t", 1);
    ASSERT_TRUE(SystemPageSaving());
    const Picture page = Capture(play.application);
    ASSERT_EQ(play.Xdo("key Escape"), 0);
    play.game->GetGameArea()->RequestAutoSave();
    bool savedWhileShown = false;
    for (int i = 0; i < 20 && CSaveLoadVyWindow::StateOfSlot(0) == CSaveLoadVyWindow::kEmpty; ++i) {
        const bool shown = frame->IsVisible();
        play.Frames(1);
        savedWhileShown = shown && CSaveLoadVyWindow::StateOfSlot(0) != CSaveLoadVyWindow::kEmpty;
    }
    ASSERT_TRUE(savedWhileShown) << "the autosave came while the page was on the screen";
    const Picture saved = SlotPicture(*saves, 0);
    EXPECT_LE(PercentDiffering(saved, game), 3) << "the picture is the game before the page opened";
    EXPECT_GE(PercentDiffering(saved, page), 20) << "the picture is not the page";
}
