// The base of the program's application object: it owns the main window,
// the display mode, the message loop and the per-frame order of the engine
// layer, and it creates and destroys the engine-layer singletons.
//
// Construction makes, in order, the pack file system, the log and the
// graphics facade. Start makes the engine adapter and the main window, then
// runs Init and the loop. Each loop pass runs one tick (frame counter, the
// capped clock step, the facade's update, OnFrame) and one frame while no
// window message waits, then sleeps 1 ms (20 ms while inactive).
// The window manager (set by the derived class) is updated with the real
// time after the facade, draws before the engine renders, hears the render
// size and reads its input from the engine's render window. The effect
// manager (made by the derived class too) steps after it.
// Start then makes the audio manager (its worker thread starts with it);
// without a sound device the manager logs why and the program runs silently.
// Destruction deletes, in order, the window manager (when the derived class
// has not), the effect manager, the log (its last line), the particle
// manager, the graphics facade, the engine adapter, the audio manager (its
// worker ends first), the main window and the pack file system.
//
// Host-window mode: a host that owns the window (the layout editor) gives
// its handle with SetWindowHandle before Start; no window is then created,
// the engine renders into the host's window, and input is read from it
// unless SetInputWindow named another. Such a host usually sets no loop and
// calls Tick and RenderFrame itself.
//
// Display-mode listeners hear every real change of SetDisplayMode (size or
// full screen), after the engine has resized.
//
// A close request of the window (its close button) ends the loop before the
// next frame; the window stays until the program has ended in order. An
// engine exception in a frame (its update, its drawing, an option change it
// carries) is shown in a message box and the program runs on.
// One instance; main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/AppFrameManager.h"
#include "platform/MainWindow.h"

class CEngineAdapter;
class CWindowSystem;
class CGraphicsManager;
class CLogSystem;
class CPackFileSystem;
namespace VyLib {
class CVyAudioManager;
}

class CVyApplication {
public:
    CVyApplication();
    virtual ~CVyApplication();
    CVyApplication(const CVyApplication&) = delete;
    CVyApplication& operator=(const CVyApplication&) = delete;

    // true: the message also gets its default processing.
    virtual bool HandleMessage(const Sys::WindowMessage& message);
    virtual void Init() {}
    virtual void OnFrame() {}
    virtual void OnResize() {}

    // The run of the program. False when the window or the engine could not
    // be made (GetStartError says why); true once the loop has ended.
    bool Start(bool engineAlreadySet);
    void Run();
    void Tick();
    void RenderFrame();
    void Quit() { m_quit = true; }
    // Set by Quit and by a close request of the window: the loop ends before
    // its next frame.
    bool IsQuitRequested() const { return m_quit; }
    // For a long step inside one frame (a load): delivers the window
    // messages that wait, so that a close request is heard; Alt+Enter is
    // ignored there. False once the program is to end.
    bool PumpMessages();
    void SetDisplayMode(int32_t width, int32_t height, bool fullScreen);
    bool CreateMainWindow();
    void CenterWindow();

    void SetNoLoop(bool noLoop) { m_noLoop = noLoop; }
    // A host's window: no window is created; 0 takes the supply back. The
    // handle is also the input window unless SetInputWindow named one.
    void SetWindowHandle(Sys::NativeWindow window);
    // Input from another window than the main one (0: from the main window).
    void SetInputWindow(Sys::NativeWindow window);
    bool IsWindowSupplied() const { return m_windowSupplied; }
    bool HasSeparateInputWindow() const { return m_separateInputWindow; }
    Sys::NativeWindow GetMainWindowHandle() const { return m_mainWindowHandle; }
    Sys::NativeWindow GetInputWindowHandle() const { return m_inputWindowHandle; }

