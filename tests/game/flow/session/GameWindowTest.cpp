/*
 * Tests the running game's window from its load step to its destruction. Most tests drive it
 * through a window manager with keys, mouse events, updates and renders, and a recorder standing
 * in for the game's services writes down what the window asks for as lines of text. The tests
 * compare that log, the recorded draws and the state of the windows with what is expected, so a
 * log is usually cleared just before the act under test. Time moves only when a test raises the
 * tick and updates. A second group runs the same window over the sample game with real services
 * and reads files, notices and the program's log.
 */
#include "game/flow/session/GameWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/records/EternalRecord.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/records/SaveSlotFile.h"
#include "platform/Path.h"
#include "game/flow/session/GameArea.h"
#include "game/windows/belongings/GameItemWindow.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/windows/GameMainMenu.h"
#include "game/windows/GameMissionWindow.h"
#include "game/windows/GameSystemWindow.h"
#include "game/windows/minimap/GameMiniMap.h"
#include "game/windows/partners/PartnerListWindow.h"
#include "game/windows/partners/PartnerProfileWindow.h"
#include "game/windows/souls/GameSoulBindingWindow.h"
#include "game/windows/souls/GameSoulListWindow.h"
#include "game/windows/belongings/GameEquipSkillWindow.h"
#include "game/windows/belongings/GameEquipWindow.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "game/windows/trade/GameCompoundWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/windows/MainMenuSubWindow.h"
#include "game/windows/skills/GameSkillSetWindow.h"
#include "game/windows/skills/GameSkillWindow.h"
#include "game/windows/hud/RoleStateWindow.h"
#include "gui/ButtonSubWindow.h"
#include "gui/GridLayout.h"
#include "gui/MessageBoxSubWindow.h"
#include "gui/DragDropManager.h"
#include "game/flow/frontend/LoadingBar.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "script/TipsManager.h"
#include "tests/game/flow/FrontEndTestSupport.h"
#include "tests/game/flow/GameWindowFixture.h"
#include "tests/game/flow/GameStepRecorder.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/game/map/MapTestSupport.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using GameFlowTest::GameStepRecorder;
using GameFlowTest::LayerDisplay;
using Calls = std::vector<std::string>;

// Gives every test a freshly loaded game window. The window manager, graphics and temporary
// directory come from the base fixture and so outlive the members declared here. That is why the
// window has to be destroyed in TearDown: left to the base, it would go after the recorder it
// calls.
class GameWindowTest : public GuiTest::Fixture {
protected:
    // The recording display goes in before the window exists, and the load step runs here, so a
    // test starts with a loaded game and with the load's own calls already in the log. A test that
    // looks for a call made later clears the log first.
    void SetUp() override
    {
        Fixture::SetUp();
        // Called on the class, before there is a game area, so that what an earlier test left
        // behind does not reach this one.
        CGameArea::ResetMinuteTick();
        m_graphics.SetDisplay(&m_layers);
        m_window = new CGameWindow(m_managers.Services());
        ASSERT_TRUE(m_manager.AddScreen(CGameWindow::kScreenId, m_window));
        m_manager.SetActiveScreen(CGameWindow::kScreenId);
        // One direct call does the whole load; no frame has to be updated for it.
        m_window->LoadStep();
    }
    // Some tests end the game themselves, and then the screen is no longer found and there is
    // nothing to destroy. Otherwise screen 0 is made active first, the destruction is queued, and
    // the update carries it out.
    void TearDown() override
    {
        // The game goes before the recorder it calls.
        if (m_manager.FindScreen(CGameWindow::kScreenId)) {
            m_manager.SetActiveScreen(0);
            m_manager.QueueScreenDestroy(CGameWindow::kScreenId);
            m_manager.Update(3000);
        }
        // The base's display goes back in because the layer display dies with this class, while
        // the graphics object lives on in the base.
        m_graphics.SetDisplay(&m_display);
    }
    // Finds a whole line, not a part of one, anywhere in the log. It tells nothing about order or
    // number; tests that need those compare the log itself or count its lines.
    bool Has(const std::string& call) const
    {
        return std::find(m_managers.log.begin(), m_managers.log.end(), call) != m_managers.log.end();
    }
    // Sends the key through the window manager as the keyboard would, with no character text. It
    // goes by the focus, so tests put the focus on the game window before calling this.
    void Key(uint8_t key) { m_manager.keyPressed(OIS::KeyEvent(nullptr, static_cast<OIS::KeyCode>(key), 0)); }

    GameStepRecorder m_managers;
    // Writes its layer lines into the recorder's log, so service calls and layers share one order.
    // It takes the recorder by reference and therefore has to be declared after it.
    LayerDisplay m_layers{m_managers};
    CGameWindow* m_window = nullptr;   // owned by the window manager
};

// Compares the complete log, so a call added, dropped or moved fails here. Some of the order is
// needed by the steps themselves: script 400 is loaded before InitNameTitleLua is called in it,
// and GameStart comes once the data, the hero and the interface are there.
TEST_F(GameWindowTest, LoadStepReportsItsStepsInOrderAndStartsTheGame)
{
    const Calls expected = {
        "progress 0.025 Loading the dialog tables",
        "dialog tables",
        "create managers",
        "progress 0.03 Loading combat data",
        "progress 0.05 Loading mission data",
        "progress 0.1 Loading attack data",
        "progress 0.12 Loading the basic interface",
        "loading shown 1",
        "progress 0.12 Loading attribute data",
        "game data",
        "progress 0.13 Loading the role list",
        "role params",
        "load 2 ../Data/Lua/combatFormula.lua",
        "game level",
        "progress 0.14 Loading the hero",
        "hero",
        "progress 0.44 Loading AI",
        "AI params",
        "progress 0.46 Loading map connections",
        "connection table",
        "progress 0.48 Loading the attribute renderer",
        "progress 0.5 Loading bullet attributes",
        "progress 0.52 Loading the rage interface",
        "progress 0.54 Creating the camera",
        "progress 0.55 Running the global and mission scripts",
        "load 0 ../Data/Lua/globalEvent.lua",
        "load 3 ../Data/Lua/MissionFunction.lua",
        "load 400 ../Data/Lua/NameTitle.lua",
        "progress 0.56 ",
        "call 400 InitNameTitleLua",
        "progress 0.58 Loading the game interface",
        "progress 0.59 Loading the tips tool",
        "progress 0.595 Starting the game...",
        "call 0 GameStart",
        "ambient 255 255 255",
    };
    EXPECT_EQ(m_managers.log, expected);
    // The bar only moves forward.
    double last = 0.0;
    // "progress " has nine characters, so the number starts at index 9, and stod stops at the
    // space after it: "progress 0.12 Loading attribute data" gives 0.12. Equal neighbours are
    // allowed, as 0.12 is reported twice.
    for (const std::string& call : m_managers.log) {
        if (call.rfind("progress ", 0) != 0) continue;
        const double fraction = std::stod(call.substr(9));
        EXPECT_GE(fraction, last) << call;
        last = fraction;
    }
    EXPECT_EQ(m_window->GetLoadResult(), 100);
    ASSERT_NE(GetDragDropManager(), nullptr);
    // The global getter and the window have to name the same area, since other code reaches it
    // through the getter.
    EXPECT_EQ(GetGameArea(), m_window->GetGameArea());
    ASSERT_NE(GetGameArea(), nullptr);
    EXPECT_EQ(GetGameArea()->GetCursorPicker()->GetMask(), -3);
}

