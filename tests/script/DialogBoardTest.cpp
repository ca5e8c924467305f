// The dialog board: the four tables as read from text, queuing by id range,
// "@" pages and pages of overflowing text, formatting only with arguments,
// the box's opening and the reveal at the board's speed, advancing, the
// selections' flags and follow-ups, and the end-of-dialog functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "script/StoryHost.h"
#include "tests/support/FixedWidthFont.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// Every glyph 10 pixels wide, lines 20 high (a line of the board 22).
std::unique_ptr<CFont> MakeFont(const std::string&, int32_t) { return std::make_unique<TestSupport::FixedWidthFont>(20); }

const char* const kUIPositions = R"(270	440,40
271	880,170
272	180,240
273	12,-8
274	-12,-8
275	30,46
276	820,110
277	0,-40
278	0,-100
279	60,24
280	380,136
281	72,96
284	22,38
285	336,70
286	0,0
287	-120,120
288	8,8
289	-8,-8
290	50,40
291	-16,-16
292	-60,60
293	14,12
294	240,60
)";

// Ids: 1 a plain line, 2 two "@" pages with a picture and an effect, 3 a
// format, 4 a "%" with no arguments, 5 a long speech of role 7 in the box,
// 6 to 9 the question and three options, 10 a question in a bubble and 11 an
// option wider than a bubble's text, 12 the elder's question and 13 his
// greeting; 99999 the last plain id.
const char* const kDialogs = R"(1	-1	-1	-1	2	0	-1	#Hello there.
2	-1	-1	5	2	0	12	#First page@Second page
3	-1	-1	-1	2	0	-1	#You found %d gold and %s.
4	-1	-1	-1	2	0	-1	#A 100%s sure thing %n
5	7	1	-1	1	0	-1	#)" "The wolves came down from the hills in the night and the whole village woke to their howling. "
                                    "Nobody slept until dawn, and in the morning the tracks led across the river, past the old mill, "
                                    "into the forest where no one goes alone. Someone has to follow them before the next night falls."
                                    R"(
6	-1	-1	-1	2	0	-1	#Which way?
7	-1	-1	-1	2	2	-1	#North
8	-1	-1	-1	2	2	-1	#South
9	-1	-1	-1	2	2	-1	#Stay
10	-1	-1	-1	2	1	-1	#Shall we go now, or wait for the others to come?
11	-1	-1	-1	2	2	-1	#Wait here until the sun goes down behind the hills
12	301	-1	-1	2	1	-1	#Before you set out, would you like to hear the story of this village?
13	301	-1	-1	2	1	-1	#Welcome, young one.
99999	-1	-1	-1	2	0	-1	#The last one.
)";

// Group 3 the two first lines; group 4 holds itself and group 3; group 5
// holds 4, so the loop is two deep.
const char* const kGroups = R"(3	1,2
4	1	100003	100004
5	100004	100005
)";

// Selection 1 asks 6 with three options; 2 asks 10 with two; 3 asks 10
// with one too wide for the bubble; 4 has the elder (301) ask 12 in his
// bubble.
const char* const kSelections = "1\t6\t7\t8\t9\t-1\t40,1\t41,2\t42,3\t-1,0\t1\t1\t3\n"
                                "2\t10\t7\t8\t-1\t-1\t43,1\t44,1\n"
                                "3\t10\t11\t-1\t-1\t-1\t45,1\n"
                                "4\t12\t7\t8\t-1\t-1\t46,1\n";

class DialogBoardTest : public ::testing::Test {
protected:
    DialogBoardTest()
    {
        g_tick = 1000;
        graphics.SetDisplay(&display);
        graphics.SetFontFactory(MakeFont);
        graphics.LoadFont("BaseTextType", "f", 12);
        graphics.LoadFont("BaseBigTextType", "f", 12);
        root.Write("Data/ui.txt", kUIPositions);
        graphics.LoadUIPositions("../Data/ui.txt");
        windows.SetScreenSize(1024, 768);
        DialogTables tables;
        Read(kDialogs, tables, DialogTableReader::ReadDialogs);
        Read(kGroups, tables, DialogTableReader::ReadGroups);
        Read(kSelections, tables, DialogTableReader::ReadSelections);
        board = std::make_unique<CDialogBoard>(40);
        board->SetStyleOverride(-1);
        board->SetTables(std::move(tables));
    }

