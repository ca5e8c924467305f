#include "game/flow/records/SaveManager.h"

#include "engine/graphics/GraphicsManager.h"

int32_t CSaveManager::GetPlaySeconds(uint32_t now) const
{
    // Unsigned difference: the real-time counter may have wrapped since the start.
    return int32_t((now - m_playStart) / 1000) + m_playedSecondsBefore;
}

int32_t CSaveManager::GetPlaySeconds() const
{
    const CGraphicsManager* graphics = GetGraphicsManager();
    return GetPlaySeconds(graphics ? uint32_t(graphics->GetRealTime()) : m_playStart);
}

bool CSaveManager::SaveGame(int32_t) { return false; }

CSaveManager* GetSaveManager() { return CSaveManager::GetSingletonPtr(); }
