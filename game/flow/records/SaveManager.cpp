#include "game/flow/records/SaveManager.h"

#include <cstring>

#include "engine/graphics/Display.h"
#include "engine/graphics/GraphicsManager.h"

namespace {
const char* const kThumbnailSurfaceName = "saveScreenSur";
constexpr int32_t kThumbnailSurfaceKind = 0;
} // namespace

CSaveManager::CSaveManager()
    : m_headers(size_t(kSlotCount)), m_slotStates(size_t(kSlotCount), SaveSlotState::Empty)
{
    if (CGraphicsManager* graphics = GetGraphicsManager()) {
        m_thumbnailSurface = graphics->CreateSurface(kThumbnailSurfaceName, SaveFormat::kThumbnailSide,
                                                     SaveFormat::kThumbnailSide, kThumbnailSurfaceKind);
    }
}

CSaveManager::~CSaveManager() = default;

SaveSlotHeader& CSaveManager::GetSlotHeader(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        m_outsideHeader = SaveSlotHeader();
        return m_outsideHeader;
    }
    return m_headers[size_t(slot)];
}

SaveSlotState CSaveManager::GetSlotState(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotCount) return SaveSlotState::Empty;
    return m_slotStates[size_t(slot)];
}

std::shared_ptr<VyLib::CSurface> CSaveManager::LoadThumbnail(int32_t slot)
{
    if (!m_thumbnailSurface) {
        CGraphicsManager* graphics = GetGraphicsManager();
        if (!graphics) return nullptr;
        m_thumbnailSurface = graphics->CreateSurface(kThumbnailSurfaceName, SaveFormat::kThumbnailSide,
                                                     SaveFormat::kThumbnailSide, kThumbnailSurfaceKind);
        if (!m_thumbnailSurface) return nullptr;
    }
    const SaveSlotHeader& header = GetSlotHeader(slot);
    auto* pixels = static_cast<uint8_t*>(m_thumbnailSurface->Lock());
    if (!pixels) return m_thumbnailSurface;
    // Row by row: the surface's rows may be longer than the picture's.
    const size_t rowBytes = size_t(SaveFormat::kThumbnailSide) * 4;
    const int32_t pitch = m_thumbnailSurface->GetPitch();
    const size_t stride = pitch >= int32_t(rowBytes) ? size_t(pitch) : rowBytes;
    for (size_t row = 0; row < size_t(SaveFormat::kThumbnailSide); ++row)
        std::memcpy(pixels + row * stride, header.thumbnail.data() + row * rowBytes, rowBytes);
    m_thumbnailSurface->Unlock();
    return m_thumbnailSurface;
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
