// A new game of the sample played in the village by the test's own process,
// on an X server of the test's own that xdotool drives: the program is
// started, the game enters the village and the window takes the keyboard;
// the pointer, the keys and screenshots go through X as a player's would.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <OGRE/OgreColourValue.h>
#include <OGRE/OgreImage.h>
#include <OGRE/OgreRenderWindow.h>

#include "engine/app/OgreEngineAdapter.h"
#include "engine/math/IntGeometry.h"
#include "game/flow/app/ZOLTApplication.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/windows/IconMessageBoxSubWindow.h"
#include "game/map/MapManager.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "tests/game/flow/session/NewGameRenderSupport.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace SessionTest {

class VillagePlay {
public:
    VillagePlay() = default;
    VillagePlay(const VillagePlay&) = delete;
    VillagePlay& operator=(const VillagePlay&) = delete;

    // Up to the village with the hero; `game`, `hero` and `roles` are set.
    ::testing::AssertionResult Start()
    {
        const ::testing::AssertionResult started = StartProgram();
        return started ? EnterVillage() : started;
    }
    // The program started, on its title.
    ::testing::AssertionResult StartProgram()
    {
        if (server.pid <= 0) return ::testing::AssertionFailure() << "no X server";
        application.SetNoLoop(true);
        if (!application.Start(false)) return ::testing::AssertionFailure() << application.GetStartError();
        return ::testing::AssertionSuccess();
    }
    // From the started program, a new game up to the village.
    ::testing::AssertionResult EnterVillage()
    {
        const ::testing::AssertionResult entered = EnterNewGame(application, game);
        if (!entered) return entered;
        CMapManager* maps = GetMapManager();
        if (!maps) return ::testing::AssertionFailure() << "no map manager";
        for (int i = 0; i < 50 && maps->GetCurrentMapId() != 1; ++i) Frames(1);
        if (maps->GetCurrentMapId() != 1) return ::testing::AssertionFailure() << "the new game is not in the village";
        roles = GetRoleManager();
        hero = roles ? roles->GetMainRole() : nullptr;
        if (!hero) return ::testing::AssertionFailure() << "no hero";
        return ::testing::AssertionSuccess();
    }
    // Up to the village for a test of the windows: the wolves stand still,
    // the game is in battle, the window takes the keyboard and the notices
    // are closed.
    ::testing::AssertionResult StartStill()
    {
        const ::testing::AssertionResult started = Start();
        if (!started) return started;
        PauseEnemies();
        GetGameStateController()->SetState(1);
        const ::testing::AssertionResult focused = Focus();
        if (!focused) return focused;
        CloseNotices();
        return ::testing::AssertionSuccess();
    }
    // The program's window takes the keyboard (before the first key or click).
    ::testing::AssertionResult Focus()
    {
        m_ogre = dynamic_cast<const COgreEngineAdapter*>(application.GetEngineAdapter());
        if (!m_ogre) return ::testing::AssertionFailure() << "no OGRE adapter";
        m_window = std::to_string(m_ogre->GetRenderWindowHandle());
        if (Xdo("windowfocus --sync " + m_window) != 0) return ::testing::AssertionFailure() << "no focus";
        return ::testing::AssertionSuccess();
    }

    void Frames(int n) { RunFrames(application, n); }
    // The village's wolves stand still from now on (set over a few frames of
    // play, as they come): a test of the windows, not of the fight.
    void PauseEnemies()
    {
        for (int i = 0; i < 30; ++i) {
            for (const auto& entry : roles->GetRoles())
                if (entry.second->GetRoleKind() == kRoleEnemy) entry.second->SetAIPaused(true);
            Frames(1);
        }
    }
    // Every notice the game has queued (a gain, a new picture) is closed:
    // each holds the game and takes the next click or key until it is.
    void CloseNotices()
    {
        CIconMessageBoxSubWindow* box = game ? game->GetIconMessageBox() : nullptr;
        if (!box) return;
        for (int i = 0; i < 200 && (box->IsVisible() || game->GetIconMessageCount() > 0); ++i) {
            if (box->IsVisible()) box->FireClose();
            Frames(1);
        }
    }
    // The program's window as xdotool names it (once focused).
    const std::string& Window() const { return m_window; }
    // xdotool on the test's display; its exit status.
    int Xdo(const std::string& args) const { return RenderTest::Xdotool(server.display, args); }
    Ogre::Image Shot(const std::string& name)
    {
        m_ogre->GetRenderWindow()->writeContentsToFile(name);
        RenderTest::KeepShot(name);
        return RenderTest::LoadPng(name);
    }
    void Move(int32_t x, int32_t y)
    {
        EXPECT_EQ(Xdo("mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y)), 0);
        Frames(3);
    }
    void Move(const VyLib::IntPos& at) { Move(at.x, at.y); }
    void Click(const VyLib::IntPos& at)
    {
        Move(at);
        EXPECT_EQ(Xdo("click 1"), 0);
        Frames(3);
    }
    void Click(int32_t x, int32_t y) { Click(VyLib::IntPos(x, y)); }
    // Pressed at `from`, through the middle, released at `to`.
    void Drag(const VyLib::IntPos& from, const VyLib::IntPos& to)
    {
        Move(from);
        EXPECT_EQ(Xdo("mousedown 1"), 0);
        Frames(3);
        Move(VyLib::IntPos((from.x + to.x) / 2, (from.y + to.y) / 2));
        Move(to);
        EXPECT_EQ(Xdo("mouseup 1"), 0);
        Frames(3);
    }
    void Key(const std::string& name, int frames = 30)
    {
        EXPECT_EQ(Xdo("key " + name), 0);
        Frames(frames);
    }

    RenderTest::OwnXServer server;
    CGameWindow* game = nullptr;
    CRoleManager* roles = nullptr;
    CMainRole* hero = nullptr;

private:
    RenderTest::UseDisplay m_useDisplay{server.display};
    TestSupport::OwnDataRoot m_workingDir;

public:
    CZOLTApplication application;

private:
    const COgreEngineAdapter* m_ogre = nullptr;
    std::string m_window;
};

// The pixels of the rectangle whose colours differ between the pictures.
inline int ChangedPixels(const Ogre::Image& a, const Ogre::Image& b, const VyLib::IntRect& r)
{
    int changed = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const Ogre::ColourValue p = a.getColourAt(uint32_t(x), uint32_t(y), 0);
            const Ogre::ColourValue q = b.getColourAt(uint32_t(x), uint32_t(y), 0);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.15f) ++changed;
        }
    return changed;
}

} // namespace SessionTest
