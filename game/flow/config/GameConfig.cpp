#include "game/flow/config/GameConfig.h"

#include <exception>
#include <string>

#include "engine/audio/AudioManager.h"
#include "engine/files/ConfigFile.h"
#include "game/flow/records/CollectionData.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/flow/frontend/LoadingBar.h"
#include "game/flow/frontend/OptionWindow.h"
#include "game/flow/frontend/SaveLoadVyWindow.h"
#include "game/flow/frontend/CollectionWindow.h"
#include "game/flow/records/SaveManager.h"
#include "script/DialogBoard.h"
#include "gui/VyWindowManager.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/SafeFile.h"

namespace {

CGameConfig* g_gameConfig = nullptr;

constexpr const char* kArchiveListPath = "../GameData.dat";
constexpr const char* kSettingsPath = "../GameCFG.vycfg";
constexpr const char* kResourcesPath = "../GameResource.vycfg";
constexpr const char* kDefaultSet = "Default";
// The interface image sets that the destructor takes out of the default set.
constexpr const char* kUnloadedAtExit[] = {"GamePublicGUIFile", "PublicGUIFile", "CollectWnd_imageData",
                                           "SaveLoadUI_imageData"};

} // namespace

CGameConfig* GetGameConfig() { return g_gameConfig; }

CGameConfig::CGameConfig()
    : m_resources(std::make_unique<CConfigFile>()), m_settings(std::make_unique<CConfigFile>())
{
    g_gameConfig = this;
    LoadFiles();
}

CGameConfig::~CGameConfig()
{
    SaveAtExit();
    // A screen that still hosts the options window lets it go first.
    if (m_optionWindow && m_optionWindow->GetParent()) m_optionWindow->GetParent()->RemoveChild(m_optionWindow.get());
    m_optionWindow.reset();
    if (m_saveLoadWindow && m_saveLoadWindow->GetParent())
        m_saveLoadWindow->GetParent()->RemoveChild(m_saveLoadWindow.get());
    m_saveLoadWindow.reset();
    if (m_collectionWindow && m_collectionWindow->GetParent())
        m_collectionWindow->GetParent()->RemoveChild(m_collectionWindow.get());
    m_collectionWindow.reset();
    m_loadingBar.reset();
    m_moviePlayer.reset();
    m_dialogBoard.reset();
    m_saveManager.reset();
    m_collectionData.reset();
    if (m_globalObjectsCreated) {
        if (CGraphicsManager* graphics = GetGraphicsManager()) {
            std::string file;
            for (const char* key : kUnloadedAtExit)
                if (m_resources->GetStringTo(key, file)) graphics->UnloadImageSet(file, kDefaultSet);
        }
    }
    if (g_gameConfig == this) g_gameConfig = nullptr;
}

void CGameConfig::LoadFiles()
{
    m_loadProblems.clear();
    CPackFileSystem* files = GetPackFileSystem();
    // Data names files by paths of its own: none of them may reach past the
    // data root (the folder above bin/, where the program runs).
    if (files) files->SetDataRoot(Sys::DataRoot());
    if (files) RegisterArchiveList(*files, kArchiveListPath, kSettingsPath, &m_loadProblems);
    // What a killed write of the settings left goes; this process writes
    // them only at exit.
    const Sys::StaleTemporaries stale = Sys::RemoveStaleTemporaries(kSettingsPath);
    if (stale.removed) LogLine("Removed %zu temporary files of settings writes that did not end", stale.removed);
    if (stale.left)
        LogLine("%zu names of temporary files of settings writes that did not end are no plain files; they stay",
                stale.left);
    m_settings = std::make_unique<CConfigFile>();
    CConfigFile::ReadBounds bounds;
    bounds.mostBytes = kMostSettingBytes;
    bounds.mostKeys = kMostSettingKeys;
    bounds.keptKeys = GetSettingKeys();
    m_settings->SetReadBounds(std::move(bounds));
    // A file that does not open (a folder, a pipe) or is too large to read
    // is logged by the read itself, naming the cause.
    if (!m_settings->Load(kSettingsPath, true) || m_settings->Refused())
        m_loadProblems.push_back(m_settings->WhyMissing(kArchivePasswordKey));
    CheckSettingRanges();
    m_resources = std::make_unique<CConfigFile>();
    m_resourcesRead = m_resources->Load(kResourcesPath, true);
    if (!m_resourcesRead) {
        m_loadProblems.push_back(files ? files->GetLastError() : std::string(kResourcesPath) + ": not read");
    } else {
        // The registry keeps no key past its bounds: any key a reader asks
        // for may be among those it dropped.
        const std::string cut = m_resources->WhyMissing(std::string());
        if (!cut.empty()) m_loadProblems.push_back(cut);
    }
}

