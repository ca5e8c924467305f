/*
 * Drives a CGameArea through single game steps, renders, mouse input and keys, and checks the text
 * log it leaves in a GameStepRecorder. The recorder serves as the managers behind the area: a test
 * sets its fields (play state, roles, items, dialogs), calls Update or an input method, then
 * compares the recorded calls and their order. General calls collect in log, commands to the hero
 * in hero, and sounds in sounds. Time moves when a test raises g_tick; game time also needs the
 * graphics manager's frame update afterwards. Hovering is worked out during a step, so most input
 * tests set the mouse position and step once before they press.
 */
#include "game/flow/session/GameArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapManager.h"
#include "game/roles/ActionRole.h"
#include "gui/DragDropManager.h"
#include "gui/RichTextBoard.h"
#include "tests/game/map/MapTestSupport.h"
#include "tests/game/flow/GameStepRecorder.h"
#include "tests/support/RecordingDisplay.h"

namespace {

using GameFlowTest::GameStepRecorder;
using GameFlowTest::LayerDisplay;
using GameFlowTest::RecordingPicker;
using Calls = std::vector<std::string>;

// Milliseconds that the graphics manager reads through Tick. The value lives outside the fixture
// because Tick has no object to ask, so it survives from one test to the next until SetUp sets it
// back to 0.
uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

// Holds one game area wired to one recorder, display and graphics manager, built anew for each
// test. What outlives a test is g_tick and the area's minute tick, and SetUp resets both before
// anything is built.
class GameAreaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both resets come before the area is made: ResetMinuteTick is called on the class, not on
        // an object, so a minute counted by an earlier test in the same process would otherwise
        // decide whether the minute script call appears in this one.
        g_tick = 0;
        CGameArea::ResetMinuteTick();
        m_graphics.SetDisplay(&m_display);
        m_area = std::make_unique<CGameArea>(m_managers.Services());
        m_area->SetCursorPicker(std::make_unique<RecordingPicker>(m_managers));
        // As bits, -3 is everything set except the bit of value 2, so the hover kinds the tests
        // use (4 items, 8 foes, 16 NPCs, 128 map objects) all pass the mask.
        m_area->GetCursorPicker()->SetMask(-3);
        // Cleared last, so that calls made while the area and its picker were being built do not
        // show up in a test that reads the log without calling Step.
        m_managers.log.clear();
    }
    // The area is destroyed here, while the recorder, display and graphics manager it works with
    // are still alive. Tests that end the game themselves have already emptied the pointer, and a
    // second reset does nothing.
    void TearDown() override { m_area.reset(); }

    // Advances the game clock by about ms at normal speed.
    void Advance(uint32_t ms)
    {
        // Time moves in frames of 100 ms, so ms is rounded up to the next hundred: 60100 gives 601
        // frames, while 50 would still give one frame of 100. The tick is raised before each
        // UpdateFrameTime, which has to see the new value.
        for (uint32_t done = 0; done < ms; done += 100) {
            g_tick += 100;
            m_graphics.UpdateFrameTime(60, 10);
        }
    }
    Calls Step()
    {
        // The log is emptied first, so the returned copy holds the calls of this one step alone.
        // The recorder's hero commands and sounds are left as they are; a test that compares those
        // clears them itself, at the point from which it wants to count.
        m_managers.log.clear();
        m_area->Update();
        return m_managers.log;
    }

    // Declaration order matters here: m_display is built with a reference to m_managers, so the
    // recorder has to come first. Members are destroyed in reverse, which also puts m_area before
    // the objects it uses.
    GameStepRecorder m_managers;
    LayerDisplay m_display{m_managers};
    CGraphicsManager m_graphics{Tick};
    std::unique_ptr<CGameArea> m_area;
};

TEST_F(GameAreaTest, OneGameStepReachesTheManagersInTheGameOrder)
{
    m_managers.playState = 1;
    m_managers.rage = true;
    // Just over a minute of game time, so that the minute tick is due in the next step and its
    // script call heads the expected list.
    Advance(60100);
    m_area->RequestAutoSave();
    // The list is compared whole, so a missing, extra or swapped call fails. Three entries depend
    // on the setup above: "combat director" on play state 1, "rage" on the rage flag and "save 0"
    // on the autosave request. The save comes after the missions have run, and the cursor is set
    // last.
    const Calls expected = {
        "call 400 GameTimePass 3", "effects 2d",    "loading shown 0", "hero view", "has partner", "rage",
        "hover",                   "combat director", "scene objects", "camera",      "attacks",   "bullets",
        "roles",                   "maps",          "schedules",       "flags",       "missions",  "save 0",
        "pick up",                 "cursor 0",
    };
    EXPECT_EQ(Step(), expected);
    EXPECT_FALSE(m_area->IsInputBlocked());
    EXPECT_FALSE(m_area->IsAutoSaveRequested());

    // The minute tick does not run again within the minute; out of battle
    // the combat director rests.
    m_managers.playState = 0;
    m_managers.rage = false;
    // No time passes between the two steps, so a minute call here would mean that the tick does
    // not remember when it last ran. Scene objects are counted to show that the step itself still
    // ran on past the place of the combat director.
    const Calls second = Step();
    EXPECT_EQ(std::count(second.begin(), second.end(), "call 400 GameTimePass 3"), 0);
    EXPECT_EQ(std::count(second.begin(), second.end(), "combat director"), 0);
    EXPECT_EQ(std::count(second.begin(), second.end(), "scene objects"), 1);
}

TEST_F(GameAreaTest, EarlyEndsOfTheGameStep)
{
    struct Case {
        const char* what;
        int32_t state;
        bool halted, stopped, map;
        Calls expected;
    };
    // Each row names the point where the step stops. A story replaces the managers altogether; a
    // stopped clock or a missing map ends the step after the hover is cleared; a halted game
    // outside a story still runs the managers but leaves out the save and the pick-up. The cursor
    // is set in all four, so the pointer stays right whatever holds the game.
    const Case cases[] = {
        {"a story runs alone", 2, true, false, true, {"story", "clear hover", "draw story", "cursor 0"}},
        {"stopped clock", 0, false, true, true,
         {"effects 2d", "loading shown 0", "hero view", "has partner", "clear hover", "cursor 0"}},
        {"no map", 0, false, false, false,
         {"effects 2d", "loading shown 0", "hero view", "has partner", "clear hover", "cursor 0"}},
        {"halted: managers run, no autosave or held button", 3, true, false, true,
         {"effects 2d", "loading shown 0", "hero view", "has partner", "clear hover", "scene objects", "camera",
          "attacks", "bullets", "roles", "maps", "schedules", "flags", "missions", "cursor 0"}},
    };
    for (const Case& c : cases) {
        m_managers.playState = c.state;
        m_managers.halted = c.halted;
        m_managers.clockStopped = c.stopped;
        m_managers.hasMap = c.map;
        m_area->RequestAutoSave();
        EXPECT_EQ(Step(), c.expected) << c.what;
        // A step that ends early has to keep the request, not use it up: the save is put off until
        // a step gets as far as saving.
        EXPECT_TRUE(m_area->IsAutoSaveRequested()) << c.what;
    }
}

TEST_F(GameAreaTest, AutoSaveWaitsForAnUnblockedFrameAndSkipDropsExactlyOne)
{
    // Requested during the step (as a cut-scene's end does): next frame.
    Step();
    m_area->RequestAutoSave();
    // The skip takes back the request made just before it. It leaves nothing behind, as the next
    // request, four lines on, is saved in the very next step.
    m_area->SkipAutoSave();
    Calls got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 0);
    EXPECT_FALSE(m_area->IsAutoSaveRequested());
    m_area->RequestAutoSave();
    got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 1);
    // A dialog on screen blocks input: the request waits.
    m_managers.dialogVisible = true;
    m_area->RequestAutoSave();
    got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 0);
    EXPECT_TRUE(m_area->IsInputBlocked());
    m_managers.dialogVisible = false;
    got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 1);
}

// A won game runs on behind the score screen, where the end of the win's
// schedule asks for an autosave: an ended game takes none, so the autosave
// slot keeps a game the player can go on from.
TEST_F(GameAreaTest, AnEndedGameTakesNoAutosave)
{
    m_area->RequestAutoSave();
    // Covers both orders. A request already pending when the game ends must not be saved by the
    // next step, and a request made afterwards is refused on the spot, so IsAutoSaveRequested
    // stays false without a step in between.
    m_area->ExitGame();
    Calls got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 0) << "asked before the end";
    m_area->RequestAutoSave();
    EXPECT_FALSE(m_area->IsAutoSaveRequested());
    for (int i = 0; i < 3; ++i) {
        got = Step();
        EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 0) << "asked after the end";
    }
}

TEST_F(GameAreaTest, MapChangeWaitsForTheSwitchScreenAndAnIdleDialogBoard)
{
    // Writes into the same log as the managers, so the place of the map-changed handlers within
    // the change can be checked: after the new map's scene objects are there and before the
    // progress moves to 0.6.
    struct Listener {
        GameStepRecorder* recorder;
        void OnMapChanged(VyEventArg*) { recorder->Note("map changed handlers"); }
    } listener{&m_managers};
    AddEventHandler(m_area->mapChangedHandlers, &listener, &Listener::OnMapChanged);

    Step();
    ASSERT_FALSE(m_area->IsInputBlocked());
    m_managers.log.clear();
    // The request itself does three things at once, before any step: it tells the loading screen,
    // blocks input and marks the map as not ready. The change then waits for two conditions,
    // SetMapReady and a dialog board with nothing left to show, and the steps below lift them one
    // by one.
    m_area->RequestMapChange(5);
    EXPECT_EQ(m_managers.log, Calls{"loading base 0"});
    EXPECT_TRUE(m_area->IsInputBlocked());
    EXPECT_FALSE(m_area->IsMapReady());

    // The frame of the request: nothing changes before the switch screen is drawn.
    Calls got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "change map 5"), 0);
    EXPECT_TRUE(m_area->IsInputBlocked());
    // A waiting step still ends by setting the cursor, so waiting for the switch screen does not
    // cut the step off.
    EXPECT_EQ(got.back(), "cursor 0");

    // Drawn, but a dialog is queued: still waiting, input still blocked.
    m_area->SetMapReady();
    m_managers.dialogOver = false;
    got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "change map 5"), 0);
    EXPECT_TRUE(m_area->IsInputBlocked());
    EXPECT_EQ(m_area->GetPendingMap(), 5);

    m_managers.dialogOver = true;
    got = Step();
    // The whole change happens within one step. What belongs to the old map is cleared before
    // "change map 5", since afterwards its roles and objects could no longer be told from the new
    // ones. The party and the temporary flags are set before the map's event script is loaded and
    // called, so the script finds both in place. The camera snaps to the hero last, when his
    // position is final.
    const Calls change = {
        "effects 2d",
        "loading shown 1",
        "progress 0 Clearing state",
        "clear combat",
        "remove map roles",
        "hero stops",
        "remove map objects",
        "release old map",
        "free ground items",
        "progress 0.1 Loading the map",
        "change map 5",
        "scene objects of the map",
        "map changed handlers",
        "progress 0.6 Loading objects",
        "director on map 5",
        "progress 0.65 Map connections",
        "party",
        "temporary flags",
        "progress 0.7 Loading characters",
        "load 1 ../Data/Lua/Map5Event.lua",
        "auto records 5",
        "call 0 ChangeMap 5",
        "call 1 InitMap -1",
        "call 400 EnterMap 5",
        "mission 7 5",
        "follow hero snap",
        "hero scale 1",
        "progress 1 Map loading finished",
        "loading shown 0",
    };
    // The change is only the start of the step and more calls may follow, so just the front part
    // is compared. The size is asserted first because begin() plus change.size() would run past
    // the end of a shorter log.
    ASSERT_GE(got.size(), change.size());
    EXPECT_EQ(Calls(got.begin(), got.begin() + change.size()), change);
    EXPECT_FALSE(m_area->IsMapChangePending());
    // The frame of the change keeps input blocked; the next one frees it.
    EXPECT_TRUE(m_area->IsInputBlocked());
    Step();
    EXPECT_FALSE(m_area->IsInputBlocked());
}

