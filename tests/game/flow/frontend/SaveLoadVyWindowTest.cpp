// The save/load window on the sample game's layout: which slot a row stands
// for under the scroll bar, what a click does in load and save mode, the
// questions before loading and overwriting, refused slots (empty, damaged,
// the autosave), the right click, and the picture of the hovered slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/ImageRecord.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/windows/GameSystemWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/ScrollBarSubWindow.h"
#include "tests/game/flow/FrontEndTestSupport.h"

namespace {

// The window at (100, 50); its list's rows (380 by 26) start at (226, 48) in it.
constexpr int32_t kWx = 100, kWy = 50;
constexpr int32_t kRowX = kWx + 226 + 100;
int32_t RowY(int32_t row) { return kWy + 48 + row * 26 + 13; }

class SaveLoadTest : public FrontEndTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_screen = new CVyWindow;
        m_screen->SetRect(0, 0, 1024, 768);
        ASSERT_TRUE(m_manager.AddScreen(kScreen, m_screen));
        m_manager.SetActiveScreen(kScreen);
        m_window = m_config->GetSaveLoadWindow();
        ASSERT_NE(m_window, nullptr);
        m_screen->AddChild(m_window, false);
        m_window->SetCloseGameMenu([this] { ++m_menuClosed; });
        // As the program sets it: the running game's check of a slot.
        CSaveManager::SetRebuildCheck(&CSaveManager::CheckRebuild);
    }
    void TearDown() override
    {
        CSaveManager::SetRebuildCheck(nullptr);
        m_window->SetCloseGameMenu(nullptr);
        Fixture::TearDown();
    }
    // The slot files on disk: slot 3 holds a game of an hour and a bit
    // with a red picture; slot 4's file is cut short. Then the window is
    // shown in the mode, which reads them.
    void Open(int32_t saveMode)
    {
        CSaveManager& saves = *GetSaveManager();
        SaveSlotHeader& game = saves.GetSlotHeader(3);
        game.gameLevel = 0;
        game.heroLevel = 7;
        game.mapId = 1;
        game.playSeconds = 3725;
        for (size_t i = 0; i < game.thumbnail.size(); i += 4) game.thumbnail[i + 2] = 0xff;
        SaveGameBlock block;
        CSaveManager::InitGameBlock(block);
        ASSERT_TRUE(saves.WriteSlot(3, block));
        m_dir.Write("Save/ZOLT4.sav", std::string(40016 + 100, '\x01'));
        game = SaveSlotHeader();   // what the screen shows comes from the disk
        m_window->SetSaveMode(saveMode);
        m_window->MoveTo(kWx, kWy);
        m_window->Show(true, 0);
        ASSERT_EQ(saves.GetSlotState(4), SaveSlotState::Damaged);
        Frame();
    }
    void ClickRow(int32_t row) { Click(kRowX, RowY(row)); }
    CMessageBoxSubWindow* Box() const { return m_window->GetConfirmBox(); }
    CSaveManager& Saves() const { return *GetSaveManager(); }

    static constexpr int32_t kScreen = 20;
    CVyWindow* m_screen = nullptr;
    CSaveLoadVyWindow* m_window = nullptr;
    int m_menuClosed = 0;
};

TEST(SaveLoadRows, RowZeroIsAlwaysTheAutosaveAndTheOthersFollowTheScrollBar)
{
    struct Case {
        int32_t row, scroll, slot;
    };
    const Case cases[] = {{0, 0, 0}, {0, 85, 0}, {1, 0, 1}, {15, 0, 15}, {1, 85, 86}, {15, 85, 100}, {7, 40, 47}};
    for (const Case& c : cases)
        EXPECT_EQ(CSaveLoadVyWindow::SlotOfRow(c.row, c.scroll), c.slot) << c.row << " at " << c.scroll;
}

