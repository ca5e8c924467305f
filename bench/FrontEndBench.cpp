// The program's start and the title screen's frame time, under an X server
// (run with DISPLAY set, e.g. under xvfb-run, and ALSOFT_DRIVERS=null).
//
// BM_StartToFirstTitleFrame_FreshProcess: what a player waits for. Each
// iteration starts the built program itself (a fresh process: fork and
// exec, from the sample data root's bin/ folder) and times from the fork to
// the end of its first rendered frame, the title's, which the program's log
// reports as "First frame drawn" (the log is read every millisecond, so the
// figure is at most about a millisecond late). The program is then closed as
// a window manager closes it and its end is waited for, untimed. Goal:
// under 1 s. Counters: the median and 99th percentile of the whole, and the
// medians of the steps the log shows on the way: "log_ms" (the process
// loaded and its application object begun), "window_ms" (the game
// configuration read, the main window and the engine set up), "init_ms"
// (scripts, fonts, the global objects and the title made) and the whole.
//
// BM_TitleMenuFrame_600Frames: in a program of its own, the intro is clicked
// away as a player does and, once the main menu's buttons have faded in,
// the menu with its falling leaves is run and drawn for 600 frames; the
// median and 99th percentile frame times are counters, the rate frames per
// second.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/FrameTiming.h"
#include "bench/DataRoots.h"
#include "bench/ProgramDriver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Program = BenchSupport::ProgramDriver;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<fs::path> LogFiles(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) files.insert(entry.path());
    return files;
}

// WM_DELETE_WINDOW to every top-level window of the display that takes it,
// as a window manager sends it for the close button.
void SendCloseRequest()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom* atoms = nullptr;
            int atomCount = 0;
            bool takesDelete = false;
            if (XGetWMProtocols(display, children[i], &atoms, &atomCount)) {
                for (int k = 0; k < atomCount; ++k) takesDelete = takesDelete || atoms[k] == deleteWindow;
                XFree(atoms);
            }
            if (!takesDelete) continue;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            XSendEvent(display, children[i], False, NoEventMask, &event);
        }
        if (children) XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

// One start of the program: the milliseconds from the fork to each of the
// log's lines (negative when it never came), or an error text.
struct StartTimes {
    double log = -1, window = -1, init = -1, firstFrame = -1;
    std::string error;
};

StartTimes StartOnce()
{
    StartTimes times;
    // A data root of its own: the program writes its log, settings and records.
    const BenchSupport::OwnDataRoot root(true);
    if (!root.IsMade()) {
        times.error = "no data root of the benchmark's own";
        return times;
    }
    const fs::path bin = root.Bin();
    const std::set<fs::path> before = LogFiles(bin / "log");
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(bin.c_str()) != 0) _exit(127);
        setenv("ZOLT_MESSAGEBOX", "stderr", 0);
        execl(ZOLT_PROGRAM_PATH, ZOLT_PROGRAM_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) {
        times.error = "no process";
        return times;
    }
    fs::path log;
    const struct {
        const char* text;
        double* at;
    } marks[] = {{"====Start LogSystem====", &times.log},
                 {"Main window", &times.window},
                 {"Initialised", &times.init},
                 {"First frame drawn", &times.firstFrame}};
    bool ended = false;
    while (times.firstFrame < 0 && Milliseconds(Clock::now() - start) < 30000.0) {
        if (log.empty())
            for (const fs::path& file : LogFiles(bin / "log"))
                if (!before.count(file)) log = file;
        if (!log.empty()) {
            const std::string text = ReadAll(log);
            const double now = Milliseconds(Clock::now() - start);
            for (const auto& mark : marks)
                if (*mark.at < 0 && text.find(mark.text) != std::string::npos) *mark.at = now;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
        SendCloseRequest();
        for (int i = 0; i < 1000 && !ended; ++i) {
            ended = waitpid(pid, nullptr, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            times.error = "the program did not end on a close request";
        }
    }
    if (times.firstFrame < 0 && times.error.empty()) times.error = "the program drew no frame (no display?)";
    // Every step's line came, or its figure would read -1.
    if (times.error.empty() && (times.log < 0 || times.window < 0 || times.init < 0))
        times.error = "the log lacked a step's line on the way to the first frame";
    return times;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StartToFirstTitleFrame_FreshProcess(benchmark::State& state)
{
    std::vector<double> whole, log, window, init;
    for (auto _ : state) {
        const StartTimes times = StartOnce();
        if (!times.error.empty()) {
            state.SkipWithError(times.error.c_str());
            return;
        }
        state.SetIterationTime(times.firstFrame / 1000.0);
        whole.push_back(times.firstFrame);
        log.push_back(times.log);
        window.push_back(times.window);
        init.push_back(times.init);
    }
    std::vector<double> sorted = whole;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = Median(whole);
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["log_ms"] = Median(log);
    state.counters["window_ms"] = Median(window);
    state.counters["init_ms"] = Median(init);
}
BENCHMARK(BM_StartToFirstTitleFrame_FreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