// The window closed while the switch screen showed: heard at the first
// report, the map stands as it was, nothing of it cleared; heard while the
// map loaded, its scripts are not run.
TEST_F(GameAreaTest, AMapChangeTheProgramsEndInterruptsLeavesTheMapAsItStandsOrItsScriptsUnrun)
{
    m_area->RequestMapChange(5);
    m_area->SetMapReady();
    // The flag is up before the change begins, so the first progress report is the first chance to
    // notice it. That report must be in the log, which proves the change was tried, and none of
    // the clearing steps after it may be.
    m_managers.programEnding = true;
    Calls got = Step();
    ASSERT_NE(std::find(got.begin(), got.end(), "progress 0 Clearing state"), got.end());
    for (const char* step : {"clear combat", "remove map roles", "remove map objects", "free ground items",
                             "change map 5", "call 0 ChangeMap 5"})
        EXPECT_EQ(std::find(got.begin(), got.end(), step), got.end()) << step;

    m_managers.programEnding = false;
    // Raises the flag from inside the map load, so the end arrives between "change map 6" and the
    // scripts. By then the map has been changed, and what must be left out is loading and calling
    // its event script.
    m_managers.onChangeMap = [this] { m_managers.programEnding = true; };
    m_area->RequestMapChange(6);
    m_area->SetMapReady();
    got = Step();
    ASSERT_NE(std::find(got.begin(), got.end(), "change map 6"), got.end());
    for (const char* step : {"load 1 ../Data/Lua/Map6Event.lua", "call 0 ChangeMap 6", "call 1 InitMap -1"})
        EXPECT_EQ(std::find(got.begin(), got.end(), step), got.end()) << step;
}

TEST_F(GameAreaTest, MapChangeDetailsByMapAndLoadKind)
{
    // Map 600 halves the hero; a loading save calls the map's LoadGame if
    // its script has one.
    m_managers.loadSlot = 3;
    m_area->RequestMapChange(600);
    m_area->SetMapReady();
    const Calls got = Step();
    const Calls tail = {"progress 0.65 Loading the saved progress", "load saved game",
                        "call 1 LoadGame -1 if defined",            "call 400 LoadGame",
                        "follow hero snap",                         "hero scale 0.5"};
    // std::search finds the calls only as an unbroken run, so this checks that they follow each
    // other directly as well as their order.
    auto at = std::search(got.begin(), got.end(), tail.begin(), tail.end());
    EXPECT_NE(at, got.end());
    EXPECT_EQ(std::count(got.begin(), got.end(), "call 0 ChangeMap 600"), 0);
}

TEST_F(GameAreaTest, ALoadedGameStartsByChangingToItsSlotsMapOrStartsANewGameWhenTheSlotHasNone)
{
    m_managers.loadSlot = 3;
    m_managers.loadSlotMap = 2;
    // With slot 3 holding map 2, starting the game does no more than ask for a change to map 2;
    // the new-game script must not run, or it would act on top of the saved progress.
    m_area->GameStart();
    EXPECT_EQ(m_area->GetPendingMap(), 2);
    EXPECT_EQ(std::count(m_managers.log.begin(), m_managers.log.end(), "call 0 GameStart"), 0);

    m_managers.log.clear();
    m_managers.loadSlotMap = -1;
    // Puts -1 in place of the map 2 that the first half left pending, so the second start begins
    // without a change under way.
    m_area->RequestMapChange(-1);
    m_area->GameStart();
    // The slot names no map, so the load is cancelled before the new-game script is called. The
    // order matters: a load slot still set would make the next map change load a saved game, and
    // the last check sees it back at -1.
    const Calls fallBack = {"load slot map", "cancel load", "call 0 GameStart"};
    EXPECT_NE(std::search(m_managers.log.begin(), m_managers.log.end(), fallBack.begin(), fallBack.end()),
              m_managers.log.end());
    EXPECT_EQ(m_managers.loadSlot, -1);
}

TEST_F(GameAreaTest, ConnectionToAnotherMapArrivesDuringTheChangeAndTellsTheMapWhereFrom)
{
    m_managers.currentMapId = 1;
    // The index is the connection and the value is the map it lies on, so connection 3 lies on map
    // 4 and 0 to 2 lie nowhere. With the hero on map 1, going to connection 3 therefore needs a
    // change to map 4.
    m_managers.connectionMaps = {-1, -1, -1, 4};
    m_area->GoToMapConnect(3, 2);
    EXPECT_EQ(m_area->GetPendingMap(), 4);
    m_area->SetMapReady();
    const Calls got = Step();
    // The hero is placed between the party and the temporary flags, so he stands at the connection
    // before the scripts of the map run. The 2 passed to GoToMapConnect comes back as the argument
    // of InitMap, which is how the map learns where he came from.
    const Calls order = {"party", "hero at 300,50", "temporary flags"};
    EXPECT_NE(std::search(got.begin(), got.end(), order.begin(), order.end()), got.end());
    EXPECT_EQ(std::count(got.begin(), got.end(), "call 1 InitMap 2"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "hero at 300,50"), 1) << "placed once, by the change";
    EXPECT_EQ(m_area->GetPendingConnection(), -1);
}

// The map being entered sends the hero through a connection of another
// map (its "InitMap" asks for it): he is placed by that map's change, not
// on the map he was entering, and no autosave comes between.
TEST_F(GameAreaTest, AConnectionIntoAnotherMapAskedForAsAMapIsEnteredWaitsForItsChange)
{
    m_managers.currentMapId = 1;
    m_managers.connectionMaps = {-1, -1, -1, 4};
    // Asks for the connection from within the script call of the map being entered, while the
    // change to map 2 is still running. The change must notice that a new one is pending and keep
    // connection 3 for it.
    m_managers.onCall = [this](const std::string& call) {
        if (call == "call 1 InitMap -1") m_area->GoToMapConnect(3, -1);
    };
    m_area->RequestMapChange(2);
    m_area->SetMapReady();
    m_area->RequestAutoSave();
    Calls got = Step();
    ASSERT_EQ(std::count(got.begin(), got.end(), "change map 2"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "hero at 300,50"), 0) << "not on the map entered";
    EXPECT_EQ(m_area->GetPendingMap(), 4);
    EXPECT_EQ(m_area->GetPendingConnection(), 3);
    // The second request takes the ready mark away again although this change had it, so map 4 has
    // to wait for a switch screen of its own.
    EXPECT_FALSE(m_area->IsMapReady());
    EXPECT_TRUE(m_area->IsInputBlocked());

    // The hook has to go before map 4 is entered. The hero comes with -1 as his origin, so map 4's
    // InitMap call reads the same as map 2's and would send him off once more.
    m_managers.onCall = nullptr;
    got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "change map 4"), 0) << "not before its switch screen";
    EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 0);
    m_area->SetMapReady();
    got = Step();
    ASSERT_EQ(std::count(got.begin(), got.end(), "change map 4"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "hero at 300,50"), 1) << "placed once, by its change";
    EXPECT_FALSE(m_area->IsMapChangePending());
    EXPECT_EQ(m_area->GetPendingConnection(), -1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 0);
    // The autosave asked for before the first change has been pending through three steps: the
    // change to map 2, the wait, and the change to map 4. This fourth step is the first with input
    // free, so the save lands on the map where the hero has arrived.
    got = Step();
    EXPECT_FALSE(m_area->IsInputBlocked());
    EXPECT_EQ(std::count(got.begin(), got.end(), "save 0"), 1) << "the autosave, once the hero has arrived";
}

TEST_F(GameAreaTest, ConnectionOnTheCurrentMapPlacesTheHeroWithoutAMapChange)
{
    ASSERT_NE(GetMapManager(), nullptr) << "the game area makes the map manager";
    m_managers.currentMapId = 4;
    m_managers.connectionMaps = {-1, -1, -1, 4};   // connection 3 lies on this map
    Step();
    // Connection 9 lies beyond the four entries, so it has no map. The call must leave input free,
    // or the game would stay blocked waiting for an arrival that cannot come.
    m_area->GoToMapConnect(9, 1);   // unknown: nothing
    EXPECT_FALSE(m_area->IsInputBlocked());
    // Connection 3 lies on map 4, the current one. Input is blocked as for a change, but no map
    // becomes pending: the hero is only moved, and that still waits for SetMapReady.
    m_area->GoToMapConnect(3, 1);
    EXPECT_TRUE(m_area->IsInputBlocked());
    EXPECT_FALSE(m_area->IsMapChangePending());
    Calls got = Step();   // the switch screen is not needed, but the map must be ready
    EXPECT_EQ(std::count(got.begin(), got.end(), "hero at 300,50"), 0);
    m_area->SetMapReady();
    got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "hero at 300,50"), 1);
    // The pending map is -1 throughout, and this makes sure that it is not taken for a map to
    // change to.
    EXPECT_EQ(std::count(got.begin(), got.end(), "change map -1"), 0);
    EXPECT_EQ(m_area->GetPendingConnection(), -1);
}

TEST_F(GameAreaTest, GameDrawsItsLayersInOrder)
{
    m_area->Update();
    m_managers.log.clear();
    m_area->Render();
    // The layers run from the lowest to the topmost. Simple shadows come before layer 2, and the
    // hover overlay, texts and mission messages follow after the scene. The overlay's -1 goes with
    // a render in which no role is hovered.
    const Calls expected = {
        "draw rage",     "layer 0",       "draw map",        "effect layer 0", "scene layer 0",   "scene layer 1",
        "scene layer 2", "scene layer 3", "layer 1",         "effect layer 1", "shadows",         "layer 2",
        "scene layer 4", "effect layer 2", "layer 4",        "effect layer 3", "effect layer 4",
        "hover overlay -1", "role texts", "layer 6",         "effect layer 5", "mission messages",
    };
    EXPECT_EQ(m_managers.log, expected);
    // Parts of the drawing may change the current colour, so it has to be back at full white at
    // the end, or whatever is drawn next would be tinted.
    EXPECT_EQ(m_graphics.GetCurrentColor(), 0xffffffffu);

    // A page holds the clock: the phases drawn over its lower layer leave
    // out what runs on the game clock; those under it keep it. A notice
    // holding the clock with no page shown leaves every effect standing.
    const auto effectCalls = [this] {
        m_managers.log.clear();
        m_area->Render();
        Calls effects;
        // Keeps the effect calls in the order drawn. A search backwards from position 0 can match
        // only at the start, so the condition below is a test for the prefix and also takes the
        // calls that end in "without the game clock".
        for (const std::string& call : m_managers.log)
            if (call.rfind("effect layer", 0) == 0) effects.push_back(call);
        return effects;
    };
    const Calls allEffects = {"effect layer 0", "effect layer 1", "effect layer 2",
                              "effect layer 3", "effect layer 4", "effect layer 5"};
    // The clock and the page are switched separately to show that neither is enough alone: with
    // the clock held but no page, or a page but the clock running, all six layers are drawn as
    // usual. Both together change layers 3 to 5, the ones drawn over the page's lower layer.
    m_managers.clockHeld = true;
    EXPECT_EQ(effectCalls(), allEffects) << "a notice holds the clock";
    m_managers.pageShown = true;
    EXPECT_EQ(effectCalls(), (Calls{"effect layer 0", "effect layer 1", "effect layer 2",
                                    "effect layer 3 without the game clock", "effect layer 4 without the game clock",
                                    "effect layer 5 without the game clock"}));
    m_managers.clockHeld = false;
    EXPECT_EQ(effectCalls(), allEffects) << "a page fading out holds nothing";
    m_managers.pageShown = false;

    // Engine shadows on: no simple shadows; left Ctrl: every overlay; a
    // halted game: no hover parts.
    m_managers.shadows = true;
    m_managers.ctrl = true;
    // Shadows and Ctrl are set before a fresh step, so the render that follows works from a state
    // in which the step has already seen both.
    m_area->Update();
    m_managers.log.clear();
    m_area->Render();
    EXPECT_EQ(std::count(m_managers.log.begin(), m_managers.log.end(), "shadows"), 0);
    EXPECT_EQ(std::count(m_managers.log.begin(), m_managers.log.end(), "all overlays"), 1);
    // No step runs between these changes and the renders: a halt has to drop the overlays at the
    // very next Render, and a missing map has to leave it drawing nothing whatever.
    m_managers.halted = true;
    m_managers.log.clear();
    m_area->Render();
    EXPECT_EQ(std::count(m_managers.log.begin(), m_managers.log.end(), "all overlays"), 0);
    m_managers.hasMap = false;
    m_managers.log.clear();
    m_area->Render();
    EXPECT_TRUE(m_managers.log.empty());
}