TEST_F(SaveLoadTest, LoadModeAsksBeforeLoadingAnOccupiedSlotAndOKOpensTheLoadingScreen)
{
    Open(0);
    ClickRow(3);
    ASSERT_TRUE(Box()->IsVisible());
    EXPECT_EQ(Box()->GetText(), m_graphics.GetString(CSaveLoadVyWindow::kLoadQuestion));
    EXPECT_EQ(m_window->GetPendingSlot(), 3);
    EXPECT_EQ(Saves().GetLoadSlot(), -1) << "nothing before the answer";

    CGameStateController controller;
    controller.SetClockPaused(true);
    VyEventArg ok;
    ok.window = Box()->GetOKButton();
    Box()->GetOKButton()->buttonClickEvent.Fire(&ok);
    EXPECT_EQ(Saves().GetLoadSlot(), 3);
    EXPECT_FALSE(m_window->IsVisible());
    EXPECT_FALSE(controller.IsClockStopped()) << "a game under the window runs on";
    EXPECT_EQ(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kLoading);
    EXPECT_EQ(m_window->GetPendingSlot(), -1);
    EXPECT_NE(Log().find("Save/load: load slot 3"), std::string::npos);
}

// A slot the game cannot be rebuilt from is not loaded after the question:
// no game starts, the window stays and a box tells why.
TEST_F(SaveLoadTest, ASlotTheGameCannotBeRebuiltFromStaysListedAndABoxTellsWhy)
{
    const struct {
        const char* what;
        LoadRefusal refusal;
        void (*spoil)(SaveSlotHeader& header, SaveGameBlock& block, SaveArrays& arrays);
    } cases[] = {
        {"an unknown hero", LoadRefusal::UnknownHero,
         [](SaveSlotHeader&, SaveGameBlock& block, SaveArrays&) { block.heroCode = 987654; }},
        {"an item of an unknown base", LoadRefusal::UnknownItem,
         [](SaveSlotHeader&, SaveGameBlock&, SaveArrays& arrays) {
             arrays.items.push_back(SavedItem{4242, 987654, 0, -1, {}});
         }},
        {"more roles than the game holds", LoadRefusal::TooMuch,
         [](SaveSlotHeader&, SaveGameBlock&, SaveArrays& arrays) {
             arrays.roles.resize(CSaveManager::MostLoaded(SaveArray::Roles) + 1);
         }},
        {"a map the map list lacks", LoadRefusal::UnknownMap,
         [](SaveSlotHeader& header, SaveGameBlock&, SaveArrays&) { header.mapId = 99; }},
        {"a header naming another map than its game", LoadRefusal::MapMismatch,
         [](SaveSlotHeader& header, SaveGameBlock& block, SaveArrays&) {
             header.mapId = 2;
             block.mapKept = 1;
             block.mapId = 1;
         }},
    };
    for (const auto& c : cases) {
        Open(0);
        // Slot 3 holds the spoiled game.
        CSaveManager& saves = Saves();
        SaveSlotHeader& header = saves.GetSlotHeader(3);
        header.mapId = 1;
        header.playSeconds = 3725;
        SaveGameBlock block;
        saves.GetArrays().Clear();
        c.spoil(header, block, saves.GetArrays());
        saves.GetArrays().SyncCounts(block);
        ASSERT_TRUE(saves.WriteSlot(3, block)) << c.what;
        ClickRow(3);
        ASSERT_TRUE(Box()->IsVisible()) << c.what;
        VyEventArg ok;
        ok.window = Box()->GetOKButton();
        Box()->GetOKButton()->buttonClickEvent.Fire(&ok);
        Frame();
        EXPECT_EQ(Saves().GetLoadSlot(), -1) << c.what;
        EXPECT_NE(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kLoading) << c.what;
        EXPECT_TRUE(m_window->IsVisible()) << c.what;
        CMessageBoxSubWindow* told = m_window->GetRefusalBox();
        ASSERT_TRUE(told->IsVisible()) << c.what;
        EXPECT_EQ(told->GetText(), m_graphics.GetString(CSaveLoadVyWindow::RefusalText(c.refusal))) << c.what;
        EXPECT_NE(told->GetText().find("cannot"), std::string::npos) << c.what;
        EXPECT_TRUE(Played(3003)) << c.what;
        // Its OK closes the box; the list stays.
        VyEventArg close;
        close.window = told->GetOKButton();
        told->GetOKButton()->buttonClickEvent.Fire(&close);
        Frame(CMessageBoxSubWindow::kFadeTime + 20);
        Frame();
        EXPECT_FALSE(told->IsVisible()) << c.what;
        EXPECT_TRUE(m_window->IsVisible()) << c.what;
        m_window->Show(false, 0);
    }
}

