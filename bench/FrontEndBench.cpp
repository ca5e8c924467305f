// The program's first frame and the title screen's frame time, under an X
// server (run with DISPLAY set, e.g. under xvfb-run, and
// ALSOFT_DRIVERS=null): the game's application object is built and started
// on the sample data root as the program does, and timed from its
// construction to the end of the first rendered frame of the title screen
// (goal: within 1 s). Then, in a program of its own, the intro is clicked
// away as a player does and, once the main menu's buttons have faded in,
// the menu with its falling leaves is run and drawn for 600 frames; the
// median and 99th percentile frame times are reported as counters, the
// rate as frames per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/FrameTiming.h"
#include "bench/ProgramDriver.h"

namespace {

using Clock = std::chrono::steady_clock;
using Program = BenchSupport::ProgramDriver;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_StartToFirstTitleFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Program program;
        const std::string error = program.Start();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        program.Frame();
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (program.Windows().GetActiveScreenId() != CZOLTWindowFactory::kTitle) {
            state.SkipWithError("the first screen is not the title");
            return;
        }
    }
}
BENCHMARK(BM_StartToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TitleMenuFrame_600Frames(benchmark::State& state)
{
    Program program;
    std::string error = program.Start();
    if (error.empty() && !program.ToMainMenu()) error = "the title's main menu did not come";
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    BenchSupport::TimeFrames(state, 600, [&] { program.Frame(); });
    const CTitleVyWindow* title = program.Title();
    if (!title || title->GetState() != CTitleVyWindow::kMenu)
        state.SkipWithError("the title left its main menu while it was timed");
}
BENCHMARK(BM_TitleMenuFrame_600Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
