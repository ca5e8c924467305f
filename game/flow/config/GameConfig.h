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
// text styles, the interface positions, the movie player, the dialog board,
// the save manager, the introduction texts, the sound list (when there is
// sound), the cross-game records and the window manager's tooltip frame;
// the options window and the loading bar are made last. The save/load and
// collection windows, not built yet, join as they are. A key the registry
// lacks gives its reader no file: that object stays empty.
//
// Every numeric setting is checked against its range as soon as the file is
// read (GetSettingRanges): out of range it is kept at the nearer end and
// logged, or, for a screen or font size, refused for the application to
// tell the player.
//
// Options and background music (GameConfigOptions.cpp): LoadOptions applies
// the settings at start-up and SaveOptions writes them all back, safely, when
// the configuration is destroyed at exit (only once the start completed, so
// a start that failed never overwrites the player's settings or records with
// what it could not read; a file whose reading stopped at a line too long
// to read is written with the options first and that line and the rest
// after them as they stood). A write at exit that fails (a full disk, a
// folder that may not be written) is told in a message box of its own, the
// game's window being gone by then; nothing leaves the destructor. The
// music is a stack of entries with timed cross-fades on the real clock (it runs on while the game is
// paused), a music volume of its own and mutes for music and sound, played
// through the audio manager; without one the music does nothing and the
// volumes keep the values the settings file had.
//
// The game-wide tables (GameConfigTables.cpp): the map list, role
// parameters, role bones, AI parameters and introduction texts, each a text
// table; the lookups return null (or an empty text) for an id they lack.
//
// One instance: the constructor registers it (GetGameConfig), the
// destructor clears it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VyLib {
class SoundInstance;
}
class CDialogBoard;
enum class SaveFailure : int32_t;
class CSaveManager;
struct SlotWriteResult;
class CCollectionData;
class CConfigFile;
class CLoadingBar;
class COptionWindow;
class CSaveLoadVyWindow;
class CCollectionWindow;
class CMoviePlayer;
class CEngineAdapter;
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
    // Where the role holds its weapon: the attached mesh (when there is one)
    // hangs there, and hit effects that follow the weapon take its turn.
    std::string attachBone;
    std::string attachMesh;
    std::map<int32_t, std::pair<std::string, std::string>> boneMap;
};

// The values a numeric setting may take. Out of range, a setting that the
// game can do without (it has a value for a missing key) is brought to the
// nearer end and logged; one whose value cannot be used at all (a screen or
// font size past any screen or font) is refused: the key counts as missing
// and the player is told which values it takes.
struct SettingRange {
    const char* key;
    int32_t min;
    int32_t max;
    bool refusedOutside;
};

// One entry of the music stack.
struct MusicEntry {
    int32_t soundId = -1;
    int32_t fadeOut = 0;   // ms, of the music it replaces
    int32_t fadeIn = 0;    // ms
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

    // Every numeric setting with the values it may take. The settings are
    // checked as soon as the file is read (GameConfigOptions.cpp): every
    // reader sees a value in range or, for a refused one, no key.
    static const std::vector<SettingRange>& GetSettingRanges();
    // The settings file takes any key in its first kMostSettingBytes and up
    // to kMostSettingKeys keys besides the game's own settings; past them
    // it is read on to its end for the keys the program reads, wherever
    // they stand, and the others are dropped, with one log line, and not
    // written back. A file refused for its size is never written over.
    static constexpr size_t kMostSettingBytes = size_t(1) << 20;
    static constexpr size_t kMostSettingKeys = 256;
    // Every key of the settings file the program reads.
    static const std::set<std::string>& GetSettingKeys();
    // Why the file's value of a refused setting was not taken (it names the
    // setting, its value and its range), or an empty text.
    std::string GetRefusedSetting(const std::string& key) const;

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
    // The map list read last (errors about a map name it); empty before.
    const std::string& GetMapListFile() const { return m_mapListFile; }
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
    CMoviePlayer* GetMoviePlayer() const { return m_moviePlayer.get(); }
    // The one options window (mode "OutOfGame") and the one loading bar
    // ("NewLoadingBar" of the default set).
    COptionWindow* GetOptionWindow() const { return m_optionWindow.get(); }
    // The collection window, shown over the title and from the system menu.
    CCollectionWindow* GetCollectionWindow() const { return m_collectionWindow.get(); }
    CLoadingBar* GetLoadingBar() const { return m_loadingBar.get(); }
    // The one save/load window (mode "OutOfGame").
    CSaveLoadVyWindow* GetSaveLoadWindow() const { return m_saveLoadWindow.get(); }
    // The dialog board.
    CDialogBoard* GetDialogBoard() const { return m_dialogBoard.get(); }
    // How the movie player is made: it draws through the engine, which this
    // library does not know, so the application hands the maker in before
    // CreateGlobalObjects. Without one there is no movie player.
    using MoviePlayerMaker = std::function<std::shared_ptr<CMoviePlayer>()>;
    void SetMoviePlayerMaker(MoviePlayerMaker maker) { m_moviePlayerMaker = std::move(maker); }

