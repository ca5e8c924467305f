/*
 * Loads the settings and the resource registry for the one configuration object and gathers what
 * went wrong on the way. LoadFiles can run again: it begins with an empty problem list and fresh
 * file objects, so references to the old ones end there.
 */
#include "game/flow/GameConfig.h"

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"

namespace {

CGameConfig* g_gameConfig = nullptr;

constexpr const char* kArchiveListPath = "../GameData.dat";
constexpr const char* kSettingsPath = "../GameCFG.vycfg";
constexpr const char* kResourcesPath = "../GameResource.vycfg";

} // namespace

CGameConfig* GetGameConfig() { return g_gameConfig; }

CGameConfig::CGameConfig()
    : m_resources(std::make_unique<CConfigFile>()), m_settings(std::make_unique<CConfigFile>())
{
    // Registered before the loading, so that code reached from LoadFiles can already find the
    // object.
    g_gameConfig = this;
    LoadFiles();
}

CGameConfig::~CGameConfig()
{
    // An object that is no longer the registered one leaves the pointer to its successor.
    if (g_gameConfig == this) g_gameConfig = nullptr;
}

void CGameConfig::LoadFiles()
{
    m_loadProblems.clear();
    CPackFileSystem* files = GetPackFileSystem();
    // The archives come first, because the two files below may lie in one of them.
    if (files) RegisterArchiveList(*files, kArchiveListPath, kSettingsPath, &m_loadProblems);
    m_settings = std::make_unique<CConfigFile>();
    if (!m_settings->Load(kSettingsPath, true))
        m_loadProblems.push_back(files ? files->GetLastError() : std::string(kSettingsPath) + ": not read");
    m_resources = std::make_unique<CConfigFile>();
    if (!m_resources->Load(kResourcesPath, true))
        m_loadProblems.push_back(files ? files->GetLastError() : std::string(kResourcesPath) + ": not read");
}

std::string CGameConfig::MissingKeyMessage(const std::string& key) const
{
    std::string message = "The resource key " + key + " is missing";
    if (!m_loadProblems.empty()) message += " (the first problem at start-up: " + m_loadProblems.front() + ")";
    return message;
}
