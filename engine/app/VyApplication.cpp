/*
 * Runs the program from start-up to shutdown: it owns the managers, the engine adapter and the
 * main window, and drives them from one loop. Start creates the window, sets up the engine in it,
 * connects input and audio, calls Init and then stays in Run, which alternates between dispatching
 * window messages and drawing frames. Window messages come in through HandleMessage, which passes
 * them on to the engine and raises m_quit when the window closes. The free functions at the end
 * reach the one application through a global pointer and cope with its absence, falling back to
 * zero sizes or doing nothing.
 */
#include "engine/app/VyApplication.h"

#include <OGRE/OgreException.h>

#include <clocale>
#include <cstring>

#include "engine/audio/AudioManager.h"
#include "engine/files/CodePage.h"
#include "engine/app/EngineAdapter.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/files/LogSystem.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/files/PackFileSystem.h"
#include "engine/app/WindowSystem.h"
#include "platform/HeapPolicy.h"
#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "platform/X11MessageBox.h"

namespace {

CVyApplication* g_application = nullptr;

} // namespace

CVyApplication* GetApplication() { return g_application; }

CVyApplication::CVyApplication()
{
    m_packFileSystem = std::make_unique<CPackFileSystem>();
    m_logSystem = std::make_unique<CLogSystem>();
    m_graphicsManager = std::make_unique<CGraphicsManager>();
    // Registered only after the three managers are built, so their constructors cannot reach this
    // application through GetApplication.
    g_application = this;
    InitCodePageFlags();
}

CVyApplication::~CVyApplication()
{
    LogLine("Application shutting down");
    // The window manager goes before the main window because its pointer source, set in Start,
    // holds a raw pointer to that window.
    m_windowManager.reset();
    // Its effects hold engine objects and may log as they go.
    m_effectManager.reset();
    m_logSystem.reset();
    m_particleManager.reset();
    m_graphicsManager.reset();
    m_engineAdapter.reset();
    m_audioManager.reset();
    // The engine's window lives inside ours: ours goes after the engine.
    m_mainWindow.reset();
    m_packFileSystem.reset();
    // Cleared last, so code run by the members' destructors can still find the application; the
    // comparison leaves a later application's registration alone.
    if (g_application == this) g_application = nullptr;
}

void CVyApplication::SetWindowHandle(Sys::NativeWindow window)
{
    m_mainWindowHandle = window;
    // A nonzero handle makes CreateMainWindow use the host's window instead of creating one.
    m_windowSupplied = window != 0;
    if (!m_separateInputWindow) m_inputWindowHandle = window;
}

void CVyApplication::SetInputWindow(Sys::NativeWindow window)
{
    m_separateInputWindow = window != 0;
    // Passing 0 goes back to the main window and clears the flag, which lets Start choose the
    // engine's render window again.
    m_inputWindowHandle = window != 0 ? window : m_mainWindowHandle;
}

int32_t CVyApplication::AddDisplayModeListener(std::function<void()> listener)
{
    // Ids count upwards and are not handed out again after a removal, so an old id cannot remove a
    // newer listener.
    const int32_t id = m_nextListenerId++;
    m_displayModeListeners.emplace_back(id, std::move(listener));
    return id;
}

void CVyApplication::RemoveDisplayModeListener(int32_t id)
{
    for (auto it = m_displayModeListeners.begin(); it != m_displayModeListeners.end(); ++it) {
        if (it->first == id) {
            m_displayModeListeners.erase(it);
            return;
        }
    }
}

void CVyApplication::FireDisplayModeListeners()
{
    // A listener may remove itself or others (a window deleted by it): fire
    // from a copy and skip the ids that are gone by then.
    const auto listeners = m_displayModeListeners;
    // With listeners 1, 2 and 3, if 1 removes 2, the copy still holds 2 but the live list does
    // not, so only 3 follows. A listener added during the round first hears the next change.
    for (const auto& listener : listeners) {
        bool present = false;
        for (const auto& live : m_displayModeListeners) present = present || live.first == listener.first;
        if (present && listener.second) listener.second();
    }
}

// Takes ownership and destroys the previous adapter. Start must then be called with
// engineAlreadySet true, or it puts its own adapter in place of this one.
void CVyApplication::SetEngineAdapter(std::unique_ptr<CEngineAdapter> adapter) { m_engineAdapter = std::move(adapter); }

