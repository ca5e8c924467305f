/*
 * Opens a real window with the OGRE adapter inside it and turns what was drawn into colours a test
 * can compare. The fixture builds window, adapter and display in that order; Screenshot then saves
 * a frame, keeps a copy through KeepShot and decodes it through LoadPng, and Rgb, Near and
 * CountNear judge the pixels. For tests that drive a program from outside, OwnXServer starts an
 * Xvfb whose display name is passed to UseDisplay, Xdotool and SendCloseRequest. UseDisplay
 * changes the environment of the whole process, while the other two act only on the display they
 * are given.
 */
#include "tests/support/RenderTestSupport.h"

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreDataStream.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace RenderTest {
namespace {

// 40 attempts with 50 ms after each failed one make two seconds of pauses; the time the attempts
// take comes on top.
constexpr int kAttempts = 40;
constexpr std::chrono::milliseconds kPause(50);

} // namespace

bool CreateTestWindow(Sys::CMainWindow& window, const std::string& title)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (window.Create(title, "ZoltTest", kWidth, kHeight, false)) return true;
        // Only a refused connection is worth another try, and it is known by its exact text: if
        // the window class words this error differently, the first failure ends the loop.
        if (window.GetError() != "cannot open the X display") return false;
        std::this_thread::sleep_for(kPause);
    }
    return false;
}

bool WaitForDisplay()
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (Sys::IsDisplayAvailable()) return true;
        std::this_thread::sleep_for(kPause);
    }
    return false;
}

Ogre::Image LoadPng(const std::string& path)
{
    const std::string bytes = TestSupport::ReadFileBytes(path);
    Ogre::Image image;
    // The stream reads the string's memory in place, and false keeps it from freeing that memory.
    // The bytes must therefore outlive the load.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(), false));
    image.load(stream, "png");
    return image;
}

void KeepShot(const std::string& path, const std::string& keptName)
{
    const char* folder = std::getenv("ZOLT_TEST_SHOT_DIR");
    // A variable that is set but empty counts as unset, so nothing is copied.
    if (!folder || !*folder) return;
    namespace fs = std::filesystem;
    // The file name alone: a path of the test's own (absolute, or with
    // folders) stays out of the folder's.
    const fs::path target = fs::path(folder) / fs::path(keptName.empty() ? path : keptName).filename();
    // The error_code overloads report instead of throwing, which keeps a failed copy from failing
    // the test. When the folder cannot be made the copy is skipped and that first error is the one
    // printed.
    std::error_code error;
    fs::create_directories(folder, error);
    // Without overwrite_existing, a picture left by an earlier run would make the copy an error.
    if (!error) fs::copy_file(path, target, fs::copy_options::overwrite_existing, error);
    if (error)
        std::fprintf(stderr, "The picture %s was not kept as %s: %s\n", path.c_str(), target.c_str(),
                     error.message().c_str());
}

namespace {
// Rounds to the nearest step for values from 0 to 1: 0.5 gives 127.5 + 0.5, so 128. Without the
// added half the cast would cut it down to 127.
uint32_t Channel(float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); }
} // namespace

// The position must lie inside the picture; CountNear clips its box before it calls this. Alpha is
// left out of the result.
uint32_t Rgb(const Ogre::Image& image, int x, int y)
{
    const Ogre::ColourValue c = image.getColourAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0);
    return Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    // Shifts 0, 8 and 16 take blue, green and red; the top byte is not compared. With tolerance
    // 24, 0x102030 is near 0x102048 (blue differs by 24) but not 0x102049.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

int CountNear(const Ogre::Image& image, const VyLib::IntRect& box, uint32_t rgb, int tolerance)
{
    const int width = static_cast<int>(image.getWidth()), height = static_cast<int>(image.getHeight());
    int count = 0;
    // Right and bottom are exclusive: a box from 10 to 20 covers 10 columns. A box wholly outside
    // the picture gives 0.
    for (int32_t y = std::max(0, box.top); y < std::min(height, box.bottom); ++y)
        for (int32_t x = std::max(0, box.left); x < std::min(width, box.right); ++x)
            if (Near(Rgb(image, x, y), rgb, tolerance)) ++count;
    return count;
}

