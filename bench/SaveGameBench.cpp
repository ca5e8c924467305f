// Saving and loading a game in the running program, the player's way
// (needs an X server: run with DISPLAY set and ALSOFT_DRIVERS=null), on a
// data root of the benchmark's own.
//
// BM_SaveInVillage_FrameOfTheSave: a new game played in the village; every
// iteration runs 30 frames of play (untimed), then chooses slot 1 as the
// save/load window's choice does (the slot to save, the game menu closed),
// and times the next whole frame, in whose update the game window saves:
// the game gathered, the thumbnail captured from the last frame, the slot
// handed to its writer. The goal is under 20 ms ("median_ms", "p99_ms").
// Beside it: "first_save_frame_ms" (the run's first save, the one that
// meets the capture's first use, as a player's first save of a session
// does), "play_frame_ms" (the median of the untimed frames of play, what a
// frame costs without a save) and "written_ms" (from the save's frame to
// the slot's file on the disk, the frames between included). The notice
// that tells the player the game was saved is closed by a click once it
// has stood its second, as a player closes it.
// Left out: the clicks that open the game menu and its save/load window
// and the frames those windows draw; the slot is set as the window's
// choice sets it, with the menu already closed.
//
// BM_SaveInVillage_FrameOfTheSave_HeroWithStackedPelts/pelts:N: the same
// frame with N more wolf pelts in the hero's bag (stacks of 9,999, an item
// instance each, every one kept by the save): the goal under 20 ms at
// 20,000. "item_instances" is how many instances the slot holds.
//
// BM_LoadFromTheTitlesLoadWindow_ToFirstVillageFrame: a save in slot 1 (made
// once by a game of its own), then every iteration starts the program
// afresh, opens the title's load window, clicks the slot's row and the
// question's yes: the time runs from that click to the end of the first
// frame that draws the village (the loading screen, the game's load step,
// the map change with the saved game rebuilt), the goal under 300 ms. The
// program's start up to the load window is left out.
// BM_LoadFromTheTitlesLoadWindow_ToFirstVillageFrame_HeroWithStackedPelts/
// pelts:N: the same load of a save whose hero holds N more wolf pelts;
// "slot_file_reads" is how often the slot's file was read from the click
// to the village's first frame (the most of any iteration; the goal is
// one), as the kernel reports it.
//
// BM_LoadFromTheGamesSystemPage_ToFirstVillageFrame: the same load in the
// running game: a game played in the village saves into slot 1, then every
// iteration opens the main menu's system page with Escape, presses its Load
// button, clicks the slot's row and the question's yes, as a player does:
// the time runs from that click to the end of the first frame that draws
// the loaded village, the game that ran torn down on the way. The page's
// fades up to the question are left out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/ProgramDriver.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "game/windows/GameSystemWindow.h"
#include "gui/ButtonSubWindow.h"
#include "tests/support/FileReads.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"

