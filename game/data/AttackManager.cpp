#include "game/data/AttackManager.h"

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "game/data/TableRowReader.h"
#include "game/flow/config/GameConfig.h"
#include "platform/SafeFile.h"

namespace {

constexpr const char* kAttackFileKey = "AttackDataXML";

bool AttackFileName(std::string& file)
{
    const CGameConfig* config = GetGameConfig();
    if (!config) return false;
    if (config->GetResourceFile().GetStringTo(kAttackFileKey, file)) return true;
    LogLine("resource registry: no key \"%s\"; no attack is defined", kAttackFileKey);
    return false;
}

} // namespace

CAttackManager::CAttackManager() { LoadAttackData(); }

void CAttackManager::Update() {}

void CAttackManager::Clear() {}

bool CAttackManager::LoadAttackData()
{
    std::string file;
    if (!AttackFileName(file)) return false;
    CPackFileSystem* files = GetPackFileSystem();
    std::string text;
    if (!files || !files->ReadWholeFile(file, text)) {
        LogLine("cannot read \"%s\" (registry key \"%s\"): %s; no attack is defined", file.c_str(), kAttackFileKey,
                files ? files->GetLastError().c_str() : "no pack file system");
        return false;
    }
    CLoadReport report;
    std::string error;
    if (!ReadAttackDataXml(text, file, m_attacks, &report, &error)) {
        LogLine("\"%s\" is no attack data file: %s", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool CAttackManager::SaveAttackData(const std::string& file)
{
    std::string path = file;
    if (path.empty() && !AttackFileName(path)) return false;
    std::string error;
    if (!Sys::WriteFileSafely(path, WriteAttackDataXml(m_attacks), &error)) {
        LogLine("cannot write the attack data to \"%s\": %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

const AttackData* CAttackManager::FindAttackData(int32_t attackCode) const
{
    const auto found = m_attacks.find(attackCode);
    return found == m_attacks.end() ? nullptr : &found->second;
}