    // ---- Options and music (GameConfigOptions.cpp) ----------------------
    // The engine whose shadows the "Shadow" option switches; the
    // application sets it before LoadOptions. Without one the option keeps
    // its value.
    void SetEngineAdapter(CEngineAdapter* engine) { m_engine = engine; }
    CEngineAdapter* GetEngineAdapter() const { return m_engine; }
    // The application's size and full-screen flag, written back at exit.
    void SetDisplayForSave(int32_t width, int32_t height, bool fullScreen);
    void LoadOptions();
    // True only when the whole file reached the disk; a failure is logged
    // and kept (GetSettingsWriteFailure).
    bool SaveOptions();
    // Why the last write of the settings failed; SaveFailure::None after a
    // whole one, and before any.
    SaveFailure GetSettingsWriteFailure() const { return m_settingsWriteFailure; }
    // The application's start completed: from now on the exit writes the
    // options and the records back. Until then it writes nothing.
    void MarkStarted() { m_started = true; }

    bool IsParticleEnabled() const { return m_particles; }
    bool IsFragEffectEnabled() const { return m_fragEffects; }
    bool IsAutoSaveSnapShot() const { return m_autoSaveSnapShot; }
    // The dialog board holds the dialog speed and style once it exists.
    // Without a "DialogSpeed" setting the text shows at once, the options
    // page's "Immediate" choice.
    static constexpr int32_t kDefaultDialogSpeed = 0;
    int32_t GetDialogSpeed() const;
    int32_t GetDialogStyle() const;
    int32_t GetVoiceStyle() const { return m_voiceStyle; }
    int32_t GetUsingName() const { return m_usingName; }
    void SetParticleEnabled(bool on) { m_particles = on; }
    void SetFragEffectEnabled(bool on) { m_fragEffects = on; }
    void SetAutoSaveSnapShot(bool on) { m_autoSaveSnapShot = on; }
    void SetDialogSpeed(int32_t speed);
    void SetDialogStyle(int32_t style);
    void SetVoiceStyle(int32_t style) { m_voiceStyle = style; }
    void SetUsingName(int32_t titleId) { m_usingName = titleId; }

    // 0 to 1. The playing music is set to half the volume; music started
    // later plays at the volume itself.
    float GetMusicVolume() const { return m_musicVolume; }
    void SetMusicVolume(float volume);
    // The audio manager's default volume; 0 without one.
    float GetSoundVolume() const;
    void SetSoundVolume(float volume);
    void MuteMusic();
    void UnmuteMusic();
    void MuteSound();
    void UnmuteSound();
    bool IsMusicOn() const { return m_savedMusicVolume < 0.0f; }
    bool IsSoundOn() const { return m_savedSoundVolume < 0.0f; }