TEST_F(GameAreaTest, ReleasingTheHeldButtonCancelsADragWithItsDropBack)
{
    // The drag manager is handed to nobody; building it is enough for the game area to find its
    // drag. It is a local, so it is gone again when the test ends.
    CDragDropManager drag(0);
    int32_t cancelled = -1;
    // The last argument is the drop-back callback. It gets the first argument of BeginDrag, here
    // 7, and cancelled starts at -1, so the final check proves both that it ran and what it was
    // given.
    ASSERT_TRUE(drag.BeginDrag(7, 2, nullptr, nullptr, [&](int32_t v) { cancelled = v; }));
    m_area->SetMouseHeld(true);
    EXPECT_TRUE(drag.IsDragging());
    // While a drag is under way nothing is hovered.
    Step();
    // The second step is the one checked, since the first step of a fresh area still has to let
    // input through. From then on the drag is the reason why nothing is hovered.
    Calls got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "hover"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "clear hover"), 1);
    // Going from held to not held is what cancels the drag. It happens inside this call, without a
    // step.
    m_area->SetMouseHeld(false);
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(cancelled, 7);
}

TEST_F(GameAreaTest, PlayStateChangesMoveCameraSceneAndPartyThenTellTheScript)
{
    m_area->LoadData();
    CGameStateController* controller = GetGameStateController();
    ASSERT_NE(controller, nullptr) << "the game area makes the play-state controller";
    struct Case {
        int32_t state;
        Calls expected;
    };
    // The rows build on each other, as the controller keeps its state: 0, 1, 2, 2, 3, 3, 0. The
    // script gets the old state and the new one and is told even when they are equal, but scene,
    // party and camera move only on a real change: the second 2 and the second 3 log the script
    // call alone. "scene shown" belongs to leaving 2. The script comes last, so it finds the rest
    // already moved.
    const Case cases[] = {
        {1, {"follow hero snap", "resume combat director", "call 0 OnChangeState 0 1"}},
        {2, {"scene hidden", "call 0 OnChangeState 1 2"}},
        {2, {"call 0 OnChangeState 2 2"}},
        {3, {"stop party", "scene shown", "call 0 OnChangeState 2 3"}},
        {3, {"call 0 OnChangeState 3 3"}},
        {0, {"follow hero snap", "call 0 OnChangeState 3 0"}},
    };
    for (const Case& c : cases) {
        m_managers.log.clear();
        controller->SetState(c.state);
        EXPECT_EQ(m_managers.log, c.expected) << c.state;
    }
}

TEST_F(GameAreaTest, ScreenShakeMovesTheViewAndPutsItBackByTheLastOffsetOnce)
{
    auto map = MapTest::MapFromArt(MapTest::OpenArt(300, 200));
    map->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
    map->SetViewCentre(1500, 1000, true);
    m_managers.map = map.get();
    m_area->SetShakeAmplitude(5);
    // Fixes the seed of the C library's random numbers, so a run can be repeated on the same
    // library.
    std::srand(7);
    VyLib::IntPos last;
    for (int i = 0; i < 20; ++i) {
        // One more than the 30 ms for which a shake stands, so each of the 20 steps picks a new
        // offset.
        g_tick += 31;
        Step();
        last = m_area->GetShakeOffset();
        // Amplitude 5 allows the offsets -5, -3, -1, 1 and 3. For -5 the sum below is 0 and for 3
        // it is 8, both even; 0 or 4 would give an odd sum and fail, and 5 itself lies outside the
        // range.
        EXPECT_TRUE(last.x >= -5 && last.x <= 3 && (last.x + 5) % 2 == 0) << last.x;
        EXPECT_TRUE(last.y >= -5 && last.y <= 3 && (last.y + 5) % 2 == 0) << last.y;
    }
    const VyLib::IntPos shaken = map->GetMapPoint();
    // Within 30 ms of the last shake the view stays.
    Step();
    EXPECT_EQ(map->GetMapPoint(), shaken);
    // Ending the shake has to take the last offset back out of the view exactly once. The step
    // after it must leave the view alone, which shows that the offset was also set to zero and is
    // not subtracted again.
    m_area->SetShakeAmplitude(0);
    Step();
    EXPECT_EQ(map->GetMapPoint(), VyLib::IntPos(shaken.x - last.x, shaken.y - last.y));
    EXPECT_EQ(m_area->GetShakeOffset(), VyLib::IntPos(0, 0));
    const VyLib::IntPos settled = map->GetMapPoint();
    Step();
    EXPECT_EQ(map->GetMapPoint(), settled);
    // The map belongs to this function and is freed when it returns, before TearDown destroys the
    // area. The recorder must not point to it by then.
    m_managers.map = nullptr;
}

using PickRole = CRoleServices::PickRole;
using PickThing = CMapServices::PickThing;

// Map point of screen (x, y) in the recorder: (x + 1000, y + 2000).
VyLib::IntRect Around(int32_t x, int32_t y) { return VyLib::IntRect(x + 990, y + 1990, x + 1010, y + 2010); }

TEST_F(GameAreaTest, HoverHudNamesTheMapAConnectionLeadsToAndForgetsWhatIsGone)
{
    // The name frame is drawn from nine pieces, so each gets a small image under the name the
    // frame looks up. Without them there would be no draw whose place could be checked.
    std::vector<uint8_t> pixels(4 * 4 * 3, 0x80);
    for (int piece = 0; piece < 9; ++piece)
        ASSERT_TRUE(m_graphics.AddImageFromPixels(pixels.data(), nullptr, 4, 4,
                                                  "PublicSimpleBoard" + std::to_string(piece), "Default"));
    // A new picker replaces the one from SetUp, so the mask that was set there does not carry
    // over.
    m_area->SetCursorPicker(std::make_unique<RecordingPicker>(m_managers));
    auto map = MapTest::MapFromArt(MapTest::OpenArt(300, 200));
    map->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
    map->SetViewCentre(1500, 1000, true);
    m_managers.map = map.get();
    CMapManager* maps = GetMapManager();
    MapConnection exit;
    exit.ownerMap = 1;
    // The name is found in steps: the hovered connection 1 leads to connection 2, connection 2
    // lies on map 7, and it is that map's name, "Forest", that is expected over the trigger.
    exit.trigger = VyLib::IntRect(1400, 900, 1500, 1000);
    exit.destinationGroups.push_back({-1, 0, 0, {2}});
    maps->SetConnection(1, exit);
    MapConnection arrival;
    arrival.ownerMap = 7;
    maps->SetConnection(2, arrival);

    m_managers.hoverConnection = 1;
    // Around(50, 60) gives the map rectangle 1040, 2050 to 1060, 2070. The pointer at screen (50,
    // 60) is map point (1050, 2060), its centre, so role 4 is hovered and its HUD is drawn as
    // well.
    m_managers.roles = {{4, Around(50, 60), 10, 0, 0, false}};
    m_area->SetMousePosition(50, 60);
    Step();
    ASSERT_EQ(m_area->GetCursorPicker()->GetHoveredConnection(), 1);
    m_display.draws.clear();
    m_managers.log.clear();
    m_area->Render();

    CRichTextBoard board;
    board.SetText("Forest");
    const VyLib::IntPos size = board.Measure();
    // 1450, 950 is the middle of the trigger, which spans 1400 to 1500 and 900 to 1000. The text
    // is centred on that x and ends above that y; the frame's corner lies a further 7 pixels to
    // the left and 3 up. The text size is measured with the same board class, so the check holds
    // for whatever font is in use.
    const int32_t sx = map->MapXToScreenX(1450);
    const int32_t sy = map->MapYToScreenY(950);
    const VyLib::IntPos corner(sx - size.x / 2 - 1 - 6, sy - size.y - 1 - 2);
    const auto at = [&](const VyLib::IntPos& p) {
        return std::any_of(m_display.draws.begin(), m_display.draws.end(),
                           [&](const TestSupport::SurfaceDraw& d) { return d.x == p.x && d.y == p.y; });
    };
    EXPECT_TRUE(at(corner)) << "the name frame's corner";
    EXPECT_EQ(std::count(m_managers.log.begin(), m_managers.log.end(), "hover hud 4"), 1);

    // A locked map shows no name; a role gone from the list is forgotten.
    map->SetLocked(true);
    // Only Render runs after this. It has to ask again whether the hovered role exists and set it
    // to -1 itself, or the HUD would be drawn for a role that is gone.
    m_managers.roleExists = false;
    m_display.draws.clear();
    m_area->Render();
    EXPECT_FALSE(at(corner));
    EXPECT_EQ(m_area->GetCursorPicker()->GetHoveredRole(), -1);
    m_managers.map = nullptr;
}