// The list shows each slot from its header; the slot the player chooses is
// read whole. A file whose arrays are damaged, whose block holds no game
// the program could have saved, or whose version lies below the oldest and
// does not read as that, is listed as a save and refused when chosen, with
// a box that says why (naming the version); the slot then shows as
// damaged.
TEST_F(SaveLoadTest, ASlotFoundDamagedWhenChosenIsRefusedWithABoxAndThenShowsAsDamaged)
{
    const std::string path = m_dir / "Save/ZOLT3.sav";
    const struct {
        const char* what;
        void (*spoil)(std::string& file);
        std::string told;
    } cases[] = {
        {"arrays cut short", [](std::string& file) { file.resize(file.size() - 3); },
         m_graphics.GetString(CSaveLoadVyWindow::RefusalText(LoadRefusal::Unreadable))},
        // Whole by its counts and sizes, but no game the program saves.
        {"a block of zeros, the file cut after it",
         [](std::string& file) { file = file.substr(0, 40016) + std::string(27404, '\0'); },
         m_graphics.GetString(CSaveLoadVyWindow::RefusalText(LoadRefusal::Unreadable))},
        {"a version below the oldest",
         [](std::string& file) {
             for (size_t i = 0; i < 4; ++i) file[40016 + i] = char(uint32_t(-1234) >> (8 * i));
         },
         [this] {
             std::string text = m_graphics.GetString(CSaveLoadVyWindow::RefusalText(LoadRefusal::UnknownVersion));
             const size_t at = text.find("%d");
             return at == std::string::npos ? std::string() : text.replace(at, 2, "-1234");
         }()},
    };
    for (const auto& c : cases) {
        Open(0);
        // Slot 3 holds a wolf and a sword behind it.
        CSaveManager& saves = Saves();
        SaveSlotHeader& header = saves.GetSlotHeader(3);
        header.mapId = 1;
        header.playSeconds = 3725;
        SaveGameBlock block;
        saves.GetArrays().Clear();
        SavedRole wolf;
        wolf.id = 300;
        wolf.code = 101;
        wolf.kind = 1;
        saves.GetArrays().roles.push_back(wolf);
        saves.GetArrays().items.push_back(SavedItem{11, 1001, 0, -1, {}});
        saves.GetArrays().SyncCounts(block);
        ASSERT_TRUE(saves.WriteSlot(3, block)) << c.what;
        std::string file = TestSupport::ReadFileBytes(path);
        c.spoil(file);
        m_dir.Write("Save/ZOLT3.sav", file);
        m_window->Show(false, 0);
        m_window->Show(true, 0);
        Frame();
        EXPECT_EQ(CSaveLoadVyWindow::StateOfSlot(3), CSaveLoadVyWindow::kOccupied) << c.what << ": by its header";
        ClickRow(3);
        ASSERT_TRUE(Box()->IsVisible()) << c.what;
        VyEventArg ok;
        ok.window = Box()->GetOKButton();
        Box()->GetOKButton()->buttonClickEvent.Fire(&ok);
        Frame();
        EXPECT_EQ(Saves().GetLoadSlot(), -1) << c.what;
        EXPECT_NE(m_manager.GetActiveScreenId(), CZOLTWindowFactory::kLoading) << c.what;
        CMessageBoxSubWindow* told = m_window->GetRefusalBox();
        ASSERT_TRUE(told->IsVisible()) << c.what;
        EXPECT_FALSE(c.told.empty()) << c.what;
        EXPECT_EQ(told->GetText(), c.told) << c.what;
        EXPECT_TRUE(Played(3003)) << c.what;
        EXPECT_EQ(CSaveLoadVyWindow::StateOfSlot(3), CSaveLoadVyWindow::kDamaged) << c.what;
        VyEventArg close;
        close.window = told->GetOKButton();
        told->GetOKButton()->buttonClickEvent.Fire(&close);
        Frame(CMessageBoxSubWindow::kFadeTime + 20);
        Frame();
        m_window->Show(false, 0);
    }
}

