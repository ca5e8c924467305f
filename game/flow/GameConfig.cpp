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
    g_gameConfig = this;
    LoadFiles();
}

CGameConfig::~CGameConfig()
{
    if (g_gameConfig == this) g_gameConfig = nullptr;
}

void CGameConfig::LoadFiles()
{
    if (CPackFileSystem* files = GetPackFileSystem())
        RegisterArchiveList(*files, kArchiveListPath, kSettingsPath);
    m_settings = std::make_unique<CConfigFile>();
    m_settings->Load(kSettingsPath, true);
    m_resources = std::make_unique<CConfigFile>();
    m_resources->Load(kResourcesPath, true);
}
