// CGameConfig: the game's one configuration object. At construction it
// registers the resource archives listed in "../GameData.dat", then loads
// the settings "../GameCFG.vycfg" and the resource registry
// "../GameResource.vycfg" through the pack file system (an archive entry
// wins over the loose file; a missing file leaves its object empty).
//
// Nearly every data file of the game is named through the registry: a
// reader asks GetResourceFile() and looks its key up.
//
// One instance: the constructor registers it (GetGameConfig), the
// destructor clears it.
#pragma once
#include <memory>
#include <string>
#include <vector>

class CConfigFile;

class CGameConfig {
public:
    CGameConfig();
    ~CGameConfig();
    CGameConfig(const CGameConfig&) = delete;
    CGameConfig& operator=(const CGameConfig&) = delete;

    // Registers the archives, loads the settings and the registry.
    void LoadFiles();

    const CConfigFile& GetResourceFile() const { return *m_resources; }
    CConfigFile& GetSettingFile() { return *m_settings; }

    // What went wrong while the files were loaded, first cause first: the
    // archive list or an archive that does not open, a settings file that
    // cannot be read, each naming the file and the cause.
    const std::vector<std::string>& GetLoadProblems() const { return m_loadProblems; }
    // The message for a registry key the program cannot do without: it names
    // the key and, when loading went wrong, the first cause.
    std::string MissingKeyMessage(const std::string& key) const;

private:
    std::vector<std::string> m_loadProblems;
    std::unique_ptr<CConfigFile> m_resources;
    std::unique_ptr<CConfigFile> m_settings;
};

// The one instance; null before it is created and after it is deleted.
CGameConfig* GetGameConfig();
