// The running game under an X server (run with DISPLAY set, e.g. under
// xvfb-run, and ALSOFT_DRIVERS=null), on the sample data root, through the
// program's own path: the application object is built and started as the
// program does, the intro is clicked away, "Start" and then the normal
// difficulty are clicked on the title, the loading screen builds the game
// and the global script's game start takes it to the village.
//
// BM_NewGameToFirstVillageFrame: from the click on the difficulty to the end
// of the first frame that draws the village (the loading screen's load, the
// map-switch screen and the map change included); every iteration starts a
// fresh application, so each one is a first game after start-up.
//
// BM_VillageFrame_600Frames: once the village has run for two seconds, 600
// whole frames of the application (tick with the game's frame, drawing,
// rendering and the buffer swap), the mouse resting over the middle of the
// map. The frame times' median and 99th percentile are counters, the rate
// is frames per second; "roles" and "scene_objects" say what the village
// held, since whatever the game places there is what is measured.
//
// BM_VillageWalkFrame_600Frames: the same frames while the hero walks back
// and forth across the village (see below).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ois/OISMouse.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/FrameTiming.h"
#include "game/flow/GameArea.h"
#include "game/flow/TitleVyWindow.h"
#include "game/flow/ZOLTApplication.h"
#include "game/flow/ZOLTWindowFactory.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "gui/VyWindowManager.h"
#include "platform/MainWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A front end that never gets as far within this many frames is stuck.
constexpr int kFrameLimit = 2000;

// The application on the sample data root, driven frame by frame.
class Program {
public:
    // Empty when it started; otherwise why not.
    std::string Start()
    {
        // A failure must end the run with a line on stderr, not wait on a dialog.
        setenv("ZOLT_MESSAGEBOX", "stderr", 0);
        // The program runs from the data root's bin/ folder.
        if (chdir(ZOLT_SAMPLE_DATA_ROOT "/bin") != 0) return "no sample data root";
        m_application = std::make_unique<CZOLTApplication>();
        m_application->SetNoLoop(true);
        if (!m_application->Start(false)) return "the application did not start (no display?): " + m_application->GetStartError();
        return std::string();
    }

    // One pass of the program's loop: the window messages that wait, the
    // tick, then the frame (without the loop's 1 ms rest).
    void Frame()
    {
        DispatchMessages();
        m_application->Tick();
        m_application->RenderFrame();
    }

    CVyWindowManager& Windows() const { return *m_application->GetWindowManager(); }
    CTitleVyWindow* Title() const
    {
        return dynamic_cast<CTitleVyWindow*>(Windows().FindScreen(CZOLTWindowFactory::kTitle));
    }

    // The mouse moves to (x, y), as OIS reports it to the window manager.
    void MoveMouse(int32_t x, int32_t y)
    {
        Windows().mouseMoved(OIS::MouseEvent(nullptr, MouseAt(x, y)));
    }
    void Click(int32_t x, int32_t y)
    {
        const OIS::MouseState state = MouseAt(x, y);
        Windows().mouseMoved(OIS::MouseEvent(nullptr, state));
        Windows().mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        Windows().mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    }

    // Clicks the intro away, then waits for the main menu's buttons to
    // have faded in. False when the menu never came.
    bool ToMainMenu()
    {
        for (int i = 0; i < kFrameLimit; ++i) {
            CTitleVyWindow* title = Title();
            if (!title) return false;
            if (title->GetState() == CTitleVyWindow::kMenu) return WaitForButton("StartGame");
            // A click stops the movie that plays; the next opens the menu.
            Click(500, 300);
            Frame();
        }
        return false;
    }

    // Clicks "Start" and waits for the difficulty buttons.
    bool ToDifficultyChoice() { return ClickButton("StartGame") && WaitForButton("NormalBtn"); }

    // Clicks a button of the title where it is drawn.
    bool ClickButton(const char* name)
    {
        CTitleVyWindow* title = Title();
        const CVyWindow* button = title ? title->FindChild(name) : nullptr;
        if (!button) return false;
        const VyLib::IntRect r = button->GetAbsRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return true;
    }

    // True after the tick of a frame once a map is current and no map
    // change waits: that frame draws the map.
    static bool MapIsCurrent()
    {
        const CGameArea* area = GetGameArea();
        const CMapManager* maps = GetMapManager();
        return area && maps && maps->GetCurrentMap() && !area->IsMapChangePending();
    }
    // The current map's name in the map list ("village" for the first map of a new game).
    static std::string CurrentMapName()
    {
        const CMapManager* maps = GetMapManager();
        MapListRow row;
        return maps && GetMapHost().GetMapListRow(maps->GetCurrentMapId(), row) ? row.mapName : std::string();
    }

    // Runs frames up to and including the first that draws a map; their
    // number, or 0 when none came.
    int RunToFirstMapFrame()
    {
        for (int i = 1; i <= kFrameLimit; ++i) {
            DispatchMessages();
            m_application->Tick();
            const bool map = MapIsCurrent();
            m_application->RenderFrame();
            if (map) return i;
        }
        return 0;
    }

