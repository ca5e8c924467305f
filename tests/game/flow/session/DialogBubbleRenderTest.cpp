// The elder's reminders in his speech bubble over the village, under Xvfb,
// with the elder facing either way (so that he speaks from the bubble's
// left or from its right, where his portrait then stands): each page holds
// the lines its bubble shows and the reminder's last words end its last
// page instead of standing alone on one more; his name stands on its bar,
// whichever side he speaks from, and nothing of the map shows through the
// bar. His question, whose bubble grows for its answers, keeps his portrait
// and his name bar on the bubble's edges, and the blessing he gave the hero
// shows its badge over the hero's head. Each page is kept as a screenshot
// ("bubble_<dialog>_<side>_<page>.png", "bubble_question.png").
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/ActionRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "gui/ScreenPlacement.h"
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

// The bubble's border, its parchment and the elder's portrait (its green
// plate, brown robe and gold frame).
constexpr uint32_t kBorderInk = 0x6a4424, kParchment = 0xf0e4c8;
constexpr uint32_t kPortraitColours[] = {0x2c4a30, 0x7a4a26, 0xe0c060};

// Near within a shade: the rows where a stretched picture's edge blends
// into what lies behind it do not count.
bool NearAny(const Ogre::Image& shot, int32_t x, int32_t y, std::initializer_list<uint32_t> colours)
{
    for (uint32_t colour : colours)
        if (RenderTest::Near(RenderTest::Rgb(shot, x, y), colour, 10)) return true;
    return false;
}

// The first and the last row from `from` to `to` (not included) whose pixel
// in the column is one of the colours; -1 when none is.
std::pair<int32_t, int32_t> RowsOf(const Ogre::Image& shot, int32_t x, int32_t from, int32_t to,
                                   std::initializer_list<uint32_t> colours)
{
    std::pair<int32_t, int32_t> rows(-1, -1);
    for (int32_t y = std::max(0, from); y < std::min(to, RenderTest::kHeight); ++y) {
        if (!NearAny(shot, x, y, colours)) continue;
        if (rows.first == -1) rows.first = y;
        rows.second = y;
    }
    return rows;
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

// The elder's question, asked in his first talk: its bubble grows for the
// answers, and his portrait still stands on the bubble's bottom edge and his
// name bar on its top edge, in pixel rows beside them: no part of the
// portrait hangs below the bubble, no gap parts the bar from it. Nothing
// stands on the ground beside him: the hero's badge is over the hero.
TEST_F(DialogBubbleRenderTest, TheEldersQuestionHoldsHisPortraitAndNameBarOnItsBubblesEdges)
{
    const CZOLTMap* village = GetMapManager()->GetCurrentMap();
    const VyLib::IntPos at = elder->GetPosition();
    play.Click(village->MapXToScreenX(at.x), village->MapYToScreenY(at.y) - 30);
    for (int page = 0; page < 10 && board->GetCurrent().selection == -1; ++page) {
        ASSERT_TRUE(PageShown()) << "page " << page << " of the elder's first talk";
        if (board->GetCurrent().selection == -1) NextPage();
    }
    ASSERT_NE(board->GetCurrent().selection, -1) << "his question";
    ASSERT_TRUE(PageShown());
    play.Frames(5);
    const Ogre::Image shot = play.Shot("bubble_question.png");
    const VyLib::IntRect box = board->GetBoxRect();
    ASSERT_GT(box.Height(), UIPosition(280).y) << "the bubble grew for the answers";

    // The portrait's lowest row, at its middle, and the bubble's bottom edge
    // (its border's last row) just beside it.
    const bool left = board->GetCurrent().side == DialogEntry::kLeft;
    const VyLib::IntRect face = left ? board->LeftPortraitRect() : board->RightPortraitRect();
    const int32_t portrait = RowsOf(shot, (face.left + face.right) / 2, face.top, box.bottom + 20,
                                    {kPortraitColours[0], kPortraitColours[1], kPortraitColours[2]})
                                 .second;
    const int32_t bottomEdge = RowsOf(shot, left ? face.right + 5 : face.left - 5, face.top, box.bottom + 20,
                                      {kBorderInk})
                                   .second;
    ASSERT_NE(portrait, -1) << "the portrait shows";
    ASSERT_NE(bottomEdge, -1) << "the bubble's bottom edge";
    EXPECT_LE(portrait, bottomEdge) << "the portrait hangs below the bubble";
    EXPECT_GE(portrait, bottomEdge - 4) << "the portrait stands above the bubble's edge";

    // The bar's lowest row at its right end (past the name), and the
    // bubble's top edge (its border's first row) left of the bar.
    const VyLib::IntRect bar = board->NameBarRect();
    const int32_t barBottom = RowsOf(shot, bar.right - 6, box.top - 30, box.top + 40, {kNameBar, 0xe0b050}).second;
    const int32_t topEdge = RowsOf(shot, bar.left - 10, box.top - 30, box.top + 40, {kBorderInk}).first;
    ASSERT_NE(barBottom, -1) << "the name bar";
    ASSERT_NE(topEdge, -1) << "the bubble's top edge";
    EXPECT_GE(barBottom + 1, topEdge) << "a gap between the name bar and the bubble";
    EXPECT_LE(barBottom, topEdge + 6) << "the name bar sinks into the bubble";
    EXPECT_TRUE(NameOnBar(shot, bar, box));
    EXPECT_TRUE(NearAny(shot, bar.right - 6, barBottom + 1, {kBorderInk, kParchment}))
        << "the bubble right under the bar";

    // The hero by the elder still carries the blessing he was given on his
    // way in (the talk holds the game's clock): its badge stands over his
    // head, not on the ground beside the elder.
    bool blessed = false;
    for (const auto& entry : play.hero->GetTimedModifiers())
        blessed = blessed || *entry.second == CombatModifier{9, 3, 1, 0, 0};
    ASSERT_TRUE(blessed);
    const int32_t headX = village->MapXToScreenX(play.hero->x);
    const int32_t headY = village->MapYToScreenY(play.hero->y) - play.hero->GetHeight();
    EXPECT_TRUE(SessionTest::BadgeOverHead(SessionTest::FindBadgeInk(shot, headX, headY), headX, headY));
}