    template <class Reader>
    static void Read(const char* text, DialogTables& tables, Reader read)
    {
        CTextTableReader table;
        table.OpenFromString(text);
        read(table, tables);
    }

    // One frame after ms of real time.
    void Frame(uint32_t ms = 16)
    {
        g_tick += ms;
        board->Update();
    }
    // Opens the box and shows its text whole.
    void ShowWhole()
    {
        Frame(CDialogBoard::kOpenTime);
        Frame(10000);
    }
    std::string Front() const { return Ascii(board->GetQueue().front().text); }
    static std::string Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    void Key(uint8_t key)
    {
        VyKeyEventArg arg;
        arg.key = key;
        board->OnKey(&arg);
    }

    TestSupport::ScratchDir root;
    std::string made{root.Write("bin/log/.keep", "")};
    TestSupport::WorkingDir cwd{root / "bin"};
    CPackFileSystem files;
    CLogSystem log;
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics{Tick};
    CVyWindowManager windows{nullptr};
    CEventFlagManager flags;
    std::unique_ptr<CDialogBoard> board;
};

TEST_F(DialogBoardTest, TheTablesReadTheirColumnsTheTextAfterTheHashAndTheDefaults)
{
    DialogTables tables;
    Read("12\t12\t3\t#Welcome\n15\t12\t3\t#Well\t7met\tfriend\n13\t5\n14\t1\t2\t3\t0\t0\t9\t#x#y\n14\t1\t2\t3\t0\t0\t8\t#again\n", tables,
         DialogTableReader::ReadDialogs);
    const DialogRecord& direct = tables.dialogs.at(12);
    EXPECT_EQ(direct.speaker, 12);
    EXPECT_EQ(direct.face, 3);
    EXPECT_EQ(direct.picture, -1);
    EXPECT_EQ(direct.side, 2);
    EXPECT_EQ(direct.style, 1);
    EXPECT_EQ(direct.effect, -1);
    EXPECT_EQ(direct.text, "Welcome");
    const DialogRecord& words = tables.dialogs.at(15);
    EXPECT_EQ(words.side, 7) << "words of the text in columns 4 to 6 read as numbers";
    EXPECT_EQ(words.style, 0);
    EXPECT_EQ(words.text, "Well\t7met\tfriend");
    EXPECT_EQ(tables.dialogs.at(13).text, "") << "a row without '#' has no text";
    EXPECT_EQ(tables.dialogs.at(14).effect, 8) << "a repeated id overwrites";
    EXPECT_EQ(tables.dialogs.at(14).text, "again");

    const DialogSelection& s = board->GetTables().selections.at(1);
    EXPECT_EQ(s.question, 6);
    EXPECT_EQ(s.option[2], 9);
    EXPECT_EQ(s.option[3], -1);
    EXPECT_EQ(s.flag[1], 41);
    EXPECT_EQ(s.add[1], 2);
    EXPECT_EQ(s.flag[3], -1);
    EXPECT_EQ(s.follow[2], std::vector<int32_t>{3});
    const std::vector<std::pair<int32_t, int32_t>> ranges = {{1, 1}, {100003, 100003}, {100004, 100004}};
    EXPECT_EQ(board->GetTables().groups.at(4), ranges);
}