TEST_F(SaveLoadTest, EmptyAndDamagedSlotsCannotBeLoaded)
{
    Open(0);
    for (int32_t row : {5, 4, 0}) {
        ClickRow(row);
        EXPECT_FALSE(Box()->IsVisible()) << "row " << row;
        EXPECT_EQ(m_window->GetPendingSlot(), -1);
        EXPECT_EQ(Saves().GetLoadSlot(), -1);
    }
    EXPECT_TRUE(Played(3003));
    EXPECT_TRUE(m_window->IsVisible());
}

TEST_F(SaveLoadTest, SaveModeSavesAnEmptySlotAtOnceAndAsksBeforeOverwriting)
{
    m_manager.AddScreen(CZOLTWindowFactory::kGame, new CVyWindow);   // a game runs
    Open(1);
    EXPECT_EQ(m_window->GetMode(), "InGame");
    ClickRow(0);
    EXPECT_TRUE(Played(3002)) << "the autosave is the game's own";
    EXPECT_EQ(Saves().GetSaveSlot(), -1);

    ClickRow(5);
    EXPECT_FALSE(Box()->IsVisible());
    EXPECT_EQ(Saves().GetSaveSlot(), 5);
    EXPECT_EQ(m_menuClosed, 1);

    for (int32_t row : {3, 4}) {   // occupied, damaged
        Saves().SetSaveSlot(-1);
        ClickRow(row);
        ASSERT_TRUE(Box()->IsVisible()) << row;
        EXPECT_EQ(Box()->GetText(), m_graphics.GetString(CSaveLoadVyWindow::kSaveQuestion));
        EXPECT_EQ(Saves().GetSaveSlot(), -1) << "nothing before the answer";
        VyEventArg ok;
        ok.window = Box()->GetOKButton();
        Box()->GetOKButton()->buttonClickEvent.Fire(&ok);
        EXPECT_EQ(Saves().GetSaveSlot(), row);
        for (int i = 0; i < 15; ++i) Frame();   // the box fades out
    }
    EXPECT_EQ(m_menuClosed, 3);
}

// The answer does what the question asked, even when the mode changed under
// it (as a host's Load or Save button could switch it): an overwrite stays
// an overwrite and loads nothing, a load stays a load and saves nothing.
TEST_F(SaveLoadTest, AnAnswerDoesWhatItsQuestionAskedWhateverTheModeBecame)
{
    m_manager.AddScreen(CZOLTWindowFactory::kGame, new CVyWindow);   // a game runs
    const struct {
        int32_t askedIn, answeredIn;
        int32_t saveSlot, loadSlot;
    } cases[] = {{1, 0, 3, -1}, {0, 1, -1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.askedIn ? "overwrite" : "load");
        m_manager.SetActiveScreen(kScreen);
        Saves().SetSaveSlot(-1);
        Saves().SetLoadSlot(-1);
        Open(c.askedIn);
        ClickRow(3);
        ASSERT_TRUE(Box()->IsVisible());
        m_window->SetSaveMode(c.answeredIn);
        VyEventArg ok;
        ok.window = Box()->GetOKButton();
        Box()->GetOKButton()->buttonClickEvent.Fire(&ok);
        EXPECT_EQ(Saves().GetSaveSlot(), c.saveSlot);
        EXPECT_EQ(Saves().GetLoadSlot(), c.loadSlot);
        EXPECT_EQ(m_manager.GetActiveScreenId() == CZOLTWindowFactory::kLoading, c.loadSlot != -1);
        for (int i = 0; i < 15; ++i) Frame();
        m_window->Show(false, 0);
    }
}

TEST_F(SaveLoadTest, CancelClearsTheLoadSlotAndARightClickClosesTheQuestionThenTheWindow)
{
    Open(0);
    Saves().SetLoadSlot(9);
    ClickRow(3);
    VyEventArg cancel;
    cancel.window = Box()->GetCancelButton();
    Box()->GetCancelButton()->buttonClickEvent.Fire(&cancel);
    EXPECT_EQ(Saves().GetLoadSlot(), -1);
    EXPECT_EQ(m_window->GetPendingSlot(), -1);
    for (int i = 0; i < 15; ++i) Frame();

    ClickRow(3);
    ASSERT_TRUE(Box()->IsVisible());
    // The open question takes the click for itself.
    Press(kRowX, RowY(8), OIS::MB_Right);
    Release(kRowX, RowY(8), OIS::MB_Right);
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_FALSE(Box()->IsVisible());
    EXPECT_TRUE(m_window->IsVisible());
    EXPECT_EQ(Saves().GetLoadSlot(), -1);

    Saves().SetLoadSlot(9);
    Press(kRowX, RowY(8), OIS::MB_Right);
    Release(kRowX, RowY(8), OIS::MB_Right);
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_FALSE(m_window->IsVisible());
    EXPECT_EQ(Saves().GetLoadSlot(), -1);
}