// Follows one map change over its frames: the request, an update that does not yet change the map,
// a render that draws the switch picture in place of the map, and the update that changes it. Were
// the change made in the first update, the player would wait for the map without having seen the
// picture.
TEST_F(GameWindowTest, MapSwitchScreenIsDrawnBeforeTheChangeRuns)
{
    CGameArea* area = m_window->GetGameArea();
    area->RequestMapChange(3);
    m_managers.log.clear();
    m_manager.Update(2000);   // the frame of the request
    EXPECT_FALSE(Has("change map 3"));
    m_manager.Render();       // no loading pictures configured: the bar's text only
    EXPECT_TRUE(Has("progress 0 Switching map"));
    EXPECT_FALSE(Has("draw map"));
    EXPECT_TRUE(area->IsMapReady());
    m_manager.Update(2016);
    EXPECT_TRUE(Has("change map 3"));
}

TEST_F(GameWindowTest, TheBlackCoverNeedsTheLoadingPicturesAndCoversTheLastGamePicture)
{
    // Without a count of loading pictures there is no map-switch picture,
    // not even the black cover.
    m_window->LoadLoadingImage(CGameWindow::kBlackCover);
    EXPECT_EQ(m_window->GetLoadingImageChoice(), 0);

    // With one, the black cover draws the last game picture under
    // "BlackBoard" in the top layer.
    m_dir.Write("GameResource.vycfg", "[INT]LoadingImageCount = 1\n");
    // Built after the file is written, so that the count is there to be read, and kept to the end
    // of the test. The window is not handed this object; it finds the setting by itself.
    CGameConfig config;
    AddImage("BlackBoard", 4, 4);
    m_window->LoadLoadingImage(CGameWindow::kBlackCover);
    EXPECT_EQ(m_window->GetLoadingImageChoice(), CGameWindow::kBlackCover);
    CGameArea* area = m_window->GetGameArea();
    area->RequestMapChange(4);
    m_managers.log.clear();
    m_layers.draws.clear();
    m_manager.Render();
    // The search wants these two lines directly after one another: the game's last picture ends
    // with the mission messages, and the top layer with the cover follows at once.
    const Calls cover = {"mission messages", "layer 6"};
    EXPECT_NE(std::search(m_managers.log.begin(), m_managers.log.end(), cover.begin(), cover.end()),
              m_managers.log.end());
    ASSERT_FALSE(m_layers.draws.empty());
    // The cover is stretched over the screen's width: a picture 4 pixels wide on 1024 needs a
    // scale of 256.
    EXPECT_FLOAT_EQ(m_layers.draws.back().scaleX, 1024.0f / 4.0f);
    EXPECT_TRUE(area->IsMapReady());
    EXPECT_EQ(m_window->GetLoadingImageChoice(), CGameWindow::kBlackCover);
}

TEST_F(GameWindowTest, GameIsDrawnInItsColourAndTheDraggedIconLast)
{
    AddImage("Icon", 10, 10);
    // Each channel is held to 0..255, so 300 becomes 255 and -4 becomes 0, both in the ambient
    // light that is set and in the values read back.
    m_window->SetBaseColour(300, 200, -4);
    EXPECT_EQ(m_managers.log.back(), "ambient 255 200 0");
    int32_t r, g, b;
    m_window->GetBaseColour(r, g, b);
    EXPECT_EQ((std::vector<int32_t>{r, g, b}), (std::vector<int32_t>{255, 200, 0}));
    // The scale works on the base colour channel by channel, with 255 as one: red 255 * 128 / 255
    // = 128 (0x80), green stays 200 (0xc8), blue stays 0. With full alpha that makes 0xff80c800.
    m_window->SetColourScale(128, 255, 255);
    EXPECT_EQ(m_window->GetCurrentColour(), 0xff80c800u);

    ASSERT_TRUE(GetDragDropManager()->BeginDrag(1, 2, nullptr, m_graphics.FindImage("Icon"), nullptr));
    Move(400, 300);
    m_manager.Update(2000);
    m_managers.log.clear();
    m_layers.draws.clear();
    m_manager.Render();
    EXPECT_EQ(m_managers.log.back(), "layer 6") << "the dragged icon's layer comes last";
    ASSERT_FALSE(m_layers.draws.empty());
    // 38 x 38 centred on the mouse, not tinted by the game's colour.
    EXPECT_EQ(m_layers.draws.back().x, 381);
    EXPECT_EQ(m_layers.draws.back().y, 281);
    EXPECT_EQ(m_layers.draws.back().colour, 0xffffffffu);
}

// The view rectangle is the screen's size divided by the factor and centred on the screen. At
// factor 2 it is 512 x 384, so it starts at (1024 - 512) / 2 = 256 and (768 - 384) / 2 = 192. At
// 0.5 it is 2048 x 1536 and starts at -512, -384, past the screen's edges.
TEST_F(GameWindowTest, ZoomSetsTheViewAndTheCameraAngle)
{
    struct Case {
        float f;
        VyLib::IntRect rect;
    };
    for (const Case& c : {Case{1.0f, {0, 0, 1024, 768}}, Case{2.0f, {256, 192, 768, 576}},
                          Case{0.5f, {-512, -384, 1536, 1152}}})
        EXPECT_EQ(CGameWindow::ZoomViewRect(1024, 768, c.f), c.rect) << c.f;
    auto map = MapTest::MapFromArt(MapTest::OpenArt(300, 200));
    m_managers.map = map.get();
    m_window->SetZoom(2.0f);
    EXPECT_EQ(map->GetViewRect(), VyLib::IntRect(256, 192, 768, 576));
    // The angle is twice the arc tangent of 1 / factor: about 53 degrees at factor 2, and 90 at
    // factor 1.
    EXPECT_NEAR(m_managers.fieldOfView, 2.0 * std::atan(0.5), 1e-6);
    // The limit leaves the zoom value at the 2 that was set and changes the factor in use, here to
    // 1. The map's view and the camera's angle follow at once, without a second SetZoom.
    m_window->SetZoomLimit(0.5f);
    EXPECT_FLOAT_EQ(m_window->GetZoomValue(), 2.0f);
    EXPECT_FLOAT_EQ(m_window->GetZoomFactor(), 1.0f);
    EXPECT_EQ(map->GetViewRect(), VyLib::IntRect(0, 0, 1024, 768));
    EXPECT_NEAR(m_managers.fieldOfView, M_PI / 2, 1e-6) << "90 degrees at factor 1";
    // The map is a local of this test and goes before TearDown, which still updates the window
    // manager. The recorder must not keep a pointer to it.
    m_managers.map = nullptr;
}