TEST_F(DialogBoardTest, AnIdQueuesADialogAGroupOrASelectionByItsRange)
{
    struct Case {
        int32_t id;
        std::vector<std::string> pages;
        int32_t selection;
    };
    const Case cases[] = {
        {99999, {"The last one."}, -1},
        {100000 + 3, {"Hello there.", "First page", "Second page"}, -1},
        {200000 + 1, {"Which way?"}, 1},
        {100000 + 77, {}, -1},
        {200000 + 9, {}, -1},
        {-5, {}, -1},
    };
    for (const Case& c : cases) {
        board = std::make_unique<CDialogBoard>(40);
        board->SetStyleOverride(-1);
        DialogTables tables;
        Read(kDialogs, tables, DialogTableReader::ReadDialogs);
        Read(kGroups, tables, DialogTableReader::ReadGroups);
        Read(kSelections, tables, DialogTableReader::ReadSelections);
        board->SetTables(std::move(tables));
        EXPECT_EQ(board->AddDialog(c.id), 0);
        std::vector<std::string> pages;
        for (const DialogEntry& e : board->GetQueue()) pages.push_back(Ascii(e.text));
        EXPECT_EQ(pages, c.pages) << c.id;
        if (!c.pages.empty()) {
            EXPECT_EQ(board->GetQueue().back().selection, c.selection) << c.id;
        }
    }
}

TEST_F(DialogBoardTest, AtSignsCutPagesAndOnlyTheLastCarriesThePictureAndTheEffect)
{
    board->AddDialog(2);
    ASSERT_EQ(board->GetQueue().size(), 2u);
    const DialogEntry& first = board->GetQueue()[0];
    const DialogEntry& second = board->GetQueue()[1];
    EXPECT_EQ(Ascii(first.text), "First page");
    EXPECT_EQ(first.picture, -1);
    EXPECT_EQ(first.effect, -1);
    EXPECT_EQ(Ascii(second.text), "Second page");
    EXPECT_EQ(second.picture, 5);
    EXPECT_EQ(second.effect, 12);
}

TEST_F(DialogBoardTest, ATextTallerThanItsBoxGoesOnOverPagesWithTheSameSpeaker)
{
    board->AddDialog(5);
    const std::deque<DialogEntry>& queue = board->GetQueue();
    ASSERT_GE(queue.size(), 2u);
    std::u16string joined;
    for (const DialogEntry& e : queue) {
        joined += e.text;
        EXPECT_EQ(e.leftRole, 7);
        EXPECT_EQ(e.leftFace, 1);
        CRichTextBoard measure;
        measure.SetFonts("BaseBigTextType", "BaseTextType");
        measure.SetLineHeight(22);
        measure.SetRect(board->ComputeTextRect(e, VyLib::IntRect(0, 0, 0, 0)));
        measure.SetTextW(e.text);
        EXPECT_LE(measure.GetTextHeight(), 3 * 22) << Ascii(e.text);
    }
    EXPECT_EQ(Ascii(joined), board->GetTables().dialogs.at(5).text) << "no character lost or doubled";
}

