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
// map list, the role parameters and their bone table, the string table, the
// text styles, the interface positions, the introduction texts, the
// cross-game records and the window manager's tooltip frame. The objects of
// screens and subsystems that do not exist yet (movie player, dialog board,
// save manager, front-end windows, loading bar) join as they are built. A
// key the registry lacks gives its reader no file: that object stays empty.
//
// The game-wide tables (GameConfigTables.cpp): the map list, role
// parameters, role bones, AI parameters and introduction texts, each a text
// table; the lookups return null (or an empty text) for an id they lack.
//
// One instance: the constructor registers it (GetGameConfig), the
// destructor clears it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCollectionData;
class CConfigFile;
class CVyWindow;
struct ImageRecord;

// One row of the map list.
struct MapInfo {
    int32_t type = 0;            // 1 streamed, 3 loaded whole
    float viewAngle = 0.0f;      // degrees
    std::string displayName;
    std::string mapName;         // stem of the picture and walk-grid files
    std::string particleScript;  // empty for none
    int32_t particlesFixed = 0;  // non-zero: particles in screen space
};

// One row of the role parameter list; a row that leaves columns out keeps
// these defaults.
struct RoleParam {
    std::string name;
    std::string model;
    float scale = 1.0f;
    int32_t moveSpeed = 100;
    int32_t size[2] = {30, 30};
    int32_t range[2] = {0, 0};   // smaller, larger
    std::string actionFile;
    int32_t boundingSize[2] = {30, 30};
    int32_t column9 = 0;
    int32_t aiCode = -1;
    std::string boneName = "Bip01_Head";
    std::string column12;
    std::string attachBone;
    std::string attachMesh;
    std::map<int32_t, std::pair<std::string, std::string>> boneMap;
};

// One row of the AI list.
struct AIParam {
    int32_t kind = 0;
    std::vector<int32_t> params;
};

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

    // ---- Game-wide tables (GameConfigTables.cpp) ------------------------
    // Null when absent; an absent map also leaves "use undefined mapID:%d"
    // in GetMessage for the caller to show or log.
    const MapInfo* GetMapInfo(int32_t mapId);
    const RoleParam* GetRoleParam(int32_t roleCode) const;
    const AIParam* GetAIParam(int32_t aiCode) const;
    // The introduction text, or an empty text.
    const std::string& GetText(int32_t id) const;
    const std::string& GetMessage() const { return m_message; }
    const std::map<int32_t, MapInfo>& GetMaps() const { return m_maps; }

    // Rows update the codes they name and keep the rest (read at start-up
    // and again at every game start).
    void LoadRoleParams(const std::string& file);
    // Each row replaces its code's parameter list.
    void LoadAIParams(const std::string& file);
    void LoadMapList(const std::string& file);
    void LoadRoleBoneMap(const std::string& file);
    // Throws "Use Same Introduce ID in Introduce.dat!" on a repeated id.
    void LoadIntroductions(const std::string& file);

    // Icon id below 1: "TmpIcon" of the default set; otherwise "image<id>"
    // of "IconImageSet". Null when the image is not loaded.
    const ImageRecord* GetIconImage(int32_t iconId) const;
    // The game screen (id 8) when the window manager has made it.
    CVyWindow* GetGameWindow() const;
    int32_t GetScreenWidth() const;
    int32_t GetScreenHeight() const;
    // -1 easy, 0 normal, 1 hard, 2 expert.
    int32_t GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(int32_t difficulty) { m_difficulty = difficulty; }

    // Made by CreateGlobalObjects.
    CCollectionData* GetRecords() const { return m_collectionData.get(); }

private:
    // The steps of CreateGlobalObjects that read the game-wide tables and
    // make the records.
    void LoadGlobalTables();
    void LoadIntroductionTable();
    void CreateRecords();
    // The exit steps: options and records written back.
    void SaveAtExit();

    std::map<int32_t, MapInfo> m_maps;
    std::map<int32_t, RoleParam> m_roleParams;
    std::map<int32_t, AIParam> m_aiParams;
    std::map<int32_t, std::string> m_texts;
    std::string m_message;
    int32_t m_difficulty = 0;
    std::unique_ptr<CCollectionData> m_collectionData;

    std::vector<std::string> m_loadProblems;
    std::unique_ptr<CConfigFile> m_resources;
    std::unique_ptr<CConfigFile> m_settings;
    bool m_globalObjectsCreated = false;
};

// The one instance; null before it is created and after it is deleted.
CGameConfig* GetGameConfig();