namespace {

using Clock = std::chrono::steady_clock;
using Program = BenchSupport::ProgramDriver;
constexpr int32_t kSlot = 1;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> ms)
{
    if (ms.empty()) return 0.0;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The median and the 99th percentile of the iterations' times as counters.
void ReportSpread(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

bool InVillage()
{
    const CGameArea* area = GetGameArea();
    const CMapManager* maps = GetMapManager();
    return area && maps && maps->GetCurrentMap() && maps->GetCurrentMapId() == 1 && !area->IsMapChangePending();
}

// Empty when the game runs in the village, played for more than a second
// (a save's header counts whole seconds of play, and a slot of none reads
// as empty); otherwise why not.
std::string StartInVillage(Program& program)
{
    std::string error = program.Start();
    if (error.empty() && !program.ToMainMenu()) error = "the title's main menu did not come";
    if (error.empty() && !program.ToDifficultyChoice()) error = "the difficulty choice did not come";
    if (error.empty() && !program.ClickButton("NormalBtn")) error = "no normal difficulty button";
    if (error.empty() && program.RunFramesUntil(InVillage) == 0) error = "the new game never drew the village";
    if (error.empty()) {
        program.SkipIntroStory();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 120 || Clock::now() - start < std::chrono::milliseconds(1500); ++i) program.Frame();
        if (!GetSaveManager()) error = "no save manager";
    }
    return error;
}

std::filesystem::file_time_type SlotFileTime(const Program& program)
{
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(
        program.DataRoot()->Root() / "Save" / ("ZOLT" + std::to_string(kSlot) + ".sav"), ec);
    return ec ? std::filesystem::file_time_type::min() : time;
}

// Frames until the game's notice stands, then a click on it once it takes
// one; false when it never came or stayed.
bool CloseTheNotice(Program& program)
{
    const auto* game = dynamic_cast<const CGameWindow*>(program.Windows().FindScreen(CGameWindow::kScreenId));
    const CVyWindow* notice = game ? game->GetIconMessageBox() : nullptr;
    if (!notice) return false;
    for (int i = 0; i < Program::kFrameLimit && !notice->IsVisible(); ++i) program.Frame();
    const Clock::time_point shown = Clock::now();
    while (Clock::now() - shown < std::chrono::milliseconds(CIconMessageBoxSubWindow::kClickDelay + 50))
        program.Frame();
    const VyLib::IntRect at = notice->GetAbsRect();
    program.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    for (int i = 0; i < Program::kFrameLimit && notice->IsVisible(); ++i) program.Frame();
    return !notice->IsVisible();
}

constexpr int32_t kPelt = 4002;

// `pelts` wolf pelts more in the hero's bag, each a new instance of the
// item table; false when one found no room.
bool GivePelts(int32_t pelts)
{
    CRoleManager* roles = GetRoleManager();
    CMainRole* hero = roles ? roles->GetMainRole() : nullptr;
    if (!hero) return false;
    for (int32_t i = 0; i < pelts; ++i)
        if (!hero->AddItem(kPelt)) return false;
    return true;
}

// The save's frame in the village, the hero given `pelts` more pelts first.
void TimeTheSavesFrame(benchmark::State& state, int32_t pelts)
{
    Program program;
    std::string error = StartInVillage(program);
    if (error.empty() && !GivePelts(pelts)) error = "the hero's bag took not every pelt";
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    CSaveManager* saves = GetSaveManager();
    std::vector<double> saveFrames, playFrames, written;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            const Clock::time_point start = Clock::now();
            program.Frame();
            playFrames.push_back(Millis(Clock::now() - start));
        }
        const auto before = SlotFileTime(program);
        // What choosing an empty slot in the save/load window does.
        saves->SetSaveSlot(kSlot);
        const Clock::time_point start = Clock::now();
        program.Frame();
        saveFrames.push_back(Millis(Clock::now() - start));
        state.SetIterationTime(saveFrames.back() / 1000.0);
        // Frames go on until the file is on the disk.
        int frames = 0;
        while (SlotFileTime(program) == before && frames++ < Program::kFrameLimit) program.Frame();
        if (saves->GetSaveSlot() != -1 || SlotFileTime(program) == before) {
            state.SkipWithError("the save was not written");
            return;
        }
        written.push_back(Millis(Clock::now() - start));
        if (!CloseTheNotice(program)) {
            state.SkipWithError("the notice of the save did not come or did not close");
            return;
        }
    }
    ReportSpread(state, saveFrames);
    if (!saveFrames.empty()) state.counters["first_save_frame_ms"] = saveFrames.front();
    state.counters["play_frame_ms"] = Median(playFrames);
    state.counters["written_ms"] = Median(written);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(
        program.DataRoot()->Root() / "Save" / ("ZOLT" + std::to_string(kSlot) + ".sav"), ec);
    state.counters["file_bytes"] = ec ? 0.0 : static_cast<double>(bytes);
    state.counters["item_instances"] = static_cast<double>(saves->GetArrays().items.size());
}

void BM_SaveInVillage_FrameOfTheSave(benchmark::State& state) { TimeTheSavesFrame(state, 0); }
BENCHMARK(BM_SaveInVillage_FrameOfTheSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SaveInVillage_FrameOfTheSave_HeroWithStackedPelts(benchmark::State& state)
{
    TimeTheSavesFrame(state, int32_t(state.range(0)));
}
BENCHMARK(BM_SaveInVillage_FrameOfTheSave_HeroWithStackedPelts)
    ->ArgName("pelts")
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Frames until the title's save/load window (or its question) has faded in.
bool WaitShown(Program& program, const CVyWindow* window)
{
    for (int i = 0; i < Program::kFrameLimit; ++i) {
        if (window->IsVisible() && window->GetAlpha() == 255) return true;
        program.Frame();
    }
    return false;
}

// In the save/load window shown: a click on the slot's row, where the
// window's grid puts it, then frames until the question whether to load it
// has faded in. Empty when it came; otherwise why not.
std::string AskToLoadTheSlot(Program& program, const CSaveLoadVyWindow& window)
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    const VyLib::IntPos grid = graphics->GetUIPosition(180), cell = graphics->GetUIPosition(184);
    const VyLib::IntRect at = window.GetAbsRect();
    program.Click(at.left + grid.x + cell.x / 2, at.top + grid.y + kSlot * cell.y + cell.y / 2);
    program.Frame();
    const CVyWindow* yes = window.FindChild("MessageOKButton");
    if (!yes || !WaitShown(program, yes->GetParent())) return "no question whether to load the slot";
    return std::string();
}

// From the program's start to the question whether to load the slot; an
// error text when it did not get there.
std::string AskToLoadAtTheTitle(Program& program)
{
    std::string error = program.Start();
    if (error.empty() && !program.ToMainMenu()) error = "the title's main menu did not come";
    if (!error.empty()) return error;
    const CSaveLoadVyWindow* window = GetGameConfig() ? GetGameConfig()->GetSaveLoadWindow() : nullptr;
    if (!window || !program.ClickButton("LoadGame") || !WaitShown(program, window)) return "no load window";
    return AskToLoadTheSlot(program, *window);
}