// A page holds the lines that its box shows, laid out as they are drawn:
// the bubble beside a portrait is 264 pixels wide (26 glyphs; four words
// of five letters and their blanks, the fifth word wraps whole) and a
// page three lines of 22 pixels.
TEST_F(DialogBoardTest, APageEndsWhereItsBoxIsFullAndTheNextOpensWithItsFirstWord)
{
    const std::string full = "aaaaa bbbbb ccccc ddddd eeeee fffff ggggg hhhhh iiiii jjjjj kkkkk lllll";
    const auto repeat = [](const std::string& piece, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += piece;
        return text;
    };
    const auto wide = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
    const std::string ideograph = "\xd2\xbb";   // U+4E00 in GBK
    const struct {
        const char* what;
        std::string text;
        std::vector<std::u16string> pages;
    } cases[] = {
        {"three full lines", full, {wide(full)}},
        {"three full lines and breaks after them", full + "[br][br]", {wide(full + "[br][br]")}},
        {"one word over", full + " mmmmm", {wide(full + " "), u"mmmmm"}},
        {"one letter over", full + " mm m", {wide(full + " mm "), u"m"}},
        {"a break ends the page", "aaaaa[br]bbbbb[br]ccccc[br]ddddd", {u"aaaaa[br]bbbbb[br]ccccc", u"ddddd"}},
        {"a coloured word opens the next page", full + " [g]mmmmm[/g]", {wide(full + " "), u"[g]mmmmm[/g]"}},
        {"a word longer than a line", std::string(80, 'x'), {std::u16string(78, u'x'), u"xx"}},
        {"ideographs, one by one", repeat(ideograph, 79), {std::u16string(78, u'\u4e00'), u"\u4e00"}},
    };
    for (const auto& c : cases) {
        DialogTables tables;
        Read(("1\t7\t1\t-1\t2\t1\t-1\t#" + c.text + "\n").c_str(), tables, DialogTableReader::ReadDialogs);
        board.reset();
        board = std::make_unique<CDialogBoard>(40);
        board->SetStyleOverride(-1);
        board->SetTables(std::move(tables));
        board->AddDialog(1);
        std::vector<std::u16string> pages;
        for (const DialogEntry& e : board->GetQueue()) {
            pages.push_back(e.text);
            // Where the page's letters stand as drawn.
            CRichTextBoard drawn;
            drawn.SetFonts("BaseBigTextType", "BaseTextType");
            drawn.SetLineHeight(22);
            drawn.SetRect(board->ComputeTextRect(e, VyLib::IntRect(0, 0, 0, 0)));
            drawn.SetTextW(e.text);
            drawn.UpdateGlyphRects(VyLib::IntPos(-1, -1));
            int32_t bottom = 0;
            for (const RichGlyph& g : drawn.GetGlyphs())
                if (g.rect.Width() > 0) bottom = std::max(bottom, g.rect.bottom - drawn.GetRect().top);
            EXPECT_LE(bottom, 3 * 22) << c.what << ": every page fits its box";
        }
        EXPECT_EQ(pages, c.pages) << c.what;
    }
}

TEST_F(DialogBoardTest, TextIsAFormatOnlyWhenArgumentsComeWithItAndEachConversionMustMatchItsArgument)
{
    EXPECT_EQ(board->FormatDialogText(3, 12, "a key"), "You found 12 gold and a key.");
    EXPECT_EQ(board->FormatDialogText(4), "A 100%s sure thing %n") << "no arguments: the text as it is";
    const std::string mismatched = board->FormatDialogText(3, "twelve", 5);
    EXPECT_EQ(mismatched.find("twelve"), std::string::npos) << mismatched;
    const std::string written = board->FormatDialogText(4, 1);
    EXPECT_LT(written.size(), CDialogBoard::kFormatBufferSize);
    EXPECT_EQ(board->FormatDialogText(404, 1), "");
    board->AddDialog(4);
    EXPECT_EQ(Front(), "A 100%s sure thing %n");
}

TEST_F(DialogBoardTest, AGroupThatHoldsItselfIsExpandedOnceOnEachPath)
{
    board->AddDialog(100000 + 5);
    std::vector<std::string> pages;
    for (const DialogEntry& e : board->GetQueue()) pages.push_back(Ascii(e.text));
    // 5 -> 4 (1, 3 -> (1, 2), 4 again: stops), then 5 again: stops.
    const std::vector<std::string> expected = {"Hello there.", "Hello there.", "First page", "Second page"};
    EXPECT_EQ(pages, expected);
    EXPECT_NE(TestSupport::ReadFileBytes(log.GetFileName()).find("reaches itself"), std::string::npos);
}