// Reads the last key the game area heard; 0 means that the window kept the key to itself. On map 1
// the page key and Escape are taken and others pass, on map 600 those two pass as well. While the
// game is halted, Escape passes in play state 2 but not in state 3.
TEST_F(GameWindowTest, KeysReachTheGameAreaUnlessTheWindowTakesThem)
{
    CGameArea* area = m_window->GetGameArea();
    struct Case {
        const char* what;
        int32_t map, state;
        bool halted;
        uint8_t key, reached;
    };
    const Case cases[] = {
        {"page key taken", 1, 0, false, 0x14, 0},
        {"escape taken", 1, 0, false, 0x01, 0},
        {"other key passes", 1, 0, false, 0x02, 0x02},
        {"page key on map 600 passes", 600, 0, false, 0x14, 0x14},
        {"escape on map 600 passes", 600, 0, false, 0x01, 0x01},
        {"escape skips a story", 1, 2, true, 0x01, 0x01},
        {"nothing else while halted", 1, 3, true, 0x01, 0},
    };
    for (const Case& c : cases) {
        m_managers.currentMapId = c.map;
        m_managers.playState = c.state;
        m_managers.halted = c.halted;
        // Wipes the key of the case before, so that a 0 afterwards means this case's key did not
        // arrive.
        area->OnKeyPress(0);
        // Set again in every round, because a key taken in an earlier case may have opened a page
        // and moved the focus.
        m_manager.SetFocusWindow(m_window);
        Key(c.key);
        EXPECT_EQ(area->GetLastKey(), c.reached) << c.what;
    }
}

TEST_F(GameWindowTest, ReleaseOutsideTheScreenLetsGoAndCancelsTheDrag)
{
    int32_t back = -1;
    // The first number is what the callback gets back when the drag is cancelled, here 5. The
    // callback writes into a local of this test, so the drag has to be over before the test ends.
    ASSERT_TRUE(GetDragDropManager()->BeginDrag(5, 2, nullptr, nullptr, [&](int32_t v) { back = v; }));
    m_window->GetGameArea()->SetMouseHeld(true);
    VyMouseEventArg arg;
    arg.button = 0;
    // Beyond the screen's width of 1024, so the release counts as outside although its height is
    // inside.
    arg.x = 2000;
    arg.y = 10;
    m_managers.hero.clear();
    m_window->lButtonReleaseEvent.Fire(&arg);
    EXPECT_FALSE(m_window->GetGameArea()->IsMouseHeld());
    EXPECT_EQ(back, 5);
    EXPECT_FALSE(GetDragDropManager()->IsDragging());
    EXPECT_EQ(m_managers.hero, (Calls{"stop charge"}))
        << "no release step: only the button is let go, a full charge kept for the next release";
}

// Only a left or right press inside the screen, in a frame whose number is not 0, leaves a click
// for the area to use.
TEST_F(GameWindowTest, PressesInsideTheScreenStoreAClickOfTheFrame)
{
    CGameArea* area = m_window->GetGameArea();
    struct Case {
        const char* what;
        int32_t button, x;
        uint32_t frame;
        bool stored;
    };
    const Case cases[] = {
        {"left", 0, 10, 7, true},        {"right", 1, 10, 7, true},         {"middle", 2, 10, 7, false},
        {"outside", 0, 5000, 7, false}, {"wrapped counter", 0, 10, 0, false},
    };
    for (const Case& c : cases) {
        m_managers.frame = c.frame;
        VyMouseEventArg arg;
        arg.button = c.button;
        arg.x = c.x;
        arg.y = 10;
        // The window keeps a separate event list for each button, so the case's button picks the
        // list as well as the value in the argument.
        EventHandlerList<VyMouseEventArg>& list = c.button == 0   ? m_window->lButtonPressEvent
                                          : c.button == 1 ? m_window->rButtonPressEvent
                                                          : m_window->mButtonPressEvent;
        list.Fire(&arg);
        EXPECT_EQ(area->HasStoredClick(), c.stored) << c.what;
        // Without this the right button's click would still be stored when the middle button's
        // case expects none.
        area->Update();   // uses the click up
    }
}

TEST_F(GameWindowTest, EndOfGameLeavesForTheTitleOrTheGameOverScreen)
{
    m_managers.log.clear();
    // The game over way runs the GameOver script before ExitGame and only switches to screen 4.
    // The game screen stays in the manager, which lets the test make it active again and end it a
    // second time.
    m_window->EndGame(-1);
    EXPECT_EQ(m_managers.log, (Calls{"call 400 GameOver", "call 0 ExitGame"}));
    EXPECT_EQ(m_manager.GetActiveScreenId(), 4);

    m_manager.SetActiveScreen(CGameWindow::kScreenId);
    m_managers.log.clear();
    // The way to the title calls ExitGameClearUp after ExitGame and queues the game screen for
    // destruction. It still exists when EndGame returns; the next update removes it.
    m_window->EndGame(0);
    EXPECT_EQ(m_managers.log, (Calls{"call 0 ExitGame", "call 0 ExitGameClearUp"}));
    EXPECT_EQ(m_manager.GetActiveScreenId(), 0);
    m_manager.Update(2000);   // the queued game screen goes between frames, and the game with it
    EXPECT_EQ(m_manager.FindScreen(CGameWindow::kScreenId), nullptr);
    EXPECT_EQ(GetGameArea(), nullptr);
    EXPECT_EQ(GetDragDropManager(), nullptr);
    // The managers go last, after the window and what it owns. TearDown then finds no screen and
    // leaves the rest alone.
    EXPECT_EQ(m_managers.log.back(), "destroy managers");
}

// Follows the system page through opening and closing with the same key. The whole log is compared
// after the first press, so the clock is held exactly once and nothing else is asked of the
// services.
TEST_F(GameWindowTest, EscapeOpensTheSystemPageWhichHoldsTheClockUntilItCloses)
{
    CMainMenuSubWindow* page = m_window->GetMainMenuPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsVisible());
    m_managers.currentMapId = 1;
    m_managers.log.clear();
    m_manager.SetFocusWindow(m_window);
    Key(0x01);
    EXPECT_EQ(page->GetCurrentPage(), 7) << "the system menu";
    // Menu buttons and pages are numbered apart: button 0 belongs to page 7. After the close the
    // selected button is -1, none.
    EXPECT_EQ(m_window->GetMainMenu()->GetSelectedButton(), 0);
    EXPECT_EQ(m_managers.log, Calls{"clock held"});
    EXPECT_EQ(m_window->GetGameArea()->GetLastKey(), 0) << "taken";

    Key(0x01);
    // The page fades out, so time has to pass and an update has to run before it is really hidden.
    GuiTest::g_tick += 300;
    m_manager.Update(GuiTest::g_tick);
    EXPECT_FALSE(page->IsVisible());
    EXPECT_TRUE(Has("clock let go"));
    EXPECT_EQ(m_window->GetMainMenu()->GetSelectedButton(), -1);
    EXPECT_TRUE(m_window->GetMainMenu()->IsButtonLocked(2)) << "no partner";
    EXPECT_FALSE(m_window->GetMainMenu()->IsButtonLocked(3));
}

// A lock stops both ways to a page, the key and OpenMainMenu, but the key is still kept from the
// game area. The return value tells whether something was opened or closed, so -1 with no page
// open gives false.
TEST_F(GameWindowTest, ALockedPageKeyIsTakenAndOpensNothing)
{
    m_managers.currentMapId = 1;
    m_window->GetMainMenu()->SetButtonLocked(3, true);
    m_manager.SetFocusWindow(m_window);
    Key(0x1F);   // S: the skills, button 3
    EXPECT_EQ(m_window->GetGameArea()->GetLastKey(), 0);
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 0);
    EXPECT_FALSE(m_window->OpenMainMenu(3));
    EXPECT_FALSE(m_window->OpenMainMenu(-1)) << "nothing open to close";
    EXPECT_TRUE(m_window->OpenMainMenu(4));
    // Button 4 opens page 3, while button 3 opens page 4; the two numbers are not to be used for
    // one another.
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 3);
}

