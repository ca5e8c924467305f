// The game window's notices of what the hero gained: each event the game
// area passes on queues one icon message with its text, entries and sound.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/data/GameDataManager.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/roles/MainRole.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/flow/GameStepRecorder.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using GameFlowTest::GameStepRecorder;
using GameFlowTest::LayerDisplay;
using Loader = CGameDataTableLoader;
using Entry = CGameWindow::IconMessage::Entry;

// Runs a real CGameWindow inside the window manager over a few rows of table text. Each test fires
// one of the game area's handler lists, as the game would, then reads the message queued in the
// window and what the icon message box shows of it.
class GameWindowIconMessages : public GuiTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        CGameArea::ResetMinuteTick();
        // The item notice is put together from three of these: 61 opens it, 62 formats each name
        // and 63 goes between names, which gives "Got:Ore,Fang" for two items.
        m_dir.Write("Strings.txt", "22\tLearnt\xA1\xA1%s\n60\tMastered\xA1\xA1%s\n61\tGot:\n62\t%s\n63\t,\n");
        ASSERT_TRUE(m_graphics.LoadStrings("..\\Strings.txt"));
        // itemCode name mapMesh scale partMesh class classParams equipKind icon price textId grade
        data.Read(&Loader::ReadItemTable, "1001 Sword m 1 p 1 0,0,0,0,0 4 11 120 0 1\n"
                                          "3001 Ore m 1 p 0 0,0,0,0,0 5 31 5 0 1\n"
                                          "3002 Fang m 1 p 0 0,0,0,0,0 5 32 5 0 1\n")
            .Read(&Loader::ReadItemComponentTable, "500 1001 3001,3 3002,1\n")
            .Read(&Loader::ReadPrescriptionTable, "500 0 Forge 1 0 80,120 50,100 0 -1 0\n")
            // code level name kind value1 value2 nextExp rate icon price text effect...
            .Read(&Loader::ReadEquipSkillTable, "1 1 Keen 0 0 0,0,0,0,0 40 100 7 250 0 0,0,5,0,0\n");
        ASSERT_EQ(CGameDataManager::GetSingletonPtr(), &data.manager);
        // Set before the window is created, so that it loads and draws against the layer display
        // from the start.
        m_graphics.SetDisplay(&m_layers);
        m_window = new CGameWindow(m_managers.Services());
        ASSERT_TRUE(m_manager.AddScreen(CGameWindow::kScreenId, m_window));
        m_manager.SetActiveScreen(CGameWindow::kScreenId);
        m_window->LoadStep();
        area = m_window->GetGameArea();
        ASSERT_NE(area, nullptr);
    }
    void TearDown() override
    {
        // googletest calls TearDown even when an ASSERT ended SetUp early, so the screen may never
        // have been added.
        if (m_manager.FindScreen(CGameWindow::kScreenId)) {
            m_manager.SetActiveScreen(0);
            // This only queues the destruction; the Update after it carries it out while the
            // display and the data tables still exist.
            m_manager.QueueScreenDestroy(CGameWindow::kScreenId);
            m_manager.Update(3000);
        }
        // m_layers is a member of this class and dies before the base fixture's m_graphics, which
        // must not be left pointing at it.
        m_graphics.SetDisplay(&m_display);
    }
    static VyEventArg Codes(int32_t code, int32_t level)
    {
        VyEventArg arg;
        arg.param = code;
        arg.param2 = level;
        return arg;
    }
    // Dereferences the front message unchecked, so a test asserts the message count before calling
    // it.
    const CGameWindow::IconMessage& Front() const { return *m_window->GetFrontIconMessage(); }

    GameDataFromText data;
    // Must stay declared above m_layers, whose initializer uses it.
    GameStepRecorder m_managers;
    LayerDisplay m_layers{m_managers};
    CGameWindow* m_window = nullptr;   // owned by the window manager
    CGameArea* area = nullptr;
};

// (icon id, count, caption) of each entry.
using Entries = std::vector<std::tuple<int32_t, int32_t, std::string>>;
// Turns the entries into tuples, so that one comparison covers their number, order and values.
Entries EntriesOf(const CGameWindow::IconMessage& message)
{
    Entries out;
    for (const Entry& e : message.entries) out.emplace_back(e.iconId, e.count, e.caption);
    return out;
}

TEST_F(GameWindowIconMessages, ALearntPrescriptionIsAnnouncedByWhatItMakesWithItsSound)
{
    VyEventArg arg = Codes(500, 1);
    area->prescriptionHandlers.Fire(&arg);
    ASSERT_EQ(m_window->GetIconMessageCount(), 1u);
    // The literal is split because a hex escape takes every hex digit that follows: the F of Forge
    // would become part of the last \xA1.
    EXPECT_EQ(Front().text, "Learnt\xA1\xA1" "Forge");
    // A count of -1 marks an entry that is not a stack; gathered items carry their real number,
    // such as 3.
    EXPECT_EQ(EntriesOf(Front()), (Entries{{11, -1, ""}}));
    EXPECT_EQ(Front().soundId, 3096);
    // The box shows it at once.
    EXPECT_TRUE(m_window->GetIconMessageBox()->IsVisible());
    EXPECT_EQ(m_window->GetIconMessageBox()->GetMessage(), Front().text);
}