// False means start-up failed, with the reason in m_startError. Unless m_noLoop is set, true comes
// back only after Run has ended, so it does not mean that the game is still running.
bool CVyApplication::Start(bool engineAlreadySet)
{
    // Before the first picture is decoded: a game's large load buffers then
    // go back to the system when they are freed, game after game.
    if (!Sys::KeepLargeBlocksMapped()) LogLine("The heap keeps its own threshold for large blocks");
    if (!engineAlreadySet) m_engineAdapter = std::make_unique<COgreEngineAdapter>();
    if (!m_engineAdapter) {
        m_startError = "no engine adapter";
        return false;
    }
    if (m_requestedWidth <= 0 || m_requestedHeight <= 0) {
        m_startError = "the screen size " + std::to_string(m_requestedWidth) + " by " +
                       std::to_string(m_requestedHeight) + " is not usable (width and height must be above 0)";
        LogLine("Start-up failed: %s", m_startError.c_str());
        return false;
    }
    if (!CreateMainWindow()) {
        LogLine("Start-up failed: %s", m_startError.c_str());
        return false;
    }
    // The viewport can differ from the requested size, since a full-screen window covers the
    // desktop whatever was asked for. Input and screen coordinates use the viewport's size.
    m_renderWidth = m_engineAdapter->GetViewportWidth();
    m_renderHeight = m_engineAdapter->GetViewportHeight();
    LogLine("Main window %dx%d, rendering %dx%d", m_requestedWidth, m_requestedHeight, m_renderWidth,
            m_renderHeight);
    // The input objects read the render window, which covers the main
    // window's client area (X11 lets one client alone select its buttons);
    // a host may have named a window of its own.
    if (!m_separateInputWindow) {
        auto* ogre = dynamic_cast<COgreEngineAdapter*>(m_engineAdapter.get());
        // An adapter of another type has no render window to offer here and gives 0, which selects
        // the main window.
        m_inputWindowHandle = ogre ? ogre->GetRenderWindowHandle() : 0;
        if (m_inputWindowHandle == 0) m_inputWindowHandle = m_mainWindowHandle;
    }
    // Only a window manager that exists by now is given its input and pointer source, as Init runs
    // later. A failure of the input is logged and does not stop the start.
    if (m_windowManager) {
        if (!m_windowManager->InitInput(m_inputWindowHandle, m_renderWidth, m_renderHeight))
            LogLine("Running without input");
        m_windowManager->SetScreenSize(m_renderWidth, m_renderHeight);
        // The engine's window covers our client area from its corner, so the
        // pointer over ours is the pointer over the input window.
        if (m_mainWindow && !m_separateInputWindow) {
            Sys::CMainWindow* window = m_mainWindow.get();
            m_windowManager->SetPointerSource(
                [window](int32_t& x, int32_t& y) { return window->QueryPointer(x, y); });
        }
    }
    // The audio manager with its worker thread. Without a sound device it
    // has logged why; the game runs on without sound.
    m_audioManager = std::make_unique<VyLib::CVyAudioManager>();
    // Tick tests this pointer, so a null manager simply means silence.
    if (!m_audioManager->HasDevice()) m_audioManager.reset();
    // Init can rely on the window, the engine and the input being ready, and on audio if there is
    // a device.
    Init();
    LogLine("Initialised");
    if (!m_noLoop) Run();
    return true;
}

bool CVyApplication::CreateMainWindow()
{
    // The window is created once; a window supplied by a host leaves m_mainWindow null, and the
    // steps below that move, show or measure it are skipped.
    if (!m_windowSupplied && !m_mainWindow) {
        m_mainWindow = std::make_unique<Sys::CMainWindow>();
        const bool popup = m_popupStyle == 1 || m_fullScreen;
        if (!m_mainWindow->Create(m_windowTitle, m_windowClassName, m_requestedWidth, m_requestedHeight, popup)) {
            m_startError = m_mainWindow->GetError();
            m_mainWindow.reset();
            return false;
        }
        Sys::InstallX11MessageBoxSink();
        m_mainWindow->SetHandler([this](const Sys::WindowMessage& message) { return HandleMessage(message); });
        m_mainWindowHandle = m_mainWindow->GetHandle();
    }
    // The mode has to be known before Setup, which creates the render window at the requested
    // size.
    m_engineAdapter->SetVideoMode(m_requestedWidth, m_requestedHeight, m_colourDepth, m_antiAliasing);
    // A host's window keeps the place and size the host gave it.
    if (m_mainWindow) {
        if (m_fullScreen) {
            int32_t width = 0, height = 0;
            m_mainWindow->GetDesktopSize(width, height);
            m_mainWindow->MoveResize(0, 0, width, height);
        } else {
            CenterWindow();
        }
        m_mainWindow->Show();
    }
    // Null for other adapter types, which then fail with the general message alone.
    auto* ogre = dynamic_cast<COgreEngineAdapter*>(m_engineAdapter.get());
    if (!m_engineAdapter->Setup(m_mainWindowHandle)) {
        m_startError = "the 3-D engine could not be set up";
        if (ogre && !ogre->GetError().empty()) m_startError += ": " + ogre->GetError();
        return false;
    }
    // The viewport's size serves for a host's window; our own window overrides it with its real
    // client area.
    int32_t width = m_engineAdapter->GetViewportWidth(), height = m_engineAdapter->GetViewportHeight();
    if (m_mainWindow) {
        if (ogre) m_mainWindow->WatchKeysOf(ogre->GetRenderWindowHandle());
        m_mainWindow->GetClientSize(width, height);
    }
    Sys::WindowMessage size;
    size.type = Sys::WindowMessage::Size;
    size.width = width;
    size.height = height;
    // A size message made by hand fits the render window to the client area without waiting for
    // the window system. OnResize therefore runs before Init, and the OGRE adapter already draws a
    // frame here.
    HandleMessage(size);
    return true;
}