// One menu button shows two windows here, and both must be in the registry under their own rows. A
// row with no window, such as 12, gives null, so callers have to check for it.
TEST_F(GameWindowTest, TheSkillKeyOpensBothSkillPagesOfThePageRegistry)
{
    m_managers.currentMapId = 1;
    m_manager.SetFocusWindow(m_window);
    Key(0x1F);   // S: the skills, button 3
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 4);
    CVyWindow* tree = m_window->GetPageWindow(CMainMenuSubWindow::kSkillRow);
    CVyWindow* sets = m_window->GetPageWindow(CMainMenuSubWindow::kSkillSetRow);
    ASSERT_NE(dynamic_cast<CGameSkillWindow*>(tree), nullptr);
    ASSERT_NE(dynamic_cast<CGameSkillSetWindow*>(sets), nullptr);
    EXPECT_TRUE(tree->IsVisible());
    EXPECT_TRUE(sets->IsVisible());
    EXPECT_EQ(m_window->GetPageWindow(CMainMenuSubWindow::kSystemRow), m_window->GetSystemWindow());
    EXPECT_EQ(m_window->GetPageWindow(CMainMenuSubWindow::kItemRow), static_cast<CVyWindow*>(m_window->GetItemWindow()));
    EXPECT_EQ(m_window->GetPageWindow(12), nullptr);
    Key(0x14);   // T: the system menu takes over
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 7);
    // No update has run since the key, so the old page is still visible and is only known to be
    // leaving by its fade.
    EXPECT_TRUE(tree->IsFadingOut());
}

// While a shop is open its keys are its own: Escape closes the shop (the
// compose dialog keeps to itself), no page opens over it, the game area
// hears nothing.
TEST_F(GameWindowTest, AnOpenShopTakesEveryKeyAndEscapeClosesItAlone)
{
    m_managers.currentMapId = 1;
    const struct {
        const char* what;
        CVyWindow* window;
        uint8_t key;
        bool closes;
    } cases[] = {
        {"Escape in the shop", m_window->GetShopWindow(), 0x01, true},
        {"the system key in the shop", m_window->GetShopWindow(), 0x14, false},
        {"the bag's key in the shop", m_window->GetShopWindow(), 0x17, false},
        {"a slot key in the shop", m_window->GetShopWindow(), 0x02, false},
        {"Escape in the compose shop", m_window->GetComposeShopWindow(), 0x01, true},
        {"the equipment key in the compose shop", m_window->GetComposeShopWindow(), 0x12, false},
        {"Escape in the compose dialog", m_window->GetComposeWindow(), 0x01, false},
        {"the missions' key in the compose dialog", m_window->GetComposeWindow(), 0x10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.window, nullptr);
        // A fade time of 0 shows the window at once, so no update is needed before the key is
        // sent.
        c.window->Show(true, 0);
        m_window->GetGameArea()->OnKeyPress(0);
        m_manager.SetFocusWindow(m_window);
        Key(c.key);
        // A closed window may still be visible while it fades, so open means visible and not
        // fading out. For Escape in the compose dialog that stays true, as the dialog is not
        // closed by the window.
        EXPECT_EQ(c.window->IsVisible() && !c.window->IsFadingOut(), !c.closes);
        EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 0) << "no page over the shop";
        EXPECT_EQ(m_window->GetGameArea()->GetLastKey(), 0) << "the game hears nothing";
        // Hidden at once, so that the next case has its own window open and no other.
        c.window->Show(false, 0);
    }
    // Once the shop is gone the keys reach the pages again.
    Key(0x01);
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 7);
}

// A window closed by a key fades out holding nothing: the page lets the
// clock go as it starts closing, and the next key, while the page or the
// shop still fades out, is the game's (Escape opens the system page again).
TEST_F(GameWindowTest, AKeyRightAfterAPageOrAShopClosesIsTheGames)
{
    m_managers.currentMapId = 1;
    CMainMenuSubWindow* page = m_window->GetMainMenuPage();
    m_manager.SetFocusWindow(m_window);
    const struct {
        const char* what;
        CVyWindow* shop;   // null: the system page itself
        uint8_t next;
    } cases[] = {
        {"the system page, then Escape", nullptr, 0x01},
        {"the shop, then the system key", m_window->GetShopWindow(), 0x14},
        {"the compose shop, then Escape", m_window->GetComposeShopWindow(), 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shop)
            c.shop->Show(true, 0);
        else
            Key(0x01);
        // Clears the line logged when the page opened, so that the release of the clock found
        // below belongs to the closing.
        m_managers.log.clear();
        Key(0x01);   // closes it
        CVyWindow* closing = c.shop ? c.shop : page;
        ASSERT_TRUE(closing->IsVisible() && closing->IsFadingOut());
        if (!c.shop) {
            EXPECT_TRUE(Has("clock let go")) << "as it starts closing";
        }
        // No tick and no update lie between the two keys, so the closing window is still fading
        // when this one arrives. Were a fading window treated as open, the key would be lost to
        // it.
        Key(c.next);
        EXPECT_EQ(page->GetCurrentPage(), 7) << "the next key opened the system page";
        EXPECT_TRUE(page->IsVisible() && !page->IsFadingOut());
        EXPECT_EQ(m_window->GetGameArea()->GetLastKey(), 0);
        // Closes the system page and lets its fade run out, so that the next case starts with
        // nothing open. In the first case Escape would otherwise close the page where it is meant
        // to open it.
        m_window->OpenMainMenu(-1);
        GuiTest::g_tick += 300;
        m_manager.Update(GuiTest::g_tick);
        ASSERT_FALSE(page->IsVisible());
    }
}

// The save statue's way into the system menu: the other pages are locked
// and the system page opens.
TEST_F(GameWindowTest, TheMenuResetLocksTheOtherPagesAndOpensTheSystemPage)
{
    m_managers.currentMapId = 1;
    m_window->ResetMainMenu(false);
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 7);
    EXPECT_TRUE(m_window->GetSystemWindow()->IsVisible());
    EXPECT_EQ(m_window->GetMainMenu()->GetSelectedButton(), 0);
    for (int32_t button = 1; button < CGameMainMenu::kButtonCount; ++button)
        EXPECT_TRUE(m_window->GetMainMenu()->IsButtonLocked(button)) << button;
    // Resetting is not a toggle: asked for while the page is already open, it leaves it there.
    m_window->ResetMainMenu(false);
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 7) << "a second reset keeps the page open";
    // The page closed, the pages are open again (the partners' without a partner).
    ASSERT_TRUE(m_window->OpenMainMenu(-1));
    // Twenty updates of 20 make 400 ticks, long enough for the page to fade out. The locks are
    // lifted with that, except on button 2, whose page needs a partner.
    for (int i = 0; i < 20; ++i) m_manager.Update(GuiTest::g_tick += 20);
    for (int32_t button = 1; button < CGameMainMenu::kButtonCount; ++button)
        EXPECT_EQ(m_window->GetMainMenu()->IsButtonLocked(button), button == 2) << button;

    // A reset while the page still fades out, closed: it opens again.
    m_window->ResetMainMenu(false);
    ASSERT_TRUE(m_window->OpenMainMenu(-1));
    // Makes sure the fade has begun and not finished, since the reset below is to meet the page in
    // that state and turn it round.
    ASSERT_TRUE(m_window->GetSystemWindow()->IsFadingOut());
    m_window->ResetMainMenu(true);
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 7);
    EXPECT_TRUE(m_window->GetSystemWindow()->IsVisible() && !m_window->GetSystemWindow()->IsFadingOut());
}