    void Stop() { m_application.reset(); }

private:
    void DispatchMessages()
    {
        if (Sys::CMainWindow* window = m_application->GetMainWindow(); window && window->HasPendingMessages())
            window->DispatchMessages();
    }
    static OIS::MouseState MouseAt(int32_t x, int32_t y)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        return state;
    }

    // Frames until the button is shown and has faded in whole.
    bool WaitForButton(const char* name)
    {
        for (int i = 0; i < kFrameLimit; ++i) {
            CTitleVyWindow* title = Title();
            const CVyWindow* button = title ? title->FindChild(name) : nullptr;
            if (button && button->IsVisible() && button->GetAlpha() == 255) return true;
            Frame();
        }
        return false;
    }

    std::unique_ptr<CZOLTApplication> m_application;
};

// Starts the program and brings it to the difficulty choice; an error text
// when it did not get there.
std::string StartToDifficultyChoice(Program& program)
{
    std::string error = program.Start();
    if (!error.empty()) return error;
    if (!program.ToMainMenu()) return "the title's main menu did not come";
    if (!program.ToDifficultyChoice()) return "the difficulty choice did not come";
    return std::string();
}

void BM_NewGameToFirstVillageFrame(benchmark::State& state)
{
    for (auto _ : state) {
        // Only the span from the click on is timed (manual time).
        Program program;
        const std::string error = StartToDifficultyChoice(program);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        const Clock::time_point start = Clock::now();
        if (!program.ClickButton("NormalBtn")) {
            state.SkipWithError("no normal difficulty button");
            break;
        }
        const int frames = program.RunToFirstMapFrame();
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (frames == 0) {
            state.SkipWithError("the new game never drew its first map");
            break;
        }
        if (Program::CurrentMapName() != "village") {
            state.SkipWithError("the new game did not start in the village");
            break;
        }
        // Frames from the click to the village's first, the loading screen's included.
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_NewGameToFirstVillageFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Starts a new game on the normal difficulty and lets the village settle
// (tiles streamed in, roles placed and walking) for two seconds, the mouse
// resting over the middle of the map; an error text when it did not get there.
std::string StartInVillage(Program& program)
{
    std::string error = StartToDifficultyChoice(program);
    if (error.empty() && !program.ClickButton("NormalBtn")) error = "no normal difficulty button";
    if (error.empty() && program.RunToFirstMapFrame() == 0) error = "the new game never drew its first map";
    if (error.empty() && Program::CurrentMapName() != "village") error = "the new game did not start in the village";
    if (!error.empty()) return error;
    program.MoveMouse(512, 384);
    const Clock::time_point settle = Clock::now();
    while (Seconds(Clock::now() - settle) < 2.0) program.Frame();
    return std::string();
}

// What the village held while it was timed.
void CountVillage(benchmark::State& state)
{
    state.counters["roles"] = GetRoleManager() ? static_cast<double>(GetRoleManager()->GetRoles().size()) : 0.0;
    // The objects on the layer lists: the decorations near the view and every registered object.
    size_t listed = 0;
    if (const CSceneObjManager* objects = GetSceneObjManager())
        for (const auto& layer : objects->GetLayers()) listed += layer.second.size();
    state.counters["scene_objects"] = static_cast<double>(listed);
}

void BM_VillageFrame_600Frames(benchmark::State& state)
{
    Program program;
    const std::string error = StartInVillage(program);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    BenchSupport::TimeFrames(state, 600, [&] { program.Frame(); });
    if (!Program::MapIsCurrent() || Program::CurrentMapName() != "village") {
        state.SkipWithError("the game left the village while it was timed");
        return;
    }
    CountVillage(state);
    program.Stop();
}
BENCHMARK(BM_VillageFrame_600Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// BM_VillageWalkFrame_600Frames: as above, but the hero walks: every 100
// frames a click sends him to the left or the right edge of the view, so
// the camera follows and the map scrolls, streams its tiles and rebuilds
// its visible objects while the frames are timed. "view_moves" counts the
// timed frames in which the view's centre moved.
void BM_VillageWalkFrame_600Frames(benchmark::State& state)
{
    Program program;
    const std::string error = StartInVillage(program);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    int frame = 0;
    int viewMoves = 0;
    VyLib::IntPos centre(-1, -1);
    BenchSupport::TimeFrames(state, 600, [&] {
        if (frame % 100 == 0) program.Click(frame % 200 == 0 ? 80 : 944, 384);
        ++frame;
        program.Frame();
        const CMapManager* maps = GetMapManager();
        const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
        if (map && map->GetMapPoint() != centre) {
            viewMoves += centre != VyLib::IntPos(-1, -1);
            centre = map->GetMapPoint();
        }
    });
    if (!Program::MapIsCurrent() || Program::CurrentMapName() != "village") {
        state.SkipWithError("the game left the village while it was timed");
        return;
    }
    if (viewMoves == 0) {
        state.SkipWithError("the hero's walk never moved the view");
        return;
    }
    state.counters["view_moves"] = viewMoves;
    CountVillage(state);
    program.Stop();
}
BENCHMARK(BM_VillageWalkFrame_600Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