OwnXServer::OwnXServer(const std::string& screen)
{
    // The shell puts Xvfb in the background and echoes its process id, and -displayfd 1 has the
    // server write its display number to the same output. The two reads below take the id from the
    // first line and the number from the second.
    const std::string command =
        "sh -c 'Xvfb -displayfd 1 -screen 0 " + screen + " -nolisten tcp -noreset 2>/dev/null & echo $!'";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return;
    char line[64];
    if (fgets(line, sizeof line, out)) pid = std::atoi(line);
    // This read waits until the server has reported its number, so the display can be used once
    // the constructor returns. The line's newline is cut off: "99" and a newline become ":99".
    if (fgets(line, sizeof line, out)) display = ":" + std::string(line, std::strlen(line) - 1);
    pipe = out;
}

OwnXServer::~OwnXServer()
{
    // The pid stays 0 when nothing was read, and kill with 0 would signal the test's whole process
    // group.
    if (pid > 0) kill(pid, SIGTERM);
    if (pipe) pclose(pipe);
}

// Gives back what std::system returns, so compare it with zero for success. DISPLAY is set for
// this one command and the test's own environment stays as it is.
int Xdotool(const std::string& display, const std::string& args)
{
    // A pointer move with --sync waits for the pointer to move, which it may
    // never do: no call may hold a test for good.
    return std::system(("DISPLAY=" + display + " timeout 20 xdotool " + args).c_str());
}

UseDisplay::UseDisplay(const std::string& display)
{
    const char* previous = std::getenv("DISPLAY");
    // Copied at once, because the setenv below may invalidate the pointer getenv gave.
    m_previous = previous ? previous : "";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("ZOLT_MESSAGEBOX", "stderr", 1);
}

UseDisplay::~UseDisplay() { setenv("DISPLAY", m_previous.c_str(), 1); }

int SendCloseRequest(const std::string& displayName, uint64_t window)
{
    Display* display = XOpenDisplay(displayName.c_str());
    // An unreachable display gives 0, the same as a display with no window that takes the request.
    if (!display) return 0;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int sent = 0;
    // Looks only at the root's direct children, which is where program windows sit when no window
    // manager puts frames around them.
    if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom* atoms = nullptr;
            int atomCount = 0;
            bool takesDelete = false;
            if (XGetWMProtocols(display, children[i], &atoms, &atomCount)) {
                for (int k = 0; k < atomCount; ++k) takesDelete = takesDelete || atoms[k] == deleteWindow;
                XFree(atoms);
            }
            // A window asked for by id is also skipped when it does not list WM_DELETE_WINDOW
            // among its protocols.
            if (!takesDelete || (window != 0 && children[i] != window)) continue;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the X server delivers the event to the client that created
            // the window.
            XSendEvent(display, children[i], False, NoEventMask, &event);
            ++sent;
        }
        if (children) XFree(children);
    }
    // XSendEvent only queues the request; this pushes it out and waits until the server has
    // handled it.
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

// A failed ASSERT leaves this method at once, and googletest still calls TearDown. An override of
// ReleaseEngineObjects must therefore cope with a null adapter or display.
void OgreRenderTest::SetUp()
{
    ASSERT_TRUE(CreateTestWindow(window, m_title)) << window.GetError() << " (run under xvfb-run)";
    window.Show();
    adapter = std::make_unique<COgreEngineAdapter>();
    adapter->SetVideoMode(kWidth, kHeight, 32, 0);
    ASSERT_TRUE(adapter->Setup(window.GetHandle())) << adapter->GetError();
    display = adapter->GetDisplay();
    ASSERT_NE(display, nullptr);
}

void OgreRenderTest::TearDown()
{
    // Called here and not from a destructor, because the derived test still exists now and its
    // override is reached.
    ReleaseEngineObjects();
    adapter.reset();
}

Ogre::Image OgreRenderTest::Screenshot(const std::string& name)
{
    const std::string path = scratch / name;
    adapter->SaveScreenshot(path.c_str());
    // Kept before decoding, so the picture is there to look at even when LoadPng fails.
    KeepShot(path);
    return LoadPng(path);
}

} // namespace RenderTest
