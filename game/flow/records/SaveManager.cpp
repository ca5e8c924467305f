#include "game/flow/records/SaveManager.h"

#include <cstring>

#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"

CSaveManager::CSaveManager() : m_headers(new SaveSlotHeader[kSlotCount])
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) m_thumbnail = graphics->CreateSurface("saveScreenSur", 100, 100, 0);
}

CSaveManager::~CSaveManager() = default;

bool CSaveManager::ReadSlotHeaders() { return true; }

std::shared_ptr<VyLib::CSurface> CSaveManager::LoadThumbnail(int32_t slot)
{
    if (!m_thumbnail || slot < 0 || slot >= kSlotCount) return m_thumbnail;
    if (auto* pixels = static_cast<uint8_t*>(m_thumbnail->Lock())) {
        std::memcpy(pixels, m_headers[slot].thumbnail, sizeof m_headers[slot].thumbnail);
        m_thumbnail->Unlock();
    }
    return m_thumbnail;
}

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
