// The real program as a player runs it, for the end-to-end tests: started
// from a data root's bin/ folder on an X server of the test's own, driven
// by xdotool, its log read back, closed as a window manager closes it.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <OGRE/OgreImage.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace FrontEndTest {

namespace fs = std::filesystem;

class Program {
public:
    Program(const fs::path& bin, const std::string& display) : m_bin(bin), m_display(display)
    {
        m_pid = fork();
        if (m_pid == 0) {
            if (chdir(bin.c_str()) != 0) _exit(127);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            setenv("ZOLT_MESSAGEBOX", "stderr", 1);
            execl(ZOLT_PROGRAM_PATH, ZOLT_PROGRAM_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program()
    {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    int Xdotool(const std::string& args) const
    {
        return RenderTest::Xdotool(m_display, args + " >/dev/null 2>&1");
    }
    // The newest log of the run.
    std::string Log() const
    {
        std::string newest;
        fs::file_time_type when{};
        for (const auto& entry : fs::directory_iterator(m_bin / "log")) {
            if (newest.empty() || entry.last_write_time() > when) {
                newest = entry.path().string();
                when = entry.last_write_time();
            }
        }
        return newest.empty() ? std::string() : TestSupport::ReadFileBytes(newest);
    }
    bool WaitForLog(const std::string& text, int seconds = 20) const
    {
        for (int i = 0; i < seconds * 20; ++i) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Pause(int ms = 150) const { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // No --sync: xdotool's wait for the pointer to move lasts some 15 s
    // when it stands on the spot already (a click on the spot a look just
    // pointed at). The server applies the move before the next command's
    // click all the same, and the pause gives the program a frame to see
    // what is under the pointer.
    void MoveTo(int x, int y) const
    {
        Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        Pause();
    }
    void Click(int x, int y, int button = 1) const
    {
        MoveTo(x, y);
        Xdotool("click " + std::to_string(button));
        Pause();
    }
    void Key(const std::string& keys) const
    {
        Xdotool("key " + keys);
        Pause();
    }
    // Print Screen, then the shot (numbered from 1 in each run) renamed to
    // `name` in the working folder, and a copy beside the test named with
    // the prefix; an empty picture when none came.
    Ogre::Image Shot(const std::string& name, const std::string& prefix = "front_end_")
    {
        const fs::path shot = m_bin / ("screenshot_" + std::to_string(++m_shots) + ".png");
        Xdotool("key Print");
        for (int i = 0; i < 200 && !fs::exists(shot); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!fs::exists(shot)) return Ogre::Image();
        fs::rename(shot, m_bin / name);
        // Kept beside the test for a look.
        std::error_code ignored;
        fs::copy_file(m_bin / name, fs::current_path() / (prefix + name), fs::copy_options::overwrite_existing,
                      ignored);
        return RenderTest::LoadPng((m_bin / name).string());
    }
    // True when the program ended with status 0 within the time.
    bool WaitForExit(int seconds)
    {
        for (int i = 0; i < seconds * 200; ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // What the window manager sends when the player clicks the close
    // button: WM_DELETE_WINDOW to each top-level window that takes it (on
    // the test's own server, only the program's). The number of windows.
    int SendCloseRequest() const { return RenderTest::SendCloseRequest(m_display); }
    bool WaitForWindow() const
    {
        for (int i = 0; i < 200; ++i) {
            if (Xdotool("search --onlyvisible --name .") == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    fs::path m_bin;
    std::string m_display;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_shots = 0;
};


} // namespace FrontEndTest