    // Fades the playing music out over fadeOut ms (unless it is the same
    // sound) and starts the new one, looped, fadeOut ms later with a fadeIn
    // fade; an id below 0 only fades out. A start already pending keeps its
    // time and takes the new id.
    void ChangeMusic(int32_t soundId, int32_t fadeOut, int32_t fadeIn);
    // The stack holds at most kMaxMusicStack entries: a push onto a full
    // stack is refused (false) and changes nothing.
    static constexpr size_t kMaxMusicStack = 64;
    bool PushMusic(const MusicEntry& entry);
    // Back to the entry below, or to silence.
    void PopMusic(int32_t fadeOut, int32_t fadeIn);
    void ClearMusicStack() { m_musicStack.clear(); }
    // Once per frame: starts the pending music when its time has come and
    // lets a finished one go.
    void UpdateMusic();
    const std::vector<MusicEntry>& GetMusicStack() const { return m_musicStack; }
    const std::shared_ptr<VyLib::SoundInstance>& GetCurrentMusic() const { return m_currentMusic; }
    int32_t GetPendingMusicId() const { return m_pendingMusicId; }
    bool IsMusicStartPending() const { return m_musicStartPending; }
    uint32_t GetPendingMusicTime() const { return m_pendingMusicTime; }

private:
    // The steps of CreateGlobalObjects that read the game-wide tables and
    // make the records.
    void LoadGlobalTables();
    void LoadIntroductionTable();
    void CreateRecords();
    void LoadSoundList();
    // The exit steps: the saves on their way ended, options and records
    // written back, and what failed told in one box.
    void SaveAtExit();
    // A line for each slot whose last write failed.
    static std::string TellUnwrittenSaves(const std::vector<SlotWriteResult>& writes);
    // The options and records; a line for each that failed goes to `told`.
    void WritePlayerFilesAtExit(std::string& told);
    // Brings the settings just read into their ranges (GetSettingRanges).
    void CheckSettingRanges();

    std::map<int32_t, MapInfo> m_maps;
    std::string m_mapListFile;
    std::map<int32_t, RoleParam> m_roleParams;
    std::map<int32_t, AIParam> m_aiParams;
    std::map<int32_t, std::string> m_texts;
    std::string m_message;
    int32_t m_difficulty = 0;
    std::unique_ptr<CCollectionData> m_collectionData;
    MoviePlayerMaker m_moviePlayerMaker;
    std::shared_ptr<CMoviePlayer> m_moviePlayer;
    std::unique_ptr<CDialogBoard> m_dialogBoard;
    std::unique_ptr<CSaveManager> m_saveManager;
    std::unique_ptr<COptionWindow> m_optionWindow;
    std::unique_ptr<CSaveLoadVyWindow> m_saveLoadWindow;
    std::unique_ptr<CCollectionWindow> m_collectionWindow;
    std::unique_ptr<CLoadingBar> m_loadingBar;

    bool m_optionsLoaded = false;
    bool m_started = false;
    bool m_particles = true;
    bool m_fragEffects = true;
    bool m_autoSaveSnapShot = false;
    // Until the board exists. The board takes the speed (a choice of the
    // options page even when the settings name none); it keeps its own
    // style unless the options named one.
    int32_t m_dialogSpeed = kDefaultDialogSpeed;
    int32_t m_dialogStyle = 0;
    bool m_dialogStyleSet = false;
    int32_t m_voiceStyle = 0;
    int32_t m_usingName = -1;
    CEngineAdapter* m_engine = nullptr;
    bool m_displayKnown = false;
    int32_t m_displayWidth = 0;
    int32_t m_displayHeight = 0;
    bool m_displayFullScreen = false;
    std::vector<MusicEntry> m_musicStack;
    std::shared_ptr<VyLib::SoundInstance> m_currentMusic;
    int32_t m_pendingMusicId = -1;
    bool m_musicStartPending = false;
    uint32_t m_pendingMusicTime = 0;
    int32_t m_pendingFadeIn = 0;
    float m_musicVolume = 1.0f;
    float m_savedMusicVolume = -1.0f;
    float m_savedSoundVolume = -1.0f;

    SaveFailure m_settingsWriteFailure{};
    std::vector<std::string> m_loadProblems;
    std::map<std::string, std::string> m_refusedSettings;
    std::unique_ptr<CConfigFile> m_resources;
    bool m_resourcesRead = false;
    std::unique_ptr<CConfigFile> m_settings;
    bool m_globalObjectsCreated = false;
};

// The one instance; null before it is created and after it is deleted.
CGameConfig* GetGameConfig();
