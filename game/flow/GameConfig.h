// CGameConfig: the game's one configuration object. At construction it
// registers the resource archives listed in "../GameData.dat", then loads
// the settings "../GameCFG.vycfg" and the resource registry
// "../GameResource.vycfg" through the pack file system (an archive entry
// wins over the loose file; a missing file leaves its object empty).
//
// Nearly every data file of the game is named through the registry: a
// reader asks GetResourceFile() and looks its key up.
//
// CreateGlobalObjects, run once by the application's start-up after the
// fonts, makes what lives for the whole run: the interface image sets, the
// string table, the text styles, the interface positions and the window
// manager's tooltip frame. The objects of screens and subsystems that do
// not exist yet (map list, role parameters, dialog board, save manager,
// records, save/load and collection windows) join as they are built; the
// movie player, the loading bar and the options window are here. A key
// the registry lacks gives its reader no file: that object stays empty.
//
// One instance: the constructor registers it (GetGameConfig), the
// destructor clears it.
#pragma once
#include <memory>
#include <string>
#include <vector>

class CConfigFile;
class CLoadingBar;
class CMoviePlayer;
class COptionWindow;

class CGameConfig {
public:
    CGameConfig();
    ~CGameConfig();
    CGameConfig(const CGameConfig&) = delete;
    CGameConfig& operator=(const CGameConfig&) = delete;

    // Registers the archives, loads the settings and the registry.
    void LoadFiles();
    // Needs the graphics facade; the tooltip frame also the window manager.
    void CreateGlobalObjects();

    const CConfigFile& GetResourceFile() const { return *m_resources; }
    CConfigFile& GetSettingFile() { return *m_settings; }

    // What went wrong while the files were loaded, first cause first: the
    // archive list or an archive that does not open, a settings file that
    // cannot be read, each naming the file and the cause.
    const std::vector<std::string>& GetLoadProblems() const { return m_loadProblems; }
    // The message for a registry key the program cannot do without: it names
    // the key and, when loading went wrong, the first cause.
    std::string MissingKeyMessage(const std::string& key) const;

    // ---- Front end (made by CreateGlobalObjects; null before).
    CMoviePlayer* GetMoviePlayer() const { return m_moviePlayer.get(); }
    CLoadingBar* GetLoadingBar() const { return m_loadingBar.get(); }
    COptionWindow* GetOptionWindow() const { return m_optionWindow.get(); }

private:
    std::vector<std::string> m_loadProblems;
    std::unique_ptr<CConfigFile> m_resources;
    std::unique_ptr<CConfigFile> m_settings;
    bool m_globalObjectsCreated = false;
    std::unique_ptr<CMoviePlayer> m_moviePlayer;
    std::unique_ptr<CLoadingBar> m_loadingBar;
    std::unique_ptr<COptionWindow> m_optionWindow;
};

// The one instance; null before it is created and after it is deleted.
CGameConfig* GetGameConfig();