TEST_F(DialogBoardTest, GroupsThatNameEachOtherManyTimesOverStopAtTheExpansionBound)
{
    // Group k names group k + 1 three times, 31 deep: 3^31 expansions
    // unbounded.
    std::string text;
    for (int32_t k = 10; k <= 40; ++k) {
        const std::string next = std::to_string(100000 + k + 1);
        text += std::to_string(k) + "\t" + next + "\t" + next + "\t" + next + "\n";
    }
    text += "41\t1\n";
    DialogTables tables = board->GetTables();
    Read(text.c_str(), tables, DialogTableReader::ReadGroups);
    board->SetTables(std::move(tables));
    board->AddDialog(100000 + 10);
    EXPECT_FALSE(board->IsDialogOver());
    EXPECT_LE(board->GetQueue().size(), CDialogBoard::kMaxQueue);
    EXPECT_NE(TestSupport::ReadFileBytes(log.GetFileName()).find("groups expanded at once"), std::string::npos);
}

TEST_F(DialogBoardTest, TheBoxOpensOverTwoHundredMillisecondsThenRevealsOneCharacterPerStep)
{
    board->AddDialog(1);   // "Hello there.": 12 characters
    EXPECT_TRUE(board->IsOpen());
    EXPECT_FALSE(board->IsBoxReady());
    Frame(100);
    const VyLib::IntRect half = board->GetBoxRect();
    EXPECT_NE(half, board->GetTargetRect()) << "still moving";
    EXPECT_TRUE(board->GetTextBoard().GetText().empty());
    Frame(100);
    ASSERT_TRUE(board->IsBoxReady());
    EXPECT_EQ(board->GetBoxRect(), board->GetTargetRect());
    EXPECT_EQ(board->GetBoxRect(), VyLib::IntRect(512 - 440, 768 - 100 - 85, 512 + 440, 768 - 100 + 85));
    EXPECT_EQ(Ascii(board->GetTextBoard().GetText()), "Hello there.");
    Frame(11 * 40);
    EXPECT_FALSE(board->IsTextRevealed()) << "11 of 12 characters after 440 ms at 40 ms each";
    Frame(40);
    EXPECT_TRUE(board->IsTextRevealed());

    // A slower speed from the options takes the next page.
    board->SetRevealSpeed(100);
    board->AddDialog(99999);   // 13 characters
    Key(28);
    Frame(16);
    Frame(12 * 100);
    EXPECT_FALSE(board->IsTextRevealed());
    Frame(100);
    EXPECT_TRUE(board->IsTextRevealed());
}

TEST_F(DialogBoardTest, ReturnAndSpaceAdvanceOncePerFrameAndAClickShowsARevealingTextWhole)
{
    board->AddDialog(2);
    board->AddDialog(1);
    ShowWhole();
    VyKeyEventArg other;
    other.key = 30;
    board->OnKey(&other);
    EXPECT_FALSE(other.continueFlag) << "other keys are consumed";
    EXPECT_EQ(board->GetQueue().size(), 3u) << "and do nothing";
    Key(28);
    Key(57);
    EXPECT_EQ(board->GetQueue().size(), 2u) << "one advance a frame";
    EXPECT_EQ(Front(), "Second page");
    Frame(16);
    EXPECT_FALSE(board->IsTextRevealed());
    board->OnGameWindowClick(nullptr);
    EXPECT_TRUE(board->IsTextRevealed()) << "the first click shows the rest";
    EXPECT_EQ(board->GetQueue().size(), 2u);
    Frame(16);
    Key(57);
    Frame(16);
    EXPECT_EQ(Front(), "Hello there.");
    Frame(10000);
    Key(28);
    EXPECT_TRUE(board->IsDialogOver());
    EXPECT_FALSE(board->IsOpen());
}

