// The game's application object: the engine layer's application plus what
// only the game knows: the screen size and display options from the
// settings, the archives of the data root, the game's start-up and its
// per-frame hook, the screenshot key and, for developers, the layout
// editor's key.
//
// It makes the window factory and the window manager (which owns the
// screens and the input) and registers the screenshot key with the
// manager's global key handlers, and the switches of the layout editor and
// the map editor, whose keys (F12 and F11) work only when the setting
// "LayoutEditor" is 1. Init starts the
// script host with the script command object, loads the
// fonts (the font adjustment of the settings reaches every glyph), and has
// the game configuration make its global objects (interface image sets,
// strings, text styles, interface positions, tooltip frame, dialog board,
// options window, loading bar), then opens the title screen on its warning
// movie. Shutdown deletes the game managers a game left behind (see the
// .cpp for the exact steps).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/VyApplication.h"
#include "platform/MainWindow.h"

class CCursorManager;
class CGuiEditorSwitch;
class CMapEditorSwitch;
class CLuaEventExecutor;
class CLuaScriptManager;
class CVyWindowManager;
class CZOLTWindowFactory;
struct VyKeyEventArg;
class CGameConfig;
class CWindowCursorDevice;

class CZOLTApplication : public CVyApplication {
public:
    // Creates the game configuration, which registers the archives of
    // "../GameData.dat" and reads the settings and the resource registry
    // (paths relative to the working directory); takes the screen size, the
    // full-screen flag and the anti-aliasing from the settings.
    CZOLTApplication();
    ~CZOLTApplication() override;

    void Init() override;
    void OnFrame() override;
    // The game's key handler: Print Screen writes a numbered screenshot;
    // with the setting "LayoutEditor" = 1, F12 opens and closes the layout
    // editor over the active screen and F11 the map editor over the
    // current map.
    void OnKeyPressed(VyKeyEventArg* arg);
    CVyWindowManager* GetWindowManager() const;
    bool IsLayoutEditorKeyOn() const { return m_layoutEditorKey; }

    static constexpr int32_t kPrintScreenKey = 0xB7;
    // The main window's title.
    static constexpr const char* kWindowTitle = "ZOLT";
    static constexpr int32_t kLayoutEditorKey = 0x58;
    static constexpr int32_t kMapEditorKey = 0x57;

    // The size chosen from the display's modes when the settings give none:
    // each 1024x768 and 1280x768 entry in turn replaces the size, so the
    // later of the two wins; neither leaves the size as it was.
    static void ChooseSizeFromModes(const std::vector<Sys::DisplayMode>& modes, int32_t& width, int32_t& height);

private:
    std::unique_ptr<CZOLTWindowFactory> m_windowFactory;
    std::unique_ptr<CGameConfig> m_gameConfig;
    // Held here until the game configuration creates its global objects.
    std::unique_ptr<CWindowCursorDevice> m_cursorDevice;
    std::unique_ptr<CCursorManager> m_cursorManager;
    std::unique_ptr<CLuaScriptManager> m_scriptManager;
    std::unique_ptr<CLuaEventExecutor> m_eventExecutor;
    std::unique_ptr<CGuiEditorSwitch> m_guiEditorSwitch;
    std::unique_ptr<CMapEditorSwitch> m_mapEditorSwitch;
    bool m_layoutEditorKey = false;
};

// The game's application pointer; null outside its life.
CZOLTApplication* GetVyApplication();