    // Called with no argument after every display-mode change. The id
    // removes the listener again; a listener removed while the list fires is
    // not called afterwards.
    int32_t AddDisplayModeListener(std::function<void()> listener);
    void RemoveDisplayModeListener(int32_t id);
    void SetEngineOnlyFrame(bool on) { m_engineOnlyFrame = on; }
    // The effect manager, made by the game's application object (its type
    // lies above the engine): stepped every tick after the window manager,
    // deleted after the window manager and before the log.
    void SetEffectManager(std::unique_ptr<CAppFrameManager> manager) { m_effectManager = std::move(manager); }
    // For a host that made the engine adapter itself (Start(true)).
    void SetEngineAdapter(std::unique_ptr<CEngineAdapter> adapter);
    // The particle manager, made by the game's application object as the
    // first step of its construction (its type lies above the engine);
    // deleted after the log and before the graphics facade.
    void SetParticleManager(std::unique_ptr<CAppOwnedManager> manager) { m_particleManager = std::move(manager); }

    CEngineAdapter* GetEngineAdapter() const { return m_engineAdapter.get(); }
    CWindowSystem* GetWindowSystem() const { return m_windowManager.get(); }
    Sys::CMainWindow* GetMainWindow() const { return m_mainWindow.get(); }
    int32_t GetRenderWidth() const { return m_renderWidth; }
    int32_t GetRenderHeight() const { return m_renderHeight; }
    int32_t GetConfiguredWidth() const { return m_requestedWidth; }
    int32_t GetConfiguredHeight() const { return m_requestedHeight; }
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t* GetFontAdjust() { return m_fontAdjust; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsActive() const { return m_active; }
    const std::string& GetStartError() const { return m_startError; }

    static constexpr int32_t kFrameCounterWrap = 100000000;

protected:
    void FireDisplayModeListeners();
    // An engine exception out of a frame's update or drawing: shown, and the
    // program runs on.
    void ReportEngineException(const std::string& description);

    std::vector<std::pair<int32_t, std::function<void()>>> m_displayModeListeners;
    int32_t m_nextListenerId = 1;
    std::unique_ptr<CEngineAdapter> m_engineAdapter;
    int32_t m_renderWidth = 0;
    int32_t m_renderHeight = 0;
    std::unique_ptr<CGraphicsManager> m_graphicsManager;
    std::unique_ptr<CLogSystem> m_logSystem;
    std::unique_ptr<CAppOwnedManager> m_particleManager;
    int32_t m_fontAdjust[3] = {0, 0, 0};
    bool m_engineOnlyFrame = false;
    bool m_noLoop = false;
    bool m_windowSupplied = false;
    bool m_separateInputWindow = false;
    Sys::NativeWindow m_mainWindowHandle = 0;
    Sys::NativeWindow m_inputWindowHandle = 0;
    std::unique_ptr<Sys::CMainWindow> m_mainWindow;
    std::string m_windowTitle = "VyLibWindowTitle";
    std::string m_windowClassName = "VyLibWindow";
    int32_t m_requestedWidth = 1024;
    int32_t m_requestedHeight = 768;
    int32_t m_popupStyle = 0;
    int32_t m_colourDepth = 32;
    int32_t m_antiAliasing = 0;
    bool m_fullScreen = false;
    bool m_active = true;
    bool m_quit = false;
    bool m_pumpingMessages = false;
    bool m_firstFrameDrawn = false;
    int32_t m_frameCount = 0;
    std::string m_startError;
    std::unique_ptr<CPackFileSystem> m_packFileSystem;
    // Made once the main window exists; absent without a sound device.
    std::unique_ptr<VyLib::CVyAudioManager> m_audioManager;
    // The window manager, set by the game's application object; updated
    // and drawn every frame and given the input and the screen size.
    std::unique_ptr<CWindowSystem> m_windowManager;
    std::unique_ptr<CAppFrameManager> m_effectManager;
};

// The application; null outside its life.
CVyApplication* GetApplication();

// Screen point to ground coordinates of the scene (one unit per pixel; the
// view angle makes one pixel of height two units of ground depth).
float ScreenToSceneX(int32_t x);
float ScreenToSceneY(int32_t y);

// Moves the pointer to a point of the main window, then sends the active
// screen a mouse move to that point.
void SetMousePosition(int32_t x, int32_t y);
void ShowSystemCursor(bool show);

// Moves the window, size kept, to the middle of the desktop.
void CenterWindowOnScreen(Sys::CMainWindow& window);

bool IsPowerOfTwo(uint32_t n);
uint32_t NextPowerOfTwo(uint32_t n);