TEST_F(GameWindowIconMessages, AGainedEquipmentSkillIsAnnouncedWithItsIconAndSound)
{
    VyEventArg arg = Codes(1, 1);
    area->equipSkillHandlers.Fire(&arg);
    ASSERT_EQ(m_window->GetIconMessageCount(), 1u);
    EXPECT_EQ(Front().text, "Mastered\xA1\xA1" "Keen");
    EXPECT_EQ(EntriesOf(Front()), (Entries{{7, -1, ""}}));
    EXPECT_EQ(Front().soundId, 3095);
}

TEST_F(GameWindowIconMessages, AStackOfItemsIsOneMessageWithAnEntryPerItem)
{
    HeroGatherEventArg gathered;
    // The unknown code stands between two known ones, so a leftover separator or a blank entry
    // would show up in the text or the list.
    gathered.items = {{3001, 3}, {9999, 1}, {3002, 1}};
    area->stackedItemHandlers.Fire(&gathered);
    ASSERT_EQ(m_window->GetIconMessageCount(), 1u);
    EXPECT_EQ(Front().text, "Got:Ore,Fang") << "an unknown item is left out";
    EXPECT_EQ(EntriesOf(Front()), (Entries{{31, 3, ""}, {32, 1, ""}}));
    EXPECT_EQ(Front().soundId, -1);
    ASSERT_EQ(m_window->GetIconMessageBox()->GetEntries().size(), 2u);
    EXPECT_EQ(m_window->GetIconMessageBox()->GetEntries()[0].count, 3);
}

TEST_F(GameWindowIconMessages, EventsNamingNothingTheDataKnowsQueueNothing)
{
    VyEventArg recipe = Codes(777, 1), book = Codes(42, 1);
    // Its item list stays empty, and the heading "Got:" alone must not become a message.
    HeroGatherEventArg nothing;
    area->prescriptionHandlers.Fire(&recipe);
    area->equipSkillHandlers.Fire(&book);
    area->stackedItemHandlers.Fire(&nothing);
    EXPECT_EQ(m_window->GetIconMessageCount(), 0u);
    EXPECT_FALSE(m_window->GetIconMessageBox()->IsVisible());
}

TEST_F(GameWindowIconMessages, NoticesThatComeTogetherAreShownInTurn)
{
    VyEventArg recipe = Codes(500, 1), book = Codes(1, 1);
    area->prescriptionHandlers.Fire(&recipe);
    area->equipSkillHandlers.Fire(&book);
    // The message being shown stays at the front of the queue until its box closes, so it counts
    // along with the one waiting.
    ASSERT_EQ(m_window->GetIconMessageCount(), 2u);
    CIconMessageBoxSubWindow* box = m_window->GetIconMessageBox();
    EXPECT_EQ(box->GetMessage(), "Learnt\xA1\xA1" "Forge");
    box->FireClose();
    EXPECT_EQ(box->GetMessage(), "Mastered\xA1\xA1" "Keen");
    EXPECT_EQ(m_window->GetIconMessageCount(), 1u);
}

// A key puts the notice away; the next key, while the notice fades out, is
// the game's: it puts away no notice behind it and opens the page it opens.
TEST_F(GameWindowIconMessages, AKeyRightAfterANoticeIsPutAwayIsTheGames)
{
    VyEventArg recipe = Codes(500, 1);
    area->prescriptionHandlers.Fire(&recipe);
    CIconMessageBoxSubWindow* box = m_window->GetIconMessageBox();
    ASSERT_TRUE(box->IsVisible());
    m_manager.SetFocusWindow(m_window);
    const auto key = [&](OIS::KeyCode code) {
        m_manager.keyPressed(OIS::KeyEvent(nullptr, code, 0));
        m_manager.keyReleased(OIS::KeyEvent(nullptr, code, 0));
    };
    key(OIS::KC_I);
    EXPECT_TRUE(box->IsFadingOut()) << "the key put it away";
    // The message leaves the queue as soon as the key is pressed, while its box is still fading
    // out.
    EXPECT_EQ(m_window->GetIconMessageCount(), 0u);
    ASSERT_FALSE(m_window->GetMainMenuPage()->IsVisible());
    // The same key as before, so only the state of the notice can account for the different
    // result.
    key(OIS::KC_I);
    EXPECT_TRUE(m_window->GetMainMenuPage()->IsVisible()) << "the next key opens the bag's page";
}

} // namespace