// The minimap gives way to the page frame: it fades out as a page opens and
// comes back as the frame closes, unless the interface is hidden.
TEST_F(GameWindowTest, TheMinimapFadesOutUnderAnOpenPageAndComesBackWithTheFrameGone)
{
    CVyWindow* minimap = m_window->GetMiniMap();
    ASSERT_NE(minimap, nullptr);
    // Runs 400 ticks in small steps, as frames would, so that both the page's fade and the
    // minimap's can follow one another to their end.
    const auto settle = [this] {
        for (int i = 0; i < 20; ++i) m_manager.Update(GuiTest::g_tick += 20);
    };
    ASSERT_TRUE(minimap->IsVisible());
    ASSERT_TRUE(m_window->OpenMainMenu(5));
    settle();
    EXPECT_FALSE(minimap->IsVisible()) << "under the bag";
    ASSERT_TRUE(m_window->OpenMainMenu(-1));
    settle();
    EXPECT_TRUE(minimap->IsVisible());

    // A page closed while the interface is hidden leaves the minimap hidden.
    ASSERT_TRUE(m_window->OpenMainMenu(5));
    settle();
    // The first argument tells whether the interface is shown, so false hides it, and 0 does so
    // without a fade. Closing the page afterwards must not undo that for the minimap.
    m_window->SetHideUI(false, 0.0f);
    ASSERT_TRUE(m_window->OpenMainMenu(-1));
    settle();
    EXPECT_FALSE(minimap->IsVisible());
}

TEST_F(GameWindowTest, RightReleaseClosesAnOpenPage)
{
    ASSERT_TRUE(m_window->OpenMainMenu(1));
    VyMouseEventArg arg;
    arg.button = 1;
    arg.x = 10;
    arg.y = 10;
    // Takes the focus away first, so that the check at the end proves that the release itself
    // gives it back to the game window.
    m_manager.SetFocusWindow(nullptr);
    m_window->rButtonReleaseEvent.Fire(&arg);
    EXPECT_EQ(m_window->GetMainMenuPage()->GetCurrentPage(), 0);
    EXPECT_EQ(m_manager.GetFocusWindow(), m_window);
}

// Goes the player's way through the menu: the exit button brings up a question, and its OK button
// ends the game with the same two script calls as EndGame(0).
TEST_F(GameWindowTest, SystemMenuExitLeavesForTheTitleAndLetsTheClockRun)
{
    m_manager.SetFocusWindow(m_window);
    m_managers.currentMapId = 1;
    Key(0x14);   // T: the system menu
    CGameSystemWindow* system = m_window->GetSystemWindow();
    ASSERT_TRUE(system->IsVisible());
    VyEventArg click;
    click.window = system->GetExitButton();
    system->GetExitButton()->buttonClickEvent.Fire(&click);
    // Cleared between the two clicks, so the log holds what the confirmation does and nothing of
    // opening the page or asking.
    m_managers.log.clear();
    click.window = system->GetConfirmBox()->GetOKButton();
    system->GetConfirmBox()->GetOKButton()->buttonClickEvent.Fire(&click);
    EXPECT_EQ(m_managers.log, (Calls{"call 0 ExitGame", "call 0 ExitGameClearUp"}));
    EXPECT_EQ(m_manager.GetActiveScreenId(), 0);
    // The window is destroyed in this update, not in the click that asked for it, so the button's
    // handler can finish first. The page is still open then, and has to let the clock go on its
    // way out.
    m_manager.Update(GuiTest::g_tick += 300);
    EXPECT_EQ(m_manager.FindScreen(CGameWindow::kScreenId), nullptr);
    EXPECT_TRUE(Has("clock let go")) << "the page that held the clock went with the game";
}

} // namespace

namespace {

// Messages wait in a queue whose front is the one on show. It stays in the queue until its box is
// closed, which is why the count is still 1 while "second" is displayed.
TEST_F(GameWindowTest, IconMessagesShowOneAfterAnotherAndWaitForAnIdleDialogBoard)
{
    CIconMessageBoxSubWindow* box = m_window->GetIconMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsVisible()) << "hidden until a message comes";
    m_window->PushIconMessage("first", -1, "a", -1, 2);
    m_window->PushIconMessage("second", -1, "b", -1, 3);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetMessage(), "first");
    ASSERT_EQ(box->GetEntries().size(), 1u);
    EXPECT_EQ(box->GetEntries()[0].count, 2);
    EXPECT_EQ(box->GetEntries()[0].text, "a");

    // A key closes the box and goes no further; the next message shows.
    CGameArea* area = m_window->GetGameArea();
    area->OnKeyPress(0);
    m_manager.SetFocusWindow(m_window);
    Key(0x02);
    EXPECT_EQ(area->GetLastKey(), 0);
    EXPECT_EQ(box->GetMessage(), "second");
    EXPECT_EQ(m_window->GetIconMessageCount(), 1u);

    // A dialog on the board hides the box; the message waits for it.
    m_managers.dialogOver = false;
    GuiTest::g_tick += 300;
    m_manager.Update(GuiTest::g_tick);
    GuiTest::g_tick += 300;
    m_manager.Update(GuiTest::g_tick);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(m_window->GetIconMessageCount(), 1u);
    m_managers.dialogOver = true;
    // The tick has not moved: the box comes back in the first update that finds the board idle.
    m_manager.Update(GuiTest::g_tick);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetMessage(), "second");

    // The last one closed: the box goes.
    box->FireClose();
    EXPECT_EQ(m_window->GetIconMessageCount(), 0u);
    GuiTest::g_tick += 300;
    m_manager.Update(GuiTest::g_tick);
    EXPECT_FALSE(box->IsVisible());
}

// The pending slot number is the request, and -1 means none. An update with the clock running
// writes the save and sets the number back to -1; while the clock stands the request is kept.
TEST_F(GameWindowTest, APendingSaveIsWrittenOnTheNextUpdateWithItsSoundAndNotice)
{
    m_managers.pendingSave = 7;
    m_managers.clockStopped = true;
    GuiTest::g_tick += 20;
    m_manager.Update(GuiTest::g_tick);
    EXPECT_FALSE(Has("save 7")) << "not while the clock stands";
    m_managers.clockStopped = false;
    m_managers.log.clear();
    GuiTest::g_tick += 20;
    m_manager.Update(GuiTest::g_tick);
    // Counted, not just looked up, because a request that was not cleared would save again in
    // every frame.
    EXPECT_EQ(std::count(m_managers.log.begin(), m_managers.log.end(), "save 7"), 1);
    EXPECT_EQ(m_managers.pendingSave, -1);
    ASSERT_EQ(m_window->GetIconMessageCount(), 1u);
    const CIconMessageBoxSubWindow* box = m_window->GetIconMessageBox();
    EXPECT_TRUE(box->IsVisible());
    // The notice has no message text; what it tells stands in its single entry.
    EXPECT_EQ(box->GetMessage(), "");
    ASSERT_EQ(box->GetEntries().size(), 1u);
    GuiTest::g_tick += 20;
    m_manager.Update(GuiTest::g_tick);
    EXPECT_EQ(std::count(m_managers.log.begin(), m_managers.log.end(), "save 7"), 1) << "saved once";
}