void CVyApplication::CenterWindow()
{
    if (m_mainWindow) m_mainWindow->Center(m_requestedWidth, m_requestedHeight);
}

// Whatever the case above it does, the message also goes to the engine adapter. The result is
// false only for Close.
bool CVyApplication::HandleMessage(const Sys::WindowMessage& message)
{
    bool result = true;
    switch (message.type) {
    case Sys::WindowMessage::AltEnter:
        // Not in the middle of a load: the screens being built hear display
        // changes.
        if (!m_pumpingMessages) SetDisplayMode(m_requestedWidth, m_requestedHeight, !m_fullScreen);
        break;
    case Sys::WindowMessage::Close:
    case Sys::WindowMessage::Destroy:
        // The loop ends before its next frame and the program ends in order,
        // writing the player's files; the window goes with the program, after
        // the engine that draws into it.
        if (!m_quit) LogLine(message.type == Sys::WindowMessage::Close ? "Window: close requested"
                                                                        : "Window: destroyed");
        // Ends the loop in Run and makes PumpMessages return false, so a load in progress can
        // learn of it too.
        m_quit = true;
        result = message.type == Sys::WindowMessage::Destroy;
        break;
    case Sys::WindowMessage::Activate:
        m_active = message.active;
        // A full-screen window that loses the focus would otherwise keep covering the desktop.
        if (!message.active && m_fullScreen && m_mainWindow) m_mainWindow->Minimize();
        break;
    default:
        break;
    }
    if (m_engineAdapter) m_engineAdapter->OnWindowMessage(message);
    if (message.type == Sys::WindowMessage::Size && m_engineAdapter) {
        // Read after the adapter has handled the message, because only then does its viewport have
        // the new size; the window manager and OnResize both depend on it.
        m_renderWidth = m_engineAdapter->GetViewportWidth();
        m_renderHeight = m_engineAdapter->GetViewportHeight();
        if (m_windowManager) m_windowManager->SetScreenSize(m_renderWidth, m_renderHeight);
        OnResize();
    }
    return result;
}

void CVyApplication::SetDisplayMode(int32_t width, int32_t height, bool fullScreen)
{
    // An unchanged mode moves nothing and fires no listener. Alt+Enter gets past this with the
    // same size because it flips fullScreen.
    if (width == m_requestedWidth && height == m_requestedHeight && fullScreen == m_fullScreen) return;
    // Stored before the window is touched, since CenterWindow reads them. In full screen they keep
    // the windowed size, so leaving it restores, say, 800 by 600 rather than the desktop's size.
    m_requestedWidth = width;
    m_requestedHeight = height;
    if (m_mainWindow) {
        if (fullScreen) {
            // A borderless window over the whole desktop; the display's own
            // mode stays as the player set it.
            m_mainWindow->SetPopupStyle(true);
            m_popupStyle = 1;
            int32_t desktopWidth = 0, desktopHeight = 0;
            m_mainWindow->GetDesktopSize(desktopWidth, desktopHeight);
            m_mainWindow->MoveResize(0, 0, desktopWidth, desktopHeight);
        } else {
            if (m_popupStyle == 1) m_mainWindow->SetPopupStyle(false);
            m_popupStyle = 0;
            CenterWindow();
        }
    }
    if (m_engineAdapter) {
        m_engineAdapter->Resize(width, height);
        m_engineAdapter->OnDisplayModeChanged();
    }
    m_fullScreen = fullScreen;
    LogLine("Display mode %dx%d %s", width, height, fullScreen ? "full screen" : "windowed");
    // Fired last, so listeners that query the application find the new size and m_fullScreen in
    // place.
    FireDisplayModeListeners();
}

void CVyApplication::Run()
{
    // Without a main window of our own the loop ends at once, so under a host's window the frames
    // must be driven from outside.
    while (!m_quit && m_mainWindow && !m_mainWindow->IsQuitPosted()) {
        // Messages go first: a frame is made only when none is waiting, and after each dispatch
        // the quit flag is tested again.
        if (!m_mainWindow->HasPendingMessages()) {
            Tick();
            RenderFrame();
            // An inactive program pauses longer between frames and leaves the processor to others.
            Sys::Sleep(m_active ? 1 : 20);
            continue;
        }
        m_mainWindow->DispatchMessages();
    }
}