std::string CGameConfig::MissingKeyMessage(const std::string& key) const
{
    std::string message = "The resource key " + key + " is missing";
    // A registry that did not open is told by the first problem: an archive
    // list that does not open comes before it.
    const std::string cut = m_resourcesRead ? m_resources->WhyMissing(key) : std::string();
    if (!cut.empty())
        message += " (" + cut + ")";
    else if (!m_loadProblems.empty())
        message += " (the first problem at start-up: " + m_loadProblems.front() + ")";
    return message;
}

void CGameConfig::CreateGlobalObjects()
{
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!graphics) return;
    m_globalObjectsCreated = true;
    const CConfigFile& registry = *m_resources;
    // A key the registry lacks names no file; LoadImageSet logs a file that
    // cannot be read.
    auto loadSet = [&](const char* key, const char* set) {
        std::string file;
        if (registry.GetStringTo(key, file)) graphics->LoadImageSet(file, set);
    };
    loadSet("PublicGUIFile", kDefaultSet);
    loadSet("GamePublicGUIFile", kDefaultSet);
    loadSet("IconFile", "IconImageSet");
    loadSet("NumbersFile", kDefaultSet);
    LoadGlobalTables();

    std::string file;
    if (registry.GetStringTo("StringContentFile", file) && !graphics->LoadStrings(file))
        LogLine("The string table %s could not be read", file.c_str());
    if (registry.GetStringTo("StringDescribeFile", file) && !graphics->LoadTextStyles(file))
        LogLine("The text styles %s could not be read", file.c_str());
    if (registry.GetStringTo("UIPositionFile", file) && !graphics->LoadUIPositions(file))
        LogLine("The interface positions %s could not be read", file.c_str());
    if (m_moviePlayerMaker) m_moviePlayer = m_moviePlayerMaker();
    m_dialogBoard = std::make_unique<CDialogBoard>(40);
    m_dialogBoard->SetRevealSpeed(m_dialogSpeed);
    if (m_dialogStyleSet) m_dialogBoard->SetStyleOverride(m_dialogStyle);
    m_saveManager = std::make_unique<CSaveManager>();
    LoadIntroductionTable();
    LoadSoundList();
    CreateRecords();
    loadSet("SystemSetting_imageData", kDefaultSet);
    loadSet("CollectWnd_imageData", kDefaultSet);
    loadSet("SaveLoadUI_imageData", kDefaultSet);

    if (CVyWindowManager* windows = GetWindowManager()) windows->SetTooltipFrame("PublicSimpleBoard");
    m_optionWindow = std::make_unique<COptionWindow>("OutOfGame");
    m_saveLoadWindow = std::make_unique<CSaveLoadVyWindow>("OutOfGame");
    m_saveLoadWindow->Show(false, 0);
    m_collectionWindow = std::make_unique<CCollectionWindow>();
    m_loadingBar = std::make_unique<CLoadingBar>("NewLoadingBar", kDefaultSet);
    int32_t redrawMs = CLoadingBar::kDefaultRedrawInterval;
    m_settings->GetInt("LoadingBarRedrawMs", redrawMs);
    m_loadingBar->SetRedrawInterval(redrawMs);
}

namespace {

// Why a write failed, in the player's words.
const char* FailureWords(SaveFailure failure)
{
    switch (failure) {
    case SaveFailure::NoRoom: return "the disk is full";
    case SaveFailure::ReadOnly: return "the folder may not be written";
    default: return "the file could not be written";
    }
}

} // namespace

