#include "game/windows/IconMessageBoxSubWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/PackFileSystem.h"
#include "engine/graphics/ImageRecord.h"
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

// Put away, the box fades out holding nothing: the clock runs at once, and
// stands again if it shows anew while it fades.
TEST_F(IconMessageBoxTest, PutAwayTheBoxLetsTheClockRunAsItStartsFadingOut)
{
    m_box->AddIcon(nullptr, "item", 1);
    m_box->Show(true, 0);
    ASSERT_TRUE(m_controller.IsClockStopped());
    m_box->Hide();
    EXPECT_TRUE(m_box->IsVisible() && m_box->IsFadingOut());
    EXPECT_FALSE(m_controller.IsClockStopped()) << "the clock runs while it fades";
    m_box->Show(true, CIconMessageBoxSubWindow::kFadeTime);
    EXPECT_TRUE(m_controller.IsClockStopped()) << "shown again";
    m_box->Hide();
    EXPECT_FALSE(m_controller.IsClockStopped());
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

namespace {

// The drawing of the entries: icons down the column, counts in the blue
// digits below the message when the first entry has an icon.
class IconMessageBoxDrawing : public IconMessageBoxTest {
protected:
    void SetUp() override
    {
        IconMessageBoxTest::SetUp();
        m_dir.Write("Styles.txt", "301\tPlainText\t0,20\t255,255,255\t0\t1\t1\n");
        ASSERT_TRUE(m_graphics.LoadTextStyles("..\\Styles.txt"));
        AddImage("Potion", 30, 30);
        for (int d = 0; d < 10; ++d) AddImage("TinyLightBlueNum" + std::to_string(d), 7, 9);
        potion = m_graphics.FindImage("Potion");
        ASSERT_NE(potion, nullptr);
    }
    // The top-left corners of the draws of a w x h picture.
    std::vector<VyLib::IntPos> DrawsOf(int32_t w, int32_t h) const
    {
        std::vector<VyLib::IntPos> at;
        for (const auto& draw : m_display.draws)
            if (draw.source.Width() == w && draw.source.Height() == h) at.emplace_back(draw.x, draw.y);
        return at;
    }
    const ImageRecord* potion = nullptr;
};

TEST_F(IconMessageBoxDrawing, IconsGoDownTheColumnAndCountsSitBelowTheirCells)
{
    m_box->AddIcon(potion, "", 3);
    m_box->AddIcon(potion, "", 12);
    m_box->Show(true, 0);
    const VyLib::IntRect r = m_box->GetRect();
    // An empty message still holds one line of 16: the counts sit 9 px lower.
    EXPECT_EQ(m_box->GetIconOffset(), 16 - 7);
    m_display.draws.clear();
    m_manager.Render();
    // Icon cells from (10, 50), one 40 lower each; the icon size is 32.
    const auto icons = DrawsOf(30, 30);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0], VyLib::IntPos(r.left + 10, r.top + 50));
    EXPECT_EQ(icons[1], VyLib::IntPos(r.left + 10, r.top + 90));
    // "3", then "1" and "2": the style's 20 px below the cell, moved by the offset.
    const auto digits = DrawsOf(7, 9);
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(digits[0], VyLib::IntPos(r.left + 10, r.top + 50 + 20 + 9));
    EXPECT_EQ(digits[1].y, r.top + 90 + 20 + 9);

    // A message whose first entry has no icon puts its counts at their
    // cells, whatever the message before did.
    m_box->Show(false, 0);
    m_box->Clear();
    m_box->AddIcon(nullptr, "", 5);
    m_box->AddIcon(potion, "", 6);
    m_box->Show(true, 0);
    EXPECT_EQ(m_box->GetIconOffset(), 0);
    m_display.draws.clear();
    m_manager.Render();
    const VyLib::IntRect again = m_box->GetRect();
    ASSERT_EQ(DrawsOf(7, 9).size(), 2u);
    EXPECT_EQ(DrawsOf(7, 9)[0], VyLib::IntPos(again.left + 10, again.top + 50 + 20));
    EXPECT_EQ(DrawsOf(30, 30).size(), 1u) << "only the entry with an icon draws one";
}

TEST_F(IconMessageBoxDrawing, NegativeCountsAndAMissingBoardDrawNothingOfTheirOwn)
{
    EXPECT_FALSE(m_box->HasBoard());
    m_box->AddIcon(potion, "", -1);
    m_box->Show(true, 0);
    m_display.draws.clear();
    m_manager.Render();
    EXPECT_EQ(DrawsOf(30, 30).size(), 1u);
    EXPECT_TRUE(DrawsOf(7, 9).empty()) << "-1 is no count";
    m_box->SetBoard("NoSuchBoard");
    EXPECT_TRUE(m_box->HasBoard());
    m_box->SetBoard("");
    EXPECT_FALSE(m_box->HasBoard());
}

} // namespace
