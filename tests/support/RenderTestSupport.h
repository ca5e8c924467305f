// Shared set-up of the tests that draw into a real window (run under Xvfb):
// a 1024 x 768 window on the X display, the OGRE engine adapter inside it,
// and screenshots read back as images. Headless tests never include this
// header: it is a library of its own that links OGRE and X11.
//
// The fixture promises its teardown order: ReleaseEngineObjects() first (a
// test's surfaces, fonts and sprites hold textures), then the adapter, then
// the window and the rest.
#pragma once
#include <OGRE/OgreImage.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "engine/graphics/OgreDisplay.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/PackFileSystem.h"
#include "engine/math/IntGeometry.h"
#include "platform/MainWindow.h"
#include "tests/support/TestSupport.h"

namespace RenderTest {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// Creates the window, trying again for up to two seconds while the X server
// refuses connections: a server that resets whenever its last client leaves
// refuses the next one for a moment while it does.
bool CreateTestWindow(Sys::CMainWindow& window, const std::string& title);

// True once the X display accepts a connection, trying for up to two seconds.
bool WaitForDisplay();

// Decodes a PNG file. Needs a live adapter: OGRE's image codecs live with it.
Ogre::Image LoadPng(const std::string& path);

// ZOLT_TEST_SHOT_DIR, when set, names a folder where a person may look at
// the pictures the tests take: the picture written at `path`, an absolute
// or a relative one, is copied into it (made when missing) under its own
// file name, or under `keptName` when one is given. A copy that fails is
// told on stderr and fails no test.
void KeepShot(const std::string& path, const std::string& keptName = std::string());

// A pixel of a picture as 0xRRGGBB.
uint32_t Rgb(const Ogre::Image& image, int x, int y);
// Every channel of the two colours within the tolerance.
bool Near(uint32_t a, uint32_t b, int tolerance = 24);
// Pixels of a box of the picture (clipped to it) near the colour.
int CountNear(const Ogre::Image& image, const VyLib::IntRect& box, uint32_t rgb, int tolerance = 24);

// An Xvfb of the test's own, for tests that drive a program through
// xdotool and so need the display's name: it picks a free display number
// and reports it; the server stops with the object. It stays up between
// clients, so a program started again (or xdotool after a program quit)
// finds it.
struct OwnXServer {
    // The screen as Xvfb takes it: width x height x depth.
    explicit OwnXServer(const std::string& screen = "1024x768x24");
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    int pid = 0;
    std::string display;   // ":N"; empty when the server did not start
    FILE* pipe = nullptr;
};

// What a window manager sends when the player clicks a window's close
// button: WM_DELETE_WINDOW to the window, or with 0 to every top-level
// window of the display that takes it (a display of the test's own). The
// number of windows it went to.
int SendCloseRequest(const std::string& display, uint64_t window = 0);

// Runs xdotool with the arguments on the display; its exit status.
int Xdotool(const std::string& display, const std::string& args);

// For its life the process draws on the display (DISPLAY) and shows its
// message boxes on stderr; the previous DISPLAY comes back at the end.
class UseDisplay {
public:
    explicit UseDisplay(const std::string& display);
    ~UseDisplay();
    UseDisplay(const UseDisplay&) = delete;
    UseDisplay& operator=(const UseDisplay&) = delete;

private:
    std::string m_previous;
};

class OgreRenderTest : public ::testing::Test {
protected:
    explicit OgreRenderTest(std::string title = "render test") : m_title(std::move(title)) {}

    void SetUp() override;
    void TearDown() override;

    // Drops what holds textures of the adapter; runs before the adapter goes.
    virtual void ReleaseEngineObjects() {}

    // Saves a screenshot of the last frame as scratch/name and reads it back;
    // KeepShot keeps a copy for a person to look at.
    Ogre::Image Screenshot(const std::string& name);

    TestSupport::ScratchDir scratch;
    TestSupport::OwnDataRoot workingDir;
    CPackFileSystem packFileSystem;
    Sys::CMainWindow window;
    std::unique_ptr<COgreEngineAdapter> adapter;
    VyLib::COgreDisplay* display = nullptr;

private:
    std::string m_title;
};

} // namespace RenderTest