TEST_F(GameAreaTest, CursorPickerTakesTheLowestLivingRoleThenItemsThenObjects)
{
    struct Case {
        const char* what;
        std::vector<PickRole> roles;
        std::vector<PickThing> items, objects;
        int32_t mask;
        // The mask goes in; the other five are expected. The kind is 8 for a foe, 16 for an NPC, 4
        // for an item, 128 for a map object and 0 for nothing. At most one of role, item and
        // object is set, the others are -1. The cursor follows the kind: 12, 14 and 13 for the
        // first three, and the object's own for the last, or 0 if that is -1.
        int32_t kind, role, item, object, cursor;
    };
    const VyLib::IntRect here = Around(50, 60);
    const VyLib::IntRect elsewhere = Around(500, 600);
    // A role is given as code, body rectangle, depth, side, kind, dead, and the parts drawn beyond
    // the body. The greatest depth wins: of 10, 20 and 15 the role with 20 is picked. Body and
    // parts count with the same depth, so a head at 20 beats a body at 10, and a body at 40 beats
    // a head at 30. Side 1, dead and masked roles are passed over, so they cannot hide what lies
    // behind. Items are tried after roles, and objects after items.
    const Case cases[] = {
        {"deeper enemy wins", {{1, here, 10, 0, 0, false}, {2, here, 20, 0, 0, false}, {3, here, 15, 0, 0, false}},
         {}, {}, -3, 8, 2, -1, -1, 12},
        {"first of equal depth keeps it", {{1, here, 10, 0, 0, false}, {2, here, 10, 0, 0, false}}, {}, {}, -3, 8,
         1, -1, -1, 12},
        {"dead enemy under a living NPC", {{1, here, 30, 0, 0, true}, {2, here, 10, 0, 2, false}}, {}, {}, -3, 16,
         2, -1, -1, 14},
        {"dead enemy alone, item found", {{1, here, 30, 0, 0, true}}, {{7, here, -1}}, {}, -3, 4, -1, 7, -1, 13},
        {"side 1 never picked", {{1, here, 30, 1, 0, false}}, {}, {}, -3, 0, -1, -1, -1, 0},
        {"masked NPC does not hide a shallower enemy", {{1, here, 30, 0, 2, false}, {2, here, 10, 0, 0, false}},
         {}, {}, -3 & ~16, 8, 2, -1, -1, 12},
        {"role off the point", {{1, elsewhere, 30, 0, 0, false}}, {}, {{4, here, 21}}, -3, 128, -1, -1, 4, 21},
        {"item before object", {}, {{8, elsewhere, -1}, {7, here, -1}}, {{4, here, 21}}, -3, 4, -1, 7, -1, 13},
        {"object without a cursor of its own", {}, {}, {{4, here, -1}}, -3, 128, -1, -1, 4, 0},
        {"a foe's head drawn past its body over a map object",
         {{1, elsewhere, 10, 0, 0, false, {Around(300, 300), here}}}, {}, {{4, here, 21}}, -3, 8, 1, -1, -1, 12},
        {"a foe's tail drawn over a dropped item", {{1, elsewhere, 10, 0, 0, false, {here}}}, {{7, here, -1}}, {}, -3,
         8, 1, -1, -1, 12},
        {"the front foe's head over the body of one behind",
         {{1, here, 10, 0, 0, false}, {2, elsewhere, 20, 0, 0, false, {here}}}, {}, {}, -3, 8, 2, -1, -1, 12},
        {"the front foe's body over the head of one behind",
         {{1, elsewhere, 30, 0, 0, false, {here}}, {2, here, 40, 0, 0, false}}, {}, {}, -3, 8, 2, -1, -1, 12},
        {"an NPC's head over a map object", {{1, elsewhere, 10, 0, 2, false, {here}}}, {}, {{4, here, 21}}, -3, 16,
         1, -1, -1, 14},
        {"what is drawn of a dead foe does not count", {{1, elsewhere, 10, 0, 0, true, {here}}}, {},
         {{4, here, 21}}, -3, 128, -1, -1, 4, 21},
        {"parts drawn elsewhere do not count", {{1, elsewhere, 10, 0, 0, false, {elsewhere}}}, {}, {{4, here, 21}},
         -3, 128, -1, -1, 4, 21},
    };
    for (const Case& c : cases) {
        m_managers.roles = c.roles;
        m_managers.dropItems = c.items;
        m_managers.mapObjects = c.objects;
        // Set for each row because one of them uses a mask of its own: -3 & ~16 also clears the
        // NPC bit, so the NPC at depth 30 is skipped and the foe at depth 10 is found.
        m_area->GetCursorPicker()->SetMask(c.mask);
        m_area->SetMousePosition(50, 60);
        Step();
        const CCursorPicker& picker = *m_area->GetCursorPicker();
        EXPECT_EQ(picker.GetHoverKind(), c.kind) << c.what;
        EXPECT_EQ(picker.GetHoveredRole(), c.role) << c.what;
        EXPECT_EQ(picker.GetHoveredDropItem(), c.item) << c.what;
        EXPECT_EQ(picker.GetHoveredMapObject(), c.object) << c.what;
        EXPECT_EQ(m_area->GetCursor(), c.cursor) << c.what;
        EXPECT_EQ(m_managers.log.back(), "cursor " + std::to_string(c.cursor)) << c.what;
    }
}

// The health bar over a foe is drawn while the foe is hovered (or over
// every foe while left Ctrl is held): then it is the foe's, over what
// stands behind; a bar that is not drawn is nothing.
TEST_F(GameAreaTest, AFoesHealthBarIsTheFoesWhileItIsDrawn)
{
    // The bar covers screen rows 20 to 40 and the body rows 50 to 70, so a point on one is never
    // on the other. A map object lies exactly where the bar is and shows whether the bar is
    // counted.
    const VyLib::IntRect bar = Around(50, 30);
    m_managers.roles = {{1, Around(50, 60), 10, 0, 0, false, {}, true, bar}};
    m_managers.mapObjects = {{4, bar, -1}};
    const CCursorPicker& picker = *m_area->GetCursorPicker();
    struct Move {
        const char* what;
        int32_t x, y;
        bool ctrl;
        int32_t kind, role, object;
    };
    // The order of the moves is the test, since the same point (50, 30) gives different answers.
    // It is the object at first; coming from the foe's body, the bar is drawn and belongs to the
    // foe; after a move away the bar is gone and the object is back. With Ctrl held the pointer
    // may come from anywhere, as the bar is drawn without a hover.
    const Move moves[] = {
        {"the bar's place while no bar is drawn", 50, 30, false, 128, -1, 4},
        {"the foe's body", 50, 60, false, 8, 1, -1},
        {"up onto its bar", 50, 30, false, 8, 1, -1},
        {"away", 500, 600, false, 0, -1, -1},
        {"back to where the bar was", 50, 30, false, 128, -1, 4},
        {"Ctrl held draws every bar", 500, 600, true, 0, -1, -1},
        {"onto the bar while every bar shows", 50, 30, true, 8, 1, -1},
    };
    for (const Move& move : moves) {
        m_managers.ctrl = move.ctrl;
        m_area->SetMousePosition(move.x, move.y);
        Step();
        EXPECT_EQ(picker.GetHoverKind(), move.kind) << move.what;
        EXPECT_EQ(picker.GetHoveredRole(), move.role) << move.what;
        EXPECT_EQ(picker.GetHoveredMapObject(), move.object) << move.what;
    }
    m_managers.ctrl = false;
}

// A window of the game over the pointer (a panel of the HUD here) hides
// what lies beneath it, however far it reaches under the panel: an NPC's
// head, an item, a map object with a cursor of its own, a connection's
// trigger area; the cursor is the interface's, over ground that cannot be
// walked on too. Past the panel's edge the NPC is under the pointer again.
TEST_F(GameAreaTest, NothingBeneathAWindowIsPickedAndTheCursorIsTheInterfaces)
{
    // The panel covers rows 0 to 123, as the bottom edge 124 is no longer part of it. The NPC's
    // body spans rows 120 to 140 and so is cut by that edge: at 123 the panel wins, at 124 the NPC
    // is picked.
    m_managers.windows = {VyLib::IntRect(0, 0, 360, 124)};
    // One blocked patch lies under the panel and one below it. Cursor 17 may appear only over the
    // second; under the panel the cursor must stay 0.
    m_managers.blocked = {VyLib::IntRect(0, 0, 100, 100), VyLib::IntRect(0, 180, 100, 220)};
    m_managers.roles = {{1, Around(200, 130), 10, 0, 2, false, {Around(200, 110)}}};
    m_managers.dropItems = {{7, Around(300, 60), -1}};
    m_managers.mapObjects = {{4, Around(50, 60), 21}};
    // The recorder reports connection 1 for this whole test, so each -1 among the expected
    // connections comes from the panel and not from the pointer having left a trigger.
    m_managers.hoverConnection = 1;
    struct Move {
        const char* what;
        int32_t x, y;
        int32_t kind, role, connection, cursor;
    };
    const Move moves[] = {
        {"the NPC's body below the panel", 200, 134, 16, 1, 1, 14},
        {"its head drawn under the panel", 200, 110, 0, -1, -1, 0},
        {"its body's top, in the panel's last row", 200, 123, 0, -1, -1, 0},
        {"its body just past the panel's edge", 200, 124, 16, 1, 1, 14},
        {"an item under the panel", 300, 60, 0, -1, -1, 0},
        {"a map object on blocked ground under the panel", 50, 60, 0, -1, -1, 0},
        {"blocked ground past the panel", 50, 200, 0, -1, 1, 17},
    };
    const CCursorPicker& picker = *m_area->GetCursorPicker();
    for (const Move& move : moves) {
        m_area->SetMousePosition(move.x, move.y);
        Step();
        EXPECT_EQ(picker.GetHoverKind(), move.kind) << move.what;
        EXPECT_EQ(picker.GetHoveredRole(), move.role) << move.what;
        EXPECT_EQ(picker.GetHoveredDropItem(), -1) << move.what;
        EXPECT_EQ(picker.GetHoveredMapObject(), -1) << move.what;
        EXPECT_EQ(picker.GetHoveredConnection(), move.connection) << move.what;
        EXPECT_EQ(m_area->GetCursor(), move.cursor) << move.what;
    }
}

TEST_F(GameAreaTest, ABusyShopWhileTheClockIsStoppedShowsTheShopCursor)
{
    // The shop cursor needs both conditions, so they are switched one at a time: a busy shop with
    // the clock running gives 0, both together give 15, and a stopped clock without the shop gives
    // 0 again.
    m_managers.shopBusy = true;
    m_area->SetMousePosition(200, 60);
    Step();
    EXPECT_EQ(m_area->GetCursor(), 0) << "the clock runs";
    m_managers.clockStopped = true;
    Step();
    EXPECT_EQ(m_area->GetCursor(), 15);
    m_managers.shopBusy = false;
    Step();
    EXPECT_EQ(m_area->GetCursor(), 0);
}

TEST_F(GameAreaTest, HighlightFollowsTheHoverAndBlockedInputOrADragClearsIt)
{
    // The foe stands on blocked ground and the NPC on free ground, so the highlight and the cursor
    // can be told apart further down, when the pointer comes back to (50, 60).
    m_managers.roles = {{1, Around(50, 60), 10, 0, 0, false}, {2, Around(300, 300), 10, 0, 2, false}};
    m_managers.blocked = {VyLib::IntRect(0, 0, 100, 100)};
    m_area->SetMousePosition(50, 60);
    Calls got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "highlight 8 1 on"), 1);
    m_area->SetMousePosition(300, 300);
    got = Step();
    // The old highlight has to go off before the new one comes on. Each call names the kind and
    // the role, so the step must still know what was hovered before.
    const Calls moved = {"highlight 8 1 off", "highlight 16 2 on"};
    EXPECT_NE(std::search(got.begin(), got.end(), moved.begin(), moved.end()), got.end());

    // A dialog blocks input: nothing highlighted, cursor 0 even over blocked ground.
    m_managers.dialogVisible = true;
    m_area->SetMousePosition(50, 60);
    got = Step();
    EXPECT_EQ(std::count(got.begin(), got.end(), "highlight 16 2 off"), 1);
    EXPECT_EQ(m_area->GetCursor(), 0);
    m_managers.dialogVisible = false;

    // During a drag nothing is highlighted; the cursor still tells blocked ground.
    CDragDropManager drag(0);
    ASSERT_TRUE(drag.BeginDrag(1, 2, nullptr, nullptr, nullptr));
    // The pointer is still over the foe on blocked ground. The drag hides the foe, but unlike the
    // dialog above it does not block input, so the ground still decides the cursor: 17 here and 0
    // at (200, 60).
    got = Step();
    EXPECT_EQ(m_area->GetCursorPicker()->GetHoverKind(), 0);
    EXPECT_EQ(m_area->GetCursor(), 17);
    m_area->SetMousePosition(200, 60);
    Step();
    EXPECT_EQ(m_area->GetCursor(), 0);
}

// ---- Mouse input -------------------------------------------------------

