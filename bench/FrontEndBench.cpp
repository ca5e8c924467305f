// The program's first frame and the title screen's frame time, under an X
// server (run with DISPLAY set, e.g. under xvfb-run, and
// ALSOFT_DRIVERS=null): the game's application object is built and started
// on the sample data root as the program does, and timed from its
// construction to the end of the first rendered frame of the title screen
// (goal: within 1 s). Then the title's main menu with its falling leaves is
// run and drawn for 600 frames; the median and 99th percentile frame times
// are reported as counters, the rate as frames per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "bench/FrameTiming.h"
#include "game/flow/TitleVyWindow.h"
#include "game/flow/ZOLTApplication.h"
#include "game/flow/ZOLTWindowFactory.h"
#include "gui/VyWindowManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The program runs from the data root's bin/ folder.
bool EnterDataRoot() { return chdir(ZOLT_SAMPLE_DATA_ROOT "/bin") == 0; }

void BM_StartToFirstTitleFrame(benchmark::State& state)
{
    if (!EnterDataRoot()) {
        state.SkipWithError("no sample data root");
        return;
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto application = std::make_unique<CZOLTApplication>();
        application->SetNoLoop(true);
        if (!application->Start(false)) {
            state.SkipWithError("the application did not start (no display?)");
            return;
        }
        application->Tick();
        application->RenderFrame();
        state.SetIterationTime(Seconds(Clock::now() - start));
        const bool onTitle = application->GetWindowManager()->GetActiveScreenId() == CZOLTWindowFactory::kTitle;
        application.reset();
        if (!onTitle) {
            state.SkipWithError("the first screen is not the title");
            return;
        }
    }
}
BENCHMARK(BM_StartToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TitleMenuFrame_600Frames(benchmark::State& state)
{
    if (!EnterDataRoot()) {
        state.SkipWithError("no sample data root");
        return;
    }
    CZOLTApplication application;
    application.SetNoLoop(true);
    if (!application.Start(false)) {
        state.SkipWithError("the application did not start (no display?)");
        return;
    }
    auto* title = dynamic_cast<CTitleVyWindow*>(application.GetWindowManager()->FindScreen(CZOLTWindowFactory::kTitle));
    if (!title) {
        state.SkipWithError("no title screen");
        return;
    }
    title->SetState(CTitleVyWindow::kMenu);
    for (int i = 0; i < 30; ++i) {
        application.Tick();
        application.RenderFrame();
    }
    BenchSupport::TimeFrames(state, 600, [&] {
        application.Tick();
        application.RenderFrame();
    });
}
BENCHMARK(BM_TitleMenuFrame_600Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