TEST_F(GameWindowTest, AFailedSaveIsToldAsNotSavedAndNoNoticeTellsOfASaveTheWindowDidNotMake)
{
    // The file was not written: the slot keeps its last save, and the
    // player is told that it was not saved (the words come from the
    // dialog table: GameWindowLoadTest reads them), without the saved sound.
    m_managers.saveWritten = false;
    m_managers.pendingSave = 7;
    GuiTest::g_tick += 20;
    m_manager.Update(GuiTest::g_tick);
    // The request is cleared after a failure too. If it were kept, each update would try again and
    // add another notice.
    EXPECT_EQ(m_managers.pendingSave, -1);
    EXPECT_EQ(m_window->GetIconMessageCount(), 1u);
    m_window->GetIconMessageBox()->FireClose();
    GuiTest::g_tick += 300;
    m_manager.Update(GuiTest::g_tick);
    // The autosave's file, written meanwhile, is no save of the player's.
    m_managers.slotWrites.push_back(SlotWriteResult{0, true});
    GuiTest::g_tick += 20;
    m_manager.Update(GuiTest::g_tick);
    EXPECT_EQ(m_window->GetIconMessageCount(), 0u);
    EXPECT_FALSE(m_window->GetIconMessageBox()->IsVisible());
    // A save refused before any writing (a game holding more than a load
    // takes) is told at once, once.
    m_managers.saveGathered = false;
    m_managers.pendingSave = 8;
    GuiTest::g_tick += 20;
    m_manager.Update(GuiTest::g_tick);
    EXPECT_EQ(m_managers.pendingSave, -1);
    EXPECT_EQ(m_window->GetIconMessageCount(), 1u);
    GuiTest::g_tick += 20;
    m_manager.Update(GuiTest::g_tick);
    // The second update adds nothing, so the refusal is told once even if the player has not
    // closed the notice yet.
    EXPECT_EQ(m_window->GetIconMessageCount(), 1u);
}

} // namespace

namespace {

// The load step over the sample game with the program's own services, on a
// data root whose log the test reads.
using GameWindowLoadTest = FrontEndTest::GameWindowFixture;

// The player's save in the running game: the frame that saves hands the
// slot's file to the save writer; the notice comes once it is on the disk.
TEST_F(GameWindowLoadTest, ASaveIsToldOnceItsFileIsOnTheDisk)
{
    CGameWindow* window = OpenLoaded();
    ASSERT_NE(window, nullptr);
    CSaveManager* saves = GetSaveManager();
    ASSERT_NE(saves, nullptr);
    saves->SetSaveSlot(2);
    window->OnUpdate(FrontEndTest::g_tick);
    EXPECT_EQ(saves->GetSaveSlot(), -1);
    saves->FinishSlotWrites();
    window->OnUpdate(FrontEndTest::g_tick);
    const CGameWindow::IconMessage* message = window->GetFrontIconMessage();
    ASSERT_NE(message, nullptr);
    ASSERT_FALSE(message->entries.empty());
    EXPECT_EQ(message->entries.back().caption, "Game saved.");
    EXPECT_NE(saves->ReadSlot(2), nullptr);
}

// The limit and the signal handler are kept here because the lambdas that change and restore them
// are plain function pointers and cannot capture anything.
rlimit g_limit{};
void (*g_signal)(int) = SIG_DFL;

// A game holding more of something than a load takes is not saved, since
// the save could never be loaded: the slot's file keeps its last save byte
// for byte, the list still shows that save, and the player is told.
TEST_F(GameWindowLoadTest, AGameLargerThanALoadTakesIsNotSavedAndThePlayerIsTold)
{
    CGameWindow* window = OpenLoaded();
    ASSERT_NE(window, nullptr);
    CSaveManager* saves = GetSaveManager();
    ASSERT_NE(saves, nullptr);
    // Does one whole save into a slot and returns the captions the player was shown. Closing the
    // box drops the front message, so the loop ends when the queue is empty. The ten frames after
    // it let the box fade out before the next save.
    auto saveInto = [&](int32_t slot) {
        saves->SetSaveSlot(slot);
        window->OnUpdate(FrontEndTest::g_tick);
        saves->FinishSlotWrites();
        window->OnUpdate(FrontEndTest::g_tick);
        std::vector<std::string> told;
        while (const CGameWindow::IconMessage* message = window->GetFrontIconMessage()) {
            for (const auto& entry : message->entries) told.push_back(entry.caption);
            window->GetIconMessageBox()->FireClose();
        }
        for (int frame = 0; frame < 10; ++frame) {
            FrontEndTest::g_tick += 100;
            m_manager.Update(FrontEndTest::g_tick);
        }
        return told;
    };
    ASSERT_EQ(saveInto(5), std::vector<std::string>{"Game saved."});
    const std::string path = Sys::ResolvePath(SaveSlotFileName(5));
    const std::string before = TestSupport::ReadFileBytes(path);
    ASSERT_FALSE(before.empty());
    // A copy taken before the refused save, to be compared with what the list holds afterwards.
    const SaveSlotHeader listed = saves->GetSlotHeader(5);

    // The hero holds one buff more than a load takes.
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    const size_t most = CSaveManager::MostLoaded(SaveArray::HeroBuffs);
    // Running up to and including the limit adds one buff more than it, so the hero is over it
    // even if he had none before.
    for (size_t i = 0; i <= most; ++i)
        hero->ApplyTimedModifier(0xFFFFFFFFu, std::make_shared<CombatModifier>(CombatModifier{1, 3, 0, 0, 0}));
    ASSERT_GT(hero->GetTimedModifiers().size(), most);
    FrontEndTest::g_tick += 2000;   // a later play time, had it been saved
    EXPECT_EQ(saveInto(5), std::vector<std::string>{"The game was not saved: its file could not be written."});
    // Compared as a truth value, so that a failure does not print two whole binary files.
    EXPECT_TRUE(TestSupport::ReadFileBytes(path) == before) << "the slot keeps its last save";
    EXPECT_EQ(saves->GetSlotHeader(5).playSeconds, listed.playSeconds);
    EXPECT_TRUE(saves->GetSlotHeader(5).thumbnail == listed.thumbnail);
    // Reads the headers from the disk again. The checks above looked at the list in memory; the
    // ones below show that the file itself is still a save that can be loaded.
    saves->ReadSlotHeaders();
    EXPECT_EQ(saves->GetSlotState(5), SaveSlotState::Saved);
    EXPECT_EQ(saves->CheckLoad(5), LoadRefusal::None);
}

// A monster picture collected in play whose records cannot be written
// (a full disk, a folder where the file goes): after the collection's own
// notice the player reads that the collection was not saved, and why. Each
// further failure while that notice waits adds none; once it was read, the
// next failure is told again.
TEST_F(GameWindowLoadTest, ACollectionWhoseRecordsCannotBeWrittenIsToldAsNotSavedWithWhy)
{
    CGameWindow* window = OpenLoaded();
    ASSERT_NE(window, nullptr);
    CCollectionData* records = GetCollectionData();
    ASSERT_NE(records, nullptr);
    struct Case {
        const char* what;
        void (*spoil)();
        void (*mend)();
        const char* told;
    };
    const Case cases[] = {
        {"a full disk",
         [] {
             // Writing past a file size limit raises SIGXFSZ, which by default ends the process.
             // Ignored, it lets the write fail with an error instead, so this has to come before
             // the limit is lowered.
             g_signal = std::signal(SIGXFSZ, SIG_IGN);
             getrlimit(RLIMIT_FSIZE, &g_limit);
             rlimit limited = g_limit;
             // Only the soft limit is lowered. The hard one stays as it was, so the old value can
             // be put back without special rights.
             limited.rlim_cur = 4096;
             setrlimit(RLIMIT_FSIZE, &limited);
         },
         [] {
             // Undone in the opposite order: the limit goes back while the signal is still
             // ignored.
             setrlimit(RLIMIT_FSIZE, &g_limit);
             std::signal(SIGXFSZ, g_signal);
         },
         "Your collection was not saved: the disk is full."},
        {"a folder where the records file goes",
         [] { std::filesystem::create_directories(Sys::ResolvePath(CCollectionData::kRecordPath) + "/kept"); },
         [] { std::filesystem::remove_all(Sys::ResolvePath(CCollectionData::kRecordPath)); },
         "Your collection was not saved: its file could not be written."},
    };
    int32_t monster = 101;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        records->AddMonsterRecord(monster++);
        records->AddMonsterRecord(monster++);
        // Put right before the notices are read, so that the limit or the folder does not disturb
        // the rest of the case.
        c.mend();
        std::vector<std::string> told;
        while (const CGameWindow::IconMessage* message = window->GetFrontIconMessage()) {
            // The two kinds of notice are told apart by their parts: the collection's own has a
            // message text, the failure has a caption in an entry.
            if (!message->text.empty()) told.push_back("collected");
            for (const auto& entry : message->entries)
                if (!entry.caption.empty()) told.push_back(entry.caption);
            window->GetIconMessageBox()->FireClose();
        }
        for (int frame = 0; frame < 10; ++frame) {
            FrontEndTest::g_tick += 100;
            m_manager.Update(FrontEndTest::g_tick);
        }
        EXPECT_EQ(told, (std::vector<std::string>{"collected", c.told, "collected"}));
        // The number was raised after the last add, so the picture added last is one below it.
        EXPECT_TRUE(records->HasMonsterRecord(monster - 1)) << "kept in memory for the next write";
    }
    // The next write that reaches the disk keeps every picture.
    records->AddMonsterRecord(monster);
    EXPECT_EQ(window->GetIconMessageCount(), 1u) << "the collection's notice alone";
    const std::string bytes = TestSupport::ReadFileBytes(Sys::ResolvePath(CCollectionData::kRecordPath));
    EternalRecord written;
    ASSERT_TRUE(ReadEternalRecord(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), written));
    // Negative entries are not pictures and are left out of the count.
    EXPECT_EQ(std::count_if(written.monsterIds.begin(), written.monsterIds.end(), [](int32_t id) { return id > -1; }),
              5);
}

