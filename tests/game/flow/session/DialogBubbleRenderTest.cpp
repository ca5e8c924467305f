// The elder's reminders in his speech bubble over the village, under Xvfb,
// with the elder facing either way (so that he speaks from the bubble's
// left or from its right, where his portrait then stands): each page holds
// the lines its bubble shows and the reminder's last words end its last
// page instead of standing alone on one more; his name stands on its bar,
// whichever side he speaks from, and nothing of the map shows through the
// bar. Each page is kept as a screenshot ("bubble_<dialog>_<side>_<page>.png").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/session/GameStateController.h"
#include "game/roles/ActionRole.h"
#include "game/roles/RoleManager.h"
#include "script/DialogBoard.h"
#include "tests/game/flow/session/VillagePlay.h"

namespace {

constexpr int32_t kElder = 301;
// The name's colour (text style 0) and the name bar's.
constexpr uint32_t kNameInk = 0xffecbe, kNameBar = 0x503018;

std::string Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string Describe(const VyLib::IntRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Every pixel of the part of the bar is the bar's own colour.
::testing::AssertionResult BarOnly(const Ogre::Image& shot, const VyLib::IntRect& part)
{
    const int area = part.Width() * part.Height();
    const int near = RenderTest::CountNear(shot, part, kNameBar, 3);
    if (area > 0 && near == area) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << area - near << " of " << area << " pixels of " << Describe(part)
                                         << " are not the name bar's colour";
}

// The name's letters lie on the bar: its colour shows there, and nowhere in
// the rows of the bar beside it.
::testing::AssertionResult NameOnBar(const Ogre::Image& shot, const VyLib::IntRect& bar, const VyLib::IntRect& box)
{
    const int on = RenderTest::CountNear(shot, bar, kNameInk, 8);
    const VyLib::IntRect left(box.left - 60, bar.top, bar.left, bar.bottom);
    const VyLib::IntRect right(bar.right, bar.top, box.right + 60, bar.bottom);
    const int beside = RenderTest::CountNear(shot, left, kNameInk, 8) + RenderTest::CountNear(shot, right, kNameInk, 8);
    if (on >= 15 && beside == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << on << " pixels of the name on the bar " << Describe(bar) << ", " << beside
                                         << " beside it";
}

class DialogBubbleRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(play.StartStill());
        play.Move(1010, 700);
        board = GetDialogBoard();
        ASSERT_NE(board, nullptr);
        elder = play.roles->FindRoleByCode(kElder);
        ASSERT_NE(elder, nullptr);
    }

    // Waits until the page on screen shows whole.
    bool PageShown()
    {
        for (int i = 0; i < 300 && !(board->IsBoxReady() && board->IsTextRevealed()); ++i) play.Frames(1);
        return board->IsBoxReady() && board->IsTextRevealed();
    }
    // Return, as often as it takes while the dialog holds the keys after
    // opening, until the next page or the end.
    void NextPage()
    {
        const std::u16string page = board->GetCurrent().text;
        for (int i = 0; i < 20 && !board->IsDialogOver() && board->GetCurrent().text == page; ++i)
            play.Key("Return", 10);
    }

    SessionTest::VillagePlay play;
    CDialogBoard* board = nullptr;
    CActionRole* elder = nullptr;
};

} // namespace

TEST_F(DialogBubbleRenderTest, TheEldersRemindersFillTheirPagesAndHisNameStandsOnItsBar)
{
    const struct {
        int32_t dialog;
        std::vector<std::string> pages;
    } reminders[] = {
        {1044,
         {"I still need three wolf pelts for my roof:[br]bring them when you have them.",
          "The alpha wolf waits in its den beyond the river.[br]Take the Ranger, and go through the west gate."}},
        {1045, {"Thank you for the pelts. But the wolves still prowl east of the trader's stall:[br]drive them off."}},
    };
    const struct {
        float facing;
        uint8_t side;
        const char* name;
    } facings[] = {{0.0f, DialogEntry::kLeft, "left"}, {3.14159f, DialogEntry::kRight, "right"}};
    for (const auto& facing : facings) {
        for (const auto& reminder : reminders) {
            const std::string view = std::to_string(reminder.dialog) + " from the " + facing.name;
            elder->TurnTo(facing.facing, true, 0);
            play.Frames(2);
            board->AddDialog(reminder.dialog);
            std::vector<std::string> shown;
            while (!board->IsDialogOver() && shown.size() < 4) {
                ASSERT_TRUE(PageShown()) << view;
                play.Frames(5);
                const Ogre::Image shot = play.Shot("bubble_" + std::to_string(reminder.dialog) + "_" + facing.name +
                                                   "_" + std::to_string(shown.size()) + ".png");
                shown.push_back(Ascii(board->GetCurrent().text));
                EXPECT_EQ(board->GetCurrent().style, 1) << view;
                EXPECT_EQ(board->GetCurrent().side, facing.side) << view;
                EXPECT_LE(board->GetTextBoard().GetTextHeight(), board->GetTextRect().Height())
                    << view << ": the page's lines within the bubble's text";
                const VyLib::IntRect box = board->GetBoxRect();
                const VyLib::IntRect bar = board->NameBarRect();
                EXPECT_TRUE(NameOnBar(shot, bar, box)) << view;
                // Below the name, and the bar's right half beside it.
                EXPECT_TRUE(BarOnly(shot, VyLib::IntRect(bar.left + 3, box.top + 10, bar.right - 3, bar.bottom - 3)))
                    << view;
                EXPECT_TRUE(BarOnly(shot, VyLib::IntRect(bar.left + bar.Width() / 2, bar.top + 3, bar.right - 3,
                                                         bar.bottom - 3)))
                    << view;
                NextPage();
            }
            EXPECT_EQ(shown, reminder.pages) << view;
            play.Frames(30);
        }
    }
}