// Lets a long load stay responsive without running Tick. The flag keeps Alt+Enter from changing
// the display mode meanwhile; a false result tells the caller that quitting was requested.
bool CVyApplication::PumpMessages()
{
    if (m_mainWindow && m_mainWindow->HasPendingMessages()) {
        m_pumpingMessages = true;
        m_mainWindow->DispatchMessages();
        m_pumpingMessages = false;
    }
    return !m_quit;
}

void CVyApplication::Tick()
{
    // The counter includes the wrap value itself: if that were 3, it would run 0, 1, 2, 3, 0.
    m_frameCount = m_frameCount == kFrameCounterWrap ? 0 : m_frameCount + 1;
    m_graphicsManager->UpdateFrameTime(60, 10);
    m_graphicsManager->Update();
    if (m_audioManager) m_audioManager->Update();
    // The screens' updates carry the option changes, which reach the engine.
    try {
        // An engine exception here skips the rest of this block, so effects and OnFrame may miss
        // one tick; the loop itself goes on.
        if (m_windowManager) m_windowManager->Update(m_graphicsManager->GetRealTime());
        if (m_effectManager) m_effectManager->Update();
        OnFrame();
    } catch (const Ogre::Exception& e) {
        ReportEngineException(e.getFullDescription());
    }
}

void CVyApplication::RenderFrame()
{
    try {
        // The windows must render before the engine does: RenderOneFrame clears the sprite
        // batcher's lists after its frame, so sprites queued later would wait for the next one.
        if (m_windowManager && !m_engineOnlyFrame) m_windowManager->Render();
    } catch (const Ogre::Exception& e) {
        ReportEngineException(e.getFullDescription());
    }
    // Still called after a failure above. It stands outside the try because the OGRE adapter
    // catches engine exceptions itself.
    if (m_engineAdapter) m_engineAdapter->RenderOneFrame();
    if (!m_firstFrameDrawn) {
        m_firstFrameDrawn = true;
        LogLine("First frame drawn");
    }
}

void CVyApplication::ReportEngineException(const std::string& description)
{
    // Every occurrence is logged, whereas the OGRE adapter shows its box once per description.
    LogLine("Engine exception in a frame: %s", description.c_str());
    if (m_engineAdapter) m_engineAdapter->OnEngineException(description);
    else Sys::ShowMessageBox(description, "An exception has occured!");
}

float ScreenToSceneX(int32_t x)
{
    const CVyApplication* app = GetApplication();
    // The scene's origin is the middle of the screen: at a width of 800, x = 500 gives 100. Half
    // the width is an integer division, so 801 also gives a centre of 400.
    return static_cast<float>(x - (app ? app->GetRenderWidth() : 0) / 2);
}

float ScreenToSceneY(int32_t y)
{
    const CVyApplication* app = GetApplication();
    // Screen y grows downwards and ground y upwards, hence the swapped subtraction; at a height of
    // 600, y = 100 gives 200 before scaling. The factor makes up for the tilted camera's
    // foreshortening and matches the one in GetDepthAt and SetCameraTarget.
    return static_cast<float>((app ? app->GetRenderHeight() : 0) / 2 - y) * kScreenToGroundY;
}

void SetMousePosition(int32_t x, int32_t y)
{
    CVyApplication* app = GetApplication();
    if (!app) return;
    if (app->GetMainWindow()) app->GetMainWindow()->WarpPointer(x, y);
    // The window system is told directly as well, so it does not depend on the warp producing a
    // move event.
    if (app->GetWindowSystem()) app->GetWindowSystem()->SendMouseMove(x, y);
}

void CenterWindowOnScreen(Sys::CMainWindow& window)
{
    int32_t width = 0, height = 0;
    window.GetClientSize(width, height);
    // Passes the current client size back, so the window is centred at the size it already has.
    window.Center(width, height);
}

void ShowSystemCursor(bool show)
{
    CVyApplication* app = GetApplication();
    if (app && app->GetMainWindow()) app->GetMainWindow()->ShowPointer(show);
}

// Clearing the lowest set bit leaves 0 when there was only one: 8 & 7 is 0, but 6 & 5 is 4. Zero
// also counts as a power of two here.
bool IsPowerOfTwo(uint32_t n) { return (n & (n - 1)) == 0; }

// Rounds up: 5 gives 8, 8 stays 8, and both 0 and 1 give 1. Doubling stops at 0x80000000, because
// one more shift would give 0 and the loop would never end; a larger n therefore gets a result
// below itself.
uint32_t NextPowerOfTwo(uint32_t n)
{
    uint32_t p = 1;
    while (p < n && p != 0x80000000u) p <<= 1;
    return p;
}