void CGameConfig::SaveAtExit()
{
    // Nothing may leave the destructor: a write that fails for want of
    // memory is logged, and the other writes still happen.
    std::string told;
    // The saves still on their way (the autosave that waits, a save the
    // game's window had no time to tell) reach the disk first: a failure
    // joins what the player is told. Each is logged as it ends.
    if (m_saveManager) {
        try {
            told += TellUnwrittenSaves(m_saveManager->EndSlotWrites());
        } catch (const std::exception& error) {
            LogLine("The saves still on their way were not followed to the disk (%s)", error.what());
        }
    }
    WritePlayerFilesAtExit(told);
    // The game's window is closing and can show nothing more: the player
    // is told in a box of its own before the program ends.
    if (!told.empty()) {
        told.pop_back();
        try {
            Sys::ShowMessageBox(told, "Not saved", Sys::MessageBoxButtons::Ok, Sys::MessageBoxIcon::Warning);
        } catch (const std::exception& error) {
            LogLine("The box telling what was not saved could not be shown (%s)", error.what());
        }
    }
}

std::string CGameConfig::TellUnwrittenSaves(const std::vector<SlotWriteResult>& writes)
{
    // What each slot ends holding: its last write decides.
    std::map<int32_t, SaveFailure> lastFailure;
    for (const SlotWriteResult& done : writes) {
        if (done.written)
            lastFailure.erase(done.slot);
        else
            lastFailure[done.slot] = done.failure;
    }
    std::string told;
    for (const auto& [slot, failure] : lastFailure) {
        if (slot == SaveFormat::kAutoSaveSlot)
            told += std::string("Your newest autosave was not saved: ") + FailureWords(failure) +
                    ". The autosave keeps the one before it.\n";
        else
            told += "Your save in slot " + std::to_string(slot) + " was not saved: " + FailureWords(failure) +
                    ". The slot keeps its last save.\n";
    }
    return told;
}

void CGameConfig::WritePlayerFilesAtExit(std::string& told)
{
    // Written only while the pack file system exists, as in the normal
    // shutdown order.
    if (!GetPackFileSystem()) return;
    // A start that failed may have read the player's files only in part
    // (a settings line it could not read ends the reading there): what it
    // holds is not the player's, and the files are left as they are.
    if (!m_started) {
        LogLine("The start did not complete: the settings and records are not written");
        return;
    }
    if (m_optionsLoaded && m_settings->Refused()) {
        // Nothing of the player's settings was read (the file was too
        // large): written back, the file would lose all it holds. A file
        // whose reading stopped at a line too long to read is written with
        // that line and the rest after the options, as they stood.
        LogLine("The settings are not written back: %s", m_settings->WhyMissing(kArchivePasswordKey).c_str());
    } else if (m_optionsLoaded) {
        bool written = false;
        try {
            written = SaveOptions();
        } catch (const std::exception& error) {
            m_settingsWriteFailure = SaveFailure::Other;
            LogLine("The settings %s were not written (%s); the old file is kept", kSettingsPath, error.what());
        }
        if (!written)
            told += std::string("Your settings were not saved: ") + FailureWords(m_settingsWriteFailure) + ". " +
                    kSettingsPath + " keeps what it held.\n";
    }
    if (m_collectionData) {
        bool written = false;
        try {
            written = m_collectionData->SaveEternalRecord();
        } catch (const std::exception& error) {
            LogLine("The records %s were not written (%s); the old file is kept", CCollectionData::kRecordPath,
                    error.what());
        }
        if (!written)
            told += std::string("Your collection of titles and monster pictures was not saved: ") +
                    FailureWords(m_collectionData->GetLastWriteFailure()) + ". " + CCollectionData::kRecordPath +
                    " keeps what it held.\n";
    }
}

void CGameConfig::LoadSoundList()
{
    // Throws "SoundFile Error" when the list does not open.
    std::string file;
    if (VyLib::CVyAudioManager* audio = GetAudioManager())
        if (m_resources->GetStringTo("SoundListFile", file)) audio->LoadSoundList(file);
}
