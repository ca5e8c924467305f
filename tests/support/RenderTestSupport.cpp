#include "tests/support/RenderTestSupport.h"

#include <OGRE/OgreDataStream.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace RenderTest {
namespace {

constexpr int kAttempts = 40;
constexpr std::chrono::milliseconds kPause(50);

} // namespace

bool CreateTestWindow(Sys::CMainWindow& window, const std::string& title)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (window.Create(title, "ZoltTest", kWidth, kHeight, false)) return true;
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
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(), false));
    image.load(stream, "png");
    return image;
}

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
    ReleaseEngineObjects();
    adapter.reset();
}

Ogre::Image OgreRenderTest::Screenshot(const std::string& name)
{
    const std::string path = scratch / name;
    adapter->SaveScreenshot(path.c_str());
    if (const char* keep = std::getenv("ZOLT_TEST_SHOT_DIR"))
        adapter->SaveScreenshot((std::string(keep) + "/" + name).c_str());
    return LoadPng(path);
}

} // namespace RenderTest