TEST_F(DialogBoardTest, ChoosingAnOptionRaisesItsFlagQueuesItsFollowUpsAndClosesTheQuestion)
{
    std::vector<std::string> ends;
    board->AddDialogEndFunction([&] { ends.push_back("first"); });
    board->AddDialogEndFunction([&] { ends.push_back("second"); });
    flags.SetFlagDirect(42, 10);
    board->AddDialog(200000 + 1);
    Frame(CDialogBoard::kOpenTime);
    const VyLib::IntRect rows = board->GetOptionsRect();
    ASSERT_GT(rows.Height(), 0);

    VyMouseEventArg early;
    early.x = rows.left + 5;
    early.y = rows.top + 2 * 30 + 5;
    board->OnMouseClick(&early);
    EXPECT_TRUE(board->IsTextRevealed()) << "a click before the reveal ends shows the whole text";
    EXPECT_EQ(board->GetCurrent().selection, 1) << "and chooses nothing";
    Frame(16);

    VyMouseEventArg outside;
    outside.x = rows.left - 50;
    outside.y = rows.top - 50;
    board->OnMouseClick(&outside);
    Frame(16);
    EXPECT_EQ(board->GetQueue().size(), 1u) << "a click beside the rows leaves the question open";

    board->OnMouseClick(&early);   // the third row
    flags.ApplyPendingChanges();
    EXPECT_EQ(flags.GetEventFlagValue(42), 13);
    EXPECT_EQ(flags.GetEventFlagValue(40), 0);
    EXPECT_EQ(flags.GetEventFlagValue(41), 0);
    ASSERT_FALSE(board->IsDialogOver());
    EXPECT_EQ(Front(), "You found %d gold and %s.") << "the follow-up is queued with no arguments";
    EXPECT_TRUE(ends.empty());

    ShowWhole();
    Key(28);
    EXPECT_TRUE(board->IsDialogOver());
    EXPECT_EQ(ends, (std::vector<std::string>{"first", "second"}));
    board->AddDialog(1);
    ShowWhole();
    Key(28);
    EXPECT_EQ(ends.size(), 2u) << "the functions ran once";
}

// A question's options stand on its own box, under its text, where the
// player reads the question: the box grows to hold them (upward at the
// bottom of the screen) and a click on a row there chooses it. Options too
// wide for the box's text stand in the middle of the screen instead.
TEST_F(DialogBoardTest, AQuestionsOptionsStandOnItsBoxUnderItsText)
{
    const struct {
        int32_t selection;
        bool onBox;
        int32_t flag;
    } cases[] = {{1, true, 41}, {2, true, 44}, {3, false, 45}};
    for (const auto& c : cases) {
        board = std::make_unique<CDialogBoard>(40);
        board->SetStyleOverride(-1);
        DialogTables tables;
        Read(kDialogs, tables, DialogTableReader::ReadDialogs);
        Read(kSelections, tables, DialogTableReader::ReadSelections);
        board->SetTables(std::move(tables));
        board->AddDialog(200000 + c.selection);
        ShowWhole();
        const VyLib::IntRect box = board->GetBoxRect();
        const VyLib::IntRect text = board->GetTextRect();
        const VyLib::IntRect rows = board->GetOptionsRect();
        ASSERT_GT(rows.Height(), 0) << c.selection;
        if (!c.onBox) {
            EXPECT_EQ((rows.left + rows.right) / 2, 512) << "in the middle of the screen";
            EXPECT_GT(rows.Width(), text.Width()) << "wider than the bubble's text";
            continue;
        }
        EXPECT_EQ(board->GetBoxRect(), board->GetTargetRect()) << c.selection;
        EXPECT_GE(rows.left, text.left) << c.selection;
        EXPECT_LE(rows.right, text.right) << c.selection;
        EXPECT_GE(rows.top, text.top + board->GetTextBoard().GetTextHeight()) << "under the question's text";
        EXPECT_LE(rows.bottom, box.bottom) << c.selection;
        if (c.selection == 1) {
            EXPECT_EQ(box.bottom, 768 - 100 + 85) << "the box at the bottom keeps its foot";
            EXPECT_LT(box.top, 768 - 100 - 85) << "and grows upward";
        }
        // The second row, clicked where it stands on the box.
        VyMouseEventArg click;
        click.x = (rows.left + rows.right) / 2;
        click.y = rows.top + 30 + 15;
        board->OnMouseClick(&click);
        flags.ApplyPendingChanges();
        EXPECT_GT(flags.GetEventFlagValue(c.flag), 0) << c.selection;
        EXPECT_EQ(board->GetCurrent().selection, -1) << c.selection;
        if (c.selection == 1) {
            // The answer's follow-up ("Hello there.") in a box of the usual size.
            Frame(16);
            ShowWhole();
            EXPECT_EQ(board->GetBoxRect().Height(), 170) << "the box shrinks back";
        }
    }
}