class GameAreaInputTest : public GameAreaTest {
protected:
    void SetUp() override
    {
        GameAreaTest::SetUp();
        Step();   // the first frame's pause decision lets input through
        ASSERT_FALSE(m_area->IsInputBlocked());
        m_managers.hero.clear();
    }
    // One frame of 50 ms of game time.
    void Frame()
    {
        // The tick is raised first, then the frame time, then the step runs, so the step sees the
        // 50 ms that have just passed.
        g_tick += 50;
        m_graphics.UpdateFrameTime(60, 10);
        Step();
    }
    size_t Count(const std::string& command) const
    {
        // Counts exact commands since the test last cleared the list, not since the last step.
        return static_cast<size_t>(std::count(m_managers.hero.begin(), m_managers.hero.end(), command));
    }
};

TEST_F(GameAreaInputTest, APressStoresTheFrameCounterAndTheNextUpdateRunsOneClickStep)
{
    m_area->SetMousePosition(200, 300);
    // The frame after the counter wraps stores 0: no click.
    m_managers.frame = 0;
    m_area->OnLeftPress(200, 300);
    m_area->OnMiddlePress(200, 300);
    EXPECT_FALSE(m_area->HasStoredClick());
    Step();
    EXPECT_TRUE(m_managers.hero.empty());

    // Both buttons in one frame: one click step.
    m_managers.frame = 42;
    // The second press replaces the first, so the step runs one click with the right button and
    // the hero gets a single walk.
    m_area->OnLeftPress(200, 300);
    m_area->OnRightPress(200, 300);
    EXPECT_TRUE(m_area->HasStoredClick());
    Step();
    EXPECT_EQ(m_managers.hero, (Calls{"bind right", "charge", "walk 200,300"})) << "the right button wins";
    EXPECT_FALSE(m_area->HasStoredClick());
    EXPECT_TRUE(m_area->IsMouseHeld());
    EXPECT_EQ(m_area->GetMarkerPosition(), VyLib::IntPos(1200, 2300)) << "the marker shows the walk's target";

    // Ground the hero cannot stand on hides the marker.
    m_managers.heroCanStand = false;
    // The walk marker was at (1200, 2300) from the click before. A click on ground where the hero
    // cannot stand must take it away, not leave it at the old target.
    m_area->OnLeftPress(200, 300);
    Step();
    EXPECT_EQ(m_area->GetMarkerPosition(), VyLib::IntPos(-1, -1));
}

TEST_F(GameAreaInputTest, AClickDoesNothingWhileInputIsBlockedWithoutAMapOrWithoutAHero)
{
    struct Case {
        const char* what;
        bool clockStopped, halted, dialogShown, map, hero;
    };
    const Case cases[] = {{"the clock stands", true, false, false, true, true},
                          {"the game halts", false, true, false, true, true},
                          {"a dialog shows", false, false, true, true, true},
                          {"no map", false, false, false, false, true},
                          {"no hero", false, false, false, true, false}};
    for (const Case& c : cases) {
        m_managers.clockStopped = c.clockStopped;
        m_managers.halted = c.halted;
        m_managers.dialogVisible = c.dialogShown;
        m_managers.hasMap = c.map;
        m_managers.hasHero = c.hero;
        // Without this step the area would still go by the last row's state when the press
        // arrives, and the row would test a hold that begins in the frame of the click.
        Step();   // the frame before: what holds the game holds it already
        m_managers.hero.clear();
        m_area->OnLeftPress(10, 10);
        m_area->Update();
        EXPECT_TRUE(m_managers.hero.empty()) << c.what;
        EXPECT_FALSE(m_area->IsMouseHeld()) << c.what;
        // A click that came while the game was held must not be kept: if it were, it would make
        // the hero walk as soon as the dialog closes or the clock runs again.
        EXPECT_FALSE(m_area->HasStoredClick()) << c.what << ": the click is used up";
    }
}