TEST_F(GameWindowLoadTest, EveryRoleLoadedDuringTheLoadStepMovesTheLoadingBarOnByAThirdOfWhatIsLeft)
{
    CGameWindow* window = OpenLoaded();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(GetRoleManager(), nullptr);
    ASSERT_NE(GetRoleManager()->GetMainRole(), nullptr) << "the data load makes the hero";

    // The hero's model loads right after "loading the hero" at 14 %: the bar
    // moves to 14 + 86 / 3 = 43 % with the model's name, and is redrawn;
    // the steps after it go on from there.
    const std::string log = Log();
    const std::string hero = "Loading 14%: Loading the hero";
    const std::string role = "Loading 43%: Loading character hero";
    const size_t heroAt = log.find(hero);
    ASSERT_NE(heroAt, std::string::npos) << log;
    const size_t roleAt = log.find(role);
    ASSERT_NE(roleAt, std::string::npos) << log;
    EXPECT_LT(heroAt, roleAt);
    EXPECT_LT(roleAt, log.find("Loading 44%: Loading AI")) << "before the AI parameters";
    // Every report the bar draws, in order: it never goes back.
    int last = 0;
    // Walks over each "Loading " in the log and takes the digits between its eight characters and
    // the next "%:". In "Loading 43%: Loading character hero" the first match gives 43. The second
    // match has no digits after it, so whatever lies before the next percent sign fails the digit
    // test and is skipped.
    for (size_t at = log.find("Loading "); at != std::string::npos; at = log.find("Loading ", at + 1)) {
        const size_t percent = log.find('%', at);
        if (percent == std::string::npos || log.compare(percent, 2, "%:") != 0) continue;
        const std::string digits = log.substr(at + 8, percent - at - 8);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const int shown = std::stoi(digits);
        EXPECT_GE(shown, last) << log.substr(at, log.find('\n', at) - at);
        last = shown;
    }
    EXPECT_EQ(last, 60) << "the load step's last report";

    // Once the game runs, a role made outside a load leaves the bar alone.
    const float before = m_config->GetLoadingBar()->GetProgress();
    window->OnUpdate(FrontEndTest::g_tick);
    ASSERT_NE(GetRoleManager()->CreateEnemy(101, 1, -1), nullptr);
    EXPECT_EQ(m_config->GetLoadingBar()->GetProgress(), before);
}

