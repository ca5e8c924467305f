#include "game/windows/IconMessageBoxSubWindow.h"

#include <gtest/gtest.h>

#include "engine/files/PackFileSystem.h"
#include "game/flow/session/GameStateController.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A box laid out by a small position table on a 1024 x 768 screen.
class IconMessageBoxTest : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_dir.Write("UIPosition.txt", "650 300,120\n651 32,32\n652 10,10\n653 290,40\n654 300,40\n"
                                      "655 10,50\n656 0,0\n657 40,0\n658 290,32\n");
        ASSERT_TRUE(m_graphics.LoadUIPositions("..\\UIPosition.txt"));
        m_screen = new CVyWindow;
        m_screen->SetRect(0, 0, 1024, 768);
        m_manager.AddScreen(1, m_screen);
        m_manager.SetActiveScreen(1);
        m_box = new CIconMessageBoxSubWindow;
        m_screen->AddChild(m_box, true);
        m_box->Show(false, 0);
        AddEventHandler(m_box->closeEvent, this, &IconMessageBoxTest::OnClosed);
    }
    void OnClosed(VyEventArg*) { ++closed; }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd{WorkingFolder(m_dir)};
    CPackFileSystem m_files;
    CGameStateController m_controller;
    CVyWindow* m_screen = nullptr;                // owned by the window manager
    CIconMessageBoxSubWindow* m_box = nullptr;   // owned by the screen
    int closed = 0;
};

TEST_F(IconMessageBoxTest, EntriesGrowTheBoxWhichIsCentredAndStopsTheClockWhileShown)
{
    m_box->SetText("Found");
    for (int i = 0; i < 4; ++i) m_box->AddIcon(nullptr, "item", i);
    ASSERT_FALSE(m_controller.IsClockStopped());
    m_box->Show(true, 0);
    // Four entries: three more cells of 40 below the 120 of the base size.
    EXPECT_EQ(m_box->GetRect(), VyLib::IntRect(362, 264, 662, 504));
    EXPECT_TRUE(m_controller.IsClockStopped());
    m_box->Show(false, 0);
    EXPECT_FALSE(m_controller.IsClockStopped()) << "the clock runs again";

    // A clock stopped before the box stays stopped after it.
    m_controller.SetClockPaused(true);
    m_box->Clear();
    EXPECT_TRUE(m_box->GetEntries().empty());
    m_box->Show(true, 0);
    m_box->Show(false, 0);
    EXPECT_TRUE(m_controller.IsClockStopped());
}

TEST_F(IconMessageBoxTest, AClickClosesTheBoxOnlyAfterASecond)
{
    m_box->AddIcon(nullptr, "", 1);
    m_box->Show(true, 0);
    const VyLib::IntRect r = m_box->GetRect();
    GuiTest::g_tick += 999;
    Release(r.left + 5, r.top + 5);
    EXPECT_EQ(closed, 0) << "999 ms after showing";
    GuiTest::g_tick += 1;
    Release(r.left + 5, r.top + 5);
    EXPECT_EQ(closed, 1);
    m_box->FireClose();
    EXPECT_EQ(closed, 2) << "the game window closes it on a key";
}

} // namespace