namespace {

// The elder (code 301, run-time id 7) with his head at (400, 250) of the
// screen.
class SpeakerHost : public CStoryHost {
public:
    SpeakerHost()
    {
        elder.id = 7;
        elder.code = 301;
        elder.position = VyLib::IntPos(400, 250);
        elder.active = true;
    }
    bool FindRole(int32_t id, StoryRole& role) const override
    {
        if (id != elder.id) return false;
        role = elder;
        return true;
    }
    bool FindRoleByCode(int32_t code, StoryRole& role) const override
    {
        if (code != elder.code) return false;
        role = elder;
        return true;
    }
    bool MapToScreen(const VyLib::IntPos& mapPoint, VyLib::IntPos& screen) const override
    {
        screen = mapPoint;
        return true;
    }
    StoryRole elder;
};

} // namespace

// A speaker's question grows his bubble away from his head: it stays above
// it, where his earlier pages stood, pushed against the top of the screen,
// with the options under the question's text.
TEST_F(DialogBoardTest, AQuestionsBubbleGrowsAwayFromItsSpeakersHeadAndKeepsItsSide)
{
    SpeakerHost host;
    SetStoryHost(&host);
    board->SetStyleOverride(1);
    board->AddDialog(13);
    board->AddDialog(200000 + 4);
    ShowWhole();
    ASSERT_EQ(board->GetBubbleRole(), 7);
    const VyLib::IntRect greeting = board->GetBoxRect();
    EXPECT_LE(greeting.bottom, 250) << "above the elder's head";
    Key(28);
    ShowWhole();
    ASSERT_EQ(board->GetCurrent().selection, 4);
    const VyLib::IntRect box = board->GetBoxRect();
    const VyLib::IntRect rows = board->GetOptionsRect();
    EXPECT_GT(box.Height(), greeting.Height()) << "grown for the options";
    EXPECT_LE(box.bottom, 250) << "still above his head";
    EXPECT_GE(box.top, 8) << "within the screen's margin";
    EXPECT_GE(rows.top, board->GetTextRect().top + board->GetTextBoard().GetTextHeight());
    EXPECT_LE(rows.bottom, box.bottom);
    EXPECT_LT(board->GetTail(), 7) << "its tail points down to him";
    SetStoryHost(nullptr);
}

} // namespace

namespace {

// A story host whose story player plays (play state 2) or not.
class StoryState : public CStoryHost {
public:
    int32_t GetPlayState() const override { return state; }
    int32_t state = 1;
};

// A window that notes the keys it is handed.
class KeyLog : public CVyWindow {
public:
    KeyLog() { AddKeyEventHandler(keyPressEvent, this, &KeyLog::Note); }
    void Note(VyKeyEventArg* arg) { keys.push_back(arg->key); }
    std::vector<uint8_t> keys;
};

} // namespace

// The board holds the keyboard while it is open; Escape skips a playing
// story, so the board hands it to the window under it then, and a skipped
// story's lines are dismissed at once.
TEST_F(DialogBoardTest, EscapeOverAStorysLineGoesToTheWindowUnderTheBoardAndDismissClosesTheLines)
{
    StoryState story;
    SetStoryHost(&story);
    KeyLog under;
    under.AddChild(board.get(), false);
    board->AddDialog(2);
    ShowWhole();
    Key(1);
    EXPECT_TRUE(under.keys.empty()) << "no story plays: the board keeps Escape";
    story.state = 2;
    Key(1);
    EXPECT_EQ(under.keys, std::vector<uint8_t>{1});
    EXPECT_EQ(board->GetQueue().size(), 2u) << "Escape does not advance the line";
    board->Dismiss();
    EXPECT_TRUE(board->IsDialogOver());
    EXPECT_FALSE(board->IsOpen());
    under.RemoveChild(board.get());
    SetStoryHost(nullptr);
}