// What of the screen the game's windows stand over, so that the map beneath
// is not under the pointer there: each shown window by its rectangle, the
// HUD and the minimap by what they draw past theirs (the hot-key bar along
// the foot of the screen, the minimap's button); a window that fades out
// covers nothing, and a question holds the whole screen while it asks.
TEST_F(GameWindowLoadTest, ItsWindowsStandOverWhatTheyDrawAndTakeTheMouseAt)
{
    CGameWindow* window = OpenLoaded();
    ASSERT_NE(window, nullptr);
    const auto middle = [](const VyLib::IntRect& r) {
        return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const CRoleStateWindow* hud = window->GetRoleStateWindow();
    CGameEquipWindow* page = window->GetEquipWindow();
    ASSERT_TRUE(hud && page && window->GetMainMenu() && window->GetMiniMap());
    const CGridLayout& keys = hud->GetLowerGrid();
    // Cell positions count from the HUD's corner, so the HUD's place on the screen is added, and
    // half a cell more gives the middle of the fourth key.
    const VyLib::IntPos key = keys.GetCellPos(3).Offset(hud->GetAbsRect().left + keys.GetCellWidth() / 2,
                                                        hud->GetAbsRect().top + keys.GetCellHeight() / 2);
    // Guards the case itself: if the bar lay inside the HUD's rectangle, a plain rectangle test
    // would pass and the extra area would go unproved. The check on the minimap below does the
    // same for its button.
    ASSERT_FALSE(PointInRect(key.x, key.y, hud->GetAbsRect())) << "the bar lies past the HUD's rectangle";
    const VyLib::IntRect minimapButton = window->GetMiniMap()->GetExpandButton()->GetAbsRect();
    ASSERT_TRUE(window->GetMiniMap()->GetAbsRect().Width() == 0) << "the minimap's own rectangle is empty";
    // Moved to where no other window stands, so that its spot is covered by the page or by
    // nothing.
    page->MoveTo(500, 150);
    struct Spot {
        const char* what;
        VyLib::IntPos at;
    };
    const Spot spots[] = {
        {"the HUD's status panel", middle(hud->GetAbsRect())},
        {"a key of the HUD's hot-key bar", key},
        {"the main menu", middle(window->GetMainMenu()->GetAbsRect())},
        {"the minimap's button", middle(minimapButton)},
        {"the equipment page's place", middle(page->GetAbsRect())},
        {"the ground", VyLib::IntPos(450, 80)},
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<bool> covered;   // by spot
    };
    // Covers 400 to 600 by 300 to 400, while the ground's spot lies at 450, 80. That spot is
    // covered while the question asks because the question is modal, not because of its rectangle.
    // It starts hidden, so the earlier steps are not affected.
    CVyWindow* question = new CVyWindow;
    question->SetRect(400, 300, 600, 400);
    question->SetModal(true);
    question->Show(false, 0);
    window->AddChild(question, true);
    // The steps build on one another and run in this order without updates between them. After the
    // interface is hidden it stays so, which is why nothing is covered once the question has been
    // answered.
    const Step steps[] = {
        {"the game as it starts", [] {}, {true, true, true, true, false, false}},
        {"the page shown", [&] { page->Show(true, 0); }, {true, true, true, true, true, false}},
        {"the page fading out", [&] { page->Show(false, 300); }, {true, true, true, true, false, false}},
        {"the interface fading out", [&] { window->SetHideUI(false, 300.0f); },
         {false, false, false, false, false, false}},
        {"a question asking", [&] { question->Show(true, 0); }, {true, true, true, true, true, true}},
        {"the question answered, fading out", [&] { question->Show(false, 300); },
         {false, false, false, false, false, false}},
    };
    for (const Step& step : steps) {
        step.act();
        for (size_t i = 0; i < std::size(spots); ++i)
            EXPECT_EQ(window->IsWindowAt(spots[i].at.x, spots[i].at.y), step.covered[i])
                << step.what << ": " << spots[i].what;
    }
}

// Every window a tip may name raises it as it shows: one tip a window, by
// the windows' indexes.
TEST_F(GameWindowLoadTest, EachOfTheTwentyTwoTipWindowsRaisesItsTipsAsItShows)
{
    CGameWindow* window = OpenLoaded();
    ASSERT_NE(window, nullptr);
    CTipsManager* tips = window->GetTipsManager();
    ASSERT_NE(tips, nullptr);
    const CGameConfig* config = GetGameConfig();
    // The position in this list is the index by which a tip names its window, so the order
    // matters. Three of the windows belong to the game's configuration and not to the game window.
    CVyWindow* const windows[CTipsManager::kWindowCount] = {
        window,
        window->GetRoleStateWindow(),
        window->GetMainMenu(),
        window->GetMiniMap(),
        window->GetEquipWindow(),
        window->GetItemWindow(),
        window->GetPageWindow(CMainMenuSubWindow::kSkillRow),
        window->GetMissionWindow(),
        window->GetShopWindow(),
        window->GetCompoundWindow(),
        window->GetSoulListWindow(),
        window->GetSoulBindingWindow(),
        window->GetEquipSkillWindow(),
        window->GetPageWindow(CMainMenuSubWindow::kSkillSetRow),
        window->GetPartnerListWindow(),
        window->GetPartnerProfileWindow(),
        window->GetSystemWindow(),
        config->GetSaveLoadWindow(),
        config->GetOptionWindow(),
        config->GetCollectionWindow(),
        window->GetComposeShopWindow(),
        window->GetComposeWindow(),
    };
    std::string table;
    // Writes one row for each window, with the tip's number first and the window's index third:
    // index 4 gives "104 1030 4 1 9".
    for (int32_t index = 0; index < CTipsManager::kWindowCount; ++index)
        table += std::to_string(100 + index) + " 1030 " + std::to_string(index) + " 1 9\n";
    CTextTableReader rows;
    rows.OpenFromString(table);
    tips->ReadTips(rows);
    for (int32_t index = 0; index < CTipsManager::kWindowCount; ++index) {
        SCOPED_TRACE(index);
        ASSERT_NE(windows[index], nullptr);
        const int32_t tip = 100 + index;
        // Hidden before its tip is enabled, so that enabling alone cannot raise the tip and the
        // opening that follows has to.
        windows[index]->Show(false, 0);
        tips->SetTipEnabled(true, tip);
        ASSERT_NE(tips->GetCurrentTip(), tip) << "its window is closed";
        windows[index]->Show(true, 0);
        EXPECT_EQ(tips->GetCurrentTip(), tip) << "the window's opening shows its tip";
        // Switched off again, so that a tip already raised does not stand in the way of the next
        // window's.
        tips->SetTipEnabled(false, tip);
    }
}

// The save statue opens the system menu for saving; the menu remembers no
// mode of its own over it.
TEST_F(GameWindowLoadTest, TheMenuResetOpensTheSaveWindowForSavingOrLoading)
{
    CGameWindow* window = OpenLoaded();
    ASSERT_NE(window, nullptr);
    CSaveLoadVyWindow* saveLoad = GetGameConfig()->GetSaveLoadWindow();
    ASSERT_NE(saveLoad, nullptr);
    saveLoad->SetSaveMode(0);   // as the title's load left it
    // Saving, loading, saving: each mode is also reached from the other one, so a mode left over
    // from the round before would be noticed.
    for (const bool load : {false, true, false}) {
        SCOPED_TRACE(load);
        // Closes the page of the round before and lets it fade out. In the first round nothing is
        // open and the call does nothing.
        window->OpenMainMenu(-1);
        for (int i = 0; i < 20; ++i) m_manager.Update(FrontEndTest::g_tick += 20);
        window->ResetMainMenu(load);
        EXPECT_TRUE(window->GetSystemWindow()->IsVisible());
        EXPECT_EQ(window->GetSystemWindow()->GetMode(),
                  load ? CGameSystemWindow::kLoadMode : CGameSystemWindow::kSaveMode);
        EXPECT_TRUE(saveLoad->IsVisible());
        // The save window's mode is 1 for saving and 0 for loading.
        EXPECT_EQ(saveLoad->GetSaveMode(), load ? 0 : 1);
    }
}

} // namespace

TEST_F(GameWindowTest, HidingTheInterfaceFadesTheHudAndTheMainMenuAndShowingBringsThemBack)
{
    CRoleStateWindow* hud = m_window->GetRoleStateWindow();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetParent(), m_window) << "the HUD is a child of the game window";
    EXPECT_TRUE(hud->IsVisible());
    // With a fade time of 0 both windows change at once, so the checks follow without an update.
    m_window->SetHideUI(false, 0.0f);
    EXPECT_FALSE(m_window->IsUIShown());
    EXPECT_FALSE(hud->IsVisible());
    EXPECT_FALSE(m_window->GetMainMenu()->IsVisible());
    m_window->SetHideUI(true, 0.0f);
    EXPECT_TRUE(hud->IsVisible());
    EXPECT_TRUE(m_window->GetMainMenu()->IsVisible());

    // Shown again while the hiding fade still runs: it turns back.
    m_window->SetHideUI(false, 100.0f);
    GuiTest::g_tick += 20;
    m_manager.Update(GuiTest::g_tick);
    // Comes 20 ticks into a fade of 100. The 30 updates after it cover 600 ticks, more than both
    // fades together, so a hiding that was still going on underneath would have ended by then and
    // left the HUD hidden.
    m_window->SetHideUI(true, 200.0f);
    for (int i = 0; i < 30; ++i) {
        GuiTest::g_tick += 20;
        m_manager.Update(GuiTest::g_tick);
    }
    EXPECT_TRUE(hud->IsVisible()) << "the HUD";
    EXPECT_FALSE(hud->IsFadingOut());
    EXPECT_TRUE(m_window->GetMainMenu()->IsVisible()) << "the main menu";
}