TEST_F(SaveLoadTest, AtTheScrollBarsEndTheLastRowIsSlotOneHundred)
{
    m_manager.AddScreen(CZOLTWindowFactory::kGame, new CVyWindow);
    Open(1);
    m_window->GetScrollBar()->SetPosition(85);
    ClickRow(15);
    EXPECT_EQ(Saves().GetSaveSlot(), 100);
    Saves().SetSaveSlot(-1);
    ClickRow(0);
    EXPECT_EQ(Saves().GetSaveSlot(), -1) << "row 0 is still the autosave";
}

TEST_F(SaveLoadTest, TheHoveredSlotsPictureShowsAndStaysWhenThePointerLeavesTheList)
{
    Open(0);
    auto pictureDraws = [this] {
        m_display.draws.clear();
        m_manager.Render();
        std::vector<TestSupport::SurfaceDraw> found;
        for (const auto& draw : m_display.draws)
            if (draw.name == "saveScreenSur") found.push_back(draw);
        return found;
    };
    m_manager.mouseMoved(OIS::MouseEvent(nullptr, [] {
        OIS::MouseState state;
        state.X.abs = kRowX;
        state.Y.abs = RowY(3);
        return state;
    }()));
    Frame();
    Frame();
    EXPECT_EQ(m_window->GetHoverRow(), 3);
    ASSERT_TRUE(m_window->HasThumbnail());
    std::vector<TestSupport::SurfaceDraw> draws = pictureDraws();
    ASSERT_EQ(draws.size(), 1u);
    // At the frame's corner (56, 300) plus (6, 6), at 100 by 100.
    EXPECT_EQ(draws[0].x, kWx + 62);
    EXPECT_EQ(draws[0].y, kWy + 306);
    auto* surface = static_cast<TestSupport::MemorySurface*>(draws[0].surface);
    EXPECT_EQ(surface->pixels[0] & 0x00ffffff, 0xff0000u) << "the slot's own bytes";

    Click(kRowX, kWy + 470);   // below the list
    Frame();
    EXPECT_EQ(m_window->GetHoverRow(), -1);
    EXPECT_EQ(pictureDraws().size(), 1u) << "the last picture stays";

    for (int32_t row : {5, 4}) {   // empty, damaged: no picture
        Click(kRowX, RowY(row));
        Frame();
        EXPECT_FALSE(m_window->HasThumbnail()) << row;
        EXPECT_TRUE(pictureDraws().empty()) << row;
    }
}

TEST_F(SaveLoadTest, ADamagedSlotShowsItsMarkAndAMapTheListLacksLeavesTheRowDrawable)
{
    Open(0);
    GetSaveManager()->GetSlotHeader(6).playSeconds = 5;
    GetSaveManager()->GetSlotHeader(6).mapId = 999;
    GetSaveManager()->GetSlotHeader(6).gameLevel = 77;
    const ImageRecord* mark = m_graphics.FindImage("SaveLoadDamagedMark");
    ASSERT_NE(mark, nullptr);
    m_display.draws.clear();
    m_manager.Render();
    int marks = 0;
    for (const auto& draw : m_display.draws)
        if (draw.source == mark->source && draw.surface == mark->surface.get()) {
            ++marks;
            // Row 4, at the mark's offset (110, 4) in the row.
            EXPECT_EQ(draw.x, kWx + 226 + 110);
            EXPECT_EQ(draw.y, kWy + 48 + 4 * 26 + 4);
        }
    EXPECT_EQ(marks, 1);
}

} // namespace

