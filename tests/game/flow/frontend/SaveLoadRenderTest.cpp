// The save/load window in the program under Xvfb, opened by the title's
// "Load" over two saved slots and a damaged one (slot files on disk): the hovered slot's picture
// in its frame, the damaged mark in its row, the hovered row's bar, and a
// click on the damaged slot that opens no question.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <OGRE/OgreColourValue.h>
#include <ois/OISMouse.h>

#include "engine/app/EngineAdapter.h"
#include "engine/files/LogSystem.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/frontend/TitleVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/VyWindowManager.h"
#include "tests/game/flow/ApplicationDriver.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using RenderTest::Near;
using RenderTest::Rgb;

// The window (640 by 480) centred 40 pixels above the middle: (192, 104).
// Its rows (380 by 26) from (226, 48), the picture (100 by 100) at
// (62, 306), the damaged mark (18 by 18) at (110, 4) in its row.
constexpr int kLeft = 192, kTop = 104;
int RowY(int row) { return kTop + 48 + row * 26; }
constexpr int kRowX = kLeft + 226;

// A slot of the hero at `level` on the village map: its picture is red on
// the left half and blue on the right, each pixel's bytes in the surface's
// order (blue, green, red, alpha).
void FillSlot(SaveSlotHeader& header, int32_t level, int32_t seconds)
{
    header.gameLevel = 0;
    header.heroLevel = level;
    header.mapId = 1;
    header.playSeconds = seconds;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = &header.thumbnail[static_cast<size_t>((y * 100 + x) * 4)];
            p[0] = x < 50 ? 0x20 : 0xe0;
            p[1] = 0x20;
            p[2] = x < 50 ? 0xe0 : 0x20;
            p[3] = 0xff;
        }
}

} // namespace

TEST(SaveLoadRenderTest, TheTitlesLoadShowsTheSlotsPicturesAndTheDamagedMark)
{
    ASSERT_TRUE(RenderTest::WaitForDisplay()) << "run under xvfb-run";
    StartedApplication program("save_load_");
    ASSERT_TRUE(program.started) << program.application.GetStartError();
    CZOLTApplication& application = program.application;
    ApplicationDriver& driver = program.driver;
    const fs::path& root = program.root;
    CVyWindowManager* windows = application.GetWindowManager();
    auto* title = dynamic_cast<CTitleVyWindow*>(windows->FindScreen(CZOLTWindowFactory::kTitle));
    ASSERT_NE(title, nullptr);
    title->SetState(CTitleVyWindow::kMenu);
    driver.FramesFor(400);
    driver.Click(532, 420 + 52 + 20);   // "Load"
    CSaveLoadVyWindow* window = GetGameConfig()->GetSaveLoadWindow();
    ASSERT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetSaveMode(), 0);
    EXPECT_EQ(window->GetAbsRect().left, kLeft);
    EXPECT_EQ(window->GetAbsRect().top, kTop);

    // The slots on disk, read when the window opens again: two saved games
    // and a file of slot 2 that is cut short.
    CSaveManager* saves = GetSaveManager();
    SaveGameBlock block;
    CSaveManager::InitGameBlock(block);
    FillSlot(saves->GetSlotHeader(1), 12, 3725);
    ASSERT_TRUE(saves->WriteSlot(1, block));
    FillSlot(saves->GetSlotHeader(3), 3, 59);
    ASSERT_TRUE(saves->WriteSlot(3, block));
    std::ofstream((root / "Save" / "ZOLT2.sav").string(), std::ios::binary) << std::string(40016 + 7, '\x02');
    window->Show(false, 0);
    window->Show(true, 0);
    ASSERT_EQ(saves->GetSlotState(2), SaveSlotState::Damaged);
    driver.Move(kRowX + 200, RowY(1) + 13);
    driver.FramesFor(400);
    EXPECT_EQ(window->GetHoverRow(), 1);
    const Ogre::Image shot = driver.Shot("slots.png");
    ASSERT_EQ(shot.getWidth(), 1024u) << "no screenshot";

    // The board is whole: the title's picture does not show through its
    // upper-left corner, where the system menu's buttons stand in a game.
    int page = 0, samples = 0;
    for (int y = kTop + 16; y < kTop + 256; y += 8)
        for (int x = kLeft + 12; x < kLeft + 212; x += 8, ++samples) page += Near(Rgb(shot, x, y), 0x2c2218, 12);
    EXPECT_EQ(page, samples) << "the page all over the corner";

    // The picture of slot 1, stretched into its frame.
    const int px = kLeft + 62, py = kTop + 306;
    EXPECT_TRUE(Near(Rgb(shot, px + 20, py + 50), 0xe02020)) << std::hex << Rgb(shot, px + 20, py + 50);
    EXPECT_TRUE(Near(Rgb(shot, px + 80, py + 50), 0x2020e0)) << std::hex << Rgb(shot, px + 80, py + 50);
    EXPECT_TRUE(Near(Rgb(shot, px - 3, py + 50), 0xc09040)) << std::hex << Rgb(shot, px - 3, py + 50) << " the frame";
    // The damaged mark's red cross in row 2, its dark plate at a corner.
    const int mx = kRowX + 110, my = RowY(2) + 4;
    EXPECT_TRUE(Near(Rgb(shot, mx + 9, my + 9), 0xe02020)) << std::hex << Rgb(shot, mx + 9, my + 9);
    EXPECT_TRUE(Near(Rgb(shot, mx + 9, my + 1), 0x201010, 30)) << std::hex << Rgb(shot, mx + 9, my + 1);
    // The hovered row lies in the gold bar's frame; the row below it does not.
    EXPECT_TRUE(Near(Rgb(shot, kRowX, RowY(1) + 13), 0xf0c040)) << std::hex << Rgb(shot, kRowX, RowY(1) + 13);
    EXPECT_FALSE(Near(Rgb(shot, kRowX, RowY(3) + 13), 0xf0c040));
    // Text in the occupied rows' name column (white or cream ink on the page).
    int ink = 0;
    for (int y = RowY(3); y < RowY(4); ++y)
        for (int x = kRowX + 34; x < kRowX + 110; ++x) ink += Near(Rgb(shot, x, y), 0xfff0c8, 40);
    EXPECT_GT(ink, 10) << "the hero's name in slot 3";

    // The damaged slot asks nothing; the saved one asks before loading.
    driver.Click(kRowX + 200, RowY(2) + 13);
    EXPECT_FALSE(window->GetConfirmBox()->IsVisible());
    driver.Click(kRowX + 200, RowY(3) + 13);
    EXPECT_TRUE(window->GetConfirmBox()->IsVisible());
    driver.FramesFor(400);
    const Ogre::Image question = driver.Shot("question.png");
    ASSERT_EQ(question.getWidth(), 1024u) << "no screenshot";
    // The box (400 by 200 at 120, 140) on its dark board, its yes button.
    EXPECT_TRUE(Near(Rgb(question, kLeft + 120 + 20, kTop + 140 + 20), 0x181410, 16))
        << std::hex << Rgb(question, kLeft + 120 + 20, kTop + 140 + 20);
}