// The question's yes clicked: the time from the click to the end of the
// first frame that draws the loaded village, in ms; a negative number when
// the load never drew it.
double LoadFromTheQuestion(Program& program)
{
    const VyLib::IntRect yes = GetGameConfig()->GetSaveLoadWindow()->FindChild("MessageOKButton")->GetAbsRect();
    const Clock::time_point start = Clock::now();
    program.Click((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2);
    // The yes shows the loading screen at once; the load has ended when the
    // screen is gone and the village stands.
    const CVyWindowManager& windows = program.Windows();
    if (!windows.FindScreen(CZOLTWindowFactory::kLoading)) return -1.0;
    const int drawn =
        program.RunFramesUntil([&windows] { return !windows.FindScreen(CZOLTWindowFactory::kLoading) && InVillage(); });
    return drawn == 0 ? -1.0 : Millis(Clock::now() - start);
}

// One timed load: the question asked (`askError` empty), its yes clicked,
// the time to the village's first frame kept. False, with the benchmark's
// error set, when a step failed.
bool TimeOneLoad(benchmark::State& state, Program& program, const std::string& askError, std::vector<double>& times)
{
    if (!askError.empty()) {
        state.SkipWithError(askError.c_str());
        return false;
    }
    const double ms = LoadFromTheQuestion(program);
    if (ms < 0) {
        state.SkipWithError("the load never drew the village");
        return false;
    }
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
    return true;
}

// Loads at the title of a save whose hero was given `pelts` more pelts;
// with `countReads`, how often the slot's file was read in each load.
void TimeTitleLoads(benchmark::State& state, int32_t pelts, bool countReads)
{
    // The save, made by a game of its own on the data root the loads share.
    auto root = std::make_shared<BenchSupport::OwnDataRoot>(true);
    {
        Program maker(root);
        std::string error = StartInVillage(maker);
        if (error.empty() && !GivePelts(pelts)) error = "the hero's bag took not every pelt";
        if (error.empty() && !GetSaveManager()->SaveGame(kSlot)) error = "the save was not written";
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    std::vector<double> times;
    int mostReads = 0;
    for (auto _ : state) {
        Program program(root);
        const std::string asked = AskToLoadAtTheTitle(program);
        TestSupport::FileReads reads(root->Root() / "Save" / ("ZOLT" + std::to_string(kSlot) + ".sav"));
        if (countReads && !reads.IsWatching()) {
            state.SkipWithError("the save folder could not be watched");
            return;
        }
        if (!TimeOneLoad(state, program, asked, times)) return;
        if (countReads) mostReads = std::max(mostReads, reads.Take());
    }
    ReportSpread(state, times);
    if (countReads) state.counters["slot_file_reads"] = mostReads;
}

void BM_LoadFromTheTitlesLoadWindow_ToFirstVillageFrame(benchmark::State& state) { TimeTitleLoads(state, 0, false); }
BENCHMARK(BM_LoadFromTheTitlesLoadWindow_ToFirstVillageFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_LoadFromTheTitlesLoadWindow_ToFirstVillageFrame_HeroWithStackedPelts(benchmark::State& state)
{
    TimeTitleLoads(state, int32_t(state.range(0)), true);
}
BENCHMARK(BM_LoadFromTheTitlesLoadWindow_ToFirstVillageFrame_HeroWithStackedPelts)
    ->ArgName("pelts")
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// In the running game: Escape opens the main menu's system page, its Load
// button the save/load window (a click the page's first-visit tip takes is
// made again, as a player makes it), then the slot's question. Empty when
// it came; otherwise why not.
std::string AskToLoadInTheGame(Program& program)
{
    const auto* game = dynamic_cast<const CGameWindow*>(program.Windows().FindScreen(CGameWindow::kScreenId));
    const CGameSystemWindow* page = game ? game->GetSystemWindow() : nullptr;
    const CSaveLoadVyWindow* window = GetGameConfig() ? GetGameConfig()->GetSaveLoadWindow() : nullptr;
    if (!page || !window) return "no system page in the game";
    program.Key(OIS::KC_ESCAPE);
    if (!WaitShown(program, page)) return "Escape did not open the system page";
    const CVyWindow* load = page->GetLoadButton();
    for (int click = 0; click < 3 && !window->IsVisible(); ++click) {
        if (!WaitShown(program, load)) return "the system page's Load button did not show";
        const VyLib::IntRect at = load->GetAbsRect();
        program.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
        for (int i = 0; i < 10; ++i) program.Frame();
    }
    if (!WaitShown(program, window)) return "the Load button did not open the save/load window";
    return AskToLoadTheSlot(program, *window);
}

void BM_LoadFromTheGamesSystemPage_ToFirstVillageFrame(benchmark::State& state)
{
    Program program;
    std::string error = StartInVillage(program);
    if (error.empty() && !GetSaveManager()->SaveGame(kSlot)) error = "the save was not written";
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        if (!TimeOneLoad(state, program, AskToLoadInTheGame(program), times)) return;
        // The loaded game runs a moment, as a player looks round.
        for (int i = 0; i < 30; ++i) program.Frame();
    }
    ReportSpread(state, times);
}
BENCHMARK(BM_LoadFromTheGamesSystemPage_ToFirstVillageFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