namespace {

// The system menu of a running game hosts the window: its load and save
// buttons switch it in its two modes, saving only while the play state
// allows it, and a chosen save slot closes the main menu.
class SystemMenuSaveLoadTest : public FrontEndTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        m_game = new CVyWindow;
        m_game->SetRect(0, 0, 1024, 768);
        ASSERT_TRUE(m_manager.AddScreen(CZOLTWindowFactory::kGame, m_game));
        m_manager.SetActiveScreen(CZOLTWindowFactory::kGame);
        m_system = new CGameSystemWindow;
        m_game->AddChild(m_system, true);
        m_system->SetCloseMainMenu([this] {
            ++m_menuClosed;
            m_system->Show(false, 0);
        });
        m_system->Show(false, 0);
        m_window = m_config->GetSaveLoadWindow();
    }
    void TearDown() override
    {
        // The game goes before the configuration, as in the program.
        if (m_system) m_game->RemoveChild(m_system);
        Fixture::TearDown();
    }
    void ClickOn(CButtonSubWindow* button)
    {
        VyEventArg arg;
        arg.window = button;
        button->buttonClickEvent.Fire(&arg);
    }

    CGameStateController m_controller;
    CVyWindow* m_game = nullptr;
    CGameSystemWindow* m_system = nullptr;
    CSaveLoadVyWindow* m_window = nullptr;
    int m_menuClosed = 0;
};

TEST_F(SystemMenuSaveLoadTest, SaveAndLoadButtonsSwitchTheWindowsModeAndSavingNeedsThePlayStatesLeave)
{
    ASSERT_EQ(m_system->GetSaveLoadWindow(), m_window);
    ASSERT_EQ(m_window->GetParent(), m_system);
    m_controller.SetCanSaveGame(true);
    m_system->Show(true, 0);
    EXPECT_TRUE(m_window->IsVisible()) << "opens in the window's own (load) mode";
    EXPECT_EQ(m_system->GetMode(), CGameSystemWindow::kLoadMode);
    EXPECT_EQ(m_system->GetSaveButton()->GetState(), CButtonSubWindow::kNormal);
    ClickOn(m_system->GetSaveButton());
    EXPECT_EQ(m_window->GetSaveMode(), 1);
    Frame();
    // Drawn where it can be seen (its fade on its way), it takes clicks.
    Frame();
    const VyLib::IntRect at = m_window->GetAbsRect();
    EXPECT_EQ(at.left, m_system->GetAbsRect().left) << "at position 130 of the menu";

    // An empty slot: the pending save is set and the menu closes with the window.
    Click(at.left + 226 + 100, at.top + 48 + 2 * 26 + 13);
    EXPECT_EQ(GetSaveManager()->GetSaveSlot(), 2);
    EXPECT_EQ(m_menuClosed, 1);
    EXPECT_FALSE(m_window->IsVisible());

    m_system->Show(true, 0);
    EXPECT_EQ(m_system->GetMode(), CGameSystemWindow::kSaveMode) << "the window was left in save mode";
    m_system->Show(false, 0);
    m_controller.SetCanSaveGame(false);
    m_system->Show(true, 0);
    EXPECT_EQ(m_system->GetMode(), CGameSystemWindow::kLoadMode);
    EXPECT_EQ(m_window->GetSaveMode(), 0);
    EXPECT_EQ(m_system->GetSaveButton()->GetState(), CButtonSubWindow::kDisabled);
    ClickOn(m_system->GetSaveButton());
    EXPECT_EQ(m_window->GetSaveMode(), 0) << "no save while the play state forbids it";

    ClickOn(m_system->GetOptionButton());
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_FALSE(m_window->IsVisible()) << "the options take its place";
}

TEST_F(SystemMenuSaveLoadTest, TheMenuGivesTheWindowBackWhenTheGameGoes)
{
    m_game->RemoveChild(m_system);
    m_system = nullptr;
    EXPECT_EQ(m_window->GetParent(), nullptr);
    // No hook of the gone menu is left: a save slot chosen from the title's
    // window (which has no save mode there, but may be switched) calls nothing.
    m_manager.SetActiveScreen(CZOLTWindowFactory::kGame);
    m_game->AddChild(m_window, false);
    m_window->SetSaveMode(1);
    m_window->MoveTo(0, 0);
    m_window->Show(true, 0);
    Click(226 + 100, 48 + 2 * 26 + 13);
    EXPECT_EQ(GetSaveManager()->GetSaveSlot(), 2);
    EXPECT_EQ(m_menuClosed, 0);
    m_game->RemoveChild(m_window);
}

} // namespace