// The board draws over every window beside it, so it stands in front of them
// for the mouse too, also in front of a page pressed before it opened: the
// click that reads it never reaches the page.
TEST_F(DialogBoardTest, AnOpeningBoardStandsInFrontOfTheWindowPressedBeforeIt)
{
    CVyWindow screen;
    CVyWindow page;
    page.SetRect(0, 0, 400, 300);
    screen.AddChild(board.get(), false);
    screen.AddChild(&page, false);
    page.SetZOrder(1);
    screen.SortChildren();
    ASSERT_EQ(screen.GetChildren().front(), &page);
    board->AddDialog(1);
    ShowWhole();
    ASSERT_TRUE(board->IsVisible());
    screen.SortChildren();
    EXPECT_EQ(screen.GetChildren().front(), board.get());
    EXPECT_EQ(page.GetZOrder(), 0);
    screen.RemoveChild(&page);
    screen.RemoveChild(board.get());
}

// A right click on the board (over a shop that closes on a right release)
// turns its page as a left click does, on the release, and the board takes
// both halves of it: the shop beneath hears nothing and stays. Once the
// board is put away, the next right click is the shop's. On a question's
// page a right click chooses nothing.
TEST_F(DialogBoardTest, ARightClickOnTheBoardTurnsItsPageAndReachesNoWindowBeneathIt)
{
    struct Shop : CVyWindow {
        Shop()
        {
            SetRect(100, 100, 500, 400);
            AddMouseEventHandler(rButtonPressEvent, this, &Shop::OnPress);
            AddMouseEventHandler(rButtonReleaseEvent, this, &Shop::OnRelease);
        }
        void OnPress(VyMouseEventArg*) { ++presses; }
        void OnRelease(VyMouseEventArg*) { ++releases; }
        int presses = 0, releases = 0;
    } shop;
    struct Screen : CVyWindow {
        Screen()
        {
            SetRect(0, 0, 1024, 768);
            AddMouseEventHandler(rButtonReleaseEvent, this, &Screen::OnRelease);
        }
        void OnRelease(VyMouseEventArg*) { ++releases; }
        int releases = 0;
    } screen;
    screen.AddChild(&shop, false);
    screen.AddChild(board.get(), false);
    auto rightClick = [&] {
        VyMouseEventArg press;
        press.button = 1;
        press.x = 200;
        press.y = 200;
        screen.OnMousePress(&press);
        VyMouseEventArg release;
        release.button = 1;
        release.x = 200;
        release.y = 200;
        screen.OnMouseRelease(&release);
    };

    board->AddDialog(2);   // two pages
    ShowWhole();
    screen.SortChildren();
    ASSERT_EQ(screen.GetChildren().front(), board.get());
    rightClick();
    EXPECT_EQ(Front(), "Second page") << "the first page is turned";
    Frame(10000);
    rightClick();
    EXPECT_TRUE(board->IsDialogOver()) << "the last page is put away";
    EXPECT_EQ(shop.presses + shop.releases + screen.releases, 0) << "nothing beneath heard the clicks";
    Frame(CDialogBoard::kOpenTime + 1);
    board->CVyWindow::Update(g_tick);
    ASSERT_FALSE(board->IsVisible());
    rightClick();
    EXPECT_EQ(shop.releases, 1) << "the board gone, the shop's right click closes it";

    board->AddDialog(200000 + 1);
    ShowWhole();
    screen.SortChildren();
    rightClick();
    Frame(16);
    EXPECT_EQ(board->GetCurrent().selection, 1) << "the question stays open";
    EXPECT_EQ(board->GetQueue().size(), 1u);
    EXPECT_EQ(shop.releases, 1);
    screen.RemoveChild(board.get());
    screen.RemoveChild(&shop);
}
