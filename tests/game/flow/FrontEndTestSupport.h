// What the front-end screen tests share: a data root of their own (the
// sample game's archive, settings written here), the pack file system and
// log, a graphics facade on a test clock drawing into a recording display,
// the particle manager, the game's window factory and window manager, the
// game configuration with its global objects, and the audio manager on OpenAL Soft's null device
// (sounds are checked by what it has cached).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <ois/OISMouse.h>

#include "engine/audio/AudioManager.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "effects/particles/ParticleManager.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/app/ZOLTWindowFactory.h"
#include "gui/VyWindowManager.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace FrontEndTest {

inline uint32_t g_tick = 1000;
inline uint32_t Tick() { return g_tick; }

inline std::string MakeRoot(const TestSupport::ScratchDir& dir, const std::string& settings)
{
    dir.Write("GameData.dat", TestSupport::SampleDataRoot() + "/ZOLTData.pak\n");
    dir.Write("GameCFG.vycfg", "[INT]ApplicationWidth = 1024\n[INT]ApplicationHeight = 768\n" + settings);
    dir.Write("bin/log/.keep", "");
    return dir / "bin";
}

// The whole sample game linked into a root of the test's own (its scripts
// and loose files too, for a game that runs), with the sample's settings.
inline std::string MakeSampleRoot(const TestSupport::ScratchDir& dir)
{
    return (TestSupport::MakeLinkedDataRoot(dir) / "bin").string();
}

inline bool SetNullSoundDevice()
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}

class Fixture : public testing::Test {
protected:
    explicit Fixture(const std::string& settings = std::string()) : m_cwd(MakeRoot(m_dir, settings)) {}
    // On the whole sample game (MakeSampleRoot).
    struct WholeSample {};
    explicit Fixture(WholeSample) : m_cwd(MakeSampleRoot(m_dir)) {}

    void SetUp() override
    {
        g_tick = 1000;
        m_graphics.SetDisplay(&m_display);
        m_manager.SetScreenSize(1024, 768);
        m_audio = std::make_unique<VyLib::CVyAudioManager>();
        if (!m_audio->HasDevice()) m_audio.reset();
        m_config = std::make_unique<CGameConfig>();
        BeforeGlobalObjects();
        m_config->CreateGlobalObjects();   // with the sound list
    }
    void TearDown() override
    {
        m_config.reset();
        m_audio.reset();
    }

    // What a test gives the game configuration before its global objects
    // are made (the engine, the movie player's maker).
    virtual void BeforeGlobalObjects() {}

    // One frame of the window manager at the test clock, then time moves on.
    void Frame(uint32_t step = 20)
    {
        m_manager.Update(g_tick);
        m_manager.Render();
        g_tick += step;
    }
    void Press(int32_t x, int32_t y, OIS::MouseButtonID button = OIS::MB_Left)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        m_manager.mouseMoved(OIS::MouseEvent(nullptr, state));
        m_manager.mousePressed(OIS::MouseEvent(nullptr, state), button);
    }
    void Release(int32_t x, int32_t y, OIS::MouseButtonID button = OIS::MB_Left)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        m_manager.mouseReleased(OIS::MouseEvent(nullptr, state), button);
    }
    void Click(int32_t x, int32_t y)
    {
        Press(x, y);
        Release(x, y);
    }
    // Whether the sound was played; both answer false without a sound
    // device (the fixture asks for OpenAL Soft's null one), so a check of
    // either fails rather than passes when the sound cannot be heard.
    bool Played(int32_t id) const { return m_audio && m_audio->IsCached(id); }
    bool HasSound() const { return m_audio != nullptr; }
    bool NotPlayed(int32_t id) const { return m_audio && !m_audio->IsCached(id); }
    std::string Log() const { return TestSupport::ReadFileBytes(m_log.GetFileName()); }

    TestSupport::ScratchDir m_dir;
    TestSupport::WorkingDir m_cwd;
    bool m_nullDevice = SetNullSoundDevice();
    CPackFileSystem m_files;
    CLogSystem m_log;
    TestSupport::RecordingDisplay m_display;
    CGraphicsManager m_graphics{Tick};
    CParticleManager m_particles;
    CZOLTWindowFactory m_factory;
    CVyWindowManager m_manager{&m_factory};
    std::unique_ptr<VyLib::CVyAudioManager> m_audio;
    std::unique_ptr<CGameConfig> m_config;
};

} // namespace FrontEndTest