// What held the game lets go in the frame of the click, before the game
// steps (a talk closed by the key sent with the click, a notice put away):
// the click acts in that step, on what lies under the pointer then, though
// the last step held the input and saw nothing under the pointer.
TEST_F(GameAreaInputTest, AClickActsInTheFrameWhatHeldTheGameLetsGo)
{
    struct Case {
        const char* what;
        // A pointer to one of the recorder's flags, so a row can say what holds the game and the
        // loop can raise and lower it without a case for each.
        bool GameStepRecorder::*hold;
        bool onObject;
        Calls expected;
    };
    const Case cases[] = {
        {"a talk closed: the ground", &GameStepRecorder::dialogVisible, false,
         {"bind left", "charge", "walk 50,60"}},
        {"a talk closed: the chest", &GameStepRecorder::dialogVisible, true,
         {"bind left", "charge", "use object 4"}},
        {"the clock runs again: the chest", &GameStepRecorder::clockStopped, true,
         {"bind left", "charge", "use object 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_managers.mapObjects.clear();
        if (c.onObject) m_managers.mapObjects = {{4, Around(50, 60), -1}};
        m_area->SetMousePosition(50, 60);
        m_managers.*c.hold = true;
        Step();
        ASSERT_TRUE(m_area->IsInputBlocked());
        ASSERT_EQ(m_area->GetCursorPicker()->GetHoveredMapObject(), -1) << "nothing under the pointer while held";
        // This frame's input: the hold ends, the click comes.
        m_managers.*c.hold = false;
        m_managers.hero.clear();
        m_area->OnLeftPress(50, 60);
        Step();
        EXPECT_EQ(m_managers.hero, c.expected);
        // Lets the button go and runs a step, so the next case does not begin with a button held.
        m_area->OnLeftRelease(50, 60);
        Step();
    }
}

// A click pressed while something held the game (a window's close button,
// a notice) stays held though its release lets the game go before the step:
// it closes the window and does nothing behind it.
TEST_F(GameAreaInputTest, AClickPressedWhileTheGameWasHeldDoesNothingOnceItLetsGo)
{
    for (bool GameStepRecorder::*hold : {&GameStepRecorder::clockStopped, &GameStepRecorder::dialogVisible}) {
        m_managers.mapObjects = {{4, Around(50, 60), -1}};
        m_area->SetMousePosition(50, 60);
        m_managers.*hold = true;
        Step();
        m_managers.hero.clear();
        // The press comes while the hold is on, the release after it has ended. The time of the
        // press decides: with no accepted press, the release must neither use the object nor
        // release a skill.
        m_area->OnLeftPress(50, 60);
        // The release of the same click closes what held the game.
        m_managers.*hold = false;
        m_area->OnLeftRelease(50, 60);
        Step();
        // The message reads the first command, which is there when the check fails. GoogleTest
        // evaluates the message only in that case, so front() is not called on an empty list.
        EXPECT_TRUE(m_managers.hero.empty()) << m_managers.hero.front();
        // The next click acts.
        m_area->OnLeftPress(50, 60);
        Step();
        EXPECT_EQ(m_managers.hero, (Calls{"bind left", "charge", "use object 4"}));
        m_area->OnLeftRelease(50, 60);
        Step();
    }
}

TEST_F(GameAreaInputTest, AClickOnADropItemWalksUpToIt)
{
    m_managers.dropItems = {{9, Around(50, 60), -1}};
    m_area->SetMousePosition(50, 60);
    // Puts the item under the pointer before the press, so the click finds it by hover.
    Step();
    m_area->OnLeftPress(50, 60);
    Step();
    EXPECT_EQ(m_managers.hero, (Calls{"bind left", "charge", "approach 9"}));
    EXPECT_EQ(m_area->GetMarkerPosition(), VyLib::IntPos(-1, -1));
}

TEST_F(GameAreaInputTest, AClickOrAReleaseOnAMapObjectWalksUpToUseIt)
{
    m_managers.mapObjects = {{4, Around(50, 60), -1}};
    m_area->SetMousePosition(50, 60);
    Step();
    m_area->OnLeftPress(50, 60);
    Step();
    EXPECT_EQ(m_managers.hero, (Calls{"bind left", "charge", "use object 4"}));
    EXPECT_EQ(m_area->GetMarkerPosition(), VyLib::IntPos(-1, -1)) << "no walk marker";
    m_managers.hero.clear();
    // The release acts inside this call, not in the next step: it releases the charge at the map
    // point and, with the object still under the pointer, sends the hero to it once more.
    m_area->OnLeftRelease(50, 60);
    EXPECT_EQ(m_managers.hero, (Calls{"release -1 at 1050,2060", "use object 4"}));
}

TEST_F(GameAreaInputTest, AHeldButtonWalksTowardTheCursorFirstAfter550MsThenEvery50Ms)
{
    m_area->SetMousePosition(100, 100);
    m_area->OnLeftPress(100, 100);
    Step();
    const int32_t pressed = m_graphics.GetGameTime();
    ASSERT_EQ(Count("walk 100,100"), 1u);
    std::vector<int32_t> repeats;
    // 14 frames of 50 ms make 700 ms. The first ten bring nothing; the frames at 550, 600, 650 and
    // 700 ms each bring a walk. The pointer moves one pixel per frame, so the last walk, to x 113,
    // shows that the target is read anew and not kept from the press.
    for (int i = 0; i < 14; ++i) {
        m_area->SetMousePosition(100 + i, 100);
        const size_t before = m_managers.hero.size();
        Frame();
        if (m_managers.hero.size() > before) repeats.push_back(m_graphics.GetGameTime() - pressed);
    }
    EXPECT_EQ(repeats, (std::vector<int32_t>{550, 600, 650, 700}));
    EXPECT_EQ(m_managers.hero.back(), "walk 113,100") << "toward where the cursor is now";

    // Over a role nothing is issued; over a drop item the hero walks up to it.
    m_managers.roles = {{4, Around(113, 100), 10, 0, 0, false}};
    m_managers.hero.clear();
    Frame();
    EXPECT_TRUE(m_managers.hero.empty());
    m_managers.roles.clear();
    m_managers.dropItems = {{3, Around(113, 100), -1}};
    Frame();
    EXPECT_EQ(m_managers.hero, (Calls{"approach 3"}));

    // Released: no more walks.
    m_area->OnLeftRelease(113, 100);
    m_managers.hero.clear();
    // 1000 ms, well past the 550 ms after which a button still held would have started to walk
    // again.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(m_managers.hero.empty());
}

TEST_F(GameAreaInputTest, PressAndReleaseWithinOneFrameLeaveNoButtonHeld)
{
    m_area->SetMousePosition(40, 50);
    m_area->OnLeftPress(40, 50);
    // The release comes before any step has handled the press, so it has to wait: the step runs
    // the click first and the release after it. The other way round, the hero would begin a charge
    // that nothing ends.
    m_area->OnLeftRelease(40, 50);
    Step();
    EXPECT_EQ(m_managers.hero, (Calls{"bind left", "charge", "walk 40,50", "release -1 at 1040,2050"}));
    EXPECT_FALSE(m_area->IsMouseHeld());
    m_managers.hero.clear();
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(m_managers.hero.empty()) << "no held-button walks";
}

// A foe held on moves away from under the pointer (the alpha wolf circles
// the hero): the release still aims at it; a foe under the pointer at the
// release wins, and a press beside every foe aims at none.
TEST_F(GameAreaInputTest, AChargeHeldOnAFoeThatMovedAwayIsReleasedAtThatFoe)
{
    m_managers.roles = {{7, Around(40, 50), 10, 0, 0, false}};
    m_area->SetMousePosition(40, 50);
    Step();
    m_area->OnLeftPress(40, 50);
    Step();
    // The foe leaves and the pointer stays. The release goes to foe 7, remembered from the press,
    // while the point in the command is still that of the pointer.
    m_managers.roles = {{7, Around(300, 50), 10, 0, 0, false}};
    Step();
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(m_managers.hero, (Calls{"release 7 at 1040,2050"}));

    m_area->OnLeftPress(40, 50);
    Step();
    m_managers.roles = {{7, Around(300, 50), 10, 0, 0, false}, {8, Around(40, 50), 10, 0, 0, false}};
    Step();
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(m_managers.hero, (Calls{"release 8 at 1040,2050"})) << "the foe under the pointer";

    // Now the press lands on empty ground, with foe 7 off to the side. The foe remembered from the
    // earlier presses must be forgotten, so the release names -1.
    m_managers.roles = {{7, Around(300, 50), 10, 0, 0, false}};
    Step();
    m_area->OnLeftPress(40, 50);
    Step();
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(m_managers.hero, (Calls{"release -1 at 1040,2050"})) << "pressed beside every foe";
}

// A press on a foe strikes the foe: the foe that steps off the pointer (or
// falls) before the release leaves the save statue or an item behind it
// under the pointer, and the release takes up neither; a press on the
// statue itself still walks to it.
TEST_F(GameAreaInputTest, AReleaseAfterAPressOnAFoeTakesUpNothingThatStoodBehindIt)
{
    m_managers.mapObjects = {{3, Around(40, 50), -1}};
    // Runs twice, with the statue alone and with an item lying over it, as items and objects are
    // taken up in separate ways and both must be held back after a press on a foe.
    for (const bool item : {false, true}) {
        m_managers.dropItems.clear();
        if (item) m_managers.dropItems = {{2, Around(40, 50), -1}};
        m_managers.roles = {{7, Around(40, 50), 10, 0, 0, false}};
        m_area->SetMousePosition(40, 50);
        Step();
        m_area->OnLeftPress(40, 50);
        Step();
        m_managers.roles = {{7, Around(300, 50), 10, 0, 0, false}};
        Step();
        m_managers.hero.clear();
        m_area->OnLeftRelease(40, 50);
        EXPECT_EQ(m_managers.hero, (Calls{"release 7 at 1040,2050"})) << (item ? "the item" : "the statue");
    }
    // The counter-check: without the item and with the foe still away, the press itself lands on
    // the statue, and its release is free to use it.
    m_managers.dropItems.clear();
    m_area->OnLeftPress(40, 50);
    Step();
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(m_managers.hero, (Calls{"release -1 at 1040,2050", "use object 3"})) << "pressed on the statue";
}

// A foe whose head is drawn past its body over the save statue: a click,
// a press held there and its release all go to the foe, and nothing walks
// to the statue behind.
TEST_F(GameAreaInputTest, AClickAndAHoldOnAFoesHeadOverTheStatueStrikeTheFoeAndUseNothingBehind)
{
    m_managers.mapObjects = {{3, Around(40, 50), -1}};
    // The body is far off at (300, 50); only the second drawn part lies under the pointer. Hover,
    // click, hold and release must all take the foe from that part.
    m_managers.roles = {{7, Around(300, 50), 10, 0, 0, false, {Around(300, 60), Around(40, 50)}}};
    m_area->SetMousePosition(40, 50);
    Step();
    EXPECT_EQ(m_area->GetCursor(), 12) << "the attack cursor";
    m_area->OnLeftPress(40, 50);
    Step();
    EXPECT_EQ(m_managers.hero, (Calls{"bind left", "charge", "target 7"}));
    // 1500 ms, long enough for the held-button walks to have started if the head did not count as
    // the foe.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Count("use object 3"), 0u) << "the hold walks nowhere";
    EXPECT_EQ(Count("walk 40,50"), 0u);
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(m_managers.hero, (Calls{"release 7 at 1040,2050"}));
}

// A notice that stops the game during a hold lets the button go without a
// release: the hero keeps what he charged (a full charge whole), and the
// release that comes once the notice is put away still aims at the foe the
// button was pressed on.
TEST_F(GameAreaInputTest, ANoticeThatStopsTheGameDuringAHoldKeepsTheChargeForTheReleaseAfterIt)
{
    m_managers.roles = {{7, Around(40, 50), 10, 0, 0, false}};
    m_area->SetMousePosition(40, 50);
    Step();
    m_area->OnLeftPress(40, 50);
    Step();
    m_managers.hero.clear();
    m_managers.clockStopped = true;
    // The step that finds the clock stopped lets the button go by itself. It sends "stop charge"
    // and no release, so the skill is not fired into the notice and what was charged is kept.
    Step();
    EXPECT_TRUE(m_area->IsInputBlocked());
    EXPECT_FALSE(m_area->IsMouseHeld());
    EXPECT_EQ(m_managers.hero, (Calls{"stop charge"})) << "not reset";
    m_managers.clockStopped = false;
    m_managers.roles = {{7, Around(300, 50), 10, 0, 0, false}};
    Step();
    ASSERT_FALSE(m_area->IsInputBlocked());
    m_managers.hero.clear();
    // The button no longer counts as held, yet this release still acts and aims at foe 7, although
    // the foe has moved away. The foe remembered from the press has to outlive the notice.
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(m_managers.hero, (Calls{"release 7 at 1040,2050"}));
}

TEST_F(GameAreaInputTest, TheReleaseStepLetsGoAndReleasesTheChargedSkillAtThePoint)
{
    m_area->SetMousePosition(40, 50);
    m_area->OnLeftPress(40, 50);
    Step();
    m_managers.hero.clear();
    // Pressed with the left button and released with the right: either release lets go of the one
    // held state.
    m_area->OnRightRelease(40, 50);
    EXPECT_FALSE(m_area->IsMouseHeld());
    EXPECT_EQ(m_managers.hero, (Calls{"release -1 at 1040,2050"}));

    // Over a role the release aims at it; over a drop item the hero walks up to it.
    m_managers.roles = {{6, Around(40, 50), 10, 0, 0, false}};
    Step();
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(m_managers.hero, (Calls{"release 6 at 1040,2050"}));
    m_managers.roles.clear();
    m_managers.dropItems = {{2, Around(40, 50), -1}};
    Step();
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(m_managers.hero, (Calls{"release -1 at 1040,2050", "approach 2"}));

    // While input is blocked a release does nothing, not even let go.
    m_area->SetMouseHeld(true);
    m_area->SetInputBlocked(true);
    // Set again after the block, so the check does not depend on whether blocking input lets the
    // button go. The release must then leave it held.
    m_area->SetMouseHeld(true);
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_TRUE(m_area->IsMouseHeld());
    EXPECT_TRUE(m_managers.hero.empty());
    m_area->SetInputBlocked(false);

    // A drag from elsewhere goes back where it came from; nothing is released.
    CDragDropManager drag(0);
    int32_t back = -1;
    // Source 3 is neither the bag (1) nor the equipment (2), so letting go over the map gives the
    // drag back through its callback, and no charged skill may be released with it.
    ASSERT_TRUE(drag.BeginDrag(4, 3, nullptr, nullptr, [&](int32_t v) { back = v; }));
    m_managers.hero.clear();
    m_area->OnLeftRelease(40, 50);
    EXPECT_EQ(back, 4);
    EXPECT_TRUE(m_managers.hero.empty());
}

TEST_F(GameAreaInputTest, BagAndEquipmentItemsDraggedOntoTheMapLie50PixelsFromTheHeroTowardThePoint)
{
    CDragDropManager drag(0);
    struct Case {
        const char* what;
        int32_t source, slot;
        VyLib::IntPos release;   // screen; the map point is (x + 1000, y + 2000)
        Calls expected;
    };
    // The hero stands at (500, 400).
    const Case cases[] = {
        {"a bag item dropped east", 1, 7, {-300, -1600}, {"drop item 70 at 550,400"}},
        // Truncated: the cosine of the float angle of north is a hair below 0.
        {"equipment dropped north", 2, 3, {-500, -1700}, {"drop item 30 at 499,350"}},
        {"an empty bag slot refuses", 1, 8, {-300, -1600}, {}},
    };
    // Keyed by source and slot: slot 7 of the bag yields item 70 and slot 3 of the equipment item
    // 30. Bag slot 8 has no entry, so nothing is dropped, but the drag has to end all the same.
    m_managers.droppable = {{{1, 7}, 70}, {{2, 3}, 30}};
    for (const Case& c : cases) {
        ASSERT_TRUE(drag.BeginDrag(c.slot, c.source, nullptr, nullptr, nullptr));
        m_managers.log.clear();
        m_area->OnLeftRelease(c.release.x, c.release.y);
        EXPECT_EQ(m_managers.log, c.expected) << c.what;
        EXPECT_FALSE(drag.IsDragging()) << c.what;
    }
}

TEST_F(GameAreaInputTest, TheClickStepTriesKnockAwayShiftItemRoleHeldComboObjectThenGround)
{
    struct Case {
        const char* what;
        std::function<void(GameStepRecorder&)> setUp;
        bool right;
        Calls hero;
        bool held;
    };
    using R = GameStepRecorder;
    // The order of the attempts shows where two could apply. A knock-away comes before the button
    // is bound and leaves nothing held. Shift comes before the item lying there, and when refused
    // it falls through to the walk. A combo held on comes before the map object.
    const Case cases[] = {
        {"ground", [](R&) {}, false, {"bind left", "charge", "walk 50,60"}, true},
        {"ground, right button", [](R&) {}, true, {"bind right", "charge", "walk 50,60"}, true},
        {"an enemy", [](R& r) { r.roles = {{4, Around(50, 60), 10, 2, kRoleEnemy, false}}; }, false,
         {"bind left", "charge", "target 4"}, true},
        {"a character", [](R& r) { r.roles = {{5, Around(50, 60), 10, 0, kRoleNPC, false}}; }, false,
         {"bind left", "charge", "target 5"}, true},
        {"an item", [](R& r) { r.dropItems = {{9, Around(50, 60), -1}}; }, false,
         {"bind left", "charge", "approach 9"}, true},
        {"a map object", [](R& r) { r.mapObjects = {{7, Around(50, 60), -1}}; }, false,
         {"bind left", "charge", "use object 7"}, true},
        {"a knocked-away enemy: the click is used up, nothing bound, no charge",
         [](R& r) {
             r.roles = {{4, Around(50, 60), 10, 2, kRoleEnemy, false}};
             r.knockAwayHit = true;
         },
         false, {"knock away 4"}, false},
        {"Shift taken",
         [](R& r) {
             r.shift = true;
             r.attackTowardTaken = true;
             r.dropItems = {{9, Around(50, 60), -1}};
         },
         false, {"bind left", "charge", "attack toward 50,60"}, true},
        {"Shift refused falls through", [](R& r) { r.shift = true; }, false,
         {"bind left", "charge", "attack toward 50,60", "walk 50,60"}, true},
        {"a combo held on over the ground",
         [](R& r) {
             r.holdAttackTaken = true;
             r.mapObjects = {{7, Around(50, 60), -1}};
         },
         false, {"bind left", "charge", "hold attack 50,60"}, true},
    };
    for (const Case& c : cases) {
        GameStepRecorder& r = m_managers;
        r.roles.clear();
        r.dropItems.clear();
        r.mapObjects.clear();
        r.shift = r.knockAwayHit = r.attackTowardTaken = r.holdAttackTaken = false;
        c.setUp(r);
        // Lets go of the button held by the case before. The step that follows picks what the new
        // setup has put under the pointer, and the hero's list is cleared only after both.
        m_area->OnLeftRelease(50, 60);
        m_area->SetMousePosition(50, 60);
        Step();
        r.hero.clear();
        if (c.right)
            m_area->OnRightPress(50, 60);
        else
            m_area->OnLeftPress(50, 60);
        const Calls log = Step();
        EXPECT_EQ(r.hero, c.hero) << c.what;
        EXPECT_EQ(m_area->IsMouseHeld(), c.held) << c.what;
        // The script hears of a knock-away only when one hit, so the call must be missing in the
        // other rows.
        const bool counted = std::find(log.begin(), log.end(), "call 400 AddKnockAwayCount") != log.end();
        EXPECT_EQ(counted, r.knockAwayHit) << c.what;
    }
}

TEST_F(GameAreaInputTest, GameKeysActOnlyInPlayAndEscapeSkipsOnlyAStory)
{
    m_area->SetMousePosition(30, 40);
    Step();
    struct Case {
        const char* what;
        uint8_t key;
        bool halted;
        int32_t state;
        Calls hero;
        bool skipped;
    };
    // Keys act at once, without a step. Escape needs both conditions to skip: the row with state 1
    // is halted but no story, and the row in play is not halted. The dash aims at the pointer,
    // (30, 40) on screen and (1030, 2040) on the map, with -1 because no role is hovered.
    const Case cases[] = {
        {"X switches the charged skill", 0x2D, false, 0, {"toggle charge"}, false},
        {"Space dashes toward the pointer", 0x39, false, 0, {"skill 810 on -1 at 1030,2040"}, false},
        {"V starts rage", 0x2F, false, 0, {"rage"}, false},
        {"a key of an empty slot does nothing", 0x02, false, 0, {}, false},
        {"Escape in play", 0x01, false, 0, {}, false},
        {"halted: X does nothing", 0x2D, true, 0, {}, false},
        {"halted outside a story: Escape does nothing", 0x01, true, 1, {}, false},
        {"halted in a story: Escape skips it", 0x01, true, 2, {}, true},
    };
    for (const Case& c : cases) {
        m_managers.halted = c.halted;
        m_managers.playState = c.state;
        m_managers.hero.clear();
        m_managers.log.clear();
        m_area->OnKeyPress(c.key);
        EXPECT_EQ(m_managers.hero, c.hero) << c.what;
        const bool skipped = std::find(m_managers.log.begin(), m_managers.log.end(), "skip story") != m_managers.log.end();
        EXPECT_EQ(skipped, c.skipped) << c.what;
    }
    m_managers.halted = false;
    m_managers.playState = 0;
    m_managers.hasHero = false;
    m_managers.hero.clear();
    m_area->OnKeyPress(0x2F);
    EXPECT_TRUE(m_managers.hero.empty()) << "no hero, no keys";
}

TEST_F(GameAreaInputTest, ShortcutSlotsLieOnTheNumberAndFunctionKeys)
{
    // Slots 0 to 9 lie on key codes 2 to 11 and slots 10 to 19 on 59 to 68. The codes just outside
    // both ranges (1, 12, 58 and 69) must give -1, or the neighbouring keys would use a slot.
    EXPECT_EQ(CGameArea::ShortcutKeyOfSlot(0), 2);
    EXPECT_EQ(CGameArea::ShortcutKeyOfSlot(9), 11);
    EXPECT_EQ(CGameArea::ShortcutKeyOfSlot(10), 59);
    EXPECT_EQ(CGameArea::ShortcutKeyOfSlot(19), 68);
    EXPECT_EQ(CGameArea::ShortcutSlotOfKey(1), -1) << "Escape";
    EXPECT_EQ(CGameArea::ShortcutSlotOfKey(12), -1);
    EXPECT_EQ(CGameArea::ShortcutSlotOfKey(58), -1);
    EXPECT_EQ(CGameArea::ShortcutSlotOfKey(69), -1);
    EXPECT_EQ(m_area->GetShortcutSlot(0x39), nullptr);
    // The argument is the kind of what is to be bound. With all slots empty, kind 3 (skills)
    // starts at the function keys, kind 1 (usable items) at the number keys, and a kind without
    // keys gets 0.
    EXPECT_EQ(m_area->FindFreeShortcutKey(3), 59);
    EXPECT_EQ(m_area->FindFreeShortcutKey(1), 2);
    EXPECT_EQ(m_area->FindFreeShortcutKey(0), 0);
}

TEST_F(GameAreaInputTest, BindHotKeySkillTakesItsFKeyOrTheFirstFreeOneAndF1WhenAllAreTaken)
{
    m_managers.skillLevels = {{2, 3}, {7, 1}};
    m_area->BindHotKeySkill(1, 9);
    EXPECT_FALSE(m_area->ShortcutSlotIsSet(10)) << "a skill the hero does not know";
    // Position n from 1 to 10 means key code 58 + n, so position 3 is key 61, which is slot 12.
    m_area->BindHotKeySkill(3, 2);
    const CGameArea::ShortcutSlot* f3 = m_area->GetShortcutSlot(61);
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(f3->kind, 3);
    EXPECT_EQ(f3->code, 2);
    EXPECT_EQ(f3->text, "skill 2 level 3") << "at the hero's level";
    EXPECT_EQ(f3->icon, 102);
    // Positions 0 and 11 take the first free F key.
    m_area->BindHotKeySkill(0, 7);
    EXPECT_EQ(m_area->GetShortcutSlot(59)->code, 7);
    m_area->BindHotKeySkill(11, 2);
    EXPECT_EQ(m_area->GetShortcutSlot(60)->code, 2);
    // Positions 4 to 10 fill keys 62 to 68. With 59, 60 and 61 from above, all ten function keys
    // are now set.
    for (int32_t position = 4; position <= 10; ++position) m_area->BindHotKeySkill(position, 2);
    // All ten taken: F1 is overwritten.
    m_area->BindHotKeySkill(0, 2);
    EXPECT_EQ(m_area->GetShortcutSlot(59)->code, 2);
    // A slot is overwritten by F1's new skill and cleared when the skill is forgotten.
    m_area->BindHotKeySkill(1, 7);
    EXPECT_EQ(m_area->GetShortcutSlot(59)->code, 7);
    m_managers.skillLevels.erase(7);
    // The step finds that skill 7 is no longer known and clears its slot, number 10. Slot 11 holds
    // skill 2, which the hero still has, and stays.
    Step();
    EXPECT_FALSE(m_area->ShortcutSlotIsSet(10));
    EXPECT_TRUE(m_area->ShortcutSlotIsSet(11));
}

TEST_F(GameAreaInputTest, BindHotKeyBackpackSlotBindsUsableItemsAndEquipmentOnTheNumberKeys)
{
    // Bag slot number, then item code and type: type 1 is usable, 2 is equipment, and 0 is neither
    // and cannot be bound.
    m_managers.bagSlots = {{0, {501, 1}}, {1, {701, 2}}, {2, {801, 0}}};
    m_managers.itemCounts = {{501, 2}};
    // The first argument is the position and the second the bag slot. Position 2 is key 3, which
    // is slot 1. Position 0 asks for the first free key and gets key 2, slot 0. Position 5 would
    // be slot 4, which must stay empty for both refused calls.
    m_area->BindHotKeyBackpackSlot(2, 0);
    ASSERT_TRUE(m_area->ShortcutSlotIsSet(1));
    EXPECT_EQ(m_area->GetShortcutSlot(3)->kind, 1);
    EXPECT_EQ(m_area->GetShortcutSlot(3)->text, "item 501");
    m_area->BindHotKeyBackpackSlot(0, 1);
    EXPECT_EQ(m_area->GetShortcutSlot(2)->kind, 2) << "the first free number key";
    m_area->BindHotKeyBackpackSlot(5, 2);
    EXPECT_FALSE(m_area->ShortcutSlotIsSet(4)) << "neither usable nor equipment";
    m_area->BindHotKeyBackpackSlot(5, 9);
    EXPECT_FALSE(m_area->ShortcutSlotIsSet(4)) << "an empty bag slot";
}

TEST_F(GameAreaInputTest, UsingASlotRefusesWithItsSoundOnCooldownAndClearsWhatIsUsedUp)
{
    m_managers.skillLevels = {{2, 1}};
    m_managers.itemCounts = {{501, 1}};
    m_managers.soulCounts = {{40, 1}};
    m_managers.bagSlots = {{0, {501, 1}}, {3, {701, 2}}};
    // The arguments are key, code and kind: 3 a skill, 1 a usable item, 4 a soul and 2 a piece of
    // equipment. The four kinds are used up, refused and sounded in different ways.
    m_area->BindShortcut(59, 2, 3);
    m_area->BindShortcut(2, 501, 1);
    m_area->BindShortcut(3, 40, 4);
    m_area->BindShortcut(4, 701, 2);
    m_area->SetMousePosition(30, 40);
    m_managers.roles = {{6, Around(30, 40), 10, 2, kRoleEnemy, false}};
    Step();
    m_managers.hero.clear();

    // The skill at the hovered enemy.
    EXPECT_TRUE(m_area->UseShortcutKey(59));
    EXPECT_EQ(m_managers.hero, (Calls{"skill 2 on 6 at 1030,2040"}));
    // On cooldown: refused with the slot kind's sound, kept.
    m_managers.cooldowns = {{2, 2500}, {501, 300}};
    // The slots read their cooldowns during a step, so it has to run before the refusals are
    // tried, and again further down once the cooldowns have been cleared.
    Step();
    EXPECT_EQ(m_area->GetShortcutSlot(59)->remaining, 2500);
    EXPECT_EQ(m_area->GetShortcutSlot(59)->total, 4000);
    m_managers.hero.clear();
    EXPECT_FALSE(m_area->UseShortcutKey(59));
    EXPECT_FALSE(m_area->UseShortcutKey(2));
    EXPECT_TRUE(m_managers.hero.empty());
    // In the order of use: the skill slot refuses with 3048 and the item slot with 3034. Neither
    // refusal sends the hero a command or clears the slot.
    EXPECT_EQ(m_managers.sounds, (std::vector<int32_t>{3048, 3034}));
    EXPECT_TRUE(m_area->ShortcutSlotIsSet(10));
    // Ready again: the last potion clears its slot; a refused skill sounds.
    m_managers.cooldowns.clear();
    Step();
    m_managers.sounds.clear();
    // The skill is off cooldown now but is turned down when tried, and sounds the same 3048. The
    // potion after it succeeds silently, so that one sound is all there is.
    m_managers.skillUsable = false;
    EXPECT_FALSE(m_area->UseShortcutKey(59));
    EXPECT_TRUE(m_area->UseShortcutKey(2));
    EXPECT_FALSE(m_area->ShortcutSlotIsSet(0)) << "the last potion";
    EXPECT_EQ(m_managers.sounds, (std::vector<int32_t>{3048}));
    // With Shift and a partner the item goes to the partner.
    m_managers.itemCounts[501] = 3;
    m_area->BindShortcut(2, 501, 1);
    // Shift is held but no partner is there, so the hero uses the item himself.
    m_managers.shift = true;
    m_managers.hero.clear();
    m_area->UseShortcutKey(2);
    EXPECT_EQ(m_managers.hero, (Calls{"use item 501"})) << "no partner in the field";
    m_managers.shift = false;
    // The last soul clears its slot; equipment is put on with its sound.
    m_managers.sounds.clear();
    EXPECT_TRUE(m_area->UseShortcutKey(3));
    EXPECT_FALSE(m_area->ShortcutSlotIsSet(1));
    EXPECT_TRUE(m_area->UseShortcutKey(4));
    EXPECT_EQ(m_managers.sounds, (std::vector<int32_t>{3020}));
    // The number keys use their slots through the game keys.
    m_managers.hero.clear();
    m_area->OnKeyPress(59);
    // The skill still counts as unusable here. The attempt is recorded all the same, so this shows
    // that the key reaches its slot, not that the skill succeeds.
    EXPECT_EQ(m_managers.hero, (Calls{"skill 2 on 6 at 1030,2040"}));
}

TEST_F(GameAreaTest, TheGameSubscribesToTheNineHeroEventsAndTurnsThemIntoNoticesAndScriptCalls)
{
    m_area->LoadData();
    struct Case {
        size_t list;
        VyEventArg arg;
        Calls expected;
    };
    auto arg = [](int32_t a, int32_t b, int32_t c) {
        VyEventArg e;
        e.param = a;
        e.param2 = b;
        e.param3 = c;
        return e;
    };
    int32_t prescriptions = 0, stacks = 0, books = 0;
    // Counts the events that the area passes on to its own handler lists. Lists 7 and 8 leave
    // nothing in the log, so the counters are the only sign that they were heard.
    struct Counter {
        int32_t* n;
        void Count(VyEventArg*) { ++*n; }
    } p{&prescriptions}, st{&stacks}, b{&books};
    AddEventHandler(m_area->prescriptionHandlers, &p, &Counter::Count);
    AddEventHandler(m_area->stackedItemHandlers, &st, &Counter::Count);
    AddEventHandler(m_area->equipSkillHandlers, &b, &Counter::Count);
    // Each row names one of the hero's event lists and fires it directly. List 5, talking to a
    // character, is missing because it has rules of its own, tested below. For a soul the third
    // number decides about the notice: with 1 or 2 it is shown, with 3 it is not, while mission
    // and script hear of all three.
    const Case cases[] = {
        {0, arg(12, 1, 0), {"call 400 GetPrescription 12"}},
        {1, arg(40, 1, 1), {"icon message soul 40 icon 140 sound 3094", "mission 8 40", "call 400 GetSoul 40"}},
        {1, arg(40, 2, 2), {"icon message soul 40 icon 140 sound 3094", "mission 8 40", "call 400 GetSoul 40"}},
        // A soul the hero held already: no notice.
        {1, arg(40, 1, 3), {"mission 8 40", "call 400 GetSoul 40"}},
        {2, arg(3002, 17, 1), {"mission 1 3002", "call 400 GetItem 3002 1"}},
        {3, arg(4, 1, 0), {"mission 3 4", "call 400 LevelUp 4 1"}},
        {4, arg(2, 3, 0), {"mission 2 2"}},
        {6, arg(101, 55, -1), {"call 400 KillEnemy 101 -1", "mission 0 101"}},
        {7, arg(0, 0, 0), {}},
        {8, arg(9, 1, 0), {}},
    };
    for (const Case& c : cases) {
        m_managers.log.clear();
        VyEventArg e = c.arg;
        m_managers.heroEvents[c.list].Fire(&e);
        EXPECT_EQ(m_managers.log, c.expected) << "list " << c.list;
    }
    EXPECT_EQ(prescriptions, 1);
    EXPECT_EQ(stacks, 1);
    EXPECT_EQ(books, 1);
    // The counters are locals of this test, so they are taken off the lists before they go.
    m_area->prescriptionHandlers.Remove(&p, &Counter::Count);
    m_area->stackedItemHandlers.Remove(&st, &Counter::Count);
    m_area->equipSkillHandlers.Remove(&b, &Counter::Count);
    // Technicals of the hero reach the game area.
    ASSERT_TRUE(m_managers.technicalHook);
    m_managers.log.clear();
    m_managers.technicalHook(800);
    EXPECT_EQ(m_managers.log.front(), "call 0 StartTechnical 800 8000 8001 8002 8003 8004");
    // The game gone, the hero's lists hold none of its handlers.
    m_area.reset();
    for (auto& list : m_managers.heroEvents) EXPECT_EQ(list.Size(), 0u);
    EXPECT_FALSE(m_managers.technicalHook);
}

TEST_F(GameAreaTest, TalkingToACharacterWaitsForTheRunningDialogAndIsGuardedForOneSecond)
{
    m_area->LoadData();
    // Fires list 5, the talk event, with the character's code. The talks below depend on the time
    // since the last one, so the order of the calls and the Advance steps between them matter.
    auto talk = [this](int32_t code) {
        VyEventArg e;
        e.param = code;
        m_managers.heroEvents[5].Fire(&e);
    };
    const Calls talked301{"call 1 OnTalkToNPC 301", "mission 4 301", "call 400 TalkToNpc 301", "temp AI -1 for 301"};
    m_managers.log.clear();
    talk(301);
    EXPECT_EQ(m_managers.log, talked301);
    // The same character within 1000 ms: nothing; another one at once.
    Advance(500);
    m_managers.log.clear();
    talk(301);
    EXPECT_TRUE(m_managers.log.empty());
    talk(302);
    EXPECT_EQ(m_managers.log.size(), 4u);
    m_managers.log.clear();
    talk(302);
    EXPECT_TRUE(m_managers.log.empty()) << "twice at once: the scripts hear of it once";
    Advance(1100);
    talk(302);
    EXPECT_EQ(m_managers.log.size(), 4u) << "more than 1000 ms after";
    // While a dialog runs the talk waits for its end.
    Advance(1100);
    m_managers.dialogOver = false;
    m_managers.log.clear();
    talk(301);
    EXPECT_TRUE(m_managers.log.empty());
    ASSERT_EQ(m_managers.dialogEndActions.size(), 1u);
    // Runs the stored action by hand, as the dialog's end would. The talk then makes the same four
    // calls as a direct one.
    m_managers.dialogEndActions[0]();
    EXPECT_EQ(m_managers.log, talked301);
    // An action left behind by a game that ended does nothing.
    talk(302);
    ASSERT_EQ(m_managers.dialogEndActions.size(), 2u);
    m_area.reset();
    m_managers.log.clear();
    m_managers.dialogEndActions[1]();
    EXPECT_TRUE(m_managers.log.empty());
}

} // namespace

namespace {

TEST_F(GameAreaTest, RageStartsOnceUntilItEndsAndLeavingBattleCancelsItOnlyWhileTheHeroRages)
{
    m_area->LoadData();
    // Moves the clock off 0, because a rage start time of 0 means that no rage is running.
    Advance(1000);
    m_managers.log.clear();
    m_area->OnRage(true);
    EXPECT_EQ(m_managers.log, (Calls{"call 0 StartRage 60", "clock paused", "rage show starts"}));
    const uint32_t first = m_area->GetRageStartTime();
    EXPECT_NE(first, 0u);
    Advance(500);
    m_managers.log.clear();
    m_area->OnRage(true);
    EXPECT_TRUE(m_managers.log.empty()) << "a second start only renews the time";
    EXPECT_GT(m_area->GetRageStartTime(), first);
    // Ending a running rage also stops a walking hero and sets the start time to 0. The second end
    // finds that 0 and leaves out the stop.
    m_area->OnRage(false);
    EXPECT_EQ(m_managers.log, (Calls{"hero ends rage", "hero stops if moving"}));
    EXPECT_EQ(m_area->GetRageStartTime(), 0u);
    m_managers.log.clear();
    m_area->OnRage(false);
    EXPECT_EQ(m_managers.log, Calls{"hero ends rage"}) << "no rage ran: the hero keeps walking";

    CGameStateController* controller = GetGameStateController();
    ASSERT_NE(controller, nullptr);
    const Calls cancel{"rage show ends", "end role flash 0", "buff 0 1 7 9 12 59 0"};
    struct Case {
        bool raging;
        int32_t state;
        bool cancels;
    };
    // The rage is cancelled only if the hero is raging and the new state is not battle, state 1.
    // So states 0 and 3 cancel it while he rages, and state 0 does not once he has stopped.
    for (const Case& c : {Case{true, 0, true}, Case{true, 1, false}, Case{false, 0, false}, Case{true, 3, true}}) {
        m_managers.heroRaging = c.raging;
        m_managers.log.clear();
        controller->SetState(c.state);
        // Finding the run at the very start means that the rage is cancelled before the rest of
        // the state change, such as the camera and the script call, is carried out.
        const bool cancelled = std::search(m_managers.log.begin(), m_managers.log.end(), cancel.begin(),
                                           cancel.end()) == m_managers.log.begin();
        EXPECT_EQ(cancelled, c.cancels) << c.raging << " " << c.state;
    }
}

TEST_F(GameAreaTest, TechnicalsPassTheirSkillNumbersAndTheFrontOneEndsWithAMonsterRecord)
{
    // Naming the same target twice starts it once. Going from 800 to 801 ends the front technical,
    // with a monster record, before the new one starts. The target -1 ends 801 as the back one,
    // without a record, and starts nothing.
    m_area->OnTechnicalTarget(800);
    EXPECT_EQ(m_managers.log, Calls{"call 0 StartTechnical 800 8000 8001 8002 8003 8004"});
    m_managers.log.clear();
    m_area->OnTechnicalTarget(800);
    EXPECT_TRUE(m_managers.log.empty());
    m_area->OnTechnicalTarget(801);
    EXPECT_EQ(m_managers.log, (Calls{"call 0 EndTechnical 800 8000 8001 8002 8003 8004", "call 400 EndFrontTechnical",
                                     "monster record", "call 0 StartTechnical 801 8010 8011 8012 8013 8014"}));
    m_managers.log.clear();
    m_area->OnTechnicalTarget(-1);
    EXPECT_EQ(m_managers.log,
              (Calls{"call 0 EndTechnical 801 8010 8011 8012 8013 8014", "call 400 EndBackTechnical"}));
}

TEST_F(GameAreaTest, BlockedConnectionShowsTheMostSpecificLockDialog)
{
    // The arguments are connection, destination map and dialog, and -1 in the first two fits any.
    // The entry for both beats the one for the connection, which beats the one for the
    // destination, which beats the general one. For connection 4 the dialog -1 means silence: it
    // hides dialog 901, although destination 7 has one.
    m_area->SetLockMapDialog(-1, -1, 900);
    m_area->SetLockMapDialog(-1, 7, 901);
    m_area->SetLockMapDialog(3, -1, 902);
    m_area->SetLockMapDialog(3, 7, 903);
    m_area->SetLockMapDialog(4, -1, -1);   // silenced
    struct Case {
        int32_t connection, destination;
        Calls expected;
    };
    const Case cases[] = {
        {3, 7, {"dialog 903"}}, {3, 8, {"dialog 902"}}, {5, 7, {"dialog 901"}},
        {5, -1, {"dialog 900"}}, {4, 7, {}},
    };
    for (const Case& c : cases) {
        m_managers.log.clear();
        VyEventArg arg;
        arg.param2 = c.connection;
        arg.param3 = c.destination;
        m_area->OnBlockedConnection(&arg);
        EXPECT_EQ(m_managers.log, c.expected) << c.connection << " " << c.destination;
    }
}

TEST_F(GameAreaTest, ReenteringTheCurrentMapKeepsOneLockDialogHandlerThatGoesWithTheGame)
{
    // The map manager keeps the map when the current one is asked for again.
    auto map = MapTest::MapFromArt(MapTest::OpenArt(300, 200));
    m_managers.map = map.get();
    m_area->SetLockMapDialog(-1, -1, 900);
    // Both changes enter the same map object, so its blocked-connection event is met twice. If the
    // area added its handler each time, the one event fired below would show dialog 900 twice.
    for (int change = 0; change < 2; ++change) {
        m_area->RequestMapChange(5);
        m_area->SetMapReady();
        Step();
    }
    m_managers.log.clear();
    VyEventArg arg;
    arg.param2 = 3;
    arg.param3 = -1;
    map->BlockedConnectionEvent().Fire(&arg);
    EXPECT_EQ(m_managers.log, Calls{"dialog 900"});
    m_area.reset();
    EXPECT_TRUE(map->BlockedConnectionEvent().Empty()) << "a map that outlives the game forgets it";
    m_managers.map = nullptr;
}

} // namespace
